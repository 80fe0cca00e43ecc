// Pictures of the effect editors' controls: the direction pads, one 100 x 100
// picture of the whole pad per chosen direction, whose highlighted button
// covers that direction's hit rectangle; the 17 x 17 point cursors of the
// pan/tilt figure grid; and the 16 x 16 tool-bar icons of the effect host.
#include "Draw.h"
#include <QList>
#include <QPair>
#include <QPolygonF>
#include <QString>
#include <cmath>

namespace {
const QColor plate(70, 74, 80);
const QColor button(150, 156, 164);
const QColor ink(40, 40, 40);
const QColor lit(255, 170, 40);
const QColor frame(115, 115, 110);

// A button of a pad: its hit rectangle (inclusive), the direction its arrow
// points to (0, 0 for the centre square) and where the glyph sits.
struct PadButton {
    const char* file;
    int x1, x2, y1, y2;
    int dx, dy;
    qreal gx, gy;
};

// In the order they are drawn: diagonals first, so that the straight buttons,
// which win where the rectangles overlap, lie on top of them.
const PadButton fivePad[] = {
    {"Left", 12, 35, 36, 63, -1, 0, 24, 50},  {"Right", 64, 87, 36, 63, 1, 0, 76, 50},
    {"Up", 34, 65, 12, 35, 0, -1, 50, 24},    {"Down", 34, 65, 64, 87, 0, 1, 50, 76},
    {"Center", 36, 63, 36, 63, 0, 0, 50, 50},
};
const PadButton ninePad[] = {
    {"FullLeftUp", 12, 49, 12, 49, -1, -1, 26, 26},    {"FullLeftDown", 12, 49, 60, 97, -1, 1, 26, 78},
    {"FullRightUp", 60, 97, 12, 49, 1, -1, 78, 26},    {"FullRightDown", 60, 97, 60, 97, 1, 1, 78, 78},
    {"FullLeft", 12, 39, 40, 59, -1, 0, 26, 50},       {"FullRight", 60, 87, 40, 59, 1, 0, 74, 50},
    {"FullUp", 40, 59, 12, 39, 0, -1, 50, 26},         {"FullDown", 40, 59, 60, 87, 0, 1, 50, 74},
    {"FullCenter", 40, 59, 40, 59, 0, 0, 50, 50},
};

void Glyph(QPainter& p, PadButton const& b)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    if (b.dx == 0 && b.dy == 0) {
        p.drawRect(QRectF(b.gx - 4, b.gy - 4, 8, 8));
        return;
    }
    const qreal len = std::hypot(qreal(b.dx), qreal(b.dy));
    const qreal ux = b.dx / len, uy = b.dy / len;
    const QPointF tip(b.gx + ux * 6, b.gy + uy * 6);
    const QPointF back(b.gx - ux * 5, b.gy - uy * 5);
    p.drawPolygon(QPolygonF({tip, back + QPointF(-uy * 6, ux * 6), back + QPointF(uy * 6, -ux * 6)}));
}

template <int N> QImage Pad(PadButton const (&buttons)[N], int highlighted)
{
    return Draw(100, [&](QPainter& p) {
        p.setPen(QPen(frame, 1));
        p.setBrush(plate);
        p.drawEllipse(QRectF(2.5, 2.5, 95, 95));
        // The highlighted button under every other one, so that it covers
        // exactly the part of its rectangle that chooses it.
        auto rect = [](PadButton const& b) { return QRectF(b.x1, b.y1, b.x2 - b.x1 + 1, b.y2 - b.y1 + 1); };
        p.setPen(Qt::NoPen);
        p.setBrush(lit);
        p.drawRect(rect(buttons[highlighted]));
        for (int i = 0; i < N; i++) {
            p.setPen(QPen(plate, 1));
            p.setBrush(i == highlighted ? lit : button);
            if (i == highlighted)
                p.setPen(Qt::NoPen);
            p.drawRoundedRect(rect(buttons[i]).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        }
        for (int i = 0; i < N; i++)
            Glyph(p, buttons[i]);
    });
}

// A ring with a cross: the figure grid's current point; green for the start point.
QImage PointCursor(QColor const& colour)
{
    return Draw(17, [colour](QPainter& p) {
        p.setPen(Stroke(colour, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(8.5, 8.5), 6, 6);
        p.setPen(Stroke(colour, 1));
        p.drawLine(QPointF(8.5, 0.5), QPointF(8.5, 16.5));
        p.drawLine(QPointF(0.5, 8.5), QPointF(16.5, 8.5));
    });
}
// A 16 x 16 tool-bar arrow pointing left or right, with a tail.
QImage Direction(bool left)
{
    return Draw(16, [left](QPainter& p) {
        const qreal s = left ? -1 : 1;
        p.setPen(Stroke(QColor(30, 90, 170), 2));
        p.drawLine(QPointF(8 - s * 5, 8), QPointF(8 + s * 3, 8));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 90, 170));
        p.drawPolygon(QPolygonF({QPointF(8 + s * 6.5, 8), QPointF(8 + s * 1.5, 3), QPointF(8 + s * 1.5, 13)}));
    });
}

// The pan/tilt figure modes: a point on a short curve, marked by the mode.
QImage FigureMode(int mode)
{
    return Draw(16, [mode](QPainter& p) {
        p.setPen(Stroke(QColor(90, 90, 90), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(1.5, 4.5, 13, 11), 20 * 16, 140 * 16);
        const QColor marks[] = {QColor(40, 40, 40), QColor(30, 150, 60), QColor(30, 90, 170), QColor(30, 150, 60),
                                QColor(200, 40, 40)};
        p.setPen(Stroke(marks[mode], 1.5));
        p.setBrush(mode == 0 ? QBrush(marks[0]) : Qt::NoBrush);
        p.drawEllipse(QPointF(8, 5), 2.5, 2.5);
        switch (mode) {
        case 1: // starting point: a flag
            p.drawLine(QPointF(8, 7.5), QPointF(8, 15));
            break;
        case 2: // move: arrows out of the point
            p.drawLine(QPointF(2, 12), QPointF(14, 12));
            p.drawLine(QPointF(2, 12), QPointF(4, 10));
            p.drawLine(QPointF(14, 12), QPointF(12, 10));
            break;
        case 3: // add: a plus
            p.drawLine(QPointF(8, 10), QPointF(8, 15));
            p.drawLine(QPointF(5.5, 12.5), QPointF(10.5, 12.5));
            break;
        case 4: // remove: a minus
            p.drawLine(QPointF(5.5, 12.5), QPointF(10.5, 12.5));
            break;
        default:
            break;
        }
    });
}

// Apply to the selection: a grid with its selected part.
QImage ApplySelected()
{
    return Draw(16, [](QPainter& p) {
        p.setPen(QPen(QColor(90, 90, 90), 1));
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 3; c++) {
                p.setBrush(r < 2 && c < 2 ? QColor(255, 170, 40) : QColor(220, 220, 215));
                p.drawRect(QRectF(1.5 + c * 4.5, 1.5 + r * 4.5, 4, 4));
            }
    });
}
} // namespace

QList<QPair<QString, QImage>> EffectEditorPictures()
{
    QList<QPair<QString, QImage>> pictures;
    for (int i = 0; i < 5; i++)
        pictures.append({QStringLiteral("Directions/%1.png").arg(QLatin1String(fivePad[i].file)), Pad(fivePad, i)});
    for (int i = 0; i < 9; i++)
        pictures.append({QStringLiteral("Directions/%1.png").arg(QLatin1String(ninePad[i].file)), Pad(ninePad, i)});
    pictures.append({QStringLiteral("Icons/Cursor.png"), PointCursor(QColor(40, 40, 40))});
    pictures.append({QStringLiteral("Icons/StartCursor.png"), PointCursor(QColor(30, 150, 60))});
    pictures.append({QStringLiteral("Icons/ApplySelected.png"), ApplySelected()});
    pictures.append({QStringLiteral("Icons/DirLeft.png"), Direction(true)});
    pictures.append({QStringLiteral("Icons/DirRight.png"), Direction(false)});
    const char* modes[] = {"DefaultMode", "StartMode", "MoveMode", "AddMode", "RemoveMode"};
    for (int i = 0; i < 5; i++)
        pictures.append({QStringLiteral("Icons/%1.png").arg(QLatin1String(modes[i])), FigureMode(i)});
    return pictures;
}
