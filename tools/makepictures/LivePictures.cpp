// Pictures of the page view: the button faces (140 x 60), the grid cells of a
// drag, the small marks of a face, the preset slider's pieces, the effect
// kind icons (24 x 24), the live commands' pictures and the live fader's pieces.
#include "Draw.h"
#include <QImage>
#include <QLinearGradient>
#include <QList>
#include <QPair>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <cmath>
#include <functional>

namespace {

// The same values are written out in the fading and fixture sources as well; to keep the icon sets
// matching, change them together.
const QColor dark(50, 50, 50);
const QColor orange(229, 121, 72);
const QColor blue(50, 90, 235);
const QColor green(40, 160, 70);
const QColor red(210, 40, 40);
const QColor light(235, 235, 228);

// For pictures that are not square. The canvas is cleared first, since a new QImage has undefined
// pixels, then paint gets a painter with antialiasing on. It runs before the function returns, so
// lambdas may capture the caller's arguments by reference.
template <typename F> QImage DrawRect(int w, int h, F paint)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return image;
}

// A rounded face of the cell, lit from the top.
QImage Face(QColor const& top, QColor const& bottom)
{
    return DrawRect(140, 60, [&](QPainter& p) {
        // The gradient runs from row 2 to 58, just beyond the face's 2.5 to 57.5, so both given
        // colours show almost unmixed at its edges.
        QLinearGradient g(0, 2, 0, 58);
        g.setColorAt(0, top);
        g.setColorAt(1, bottom);
        p.setPen(Stroke(QColor(115, 115, 110), 1));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(2.5, 2.5, 135, 55), 5, 5);
    });
}

QImage Cell(bool on)
{
    return DrawRect(140, 60, [=](QPainter& p) {
        QPen pen(on ? orange : QColor(115, 115, 110), on ? 2 : 1, Qt::DashLine);
        p.setPen(pen);
        p.setBrush(on ? QColor(229, 121, 72, 60) : Qt::transparent);
        // The same rectangle and corner radius as a button face, so the outline of a cell lies
        // where the outline of a button would.
        p.drawRoundedRect(QRectF(2.5, 2.5, 135, 55), 5, 5);
    });
}

QImage AutoRelease()
{
    return Draw(16, [](QPainter& p) {
        p.setPen(Stroke(dark, 1.3));
        // Angles are in sixteenths of a degree, anticlockwise from three o'clock: the arc starts
        // at 60 degrees and turns 300, leaving a gap at the upper right. The arrow head sits at
        // the gap's upper end.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 300 * 16);
        p.setBrush(dark);
        p.drawPolygon(QPolygonF() << QPointF(11, 1) << QPointF(14.5, 4.5) << QPointF(10, 6));
    });
}

QImage Sliders()
{
    return Draw(26, [](QPainter& p) {
        // Knob heights, one for each track. The first track is at x = 6.5, so its knob spans 4 to
        // 9 across and 14 to 18 down.
        const qreal knobs[3] = {16, 8, 12};
        for (int i = 0; i < 3; i++) {
            const qreal x = 6.5 + 6.5 * i;
            // The pen is set again on each round, because the knob below leaves a thinner one
            // behind.
            p.setPen(Stroke(dark, 1.2));
            p.drawLine(QPointF(x, 4), QPointF(x, 22));
            p.setPen(Stroke(dark, 1));
            p.setBrush(orange);
            p.drawRect(QRectF(x - 2.5, knobs[i] - 2, 5, 4));
        }
    });
}

// A ramp up (fade in) or down (fade out).
QImage Ramp(bool up, QColor const& color)
{
    return Draw(16, [=](QPainter& p) {
        // A right-angled triangle whose third side is closed by drawPolygon. As y grows downwards,
        // 13.5 is the foot of the ramp and 3 its top.
        QPolygonF ramp;
        if (up)
            ramp << QPointF(2, 13.5) << QPointF(14, 3) << QPointF(14, 13.5);
        else
            ramp << QPointF(2, 3) << QPointF(14, 13.5) << QPointF(2, 13.5);
        p.setPen(Stroke(dark, 1));
        p.setBrush(color);
        p.drawPolygon(ramp);
    });
}

QImage Jump()
{
    return Draw(16, [](QPainter& p) {
        QPainterPath path(QPointF(2, 12));
        path.cubicTo(QPointF(4, 2), QPointF(11, 2), QPointF(12.5, 10));
        p.setPen(Stroke(dark, 1.4));
        // Drawn before the dark brush is set, as drawPath would otherwise fill the area under the
        // arch. The curve ends at y = 10, just inside the arrow head that starts at 9, so the two
        // join.
        p.drawPath(path);
        p.setBrush(dark);
        p.drawPolygon(QPolygonF() << QPointF(10, 9) << QPointF(15, 9) << QPointF(12.5, 13.5));
    });
}

QImage Loop()
{
    return DrawRect(14, 16, [](QPainter& p) {
        p.setPen(Stroke(dark, 1.4));
        // Starts at 100 degrees and turns 300, ending at 40, so the opening is at the top, where
        // the arrow head points into it.
        p.drawArc(QRectF(2, 3, 10, 10), 100 * 16, 300 * 16);
        p.setBrush(dark);
        p.drawPolygon(QPolygonF() << QPointF(4.5, 1) << QPointF(8.5, 3.2) << QPointF(4.5, 5.5));
    });
}

QImage SliderEnd(bool left)
{
    return DrawRect(10, 24, [=](QPainter& p) {
        p.setPen(Stroke(QColor(115, 115, 110), 1));
        p.setBrush(light);
        // The shape is 12 wide and runs past the 10-pixel picture: 2.5 to 14.5 on the left, -4.5
        // to 7.5 on the right. The rounding on the inner side is cut off, which leaves a straight
        // edge for the centre piece.
        p.drawRoundedRect(QRectF(left ? 2.5 : -4.5, 8.5, 12, 7), 3.5, 3.5);
    });
}

QImage SliderCenter()
{
    return DrawRect(10, 24, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(light);
        p.drawRect(QRectF(0, 9, 10, 6));
        p.setPen(QPen(QColor(115, 115, 110), 1));
        // Two separate lines instead of an outlined rectangle, whose upright sides would show at
        // each joint. Their heights, 8.5 and 15.5, match the outline of the end pieces.
        p.drawLine(QPointF(0, 8.5), QPointF(10, 8.5));
        p.drawLine(QPointF(0, 15.5), QPointF(10, 15.5));
    });
}

QImage SliderCursor()
{
    return Draw(24, [](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(blue);
        // Five points, symmetric about x = 12: a block with a tip pointing down to 19.5, below the
        // track's lower edge at 15.5.
        p.drawPolygon(QPolygonF() << QPointF(8.5, 5.5) << QPointF(15.5, 5.5) << QPointF(15.5, 16) << QPointF(12, 19.5)
                                  << QPointF(8.5, 16));
    });
}

// Live command pictures (48 x 48): a round lamp face, lit orange while the
// command is on.
QImage CommandFace(bool on, std::function<void(QPainter&)> const& glyph)
{
    return Draw(48, [&](QPainter& p) {
        // The bright spot is at y = 20, 4 above the centre of the face at 24, so the lamp looks
        // lit from above.
        QRadialGradient g(QPointF(24, 20), 24);
        g.setColorAt(0, on ? QColor(255, 200, 120) : QColor(250, 250, 245));
        g.setColorAt(1, on ? orange : QColor(190, 190, 184));
        p.setPen(Stroke(QColor(115, 115, 110), 1.5));
        p.setBrush(g);
        p.drawEllipse(QRectF(3.5, 3.5, 41, 41));
        // Called after the face so that the symbol lies on top. A glyph has to set its own pen and
        // brush, since the face's outline pen and gradient are still active.
        glyph(p);
    });
}

QImage BlackOut(bool on)
{
    return CommandFace(on, [](QPainter& p) {
        p.setPen(Stroke(dark, 2));
        p.setBrush(dark);
        p.drawEllipse(QRectF(14, 14, 20, 20));
    });
}

QImage BeamOn(bool on)
{
    return CommandFace(on, [](QPainter& p) {
        p.setPen(Stroke(dark, 2));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(17, 17, 14, 14));
        // Eight rays 45 degrees apart, from radius 10 to 15. The disc has radius 7 and its 2-wide
        // outline reaches 8, so a small gap remains before the rays.
        for (int k = 0; k < 8; k++) {
            const qreal a = k * M_PI / 4;
            p.drawLine(QPointF(24 + 10 * std::cos(a), 24 + 10 * std::sin(a)),
                       QPointF(24 + 15 * std::cos(a), 24 + 15 * std::sin(a)));
        }
    });
}

QImage Next()
{
    // Drawn unlit only; the list holds no selected version of this command.
    return CommandFace(false, [](QPainter& p) {
        p.setPen(Stroke(dark, 1.5));
        p.setBrush(dark);
        p.drawPolygon(QPolygonF() << QPointF(15, 15) << QPointF(27, 24) << QPointF(15, 33));
        p.drawRect(QRectF(28, 15, 4, 18));
    });
}

QImage Pause(bool on)
{
    return CommandFace(on, [](QPainter& p) {
        p.setPen(Stroke(dark, 1.5));
        p.setBrush(dark);
        // The bars cover 16 to 22 and 26 to 32, mirrored about the face's centre at 24.
        p.drawRect(QRectF(16, 15, 6, 18));
        p.drawRect(QRectF(26, 15, 6, 18));
    });
}

// The live fader's pieces (60 wide): ends and track, a cursor of 60 x 30, and
// the default button's face reading 50%.
QImage LiveSliderEnd(bool top)
{
    return DrawRect(60, 20, [=](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 60, 58));
        // 22 high in a 20-high picture: the top end covers 4 to 26, the bottom one -6 to 16. The
        // rounded corners on the inner side fall outside the image, so the cut edge joins the
        // 8-wide centre track squarely.
        p.drawRoundedRect(QRectF(26, top ? 4 : -6, 8, 22), 4, 4);
    });
}

QImage LiveSliderCenter()
{
    return DrawRect(60, 20, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 60, 58));
        p.drawRect(QRectF(26, 0, 8, 20));
        p.setPen(QPen(QColor(115, 115, 110), 1));
        // The two marks are mirrored about x = 30, the middle of the track, and stay 6 clear of it
        // on either side.
        p.drawLine(QPointF(10, 10.5), QPointF(20, 10.5));
        p.drawLine(QPointF(40, 10.5), QPointF(50, 10.5));
    });
}

QImage LiveSliderCursor()
{
    return DrawRect(60, 30, [](QPainter& p) {
        QLinearGradient g(0, 4, 0, 26);
        // Light, dark and light again make the cursor look hollowed towards the middle, where the
        // orange line is drawn at y = 15.
        g.setColorAt(0, QColor(240, 240, 235));
        g.setColorAt(0.5, QColor(170, 170, 165));
        g.setColorAt(1, QColor(230, 230, 225));
        p.setPen(Stroke(dark, 1));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(6.5, 4.5, 47, 21), 3, 3);
        p.setPen(Stroke(orange, 2));
        p.drawLine(QPointF(9, 15), QPointF(51, 15));
    });
}

QImage LabelFace(int w, int h, QString const& text)
{
    return DrawRect(w, h, [&](QPainter& p) {
        QLinearGradient g(0, 0, 0, h);
        g.setColorAt(0, QColor(250, 250, 245));
        g.setColorAt(1, QColor(200, 200, 194));
        p.setPen(Stroke(QColor(115, 115, 110), 1));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(1.5, 1.5, w - 3, h - 3), 3, 3);
        QFont f(QStringLiteral("Liberation Sans"));
        f.setBold(true);
        // Two sizes for the two uses: the 58 x 30 face gets 13 pixels, the 24 x 16 one gets 9.
        f.setPixelSize(h > 20 ? 13 : 9);
        p.setFont(f);
        p.setPen(dark);
        // Centred in the whole picture, not in the outline, which has the same centre because its
        // margins are equal. Drawing text requires a running QGuiApplication.
        p.drawText(QRectF(0, 0, w, h), Qt::AlignCenter, text);
    });
}

// Effect kind icons.
QImage Gradient()
{
    return Draw(24, [](QPainter& p) {
        // Red, green and blue lie at x = 2, 12 and 22, spread over a box that reaches from 2.5 to
        // 21.5.
        QLinearGradient g(2, 0, 22, 0);
        g.setColorAt(0, red);
        g.setColorAt(0.5, green);
        g.setColorAt(1, blue);
        p.setPen(Stroke(dark, 1));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(2.5, 6.5, 19, 11), 2, 2);
    });
}

QImage ThreeColours()
{
    return Draw(24, [](QPainter& p) {
        const QColor colors[3] = {red, green, blue};
        p.setPen(Stroke(dark, 1));
        for (int i = 0; i < 3; i++) {
            p.setBrush(colors[i]);
            // The centres are 7 apart and the radius is 3.5, so the discs just touch.
            p.drawEllipse(QPointF(5 + 7 * i, 12), 3.5, 3.5);
        }
    });
}

QImage Curve()
{
    return Draw(24, [](QPainter& p) {
        QPainterPath path(QPointF(2, 12));
        // One full sine period over 20 pixels, a point for each. The value is subtracted because y
        // grows downwards: the crest is at (7, 4) and the trough at (17, 20).
        for (int x = 2; x <= 22; x++)
            path.lineTo(QPointF(x, 12 - 8 * std::sin((x - 2) * 3.14159 / 10)));
        p.setPen(Stroke(orange, 2));
        p.drawPath(path);
    });
}

// Pan/tilt figures, drawn inside the axes' frame.
QImage Figure(int shape)
{
    return Draw(24, [=](QPainter& p) {
        p.setPen(Stroke(QColor(150, 150, 145), 1));
        p.drawRect(QRectF(1.5, 1.5, 21, 21));
        p.setPen(Stroke(blue, 1.6));
        const QPointF c(12, 12);
        // The numbers follow the order of the shapes table in LivePictures; the plain axes picture
        // asks for -1 and so ends in the default branch.
        switch (shape) {
        case 0: // random points
            for (QPointF pt : {QPointF(6, 7), QPointF(16, 5), QPointF(9, 16), QPointF(18, 15), QPointF(12, 11)})
                p.drawPoint(pt);
            break;
        case 1: // lines
            p.drawPolyline(QPolygonF() << QPointF(5, 18) << QPointF(10, 6) << QPointF(14, 18) << QPointF(19, 6));
            break;
        case 2: // circle
            p.drawEllipse(c, 7, 7);
            break;
        case 3: { // star
            QPolygonF star;
            // Ten corners 36 degrees apart, even ones on radius 8 and odd ones on 3.5. Starting at
            // minus a quarter turn puts the first point at the top, (12, 4).
            for (int k = 0; k < 10; k++) {
                const qreal r = k % 2 ? 3.5 : 8;
                const qreal a = -3.14159 / 2 + k * 3.14159 / 5;
                star << c + QPointF(r * std::cos(a), r * std::sin(a));
            }
            p.drawPolygon(star);
            break;
        }
        case 4: // cross
            p.drawLine(QPointF(5, 5), QPointF(19, 19));
            p.drawLine(QPointF(19, 5), QPointF(5, 19));
            break;
        case 5: // flower
            // Each circle's radius equals its distance from the centre, 4, so the four petals meet
            // in the middle and reach 8 outwards.
            for (int k = 0; k < 4; k++)
                p.drawEllipse(c + QPointF(4 * std::cos(k * 3.14159 / 2), 4 * std::sin(k * 3.14159 / 2)), 4, 4);
            break;
        case 6: { // vortex
            QPainterPath path(c);
            // Angle and radius grow together. The last step has a = 18, almost three turns, and a
            // radius of 9, which stays within the frame.
            for (int k = 1; k <= 40; k++) {
                const qreal a = k * 0.45;
                path.lineTo(c + QPointF(a * 0.5 * std::cos(a), a * 0.5 * std::sin(a)));
            }
            p.drawPath(path);
            break;
        }
        default: // pan and tilt axes
            p.drawLine(QPointF(4, 12), QPointF(20, 12));
            p.drawLine(QPointF(12, 4), QPointF(12, 20));
            break;
        }
    });
}

QImage Matrix()
{
    return Draw(24, [](QPainter& p) {
        p.setPen(Stroke(dark, 0.8));
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 4; c++) {
                // Orange where row plus column is divisible by 3, that is 0, 3 or 6, which gives
                // diagonal stripes of 1, 4 and 1 cells.
                p.setBrush((r + c) % 3 ? QColor(120, 170, 235) : orange);
                p.drawRect(QRectF(3 + 4.7 * c, 3 + 4.7 * r, 3.8, 3.8));
            }
    });
}

QImage Labelled(QString const& text, QColor const& color)
{
    return Draw(24, [&](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(color);
        p.drawRoundedRect(QRectF(1.5, 4.5, 21, 15), 2.5, 2.5);
        QFont f(QStringLiteral("Liberation Sans"));
        f.setBold(true);
        // Longer texts get smaller letters to fit the 21-wide box: "GIF" is set at 8 pixels, "T"
        // at 11.
        f.setPixelSize(text.size() > 2 ? 8 : 11);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(1.5, 4.5, 21, 15), Qt::AlignCenter, text);
    });
}

QImage Picture()
{
    return Draw(24, [](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(QColor(150, 200, 240));
        p.drawRect(QRectF(2.5, 4.5, 19, 15));
        p.setBrush(green);
        // The hills stand at y = 19, just above the frame's lower edge at 19.5, so the frame stays
        // visible.
        p.drawPolygon(QPolygonF() << QPointF(3, 19) << QPointF(10, 10) << QPointF(15, 16) << QPointF(18, 13)
                                  << QPointF(21, 19));
        p.setBrush(QColor(250, 215, 90));
        p.drawEllipse(QPointF(17, 8.5), 2, 2);
    });
}

QImage Video()
{
    return Draw(24, [](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(QColor(80, 80, 80));
        p.drawRoundedRect(QRectF(2.5, 5.5, 19, 13), 2, 2);
        p.setBrush(light);
        p.drawPolygon(QPolygonF() << QPointF(10, 8.5) << QPointF(16, 12) << QPointF(10, 15.5));
    });
}
}

QList<QPair<QString, QImage>> LivePictures()
{
    // Fading in and out reuse the fade ramps with orange in place of the light fill; only the
    // colour tells the two pairs apart.
    QList<QPair<QString, QImage>> pictures{
        {QStringLiteral("Live/ButScene.png"), Face(QColor(245, 245, 238), QColor(205, 205, 198))},
        {QStringLiteral("Live/ButEffect.png"), Face(QColor(235, 242, 252), QColor(190, 205, 230))},
        {QStringLiteral("Live/ButSelected.png"), Face(QColor(255, 215, 150), QColor(240, 160, 80))},
        {QStringLiteral("Live/ButGridOff.png"), Cell(false)},
        {QStringLiteral("Live/ButGridOn.png"), Cell(true)},
        {QStringLiteral("Live/AutoRelease.png"), AutoRelease()},
        {QStringLiteral("Live/Sliders.png"), Sliders()},
        {QStringLiteral("Live/FadeIn.png"), Ramp(true, light)},
        {QStringLiteral("Live/FadeOut.png"), Ramp(false, light)},
        {QStringLiteral("Live/FadingIn.png"), Ramp(true, orange)},
        {QStringLiteral("Live/FadingOut.png"), Ramp(false, orange)},
        {QStringLiteral("Live/Jump.png"), Jump()},
        {QStringLiteral("Live/Loop.png"), Loop()},
        {QStringLiteral("Live/BlackOut.png"), BlackOut(false)},
        {QStringLiteral("Live/BlackOutSel.png"), BlackOut(true)},
        {QStringLiteral("Live/BeamOn.png"), BeamOn(false)},
        {QStringLiteral("Live/BeamOnSel.png"), BeamOn(true)},
        {QStringLiteral("Live/Next.png"), Next()},
        {QStringLiteral("Live/Pause.png"), Pause(false)},
        {QStringLiteral("Live/PauseSel.png"), Pause(true)},
        {QStringLiteral("Sliders/LiveSlider/SliderTop.png"), LiveSliderEnd(true)},
        {QStringLiteral("Sliders/LiveSlider/SliderBot.png"), LiveSliderEnd(false)},
        {QStringLiteral("Sliders/LiveSlider/SliderCenter.png"), LiveSliderCenter()},
        {QStringLiteral("Sliders/LiveSlider/Cursor.png"), LiveSliderCursor()},
        {QStringLiteral("Sliders/LiveSlider/Default.png"), LabelFace(58, 30, QStringLiteral("50%"))},
        {QStringLiteral("Icons/Default.png"), LabelFace(24, 16, QStringLiteral("50"))},
        {QStringLiteral("Sliders/EffectSlider/SliderLeft.png"), SliderEnd(true)},
        {QStringLiteral("Sliders/EffectSlider/SliderRight.png"), SliderEnd(false)},
        {QStringLiteral("Sliders/EffectSlider/SliderCenter.png"), SliderCenter()},
        {QStringLiteral("Sliders/EffectSlider/Cursor.png"), SliderCursor()},
        {QStringLiteral("Effects/Small/Gradient.png"), Gradient()},
        {QStringLiteral("Effects/Small/Color.png"), ThreeColours()},
        {QStringLiteral("Effects/Small/Curve.png"), Curve()},
        {QStringLiteral("Effects/Small/PanTilt.png"), Figure(-1)},
        {QStringLiteral("Effects/Small/Matrix.png"), Matrix()},
        {QStringLiteral("Effects/Small/Gif.png"), Labelled(QStringLiteral("GIF"), QColor(140, 90, 200))},
        {QStringLiteral("Effects/Small/Picture.png"), Picture()},
        {QStringLiteral("Effects/Small/Video.png"), Video()},
        {QStringLiteral("Effects/Small/Text.png"), Labelled(QStringLiteral("T"), blue)},
    };
    // The position in this table is the number passed to Figure, so a new name needs a matching
    // case there, in the same order.
    static const char* const shapes[] = {"XYRandom", "XYLines", "XYCircle", "XYStar", "XYCross", "XYFlower", "XYVortex"};
    // The limit has to equal the number of names above; a larger one would read past the end of
    // the table.
    for (int shape = 0; shape < 7; shape++)
        pictures.append({QStringLiteral("Effects/Small/%1.png").arg(QLatin1String(shapes[shape])), Figure(shape)});
    return pictures;
}
