/*
 * Qt Test cases that drive the cross-fade of the fading window and its slider against the real
 * show engine. Scenes are ticked and timed through the fixture's Out and In, some are started, and
 * UpdateShow then lets the window take them up. Play, Space or a press on the slider begins the
 * cross-fade, and Tick moves the show on by 25 ms a step while the engine reports back to the
 * window through the hooks. The checks read the window's and scenes' own fields, so they depend on
 * exact tick counts. The enabled state of the two lists lags behind until the event loop has run,
 * hence the processEvents calls before it is checked.
 */
#include "FadingHelpers.h"
#include "TestRegistry.h"
#include "base/widgets/VXTimeEdit.h"
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

namespace {
// The x of the slider where a press gives the value.
int XFor(CPlaySlider* slider, int value)
{
    // Tries each x through the slider's own MapX instead of repeating its formula. The scan stops
    // short of width - 60, where the value becomes 100, so 99 is the highest value it can find; a
    // press at the right end needs an x of its own.
    for (int x = 60; x < slider->width() - 60; x++) {
        slider->MapX(x);
        if (slider->value == value) {
            // MapX has written the probed value into the slider. Putting back -1, the idle value,
            // keeps the search from looking like a chosen position; cursorX is not put back.
            slider->value = -1;
            return x;
        }
    }
    // Here the slider still holds the value of the last x tried.
    return -1;
}

void Press(CPlaySlider* slider, int x)
{
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, 30));
}

void Release(CPlaySlider* slider, int x)
{
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, 30));
}
}

class TestCrossFade : public QObject {
    Q_OBJECT
private slots:
    // Which scenes take part and which one the progress follows.
    void startFading()
    {
        // One scene of a case. A side other than 'o', 'i' or 'b', such as 'x', leaves the scene
        // unticked; with 'b' the same delay and fade go to both sides.
        struct SceneRow {
            const char* name;
            char side; // 'o' fade-out, 'i' fade-in, 'b' ticked in both lists
            bool playing;
            int delay;
            int fade;
            bool edit;
        };
        // The scenes to set up and what Play must make of them. The result says whether a
        // cross-fade is running, ref is empty when no scene is followed, and out and in are
        // compared in order.
        struct Case {
            const char* what;
            QList<SceneRow> scenes;
            bool result;
            QString ref;
            QStringList out;
            QStringList in;
        };
        // The scene with the longest delay plus fade is followed. On a tie a fade-out wins over a
        // fade-in: A with 200 + 800 and C with 500 + 500 both take 1000 ms, and A is followed.
        // Between fade-ins the first wins. Fade-ins of zero length are started all the same, but
        // give nothing to follow, so the result is false.
        const QList<Case> cases = {
            {"nothing ticked", {{"A", 'x', true, 0, 500, false}}, false, "", {}, {}},
            {"zero-time fade-ins", {{"C", 'i', false, 0, 0, false}, {"D", 'i', false, 0, 0, false}}, false, "", {},
             {"C", "D"}},
            {"equal totals", {{"A", 'o', true, 200, 800, false}, {"C", 'i', false, 500, 500, false}}, true, "A",
             {"A"}, {"C"}},
            {"longer fade-in", {{"A", 'o', true, 0, 500, false}, {"C", 'i', false, 0, 1000, false}}, true, "C", {"A"},
             {"C"}},
            {"equal fade-ins: the first", {{"C", 'i', false, 0, 800, false}, {"D", 'i', false, 300, 500, false}},
             true, "C", {}, {"C", "D"}},
            {"fade-out not playing", {{"A", 'o', false, 0, 2000, false}, {"C", 'i', false, 0, 500, false}}, true,
             "C", {}, {"C"}},
            {"fade-in already playing", {{"A", 'o', true, 0, 500, false}, {"C", 'i', true, 0, 2000, false}}, true,
             "A", {"A"}, {}},
            {"edit scene", {{"A", 'o', true, 0, 500, false}, {"C", 'i', false, 0, 2000, true}}, true, "A", {"A"}, {}},
            {"ticked in both lists", {{"A", 'b', true, 0, 500, false}, {"D", 'i', false, 0, 300, false}}, true, "A",
             {"A"}, {"D"}},
        };
        for (Case const& c : cases) {
            // A new show and window for each case, so that no playing scene or edit scene carries
            // over to the next one.
            FadingFixture f;
            QMap<QString, CScene*> scenes;
            int channel = 0;
            for (SceneRow const& s : c.scenes) {
                CScene* scene = f.Scene(s.name, channel++);
                scenes[s.name] = scene;
                if (s.side == 'o' || s.side == 'b')
                    f.Out(scene, s.delay, s.fade);
                if (s.side == 'i' || s.side == 'b')
                    f.In(scene, s.delay, s.fade);
                // Started before Play, the scene counts as already playing: a fade-out needs that
                // to take part, a fade-in is left out because of it.
                if (s.playing)
                    QVERIFY(f.Start(scene));
                if (s.edit)
                    f.show.editScene = scene;
            }
            f.wnd.UpdateShow();
            f.wnd.Play();
            // The case's text goes with each check, since the line number alone would not tell
            // which row failed.
            QVERIFY2(f.wnd.fading == c.result, c.what);
            QVERIFY2((f.wnd.refScene ? f.wnd.refScene->name : QString()) == c.ref, c.what);
            QVERIFY2(Names(f.wnd.fadingOutScenes) == c.out, c.what);
            QVERIFY2(Names(f.wnd.fadingInScenes) == c.in, c.what);
            QVERIFY2(f.wnd.playBut->isEnabled() == !c.result && f.wnd.stopBut->isEnabled() == c.result, c.what);
            // The lists follow once the event loop has run.
            QCoreApplication::processEvents();
            QVERIFY2(f.wnd.outList->isEnabled() == !c.result && f.wnd.inList->isEnabled() == !c.result, c.what);
            // This also covers the zero-time fade-ins, which must play and be marked in the page
            // view although no cross-fade runs.
            for (QString const& name : c.in)
                QVERIFY2(f.Playing(scenes[name]) && f.hooks.marked.contains(name), c.what);
            for (SceneRow const& s : c.scenes)
                if (s.edit)
                    QVERIFY2(!f.Playing(scenes[s.name]), c.what);
        }
    }

    // Progress follows the reference; its end ends the cross-fade.
    void progressAndEnd()
    {
        FadingFixture f;
        CScene* a = f.Scene("A", 0);
        CScene* c = f.Scene("C", 1);
        f.Out(a, 0, 1000);
        f.In(c, 200, 400);
        f.Start(a);
        f.wnd.UpdateShow();
        // The return value tells whether the window took the key: Space starts the cross-fade, A
        // is left to others.
        QVERIFY(f.wnd.KeyPressedEvent(Qt::Key_Space, false));
        QVERIFY(f.wnd.fading);
        QVERIFY(!f.wnd.KeyPressedEvent(Qt::Key_A, false));
        f.Tick(20);
        // The last tick reported 475 ms of 1000 before adding its own.
        QCOMPARE(f.wnd.slider->value, 47);
        QCOMPARE(f.wnd.clock->Text(), QString("00:00:47"));
        // The shorter fade-in is over; the cross-fade goes on.
        f.Tick(5);
        // 25 ticks make 625 ms, past C's 200 + 400, while A still has 375 ms to go.
        QVERIFY(!c->customFade);
        QVERIFY(f.wnd.fading);
        // 41 ticks in all. A tick reports the time before adding its own, so the 40th brings A to
        // 1000 ms and one more is needed for the end to be seen.
        f.Tick(16);
        QVERIFY(!f.Playing(a));
        QVERIFY(!f.wnd.fading);
        QCOMPARE(f.wnd.slider->value, -1);
        QCOMPARE(f.wnd.slider->cursorX, 25);
        QCOMPARE(f.wnd.clock->Text(), QString("00:00:00"));
        QVERIFY(f.wnd.playBut->isEnabled() && !f.wnd.pauseBut->isEnabled());
        // C plays on at its own level after the cross-fade, and running one must not mark the show
        // as modified.
        QCOMPARE(f.Level(1), 200);
        QVERIFY(!f.hooks.showModified);
    }

    void pauseThenStop()
    {
        FadingFixture f;
        CScene* a = f.Scene("A", 0);
        CScene* c = f.Scene("C", 1);
        f.Out(a, 0, 1000);
        f.In(c, 0, 1000);
        f.Start(a);
        f.wnd.UpdateShow();
        f.wnd.Play();
        f.Tick(4);
        f.wnd.Pause();
        QVERIFY(a->pause && c->pause && f.wnd.pauseBut->isChecked());
        // Kept to show that 100 ms of ticks add nothing to a paused fade.
        const int held = c->fadeInElapsed;
        f.Tick(4);
        QCOMPARE(c->fadeInElapsed, held);
        f.wnd.Stop();
        QVERIFY(!f.wnd.fading && !f.wnd.paused);
        QVERIFY(!f.wnd.pauseBut->isChecked());
        // Stop has to lift the pause from the scenes as well as from the window and its button;
        // the ticks that follow then end both scenes.
        QVERIFY(!a->pause && !c->pause);
        f.Tick(2);
        QVERIFY(!f.Playing(a) && !f.Playing(c));
        QCoreApplication::processEvents();
        QVERIFY(f.wnd.outList->isEnabled() && f.wnd.inList->isEnabled());
        // The second time stopped and started again before the loop ran:
        // the lists take the last state.
        for (int round = 0; round < 2; round++) {
            if (round)
                f.wnd.Stop();
            f.Start(a);
            f.wnd.Play();
            QVERIFY(f.wnd.fading);
            QCoreApplication::processEvents();
            QVERIFY(!f.wnd.outList->isEnabled() && !f.wnd.inList->isEnabled());
        }
        f.wnd.Stop();
        QCoreApplication::processEvents();
        QVERIFY(f.wnd.outList->isEnabled());
    }

    // End: the fade-ins are at full level on the next tick, the fade-outs end.
    void end()
    {
        FadingFixture f;
        CScene* a = f.Scene("A", 0);
        CScene* c = f.Scene("C", 1, 100);
        f.Out(a, 500, 1000);
        f.In(c, 300, 1000);
        f.Start(a);
        f.wnd.UpdateShow();
        f.wnd.Play();
        // After 100 ms both scenes are still in their delays, so End has to cut short the rest of
        // the delay as well as the fade.
        f.Tick(4);
        f.wnd.End();
        QVERIFY(!f.wnd.fading);
        f.Tick();
        QCOMPARE(f.Level(1), 100);
        f.Tick();
        QVERIFY(!f.Playing(a));
        QCOMPARE(f.Level(0), 0);
        // The stored times stay as they were.
        QCOMPARE(c->delayInTime, 300);
        QCOMPARE(c->customFadeInTime, 1000);
    }

    // The slider pressed while idle at its left end, inside and at its right end.
    void sliderPressedIdle()
    {
        // A and C both take 1000 ms in all, so one percent of the slider is 10 ms for either.
        for (int where : {0, 30, 100}) {
            FadingFixture f;
            CScene* a = f.Scene("A", 0);
            CScene* c = f.Scene("C", 1);
            f.Out(a, 0, 1000);
            f.In(c, 500, 500);
            f.Start(a);
            f.wnd.UpdateShow();
            CPlaySlider* slider = f.wnd.slider;
            // The ends are pressed outside the range that XFor scans: x = 10 maps to 0 and width -
            // 20 to 100.
            const int x = where == 0 ? 10 : where == 100 ? slider->width() - 20 : XFor(slider, where);
            Press(slider, x);
            // At the left end the press starts nothing: A goes on playing and C stays off. The
            // release brings the slider back to idle.
            if (where == 0) {
                QVERIFY(!f.wnd.fading);
                QVERIFY(!a->stopping && !f.Playing(c));
                Release(slider, x);
                QCOMPARE(slider->value, -1);
                continue;
            }
            QVERIFY(f.wnd.fading);
            if (where == 30) {
                // 300 ms of 1000: inside the fade-in's delay, which stays stored as it was.
                QVERIFY(a->pause && c->pause);
                QCOMPARE(a->fadeOutElapsed, 300);
                QCOMPARE(c->delayInElapsed, 300);
                QCOMPARE(c->fadeInElapsed, 0);
                QCOMPARE(c->delayInTime, 500);
                // Held: the engine's progress moves neither the cursor nor the clock.
                const int cursor = slider->cursorX;
                f.Tick(8);
                QCOMPARE(a->fadeOutElapsed, 300);
                QCOMPARE(slider->value, 30);
                QCOMPARE(slider->cursorX, cursor);
                QCOMPARE(f.wnd.clock->Text(), QString("00:00:30"));
                // Letting go lifts the pause, and the fade goes on from the position set by hand:
                // 300 ms plus one tick is 325.
                Release(slider, x);
                QVERIFY(!a->pause && !c->pause);
                f.Tick();
                QCOMPARE(a->fadeOutElapsed, 325);
                continue;
            }
            // The right end ends the fade-outs; the fade-in runs from its start.
            QVERIFY(!f.wnd.sliderHeld);
            // The hold is already over before the button is released, and C has not been moved
            // ahead to the slider's position. Two ticks later it is 50 ms into its 500 ms delay,
            // with A gone and the cross-fade over.
            QCOMPARE(c->delayInElapsed, 0);
            Release(slider, x);
            f.Tick(2);
            QVERIFY(!f.Playing(a));
            QVERIFY(!f.wnd.fading);
            QVERIFY(c->fadingIn && c->delayInElapsed == 50);
        }
    }

    // A press that starts nothing (nothing ticked, only instant fade-ins)
    // has no reference to position the scenes from.
    void sliderPressedWithoutReference()
    {
        FadingFixture f;
        CScene* c = f.Scene("C", 1);
        CPlaySlider* slider = f.wnd.slider;
        Press(slider, XFor(slider, 50));
        QVERIFY(!f.wnd.fading);
        f.In(c, 0, 0);
        f.wnd.UpdateShow();
        // The move carries the left button as held, as in a drag. Looking up its x also sets the
        // slider's value back to -1 while the button is down. C has no time to fade, so the move
        // starts it without a cross-fade.
        QMouseEvent move(QEvent::MouseMove, QPointF(XFor(slider, 60), 30), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &move);
        QVERIFY(!f.wnd.fading);
        QVERIFY(f.Playing(c));
        Release(slider, 10);
        QCOMPARE(slider->value, -1);
    }

    // The slider's mapping of x to value and of value to cursor, with W = 620.
    void sliderGeometry()
    {
        CPlaySlider slider(nullptr);
        slider.resize(620, 60);
        // The scale runs from 60 to 560, 500 pixels for 100 steps: 310 gives 250 * 100 / 500 = 50,
        // and 559 gives 99.8, cut to 99. Anything left of 60 stays at 0.
        const QList<QPair<int, int>> xs = {{59, 0}, {60, 0}, {310, 50}, {559, 99}, {560, 100}};
        for (auto const& [x, value] : xs) {
            slider.MapX(x);
            QCOMPARE(slider.value, value);
        }
        // The cursor follows x beyond the scale but is held between 25 and W - 26, here 594. An
        // idle slider puts it at 25 too, while the value 50 puts it at 60 + 250 = 310.
        slider.MapX(5);
        QCOMPARE(slider.cursorX, 25);
        slider.MapX(615);
        QCOMPARE(slider.cursorX, 594);
        slider.value = 50;
        slider.UpdateCurPos();
        QCOMPARE(slider.cursorX, 310);
        slider.value = -1;
        slider.UpdateCurPos();
        QCOMPARE(slider.cursorX, 25);
    }

    // The window keeps no pointer to a removed scene, nor to a replaced show.
    void removedScenes()
    {
        FadingFixture f;
        CScene* a = f.Scene("A", 0);
        CScene* c = f.Scene("C", 1);
        f.Out(a, 0, 1000);
        f.In(c, 0, 500);
        f.Start(a);
        f.wnd.UpdateShow();
        f.wnd.Play();
        // A, with 1000 ms against C's 500, is the scene being followed. Removing it reaches the
        // window through the hooks and must end the cross-fade and clear longestOut too.
        f.show.firstPage->RemoveScene(a);
        QVERIFY(!f.wnd.fading);
        QVERIFY(f.wnd.fadingOutScenes.isEmpty() && !f.wnd.longestOut);
        QCOMPARE(f.wnd.outList->rowCount(), 0);
        f.Tick(2);

        // A is gone and C was started by the first Play, so nothing is left to follow.
        f.wnd.Play();
        QVERIFY(!f.wnd.fading);
        CScene* d = f.Scene("D", 2);
        f.In(d, 0, 1000);
        f.wnd.Play();
        f.wnd.Pause();
        // The show is emptied while a cross-fade is paused, so UpdateShow has to clear the running
        // state, the pause button and the rows together.
        f.show.New();
        f.wnd.UpdateShow();
        QVERIFY(!f.wnd.fading && !f.wnd.pauseBut->isChecked());
        QCOMPARE(f.wnd.inList->rowCount(), 0);
    }

    // An edited copy takes the old scene's place everywhere.
    void replacedScene()
    {
        FadingFixture f;
        CScene* a = f.Scene("A", 0);
        f.In(a, 0, 1000);
        f.wnd.UpdateShow();
        f.wnd.Play();
        auto* copy = new CScene(*a, true, true, true);
        f.wnd.UpdateScene(a, copy);
        QCOMPARE(f.wnd.inList->scenes.value(0), copy);
        QCOMPARE(f.wnd.refScene, copy);
        QCOMPARE(f.wnd.fadingInScenes.value(0), copy);
        // The original is put back before the copy is deleted; otherwise the window would keep
        // pointers to a freed scene, and Stop would use them.
        f.wnd.UpdateScene(copy, a);
        delete copy;
        f.wnd.Stop();
    }

    void editMode()
    {
        FadingFixture f;
        CScene* a = f.Scene("A", 0);
        f.In(a, 0, 1000);
        f.wnd.UpdateShow();
        f.wnd.SetEditMode(true);
        QVERIFY(!f.wnd.playBut->isEnabled());
        // Renamed while the window is in edit mode: leaving it must bring the new name into the
        // row, which reads as page name, dash, scene name.
        a->name = "A2";
        f.show.editScene = a;
        f.wnd.SetEditMode(false);
        QVERIFY(f.wnd.playBut->isEnabled());
        QCOMPARE(f.wnd.inList->item(0, 1)->text(), f.show.firstPage->name + " - A2");
    }
};
TAVREX_TEST(TestCrossFade)
#include "tst_crossfade.moc"
