// The scene editor's pictures: its 16 x 16 tool icons, the background of its
// tool bar, and the icons of the effect kinds, drawn on a 24-unit grid at
// 49 x 49 (the effect-scene editor's size; the scene editor scales them down),
// and the gradient editor's big Delete icon.
#include "Draw.h"
#include <QLinearGradient>
#include <QList>
#include <QPair>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <cmath>

namespace {
// Paints each icon with its own small function and gathers the results, paired with relative file
// names, in SceneEditorPictures(). The tool icons pass a lambda straight to Draw at 16 or 32
// pixels; the effect icons go through Kind, which scales a 24-unit grid up to 49 pixels before
// painting. StepSheet is a shared building block for the copy and paste icons, and
// ToolBarBackground fills an image without Draw. Within a picture, later shapes cover earlier
// ones, so the order of the drawing calls matters.
const QColor dark(50, 50, 50);
const QColor paper(250, 250, 245);
const QColor green(40, 160, 70);
const QColor red(210, 40, 40);
const QColor blue(50, 90, 235);
const QColor orange(229, 121, 72);

// A step: a small sheet with three level bars.
void StepSheet(QPainter& p, QRectF r)
{
    // The painter's state is not restored: on return it holds the blue pen and the paper brush, so
    // a caller that draws on must set its own.
    p.setPen(Stroke(dark, 1));
    p.setBrush(paper);
    p.drawRect(r);
    p.setPen(Stroke(blue, 1.2));
    for (int i = 0; i < 3; i++) {
        // Bars stand at one, two and three quarters of the width: for a sheet from 1.5 and 8 wide,
        // at x = 3.5, 5.5 and 7.5.
        const qreal x = r.left() + (i + 1) * r.width() / 4;
        // Heights are 2/7, 3/7 and 4/7 of the sheet, measured up from 1.5 above its bottom edge.
        // On a sheet 10 high the tallest is about 5.7, so it stays inside.
        p.drawLine(QPointF(x, r.bottom() - 1.5), QPointF(x, r.bottom() - 1.5 - (i + 2) * r.height() / 7));
    }
}


QImage CopyIcon()
{
    return Draw(16, [](QPainter& p) {
        StepSheet(p, QRectF(1.5, 1.5, 8, 10));
        // The second sheet has an opaque fill and hides the corner of the first, which makes them
        // read as a stack.
        StepSheet(p, QRectF(6.5, 4.5, 8, 10));
    });
}

QImage CutIcon()
{
    return Draw(16, [](QPainter& p) {
        p.setPen(Stroke(dark, 1.4));
        p.drawLine(QPointF(5, 1.5), QPointF(10.5, 10));
        p.drawLine(QPointF(11, 1.5), QPointF(5.5, 10));
        p.setBrush(Qt::NoBrush);
        p.setPen(Stroke(red, 1.4));
        p.drawEllipse(QPointF(4.5, 12.5), 2.5, 2.5);
        p.drawEllipse(QPointF(11.5, 12.5), 2.5, 2.5);
    });
}

QImage PasteIcon()
{
    return Draw(16, [](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(QColor(200, 150, 90));
        p.drawRoundedRect(QRectF(1.5, 2.5, 10, 12.5), 1.5, 1.5);
        p.setBrush(QColor(170, 170, 170));
        p.drawRect(QRectF(4.5, 1.5, 4, 2.5));
        // Drawn last so that the sheet lies over the board's lower right corner.
        StepSheet(p, QRectF(7.5, 6.5, 7, 8.5));
    });
}

QImage TimeIcon()
{
    return Draw(16, [](QPainter& p) {
        p.setPen(Stroke(dark, 1.2));
        p.setBrush(paper);
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        p.setPen(Stroke(blue, 1.4));
        p.drawLine(QPointF(8, 8), QPointF(8, 3.5));
        p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
    });
}

// A curved arrow turning back (undo) or forward (redo).
QImage Turn(bool back)
{
    return Draw(16, [back](QPainter& p) {
        if (!back) {
            // The path below is laid out for undo. Moving by 16 and then flipping maps x to 16 -
            // x, so the arrow tip at 1.5 lands at 14.5. In the reverse order the drawing would
            // fall outside the picture.
            p.translate(16, 0);
            p.scale(-1, 1);
        }
        QPainterPath path;
        path.moveTo(4, 6);
        path.cubicTo(9, 2, 15, 5, 13, 11);
        path.lineTo(12, 13.5);
        p.setPen(Stroke(blue, 1.8));
        // With a brush set, drawPath would also fill the area enclosed by the open curve, and the
        // shaft would become a blob.
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setPen(Stroke(blue, 1));
        p.setBrush(blue);
        p.drawPolygon(QPolygonF() << QPointF(1.5, 7.5) << QPointF(6.5, 2.5) << QPointF(7, 9));
    });
}

QImage PlayIcon()
{
    return Draw(16, [](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(green);
        p.drawPolygon(QPolygonF() << QPointF(3.5, 2) << QPointF(13.5, 8) << QPointF(3.5, 14));
    });
}

QImage StopIcon()
{
    return Draw(16, [](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(red);
        p.drawRect(QRectF(3, 3, 10, 10));
    });
}

QImage RecordIcon()
{
    return Draw(16, [](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(red);
        p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
    });
}

QImage RecordBigIcon()
{
    return Draw(32, [](QPainter& p) {
        p.setPen(Stroke(dark, 1.5));
        p.setBrush(red);
        p.drawEllipse(QPointF(16, 16), 10.5, 10.5);
    });
}

QImage CopyLiveIcon()
{
    return Draw(16, [](QPainter& p) {
        StepSheet(p, QRectF(6.5, 4.5, 8, 10));
        // StepSheet leaves its blue pen behind, so the disc needs its outline pen set again. The
        // disc overlaps the sheet's upper left corner and therefore follows it.
        p.setPen(Stroke(dark, 1));
        p.setBrush(QColor(250, 215, 90));
        p.drawEllipse(QPointF(4.5, 4.5), 3.5, 3.5);
    });
}


// Light steel, shaded from top to bottom; tall enough for 32-pixel buttons.
QImage ToolBarBackground()
{
    QImage image(64, 40, QImage::Format_ARGB32);
    QPainter p(&image);
    // The gradient runs over y = 0 to 40, the image height, and the two must change together;
    // beyond its end the last colour would simply continue.
    QLinearGradient g(0, 0, 0, 40);
    g.setColorAt(0, QColor(236, 236, 232));
    g.setColorAt(1, QColor(196, 196, 192));
    // This opaque fill covers the whole image, which is why the undefined pixels of the new QImage
    // need no clearing.
    p.fillRect(image.rect(), g);
    return image;
}

// Effect kinds: drawn on a 24-unit grid, scaled to 49 x 49.
template <typename F> QImage Kind(F paint)
{
    return Draw(49, [&paint](QPainter& p) {
        // The divisor needs 49.0, since integer division would give 2 and leave the picture short
        // of its edge. Pen widths scale too: a 1-unit line comes out about 2 pixels wide.
        p.scale(49.0 / 24, 49.0 / 24);
        paint(p);
    });
}

QImage GradientIcon()
{
    return Kind([](QPainter& p) {
        // Gradient points are in the same 24-unit grid as the shape, so the colours span almost
        // exactly the bar from 2.5 to 21.5.
        QLinearGradient g(2, 0, 22, 0);
        g.setColorAt(0, QColor(230, 40, 40));
        g.setColorAt(0.5, QColor(40, 200, 60));
        g.setColorAt(1, QColor(50, 80, 235));
        p.setPen(Stroke(dark, 1));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(2.5, 6.5, 19, 11), 2, 2);
    });
}

QImage SequenceIcon()
{
    return Kind([](QPainter& p) {
        const QColor colors[3] = {QColor(230, 40, 40), QColor(40, 200, 60), QColor(50, 80, 235)};
        p.setPen(Stroke(dark, 1));
        for (int i = 0; i < 3; i++) {
            p.setBrush(colors[i]);
            // Centres at 5, 12 and 19 with radius 3.5 make neighbouring discs just touch, at x =
            // 8.5 and 15.5.
            p.drawEllipse(QPointF(5 + i * 7, 12), 3.5, 3.5);
        }
    });
}

QImage CurveIcon()
{
    return Kind([](QPainter& p) {
        QPainterPath path;
        path.moveTo(2, 12);
        // The 20 units from x = 2 to 22 hold one full sine period. The minus sign turns the first
        // half upwards on the screen: y is 4 at x = 7 and 20 at x = 17.
        for (int x = 2; x <= 22; x++)
            path.lineTo(x, 12 - 8 * std::sin((x - 2) * 3.14159 / 10));
        p.setPen(Stroke(blue, 2));
        p.drawPath(path);
    });
}

QImage PanTiltIcon()
{
    return Kind([](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(paper);
        p.drawRect(QRectF(2.5, 2.5, 19, 19));
        p.setPen(Stroke(orange, 1.8));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(12, 12), 6.5, 4.5);
        p.setPen(Stroke(red, 3));
        // The dot sits on the ellipse's rightmost point, 12 + 6.5 = 18.5, so it must move if the
        // ellipse does.
        p.drawPoint(QPointF(18.5, 12));
    });
}

// Channel presets: a wheel of preset slots with one picked.
QImage PresetIcon()
{
    return Kind([](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(QColor(120, 126, 134));
        p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
        for (int i = 0; i < 6; i++) {
            // Steps of 60 degrees starting at -90, so slot 0, the lit one, is at the top at (12,
            // 6). As y grows downwards, the others follow clockwise.
            const qreal a = i * 3.14159 / 3 - 3.14159 / 2;
            p.setBrush(i == 0 ? QColor(250, 215, 90) : paper);
            // Neighbouring centres are 6 apart and slots 4.4 wide, so they stay separate; their
            // reach of 8.2 keeps them within the wheel's 9.5.
            p.drawEllipse(QPointF(12 + 6 * std::cos(a), 12 + 6 * std::sin(a)), 2.2, 2.2);
        }
        p.setBrush(dark);
        p.drawEllipse(QPointF(12, 12), 1.5, 1.5);
    });
}

// A red minus on a light disc, for 32 x 32 tool buttons.
QImage RemoveBigIcon()
{
    return Draw(32, [](QPainter& p) {
        p.setPen(Stroke(dark, 1.2));
        p.setBrush(paper);
        p.drawEllipse(QPointF(16, 16), 13.5, 13.5);
        p.setPen(Stroke(red, 4.5));
        p.drawLine(QPointF(9, 16), QPointF(23, 16));
    });
}

// The masks editor's actions: a stencil of stored levels with a plus or a minus.
QImage MaskIcon(bool add)
{
    return Draw(16, [add](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(QColor(120, 120, 130));
        p.drawRoundedRect(QRectF(1.5, 1.5, 10, 10), 1.5, 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(paper);
        // Bars of height 2, 4 and 6 share the foot line y = 9.5, so each top is 9.5 minus the
        // height.
        for (int i = 0; i < 3; i++)
            p.drawRect(QRectF(3 + i * 3, 9.5 - (i + 1) * 2, 1.6, (i + 1) * 2));
        // Both forms share the level stroke; adding puts an upright through its middle at (12,
        // 12.5), turning the minus into a plus.
        p.setPen(Stroke(add ? green : red, 2.2));
        p.drawLine(QPointF(9, 12.5), QPointF(15, 12.5));
        if (add)
            p.drawLine(QPointF(12, 9.5), QPointF(12, 15.5));
    });
}

// A matrix of cells with a mark of the kind in the middle.
QImage MatrixIcon(QString const& mark)
{
    return Kind([mark](QPainter& p) {
        p.setPen(Stroke(dark, 0.8));
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 4; c++) {
                // The cell index runs from 0 to 15, so hues go from 0 to 330 and stay below a full
                // turn of 360; a larger grid needs a smaller step than 22.
                p.setBrush(QColor::fromHsv((r * 4 + c) * 22, 160, 230));
                // Cells of 4 at a pitch of 5 end at 21.5, leaving the same 2.5 margin on both
                // sides of the grid.
                p.drawRect(QRectF(2.5 + c * 5, 2.5 + r * 5, 4, 4));
            }
        // Without a mark the bare grid is the finished picture, as for Matrix.png.
        if (mark.isEmpty())
            return;
        QFont font = p.font();
        // The size counts in grid units and is scaled with the rest, so letters are about 22
        // pixels high in the finished icon.
        font.setPixelSize(11);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(20, 20, 20));
        // The mark is real text, so its look depends on the fonts of the machine that runs this,
        // and Qt needs a QGuiApplication before it can draw text.
        p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, mark);
    });
}
}

QList<QPair<QString, QImage>> SceneEditorPictures()
{
    // Every picture is painted while this list is built. The flags pick the variant: Turn(false)
    // is the mirrored arrow and MaskIcon(false) the minus.
    return {
        {QStringLiteral("Icons/Copy.png"), CopyIcon()},
        {QStringLiteral("Icons/Cut.png"), CutIcon()},
        {QStringLiteral("Icons/Paste.png"), PasteIcon()},
        {QStringLiteral("Icons/Time.png"), TimeIcon()},
        {QStringLiteral("Icons/Undo.png"), Turn(true)},
        {QStringLiteral("Icons/Redo.png"), Turn(false)},
        {QStringLiteral("Icons/Play.png"), PlayIcon()},
        {QStringLiteral("Icons/Stop.png"), StopIcon()},
        {QStringLiteral("Icons/Record.png"), RecordIcon()},
        {QStringLiteral("Icons/RecordBig.png"), RecordBigIcon()},
        {QStringLiteral("Icons/CopyLive.png"), CopyLiveIcon()},
        {QStringLiteral("Icons/AddMask.png"), MaskIcon(true)},
        {QStringLiteral("Icons/RemoveMask.png"), MaskIcon(false)},
        {QStringLiteral("Icons/HorzToolBarBig2.png"), ToolBarBackground()},
        {QStringLiteral("Effects/Gradient.png"), GradientIcon()},
        {QStringLiteral("Effects/Color.png"), SequenceIcon()},
        {QStringLiteral("Effects/Curve.png"), CurveIcon()},
        {QStringLiteral("Effects/PanTilt.png"), PanTiltIcon()},
        {QStringLiteral("Effects/Matrix.png"), MatrixIcon(QString())},
        {QStringLiteral("Effects/GIF.png"), MatrixIcon(QStringLiteral("GIF"))},
        {QStringLiteral("Effects/Media.png"), MatrixIcon(QStringLiteral("\u25B6"))},
        {QStringLiteral("Effects/Text.png"), MatrixIcon(QStringLiteral("A"))},
        {QStringLiteral("Effects/Preset.png"), PresetIcon()},
        {QStringLiteral("Icons/RemoveBig.png"), RemoveBigIcon()},
    };
}
