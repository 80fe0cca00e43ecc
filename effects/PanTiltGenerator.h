#pragma once
#include <QtGlobal>

class CPanTiltEffect;

// A point of the figure geometry; 64-bit so that products of coordinates
// never overflow.
struct VXPoint {
    qint64 x = 0;
    qint64 y = 0;
};

// Builds the figure of a pan/tilt effect from its control points: straight
// segments, or arcs fitted through neighbouring control points. The bound
// effect is not owned.
//
// The control count is always the number of control points the effect holds
// and points per control stay in 1..10, whatever a file says: the figure is
// sized from what exists.
class CPanTiltGenerator {
public:
    int size = 65535;   // side of the pan/tilt square
    int radius = 21845; // of the default figures
    CPanTiltEffect* effect = nullptr;

    // Binds the effect (null unbinds). A new effect gets the default figure
    // of its shape; one that has control points is only recomputed.
    void SetEffect(CPanTiltEffect* panTiltEffect);
    void InitShape();
    void UpdateShape();
    void AllocateShapeMemory();
    // Inserts a control point after the nearest one; its index, -1 without
    // an effect. The caller updates the figure.
    int AddCtrlPoint(int x, int y);
    // 0, or -1 without an effect or for an index outside the list.
    int RemoveCtrlPoint(int index);

    // Default figures, each for the effect's control count (at least 2).
    void InitLines();
    void InitCircle();
    void InitRandom();
    void InitStars();
    void InitCross();
    void InitFlower();
    void InitVortex();

    void ComputeLines();
    void ComputeCurves();
    // Signed radius of the circle through a, b and c (positive when c lies
    // to the left of a->b), its centre in centre; 0 when there is none.
    double AnalyseTrigoPoints(VXPoint const& a, VXPoint const& b, VXPoint const& c, VXPoint& centre) const;
    // Centre of the circle of the signed radius through s and e; false when
    // the chord is longer than the diameter or the radius is 0.
    bool AnalyseTrigoRay(VXPoint const& s, VXPoint const& e, double signedRadius, VXPoint& centre) const;

    void ReleasePts();
    void ReleaseCtrls();
    void InitRand();
    int GetRandValue(int r) const;
    int GetIndex(qint64 i) const;
    static VXPoint ComputeMiddle(VXPoint const& a, VXPoint const& b);
    static double GetDistPts(VXPoint const& a, VXPoint const& b);
    // Direction of b seen from a, 0..2pi; 0 when distance is 0.
    static double ComputeAngle(VXPoint const& a, VXPoint const& b, double distance);
    // y = slope x + intercept through a and b; false when the line is vertical.
    static bool ComputeYaxb(VXPoint const& a, VXPoint const& b, double& slope, double& intercept);
    // The perpendicular bisector of ab; false when a and b have the same y.
    static bool ComputePerpendiculaire(VXPoint const& a, VXPoint const& b, double& slope, double& intercept);

    // i wrapped into 0..n - 1 (0 when n < 1); stored starts and C++'s % of
    // a negative index would otherwise leave it outside.
    static int Wrap(qint64 i, int n);

private:
    // Control count the default figures may start from: at least 2, and its
    // figure within the generator's budget.
    bool CanInit(int pointsPerCount) const;
    // The ring of control points the lines, circle, cross and flower start
    // from, each followed by the centre for the last two.
    bool PlaceRing(bool withCentre);
    void AddRingPoint(double angle, double r);
    void FinishInit(int shape);
    VXPoint Control(int k) const;
    void SetPoint(qint64 index, qint64 x, qint64 y);
    void SetLinePoints(int first, VXPoint const& from, VXPoint const& to, int p);
    qint64 Clamp(qint64 v) const { return qBound<qint64>(0, v, size); }
    double Centre() const { return size * 0.5; }
};
