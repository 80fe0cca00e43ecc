/*
 * Packs a preset into one byte array for drag and drop and unpacks it again. A drag source fills a
 * payload, StartPresetDrag streams it with Write into the drag's MIME data, and a receiver hands
 * that MIME data to Read. Colours travel as signed 32-bit integers, converted by ToValue and
 * FromValue.
 */
#include "PresetPayload.h"
#include <QColor>
#include <QDataStream>
#include <QDrag>
#include <QMimeData>
#include <QWidget>

const QString CPresetPayload::mimeType = QStringLiteral("image/vx-preset");

std::function<Qt::DropAction(QDrag&, Qt::DropActions)> execPresetDrag;

CPresetPayload CPresetPayload::ColorPreset(QColor const& colour)
{
    CPresetPayload p;
    QPixmap picture(48, 48);
    picture.fill(QColor(colour.red(), colour.green(), colour.blue()));
    p.picture = picture;
    p.type = 1; // Color
    p.name = QStringLiteral("Color");
    p.colors[0] = ToValue(colour);
    return p;
}

qint32 CPresetPayload::ToValue(QColor const& colour)
{
    // Alpha is forced to 255 whatever the colour carries: red with alpha 10 becomes 0xFFFF0000,
    // which is -65536 as a signed value.
    return qint32(qRgba(colour.red(), colour.green(), colour.blue(), 255));
}

QColor CPresetPayload::FromValue(qint32 value)
{
    return QColor::fromRgba(QRgb(quint32(value)));
}

QByteArray CPresetPayload::Write() const
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << picture << type << name << iconPath << effectType << colors[0] << colors[1] << colors[2] << colors[3];
    return data;
}

bool CPresetPayload::Read(QByteArray const& data)
{
    QDataStream in(data);
    // Reading goes into a temporary, so a stream that fails halfway leaves no mixed fields here.
    CPresetPayload p;
    in >> p.picture >> p.type >> p.name >> p.iconPath >> p.effectType >> p.colors[0] >> p.colors[1] >> p.colors[2]
        >> p.colors[3];
    if (in.status() != QDataStream::Ok)
        return false;
    *this = p;
    return true;
}

bool CPresetPayload::Read(QMimeData const* mime)
{
    return mime && mime->hasFormat(mimeType) && Read(mime->data(mimeType));
}

Qt::DropAction StartPresetDrag(QWidget* source, CPresetPayload const& payload, QPixmap const& dragPicture,
                               QPoint const& hotSpot, Qt::DropActions actions)
{
    auto* mime = new QMimeData;
    mime->setData(CPresetPayload::mimeType, payload.Write());
    // Qt deletes a drag once exec has run it.
    auto* drag = new QDrag(source);
    drag->setMimeData(mime);
    drag->setPixmap(dragPicture);
    drag->setHotSpot(hotSpot);
    if (!execPresetDrag)
        return drag->exec(actions);
    const Qt::DropAction action = execPresetDrag(*drag, actions);
    // A hook need not call exec, so the drag is released here; deleteLater keeps it valid until
    // control returns to the event loop.
    drag->deleteLater();
    return action;
}
