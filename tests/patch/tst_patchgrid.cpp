#include "PatchBench.h"
#include "TestRegistry.h"
#include "ui/patch/PatchWnd.h"
#include <QAction>
#include <QMenu>
#include <QMimeData>
#include <QTabBar>
#include <QWindow>

namespace {
// The tab shown with its first grid resized to a given page.
struct GridBench : TabBench {
    CPatchWnd* grid;
    explicit GridBench(QSize page = QSize(1026, 514), bool library = false) : TabBench(4, library)
    {
        tab->resize(1400, 800);
        tab->show();
        grid = tab->grids[0];
        grid->resize(page);
        QCoreApplication::processEvents();
        if (grid->size() != page) { // the layout decides: fix the page for the test
            grid->setFixedSize(page);
            QCoreApplication::processEvents();
        }
    }
    CDrawFixture* Add(int channels, int first, int universe = 0, QString const& name = "F.1")
    {
        auto* record = new CDrawFixture(Owned(channels), universe, first, -1);
        record->name = name;
        tab->lists.fixtures << record;
        return record;
    }
    QPoint Centre(int channel) const { return grid->GetRectItem(channel).center(); }
    QImage Picture() const { return grid->grab().toImage(); }
    // A library drop of the entry at a channel, with the list's own payload.
    bool Drop(int channel, bool enterAgain = false)
    {
        QMimeData mime;
        mime.setData(profileMimeType, ProfilePayload("RGB", "Profiles/Generic/RGB.kvp"));
        const QPoint at = Centre(channel);
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(grid, &enter);
        if (!enter.isAccepted())
            return false;
        if (enterAgain) {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(grid, &leave);
            QCoreApplication::sendEvent(grid, &enter);
        }
        QDragMoveEvent move(at + QPoint(grid->cellWidth, 0), Qt::MoveAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(grid, &move);
        QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(grid, &drop);
        return drop.isAccepted();
    }
};
}

// The universe grid: geometry, the records drawn, the mouse and library drops.
class TestPatchGrid : public QObject {
    Q_OBJECT
private slots:
    void geometry()
    {
        GridBench b;
        QCOMPARE(b.grid->cellWidth, 32);
        QCOMPARE(b.grid->cellHeight, 32);
        QCOMPARE(b.grid->origin, QPoint(0, 0));
        QCOMPARE(b.grid->background->size(), QSize(1025, 513));
        QCOMPARE(b.grid->GetIndexItem(QPoint(33, 33)), 33);
        QImage picture = b.Picture();
        QCOMPARE(picture.pixelColor(32, 10), QColor(160, 160, 160)); // a cell frame
        QCOMPARE(picture.pixelColor(16, 28), QColor(Qt::white));
        GridBench narrow(QSize(500, 514));
        QCOMPARE(narrow.grid->cellWidth, 15);
        QCOMPARE(narrow.grid->origin.x(), (500 - 481) / 2);
        // The right margin takes the theme colour; no numbers in 15-pixel cells.
        picture = narrow.Picture();
        QCOMPARE(picture.pixelColor(495, 100), QColor(175, 175, 170));
        bool dark = false;
        for (int x = 1; x < 14 && !dark; x++)
            for (int y = 1; y < 30; y++)
                dark = dark || picture.pixelColor(narrow.grid->origin.x() + x, narrow.grid->origin.y() + y).value() < 150;
        QVERIFY(!dark);
    }

    // A 12-channel fixture at channel 30 wraps: cells 30-32 and 33-41 filled.
    void wrappedRegion()
    {
        GridBench b;
        b.Add(12, 29, 0, "Wide.1");
        b.Add(1, 100, 0, "One.2");
        const QImage picture = b.Picture();
        const QColor fill(156, 156, 164);
        auto filled = [&](int channel) {
            const QRect cell = b.grid->GetRectItem(channel);
            return picture.pixelColor(cell.left() + 3, cell.bottom() - 3) == fill;
        };
        for (int c : {29, 31, 32, 40, 100})
            QVERIFY2(filled(c), qPrintable(QString::number(c)));
        for (int c : {28, 41, 60, 101})
            QVERIFY2(!filled(c), qPrintable(QString::number(c)));
    }

    // Click, Ctrl-click, a Shift band, and a press beside the grid.
    void selecting()
    {
        GridBench b(QSize(1100, 514));
        CDrawFixture* a = b.Add(4, 0);
        CDrawFixture* c = b.Add(4, 40);
        QTest::mouseClick(b.grid, Qt::LeftButton, {}, b.Centre(1));
        QCOMPARE(b.tab->selection, QList<CDrawFixture*>{a});
        QTest::mouseClick(b.grid, Qt::LeftButton, Qt::ControlModifier, b.Centre(41));
        QCOMPARE(b.tab->selection, (QList<CDrawFixture*>{a, c}));
        QTest::mouseClick(b.grid, Qt::LeftButton, Qt::ControlModifier, b.Centre(2));
        QCOMPARE(b.tab->selection, QList<CDrawFixture*>{c});
        // Right of the grid, level with channel 31: no record of the next row.
        const QPoint beside(b.grid->origin.x() + b.grid->gridWidth + 10, b.Centre(31).y());
        b.Add(4, 32);
        QTest::mouseClick(b.grid, Qt::LeftButton, {}, beside);
        QVERIFY(b.tab->selection.isEmpty());
        // A band touching both rows' first fixtures, then one touching nothing with Ctrl.
        QTest::mousePress(b.grid, Qt::LeftButton, Qt::ShiftModifier, b.Centre(2));
        QTest::mouseMove(b.grid, b.Centre(34));
        QTest::mouseRelease(b.grid, Qt::LeftButton, {}, b.Centre(34));
        QCOMPARE(b.tab->selection.size(), 2);
        QTest::mousePress(b.grid, Qt::LeftButton, {}, b.Centre(300));
        QTest::mouseMove(b.grid, b.Centre(301));
        QTest::mouseRelease(b.grid, Qt::LeftButton, Qt::ControlModifier, b.Centre(301));
        QVERIFY(b.tab->selection.isEmpty());
    }

    // A drag by the mouse; released on an occupied channel, everything goes back.
    void moving()
    {
        GridBench b;
        CDrawFixture* a = b.Add(4, 0);
        CDrawFixture* c = b.Add(4, 20);
        QTest::mousePress(b.grid, Qt::LeftButton, {}, b.Centre(1));
        QTest::mouseMove(b.grid, b.Centre(11));
        QTest::mouseRelease(b.grid, Qt::LeftButton, {}, b.Centre(11));
        QCOMPARE(a->address, 10);
        QTest::mousePress(b.grid, Qt::LeftButton, {}, b.Centre(10));
        QTest::mouseMove(b.grid, b.Centre(21));
        QVERIFY(a->overlap);
        QTest::mouseRelease(b.grid, Qt::LeftButton, {}, b.Centre(21));
        QCOMPARE(a->address, 10);
        QVERIFY(!a->overlap);
        QCOMPARE(c->address, 20);
    }

    // A held drag past each edge of the grid moves the selection to the
    // nearest edge cell; over another universe's tab the move goes on in that
    // universe, is committed there, or undone when it lands on a fixture.
    void dragPastEdgesAndOntoTabs()
    {
        GridBench b;
        for (CPatchWnd* grid : b.tab->grids) // the move keeps its anchor from grid to grid
            grid->setFixedSize(b.grid->size());
        QWindow* window = b.tab->windowHandle();
        QVERIFY(window);
        CDrawFixture* a = b.Add(4, 40);
        CDrawFixture* other = b.Add(4, 200, 1);
        QTabBar* bar = b.tab->universeTabs->tabBar();
        // Window points of a grid point and of a tab's centre.
        auto onGrid = [&](CPatchWnd* grid, QPoint at) { return window->mapFromGlobal(grid->mapToGlobal(at)); };
        auto onTab = [&](int i) { return window->mapFromGlobal(bar->mapToGlobal(bar->tabRect(i).center())); };
        auto drag = [&](QList<QPoint> const& path) {
            QTest::mousePress(window, Qt::LeftButton, {}, onGrid(b.grid, b.Centre(41)));
            for (QPoint const& at : path)
                QTest::mouseMove(window, at);
            QTest::mouseRelease(window, Qt::LeftButton, {}, path.last());
        };
        CPatchWnd* grid = b.grid;
        const QRect cells(grid->origin, QSize(grid->gridWidth - 1, grid->gridHeight - 1));
        // The point past the edge, the cell the grid clamps it to (the press was on channel 41).
        const struct {
            QPoint past;
            int address;
        } edges[] = {
            {QPoint(cells.right() + 30, b.Centre(41).y()), 40 + 63 - 41},
            {QPoint(cells.left() - 30, b.Centre(41).y()), 40 + 32 - 41},
            {QPoint(b.Centre(41).x(), cells.top() - 30), 40 + 9 - 41},
            // Beside the tab bar, below the last row: kept within channel 512.
            {QPoint(cells.right() - 2, cells.bottom() + 12), 508},
        };
        auto putBack = [&] {
            a->address = 40;
            a->lastChannel = 43;
            b.tab->Select(a, false, false, true);
            b.tab->UpdateSelectedAdresses();
        };
        int tried = 0;
        for (auto const& edge : edges) {
            putBack();
            const QPoint past = onGrid(grid, edge.past);
            if (!QRect(QPoint(0, 0), window->size()).contains(past) || bar->tabAt(bar->mapFrom(b.tab.get(), past)) >= 0)
                continue; // the page has no room there
            tried++;
            drag({onGrid(grid, b.Centre(45)), past});
            QCOMPARE(a->address, edge.address);
            QCOMPARE(a->universe, 0);
            QVERIFY(!QWidget::mouseGrabber());
        }
        QCOMPARE(tried, 4);
        putBack();

        // Onto tab #2, then to channel 101 of that universe: committed there.
        CPatchWnd* second = b.tab->grids[1];
        QTest::mousePress(window, Qt::LeftButton, {}, onGrid(grid, b.Centre(41)));
        QTest::mouseMove(window, onTab(1));
        QCOMPARE(b.tab->universeTabs->currentIndex(), 1);
        QCOMPARE(a->universe, 1);
        QCOMPARE(QWidget::mouseGrabber(), second);
        QVERIFY(second->grabbed && !grid->grabbed);
        QTest::mouseMove(window, onGrid(second, second->GetRectItem(101).center()));
        QCOMPARE(a->address, 100);
        QTest::mouseRelease(window, Qt::LeftButton, {}, onGrid(second, second->GetRectItem(101).center()));
        QCOMPARE(a->universe, 1);
        QCOMPARE(a->address, 100);
        QVERIFY(!QWidget::mouseGrabber());

        // Onto tab #1 and over the fixture there: back to universe 2, channel 101.
        QTest::mousePress(window, Qt::LeftButton, {}, onGrid(second, second->GetRectItem(101).center()));
        QTest::mouseMove(window, onTab(0));
        QCOMPARE(b.tab->universeTabs->currentIndex(), 0);
        b.Add(4, 300, 0, "F.3");
        QTest::mouseMove(window, onGrid(grid, b.Centre(301)));
        QVERIFY(a->overlap);
        QTest::mouseRelease(window, Qt::LeftButton, {}, onGrid(grid, b.Centre(301)));
        QCOMPARE(a->universe, 1);
        QCOMPARE(a->address, 100);
        QVERIFY(!a->overlap);
        QCOMPARE(other->address, 200);
        QVERIFY(!QWidget::mouseGrabber());
    }

    void contextMenuInverts()
    {
        GridBench b;
        CDrawFixture* a = b.Add(4, 0);
        CDrawFixture* c = b.Add(4, 8);
        a->invertPan = true;
        b.tab->Select(c, false, false, true);
        bool checked = false;
        CPatchWnd::execMenu = [&](QMenu& menu, QPoint const&) {
            QAction* pan = menu.actions().value(menu.actions().size() - 2);
            checked = pan->isChecked();
            return pan; // chosen: it toggles

        };
        QTest::mouseClick(b.grid, Qt::RightButton, Qt::ControlModifier, b.Centre(1));
        CPatchWnd::execMenu = nullptr;
        QVERIFY(checked);
        QVERIFY(!a->invertPan);
        QVERIFY(!c->invertPan);
    }

    // A 4-channel list profile dropped at channel 511 fits at 509-512; onto
    // occupied channels nothing is patched; an unreadable one is refused.
    void libraryDrops()
    {
        GridBench b(QSize(1026, 514), true);
        b.ChooseFolder("Generic");
        b.Select("RGB");
        QVERIFY(b.Drop(510, true));
        CDrawFixture* dropped = b.tab->lists.fixtures.value(0);
        QVERIFY(dropped);
        QCOMPARE(dropped->address, 509);
        QCOMPARE(dropped->name, QString("RGB.1"));
        QVERIFY(dropped->profile != b.tab->listProfile);
        QVERIFY(b.show.editedProfiles.contains(dropped->profile));
        QVERIFY(!b.grid->dragRecord);
        QVERIFY(b.Drop(508)); // onto the first
        QCOMPARE(b.tab->lists.fixtures.size(), 1);
        QVERIFY(b.Drop(0));
        QCOMPARE(b.tab->lists.fixtures.size(), 2);
        QVERIFY(b.tab->lists.fixtures[1]->profile != dropped->profile);
        b.Select("readme");
        QVERIFY(!b.Drop(100));
        QCOMPARE(b.tab->lists.fixtures.size(), 2);
    }
};

TAVREX_TEST(TestPatchGrid)
#include "tst_patchgrid.moc"
