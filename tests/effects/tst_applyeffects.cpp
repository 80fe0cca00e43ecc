/*
 * Runs the show-level path from an edited effect to the steps of a scene. A test patches fixtures,
 * selects them, then binds and computes an effect through Edit, which fills the show's single
 * effect generator. AddEffectToScene or ApplyEffect then turns the generator's results into steps,
 * and the checks read levels, fades, play channels and ownership links from the scene. The order
 * matters: the selection decides which beams the effect gets, so it must be set before Edit, and
 * ApplyEffect unbinds the generator, so a further apply needs a new Edit.
 */
#include "EffectHelpers.h"
#include "TestRegistry.h"
#include "tests/show/SceneHelpers.h"
#include "effects/EffectGenerator.h"
#include "show/Scene.h"
#include "show/Step.h"
#include <QTest>
#include <algorithm>

namespace {
// Replaces the current group's selection and turns on every beam of the given fixtures. Tests that
// need a partly selected fixture set selectedBeams themselves.
void Select(ShowFixture& f, QList<CFixture*> const& fixtures)
{
    f.show->curGroup->selectedFixtures = fixtures;
    for (CFixture* fixture : fixtures)
        std::fill(fixture->selectedBeams.begin(), fixture->selectedBeams.end(), true);
}

// A dynamic gradient of `pegs` steps: peg k is grey level 10 x (k + 1).
CGradientEffect* Gradient(int pegs)
{
    auto* g = new CGradientEffect(1000);
    g->gradientType = 1;
    // Whatever pegs the constructor put in must go first, or peg k would not sit at index k and
    // the grey levels expected by the tests would shift.
    g->pegColors.clear();
    g->pegPositions.clear();
    for (int k = 0; k < pegs; k++) {
        // Fits a byte up to 25 pegs (level 250); a 26th would be 260 and wrap to 4.
        const auto v = (unsigned char)(10 * (k + 1));
        g->pegColors.append(CVXColor(v, v, v, 0));
        // Spreads the pegs evenly from 0 to 1: three pegs sit at 0, 0.5 and 1. A single peg is put
        // at 0 because the division would be 0 / 0.
        g->pegPositions.append(pegs > 1 ? double(k) / (pegs - 1) : 0.0);
    }
    return g;
}

// Binds the effect for the current selection and computes it, as an editor does.
void Edit(ShowFixture& f, CEffect* effect, bool colourOnly = false, bool anyCurve = false)
{
    // This must come first: it fills the effect's fixtures, beam indexes and beam flags from the
    // selection, and the generator then binds and computes on those lists.
    f.show->UpdateSelectedEffectFixtures(effect, colourOnly, anyCurve);
    f.show->effectGenerator.SetEffect(effect);
    f.show->effectGenerator.ComputeEffect();
}

// A curve of one active dimmer channel, of n points over the length.
CCurveEffect* DimmerCurve(CFixtureProfile* profile, int length)
{
    auto* curve = new CCurveEffect(length);
    // AddChannel takes the number by reference and counts it up, so a variable is needed; starting
    // at 0 makes this the first channel of its kind.
    unsigned char n = 0;
    curve->AddChannel(profile->dimmerChannels.value(0), n);
    // AddChannel leaves a new channel inactive, and an inactive one that is not the current
    // channel would be skipped by the computation.
    curve->activeFlags[0] = 1;
    return curve;
}

// Adds the fades alone; a step that holds its level through its wait contributes nothing.
int SumFades(QList<CStep*> const& steps)
{
    int sum = 0;
    for (CStep* step : steps)
        sum += step->fade;
    return sum;
}
}

class TestApplyEffects : public QObject {
    Q_OBJECT
private slots:
    // 6000 ms over 200 points is 30 ms a point, below the 40 ms step, so time is carried over: 30
    // gives no step, 60 gives one and leaves 20, 50 leaves 10, 40 leaves 0. Four points thus make
    // three steps, and 200 points make 150.
    void curveStepsOnTheFortyMsGrid()
    {
        ShowFixture f;
        CFixtureProfile* profile = MakeProfile({vxChannelDimmer});
        CFixture* a = Patch(*f.show, profile, 0, 0, 1);
        CFixture* b = Patch(*f.show, profile, 1, 0, 2);
        Select(f, {a, b});
        CCurveEffect* curve = DimmerCurve(profile, 6000);
        QCOMPARE(curve->pointCount, 200);
        Edit(f, curve);
        CEffectScene scene("E");
        f.show->AddEffectToScene(&scene, 0);

        // 30 ms points: none, then three of 40, then none, and so on.
        QCOMPARE(scene.steps.size(), 150);
        QCOMPARE(SumFades(scene.steps), 6000);
        for (CStep* step : scene.steps) {
            QCOMPARE(step->fade, 40);
            QCOMPARE(step->wait, 0);
            QCOMPARE(step->effect, scene.effects.value(0));
        }
        // Step 0 is point 1, step 3 is point 5: the levels of those points.
        CCurveEffect* copy = static_cast<CCurveEffect*>(scene.effects[0]);
        // Results are indexed by channel, then beam, then point. Fixture b was selected second, so
        // it is beam 1. The cast is needed because the bytes are stored as char, which may be
        // signed.
        QCOMPARE(LevelOf(scene.steps[0], b), int((unsigned char)copy->results[0][1]->coarse[1]));
        QCOMPARE(LevelOf(scene.steps[3], a), int((unsigned char)copy->results[0][0]->coarse[5]));
        // The outer index is the universe and the inner values are channel addresses: the two
        // dimmers sit at 0 and 1 of universe 0.
        QCOMPARE(scene.playChannels.value(0), QList<int>({0, 1}));

        // A remainder below 40 ms is dropped.
        CScene plain("S");
        // 149 steps of 40 ms make 5960, and the last 30 ms do not fill another step.
        Edit(f, DimmerCurve(profile, 5990));
        f.show->AddEffectToScene(&plain, 0);
        QCOMPARE(SumFades(plain.steps), 5960);
    }

    void replaceAndInsert()
    {
        ShowFixture f;
        CFixture* a = PatchColorFixture(f, 0, 1);
        Select(f, {a});
        CScene scene("S");
        AddVirtualStep(&scene, 0, 1000, {{100, 50}});
        Edit(f, Gradient(5));
        f.show->AddEffectToScene(&scene, 1);
        QCOMPARE(scene.steps.size(), 6);
        CEffect* run = scene.effects.value(0);
        QVERIFY(run);

        // Replace at the third of five: steps one and two and their effect stay.
        CScene third(scene, true, true, true);
        CEffect* thirdRun = third.effects[0];
        // Index 0 is the plain step, so index 3 is the third step of the run. Replacing from there
        // keeps 1 + 2 steps and adds 2, which makes 5.
        third.curStep = third.steps[3];
        Edit(f, Gradient(2));
        f.show->ApplyEffect(&third, true, -1, 0, 0);
        QCOMPARE(third.steps.size(), 5);
        QCOMPARE(third.steps[2]->effect, thirdRun);
        // The old effect must stay in the list because the two steps that were kept still point to
        // it.
        QVERIFY(third.effects.contains(thirdRun));
        QCOMPARE(third.steps[3]->effect, third.steps[4]->effect);
        QVERIFY(third.steps[3]->effect != thirdRun);
        // Applying releases the generator's effect, which is why each apply below is preceded by
        // its own Edit.
        QVERIFY(!f.show->effectGenerator.effect);

        // Replace at the first of the run: the run and its effect give way.
        scene.curStep = scene.steps[1];
        Edit(f, Gradient(2));
        f.show->ApplyEffect(&scene, true, -1, 0, 0);
        // The plain step and the two new ones. No step refers to the five-step effect any more, so
        // the effect list holds just the new one.
        QCOMPARE(scene.steps.size(), 3);
        QCOMPARE(scene.effects.size(), 1);
        QCOMPARE(scene.steps[1]->effect, scene.effects[0]);
        QCOMPARE(scene.steps[0]->effect, nullptr);

        // Insert after a plain current step: before the effect run.
        scene.curStep = scene.steps[0];
        Edit(f, Gradient(3));
        f.show->ApplyEffect(&scene, false, -1, 0, 0);
        QCOMPARE(scene.steps.size(), 6);
        // The effect list follows the order of applying, not the order of steps: the inserted run
        // takes steps 1 to 3 yet is effect 1, while effect 0 moves back to steps 4 and 5.
        QCOMPARE(scene.steps[1]->effect, scene.effects[1]);
        QCOMPARE(scene.steps[3]->effect, scene.effects[1]);
        QCOMPARE(scene.steps[4]->effect, scene.effects[0]);
        // Every step holds every fixture of the first and the new step.
        CFixture* virt = f.show->GetVirtualFixture(0, 100);
        for (CStep* step : scene.steps)
            QVERIFY(step->GetFixtureLevels(a) && step->GetFixtureLevels(virt));
        // The loop length also counts time outside the fades, here the 1000 ms given to the plain
        // step.
        QCOMPARE(scene.loopLen, SumFades(scene.steps) + 1000);

        // No edited effect: nothing, and nothing left bound.
        f.show->ApplyEffect(&scene, false, -1, 0, 0);
        QCOMPARE(scene.steps.size(), 6);
    }

    void effectSceneStaticLevels()
    {
        ShowFixture f;
        CFixtureProfile* profile = MakeProfile({vxChannelDimmer, vxChannelRed, vxChannelGreen, vxChannelBlue});
        profile->path = "A/rgbd.kvp";
        CFixture* a = Patch(*f.show, profile, 10, 1, 1);
        Select(f, {a});
        CEffectScene scene("E");
        // Static levels are held in two ways, by profile channel and by universe and address. Of
        // these six, only the dimmer's 200 and the 33 at universe 2, address 5 end up unchanged in
        // the steps.
        scene.AddStaticLevel(profile, 0, 200); // dimmer
        scene.AddStaticLevel(profile, 1, 99);  // red: the effect drives it
        scene.AddStaticLevel(profile, 9, 77);  // not a channel of the mode
        scene.AddStaticLevel(2, 5, 33);
        scene.AddStaticLevel(40, 5, 100); // no such universe
        scene.AddStaticLevel(0, 700, 100); // no such channel
        QVERIFY(scene.staticLevelsChanged);
        QVERIFY(scene.IsActivChannel(profile, 1));
        Edit(f, Gradient(3));
        f.show->AddEffectToScene(&scene, 0);

        QCOMPARE(scene.steps.size(), 3);
        CFixture* virt = f.show->GetVirtualFixture(2, 5);
        for (int s = 0; s < 3; s++) {
            CStep* step = scene.steps[s];
            QCOMPARE(LevelOf(step, a, 0), 200);
            // The gradient wins over the static red of 99: the steps show 10, 20 and 30.
            QCOMPARE(LevelOf(step, a, 1), 10 * (s + 1));
            QCOMPARE(LevelOf(step, virt), 33);
            // The patched fixture and the virtual one for universe 2, address 5; the levels that
            // match no channel add no entry.
            QCOMPARE(step->fixtureLevels.size(), 2);
        }
        // The level for universe 40 must not fall back to the same address in universe 0.
        QVERIFY(!f.show->virtualFixtures[0][5]);
        // Red, green, blue by the effect, then the dimmer; the address level.
        QCOMPARE(scene.playChannels.size(), 3);
        // The fixture starts at address 10 with its dimmer, so its colours are 11 to 13. Effect
        // channels are listed first and static ones are appended.
        QCOMPARE(scene.playChannels[1], QList<int>({11, 12, 13, 10}));
        QCOMPARE(scene.playChannels[2], QList<int>({5}));
        QVERIFY(scene.activChannels[1][10] && scene.activChannels[2][5]);

        // Edited, the static levels reach the edit buffers before the step.
        f.show->editScene = &scene;
        // Without a current step only the static levels show, so red reads 99 here although the
        // effect overrides it in the steps.
        scene.curStep = nullptr;
        f.show->UpdateDmxLevels(true);
        QCOMPARE(int(f.show->editLevels[2][5]), 33);
        QCOMPARE(int(f.show->editLevels[1][10]), 200);
        QCOMPARE(int(f.show->editLevels[1][11]), 99);
        // The scene is a local declared after f and is destroyed first, so the show must not keep
        // pointing to it.
        f.show->editScene = nullptr;

        scene.RemoveStaticLevel(profile, 1);
        scene.RemoveStaticLevel(2, 5);
        QVERIFY(!scene.IsActivChannel(profile, 1));
        // -1 stands for no level, which keeps it apart from a stored level of 0.
        QCOMPARE(scene.GetChannelLevel(2, 5), -1);
        QCOMPARE(scene.profileLevels.size(), 1);
    }

    void gradientOnDimmers()
    {
        ShowFixture f;
        CFixtureProfile* dimmer = MakeProfile({vxChannelDimmer});
        CFixture* d = Patch(*f.show, dimmer, 0, 0, 1);
        CFixture* c = PatchColorFixture(f, 10, 2);
        Select(f, {d, c});
        auto* g = new CGradientEffect(1000);
        g->pegColors = {CVXColor(30, 60, 100, 0)};
        g->pegPositions = {0.0};
        Edit(f, g);
        CScene scene("S");
        f.show->AddEffectToScene(&scene, 0);
        QCOMPARE(scene.steps.size(), 1);
        QCOMPARE(scene.steps[0]->wait, 1000);
        // A dimmer has no colour channels and takes the mean of red, green and blue: 190 / 3 is 63
        // in integer division. The colour fixture keeps the peg's own blue of 100.
        QCOMPARE(LevelOf(scene.steps[0], d), (30 + 60 + 100) / 3);
        QCOMPARE(LevelOf(scene.steps[0], c, 2), 100);

        auto* colourOnly = new CGradientEffect(1000);
        // With colourOnly set, the selected dimmer is left out, so one beam remains of two.
        Edit(f, colourOnly, true);
        QCOMPARE(colourOnly->fixtures, QList<CFixture*>({c}));
        QCOMPARE(f.show->effectGenerator.nbBeams, 1);
    }

    void layouts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("onMatrix");
        QTest::addColumn<QList<bool>>("fixtureFlags");
        QTest::addColumn<QList<int>>("beamIndexes");
        QTest::addColumn<QList<bool>>("beamFlags");
        // Cell 2 of the 2 x 2 matrix is not selected; cell 3 is outside the grid.
        QTest::newRow("cells") << int(effectGradient) << true << QList<bool>{true, true, false, false}
                               << QList<int>{0, 0, 0, 0} << QList<bool>{true, true, false, false};
        // Differs from the gradient row in cell 3: a cell off the grid gets beam index -1 here,
        // where the gradient gives 0. The unselected cell 2 has index 0 in both and is told apart
        // by its flag.
        QTest::newRow("beams") << int(effectTrichro) << true << QList<bool>{true, true, false, false}
                               << QList<int>{0, 0, 0, -1} << QList<bool>{true, true, false, false};
        QTest::newRow("matrix kind") << int(effectMatrixAnim) << true << QList<bool>{true, true, false, false}
                                     << QList<int>{0, 0, 0, -1} << QList<bool>{true, true, false, false};
        // With no matrix selected, the lists hold just the two selected fixtures, with no entries
        // for the other cells.
        QTest::newRow("fixtures A") << int(effectGradient) << false << QList<bool>{true, true}
                                    << QList<int>{0, 0} << QList<bool>{true, true};
        QTest::newRow("fixtures B") << int(effectTrichro) << false << QList<bool>{true, true}
                                    << QList<int>{0, 0} << QList<bool>{true, true};
    }
    void layouts()
    {
        QFETCH(int, kind);
        QFETCH(bool, onMatrix);
        QFETCH(QList<bool>, fixtureFlags);
        QFETCH(QList<int>, beamIndexes);
        QFETCH(QList<bool>, beamFlags);
        ShowFixture f;
        CFixtureProfile* profile = MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue});
        CMatrix* m = PatchMatrix(f, profile, 2, 2);
        m->fixtures[2]->selectedBeams = {false};
        *m->cells[3] = QRect(100, 100, 20, 20); // a cell moved off the grid
        // Called after the cell's rectangle has changed, so that the sorted layout reflects the
        // new place.
        m->SortFixtArray();
        if (!onMatrix) {
            Select(f, {m->fixtures[0], m->fixtures[1]});
            f.show->curGroup->selectedMatrices.clear();
        }
        // The casts give the branches of the conditional one common type; the three effect classes
        // are unrelated to each other as pointers.
        CEffect* effect = kind == effectGradient ? static_cast<CEffect*>(Gradient(2))
            : kind == effectTrichro              ? static_cast<CEffect*>(new CTrichroEffect(40))
                                                 : static_cast<CEffect*>(new CMatrixAnimEffect(m, 40));
        // Set even for the rows without a selected matrix, so that the check below proves that
        // binding resets it to null. The matrix effect already got it from its constructor.
        if (kind != effectMatrixAnim)
            effect->matrix = m;
        Edit(f, effect);
        QCOMPARE(effect->fixtureFlags, fixtureFlags);
        QCOMPARE(effect->beamIndexes, beamIndexes);
        QCOMPARE(effect->beamFlags, beamFlags);
        QCOMPARE(effect->matrix, onMatrix ? m : nullptr);
        // Counts entries, not lit beams: the matrix rows have 4 here although only 2 flags are
        // true.
        QCOMPARE(f.show->effectGenerator.nbBeams, beamFlags.size());

        CScene scene("S");
        f.show->AddEffectToScene(&scene, 0);
        QVERIFY(!scene.steps.isEmpty());
        CStep* step = scene.steps[0];
        QCOMPARE(step->fixtureLevels.size(), 2);
        QVERIFY(step->GetFixtureLevels(m->fixtures[0]) && !step->GetFixtureLevels(m->fixtures[2]));

        // Back to the view: the effect's beams become the selection.
        f.show->SelectEffectFixtures(effect);
        // The matrix is selected again for the fixtures rows too, where it was cleared before
        // binding, and the beam of fixture 2 stays off.
        QCOMPARE(f.show->globalGroup->selectedFixtures, QList<CFixture*>({m->fixtures[0], m->fixtures[1]}));
        QCOMPARE(f.show->globalGroup->selectedMatrices, QList<CMatrix*>({m}));
        QCOMPARE(m->fixtures[2]->selectedBeams, QList<bool>({false}));
    }

    void multiBeamFixtures()
    {
        ShowFixture f;
        // Two RGB groups, one per beam; beam 1 alone selected.
        CFixtureProfile* profile = MakeProfile(
            {vxChannelRed, vxChannelGreen, vxChannelBlue, vxChannelRed, vxChannelGreen, vxChannelBlue},
            {QPointF(0, 0), QPointF(1, 0)}, {QByteArray(1, 0), QByteArray(1, 0), QByteArray(1, 0), QByteArray(1, 1), QByteArray(1, 1),
             QByteArray(1, 1)});
        CFixture* a = Patch(*f.show, profile, 0, 0, 1);
        // Select is not used because it would turn on both beams.
        f.show->curGroup->selectedFixtures = {a};
        a->selectedBeams = {false, true};
        auto* e = new CTrichroEffect(40);
        Edit(f, e);
        QCOMPARE(e->beamIndexes, QList<int>({1}));
        CEffectScene scene("E");
        f.show->AddEffectToScene(&scene, 0);
        QVERIFY(!scene.steps.isEmpty());
        QCOMPARE(scene.steps[0]->fade, 40);
        // Channels 0 to 2 belong to beam 0 and 3 to 5 to beam 1, so only the second group is
        // played and the first red stays at 0.
        QCOMPARE(scene.playChannels.value(0), QList<int>({3, 4, 5}));
        QCOMPARE(LevelOf(scene.steps[0], a, 0), 0);
    }

    void panTiltSteps()
    {
        ShowFixture f;
        CFixtureProfile* profile = MakeProfile({vxChannelPan, vxChannelTilt, vxChannelDimmer});
        CFixture* a = Patch(*f.show, profile, 20, 0, 1);
        CFixture* dimmer = Patch(*f.show, MakeProfile({vxChannelDimmer}), 30, 0, 2);
        Select(f, {a, dimmer});
        auto* e = new CPanTiltEffect;
        Edit(f, e);
        // The selected dimmer has neither pan nor tilt and is dropped at binding.
        QCOMPARE(e->fixtures, QList<CFixture*>({a}));
        CEffectScene scene("E");
        f.show->AddEffectToScene(&scene, 0);
        QVERIFY(!scene.steps.isEmpty());
        QCOMPARE(scene.steps.size(), f.show->effectGenerator.nbSteps);
        for (CStep* step : scene.steps)
            QCOMPARE(step->fade, 600);
        // The records can still be read because AddEffectToScene, unlike ApplyEffect, leaves the
        // effect bound. There is one step per point, so the last step must match the last pan and
        // tilt values.
        CPanTiltEffectFixture const* r = f.show->effectGenerator.panTiltFixtures[0];
        QCOMPARE(LevelOf(scene.steps.last(), a, 0), int((unsigned char)r->pan.back()));
        QCOMPARE(LevelOf(scene.steps.last(), a, 1), int((unsigned char)r->tilt.back()));
        // The head's own dimmer at address 22 is not played, as the effect drives pan and tilt
        // alone.
        QCOMPARE(scene.playChannels.value(0), QList<int>({20, 21}));
    }

    void presetEffect()
    {
        ShowFixture f;
        // Two gobo wheels with the same range, one written backwards, and a focus.
        auto* profile = new CFixtureProfile;
        for (int k = 0; k < 3; k++) {
            auto* channel = new CVXChannel;
            channel->type = k < 2 ? vxChannelGoboWheel : vxChannelFocus;
            channel->index = k;
            if (k < 2) {
                auto* p = new CVXPreset;
                p->type = vxPresetGobo;
                // The same range in both directions, 40 to 59 and 59 to 40.
                p->dmxStart = k == 0 ? 40 : 59;
                p->dmxEnd = k == 0 ? 59 : 40;
                channel->presets.append(p);
            }
            profile->modes[0]->channels.append(channel);
        }
        profile->Update();
        CFixture* a = Patch(*f.show, profile, 0, 0, 1);
        Select(f, {a});
        auto* e = new CPresetEffect;
        e->percentMode = false;
        e->value = 50;
        e->dmxMin = 100;
        e->dmxMax = 300; // D = 200
        e->presetTypes = {vxPresetGobo};
        e->presetEffectTypes = {-1};
        e->channelTypes = {vxChannelFocus};
        QVERIFY(f.show->CanApplyEffect(e, profile, false, false, false));
        Edit(f, e);
        CScene scene("S");
        f.show->AddEffectToScene(&scene, 0);
        QCOMPARE(scene.steps.size(), 1);
        QCOMPARE(scene.steps[0]->wait, 10000);
        // Both wheels get 59, the higher end of the range, so the order in which a preset's ends
        // are written makes no difference.
        QCOMPARE(LevelOf(scene.steps[0], a, 0), 59);
        QCOMPARE(LevelOf(scene.steps[0], a, 1), 59);
        QCOMPARE(LevelOf(scene.steps[0], a, 2), 200);
    }

    void playChannelsGrow()
    {
        ShowFixture f;
        CEffectScene scene("E");
        // The last argument is the white channel; -1 means there is none, and nothing is appended
        // for it.
        scene.AddColorPlayChan(0, 10, 11, 12, -1);
        QCOMPARE(scene.playChannels, QList<QList<int>>({{10, 11, 12}}));
        scene.playChannels.clear();
        scene.AddColorPlayChan(3, 1, 2, 3, 4);
        // Adding to universe 3 grows the list to 4 entries, with 0 to 2 present but unused.
        QCOMPARE(scene.playChannels.size(), 4);
        QCOMPARE(scene.playChannels[3], QList<int>({1, 2, 3, 4}));
        // Universes out of range must be ignored rather than grown to; the first would ask for
        // more than a billion lists.
        scene.AddPlayChan(1 << 30, 0);
        scene.AddPlayChan(-1, 0);
        QCOMPARE(scene.playChannels.size(), 4);
    }

    void effectScenePositions()
    {
        ShowFixture f;
        for (int position : {0, 1, 3, -1, 2, 7}) {
            f.show->effectScenes.append(new CEffectScene("E"));
            f.show->effectScenes.last()->position = position;
        }
        // The scene at index 3 has no position yet. The others hold 0, 1, 3, 2 and 7, so the
        // lowest free one is 4.
        f.show->InitEffectPos(3);
        QCOMPARE(f.show->effectScenes[3]->position, 4);
        // Frees position 2, which is now the lowest gap and is given out although the scene
        // already had 4.
        f.show->effectScenes[4]->position = -1;
        f.show->InitEffectPos(3);
        QCOMPARE(f.show->effectScenes[3]->position, 2);
    }

    void applyToEffectScene()
    {
        ShowFixture f;
        CFixture* a = PatchColorFixture(f, 0, 1);
        Select(f, {a});
        CEffectScene scene("E");
        Edit(f, Gradient(2));
        f.show->AddEffectToScene(&scene, 0);
        scene.curStep = scene.steps[0];
        // Set by hand so that the check below can see the apply clear it.
        scene.activChannels[0][0] = 1;
        Edit(f, Gradient(3));
        // Kept before applying, since the generator's pointer is null afterwards. It is only
        // compared later, never followed.
        CEffect* edited = f.show->effectGenerator.effect;
        f.show->ApplyEffect(&scene, true, -1, 0, 0);
        // The effect is replaced by a copy; the old steps go with the old effect.
        QCOMPARE(scene.effects.size(), 1);
        QVERIFY(scene.effects[0] != edited);
        QCOMPARE(static_cast<CGradientEffect*>(scene.effects[0])->pegColors.size(), 3);
        // Unlike a plain scene, an effect scene gets no new steps from the apply, and the current
        // step is reset because it pointed to one of the removed steps.
        QVERIFY(scene.steps.isEmpty() && !scene.curStep);
        QCOMPARE(int(scene.activChannels[0][0]), 0);
        QVERIFY(!f.show->effectGenerator.effect);
    }
};

// The class has Q_OBJECT inside a .cpp file, so its moc output must be included here, after the
// class is complete.
TAVREX_TEST(TestApplyEffects)

#include "tst_applyeffects.moc"
