/*
 * Exercises the matrix grid editor by building small grids, calling its methods or sending it Qt
 * events, and reading back its numbers, addresses, cell squares and pixels. Most tests go through
 * a helper that owns the profile and the editor and turns the cell layout into a short string, so
 * an expected result reads like the grid itself. Removed cells keep their place in the editor's
 * lists, so an index still names the same square after a removal. Tests that can raise a message
 * box install a recorder first, and the test play swaps the global show for a local one while its
 * editors live.
 */
#include "../show/PatchHelpers.h"
#include "TestRegistry.h"
#include "base/widgets/VXMessageBox.h"
// The fixtures window's tiles have drawing states of their own: both sets
// must be able to meet in one unit, as they meet in one program.
#include "ui/fixtures/AssignIdsDlg.h"
#include "ui/patch/MatrixWnd.h"
#include "ui/patch/PatchRecords.h"
#include <QDrag>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>
#include <memory>

namespace {
// Only the number of channels matters to these tests, so each one gets the undefined kind. The
// caller owns the profile.
std::unique_ptr<CFixtureProfile> Channels(int n)
{
    QList<int> kinds;
    for (int i = 0; i < n; i++)
        kinds << int(vxChannelUndef);
    return std::unique_ptr<CFixtureProfile>(MakeProfile(kinds));
}

// An editor of 3-channel fixtures, built as the dialog builds it.
struct Grid {
    // Declared before the editor, which is given it as a raw pointer: members are destroyed in
    // reverse order, so the profile outlives the editor.
    std::unique_ptr<CFixtureProfile> profile = Channels(3);
    std::unique_ptr<CMatrixWnd> w;
    // The defaults suit 3-channel fixtures: 170 of them take 510 of a universe's 512 channels. The
    // end is an absolute address, universe * 512 + channel, so 4 * 512 leaves universes 0 to 3
    // free.
    Grid(int columns, int rows, int first = 0, int start = 0, int perUniverse = 170, int end = 4 * 512,
         int universe = 0)
    {
        w.reset(new CMatrixWnd(profile.get(), universe, first, end, columns, rows));
        // The addressing is set before Init, which lays out the cells.
        w->SetAddressing(start, perUniverse);
        w->Init(false);
    }
    // "1 2 3 / 4 5 6", a removed cell as ".".
    QString Numbers() const
    {
        QStringList rows;
        for (int r = 0; r < w->nbY; r++) {
            QStringList row;
            for (int c = 0; c < w->nbX; c++) {
                // Looks each cell up by its position instead of its index, so the string shows
                // what stands on a square. A negative result means that no live cell is there.
                const int i = w->FindItem(QRect(c * w->cellWidth, r * w->cellHeight, w->cellWidth, w->cellHeight));
                row << (i < 0 ? QString(".") : QString::number(w->numbers[i]));
            }
            rows << row.join(' ');
        }
        return rows.join(" / ");
    }
    // Universe and channel both count from 0, so the fifth fixture of a plain grid reads "0:12".
    QString Address(int i) const { return QString("%1:%2").arg(w->universes[i]).arg(w->channels[i]); }
    // Cells lie row by row in squares of 30 pixels: in a grid of 3 columns, index 4 is column 1,
    // row 1, at (30, 30).
    QRect Square(int i) const { return QRect((i % w->nbX) * 30, (i / w->nbX) * 30, 30, 30); }
};

// Collects message boxes as "title: text" instead of showing them. Answering Ok at once keeps a
// test from waiting for a user.
struct Boxes {
    QStringList shown;
    Boxes()
    {
        SetVXMessageBox([this](QMessageBox::Icon, QWidget*, QString const& title, QString const& text,
                               QMessageBox::StandardButtons) {
            shown << title + ": " + text;
            return int(QMessageBox::Ok);
        });
    }
    // The handler holds a pointer to this object, so it must be taken out before the object goes.
    ~Boxes() { SetVXMessageBox({}); }
};
}

// The matrix grid editor: its address sequence, wiring orders, capacity,
// cell edits and the test play.
class TestMatrixWnd : public QObject {
    Q_OBJECT
private slots:
    // A grid far larger than the dialog's scroll area keeps a picture of what
    // is shown only; scrolled to its end, the last cell shows its picture.
    void pictureOfShownCells()
    {
        std::unique_ptr<CFixtureProfile> profile = Channels(3);
        QScrollArea area;
        area.setWidgetResizable(true);
        area.resize(400, 300);
        auto* w = new CMatrixWnd(profile.get(), 0, 0, 16 * 512, 40, 30);
        w->SetAddressing(0, 170);
        w->Init(false);
        // The scroll area takes ownership of the editor. As the area is declared after the
        // profile, it is destroyed first and the editor with it.
        area.setWidget(w);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QCOMPARE(w->size(), QSize(40 * 30, 30 * 30));
        area.horizontalScrollBar()->setValue(area.horizontalScrollBar()->maximum());
        area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
        const QImage shown = area.viewport()->grab().toImage();
        const QPixmap& kept = w->background.picture;
        QVERIFY(!kept.isNull());
        // True only if the kept picture is no wider and no higher than the viewport, though the
        // grid measures 1200 x 900.
        QVERIFY(area.viewport()->size().boundedTo(kept.size()) == kept.size());
        const int last = 40 * 30 - 1;
        QCOMPARE(w->rects[last], QRect(39 * 30, 29 * 30, 30, 30));
        const QImage cell = w->pictures[last].toImage().convertToFormat(QImage::Format_RGB32);
        // Mapping into the viewport takes the scroll position into account. Both images are
        // converted to the same format, so that only their colours can differ.
        const QRect at(w->mapTo(area.viewport(), w->rects[last].topLeft()), cell.size());
        QCOMPARE(shown.copy(at).convertToFormat(QImage::Format_RGB32), cell);
    }

    void sequence_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("perUniverse");
        QTest::addColumn<int>("cell");
        QTest::addColumn<QString>("address");
        QTest::newRow("3 x 2, last cell") << 3 << 0 << 0 << 170 << 5 << "0:15";
        QTest::newRow("p = 2, second cell") << 3 << 0 << 0 << 2 << 1 << "0:3";
        // With two fixtures per universe, cells 0 and 1 take channels 0 and 3, and cell 2 opens
        // the next universe.
        QTest::newRow("p = 2, third cell next universe") << 3 << 0 << 0 << 2 << 2 << "1:0";
        QTest::newRow("start 9") << 3 << 0 << 9 << 2 << 0 << "0:9";
        // Slots count from the start channel: 9 and 12 fill the first universe, and the next one
        // begins at 9 again.
        QTest::newRow("start 9, next universe too") << 3 << 0 << 9 << 2 << 2 << "1:9";
        QTest::newRow("first 100") << 12 << 100 << 0 << 170 << 0 << "0:100";
        QTest::newRow("first 100, last in universe") << 12 << 100 << 0 << 170 << 135 << "0:505";
        // Cell 135 starts at 100 + 3 * 135 = 505. Cell 136 would start at 508, after 507, the last
        // of the 170 slots counted from 0, so it goes to the next universe. There it begins at the
        // start channel, not at the first channel 100.
        QTest::newRow("first 100, next universe at 0") << 12 << 100 << 0 << 170 << 136 << "1:0";
        // Out of step with the start channel: a fixture never crosses 511.
        QTest::newRow("first 1, last fits") << 12 << 1 << 0 << 170 << 168 << "0:505";
        QTest::newRow("first 1, next universe") << 12 << 1 << 0 << 170 << 169 << "1:0";
    }
    void sequence()
    {
        QFETCH(int, columns);
        QFETCH(int, cell);
        QFETCH(int, first);
        QFETCH(int, start);
        QFETCH(int, perUniverse);
        // The rows with 12 columns get 15 rows, 180 cells in all, so that cells up to 169 exist.
        Grid g(columns, columns == 3 ? 2 : 15, first, start, perUniverse);
        QTEST(g.Address(cell), "address");
        QCOMPARE(g.w->numbers[cell], cell + 1);
        QCOMPARE(g.w->rects[cell], g.Square(cell));
    }

    void orders_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("numbers");
        // Listed by the value of the order, H1 to H8 and then V1 to V8, each on a grid of 3 x 2.
        const char* expected[16] = {"1 2 3 / 4 5 6", "4 5 6 / 1 2 3", "3 2 1 / 6 5 4", "6 5 4 / 3 2 1",
                                    "1 2 3 / 6 5 4", "6 5 4 / 1 2 3", "3 2 1 / 4 5 6", "4 5 6 / 3 2 1",
                                    "1 3 5 / 2 4 6", "2 4 6 / 1 3 5", "5 3 1 / 6 4 2", "6 4 2 / 5 3 1",
                                    "1 4 5 / 2 3 6", "2 3 6 / 1 4 5", "6 3 2 / 5 4 1", "5 4 1 / 6 3 2"};
        // The row name is derived from the value: 13 gives 'V' and 13 % 8 + 1 = 6, so "V6".
        for (int o = 0; o < 16; o++)
            QTest::newRow(qPrintable(QString("%1%2").arg(o < 8 ? 'H' : 'V').arg(o % 8 + 1))) << o << 2 << expected[o];
        // In these orders a row's direction depends on its place from the top, not on where the
        // count starts. The top row of H6 runs right to left on two rows and on three, so number 1
        // moves from the bottom left corner to the bottom right.
        QTest::newRow("H6 on 3 rows") << int(moH6) << 3 << "9 8 7 / 4 5 6 / 3 2 1";
        QTest::newRow("H8 on 3 rows") << int(moH8) << 3 << "7 8 9 / 6 5 4 / 1 2 3";
    }
    void orders()
    {
        QFETCH(int, order);
        QFETCH(int, rows);
        Grid g(3, rows);
        // With nothing selected, the order applies to the whole grid.
        g.w->SetOrder(eMatrixOrder(order), true);
        QTEST(g.Numbers(), "numbers");
        QVERIFY(g.w->selection.isEmpty());
        // Numbers travel with their addresses.
        for (int i = 0; i < g.w->nbItems; i++)
            QCOMPARE(g.w->channels[i], 3 * (g.w->numbers[i] - 1));
    }

    void ordersSkipRemovedAndRenumber()
    {
        Grid g(3, 2);
        g.w->SetOrder(moV3, false);
        g.w->selection << 1;
        g.w->Remove();
        g.w->SetOrder(moH1, false);
        // The five live cells are counted without a gap, and their addresses close up too: number
        // 5 is at 3 * (5 - 1) = 12.
        QCOMPARE(g.Numbers(), QString("1 . 2 / 3 4 5"));
        QCOMPARE(g.Address(5), QString("0:12"));
    }

    void ordersOnSelection()
    {
        // Following addresses pulls the selection onto consecutive addresses.
        Grid g(3, 2);
        g.w->selection << 0 << 5;
        // H2 starts with the bottom row, so cell 5 gets number 1 at channel 0 and cell 0 gets
        // number 2 at channel 3. Cell 1, which held channel 3, takes channel 15, the one cell 5
        // gave up.
        g.w->SetOrder(moH2, true);
        QCOMPARE(g.Numbers(), QString("2 6 3 / 4 5 1"));
        QCOMPARE(g.Address(5), QString("0:0"));
        QCOMPARE(g.Address(0), QString("0:3"));
        QCOMPARE(g.Address(1), QString("0:15"));
        QCOMPARE(g.w->selection, QList<int>({0, 5}));
        // Without it the selection only exchanges its own addresses.
        Grid h(3, 2);
        h.w->selection << 0 << 5;
        // Only channels 0 and 15 change hands here; the unselected cells keep their numbers and
        // addresses.
        h.w->SetOrder(moH2, false);
        QCOMPARE(h.Numbers(), QString("6 2 3 / 4 5 1"));
        QCOMPARE(h.Address(0), QString("0:15"));
    }

    void capacity_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("count");
        QTest::newRow("two universes") << 0 << 1022 << 339;
        // One less than from channel 0: starting at 1, the first universe holds 169 fixtures, the
        // last at 505, instead of 170.
        QTest::newRow("first channel 1") << 1 << 1022 << 338;
        // A fixture on channels 100-115 ends the free space of the first universe.
        QTest::newRow("end inside the first universe") << 0 << 100 << 33;
        QTest::newRow("first slot past the end") << 0 << 2 << 0;
    }
    void capacity()
    {
        QFETCH(int, first);
        QFETCH(int, end);
        // A grid of one cell is enough, since the capacity comes from the addresses and not from
        // the size of the grid.
        Grid g(1, 1, first, 0, 170, end);
        QTEST(g.w->GetNbFixtMax(), "count");
    }

    void removeAndAdd()
    {
        Boxes boxes;
        Grid g(3, 2);
        g.w->selection << 0 << 1 << 2 << 3 << 4 << 5;
        // Removing every cell leaves the first one, so the grid never becomes empty. The list of
        // squares keeps its six places.
        g.w->Remove();
        QCOMPARE(g.Numbers(), QString("1 . . / . . ."));
        QCOMPARE(g.w->rects.size(), 6);

        Grid h(3, 2);
        h.w->selection << 2;
        h.w->Remove();
        // The point (60, 0) lies in the square of cell 2. Remove does not renumber the others, so
        // the new cell fills the gap with number 3 and channel 6.
        h.w->AddNewItem(QPoint(60, 0));
        QCOMPARE(h.Numbers(), QString("1 2 3 / 4 5 6"));
        QCOMPARE(h.Address(2), QString("0:6"));
        h.w->AddNewItem(QPoint(60, 0)); // all cells live: nothing, silently
        QVERIFY(boxes.shown.isEmpty());

        // The end address is the first unusable one: a start on it is refused.
        Grid e(2, 2, 0, 0, 170, 9);
        // Cells 0 to 2 start at 0, 3 and 6, so cell 3 would have to start at 9, which is the end
        // itself.
        e.w->selection << 3;
        e.w->Remove();
        e.w->AddNewItem(QPoint(30, 30));
        QCOMPARE(boxes.shown, QStringList{"Warning: No more free address available."});
        QCOMPARE(e.Numbers(), QString("1 2 / 3 ."));
    }

    void readdLastSlot_data()
    {
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("universes");
        QTest::addColumn<QString>("address"); // empty: refused
        // Adding the cell again after the slot at 507 was removed places it at 1:0, absolute
        // address 512. The other two rows close that address, once by an end of 512 and once by a
        // show with universe 0 only.
        QTest::newRow("next universe") << 1024 << 4 << "1:0";
        QTest::newRow("beyond the end") << 512 << 4 << "";
        QTest::newRow("universe the show lacks") << 1024 << 1 << "";
    }
    void readdLastSlot()
    {
        Boxes boxes;
        QFETCH(int, end);
        QFETCH(int, universes);
        Grid g(170, 1, 0, 0, 170, end);
        g.w->nbUniverses = universes;
        QCOMPARE(g.Address(169), QString("0:507"));
        g.w->selection << 169;
        g.w->Remove();
        g.w->AddNewItem(QPoint(169 * 30, 0));
        QFETCH(QString, address);
        QCOMPARE(g.w->IsLive(169), !address.isEmpty());
        // A refusal is told by exactly one box, a success by none.
        QCOMPARE(boxes.shown.size(), address.isEmpty() ? 1 : 0);
        if (!address.isEmpty())
            QCOMPARE(g.Address(169), address);
    }

    void drops()
    {
        Grid g(3, 2);
        g.w->selection << 4;
        g.w->Remove();
        // Sets the state that a drag in progress has, the source cell and its square, and then
        // calls the drop directly without any events.
        auto drag = [&](int source, QRect const& square) {
            g.w->dragSource = source;
            g.w->savedSourceRect = g.w->rects[source];
            return g.w->DropOn(square);
        };
        QVERIFY(drag(0, g.Square(1))); // swap
        QCOMPARE(g.Numbers(), QString("2 1 3 / 4 . 6"));
        QCOMPARE(g.Address(1), QString("0:0"));
        QVERIFY(!drag(2, g.Square(2))); // its own square
        // Cell 1 holds number 1 since the swap. Dropped on a removed square, it moves there with
        // its address, and its old square becomes the removed one.
        QVERIFY(drag(1, g.Square(4))); // the removed square
        QCOMPARE(g.Numbers(), QString("2 . 3 / 4 1 6"));
        QCOMPARE(g.Address(4), QString("0:0"));
        QVERIFY(!g.w->IsLive(1));
        // Three columns of 30 pixels end at 89, so a square at x = 90 is just outside.
        QVERIFY(!drag(0, QRect(90, 0, 30, 30))); // outside the grid
        QCOMPARE(g.Numbers(), QString("2 . 3 / 4 1 6"));

        // The same through the widget: a press starts the drag, the drop lands.
        g.w->resize(90, 60);
        g.w->show();
        // Takes the place of the drag's own event loop: the enter, move and drop events are sent
        // from inside the press, so the result can be checked as soon as mousePress returns.
        g.w->runDrag = [&](QDrag* d) {
            // The application hands a drop to the widget that accepted the enter.
            const QPoint at(45, 15);
            QDragEnterEvent enter(at, Qt::MoveAction, d->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(g.w.get(), &enter);
            QDragMoveEvent move(at, Qt::MoveAction, d->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(g.w.get(), &move);
            QDropEvent drop(at, Qt::MoveAction, d->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(g.w.get(), &drop);
            return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
        };
        // The press is on cell 5 and the drop point (45, 15) is on cell 1, removed earlier, so
        // number 6 moves up there.
        QTest::mousePress(g.w.get(), Qt::LeftButton, Qt::NoModifier, QPoint(75, 45));
        QCOMPARE(g.Numbers(), QString("2 6 3 / 4 1 ."));
    }

    void matrixRoundTrip()
    {
        Grid g(3, 2);
        g.w->SetOrder(moV5, false);
        g.w->selection << 1;
        g.w->Remove();
        CDrawMatrix matrix(g.profile.get(), 1, 3, 2);
        for (int i = 0; i < 6; i++) {
            QRect r;
            // A removed cell has no square and is not stored, so the matrix gets five records for
            // six places.
            if (!g.w->GetItemRect(i, r))
                continue;
            auto* record = new CDrawFixture(g.profile.get(), g.w->universes[i], g.w->channels[i], 1);
            // Shifted ids, 10 to 15 with a gap, show that loading numbers the cells relative to
            // the ids and does not copy them.
            record->id = g.w->numbers[i] + 9;
            matrix.fixtures << record;
            matrix.cells << new QRect(r);
        }
        // Stored rectangles that name no cell are skipped.
        for (QRect bad : {QRect(0, 0, 0, 20), QRect(60, 20, 20, 20), QRect(-20, 0, 20, 20)}) {
            // The three squares have no width, lie in column 3 when measured in their own 20
            // pixels (60 / 20), or lie left of the grid. Channel 400 and id 50 would stand out if
            // one were taken.
            matrix.fixtures << new CDrawFixture(g.profile.get(), 0, 400, 1);
            matrix.fixtures.last()->id = 50;
            matrix.cells << new QRect(bad);
        }
        Grid h(3, 2);
        h.w->InitFromMatrix(&matrix);
        QCOMPARE(h.Numbers(), g.Numbers());
        for (int i = 0; i < 6; i++) {
            QCOMPARE(h.w->IsLive(i), g.w->IsLive(i));
            if (h.w->IsLive(i)) {
                QCOMPARE(h.Address(i), g.Address(i));
                // Cell 1 has no record, so from cell 2 on the stored list is one behind: cell 4 is
                // fixture 3.
                QCOMPARE(h.w->records[i], matrix.fixtures[i < 1 ? i : i - 1]);
            }
        }
        QCOMPARE(h.w->records.size(), 6);
        QCOMPARE(h.w->rects.size(), 6);
        h.w->Init(false); // never shortens the lists
        // Init adds its 6 places after the 6 already there, so the loaded records stay in front.
        QCOMPARE(h.w->records.size(), 12);
        QCOMPARE(h.w->records[0], matrix.fixtures[0]);
        // The test frees the records itself, after the last comparison that uses them.
        qDeleteAll(matrix.fixtures);
    }

    void resizeKeepsRemovedSquares()
    {
        Grid g(2, 2);
        g.w->selection << 1;
        g.w->Remove();
        g.w->SetSize(3, 2);
        // Square 1 stays removed while the new column is live, and the numbers are counted afresh
        // without a gap.
        QCOMPARE(g.Numbers(), QString("1 . 2 / 3 4 5"));
    }

    // The fill of a drawn cell by its state; a normal cell takes the colour
    // of its universe's offset from the first, six colours round.
    void cellColours_data()
    {
        QTest::addColumn<int>("cell");   // in a row of 14, two fixtures per universe
        QTest::addColumn<int>("state");
        QTest::addColumn<QColor>("colour");
        const QColor universes[6] = {QColor(138, 168, 228), QColor(154, 191, 180), QColor(76, 254, 121),
                                     QColor(191, 255, 127), QColor(255, 197, 25), QColor(255, 255, 0)};
        // Two fixtures per universe put cell 2 * u + 1 in universe u. The seventh, cell 13, comes
        // round to the first colour again.
        for (int u = 0; u < 7; u++)
            QTest::addRow("universe +%d", u) << 2 * u + 1 << int(CMatrixWnd::isNormal) << universes[u % 6];
        QTest::newRow("selected") << 2 << int(CMatrixWnd::isSelected) << QColor(247, 182, 131);
        QTest::newRow("drop target") << 2 << int(CMatrixWnd::isDropTarget) << QColor(178, 208, 255);
        QTest::newRow("off") << 2 << int(CMatrixWnd::isOff) << QColor(100, 100, 100);
        QTest::newRow("played") << 2 << int(CMatrixWnd::isPlaying) << QColor(255, 255, 255);
    }
    void cellColours()
    {
        QFETCH(int, cell);
        QFETCH(int, state);
        Grid g(14, 1, 0, 0, 2, 8 * 512);
        QCOMPARE(g.w->universes[13], 6);
        // A normal cell needs no preparation and has no case here.
        switch (state) {
        case CMatrixWnd::isSelected:
            g.w->SetMode(mmSelect);
            g.w->selection << cell;
            break;
        case CMatrixWnd::isDropTarget:
            g.w->dropTarget = cell;
            break;
        case CMatrixWnd::isOff:
            // During the play the cells other than the current one are drawn as off, and cell 2 is
            // not the current one yet.
            g.w->StartPlaying();
            break;
        case CMatrixWnd::isPlaying:
            g.w->StartPlaying();
            g.w->curItem = cell;
            break;
        }
        // A corner inside the outline, clear of the texts.
        const QPoint inside = g.Square(cell).topLeft() + QPoint(3, 3);
        QTEST(g.w->grab().toImage().pixelColor(inside), "colour");
    }

    // Grid lines are 2 pixels wide, seen where cells are removed.
    void gridLines()
    {
        Grid g(4, 1);
        // With cells 1 and 2 gone, their common border at x = 60 is uncovered: the line takes
        // pixels 59 and 60, with white on both sides.
        g.w->selection << 1 << 2;
        g.w->Remove();
        const QImage image = g.w->grab().toImage();
        QCOMPARE(image.pixelColor(59, 15), QColor(200, 200, 200));
        QCOMPARE(image.pixelColor(60, 15), QColor(200, 200, 200));
        QCOMPARE(image.pixelColor(58, 15), QColor(Qt::white));
        QCOMPARE(image.pixelColor(61, 15), QColor(Qt::white));
    }

    void testPlay()
    {
        CShow show;
        show.nbUniverses = 2;
        show.InitDmxArrays();
        CShow* old = pShow;
        // The editors below live in an inner block, so they are destroyed while the global still
        // points to this show.
        pShow = &show;
        {
            Grid g(2, 2);
            g.w->StartPlaying();
            QStringList lit;
            for (int step = 0; step < 4; step++) {
                // Calling the timer's method directly keeps the test free of real time. Each step
                // moves on before it lights, so the first shows number 2 on channels 3 to 5 and
                // the fourth comes round to number 1. The cell left behind goes dark.
                g.w->OnTimer();
                QString on;
                for (int c = 0; c < 12; c++)
                    on += show.showLevels[0][c] ? '#' : '.';
                lit << QString::number(g.w->numbers[g.w->curItem]) + " " + on;
            }
            QCOMPARE(lit, QStringList({"2 ...###......", "3 ......###...", "4 .........###", "1 ###........."}));
            g.w->StopPlaying();
            for (int c = 0; c < 512; c++)
                QCOMPARE(int(show.showLevels[0][c]), 0);
            // A cell outside the configured universes lights nothing.
            Grid out(1, 1, 0, 0, 170, 4 * 512, 5);
            // The cell is in universe 5 while the show has only 0 and 1. It still becomes the
            // current item, but all 512 levels of both universes stay at 0.
            out.w->StartPlaying();
            out.w->SetCurrentItem(0);
            QCOMPARE(out.w->curItem, 0);
            QCOMPARE(std::count(show.showLevels[0], show.showLevels[0] + 512, 0), 512);
            QCOMPARE(std::count(show.showLevels[1], show.showLevels[1] + 512, 0), 512);
        }
        // The local show ends with this function, so the global must point to the earlier one
        // again.
        pShow = old;
    }
};

TAVREX_TEST(TestMatrixWnd)
#include "tst_matrixwnd.moc"
