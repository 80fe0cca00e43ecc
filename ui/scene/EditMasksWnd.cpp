#include "EditMasksWnd.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXMessageBox.h"
#include "show/MainHooks.h"
#include "show/Mask.h"
#include "show/Show.h"
#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

std::function<void()> CEditMasksWnd::addMask;

namespace {
QString W(int line)
{
    return CVXTranslate::GetVXWord(line);
}

enum { TxAdd = 38, TxRemove = 42, TxSave = 80, TxOk = 258, TxCancel = 259, TxAddMask = 388, TxRemoveMask = 389 };
}

CEditMasksWnd::CEditMasksWnd(QWidget* parent) : CLiveEditor(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pToolBar = new QToolBar(this);
    pToolBar->setStyleSheet(
        "QToolBar { border: 1px solid gray; background-image: url(\":/Tavrex/Images/Icons/HorzToolBar.png\") }");
    pToolBar->setIconSize(QSize(16, 16));
    pToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    pAddAct = pToolBar->addAction(QIcon(":/Tavrex/Images/Icons/AddMask.png"), W(TxAddMask), this, SLOT(AddMask()));
    pRemoveAct = pToolBar->addAction(QIcon(":/Tavrex/Images/Icons/RemoveMask.png"), W(TxRemoveMask), this,
                                     SLOT(RemoveMask()));
    layout->addWidget(pToolBar);

    pTable = new QTableWidget(0, 1, this);
    pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    pTable->verticalHeader()->setMinimumSectionSize(20);
    pTable->verticalHeader()->setDefaultSectionSize(20);
    pTable->horizontalHeader()->hide();
    pTable->horizontalHeader()->setMinimumSectionSize(20);
    pTable->horizontalHeader()->setDefaultSectionSize(200);
    pTable->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(pTable, 1);
    layout->addSpacing(6);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);
    buttons->addStretch();
    pOk = new QPushButton(W(TxOk), this);
    pCancel = new QPushButton(W(TxCancel), this);
    buttons->addWidget(pOk);
    buttons->addWidget(pCancel);
    layout->addLayout(buttons);

    UpdateMaskList();
    for (CMask* mask : pShow->masks)
        backup << new CMask(mask);
    connect(pTable, SIGNAL(itemSelectionChanged()), this, SLOT(OnSelChanged()));
    connect(pTable, SIGNAL(cellChanged(int, int)), this, SLOT(OnCelChanged(int, int)));
    connect(pOk, SIGNAL(pressed()), this, SLOT(OnOk()));
    connect(pCancel, SIGNAL(pressed()), this, SLOT(OnCancel()));
    UpdateLanguage();
}

CEditMasksWnd::~CEditMasksWnd()
{
    qDeleteAll(backup);
}

void CEditMasksWnd::UpdateLanguage()
{
    pAddAct->setToolTip(W(TxAdd));
    pRemoveAct->setToolTip(W(TxRemove));
}

void CEditMasksWnd::UpdateMaskList()
{
    // Filling the cells reports them as changed.
    bUpdating = true;
    pTable->clearContents();
    pTable->setRowCount(pShow->masks.size());
    for (int r = 0; r < pShow->masks.size(); r++)
        pTable->setItem(r, 0, new QTableWidgetItem(pShow->masks[r]->name));
    pTable->clearSelection();
    nCurRow = -1;
    pRemoveAct->setEnabled(false);
    bUpdating = false;
}

void CEditMasksWnd::OnSelChanged()
{
    if (bUpdating)
        return;
    nCurRow = pTable->currentRow();
    pRemoveAct->setEnabled(true);
}

void CEditMasksWnd::OnCelChanged(int row, int column)
{
    // The changed cell's row names the mask: an edit can end on another row.
    if (bUpdating || column != 0 || row < 0 || row >= pShow->masks.size())
        return;
    bUpdating = true;
    pShow->masks[row]->name = pTable->item(row, 0)->text();
    pMainWnd->showModified = true;
    bUpdating = false;
}

void CEditMasksWnd::AddMask()
{
    if (addMask)
        addMask();
    UpdateMaskList();
}

void CEditMasksWnd::RemoveMask()
{
    if (nCurRow < 0 || nCurRow >= pShow->masks.size())
        return;
    delete pShow->masks.takeAt(nCurRow);
    UpdateMaskList();
    pMainWnd->showModified = true;
}

void CEditMasksWnd::OnOk()
{
    qDeleteAll(backup);
    backup.clear();
    emit closeWnd();
}

void CEditMasksWnd::OnCancel()
{
    if (VXQuestion(this, "Marlo DMX 1024", W(TxSave)) == QMessageBox::Yes) {
        OnOk();
        return;
    }
    qDeleteAll(pShow->masks);
    pShow->masks.clear();
    pShow->masks = backup;
    backup.clear();
    emit closeWnd();
}
