/*
 * Builds a table of ticked proposals from four lists of flags and writes the user's clicks back
 * into those lists. The flags must be filled before InitTable, which turns the true entries into
 * rows. A click runs the slot of the row's family, which passes through OnCheckEffect to the
 * matching flag. The kFamilies table and the array in List are both indexed by Family, so their
 * order must follow that enum.
 */
#include "AddEffectsDlg.h"
#include "base/VXTranslate.h"
#include "effects/ReadyEffects.h"
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
struct FamilyInfo {
    // A pointer, so the names are read when InitTable runs, not while this table is being
    // initialized.
    QStringList const* names;
    const char* type;
    const char* slot;
};
const FamilyInfo kFamilies[CAddEffectsDlg::NbFamilies] = {
    {&PRESET_EFFECTS, "Preset", SLOT(OnCheckPresetEffect(int))},
    {&TRICHRO_EFFECTS, "Trichro", SLOT(OnCheckTrichroEffect(int))},
    {&MATRIX_EFFECTS, "Matrix", SLOT(OnCheckMatrixEffect(int))},
    {&PANTILT_EFFECTS, "Pan Tilt", SLOT(OnCheckPanTiltEffect(int))},
};
// Only a starting size: AddEffect grows the table past it and InitTable trims it to the rows used.
const int kAllEntries = 32;

QTableWidgetItem* TextItem(QString const& text)
{
    auto* item = new QTableWidgetItem(text);
    // Enabled alone leaves out the selectable and editable flags, so the text cannot be changed.
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}
}

CAddEffectsDlg::CAddEffectsDlg(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setWindowTitle(CVXTranslate::GetVXWord(24));
    if (parent)
        setPalette(parent->window()->palette());
    setAutoFillBackground(true);
    setMinimumSize(360, 400);

    auto* label = new QLabel(CVXTranslate::GetVXWord(138), this);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedHeight(30);
    pTable = new QTableWidget(0, 3, this);
    pTable->verticalHeader()->hide();
    pTable->verticalHeader()->setMinimumSectionSize(20);
    pTable->verticalHeader()->setDefaultSectionSize(20);
    pTable->setHorizontalHeaderLabels({QString(), CVXTranslate::GetVXWord(0), CVXTranslate::GetVXWord(124)});
    pTable->horizontalHeader()->setHighlightSections(false);
    pTable->horizontalHeader()->setMinimumSectionSize(20);
    pTable->horizontalHeader()->setDefaultSectionSize(200);
    pTable->setColumnWidth(0, 21);
    // The header never stretches the last column below the width it had when
    // stretching began: at 200 the "Type" column would run past the edge.
    pTable->setColumnWidth(2, 20);
    pTable->horizontalHeader()->setStretchLastSection(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, SIGNAL(accepted()), this, SLOT(accept()));
    // Cancel does not restore flags already cleared by clicks; only the dialog's result tells it
    // from Ok.
    connect(buttons, SIGNAL(rejected()), this, SLOT(reject()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(label);
    layout->addWidget(pTable);
    layout->addWidget(buttons);
}

QList<bool>& CAddEffectsDlg::List(Family family)
{
    QList<bool>* lists[NbFamilies] = {&presets, &trichros, &matrices, &panTilts};
    return *lists[family];
}

void CAddEffectsDlg::InitTable()
{
    pTable->setRowCount(kAllEntries);
    // Counts on across the families: presets {true, false, true} and trichros {true} give rows 0,
    // 1, 2 with indexes 0, 2, 0.
    int row = 0;
    for (int f = 0; f < NbFamilies; f++) {
        // Rows past the name table have nothing to show.
        QList<bool> const& list = List(Family(f));
        for (int i = 0; i < list.size() && i < kFamilies[f].names->size(); i++)
            if (list[i])
                AddEffect(Family(f), row, i, kFamilies[f].names->at(i));
    }
    pTable->setRowCount(row);
}

void CAddEffectsDlg::AddEffect(Family family, int& row, int index, QString const& name)
{
    if (row >= pTable->rowCount())
        pTable->setRowCount(row + 1);
    auto* cell = new QWidget(pTable);
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(4);
    auto* box = new QCheckBox(cell);
    // Ticked before the connect, so this does not call the slot.
    box->setChecked(true);
    // The slot receives only the state, so the box carries its list index, which differs from the
    // row once an entry is skipped.
    box->setProperty("checkeffect", index);
    connect(box, SIGNAL(stateChanged(int)), this, kFamilies[family].slot);
    layout->addWidget(box);
    pTable->setCellWidget(row, 0, cell);
    pTable->setItem(row, 1, TextItem(name));
    pTable->setItem(row, 2, TextItem(kFamilies[family].type));
    bHasRows = true;
    row++;
}

void CAddEffectsDlg::OnCheckEffect(Family family, int state)
{
    // Without a signal there is no box to read the index from.
    if (!sender())
        return;
    QList<bool>& list = List(family);
    const int index = sender()->property("checkeffect").toInt();
    if (index >= 0 && index < list.size())
        list[index] = state == Qt::Checked;
}
