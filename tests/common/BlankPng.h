#pragma once
#include <QByteArray>
#include <QtEndian>

// A PNG by hand: a two-colour palette picture of one bit a pixel, all zero,
// so that a large one costs little to make while it decodes at full size.
inline QByteArray PngChunk(const char* type, QByteArray const& data)
{
    QByteArray out(4, '\0');
    qToBigEndian(quint32(data.size()), out.data());
    const QByteArray body = QByteArray(type) + data;
    quint32 crc = 0xffffffffu;
    for (char c : body) {
        crc ^= uchar(c);
        for (int k = 0; k < 8; k++)
            crc = crc & 1 ? 0xedb88320u ^ (crc >> 1) : crc >> 1;
    }
    QByteArray tail(4, '\0');
    qToBigEndian(~crc, tail.data());
    return out + body + tail;
}

inline QByteArray BlankPng(int width, int height)
{
    QByteArray header(13, '\0');
    qToBigEndian(quint32(width), header.data());
    qToBigEndian(quint32(height), header.data() + 4);
    header[8] = 1; // bits per pixel
    header[9] = 3; // palette
    const QByteArray rows(qint64(height) * (1 + (width + 7) / 8), '\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("PLTE", QByteArray(6, '\x7f'))
        + PngChunk("IDAT", qCompress(rows, 9).mid(4)) + PngChunk("IEND", QByteArray());
}

