/*
 * Checks how clicks, bands and selection commands on fixture and matrix items change the beam
 * flags of the fixtures behind them, and how the items are then drawn. The flags live in the
 * fixtures, while each item keeps a selected flag that has to agree with them after an operation.
 * Tests therefore compare both, often after a sequence of steps in which each one starts from the
 * state the last one left. Drawing tests render into a blank image and read single pixels.
 */
#include "PaintHelpers.h"
#include "PatchHelpers.h"
#include "ShowFixture.h"
#include "TestRegistry.h"
#include "effects/EffectKinds.h"
#include "show/FixtureItems.h"
#include "show/Matrix.h"
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {
using Flags = QList<bool>;

// For a single beam the loop condition fails at once and the position list stays empty, which is
// how a profile without beam positions looks. Two or more beams are set in a row, one unit apart.
CFixtureProfile* Beams(int n)
{
    QList<QPointF> positions;
    for (int i = 0; i < n && n > 1; i++)
        positions.append(QPointF(i, 0));
    return MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}, positions);
}

// A matrix of one-beam RGB fixtures in 20 x 20 cells at the given corners,
// with its item at the origin.
struct MatrixFixture : ShowFixture {
    // Members are destroyed in reverse order, so the item goes before the matrix it points to, and
    // the show in the base class goes last.
    std::unique_ptr<CMatrix> matrix;
    std::unique_ptr<CMatrixItem> item;
    explicit MatrixFixture(QList<QPoint> const& corners, int beams = 1)
    {
        CFixtureProfile* profile = Beams(beams);
        // The matrix is always declared as one row, even when the corners form a square. Hit tests
        // and sizes here follow the cells, not the column count.
        matrix.reset(new CMatrix(profile, 1, corners.size(), 1, eFixtDrawSymbol));
        for (int k = 0; k < corners.size(); k++) {
            // RGB takes three channels, so fixture k starts at 3 * k and no two fixtures share a
            // level.
            matrix->fixtures.append(Patch(*show, profile, 3 * k, 0, k + 1));
            matrix->cells.append(new QRect(corners[k], QSize(20 * beams, 20)));
        }
        // The item takes its size from the cells, so it can only be built once they are all in
        // place.
        item.reset(new CMatrixItem(matrix.get()));
    }
    // Copies the flags in matrix order, one list per fixture, so a test can compare the whole
    // selection at once and notice changes in cells it did not touch.
    QList<Flags> All() const
    {
        QList<Flags> flags;
        for (CFixture* f : matrix->fixtures)
            flags.append(f->selectedBeams);
        return flags;
    }
};
}

class TestFixtureItems : public QObject {
    Q_OBJECT
private slots:
    // Four beams in a row at (0,0), cells 20 x 20.
    void clickSequence()
    {
        ShowFixture s;
        CFixture* f = Patch(*s.show, Beams(4), 0);
        CFixtureItem item(f, false);
        QCOMPARE(item.rect, QRect(0, 0, 80, 20));

        // The second argument is the toggle. x = 25 falls in beam 1, which covers 20 to 39.
        QVERIFY(item.Contains(QPoint(25, 5), false));
        QCOMPARE(f->selectedBeams, Flags({false, true, false, false}));
        // Set behind the item's back, to have a second selected beam that the next click could
        // lose.
        f->selectedBeams[3] = true;
        QVERIFY(item.Contains(QPoint(25, 5), false)); // a selected beam keeps the others
        QCOMPARE(f->selectedBeams, Flags({false, true, false, true}));
        // Beam 2 was not selected, so this plain click clears beams 1 and 3 first.
        QVERIFY(item.Contains(QPoint(45, 5), false));
        QCOMPARE(f->selectedBeams, Flags({false, false, true, false}));
        QVERIFY(item.selected);

        f->selectedBeams[0] = true;
        QVERIFY(item.Contains(QPoint(45, 5), true));
        QCOMPARE(f->selectedBeams, Flags({true, false, false, false}));
        QVERIFY(item.selected); // beam 0 is still selected
        // Toggles off the last selected beam. The click still counts as a hit and returns true,
        // but the item itself is no longer selected.
        QVERIFY(item.Contains(QPoint(5, 5), true));
        QVERIFY(!item.selected);

        // A miss restores selected and changes no flag.
        item.selected = true;
        f->selectedBeams[2] = true;
        // The item ends at x = 79, so this click lands beside it.
        QVERIFY(!item.Contains(QPoint(85, 5), false));
        QVERIFY(item.selected);
        QCOMPARE(f->selectedBeams, Flags({false, false, true, false}));
        QVERIFY(!item.Intersects(QRect(0, 30, 80, 10), false));
        QVERIFY(item.selected);
    }

    void matrixClicks()
    {
        MatrixFixture m({{0, 0}, {20, 0}, {0, 20}, {20, 20}});
        CMatrixItem& item = *m.item;
        item.SelectAll();
        // In a matrix a plain click on a selected beam clears the others too, unlike the click on
        // a single fixture item above: all four cells were selected and only cell 3 remains.
        QVERIFY(item.Contains(QPoint(25, 25), false, false));
        QCOMPARE(m.All(), QList<Flags>({{false}, {false}, {false}, {true}}));
        QVERIFY(item.Contains(QPoint(5, 5), true, false));
        QCOMPARE(m.All(), QList<Flags>({{true}, {false}, {false}, {true}}));
        QVERIFY(item.Contains(QPoint(5, 5), true, false));
        QVERIFY(item.selected); // cell 3 is still selected
        // With the third argument set, a hit on any cell selects the whole matrix.
        QVERIFY(item.Contains(QPoint(25, 5), false, true));
        QCOMPARE(m.All(), QList<Flags>({{true}, {true}, {true}, {true}}));
        item.ResetSelection();
        // The whole-matrix option still needs a hit: x = 45 lies beyond the last cell, which ends
        // at 39, so nothing is selected.
        QVERIFY(!item.Contains(QPoint(45, 5), false, true));
        QVERIFY(!item.selected);
        QCOMPARE(m.All(), QList<Flags>({{false}, {false}, {false}, {false}}));

        // Start values that match no cell or beam here, so both outputs must really be written, on
        // a hit as well as on a miss.
        int cell = 7, beam = 7;
        QVERIFY(item.PaintToolContains(QPoint(20, 39), cell, beam));
        QCOMPARE(QPoint(cell, beam), QPoint(3, 0));
        // x = 40 is the first pixel past the cells, and a miss resets both outputs to -1.
        QVERIFY(!item.PaintToolContains(QPoint(40, 0), cell, beam));
        QCOMPARE(QPoint(cell, beam), QPoint(-1, -1));
    }

    // Without toggle a band leaves only its beams selected in a matrix, but
    // only adds to a fixture item's beams.
    void bands()
    {
        MatrixFixture m({{0, 0}, {20, 0}, {40, 0}});
        m.matrix->fixtures[2]->selectedBeams[0] = true;
        // The band covers x 5 to 34 and so touches cells 0 and 1. Cell 2 starts at 40 and loses
        // the selection it had.
        QVERIFY(m.item->Intersects(QRect(5, 5, 30, 5), false, false));
        QCOMPARE(m.All(), QList<Flags>({{true}, {true}, {false}}));
        QVERIFY(m.item->selected);
        // The same band with toggle flips both cells back off, which leaves no beam selected and
        // clears the item's own flag.
        QVERIFY(m.item->Intersects(QRect(5, 5, 30, 5), true, false));
        QCOMPARE(m.All(), QList<Flags>({{false}, {false}, {false}}));
        QVERIFY(!m.item->selected);
        // One pixel inside cell 2 is enough to select every cell when the whole-matrix argument is
        // set.
        QVERIFY(m.item->Intersects(QRect(45, 5, 1, 1), false, true));
        QCOMPARE(m.All(), QList<Flags>({{true}, {true}, {true}}));

        CFixture* f = Patch(*m.show, Beams(4), 100, 0, 9);
        CFixtureItem item(f, false);
        f->selectedBeams[3] = true;
        // The band covers x 10 to 29, touching beams 0 and 1. Beam 3 lies outside and keeps its
        // flag, both here and in the toggle below.
        QVERIFY(item.Intersects(QRect(10, 0, 20, 20), false));
        QCOMPARE(f->selectedBeams, Flags({true, true, false, true}));
        QVERIFY(item.Intersects(QRect(10, 0, 20, 20), true));
        QCOMPARE(f->selectedBeams, Flags({false, false, false, true}));
        QVERIFY(item.selected);
    }

    void select12Chains()
    {
        ShowFixture s;
        CFixture* three = Patch(*s.show, Beams(3), 0, 0, 1);
        CFixture* two = Patch(*s.show, Beams(2), 10, 0, 2);
        CFixture* one = Patch(*s.show, Beams(1), 20, 0, 3);
        CFixtureItem a(three, false), b(two, false), c(one, false);
        // Select12 sets alternate beams, starting with the value passed in, and returns the value
        // the next item should start with. Three beams from true give true, false, true, so the
        // next item starts with false.
        bool next = a.Select12(true);
        QVERIFY(!next);
        next = b.Select12(next);
        QVERIFY(!next);
        // The single beam receives false and ends up unselected, and the chain hands on true.
        next = c.Select12(next);
        QVERIFY(next);
        QCOMPARE(three->selectedBeams, Flags({true, false, true}));
        QCOMPARE(two->selectedBeams, Flags({false, true}));
        QCOMPARE(one->selectedBeams, Flags({false}));
        QVERIFY(a.selected && b.selected && !c.selected);

        // A matrix runs the pattern on from cell to cell.
        MatrixFixture m({{0, 0}, {40, 0}, {80, 0}}, 2);
        // Each cell has two beams, so each starts with false again, and after six beams the next
        // value is false, the one passed in.
        QVERIFY(!m.item->Select12(false));
        QCOMPARE(m.All(), QList<Flags>({{false, true}, {false, true}, {false, true}}));
        MatrixFixture odd({{0, 0}, {20, 0}, {40, 0}});
        // With one beam per cell the alternation shows across cells. A pattern restarted in each
        // cell would select all three.
        QVERIFY(!odd.item->Select12(true));
        QCOMPARE(odd.All(), QList<Flags>({{true}, {false}, {true}}));
    }

    void selectionOperations()
    {
        MatrixFixture m({{0, 0}, {40, 0}}, 2);
        CMatrixItem& item = *m.item;
        item.SelectAll();
        item.InvertSelection();
        QCOMPARE(m.All(), QList<Flags>({{false, false}, {false, false}}));
        QVERIFY(!item.selected);

        // The return value says whether the fixture belongs to this matrix, not whether a flag
        // changed. That is why the out-of-range beam below still gives true and the foreign
        // fixture gives false.
        QVERIFY(item.SelectBeam(m.matrix->fixtures[1], 1));
        QCOMPARE(m.All(), QList<Flags>({{false, false}, {false, true}}));
        QVERIFY(item.SelectBeam(m.matrix->fixtures[1], 5)); // out of range: ignored
        CFixture* stranger = Patch(*m.show, Beams(2), 50, 0, 9);
        QVERIFY(!item.SelectBeam(stranger, 0));

        // The mask has three flags and the cell two beams, so the third flag is dropped. Cell 1 is
        // not addressed and keeps its beam.
        item.SelectBeams(0, CSelectedBeam({true, false, true})); // over the shorter length
        QCOMPARE(m.All(), QList<Flags>({{true, false}, {false, true}}));
        // A mask shorter than the beam count only touches the beams it covers, here beam 0.
        item.DeSelectBeams(0, CSelectedBeam({true}));
        QVERIFY(item.selected); // cell 1 still has a beam
        item.DeSelectBeams(1, CSelectedBeam({false, true}));
        QVERIFY(!item.selected);

        CFixtureItem single(stranger, false);
        single.SelectBeams(CSelectedBeam({false, true}));
        QVERIFY(single.selected);
        // The mask also names beam 0, which was not selected; removing it changes nothing.
        single.DeSelectBeams(CSelectedBeam({true, true}));
        QCOMPARE(stranger->selectedBeams, Flags({false, false}));
        QVERIFY(!single.selected);
    }

    // A beam-flag list shorter than the beam count (a changed profile)
    // reads as unselected where it ends.
    void shortSelectionList()
    {
        ShowFixture s;
        CFixture* f = Patch(*s.show, Beams(4), 0);
        CFixtureItem item(f, false);
        f->selectedBeams = {true, false};
        // x = 65 falls in beam 3, which has no flag. The click is still a hit, but the list is
        // neither extended nor cleared.
        QVERIFY(item.Contains(QPoint(65, 5), false));
        QCOMPARE(f->selectedBeams, Flags({true, false}));
        // The alternation runs on past the end of the list without storing anything there. An even
        // number of beams hands back the starting value.
        QVERIFY(item.Select12(true));
        QCOMPARE(f->selectedBeams, Flags({true, false}));
        QImage image = Canvas();
        QPainter p(&image);
        item.Draw(&p, 0.5f);
        p.end();
        // At zoom 0.5 each cell is 10 pixels wide, so x = 5 is beam 0, drawn as selected, and x =
        // 35 is beam 3, whose missing flag gives the unselected grey.
        QCOMPARE(At(image, 5, 5), QColor(247, 182, 131));
        QCOMPARE(At(image, 35, 5), QColor(156, 156, 164));
    }

    void sizedOverTheCells()
    {
        MatrixFixture m({{0, 0}, {20, 0}, {40, 0}, {60, 0}, {0, 20}, {20, 20}, {40, 20}, {60, 20}});
        // Four by two cells cover 80 x 40 pixels, and the item's rectangle is one pixel smaller
        // each way.
        QCOMPARE(m.item->rect.size(), QSize(79, 39));
        // A new InitMatrix recomputes the size but must leave the item where it was moved to.
        m.item->rect.moveTo(5, 7);
        m.item->InitMatrix(m.matrix.get());
        QCOMPARE(m.item->rect, QRect(5, 7, 79, 39));
        // One list per cell with one flag per beam, all off at first.
        QCOMPARE(m.item->shapeFlags.size(), 8);
        QCOMPARE(m.item->shapeFlags[7], Flags({false}));
    }

    // The frame runs one pixel beyond the item's right and bottom edges,
    // and is left out in paint mode.
    void matrixFrame()
    {
        MatrixFixture m({{0, 0}});
        CMatrixItem& item = *m.item;
        item.rect.moveTo(10, 10);
        // Set directly, with no beam selected, since the frame depends on the item's flag.
        item.selected = true;
        const QColor orange(229, 121, 72);
        const QRect r = item.rect;
        QImage image = Canvas();
        QPainter p(&image);
        item.Draw(&p, 1, false, CVXColor());
        p.end();
        // The rectangle starts at 10 and is 19 wide, so right() is 28 and the frame is found at
        // 29.
        QCOMPARE(At(image, r.right() + 1, 20), orange);
        QCOMPARE(At(image, 20, r.bottom() + 1), orange);
        QCOMPARE(At(image, r.left() - 1, 20), orange);
        QCOMPARE(At(image, r.right() + 3, 20), QColor(Qt::white));

        // shapeFlags marks the beams that the paint tool covers. In paint mode these take the
        // colour passed to Draw.
        item.shapeFlags[0][0] = true;
        QImage painted = Canvas();
        QPainter pp(&painted);
        item.Draw(&pp, 1, true, CVXColor(0, 0, 255));
        pp.end();
        QCOMPARE(At(painted, r.left() - 1, 20), QColor(Qt::white));
        QCOMPARE(At(painted, 20, 20), QColor(Qt::blue)); // the paint colour over the cell
    }

    // Draw mode 3 divides out the intensity of a colour effect being edited.
    void drawModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("symbol, selected") << 0 << false << QColor(247, 182, 131);
        QTest::newRow("live") << 2 << true << QColor(100, 60, 20);
        // The effect runs at intensity 50, so each level is scaled by 100 / 50: 100, 60, 20 become
        // 200, 120, 40.
        QTest::newRow("live without effect dimmer") << 3 << true << QColor(200, 120, 40);
        QTest::newRow("no effect editor open") << 3 << false << QColor(100, 60, 20);
    }
    void drawModes()
    {
        QFETCH(int, mode);
        QFETCH(bool, editing);
        QFETCH(QColor, colour);
        MatrixFixture m({{0, 0}});
        CFixture* f = Patch(*m.show, Beams(1), 100, 0, 9);
        f->drawType = eFixtDrawType(mode);
        f->selectedBeams[0] = true;
        m.matrix->drawType = eFixtDrawType(mode);
        m.matrix->fixtures[0]->selectedBeams[0] = true;
        // Both fixtures get the same levels, so the single item and the matrix item must show the
        // same colour.
        for (CFixture* fx : {f, m.matrix->fixtures[0]}) {
            m.show->finalLevels[0][fx->address] = 100;
            m.show->finalLevels[0][fx->address + 1] = 60;
            m.show->finalLevels[0][fx->address + 2] = 20;
        }
        auto* effect = new CGradientEffect(1000);
        effect->intensity = 50;
        m.show->effectGenerator.SetEffect(effect);
        // Mode 3 compensates only while the effect window is shown; otherwise it looks like mode
        // 2, as the last row expects.
        m.show->effectWndShown = editing;

        CFixtureItem item(f, false);
        // Moves the single item clear of the matrix cell at the origin, so both fit in one image.
        item.rect.moveTo(40, 0);
        QImage image = Canvas();
        QPainter p(&image);
        item.Draw(&p, 1);
        m.item->Draw(&p, 1, false, CVXColor());
        p.end();
        QCOMPARE(At(image, 43, 3), colour); // off the label
        QCOMPARE(At(image, 3, 3), colour);
    }
};

TAVREX_TEST(TestFixtureItems)
#include "tst_fixtureitems.moc"
