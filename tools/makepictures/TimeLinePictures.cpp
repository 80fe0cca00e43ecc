// Pictures of the time line: the tool-bar buttons (24 x 24), the zoom
// header's buttons and slider, the ruler's band, slider, markers and cursor,
// the seven block colours and the tool bar's background.
#include "Draw.h"
#include <QImage>
#include <QLinearGradient>
#include <QList>
#include <QPair>
#include <QPainter>
#include <QPolygonF>
#include <QString>
#include <functional>

namespace {

// Paints small images with QPainter and hands them to the caller as pairs of relative file name
// and picture, writing nothing to disk. TimeLinePictures() at the end calls the drawing functions
// and fixes which file name gets which drawing. The tool bar shapes go through Button(), which
// paints a shared frame and then runs the shape's lambda on the same painter; the other pictures
// call Draw() with their own size or paint straight into a QImage. The functions share nothing but
// the constant colours, so they can be called in any order.
const QColor dark(50, 50, 50);
const QColor light(235, 235, 228);
const QColor orange(229, 121, 72);
const QColor green(40, 160, 70);
const QColor red(210, 40, 40);
const QColor blue(50, 90, 235);

// The glyph runs after the frame, on the same painter, and inherits its thin dark pen and light
// brush; a glyph that needs something else must set it first. It is captured by reference, which
// relies on Draw() running the lambda before it returns.
QImage Button(std::function<void(QPainter&)> const& glyph)
{
    return Draw(24, [&](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(light);
        // The half coordinates put the one unit wide outline on whole units: 1.5 to 22.5 with half
        // a unit of pen on either side covers 1 to 23 and leaves a margin of 1 in the 24 square.
        p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 4, 4);
        glyph(p);
    });
}

// Leaves its pen and brush set on the painter, so a caller that draws on afterwards must choose
// its own pen again, as Step() and PlayLen() do.
void Triangle(QPainter& p, QPolygonF const& tri, QColor const& fill)
{
    p.setPen(Stroke(dark, 1));
    p.setBrush(fill);
    p.drawPolygon(tri);
}

QImage Play()
{
    return Button([](QPainter& p) { Triangle(p, QPolygonF() << QPointF(8, 6) << QPointF(18, 12) << QPointF(8, 18), green); });
}

QImage Pause()
{
    return Button([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(dark);
        // The bars span 7 to 10.5 and 13.5 to 17, mirrored about the middle at 12. Without a pen a
        // rectangle covers just its own size.
        p.drawRect(QRectF(7, 6, 3.5, 12));
        p.drawRect(QRectF(13.5, 6, 3.5, 12));
    });
}

QImage Stop()
{
    return Button([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(red);
        p.drawRect(QRectF(7, 7, 10, 10));
    });
}

// The two directions mirror each other about x = 12, with each x turned into 24 - x: the
// triangle's 8 and 15 become 16 and 9, and the bar moves from 17 to 7.
QImage Step(bool next)
{
    return Button([=](QPainter& p) {
        if (next)
            Triangle(p, QPolygonF() << QPointF(8, 7) << QPointF(15, 12) << QPointF(8, 17), blue);
        else
            Triangle(p, QPolygonF() << QPointF(16, 7) << QPointF(9, 12) << QPointF(16, 17), blue);
        // Needed here because Triangle() has left a pen of width 1 behind.
        p.setPen(Stroke(dark, 2));
        const qreal x = next ? 17 : 7;
        p.drawLine(QPointF(x, 7), QPointF(x, 17));
    });
}

QImage Open()
{
    return Button([](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(QRectF(5, 8, 14, 10));
        // The folder's tab: it ends at y = 8, where the body drawn before it begins.
        p.drawRect(QRectF(5, 6, 6, 2));
    });
}

QImage PlayLen()
{
    return Button([](QPainter& p) {
        Triangle(p, QPolygonF() << QPointF(5, 7) << QPointF(13, 12) << QPointF(5, 17), green);
        // The red bar stands behind the triangle as the end to play to; PlayFrom() has it in front
        // of the triangle.
        p.setPen(Stroke(red, 2.5));
        p.drawLine(QPointF(17, 6), QPointF(17, 18));
    });
}

QImage Loop()
{
    return Button([](QPainter& p) {
        p.setPen(Stroke(blue, 2));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The
        // arc runs from 30 to 330 degrees and leaves a gap of 60 on the right, with the arrow head
        // set at its upper end, near (17, 9).
        p.drawArc(QRectF(6, 6, 12, 12), 30 * 16, 300 * 16);
        Triangle(p, QPolygonF() << QPointF(15, 4) << QPointF(19, 9) << QPointF(13, 9), blue);
    });
}

QImage PlayFrom()
{
    return Button([](QPainter& p) {
        p.setPen(Stroke(red, 2));
        p.drawLine(QPointF(7, 5), QPointF(7, 19));
        Triangle(p, QPolygonF() << QPointF(10, 7) << QPointF(18, 12) << QPointF(10, 17), green);
    });
}

QImage KeepPlaying()
{
    return Button([](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(orange);
        p.drawEllipse(QRectF(5, 5, 8, 8));
        // Drawn second, so the green disc lies over the orange one where they overlap between 11
        // and 13.
        p.setBrush(green);
        p.drawEllipse(QRectF(11, 11, 8, 8));
    });
}

QImage Remove()
{
    return Button([](QPainter& p) {
        p.setPen(Stroke(red, 2.5));
        p.drawLine(QPointF(7, 7), QPointF(17, 17));
        p.drawLine(QPointF(17, 7), QPointF(7, 17));
    });
}

QImage Add()
{
    return Button([](QPainter& p) {
        p.setPen(Stroke(green, 2.5));
        p.drawLine(QPointF(12, 6), QPointF(12, 18));
        p.drawLine(QPointF(6, 12), QPointF(18, 12));
    });
}

QImage Color()
{
    return Button([](QPainter& p) {
        const QColor colors[4] = {red, green, blue, orange};
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 4; i++) {
            p.setBrush(colors[i]);
            // The remainder picks the column and the quotient the row: i = 3 gives x = 12, y = 12,
            // so orange is at the bottom right. The four squares together fill 6 to 18.
            p.drawRect(QRectF(6 + (i % 2) * 6, 6 + (i / 2) * 6, 6, 6));
        }
    });
}

// Builds a tag with straight sides down to half its height and then a point at the bottom middle.
// For the rectangle (2.5, 0.5, 11, 15) the sides end at y = 8 and the tip is at (8, 15.5). The
// buttons and the ruler share it, so a change here alters both.
void MarkerShape(QPainter& p, QRectF const& r, QColor const& fill)
{
    QPolygonF shape;
    shape << r.topLeft() << r.topRight() << QPointF(r.right(), r.center().y())
          << QPointF(r.center().x(), r.bottom()) << QPointF(r.left(), r.center().y());
    p.setPen(Stroke(dark, 1));
    p.setBrush(fill);
    p.drawPolygon(shape);
}

QImage LockMarker()
{
    return Button([](QPainter& p) {
        MarkerShape(p, QRectF(5, 5, 8, 11), orange);
        p.setPen(Stroke(dark, 1.5));
        p.setBrush(Qt::NoBrush);
        // The upper half of an ellipse whose ends come down at y = 11, just where the lock's body
        // starts.
        p.drawArc(QRectF(14, 8, 5, 6), 0, 180 * 16);
        p.setBrush(dark);
        p.drawRect(QRectF(13.5, 11, 6, 6));
    });
}

QImage MoveMarker()
{
    return Button([](QPainter& p) {
        MarkerShape(p, QRectF(4, 5, 8, 11), orange);
        p.setPen(Stroke(dark, 1));
        p.setBrush(blue);
        p.drawRect(QRectF(11, 13, 9, 6));
    });
}

// The pressed state changes the fill of the lens and nothing else, so both pictures of a button
// line up when one replaces the other.
QImage Zoom(bool in, bool pressed)
{
    return Draw(32, 32, [=](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(pressed ? orange : light);
        p.drawEllipse(QRectF(3.5, 3.5, 20, 20));
        p.setPen(Stroke(dark, 3));
        // The rim, with centre 13.5 and radius 10, crosses the diagonal at about 20.6, so the
        // handle starts right at it.
        p.drawLine(QPointF(21, 21), QPointF(28, 28));
        p.setPen(Stroke(dark, 2));
        p.drawLine(QPointF(8.5, 13.5), QPointF(18.5, 13.5));
        if (in)
            p.drawLine(QPointF(13.5, 8.5), QPointF(13.5, 18.5));
    });
}

QImage Track(int part)
{
    return Draw(20, 20, [=](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 120, 118));
        // Part 0 runs from x = 8 to 20, part 1 from 0 to 20 and part 2 from 0 to 12. The bar thus
        // reaches the tile's edge on the side where a neighbour follows, and stops short at the
        // outer ends.
        const QRectF bar(part == 0 ? 8 : 0, 8, part == 1 ? 20 : 12, 4);
        p.drawRoundedRect(bar, 2, 2);
    });
}

QImage ZoomCursor()
{
    return Draw(10, 20, [](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(orange);
        p.drawRoundedRect(QRectF(1.5, 2.5, 7, 15), 2, 2);
    });
}

QImage Band()
{
    return Draw(20, 15, [](QPainter& p) {
        // The gradient runs from top to bottom only, so columns are identical and the band can be
        // repeated or stretched sideways.
        QLinearGradient g(0, 0, 0, 15);
        g.setColorAt(0, QColor(120, 120, 118));
        g.setColorAt(1, QColor(90, 90, 88));
        p.fillRect(QRect(0, 0, 20, 15), g);
    });
}

// Part 0 is the left end, 1 the middle and 2 the right end. The rounded rectangle runs past the
// tile on a side that joins a neighbour, which cuts its corners off: part 0 covers 1 to 26 of a
// tile 20 wide, part 1 covers -6 to 26, part 2 covers -6 to 19. The overhang of 6 must stay larger
// than the corner radius of 5.
QImage SliderPart(int part)
{
    return Draw(20, 15, [=](QPainter& p) {
        QLinearGradient g(0, 0, 0, 15);
        g.setColorAt(0, QColor(250, 190, 150));
        g.setColorAt(1, orange);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        // The grips round off the two ends.
        p.drawRoundedRect(QRectF(part == 0 ? 1 : -6, 1, part == 1 ? 32 : 25, 13), 5, 5);
        if (part != 1) {
            p.setPen(Stroke(dark, 1));
            // The two grip lines are at 8 and 10 on the left end and at 11 and 13 on the right
            // end.
            const qreal x = part == 0 ? 8 : 11;
            p.drawLine(QPointF(x, 4), QPointF(x, 11));
            p.drawLine(QPointF(x + 2, 4), QPointF(x + 2, 11));
        }
    });
}

QImage Marker(bool selected)
{
    return Draw(16, 16, [=](QPainter& p) { MarkerShape(p, QRectF(2.5, 0.5, 11, 15), selected ? red : orange); });
}

QImage RulerCursor()
{
    return Draw(21, 22, [](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(red);
        p.drawPolygon(QPolygonF() << QPointF(4.5, 0.5) << QPointF(16.5, 0.5) << QPointF(10.5, 8.5));
        p.setPen(Stroke(red, 2));
        // Starts at y = 8, inside the triangle's tip at 8.5, so no gap shows between them. Both
        // are centred on 10.5, the middle of the 21 wide picture.
        p.drawLine(QPointF(10.5, 8), QPointF(10.5, 22));
    });
}

// Stretched over a whole block: a vertical shade of the colour, no margin.
QImage Block(QColor const& c)
{
    // A QImage made this way starts with undefined pixels; the fill over the whole rectangle is
    // what gives each of them a value.
    QImage image(30, 30, QImage::Format_ARGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, 30);
    g.setColorAt(0, c.lighter(130));
    g.setColorAt(1, c.darker(115));
    p.fillRect(image.rect(), g);
    return image;
}

// A smaller, frameless relative of Loop(). This one is saved as Loop.png, while the button is
// saved as LoopLine.png.
QImage LoopMark()
{
    return Draw(16, 16, [](QPainter& p) {
        p.setPen(Stroke(blue, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(3, 3, 10, 10), 30 * 16, 300 * 16);
        Triangle(p, QPolygonF() << QPointF(11, 1.5) << QPointF(15, 4.5) << QPointF(11, 7.5), blue);
    });
}

// One tile of the film strip: dark band with four sprocket holes.
QImage FilmTile()
{
    QImage image(40, 12, QImage::Format_ARGB32);
    QPainter p(&image);
    p.fillRect(image.rect(), dark);
    // Holes 5 wide begin at 3, 13, 23 and 33. The last ends at 38 and the next tile's first begins
    // at 43, so the gap of 5 continues across the joint; a new tile width must stay a multiple of
    // 10.
    for (int i = 0; i < 4; i++)
        p.fillRect(QRect(3 + i * 10, 3, 5, 6), light);
    return image;
}

// A 32 x 16 switch of a media line header; only its left half is clicked.
QImage Switch(int kind, bool on)
{
    return Draw(32, 16, [=](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(on ? QColor(250, 250, 240) : QColor(160, 160, 160));
        p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 2, 2);
        p.setPen(Stroke(on ? dark : QColor(110, 110, 110), 1.2));
        if (kind == 0) { // sound: a speaker
            // Fills with the pen's colour, so the speaker turns grey together with its outline
            // when the switch is off.
            p.setBrush(p.pen().color());
            p.drawPolygon(QPolygonF() << QPointF(3, 6) << QPointF(6, 6) << QPointF(10, 3) << QPointF(10, 13)
                                      << QPointF(6, 10) << QPointF(3, 10));
        } else if (kind == 1) { // wave form
            p.drawPolyline(QPolygonF() << QPointF(2, 8) << QPointF(4, 4) << QPointF(6, 12) << QPointF(8, 3)
                                       << QPointF(10, 13) << QPointF(12, 6) << QPointF(14, 8));
        } else { // video window
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(3, 4, 10, 8));
        }
        // Comes last so that the red stroke lies over the symbol.
        if (!on) {
            p.setPen(Stroke(red, 1.5));
            p.drawLine(QPointF(2, 14), QPointF(14, 2));
        }
    });
}

QImage ToolBarBack()
{
    QImage image(16, 70, QImage::Format_ARGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, 70);
    g.setColorAt(0, QColor(215, 215, 210));
    g.setColorAt(1, QColor(175, 175, 170));
    p.fillRect(image.rect(), g);
    return image;
}
}

QList<QPair<QString, QImage>> TimeLinePictures()
{
    const QColor blocks[7] = {QColor(230, 120, 80), QColor(110, 170, 230), QColor(130, 200, 110), QColor(230, 200, 90),
                              QColor(190, 130, 220), QColor(100, 200, 190), QColor(220, 130, 160)};
    // The names are relative to the images folder and become resource names as well, so renaming
    // one here also changes the path by which the picture is found.
    QList<QPair<QString, QImage>> pictures = {
        {QStringLiteral("TimeLine/Open.png"), Open()},
        {QStringLiteral("TimeLine/Play.png"), Play()},
        {QStringLiteral("TimeLine/Pause.png"), Pause()},
        {QStringLiteral("TimeLine/Stop.png"), Stop()},
        {QStringLiteral("TimeLine/Previous.png"), Step(false)},
        {QStringLiteral("TimeLine/Next.png"), Step(true)},
        {QStringLiteral("TimeLine/PlayLen.png"), PlayLen()},
        {QStringLiteral("TimeLine/LoopLine.png"), Loop()},
        {QStringLiteral("TimeLine/PlayFrom.png"), PlayFrom()},
        {QStringLiteral("TimeLine/KeepPlaying.png"), KeepPlaying()},
        {QStringLiteral("TimeLine/Remove.png"), Remove()},
        {QStringLiteral("TimeLine/Color.png"), Color()},
        {QStringLiteral("TimeLine/Add.png"), Add()},
        {QStringLiteral("TimeLine/LockMarker.png"), LockMarker()},
        {QStringLiteral("TimeLine/MoveMarker.png"), MoveMarker()},
        {QStringLiteral("TimeLine/ZoomIn.png"), Zoom(true, false)},
        {QStringLiteral("TimeLine/ZoomInPressed.png"), Zoom(true, true)},
        {QStringLiteral("TimeLine/ZoomOut.png"), Zoom(false, false)},
        {QStringLiteral("TimeLine/ZoomOutPressed.png"), Zoom(false, true)},
        {QStringLiteral("TimeLine/SliderLeft.png"), Track(0)},
        {QStringLiteral("TimeLine/SliderCenter.png"), Track(1)},
        {QStringLiteral("TimeLine/SliderRight.png"), Track(2)},
        {QStringLiteral("TimeLine/Cursor.png"), ZoomCursor()},
        {QStringLiteral("TimeScale/Background.png"), Band()},
        {QStringLiteral("TimeScale/CurLeft.png"), SliderPart(0)},
        {QStringLiteral("TimeScale/CurCenter.png"), SliderPart(1)},
        {QStringLiteral("TimeScale/CurRight.png"), SliderPart(2)},
        {QStringLiteral("TimeScale/Marker.png"), Marker(false)},
        {QStringLiteral("TimeScale/MarkerSel.png"), Marker(true)},
        {QStringLiteral("TimeScale/Cursor.png"), RulerCursor()},
        {QStringLiteral("Icons/TimeLineBar.png"), ToolBarBack()},
    };
    // File numbers start at 1 while the array starts at 0: blocks[0] becomes Block1.png and
    // blocks[6] Block7.png.
    for (int i = 0; i < 7; i++)
        pictures.append({QString("TimeLine/Block%1.png").arg(i + 1), Block(blocks[i])});
    pictures.append({QStringLiteral("TimeLine/BlockSel.png"), Block(QColor(255, 202, 62))});
    pictures.append({QStringLiteral("TimeLine/Loop.png"), LoopMark()});
    pictures.append({QStringLiteral("TimeLine/video.png"), FilmTile()});
    // The position in this array is also the kind passed to Switch(), so the order must match its
    // branches: 0 the speaker, 1 the wave form, 2 the window. The loops yield six files, from
    // SoundOn.png to VideoOff.png.
    const char* switches[3] = {"Sound", "Wave", "Video"};
    for (int k = 0; k < 3; k++)
        for (bool on : {true, false})
            pictures.append({QString("TimeLine/%1%2.png").arg(switches[k], on ? "On" : "Off"), Switch(k, on)});
    return pictures;
}
