// The edition's logo for the About box: a lamp with its beam beside the
// product name, 141 x 49 on a transparent ground.
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPair>
#include <QRadialGradient>
#include <QString>

namespace {
// Paints one small image from back to front: the fading beam, then the lamp's body, stand and
// glowing lens over the beam's narrow end, then two lines of text to the right. LogoPictures pairs
// the finished image with its relative file path.
QImage Logo()
{
    QImage image(141, 49, QImage::Format_ARGB32);
    // A QImage made from a size and a format starts with undefined pixels, so it has to be cleared
    // before anything is painted on it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QPainterPath beam;
    beam.moveTo(22, 18);
    beam.lineTo(46, 6);
    beam.lineTo(46, 43);
    beam.lineTo(22, 31);
    beam.closeSubpath();
    // The opacity falls from 170 at x = 22 to 0 at x = 46, so the beam has faded out before the
    // text begins at x = 48.
    QLinearGradient light(22, 24, 46, 24);
    light.setColorAt(0, QColor(255, 190, 80, 170));
    light.setColorAt(1, QColor(255, 190, 80, 0));
    p.fillPath(beam, light);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(58, 62, 70));
    p.drawRoundedRect(QRectF(3, 15, 18, 19), 3, 3);
    p.setBrush(QColor(120, 126, 134));
    p.drawRect(QRectF(8, 34, 3, 8));
    p.drawRect(QRectF(4, 41, 12, 3));
    QRadialGradient glow(QPointF(21, 24.5), 7);
    glow.setColorAt(0, Qt::white);
    glow.setColorAt(0.6, QColor(255, 176, 56));
    glow.setColorAt(1, QColor(255, 176, 56).darker(130));
    p.setBrush(glow);
    p.drawEllipse(QPointF(21, 24.5), 6, 8);

    QFont font(QStringLiteral("Liberation Sans"));
    font.setBold(true);
    font.setPixelSize(20);
    p.setFont(font);
    p.setPen(QColor(40, 44, 52));
    p.drawText(QRectF(48, 4, 92, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Marlo"));
    font.setBold(false);
    font.setPixelSize(11);
    // The painter keeps its own copy of the font, so the changed weight and size count only once
    // it is set again.
    p.setFont(font);
    p.setPen(QColor(200, 130, 30));
    p.drawText(QRectF(49, 27, 92, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("DMX 1024"));
    return image;
}
}

QList<QPair<QString, QImage>> LogoPictures()
{
    return {{QStringLiteral("OEM/LogoVornhagel.png"), Logo()}};
}
