/*
 * Shows a list of scenes with check boxes and records which stay ticked. The constructor builds
 * the dialog and adds a ticked row for each scene in the show's import list. Each check box
 * carries its row number as a property, by which OnCheckScene finds the entry of checkList to
 * change. Ok and Cancel only end the dialog; the choices remain in checkList and newPageCheck.
 */
#include "VextorImportDlg.h"
#include "base/IniFile.h"
#include "base/VXTranslate.h"
#include "show/Scene.h"
#include "show/Show.h"
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const int kRowHeight = 20;
}

CVextorImportDlg::CVextorImportDlg(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setWindowTitle(CVXTranslate::GetVXWord(135));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pIniFile ? pIniFile->themeColor : QColor(175, 175, 170));
    setPalette(pal);
    setAutoFillBackground(true);
    setMinimumSize(300, 400);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* label = new QLabel("Select Scenes :", this);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedHeight(30);
    layout->addWidget(label);

    sceneTable = new QTableWidget(0, 2, this);
    sceneTable->verticalHeader()->hide();
    sceneTable->verticalHeader()->setDefaultSectionSize(kRowHeight);
    sceneTable->verticalHeader()->setMinimumSectionSize(kRowHeight);
    QHeaderView* header = sceneTable->horizontalHeader();
    header->setHighlightSections(false);
    header->setStretchLastSection(true);
    header->setDefaultSectionSize(200);
    header->setMinimumSectionSize(20);
    // A narrow column for the check box; the name column stretches over the rest.
    header->resizeSection(0, 21);
    sceneTable->setHorizontalHeaderLabels({QString(), CVXTranslate::GetVXWord(0)});
    layout->addWidget(sceneTable);

    newPageCheck = new QCheckBox(CVXTranslate::GetVXWord(441), this);
    newPageCheck->setChecked(true);
    layout->addWidget(newPageCheck);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, SIGNAL(accepted()), this, SLOT(accept()));
    connect(buttons, SIGNAL(rejected()), this, SLOT(reject()));
    layout->addWidget(buttons);

    // rowCount grows with each row added, so the rows follow the list's order. Without a show the
    // table stays empty.
    if (pShow)
        for (CScene* scene : pShow->importScenes)
            AddScene(sceneTable->rowCount(), scene->name);
}

CVextorImportDlg::~CVextorImportDlg() = default;

// The row must be the current row count: the checkList entry is appended at the end, and the
// stored row number is not renewed when rows move.
void CVextorImportDlg::AddScene(int row, QString const& name)
{
    sceneTable->insertRow(row);
    auto* cell = new QWidget(sceneTable);
    auto* cellLayout = new QHBoxLayout(cell);
    cellLayout->setContentsMargins(0, 0, 0, 0);
    cellLayout->addSpacing(4);
    auto* check = new QCheckBox(cell);
    // Ticked before the signal is connected, so the slot does not run for a row that has no
    // checkList entry yet.
    check->setChecked(true);
    check->setProperty("checkscene", row);
    connect(check, SIGNAL(stateChanged(int)), this, SLOT(OnCheckScene(int)));
    cellLayout->addWidget(check);
    sceneTable->setCellWidget(row, 0, cell);

    auto* item = new QTableWidgetItem(name);
    // Enabled alone: the name can be neither selected nor edited.
    item->setFlags(Qt::ItemIsEnabled);
    sceneTable->setItem(row, 1, item);
    checkList.append(true);
}

void CVextorImportDlg::OnCheckScene(int state)
{
    QObject* check = sender();
    if (!check)
        return;
    // A missing property would convert to 0 and pass for the first row; ok tells the two apart.
    bool ok = false;
    const int row = check->property("checkscene").toInt(&ok);
    if (ok && row >= 0 && row < checkList.size())
        checkList[row] = state == Qt::Checked;
}
