// The media effect editor's 16 x 16 Pause icon, beside the Play and Stop icons
// of the scene editor's tool bar, drawn alike.
#include "Draw.h"
#include <QList>
#include <QPair>
#include <QString>

namespace {
const QColor dark(50, 50, 50);
const QColor orange(229, 121, 72);

QImage PauseIcon()
{
    return Draw(16, [](QPainter& p) {
        p.setPen(Stroke(dark, 1));
        p.setBrush(orange);
        p.drawRect(QRectF(3.5, 2.5, 3, 11));
        p.drawRect(QRectF(9.5, 2.5, 3, 11));
    });
}
}

QList<QPair<QString, QImage>> MediaEffectPictures()
{
    return {
        {QStringLiteral("Icons/Pause.png"), PauseIcon()},
    };
}
