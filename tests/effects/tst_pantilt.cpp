/*
 * Tests the pan/tilt figures and the steps made from them. A CPanTiltEffect holds control points
 * (ctrlX, ctrlY) and the closed figure computed from them (pointX, pointY), on a square from 0 to
 * 65535. The first test class drives CPanTiltGenerator directly and checks how binding builds
 * default controls, computes the figure and edits controls. The second goes through
 * CEffectGenerator, which turns the stored figure into coarse and fine bytes, first for the whole
 * effect and then per beam with fan and phase. Computing steps uses the figure as held, so
 * controls changed after binding need UpdateShape first.
 */
#include "TestRegistry.h"
#include "effects/EffectGenerator.h"
#include "effects/EffectRandom.h"
#include "effects/PanTiltEffect.h"
#include <QTest>
#include <climits>
#include <cmath>

using Points = QVector<QPoint>;
Q_DECLARE_METATYPE(Points)

namespace QTest {
// Lets a failed QCOMPARE print the points. Qt Test frees the returned text itself with delete[],
// hence the qstrdup copy instead of a pointer into the local byte array.
template <>
char* toString(Points const& pts)
{
    QByteArray text;
    for (QPoint const& p : pts)
        text += QByteArray::number(p.x()) + "," + QByteArray::number(p.y()) + " ";
    return qstrdup(text.constData());
}
}

namespace {
// The middle of 0..65535. Integer coordinates cut it to 32767, so distances measured from here are
// slightly off and need a tolerance.
const double centre = 32767.5;

// Goes by the length of ctrlX and not by nbCtrlPoints, so it shows what is held even where the
// count disagrees. ctrlY must be at least as long.
Points Controls(CPanTiltEffect const& e)
{
    Points pts;
    for (int i = 0; i < e.ctrlX.size(); i++)
        pts.append(QPoint(e.ctrlX[i], e.ctrlY[i]));
    return pts;
}

Points Figure(CPanTiltEffect const& e)
{
    Points pts;
    for (int i = 0; i < e.pointX.size(); i++)
        pts.append(QPoint(e.pointX[i], e.pointY[i]));
    return pts;
}

// A bound effect with its default figure.
struct Bound {
    // Declared before the generator, which keeps a pointer to it, so that it is destroyed after
    // it. A copy of the struct would still point at the effect of the original.
    CPanTiltEffect effect;
    CPanTiltGenerator gen;
    Bound(int shape, int controls, int pointsPerCtrl = 2)
    {
        // The fields are set first because SetEffect builds the figure from them.
        effect.shape = shape;
        effect.nbCtrlPoints = controls;
        effect.nbPointsPerCtrl = pointsPerCtrl;
        gen.SetEffect(&effect);
    }
};

// The generator with an effect on `beams` beams, computed.
CPanTiltEffect* Compute(CEffectGenerator& gen, CPanTiltEffect* e, int beams)
{
    // The three lists run in parallel, one entry per beam, and are filled before SetEffect. The
    // fixture pointers can be null, as the tests read only the generator's own records.
    for (int b = 0; b < beams; b++) {
        e->beamIndexes.append(b);
        e->beamFixtures.append(nullptr);
        e->beamFlags.append(true);
    }
    gen.SetEffect(e);
    gen.ComputeEffect();
    return e;
}

// Joins the two bytes of a step, for example 0xAA and 0xA9 to 43689. Plain char may be signed, so
// without the casts a byte from 0x80 up would turn negative and spoil the sum.
int Word(QByteArray const& coarse, QByteArray const& fine, int step)
{
    return ((unsigned char)coarse[step] << 8) | (unsigned char)fine[step];
}

// Compares each axis by itself; the default of 1 allows for coordinates cut to integers.
bool Near(QPoint a, QPoint b, int tolerance = 1)
{
    return qAbs(a.x() - b.x()) <= tolerance && qAbs(a.y() - b.y()) <= tolerance;
}
}

class TestPanTiltFigures : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { EffectRandom::UseDefault(); }

    // Binding builds the default figure once; later bindings only recompute.
    void defaultEffect()
    {
        CPanTiltEffect e;
        CPanTiltGenerator gen;
        gen.SetEffect(&e);
        // The ring's radius is 21845, a third of 65535: 32767.5 + 21845 is cut to 54612 and
        // 32767.5 - 21845 to 10922. The points start at the highest pan and turn towards the
        // higher tilt.
        QCOMPARE(Controls(e), Points({{54612, 32767}, {32767, 54612}, {10922, 32767}, {32767, 10922}}));
        // Each control is followed by the middle of the way to the next, the last one leading back
        // to the first. Half of 21845 is cut to 10922 before it is added or subtracted, so the
        // first middle is 54612 - 10922 = 43690 but 32767 + 10922 = 43689.
        QCOMPARE(Figure(e), Points({{54612, 32767},
                                    {43690, 43689},
                                    {32767, 54612},
                                    {21845, 43690},
                                    {10922, 32767},
                                    {21844, 21845},
                                    {32767, 10922},
                                    {43689, 21844}}));
        QCOMPARE(e.nbPoints, 8);

        // A changed control must survive the next binding. With one point per control the figure
        // is just the controls themselves.
        e.ctrlX[0] = 0;
        e.nbPointsPerCtrl = 1;
        gen.SetEffect(&e);
        QCOMPARE(e.ctrlX[0], 0);
        QCOMPARE(Figure(e), Points({{0, 32767}, {32767, 54612}, {10922, 32767}, {32767, 10922}}));

        // With no effect bound, InitShape must do nothing and AddCtrlPoint reports -1.
        gen.SetEffect(nullptr);
        QVERIFY(!gen.effect);
        gen.InitShape();
        QCOMPARE(gen.AddCtrlPoint(1, 1), -1);
    }

    // Control points of the default figures, as indexes into the ring of the
    // same count (-1: the centre); Cross and Flower double the count and
    // Vortex quadruples it.
    void defaultFigures_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("count");
        QTest::addColumn<QVector<int>>("ring");
        QTest::newRow("lines 3") << int(shapeLines) << 3 << QVector<int>{0, 1, 2};
        QTest::newRow("circle 4") << int(shapeCircle) << 4 << QVector<int>{0, 1, 2, 3};
        QTest::newRow("star 5") << int(shapeStar) << 5 << QVector<int>{0, 2, 4, 1, 3};
        // A regular star skips a fixed number of ring points, 2 for five points and 3 for eight.
        // With four or six points, the only fixed steps that reach them all run along the edge, so
        // these two counts use orders of their own.
        QTest::newRow("star 4") << int(shapeStar) << 4 << QVector<int>{0, 1, 3, 2};
        QTest::newRow("star 6") << int(shapeStar) << 6 << QVector<int>{0, 1, 4, 5, 2, 3};
        QTest::newRow("star 8") << int(shapeStar) << 8 << QVector<int>{0, 3, 6, 1, 4, 7, 2, 5};
        QTest::newRow("cross 3") << int(shapeCross) << 3 << QVector<int>{0, -1, 1, -1, 2, -1};
        QTest::newRow("flower 2") << int(shapeFlower) << 2 << QVector<int>{0, -1, 1, -1};
    }
    void defaultFigures()
    {
        QFETCH(int, shape);
        QFETCH(int, count);
        QFETCH(QVector<int>, ring);
        // Lines keeps the ring in its plain order, so it serves as the reference that the indexes
        // point into.
        Bound lines(shapeLines, count);
        Bound fig(shape, count);
        QCOMPARE(fig.effect.shape, shape);
        QCOMPARE(fig.effect.nbCtrlPoints, ring.size());
        // Bound asks for two points per control by default, so the figure is twice as long as the
        // list of controls, which Cross and Flower have already doubled.
        QCOMPARE(fig.effect.nbPoints, ring.size() * 2);
        QCOMPARE(fig.effect.pointX.size(), ring.size() * 2);
        Points ctrl = Controls(fig.effect);
        for (int k = 0; k < ring.size(); k++) {
            const QPoint expected = ring[k] < 0 ? QPoint(32767, 32767) : Controls(lines.effect)[ring[k]];
            QVERIFY2(Near(ctrl[k], expected), qPrintable(QString("control %1").arg(k)));
        }
        // At two points per control, index 2 is control 1, the first pass through the centre.
        if (shape == shapeCross) // straight through the centre between the spokes
            QCOMPARE(Figure(fig.effect)[2], QPoint(32767, 32767));
    }

    void vortexAndRefusedInits()
    {
        Bound vortex(shapeVortex, 3);
        QCOMPARE(vortex.effect.nbCtrlPoints, 12);
        QCOMPARE(vortex.effect.nbPoints, 24);
        Points ctrl = Controls(vortex.effect);
        // Each of the three arms has four controls. The last repeats the first, closing the arm,
        // and the second lies at half the ring's radius, 21845 / 2.
        for (int k = 0; k < 3; k++) {
            QCOMPARE(ctrl[4 * k + 3], ctrl[4 * k]);
            const QPointF inner = QPointF(ctrl[4 * k + 1]) - QPointF(centre, centre);
            QVERIFY(qAbs(std::hypot(inner.x(), inner.y()) - 10922) < 2);
        }

        // Fewer than two control points, or a stored count whose figure no
        // computation could hold: the effect is left as it is.
        for (int count : {1, 0, -5, INT_MAX / 2}) {
            CPanTiltEffect e;
            e.shape = shapeVortex;
            e.nbCtrlPoints = count;
            CPanTiltGenerator gen;
            gen.SetEffect(&e);
            QVERIFY(e.ctrlX.isEmpty() && e.pointX.isEmpty());
            QCOMPARE(e.nbCtrlPoints, count);
        }
    }

    void randomFigure()
    {
        // The draws map evenly onto 10922..54612: 0 gives the low end, maxValue the high end and 1
        // << 30 the middle, 32767. 12345678 is about 1.15 percent of 1 << 30 and so gives 251 of
        // 21845. Three points need six draws, so the four values start over and the third point
        // equals the first.
        EffectRandom::UseSequence({0, EffectRandom::maxValue, 1 << 30, 12345678});
        Bound fig(shapeRandom, 3);
        // Each coordinate in 32767 - R .. 32767 + R, x drawn before y.
        QCOMPARE(Controls(fig.effect), Points({{10922, 54612}, {32767, 10922 + 251}, {10922, 54612}}));
        // The seed starts the sequence over.
        fig.gen.InitRandom();
        // Six draws leave the sequence at its third value. Without a restart the first control
        // would now be (32767, 11173).
        QCOMPARE(Controls(fig.effect)[0], QPoint(10922, 54612));
        QCOMPARE(fig.effect.shape, int(shapeRandom));
    }

    // Arcs through the ring: every point on the circle, running round in
    // even steps, with no half mirrored back.
    void circleArcs()
    {
        for (int count : {4, 6}) {
            Bound fig(shapeCircle, count, 3);
            Points pts = Figure(fig.effect);
            QCOMPARE(pts.size(), count * 3);
            double previous = 0.0;
            // Runs one past the end, so that the step from the last point back to the first is
            // checked too.
            for (int i = 0; i <= pts.size(); i++) {
                const QPoint p = pts[i % pts.size()];
                QVERIFY2(qAbs(std::hypot(p.x() - centre, p.y() - centre) - 21845) < 10,
                         qPrintable(QString("point %1").arg(i)));
                const double angle = std::atan2(p.y() - centre, p.x() - centre);
                if (i > 0) {
                    // The angle jumps from pi to -pi once per turn; remainder folds the difference
                    // back into that range. With 12 points each step should be 2 * pi / 12, about
                    // 0.52.
                    const double step = std::remainder(angle - previous, 2 * M_PI);
                    QVERIFY(qAbs(step - 2 * M_PI / pts.size()) < 0.05);
                }
                previous = angle;
            }
        }
    }

    // Two control points: the circle on them as diameter from the first for
    // the smooth shapes, straight back and forth for Lines.
    void twoControls_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<Points>("figure");
        // The circle's centre is (32767, 32767) and its diameter 43690. The four points are the
        // two controls and the quarter points between them, which again differ by one from cutting
        // to integers.
        const Points circle{{54612, 32767}, {32767, 54612}, {10922, 32767}, {32766, 10922}};
        QTest::newRow("circle") << int(shapeCircle) << circle;
        QTest::newRow("flower") << int(shapeFlower) << circle;
        QTest::newRow("vortex") << int(shapeVortex) << circle;
        QTest::newRow("lines") << int(shapeLines)
                               << Points{{54612, 32767}, {32767, 32767}, {10922, 32767}, {32767, 32767}};
    }
    void twoControls()
    {
        QFETCH(int, shape);
        QFETCH(Points, figure);
        CPanTiltEffect e;
        e.shape = shape;
        // Controls present before binding stop the default figure from being built. Flower and
        // Vortex therefore do not multiply them, and the figure has 2 * 2 = 4 points although
        // nbCtrlPoints was not set to match.
        e.ctrlX = {54612, 10922};
        e.ctrlY = {32767, 32767};
        CPanTiltGenerator gen;
        gen.SetEffect(&e);
        QCOMPARE(Figure(e), figure);
    }

    // A bend that changes sides between two controls: a half arc to the
    // middle of the segment, mirrored through it; the point left open takes
    // its neighbours' mean.
    void turningBend()
    {
        // Odd and even counts split a segment differently around its middle. All are checked for
        // points never filled in, which would still be (0, 0); exact places are checked for 4
        // only.
        for (int p : {1, 2, 4, 5}) {
            CPanTiltEffect e;
            e.shape = shapeCircle;
            e.nbPointsPerCtrl = p;
            // The path turns one way at (20000, 20000) and the other way at (40000, 40000), which
            // makes segment 1 the one whose bend changes sides.
            e.ctrlX = {10000, 20000, 40000, 50000, 30000};
            e.ctrlY = {30000, 20000, 40000, 30000, 50000};
            CPanTiltGenerator gen;
            gen.SetEffect(&e);
            Points pts = Figure(e);
            QCOMPARE(pts.size(), 5 * p);
            for (QPoint const& q : pts)
                QVERIFY(q != QPoint(0, 0));
            if (p != 4)
                continue;
            // Segment 1 runs from (20000, 20000) to (40000, 40000).
            QCOMPARE(pts[4], QPoint(19999, 20000));
            QVERIFY(pts[5].y() < pts[5].x() - 1000); // bent below the chord
            // Points mirrored through the middle (30000, 30000) add up to twice that middle.
            QCOMPARE(pts[5] + pts[7], QPoint(60000, 60000));
            QCOMPARE(pts[6], QPoint(30000, 30000));
        }
    }

    void circleFits()
    {
        CPanTiltGenerator gen;
        VXPoint o{-1, -1};
        // Coinciding points and points on one line have no circle: the radius is 0 and the output
        // point keeps its old value, so callers must test the result before using it.
        QCOMPARE(gen.AnalyseTrigoPoints({0, 0}, {0, 0}, {5, 9}, o), 0.0);
        QCOMPARE(gen.AnalyseTrigoPoints({0, 0}, {10, 10}, {30, 30}, o), 0.0);
        QCOMPARE(o.x, qint64(-1));
        // ab is horizontal: only (bc, ac) intersect.
        QVERIFY(qAbs(gen.AnalyseTrigoPoints({0, 0}, {100, 0}, {0, 100}, o) - std::sqrt(5000.0)) < 1e-9);
        QCOMPARE(o.x, qint64(50));
        QCOMPARE(o.y, qint64(50));
        // The sign gives the sense of turning: the same three points in the opposite order give a
        // negative radius.
        QVERIFY(gen.AnalyseTrigoPoints({0, 0}, {0, 100}, {100, 0}, o) < 0);

        QVERIFY(!gen.AnalyseTrigoRay({0, 0}, {100, 0}, 0.0, o));
        QVERIFY(!gen.AnalyseTrigoRay({0, 0}, {100, 0}, 50.0, o)); // chord = diameter
        // The centre lies above the middle of the chord at sqrt(100^2 - 50^2) = 86.6, cut to 86. A
        // chord as long as the diameter is refused, so 50 fails above.
        QVERIFY(gen.AnalyseTrigoRay({0, 0}, {100, 0}, 100.0, o));
        QCOMPARE(o.x, qint64(50));
        QCOMPARE(o.y, qint64(86));
        QVERIFY(gen.AnalyseTrigoRay({0, 0}, {100, 0}, -100.0, o));
        QCOMPARE(o.y, qint64(-86));
        // Positive radius: the centre lies to the left of s -> e.
        for (double r : {100.0, -100.0}) {
            QVERIFY(gen.AnalyseTrigoRay({0, 0}, {100, 60}, r, o));
            QVERIFY(qAbs(std::hypot(double(o.x), double(o.y)) - 100) < 2);
            QVERIFY(qAbs(std::hypot(o.x - 100.0, o.y - 60.0) - 100) < 2);
            // The cross product of the chord with the vector to the centre is positive when the
            // centre is on the left. The distances above allow 2 because the centre is an integer
            // point.
            QCOMPARE(100.0 * o.y - 60.0 * o.x > 0, r > 0);
        }
    }

    void editControlPoints()
    {
        Bound fig(shapeLines, 4);
        // The new point goes in right after the nearest control, (10922, 32767), and the returned
        // value is its index.
        QCOMPARE(fig.gen.AddCtrlPoint(11000, 33000), 3); // nearest control 2
        QCOMPARE(fig.effect.nbCtrlPoints, 5);
        QCOMPARE(fig.effect.nbPoints, 10);
        // Editing only resizes the figure and fills it with zeros; its points are computed in a
        // separate step.
        QCOMPARE(fig.effect.pointX, QVector<int>(10, 0));
        QCOMPARE(Controls(fig.effect)[3], QPoint(11000, 33000));

        QCOMPARE(fig.gen.RemoveCtrlPoint(5), -1);
        QCOMPARE(fig.gen.RemoveCtrlPoint(-1), -1);
        QCOMPARE(fig.effect.nbCtrlPoints, 5);
        QCOMPARE(fig.gen.RemoveCtrlPoint(0), 0);
        QCOMPARE(fig.effect.nbCtrlPoints, 4);
        QCOMPARE(fig.effect.pointY.size(), 8);
        // Removing control 0 moves the later ones down, so the point added at 3 is now at 2.
        QCOMPARE(Controls(fig.effect)[2], QPoint(11000, 33000));

        // Same distance in units of 512: the first wins.
        CPanTiltEffect e;
        // The new point at 1024 is equally far from 0 and 2048. Being put after the first of them
        // gives it index 1.
        e.ctrlX = {0, 2048};
        e.ctrlY = {0, 0};
        CPanTiltGenerator gen;
        gen.SetEffect(&e);
        QCOMPARE(gen.AddCtrlPoint(1024, 100), 1);
        QCOMPARE(e.ctrlX, QVector<int>({0, 1024, 2048}));

        CPanTiltEffect empty;
        // Set directly because SetEffect would give the empty effect its default figure, and the
        // first point could not be added to an empty list.
        gen.effect = &empty;
        QCOMPARE(gen.AddCtrlPoint(5, 6), 0);
        QCOMPARE(Controls(empty), Points({{5, 6}}));
    }
};

class TestPanTiltSteps : public QObject {
    Q_OBJECT
private slots:
    // Each figure point one step, split into coarse and fine bytes per beam.
    void shapeSteps()
    {
        CEffectGenerator gen;
        CPanTiltEffect* e = Compute(gen, new CPanTiltEffect, 2);
        QCOMPARE(gen.nbSteps, 8);
        for (CPanTiltEffectFixture* rec : gen.panTiltFixtures)
            for (int i = 0; i < 8; i++) {
                QCOMPARE(Word(rec->pan, rec->panFine, i), e->pointX[i]);
                QCOMPARE(Word(rec->tilt, rec->tiltFine, i), e->pointY[i]);
            }
        QCOMPARE((unsigned char)gen.panTiltFixtures[1]->pan[1], (unsigned char)0xAA);
        QCOMPARE((unsigned char)gen.panTiltFixtures[1]->tiltFine[1], (unsigned char)0xA9);

        // Reverse from start 0, and forward from a start.
        e->reverse = true;
        // Computing again reuses the binding and overwrites the earlier steps.
        gen.ComputeEffect();
        const Points figure = Figure(*e);
        QVector<int> visited;
        for (int i = 0; i < 8; i++)
            visited.append(figure.indexOf(QPoint(Word(gen.pan, gen.panFine, i), Word(gen.tilt, gen.tiltFine, i))));
        QCOMPARE(visited, QVector<int>({0, 7, 6, 5, 4, 3, 2, 1}));
        e->reverse = false;
        e->start = 6;
        gen.ComputeEffect();
        QCOMPARE(Word(gen.pan, gen.panFine, 0), e->pointX[6]);
        // Steps wrap round at the end of the figure: (6 + 3) % 8 = 1.
        QCOMPARE(Word(gen.pan, gen.panFine, 3), e->pointX[1]);
    }

    void offsets_data()
    {
        QTest::addColumn<int>("beams");
        QTest::addColumn<int>("offsetX");
        QTest::addColumn<int>("offsetY");
        QTest::addColumn<QVector<int>>("panShift");
        QTest::addColumn<QVector<int>>("tiltShift");
        // Beam b of n moves by offset * (2b - (n - 1)) / 2, which spreads the fan evenly about the
        // middle: for 4 beams and 10 that is -15, -5, 5 and 15. An offset below zero spreads
        // nothing.
        QTest::newRow("4 beams, pan 10") << 4 << 10 << 0 << QVector<int>{-15, -5, 5, 15} << QVector<int>{0, 0, 0, 0};
        QTest::newRow("2 beams, 64") << 2 << 64 << 64 << QVector<int>{-32, 32} << QVector<int>{-32, 32};
        QTest::newRow("3 beams, tilt 7") << 3 << 0 << 7 << QVector<int>{0, 0, 0} << QVector<int>{-7, 0, 7};
        QTest::newRow("negative only") << 2 << -9 << -1 << QVector<int>{0, 0} << QVector<int>{0, 0};
    }
    void offsets()
    {
        QFETCH(int, beams);
        QFETCH(int, offsetX);
        QFETCH(int, offsetY);
        QFETCH(QVector<int>, panShift);
        QFETCH(QVector<int>, tiltShift);
        CEffectGenerator gen;
        auto* e = new CPanTiltEffect;
        e->offsetX = offsetX;
        e->offsetY = offsetY;
        Compute(gen, e, beams);
        for (int b = 0; b < beams; b++) {
            CPanTiltEffectFixture* rec = gen.panTiltFixtures[b];
            // The fan moves whole coarse steps only, so the fine bytes must match the unshifted
            // ones.
            QCOMPARE(rec->panFine, gen.panFine);
            QCOMPARE(rec->tiltFine, gen.tiltFine);
            for (int i = 0; i < gen.nbSteps; i++) {
                // Exact differences hold because no value is clamped here: the figure's coarse
                // bytes run from 42 to 213, and the largest shift of 32 keeps them within 10..245.
                QCOMPARE((unsigned char)rec->pan[i] - (unsigned char)gen.pan[i], panShift[b]);
                QCOMPARE((unsigned char)rec->tilt[i] - (unsigned char)gen.tilt[i], tiltShift[b]);
            }
        }
    }

    void fanClampsAndPhase()
    {
        // A figure at the square's edges fans out no further than 0..255.
        CEffectGenerator gen;
        auto* e = new CPanTiltEffect;
        e->ctrlX = {0, 65535};
        e->ctrlY = {65535, 0};
        e->nbPointsPerCtrl = 1;
        e->offsetX = e->offsetY = 64;
        Compute(gen, e, 2);
        // A shift of 32 either way: beam 0 gets 0 - 32, held at 0, and 255 - 32 = 0xDF; beam 1
        // gets 0x20 and 255 + 32, held at 0xFF. The length is given because the first byte is
        // zero.
        QCOMPARE(gen.panTiltFixtures[0]->pan, QByteArray("\x00\xDF", 2));
        QCOMPARE(gen.panTiltFixtures[1]->pan, QByteArray("\x20\xFF", 2));
        QCOMPARE(gen.panTiltFixtures[1]->tilt, QByteArray("\xFF\x20", 2));

        // Phase 25 on 8 steps: each beam two steps behind the one before.
        CEffectGenerator phased;
        auto* p = new CPanTiltEffect;
        p->phase = 25;
        Compute(phased, p, 3);
        for (int b = 0; b < 3; b++)
            for (int i = 0; i < 8; i++) {
                CPanTiltEffectFixture* rec = phased.panTiltFixtures[b];
                // Phase is a percentage of the figure, so 25 of 8 steps is 2 per beam. Adding 8
                // keeps the index from going negative for the third beam, which lags by 4.
                const int s = (i - 2 * b + 8) % 8;
                QCOMPARE(Word(rec->pan, rec->panFine, i), Word(phased.pan, phased.panFine, s));
                QCOMPARE(Word(rec->tilt, rec->tiltFine, i), Word(phased.tilt, phased.tiltFine, s));
            }
    }

    // Counts, start and phase from a file that disagree with the points held.
    void storedValuesStayInside()
    {
        CEffectGenerator gen;
        auto* e = new CPanTiltEffect;
        e->shape = shapeCircle;
        e->ctrlX = {10000, 50000};
        e->ctrlY = {30000, 30000};
        // The stored counts are corrected while binding: 6 becomes the 2 controls held, and 1000
        // points per control are cut to 10, which makes 2 * 10 = 20 steps.
        e->nbCtrlPoints = 6;
        e->nbPointsPerCtrl = 1000;
        e->start = -3;
        e->phase = 250;
        Compute(gen, e, 3);
        QCOMPARE(e->nbCtrlPoints, 2);
        QCOMPARE(e->nbPointsPerCtrl, 10);
        QCOMPARE(gen.nbSteps, 20);
        // Taken literally, 250 percent would delay beam 1 by 50 steps, ending half a figure off.
        // Equal bytes show that the phase is limited so that the delay comes to whole figures.
        for (CPanTiltEffectFixture* rec : gen.panTiltFixtures) // shift = a whole figure
            QCOMPARE(rec->pan, gen.pan);
        // A negative start counts from the end: -3 of 20 points is index 17.
        QCOMPARE(Word(gen.pan, gen.panFine, 0), e->pointX[17]);

        e->reverse = true;
        // Adding a step number to this start before reducing it to the figure's length would
        // overflow.
        e->start = INT_MAX;
        gen.ComputeEffect();
        QCOMPARE(gen.nbSteps, 20);

        // Fields changed after the figure was computed: the figure held counts.
        e->nbPoints = 1000;
        // pointX still has 20 entries and nbPoints claims 1000, so the shortest of the three, 12,
        // sets the number of steps.
        e->pointY.resize(12);
        gen.ComputeEffect();
        QCOMPARE(gen.nbSteps, 12);

        // Coordinates far outside the square still give a figure inside it.
        e->ctrlX = {INT_MIN, INT_MAX, 5, 0};
        e->ctrlY = {INT_MAX, 7, INT_MIN, 0};
        e->nbPointsPerCtrl = 0;
        e->phase = -40;
        // ComputeEffect alone would go on using the old points. The update also raises 0 points
        // per control to 1, so four controls give four steps.
        gen.panTiltGen.UpdateShape();
        QCOMPARE(e->nbPointsPerCtrl, 1);
        gen.ComputeEffect();
        QCOMPARE(gen.nbSteps, 4);
        for (int i = 0; i < 4; i++)
            QVERIFY(e->pointX[i] >= 0 && e->pointX[i] <= 65535 && e->pointY[i] >= 0 && e->pointY[i] <= 65535);

        // No figure: nothing is written.
        CEffectGenerator none;
        auto* empty = new CPanTiltEffect;
        // One control is too few for a default figure. The beams still get their records, but
        // these stay empty.
        empty->nbCtrlPoints = 1;
        Compute(none, empty, 2);
        QCOMPARE(none.nbSteps, 0);
        QVERIFY(none.panTiltFixtures[0]->pan.isEmpty());
    }
};

TAVREX_TEST(TestPanTiltFigures)
TAVREX_TEST(TestPanTiltSteps)
#include "tst_pantilt.moc"
