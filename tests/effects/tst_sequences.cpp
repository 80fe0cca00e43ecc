#include "SequenceHelpers.h"
#include "TestRegistry.h"
#include "effects/EffectRandom.h"
#include "effects/FrameStore.h"
#include <QTest>

Q_DECLARE_METATYPE(eTrichroEffect)

namespace {
CTrichroEffect* Sequence(eTrichroEffect type, int size, int number, bool comeBack = false)
{
    auto* e = new CTrichroEffect(100);
    e->trichroType = type;
    e->size = size;
    e->number = number;
    e->comeBack = comeBack;
    e->fade = false;
    return e;
}
}

class TestGradient : public QObject {
    Q_OBJECT
private slots:
    void staticBlackToWhite()
    {
        CEffectGenerator gen;
        auto* e = new CGradientEffect(1000);
        e->length = 1234;
        BindBeams(gen, e, 4);
        gen.ComputeEffect();
        QCOMPARE(gen.nbSteps, 1);
        const int reds[] = {0, 63, 127, 191}; // the last peg itself is never reached
        for (int k = 0; k < 4; k++)
            QCOMPARE(RawAt(gen, k, 0), CVXColor(reds[k], reds[k], reds[k], 0));
        QCOMPARE(e->length, 1234);
    }

    // Equal colours mix to themselves at any weight, even one outside 0..1,
    // as a fade between equal levels holds: a gradient between equal pegs and a faded colour cycle
    // over one colour stay flat, on every channel.
    void equalColoursHold()
    {
        for (int v = 0; v < 256; v++) {
            const CVXColor c(v, 255 - v, v / 3, 30);
            for (int n : {7, 64, 100, 333})
                for (int k = 0; k <= n; k++) {
                    const float t = float(k) / float(n);
                    QCOMPARE(FrameStore::Mix(c, c, t), c);
                    QCOMPARE(FrameStore::Mix(c, c, -t), c); // a file's pegs: past the ends
                    QCOMPARE(FrameStore::Mix(c, c, 1.0f + t), c);
                    QCOMPARE(FrameStore::Cycle({c, c}, 2, float(k) + t, true), c);
                }
        }
        CEffectGenerator gen;
        auto* e = new CGradientEffect(1000);
        const CVXColor c(30, 13, 3, 255);
        e->pegColors = {c, c, c};
        e->pegPositions = {0.0, 0.4, 1.0};
        BindBeams(gen, e, 100);
        gen.ComputeEffect();
        for (int k = 0; k < 100; k++)
            QCOMPARE(RawAt(gen, k, 0), c);
    }

    void dynamicStepTimes_data()
    {
        QTest::addColumn<QList<double>>("positions");
        QTest::addColumn<int>("length");
        QTest::addColumn<QList<int>>("times");
        QTest::newRow("halves") << QList<double>{0, 0.5, 1} << 1000 << QList<int>{40, 480, 520};
        QTest::newRow("segments below 40 ms") << QList<double>{0, 0.5, 1} << 60 << QList<int>{40, 0, 60};
        QTest::newRow("pegs out of order") << QList<double>{0, 1, 0.5} << 1000 << QList<int>{40, 1000, 0};
    }

    void dynamicStepTimes()
    {
        QFETCH(QList<double>, positions);
        QFETCH(int, length);
        QFETCH(QList<int>, times);
        CEffectGenerator gen;
        auto* e = new CGradientEffect(length);
        e->gradientType = 1;
        e->pegPositions = positions;
        e->pegColors = {CVXColor(10, 0, 0, 1), CVXColor(0, 20, 0, 2), CVXColor(0, 0, 30, 3)};
        e->stepTimes = {7}; // from an earlier computation: overwritten
        BindBeams(gen, e, 2);
        gen.ComputeEffect();
        QCOMPARE(e->stepTimes, times);
        QCOMPARE(gen.nbSteps, 3);
        for (int s = 0; s < 3; s++)
            for (int k = 0; k < 2; k++)
                QCOMPARE(RawAt(gen, k, s), e->pegColors[s]);
    }

    // Pegs as a file may hold them: no peg, one, equal positions, weights
    // outside 0..1.
    void filePegs()
    {
        const CVXColor red(200, 0, 0, 0);
        struct Case {
            QList<CVXColor> colors;
            QList<double> positions;
            QList<CVXColor> expected; // beams 0..3
        } cases[] = {
            {{}, {}, {CVXColor(), CVXColor(), CVXColor(), CVXColor()}},
            {{red}, {0.3}, {red, red, red, red}},
            // Zero width: f = 0, the segment's first colour.
            {{red, CVXColor(0, 0, 255, 0)}, {0.5, 0.5}, {red, red, red, red}},
            // Beams before the first peg: f < 0, clamped per channel.
            {{CVXColor(100, 0, 0, 0), CVXColor(200, 0, 0, 0)},
             {0.5, 1.0},
             {CVXColor(0, 0, 0, 0), CVXColor(50, 0, 0, 0), CVXColor(100, 0, 0, 0), CVXColor(150, 0, 0, 0)}},
        };
        for (Case const& c : cases) {
            CEffectGenerator gen;
            auto* e = new CGradientEffect;
            e->pegColors = c.colors;
            e->pegPositions = c.positions;
            BindBeams(gen, e, 4);
            gen.ComputeEffect();
            for (int k = 0; k < 4; k++)
                QCOMPARE(RawAt(gen, k, 0), c.expected[k]);
            // Dynamic: one step per peg, none without pegs.
            e->gradientType = 1;
            gen.ComputeEffect();
            QCOMPARE(e->stepTimes.size(), c.colors.size());
        }
    }
};

class TestTrichro : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { EffectRandom::UseDefault(); }

    void frameCounts_data()
    {
        QTest::addColumn<eTrichroEffect>("type");
        QTest::addColumn<int>("beams");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("comeBack");
        QTest::addColumn<bool>("isContinue");
        QTest::addColumn<int>("frames");
        QTest::newRow("rainbow") << trichroRainbow << 8 << 2 << 8 << false << false << 16;
        QTest::newRow("rainbow come back") << trichroRainbow << 8 << 2 << 8 << true << false << 32;
        QTest::newRow("rainbow skip 2") << trichroRainbow << 100 << 20 << 8 << false << false << 80;
        QTest::newRow("rainbow small") << trichroRainbow << 8 << 1 << 1 << false << false << 2;
        QTest::newRow("wave") << trichroWave << 8 << 2 << 8 << false << false << 10;
        QTest::newRow("wave continue") << trichroWave << 8 << 2 << 8 << false << true << 8;
        QTest::newRow("wave come back") << trichroWave << 8 << 2 << 8 << true << false << 20;
        QTest::newRow("half wave even") << trichroHalfWave << 8 << 2 << 8 << true << false << 7;
        QTest::newRow("half wave odd") << trichroHalfWave << 9 << 2 << 8 << false << false << 8;
        QTest::newRow("random") << trichroRandom << 3 << 2 << 8 << true << false << 40;
        QTest::newRow("random many") << trichroRandom << 100 << 2 << 8 << false << false << 40;
        QTest::newRow("wagons") << trichroWagons << 16 << 1 << 4 << false << false << 4;
        QTest::newRow("unknown mode") << eTrichroEffect(7) << 8 << 2 << 8 << false << false << -1;
    }

    void frameCounts()
    {
        QFETCH(eTrichroEffect, type);
        QFETCH(int, beams);
        QFETCH(int, size);
        QFETCH(int, number);
        QFETCH(bool, comeBack);
        QFETCH(bool, isContinue);
        QFETCH(int, frames);
        CEffectGenerator gen;
        CTrichroEffect* e = Sequence(type, size, number, comeBack);
        e->isContinue = isContinue;
        e->length = 999;
        BindBeams(gen, e, beams);
        gen.ComputeEffect();
        if (frames < 0) {
            QCOMPARE(e->length, 999);
            QCOMPARE(gen.nbSteps, 0);
        } else {
            QCOMPARE(gen.nbSteps, frames);
            QCOMPARE(e->length, frames * 100);
            QCOMPARE(gen.colorFixtures[beams - 1]->outR.size(), frames);
        }
    }

    void rainbowColoursAndDirection()
    {
        CEffectGenerator gen;
        CTrichroEffect* e = Sequence(trichroRainbow, 2, 8, true);
        e->direction = true;
        BindBeams(gen, e, 8);
        gen.ComputeEffect();
        for (int k = 0; k < 8; k++)
            QCOMPARE(RawAt(gen, k, 0), e->colors[(k / 2) % 8]);
        // The frames then come back: 0 .. 15, 15 .. 0.
        for (int s = 0; s < 32; s++)
            for (int k = 0; k < 8; k++)
                QCOMPARE(RawAt(gen, k, s), RawAt(gen, k, 31 - s));
        // The other direction plays the same frames backwards.
        e->direction = false;
        e->comeBack = false;
        QList<CVXColor> first;
        for (int k = 0; k < 8; k++)
            first.append(RawAt(gen, k, 0));
        gen.ComputeEffect();
        for (int k = 0; k < 8; k++)
            QCOMPARE(RawAt(gen, k, 15), first[k]);
    }

    void waveBand()
    {
        CEffectGenerator gen;
        CTrichroEffect* e = Sequence(trichroWave, 2, 8);
        BindBeams(gen, e, 8);
        const CVXColor back = e->colors[0], band = e->colors[1];
        gen.ComputeEffect();
        // Head 1: the band [-1, 1) shows its beam 0 only.
        QCOMPARE(RawAt(gen, 0, 1), band);
        QCOMPARE(RawAt(gen, 1, 1), back);
        for (int k = 0; k < 8; k++)
            QCOMPARE(RawAt(gen, k, 0), back);
        // Continue: the last frame's band wraps from beam 7 to beam 0.
        e->isContinue = true;
        gen.ComputeEffect();
        QCOMPARE(gen.nbSteps, 8);
        for (int k = 0; k < 8; k++)
            QCOMPARE(RawAt(gen, k, 7), k == 7 || k == 0 ? band : back);
    }

    void halfWaveMirrors()
    {
        CEffectGenerator gen;
        CTrichroEffect* e = Sequence(trichroHalfWave, 2, 8);
        BindBeams(gen, e, 8);
        gen.ComputeEffect();
        // Built 0..3, then 2, 1, 0; every frame symmetric about the middle.
        const int built[] = {0, 1, 2, 3, 2, 1, 0};
        for (int s = 0; s < 7; s++)
            for (int k = 0; k < 8; k++) {
                QCOMPARE(RawAt(gen, k, s), RawAt(gen, k, built[s]));
                QCOMPARE(RawAt(gen, k, s), RawAt(gen, 7 - k, s));
            }
        QCOMPARE(RawAt(gen, 4, 0), e->colors[1]);
        QCOMPARE(RawAt(gen, 5, 0), e->colors[0]);
    }

    void randomFollowsTheSource()
    {
        CEffectGenerator gen;
        CTrichroEffect* e = Sequence(trichroRandom, 2, 3);
        BindBeams(gen, e, 4);
        // Both draws land on beam 2: the second moves on to the free beam 3.
        EffectRandom::UseSequence({DrawFor(2, 4)});
        gen.ComputeEffect();
        for (int s = 0; s < 40; s++) {
            QCOMPARE(RawAt(gen, 2, s), e->colors[1]);
            QCOMPARE(RawAt(gen, 3, s), e->colors[2]);
            QCOMPARE(RawAt(gen, 0, s), e->colors[0]);
        }
        // The largest draw stays on the last beam.
        EffectRandom::UseSequence({EffectRandom::maxValue});
        e->size = 1;
        gen.ComputeEffect();
        QCOMPARE(RawAt(gen, 3, 0), e->colors[1]);

        // More colours than beams: every beam lit, beam 0 twice more.
        EffectRandom::UseSequence({DrawFor(0, 4)});
        e->size = 6;
        e->number = 8;
        gen.ComputeEffect();
        const int expected[] = {6, 2, 3, 4};
        for (int k = 0; k < 4; k++)
            QCOMPARE(RawAt(gen, k, 0), e->colors[expected[k]]);
    }

    void wagonsMirrorInPairs()
    {
        CEffectGenerator gen;
        CTrichroEffect* e = Sequence(trichroWagons, 1, 4);
        BindBeams(gen, e, 16);
        gen.ComputeEffect();
        // L = 2: pairs of halves, colours 1, 2, 3, 1 from pair to pair; the
        // wagon of frame 1 sits at offset 1 and its mirror next to it.
        const int frame0[] = {1, 0, 0, 1, 2, 0, 0, 2, 3, 0, 0, 3, 1, 0, 0, 1};
        const int frame1[] = {0, 1, 1, 0, 0, 2, 2, 0, 0, 3, 3, 0, 0, 1, 1, 0};
        for (int k = 0; k < 16; k++) {
            QCOMPARE(RawAt(gen, k, 0), e->colors[frame0[k]]);
            QCOMPARE(RawAt(gen, k, 1), e->colors[frame1[k]]);
            QCOMPARE(RawAt(gen, k, 3), e->colors[frame0[k]]);
        }
    }

    // A wrapping band longer than the beams is drawn once per beam.
    void hugeWrappingBand()
    {
        CEffectGenerator gen;
        CTrichroEffect* e = Sequence(trichroWave, 1 << 30, 2);
        e->isContinue = true;
        e->fade = true;
        BindBeams(gen, e, 8);
        gen.ComputeEffect();
        QCOMPARE(gen.nbSteps, 2);
    }

    // Values only a file can hold compute without reading outside the
    // palette; a size past the budget yields no step.
    void fileValues()
    {
        struct Case {
            int size, number, colors, frames;
        } cases[] = {{0, 8, 8, -1}, {2, 0, 8, -1}, {2, 8, 3, -1}, {0, 0, 0, -1}, {1 << 30, 8, 8, 0}};
        for (int type = trichroRainbow; type <= trichroWagons; type++) {
            for (Case const& c : cases) {
                CEffectGenerator gen;
                CTrichroEffect* e = Sequence(eTrichroEffect(type), c.size, c.number);
                e->fade = true;
                e->colors = e->colors.mid(0, c.colors);
                BindBeams(gen, e, 8);
                gen.ComputeEffect();
                QCOMPARE(e->size, c.size); // the effect keeps what it holds
                QCOMPARE(e->colors.size(), c.colors);
                // Half waves and wagons never take more frames for a larger size.
                if (c.frames == 0 && type != trichroHalfWave && type != trichroWagons)
                    QCOMPARE(e->length, 0);
                else
                    QVERIFY(e->length > 0);
            }
        }
    }
};

TAVREX_TEST(TestGradient)
TAVREX_TEST(TestTrichro)
#include "tst_sequences.moc"
