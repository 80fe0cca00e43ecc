#pragma once
#include "BlankPng.h"
#include "EncodedPictures.h"
#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QVector>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QThread>
#include <atomic>
#include <fcntl.h>
#include <unistd.h>

// The path, or an empty one when the file could not be written whole.
inline QString WriteBytes(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? path : QString();
}

// A GIF of `frames` frames of one pixel each on a logical screen of
// width x height: a few bytes a frame, whatever the screen.
inline QByteArray ScreenGif(int width, int height, int frames)
{
    QByteArray g("GIF89a");
    const auto le = [&g](int v) {
        g.append(char(v & 0xff));
        g.append(char(v >> 8 & 0xff));
    };
    le(width);
    le(height);
    g.append("\x80\x00\x00", 3); // a global table of 2 colours
    g.append("\x00\x00\x00\xff\xff\xff", 6);
    for (int f = 0; f < frames; f++)
        g.append("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00", 15);
    g.append('\x3b');
    return g;
}

// An icon whose directory names a 16 x 16 entry holding the given PNG.
inline QByteArray IconHolding(QByteArray const& png)
{
    QByteArray ico("\x00\x00\x01\x00\x01\x00", 6);
    QByteArray entry("\x10\x10\x00\x00\x01\x00\x20\x00", 8);
    for (quint32 v : {quint32(png.size()), quint32(22)})
        for (int k = 0; k < 4; k++)
            entry.append(char(v >> (8 * k) & 0xff));
    return ico + entry + png;
}

// A 1 x 1 PNG carrying `count` texts (zTXt and iTXt by turns), each of
// `inflated` bytes packed in a few KB, before its pixels.
inline QByteArray TextPng(int count, int inflated)
{
    const QByteArray packed = qCompress(QByteArray(inflated, 'a'), 9).mid(4);
    const QByteArray png = BlankPng(1, 1);
    const int pixels = png.indexOf("IDAT") - 4;
    QByteArray texts;
    for (int i = 0; i < count; i++)
        texts += i % 2 ? PngChunk("iTXt", QByteArray("Comment\0\1\0\0\0", 12) + packed)
                       : PngChunk("zTXt", QByteArray("Comment\0\0", 9) + packed);
    return png.left(pixels) + texts + png.mid(pixels);
}

// A JPEG written by the program's own writer, progressive or not, with a
// comment of `commentBytes` for each of `comments`. Its last scan comes `repeats` times more: each repeat
// is decoded again over the whole picture.
inline QByteArray WrittenJpeg(int side, bool progressive, int repeats = 0, int comments = 0, int commentBytes = 0)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    for (int i = 0; i < comments; i++)
        writer.setText(QString::number(i), QString(commentBytes, 'a'));
    writer.write(image);
    // Scan data holds no 0xff 0xda: a 0xff there is followed by 0.
    const int last = bytes.lastIndexOf("\xff\xda"), end = bytes.size() - 2;
    return bytes.left(end) + bytes.mid(last, end - last).repeated(repeats) + bytes.mid(end);
}

// A width x height PNG of zero pixels, 8- or 16-bit RGBA, whose compressed
// stream goes on for `past` zero bytes after its last row.
inline QByteArray RgbaPng(int width, int height, int depth, qint64 past = 0)
{
    QByteArray header(13, '\0');
    qToBigEndian(quint32(width), header.data());
    qToBigEndian(quint32(height), header.data() + 4);
    header[8] = char(depth);
    header[9] = 6; // RGBA
    const QByteArray rows(height * (1 + 4 * width * depth / 8), '\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header)
        + PngChunk("IDAT", ZlibWithZeros(rows, past)) + PngChunk("IEND", QByteArray());
}

// The PNG with chunks put before its pixels and after them.
inline QByteArray PngWith(QByteArray const& png, QByteArray const& before, QByteArray const& after = {})
{
    const int pixels = png.indexOf("IDAT") - 4, end = png.indexOf("IEND") - 4;
    return png.left(pixels) + before + png.mid(pixels, end - pixels) + after + png.mid(end);
}

// An animated PNG as encoders write it: its pictures past the first in
// frame chunks of `frameBytes` each, after the first.
inline QByteArray AnimatedPng(int side, int frames, int frameBytes)
{
    const auto be = [](quint32 v) {
        QByteArray b(4, '\0');
        qToBigEndian(v, b.data());
        return b;
    };
    const auto control = [&](quint32 sequence) {
        return PngChunk("fcTL", be(sequence) + be(side) + be(side) + be(0) + be(0) + QByteArray(4, '\1'));
    };
    QByteArray after;
    for (int f = 1; f < frames; f++)
        after += control(2 * f - 1) + PngChunk("fdAT", be(2 * f) + QByteArray(frameBytes, '\x55'));
    return PngWith(BlankPng(side, side), PngChunk("acTL", be(frames) + be(0)) + control(0), after);
}

// The JPEG with `count` markers of the given kinds by turns after its
// start (APP1 and APP2 by default), each of `length` bytes after its marker
// (2: empty).
inline QByteArray JpegWithMarkers(QByteArray const& jpeg, int count, int length = 2, QByteArray const& kinds = "\xe1\xe2")
{
    QByteArray markers;
    markers.reserve(count * (2 + length));
    QByteArray body(length, 'x');
    body[0] = char(length >> 8);
    body[1] = char(length & 0xff);
    for (int i = 0; i < count; i++)
        markers += '\xff' + kinds.mid(i % kinds.size(), 1) + body;
    return jpeg.left(2) + markers + jpeg.mid(2);
}

// One entry of a TIFF's directory: its value held in the entry (a SHORT
// of count 1 in its first two bytes), or the offset of its values.
struct TiffEntry {
    unsigned tag, type;
    quint32 count, value;
};

// The offset of what follows a little-endian TIFF's directory of n entries.
constexpr quint32 TiffTail(int entries)
{
    return 8 + 2 + 12 * quint32(entries) + 4;
}

// A little-endian TIFF of the entries in the order given, repeats kept, and
// `tail` from TiffTail on.
inline QByteArray TiffOfEntries(QVector<TiffEntry> const& entries, QByteArray const& tail)
{
    QByteArray t("II*\0", 4);
    const auto le16 = [&t](unsigned v) {
        t.append(char(v & 0xff));
        t.append(char(v >> 8 & 0xff));
    };
    const auto le32 = [&](quint32 v) {
        le16(v & 0xffff);
        le16(v >> 16);
    };
    le32(8);
    le16(unsigned(entries.size()));
    for (TiffEntry const& e : entries) {
        le16(e.tag);
        le16(e.type);
        le32(e.count);
        if (e.type == 3 && e.count == 1) {
            le16(e.value);
            le16(0);
        } else {
            le32(e.value);
        }
    }
    le32(0);
    return t + tail;
}

// A grey TIFF of zero pixels in `strips` strips of `rowsPerStrip` rows,
// all reading the same bytes, under the given compression code.
inline QByteArray GreyTiff(int width, int height, int compression, int strips, int rowsPerStrip)
{
    const quint32 lists = TiffTail(9), pixels = lists + 8 * quint32(strips);
    QByteArray tail;
    if (strips > 1) {
        QDataStream out(&tail, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        for (int i = 0; i < strips; i++)
            out << pixels;
        for (int i = 0; i < strips; i++)
            out << quint32(width * rowsPerStrip);
    }
    return TiffOfEntries({{256, 4, 1, quint32(width)}, {257, 4, 1, quint32(height)}, {258, 3, 1, 8},
                             {259, 3, 1, quint32(compression)}, {262, 3, 1, 1},
                             {273, 4, quint32(strips), strips > 1 ? lists : pixels}, {277, 3, 1, 1},
                             {278, 4, 1, quint32(rowsPerStrip)},
                             {279, 4, quint32(strips),
                                 strips > 1 ? lists + 4 * quint32(strips) : quint32(width * rowsPerStrip)}},
               tail + QByteArray(width * height, '\0'));
}

// Lets a reader that opened a named pipe go on: a writer opens the pipe the
// moment a reader has, and closes it, so the read ends.
class PipeReleaser {
public:
    explicit PipeReleaser(QString const& pipe) : path(QFile::encodeName(pipe))
    {
        thread = QThread::create([this] {
            while (!stop) {
                const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
                QThread::usleep(500);
            }
        });
        thread->start();
    }
    ~PipeReleaser()
    {
        stop = true;
        thread->wait();
        delete thread;
    }
private:
    QByteArray path;
    std::atomic<bool> stop{false};
    QThread* thread;
};
