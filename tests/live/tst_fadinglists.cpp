#include "FadingHelpers.h"
#include "TestRegistry.h"
#include "base/widgets/VXTimeEdit.h"
#include <QAction>
#include <QCheckBox>
#include <QDrag>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

namespace {
const char* const sceneFade = "image/vx-scenefade";
const char* const rowDrag = "application/x-vx-fadelistrow";

// Three scenes listed for fading out, rows A, B, C.
struct ListFixture : FadingFixture {
    CScene* a = Scene("A", 0);
    CScene* b = Scene("B", 1);
    CScene* c = Scene("C", 2);
    CFadingSceneList* list = wnd.outList;

    ListFixture()
    {
        for (CScene* s : {a, b, c})
            s->fadeOutList = true;
        a->fadeOutId = 0;
        b->fadeOutId = 1;
        c->fadeOutId = 2;
        wnd.UpdateShow();
    }
    QPoint Cell(int row, int column) const
    {
        return list->visualRect(list->model()->index(row, column)).center();
    }
    // A mouse drag of a row's name cell; execDrag decides where it ends.
    void DragRow(int row)
    {
        list->setCurrentCell(row, 1);
        const QPoint from = Cell(row, 1);
        QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        // The view starts a drag on its second move.
        for (int dy : {2, 40}) {
            QMouseEvent move(QEvent::MouseMove, from + QPoint(0, dy), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(list->viewport(), &move);
        }
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    }
    // A row drag from source dropped at a point of the list.
    void Move(int source, QPoint const& at)
    {
        CFadingSceneList::execDrag = [&](QDrag&) {
            Drop(list->viewport(), rowDrag, at);
            return Qt::CopyAction;
        };
        DragRow(source);
    }
};
}

class TestFadingLists : public QObject {
    Q_OBJECT
private slots:
    void layout()
    {
        ListFixture f;
        QCOMPARE(f.list->width(), 460);
        QCOMPARE(f.list->columnWidth(0), 21);
        QCOMPARE(f.list->columnCount(), 5);
        QCOMPARE(f.list->rowCount(), 3);
        f.a->delayOutTime = 65000;
        f.a->dynamicFadeOut = true;
        f.a->customFadeInTime = 3000;
        f.list->UpdateShow(false);
        QCOMPARE(f.list->item(0, 1)->text(), f.show.firstPage->name + " - A");
        QCOMPARE(f.list->item(0, 2)->text(), QString("01m 05s 000"));
        QCOMPARE(f.list->item(0, 3)->text(), QString("00m 00s 000"));
        QVERIFY(!(f.list->item(0, 1)->flags() & Qt::ItemIsEditable));
    }

    void refusedAdds()
    {
        ListFixture f;
        CEffectScene effect("E");
        f.list->AddScene(f.show.firstPage, &effect, -1);
        f.list->AddScene(nullptr, f.a, -1);
        f.list->AddScene(f.show.firstPage, nullptr, -1);
        f.list->AddScene(f.show.firstPage, f.a, -1);
        QCOMPARE(f.list->rowCount(), 3);
        QCOMPARE(Names(f.list->scenes), QStringList({"A", "B", "C"}));
    }

    // Row moves: dropped on a row, below the last, on the check-box column,
    // on its own row.
    void rowMoves()
    {
        struct Case {
            const char* what;
            int source;
            int row;    // -1: below the last row
            int column;
            QStringList order;
            bool modified;
        };
        const QList<Case> cases = {
            {"onto row 2", 0, 2, 1, {"B", "C", "A"}, true},
            {"onto row 0", 2, 0, 2, {"C", "A", "B"}, true},
            {"below the last", 0, -1, 1, {"B", "C", "A"}, true},
            {"on the check boxes", 1, 0, 0, {"A", "C", "B"}, true},
            {"on its own row", 1, 1, 3, {"A", "B", "C"}, false},
        };
        for (Case const& c : cases) {
            ListFixture f;
            const QPoint at = c.row < 0 ? QPoint(100, f.list->viewport()->height() - 3) : f.Cell(c.row, c.column);
            f.Move(c.source, at);
            QVERIFY2(Names(f.list->scenes) == c.order, c.what);
            QVERIFY2(f.hooks.showModified == c.modified, c.what);
            QVERIFY2(f.list->dragRow == -1, c.what);
            for (int row = 0; row < 3; row++) {
                CScene* scene = f.list->scenes[row];
                QVERIFY2(scene->fadeOutId == row, c.what);
                QVERIFY2(f.list->item(row, 1)->text().endsWith(scene->name), c.what);
            }
            // A rebuild keeps the order; each box ticks the scene of its row.
            f.list->UpdateShow(false);
            QVERIFY2(Names(f.list->scenes) == c.order, c.what);
            for (int row = 0; row < 3; row++) {
                f.list->GetCheckBox(row)->setChecked(row != 1);
                QVERIFY2(f.list->scenes[row]->checkOutList == (row != 1), c.what);
            }
        }
    }

    // A row dragged out of the list and dropped elsewhere: nothing moves, and
    // the next rebuild places the rows by their positions.
    void rowDroppedOutside()
    {
        ListFixture f;
        int during = -1;
        CFadingSceneList::execDrag = [&](QDrag&) {
            during = f.list->dragRow;
            return Qt::IgnoreAction;
        };
        f.DragRow(0);
        QCOMPARE(during, 0);
        QCOMPARE(f.list->dragRow, -1);
        f.list->UpdateShow(false);
        QCOMPARE(Names(f.list->scenes), QStringList({"A", "B", "C"}));
        QCOMPARE(f.list->rowCount(), 3);
    }

    // Scenes dragged from the page view: its current scene on the shown page.
    void sceneDrops()
    {
        ListFixture f;
        CScene* d = f.Scene("D", 3);
        f.Start(d);
        d->checkInList = true;
        d->fadeInList = true;
        f.wnd.UpdateShow();
        QVERIFY(d->checkInList);
        CFadingSceneList* list = f.list;
        // No current scene, or the effect buttons shown: nothing.
        Drop(list->viewport(), sceneFade, QPoint(5, 5));
        f.hooks.curScene = d;
        f.hooks.effectMode = true;
        Drop(list->viewport(), sceneFade, QPoint(5, 5));
        QCOMPARE(list->rowCount(), 3);
        QVERIFY(!f.hooks.showModified);
        f.hooks.effectMode = false;
        Qt::DropAction action;
        Drop(list->viewport(), sceneFade, QPoint(5, 5), &action);
        QVERIFY(action != Qt::IgnoreAction);
        QCOMPARE(Names(list->scenes), QStringList({"A", "B", "C", "D"}));
        QVERIFY(d->fadeOutList && d->checkOutList);
        QCOMPARE(d->fadeOutId, 3);
        // Newly ticked here: unticked in the other list, box and all.
        QVERIFY(!d->checkInList);
        QVERIFY(!f.wnd.inList->GetCheckBox(0)->isChecked());
        QVERIFY(f.hooks.showModified);
        // Playing: the yellow name cell.
        QCOMPARE(list->item(3, 1)->background().color(), QColor(255, 225, 60));
        // Dropped again: no change.
        d->checkOutList = false;
        Drop(list->viewport(), sceneFade, QPoint(5, 5));
        QCOMPARE(list->rowCount(), 4);
        QVERIFY(!d->checkOutList);
    }

    // The name cell is yellow exactly while the scene plays in its page.
    void playingCell()
    {
        ListFixture f;
        QCOMPARE(f.list->item(1, 1)->background().color(), QColor(230, 230, 230));
        f.Start(f.b);
        f.wnd.UpdatePlayingScene(f.b, true);
        QCOMPARE(f.list->item(1, 1)->background().color(), QColor(255, 225, 60));
        f.show.firstPage->StopPlaying(f.b, false, false, false, false);
        f.Tick();
        f.wnd.UpdatePlayingScene(f.b, false);
        QCOMPARE(f.list->item(1, 1)->background().color(), QColor(230, 230, 230));
    }

    // A renamed scene, and a scene moved to another page, in lists and buttons.
    void sceneNameAndPage()
    {
        ListFixture f;
        auto* button = new CFadingButton("X");
        button->outPages << f.show.firstPage;
        button->outScenes << f.b;
        f.show.fadingButtons << button;
        f.b->name = "Bee";
        f.wnd.UpdateSceneName(f.b);
        QCOMPARE(f.list->item(1, 1)->text(), f.show.firstPage->name + " - Bee");
        CPage* other = f.show.AddPage("Other");
        f.wnd.UpdateScenePage(f.b, other);
        QCOMPARE(f.list->item(1, 1)->text(), QString("Other - Bee"));
        QCOMPARE(f.list->pages[1], other);
        QCOMPARE(button->outPages[0], other);
    }

    // A show update keeps the rows that still match it, refreshed from the
    // show, with no selection; a row whose page is another is made again.
    void updateShowKeepsMatchingRows()
    {
        ListFixture f;
        f.list->selectRow(1);
        QPointer<QCheckBox> box = f.list->GetCheckBox(0);
        f.a->name = "Ay";
        f.a->checkOutList = true;
        f.wnd.UpdateShow();
        QCOMPARE(f.list->GetCheckBox(0), box.data());
        QVERIFY(box->isChecked());
        QCOMPARE(f.list->item(0, 1)->text(), f.show.firstPage->name + " - Ay");
        QVERIFY(f.wnd.outSelection.isEmpty() && f.list->selectedItems().isEmpty());
        QVERIFY(!f.wnd.outActs[1]->isEnabled());

        // Moved to another page behind the list's back, as a show replaced
        // under it may leave a row holding a page that is gone.
        CPage* other = f.show.AddPage("Other");
        f.show.firstPage->scenes.removeOne(f.b);
        other->scenes << f.b;
        f.wnd.UpdateShow();
        QCOMPARE(f.list->pages[f.list->RowOf(f.b)], other);
        QCOMPARE(f.list->item(f.list->RowOf(f.b), 1)->text(), QString("Other - B"));
        QVERIFY(f.list->GetCheckBox(0) != box.data());
        lastSelectedArea = 0;
    }

    // Positions as a show file may hold them: far off, repeated, missing.
    void storedPositions()
    {
        FadingFixture f;
        CScene* a = f.Scene("A", 0);
        CScene* b = f.Scene("B", 1);
        CScene* c = f.Scene("C", 2);
        CScene* d = f.Scene("D", 3);
        const QList<QPair<CScene*, int>> stored = {{a, 1000000}, {b, 4}, {c, 4}, {d, -7}};
        for (auto const& [scene, pos] : stored) {
            scene->fadeOutList = true;
            scene->fadeOutId = pos;
        }
        f.wnd.UpdateShow();
        QCOMPARE(f.wnd.outList->rowCount(), 4);
        QCOMPARE(Names(f.wnd.outList->scenes), QStringList({"B", "A", "C", "D"}));
        for (int row = 0; row < 4; row++)
            QCOMPARE(f.wnd.outList->scenes[row]->fadeOutId, row);
        // Every listed scene takes part.
        for (CScene* scene : {a, b, c, d}) {
            scene->checkOutList = true;
            f.Start(scene);
        }
        f.wnd.GetSelectedScenes();
        QCOMPARE(f.wnd.fadingOutScenes.size(), 4);
    }

    // Removing from a list closes the gap and drops the scene from the buttons.
    void removeSelection()
    {
        ListFixture f;
        auto* button = new CFadingButton("X");
        button->outPages << f.show.firstPage;
        button->outScenes << f.b;
        button->inPages << f.show.firstPage;
        button->inScenes << f.b;
        f.show.fadingButtons << button;
        f.list->selectRow(1);
        QCOMPARE(Names(f.wnd.outSelection), QStringList({"B"}));
        QCOMPARE(lastSelectedArea, 3);
        QVERIFY(f.wnd.outActs[1]->isEnabled());
        f.wnd.DelOut();
        QCOMPARE(Names(f.list->scenes), QStringList({"A", "C"}));
        QCOMPARE(f.c->fadeOutId, 1);
        QCOMPARE(f.b->fadeOutId, -1);
        QVERIFY(!f.b->fadeOutList);
        QVERIFY(button->outScenes.isEmpty() && button->inScenes.isEmpty());
        lastSelectedArea = 0;
    }

    // Check and Invert through the window; a scene is never ticked on both sides.
    void checkAndInvert()
    {
        ListFixture f;
        f.b->fadeInList = true;
        f.b->fadeInId = 0;
        f.b->checkInList = true;
        f.wnd.UpdateShow();
        f.list->selectRow(1);
        f.wnd.CheckOut();
        QVERIFY(f.b->checkOutList && !f.b->checkInList);
        QVERIFY(!f.wnd.inList->GetCheckBox(0)->isChecked());
        QVERIFY(f.list->GetCheckBox(1)->isChecked());
        f.wnd.Invert();
        QVERIFY(!f.b->checkOutList && f.b->checkInList);
        QVERIFY(f.wnd.inList->GetCheckBox(0)->isChecked());
        // A scene listed on one side only is left alone.
        f.a->checkOutList = true;
        f.wnd.Invert();
        QVERIFY(f.a->checkOutList && !f.a->checkInList);
        QVERIFY(f.b->checkOutList && !f.b->checkInList);
        f.wnd.inList->GetCheckBox(0)->setChecked(true);
        QVERIFY(f.b->checkInList && !f.b->checkOutList);
        QVERIFY(!f.list->GetCheckBox(1)->isChecked());
    }

    // The time dialog shows a scene's times, and Ok gives them to the selection.
    void timeDialog()
    {
        ListFixture f;
        CTimeFadeDlg dialog(65000, 1240, nullptr);
        dialog.show();
        QCOMPARE(dialog.delayEdit->time(), QTime(0, 1, 5, 0));
        QCOMPARE(dialog.fadeEdit->time(), QTime(0, 0, 1, 240));
        QCOMPARE(dialog.size(), QSize(260, 100));

        f.a->delayOutTime = 65000;
        f.list->selectAll();
        QTime shown;
        CFadingWnd::execDialog = [&](QDialog& d) {
            auto& timeDlg = static_cast<CTimeFadeDlg&>(d);
            shown = timeDlg.delayEdit->time();
            timeDlg.delayEdit->setTime(QTime(0, 0, 2, 0));
            timeDlg.fadeEdit->setTime(QTime(0, 0, 3, 0));
            return int(QDialog::Rejected);
        };
        f.wnd.TimeOut();
        QCOMPARE(shown, QTime(0, 1, 5, 0));
        QCOMPARE(f.a->delayOutTime, 65000);
        QVERIFY(!f.hooks.showModified);
        CFadingWnd::execDialog = [](QDialog& d) {
            static_cast<CTimeFadeDlg&>(d).fadeEdit->setTime(QTime(0, 0, 3, 0));
            return int(QDialog::Accepted);
        };
        f.wnd.TimeOut();
        for (CScene* s : {f.a, f.b, f.c})
            QCOMPARE(s->customFadeOutTime, 3000);
        QCOMPARE(f.b->delayOutTime, 65000);
        QCOMPARE(f.list->item(2, 3)->text(), QString("00m 03s 000"));
        QVERIFY(f.hooks.showModified);
    }

    // Import appends the current page's scenes not yet listed, ticked.
    void import()
    {
        FadingFixture f;
        CScene* a = f.Scene("A", 0);
        CScene* b = f.Scene("B", 1);
        a->fadeInList = a->checkInList = true;
        a->fadeInId = 0;
        b->fadeOutList = true;
        b->fadeOutId = 0;
        f.show.curPage = f.show.firstPage;
        f.wnd.UpdateShow();
        f.hooks.effectMode = true;
        f.wnd.ImportScenesOut();
        QCOMPARE(f.wnd.outList->rowCount(), 1);
        f.hooks.effectMode = false;
        f.wnd.ImportScenesOut();
        QCOMPARE(Names(f.wnd.outList->scenes), QStringList({"B", "A"}));
        QVERIFY(a->checkOutList && !a->checkInList && a->fadeOutId == 1);
        QVERIFY(!b->checkOutList);
    }
};
TAVREX_TEST(TestFadingLists)
#include "tst_fadinglists.moc"
