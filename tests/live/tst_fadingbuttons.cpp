/*
 * Checks the grid of fading buttons, first alone on a show and then inside the fading window with
 * its two scene lists. The grid tests cover placing, adding, renaming, dragging and pressing; the
 * window tests cover which buttons match the ticked scenes and what recalling one changes. Mouse
 * input arrives as real events, while the drag, the menu and the text dialog are replaced by
 * functions that a test must install before the press or call that opens them. Positions are cell
 * numbers counted row by row, so the same position lands elsewhere when the column count changes.
 */
#include "FadingHelpers.h"
#include "TestRegistry.h"
#include <QAction>
#include <QCheckBox>
#include <QDrag>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {
const char* const fadingBut = "image/vx-fadingbut";

// The grid alone on a show, sized by the test.
struct GridFixture : FadingFixture {
    // As a member of the derived struct the grid is destroyed before the fixture base and the show
    // in it.
    CFadingButtonsWnd grid{nullptr};

    GridFixture()
    {
        grid.resize(450, 300);
        grid.show();
    }
    // Appends to the show without placing: the button's rectangle is of no use for a press or drag
    // until UpdateRects() has run. Position -1 leaves the choice of a cell to the grid.
    CFadingButton* Button(QString const& name, int pos)
    {
        auto* button = new CFadingButton(name);
        button->pos = pos;
        show.fadingButtons << button;
        return button;
    }
    // Positions come in the order the buttons were added, not in grid order, so {1, 0, 3} means
    // that the first two have swapped cells.
    QList<int> Positions() const
    {
        QList<int> positions;
        for (CFadingButton* button : show.fadingButtons)
            positions << button->pos;
        return positions;
    }
    // A Shift-drag of a button dropped at a point of the grid.
    void DragTo(CFadingButton* button, QPoint const& at)
    {
        // Replaces the blocking drag loop by a drop delivered from inside the mouse press. The
        // lambda refers to the arguments of this call, so each drag has to set it anew before
        // pressing.
        CFadingButtonsWnd::execDrag = [&](QDrag&) {
            Drop(&grid, fadingBut, at);
            return Qt::MoveAction;
        };
        QTest::mousePress(&grid, Qt::LeftButton, Qt::ShiftModifier, button->rect.center());
    }
};
}

class TestFadingButtons : public QObject {
    Q_OBJECT
private slots:
    void placing()
    {
        GridFixture f;
        f.Button("A", 0);
        f.Button("B", 2);
        CFadingButton* c = f.Button("C", -1);
        CFadingButton* d = f.Button("D", 5);
        f.grid.UpdateRects(false);
        // C has no cell and gets the first free one, between A and B.
        QCOMPARE(c->pos, 1);
        QCOMPARE(f.grid.Columns(), 2);
        // Cells are 200 wide and 60 high. With two columns position 5 is row 5 / 2 = 2, column 5 %
        // 2 = 1, hence (200, 120), and three rows need 180 pixels.
        QCOMPARE(d->rect, QRect(200, 120, 200, 60));
        QCOMPARE(f.grid.minimumHeight(), 180);
        f.grid.resize(650, 300);
        // At 650 wide there are three columns, so position 5 is row 1, column 2. The resize alone
        // must lay out the buttons again, as UpdateRects() is not called here.
        QCOMPARE(d->rect, QRect(400, 60, 200, 60));
    }

    // Positions from a file far off the grid count as unplaced.
    void storedPositions()
    {
        GridFixture f;
        // Taken as it is, this position would be row 1000000000, and 60 times that exceeds an int.
        CFadingButton* a = f.Button("A", 2000000000);
        CFadingButton* b = f.Button("B", -9);
        CFadingButton* c = f.Button("C", 4095);
        f.grid.UpdateRects(false);
        QCOMPARE(a->pos, 0);
        QCOMPARE(b->pos, 1);
        QCOMPARE(c->pos, 4095);
        // 4095 is kept: with two columns it is row 2047, column 1, and the grid grows to 2048 rows
        // although nearly all are empty.
        QCOMPARE(c->rect.topLeft(), QPoint(200, 2047 * 60));
        QCOMPARE(f.grid.minimumHeight(), 2048 * 60);
    }

    void addAndRename()
    {
        GridFixture f;
        f.Button("A", 0);
        f.Button("B", 2);
        f.grid.UpdateRects(false);
        QString asked;
        QString answer = "Chase";
        // Takes the place of the text dialog. It notes the preset text and reads answer at each
        // call, so the test only has to change that variable.
        SetVXTextInput([&](QWidget*, QString const&, QString const&, QString& text) {
            asked = text;
            text = answer;
            // A null string plays the cancelled dialog; an empty but non-null one is a confirmed
            // empty name.
            return !answer.isNull();
        });
        CScene* s = f.Scene("S", 0);
        f.Out(s, 0, 0);
        f.grid.AddButton();
        QCOMPARE(f.show.fadingButtons.size(), 3);
        CFadingButton* added = f.show.fadingButtons.last();
        QCOMPARE(added->name, QString("Chase"));
        QCOMPARE(added->pos, 1);
        // The new button takes over the scene marked at that moment, which is why it also matches
        // at once.
        QCOMPARE(Names(added->outScenes), QStringList({"S"}));
        QVERIFY(f.grid.matching.contains(added));
        QVERIFY(f.hooks.showModified);
        // Cancel and an empty name add nothing.
        for (QString none : {QString(), QString("")}) {
            answer = none;
            f.grid.AddButton();
            QCOMPARE(f.show.fadingButtons.size(), 3);
        }
        // Rename from the context menu.
        answer = "Blue";
        // Entry 0 of the menu renames and entry 2 removes. A failing QCOMPARE leaves only this
        // lambda, so the name checks after the press must catch a rename that did not happen.
        CFadingButtonsWnd::execMenu = [](QMenu& menu, QPoint const&) {
            QCOMPARE(menu.actions().size(), 3);
            menu.actions()[0]->trigger();
        };
        QTest::mousePress(&f.grid, Qt::RightButton, Qt::NoModifier, added->rect.center());
        QCOMPARE(asked, QString("Chase"));
        QCOMPARE(added->name, QString("Blue"));
        // Remove from the menu: the others keep their positions.
        CFadingButtonsWnd::execMenu = [](QMenu& menu, QPoint const&) { menu.actions()[2]->trigger(); };
        QTest::mousePress(&f.grid, Qt::RightButton, Qt::NoModifier, added->rect.center());
        QCOMPARE(f.show.fadingButtons.size(), 2);
        // Cell 1 stays empty; the buttons after it do not move up.
        QCOMPARE(f.Positions(), QList<int>({0, 2}));
        QVERIFY(f.grid.matching.isEmpty() || !f.grid.matching.contains(nullptr));
    }

    // Shift-drags: onto an occupied cell, an empty one, its own, one cut by an edge.
    void swaps()
    {
        struct Case {
            const char* what;
            QPoint at;
            QList<int> positions;
        };
        // 450 x 300: two columns of five rows, the third column cut at the right.
        const QList<Case> cases = {
            {"onto B", {250, 30}, {1, 0, 3}},
            {"onto an empty cell", {100, 130}, {4, 1, 3}},
            {"onto itself", {100, 30}, {0, 1, 3}},
            {"cut by the right edge", {420, 30}, {0, 1, 3}},
            {"cut by the bottom edge", {100, 290}, {0, 1, 3}},
        };
        for (Case const& c : cases) {
            GridFixture f;
            // At 290 high the fifth row, from 240 to 300, is cut by the bottom edge, and the third
            // column, from 400 to 600, is cut at 450; drops there change nothing. The point (100,
            // 130) is row 2, column 0, so position 4.
            f.grid.resize(450, 290);
            CFadingButton* a = f.Button("A", 0);
            f.Button("B", 1);
            f.Button("C", 3);
            f.grid.UpdateRects(false);
            f.DragTo(a, c.at);
            QVERIFY2(f.Positions() == c.positions, c.what);
            // The drag state must be cleared after a drop that changes nothing as well as after a
            // swap.
            QVERIFY2(!f.grid.dragging && f.grid.dropRect.isNull(), c.what);
        }
    }

    // A press on the play square asks for the cross-fade; on the body only the marks.
    void pressPlaySquare()
    {
        GridFixture f;
        CFadingButton* a = f.Button("A", 3);
        f.grid.UpdateRects(false);
        QSignalSpy spy(&f.grid, SIGNAL(buttonSelected(int, bool)));
        const QPoint corner = a->rect.topLeft();
        // Points count from the button's corner. (5, 14) and (36, 45) are still on the square,
        // while x 37, y 46 and x 4 are off it.
        const QList<QPair<QPoint, bool>> presses = {
            {{5, 14}, true}, {{36, 45}, true}, {{37, 45}, false}, {{36, 46}, false}, {{4, 20}, false}, {{120, 30}, false}};
        for (auto const& [at, play] : presses) {
            QTest::mousePress(&f.grid, Qt::LeftButton, Qt::NoModifier, corner + at);
            // The signal carries the index in the show's list, 0, not the position 3. takeFirst()
            // also empties the spy again, which the last check needs.
            QCOMPARE(spy.takeFirst(), QVariantList({0, play}));
            QCOMPARE(f.grid.curButton, 0);
            QTest::mouseRelease(&f.grid, Qt::LeftButton, Qt::NoModifier, corner + at);
            QCOMPARE(f.grid.curButton, -1);
        }
        // This point lies in cell 0, which is empty because the only button sits in cell 3.
        QTest::mousePress(&f.grid, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QVERIFY(spy.isEmpty());
    }

    // Matching: every scene of the button ticked on its side, more may be.
    void matching()
    {
        FadingFixture f;
        CScene* a = f.Scene("A", 0);
        CScene* b = f.Scene("B", 1);
        CScene* c = f.Scene("C", 2);
        f.Out(a, 0, 0);
        f.In(b, 0, 0);
        f.In(c, 0, 0);
        // A button without scenes has nothing that could be unticked, so it matches whatever the
        // lists hold.
        auto* empty = new CFadingButton("none");
        auto* button = new CFadingButton("ab");
        // Pages and scenes are parallel lists: entry i of outPages is the page of entry i of
        // outScenes, so both must grow together.
        button->outPages << f.show.firstPage;
        button->outScenes << a;
        button->inPages << f.show.firstPage;
        button->inScenes << b;
        auto* both = new CFadingButton("a in");
        both->inPages << f.show.firstPage;
        // This button needs a on the fade-in side, so it must not match while a counts as
        // fade-out.
        both->inScenes << a;
        f.show.fadingButtons << empty << button << both;
        a->fadeInList = a->checkInList = true; // ticked in both: counts as fade-out
        f.wnd.UpdateShow();
        CFadingButtonsWnd* grid = f.wnd.buttonsWnd;
        QCOMPARE(grid->matching, QList<CFadingButton*>({empty, button}));
        // Unticking the box must refresh the matches at once: button holds b and drops out.
        f.wnd.inList->GetCheckBox(f.wnd.inList->RowOf(b))->setChecked(false);
        QCOMPARE(grid->matching, QList<CFadingButton*>({empty}));

        // Recalling a button sets the marks it holds; its play icon starts.
        f.Start(a);
        f.wnd.OnFadingButtonSel(1, false);
        // b is ticked again because the button holds it, and c is unticked because it does not.
        QVERIFY(b->checkInList && !c->checkInList && a->checkOutList);
        QVERIFY(!f.wnd.fading);
        QCOMPARE(grid->matching, QList<CFadingButton*>({empty, button}));
        // a is playing, so with this fade-out time the cross-fade is still running when the flag
        // is read.
        a->customFadeOutTime = 1000;
        f.wnd.OnFadingButtonSel(1, true);
        QVERIFY(f.wnd.fading);

        // A scene removed from a list leaves every button, both sides.
        f.wnd.Stop();
        f.Tick(2);
        f.wnd.outList->selectRow(0);
        f.wnd.DelOut();
        QVERIFY(button->outScenes.isEmpty());
        f.wnd.inList->selectRow(f.wnd.inList->RowOf(a));
        f.wnd.DelIn();
        QVERIFY(both->inScenes.isEmpty());
        // With its only scene gone this button is like the empty one and matches.
        QVERIFY(grid->matching.contains(both));
    }

    // Recalling a button sets the boxes of the rows there are; a list that no
    // longer matches the show is made again.
    void recallKeepsRows()
    {
        FadingFixture f;
        CScene* a = f.Scene("A", 0);
        CScene* b = f.Scene("B", 1);
        f.In(a, 0, 0);
        f.In(b, 0, 0);
        auto* button = new CFadingButton("a");
        button->inPages << f.show.firstPage;
        button->inScenes << a;
        f.show.fadingButtons << button;
        f.wnd.UpdateShow();
        CFadingSceneList* list = f.wnd.inList;
        // A QPointer turns null when its widget is deleted, so both staying set shows that the
        // rows were not built again.
        QPointer<QCheckBox> boxA = list->GetCheckBox(list->RowOf(a));
        QPointer<QCheckBox> boxB = list->GetCheckBox(list->RowOf(b));
        QSignalSpy checked(list, SIGNAL(sceneChecked(int, bool)));
        f.wnd.OnFadingButtonSel(0, false);
        QVERIFY(boxA && boxB);
        QVERIFY(boxA->isChecked() && !boxB->isChecked());
        QVERIFY(checked.isEmpty());

        CScene* c = f.Scene("C", 2);
        // This changes the show but not the list, which still has two rows. The next recall has to
        // notice that and add the row, unticked because the button does not hold c.
        f.In(c, 0, 0);
        f.wnd.OnFadingButtonSel(0, false);
        QCOMPARE(list->rowCount(), 3);
        QVERIFY(list->RowOf(c) >= 0);
        QVERIFY(!list->GetCheckBox(list->RowOf(c))->isChecked());
    }
};
TAVREX_TEST(TestFadingButtons)
#include "tst_fadingbuttons.moc"
