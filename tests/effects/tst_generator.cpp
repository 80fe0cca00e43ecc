/*
 * Exercises the effect generator, the random source behind EffectRandom and the scene calls that
 * hand effects to the show's generator. SetEffect takes ownership of an effect and builds the
 * records for its beams, AllocateEffectMemory then sizes the step arrays, and
 * UpdateEffectIntensity turns raw bytes into output bytes. Binding again, even with null, rebuilds
 * the records without steps, so sizing has to follow binding. The random source is shared by the
 * whole process, so its test class puts the default back after each slot.
 */
#include "EffectHelpers.h"
#include "TestRegistry.h"
#include "effects/EffectGenerator.h"
#include "effects/EffectRandom.h"
#include "show/Scene.h"
#include "show/Step.h"
#include <QTest>
#include <cstdlib>

namespace {
// A gradient that reports its destruction.
struct WatchedEffect : CGradientEffect {
    // Points to a flag of the test, which must outlive the effect because the destructor writes
    // through it.
    bool* gone;
    explicit WatchedEffect(bool* flag) : gone(flag) { *gone = false; }
    ~WatchedEffect() override { *gone = true; }
};

// Keeps the low 8 bits of each value, so 200 may read back as negative where char is signed. Whole
// arrays compare correctly, but a single value needs the unsigned char cast used in intensity().
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray a;
    for (int v : values)
        a.append(char(v));
    return a;
}
}

class TestEffectGenerator : public QObject {
    Q_OBJECT
private slots:
    void bindingOwnsTheEffect()
    {
        // Declared before the generator so that it is destroyed after it, and the fixtures in the
        // records live as long as the generator.
        ShowFixture f;
        CFixture* a = PatchColorFixture(f, 0, 1);
        CEffectGenerator gen;
        bool firstGone, secondGone;
        auto* first = new WatchedEffect(&firstGone);
        AddBeams(*first, a, 2);
        gen.SetEffect(first);
        QCOMPARE(gen.bufferKind, int(CEffectGenerator::bufferColor));
        // Records go by beam, not by fixture: two beams of one fixture give two records.
        QCOMPARE(gen.colorFixtures.size(), 2);
        QCOMPARE(gen.colorFixtures[1]->beam, 1);
        QVERIFY(gen.AllocateEffectMemory(3));

        // The same effect again: kept, records rebuilt empty.
        gen.SetEffect(first);
        QVERIFY(!firstGone);
        QCOMPARE(gen.nbSteps, 0);
        QVERIFY(gen.colorFixtures[0]->rawR.isEmpty());

        // Fixtures changed, then null: the effect stays, records follow it.
        AddBeams(*first, a, 1);
        // Null means "rebuild for the bound effect". The beam added above shows up only after this
        // call: 2 + 1 = 3 records.
        gen.SetEffect(nullptr);
        QVERIFY(!firstGone);
        QCOMPARE(gen.effect, first);
        QCOMPARE(gen.colorFixtures.size(), 3);

        auto* second = new WatchedEffect(&secondGone);
        gen.SetEffect(second);
        QVERIFY(firstGone);
        QVERIFY(gen.colorFixtures.isEmpty());
        QCOMPARE(gen.nbBeams, 0);

        // No beams: binds, computes nothing, keeps its length.
        second->length = 777;
        gen.ComputeEffect();
        QCOMPARE(second->length, 777);

        // With false the effect stays bound, which is why the later Release(true) can still delete
        // it.
        gen.Release(false);
        QVERIFY(!secondGone);
        gen.recomputeOnApply = true;
        gen.Release(true);
        QVERIFY(secondGone && !gen.effect && !gen.recomputeOnApply);
        gen.SetEffect(nullptr); // nothing bound: nothing happens
        QVERIFY(!gen.effect);
    }

    void recordsAndGridByKind()
    {
        ShowFixture f;
        CFixture* a = PatchColorFixture(f, 0, 1);
        CFixture* b = PatchColorFixture(f, 10, 2);
        CEffectGenerator gen;

        auto* panTilt = new CPanTiltEffect;
        AddBeams(*panTilt, a, 1);
        AddBeams(*panTilt, b, 1);
        gen.SetEffect(panTilt);
        QCOMPARE(gen.bufferKind, int(CEffectGenerator::bufferPanTilt));
        QCOMPARE(gen.panTiltFixtures.size(), 2);
        QCOMPARE(gen.panTiltFixtures[1]->fixture, b);
        // The pan/tilt helper holds its own pointer to the effect, so it must follow each binding.
        // Once a curve replaces the effect, the pointer has to be null.
        QCOMPARE(gen.panTiltGen.effect, panTilt);
        QVERIFY(gen.AllocateEffectMemory(8));
        QCOMPARE(gen.pan.size(), 8);
        QCOMPARE(gen.panTiltFixtures[0]->tiltFine.size(), 8);
        gen.SetEffect(nullptr);
        QCOMPARE(gen.panTiltFixtures.size(), 2);
        QCOMPARE(gen.panTiltGen.effect, panTilt);
        // The 8 steps allocated before are gone after the rebuild, while the two records are back.
        QVERIFY(gen.pan.isEmpty());

        // A curve on a matrix: grid in fixtures, one record list per channel.
        CMatrix* m = MakeMatrix(f, 2, 1, false);
        auto* curve = new CCurveEffect(1000);
        curve->matrix = m;
        // Cleared by hand so that the check below shows that binding sets it again.
        curve->recomputeAll = false;
        AddBeams(*curve, a, 1);
        AddBeams(*curve, b, 1);
        curve->channelTypes = {vxChannelRed, vxChannelDimmer, vxChannelPan};
        gen.SetEffect(curve);
        QVERIFY(!gen.panTiltGen.effect); // the pan/tilt effect is gone
        QCOMPARE(gen.bufferKind, int(CEffectGenerator::bufferCoarseFine));
        QVERIFY(gen.panTiltFixtures.isEmpty());
        QCOMPARE(gen.effectFixtures.size(), 2);
        QVERIFY(curve->isMatrix && curve->recomputeAll);
        QCOMPARE(gen.nbCols, 2);
        QCOMPARE(gen.nbRows, 1);
        QCOMPARE(curve->results.size(), 3);
        // Results are indexed by channel first and fixture second: [2][1] is the pan channel of b.
        QCOMPARE(curve->results[2][1]->fixture, b);
        gen.SetEffect(nullptr); // rebuilt, not added to
        QCOMPARE(curve->results.size(), 3);

        // A matrix effect takes its own grid, in beams.
        auto* text = new CMatrixTextEffect(MakeMatrix(f, 3, 2, false), 40);
        // This effect has no beams, yet the grid is known, because it comes from the matrix and
        // not from the records.
        gen.SetEffect(text);
        QCOMPARE(gen.nbCols, 3);
        QCOMPARE(gen.nbRows, 2);
        QCOMPARE(gen.bufferKind, int(CEffectGenerator::bufferColor));
    }

    // Every kind binds, computes (a preset effect keeps its length) and is
    // released without leak.
    void everyKindBindsAndComputes()
    {
        ShowFixture f;
        CFixture* a = PatchColorFixture(f, 0, 1);
        CEffectGenerator gen;
        // From SetEffect on the generator owns the effect and deletes it when the next one is
        // bound. The pointers in the list go stale one by one, so no qDeleteAll may follow.
        for (CEffect* effect : AllKinds(MakeMatrix(f, 1, 1, false))) {
            AddBeams(*effect, a, 1);
            effect->length = 321;
            gen.SetEffect(effect);
            QCOMPARE(gen.nbBeams, 1);
            gen.ComputeEffect();
            QVERIFY(!gen.computing);
            if (effect->kind == effectPreset)
                QCOMPARE(effect->length, 321);
        }
    }

    void intensity_data()
    {
        QTest::addColumn<int>("intensity");
        QTest::addColumn<int>("saturation");
        QTest::addColumn<QByteArray>("raw"); // red, green, blue, white of one step
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("raw copy") << 100 << 0 << Bytes({200, 1, 255, 77}) << Bytes({200, 1, 255, 77});
        // Saturation 100 doubles the colours and intensity 50 halves them: 200 * 2 / 2 = 200. The
        // limit of 255 therefore comes after both steps, since limiting first would give 127.
        // White skips saturation, so 200 becomes 100.
        QTest::newRow("50/100") << 50 << 100 << Bytes({200, 100, 0, 200}) << Bytes({200, 100, 0, 100});
        // Shows both sides of the limit: 127 doubles to 254, and 128 doubles to 256 and is held at
        // 255.
        QTest::newRow("100/100") << 100 << 100 << Bytes({200, 127, 128, 200}) << Bytes({255, 254, 255, 200});
        // Fractions are cut, not rounded: 9 gives 0.9 and becomes 0, 19 gives 1.9 and becomes 1.
        QTest::newRow("truncation") << 10 << 0 << Bytes({1, 9, 10, 19}) << Bytes({0, 0, 1, 1});
        // Intensity itself is not limited to 100: 50 becomes 150. Only the result is, so 200 * 3 =
        // 600 ends at 255.
        QTest::newRow("file 300") << 300 << 0 << Bytes({200, 50, 0, 200}) << Bytes({255, 150, 0, 255});
        QTest::newRow("file -50") << -50 << 0 << Bytes({200, 50, 0, 200}) << Bytes({0, 0, 0, 0});
        // A saturation of -300 gives the factor 1 - 3 = -2, and negative results become 0. White
        // stays at 200.
        QTest::newRow("file saturation -300") << 100 << -300 << Bytes({200, 50, 0, 200}) << Bytes({0, 0, 0, 200});
    }

    void intensity()
    {
        QFETCH(int, intensity);
        QFETCH(int, saturation);
        QFETCH(QByteArray, raw);
        QFETCH(QByteArray, out);
        ShowFixture f;
        CEffectGenerator gen;
        auto* effect = new CGradientEffect(1000);
        AddBeams(*effect, PatchColorFixture(f, 0, 1), 2);
        gen.SetEffect(effect);
        // Has to come after SetEffect, which leaves the records without steps. Only step 1 is
        // written below, so step 0 must stay 0 in the output.
        QVERIFY(gen.AllocateEffectMemory(2));
        effect->intensity = intensity;
        effect->saturation = saturation;
        CColorEffectFixture* rec = gen.colorFixtures[1];
        QByteArray* rawArrays[] = {&rec->rawR, &rec->rawG, &rec->rawB, &rec->rawW};
        QByteArray* outArrays[] = {&rec->outR, &rec->outG, &rec->outB, &rec->outW};
        for (int i = 0; i < 4; i++)
            StepBytes(*rawArrays[i])[1] = (unsigned char)raw[i];
        gen.UpdateEffectIntensity();
        for (int i = 0; i < 4; i++) {
            QCOMPARE((unsigned char)outArrays[i]->at(1), (unsigned char)out[i]);
            QCOMPARE(outArrays[i]->at(0), char(0));
        }
    }

    // New steps start at 0; a size past the budget or below 1 resizes nothing.
    void sizingRule()
    {
        ShowFixture f;
        CEffectGenerator gen;
        auto* effect = new CMatrixGifEffect(MakeMatrix(f, 2, 2, false), 40);
        CFixture* a = PatchColorFixture(f, 0, 1);
        AddBeams(*effect, a, 3); // three beams on a 2 x 2 grid
        gen.SetEffect(effect);
        QVERIFY(gen.AllocateEffectMemory(2));
        // Marks one raw byte so that growing from 2 to 5 steps shows that existing steps are kept.
        StepBytes(gen.colorFixtures[0]->rawG)[1] = 9;
        QVERIFY(gen.AllocateEffectMemory(5));
        QCOMPARE(gen.colorFixtures[0]->rawG, Bytes({0, 9, 0, 0, 0}));
        QCOMPARE(gen.colorFixtures[2]->outW, QByteArray(5, 0));
        QVERIFY(!gen.AllocateEffectMemory(0));
        // The budget counts records times steps. With three records, a third of the maximum plus
        // one step needs more than the maximum, while exactly a third still fits, as FitsBudget
        // confirms. The four grid cells do not count.
        QVERIFY(!gen.AllocateEffectMemory(int(CEffectGenerator::maxStepEntries / 3) + 1));
        // The two refused calls leave the earlier size of 5 in force.
        QCOMPARE(gen.nbSteps, 5);
        QVERIFY(gen.FitsBudget(CEffectGenerator::maxStepEntries / 3));

        // The pixel accessor stays inside the grid and the records.
        QCOMPARE(gen.GetPixelFixture(0, 1), gen.colorFixtures[1]);
        // The index is first * 2 + second, so (1, 0) is record 2. Cell (1, 1) would be record 3,
        // which three beams do not provide. (0, 2) works out to the existing record 2 but lies
        // outside the grid, so both limits have to be checked.
        QCOMPARE(gen.GetPixelFixture(1, 0), gen.colorFixtures[2]);
        QVERIFY(!gen.GetPixelFixture(1, 1));
        QVERIFY(!gen.GetPixelFixture(0, 2));
        QVERIFY(!gen.GetPixelFixture(-1, 0));
    }

    void stretch()
    {
        QByteArray dst;
        CEffectGenerator::Stretch(Bytes({1, 2, 3}), dst, 3);
        QCOMPARE(dst, Bytes({1, 2, 3}));
        // Shrinking picks entries at a step of 6 / 3 = 2, so indexes 0, 2 and 4 are taken and the
        // last value is not reached.
        CEffectGenerator::Stretch(Bytes({0, 10, 20, 30, 40, 50}), dst, 3);
        QCOMPARE(dst, Bytes({0, 20, 40}));
        // Growing interpolates and keeps both ends: 100 * i / 4 for i from 0 to 4.
        CEffectGenerator::Stretch(Bytes({0, 100}), dst, 5);
        QCOMPARE(dst, Bytes({0, 25, 50, 75, 100}));
        // An empty source still fills the target to the wanted size, with zeros.
        CEffectGenerator::Stretch(QByteArray(), dst, 2);
        QCOMPARE(dst, Bytes({0, 0}));
        QByteArray coarse, fine;
        // Coarse and fine are stretched as one 16-bit value: halfway from 0 to 256 is 128, so
        // coarse is 0 and fine is 128. Taken alone, the fine bytes would stay 0.
        CEffectGenerator::Stretch16Bits(Bytes({0, 1}), Bytes({0, 0}), coarse, fine, 3);
        QCOMPARE(coarse, Bytes({0, 0, 1}));
        QCOMPARE(fine, Bytes({0, 128, 0}));
    }
};

class TestEffectRandom : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function, also after a failed one, so a fixed sequence
    // cannot leak into later tests.
    void cleanup() { EffectRandom::UseDefault(); }

    void fixedSequence()
    {
        // The -1 has to come out as maxValue, so a draw is not negative even when the sequence is.
        EffectRandom::UseSequence({5, -1, 7});
        QCOMPARE(EffectRandom::Draw(), 5);
        QCOMPARE(EffectRandom::Draw(), EffectRandom::maxValue);
        // With a fixed sequence, Seed goes back to its first value. Running past the last value
        // starts over too, as the final draw shows.
        EffectRandom::Seed();
        QCOMPARE(EffectRandom::Draw(), 5);
        EffectRandom::Draw();
        QCOMPARE(EffectRandom::Draw(), 7);
        QCOMPARE(EffectRandom::Draw(), 5);
    }

    void defaultIsTheCLibrary()
    {
        // Sets a sequence first so that UseDefault has something to undo.
        EffectRandom::UseSequence({1});
        EffectRandom::UseDefault();
        srand(1234);
        // Kept in a variable because the generator is seeded again before rand() is called for
        // comparison.
        const int first = EffectRandom::Draw();
        srand(1234);
        QCOMPARE(first, rand());
    }
};

// The scene's effect calls: copies, fixture removal and the regeneration
// hand-over to the show's generator.
class TestSceneEffects : public QObject {
    Q_OBJECT
private slots:
    void copyAndRemoveFixtures()
    {
        ShowFixture f;
        CFixture* a = PatchColorFixture(f, 0, 1);
        CFixture* b = PatchColorFixture(f, 10, 2);
        CScene scene("S");
        auto* effect = new CGradientEffect(1000);
        AddBeams(*effect, a, 1);
        AddBeams(*effect, b, 1);
        scene.effects.append(effect);
        scene.steps.append(new CStep(&scene, 40, 0, effect));
        scene.steps.append(new CStep(&scene, 40, 0, effect));
        // No step uses this effect. It must be copied with the scene all the same, and must
        // outlast the removal of the steps at the end.
        auto* unknown = new CPresetEffect;
        scene.effects.append(unknown);

        CScene copy(scene, true, true, true);
        QCOMPARE(copy.effects.size(), 2);
        QVERIFY(copy.effects[0] != effect);
        // Steps of the copy must point at the copied effect, or they would depend on an effect the
        // first scene owns.
        QCOMPARE(copy.steps[1]->effect, copy.effects[0]);
        QCOMPARE(copy.effects[0]->beamFixtures, effect->beamFixtures);

        QList<CFixture*> gone{a};
        // The answer is no, but RemoveFixtures does not depend on it and removes the fixture
        // anyway.
        QVERIFY(!copy.CanRemoveFixtures(gone));
        copy.RemoveFixtures(gone);
        QCOMPARE(copy.effects[0]->fixtures, QList<CFixture*>({b}));
        // The run is regenerated in place for the fixture left, from a copy
        // handed to the show's generator.
        CEffect* bound = f.show->effectGenerator.effect;
        // The generator deletes the effect it is bound to, so it must get neither the effect of
        // this scene nor that of the first one.
        QVERIFY(bound && bound != copy.effects[0] && bound != effect);
        QCOMPARE(bound->beamFixtures, QList<CFixture*>({b}));
        QCOMPARE(copy.steps.size(), 1);
        QCOMPARE(copy.steps[0]->effect, copy.effects.last());
        QVERIFY(copy.steps[0]->GetFixtureLevels(b) && !copy.steps[0]->GetFixtureLevels(a));

        scene.selectedSteps = scene.steps;
        // Removing both steps also removes the effect they used, while the effect that had no
        // steps stays.
        scene.RemoveSelectedSteps(true);
        QCOMPARE(scene.effects, QList<CEffect*>({unknown}));
    }
};

TAVREX_TEST(TestEffectGenerator)
TAVREX_TEST(TestEffectRandom)
TAVREX_TEST(TestSceneEffects)

#include "tst_generator.moc"
