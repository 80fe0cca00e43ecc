#pragma once
#include <QByteArray>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <functional>

class QColor;
class QDrag;
class QMimeData;
class QWidget;

// A ready-made preset on its way to the preset strip by drag and drop. Every
// source writes it and the strip reads it through this one class, so the
// nine fields keep their order and types on both sides.
class CPresetPayload {
public:
    static const QString mimeType; // "image/vx-preset"

    QPixmap picture;
    qint32 type = 0;
    QString name;
    QString iconPath;
    // Colour count of a half colour (-2: taken from the neighbouring colours),
    // or the pulse, rotation or prism kind; else 0.
    qint32 effectType = 0;
    // Qt ARGB values held as signed integers; 0 where unused.
    qint32 colors[4] = {0, 0, 0, 0};

    // A "Color" preset of one colour, as the colour wheel and rows drag it.
    static CPresetPayload ColorPreset(QColor const& colour);
    static qint32 ToValue(QColor const& colour);
    static QColor FromValue(qint32 value);

    QByteArray Write() const;
    // False, with this payload unchanged, when the data ends early or is not
    // a payload of this kind.
    bool Read(QByteArray const& data);
    // False when the MIME data carries no payload or a damaged one.
    bool Read(QMimeData const* mime);
};

// Starts a drag of the payload from source, showing dragPicture with its hot
// spot, and returns the action the drop took.
Qt::DropAction StartPresetDrag(QWidget* source, CPresetPayload const& payload, QPixmap const& dragPicture,
                               QPoint const& hotSpot, Qt::DropActions actions);

// Runs a prepared drag; tests look at it instead of waiting for a drop. Empty:
// QDrag::exec.
extern std::function<Qt::DropAction(QDrag&, Qt::DropActions)> execPresetDrag;
