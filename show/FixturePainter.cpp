/*
 * Lays out the beams of a fixture as cells, works out the colour each shows from the show's DMX
 * levels, and draws them as symbol, picture or live colours. BuildShape fills the beam lists that
 * the other methods index, so Init must come before drawing. ComputeLiveColors layers group
 * colours, master colours, dimmers and colour dimmers into the beam colours, which Look and
 * DrawLive then read. Rectangular cells are drawn from cached stamps when StampScale allows it,
 * otherwise through the painter. The last seen group and master colours are kept in the fixture,
 * so they outlast a pass.
 */
#include "FixturePainter.h"
#include "Fixture.h"
#include "FixtureProfile.h"
#include "Show.h"
#include "base/VXFonts.h"
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <utility>
#include <QPen>
#include <QPolygonF>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace {
const QColor idleColor(156, 156, 164);

// The path is in cell units from (0, 0); BuildShape moves a copy to each beam. IsRectShape has to
// agree with the default case, as it decides which shapes may be drawn as their bounding
// rectangle.
QPainterPath Outline(int shape, int w, int h)
{
    QPainterPath path;
    switch (shape) {
    case vxShapeEllipse:
        path.addEllipse(QRectF(0, 0, w, h));
        break;
    case vxShapeHexa: {
        const double w3 = w / 3.0, h3 = h / 3.0;
        path.addPolygon(QPolygonF({QPointF(0, h3), QPointF(w3, 0), QPointF(2 * w3, 0), QPointF(w, h3),
                                   QPointF(w, 2 * h3), QPointF(2 * w3, h), QPointF(w3, h), QPointF(0, 2 * h3),
                                   QPointF(0, h3)}));
        break;
    }
    case vxShapeTriangle:
        path.addPolygon(QPolygonF({QPointF(0, h), QPointF(w / 2.0, 0), QPointF(w, h), QPointF(0, h)}));
        break;
    default:
        path.addRect(QRectF(0, 0, w, h));
        break;
    }
    return path;
}

// Calls f(beam) for each beam a channel drives: those of its list, skipping
// negative entries and ignoring those past the beam count, or every beam.
template <typename F>
void ForEachBeam(CVXChannel const* channel, int nbBeams, F f)
{
    if (channel->beams.isEmpty()) {
        for (int b = 0; b < nbBeams; b++)
            f(b);
        return;
    }
    for (char entry : channel->beams) {
        // Plain char is unsigned on some platforms, where a stored -1 would read as 255; the cast
        // makes it negative everywhere.
        const int b = static_cast<signed char>(entry);
        if (b >= 0 && b < nbBeams)
            f(b);
    }
}

bool IsBlack(QColor const& c)
{
    return c.red() == 0 && c.green() == 0 && c.blue() == 0;
}

bool IsRectShape(int shape)
{
    return shape < vxShapeEllipse || shape > vxShapeTriangle;
}

bool IsWhole(qreal v)
{
    return v == std::floor(v);
}

QPen const& CellPen()
{
    static const QPen pen(QColor(60, 60, 60));
    return pen;
}

// The pixels a rectangle cell of width x height units covers when drawn
// with a pen at a whole device scale: those only its fill reaches and those
// of its outline, as rectangles from the cell's device origin. The raster
// engine strokes an outline wider than one pixel through its general path
// stroker, and each brush set allocates; filling these rectangles gives the
// same pixels many times faster. They are found by drawing the cell once,
// since an aliased drawing moved by whole pixels moves unchanged.
struct CellStamp {
    int width = 0;
    int height = 0;
    int scale = 0;
    qreal penWidth = 0;
    Qt::PenCapStyle cap = Qt::SquareCap;
    Qt::PenJoinStyle join = Qt::BevelJoin;
    QVector<QRect> fill;
    QVector<QRect> outline;
};

// The pixels of one colour as rectangles: each row's runs, a run extending
// the rectangle above it when both span the same columns.
QVector<QRect> Runs(QImage const& image, QRgb colour, QPoint const& origin)
{
    QVector<QRect> rects;
    QVector<int> open, next; // rectangles reaching the previous row, this row
    for (int y = 0; y < image.height(); y++) {
        auto const* line = reinterpret_cast<QRgb const*>(image.constScanLine(y));
        next.clear();
        for (int x = 0; x < image.width();) {
            if (line[x] != colour) {
                x++;
                continue;
            }
            const int start = x;
            while (x < image.width() && line[x] == colour)
                x++;
            const QRect run(start - origin.x(), y - origin.y(), x - start, 1);
            auto above = std::find_if(open.begin(), open.end(), [&](int k) {
                return rects[k].left() == run.left() && rects[k].right() == run.right();
            });
            // Runs over the same columns grow one rectangle: columns 2 to 5 on rows 0 to 9 give a
            // single 4 by 10 rectangle, while a row that differs starts a new one.
            if (above != open.end()) {
                rects[*above].setBottom(run.bottom());
                next.append(*above);
            } else {
                next.append(rects.size());
                rects.append(run);
            }
        }
        // A rectangle not extended in this row drops out, so a later row cannot join it across a
        // gap.
        open.swap(next);
    }
    return rects;
}

// The returned reference points into the shared vector and holds only until the next call, which
// may clear it or make it grow. The vector has no lock, so calls must not overlap between threads.
CellStamp const& Stamp(int width, int height, int scale, QPen const& pen)
{
    // Keyed by what shapes the pixels; the cell sizes and zooms in use are few.
    static std::vector<CellStamp> stamps;
    for (CellStamp const& s : stamps)
        if (s.width == width && s.height == height && s.scale == scale && s.penWidth == pen.widthF()
            && s.cap == pen.capStyle() && s.join == pen.joinStyle())
            return s;
    if (stamps.size() >= 64)
        stamps.clear();
    CellStamp s;
    s.width = width;
    s.height = height;
    s.scale = scale;
    s.penWidth = pen.widthF();
    s.cap = pen.capStyle();
    s.join = pen.joinStyle();
    // Room for the outline outside the cell on each side: a pen of width 2 at scale 3 gives 3 * (2
    // + 4) = 18 pixels.
    const int margin = scale * (2 + 2 * int(std::ceil(s.penWidth)));
    const QPoint origin(margin, margin);
    QImage image(width * scale + 2 * margin, height * scale + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Two opaque colours tell fill from outline; pixels that neither reaches stay transparent and
    // land in neither list. Without antialiasing no blended colour can appear, so Runs can compare
    // exactly.
    const QColor fillColour(Qt::red), lineColour(Qt::blue);
    QPen marker(pen);
    marker.setColor(lineColour);
    QPainter p(&image);
    p.translate(origin);
    p.scale(scale, scale);
    p.setPen(marker);
    p.setBrush(fillColour);
    p.drawRect(QRectF(0, 0, width, height));
    p.end();
    s.fill = Runs(image, fillColour.rgba(), origin);
    s.outline = Runs(image, lineColour.rgba(), origin);
    stamps.push_back(std::move(s));
    return stamps.back();
}
}

// Additive: each component becomes three quarters of the sum of the mean and the larger value.
// Components 200 and 100 give (150 + 200) * 0.75 = 262; if that is the largest, the whole colour
// is scaled by 255 / 262, which keeps its proportions. Otherwise the result is x + y - 255, not
// below 0: 200 and 100 give 45, white changes nothing and black gives black.
QColor MergeColor(QColor const& a, QColor const& b, bool additive)
{
    const int x[3] = {a.red(), a.green(), a.blue()};
    const int y[3] = {b.red(), b.green(), b.blue()};
    int v[3];
    if (additive) {
        int largest = 0;
        for (int k = 0; k < 3; k++) {
            const int s = (x[k] + y[k]) / 2 + std::max(x[k], y[k]);
            v[k] = int(s * 0.75);
            largest = std::max(largest, v[k]);
        }
        if (largest > 255)
            for (int& c : v)
                c = c * 255 / largest;
    } else {
        for (int k = 0; k < 3; k++) {
            const int d = 510 - x[k] - y[k];
            v[k] = d < 255 ? 255 - d : 0;
        }
    }
    return QColor(v[0], v[1], v[2]);
}

void CFixturePainter::Init(vxShapeType shapeType, int label, CFixtureProfile* fixtProfile, int cellWidth,
                           int cellHeight)
{
    shape = shapeType;
    number = label;
    profile = fixtProfile;
    width = cellWidth;
    height = cellHeight;
    BuildShape();
}

// Appends to the beam lists, which must be empty on entry; UpdateProfile clears them for that
// reason. Without at least two positions there is a single cell at the origin, and a lone position
// in the profile is not used.
void CFixturePainter::BuildShape()
{
    nbBeams = profile ? std::max(1, int(profile->beamPositions.size())) : 1;
    if (nbBeams >= 2) {
        for (auto const& pos : profile->beamPositions) {
            beamSet.append(false);
            beamColors.append(idleColor);
            // Positions count in cells: at width 20, x = 1.5 starts at 30. Fractions are cut here
            // but kept in beamPaths, so hit tests and outlines can differ by less than a unit, and
            // StampScale turns such layouts away.
            beamRects.append(QRect(int(float(width) * pos.x), int(float(height) * pos.y), width, height));
        }
        // The maximum is taken as the near edge of the last cell, so one more cell is added: a
        // maximum of 2 gives 3 * 20 = 60 units, inclusive corners 0 to 59.
        const int w = int(float(width) * (profile->beamXMax + 1.0f));
        const int h = int(float(height) * (profile->beamYMax + 1.0f));
        wholeRect = QRect(QPoint(0, 0), QPoint(w - 1, h - 1));
    } else {
        beamSet.append(false);
        beamColors.append(idleColor);
        wholeRect = QRect(0, 0, width, height);
        beamRects.append(wholeRect);
    }
    const QPainterPath outline = Outline(shape, width, height);
    for (int i = 0; i < nbBeams; i++) {
        beamPaths.append(outline);
        if (nbBeams >= 2) {
            auto const& pos = profile->beamPositions[i];
            beamPaths.last().translate(float(width) * pos.x, float(height) * pos.y);
        }
    }
}

void CFixturePainter::UpdateProfile(CFixtureProfile* fixtProfile)
{
    beamRects.clear();
    beamColors.clear();
    beamSet.clear();
    beamPaths.clear();
    profile = fixtProfile;
    if (profile)
        shape = profile->shapeType;
    BuildShape();
}

// Anything that cannot be read answers 0: a missing channel, no fixture or show, an unknown
// universe, or a slot past the end. Address 510 with index 2 makes 512 and reads 0, as a universe
// ends at 511.
int CFixturePainter::Level(CVXChannel const* channel) const
{
    if (!channel || !fixture || !pShow || !pShow->finalLevels)
        return 0;
    const int u = fixture->universe;
    const int c = fixture->address + channel->index;
    if (u < 0 || u >= pShow->nbUniverses || c < 0 || c >= 512)
        return 0;
    return pShow->finalLevels[u][c];
}

void CFixturePainter::GroupColor(CVXChannel* r, CVXChannel* g, CVXChannel* b, CVXChannel* w, QColor& colour) const
{
    int rgb[3] = {Level(r), Level(g), Level(b)};
    // CMY channels take light away, so levels of 0 on all three give 255, 255, 255, which is
    // white.
    if (profile->isCMY)
        for (int& v : rgb)
            v = 255 - v;
    colour.setRgb(rgb[0], rgb[1], rgb[2]);
    // White is laid on as light, with the additive merge, after the inversion, so its level is not
    // inverted.
    if (profile->hasW && w) {
        const int white = Level(w);
        colour = MergeColor(colour, QColor(white, white, white), true);
    }
}

void CFixturePainter::SetColor(int group, QColor& colour)
{
    GroupColor(profile->redChannels.value(group), profile->greenChannels.value(group),
               profile->blueChannels.value(group), profile->whiteChannels.value(group), colour);
    if (!profile->hasMasterColor || group >= fixture->groupColors.size())
        return;
    // Only a change raises the flag. On a steady pass the flags stay as they were, so
    // SetMasterBeamColor goes on with the earlier decision between group and master.
    if (fixture->groupColors[group] != colour) {
        fixture->groupColors[group] = colour;
        liveChanged = true;
        if (group < fixture->groupFlags.size())
            fixture->groupFlags[group] = true;
    }
}

void CFixturePainter::SetMasterColor(int group, QColor& colour)
{
    GroupColor(profile->masterRedChannels.value(group), profile->masterGreenChannels.value(group),
               profile->masterBlueChannels.value(group), profile->masterWhiteChannels.value(group), colour);
    if (group >= fixture->masterColors.size() || fixture->masterColors[group] == colour)
        return;
    fixture->masterColors[group] = colour;
    liveChanged = true;
    QList<bool>& flags = fixture->groupFlags;
    CVXChannel const* red = profile->masterRedChannels.value(group);
    if (!red)
        return;
    // A moved master takes its beams back: SetMasterBeamColor paints only beams whose flag is down
    // or absent.
    ForEachBeam(red, flags.size(), [&flags](int b) { flags[b] = false; });
}

bool CFixturePainter::SetDimmer(int index, QColor& colour, bool master)
{
    CVXChannel* channel = (master ? profile->masterDimmerChannels : profile->dimmerChannels).value(index);
    if (!channel)
        return false;
    const int level = Level(channel);
    CVXPreset const* preset = channel->GetPresetFromDmx((unsigned char)level);
    // A level in a preset of another type says nothing about brightness; false tells the caller to
    // leave the beams undimmed by this channel.
    if (!preset || preset->type != vxPresetDimmer)
        return false;
    // Stretches the preset's range to 0..255: for a range of 8 to 135, level 71 gives 63 * 255 /
    // 127 = 126. A range of one value counts as full, which also avoids dividing by zero.
    const int v = preset->dmxStart == preset->dmxEnd
                      ? 255
                      : (level - preset->dmxStart) * 255 / (preset->dmxEnd - preset->dmxStart);
    colour.setRgb(v, v, v);
    return true;
}

void CFixturePainter::SetColorDimmer(int index, QColor& colour)
{
    CVXChannel const* channel = profile->colorDimmerChannels.value(index);
    if (!channel)
        return;
    // Blends from colorMin at 0 to colorMax at 255: level 51 is a fifth of the way, so red 0 to
    // 200 gives 40.
    const float t = Level(channel) / 255.0f;
    QColor const& lo = channel->colorMin;
    QColor const& hi = channel->colorMax;
    colour.setRgb(int(lo.red() * (1 - t) + hi.red() * t), int(lo.green() * (1 - t) + hi.green() * t),
                  int(lo.blue() * (1 - t) + hi.blue() * t));
}

void CFixturePainter::SetBeamColor(CVXChannel* channel, QColor const& colour, bool additive)
{
    if (!channel)
        return;
    ForEachBeam(channel, nbBeams, [&](int b) {
        // A beam whose beamSet flag is down takes the colour as it is, since a subtractive merge
        // with the black start value would stay black; after that, colours merge.
        beamColors[b] = beamSet[b] ? MergeColor(beamColors[b], colour, additive) : colour;
        beamSet[b] = true;
    });
}

void CFixturePainter::SetMasterBeamColor(CVXChannel* channel, QColor const& colour)
{
    if (!channel)
        return;
    QList<bool> const& newer = fixture->groupFlags;
    ForEachBeam(channel, nbBeams, [&](int b) {
        if (b < newer.size() && newer[b])
            return;
        beamColors[b] = colour;
        beamSet[b] = true;
    });
}

void CFixturePainter::ComputeLiveColors()
{
    liveChanged = false;
    for (int i = 0; i < nbBeams; i++) {
        beamColors[i] = Qt::black;
        beamSet[i] = false;
    }
    if (!fixture || !profile)
        return;
    QColor colour;
    if (profile->hasColor)
        for (int g = 0; g < profile->redChannels.size(); g++) {
            SetColor(g, colour);
            SetBeamColor(profile->redChannels[g], colour, false);
        }
    if (profile->hasMasterColor) {
        for (int i = 0; i < nbBeams; i++)
            beamSet[i] = false;
        for (int g = 0; g < profile->masterRedChannels.size(); g++) {
            // SetMasterColor goes first because it clears the flags that SetMasterBeamColor tests.
            SetMasterColor(g, colour);
            SetMasterBeamColor(profile->masterRedChannels[g], colour);
        }
    }
    // Dimmers merge as grey without adding: a full 255 leaves a colour unchanged, while 155 takes
    // 100 off each component, down to 0.
    for (int master = 0; master < 2; master++) {
        QList<CVXChannel*> const& dimmers = master ? profile->masterDimmerChannels : profile->dimmerChannels;
        for (int i = 0; i < dimmers.size(); i++)
            if (SetDimmer(i, colour, master))
                SetBeamColor(dimmers[i], colour, false);
    }
    for (int i = 0; i < profile->colorDimmerChannels.size(); i++) {
        SetColorDimmer(i, colour);
        // Merged as added light, after the dimmers, so those do not darken it.
        SetBeamColor(profile->colorDimmerChannels[i], colour, true);
    }
}

// A unit u of the cell lands at (pos + u) * zoom, so positions are given unscaled. The save() has
// to be matched by a restore() in the caller.
void CFixturePainter::Begin(QPainter* p, QPoint const& pos, float zoom) const
{
    p->save();
    p->scale(zoom, zoom);
    p->translate(pos);
}

namespace {
QRect PlayingMark(QRect const& r)
{
    // A square in the upper right corner: a 20 by 20 cell at the origin gets columns 16 to 19 and
    // rows 0 to 3.
    return QRect(QPoint(r.left() + 16, r.top()), QPoint(r.right(), r.bottom() - 16));
}
}

void CFixturePainter::DrawPlayingMark(QPainter* p, QRect const& r) const
{
    if (fixture && !IsBlack(fixture->playingColor))
        p->fillRect(PlayingMark(r), fixture->playingColor);
}

void CFixturePainter::DrawCell(QPainter* p, int beam) const
{
    // A rectangle outline takes the engine's rectangle path, many times
    // faster than a general path and the same pixels.
    if (IsRectShape(shape))
        p->drawRect(beamPaths[beam].boundingRect());
    else
        p->drawPath(beamPaths[beam]);
}

// Answers the whole scale, or 0 when stamps cannot be used. Ask before scaling the painter, since
// any transform beyond a translation gives 0.
int CFixturePainter::StampScale(QPainter const* p, float zoom) const
{
    // Stamps hold whole pixels: rectangles at whole-unit offsets, a whole
    // zoom over a whole-pixel device origin, aliased, over the raster engine,
    // the colours laid as they are (every cell colour here is opaque).
    if (!IsRectShape(shape) || zoom < 1 || zoom > 8 || !IsWhole(zoom) || width < 1 || height < 1
        || std::max(width, height) > 512)
        return 0;
    QPaintEngine const* engine = p->paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || p->testRenderHint(QPainter::Antialiasing)
        || p->compositionMode() != QPainter::CompositionMode_SourceOver || p->opacity() != 1.0)
        return 0;
    QTransform const& m = p->deviceTransform();
    if (m.type() > QTransform::TxTranslate || !IsWhole(m.dx()) || !IsWhole(m.dy()))
        return 0;
    for (QPainterPath const& path : beamPaths) {
        const QPointF corner = path.boundingRect().topLeft();
        if (!IsWhole(corner.x()) || !IsWhole(corner.y()))
            return 0;
    }
    return int(zoom);
}

void CFixturePainter::StampCell(QPainter* p, QPoint const& pos, int scale, int beam, QPen const& pen,
                                QColor const& colour) const
{
    CellStamp const& stamp = Stamp(width, height, scale, pen);
    // Only the painter's translation is in force, so the scale is applied by hand: pos (30, 10)
    // with a beam at (20, 0) and scale 2 starts at (100, 20).
    const QPoint origin = (pos + beamPaths[beam].boundingRect().topLeft().toPoint()) * scale;
    for (QRect const& r : stamp.fill)
        p->fillRect(r.translated(origin), colour);
    const QColor line = pen.color();
    for (QRect const& r : stamp.outline)
        p->fillRect(r.translated(origin), line);
}

void CFixturePainter::StampPlayingMark(QPainter* p, QPoint const& pos, int scale, QRect const& r) const
{
    // The rectangle the scaled painter maps the mark to, unnormalised sides
    // included.
    if (fixture && !IsBlack(fixture->playingColor))
        p->fillRect(QTransform(scale, 0, 0, scale, scale * pos.x(), scale * pos.y()).mapRect(QRectF(PlayingMark(r))),
                    fixture->playingColor);
}

// Caches the text and font, since drawing repeats with the same values. twoLines needs a bound
// fixture, as the address is read from it; Draw sees to that.
CFixturePainter::Label const& CFixturePainter::LabelFor(bool twoLines, int labelWidth)
{
    static const QFont smallFont = VXArial(4);
    const int value = fixture ? fixture->id : number;
    const int address = twoLines ? fixture->address : -1;
    if (label.valid && label.value == value && label.address == address && label.twoLines == twoLines
        && label.labelWidth == labelWidth)
        return label;
    label.valid = true;
    label.value = value;
    label.address = address;
    label.twoLines = twoLines;
    label.labelWidth = labelWidth;
    if (twoLines) {
        label.text = QStringLiteral("ID : %1\n@ : %2").arg(value).arg(address + 1);
        label.font = &smallFont;
    } else {
        label.text = QString::number(value);
        // Ids of four digits and more shrink to a dimmer's cell.
        label.font = &VXArialToFit(label.text, labelWidth, 10);
    }
    return label;
}

void CFixturePainter::Draw(QPainter* p, QPoint const& pos, float zoom)
{
    Begin(p, pos, zoom);
    for (int i = 0; i < nbBeams; i++) {
        p->setBrush(beamColors[i]);
        DrawCell(p, i);
        DrawPlayingMark(p, beamRects[i]);
    }
    if (zoom >= 1) {
        const bool triangle = shape == vxShapeTriangle;
        // A triangle is narrow at the top, so its label starts 8 units lower.
        const QRect area = beamRects[0].adjusted(1, triangle ? 8 : 0, -1, 0);
        p->setPen(CellPen());
        Label const& text = LabelFor(fixture && zoom >= 2 && !triangle, area.width());
        p->setFont(*text.font);
        p->drawText(area, Qt::AlignCenter, text.text);
    }
    p->restore();
}

// Hashes what the drawing depends on; beamColors must be current for the mode, which LookByMode
// sees to. Anything new that the drawing reads has to be mixed in too, or a change to it will not
// be repainted.
quint64 CFixturePainter::Look(QPoint const& pos, float zoom, int mode, QList<bool> const& selected, int dimmer) const
{
    quint64 h = 0xcbf29ce484222325ull;
    for (quint64 v : {quint64(quint32(mode)), ZoomLook(zoom), quint64(quint32(pos.x())), quint64(quint32(pos.y())),
                      quint64(quint32(width)), quint64(quint32(height)), quint64(quint32(shape)),
                      quint64(quint32(nbBeams)), quint64(quintptr(profile)), quint64(quintptr(fixture)),
                      quint64(quint32(number)), quint64(quint32(dimmer))})
        h = MixLook(h, v);
    if (fixture) {
        h = MixLook(h, quint32(fixture->id));
        h = MixLook(h, quint32(fixture->address));
        h = MixLook(h, fixture->playingColor.rgba());
    }
    for (int i = 0; i < nbBeams; i++) {
        h = MixLook(h, selected.value(i) ? 1 : 2);
        // Pictures do not show beam colours, so a level change need not repaint them; the pixmap's
        // cache key stands in for the picture's content.
        if (mode != eFixtDrawPicture)
            h = MixLook(h, beamColors[i].rgba());
    }
    if (mode == eFixtDrawPicture && profile)
        h = MixLook(h, quint64(profile->picture.cacheKey()));
    return h | 1;
}

void CFixturePainter::DrawPicture(QPainter* p, QPoint const& pos, float zoom, QList<bool>& selected)
{
    static const QPen defaultPen(Qt::black);
    static const QPen selPen(QColor(229, 121, 72), 1);
    static const QFont font = VXArial(4);
    if (!fixture)
        return;
    Begin(p, pos, zoom);
    for (int i = 0; i < nbBeams; i++) {
        QRect const& r = beamRects[i];
        if (selected.value(i)) {
            p->fillRect(r, QColor(250, 232, 151));
            p->setPen(selPen);
            p->drawRect(r);
        }
        if (profile) {
            // At larger zooms the picture of a 20 by 20 cell shrinks to columns 4 to 15 and rows 3
            // to 14, leaving room for the ID above and the address below.
            const QRect target = zoom > 2 ? r.adjusted(4, 3, -4, -5) : r;
            p->drawPixmap(target, profile->picture);
        }
        DrawPlayingMark(p, r);
    }
    if (zoom > 2) {
        QRect const& r = beamRects[0];
        p->setPen(defaultPen);
        p->setFont(font);
        p->drawText(QRect(QPoint(r.left() + 1, r.top() + 1), QPoint(r.right() - 1, r.top() + 3)), Qt::AlignCenter,
                    QStringLiteral("ID : %1").arg(fixture->id));
        p->drawText(QRect(QPoint(r.left() + 1, r.bottom() - 3), QPoint(r.right() - 1, r.bottom() - 1)),
                    Qt::AlignCenter, QStringLiteral("@ : %1").arg(fixture->address + 1));
    }
    p->restore();
}

namespace {
QPen const& LivePen(bool selected)
{
    static const QPen selPen(QBrush(QColor(229, 121, 72)), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    return selected ? selPen : CellPen();
}

// The colour with an effect dimmer of dimmer percent divided out; clamped,
// since a level past the dimmer's share cannot be shown brighter than full.
QColor Undimmed(QColor const& c, int dimmer)
{
    // Takes in -1 for no colour effect, and 0, which cannot be divided by. At 50 percent the
    // factor is 2: 120 shows as 240 and 200 is held at 255.
    if (dimmer < 1)
        return c;
    const float f = 100.0f / float(dimmer);
    auto scale = [f](int v) { return std::min(255, int(float(v) * f)); };
    return QColor(scale(c.red()), scale(c.green()), scale(c.blue()));
}
}

void CFixturePainter::DrawLive(QPainter* p, QPoint const& pos, float zoom, QList<bool>& selected, int dimmer)
{
    // Read and cleared at once, so the permission to reuse colours lasts for one call, even one
    // that returns early.
    const bool ready = std::exchange(liveReady, false);
    if (!fixture)
        return;
    if (!ready)
        ComputeLiveColors();
    // Asked before the painter is scaled. Stamps are filled rectangles, so pen, brush and
    // transform need no restoring on this path.
    if (const int scale = StampScale(p, zoom)) {
        for (int i = 0; i < nbBeams; i++) {
            StampCell(p, pos, scale, i, LivePen(selected.value(i)), Undimmed(beamColors[i], dimmer));
            StampPlayingMark(p, pos, scale, beamRects[i]);
        }
        return;
    }
    // Drawn on every tick: the caller's transform, pen and brush are put back
    // by hand, since save() copies the whole painter state.
    const QTransform transform = p->worldTransform();
    const QPen pen = p->pen();
    const QBrush brush = p->brush();
    p->scale(zoom, zoom);
    p->translate(pos);
    for (int i = 0; i < nbBeams; i++) {
        p->setPen(LivePen(selected.value(i)));
        p->setBrush(Undimmed(beamColors[i], dimmer));
        DrawCell(p, i);
        DrawPlayingMark(p, beamRects[i]);
    }
    p->setWorldTransform(transform);
    p->setPen(pen);
    p->setBrush(brush);
}

void CFixturePainter::DrawShape(QPainter* p, QPoint const& pos, float zoom, QList<bool>& shown,
                                QColor const& colour, QList<bool>& selected, int dimmer)
{
    if (!fixture)
        return;
    // The live cells come first; the shape's beams are then drawn over them, with the outline
    // still showing the selection.
    DrawLive(p, pos, zoom, selected, dimmer);
    if (const int scale = StampScale(p, zoom)) {
        for (int i = 0; i < nbBeams; i++)
            if (shown.value(i))
                StampCell(p, pos, scale, i, LivePen(selected.value(i)), colour);
        return;
    }
    Begin(p, pos, zoom);
    p->setBrush(colour);
    for (int i = 0; i < nbBeams; i++)
        if (shown.value(i)) {
            p->setPen(LivePen(selected.value(i)));
            DrawCell(p, i);
        }
    p->restore();
}

void CFixturePainter::DrawBeamOff(QPainter* p, QPoint const& pos, float zoom)
{
    const QColor off(100, 100, 100);
    if (const int scale = StampScale(p, zoom)) {
        for (int i = 0; i < nbBeams; i++)
            StampCell(p, pos, scale, i, CellPen(), off);
        return;
    }
    Begin(p, pos, zoom);
    p->setPen(CellPen());
    p->setBrush(off);
    for (int i = 0; i < nbBeams; i++)
        DrawCell(p, i);
    p->restore();
}

void CFixturePainter::DrawBeamOn(QPainter* p, QPoint const& pos, float zoom, int beam)
{
    DrawBeamOff(p, pos, zoom);
    if (beam < 0 || beam >= nbBeams)
        return;
    if (const int scale = StampScale(p, zoom)) {
        StampCell(p, pos, scale, beam, CellPen(), Qt::white);
        return;
    }
    Begin(p, pos, zoom);
    p->setPen(CellPen());
    p->setBrush(Qt::white);
    DrawCell(p, beam);
    p->restore();
}
