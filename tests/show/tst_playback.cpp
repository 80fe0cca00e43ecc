/*
 * Drives scenes through the show's timer and checks the levels and clocks that result. Tests that
 * need a show build a ShowFixture first, put scenes and steps on the first page, start them and
 * then call Tick, which stands for one timer call of 25 ms. Levels are read back from
 * pShow->showLevels, so the expected numbers cover the path from scene clock through fades to
 * output. Many of them follow one pattern: a fade's fraction is (elapsed time + 40) / fade length,
 * capped at 1, and the mixed level is truncated.
 */
#include "PatchHelpers.h"
#include "SceneHelpers.h"
#include "ShowFixture.h"
#include "TestRegistry.h"
#include "show/FadeLevel.h"
#include "show/FixtureProfile.h"
#include "show/Page.h"
#include "show/PlayScene.h"
#include <QTest>

namespace {
// Starts a scene of the first page as a button press does.
bool Start(CScene* scene)
{
    // The fourth argument is false here; the tests of custom fades call StartPlaying themselves
    // with true in that place, so that customFadeInTime and delayInTime apply.
    return pShow->firstPage->StartPlaying(scene, -1, -1, false, false);
}

// Tests count time in these calls: 40 ticks of the default length are 1000 ms. Changing the
// default would shift nearly every expected level and tick count below.
void Tick(int ms = 25)
{
    pShow->OnTimer(ms);
}

// Gives the output as the last Tick left it, so a change to a scene or to the show becomes visible
// here only after another Tick.
int Show(int channel, int universe = 0)
{
    return pShow->showLevels[universe][channel];
}
}

// Qt Test runs the private slots as tests, and a slot with a matching _data slot once per row of
// its table. Scenes built in one test do not carry over, since the ShowFixture is a local of the
// test.
class TestPlayback : public QObject {
    Q_OBJECT
private slots:
    // Speed 50 is the neutral point, where the clock gains exactly the 25 ms of the tick. One step
    // below gives 24 but one step above already 32, so the two halves follow different slopes. At
    // speed 0 the clock still gains 1 ms, which keeps the scene moving.
    void speedRule_data()
    {
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("advance");
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("25") << 25 << 13;
        QTest::newRow("49") << 49 << 24;
        QTest::newRow("50") << 50 << 25;
        QTest::newRow("51") << 51 << 32;
        QTest::newRow("100") << 100 << 385;
    }
    void speedRule()
    {
        QFETCH(int, speed);
        QFETCH(int, advance);
        ShowFixture f;
        CScene* s = pShow->firstPage->AddScene("A", false);
        // The step is far longer than the largest advance of 385 ms, so no step change or loop end
        // can disturb the measured difference.
        AddVirtualStep(s, 0, 100000, {{0, 100}});
        s->speed = speed;
        QVERIFY(Start(s));
        // Taken after the start, because starting a scene sets its clock; only the gain of the one
        // tick is compared.
        const int before = s->curTime;
        Tick();
        QCOMPARE(s->curTime - before, advance);
    }

    void advanceOf40()
    {
        // At full speed a 40 ms tick gives 400 = 40 + 360, and the 25 ms tick above gives 385 = 25
        // + 360. The gain at the top is thus added to the tick and not multiplied with it.
        QCOMPARE(CScene::Advance(0, 40), 2);
        QCOMPARE(CScene::Advance(25, 40), 20);
        QCOMPARE(CScene::Advance(100, 40), 400);
    }

    // With a fade of 1000 ms from 0 to 255 the fraction is (timeInStep + 40) / 1000. Time 0 gives
    // 0.04 * 255 = 10.2, so 10; time 959 gives 0.999 * 255 = 254.7, so 254; from 960 on the
    // fraction is capped at 1.
    void stepFadeFraction_data()
    {
        QTest::addColumn<int>("timeInStep");
        QTest::addColumn<int>("level");
        QTest::newRow("first tick: 0.04") << 0 << 10;
        QTest::newRow("959: below 1") << 959 << 254;
        QTest::newRow("960: 1") << 960 << 255;
        QTest::newRow("990: still 1") << 990 << 255;
    }
    void stepFadeFraction()
    {
        QFETCH(int, timeInStep);
        QFETCH(int, level);
        ShowFixture f;
        CScene* s = pShow->firstPage->AddScene("A", false);
        AddVirtualStep(s, 0, 1000, {{0, 0}});
        CStep* b = AddVirtualStep(s, 1000, 1000, {{0, 255}});
        QVERIFY(Start(s));
        // Inside B's fade, the start snapshot all zero.
        s->curStepIndex = 1;
        // The five clock fields must agree with each other: B starts at 1000 after A's wait and
        // lasts fade 1000 + wait 1000, so it ends at 3000. Setting them by hand puts the scene at
        // an exact millisecond that 25 ms ticks could not reach.
        s->curStep = b;
        s->stepStart = 1000;
        s->stepEnd = 3000;
        s->curTime = 1000 + timeInStep;
        s->timeInStep = timeInStep;
        Tick();
        QCOMPARE(Show(0), level);
    }

    void stepsAdvanceOnTheClock()
    {
        ShowFixture f;
        CScene* s = pShow->firstPage->AddScene("A", false);
        CStep* a = AddVirtualStep(s, 0, 1000, {{3, 100}});
        CStep* b = AddVirtualStep(s, 500, 500, {{3, 255}});
        // A counts 0 + 1000 and B 500 + 500, so the loop length includes the fades as well as the
        // waits.
        QCOMPARE(s->loopLen, 2000);
        QVERIFY(Start(s));
        for (int t = 1; t <= 40; t++)
            Tick();
        // Reaching 1000 exactly does not yet leave A; the change to B comes with the tick that
        // goes past it. That tick already counts toward B, hence timeInStep 25.
        QCOMPARE(s->curTime, 1000);
        QCOMPARE(s->curStep, a);
        Tick();
        QCOMPARE(s->curStep, b);
        QCOMPARE(s->timeInStep, 25);
        Tick(); // (40 + 25) / 500 = 0.13 from 100 to 255
        QCOMPARE(Show(3), 120);
        // The loop end behaves differently from a step end: tick 80 brings the clock to 2000 and
        // the scene is back on A in that same tick, while the output still shows B's 255. A's
        // level follows one tick later.
        for (int t = 43; t <= 80; t++)
            Tick();
        QCOMPARE(Show(3), 255);
        QCOMPARE(s->curStep, a); // the loop ended at 2000
        Tick();
        QCOMPARE(Show(3), 100); // A has no fade
    }

    // Calls the page's fade writer directly, without starting a scene. The two channels name each
    // other by index and by pointer, and the writer has to treat them as one number: the target
    // 255, 255 is 65535, and half of it is 32767, which is coarse 127 and fine 255. Fading each
    // byte alone would give 127 and 127.
    void sixteenBitFade()
    {
        ShowFixture f;
        CFixtureProfile profile;
        auto* coarse = new CVXChannel;
        auto* fine = new CVXChannel;
        coarse->index = 0;
        coarse->msb = true;
        coarse->index16Bits = 1;
        coarse->channel16Bits = fine;
        fine->index = 1;
        fine->lsb = true;
        fine->index16Bits = 0;
        fine->channel16Bits = coarse;
        profile.modes[0]->channels = {coarse, fine};
        profile.InitChannels();
        CFixture fixture(10, 0);
        fixture.profile = &profile;
        CScene scene("A");
        // Only the coarse channel is marked as active; the fine one at address 11 is expected to
        // follow it.
        scene.activChannels[0][10] = 1;
        unsigned char zero[512] = {};
        unsigned char out[512] = {};
        // All four entries share one buffer, so each index the writer may use points to valid
        // memory.
        unsigned char* from[4] = {zero, zero, zero, zero};
        unsigned char* outs[4] = {out, out, out, out};
        CPage* page = pShow->firstPage;
        // The page levels are the target of the fade, and the from arrays are its start.
        page->pageLevels[0][10] = 255;
        page->pageLevels[0][11] = 255;
        page->WriteFixtureFadingDmxLevels(&scene, &fixture, 0.5f, from, outs);
        QCOMPARE(int(out[10]), 127);
        QCOMPARE(int(out[11]), 255);
        // A snapped pair takes its target at once.
        scene.snapChannels[0][10] = 1;
        page->WriteFixtureFadingDmxLevels(&scene, &fixture, 0.1f, from, outs);
        QCOMPARE(int(out[10]), 255);
        QCOMPARE(int(out[11]), 255);
    }

    // The float mix of equal ends can land just below them: a fade's level
    // stays between its two ends (equal ends give exactly that level) and is
    // otherwise the plain truncated mix.
    void fadeStaysBetweenItsEnds()
    {
        int held = 0;
        // The times imitate playback: they start at the 40 ms lead, grow by one tick of 25 ms and
        // run to the end of the fade, where the fraction reaches 1.
        for (int len : {120, 280, 300, 440, 1000})
            for (int done = 40; done <= len + 40; done += 25) {
                const float f = std::min(1.0f, float(done) / float(len));
                for (int from = 0; from < 256; from++)
                    for (int to = 0; to < 256; to++) {
                        const int v = FadeLevel(from, to, f);
                        const int mix = int(float(from) * (1.0f - f) + float(to) * f);
                        QVERIFY(v >= std::min(from, to) && v <= std::max(from, to));
                        // A mix that truncates below the lower end, such as 29 for a fade from 30
                        // to 30, must be lifted to that end. In the other cases the result has to
                        // equal the plain mix, so the correction cannot change ordinary fades.
                        if (mix >= std::min(from, to))
                            QCOMPARE(v, mix);
                        else
                            held++;
                    }
                // 16-bit pairs held still, at and beside each byte boundary.
                for (int coarse = 0; coarse < 256; coarse++)
                    for (int fine : {0, 1, 255}) {
                        const int v = coarse * 256 + fine;
                        QCOMPARE(FadeLevel(v, v, f), v);
                    }
            }
        // Guards the test itself: if no combination dipped, the branch that needs the correction
        // would have gone untested.
        QVERIFY(held > 0); // the cases that dipped
        QCOMPARE(FadeLevel(0, 65535, 0.5f), 32767); // coarse 127, fine 255
    }

    // Levels that two steps share hold through the fade between them, 8-bit,
    // 16-bit and on a virtual channel, on every tick of several loops.
    void equalLevelsHoldThroughFades_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("pair");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("shutter 30, pair at 0x1300") << 30 << 0x1300;
        QTest::newRow("slot 3, pair at 0x12ff") << 3 << 0x12FF;
        QTest::newRow("slot 13, pair at 0xff00") << 13 << 0xFF00;
        QTest::newRow("255, pair at 0xffff") << 255 << 0xFFFF;
    }
    void equalLevelsHoldThroughFades()
    {
        QFETCH(int, level);
        QFETCH(int, pair);
        ShowFixture f;
        CFixtureProfile* profile = MakeProfile({vxChannelPan, vxChannelUndef, vxChannelShutter});
        JoinFinePair(profile, 0);
        CFixture* head = Patch(*pShow, profile, 20);
        CScene* s = pShow->firstPage->AddScene("A", false);
        // The seven steps carry identical levels and differ only in their fade, so whatever moves
        // in the output comes from the mixing. One loop is 2620 ms of fades plus 7 * 60 ms of
        // waits, 3040 ms in all; the 300 ticks below run 7500 ms and so pass the loop end twice.
        for (int fade : {0, 120, 400, 440, 300, 360, 1000}) {
            CStep* step = AddFixtureStep(s, head, {pair / 256, pair % 256, level});
            auto* channel = new CFixtureLevels(pShow->GetVirtualFixture(0, 40), s, false, true);
            channel->SetLevel(0, (unsigned char)level, true, false);
            step->fixtureLevels.append(channel);
            s->steps.last()->fade = fade;
            s->steps.last()->wait = 60;
        }
        // Fade and wait were written straight into the steps, so the lengths have to be computed
        // again before the start.
        s->UpdateLen();
        QVERIFY(Start(s));
        for (int t = 0; t < 300; t++) {
            Tick();
            // Joined into one number, so an error that shifts a unit between the two bytes is
            // caught as well.
            QCOMPARE(Show(20) * 256 + Show(21), pair);
            QCOMPARE(Show(22), level);
            QCOMPARE(Show(40), level);
        }
    }

    // A stop takes away the playing counts its start added, whatever the
    // first step became in between: a record deleted from it while playing
    // leaves no marker behind, and one added takes away no other scene's.
    void playingCountsSurviveFirstStepEdits_data()
    {
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("removeFixture");
        QTest::newRow("record deleted") << false << false;
        QTest::newRow("record deleted, then its fixture") << false << true;
        QTest::newRow("record added") << true << false;
    }
    void playingCountsSurviveFirstStepEdits()
    {
        QFETCH(bool, add);
        QFETCH(bool, removeFixture);
        ShowFixture f;
        CFixtureProfile* dimmer = MakeProfile({vxChannelDimmer});
        CFixture* x = Patch(*pShow, dimmer, 0, 0, 1);
        CFixture* y = Patch(*pShow, dimmer, 1, 0, 2);
        CPage* page = pShow->firstPage;
        CScene* a = page->AddScene("A", false);
        CScene* b = page->AddScene("B", false);
        // A plays on y in every row. Without add it also holds a record for x from the beginning;
        // with add, x is at first used only by B, which is then started before A.
        CStep* first = AddFixtureStep(a, y, {100});
        if (!add)
            first->fixtureLevels.append(new CFixtureLevels(x, a, false, false));
        AddFixtureStep(b, x, {50});
        if (add)
            QVERIFY(Start(b));
        QVERIFY(Start(a));
        Tick();
        // The count is 1 in every row, but for different reasons: it comes from A when a record
        // will be deleted, and from B when one will be added.
        QCOMPARE(x->playingScenes, 1);
        QCOMPARE(y->playingScenes, 1);
        if (add) {
            // Gives A's first step a record for x while A plays, though A's start did not count x.
            // The stop below must not subtract for it, or B's count would fall to 0.
            a->CheckActivFixture(x);
            QVERIFY(first->GetFixtureLevels(x));
        } else {
            delete first->fixtureLevels.takeLast();
            QVERIFY(!first->GetFixtureLevels(x));
        }
        if (removeFixture) {
            // Nothing playing holds it now: the patch may delete it.
            QList<CFixture*> gone{x};
            QVERIFY(pShow->CanRemoveFixtures(gone));
            pShow->RemoveFixtures(gone, false);
            // The fixture has left the patch, so the later check of its count is skipped by way of
            // this null pointer.
            x = nullptr;
        }
        Tick();
        QVERIFY(page->StopPlaying(a, false, false, true, false));
        Tick();
        QVERIFY(!pShow->IsPlaying(a));
        if (x)
            QCOMPARE(x->playingScenes, add ? 1 : 0); // B still plays on x when added
        QCOMPARE(y->playingScenes, 0);
        QCOMPARE(y->playingColor, QColor(Qt::black));
    }

    // The editor may delete the step a scene is playing: the scene then
    // stops at once, even with a fade-out and a jump to hand over to.
    void currentStepDeletedWhilePlaying()
    {
        ShowFixture f;
        CScene* s = pShow->firstPage->AddScene("A", false);
        CScene* next = pShow->firstPage->AddScene("B", false);
        AddVirtualStep(s, 0, 1000, {{0, 100}});
        AddVirtualStep(s, 0, 1000, {{0, 200}});
        AddVirtualStep(next, 0, 1000, {{1, 50}});
        s->fadeOutTime = 500;
        s->jumpScene = next;
        QVERIFY(Start(s));
        Tick();
        // Follows the order of an edit during playback: select the step, remove it, clear the
        // scene's pointer to it, then compute the lengths again. One step is left, so the scene
        // does not stop merely for being empty.
        s->selectedSteps = {s->curStep};
        s->RemoveSelectedSteps(true);
        s->curStep = nullptr;
        s->UpdateLen();
        Tick();
        Tick();
        QVERIFY(!pShow->IsPlaying(s));
    }

    // A scene fading out plays a copy of its step: a fixture whose records
    // were deleted from the steps meanwhile stays in use until it ends.
    void fadeOutKeepsItsFixtures()
    {
        ShowFixture f;
        CFixture* x = Patch(*pShow, MakeProfile({vxChannelDimmer}), 0);
        CScene* s = pShow->firstPage->AddScene("A", false);
        CStep* step = AddFixtureStep(s, x, {200});
        s->fadeOutTime = 1000;
        QVERIFY(Start(s));
        Tick();
        QVERIFY(pShow->firstPage->StopPlaying(s, false, false, true, true));
        Tick();
        // The scene's own step no longer mentions the fixture, so the refusal below can only come
        // from what the fade-out itself still holds.
        delete step->fixtureLevels.takeFirst();
        QList<CFixture*> gone{x};
        QVERIFY(!pShow->CanRemoveFixtures(gone));
        // Together with the tick above these are 46 ticks or 1150 ms, enough for the fade-out of
        // 1000 ms to end and release the fixture.
        for (int t = 0; t < 45; t++)
            Tick();
        QVERIFY(!pShow->IsPlaying(s));
        QVERIFY(pShow->CanRemoveFixtures(gone));
    }

    // Two loops of 1000 ms take 80 ticks, and the scene still counts as playing after the 80th;
    // the next tick removes it. A loop count of 0 means endless.
    void loopsEnd_data()
    {
        QTest::addColumn<int>("wait");
        QTest::addColumn<int>("loops");
        QTest::addColumn<int>("lastPlayingTick");
        QTest::newRow("two loops of 1000") << 1000 << 2 << 80;
        QTest::newRow("loop of 1010 ends at 1040") << 1010 << 1 << 42;
        QTest::newRow("endless") << 1000 << 0 << 400;
    }
    void loopsEnd()
    {
        QFETCH(int, wait);
        QFETCH(int, loops);
        QFETCH(int, lastPlayingTick);
        ShowFixture f;
        CScene* s = pShow->firstPage->AddScene("A", false);
        AddVirtualStep(s, 0, wait, {{0, 50}});
        s->nbLoops = short(loops);
        QVERIFY(Start(s));
        for (int t = 1; t <= lastPlayingTick; t++)
            Tick();
        QVERIFY(pShow->IsPlaying(s));
        Tick();
        QCOMPARE(pShow->IsPlaying(s), loops == 0);
    }

    void startAtAStep()
    {
        ShowFixture f;
        CScene s("A");
        AddVirtualStep(&s, 100, 900, {{0, 1}});
        AddVirtualStep(&s, 200, 800, {{0, 2}});
        // A start at a step begins after its fade: B starts at 1000 and its fade takes 200, which
        // gives 1200. An offset replaces that default and counts from the start of the step, so
        // 300 gives 1300.
        s.InitCurStep(1, 0);
        QCOMPARE(s.curTime, 1200);
        QCOMPARE(s.timeInStep, 200);
        s.InitCurStep(1, 300);
        QCOMPARE(s.curTime, 1300);
        QCOMPARE(s.stepEnd, 2000);
        s.InitCurStep(-1, 0);
        QCOMPARE(s.curTime, 100); // the first fade is skipped

        QCOMPARE(s.lenNoFirstFade, 1900);
        QCOMPARE(s.loopLen, 2000);
        s.nbLoops = 3;
        s.fadeInTime = 500;
        // The first loop lacks its first fade and the others are whole: 500 fade-in + 1900 + 2 *
        // 2000 = 6400. An endless scene has no such length and answers -1.
        QCOMPARE(s.GetFullLen(), 6400);
        s.nbLoops = 0;
        QCOMPARE(s.GetFullLen(), -1);
        // The fading window's slider: a position wraps on the loop.
        s.UpdatePlayingTime(3500);
        QCOMPARE(s.curTime, 1500);
        QCOMPARE(s.curStepIndex, 1);
        QCOMPARE(s.timeInStep, 500);
    }

    void fadeInIgnoresSpeedAndHoldsClock()
    {
        ShowFixture f;
        CScene* s = pShow->firstPage->AddScene("A", false);
        AddVirtualStep(s, 0, 10000, {{0, 200}});
        s->fadeInTime = 2000;
        s->speed = 100;
        QVERIFY(Start(s));
        Tick(); // (0 + 40) / 2000 of 200
        QCOMPARE(Show(0), 4);
        // The fade-in of 2000 ms needs 80 ticks even at speed 100. The scene clock stays at 0
        // until it is over, and the first tick after it advances by the full 385 ms.
        for (int t = 2; t <= 79; t++)
            Tick();
        QVERIFY(s->fadingIn);
        QCOMPARE(s->curTime, 0);
        Tick();
        QVERIFY(!s->fadingIn);
        Tick();
        QCOMPARE(Show(0), 200);
        QCOMPARE(s->curTime, 385);
    }

    void pausedSceneKeepsLevels()
    {
        ShowFixture f;
        CScene* s = pShow->firstPage->AddScene("A", false);
        AddVirtualStep(s, 0, 10000, {{0, 200}});
        s->fadeInTime = 1000;
        QVERIFY(Start(s));
        Tick();
        Tick();
        pShow->SetPause(true);
        // This first paused tick still changes the output, because the level is computed before
        // the elapsed time advances: the tick before it showed (25 + 40) / 1000 of 200 = 13. From
        // here on the elapsed time stays at 50 and the level at 18.
        Tick();
        const int level = Show(0);
        QCOMPARE(level, 18); // (50 + 40) / 1000 of 200
        for (int t = 0; t < 10; t++) {
            Tick();
            QCOMPARE(Show(0), level);
        }
        QCOMPARE(s->fadeInElapsed, 50);
    }

    void customDelaysAndFadeOut()
    {
        ShowFixture f;
        CScene* s = pShow->firstPage->AddScene("A", false);
        AddVirtualStep(s, 0, 10000, {{0, 200}});
        s->delayInTime = 3000;
        s->customFadeInTime = 1000;
        QVERIFY(pShow->firstPage->StartPlaying(s, -1, -1, true, false));
        // A delay of 3000 ms is 120 ticks. The output stays at 0 for all of them, and the fade
        // begins only with the tick after the last.
        for (int t = 0; t < 119; t++) {
            Tick();
            QCOMPARE(Show(0), 0);
        }
        Tick(); // the delay is over
        Tick();
        QCOMPARE(Show(0), 8); // 40 / 1000 of 200
        for (int t = 0; t < 40; t++)
            Tick();
        QVERIFY(!s->fadingIn);
        QVERIFY(!s->customFade);

        // Custom fade-out: the scene plays on through its delay.
        s->delayOutTime = 500;
        s->customFadeOutTime = 1000;
        QVERIFY(pShow->firstPage->StopPlaying(s, false, true, true, true));
        // The delay of 500 ms takes 20 ticks, in which the clock runs on and the level stays full.
        // Only then does the fade begin, with 0.96 * 200 = 192.
        const int clock = s->curTime;
        for (int t = 0; t < 20; t++)
            Tick();
        QCOMPARE(s->curTime, clock + 500);
        QCOMPARE(Show(0), 200);
        Tick();
        QCOMPARE(Show(0), 192); // 1 - 40 / 1000 of 200
        for (int t = 0; t < 40; t++)
            Tick();
        QVERIFY(!pShow->IsPlaying(s));
    }

    void dynamicCustomFades()
    {
        ShowFixture f;
        CScene* s = pShow->firstPage->AddScene("A", false);
        AddVirtualStep(s, 0, 100000, {{0, 200}});
        s->customFadeInTime = 1000;
        s->customFadeOutTime = 1000;
        s->dynamicFadeIn = true;
        s->dynamicFadeOut = true;
        // Both dynamic flags are set before the start. The fade fractions are those of a plain
        // custom fade; what differs is that the scene clock moves on during the fade-in.
        QVERIFY(pShow->firstPage->StartPlaying(s, -1, -1, true, false));
        Tick(); // from the levels on stage (0) toward the running scene
        QCOMPARE(Show(0), 8);
        QCOMPARE(s->curTime, 25); // the scene runs during a dynamic fade
        for (int t = 0; t < 40; t++)
            Tick();
        QVERIFY(!s->fadingIn);
        QVERIFY(pShow->firstPage->StopPlaying(s, false, true, true, true));
        Tick(); // 1 - 40 / 1000 of the running scene
        QCOMPARE(Show(0), 192);
        for (int t = 0; t < 40; t++)
            Tick();
        QVERIFY(!pShow->IsPlaying(s));
    }

    void blackoutSnapsInsideAFade()
    {
        ShowFixture f;
        CScene* s = pShow->firstPage->AddScene("A", false);
        AddVirtualStep(s, 0, 1000, {{0, 200}});
        AddVirtualStep(s, 1000, 1000, {{0, 100}});
        QVERIFY(Start(s));
        // After 40 ticks A's 1000 ms are used up, and the next two lead into B's fade: (25 + 40) /
        // 1000 gives a level of about 193. The blackout must cut this to 0 in a single tick and
        // not fade toward it.
        for (int t = 0; t < 42; t++)
            Tick();
        QVERIFY(s->timeInStep < 1000);
        QVERIFY(Show(0) > 100 && Show(0) < 200);
        pShow->SetBlackOut(true);
        Tick();
        QCOMPARE(Show(0), 0);
    }

    void normalFadeOutAndSecondStop()
    {
        ShowFixture f;
        CScene* s = pShow->firstPage->AddScene("A", false);
        AddVirtualStep(s, 0, 100000, {{0, 200}});
        s->fadeOutTime = 5000;
        QVERIFY(Start(s));
        Tick();
        // The last argument is true where a test wants the fade-out to run;
        // playingCountsSurviveFirstStepEdits passes false there.
        QVERIFY(pShow->firstPage->StopPlaying(s, false, false, true, true));
        Tick();
        QCOMPARE(Show(0), 198); // 40 / 5000 toward 0
        Tick();
        QVERIFY(pShow->IsPlaying(s));
        // A second stop ends the fade-out on the next tick.
        QVERIFY(pShow->firstPage->StopPlaying(s, false, false, true, true));
        Tick();
        QVERIFY(!pShow->IsPlaying(s));
        QVERIFY(!pShow->playing);
    }

    // A playing scene removed from its page goes at the next tick, even when
    // a time-line block enters on it meanwhile: that stop is not ended early.
    void removedSceneNotRestartedByTheTimeLine()
    {
        ShowFixture f;
        CPage* page = pShow->firstPage;
        // The removal by index works on the show's current page, so that page has to be set first.
        pShow->curPage = page;
        CScene* s = page->AddScene("A", false);
        AddVirtualStep(s, 0, 1000, {{0, 50}});
        QVERIFY(Start(s));
        Tick();
        QVERIFY(pShow->RemoveScene(0));
        // Removal while playing is only a request: the page keeps the scene until the next tick.
        // After that tick s is used as a value to search for and must not be dereferenced.
        QVERIFY(page->scenes.contains(s));
        QVERIFY(!page->ShortCut(s, true, true, true));
        Tick();
        QVERIFY(!page->scenes.contains(s));
        QVERIFY(page->playScenes.isEmpty());
        QVERIFY(!pShow->playing);
    }

    void sceneWithoutStepsOrLengthRefuses()
    {
        ShowFixture f;
        CScene* s = pShow->firstPage->AddScene("A", false);
        // Two separate refusals: first a scene without steps, then one whose only step has neither
        // fade nor wait and so a loop length of 0.
        QVERIFY(!Start(s));
        AddVirtualStep(s, 0, 0, {{0, 1}});
        QVERIFY(!s->StartPlaying(-1, -1, true, false, false));
    }

    void timeLineStartLoopsEndlessly()
    {
        ShowFixture f;
        CScene* s = pShow->firstPage->AddScene("A", false);
        AddVirtualStep(s, 0, 1000, {{0, 50}});
        s->nbLoops = 1;
        QVERIFY(pShow->firstPage->ShortCut(s, true, true, true));
        // 200 ticks are 5000 ms or five loops, although nbLoops asks for one: a start by the time
        // line overrides the loop count.
        for (int t = 0; t < 200; t++)
            Tick();
        QVERIFY(pShow->IsPlaying(s));
    }
};

TAVREX_TEST(TestPlayback)
#include "tst_playback.moc"
