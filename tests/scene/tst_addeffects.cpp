/*
 * Checks a dialog that turns lists of proposed effects into table rows with checkboxes and writes
 * ticks back into those lists. Each test fills the flag lists first and then calls InitTable,
 * which builds the rows from them. From then on the lists are the shared state: toggling a box
 * changes the matching flag at once, and the tests read the list back.
 */
#include "TestRegistry.h"
#include "base/VXTranslate.h"
#include "effects/ReadyEffects.h"
#include "ui/scene/AddEffectsDlg.h"
#include <QCheckBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QtTest>

namespace {
// Builds n flags, true at the positions in on: Flags(5, {1, 3}) is false, true, false, true,
// false. A position outside 0 to n - 1 is silently dropped.
QList<bool> Flags(int n, QList<int> const& on)
{
    QList<bool> flags;
    for (int i = 0; i < n; i++)
        flags << on.contains(i);
    return flags;
}

// The checkbox is a child of the cell's widget, not the cell widget itself, hence the search. The
// result is null for a row without a cell widget.
QCheckBox* Box(CAddEffectsDlg& dialog, int row)
{
    QWidget* cell = dialog.pTable->cellWidget(row, 0);
    return cell ? cell->findChild<QCheckBox*>() : nullptr;
}
}

class TestAddEffects : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        CVXTranslate::SetResFolder(":/Tavrex/Resources/");
        CVXTranslate::SetLanguage(0);
    }

    // Rows in family then index order, only the proposals, all checked; the
    // text cells are neither selectable nor editable.
    void rows()
    {
        CAddEffectsDlg dialog(nullptr);
        dialog.presets = Flags(10, {0, 9});
        dialog.trichros = Flags(7, {6});
        dialog.panTilts = Flags(10, {2});
        dialog.InitTable();
        QVERIFY(dialog.bHasRows);
        QCOMPARE(dialog.windowTitle(), QString("Effects"));
        QCOMPARE(dialog.pTable->rowCount(), 4);
        const QStringList names{PRESET_EFFECTS[0], PRESET_EFFECTS[9], TRICHRO_EFFECTS[6], PANTILT_EFFECTS[2]};
        const QStringList types{"Preset", "Preset", "Trichro", "Pan Tilt"};
        // Positions within each family's own list, not table rows: the third row carries 6.
        const QList<int> indices{0, 9, 6, 2};
        for (int r = 0; r < 4; r++) {
            QCOMPARE(dialog.pTable->item(r, 1)->text(), names[r]);
            QCOMPARE(dialog.pTable->item(r, 2)->text(), types[r]);
            QCOMPARE(dialog.pTable->item(r, 1)->flags(), Qt::ItemIsEnabled);
            QVERIFY(Box(dialog, r)->isChecked());
            QCOMPARE(Box(dialog, r)->property("checkeffect").toInt(), indices[r]);
        }
        QCOMPARE(dialog.pTable->horizontalHeaderItem(2)->text(), QString("Type"));

        CAddEffectsDlg empty(nullptr);
        // Five flags that are all false give no rows, so it is the true flags that count, not the
        // list's length.
        empty.matrices = Flags(5, {});
        empty.InitTable();
        QVERIFY(!empty.bHasRows);
        QCOMPARE(empty.pTable->rowCount(), 0);
    }

    // Unticking leaves an entry out, ticking brings it back; a box whose
    // index is outside its list changes nothing.
    void ticks()
    {
        CAddEffectsDlg dialog(nullptr);
        dialog.matrices = Flags(5, {1, 3});
        dialog.panTilts = Flags(10, {0});
        dialog.InitTable();
        // Row 1 is matrix 3, since row 0 is matrix 1 and row 2 is pan/tilt 0.
        Box(dialog, 1)->setChecked(false);
        QCOMPARE(dialog.matrices, Flags(5, {1}));
        Box(dialog, 1)->setChecked(true);
        QCOMPARE(dialog.matrices, Flags(5, {1, 3}));
        Box(dialog, 2)->setChecked(false);
        QCOMPARE(dialog.panTilts, Flags(10, {}));
        for (int index : {-1, 10}) {
            Box(dialog, 0)->setProperty("checkeffect", index);
            // Inverting the state makes each pass a real change; setting the state the box already
            // has would emit no toggle signal and test nothing.
            Box(dialog, 0)->setChecked(!Box(dialog, 0)->isChecked());
        }
        QCOMPARE(dialog.matrices, Flags(5, {1, 3}));
        QCOMPARE(dialog.panTilts, Flags(10, {}));
    }
};

TAVREX_TEST(TestAddEffects)
#include "tst_addeffects.moc"
