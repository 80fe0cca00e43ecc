/*
 * Paints the pieces of a vertical and a horizontal level fader, plus a few small icons, and hands
 * them back as pairs of relative file name and image. Each picture starts from a transparent
 * canvas and is drawn with shared helpers for buttons, value windows and grooves. The pieces of
 * one fader join edge to edge, so they take the groove position from shared constants, and the
 * level bars use the same ones to cover the groove exactly. Images exist only in memory here;
 * writing them is left to the caller.
 */
#include "FaderPictures.h"
#include <QPainter>
#include <QPainterPath>

namespace {
const QColor panel(150, 150, 145);
const QColor panelLight(215, 215, 210);
const QColor panelDark(85, 85, 80);
const QColor groove(40, 40, 40);
const QColor highlight(229, 121, 72);

// The fill is needed because a QImage built from a size starts with undefined pixels, which would
// show wherever nothing is painted.
QImage Blank(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// A raised button, sunken while pressed, with a triangle pointing (dx, dy).
void Button(QPainter& p, QRectF r, int dx, int dy, bool pressed)
{
    // Pressing turns the shading over: a raised face goes from 240 at the top down to 175, a
    // pressed one from 120 up to 170, as if shadowed by its upper edge.
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, pressed ? QColor(120, 120, 115) : QColor(240, 240, 235));
    fill.setColorAt(1, pressed ? QColor(170, 170, 165) : QColor(175, 175, 170));
    p.setPen(QPen(pressed ? panelDark : QColor(115, 115, 110), 1));
    p.setBrush(fill);
    // A one-pixel pen is centred on the outline, so the half-pixel inset keeps the frame sharp and
    // inside r.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    const QPointF c = r.center() + (pressed ? QPointF(0.5, 0.5) : QPointF());
    // The shorter side sets the triangle's size: a 28 x 16 button gives 16 * 0.28 = 4.48 from the
    // centre to the tip and to the base.
    const qreal s = qMin(r.width(), r.height()) * 0.28;
    const QPointF tip = c + QPointF(dx, dy) * s;
    // The direction turned by 90 degrees, used for both base corners. For (0, -1) it is (s, 0), so
    // the tip lies s above the centre and the base s below it, 2s wide. (0, 0) would shrink the
    // triangle to a point.
    const QPointF side(-dy * s, dx * s);
    p.setPen(Qt::NoPen);
    p.setBrush(pressed ? highlight : QColor(50, 50, 50));
    p.drawPolygon(QPolygonF({tip, c - QPointF(dx, dy) * s + side, c - QPointF(dx, dy) * s - side}));
}

void ValueWindow(QPainter& p, QRectF r)
{
    p.setPen(QPen(panelDark, 1));
    p.setBrush(QColor(235, 235, 225));
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
}

void Groove(QPainter& p, QRectF r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(groove);
    p.drawRect(r);
}

// Vertical pieces: the groove runs at columns 7..12, leaving the right half
// to the label the fader writes downwards.
const QRectF vGroove(7, 0, 6, 0);

QImage SliderTop(bool pressed)
{
    QImage image = Blank(34, 38);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Button(p, QRectF(4, 0, 28, 16), 0, -1, pressed);
    ValueWindow(p, QRectF(6, 17, 22, 12));
    // Starts at row 31 and fills the last 7 of the 38 rows, so it meets the next piece without a
    // gap. Only x and width of vGroove count; its y and height are zero.
    Groove(p, QRectF(vGroove.x(), 31, vGroove.width(), 7));
    return image;
}

QImage SliderBot(bool pressed)
{
    QImage image = Blank(34, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Groove(p, QRectF(vGroove.x(), 0, vGroove.width(), 6));
    Button(p, QRectF(4, 8, 28, 16), 0, 1, pressed);
    return image;
}

QImage SliderCenter()
{
    QImage image = Blank(34, 10);
    QPainter p(&image);
    // The groove fills the full height, so each row is identical and the piece can be stretched
    // without showing it.
    Groove(p, QRectF(vGroove.x(), 0, vGroove.width(), 10));
    return image;
}

// A coloured bar over the groove with a lighter edge; stretched along the track.
QImage Level(int w, int h, QRectF bar, QColor const& c, bool vertical)
{
    QImage image = Blank(w, h);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRect(bar);
    // lighter(140) raises the brightness by 40 percent. The edge is 2 pixels wide and runs along
    // the track: at the left of a vertical bar, at the top of a horizontal one.
    p.setBrush(c.lighter(140));
    p.drawRect(vertical ? QRectF(bar.x(), bar.y(), 2, bar.height()) : QRectF(bar.x(), bar.y(), bar.width(), 2));
    return image;
}

QImage Knob(int w, int h, QRectF body, bool vertical)
{
    QImage image = Blank(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The shading runs along the direction of travel, while the orange mark further down is drawn
    // across it.
    QLinearGradient fill(body.topLeft(), vertical ? body.bottomLeft() : body.topRight());
    fill.setColorAt(0, QColor(245, 245, 240));
    fill.setColorAt(0.5, QColor(190, 190, 185));
    fill.setColorAt(1, QColor(130, 130, 125));
    p.setPen(QPen(panelDark, 1));
    p.setBrush(fill);
    p.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p.setPen(QPen(highlight, 2));
    const QPointF c = body.center();
    if (vertical)
        p.drawLine(QPointF(body.left() + 2, c.y()), QPointF(body.right() - 2, c.y()));
    else
        p.drawLine(QPointF(c.x(), body.top() + 2), QPointF(c.x(), body.bottom() - 2));
    return image;
}

// Horizontal pieces: the label band takes rows 0..13, the groove rows 21..26.
const qreal hGrooveTop = 21, hGrooveHeight = 6;

QImage HSliderLeft(bool pressed)
{
    QImage image = Blank(26, 34);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Button(p, QRectF(0, 4, 16, 28), -1, 0, pressed);
    Groove(p, QRectF(17, hGrooveTop, 9, hGrooveHeight));
    return image;
}

QImage HSliderRight(bool pressed)
{
    QImage image = Blank(46, 34);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Groove(p, QRectF(0, hGrooveTop, 6, hGrooveHeight));
    // Ends at x = 31, one pixel into the button that starts at 30. The button is painted
    // afterwards and so covers the overlap.
    ValueWindow(p, QRectF(7, 5, 24, 14));
    Button(p, QRectF(30, 4, 16, 28), 1, 0, pressed);
    return image;
}

QImage HSliderCenter()
{
    QImage image = Blank(20, 34);
    QPainter p(&image);
    Groove(p, QRectF(0, hGrooveTop, 20, hGrooveHeight));
    return image;
}

QImage Sign(bool plus)
{
    QImage image = Blank(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(panelDark, 1));
    p.setBrush(panelLight);
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    // Flat caps keep the strokes exactly 8 long; square ones would add 1.25 at each end.
    p.setPen(QPen(QColor(50, 50, 50), 2.5, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(4, 8), QPointF(12, 8));
    if (plus)
        p.drawLine(QPointF(8, 4), QPointF(8, 12));
    return image;
}

// A round three-pin connector seen from the front.
QImage Xlr()
{
    QImage image = Blank(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(QColor(170, 172, 178));
    p.drawEllipse(QPointF(16, 16), 14, 14);
    p.setBrush(QColor(45, 45, 48));
    p.drawEllipse(QPointF(16, 16), 10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 200, 110));
    for (QPointF const& pin : {QPointF(11, 13), QPointF(21, 13), QPointF(16, 21)})
        p.drawEllipse(pin, 2.2, 2.2);
    p.setBrush(QColor(60, 60, 60));
    // Painted last so that the key at the top, centred on x = 16, lies over the ring.
    p.drawRect(QRectF(14.5, 1, 3, 4));
    return image;
}

// The connector struck through: edited levels are not sent.
QImage XlrCross()
{
    QImage image = Xlr();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(220, 30, 30), 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 6), QPointF(26, 26));
    p.drawLine(QPointF(26, 6), QPointF(6, 26));
    return image;
}
}

QList<QPair<QString, QImage>> FaderPictures()
{
    const QString dir = QStringLiteral("Sliders/TavSlider/");
    QList<QPair<QString, QImage>> list;
    // Appends in call order, and dir is relative, so the caller has to put its own folder in
    // front.
    auto add = [&](QString const& name, QImage const& image) { list.append({name, image}); };
    add(dir + "SliderTop.png", SliderTop(false));
    add(dir + "SliderTopSel.png", SliderTop(true));
    add(dir + "SliderCenter.png", SliderCenter());
    add(dir + "SliderBot.png", SliderBot(false));
    add(dir + "SliderBotSel.png", SliderBot(true));
    add(dir + "Cursor.png", Knob(34, 20, QRectF(1, 4, 19, 12), true));
    // The level bars differ only in name and colour; size and position come from the one call in
    // the loop.
    const struct {
        const char* name;
        QColor color;
    } levels[] = {{"Level", highlight},         {"RLevel", QColor(230, 40, 40)},  {"GLevel", QColor(40, 200, 60)},
                  {"BLevel", QColor(50, 90, 240)}, {"CLevel", QColor(40, 210, 220)}, {"MLevel", QColor(220, 50, 200)},
                  {"YLevel", QColor(240, 220, 40)}, {"WLevel", QColor(250, 250, 245)}};
    for (auto const& level : levels)
        add(dir + level.name + ".png", Level(34, 10, QRectF(vGroove.x(), 0, vGroove.width(), 10), level.color, true));
    add(dir + "HSliderLeft.png", HSliderLeft(false));
    add(dir + "HSliderLeftSel.png", HSliderLeft(true));
    add(dir + "HSliderCenter.png", HSliderCenter());
    add(dir + "HSliderRight.png", HSliderRight(false));
    add(dir + "HSliderRightSel.png", HSliderRight(true));
    // The body's centre is at y = 15 + 9 = 24, the middle of the groove (21 + 3), so the knob sits
    // centred on the track.
    add(dir + "HCursor.png", Knob(20, 34, QRectF(4, 15, 12, 18), false));
    add(dir + "HLevel.png", Level(10, 34, QRectF(0, hGrooveTop, 10, hGrooveHeight), highlight, false));
    add(QStringLiteral("Icons/Plus.png"), Sign(true));
    add(QStringLiteral("Icons/Moins.png"), Sign(false));
    add(QStringLiteral("Icons/XLR.png"), Xlr());
    add(QStringLiteral("Patch/XLR.png"), Xlr());
    add(QStringLiteral("Icons/XLR_Cross.png"), XlrCross());
    return list;
}
