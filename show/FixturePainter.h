#pragma once
#include "VXTypes.h"
#include <QColor>
#include <QString>
#include <cstring>
#include <QList>
#include <QPainterPath>
#include <QPoint>
#include <QRect>

class CFixture;
class CFixtureProfile;
class CVXChannel;
class QPainter;
class QFont;
class QPen;

// Combines two colours: additive mixes light, subtractive filters it.
QColor MergeColor(QColor const& a, QColor const& b, bool additive);

// One step of the hash of what a drawing shows (see CFixturePainter::Look).
inline quint64 MixLook(quint64 h, quint64 v)
{
    h = (h ^ v) * 0x100000001b3ull;
    return h ^ (h >> 29);
}
// A zoom as a value for MixLook: its bits, so that any change counts.
inline quint64 ZoomLook(float zoom)
{
    quint32 bits;
    memcpy(&bits, &zoom, sizeof bits);
    return bits;
}

// Draws one fixture symbol: one cell per beam of the profile's layout, filled
// with a fixed colour, the profile picture or the colour the fixture's
// channels make in the final output levels. Coordinates are unscaled, with
// the symbol's top-left corner at (0,0); every drawing maps p to
// zoom * (pos + p). The live pass allocates nothing: the lists are sized by
// BuildShape and only overwritten afterwards.
class CFixturePainter {
public:
    int width = 20;
    int height = 20;
    int number = -1; // label while no fixture is bound
    int nbBeams = 1;
    QRect wholeRect;
    int shape = vxShapeRect;
    CFixture* fixture = nullptr;        // not owned; callers rebind it freely
    CFixtureProfile* profile = nullptr; // not owned
    QList<QRect> beamRects;
    QList<bool> beamSet; // a colour already reached the beam in this live pass
    QList<QColor> beamColors;
    QList<QPainterPath> beamPaths;

    // For a fresh painter: the lists are appended to.
    void Init(vxShapeType shapeType, int label, CFixtureProfile* fixtProfile, int cellWidth, int cellHeight);
    void BuildShape();
    void UpdateProfile(CFixtureProfile* fixtProfile);

    void SetColor(int group, QColor& colour);
    void SetMasterColor(int group, QColor& colour);
    bool SetDimmer(int index, QColor& colour, bool master);
    void SetColorDimmer(int index, QColor& colour);
    void SetBeamColor(CVXChannel* channel, QColor const& colour, bool additive);
    void SetMasterBeamColor(CVXChannel* channel, QColor const& colour);
    // Beam colours from the bound fixture's levels (the first half of DrawLive).
    void ComputeLiveColors();
    // The last ComputeLiveColors changed none of the fixture's kept group or
    // master colours, so a pass now would give the same beam colours.
    bool LiveSettled() const { return !liveChanged; }
    // Set just before a DrawLive that follows a settled colour pass on the
    // same levels: it draws those colours as they are. Cleared by DrawLive.
    bool liveReady = false;

    void Draw(QPainter* p, QPoint const& pos, float zoom);
    void DrawPicture(QPainter* p, QPoint const& pos, float zoom, QList<bool>& selected);
    // dimmer: a percentage divided out of the colours, below 1 for none.
    void DrawLive(QPainter* p, QPoint const& pos, float zoom, QList<bool>& selected, int dimmer);
    void DrawShape(QPainter* p, QPoint const& pos, float zoom, QList<bool>& shown, QColor const& colour,
                   QList<bool>& selected, int dimmer);
    void DrawBeamOn(QPainter* p, QPoint const& pos, float zoom, int beam);
    void DrawBeamOff(QPainter* p, QPoint const& pos, float zoom);

    // A hash of all that drawing in mode (eFixtDrawType) at pos and zoom
    // shows: geometry, label, playing mark, selection and, but for the
    // picture mode, the beam colours as the caller's colour pass left them.
    // Never 0, which callers keep for "not known".
    quint64 Look(QPoint const& pos, float zoom, int mode, QList<bool> const& selected, int dimmer) const;

private:
    // Final output level of one of the fixture's channels; 0 for a channel
    // outside the show's buffers (files can patch past the universe's end).
    int Level(CVXChannel const* channel) const;
    void GroupColor(CVXChannel* r, CVXChannel* g, CVXChannel* b, CVXChannel* w, QColor& colour) const;
    void DrawPlayingMark(QPainter* p, QRect const& r) const;
    void DrawCell(QPainter* p, int beam) const;
    void Begin(QPainter* p, QPoint const& pos, float zoom) const;
    // The device scale at which cells are filled from their stamps on this
    // painter, 0 when they must be stroked.
    int StampScale(QPainter const* p, float zoom) const;
    void StampCell(QPainter* p, QPoint const& pos, int scale, int beam, QPen const& pen, QColor const& colour) const;
    void StampPlayingMark(QPainter* p, QPoint const& pos, int scale, QRect const& r) const;

    // The symbol's label, kept while what it shows stays: numbers and the
    // font that fits are worked out once, not on every frame.
    struct Label {
        int value = 0;
        int address = -1;
        int labelWidth = -1;
        bool twoLines = false;
        bool valid = false;
        QString text;
        QFont const* font = nullptr;
    };
    Label label;
    bool liveChanged = true;
    Label const& LabelFor(bool twoLines, int labelWidth);
};
