/*
 * Checks how the patch tab keeps and drags a selection, and how the DIP switch control draws its
 * address and changes mode. The bench puts records straight into the tab's patch list; Select then
 * builds the selection together with two lists of saved addresses and universes, entry for entry.
 * Moves are reckoned from those saved places, not from the current ones, so one drag can call
 * MoveSelectedFixtures repeatedly. UpdateSelectedAdresses makes the reached places the saved ones,
 * while RestoreSelectedAdresses goes back to them. The switch is judged by its rendered pixels and
 * by simulated clicks.
 */
#include "PatchBench.h"
#include "TestRegistry.h"
#include "ui/patch/PatchWnd.h"
#include <QImage>

namespace {
// Records of n channels at (universe, first channel), in patch-list order.
struct SelectionBench : TabBench {
    // Appends directly, with no search for free room, so tests can place records that overlap. A
    // matrixId of -1 means the record belongs to no matrix.
    CDrawFixture* Add(int channels, int universe, int first, int matrixId = -1)
    {
        auto* record = new CDrawFixture(Owned(channels), universe, first, matrixId);
        tab->lists.fixtures << record;
        return record;
    }
    bool Parallel() const
    {
        // The three lists share one index per record; this compares their lengths, not the values
        // in them.
        const int n = tab->selection.size();
        if (tab->savedAddresses.size() != n || tab->savedUniverses.size() != n)
            return false;
        return true;
    }
};

// Lever i is up (on) when its top rows are black.
QList<int> SwitchesOn(CDipSwitchCtrl& control)
{
    QImage image(control.size(), QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so a known background is needed before black can mean a
    // lever.
    image.fill(Qt::white);
    control.render(&image);
    QList<int> on;
    for (int i = 0; i < 10; i++) {
        // Levers are 7 pixels apart, so the fourth (i = 3) is sampled at x = 39, once near the top
        // and once lower down.
        const bool up = image.pixelColor(18 + 7 * i, 7) == QColor(Qt::black);
        const bool down = image.pixelColor(18 + 7 * i, 14) == QColor(Qt::black);
        if (up == down)
            return {-1}; // a lever is drawn exactly once
        if (up)
            on << i + 1;
    }
    return on;
}
}

// The patch tab's selection and moves, and the DIP switch picture.
class TestPatchSelection : public QObject {
    Q_OBJECT
private slots:
    void fixtureAt()
    {
        SelectionBench b;
        CDrawFixture* first = b.Add(8, 0, 10);
        CDrawFixture* second = b.Add(8, 0, 14);
        QCOMPARE(b.tab->FixtureAt(0, 9), nullptr);
        // The records cover 10-17 and 14-21; channel 15 lies in both, and the earlier one in the
        // list wins.
        QCOMPARE(b.tab->FixtureAt(0, 15), first);
        QCOMPARE(b.tab->FixtureAt(0, 21), second);
        QCOMPARE(b.tab->FixtureAt(1, 12), nullptr);
    }

    void select()
    {
        SelectionBench b;
        CDrawFixture* a = b.Add(4, 0, 0);
        CDrawFixture* c = b.Add(4, 0, 8);
        QList<CDrawFixture*> members;
        // Members of matrix 5 start at 20 and 22 in universe 0 and at 24 in universe 1, so a
        // whole-matrix pick must leave out the third.
        for (int k = 0; k < 3; k++)
            members << b.Add(2, k == 2 ? 1 : 0, 20 + 2 * k, 5);
        using L = QList<CDrawFixture*>;
        b.tab->Select(a, false, false, true);
        b.tab->Select(c, true, false, true); // toggle adds
        QCOMPARE(b.tab->selection, (L{a, c}));
        b.tab->Select(a, false, false, true); // already selected: kept for a drag
        QCOMPARE(b.tab->selection, (L{a, c}));
        b.tab->Select(a, true, false, true); // toggle removes
        QCOMPARE(b.tab->selection, (L{c}));
        // Removing a record must also drop its saved address at the same index: the 0 goes and the
        // 8 stays.
        QCOMPARE(b.tab->savedAddresses, QList<int>{8});
        b.tab->Select(members[1], false, true, true); // clears, then the matrix on its universe
        QCOMPARE(b.tab->selection, (L{members[0], members[1]}));
        b.tab->Select(members[0], true, true, true); // a second whole-matrix click removes nothing
        QCOMPARE(b.tab->selection, (L{members[0], members[1]}));
        QVERIFY(b.Parallel());
        QCOMPARE(b.tab->savedAddresses, (QList<int>{20, 22}));
        b.tab->Select(nullptr, false, false, false);
        QVERIFY(b.tab->selection.isEmpty() && b.Parallel());
    }

    void moves()
    {
        SelectionBench b;
        CDrawFixture* low = b.Add(4, 0, 10);
        CDrawFixture* high = b.Add(4, 0, 100);
        CDrawFixture* other = b.Add(4, 0, 200);
        b.tab->Select(low, false, false, true);
        b.tab->Select(high, true, false, true);
        // The group moves as one: the lowest record has just 10 channels of room, so -50 becomes
        // -10 for both and their spacing holds.
        b.tab->MoveSelectedFixtures(0, -50);
        QCOMPARE(low->address, 0);
        QCOMPARE(high->address, 90);
        // Onto a selected record: free; onto an unselected one: overlap.
        b.tab->MoveSelectedFixtures(0, 90);
        // Counted from the saved 10, not the current 0. The other selected record has moved on to
        // 190, so its old place is free.
        QCOMPARE(low->address, 100);
        QVERIFY(!low->overlap);
        // Now high covers 199-202 and touches the unselected record at 200, while low sits clear
        // at 109.
        b.tab->MoveSelectedFixtures(0, 99);
        QVERIFY(high->overlap);
        QVERIFY(!low->overlap);
        b.tab->RestoreSelectedAdresses(0);
        QCOMPARE(low->address, 10);
        QCOMPARE(high->address, 100);
        QVERIFY(!high->overlap);
        QCOMPARE(other->address, 200);

        SelectionBench c;
        CDrawFixture* wide = c.Add(16, 0, 480);
        c.tab->Select(wide, false, false, true);
        // 480 + 40 = 520 is too far for 16 channels, so the move stops at 496.
        c.tab->MoveSelectedFixtures(0, 40);
        QCOMPARE(wide->address, 496);
        QCOMPARE(wide->lastChannel, 511);
        // Without this step the saved address would still be 480 and the next move would start
        // from there.
        c.tab->UpdateSelectedAdresses();
        QCOMPARE(c.tab->savedAddresses, QList<int>{496});
    }

    // A drag carried over a second universe and given up: every record back
    // at its place, only those of the given universe still selected.
    void restoreAfterTwoUniverses()
    {
        SelectionBench b;
        CDrawFixture* a = b.Add(4, 0, 0);
        CDrawFixture* c = b.Add(4, 1, 40);
        CDrawFixture* blocker = b.Add(4, 2, 0);
        b.tab->Select(a, false, false, true);
        b.tab->Select(c, true, false, true);
        // Carries the selected records along to universe 2 on their own channels: the one at 0
        // meets the blocker, the one at 40 is clear.
        b.tab->SetCurrentUniverse(2);
        QCOMPARE(b.tab->universeTabs->currentIndex(), 2);
        QCOMPARE(b.tab->selection.size(), 2); // the tab change kept it
        // The flag must be down again when the call returns; the plain tab change at the end of
        // this test has to clear the selection, which this one did not.
        QVERIFY(!b.tab->universeSwitch);
        QCOMPARE(a->universe, 2);
        QVERIFY(a->overlap);
        QVERIFY(!c->overlap);
        b.tab->RestoreSelectedAdresses(1);
        QCOMPARE(a->universe, 0);
        QCOMPARE(c->universe, 1);
        QCOMPARE(c->address, 40);
        QCOMPARE(b.tab->selection, QList<CDrawFixture*>{c});
        QVERIFY(b.Parallel());
        QCOMPARE(blocker->universe, 2);
        b.tab->universeTabs->setCurrentIndex(0); // by the user: clears
        QVERIFY(b.tab->selection.isEmpty());
    }

    void dipSwitch_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<bool>("nineBit");
        QTest::addColumn<QList<int>>("on");
        // Ten levers show the address in binary with lever 1 as the lowest bit, so 512 is lever 10
        // alone. In 9-bit mode they show address - 1: 512 becomes 511, levers 1 to 9, and 1
        // becomes 0, none.
        QTest::newRow("1") << 1 << false << QList<int>{1};
        QTest::newRow("1, 9-bit") << 1 << true << QList<int>{};
        QTest::newRow("512") << 512 << false << QList<int>{10};
        QTest::newRow("512, 9-bit") << 512 << true << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9};
        QTest::newRow("0") << 0 << false << QList<int>{};
        // Zero has no address below it, so it must not wrap round and raise every lever.
        QTest::newRow("0, 9-bit") << 0 << true << QList<int>{};
        QTest::newRow("513 keeps 3") << 513 << false << QList<int>{1, 2};
    }
    void dipSwitch()
    {
        QFETCH(int, address);
        QFETCH(bool, nineBit);
        CDipSwitchCtrl control(nullptr);
        QCOMPARE(control.size(), QSize(118, 32));
        // A known earlier value tells a refused address from an accepted one: 513 leaves 3 (levers
        // 1 and 2), while 0 clears them.
        control.SetAddress(3);
        control.SetAddress(address);
        control.Set9BitMode(nineBit);
        QTEST(SwitchesOn(control), "on");
    }

    void dipSwitchClicks()
    {
        CDipSwitchCtrl control(nullptr);
        control.show();
        // The clicks share one control, so each check starts from the mode the last one left;
        // those at (50, 10) and (100, 30) must change nothing.
        QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(100, 16));
        QVERIFY(control.nineBitMode);
        QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(50, 10));
        QVERIFY(control.nineBitMode);
        QTest::mouseClick(&control, Qt::RightButton, {}, QPoint(100, 15));
        QVERIFY(!control.nineBitMode);
        QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(100, 30));
        QVERIFY(!control.nineBitMode);

        // The tab shows the last selected record's address.
        SelectionBench b;
        CDrawFixture* a = b.Add(4, 0, 0);
        CDrawFixture* c = b.Add(4, 0, 99);
        b.tab->Select(a, false, false, true);
        b.tab->Select(c, true, false, true);
        b.tab->UpdateToolBar();
        // Records count channels from 0 and the switch from 1, so 99 shows as 100; the first
        // selected record would have given 1.
        QCOMPARE(int(b.tab->dipSwitch->address), 100);
    }
};

TAVREX_TEST(TestPatchSelection)
#include "tst_patchselection.moc"
