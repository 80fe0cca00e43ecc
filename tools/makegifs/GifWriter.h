#pragma once
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRgb>
#include <QVector>

// Writes an endlessly looping GIF89a animation; the Qt image plugins read GIF
// but cannot write it. Every frame has the first frame's size and one shared
// palette: the frames' own colours when they use at most 256 of them, so the
// picture reads back exactly, else the nearest of a colour cube and greys.
// Alpha is dropped.
namespace GifWriter {
// An empty array when there is no frame or a frame's size differs.
QByteArray Encode(QList<QImage> const& frames, int frameMs);

// The palette Encode would use for the frames.
QVector<QRgb> PaletteOf(QList<QImage> const& frames);

// Codes of `pixels` (indexes below 2^minCodeSize) as GIF image data: the
// minimum code size byte, the LZW codes in sub-blocks, and the terminator.
QByteArray CompressIndexes(QByteArray const& pixels, int minCodeSize);
}
