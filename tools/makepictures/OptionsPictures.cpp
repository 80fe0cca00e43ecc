// The six page icons of the options, 64 x 48: a cog (general), a network of
// three computers, a keyboard key with a MIDI plug (commands), an interface
// box with two XLR sockets (device), a five-pin DIN socket (MIDI) and a node
// with its network (Art-Net).
#include "Draw.h"
#include <QFont>
#include <QList>
#include <QPair>
#include <QString>
#include <cmath>

namespace {
// Paints the option pages' icons on a common canvas and returns them as pairs of relative file
// path and image. Each icon function passes its drawing steps to Page, which prepares the image
// and the painter and then runs them. The helpers for a computer and a socket draw into an icon
// already under way and leave their own pen and brush set, so later steps must set what they need.
const QColor dark(50, 54, 60);
const QColor metal(170, 174, 180);
const QColor paper(250, 250, 246);
const QColor orange(240, 150, 40);
const QColor blue(90, 140, 210);

template <typename F> QImage Page(F paint)
{
    QImage image(64, 48, QImage::Format_ARGB32);
    // Needed because a new QImage of a given size holds undefined pixels; whatever paint leaves
    // untouched stays transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return image;
}

QImage General()
{
    return Page([](QPainter& p) {
        const QPointF c(32, 24);
        p.setPen(Stroke(dark, 7));
        // Eight teeth, 45 degrees apart, run from radius 14 to 19. The disc of radius 15 drawn
        // afterwards covers their inner ends, so they seem to grow out of it.
        for (int i = 0; i < 8; i++) {
            const qreal a = i * M_PI / 4;
            p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * 14, c + QPointF(std::cos(a), std::sin(a)) * 19);
        }
        p.setPen(Stroke(dark, 1.5));
        p.setBrush(metal);
        p.drawEllipse(c, 15, 15);
        p.setBrush(paper);
        p.drawEllipse(c, 6, 6);
    });
}

void Screen(QPainter& p, QRectF r)
{
    p.setPen(Stroke(dark, 1.5));
    p.setBrush(blue);
    p.drawRect(r);
    // The stand reaches 4 below the rectangle, so callers must leave that room: a screen at (22,
    // 4) sized 20 x 14 ends at y = 18 and its foot lies at y = 22.
    p.drawLine(QPointF(r.center().x(), r.bottom()), QPointF(r.center().x(), r.bottom() + 4));
    p.drawLine(QPointF(r.center().x() - 4, r.bottom() + 4), QPointF(r.center().x() + 4, r.bottom() + 4));
}

QImage Network()
{
    return Page([](QPainter& p) {
        // The cables come first so that the computers cover their upper ends; the middle one
        // starts at (32, 22), right on the foot of the top screen.
        p.setPen(Stroke(dark, 2));
        p.drawLine(QPointF(12, 38), QPointF(52, 38));
        p.drawLine(QPointF(32, 22), QPointF(32, 38));
        p.drawLine(QPointF(12, 30), QPointF(12, 38));
        p.drawLine(QPointF(52, 30), QPointF(52, 38));
        Screen(p, QRectF(22, 4, 20, 14));
        Screen(p, QRectF(3, 16, 18, 11));
        Screen(p, QRectF(43, 16, 18, 11));
    });
}

QImage Commands()
{
    return Page([](QPainter& p) {
        p.setPen(Stroke(dark, 1.5));
        p.setBrush(metal);
        p.drawRoundedRect(QRectF(6, 10, 28, 28), 4, 4);
        p.setBrush(paper);
        p.drawRoundedRect(QRectF(10, 13, 20, 20), 3, 3);
        p.setPen(Stroke(orange, 3));
        p.drawLine(QPointF(16, 23), QPointF(24, 23));
        p.drawLine(QPointF(20, 19), QPointF(24, 23));
        p.drawLine(QPointF(20, 27), QPointF(24, 23));
        p.setPen(Stroke(dark, 1.5));
        p.setBrush(dark);
        p.drawEllipse(QPointF(48, 24), 11, 11);
        p.setBrush(paper);
        for (int i = 0; i < 5; i++) {
            // The angles run from 180 to 360 degrees, and as y grows downwards the pins form the
            // upper half circle: (42, 24), then (48, 18) in the middle, then (54, 24).
            const qreal a = M_PI + i * M_PI / 4;
            p.drawEllipse(QPointF(48, 24) + QPointF(std::cos(a), std::sin(a)) * 6, 1.5, 1.5);
        }
    });
}

void Xlr(QPainter& p, QPointF c)
{
    // The dark pen stays on for the pins, so each grows by half its width, from radius 1.2 to
    // 1.95.
    p.setPen(Stroke(dark, 1.5));
    p.setBrush(paper);
    p.drawEllipse(c, 7, 7);
    p.setBrush(dark);
    p.drawEllipse(c + QPointF(-3, -1.5), 1.2, 1.2);
    p.drawEllipse(c + QPointF(3, -1.5), 1.2, 1.2);
    p.drawEllipse(c + QPointF(0, 3), 1.2, 1.2);
}

QImage Device()
{
    return Page([](QPainter& p) {
        p.setPen(Stroke(dark, 1.5));
        p.setBrush(metal);
        p.drawRoundedRect(QRectF(4, 10, 56, 28), 4, 4);
        p.setBrush(orange);
        p.drawEllipse(QPointF(12, 17), 2.5, 2.5);
        Xlr(p, QPointF(30, 26));
        Xlr(p, QPointF(48, 26));
    });
}

QImage Midi()
{
    return Page([](QPainter& p) {
        const QPointF c(32, 24);
        p.setPen(Stroke(dark, 1.5));
        p.setBrush(metal);
        p.drawEllipse(c, 20, 20);
        p.setBrush(dark);
        p.drawEllipse(c, 15, 15);
        p.setBrush(paper);
        for (int i = 0; i < 5; i++) {
            const qreal a = M_PI + i * M_PI / 4;
            p.drawEllipse(c + QPointF(std::cos(a), std::sin(a)) * 9, 2, 2);
        }
        // The notch sits at the bottom, opposite the arc of pins, and ends at y = 38, just inside
        // the dark insert, whose edge is at y = 39.
        p.drawRect(QRectF(29, 34, 6, 4));
    });
}

QImage ArtNet()
{
    return Page([](QPainter& p) {
        // The links start at (32, 20), inside the box that spans y 4 to 22, so box and nodes must
        // be drawn after them to hide the line ends.
        p.setPen(Stroke(dark, 2));
        p.drawLine(QPointF(32, 20), QPointF(10, 40));
        p.drawLine(QPointF(32, 20), QPointF(32, 42));
        p.drawLine(QPointF(32, 20), QPointF(54, 40));
        p.setPen(Stroke(dark, 1.5));
        p.setBrush(orange);
        p.drawRoundedRect(QRectF(18, 4, 28, 18), 3, 3);
        p.setBrush(blue);
        for (QPointF c : {QPointF(10, 40), QPointF(32, 42), QPointF(54, 40)})
            p.drawEllipse(c, 5, 5);
        QFont f(QStringLiteral("Liberation Sans"));
        f.setBold(true);
        f.setPixelSize(10);
        p.setFont(f);
        // Text takes its colour from the pen, not from the brush.
        p.setPen(paper);
        p.drawText(QRectF(18, 4, 28, 18), Qt::AlignCenter, QStringLiteral("NET"));
    });
}
}

QList<QPair<QString, QImage>> OptionsPictures()
{
    return {
        {QStringLiteral("Options/General.png"), General()},
        {QStringLiteral("Options/Network.png"), Network()},
        {QStringLiteral("Options/Commands.png"), Commands()},
        {QStringLiteral("Options/Device.png"), Device()},
        {QStringLiteral("Options/Midi.png"), Midi()},
        {QStringLiteral("Options/ArtNet.png"), ArtNet()},
    };
}
