// Pictures of the matrix effect editors: the text editor's font button, a
// capital A drawn in strokes over a coloured base line.
#include "Draw.h"
#include <QList>
#include <QPair>
#include <QString>

namespace {
QImage FontIcon()
{
    return Draw(24, [](QPainter& p) {
        p.setPen(Stroke(QColor(40, 40, 40), 2.4));
        p.drawLine(QPointF(4, 18), QPointF(12, 2.5));
        p.drawLine(QPointF(12, 2.5), QPointF(20, 18));
        p.setPen(Stroke(QColor(40, 40, 40), 2));
        p.drawLine(QPointF(7.5, 12), QPointF(16.5, 12));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 90, 170));
        p.drawRoundedRect(QRectF(2, 20, 20, 3), 1, 1);
    });
}
} // namespace

QList<QPair<QString, QImage>> MatrixEditorPictures()
{
    return {{QStringLiteral("Icons/Font.png"), FontIcon()}};
}
