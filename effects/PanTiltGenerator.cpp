/*
 * Turns the control points of a pan/tilt figure into the closed list of points an effect steps
 * through. Binding an effect keeps the control points it holds or places default ones around the
 * centre of the square; UpdateShape then sizes and zeroes the point lists and fills them with
 * straight segments or fitted arcs. Control points, counts, shape and result all live in the bound
 * effect. After a control point is added or removed, the figure is all zeros until UpdateShape
 * runs.
 */
#include "PanTiltGenerator.h"
#include "EffectGenerator.h"
#include "EffectRandom.h"
#include "PanTiltEffect.h"
#include <cmath>

namespace {
constexpr double twoPi = 2.0 * M_PI;
constexpr int maxPointsPerCtrl = 10;

// Toward zero, saturated far beyond the square so that NaN or a near-straight
// fit never reaches an undefined conversion.
qint64 Trunc(double v)
{
    constexpr double limit = 4611686018427387904.0; // 2^62
    if (!(v == v))
        return 0;
    return qint64(qBound(-limit, v, limit));
}

int PointsPerCtrl(CPanTiltEffect const* e)
{
    return qBound(1, e->nbPointsPerCtrl, maxPointsPerCtrl);
}
}

int CPanTiltGenerator::Wrap(qint64 i, int n)
{
    if (n < 1)
        return 0;
    // The first % can leave a negative remainder: i = -1 with n = 8 gives -1, adding n makes 7,
    // and the second % brings sums of n or more back into range.
    return int(((i % n) + n) % n);
}

// ---------------------------------------------------------------- binding

void CPanTiltGenerator::SetEffect(CPanTiltEffect* panTiltEffect)
{
    effect = panTiltEffect;
    if (!effect)
        return;
    // The held points decide, not the stored count: that count may be 4 while no point exists yet,
    // and it then sets the size of the default figure.
    if (effect->HeldControls() == 0)
        InitShape();
    else
        UpdateShape();
}

void CPanTiltGenerator::InitShape()
{
    if (!effect)
        return;
    switch (effect->shape) {
    case shapeLines:
        InitLines();
        break;
    case shapeCircle:
        InitCircle();
        break;
    case shapeStar:
        InitStars();
        break;
    case shapeCross:
        InitCross();
        break;
    case shapeFlower:
        InitFlower();
        break;
    case shapeVortex:
        InitVortex();
        break;
    default:
        InitRandom();
        break;
    }
}

void CPanTiltGenerator::UpdateShape()
{
    if (!effect)
        return;
    // Has to come first: SetPoint drops indexes outside the point lists, so stale sizes would lose
    // part of the figure.
    AllocateShapeMemory();
    if (effect->shape == shapeCircle || effect->shape == shapeFlower || effect->shape == shapeVortex)
        ComputeCurves();
    else
        ComputeLines();
}

void CPanTiltGenerator::AllocateShapeMemory()
{
    if (!effect)
        return;
    // The shorter list sets the count and the longer one is cut to it, so that each x has its y.
    // With 4 control points and 2 points per control the figure gets 8 points.
    const int n = effect->HeldControls();
    effect->ctrlX.resize(n);
    effect->ctrlY.resize(n);
    effect->nbCtrlPoints = n;
    effect->nbPointsPerCtrl = PointsPerCtrl(effect);
    effect->nbPoints = n * effect->nbPointsPerCtrl;
    effect->pointX.fill(0, effect->nbPoints);
    effect->pointY.fill(0, effect->nbPoints);
}

int CPanTiltGenerator::AddCtrlPoint(int x, int y)
{
    if (!effect)
        return -1;
    const int n = effect->HeldControls();
    qint64 best = 65535;
    int nearest = -1;
    for (int i = 0; i < n; i++) {
        // Counted in units of 512. Across the whole square dx is 127, so d stays at or below 32258
        // and under the starting best. A new point 256 units or more from all others on one axis
        // finds no nearest and goes to the front, as in an empty list.
        const qint64 dx = qAbs(qint64(x) - effect->ctrlX[i]) / 512;
        const qint64 dy = qAbs(qint64(y) - effect->ctrlY[i]) / 512;
        const qint64 d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    const int index = nearest + 1;
    effect->ctrlX.resize(n);
    effect->ctrlY.resize(n);
    effect->ctrlX.insert(index, x);
    effect->ctrlY.insert(index, y);
    AllocateShapeMemory();
    return index;
}

int CPanTiltGenerator::RemoveCtrlPoint(int index)
{
    if (!effect || index < 0 || index >= effect->HeldControls())
        return -1;
    effect->ctrlX.remove(index);
    effect->ctrlY.remove(index);
    AllocateShapeMemory();
    return 0;
}

// ---------------------------------------------------------------- default figures

bool CPanTiltGenerator::CanInit(int pointsPerCount) const
{
    // pointsPerCount is the number of control points placed per count: 1 on a plain ring, 2 with
    // the centre, 4 for the vortex. A cross of 5 with 2 points per control asks for 5 x 2 x 2 = 20
    // steps.
    if (!effect || effect->nbCtrlPoints < 2)
        return false;
    // A stored count may be anything: a figure past the generator's budget
    // is refused like too few points.
    return qint64(effect->nbCtrlPoints) * pointsPerCount * PointsPerCtrl(effect) <=
           CEffectGenerator::maxStepEntries;
}

void CPanTiltGenerator::AddRingPoint(double angle, double r)
{
    effect->ctrlX.append(int(Trunc(Centre() + r * cos(angle))));
    effect->ctrlY.append(int(Trunc(Centre() + r * sin(angle))));
}

void CPanTiltGenerator::FinishInit(int shape)
{
    // Set before the update, which picks lines or curves by it. The update also replaces the count
    // by the number of control points placed: a cross started from 4 ends with 8.
    effect->shape = shape;
    UpdateShape();
}

bool CPanTiltGenerator::PlaceRing(bool withCentre)
{
    if (!CanInit(withCentre ? 2 : 1))
        return false;
    const int n = effect->nbCtrlPoints;
    ReleaseCtrls();
    for (int k = 0; k < n; k++) {
        AddRingPoint(twoPi * k / n, radius);
        if (withCentre)
            AddRingPoint(0.0, 0.0);
    }
    return true;
}

void CPanTiltGenerator::InitLines()
{
    if (PlaceRing(false))
        FinishInit(shapeLines);
}

void CPanTiltGenerator::InitCircle()
{
    if (PlaceRing(false))
        FinishInit(shapeCircle);
}

void CPanTiltGenerator::InitRandom()
{
    if (!CanInit(1))
        return;
    const int n = effect->nbCtrlPoints;
    ReleaseCtrls();
    InitRand();
    for (int k = 0; k < n; k++) {
        effect->ctrlX.append(GetRandValue(radius));
        effect->ctrlY.append(GetRandValue(radius));
    }
    FinishInit(shapeRandom);
}

void CPanTiltGenerator::InitStars()
{
    if (!CanInit(1))
        return;
    const int n = effect->nbCtrlPoints;
    ReleaseCtrls();
    if (n % 2 == 1) {
        // Every second ring point: a star drawn in one stroke.
        for (int k = 0; k < n; k++)
            AddRingPoint(2.0 * twoPi * k / n, radius);
    } else if (n == 4) {
        // Going 0, 90, 270, 180 degrees makes two strokes cross in the centre; taking every second
        // point of 4 would visit just two of them.
        for (double a : {0.0, M_PI / 2, 3 * M_PI / 2, M_PI})
            AddRingPoint(a, radius);
    } else if (n == 8) {
        // Steps of 3 visit 0, 3, 6, 1, 4, 7, 2, 5; steps of 2 would be back at the start after
        // four.
        for (int k = 0; k < n; k++)
            AddRingPoint(k * twoPi * 3.0 / 8.0, radius);
    } else {
        // Alternates a step to the neighbour with a step half way round: for n = 6 the positions
        // are 0, 1, 4, 5, 2, 3. j needs no wrapping, since cos and sin accept angles beyond a full
        // turn.
        qint64 j = 0;
        for (int k = 0; k < n; k++) {
            AddRingPoint(twoPi * j / n, radius);
            j += k % 2 == 0 ? 1 : n / 2;
        }
    }
    FinishInit(shapeStar);
}

void CPanTiltGenerator::InitCross()
{
    if (PlaceRing(true))
        FinishInit(shapeCross);
}

void CPanTiltGenerator::InitFlower()
{
    if (PlaceRing(true))
        FinishInit(shapeFlower);
}

void CPanTiltGenerator::InitVortex()
{
    if (!CanInit(4))
        return;
    const int n = effect->nbCtrlPoints;
    // Half the spacing of the ring points, 45 degrees for n = 4, so the inner point after one ring
    // point coincides with the inner point before the next.
    const double d = twoPi / (2 * n);
    const int inner = radius / 2;
    ReleaseCtrls();
    for (int k = 0; k < n; k++) {
        const double a = twoPi * k / n;
        AddRingPoint(a, radius);
        AddRingPoint(a + d, inner);
        AddRingPoint(a - d, inner);
        AddRingPoint(a, radius);
    }
    FinishInit(shapeVortex);
}

// ---------------------------------------------------------------- figures

VXPoint CPanTiltGenerator::Control(int k) const
{
    return {effect->ctrlX[k], effect->ctrlY[k]};
}

void CPanTiltGenerator::SetPoint(qint64 index, qint64 x, qint64 y)
{
    if (index < 0 || index >= effect->pointX.size() || index >= effect->pointY.size())
        return;
    // The clamp keeps arcs that bulge out of the square on its edge, and the narrowing to int
    // loses nothing.
    effect->pointX[int(index)] = int(Clamp(x));
    effect->pointY[int(index)] = int(Clamp(y));
}

void CPanTiltGenerator::SetLinePoints(int first, VXPoint const& from, VXPoint const& to, int p)
{
    // The end point is left to the next segment, which starts with it. Multiplying before dividing
    // keeps the steps even: 0 to 100 with p = 3 gives 0, 33, 66.
    for (int m = 0; m < p; m++)
        SetPoint(qint64(first) + m, from.x + (m * (to.x - from.x)) / p, from.y + (m * (to.y - from.y)) / p);
}

void CPanTiltGenerator::ComputeLines()
{
    if (!effect)
        return;
    const int n = effect->HeldControls();
    const int p = PointsPerCtrl(effect);
    for (int i = 0; i < n; i++)
        SetLinePoints(i * p, Control(i), Control((i + 1) % n), p);
}

void CPanTiltGenerator::ComputeCurves()
{
    if (!effect)
        return;
    const int n = effect->HeldControls();
    const int p = PointsPerCtrl(effect);
    const int count = qMin(effect->pointX.size(), effect->pointY.size());
    // Zero in both coordinates marks a point as not reached, which the last pass of this method
    // looks for.
    effect->pointX.fill(0);
    effect->pointY.fill(0);
    if (count < 1)
        return;

    if (n == 2) {
        // The full circle on the two points as diameter, from the first.
        const VXPoint a = Control(0);
        const VXPoint m = ComputeMiddle(a, Control(1));
        const double rho = GetDistPts(a, m);
        const double alpha = ComputeAngle(m, a, rho);
        // Starting at alpha puts point 0 on the first control; with p = 2 the four points lie 90
        // degrees apart. Two equal controls give rho = 0 and a figure that stays on one point.
        for (int i = 0; i < 2 * p; i++) {
            const double theta = twoPi * i / (2 * p) + alpha;
            SetPoint(i, Trunc(m.x + rho * cos(theta)), Trunc(m.y + rho * sin(theta)));
        }
    } else {
        // Segment k runs from control k - 1 to control k, bent like the
        // circles through its neighbours.
        for (int k = 0; k < n; k++) {
            // For k = 0 the segment runs from the last control to the first. A single control is
            // its own neighbour, yields no circle and ends in the straight-line branch, which
            // repeats that point p times.
            const int prev = Wrap(qint64(k) - 1, n);
            const VXPoint a = Control(Wrap(qint64(k) - 2, n));
            const VXPoint b = Control(prev);
            const VXPoint c = Control(k);
            const VXPoint d = Control(Wrap(qint64(k) + 1, n));
            VXPoint centre1, centre2;
            double r1 = AnalyseTrigoPoints(a, b, c, centre1);
            double r2 = AnalyseTrigoPoints(b, c, d, centre2);
            // A triple without a circle borrows the radius of the other one. If both are 0, rhoS
            // is 0 too and the segment is drawn straight.
            if (r2 == 0.0)
                r2 = r1;
            if (r1 == 0.0)
                r1 = r2;
            double rhoS = (qAbs(Trunc(r1)) + qAbs(Trunc(r2))) * 0.5;
            if (r1 < 0.0)
                rhoS = -rhoS;
            // A bend that changes sides: half an arc to the middle of the
            // segment, mirrored through it for the second half.
            const bool turns = (r1 < 0.0 && r2 > 0.0) || (r1 > 0.0 && r2 < 0.0);
            VXPoint e = c;
            int m = p;
            if (turns) {
                rhoS *= 0.5;
                e = ComputeMiddle(b, c);
                // With p = 4, m is 2: points 0 and 1 come from the arc, 4 and 3 are their mirror
                // images, and 2 is left for the mean below.
                m = int(p * 0.5);
            }
            VXPoint o;
            // Without a circle the whole segment from b to c is drawn straight, even when the bend
            // changes sides.
            if (!AnalyseTrigoRay(b, e, rhoS, o)) {
                SetLinePoints(prev * p, b, c, p);
                continue;
            }
            const double rho = double(qAbs(Trunc(rhoS)));
            const double alphaS = ComputeAngle(o, b, rho);
            const double alphaE = ComputeAngle(o, e, rho);
            double delta = alphaE - alphaS;
            // A positive radius travels with growing angle, a negative one against it. From 300 to
            // 30 degrees delta is -270, and a full turn added gives the 90 degrees to cover.
            if (rhoS > 0.0 && delta < 0.0)
                delta += twoPi;
            else if (rhoS < 0.0 && delta > 0.0)
                delta -= twoPi;
            for (int j = 0; j < m; j++) {
                const double theta = alphaS + j * delta / m;
                const qint64 x = Trunc(o.x + rho * cos(theta));
                const qint64 y = Trunc(o.y + rho * sin(theta));
                SetPoint(GetIndex(qint64(prev) * p + j), x, y);
                // With e as the middle, 2e minus a point is its image on the far side. For k = 0
                // the index turns negative once j passes 0, and GetIndex wraps it to the end of
                // the figure.
                if (turns)
                    SetPoint(GetIndex(qint64(k) * p - j), 2 * e.x - x, 2 * e.y - y);
            }
        }
    }

    // Points no arc reached (the middle of a turning segment when p is even)
    // take the mean of their neighbours.
    QVector<int>& xs = effect->pointX;
    QVector<int>& ys = effect->pointY;
    for (int i = 0; i < count; i++) {
        if (xs[i] != 0 || ys[i] != 0)
            continue;
        const int before = Wrap(qint64(i) - 1, count);
        const int after = Wrap(qint64(i) + 1, count);
        xs[i] = int((qint64(xs[before]) + xs[after]) / 2);
        ys[i] = int((qint64(ys[before]) + ys[after]) / 2);
    }
}

double CPanTiltGenerator::AnalyseTrigoPoints(VXPoint const& a, VXPoint const& b, VXPoint const& c,
                                             VXPoint& centre) const
{
    if (a.x == b.x && a.y == b.y)
        return 0.0;
    // In double: coordinates from a file may be any int, and their products
    // would overflow 64 bits.
    const double cross = double(b.x - a.x) * double(c.y - a.y) - double(b.y - a.y) * double(c.x - a.x);
    if (cross == 0.0)
        return 0.0;

    struct Bisector {
        bool exists;
        double slope, intercept;
    };
    Bisector ab, bc, ac;
    ab.exists = ComputePerpendiculaire(a, b, ab.slope, ab.intercept);
    bc.exists = ComputePerpendiculaire(b, c, bc.slope, bc.intercept);
    ac.exists = ComputePerpendiculaire(a, c, ac.slope, ac.intercept);

    bool found = false;
    // The bisectors of a triangle meet in the centre of its circle, and at most one side is
    // horizontal and lacks a slope. For (0,0), (100,0), (0,100) the first side drops out; the
    // others, y = x and y = 50, meet at (50,50).
    for (auto const& pair : {std::make_pair(&ab, &bc), std::make_pair(&ab, &ac), std::make_pair(&bc, &ac)}) {
        Bisector const& l1 = *pair.first;
        Bisector const& l2 = *pair.second;
        if (!l1.exists || !l2.exists || l1.slope == l2.slope)
            continue;
        centre.x = Trunc((l2.intercept - l1.intercept) / (l1.slope - l2.slope));
        centre.y = Trunc(l1.slope * centre.x + l1.intercept);
        found = true;
    }
    if (!found)
        return 0.0;
    const double r = GetDistPts(a, centre);
    return cross > 0.0 ? r : -r;
}

bool CPanTiltGenerator::AnalyseTrigoRay(VXPoint const& s, VXPoint const& e, double signedRadius,
                                        VXPoint& centre) const
{
    if (signedRadius == 0.0)
        return false;
    const double chord = GetDistPts(s, e);
    // Pythagoras on half the chord: radius 5 and chord 6 give 25 - 9 = 16, so the centre lies 4
    // from the middle. The negated test below also refuses NaN, and an exact half circle, where
    // this is 0.
    const double h2 = signedRadius * signedRadius - chord * chord / 4.0;
    if (!(h2 > 0.0))
        return false;
    const VXPoint m = ComputeMiddle(s, e);
    const double h = sqrt(h2);
    // A horizontal chord has a vertical bisector, and the slope below would divide by zero. As in
    // the general case, a positive radius puts the centre to the left of s->e.
    if (s.y == e.y) {
        const bool below = (signedRadius > 0.0 && e.x < s.x) || (signedRadius < 0.0 && s.x < e.x);
        centre.x = m.x;
        centre.y = Trunc(below ? m.y - h : m.y + h);
        return true;
    }
    const double k = double(e.x - s.x) / double(s.y - e.y);
    const double q = m.y - m.x * k;
    // The x part of moving h along the bisector y = k x + q; the side of that line on which s lies
    // gives the sign. From (0,0) to (0,6) with radius 5: k = 0, q = 3, h = 4, s is under the line,
    // and the centre becomes (-4,3).
    double t = qAbs(h * cos(atan(k)));
    if (s.y < k * s.x + q)
        t = -t;
    if (signedRadius < 0.0)
        t = -t;
    centre.x = Trunc(m.x + t);
    centre.y = Trunc(q + k * centre.x);
    return true;
}

// ---------------------------------------------------------------- helpers

void CPanTiltGenerator::ReleasePts()
{
    if (!effect)
        return;
    effect->pointX.clear();
    effect->pointY.clear();
}

void CPanTiltGenerator::ReleaseCtrls()
{
    if (!effect)
        return;
    // The stored count stays, so a default figure can still be built from it.
    effect->ctrlX.clear();
    effect->ctrlY.clear();
}

void CPanTiltGenerator::InitRand()
{
    EffectRandom::Seed();
}

int CPanTiltGenerator::GetRandValue(int r) const
{
    return int(Trunc(EffectRandom::Draw() * 4.656613e-10 * 2 * r) + size / 2 - r);
}

int CPanTiltGenerator::GetIndex(qint64 i) const
{
    return effect ? Wrap(i, effect->pointX.size()) : 0;
}

VXPoint CPanTiltGenerator::ComputeMiddle(VXPoint const& a, VXPoint const& b)
{
    return {Trunc((a.x - b.x) * 0.5 + b.x), Trunc((a.y - b.y) * 0.5 + b.y)};
}

double CPanTiltGenerator::GetDistPts(VXPoint const& a, VXPoint const& b)
{
    const double dx = double(b.x - a.x);
    const double dy = double(b.y - a.y);
    return sqrt(dx * dx + dy * dy);
}

double CPanTiltGenerator::ComputeAngle(VXPoint const& a, VXPoint const& b, double distance)
{
    if (distance == 0.0)
        return 0.0;
    // acos covers half a turn, so a point with smaller y is mirrored: straight down becomes 360 -
    // 90 = 270 degrees. The bound matters because a caller may pass a truncated radius, which can
    // push the ratio past 1, where acos gives NaN.
    const double angle = acos(qBound(-1.0, (b.x - a.x) / distance, 1.0));
    return b.y < a.y ? twoPi - angle : angle;
}

bool CPanTiltGenerator::ComputeYaxb(VXPoint const& a, VXPoint const& b, double& slope, double& intercept)
{
    if (a.x == b.x)
        return false;
    slope = double(b.y - a.y) / double(b.x - a.x);
    intercept = a.y - slope * a.x;
    return true;
}

bool CPanTiltGenerator::ComputePerpendiculaire(VXPoint const& a, VXPoint const& b, double& slope,
                                               double& intercept)
{
    if (a.y == b.y)
        return false;
    const VXPoint m = ComputeMiddle(a, b);
    // Negative inverse of the slope of ab: (0,0) and (4,2) give slope -2, middle (2,1) and
    // intercept 5.
    slope = double(b.x - a.x) / double(a.y - b.y);
    intercept = m.y - slope * m.x;
    return true;
}
