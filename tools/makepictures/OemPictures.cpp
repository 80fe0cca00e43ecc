// The edition's pictures: the splash screen (500 x 500 with transparent
// corners; the message box at the top left and the title box at the bottom
// right stay light so that black text reads), the window icon, and the state
// icons of the interfaces' network and of Art-Net.
#include "Draw.h"
#include <QImage>
#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPair>
#include <QRadialGradient>
#include <QString>

namespace {

const QColor amber(255, 176, 56);
const QColor body(58, 62, 70);
const QColor steel(120, 126, 134);

// A spot lamp pointing along the x axis, its lens at the origin, r its radius.
void Lamp(QPainter& p, qreal r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(-3.2 * r, -1.15 * r, 3.1 * r, 2.3 * r), 0.3 * r, 0.3 * r);
    p.setBrush(steel);
    p.drawRect(QRectF(-2.4 * r, 1.15 * r, 0.5 * r, 0.9 * r));
    p.drawRect(QRectF(-1.4 * r, 1.15 * r, 0.5 * r, 0.9 * r));
    QRadialGradient glow(QPointF(0, 0), r);
    glow.setColorAt(0, Qt::white);
    glow.setColorAt(0.6, amber);
    glow.setColorAt(1, amber.darker(130));
    p.setBrush(glow);
    p.drawEllipse(QPointF(0, 0), r, r);
}

QImage Splash()
{
    return Draw(500, [](QPainter& p) {
        QPainterPath panel;
        panel.addRoundedRect(QRectF(0, 0, 500, 500), 44, 44);
        QLinearGradient paper(0, 0, 0, 500);
        paper.setColorAt(0, QColor(250, 249, 246));
        paper.setColorAt(1, QColor(222, 224, 228));
        p.fillPath(panel, paper);
        p.setClipPath(panel);

        // The beam, faint enough for the text boxes it crosses.
        const QPointF lens(150, 330);
        QPainterPath beam;
        beam.moveTo(lens + QPointF(0, -26));
        beam.lineTo(500, 150);
        beam.lineTo(500, 300);
        beam.lineTo(lens + QPointF(0, 26));
        beam.closeSubpath();
        QLinearGradient light(lens, QPointF(500, 225));
        light.setColorAt(0, QColor(255, 190, 80, 150));
        light.setColorAt(1, QColor(255, 190, 80, 20));
        p.fillPath(beam, light);

        p.save();
        p.translate(lens);
        p.rotate(-12);
        Lamp(p, 30);
        p.restore();

        // A floor line and the five-pin plug of a DMX line.
        p.setPen(QPen(steel, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(40, 420), QPointF(460, 420));
        p.setPen(QPen(body, 4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(420, 450), 24, 24);
        p.setPen(Qt::NoPen);
        p.setBrush(body);
        for (QPointF pin : {QPointF(420, 440), QPointF(409, 448), QPointF(431, 448), QPointF(413, 460), QPointF(427, 460)})
            p.drawEllipse(pin, 3.2, 3.2);

        p.setClipping(false);
        p.setPen(QPen(QColor(150, 154, 160), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(panel);
    });
}

QImage Icon()
{
    return Draw(64, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(34, 36, 42));
        p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
        QPainterPath beam;
        beam.moveTo(30, 24);
        beam.lineTo(62, 10);
        beam.lineTo(62, 46);
        beam.lineTo(30, 40);
        beam.closeSubpath();
        p.fillPath(beam, QColor(255, 190, 80, 110));
        p.translate(30, 32);
        Lamp(p, 8);
    });
}

// Three linked nodes; off: grey with a red bar across.
QImage Network(QColor const& color, bool off, bool artNet)
{
    return Draw(24, [&](QPainter& p) {
        const QColor ink = off ? QColor(130, 130, 130) : color;
        const QPointF a(5, 18), b(19, 18), c(12, artNet ? 5 : 6);
        p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(a, b);
        p.drawLine(a, c);
        p.drawLine(b, c);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        for (QPointF node : {a, b, c})
            p.drawEllipse(node, 3.5, 3.5);
        if (artNet) {
            // Art-Net: the top node is a small lamp lens.
            p.setBrush(off ? QColor(200, 200, 200) : amber);
            p.drawEllipse(c, 2, 2);
        }
        if (off) {
            p.setPen(QPen(QColor(210, 40, 40), 2.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(3, 3), QPointF(21, 21));
        }
    });
}
}

QList<QPair<QString, QImage>> OemPictures()
{
    const QColor device(60, 170, 90);
    const QColor artNet(60, 120, 210);
    return {
        {QStringLiteral("OEM/SplashVornhagel.png"), Splash()},
        {QStringLiteral("OEM/IconVornhagel.png"), Icon()},
        {QStringLiteral("Icons/DeviceNetworkOn.png"), Network(device, false, false)},
        {QStringLiteral("Icons/DeviceNetworkOff.png"), Network(device, true, false)},
        {QStringLiteral("Icons/ArtNetNetworkOn.png"), Network(artNet, false, true)},
        {QStringLiteral("Icons/ArtNetNetworkOff.png"), Network(artNet, true, true)},
    };
}
