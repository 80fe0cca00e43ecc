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

inline void AppendLe16(QByteArray& t, unsigned v)
{
    t.append(char(v & 0xff));
    t.append(char(v >> 8 & 0xff));
}

inline void AppendLe32(QByteArray& t, quint32 v)
{
    AppendLe16(t, v & 0xffff);
    AppendLe16(t, v >> 16);
}

// A little-endian TIFF of the entries in the order given, repeats kept, and
// `tail` from TiffTail on.
inline QByteArray TiffOfEntries(QVector<TiffEntry> const& entries, QByteArray const& tail)
{
    QByteArray t("II*\0", 4);
    const auto le16 = [&t](unsigned v) { AppendLe16(t, v); };
    const auto le32 = [&t](quint32 v) { AppendLe32(t, v); };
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

// A 1 x height grey TIFF of one-row uncompressed strips whose lists hold
// two entries, their counts differing: libtiff pads both lists to the
// strips the height needs (8 bytes a strip each), takes the counts for
// wrong and makes each a row, every padded strip at byte 0 of the file.
inline QByteArray ShortListTiff(quint32 height)
{
    const quint32 pixels = TiffTail(9);
    return TiffOfEntries({{256, 4, 1, 1}, {257, 4, 1, height}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 1},
                             {273, 3, 2, pixels | (pixels + 1) << 16}, {277, 3, 1, 1}, {278, 4, 1, 1},
                             {279, 3, 2, 1 | 2 << 16}},
        QByteArray(3, '\x80'));
}

// The same of width x height pixels in uncompressed tiles of 1 x 1.
inline QByteArray ShortTileListTiff(quint32 width, quint32 height)
{
    const quint32 pixels = TiffTail(10);
    return TiffOfEntries({{256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 1},
                             {277, 3, 1, 1}, {322, 3, 1, 1}, {323, 3, 1, 1}, {324, 3, 2, pixels | (pixels + 1) << 16},
                             {325, 3, 2, 1 | 2 << 16}},
        QByteArray(3, '\x80'));
}

// A width x height grey TIFF of one-row strips (LZW when `lzw`, else
// uncompressed), each its own bytes, in lists as long as the strips.
inline QByteArray OneRowStripsTiff(quint32 width, quint32 height, bool lzw = false)
{
    // LZW: a clear code, the pixels as 9-bit codes (each a literal, as
    // none repeats a code the table holds yet for short rows), the end.
    QByteArray row;
    if (lzw) {
        quint64 bits = 0;
        int count = 0;
        const auto put = [&](unsigned code) {
            bits = bits << 9 | code;
            count += 9;
            while (count >= 8) {
                row += char(bits >> (count - 8) & 0xff);
                count -= 8;
            }
        };
        put(256);
        for (quint32 x = 0; x < width; x++)
            put(0x80);
        put(257);
        if (count)
            row += char(bits << (8 - count) & 0xff);
    } else {
        row = QByteArray(int(width), '\x80');
    }
    const quint32 lists = TiffTail(9), pixels = lists + 8 * height;
    QByteArray tail;
    QDataStream out(&tail, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    for (quint32 i = 0; i < height; i++)
        out << quint32(pixels + i * quint32(row.size()));
    for (quint32 i = 0; i < height; i++)
        out << quint32(row.size());
    return TiffOfEntries({{256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 1, 8}, {259, 3, 1, lzw ? 5u : 1u},
                             {262, 3, 1, 1}, {273, 4, height, lists}, {277, 3, 1, 1}, {278, 4, 1, 1},
                             {279, 4, height, lists + 4 * height}},
        tail + row.repeated(int(height)));
}

// A 1 x height grey PackBits TIFF whose strips all start at one run of
// `run` no-op bytes (-128), each then its row: libtiff walks the run again
// for every strip.
inline QByteArray OverlappingStripsTiff(quint32 height, int run)
{
    const quint32 lists = TiffTail(9), data = lists + 8 * height;
    QByteArray tail;
    QDataStream out(&tail, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    for (quint32 i = 0; i < height; i++)
        out << data;
    for (quint32 i = 0; i < height; i++)
        out << quint32(run + 2);
    return TiffOfEntries({{256, 4, 1, 1}, {257, 4, 1, height}, {258, 3, 1, 8}, {259, 3, 1, 32773}, {262, 3, 1, 1},
                             {273, 4, height, lists}, {277, 3, 1, 1}, {278, 4, 1, 1}, {279, 4, height, lists + 4 * height}},
        tail + QByteArray(run, '\x80') + QByteArray("\x00\x80", 2));
}

// A 1 x 1 grey TIFF whose first directory is at byte 7, inside its header,
// where libtiff reads it all the same: its count is 256 times the byte
// after the header, of `entries` entries (a multiple of 256), all but the
// picture's 8 unknown tags of `tagBytes` bytes, all at the same bytes.
inline QByteArray InsideHeaderTiff(int entries, quint32 tagBytes)
{
    QByteArray t("II*\0\x07\0\0\0", 8);
    const auto le16 = [&t](unsigned v) { AppendLe16(t, v); };
    const auto le32 = [&t](quint32 v) { AppendLe32(t, v); };
    t.append(char(entries >> 8));
    const quint32 values = 9 + 12 * quint32(entries) + 4, pixel = values + tagBytes;
    const QVector<TiffEntry> picture = {{256, 4, 1, 1}, {257, 4, 1, 1}, {258, 3, 1, 8}, {259, 3, 1, 1},
        {262, 3, 1, 1}, {273, 4, 1, pixel}, {277, 3, 1, 1}, {279, 4, 1, 1}};
    for (int i = 0; i < entries; i++) {
        const TiffEntry e = i < picture.size() ? picture[i] : TiffEntry{40000 + unsigned(i), 1, tagBytes, values};
        le16(e.tag);
        le16(e.type);
        le32(e.count);
        if (e.type == 3)
            le32(e.value & 0xffff);
        else
            le32(e.value);
    }
    le32(0);
    return t + QByteArray(int(tagBytes), 'v') + '\x80';
}

// A side x side grey progressive JPEG of a DC scan and `scans` - 1 scans of
// the coefficients 1 to 63, every block empty in each (a run of empty
// blocks takes a few bits): its decoder walks every block in every scan.
inline QByteArray EmptyScansJpeg(int side, int scans)
{
    const auto segment = [](uchar marker, QByteArray const& data) {
        const int length = data.size() + 2;
        return QByteArray(1, '\xff') + char(marker) + char(length >> 8) + char(length & 0xff) + data;
    };
    const auto be16 = [](int v) { return QByteArray(1, char(v >> 8)) + char(v & 0xff); };
    // DC: the one code "0", a difference of 0. AC: runs of empty blocks,
    // EOB0 to EOB14 (a run of 2^r), each a code of 4 bits.
    QByteArray ac(1, '\x10');
    ac += QByteArray(3, '\0') + char(15) + QByteArray(12, '\0');
    for (int r = 0; r < 15; r++)
        ac += char(r << 4);
    QByteArray out = QByteArray("\xff\xd8", 2) + segment(0xdb, QByteArray(1, '\0') + QByteArray(64, '\1'))
        + segment(0xc2, QByteArray(1, 8) + be16(side) + be16(side) + QByteArray("\x01\x01\x11\x00", 4))
        + segment(0xc4, QByteArray(1, '\x00') + QByteArray(1, 1) + QByteArray(15, '\0') + QByteArray(1, '\x00'))
        + segment(0xc4, ac);
    const qint64 blocks = qint64((side + 7) / 8) * ((side + 7) / 8);
    quint32 bits = 0;
    int count = 0;
    const auto put = [&](unsigned value, int length) {
        for (int k = length - 1; k >= 0; k--) {
            bits = bits << 1 | (value >> k & 1);
            if (++count == 8) {
                out += char(bits);
                if ((bits & 0xff) == 0xff)
                    out += '\0';
                bits = 0;
                count = 0;
            }
        }
    };
    const auto end = [&] {
        while (count)
            put(1, 1);
    };
    out += segment(0xda, QByteArray("\x01\x01\x00\x00\x00\x00", 6));
    for (qint64 b = 0; b < blocks; b++)
        put(0, 1);
    end();
    for (int s = 1; s < scans; s++) {
        out += segment(0xda, QByteArray("\x01\x01\x00\x01\x3f\x00", 6));
        // EOBr is the code r (4 bits), then r bits of the run past 2^r.
        for (qint64 left = blocks; left > 0;) {
            int r = 14;
            while ((qint64(1) << r) > left)
                r--;
            put(unsigned(r), 4);
            put(0, r);
            left -= qint64(1) << r;
        }
        end();
    }
    return out + QByteArray("\xff\xd9", 2);
}

// A GIF of about `size` bytes, a 1 x 1 frame on a 1 x 1 screen, whose LZW
// codes after a Clear are each the entry being made, so that each string is
// one longer than the last; once the table is full the last code repeats.
inline QByteArray LongStringsGif(int size)
{
    QByteArray data;
    quint64 bits = 0;
    int count = 0;
    const auto put = [&](unsigned code, int width) {
        bits |= quint64(code) << count;
        count += width;
        while (count >= 8) {
            data += char(bits & 0xff);
            bits >>= 8;
            count -= 8;
        }
    };
    put(4, 3);
    put(0, 3);
    int width = 3;
    for (unsigned next = 6; next < 4096;) {
        put(next++, width);
        if (next >= 1u << width && width < 12)
            width++;
    }
    while (data.size() < size)
        put(4095, 12);
    put(5, 12);
    if (count)
        data += char(bits & 0xff);
    QByteArray gif = QByteArray("GIF89a\1\0\1\0\x80\0\0\0\0\0\xff\xff\xff,\0\0\0\0\1\0\1\0\0\2", 30);
    for (int at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        gif += char(block.size()) + block;
    }
    return gif + QByteArray("\0;", 2);
}
