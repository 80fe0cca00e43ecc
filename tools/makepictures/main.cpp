// Draws every picture the program names by file: channel kinds (with the
// rotation and shake overlays), fixture categories, the level faders' pieces
// and the small icons, the options' page icons, the splash picture and the
// window icon into resources/images/ with their .qrc, preset kinds into data/System/Presets/.
// Simple shapes and text only, so the output is the same on every run with the
// same fonts.
#include "Draw.h"
#include "FaderPictures.h"
#include "show/VXTypes.h"
#include "ui/profile/SystemPresets.h"
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QTextStream>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Renders the pictures one after another, saves each as PNG and finally writes the resource list
// that names them. Pictures composed here stack layers on one painter: Tile() for the background,
// DrawGlyph() for the symbol, DrawMarks() for what lies over it and Text() for a label, with two
// tables turning a kind number into glyph and marks. Further pictures arrive from other functions
// as pairs of name and image. Save() is the common way to disk and collects the names for
// images.qrc, which must therefore be written last. A failed save does not stop the run but turns
// the exit code to 1.
enum Glyph {
    gUndef, gPan, gTilt, gRollerX, gRollerY, gColorWheel, gDimmer, gGoboWheel, gGobo, gIris, gZoom,
    gShutterOpen, gShutterClosed, gFocus, gFrost, gSpeed, gPrism, gLampOn, gLampOff, gFilter, gSmoke,
    gColor, gWhiteAmber, gColorDimmer, gMacro, gControl, gFlash, gNone
};
// Bit flags, so a picture can carry several: mShake | mPulse is 12. A new mark needs the next free
// power of two, 64.
enum Mark { mNone = 0, mRot = 1, mIndex = 2, mShake = 4, mPulse = 8, mStrobe = 16, mMoving = 32 };

// An empty initialiser gives glyph 0, which is gUndef, no marks and an invalid colour; unfilled
// table entries rely on that and show a question mark.
struct Picture {
    Glyph glyph;
    // Mark values joined with |, held as an int because that is the type the operator yields for a
    // plain enum.
    int marks;
    QColor color; // for gColor
};

const QColor ink(235, 235, 228);
const QColor accent(255, 170, 40);
const QColor body(120, 126, 134);
const QColor bodyDark(70, 74, 80);

// Round caps and joins let separate strokes that end in one point, such as an arrow's shaft and
// barbs, meet without a notch.
QPen Pen(QColor const& c, qreal w)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Draws the shaft from a to b and two barbs of length head that run back from b. The barbs are
// turned by 2.5 / 6 radians, about 24 degrees, to either side: from (0, 0) to (10, 0) with head 5
// they end near (5.4, -2) and (5.4, 2). If a equals b the angle is 0 and the head points right.
void Arrow(QPainter& p, QPointF a, QPointF b, qreal head)
{
    p.drawLine(a, b);
    const qreal ang = std::atan2(b.y() - a.y(), b.x() - a.x());
    for (qreal side : {2.5, -2.5})
        p.drawLine(b, b - QPointF(std::cos(ang + side / 6.0) * head, std::sin(ang + side / 6.0) * head));
}

// Both arrows start in the middle, so their shafts together form one line with a head at either
// end.
void DoubleArrow(QPainter& p, QPointF a, QPointF b, qreal head)
{
    const QPointF m = (a + b) / 2;
    Arrow(p, m, a, head);
    Arrow(p, m, b, head);
}

// Changes the painter's font and pen and leaves them so. The height of the box is not measured, so
// px has to suit it.
void Text(QPainter& p, QRectF r, QString const& text, qreal px, QColor const& c)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setBold(true);
    // The size is cut to a whole number, and Qt demands one above 0. The shrinking below stops at
    // 6 pixels, so a text too wide even then keeps that size.
    f.setPixelSize(qMax(1, int(px)));
    // Shrink until the text fits the box.
    while (f.pixelSize() > 6 && QFontMetricsF(f).horizontalAdvance(text) > r.width())
        f.setPixelSize(f.pixelSize() - 1);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, text);
}

void GoboDisc(QPainter& p, QPointF c, qreal r)
{
    p.setPen(Pen(ink, r * 0.12));
    p.setBrush(bodyDark);
    p.drawEllipse(c, r, r);
    // A five-point star cut-out.
    QPolygonF star;
    // Ten points 36 degrees apart alternate between the outer radius 0.72 r and the inner 0.3 r.
    // The first is at -90 degrees, which is the top because y grows downwards.
    for (int i = 0; i < 10; i++) {
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        const qreal rr = i % 2 ? r * 0.3 : r * 0.72;
        star << c + QPointF(std::cos(a) * rr, std::sin(a) * rr);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(star);
}

// Glyphs are drawn around centre c within radius r.
void DrawGlyph(QPainter& p, Glyph g, QPointF c, qreal r, QColor const& color)
{
    // Keeps thin lines visible in small pictures: r = 14 gives 1.82, while r = 9 would give 1.17
    // and is raised to 1.5.
    const qreal lw = qMax(1.5, r * 0.13);
    p.setBrush(Qt::NoBrush);
    p.setPen(Pen(ink, lw));
    switch (g) {
    case gUndef:
        Text(p, QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), QStringLiteral("?"), r * 1.7, ink);
        break;
    case gPan:
        DoubleArrow(p, c - QPointF(r, 0), c + QPointF(r, 0), r * 0.45);
        p.drawEllipse(c, r * 0.2, r * 0.2);
        break;
    case gTilt:
        DoubleArrow(p, c - QPointF(0, r), c + QPointF(0, r), r * 0.45);
        p.drawEllipse(c, r * 0.2, r * 0.2);
        break;
    case gRollerX:
    case gRollerY: {
        const bool x = g == gRollerX;
        p.setBrush(bodyDark);
        p.drawRoundedRect(QRectF(c.x() - r * 0.5, c.y() - r * 0.5, r, r), r * 0.2, r * 0.2);
        if (x)
            DoubleArrow(p, c - QPointF(r, 0), c + QPointF(r, 0), r * 0.35);
        else
            DoubleArrow(p, c - QPointF(0, r), c + QPointF(0, r), r * 0.35);
        break;
    }
    case gColorWheel: {
        const QColor segs[6] = {Qt::red, QColor(255, 200, 0), Qt::green, Qt::cyan, Qt::blue, Qt::magenta};
        const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
        p.setPen(Qt::NoPen);
        // Six sectors of 60 degrees close the circle, counterclockwise from three o'clock. The
        // outline follows afterwards so that it covers their outer edges.
        for (int i = 0; i < 6; i++) {
            p.setBrush(segs[i]);
            p.drawPie(box, i * 60 * 16, 60 * 16);
        }
        p.setPen(Pen(ink, lw * 0.7));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(box);
        break;
    }
    case gDimmer: {
        for (int i = 0; i < 8; i++) {
            const qreal a = i * M_PI / 4;
            const QPointF d(std::cos(a), std::sin(a));
            p.drawLine(c + d * r * 0.68, c + d * r);
        }
        p.setBrush(QColor(255, 220, 120));
        p.drawEllipse(c, r * 0.45, r * 0.45);
        p.setPen(Qt::NoPen);
        p.setBrush(bodyDark);
        // From 90 degrees over a span of 180 counterclockwise: the left half of the lamp is
        // darkened.
        p.drawPie(QRectF(c.x() - r * 0.45, c.y() - r * 0.45, r * 0.9, r * 0.9), 90 * 16, 180 * 16);
        break;
    }
    case gGoboWheel: {
        p.setBrush(bodyDark);
        p.drawEllipse(c, r, r);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        // The holes sit at 0.6 r with radius 0.2 r, so they reach 0.8 r and stay inside the wheel;
        // neighbouring centres are 0.6 r apart and the holes do not touch.
        for (int i = 0; i < 6; i++) {
            const qreal a = i * M_PI / 3;
            p.drawEllipse(c + QPointF(std::cos(a), std::sin(a)) * r * 0.6, r * 0.2, r * 0.2);
        }
        break;
    }
    case gGobo:
        GoboDisc(p, c, r);
        break;
    case gIris:
        for (qreal f : {1.0, 0.66, 0.33})
            p.drawEllipse(c, r * f, r * f);
        break;
    case gZoom: {
        const QPointF tip = c + QPointF(-r, 0);
        p.drawLine(tip, c + QPointF(r * 0.8, -r * 0.8));
        p.drawLine(tip, c + QPointF(r * 0.8, r * 0.8));
        // The right half of an ellipse centred 0.8 r to the right, so it joins the open ends of
        // the two lines and bulges out to 1.2 r.
        p.drawArc(QRectF(c.x() + r * 0.4, c.y() - r * 0.8, r * 0.8, r * 1.6), -90 * 16, 180 * 16);
        break;
    }
    case gShutterOpen:
    case gShutterClosed: {
        // Half the width of the opening. With r = 14 an open shutter has 4.9 on either side and
        // blades 9.1 wide; a closed one has 0, so the blades meet in the middle.
        const qreal gap = g == gShutterOpen ? r * 0.35 : 0;
        // The strip of light is drawn without an outline, after which the pen is put back for the
        // blades.
        if (gap > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 240, 170));
            p.drawRect(QRectF(c.x() - gap, c.y() - r, 2 * gap, 2 * r));
            p.setPen(Pen(ink, lw));
        }
        p.setBrush(body);
        p.drawRect(QRectF(c.x() - r, c.y() - r, r - gap, 2 * r));
        p.drawRect(QRectF(c.x() + gap, c.y() - r, r - gap, 2 * r));
        break;
    }
    case gFocus:
        p.drawEllipse(c, r * 0.7, r * 0.7);
        p.drawLine(c - QPointF(r, 0), c + QPointF(r, 0));
        p.drawLine(c - QPointF(0, r), c + QPointF(0, r));
        break;
    case gFrost:
        // Three lines through the centre, 60 degrees apart, make the six arms of a snowflake.
        for (int i = 0; i < 3; i++) {
            const qreal a = M_PI / 2 + i * M_PI / 3;
            const QPointF d(std::cos(a), std::sin(a));
            p.drawLine(c - d * r, c + d * r);
            // The sign picks one end of the line. n is perpendicular to it, so the two twigs at
            // 0.6 r lean outwards to either side of the arm.
            for (qreal s : {-1.0, 1.0}) {
                const QPointF e = c + d * r * 0.6 * s;
                const QPointF n(-d.y(), d.x());
                p.drawLine(e, e + (d * s + n) * r * 0.25);
                p.drawLine(e, e + (d * s - n) * r * 0.25);
            }
        }
        break;
    case gSpeed: {
        // The box is shifted down so that its centre is 0.2 r below c, the point where the needle
        // starts; moving one means moving the other.
        p.drawArc(QRectF(c.x() - r, c.y() - r * 0.8, 2 * r, 2 * r), 0, 180 * 16);
        p.setPen(Pen(accent, lw));
        p.drawLine(c + QPointF(0, r * 0.2), c + QPointF(r * 0.6, -r * 0.5));
        break;
    }
    case gPrism: {
        QPolygonF tri;
        for (int i = 0; i < 3; i++) {
            const qreal a = -M_PI / 2 + i * 2 * M_PI / 3;
            tri << c + QPointF(std::cos(a), std::sin(a)) * r;
        }
        p.setBrush(QColor(150, 200, 255, 90));
        p.drawPolygon(tri);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        // A dot halfway between each corner and the centre.
        for (QPointF const& v : tri)
            p.drawEllipse((v + c) / 2, r * 0.14, r * 0.14);
        break;
    }
    case gLampOn:
    case gLampOff: {
        p.setBrush(g == gLampOn ? QColor(255, 225, 90) : body);
        p.drawEllipse(c - QPointF(0, r * 0.25), r * 0.6, r * 0.6);
        p.setBrush(body);
        p.drawRect(QRectF(c.x() - r * 0.3, c.y() + r * 0.4, r * 0.6, r * 0.5));
        if (g == gLampOn) {
            p.setPen(Pen(QColor(255, 225, 90), lw * 0.8));
            // Five rays 36 degrees apart, centred on the upward direction, from -162 to -18
            // degrees. They leave the underside free for the socket.
            for (int i = -2; i <= 2; i++) {
                const qreal a = -M_PI / 2 + i * M_PI / 5;
                const QPointF d(std::cos(a), std::sin(a));
                p.drawLine(c - QPointF(0, r * 0.25) + d * r * 0.78, c - QPointF(0, r * 0.25) + d * r);
            }
        }
        break;
    }
    case gFilter: {
        const QColor stripes[3] = {QColor(255, 80, 80), QColor(90, 220, 90), QColor(90, 130, 255)};
        p.setPen(Qt::NoPen);
        // Three stripes of 0.54 r make 1.62 r, slightly more than the frame's 1.6 r, so no gap
        // opens at the right; the frame's line is drawn over the excess.
        for (int i = 0; i < 3; i++) {
            p.setBrush(stripes[i]);
            p.drawRect(QRectF(c.x() - r * 0.8 + i * r * 0.54, c.y() - r * 0.8, r * 0.54, r * 1.6));
        }
        p.setPen(Pen(ink, lw));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(c.x() - r * 0.8, c.y() - r * 0.8, r * 1.6, r * 1.6));
        break;
    }
    case gSmoke:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 200, 205));
        p.drawEllipse(c + QPointF(-r * 0.45, r * 0.2), r * 0.45, r * 0.45);
        p.drawEllipse(c + QPointF(r * 0.45, r * 0.2), r * 0.45, r * 0.45);
        p.drawEllipse(c + QPointF(0, -r * 0.2), r * 0.55, r * 0.55);
        break;
    case gColor:
        p.setBrush(color);
        p.drawEllipse(c, r * 0.85, r * 0.85);
        break;
    case gWhiteAmber: {
        const QRectF box(c.x() - r * 0.85, c.y() - r * 0.85, r * 1.7, r * 1.7);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // The white half is on the left, from 90 to 270 degrees, and the amber half on the right,
        // from -90 to 90. The outline comes last to cover the seam at the rim.
        p.drawPie(box, 90 * 16, 180 * 16);
        p.setBrush(QColor(255, 191, 0));
        p.drawPie(box, -90 * 16, 180 * 16);
        p.setPen(Pen(ink, lw));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(box);
        break;
    }
    case gColorDimmer: {
        // The gradient spans the full 2 r while the disc has radius 0.85 r, so it shows the part
        // from 7.5 to 92.5 percent and neither end colour in full.
        QLinearGradient grad(c - QPointF(r, 0), c + QPointF(r, 0));
        grad.setColorAt(0, Qt::black);
        grad.setColorAt(1, QColor(255, 120, 40));
        p.setBrush(grad);
        p.drawEllipse(c, r * 0.85, r * 0.85);
        break;
    }
    case gMacro:
        p.drawRoundedRect(QRectF(c.x() - r * 0.85, c.y() - r * 0.85, r * 1.7, r * 1.7), r * 0.2, r * 0.2);
        Text(p, QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), QStringLiteral("M"), r * 1.2, ink);
        break;
    case gControl:
        for (int i = 0; i < 8; i++) {
            const qreal a = i * M_PI / 4;
            const QPointF d(std::cos(a), std::sin(a));
            p.drawLine(c + d * r * 0.6, c + d * r * 0.95);
        }
        // Drawn after the teeth, which start at 0.6 r, so the rim at 0.62 r covers their inner
        // ends.
        p.drawEllipse(c, r * 0.62, r * 0.62);
        p.drawEllipse(c, r * 0.22, r * 0.22);
        break;
    case gFlash: {
        QPolygonF bolt;
        // The six points are symmetric under a half turn about c. DrawMarks() uses the same bolt
        // at a smaller size for mStrobe.
        bolt << c + QPointF(r * 0.2, -r) << c + QPointF(-r * 0.5, r * 0.1) << c + QPointF(0, r * 0.1)
             << c + QPointF(-r * 0.2, r) << c + QPointF(r * 0.5, -r * 0.1) << c + QPointF(0, -r * 0.1);
        p.setPen(Pen(QColor(255, 240, 120), lw * 0.5));
        p.setBrush(QColor(255, 225, 60));
        p.drawPolygon(bolt);
        break;
    }
    case gNone:
        break;
    }
}

// Marks over a glyph: rotation arc, index notch, shake zigzag, pulse wave,
// strobe bolt and movement arrow, all in the accent colour.
void DrawMarks(QPainter& p, int marks, QPointF c, qreal r)
{
    const qreal lw = qMax(1.5, r * 0.12);
    p.setBrush(Qt::NoBrush);
    p.setPen(Pen(accent, lw));
    if (marks & mRot) {
        const QRectF box(c.x() - r * 1.15, c.y() - r * 1.15, r * 2.3, r * 2.3);
        p.drawArc(box, 30 * 16, 240 * 16);
        // The arc ends at 270 degrees. drawArc counts counterclockwise while y grows downwards,
        // hence the minus sign: the direction becomes (0, 1), the bottom of the circle.
        const qreal a = -(30 + 240) * M_PI / 180;
        const QPointF end = c + QPointF(std::cos(a), std::sin(a)) * r * 1.15;
        const QPointF tangent(std::sin(a), -std::cos(a));
        p.drawLine(end, end + (tangent + QPointF(std::cos(a), std::sin(a)) * 0.8) * r * 0.35);
        p.drawLine(end, end + (tangent - QPointF(std::cos(a), std::sin(a)) * 0.8) * r * 0.35);
    }
    if (marks & mIndex) {
        QPolygonF notch;
        // A triangle pointing down into the glyph from above, with its tip at 0.75 r and its base
        // at 1.2 r.
        notch << c + QPointF(0, -r * 0.75) << c + QPointF(-r * 0.3, -r * 1.2) << c + QPointF(r * 0.3, -r * 1.2);
        p.setBrush(accent);
        p.drawPolygon(notch);
        p.setBrush(Qt::NoBrush);
    }
    if (marks & mShake) {
        QPolygonF zig;
        // Seven points spread evenly over the glyph's width, at 1.25 r for even i and 0.85 r for
        // odd i, so the line starts and ends low.
        for (int i = 0; i <= 6; i++)
            zig << c + QPointF(-r + i * r / 3, r * 1.05 + (i % 2 ? -r * 0.2 : r * 0.2));
        p.drawPolyline(zig);
    }
    if (marks & mPulse) {
        QPolygonF wave;
        // y0 is the resting level and y1, being smaller, the raised one. Two pulses 0.4 r wide
        // follow each other, and the line ends at 2 r, right below the glyph's right edge.
        const qreal y0 = c.y() + r * 1.1, y1 = c.y() + r * 0.7;
        const qreal x0 = c.x() - r;
        wave << QPointF(x0, y0) << QPointF(x0 + r * 0.3, y0) << QPointF(x0 + r * 0.3, y1)
             << QPointF(x0 + r * 0.7, y1) << QPointF(x0 + r * 0.7, y0) << QPointF(x0 + r * 1.2, y0)
             << QPointF(x0 + r * 1.2, y1) << QPointF(x0 + r * 1.6, y1) << QPointF(x0 + r * 1.6, y0)
             << QPointF(x0 + r * 2, y0);
        p.drawPolyline(wave);
    }
    if (marks & mStrobe)
        DrawGlyph(p, gFlash, c + QPointF(r * 0.55, r * 0.55), r * 0.55, QColor());
    if (marks & mMoving) {
        // The strobe branch goes through DrawGlyph(), which replaces the pen, so the accent pen
        // has to be set again here.
        p.setPen(Pen(accent, lw));
        DoubleArrow(p, c + QPointF(-r, r * 1.05), c + QPointF(r, r * 1.05), r * 0.3);
    }
}

// The kind must lie within 0 and vxChannelTypeCount - 1, as it is used as an index without a
// check.
Picture ChannelPicture(int kind)
{
    // Found by subtracting vxChannelRed, so the six colour kinds must have consecutive numbers in
    // this order.
    static const QColor colours[6] = {Qt::red, Qt::green, QColor(40, 90, 255), Qt::cyan, Qt::magenta, Qt::yellow};
    if (kind >= vxChannelRed && kind <= vxChannelYellow)
        return {gColor, mNone, colours[kind - vxChannelRed]};
    // Indexed by the kind's number, so entries must keep the order of the enumeration. The six
    // empty ones hold places and keep gWhiteAmber at index 31. If the count grows and no entry is
    // added, the new last kinds get a question mark.
    static const Picture table[vxChannelTypeCount] = {
        {gUndef, mNone, {}}, {gPan, mNone, {}}, {gTilt, mNone, {}}, {gRollerX, mNone, {}},
        {gRollerY, mNone, {}}, {gColorWheel, mNone, {}}, {gColorWheel, mRot, {}}, {gDimmer, mNone, {}},
        {gGoboWheel, mNone, {}}, {gGobo, mRot, {}}, {gGobo, mIndex, {}}, {gGobo, mShake, {}},
        {gGoboWheel, mRot, {}}, {gIris, mNone, {}}, {gZoom, mNone, {}}, {gShutterOpen, mNone, {}},
        {gFocus, mNone, {}}, {gFrost, mNone, {}}, {gSpeed, mNone, {}}, {gPrism, mNone, {}},
        {gPrism, mRot, {}}, {gPrism, mIndex, {}}, {gLampOn, mNone, {}}, {gFilter, mNone, {}},
        {gSmoke, mNone, {}}, {}, {}, {}, {}, {}, {},
        {gWhiteAmber, mNone, {}}, {gColorDimmer, mNone, {}}, {gMacro, mNone, {}}, {gControl, mNone, {}},
    };
    return table[kind];
}

Picture PresetPicture(int kind)
{
    // Indexed like the channel table, without a range check. Several kinds share a drawing here,
    // so their pictures differ only where a label is added.
    static const Picture table[vxPresetTypeCount] = {
        {gUndef, mNone, {}}, {gColorWheel, mNone, {}}, {gUndef, mNone, {}}, {gColorWheel, mRot, {}},
        {gDimmer, mNone, {}}, {gDimmer, mNone, {}}, {gDimmer, mPulse, {}}, {gUndef, mNone, {}},
        {gGobo, mRot, {}}, {gGobo, mIndex, {}}, {gGobo, mShake, {}}, {gGoboWheel, mRot, {}},
        {gIris, mNone, {}}, {gIris, mNone, {}}, {gIris, mPulse, {}}, {gZoom, mNone, {}},
        {gZoom, mNone, {}}, {gLampOn, mNone, {}}, {gLampOff, mNone, {}}, {gShutterOpen, mNone, {}},
        {gShutterClosed, mNone, {}}, {gShutterClosed, mStrobe, {}}, {gFlash, mNone, {}},
        {gShutterClosed, mMoving, {}}, {gFocus, mNone, {}}, {gFocus, mNone, {}}, {gFrost, mNone, {}},
        {gFrost, mNone, {}}, {gSpeed, mNone, {}}, {gSpeed, mNone, {}}, {gSpeed, mNone, {}},
        {gPrism, mNone, {}}, {gPrism, mRot, {}}, {gPrism, mIndex, {}}, {gFilter, mNone, {}},
        {gFilter, mNone, {}}, {gFilter, mNone, {}}, {gSmoke, mNone, {}}, {gSmoke, mNone, {}},
        {gFrost, mPulse, {}}, {gZoom, mPulse, {}},
    };
    return table[kind];
}

void Tile(QPainter& p, int size)
{
    // One thirty-second of the tile: 1 for size 32 and 2 for 64. Margin, outline and corner radius
    // grow with it, so both sizes look alike.
    const qreal m = size / 32.0;
    p.setPen(Pen(QColor(140, 146, 152), m));
    p.setBrush(QColor(52, 56, 61));
    p.drawRoundedRect(QRectF(m, m, size - 2 * m, size - 2 * m), 4 * m, 4 * m);
}

// Channel kind: a 64 x 64 tile with the glyph and the kind's name below it.
QImage ChannelImage(int kind)
{
    return Draw(64, [kind](QPainter& p) {
        Tile(p, 64);
        const Picture pic = ChannelPicture(kind);
        // Placed above the middle to leave room for the name: with radius 14 the lowest mark, the
        // zigzag, comes down to 25 + 17.5 = 42.5, and the text box starts at 45.
        const QPointF c(32, 25);
        DrawGlyph(p, pic.glyph, c, 14, pic.color);
        DrawMarks(p, pic.marks, c, 14);
        Text(p, QRectF(4, 45, 56, 15), GetChannelName(kind).toUpper(), 11, ink);
    });
}

QImage OverlayImage(int marks)
{
    // No tile is painted, since the marks are to lie over another picture. With radius 22 the
    // zigzag ends at 55.5 and the rotation arc starts at 2.7, both inside the 64 square.
    return Draw(64, [marks](QPainter& p) { DrawMarks(p, marks, QPointF(32, 28), 22); });
}

QImage PresetImage(int kind)
{
    return Draw(32, [kind](QPainter& p) {
        Tile(p, 32);
        const Picture pic = PresetPicture(kind);
        // Marks that hang below the glyph move it up by 3; the zigzag then ends at 24.25 instead
        // of 27.25. Other pictures stay centred in the tile.
        const QPointF c(16, pic.marks & (mShake | mPulse | mMoving) ? 13 : 16);
        DrawGlyph(p, pic.glyph, c, 9, pic.color);
        DrawMarks(p, pic.marks, c, 9);
    });
}

// Fixture categories: a simple side view per category, varied by number.
void DrawFixture(QPainter& p, QString const& category, int n)
{
    p.setPen(Pen(QColor(30, 30, 30), 1.5));
    const QColor lens(255, 236, 160);
    if (category == QLatin1String("LED")) {
        const int cols[] = {3, 2, 3, 4, 6, 3, 5};
        const int rows[] = {1, 2, 3, 4, 1, 3, 5};
        // Seven grids, repeated from n = 8 on. For n = 7 there are 5 rows, so the box goes from y
        // = 3 to 61 and just fits the picture; a sixth row would not.
        const int c = cols[(n - 1) % 7], r = rows[(n - 1) % 7];
        const QRectF box(8, 32 - r * 5 - 4, 48, r * 10 + 8);
        p.setBrush(body);
        p.drawRoundedRect(box, 4, 4);
        const QColor leds[3] = {Qt::red, Qt::green, QColor(60, 110, 255)};
        p.setPen(Qt::NoPen);
        for (int y = 0; y < r; y++)
            for (int x = 0; x < c; x++) {
                // Colours follow the diagonals, so neighbours in a row or column differ.
                p.setBrush(leds[(x + y) % 3]);
                p.drawEllipse(QPointF(box.x() + (x + 0.5) * box.width() / c, box.y() + 4 + (y + 0.5) * 10), 3.5, 3.5);
            }
    } else if (category == QLatin1String("TRAD")) {
        // The housing grows by 6 per number and stays centred on x = 28: 24 long for n = 1, and 42
        // for n = 4, where it spans 7 to 49.
        const qreal len = 18 + n * 6;
        p.setBrush(bodyDark);
        p.drawRect(QRectF(28 - len / 2, 24, len, 18));
        p.setBrush(body);
        p.drawEllipse(QRectF(28 + len / 2 - 6, 18 + (n % 2) * 2, 14, 30 - (n % 2) * 4));
        p.setBrush(lens);
        p.drawEllipse(QRectF(28 + len / 2 - 2, 24, 6, 18));
        p.setBrush(Qt::NoBrush);
        // The lower half of an ellipse, as a bracket below the housing.
        p.drawArc(QRectF(22, 36, 12, 20), 180 * 16, 180 * 16);
    } else if (category == QLatin1String("SCAN")) {
        const qreal len = 30 + n * 6;
        p.setBrush(body);
        p.drawRoundedRect(QRectF(6, 26, len, 14), 3, 3);
        p.setBrush(QColor(190, 220, 240));
        p.drawPolygon(QPolygonF({QPointF(6 + len, 22), QPointF(6 + len + 12, 26), QPointF(6 + len, 44)}));
    } else if (category == QLatin1String("MH")) {
        p.setBrush(bodyDark);
        p.drawRect(QRectF(16, 50, 32, 8));
        p.setBrush(body);
        p.drawRect(QRectF(14, 22, 5, 30));
        p.drawRect(QRectF(45, 22, 5, 30));
        // Width, height and shape vary together so that the seven heads differ: n = 1 is an
        // ellipse 21 x 22, n = 5 one of 21 x 16, n = 4 a rounded box 18 x 16.
        const qreal w = 18 + (n % 4) * 3, h = n <= 3 ? 22 : 16;
        if (n % 2)
            p.drawEllipse(QRectF(32 - w / 2, 28 - h / 2, w, h));
        else
            p.drawRoundedRect(QRectF(32 - w / 2, 28 - h / 2, w, h), 4, 4);
        // The lens sits on the head's upper edge, so the fixture faces upwards.
        p.setBrush(lens);
        p.drawEllipse(QPointF(32, 28 - h / 2), w * 0.3, 2.5);
    } else if (category == QLatin1String("LASER")) {
        p.setBrush(bodyDark);
        p.drawRect(QRectF(6, 36, 26, 16));
        p.setPen(Pen(QColor(60, 255, 80), 1.5));
        // Five beams fan out from one point on the housing, ending at y = 26 to 58. The number
        // does not alter this drawing.
        for (int i = -2; i <= 2; i++)
            p.drawLine(QPointF(32, 42), QPointF(58, 42 + i * 8));
    } else { // OTHER
        // Six drawings for n = 1 to 6; a larger number starts over with the first.
        switch ((n - 1) % 6) {
        case 0: // smoke machine
            p.setBrush(bodyDark);
            p.drawRect(QRectF(6, 36, 30, 16));
            DrawGlyph(p, gSmoke, QPointF(46, 30), 12, QColor());
            break;
        case 1: // strobe
            p.setBrush(body);
            p.drawRect(QRectF(8, 24, 48, 16));
            p.setBrush(QColor(240, 240, 255));
            p.drawRect(QRectF(12, 28, 40, 8));
            break;
        case 2: // blinder
            p.setBrush(bodyDark);
            p.drawRoundedRect(QRectF(6, 20, 52, 24), 4, 4);
            p.setBrush(lens);
            p.drawEllipse(QPointF(20, 32), 8, 8);
            p.drawEllipse(QPointF(44, 32), 8, 8);
            break;
        case 3: // mirror ball
            p.setBrush(QColor(200, 205, 215));
            p.drawEllipse(QPointF(32, 34), 18, 18);
            p.setPen(Pen(QColor(120, 125, 135), 1));
            for (int i = -2; i <= 2; i++) {
                p.drawLine(QPointF(16, 34 + i * 6), QPointF(48, 34 + i * 6));
                p.drawLine(QPointF(32 + i * 6, 18), QPointF(32 + i * 6, 50));
            }
            p.drawLine(QPointF(32, 4), QPointF(32, 16));
            break;
        case 4: // dimmer pack
            p.setBrush(bodyDark);
            p.drawRect(QRectF(8, 18, 48, 30));
            p.setBrush(accent);
            for (int i = 0; i < 4; i++)
                p.drawRect(QRectF(13 + i * 11, 24 + (i % 3) * 5, 5, 8));
            break;
        default: // effect light
            p.setBrush(body);
            p.drawEllipse(QPointF(32, 32), 20, 20);
            p.setBrush(Qt::NoBrush);
            for (int i = 0; i < 6; i++) {
                const qreal a = i * M_PI / 3;
                p.drawLine(QPointF(32, 32), QPointF(32 + std::cos(a) * 18, 32 + std::sin(a) * 18));
            }
            break;
        }
    }
    // Comes last so that the number stays readable over the drawing; it also tells apart pictures
    // whose shapes repeat.
    Text(p, QRectF(44, 50, 18, 12), QString::number(n), 10, QColor(110, 110, 110));
}

QImage FixtureImage(QString const& category, int n)
{
    return Draw(64, [&](QPainter& p) { DrawFixture(p, category, n); });
}

// The file is a path relative to root with forward slashes. It goes into the list in that form,
// because entries of a .qrc are relative to the folder the .qrc is in. A null list means the
// picture is written but not made a resource.
bool Save(QImage const& image, QString const& root, QString const& file, QStringList* listed)
{
    const QString path = root + QLatin1Char('/') + file;
    // QImage::save() does not create folders, so the path up to the last slash is made first; an
    // existing folder is no error.
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    if (!image.save(path, "PNG")) {
        fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    // Reached after a successful write only, so the resource list never names a picture that
    // failed to save.
    if (listed)
        listed->append(file);
    return true;
}
}

// Declared here by hand, not through a header, so a definition with another name or other
// parameters shows up at link time. This one passes its pictures to a callback and returns whether
// they were saved; the others return lists.
bool MakeTabPictures(std::function<bool(QImage const&, QString const&)> const& save);
QList<QPair<QString, QImage>> OemPictures();
QList<QPair<QString, QImage>> ActionPictures();
QList<QPair<QString, QImage>> FixtureViewPictures();
QList<QPair<QString, QImage>> TimeLinePictures();
QList<QPair<QString, QImage>> MediaPictures();
QList<QPair<QString, QImage>> LogoPictures();
QList<QPair<QString, QImage>> PatchPictures();
QList<QPair<QString, QImage>> LivePictures();
QList<QPair<QString, QImage>> OptionsPictures();
QList<QPair<QString, QImage>> FadingPictures();
QList<QPair<QString, QImage>> SceneEditorPictures();
QList<QPair<QString, QImage>> PresetPictures();
QList<QPair<QString, QImage>> EffectEditorPictures();
QList<QPair<QString, QImage>> CursorPictures();
QList<QPair<QString, QImage>> MediaEffectPictures();
QList<QPair<QString, QImage>> MatrixEditorPictures();

// Returns 0 on success, 1 if something could not be written and 2 for a wrong command line.
int main(int argc, char** argv)
{
    // Must come before the QGuiApplication, whose constructor loads the platform plugin. The
    // offscreen one lets the tool run without a display; a value already set is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Needed although no window opens, as fonts and text drawing depend on it. It also takes Qt's
    // own options out of argc and argv, so the count below is checked on what remains.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        fprintf(stderr, "usage: makepictures <source root>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString images = root + QStringLiteral("/resources/images");
    const QString presets = root + QStringLiteral("/data/System/Presets");
    // Combined with &=, which does not short-circuit: after one failure the remaining pictures are
    // still drawn and saved, and every failure is reported in the same run.
    bool ok = true;
    QStringList resources;

    for (int kind = 0; kind < vxChannelTypeCount; kind++)
        ok &= Save(ChannelImage(kind), images, GetChannelIconPath(kind, QStringLiteral("Channels/")), &resources);
    ok &= Save(OverlayImage(mRot), images, QStringLiteral("Channels/Rotary.png"), &resources);
    ok &= Save(OverlayImage(mShake), images, QStringLiteral("Channels/Shake.png"), &resources);

    // Picture counts per category, as the profile editor lists them.
    const struct {
        const char* folder;
        const char* category;
        int count;
    } fixtures[] = {{"LED", "LED", 7}, {"TRAD", "TRAD", 4}, {"SCAN", "SCAN", 3},
                    {"MH", "MH", 7},   {"OTHER", "LASER", 1}, {"OTHER", "OTHER", 6}};
    // Folder and category can differ: the laser is saved as Fixtures/OTHER/LASER1.png. The numbers
    // start at 1 as DrawFixture() expects. Raising a count beyond the variants drawn there repeats
    // a shape with a new number.
    for (auto const& f : fixtures)
        for (int n = 1; n <= f.count; n++)
            ok &= Save(FixtureImage(QLatin1String(f.category), n), images,
                       QStringLiteral("Fixtures/%1/%2%3.png").arg(QLatin1String(f.folder), QLatin1String(f.category)).arg(n),
                       &resources);

    for (auto const& picture : FaderPictures())
        ok &= Save(picture.second, images, picture.first, &resources);

    // Kinds that share a picture file get the first kind's drawing.
    QSet<QString> done;
    // The set stays in use for the tables and numbered presets below, so this loop has to run
    // first for a kind's own drawing to win. The preset pictures pass no list and stay out of the
    // .qrc.
    for (int kind = 0; kind < vxPresetTypeCount; kind++) {
        const QString file = GetPresetIconPath(kind, QString());
        if (!done.contains(file)) {
            done.insert(file);
            ok &= Save(PresetImage(kind), presets, file, nullptr);
        }
    }

    // The channel editor's system presets: the kind's drawing with a short
    // label, for every file the tables name that no kind drew.
    auto tablePicture = [&](int type, QString const& label, QString const& file) {
        // A file already drawn keeps its picture, so when two entries name the same file, the
        // first one decides drawing and label.
        if (done.contains(file))
            return;
        done.insert(file);
        // A type at or above the count is drawn as kind 0, the question mark, which keeps the
        // table lookup within its range.
        const int kind = type < vxPresetTypeCount ? type : 0;
        ok &= Save(Draw(32, [kind, label](QPainter& p) {
                       Tile(p, 32);
                       const Picture pic = PresetPicture(kind);
                       // Smaller and higher than in PresetImage(): the glyph ends at y = 20 and
                       // the label's box starts at 21. The kind's marks are not drawn here.
                       DrawGlyph(p, pic.glyph, QPointF(16, 12), 8, pic.color);
                       Text(p, QRectF(1, 21, 30, 10), label, 8, ink);
                   }),
                   presets, file, nullptr);
    };
    // Takes the first letter of each word in capitals, four at most: "open fast" becomes OF.
    // Skipping empty parts matters, as double spaces would otherwise yield an empty word without a
    // first letter.
    auto label = [](const char* name) {
        QString initials;
        for (QString const& word : QString::fromLatin1(name).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            initials += word.at(0).toUpper();
        return initials.left(4);
    };
    for (SystemPreset const& t : beamPresets)
        tablePicture(t.type, label(t.name), QString::fromLatin1(t.picture));
    for (SystemPreset const& t : rotationPresets)
        tablePicture(t.type, label(t.name), QString::fromLatin1(t.picture));
    // Here the label is what follows the first six characters of the name, not the initials; a
    // name of six characters or fewer leaves it empty.
    for (SystemPreset const& t : prismPresets)
        tablePicture(t.type, QString::fromLatin1(t.name).mid(6), QString::fromLatin1(t.picture));
    for (SystemPreset const& t : otherPresets)
        tablePicture(t.type, label(t.name), QString::fromLatin1(t.picture));
    for (int i = 1; i <= numberedPresets; i++) {
        const QString colour = QStringLiteral("Colors/Color%1.png").arg(i);
        if (!done.contains(colour)) {
            done.insert(colour);
            ok &= Save(Draw(32, [i](QPainter& p) {
                           p.setPen(QPen(QColor(115, 115, 110), 1));
                           // Hue steps of 18 degrees go once round the colour circle in 20
                           // presets: 0 for the first and 342 for the twentieth, still below Qt's
                           // limit of 360.
                           p.setBrush(QColor::fromHsv((i - 1) * 18, 200, 230));
                           p.drawEllipse(QRectF(3, 3, 26, 26));
                           Text(p, QRectF(1, 10, 30, 12), QString::number(i), 9, ink);
                       }),
                       presets, colour, nullptr);
        }
        // Type 0 gives the question mark, so these pictures are told apart by their label, A1 and
        // so on.
        tablePicture(0, QStringLiteral("A%1").arg(i), QStringLiteral("Auto/Auto%1.png").arg(i));
    }

    // The callback returns the result of Save(), so the tab pictures join the same resource list
    // and their failures reach the exit code.
    ok &= MakeTabPictures([&](QImage const& image, QString const& file) { return Save(image, images, file, &resources); });
    for (auto const& picture : OemPictures() + LogoPictures())
        ok &= Save(picture.second, images, picture.first, &resources);
    // The joined list is built in full before its first picture is saved. Its order decides the
    // order of the entries in the .qrc.
    for (auto const& picture : ActionPictures() + PatchPictures() + FixtureViewPictures() + OptionsPictures() + TimeLinePictures() + MediaPictures())
        ok &= Save(picture.second, images, picture.first, &resources);
    for (auto const& picture : LivePictures() + SceneEditorPictures() + PresetPictures())
        ok &= Save(picture.second, images, picture.first, &resources);
    for (auto const& picture : FadingPictures() + EffectEditorPictures())
        ok &= Save(picture.second, images, picture.first, &resources);
    for (auto const& picture : CursorPictures())
        ok &= Save(picture.second, images, picture.first, &resources);
    for (auto const& picture : MediaEffectPictures())
        ok &= Save(picture.second, images, picture.first, &resources);
    for (auto const& picture : MatrixEditorPictures())
        ok &= Save(picture.second, images, picture.first, &resources);

    // Opening a file does not create its folder; the pictures saved before have already made it.
    // An older list is replaced completely.
    QFile qrc(images + QStringLiteral("/images.qrc"));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        fprintf(stderr, "cannot write %s\n", qPrintable(qrc.fileName()));
        return 1;
    }
    // Declared after the file, so it is destroyed first and flushes its buffer while the file is
    // still open.
    QTextStream out(&qrc);
    out << "<!DOCTYPE RCC>\n<!-- Written by tools/makepictures; other pictures belong in a .qrc of their own. -->\n"
        << "<RCC version=\"1.0\">\n<qresource prefix=\"/Tavrex/Images\">\n";
    // Names are written without XML escaping, so a picture's file name must not contain & or <.
    for (QString const& file : resources)
        out << "    <file>" << file << "</file>\n";
    out << "</qresource>\n</RCC>\n";
    return ok ? 0 : 1;
}
