/*
 * Fills a table with the page's other scenes and edits the given scene's release list as their
 * boxes are ticked. Each box carries its scene's index in the page, which OnCheckScene reads back
 * through sender(). Those indices are taken once, in the constructor, so the page's scenes must
 * keep their order while the dialog is open.
 */
#include "ScenesListDlg.h"
#include "base/VXTranslate.h"
#include "show/Page.h"
#include "show/Scene.h"
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

CScenesListDlg::CScenesListDlg(CPage* page, CScene* scene, QWidget* parent)
    : QDialog(parent, Qt::Tool), pPage(page), pScene(scene)
{
    setWindowTitle(CVXTranslate::GetVXWord(419));
    setFixedSize(280, 200);
    if (parent)
        setPalette(parent->window()->palette());
    setAutoFillBackground(true);

    pTable = new QTableWidget(0, 2, this);
    pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    pTable->verticalHeader()->setMinimumSectionSize(20);
    pTable->verticalHeader()->setDefaultSectionSize(20);
    pTable->horizontalHeader()->setMinimumSectionSize(20);
    pTable->horizontalHeader()->setDefaultSectionSize(200);
    pTable->horizontalHeader()->setStretchLastSection(true);
    pTable->horizontalHeader()->setHighlightSections(false);
    pTable->setHorizontalHeaderLabels({CVXTranslate::GetVXWord(0), "List"});
    if (page) {
        const QList<CScene*>& scenes = page->scenes;
        for (int i = 0; i < scenes.size(); i++) {
            // A scene is not offered for release by itself. Rows and page indices part from here
            // on: with the scene at index 1 of 4, rows 0, 1 and 2 stand for indices 0, 2 and 3.
            if (scenes[i] == scene)
                continue;
            const int row = pTable->rowCount();
            pTable->insertRow(row);
            auto* name = new QTableWidgetItem(scenes[i]->name);
            name->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            pTable->setItem(row, 0, name);
            auto* box = new QCheckBox(pTable);
            box->setProperty("sceneindex", i);
            // Set before the connection is made; otherwise ticking a listed scene here would run
            // OnCheckScene and append it a second time.
            box->setChecked(scene && scene->releaseList.contains(scenes[i]));
            connect(box, SIGNAL(stateChanged(int)), this, SLOT(OnCheckScene(int)));
            pTable->setCellWidget(row, 1, box);
        }
    }
    pTable->resizeColumnToContents(1);
    pTable->setColumnWidth(1, 20);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, SIGNAL(accepted()), this, SLOT(accept()));
    connect(buttons, SIGNAL(rejected()), this, SLOT(reject()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(pTable);
    layout->addWidget(buttons);
}

void CScenesListDlg::OnCheckScene(int state)
{
    if (!pPage || !pScene || !sender())
        return;
    const int index = sender()->property("sceneindex").toInt();
    if (index < 0 || index >= pPage->scenes.size())
        return;
    CScene* scene = pPage->scenes[index];
    // A ticked scene goes to the end, so the list follows the order of ticking, not that of the
    // page.
    if (state == Qt::Checked)
        pScene->releaseList.append(scene);
    else
        pScene->releaseList.removeOne(scene);
}
