// Icons of the fixtures window's tool bar and actions and of the id window
// (16 x 16), the tool bar's background and the fixture view's rubber-band fill.
#include "Draw.h"
#include <QConicalGradient>
#include <QLinearGradient>
#include <QList>
#include <QPair>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <cmath>

namespace {

// The colours shared with the fading and live pictures are separate copies, so a change here does
// not reach those icons.
const QColor dark(50, 50, 50);
const QColor paper(250, 250, 245);
const QColor orange(229, 121, 72);
const QColor blue(50, 90, 235);
const QColor green(40, 160, 70);
const QColor red(210, 40, 40);
const QColor grey(156, 156, 164);

// One fixture symbol: a small framed square.
void Cell(QPainter& p, QRectF const& r, QColor const& fill)
{
    // Pen and brush stay set after the call, so anything drawn after a cell has to choose its own.
    p.setPen(Stroke(dark, 1));
    p.setBrush(fill);
    p.drawRect(r);
}

QImage Plus(QColor const& c)
{
    return Draw(16, [c](QPainter& p) {
        p.setPen(Stroke(c, 3));
        p.drawLine(QPointF(8, 3), QPointF(8, 13));
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
    });
}

QImage Minus()
{
    return Draw(16, [](QPainter& p) {
        p.setPen(Stroke(red, 3));
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
    });
}

QImage Magnifier(bool in)
{
    return Draw(16, [in](QPainter& p) {
        p.setPen(Stroke(dark, 1.6));
        p.setBrush(paper);
        p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
        // The lens edge on the diagonal is at about 6.5 + 4.5 * 0.707 = 9.7, so the handle starts
        // just outside it.
        p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
        // The bar is common to both icons and reads as a minus; zooming in adds the upright stroke
        // that makes it a plus.
        p.drawLine(QPointF(4.5, 6.5), QPointF(8.5, 6.5));
        if (in)
            p.drawLine(QPointF(6.5, 4.5), QPointF(6.5, 8.5));
    });
}

// Four cells of the given colours.
QImage Cells(QList<QColor> const& colours)
{
    return Draw(16, [colours](QPainter& p) {
        // Colours go row by row: 0 and 1 on top, 2 and 3 below. Index 3 lands at x = y = 8.5.
        // value() gives a default colour for a list that is too short instead of reading past its
        // end.
        for (int i = 0; i < 4; i++)
            Cell(p, QRectF(1.5 + 7 * (i % 2), 1.5 + 7 * (i / 2), 6, 6), colours.value(i));
    });
}

QImage Ids()
{
    return Draw(16, [](QPainter& p) {
        Cell(p, QRectF(1.5, 1.5, 13, 13), paper);
        // Text needs a running QGuiApplication, and Qt substitutes another family if this one is
        // not installed, which changes the picture.
        QFont f(QStringLiteral("Liberation Sans"));
        f.setBold(true);
        // A pixel size keeps the text the same whatever the screen's resolution.
        f.setPixelSize(9);
        p.setFont(f);
        p.setPen(blue);
        p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("#1"));
    });
}

QImage Params()
{
    return Draw(16, [](QPainter& p) {
        p.setPen(Stroke(dark, 1.2));
        for (int i = 0; i < 3; i++) {
            // The lines lie at y = 3.5, 8 and 12.5, and the knobs move 4 to the right on each, at
            // x = 3, 7 and 11.
            const qreal y = 3.5 + 4.5 * i;
            p.drawLine(QPointF(2, y), QPointF(14, y));
            p.setBrush(orange);
            p.drawRect(QRectF(3 + 4 * i, y - 1.5, 3, 3));
        }
    });
}

QImage ResetCrop()
{
    return Draw(16, [](QPainter& p) {
        p.setPen(Stroke(dark, 1.5));
        // The two open corners cross at (4, 12) and (12, 4), framing a square from 4 to 12 with
        // the red cross in its middle.
        p.drawPolyline(QPolygonF() << QPointF(4, 1.5) << QPointF(4, 12) << QPointF(14.5, 12));
        p.drawPolyline(QPolygonF() << QPointF(1.5, 4) << QPointF(12, 4) << QPointF(12, 14.5));
        p.setPen(Stroke(red, 1.6));
        p.drawLine(QPointF(6.5, 6.5), QPointF(9.5, 9.5));
        p.drawLine(QPointF(9.5, 6.5), QPointF(6.5, 9.5));
    });
}

QImage DefaultLevels()
{
    return Draw(16, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        const QColor bars[3] = {red, green, blue};
        for (int i = 0; i < 3; i++) {
            p.setBrush(bars[i]);
            p.drawRect(QRectF(2 + 4.5 * i, 3, 3, 11));
        }
    });
}

QImage CommonPos()
{
    return Draw(16, [](QPainter& p) {
        Cell(p, QRectF(1.5, 1.5, 7, 7), grey);
        // Starts at 7.5, before the grey square ends at 8.5, so drawing it second puts it in
        // front.
        Cell(p, QRectF(7.5, 7.5, 7, 7), orange);
    });
}

QImage Invert()
{
    // Orange falls on the top left and bottom right cells, as the colours are laid out row by row.
    return Cells({orange, grey, grey, orange});
}

QImage Lock()
{
    return Draw(16, [](QPainter& p) {
        p.setPen(Stroke(dark, 1.6));
        p.setBrush(Qt::NoBrush);
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock, so this is
        // the upper half of the oval. It ends at y = 6, where the two straight legs take over; the
        // body drawn last hides their lower ends.
        p.drawArc(QRectF(4.5, 1.5, 7, 9), 0, 180 * 16);
        p.drawLine(QPointF(4.5, 6), QPointF(4.5, 8));
        p.drawLine(QPointF(11.5, 6), QPointF(11.5, 8));
        p.setBrush(QColor(240, 200, 100));
        p.drawRect(QRectF(3, 7.5, 10, 7));
    });
}

QImage PosLine()
{
    return Draw(16, [](QPainter& p) {
        for (int i = 0; i < 3; i++)
            Cell(p, QRectF(1 + 5 * i, 5.5, 4, 4), orange);
    });
}

QImage PosCircle()
{
    return Draw(16, [](QPainter& p) {
        for (int i = 0; i < 6; i++) {
            // Steps of 60 degrees, starting at the right. The offset 6 is a cell's corner rather
            // than its centre, so the cells reach from 1 to 14.5.
            const double a = i * 2 * M_PI / 6;
            Cell(p, QRectF(6 + 5 * std::cos(a), 6 + 5 * std::sin(a), 3.5, 3.5), orange);
        }
    });
}

QImage PosMatrix()
{
    return Draw(16, [](QPainter& p) {
        for (int i = 0; i < 9; i++)
            Cell(p, QRectF(1 + 5 * (i % 3), 1 + 5 * (i / 3), 4, 4), orange);
    });
}

// The id window's sorts by address: three tiles, lightest first in the
// arrow's direction, over the arrow.
QImage SortOrder(bool leftToRight)
{
    return Draw(16, [leftToRight](QPainter& p) {
        const QColor shades[3] = {paper, QColor(150, 170, 240), blue};
        // The lightest shade comes first in the list; 2 - i sends it to the right-hand column, x =
        // 11, when the arrow points left.
        for (int i = 0; i < 3; i++)
            Cell(p, QRectF(1 + 5 * (leftToRight ? i : 2 - i), 1.5, 4, 6), shades[i]);
        // Mirrors the arrow about x = 8: the tip is at 15 for s = 1 and at 1 for s = -1.
        const qreal s = leftToRight ? 1 : -1;
        p.setPen(Stroke(dark, 1.6));
        p.drawLine(QPointF(8 - s * 6, 12), QPointF(8 + s * 3, 12));
        p.setPen(Qt::NoPen);
        p.setBrush(dark);
        p.drawPolygon(QPolygonF({QPointF(8 + s * 7, 12), QPointF(8 + s * 2.5, 8.5), QPointF(8 + s * 2.5, 15.5)}));
    });
}

QImage Select12()
{
    // Orange at positions 0 and 2 marks the left column.
    return Cells({orange, grey, orange, grey});
}

// Draw modes: symbol, picture, live colours, live without the effect dimmer.
QImage DrawMode(int mode)
{
    return Draw(16, [mode](QPainter& p) {
        // 0 and 1 have their own branch; other numbers get the four colours, and 3 adds a disc
        // over the point where the cells meet.
        if (mode == 0) {
            Cell(p, QRectF(2.5, 2.5, 11, 11), grey);
        } else if (mode == 1) {
            Cell(p, QRectF(2.5, 2.5, 11, 11), paper);
            p.setPen(Qt::NoPen);
            p.setBrush(dark);
            p.drawEllipse(QPointF(8, 8), 3.5, 3.5);
        } else {
            const QColor colours[4] = {red, green, blue, QColor(250, 215, 90)};
            for (int i = 0; i < 4; i++)
                Cell(p, QRectF(1.5 + 7 * (i % 2), 1.5 + 7 * (i / 2), 6, 6), colours[i]);
            if (mode == 3) {
                p.setPen(Stroke(dark, 1.2));
                p.setBrush(paper);
                p.drawEllipse(QPointF(8, 8), 3, 3);
            }
        }
    });
}

QImage ToolBarBackground()
{
    QImage image(50, 600, QImage::Format_ARGB32);
    QPainter p(&image);
    // The shading runs across the width of 50, so each row is the same along the 600 pixels of
    // height.
    QLinearGradient g(0, 0, 50, 0);
    g.setColorAt(0, QColor(205, 205, 200));
    g.setColorAt(1, QColor(175, 175, 170));
    p.fillRect(image.rect(), g);
    return image;
}

// Stretched over the rubber band: a light, half-transparent orange.
QImage BandFill()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    // fill() stores the colour with its alpha instead of blending it; 60 of 255 is a little under
    // a quarter opaque.
    image.fill(QColor(229, 121, 72, 60));
    return image;
}

// The group colour button: a small colour wheel.
QImage ColourWheel()
{
    return Draw(16, [](QPainter& p) {
        QConicalGradient hues(QPointF(8, 8), 0);
        // Seven stops for six hues: i % 6 brings the last one back to red, so the wheel closes
        // without a seam and the hue stays within the 0 to 359 that fromHsv accepts.
        for (int i = 0; i <= 6; i++)
            hues.setColorAt(i / 6.0, QColor::fromHsv((i % 6) * 60, 255, 255));
        p.setPen(Stroke(QColor(60, 60, 60), 1));
        p.setBrush(hues);
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    });
}
} // namespace

QList<QPair<QString, QImage>> FixtureViewPictures()
{
    // The fading window's list leaves Icons/Remove.png to this one, so removing the entry here
    // takes it away for both.
    return {
        {QStringLiteral("Icons/Add.png"), Plus(green)},
        {QStringLiteral("Icons/AddBlue.png"), Plus(blue)},
        {QStringLiteral("Icons/Remove.png"), Minus()},
        {QStringLiteral("Icons/ZoomIn.png"), Magnifier(true)},
        {QStringLiteral("Icons/ZoomOut.png"), Magnifier(false)},
        {QStringLiteral("Icons/AssignIDs.png"), Ids()},
        {QStringLiteral("Icons/LeftToRight.png"), SortOrder(true)},
        {QStringLiteral("Icons/RightToLeft.png"), SortOrder(false)},
        {QStringLiteral("Icons/Params.png"), Params()},
        {QStringLiteral("Icons/ResetCrop.png"), ResetCrop()},
        {QStringLiteral("Icons/DefaultLevels.png"), DefaultLevels()},
        {QStringLiteral("Icons/CommonPos.png"), CommonPos()},
        {QStringLiteral("Icons/SelectAll.png"), Cells({orange, orange, orange, orange})},
        {QStringLiteral("Icons/SelectActiv.png"), Cells({QColor(250, 215, 90), grey, grey, QColor(250, 215, 90)})},
        {QStringLiteral("Icons/InvertSelect.png"), Invert()},
        {QStringLiteral("Icons/Select12.png"), Select12()},
        {QStringLiteral("Icons/Lock.png"), Lock()},
        {QStringLiteral("Icons/PosLine.png"), PosLine()},
        {QStringLiteral("Icons/PosCircle.png"), PosCircle()},
        {QStringLiteral("Icons/PosMatrix.png"), PosMatrix()},
        {QStringLiteral("Icons/DrawDefault.png"), DrawMode(0)},
        {QStringLiteral("Icons/DrawPicture.png"), DrawMode(1)},
        {QStringLiteral("Icons/DrawColors.png"), DrawMode(2)},
        {QStringLiteral("Icons/DrawFullColors.png"), DrawMode(3)},
        {QStringLiteral("Icons/VertToolBarBig.png"), ToolBarBackground()},
        {QStringLiteral("Fixtures/2D/Select.png"), BandFill()},
        {QStringLiteral("Icons/Color.png"), ColourWheel()},
    };
}
