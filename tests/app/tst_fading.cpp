#include "TestRegistry.h"
#include "WindowHelpers.h"
#include "../show/SceneHelpers.h"
#include "show/FadingButton.h"
#include "show/Page.h"
#include "ui/live/FadingButtonsWnd.h"
#include "ui/live/FadingSceneList.h"
#include "ui/live/FadingWnd.h"
#include "ui/live/LiveOptWnd.h"
#include "ui/live/PageWnd.h"
#include "ui/live/PagesWnd.h"
#include "ui/scene/EditSceneWnd.h"
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

namespace {
// The main window on its fading tab, and two scenes of the first page on
// virtual channels, each with a custom fade of the given length: A (channel
// 0 at 200) ticked in the out-list, C (channel 1 at 100) in the in-list.
struct CrossFadeFixture : WindowFixture {
    OwnedWindow window{new Tavrex};
    CPage* page = window->show.firstPage;
    CScene* a = page->AddScene("A", false);
    CScene* c = page->AddScene("C", false);

    explicit CrossFadeFixture(int ms)
    {
        window->ShowFading();
        window->show.usedUniverses[0] = 1;
        AddVirtualStep(a, 0, 100000, {{0, 200}});
        AddVirtualStep(c, 0, 100000, {{1, 100}});
        a->fadeOutList = a->checkOutList = true;
        a->fadeOutId = 0;
        a->customFadeOutTime = ms;
        c->fadeInList = c->checkInList = true;
        c->fadeInId = 0;
        c->customFadeInTime = ms;
    }
};
}

class TestFading : public QObject {
    Q_OBJECT
private slots:
    // A 1000 ms cross-fade on the main window's tick: half-way each scene is
    // at about half its level; the lists and a fading button survive a save.
    void crossFadeOnTheMainWindow()
    {
        CrossFadeFixture f(1000);
        OwnedWindow& window = f.window;
        CShow& show = window->show;
        CFadingWnd* fading = window->pFadingWnd;
        CPage* page = f.page;
        CScene* a = f.a;
        CScene* c = f.c;
        c->delayInTime = 40;
        fading->UpdateShow();
        QVERIFY(page->StartPlaying(a, -1, -1, false, false));
        f.clock.Advance(25);
        window->OnTimer();
        QCOMPARE(int(show.finalLevels[0][0]), 200);

        // A live options popup open on the page view stays open through the
        // cross-fade, and the transport leaves the show unmodified.
        window->pPagesWnd->SetCurPage(0);
        CPageWnd* view = window->pPagesWnd->ShownPageView();
        QVERIFY(view);
        view->OpenLiveOptWnd(0, QPoint());
        window->showModified = false;

        // Space on the fading tab starts it.
        QTest::keyClick(window, Qt::Key_Space);
        QVERIFY(fading->fading);
        for (int i = 0; i < 20; i++) {
            f.clock.Advance(25);
            window->OnTimer();
        }
        // 500 ms of 1000: the out-scene at (1 - 515 / 1000) x 200, the
        // in-scene, 40 ms later, at 475 / 1000 x 100.
        QVERIFY(qAbs(show.finalLevels[0][0] - 97) <= 1);
        QVERIFY(qAbs(show.finalLevels[0][1] - 47) <= 1);
        // The progress follows the longer side, the fade-in: 465 of 1040 ms.
        QCOMPARE(fading->refScene, c);
        QCOMPARE(fading->slider->value, 45);
        // Space again pauses, and the levels hold.
        QTest::keyClick(window, Qt::Key_Space);
        QVERIFY(fading->paused);
        f.clock.Advance(25);
        window->OnTimer();
        const int held = show.finalLevels[0][1];
        for (int i = 0; i < 4; i++) {
            f.clock.Advance(25);
            window->OnTimer();
        }
        QCOMPARE(int(show.finalLevels[0][1]), held);
        QCOMPARE(fading->slider->value, 45);
        fading->End();
        for (int i = 0; i < 3; i++) {
            f.clock.Advance(25);
            window->OnTimer();
        }
        QCOMPARE(int(show.finalLevels[0][0]), 0);
        QCOMPARE(int(show.finalLevels[0][1]), 100);
        QVERIFY(!fading->fading);
        QCOMPARE(view->liveOptWnd->GetScene(), a);
        QVERIFY(!window->showModified);

        // A fading button from the marks; Delete removes the selected row.
        SetVXTextInput([](QWidget*, QString const&, QString const&, QString& text) {
            text = "Swap";
            return true;
        });
        fading->AddFadingButton();
        SetVXTextInput({});
        QCOMPARE(show.fadingButtons.size(), 1);
        QVERIFY(window->showModified);
        QVERIFY(window->SaveFile(f.Path("fade.kv3")));
        fading->inList->selectRow(0);
        QCOMPARE(lastSelectedArea, 4);
        QTest::keyClick(window, Qt::Key_Delete);
        QCOMPARE(fading->inList->rowCount(), 0);
        QVERIFY(show.fadingButtons[0]->inScenes.isEmpty());
        window->showModified = false;
        window.Renew(f.Path("fade.kv3"));
        fading = window->pFadingWnd;
        QCOMPARE(window->show.fadingButtons.size(), 1);
        CFadingButton* button = window->show.fadingButtons[0];
        QCOMPARE(button->name, QString("Swap"));
        QCOMPARE(Names(button->outScenes), QStringList({"A"}));
        QCOMPARE(Names(button->inScenes), QStringList({"C"}));
        QCOMPARE(fading->outList->rowCount(), 1);
        QCOMPARE(fading->inList->rowCount(), 1);
        CScene* in = fading->inList->scenes[0];
        QCOMPARE(in->customFadeInTime, 1000);
        QCOMPARE(in->delayInTime, 40);
        QVERIFY(in->checkInList);
        lastSelectedArea = 0;
    }

    // The page view repaints its buttons as a cross-fade starts and as a
    // scene's fade ends, though nothing starts or stops there: an out-scene
    // fading alone gets its fade-out mark at the start, an in-scene fading
    // alone loses its fade-in mark at the end.
    void crossFadeRepaintsTheButtons()
    {
        CrossFadeFixture f(100);
        OwnedWindow& window = f.window;
        CFadingWnd* fading = window->pFadingWnd;
        CPage* page = f.page;
        CScene* a = f.a;
        CScene* c = f.c;
        c->checkInList = false;
        fading->UpdateShow();
        QVERIFY(page->StartPlaying(a, -1, -1, false, false));
        window->resize(1400, 900);
        window->QWidget::show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->pPagesWnd->SetCurPage(0);
        CPageWnd* view = window->pPagesWnd->ShownPageView();
        QVERIFY(view && view->butRects.size() == 2 && view->marks == QList<int>{0});
        const auto button = [view](int i) {
            view->repaint();
            return view->background.picture.copy(view->butRects[i]).toImage();
        };
        const auto runOut = [&] {
            for (int i = 0; i < 20 && fading->fading; i++) {
                f.clock.Advance(25);
                window->OnTimer();
            }
            return !fading->fading;
        };

        const QImage playing = button(0);
        fading->Play();
        QVERIFY(fading->fading);
        QVERIFY(button(0) != playing);
        QVERIFY(runOut());

        a->checkOutList = false;
        c->checkInList = true;
        fading->Play();
        QVERIFY(fading->fading);
        const QImage fadingIn = button(1);
        QVERIFY(runOut());
        QVERIFY(page->IsPlaying(c));
        // Made at the next paint, not in the tick: a cross-fade of a hundred
        // scenes ends all their fades in one tick.
        QVERIFY(view->background.picture.isNull());
        QVERIFY(button(1) != fadingIn);
    }

    // What the scene editor's Cancel brings back of its scene's fading fields
    // (a delay, a tick, its place in a list, changed in the fading window
    // while the editor was open) shows in the lists after the close, as a
    // list made anew from the show shows it.
    void listsAfterTheEditorsCancel_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("delay set") << 0;
        QTest::newRow("tick taken off") << 1;
        QTest::newRow("taken out of the list") << 2;
    }
    void listsAfterTheEditorsCancel()
    {
        QFETCH(int, change);
        CrossFadeFixture f(1000);
        Tavrex* window = f.window;
        CFadingWnd* fading = window->pFadingWnd;
        CScene* a = f.a;
        fading->UpdateShow();
        window->pPagesWnd->SetCurPage(0);
        window->pPagesWnd->OnEditScene(0);
        auto* editor = qobject_cast<CEditSceneWnd*>(window->pPagesWnd->editors[CLiveEditor::SceneEditor]);
        QVERIFY(editor && editor->pScene == a);
        // A changed step makes Cancel bring the whole scene back.
        editor->AddStep();
        const QStringList opened = Rows(fading->inList) + QStringList("|") + Rows(fading->outList);
        if (change == 0) {
            a->delayOutTime = 1500;
            fading->outList->UpdateShow(false);
        } else if (change == 1) {
            fading->outList->GetCheckBox(0)->click();
            QVERIFY(!a->checkOutList);
        } else {
            fading->outList->selectRow(0);
            fading->DelOut();
            QVERIFY(!a->fadeOutList);
        }
        SetVXMessageBox([](QMessageBox::Icon, QWidget*, QString const&, QString const&, QMessageBox::StandardButtons) {
            return int(QMessageBox::No);
        });
        editor->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        SetVXMessageBox(nullptr);
        QCOMPARE(window->pPagesWnd->nShownView, int(CLiveEditor::PageView));
        QVERIFY(a->fadeOutList && a->checkOutList && a->delayOutTime == 0);
        QCOMPARE(Rows(fading->inList) + QStringList("|") + Rows(fading->outList), opened);
        CFadingSceneList fresh(false, nullptr);
        fresh.UpdateShow(false);
        QCOMPARE(Rows(fading->outList), Rows(&fresh));
    }

private:
    // Per row: the tick, the name and the three times, as shown.
    static QStringList Rows(CFadingSceneList* list)
    {
        QStringList rows;
        for (int row = 0; row < list->rowCount(); row++) {
            QCheckBox* check = list->GetCheckBox(row);
            QStringList cells{check && check->isChecked() ? "x" : "-"};
            for (int column = 1; column < 5; column++)
                cells << (list->item(row, column) ? list->item(row, column)->text() : QString());
            rows << cells.join('|');
        }
        return rows;
    }
    static QStringList Names(QList<CScene*> const& scenes)
    {
        QStringList names;
        for (CScene* scene : scenes)
            names << scene->name;
        return names;
    }
};
TAVREX_TEST(TestFading)
#include "tst_fading.moc"
