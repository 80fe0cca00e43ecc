#include "EffectHelpers.h"
#include "TestRegistry.h"
#include "tests/show/SceneHelpers.h"
#include "show/Page.h"
#include "show/PlayScene.h"
#include "show/Scene.h"
#include "show/Step.h"
#include <QTest>
#include <algorithm>
#include <array>

namespace {
// Four RGBW fixtures on universe 0, at 0, 4, 8 and 12.
QList<CFixture*> Fixtures(ShowFixture& f)
{
    QList<CFixture*> list;
    for (int i = 0; i < 4; i++)
        list.append(PatchColorFixture(f, i * 4, i + 1));
    f.show->usedUniverses[0] = 1;
    return list;
}

QList<CEffectScene*> CopiesOf(ShowFixture& f, CEffectScene* scene)
{
    QList<CEffectScene*> copies;
    for (CEffectScene* copy : f.show->playingEffects)
        if (copy->sourceScene == scene)
            copies.append(copy);
    return copies;
}

void Tick(ShowFixture& f, int n = 1)
{
    for (int i = 0; i < n; i++) {
        f.show->OnTimer(25);
        f.show->WriteDmxLevels();
    }
}

// The fixtures that hold a record in every step of the copy.
QList<CFixture*> StepFixtures(CEffectScene* copy)
{
    QList<CFixture*> fixtures;
    for (CFixtureLevels* rec : copy->steps.first()->fixtureLevels)
        fixtures.append(rec->fixture);
    for (CStep* step : copy->steps) {
        if (step->fixtureLevels.size() != fixtures.size())
            return {};
        for (CFixture* fixture : fixtures)
            if (!step->GetFixtureLevels(fixture))
                return {};
    }
    return fixtures;
}

// A fixture on address 0 whose channel 0 is a gobo wheel with presets (kind,
// DMX start, DMX end), followed by plain channels of the given kinds.
CFixture* PatchGoboFixture(ShowFixture& f, QList<std::array<int, 3>> const& presets, QList<int> const& plain)
{
    auto* profile = new CFixtureProfile;
    QList<int> kinds = plain;
    kinds.prepend(vxChannelGoboWheel);
    for (int k = 0; k < kinds.size(); k++) {
        auto* channel = new CVXChannel;
        channel->type = kinds[k];
        channel->index = k;
        profile->modes[0]->channels.append(channel);
    }
    for (auto const& range : presets) {
        auto* p = new CVXPreset;
        p->type = range[0];
        p->dmxStart = (unsigned char)range[1];
        p->dmxEnd = (unsigned char)range[2];
        profile->modes[0]->channels[0]->presets.append(p);
    }
    profile->Update();
    CFixture* fixture = Patch(*f.show, profile, 0, 0, 1);
    f.show->usedUniverses[0] = 1;
    return fixture;
}

// A library gradient scene of the fade-out, started on the first two
// fixtures; null when it does not start.
CEffectScene* StartOnFirstTwo(ShowFixture& f, QList<CFixture*> const& fx, int fadeOut)
{
    CEffectScene* scene = GradientScene(f);
    scene->fadeOutTime = fadeOut;
    SelectFixtures(f, {fx[0], fx[1]});
    return f.show->StartPlaying(scene, -1, -1) ? scene : nullptr;
}

// A library scene of the effect, started on the fixture alone; its playing
// copy after one tick, null when none plays.
CEffectScene* PlayOn(ShowFixture& f, CEffectScene* scene, CFixture* fixture)
{
    SelectFixtures(f, {fixture});
    if (!f.show->StartPlaying(scene, -1, -1))
        return nullptr;
    Tick(f);
    return CopiesOf(f, scene).value(0);
}
}

class TestPlayEffects : public QObject {
    Q_OBJECT
private slots:
    void startNeedsSelection()
    {
        ShowFixture f;
        QList<CFixture*> fx = Fixtures(f);
        CEffectScene* scene = GradientScene(f);
        QCOMPARE(scene->name, QString("Effect 1"));
        QVERIFY(!f.show->StartPlaying(scene, -1, -1));
        // A matrix effect without a selected matrix.
        CEffectScene* matrixScene = f.show->AddEffectScene();
        matrixScene->effects.append(new CMatrixAnimEffect(nullptr, 40));
        SelectFixtures(f, fx);
        QVERIFY(!f.show->StartPlaying(matrixScene, -1, -1));
        QVERIFY(f.show->firstPage->stopScenes.isEmpty());
        Tick(f);
        QVERIFY(f.show->playingEffects.isEmpty());
        // The library scene itself never plays.
        QVERIFY(f.show->StartPlaying(scene, -1, -1));
        QVERIFY(scene->steps.isEmpty());
        QVERIFY(!f.show->IsPlaying(scene));
        Tick(f);
        QVERIFY(f.show->IsPlaying(scene) && f.show->IsEffectPlaying(scene));
    }

    // A copy started since the last tick, still waiting to join the playing
    // ones, holds its fixtures as a playing copy does: none of them may
    // leave the patch under it.

    void copiesTakeFixturesOnJoin()
    {
        ShowFixture f;
        QList<CFixture*> fx = Fixtures(f);
        CEffectScene* scene = GradientScene(f);
        SelectFixtures(f, {fx[0], fx[1]});
        QVERIFY(f.show->StartPlaying(scene, -1, -1));
        Tick(f);
        CEffectScene* first = CopiesOf(f, scene).value(0);
        QVERIFY(first);
        QCOMPARE(first->playFixtures, QList<CFixture*>({fx[0], fx[1]}));
        QCOMPARE(int(f.show->finalLevels[0][0]), 10);

        // Same fixtures: the new copy waits a tick, then the old one goes.
        QVERIFY(f.show->StartPlaying(scene, -1, -1));
        QCOMPARE(CopiesOf(f, scene).size(), 1);
        QCOMPARE(first->playFixtures.size(), 2);
        Tick(f);
        QCOMPARE(CopiesOf(f, scene).size(), 1);
        QVERIFY(CopiesOf(f, scene)[0] != first);
        QCOMPARE(f.show->firstPage->playScenes.size(), 1);

        // Disjoint fixtures: both play; overlapping: the older keeps the rest.
        SelectFixtures(f, {fx[2], fx[3]});
        QVERIFY(f.show->StartPlaying(scene, -1, -1));
        Tick(f);
        QCOMPARE(CopiesOf(f, scene).size(), 2);
        SelectFixtures(f, {fx[1], fx[2]});
        QVERIFY(f.show->StartPlaying(scene, -1, -1));
        Tick(f);
        QList<CEffectScene*> copies = CopiesOf(f, scene);
        QCOMPARE(copies.size(), 3);
        QCOMPARE(StepFixtures(copies[0]), QList<CFixture*>({fx[0]}));
        QCOMPARE(copies[0]->playFixtures, QList<CFixture*>({fx[0]}));
        QCOMPARE(StepFixtures(copies[1]), QList<CFixture*>({fx[3]}));
        QCOMPARE(StepFixtures(copies[2]), QList<CFixture*>({fx[1], fx[2]}));
        for (int i = 0; i < 4; i++)
            QCOMPARE(int(f.show->finalLevels[0][i * 4]), 10);
        QCOMPARE(f.show->GetPlayingEffectCurStep(scene), copies[2]->steps.indexOf(copies[2]->curStep));
        QVERIFY(copies[0]->curStep != copies[2]->curStep);
        QCOMPARE(f.show->IsSelectionEffectPlaying(scene), copies[2]);
        SelectFixtures(f, {fx[0], fx[1]});
        QVERIFY(!f.show->IsSelectionEffectPlaying(scene));
    }

    void stopHalfOfACopy_data()
    {
        QTest::addColumn<int>("fadeOut");
        QTest::newRow("at once") << 0;
        QTest::newRow("fade 1000") << 1000;
    }
    void stopHalfOfACopy()
    {
        QFETCH(int, fadeOut);
        ShowFixture f;
        QList<CFixture*> fx = Fixtures(f);
        CEffectScene* scene = StartOnFirstTwo(f, fx, fadeOut);
        QVERIFY(scene);
        Tick(f, 3);
        CEffectScene* copy = CopiesOf(f, scene).value(0);
        QVERIFY(copy);
        // An open editor's levels are its own.
        f.show->editLevels[0][0] = 77;
        SelectFixtures(f, {fx[0]});
        const int stepIndex = copy->steps.indexOf(copy->curStep);
        const int timeInStep = copy->timeInStep;
        QVERIFY(f.show->StopPlaying(scene, false));
        QCOMPARE(int(f.show->editLevels[0][0]), 77);
        if (fadeOut > 0) {
            auto* part = static_cast<CEffectScene*>(f.show->firstPage->stopScenes.last());
            QVERIFY(part != copy && part->pending && part->fadeOnPlay);
            QCOMPARE(part->playFixtures, QList<CFixture*>({fx[0]}));
            QCOMPARE(part->steps.indexOf(part->curStep), stepIndex);
            QCOMPARE(part->timeInStep, timeInStep);
        }
        Tick(f);
        QCOMPARE(StepFixtures(copy), QList<CFixture*>({fx[1]}));
        QCOMPARE(copy->playFixtures, QList<CFixture*>({fx[1]}));
        if (fadeOut == 0) {
            QCOMPARE(CopiesOf(f, scene), QList<CEffectScene*>({copy}));
            QCOMPARE(int(f.show->finalLevels[0][0]), 0);
            QVERIFY(int(f.show->finalLevels[0][4]) > 0);
            return;
        }
        QList<CEffectScene*> copies = CopiesOf(f, scene);
        QCOMPARE(copies.size(), 2);
        CEffectScene* part = copies[1];
        QVERIFY(part->fadingOut);
        QCOMPARE(StepFixtures(part), QList<CFixture*>({fx[0]}));
        Tick(f, 20);
        const int half = f.show->finalLevels[0][0];
        QVERIFY(half > 0 && half < 10);
        Tick(f, 22);
        QCOMPARE(CopiesOf(f, scene), QList<CEffectScene*>({copy}));
        QCOMPARE(int(f.show->finalLevels[0][0]), 0);
        QVERIFY(int(f.show->finalLevels[0][4]) > 0);
        QCOMPARE(int(f.show->editLevels[0][0]), 77);
    }

    // Commands that reach the page within one tick (MIDI notes, key
    // triggers sent together): a copy that one entry of the stopping list
    // deletes is not ended again by another. What plays follows the list's
    // order: the waiting copies join first, then the stopped ones end.
    void commandsOfOneTick_data()
    {
        QTest::addColumn<int>("sequence");
        QTest::addColumn<int>("fadeOut");
        QTest::addColumn<int>("copiesAfter"); // after the tick
        QTest::addColumn<int>("levelAfter");  // red of the first fixture then
        QTest::newRow("start, stop for the selection") << 0 << 0 << 1 << 10;
        QTest::newRow("two stops for two selections") << 1 << 0 << 0 << 0;
        QTest::newRow("start, stop of all copies") << 2 << 0 << 1 << 10;
        QTest::newRow("fading stop, stop of all copies") << 3 << 1000 << 1 << 9;
    }
    void commandsOfOneTick()
    {
        QFETCH(int, sequence);
        QFETCH(int, fadeOut);
        QFETCH(int, copiesAfter);
        QFETCH(int, levelAfter);
        ShowFixture f;
        QList<CFixture*> fx = Fixtures(f);
        CEffectScene* scene = StartOnFirstTwo(f, fx, fadeOut);
        QVERIFY(scene);
        Tick(f);
        switch (sequence) {
        case 0:
            QVERIFY(f.show->StartPlaying(scene, -1, -1));
            QVERIFY(f.show->StopPlaying(scene, false));
            break;
        case 1:
            // The second copy takes fx[1] from the first, which keeps fx[0].
            SelectFixtures(f, {fx[1]});
            QVERIFY(f.show->StartPlaying(scene, -1, -1));
            Tick(f);
            QCOMPARE(CopiesOf(f, scene).size(), 2);
            SelectFixtures(f, {fx[0], fx[1]});
            QVERIFY(f.show->StopPlaying(scene, false));
            SelectFixtures(f, {fx[1]});
            QVERIFY(f.show->StopPlaying(scene, false));
            break;
        case 2:
            QVERIFY(f.show->StartPlaying(scene, -1, -1));
            QVERIFY(f.show->StopPlaying(scene, true));
            break;
        default:
            QVERIFY(f.show->StopPlaying(scene, false));
            QVERIFY(f.show->StopPlaying(scene, true));
            break;
        }
        Tick(f);
        QCOMPARE(CopiesOf(f, scene).size(), copiesAfter);
        QCOMPARE(int(f.show->finalLevels[0][0]), levelAfter);
        QCOMPARE(f.show->firstPage->playScenes.size(), copiesAfter);
        // The part fading out goes when its fade ends; a copy playing on stays.
        Tick(f, 45);
        QCOMPARE(CopiesOf(f, scene).size(), fadeOut > 0 ? 0 : copiesAfter);
        QVERIFY(f.show->firstPage->stopScenes.isEmpty());
    }

    void releaseAndRemove()
    {
        ShowFixture f;
        QList<CFixture*> fx = Fixtures(f);
        CEffectScene* scene = GradientScene(f);
        CPage* second = f.show->AddPage("Two");
        CScene* plain = second->AddScene("P", false);
        AddVirtualStep(plain, 0, 1000, {{100, 50}});
        CScene* own = f.show->firstPage->AddScene("O", false);
        AddVirtualStep(own, 0, 1000, {{101, 60}});
        QVERIFY(second->StartPlaying(plain, -1, -1, false, false));
        QVERIFY(f.show->firstPage->StartPlaying(own, -1, -1, false, false));
        SelectFixtures(f, {fx[0]});
        QVERIFY(f.show->StartPlaying(scene, -1, -1));
        Tick(f);
        SelectFixtures(f, {fx[1]});
        QVERIFY(f.show->StartPlaying(scene, -1, -1));
        Tick(f);
        QCOMPARE(f.show->playingEffects.size(), 2);
        f.show->ReleasePlayingEffects();
        Tick(f);
        QVERIFY(f.show->playingEffects.isEmpty());
        QVERIFY(second->IsPlaying(plain) && f.show->firstPage->IsPlaying(own));
        QCOMPARE(f.show->firstPage->playScenes.size(), 1);

        // A removed scene takes its pending and its playing copies with it.
        QVERIFY(f.show->StartPlaying(scene, -1, -1));
        Tick(f);
        SelectFixtures(f, {fx[2]});
        QVERIFY(f.show->StartPlaying(scene, -1, -1));
        QVERIFY(f.show->RemoveEffectScene(0));
        QVERIFY(!f.show->firstPage->stopScenes.contains(nullptr));
        Tick(f, 2);
        QVERIFY(f.show->playingEffects.isEmpty());
        QVERIFY(f.show->firstPage->IsPlaying(own));
        QVERIFY(!f.show->RemoveEffectScene(0));

        // Release deletes a copy still waiting to join (ASan sees the rest).
        CEffectScene* other = GradientScene(f);
        QVERIFY(f.show->StartPlaying(other, -1, -1));
        f.show->Release();
    }

    void liveOptionsReachCopies()
    {
        ShowFixture f;
        QList<CFixture*> fx = Fixtures(f);
        CEffectScene* scene = GradientScene(f);
        SelectFixtures(f, fx);
        QVERIFY(f.show->StartPlaying(scene, -1, -1));
        Tick(f);
        CEffectScene* copy = CopiesOf(f, scene)[0];
        scene->speed = 80;
        scene->pause = true;
        scene->blackOut = true;
        scene->beamOn = true;
        scene->dimmer = 20;
        scene->liveColor = true;
        f.show->UpdatePlayingEffectsLiveOpts(scene, false);
        QCOMPARE(copy->speed, 80);
        QVERIFY(copy->pause && copy->blackOut && copy->beamOn);
        QCOMPARE(copy->dimmer, 50);
        QVERIFY(!copy->liveColor);
        f.show->UpdatePlayingEffectsLiveOpts(scene, true);
        QCOMPARE(copy->dimmer, 20);
    }

    void presetCursor_data()
    {
        QTest::addColumn<bool>("percentMode");
        QTest::addColumn<int>("plain");
        QTest::addColumn<int>("preset");
        // Percent 0..100 at 50: 127 and the middle of 40..60; DMX 100..200 at
        // 50: 150, clamped into 40..60.
        QTest::newRow("percent") << true << 127 << 50;
        QTest::newRow("dmx") << false << 150 << 60;
    }
    void presetCursor()
    {
        QFETCH(bool, percentMode);
        QFETCH(int, plain);
        QFETCH(int, preset);
        ShowFixture f;
        CFixture* a = PatchGoboFixture(f, {{vxPresetGobo, 40, 60}}, {vxChannelFocus});
        CEffectScene* scene = f.show->AddEffectScene();
        auto* e = new CPresetEffect;
        e->percentMode = percentMode;
        e->value = 0;
        e->dmxMin = 100;
        e->dmxMax = 200;
        e->presetTypes = {vxPresetGobo};
        e->presetEffectTypes = {-1};
        e->channelTypes = {vxChannelFocus};
        scene->effects.append(e);
        CEffectScene* copy = PlayOn(f, scene, a);
        QVERIFY(copy);
        e->value = 50;
        // With a selection, only a cursor for the selection moves levels.
        f.show->UpdatePlayingPresetEffects(scene, false);
        QCOMPARE(LevelOf(copy->steps[0], a, 1), percentMode ? 0 : 100);
        f.show->UpdatePlayingPresetEffects(scene, true);
        QCOMPARE(LevelOf(copy->steps[0], a, 1), plain);
        QCOMPARE(LevelOf(copy->steps[0], a, 0), preset);
        Tick(f);
        QCOMPARE(int(f.show->finalLevels[0][1]), plain);

        // Back from the levels: the first matching channel is the gobo preset.
        e->value = 0;
        f.show->UpdatePlayingPresetEffectLevel(e, copy);
        QCOMPARE(e->value, percentMode ? 50 : -40);
        // Zero widths leave the value alone.
        e->value = 33;
        e->percentMax = e->percentMin;
        e->dmxMax = e->dmxMin;
        f.show->UpdatePlayingPresetEffectLevel(e, copy);
        QCOMPARE(e->value, 33);
    }

    // One channel carries presets of two kinds the effect names: the later
    // kind drives it, as when the effect was built, and the level read back
    // is measured in that kind's range.
    void presetCursorLaterKindWins_data()
    {
        QTest::addColumn<bool>("percentMode");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("readBack");
        // Percent 50: 200 + 9 x 50 / 100; back (204 - 200) x 100 / 9.
        QTest::newRow("percent") << true << 204 << 44;
        // DMX 0..200 at 50: 100, clamped into 200..209; back 200 x 100 / 200.
        QTest::newRow("dmx") << false << 200 << 100;
    }
    void presetCursorLaterKindWins()
    {
        QFETCH(bool, percentMode);
        QFETCH(int, level);
        QFETCH(int, readBack);
        ShowFixture f;
        CFixture* a = PatchGoboFixture(f, {{vxPresetGobo, 10, 19}, {vxPresetGoboShake, 200, 209}}, {});
        CEffectScene* scene = f.show->AddEffectScene();
        auto* e = new CPresetEffect;
        e->percentMode = percentMode;
        e->value = 50;
        e->dmxMax = 200;
        e->presetTypes = {vxPresetGobo, vxPresetGoboShake};
        e->presetEffectTypes = {-1, -1};
        scene->effects.append(e);
        CEffectScene* copy = PlayOn(f, scene, a);
        QVERIFY(copy);
        QCOMPARE(LevelOf(copy->steps[0], a, 0), level);
        // Touching the cursor at the same value keeps the built level.
        f.show->UpdatePlayingPresetEffects(scene, true);
        QCOMPARE(LevelOf(copy->steps[0], a, 0), level);
        f.show->UpdatePlayingPresetEffectLevel(e, copy);
        QCOMPARE(e->value, readBack);
    }

    // A started copy joins on the next tick, taking its fixtures from the
    // older copies then: until it joins, the fixtures it drives stay in the
    // patch, and a removed fixture of its selection leaves it (the join
    // reads every one of them).
    // The copy waits on the first page whichever page is shown.
    void waitingCopyKeepsItsFixtures_data()
    {
        QTest::addColumn<bool>("secondShown");
        QTest::newRow("first page shown") << false;
        QTest::newRow("second page shown") << true;
    }
    void waitingCopyKeepsItsFixtures()
    {
        QFETCH(bool, secondShown);
        ShowFixture f;
        QList<CFixture*> fx = Fixtures(f);
        if (secondShown)
            f.show->curPage = f.show->AddPage("Two");
        CFixture* pan = Patch(*f.show, MakeProfile({vxChannelPan}), 20, 0, 5);
        CEffectScene* scene = GradientScene(f);
        QVERIFY(PlayOn(f, scene, fx[0]));
        SelectFixtures(f, {fx[1], pan});
        QVERIFY(f.show->StartPlaying(scene, -1, -1));
        CEffectScene* waiting = f.show->PendingEffects().value(0);
        QVERIFY(waiting);
        QList<CFixture*> driven{fx[1]}, undriven{pan};
        QVERIFY(!f.show->CanRemoveFixtures(driven));
        QVERIFY(f.show->CanRemoveFixtures(undriven));
        f.show->RemoveFixtures(undriven, false);
        QVERIFY(!waiting->deletedFixtures.contains(pan)); // the address only, never read
        Tick(f);
        QCOMPARE(CopiesOf(f, scene).size(), 2);
        QCOMPARE(StepFixtures(waiting), QList<CFixture*>({fx[1]}));
    }

    // A fixture moved in the patch before a started copy joins: the copy
    // plays it at its new address.
    void waitingCopyFollowsAMove_data() { waitingCopyKeepsItsFixtures_data(); }
    void waitingCopyFollowsAMove()
    {
        QFETCH(bool, secondShown);
        ShowFixture f;
        QList<CFixture*> fx = Fixtures(f);
        if (secondShown)
            f.show->curPage = f.show->AddPage("Two");
        CEffectScene* scene = GradientScene(f);
        SelectFixtures(f, {fx[1]});
        QVERIFY(f.show->StartPlaying(scene, -1, -1));
        QList<int> oldU{0}, oldA{fx[1]->address}, counts{4}, newU{0}, newA{40};
        fx[1]->address = 40;
        f.show->UpdateAddresses(oldU, oldA, newU, newA, counts);
        f.show->UpdateShow(false, false);
        Tick(f, 2);
        QVERIFY(f.show->finalLevels[0][40] >= 10);
        QCOMPARE(int(f.show->finalLevels[0][4]), 0);
    }

    // A matrix removed before a started copy of its effect joins: the copy's
    // effect forgets it as a playing copy's does.
    void waitingCopyForgetsARemovedMatrix()
    {
        ShowFixture f;
        CMatrix* m = PatchMatrix(f, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}), 2, 2);
        f.show->usedUniverses[0] = 1;
        f.show->UpdateFixturesSelection();
        CEffectScene* scene = f.show->AddEffectScene();
        scene->effects.append(new CMatrixAnimEffect(nullptr, 40));
        QVERIFY(f.show->StartPlaying(scene, -1, -1));
        CEffectScene* waiting = f.show->PendingEffects().value(0);
        QVERIFY(waiting && waiting->effects.value(0));
        QCOMPARE(waiting->effects[0]->matrix, m);
        f.show->RemoveMatrix(m);
        QVERIFY(!waiting->effects[0]->matrix);
        Tick(f);
        QCOMPARE(CopiesOf(f, scene), QList<CEffectScene*>({waiting}));
    }

    void restartList_data()
    {
        QTest::addColumn<bool>("startScenes");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void restartList()
    {
        QFETCH(bool, startScenes);
        ShowFixture f;
        f.ini.startScenes = startScenes;
        QList<CFixture*> fx = Fixtures(f);
        CEffectScene* scene = GradientScene(f);
        CScene* plain = f.show->firstPage->AddScene("P", false);
        AddVirtualStep(plain, 0, 1000, {{100, 50}});
        // The restart copy carries the fixtures the saved copy played on.
        CEffect* restart = CopyEffect(scene->effects[0]);
        restart->fixtures = {fx[1], fx[2]};
        restart->fixtureFlags = {true, true};
        restart->beamIndexes = {0, 0};
        restart->beamFixtures = {fx[1], fx[2]};
        restart->beamFlags = {true, true};
        f.show->restartPages = {nullptr, f.show->firstPage};
        f.show->restartScenes = {scene, plain};
        f.show->restartEffects = {restart, nullptr};
        f.show->UpdateShow(true, true);
        QCOMPARE(f.show->restartEffects, QList<CEffect*>({nullptr, nullptr}));
        Tick(f);
        QCOMPARE(f.show->firstPage->IsPlaying(plain), startScenes);
        QCOMPARE(f.show->IsEffectPlaying(scene), startScenes);
        if (startScenes)
            QCOMPARE(CopiesOf(f, scene)[0]->playFixtures, QList<CFixture*>({fx[1], fx[2]}));
    }

    void applyStartsOrRebuilds()
    {
        ShowFixture f;
        QList<CFixture*> fx = Fixtures(f);
        CEffectScene* scene = GradientScene(f);
        SelectFixtures(f, {fx[0]});
        auto edit = [&](unsigned char grey) {
            auto* g = new CGradientEffect(1000);
            g->gradientType = 0;
            g->pegColors = {CVXColor(grey, grey, grey, 0), CVXColor(grey, grey, grey, 0)};
            g->pegPositions = {0.0, 1.0};
            f.show->UpdateSelectedEffectFixtures(g, false, false);
            f.show->effectGenerator.SetEffect(g);
        };
        edit(30);
        f.show->ApplyEffect(scene, true, 0, -1, -1);
        Tick(f, 2);
        QCOMPARE(CopiesOf(f, scene).size(), 1);
        QCOMPARE(int(f.show->finalLevels[0][0]), 30);
        edit(90);
        f.show->ApplyEffect(scene, true, 1, -1, -1);
        Tick(f);
        QCOMPARE(CopiesOf(f, scene).size(), 1);
        QCOMPARE(CopiesOf(f, scene)[0]->playFixtures, QList<CFixture*>({fx[0]}));
        QCOMPARE(int(f.show->finalLevels[0][0]), 90);
    }

    void triggersToggle()
    {
        ShowFixture f;
        QList<CFixture*> fx = Fixtures(f);
        CEffectScene* scene = GradientScene(f);
        SelectFixtures(f, fx);
        QVERIFY(f.show->ShortCut(scene, true, true));
        Tick(f);
        QVERIFY(!f.show->ShortCut(scene, true, true));
        Tick(f);
        QVERIFY(!f.show->IsEffectPlaying(scene));
        QVERIFY(f.show->StartMidiEffect(scene, midiProgram, 0));
        Tick(f);
        QVERIFY(!f.show->StartMidiEffect(scene, midiProgram, 0));
        Tick(f);
        QVERIFY(!f.show->IsEffectPlaying(scene));
    }
};

TAVREX_TEST(TestPlayEffects)
#include "tst_playeffects.moc"
