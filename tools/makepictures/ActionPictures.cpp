// Icons of the main window's actions (16 x 16) and the two small arrows of
// the split bar, placed where the bar draws them over its 9-pixel width.
#include "Draw.h"
#include <QImage>
#include <QList>
#include <QPair>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <algorithm>
#include <cmath>

namespace {

// Paints each icon with vector shapes and returns them all paired with relative file names;
// nothing is saved here. Each function passes a lambda to Draw, which runs it at once on a
// transparent antialiased image. Sheet, Folder and ArrowLine are building blocks for several
// icons; they leave their pen and brush set on the shared painter, so later steps must set their
// own. Shapes are painted back to front. Many coordinates end in .5 because a 1-pixel line centred
// there fills exactly one row or column: x = 3.5 covers column 3.
const QColor dark(50, 50, 50);
const QColor paper(250, 250, 245);
const QColor orange(229, 121, 72);
const QColor blue(50, 90, 235);
const QColor green(40, 160, 70);
const QColor red(210, 40, 40);

// A sheet with a folded corner.
void Sheet(QPainter& p)
{
    QPolygonF sheet;
    sheet << QPointF(3.5, 1.5) << QPointF(10, 1.5) << QPointF(12.5, 4) << QPointF(12.5, 14.5) << QPointF(3.5, 14.5);
    p.setPen(Stroke(dark, 1));
    p.setBrush(paper);
    p.drawPolygon(sheet);
    // The two inner edges of the fold; the slanted edge is already part of the sheet's outline.
    p.drawPolyline(QPolygonF() << QPointF(10, 1.5) << QPointF(10, 4) << QPointF(12.5, 4));
}

void Folder(QPainter& p)
{
    QPolygonF folder;
    // The first three points form the tab at the upper left, which slopes down to the folder's top
    // edge at y = 5.5.
    folder << QPointF(1.5, 4) << QPointF(6, 4) << QPointF(7.5, 5.5) << QPointF(14.5, 5.5) << QPointF(14.5, 13.5)
           << QPointF(1.5, 13.5);
    p.setPen(Stroke(dark, 1));
    p.setBrush(QColor(240, 200, 100));
    p.drawPolygon(folder);
}

void ArrowLine(QPainter& p, QPointF from, QPointF to, QColor const& c)
{
    p.setPen(Stroke(c, 1.8));
    p.drawLine(from, to);
    // The unit vector along the line. The lower bound of 1 avoids dividing by zero when both ends
    // are equal; a line shorter than 1 gets a smaller head.
    const QPointF d = (to - from) / std::max(1.0, std::hypot(to.x() - from.x(), to.y() - from.y()));
    // The vector at right angles to d spreads the two strokes of the head. For a line from (8, 11)
    // to (8, 1.5), d is (0, -1) and n is (1, 0), so the strokes end at (10.5, 4.5) and (5.5, 4.5).
    const QPointF n(-d.y(), d.x());
    p.drawLine(to, to - d * 3 + n * 2.5);
    p.drawLine(to, to - d * 3 - n * 2.5);
}

QImage New()
{
    return Draw(16, [](QPainter& p) {
        Sheet(p);
        p.setPen(Stroke(orange, 1.6));
        // The plus is centred on (12, 12), over the sheet's lower right corner, so it has to
        // follow Sheet.
        p.drawLine(QPointF(12, 9), QPointF(12, 15));
        p.drawLine(QPointF(9, 12), QPointF(15, 12));
    });
}

QImage Open()
{
    return Draw(16, [](QPainter& p) {
        Folder(p);
        // Points up and out of the folder; Import uses the same parts with the arrow pointing down
        // into it.
        ArrowLine(p, QPointF(8, 11), QPointF(8, 1.5), blue);
    });
}

QImage Import()
{
    return Draw(16, [](QPainter& p) {
        Folder(p);
        ArrowLine(p, QPointF(8, 0.5), QPointF(8, 10), green);
    });
}

// A floppy disk.
QImage Save()
{
    return Draw(16, [](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(blue);
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
        p.setBrush(paper);
        // The shutter begins on the disk's top edge and the label below ends on its bottom edge,
        // so their outlines merge with the body's.
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(4.5, 9.5, 7, 5));
    });
}

QImage Close()
{
    return Draw(16, [](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(red);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        // Replaces the outline pen only after the disc is drawn; the cross needs the wider, light
        // one.
        p.setPen(Stroke(paper, 1.8));
        p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    });
}

// A cog wheel.
QImage Options()
{
    return Draw(16, [](QPainter& p) {
        const QPointF c(8, 8);
        p.setPen(Stroke(dark, 2.6));
        for (int i = 0; i < 8; i++) {
            const qreal a = i * M_PI / 4;
            // Eight teeth, 45 degrees apart. With the round cap of 1.3 each reaches 7.8 from the
            // centre, just inside the picture.
            p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * 4.5, c + QPointF(std::cos(a), std::sin(a)) * 6.5);
        }
        p.setPen(Stroke(dark, 1));
        p.setBrush(QColor(170, 170, 170));
        // Drawn after the teeth, so that the disc of radius 5 hides their inner ends, which start
        // at 4.5.
        p.drawEllipse(c, 5, 5);
        p.setBrush(paper);
        p.drawEllipse(c, 2, 2);
    });
}

// A letter on a disc: "i" for About, "?" for the manuals.
QImage Letter(QString const& letter, QColor const& disc)
{
    // Capturing by reference is fine here, since Draw has run the lambda by the time it returns.
    return Draw(16, [&](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(disc);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        // Qt substitutes another font when this one is not installed, so the picture depends on
        // the machine's fonts.
        QFont f(QStringLiteral("Liberation Serif"));
        f.setBold(true);
        // A size in pixels keeps the letter the same whatever the screen resolution; a point size
        // would vary with it.
        f.setPixelSize(11);
        p.setFont(f);
        // Text takes its colour from the pen, not the brush.
        p.setPen(paper);
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, letter);
    });
}

// A key cap.
QImage ShortCut()
{
    return Draw(16, [](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(QColor(205, 205, 200));
        p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
        p.setBrush(paper);
        // The face sits 1 pixel below the cap's top edge but 3 above its bottom edge, which makes
        // the key look raised.
        p.drawRoundedRect(QRectF(3.5, 3.5, 9, 7), 1.5, 1.5);
        QFont f(QStringLiteral("Liberation Sans"));
        f.setBold(true);
        f.setPixelSize(7);
        p.setFont(f);
        p.setPen(dark);
        p.drawText(QRectF(3.5, 3.5, 9, 7), Qt::AlignCenter, QStringLiteral("K"));
    });
}

// A scene button with a plus.
QImage AddScene()
{
    return Draw(16, [](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(QColor(120, 170, 235));
        // The button is kept to the left and ends at x = 11.5, leaving room for the plus, which
        // overlaps its lower right corner.
        p.drawRoundedRect(QRectF(1.5, 3.5, 10, 9), 2, 2);
        p.setPen(Stroke(green, 2));
        p.drawLine(QPointF(12, 8), QPointF(12, 15));
        p.drawLine(QPointF(8.5, 11.5), QPointF(15.5, 11.5));
    });
}

// Something that plays (a coloured button) with a stop bar over it.
QImage Release(QColor const& fill, bool round)
{
    return Draw(16, [&](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(fill);
        if (round)
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        else
            p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
        // With no outline the square covers exactly pixels 5 to 10 both ways, centred in the icon.
        p.setPen(Qt::NoPen);
        p.setBrush(dark);
        p.drawRect(QRectF(5, 5, 6, 6));
    });
}

// DMX levels: bars of different heights.
QImage Levels()
{
    return Draw(16, [](QPainter& p) {
        const qreal heights[4] = {6, 11, 8, 13};
        p.setPen(Stroke(dark, 1));
        for (int i = 0; i < 4; i++) {
            p.setBrush(i % 2 ? orange : green);
            p.drawRect(QRectF(1.5 + 3.5 * i, 14.5 - heights[i], 2.5, heights[i]));
        }
    });
}

QImage Sound(bool on)
{
    return Draw(16, [=](QPainter& p) {
        QPolygonF speaker;
        // Traced from the small box at the left to the wide mouth of the cone at x = 8.5 and back.
        speaker << QPointF(1.5, 6) << QPointF(4.5, 6) << QPointF(8.5, 2.5) << QPointF(8.5, 13.5) << QPointF(4.5, 10)
                << QPointF(1.5, 10);
        p.setPen(Stroke(dark, 1));
        p.setBrush(QColor(170, 170, 170));
        p.drawPolygon(speaker);
        p.setBrush(Qt::NoBrush);
        if (on) {
            p.setPen(Stroke(blue, 1.3));
            // Qt measures arcs in sixteenths of a degree, anticlockwise from three o'clock, so
            // this runs from 60 degrees below the axis to 60 above and opens towards the speaker.
            p.drawArc(QRectF(6, 5, 6, 6), -60 * 16, 120 * 16);
            p.drawArc(QRectF(5, 2.5, 10, 11), -60 * 16, 120 * 16);
        } else {
            p.setPen(Stroke(red, 1.6));
            p.drawLine(QPointF(10.5, 5.5), QPointF(14.5, 10.5));
            p.drawLine(QPointF(14.5, 5.5), QPointF(10.5, 10.5));
        }
    });
}

// The split bar's arrows: up over columns 0 to 8 and rows 3 to 11, right over
// columns 4 to 12 and rows 0 to 8, the parts that fall on the bar.
QImage SmallArrow(bool up)
{
    return Draw(16, [=](QPainter& p) {
        // Half the pen's width is added around the triangle: the up arrow's base, from x = 1 to 8,
        // covers 0.5 to 8.5 and so stays within columns 0 to 8.
        QPolygonF tri;
        if (up)
            tri << QPointF(4.5, 4.5) << QPointF(8, 10) << QPointF(1, 10);
        else
            tri << QPointF(11, 4.5) << QPointF(5.5, 8) << QPointF(5.5, 1);
        p.setPen(Stroke(dark, 1));
        p.setBrush(orange);
        p.drawPolygon(tri);
    });
}
}

QList<QPair<QString, QImage>> ActionPictures()
{
    // Each entry paints its own image, even where Icons and Patch share a drawing. Letter and
    // ShortCut draw text, so a QGuiApplication must exist before this is called.
    return {
        {QStringLiteral("Icons/New.png"), New()},
        {QStringLiteral("Icons/Open.png"), Open()},
        {QStringLiteral("Icons/Import.png"), Import()},
        {QStringLiteral("Icons/Save.png"), Save()},
        {QStringLiteral("Patch/Save.png"), Save()},
        {QStringLiteral("Patch/New.png"), New()},
        {QStringLiteral("Patch/Open.png"), Open()},
        {QStringLiteral("Patch/Import.png"), Import()},
        {QStringLiteral("Icons/Close.png"), Close()},
        {QStringLiteral("Icons/Options.png"), Options()},
        {QStringLiteral("Icons/About.png"), Letter(QStringLiteral("i"), blue)},
        {QStringLiteral("Icons/ShortCut.png"), ShortCut()},
        {QStringLiteral("Icons/Manual.png"), Letter(QStringLiteral("?"), green)},
        {QStringLiteral("Icons/AddScene.png"), AddScene()},
        {QStringLiteral("Icons/ReleaseScenes.png"), Release(QColor(120, 170, 235), false)},
        {QStringLiteral("Icons/ReleaseEffects.png"), Release(orange, false)},
        {QStringLiteral("Icons/ReleaseLive.png"), Release(QColor(250, 215, 90), true)},
        {QStringLiteral("Icons/Levels.png"), Levels()},
        {QStringLiteral("Icons/SoundOn.png"), Sound(true)},
        {QStringLiteral("Icons/SoundOff.png"), Sound(false)},
        {QStringLiteral("Icons/SmallUp.png"), SmallArrow(true)},
        {QStringLiteral("Icons/SmallRight.png"), SmallArrow(false)},
    };
}
