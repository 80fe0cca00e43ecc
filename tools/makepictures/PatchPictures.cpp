// Pictures of the profile editor: the colour picker, the palette's channel
// groups, the Micro mark of fine channels, the strip's and tool bar's icons
// and the 2D symbol shapes. The hue wheel is computed
// point by point from the sums the wheel applies to a click, so a click picks
// the colour under the pointer.
#include "ui/profile/ColorWheel.h"
#include "Draw.h"
#include <QImage>
#include <QPolygonF>
#include <cmath>
#include <functional>
#include <QList>
#include <QPair>
#include <QString>

namespace {
// Builds the profile editor's pictures in code and collects them in one list of relative file path
// and image. Larger or parameterised pictures have functions of their own, while small icons are
// drawn by lambdas right where they are added to the list. Nearly all go through Draw, which
// receives the size and the painting steps; the hue wheel instead sets its pixels one by one. The
// dark, paper and orange constants keep the look uniform, so changing one of them alters many
// icons at once.
const int radius = 80;

QImage HueWheel()
{
    QImage image(2 * radius, 2 * radius, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QPoint centre(radius, radius);
    for (int y = 0; y < image.height(); y++) {
        for (int x = 0; x < image.width(); x++) {
            const QPoint point(x, y);
            // Points beyond the radius keep the transparent fill. The image is 160 wide with its
            // centre at 80, so the disc reaches column 0 on the left but stops at column 159 on
            // the right, one short of the full radius.
            if (Distance(point, centre) > radius)
                continue;
            // The colour comes from the same WheelColor function that the wheel declares, so
            // centre and radius must agree with those the control uses, or a click would pick
            // another colour than the one shown.
            const RGBColor c = WheelColor(point, centre, radius, 255).toRGB();
            image.setPixelColor(x, y, QColor(c.r, c.g, c.b));
        }
    }
    return image;
}

const QColor dark(50, 50, 50);
const QColor paper(250, 250, 245);
const QColor orange(229, 121, 72);

// Light discs of a colour group on the 64 x 64 channel plate.
QImage Discs(QList<QColor> const& colours, QPainter::CompositionMode mode)
{
    return Draw(64, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 62, 68));
        p.drawRoundedRect(QRectF(2, 2, 60, 60), 8, 8);
        // Set after the plate, which is to be painted normally. The discs then blend with the
        // plate as well as with each other: under Plus the red disc (230, 30, 30) on the plate
        // (60, 62, 68) gives (255, 92, 98), capped at 255.
        p.setCompositionMode(mode);
        const int n = colours.size();
        for (int i = 0; i < n; i++) {
            // The first disc sits at the top and the rest follow clockwise, evenly spaced: with
            // three colours the centres are (32, 23), about (39.8, 36.5) and about (24.2, 36.5).
            // Each lies 9 from the middle with radius 14, so all of them overlap there and none
            // leaves the plate. An empty list draws just the plate, as the loop with its division
            // by n never runs.
            const double a = -M_PI / 2 + 2 * M_PI * i / n;
            p.setBrush(colours[i]);
            p.drawEllipse(QPointF(32 + 9 * std::cos(a), 32 + 9 * std::sin(a)), 14, 14);
        }
    });
}

QImage PanTilt()
{
    return Draw(64, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 62, 68));
        p.drawRoundedRect(QRectF(2, 2, 60, 60), 8, 8);
        p.setPen(Stroke(QColor(235, 235, 228), 4));
        p.drawLine(QPointF(12, 32), QPointF(52, 32));
        p.drawLine(QPointF(32, 12), QPointF(32, 52));
        p.setBrush(QColor(235, 235, 228));
        for (int k = 0; k < 4; k++) {
            // Saving and restoring around each arrowhead keeps the turns from adding up; without
            // it both the shift to the centre and the rotation would pile onto the previous ones.
            // The first head has its tip at (56, 32), and the others are that one turned by 90,
            // 180 and 270 degrees.
            p.save();
            p.translate(32, 32);
            p.rotate(90 * k);
            p.drawPolygon(QPolygonF() << QPointF(24, 0) << QPointF(16, -6) << QPointF(16, 6));
            p.restore();
        }
    });
}

// A "16" badge in the lower right corner, laid over a fine channel's picture.
QImage Micro()
{
    return Draw(64, [](QPainter& p) {
        p.setPen(Stroke(dark, 1.5));
        p.setBrush(orange);
        p.drawRoundedRect(QRectF(34, 44, 28, 18), 4, 4);
        // The painter's font is copied, changed and set again, because font() gives no way to
        // alter it in place.
        QFont font = p.font();
        font.setPixelSize(13);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(34, 44, 28, 18), Qt::AlignCenter, QStringLiteral("16"));
    });
}

// Fixes the size at 24 x 24 for the icons that share it; pictures of another size call Draw
// themselves.
QImage Icon(std::function<void(QPainter&)> paint)
{
    return Draw(24, paint);
}

// The kind is an index that has to stay in step with the names array in PatchPictures: 0 is the
// rectangle, 1 the circle, 2 the hexagon, and any other value falls through to the triangle.
QImage Shape(int kind)
{
    return Draw(24, [kind](QPainter& p) {
        p.setPen(Stroke(dark, 1.5));
        p.setBrush(QColor(156, 156, 164));
        switch (kind) {
        case 0:
            p.drawRect(QRectF(3.5, 3.5, 17, 17));
            break;
        case 1:
            p.drawEllipse(QRectF(3.5, 3.5, 17, 17));
            break;
        case 2: {
            QPolygonF hexa;
            // Corners every 60 degrees at radius 9, starting at (21, 12), so the hexagon has
            // points at left and right and flat edges at top and bottom.
            for (int i = 0; i < 6; i++)
                hexa << QPointF(12 + 9 * std::cos(M_PI / 3 * i), 12 + 9 * std::sin(M_PI / 3 * i));
            p.drawPolygon(hexa);
            break;
        }
        default:
            p.drawPolygon(QPolygonF() << QPointF(12, 3.5) << QPointF(21, 20.5) << QPointF(3, 20.5));
            break;
        }
    });
}

// A fixture label with a pen over it (Rename).
QImage RenamePicture()
{
    return Icon([](QPainter& p) {
        p.setPen(Stroke(dark, 1.5));
        p.setBrush(paper);
        p.drawRect(QRectF(2.5, 8.5, 19, 9));
        p.drawLine(QPointF(6, 13), QPointF(12, 13));
        p.setPen(Stroke(orange, 3));
        p.drawLine(QPointF(13, 19), QPointF(21, 3));
    });
}

// A 3 x 3 grid of cells with a pen (edit the matrix).
QImage EditMatrixPicture()
{
    return Icon([](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(QColor(156, 156, 164));
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 3; c++)
                p.drawRect(QRectF(2.5 + 6 * c, 4.5 + 6 * r, 5, 5));
        p.setPen(Stroke(orange, 3));
        p.drawLine(QPointF(14, 21), QPointF(22, 6));
    });
}

// What a dragged library profile looks like: a fixture symbol on a sheet.
QImage DragProfilePicture()
{
    return Draw(32, [](QPainter& p) {
        p.setPen(Stroke(dark, 1.5));
        p.setBrush(paper);
        p.drawRoundedRect(QRectF(3.5, 3.5, 25, 25), 3, 3);
        p.setBrush(QColor(156, 156, 164));
        p.drawEllipse(QRectF(9.5, 9.5, 13, 13));
    });
}

// The DIP switch block: ten slots where the control draws its levers
// (x from 16 + 7i, 6 wide; up at y 5-9, down at y 12-16). The block takes
// the whole picture, so that the "ON" mark left of the slots and the numbers
// under them are white on red, none of them over the block's edge.
QImage DipSwitchBlock()
{
    return Draw(88, 32, [](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(QColor(200, 40, 40));
        p.drawRoundedRect(QRectF(0.5, 1.5, 87, 27), 3, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // Each slot is 8 wide and starts one unit left of its lever, so it shows one unit on
        // either side. At a pitch of 7 neighbouring slots overlap by one, and together they form
        // an unbroken white band from x = 15 to 86.
        for (int i = 0; i < 10; i++)
            p.drawRect(QRectF(15 + 7 * i, 4, 8, 14));
        QFont font = p.font();
        font.setPixelSize(7);
        p.setFont(font);
        p.setPen(Qt::white);
        // Each text box is centred on its lever: box 0 spans 13 to 25 with its middle at 19, as
        // does the lever from 16 to 22. The boxes are wider than the pitch so that the two digits
        // of 10 have room.
        for (int i = 0; i < 10; i++)
            p.drawText(QRectF(13 + 7 * i, 19, 12, 8), Qt::AlignCenter, QString::number(i + 1));
        // The box ends at x = 14.5, just before the first slot, and lies level with the upper
        // lever position.
        p.drawText(QRectF(1.5, 4, 13, 8), Qt::AlignCenter, QStringLiteral("ON"));
    });
}

// The mode picture: 10-bit choice in the upper half, 9-bit in the lower,
// the chosen one lit.
QImage DipSwitchMode(bool nineBit)
{
    return Draw(30, 32, [nineBit](QPainter& p) {
        QFont font = p.font();
        font.setPixelSize(10);
        font.setBold(true);
        p.setFont(font);
        const QRectF halves[2] = {QRectF(1.5, 1.5, 27, 13), QRectF(1.5, 16.5, 27, 13)};
        for (int k = 0; k < 2; k++) {
            // Half 0 is lit when nineBit is false and half 1 when it is true. For nineBit = false,
            // k = 0 compares false with false and is lit, while k = 1 compares true with false and
            // stays plain.
            const bool lit = (k == 1) == nineBit;
            p.setPen(Stroke(dark, 1));
            p.setBrush(lit ? orange : paper);
            p.drawRoundedRect(halves[k], 2, 2);
            p.setPen(lit ? Qt::white : dark);
            p.drawText(halves[k], Qt::AlignCenter, k == 0 ? QStringLiteral("10") : QStringLiteral("9"));
        }
    });
}

// The inversion marks of the universe grid: a double arrow, across for pan,
// upright for tilt, drawn at 12 x 12 over a fixture.
QImage Inversion(bool tilt)
{
    return Draw(32, [tilt](QPainter& p) {
        // With the origin moved to the middle, the quarter turn for tilt swings the same arrow
        // about its own centre; the tip at (15, 0) then lands at (16, 31) instead of (31, 16).
        p.translate(16, 16);
        if (tilt)
            p.rotate(90);
        p.setPen(Stroke(dark, 3));
        // The shaft stops at 10, inside the heads that reach from 7 to 15, so the heads painted
        // next cover its ends.
        p.drawLine(QPointF(-10, 0), QPointF(10, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(orange);
        p.drawPolygon(QPolygonF() << QPointF(-15, 0) << QPointF(-7, -7) << QPointF(-7, 7));
        p.drawPolygon(QPolygonF() << QPointF(15, 0) << QPointF(7, -7) << QPointF(7, 7));
    });
}
}

QList<QPair<QString, QImage>> PatchPictures()
{
    const QColor red(230, 30, 30), green(30, 200, 60), blue(40, 80, 240), white(250, 240, 210);
    const QColor cyan(0, 220, 230), magenta(230, 0, 200), yellow(250, 230, 0);
    QList<QPair<QString, QImage>> pictures{{QStringLiteral("Patch/ColorPicker/ColorPicker.png"), HueWheel()}};
    // Plus mixes the discs like light: where all three overlap, every channel adds up past 255 and
    // is capped there, giving white.
    pictures.append({QStringLiteral("Channels/RGB.png"), Discs({red, green, blue}, QPainter::CompositionMode_Plus)});
    // Here the discs simply cover one another, so the last colour, white, lies on top in the
    // middle and remains recognisable as a disc of its own.
    pictures.append(
        {QStringLiteral("Channels/RGBW.png"), Discs({red, green, blue, white}, QPainter::CompositionMode_SourceOver)});
    pictures.append({QStringLiteral("Channels/CMY.png"), Discs({cyan, magenta, yellow}, QPainter::CompositionMode_Multiply)});
    pictures.append({QStringLiteral("Channels/XY.png"), PanTilt()});
    pictures.append({QStringLiteral("Channels/Micro.png"), Micro()});
    pictures.append({QStringLiteral("Patch/Rename.png"), RenamePicture()});
    pictures.append({QStringLiteral("Patch/EditMatrix.png"), EditMatrixPicture()});
    pictures.append({QStringLiteral("Patch/DragProfile.png"), DragProfilePicture()});
    pictures.append({QStringLiteral("Patch/InvPan.png"), Inversion(false)});
    pictures.append({QStringLiteral("Patch/InvTilt.png"), Inversion(true)});
    pictures.append({QStringLiteral("Patch/DipSwitch/DipSwitch.png"), DipSwitchBlock()});
    pictures.append({QStringLiteral("Patch/DipSwitch/10Bit.png"), DipSwitchMode(false)});
    pictures.append({QStringLiteral("Patch/DipSwitch/9Bit.png"), DipSwitchMode(true)});

    pictures.append({QStringLiteral("Patch/Beams.png"), Icon([](QPainter& p) {
                         p.setPen(Stroke(dark, 1));
                         p.setBrush(QColor(247, 182, 131));
                         for (QPointF c : {QPointF(7, 8), QPointF(17, 8), QPointF(12, 17)})
                             p.drawEllipse(c, 4.5, 4.5);
                     })});
    pictures.append({QStringLiteral("Patch/Params.png"), Icon([](QPainter& p) {
                         p.setPen(Stroke(dark, 1.5));
                         for (int i = 0; i < 3; i++)
                             p.drawLine(QPointF(6 + 6 * i, 3), QPointF(6 + 6 * i, 21));
                         p.setBrush(orange);
                         // Each point is the middle of a 6 x 4 knob; with tracks 6 apart the
                         // knobs' sides meet, and their different heights tell them apart.
                         for (QPointF k : {QPointF(6, 15), QPointF(12, 7), QPointF(18, 12)})
                             p.drawRect(QRectF(k.x() - 3, k.y() - 2, 6, 4));
                     })});
    pictures.append({QStringLiteral("Patch/Check.png"), Draw(16, [](QPainter& p) {
                         p.setPen(Stroke(QColor(40, 160, 70), 2.5));
                         p.drawPolyline(QPolygonF() << QPointF(3, 8) << QPointF(7, 12) << QPointF(13, 4));
                     })});
    pictures.append({QStringLiteral("Patch/Add.png"), Icon([](QPainter& p) {
                         p.setPen(Stroke(QColor(40, 160, 70), 3.5));
                         p.drawLine(QPointF(12, 4), QPointF(12, 20));
                         p.drawLine(QPointF(4, 12), QPointF(20, 12));
                     })});
    pictures.append({QStringLiteral("Patch/Remove.png"), Icon([](QPainter& p) {
                         p.setPen(Stroke(QColor(210, 40, 40), 3.5));
                         p.drawLine(QPointF(6, 6), QPointF(18, 18));
                         p.drawLine(QPointF(18, 6), QPointF(6, 18));
                     })});
    pictures.append({QStringLiteral("Patch/Update.png"), Icon([](QPainter& p) {
                         p.setPen(Stroke(QColor(50, 90, 235), 2.5));
                         // Qt counts arc angles in sixteenths of a degree, anticlockwise from
                         // three o'clock. The arc starts at 30 degrees, near (18.9, 8), and covers
                         // 270, leaving a quarter open at the lower right; the arrowhead sits at
                         // the starting end.
                         p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 270 * 16);
                         p.setBrush(QColor(50, 90, 235));
                         p.drawPolygon(QPolygonF() << QPointF(20, 3) << QPointF(20, 10) << QPointF(14, 8));
                     })});
    // A sheet of paper with three text lines, shared by the copy and paste icons. For the
    // rectangle at (3.5, 3.5) sized 11 x 14 the lines run from x = 6 to 12 at y = 7, 10.5 and 14.
    // The lowest is 10.5 below the top edge, so a sheet must be taller than that. It sets its own
    // pen and brush and leaves them set.
    auto sheet = [](QPainter& p, QRectF r) {
        p.setPen(Stroke(dark, 1.2));
        p.setBrush(paper);
        p.drawRect(r);
        for (int i = 1; i <= 3; i++)
            p.drawLine(QPointF(r.left() + 2.5, r.top() + 3.5 * i), QPointF(r.right() - 2.5, r.top() + 3.5 * i));
    };
    pictures.append({QStringLiteral("Patch/Copy.png"), Icon([sheet](QPainter& p) {
                         sheet(p, QRectF(3.5, 3.5, 11, 14));
                         sheet(p, QRectF(9.5, 7.5, 11, 14));
                     })});
    // Painted from back to front: the board, its clip centred at x = 10.5, then the sheet, which
    // covers the board's lower right part.
    pictures.append({QStringLiteral("Patch/Paste.png"), Icon([sheet](QPainter& p) {
                         p.setPen(Stroke(dark, 1.2));
                         p.setBrush(QColor(200, 150, 90));
                         p.drawRoundedRect(QRectF(3.5, 3.5, 14, 18), 2, 2);
                         p.setBrush(QColor(160, 160, 160));
                         p.drawRect(QRectF(7.5, 2, 6, 3));
                         sheet(p, QRectF(10.5, 9.5, 10, 12));
                     })});
    pictures.append({QStringLiteral("Patch/ReversePaste.png"), Icon([sheet](QPainter& p) {
                         sheet(p, QRectF(3.5, 3.5, 10, 12));
                         p.setPen(Stroke(QColor(50, 90, 235), 2));
                         p.drawLine(QPointF(18, 5), QPointF(18, 20));
                         p.drawLine(QPointF(18, 5), QPointF(15, 9));
                         p.drawLine(QPointF(18, 20), QPointF(21, 16));
                     })});
    // The lens and handle are the same for both directions, and the upright bar turns the minus
    // into a plus. The drawing ends near (19, 19), so it fits both the 22 and the 24 canvas it is
    // used on.
    auto magnifier = [](QPainter& p, bool in) {
        p.setPen(Stroke(dark, 2));
        p.setBrush(paper);
        p.drawEllipse(QRectF(3, 3, 12, 12));
        p.drawLine(QPointF(14, 14), QPointF(19, 19));
        p.setPen(Stroke(dark, 1.5));
        p.drawLine(QPointF(6, 9), QPointF(12, 9));
        if (in)
            p.drawLine(QPointF(9, 6), QPointF(9, 12));
    };
    pictures.append({QStringLiteral("Patch/ZoomInList.png"), Draw(22, [magnifier](QPainter& p) { magnifier(p, true); })});
    pictures.append({QStringLiteral("Patch/ZoomOutList.png"), Draw(22, [magnifier](QPainter& p) { magnifier(p, false); })});
    // The half colour whose colours come from its neighbours: two halves, a question.
    pictures.append({QStringLiteral("Patch/HalfColor.png"), Draw(48, [](QPainter& p) {
                         p.setPen(Qt::NoPen);
                         p.setBrush(QColor(235, 235, 235));
                         // Pie angles are sixteenths of a degree too. From 90 degrees the span of
                         // 180 runs anticlockwise over the left half; the second pie starts at -90
                         // and takes the right half.
                         p.drawPie(QRectF(4, 4, 40, 40), 90 * 16, 180 * 16);
                         p.setBrush(QColor(150, 150, 150));
                         p.drawPie(QRectF(4, 4, 40, 40), -90 * 16, 180 * 16);
                         // The outline and the dividing line come last so that the filled halves
                         // do not cover them.
                         p.setPen(Stroke(dark, 1.5));
                         p.setBrush(Qt::NoBrush);
                         p.drawEllipse(QRectF(4, 4, 40, 40));
                         p.drawLine(QPointF(24, 4), QPointF(24, 44));
                     })});
    // The strip's upward arrow: head, stretched shaft, foot.
    const QColor arrow(120, 120, 130);
    // The three arrow pieces are all 24 wide and the two below the head keep the shaft at x 8 to
    // 16, so they line up when stacked. The head's base touches the lower edge of its picture,
    // which leaves no gap to the shaft.
    pictures.append({QStringLiteral("Patch/VArrowTop.png"), Draw(24, 20, [arrow](QPainter& p) {
                         p.setPen(Qt::NoPen);
                         p.setBrush(arrow);
                         p.drawPolygon(QPolygonF() << QPointF(12, 1) << QPointF(23, 20) << QPointF(1, 20));
                     })});
    // The shaft fills the full height, so this piece can be stretched upright without showing an
    // end.
    pictures.append({QStringLiteral("Patch/VArrowMid.png"), Draw(24, 8, [arrow](QPainter& p) {
                         p.fillRect(QRectF(8, 0, 8, 8), arrow);
                     })});
    pictures.append({QStringLiteral("Patch/VArrowBot.png"), Draw(24, 8, [arrow](QPainter& p) {
                         p.setPen(Qt::NoPen);
                         p.setBrush(arrow);
                         // The stub of shaft starts at the upper edge to join the piece above, and
                         // overlaps the foot by one unit so that no seam shows.
                         p.drawRect(QRectF(8, 0, 8, 3));
                         p.drawRoundedRect(QRectF(5, 2, 14, 6), 2, 2);
                     })});
    for (int kind = 0; kind < 4; kind++) {
        // The order must match the kinds that Shape switches on, since the index picks both the
        // file name and the drawing.
        static const char* const names[] = {"Rect", "Circle", "Hexa", "Triangle"};
        pictures.append({QStringLiteral("Fixtures/2D/%1.png").arg(QLatin1String(names[kind])), Shape(kind)});
    }
    // The matrix wiring orders: a 3 x 3 grid of cells and the cable's path,
    // from a filled start cell. Snaking rows or columns turn by the parity
    // of their index, as the editor orders them.
    for (int order = 0; order < 16; order++) {
        const bool vertical = order >= 8;
        const int o = order % 8;
        // primaryUp tells whether the lines, rows for H and columns for V, are taken from index 0
        // upwards or from 2 downwards. The two directions number their orders differently, hence
        // the separate tests.
        const bool primaryUp = vertical ? (o == 0 || o == 1 || o == 4 || o == 5) : (o % 2 == 0);
        QList<QPointF> path;
        for (int a = 0; a < 3; a++) {
            const int line = primaryUp ? a : 2 - a;
            const bool odd = line % 2 != 0;
            // This is the direction within a line for the snaking orders 4 to 7: orders 4 and 7
            // run the even lines upwards, 5 and 6 the odd ones. The plain orders 0 to 3 replace
            // the value just below with one that is the same for every line.
            bool up = (o == 4 || o == 7) ? !odd : odd;
            if (o < 4)
                up = vertical ? (o == 0 || o == 2) : (o == 0 || o == 1);
            for (int b = 0; b < 3; b++) {
                const int cell = up ? b : 2 - b;
                // A line is a column when vertical and a row otherwise. For order 13, o is 5:
                // column 0 is even, so it runs from y = 2 to 0, column 1 runs back from 0 to 2,
                // and column 2 runs up again. The path starts at (6, 26), the bottom left cell.
                const int x = vertical ? line : cell, y = vertical ? cell : line;
                path << QPointF(6 + 10 * x, 6 + 10 * y);
            }
        }
        // Orders 0 to 7 become H1 to H8 and 8 to 15 become V1 to V8, so order 13 is named V6.
        const QString name = QStringLiteral("Patch/Matrix/%1%2.png").arg(vertical ? 'V' : 'H').arg(o + 1);
        pictures.append({name, Draw(32, [path](QPainter& p) {
                             p.setPen(Stroke(QColor(205, 205, 200), 1));
                             p.setBrush(paper);
                             // The cells are 9 wide at a pitch of 10, which puts their middles at
                             // 6, 16 and 26, the very coordinates used for the path. Changing one
                             // grid means changing the other.
                             for (int i = 0; i < 9; i++)
                                 p.drawRect(QRectF(1.5 + 10 * (i % 3), 1.5 + 10 * (i / 3), 9, 9));
                             p.setPen(Stroke(QColor(50, 90, 235), 2));
                             p.drawPolyline(path.toVector().data(), path.size());
                             p.setPen(Qt::NoPen);
                             p.setBrush(orange);
                             // The path holds nine points for every order, so first() has a point
                             // to return. The dot is drawn last to stay visible above the cable.
                             p.drawEllipse(path.first(), 3.5, 3.5);
                         })});
    }
    // The matrix dialog's tool bar.
    pictures.append({QStringLiteral("Patch/DragDrop.png"), Icon([](QPainter& p) {
                         p.setPen(Stroke(dark, 1.2));
                         p.setBrush(paper);
                         p.drawRect(QRectF(3.5, 3.5, 9, 9));
                         p.setBrush(QColor(178, 208, 255));
                         p.drawRect(QRectF(11.5, 11.5, 9, 9));
                         p.setPen(Stroke(QColor(50, 90, 235), 1.8));
                         // The line joins the two cells near their middles and is drawn last, as
                         // the cells would otherwise hide it.
                         p.drawLine(QPointF(9, 9), QPointF(15, 15));
                     })});
    pictures.append({QStringLiteral("Patch/AddRemove.png"), Icon([](QPainter& p) {
                         p.setPen(Stroke(QColor(40, 160, 70), 3));
                         p.drawLine(QPointF(7, 3), QPointF(7, 13));
                         p.drawLine(QPointF(2, 8), QPointF(12, 8));
                         p.setPen(Stroke(QColor(210, 40, 40), 3));
                         p.drawLine(QPointF(12, 17), QPointF(22, 17));
                     })});
    pictures.append({QStringLiteral("Patch/Select.png"), Icon([](QPainter& p) {
                         QPen pen = Stroke(orange, 1.5);
                         // The dashes are set on the pen before the painter gets it, because
                         // setPen stores a copy.
                         pen.setStyle(Qt::DashLine);
                         p.setPen(pen);
                         p.drawRect(QRectF(3.5, 3.5, 17, 17));
                     })});
    pictures.append({QStringLiteral("Patch/ZoomIn.png"), Icon([magnifier](QPainter& p) { magnifier(p, true); })});
    pictures.append({QStringLiteral("Patch/Play.png"), Icon([](QPainter& p) {
                         p.setPen(Qt::NoPen);
                         p.setBrush(QColor(40, 160, 70));
                         p.drawPolygon(QPolygonF() << QPointF(6, 4) << QPointF(20, 12) << QPointF(6, 20));
                     })});
    pictures.append({QStringLiteral("Patch/Stop.png"), Icon([](QPainter& p) {
                         p.fillRect(QRectF(6, 6, 12, 12), QColor(210, 40, 40));
                     })});
    // The rubber band's fill, Fixtures/2D/Select.png, is the fixture view's.
    return pictures;
}
