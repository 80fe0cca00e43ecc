// Pictures of the tab strips: the add and close buttons, the scroll arrows
// with their pressed forms, and the icons of the tool tabs. All 16 x 16.
#include "Draw.h"
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <functional>

namespace {

const QColor dark(50, 50, 50);
const QColor light(235, 235, 228);
const QColor orange(229, 121, 72);

QImage AddTab()
{
    return Draw(16, [](QPainter& p) {
        p.setPen(Stroke(dark, 2.2));
        p.drawLine(QPointF(8, 3.5), QPointF(8, 12.5));
        p.drawLine(QPointF(3.5, 8), QPointF(12.5, 8));
    });
}

QImage CloseTab()
{
    return Draw(16, [](QPainter& p) {
        p.setPen(Stroke(QColor(90, 90, 88), 1));
        p.setBrush(QColor(220, 220, 215));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(Stroke(dark, 1.8));
        p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    });
}

QImage Arrow(bool left, bool pressed)
{
    return Draw(16, [=](QPainter& p) {
        QPolygonF tri;
        if (left)
            tri << QPointF(4, 8) << QPointF(12, 3) << QPointF(12, 13);
        else
            tri << QPointF(12, 8) << QPointF(4, 3) << QPointF(4, 13);
        p.setPen(Stroke(dark, 1));
        p.setBrush(pressed ? orange : light);
        p.drawPolygon(tri);
    });
}

// Presets: a colour disc with three coloured spots.
QImage PresetsIcon()
{
    return Draw(16, [](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(light);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(Qt::NoPen);
        const QColor spots[3] = {QColor(230, 40, 40), QColor(40, 190, 60), QColor(50, 90, 235)};
        const QPointF at[3] = {QPointF(8, 5), QPointF(5, 10), QPointF(11, 10)};
        for (int i = 0; i < 3; i++) {
            p.setBrush(spots[i]);
            p.drawEllipse(at[i], 2.3, 2.3);
        }
    });
}

// Faders: three tracks with their knobs at different heights.
QImage CursorsIcon()
{
    return Draw(16, [](QPainter& p) {
        const qreal knobs[3] = {10, 5, 8};
        for (int i = 0; i < 3; i++) {
            const qreal x = 3.5 + 4.5 * i;
            p.setPen(Stroke(dark, 1.2));
            p.drawLine(QPointF(x, 1.5), QPointF(x, 14.5));
            p.setPen(Stroke(dark, 1));
            p.setBrush(orange);
            p.drawRect(QRectF(x - 2, knobs[i] - 1.5, 4, 3));
        }
    });
}

// Commands: a block of four buttons, one lit.
QImage CommandsIcon()
{
    return Draw(16, [](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        for (int i = 0; i < 4; i++) {
            p.setBrush(i == 1 ? orange : light);
            p.drawRoundedRect(QRectF(1.5 + 7 * (i % 2), 1.5 + 7 * (i / 2), 6, 6), 1.5, 1.5);
        }
    });
}

// Fading: one level falling while the other rises.
QImage FadingIcon()
{
    return Draw(16, [](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.drawLine(QPointF(1.5, 14.5), QPointF(14.5, 14.5));
        p.setPen(Stroke(orange, 2));
        p.drawLine(QPointF(2, 3), QPointF(14, 13));
        p.setPen(Stroke(QColor(50, 90, 235), 2));
        p.drawLine(QPointF(2, 13), QPointF(14, 3));
    });
}

// Time line: two tracks of blocks and the play cursor.
QImage TimelineIcon()
{
    return Draw(16, [](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(light);
        p.drawRect(QRectF(1.5, 3.5, 6, 4));
        p.drawRect(QRectF(8.5, 3.5, 6, 4));
        p.setBrush(QColor(120, 170, 235));
        p.drawRect(QRectF(3.5, 9.5, 9, 4));
        p.setPen(Stroke(orange, 1.5));
        p.drawLine(QPointF(10.5, 1), QPointF(10.5, 15));
    });
}
}

// Hands every picture with its file name below the images folder to save.
bool MakeTabPictures(std::function<bool(QImage const&, QString const&)> const& save)
{
    bool ok = true;
    ok &= save(AddTab(), QStringLiteral("Others/addtab.png"));
    ok &= save(CloseTab(), QStringLiteral("Others/closetab.png"));
    ok &= save(Arrow(true, false), QStringLiteral("Others/ArrowL.png"));
    ok &= save(Arrow(false, false), QStringLiteral("Others/ArrowR.png"));
    ok &= save(Arrow(true, true), QStringLiteral("Others/ArrowLP.png"));
    ok &= save(Arrow(false, true), QStringLiteral("Others/ArrowRP.png"));
    ok &= save(PresetsIcon(), QStringLiteral("Icons/Presets.png"));
    ok &= save(CursorsIcon(), QStringLiteral("Icons/Cursors.png"));
    ok &= save(CommandsIcon(), QStringLiteral("Icons/Commands.png"));
    ok &= save(FadingIcon(), QStringLiteral("Icons/Fading.png"));
    ok &= save(TimelineIcon(), QStringLiteral("Icons/Timeline.png"));
    return ok;
}
