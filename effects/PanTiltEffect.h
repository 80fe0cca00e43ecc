#pragma once
#include "Effect.h"
#include <QVector>

enum eShapeType : int {
    shapeRandom = 0,
    shapeLines,
    shapeCircle,
    shapeStar,
    shapeCross,
    shapeFlower,
    shapeVortex
};

// Kind 4: beams moving along a closed figure in the pan/tilt plane, defined
// by control points in 0..65535 on both axes.
class CPanTiltEffect : public CEffect {
public:
    int shape = shapeLines; // eShapeType
    int start = 0;          // figure point the effect starts at
    int nbCtrlPoints = 4;
    int nbPoints = 8;       // nbCtrlPoints x nbPointsPerCtrl
    int nbPointsPerCtrl = 2;
    int fade = 600;
    int offsetX = 0; // pan fan-out between successive beams
    int offsetY = 0; // tilt fan-out
    bool reverse = false;
    QVector<int> ctrlX, ctrlY;   // control points
    QVector<int> pointX, pointY; // computed figure

    CPanTiltEffect() : CEffect(effectPanTilt) {}
    explicit CPanTiltEffect(CPanTiltEffect const* src);
    void ReadEffect(CTavrexFile& file) override;
    void WriteEffect(CTavrexFile& file) override;

    bool IsColorEffect() const override { return false; }
    bool IsPanTiltEffect() const override { return true; }
    QString GetDefaultName() const override;

    // What the vectors hold, whatever the counts read from a file say.
    int HeldControls() const { return qMin(ctrlX.size(), ctrlY.size()); }
    int HeldPoints() const { return qBound(0, nbPoints, qMin(pointX.size(), pointY.size())); }
};
