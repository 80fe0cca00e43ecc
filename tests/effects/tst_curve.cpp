#include "EffectHelpers.h"
#include "TestRegistry.h"
#include "effects/EffectGenerator.h"
#include <QTest>
#include <algorithm>
#include <cmath>

namespace {
// A curve on `beams` beams of one dimmer fixture, its first profile channel
// added, active and bound to a generator.
struct CurveRig {
    ShowFixture f;
    CFixtureProfile* profile;
    CFixture* fixture;
    CEffectGenerator gen;
    CCurveEffect* curve;

    explicit CurveRig(int beams, bool sixteenBits = false)
    {
        profile = MakeProfile({vxChannelDimmer});
        profile->modes[0]->channels[0]->msb = sixteenBits;
        fixture = Patch(*f.show, profile, 0);
        curve = new CCurveEffect(1000);
        for (int b = 0; b < beams; b++)
            AddBeams(*curve, fixture, 1);
        unsigned char n = 0;
        curve->AddChannel(profile->modes[0]->channels[0], n);
        curve->activeFlags[0] = 1;
        gen.SetEffect(curve);
    }
    curveEffectParam& param(int k = 0) { return curve->params[k]; }
    QVector<int> const& points(int k = 0) { return curve->curveBuffers[k]; }
    int coarse(int b, int i, int k = 0) { return (unsigned char)curve->results[k][b]->coarse.at(i); }
    void compute()
    {
        curve->recomputeAll = true;
        gen.ComputeEffect();
    }
};

int Min(QVector<int> const& v) { return *std::min_element(v.begin(), v.end()); }
int Max(QVector<int> const& v) { return *std::max_element(v.begin(), v.end()); }

// A generator with bare records for the fills: step i of the step buffers
// holds i (coarse) and 255 - i (fine).
struct FillRig {
    CEffectGenerator gen;
    FillRig(int beams, int rows, int cols)
    {
        for (int b = 0; b < beams; b++)
            gen.effectFixtures.append(new CEffectFixture(nullptr, b));
        gen.nbBeams = beams;
        gen.nbRows = rows;
        gen.nbCols = cols;
        gen.AllocateEffectMemory(200);
        for (int i = 0; i < 200; i++) {
            gen.coarse[i] = char(i);
            gen.fine[i] = char(255 - i);
        }
    }
    ~FillRig()
    {
        qDeleteAll(gen.effectFixtures); // no effect bound: the generator keeps them
        gen.effectFixtures.clear();
    }
    // Beam b shows step i + delay of the curve, coarse and fine.
    bool Shows(int b, int delay) const
    {
        CEffectFixture const* rec = gen.effectFixtures[b];
        for (int i = 0; i < 200; i++) {
            const int j = ((i + delay) % 200 + 200) % 200;
            if ((unsigned char)rec->coarse[i] != j || (unsigned char)rec->fine[i] != 255 - j)
                return false;
        }
        return true;
    }
};
}

class TestCurveEffect : public QObject {
    Q_OBJECT
private slots:
    void sineClosesOnItself()
    {
        CurveRig rig(1);
        rig.compute();
        // A 50, O -1: centre 32112; the ratio is stretched until point 199
        // repeats point 0, and kept.
        QVERIFY(qAbs(rig.param().ratio - 5.0251f) < 0.0005f);
        QCOMPARE(rig.points()[0], 32112);
        QCOMPARE(rig.points()[199], 32112);
        QCOMPARE(Min(rig.points()), 0); // about -654, clamped
        QVERIFY(qAbs(Max(rig.points()) - 64878) <= 2);
        QCOMPARE(rig.coarse(0, 0), 32112 >> 8);
        QVERIFY(rig.curve->results[0][0]->fine.isEmpty()); // an 8-bit channel
        QVERIFY(!rig.curve->recomputeAll);

        // The closed ratio is taken as it is the next time.
        const float closed = rig.param().ratio;
        const QVector<int> before = rig.points();
        rig.compute();
        QCOMPARE(rig.param().ratio, closed);
        QCOMPARE(rig.points(), before);
    }

    void squareTriangleAndPulse()
    {
        int points[200];
        CCurveGenerator g;
        g.buffer = points;

        // Ratio 5 is raised to 8: one period of 2 x 100 points.
        float ratio = 5.0f;
        g.Update(1, 255, 0, 127, ratio);
        QCOMPARE(ratio, 8.0f);
        QCOMPARE(points[0], 0);   // base -655
        QCOMPARE(points[99], 0);
        QCOMPARE(points[100], 65535 - 655);
        QCOMPARE(points[199], 65535 - 655);
        // Phase 25 shifts by 50 points.
        g.Update(1, 255, 25, 127, ratio);
        QCOMPARE(points[49], 0);
        QCOMPARE(points[50], 65535 - 655);

        // Same type and ratio as before: no adjustment, the half period
        // stays 160. A change of type resets the last ratio.
        ratio = 5.0f;
        g.lastRatio = 5.0f;
        g.Update(1, 255, 0, 127, ratio);
        QCOMPARE(ratio, 5.0f);
        QCOMPARE(points[159], 0);
        QCOMPARE(points[160], 65535 - 655);
        g.Update(2, 255, 0, 127, ratio);
        QCOMPARE(ratio, 8.0f);

        // Triangle: rises over 100 points, holds one, falls back.
        QCOMPARE(points[0], 0);
        QVERIFY(points[99] > 64000);
        QCOMPARE(points[100], points[99]);
        QVERIFY(points[150] < points[100] && points[150] > points[199]);
        g.Update(2, 0, 0, 127, ratio); // amplitude 0: flat at base -655
        QCOMPARE(Min(QVector<int>(points, points + 200)), 0);
        QCOMPARE(Max(QVector<int>(points, points + 200)), 0);

        // Pulse at ratio 5: 100 points per period, so points 0, 50, 100 and
        // 150 sit at sin(x) or -sin(x); the envelope is 0, 25, 50, 25 there
        // and 0.5 at point 199. Amplitude 100 halves to 50: A 9.
        ratio = 5.0f;
        g.Update(3, 100, 8, 127, ratio);
        QCOMPARE(ratio, 5.0f);
        const double k = 9 * 0.001 * 32767.5 * std::sin(1.6);
        struct { int point; double envelope; } const swell[] = {{0, 0}, {50, -25}, {100, 50}, {150, -25}};
        for (auto const& s : swell)
            QVERIFY2(qAbs(points[s.point] - (32112 + k * s.envelope)) <= 3, qPrintable(QString::number(s.point)));
        QVERIFY(qAbs(points[199] - 32112) <= 9 * 0.001 * 32767.5 * 0.5 + 1);

        // Any other type: every byte is the low byte of the output minimum.
        g.Update(7, 255, 0, 127, ratio);
        QCOMPARE(Max(QVector<int>(points, points + 200)), 0);
    }

    void stepsFineBytesAndCurrentChannel()
    {
        CurveRig rig(1, true);
        rig.curve->precision = 1; // 25 points to the show, still 200 steps here
        QVERIFY(rig.param().fine);
        rig.compute();
        QCOMPARE(rig.gen.nbSteps, 200);
        CEffectFixture const* result = rig.curve->results[0][0];
        QCOMPARE(result->fine.size(), 200);
        for (int i = 0; i < 200; i++) {
            QCOMPARE((unsigned char)result->coarse[i], (unsigned char)(rig.points()[i] >> 8));
            QCOMPARE((unsigned char)result->fine[i], (unsigned char)(rig.points()[i] & 0xff));
        }

        // A second channel, inactive: computed only as the current channel.
        unsigned char n = 1;
        rig.curve->AddChannel(rig.profile->modes[0]->channels[0], n);
        QCOMPARE(rig.curve->results.size(), 2); // records follow the new channel
        QCOMPARE(rig.curve->results[1].size(), 1);
        rig.curve->params[1].offset = 255;
        rig.gen.ComputeEffect(); // recompute-all clear: channel 0 only
        QVERIFY(rig.curve->results[1][0]->coarse.isEmpty());
        rig.curve->curChannel = 1;
        rig.gen.ComputeEffect();
        QCOMPARE(rig.coarse(0, 0, 1), 255); // O 50: centre 65535
    }

    void spreadAndPhasing_data()
    {
        QTest::addColumn<int>("beams");
        QTest::addColumn<int>("phi");
        QTest::addColumn<int>("spread");
        QTest::addColumn<QList<int>>("delays");  // steps each beam follows later
        QTest::addColumn<QList<int>>("offsets"); // levels each beam is moved by
        QTest::newRow("alike") << 3 << 0 << 0 << QList<int>{0, 0, 0} << QList<int>{0, 0, 0};
        QTest::newRow("four spread") << 4 << 0 << 90 << QList<int>{0, 0, 0, 0} << QList<int>{-45, -15, 15, 45};
        QTest::newRow("three spread") << 3 << 0 << 90 << QList<int>{0, 0, 0} << QList<int>{-45, 0, 45};
        QTest::newRow("one beam spread") << 1 << 0 << 90 << QList<int>{0} << QList<int>{0};
        QTest::newRow("phi 25") << 4 << 25 << 0 << QList<int>{0, 50, 100, 150} << QList<int>{0, 0, 0, 0};
        QTest::newRow("phi 25 spread") << 2 << 25 << 100 << QList<int>{0, 50} << QList<int>{-50, 50};
        QTest::newRow("phi 100") << 3 << 100 << 0 << QList<int>{0, 0, 0} << QList<int>{0, 0, 0};
        QTest::newRow("stored phi 150") << 3 << 150 << 0 << QList<int>{0, 0, 0} << QList<int>{0, 0, 0};
        QTest::newRow("stored phi -20") << 3 << -20 << 0 << QList<int>{0, 0, 0} << QList<int>{0, 0, 0};
    }
    void spreadAndPhasing()
    {
        QFETCH(int, beams);
        QFETCH(int, phi);
        QFETCH(int, spread);
        QFETCH(QList<int>, delays);
        QFETCH(QList<int>, offsets);
        CurveRig rig(beams, true);
        rig.param().amplitude = 200; // stays clear of both ends
        rig.param().phi = phi;
        rig.param().offset2 = spread;
        rig.compute();
        for (int b = 0; b < beams; b++) {
            CEffectFixture const* result = rig.curve->results[0][b];
            for (int i = 0; i < 200; i++) {
                const int c = rig.points()[(i - delays[b] + 200) % 200];
                QCOMPARE((unsigned char)result->coarse[i], (unsigned char)qBound(0, (c >> 8) + offsets[b], 255));
                QCOMPARE((unsigned char)result->fine[i], (unsigned char)(c & 0xff)); // never spread
            }
        }
    }

    void spreadClamps()
    {
        // Flat at 32767 (O 0, coarse 127); 255 over four beams: d 85, from -128.
        CurveRig rig(4);
        rig.param().amplitude = 0;
        rig.param().offset = 128;
        rig.param().offset2 = 255;
        rig.compute();
        const int expected[] = {0, 84, 169, 254};
        for (int b = 0; b < 4; b++)
            QCOMPARE(rig.coarse(b, 17), expected[b]);
    }

    void matrixDirections_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("phi");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<QList<int>>("delays"); // per record, row-major: step shown ahead
        // Two rows of three: shift max(2, 3) x phi / 100.
        QTest::newRow("left") << 1 << 34 << 2 << 3 << QList<int>{0, 1, 2, 0, 1, 2};
        QTest::newRow("left-up") << 2 << 34 << 2 << 3 << QList<int>{0, 1, 2, 1, 2, 3};
        QTest::newRow("up") << 3 << 34 << 2 << 3 << QList<int>{0, 0, 0, 1, 1, 1};
        QTest::newRow("right-up") << 4 << 34 << 2 << 3 << QList<int>{0, 199, 198, 1, 0, 199};
        QTest::newRow("right") << 5 << 34 << 2 << 3 << QList<int>{2, 1, 0, 2, 1, 0};
        QTest::newRow("right-down") << 6 << 34 << 2 << 3 << QList<int>{3, 2, 1, 2, 1, 0};
        QTest::newRow("down") << 7 << 34 << 2 << 3 << QList<int>{1, 1, 1, 0, 0, 0};
        QTest::newRow("left-down") << 8 << 67 << 2 << 3 << QList<int>{0, 2, 4, 198, 0, 2};
        // Centre: a phase of 3 percent over the beams in index order.
        QTest::newRow("centre") << 0 << 100 << 2 << 3 << QList<int>{0, 194, 188, 182, 176, 170};
        QTest::newRow("centre phi 0") << 0 << 0 << 2 << 3 << QList<int>{0, 0, 0, 0, 0, 0};
        QTest::newRow("stored direction") << 42 << 100 << 2 << 3 << QList<int>{0, 194, 188, 182, 176, 170};
        QTest::newRow("stored phi 150") << 1 << 150 << 2 << 3 << QList<int>{0, 3, 6, 0, 3, 6};
        // Rows stored apart from the beams: only the records there are.
        QTest::newRow("rows past the records") << 7 << 100 << 5 << 3 << QList<int>{20, 20, 20, 15, 15, 15};
        QList<int> up;
        for (int r = 0; r < 10; r++)
            for (int c = 0; c < 20; c++)
                up << 2 * r;
        QTest::newRow("up 20 x 10") << 3 << 10 << 10 << 20 << up;
    }
    void matrixDirections()
    {
        QFETCH(int, direction);
        QFETCH(int, phi);
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(QList<int>, delays);
        FillRig rig(delays.size(), rows, cols);
        rig.gen.FillCurveMatrixBuffers(phi, direction, true);
        for (int b = 0; b < delays.size(); b++)
            QVERIFY2(rig.Shows(b, delays[b]), qPrintable(QString("beam %1").arg(b)));
    }

    void matrixEffectComputes()
    {
        ShowFixture f;
        CMatrix* m = MakeMatrix(f, 3, 2, true);
        CFixtureProfile* profile = MakeProfile({vxChannelDimmer});
        f.show->profiles.append(profile);
        auto* curve = new CCurveEffect(1000);
        curve->matrix = m; // the effect owns a temporary matrix
        for (int b = 0; b < 6; b++)
            AddBeams(*curve, nullptr, 1);
        unsigned char n = 0;
        curve->AddChannel(profile->modes[0]->channels[0], n);
        curve->activeFlags[0] = 1;
        curve->params[0].direction = fullDirRight;
        curve->params[0].phi = 34; // one step per column
        CEffectGenerator gen;
        gen.SetEffect(curve);
        QVERIFY(curve->isMatrix);
        gen.ComputeEffect();
        auto coarse = [&](int b, int i) { return (unsigned char)curve->results[0][b]->coarse.at(i); };
        for (int i = 0; i < 200; i++) {
            QCOMPARE(coarse(2, i), (unsigned char)(curve->curveBuffers[0][i] >> 8));
            QCOMPARE(coarse(0, i), coarse(2, (i + 2) % 200));
            QCOMPARE(coarse(3, i), coarse(0, i));
        }
    }

    void addAndRemoveChannels()
    {
        CFixtureProfile* profile = MakeProfile({vxChannelDimmer, vxChannelDimmer});
        std::unique_ptr<CFixtureProfile> owner(profile);
        CVXChannel* first = profile->modes[0]->channels[0];
        CVXChannel* second = profile->modes[0]->channels[1];
        second->msb = true;
        CCurveEffect curve(1000);
        unsigned char n = 0;
        curve.AddChannel(first, n);
        curve.AddChannel(second, n);
        QCOMPARE(n, (unsigned char)2);
        QCOMPARE(curve.channelNumbers, (QList<unsigned char>{0, 1}));
        QCOMPARE(curve.activeFlags, (QList<unsigned char>{0, 0}));
        QCOMPARE(curve.curveBuffers[1], QVector<int>(200, 0));
        QVERIFY(!curve.params[0].fine && curve.params[1].fine);

        n = 0; // number 0 again: only rebinds
        curve.AddChannel(second, n);
        QCOMPARE(n, (unsigned char)1);
        QCOMPARE(curve.channels, (QList<CVXChannel*>{second, second}));
        QCOMPARE(curve.params.size(), 2);

        curve.RemoveChannel(2); // outside: nothing
        curve.RemoveChannel(-1);
        QCOMPARE(curve.channelTypes.size(), 2);
        curve.RemoveChannel(0);
        for (int size : {curve.params.size(), curve.activeFlags.size(), curve.curveBuffers.size(),
                         curve.channelTypes.size(), curve.channelNumbers.size(), curve.channels.size()})
            QCOMPARE(size, 1);
        QCOMPARE(curve.channelNumbers[0], (unsigned char)1);
    }

    void updateFollowsProfiles()
    {
        std::unique_ptr<CFixtureProfile> colour(
            MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue, vxChannelDimmer, vxChannelDimmer}));
        std::unique_ptr<CFixtureProfile> head(MakeProfile({vxChannelDimmer, vxChannelPan, vxChannelTilt}));
        QVERIFY(colour->hasColor && head->hasPanTilt);
        CVXMode const* c = colour->modes[0];
        CVXMode const* h = head->modes[0];
        CCurveEffect curve(1000);
        curve.Update(nullptr, false);
        QVERIFY(curve.channelTypes.isEmpty());

        // Colour groups first, then the mode's channels, the groups only
        // rebound.
        curve.Update(colour.get(), false);
        QCOMPARE(curve.channelTypes, (QList<int>{vxChannelRed, vxChannelGreen, vxChannelBlue, vxChannelDimmer,
                                                  vxChannelDimmer}));
        QCOMPARE(curve.channelNumbers, (QList<unsigned char>{0, 0, 0, 0, 1}));
        QCOMPARE(curve.channels[4], c->channels[4]);

        // Nothing active: the list becomes the next profile's.
        curve.Update(head.get(), true);
        QCOMPARE(curve.channelTypes, (QList<int>{vxChannelPan, vxChannelTilt, vxChannelDimmer}));
        QCOMPARE(curve.channels, (QList<CVXChannel*>{h->channels[1], h->channels[2], h->channels[0]}));

        // Kept: the inactive tilt goes; the dimmer follows the colour
        // profile's first dimmer; the pan finds no pan there and, active,
        // keeps its channel.
        curve.activeFlags[0] = 1;
        curve.activeFlags[2] = 1;
        curve.Update(colour.get(), true);
        QCOMPARE(curve.channelTypes, (QList<int>{vxChannelPan, vxChannelDimmer}));
        QCOMPARE(curve.channels, (QList<CVXChannel*>{h->channels[1], c->channels[3]}));

        // Not kept: the active ones stay, the profile's channels are added.
        curve.Update(colour.get(), false);
        QCOMPARE(curve.channelTypes, (QList<int>{vxChannelPan, vxChannelDimmer, vxChannelRed, vxChannelGreen,
                                                  vxChannelBlue, vxChannelDimmer}));
        QCOMPARE(curve.channels[1], c->channels[3]);
        QCOMPARE(curve.channels[5], c->channels[4]);

        // A second dimmer meets the head's only one: ordinal 0, not 1, so
        // not rebound. A kind only a file can hold is never rebound.
        curve.ReleaseData();
        unsigned char n = 1;
        curve.AddChannel(c->channels[4], n);
        CVXChannel odd;
        odd.type = 99;
        n = 0;
        curve.AddChannel(&odd, n);
        curve.activeFlags = {1, 1};
        curve.Update(head.get(), true);
        QCOMPARE(curve.channels, (QList<CVXChannel*>{c->channels[4], &odd}));
    }

    void storedValuesStayBounded()
    {
        // Values only a file can hold: every computation ends, nothing is
        // read outside the curve.
        CurveRig rig(3);
        struct { int type; float ratio; int phi; int phase; int direction; } const stored[] = {
            {0, 0.0f, 150, 0, 0},          {0, 300.0f, -5, 0, 0},   {0, 900.0f, 0, 0, 0},
            {0, -4.0f, 0, -70, 0},         {1, 0.0f, 150, 0, 0},    {1, 300.0f, 0, 1000000, 0},
            {1, 900.0f, 0, -1, 0},         {2, 0.0f, 0, 2000000000, 0}, {2, 900.0f, 0, -2000000000, 0},
            {3, 900.0f, 0, 0, 0},          {3, 0.0f, 150, 0, 42},   {9, 900.0f, 150, 0, -3},
        };
        unsigned char n = 1;
        for (int k = 1; k < int(sizeof stored / sizeof stored[0]); k++)
            rig.curve->AddChannel(rig.profile->modes[0]->channels[0], n);
        for (int k = 0; k < rig.curve->params.size(); k++) {
            curveEffectParam& p = rig.param(k);
            p.type = stored[k].type;
            p.ratio = stored[k].ratio;
            p.phi = stored[k].phi;
            p.phase = stored[k].phase;
            p.direction = stored[k].direction;
            rig.curve->activeFlags[k] = 1;
        }
        rig.compute();
        for (int k = 0; k < rig.curve->params.size(); k++) {
            const float ratio = rig.param(k).ratio;
            if (stored[k].type <= 3)
                QVERIFY2(ratio >= 1.0f && ratio <= 135.0f, qPrintable(QString("channel %1: %2").arg(k).arg(ratio)));
            QCOMPARE(rig.curve->results[k][2]->coarse.size(), 200);
        }
        // A phi of 150 is the whole curve: all beams alike.
        QCOMPARE(rig.curve->results[0][0]->coarse, rig.curve->results[0][2]->coarse);
        QCOMPARE(Max(rig.points(11)), 0);
    }
};

TAVREX_TEST(TestCurveEffect)
#include "tst_curve.moc"
