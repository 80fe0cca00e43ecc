// Pictures of the fading window: the fading buttons and their grid cells
// (200 x 60), the pieces of the play slider, the transport icons (32 x 32),
// the small list icons (16 x 16) and the tool-bar backgrounds.
#include "Draw.h"
#include <QImage>
#include <QLinearGradient>
#include <QList>
#include <QPair>
#include <QPainter>
#include <QPolygonF>
#include <QString>

namespace {

// These constants sit in an unnamed namespace, as do the painters below, so names such as Blank,
// Button or Next can recur in the other picture sources without clashing at link time.
const QColor dark(50, 50, 50);
const QColor light(235, 235, 228);
const QColor orange(229, 121, 72);
const QColor blue(50, 90, 235);
const QColor green(40, 160, 70);
const QColor red(210, 40, 40);

QImage Blank(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// A raised face with rounded corners; lit: the warm highlight of a match.
QImage Button(bool lit)
{
    QImage image = Blank(200, 60);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient spans rows 2 to 58, just around the face at 2.5 to 57.5, so the face shows
    // nearly the whole range of shades.
    QLinearGradient fill(0, 2, 0, 58);
    fill.setColorAt(0, lit ? QColor(255, 220, 140) : QColor(240, 240, 235));
    fill.setColorAt(1, lit ? QColor(235, 160, 70) : QColor(170, 170, 165));
    p.setPen(QPen(QColor(115, 115, 110), 1));
    p.setBrush(fill);
    // The margin is 2.5 on each side (2.5 + 195 = 197.5 of 200), and the half coordinates put the
    // one-pixel outline on whole pixels.
    p.drawRoundedRect(QRectF(2.5, 2.5, 195, 55), 6, 6);
    return image;
}

// An empty cell during a drag, or the cell the drop would land in.
QImage GridCell(bool target)
{
    QImage image = Blank(200, 60);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The target cell differs in three ways at once: orange, twice as wide and solid instead of
    // dashed.
    QPen pen(target ? orange : QColor(115, 115, 110), target ? 2 : 1, target ? Qt::SolidLine : Qt::DashLine);
    p.setPen(pen);
    p.setBrush(target ? QColor(229, 121, 72, 60) : Qt::NoBrush);
    p.drawRoundedRect(QRectF(3.5, 3.5, 193, 53), 6, 6);
    return image;
}

// The slider's track pieces: the groove runs across at mid height.
QImage SliderPiece(int part)
{
    // part is 0 for the left end, 1 for the centre and 2 for the right end; other values would
    // draw like the right end.
    QImage image = Blank(20, 60);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // An end covers only the half that faces the centre piece: x 10 to 20 on the left, 0 to 10 on
    // the right. The centre covers the full 20, so the three join without a gap.
    const QRectF groove(part == 0 ? 10 : 0, 26, part == 1 ? 20 : 10, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    p.drawRect(groove);
    // The circle's radius of 4 is half the groove's height of 8, and both ends stop at x = 10, so
    // the same circle rounds either of them.
    if (part != 1) {
        // Rounded ends.
        p.drawEllipse(QPointF(part == 0 ? 10 : 10, 30), 4, 4);
    }
    p.setPen(QPen(QColor(115, 115, 110), 1));
    // Runs the full width of each piece, so that the pieces side by side show one unbroken line
    // along the bottom.
    p.drawLine(QPointF(0, 58.5), QPointF(20, 58.5));
    return image;
}

QImage SliderCursor()
{
    QImage image = Blank(30, 60);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 30, 0);
    fill.setColorAt(0, QColor(240, 240, 235));
    fill.setColorAt(1, QColor(160, 160, 155));
    p.setPen(QPen(dark, 1));
    p.setBrush(fill);
    // Centred on (15, 30), which puts the cursor at the same mid height as the groove of the track
    // pieces.
    p.drawRoundedRect(QRectF(7.5, 12.5, 15, 35), 3, 3);
    p.setPen(QPen(orange, 2));
    p.drawLine(QPointF(15, 16), QPointF(15, 44));
    return image;
}

QImage Play()
{
    return Draw(32, [](QPainter& p) {
        p.setPen(Stroke(dark, 1.5));
        p.setBrush(green);
        p.drawPolygon(QPolygonF() << QPointF(9, 5) << QPointF(27, 16) << QPointF(9, 27));
    });
}

QImage PauseIcon()
{
    return Draw(32, [](QPainter& p) {
        p.setPen(Stroke(dark, 1.5));
        p.setBrush(orange);
        p.drawRect(QRectF(8, 6, 6, 20));
        p.drawRect(QRectF(18, 6, 6, 20));
    });
}

QImage Next()
{
    return Draw(32, [](QPainter& p) {
        p.setPen(Stroke(dark, 1.5));
        p.setBrush(blue);
        // The tip ends at 21, one unit before the bar at 22. Together they span 6 to 26, centred
        // in the 32 pixels.
        p.drawPolygon(QPolygonF() << QPointF(6, 6) << QPointF(21, 16) << QPointF(6, 26));
        p.drawRect(QRectF(22, 6, 4, 20));
    });
}

QImage StopIcon()
{
    return Draw(32, [](QPainter& p) {
        p.setPen(Stroke(dark, 1.5));
        p.setBrush(red);
        p.drawRect(QRectF(7, 7, 18, 18));
    });
}

// A small fading button with a plus.
QImage AddButton()
{
    return Draw(32, [](QPainter& p) {
        p.setPen(Stroke(dark, 1.2));
        p.setBrush(light);
        p.drawRoundedRect(QRectF(2.5, 8.5, 22, 14), 3, 3);
        // The plus is centred on (24, 22), over the button's lower right corner, and has to be
        // drawn after the button to stay on top.
        p.setPen(Stroke(green, 3));
        p.drawLine(QPointF(24, 16), QPointF(24, 28));
        p.drawLine(QPointF(18, 22), QPointF(30, 22));
    });
}

// Two ticks swapping sides.
QImage Invert()
{
    return Draw(32, [](QPainter& p) {
        p.setPen(Stroke(dark, 1.2));
        p.setBrush(light);
        p.drawRect(QRectF(3.5, 5.5, 10, 10));
        // The second box and the second arrow are the first ones turned half round the centre, (x,
        // y) to (32 - x, 32 - y): the corner 3.5, 5.5 becomes 28.5, 26.5. Move one and its partner
        // has to follow.
        p.drawRect(QRectF(18.5, 16.5, 10, 10));
        p.setPen(Stroke(green, 2));
        // A polyline stays open and ignores the brush; a polygon would close the tick and fill it.
        p.drawPolyline(QPolygonF() << QPointF(5.5, 10.5) << QPointF(8, 13) << QPointF(12, 7));
        p.setPen(Stroke(orange, 1.8));
        p.drawLine(QPointF(16, 8), QPointF(26, 8));
        p.drawLine(QPointF(26, 8), QPointF(23, 5));
        p.drawLine(QPointF(16, 24), QPointF(6, 24));
        p.drawLine(QPointF(6, 24), QPointF(9, 27));
    });
}

QImage CheckIcon()
{
    return Draw(16, [](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(light);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setPen(Stroke(green, 2));
        p.drawPolyline(QPolygonF() << QPointF(4, 8) << QPointF(7, 11) << QPointF(12, 4.5));
    });
}

// A clock with the level falling (out) or rising (in) beside it.
QImage TimeIcon(bool in)
{
    return Draw(16, [in](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(light);
        p.drawEllipse(QRectF(1.5, 3.5, 9, 9));
        // Both hands start at (6, 8), the centre of the 9-wide face placed at 1.5, 3.5.
        p.drawLine(QPointF(6, 8), QPointF(6, 5.5));
        p.drawLine(QPointF(6, 8), QPointF(8, 8));
        p.setPen(Stroke(in ? blue : orange, 1.6));
        // y grows downwards, so going from 14 to 2 rises (in) and from 2 to 14 falls (out).
        p.drawLine(QPointF(11.5, in ? 14 : 2), QPointF(15, in ? 2 : 14));
    });
}

QImage AllDown()
{
    return Draw(16, [](QPainter& p) {
        p.setPen(Stroke(dark, 1.6));
        // Each round draws one arrow head 4 high: the first from y = 3 to 7, the second from 8 to
        // 12, leaving room for the floor line at 14.5.
        for (qreal y : {3.0, 8.0}) {
            p.drawLine(QPointF(3, y), QPointF(8, y + 4));
            p.drawLine(QPointF(8, y + 4), QPointF(13, y));
        }
        p.drawLine(QPointF(3, 14.5), QPointF(13, 14.5));
    });
}

QImage RenameIcon()
{
    return Draw(16, [](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(light);
        p.drawRect(QRectF(1.5, 5.5, 13, 6));
        p.setPen(Stroke(orange, 1.6));
        p.drawLine(QPointF(9, 2), QPointF(9, 15));
        p.drawLine(QPointF(7, 2), QPointF(11, 2));
        p.drawLine(QPointF(7, 15), QPointF(11, 15));
    });
}

// A tool bar's background: a light vertical gradient, stretched by the bar.
QImage ToolBarBackground(int h)
{
    // No transparent fill is needed first, as the opaque gradient covers the whole image. A width
    // of 8 is enough because the colour changes only from top to bottom.
    QImage image(8, h, QImage::Format_ARGB32);
    QPainter p(&image);
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, QColor(225, 225, 220));
    fill.setColorAt(1, QColor(180, 180, 175));
    p.fillRect(image.rect(), fill);
    return image;
}
}

// Each picture is painted while the list is being built. The numbers given to SliderPiece have to
// match the left, centre and right file names.
QList<QPair<QString, QImage>> FadingPictures()
{
    // Icons/Remove.png is the fixtures window's.
    return {
        {QStringLiteral("Live/ButFading.png"), Button(false)},
        {QStringLiteral("Live/ButFadingSel.png"), Button(true)},
        {QStringLiteral("Live/ButFadingGridOff.png"), GridCell(false)},
        {QStringLiteral("Live/ButFadingGridOn.png"), GridCell(true)},
        {QStringLiteral("Sliders/PlaySlider/SliderLeft.png"), SliderPiece(0)},
        {QStringLiteral("Sliders/PlaySlider/SliderCenter.png"), SliderPiece(1)},
        {QStringLiteral("Sliders/PlaySlider/SliderRight.png"), SliderPiece(2)},
        {QStringLiteral("Sliders/PlaySlider/Cursor.png"), SliderCursor()},
        {QStringLiteral("Icons/PlayBig.png"), Play()},
        {QStringLiteral("Icons/PauseBig.png"), PauseIcon()},
        {QStringLiteral("Icons/NextBig.png"), Next()},
        {QStringLiteral("Icons/StopBig.png"), StopIcon()},
        {QStringLiteral("Icons/AddFadingBut.png"), AddButton()},
        {QStringLiteral("Icons/InvertCheck.png"), Invert()},
        {QStringLiteral("Icons/Check.png"), CheckIcon()},
        {QStringLiteral("Icons/TimeOut.png"), TimeIcon(false)},
        {QStringLiteral("Icons/TimeIn.png"), TimeIcon(true)},
        {QStringLiteral("Icons/AllDown.png"), AllDown()},
        {QStringLiteral("Icons/Rename.png"), RenameIcon()},
        {QStringLiteral("Icons/HorzToolBar.png"), ToolBarBackground(26)},
        {QStringLiteral("Icons/HorzToolBarBig.png"), ToolBarBackground(42)},
    };
}
