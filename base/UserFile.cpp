#include "UserFile.h"
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMovie>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace UserFile {

Verdict Check(QString const& path, qint64 maxBytes)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return Refused;
    return maxBytes >= 0 && info.size() > maxBytes ? TooLarge : Fits;
}

int Open(QString const& path)
{
    if (path.isEmpty())
        return -1;
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

Verdict Read(QString const& path, qint64 maxBytes, QByteArray& bytes)
{
    bytes.clear();
    const int fd = Open(path);
    if (fd < 0)
        return Refused;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Refused;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return Refused;
    if (maxBytes >= 0 && info.st_size > maxBytes)
        return TooLarge;
    // Sized by what the file holds; one byte more shows a file grown past
    // the bound since it was looked at.
    bytes = maxBytes >= 0 ? file.read(std::min<qint64>(info.st_size, maxBytes) + 1) : file.readAll();
    if (file.error() != QFileDevice::NoError) {
        bytes.clear();
        return Refused;
    }
    if (maxBytes >= 0 && bytes.size() > maxBytes) {
        bytes.clear();
        return TooLarge;
    }
    return Fits;
}

namespace {

// What the decoder of a picture's bytes will allocate.
struct Measure {
    QByteArray format; // the decoder the bytes are held to
    qint64 pixels = 0; // one frame, as decoded
    int frames = 0;
};

unsigned Le16(QByteArray const& b, qint64 at)
{
    return uchar(b[int(at)]) | uchar(b[int(at + 1)]) << 8;
}

quint32 Le32(QByteArray const& b, qint64 at)
{
    return Le16(b, at) | quint32(Le16(b, at + 2)) << 16;
}

unsigned Be16(QByteArray const& b, qint64 at)
{
    return uchar(b[int(at)]) << 8 | uchar(b[int(at + 1)]);
}

quint32 Be32(QByteArray const& b, qint64 at)
{
    return quint32(uchar(b[int(at)])) << 24 | uchar(b[int(at + 1)]) << 16 | uchar(b[int(at + 2)]) << 8
        | uchar(b[int(at + 3)]);
}

const QByteArray& PngMagic()
{
    static const QByteArray magic("\x89PNG\r\n\x1a\n", 8);
    return magic;
}

// The size in a PNG's header, which its decoder allocates; 0 without one.
// A side is at most 2^31 - 1, so that the product fits.
qint64 PngPixels(QByteArray const& b, qint64 at)
{
    if (b.size() < at + 24 || b.mid(int(at), 8) != PngMagic() || b.mid(int(at + 12), 4) != "IHDR")
        return 0;
    const quint32 width = Be32(b, at + 16), height = Be32(b, at + 20);
    if (width > 0x7fffffffu || height > 0x7fffffffu)
        return 0;
    return qint64(width) * height;
}

// Beside its pixels, what a picture carries costs its decoder work and
// memory: the texts of a PNG, inflated each up to 8 MB and copied into the
// picture, the comments of a JPEG, the scans of a progressive JPEG, each
// decoded over the whole picture. Real pictures carry a few KB (a colour
// profile, a metadata packet) and about ten scans.
constexpr qint64 MaxSideBytes = 64 << 10;
constexpr int MaxJpegScans = 32;

// What a zlib stream inflates to, counted up to past `limit`.
qint64 InflatedBytes(const char* data, qint64 size, qint64 limit)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return limit + 1;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.avail_in = uInt(size);
    Bytef out[16384];
    int result = Z_OK;
    while (result == Z_OK && qint64(stream.total_out) <= limit) {
        stream.next_out = out;
        stream.avail_out = sizeof out;
        result = inflate(&stream, Z_NO_FLUSH);
    }
    const qint64 total = qint64(stream.total_out);
    inflateEnd(&stream);
    return total;
}

// The ancillary chunks of the PNG at `at`, up to `end`, fit in the side
// bound: each counts its bytes, and what it inflates to where the decoder
// inflates it (texts, the colour profile).
bool PngSidesFit(QByteArray const& b, qint64 at, qint64 end)
{
    // The end of a text field: its zero byte, or `stop`.
    const auto zeroAfter = [&](qint64 from, qint64 stop) {
        const void* found = from < stop ? memchr(b.constData() + from, 0, size_t(stop - from)) : nullptr;
        return found ? qint64(static_cast<const char*>(found) - b.constData()) : stop;
    };
    qint64 side = 0;
    at += 8;
    while (at + 8 <= end) {
        const qint64 length = Be32(b, at);
        const QByteArray type = QByteArray::fromRawData(b.constData() + at + 4, 4);
        const qint64 data = at + 8;
        const bool ancillary = type[0] & 0x20;
        // The decoder allocates what the length says before reading; the
        // chunk's frame counts too, so that empty chunks are not free.
        if (ancillary && (side += 12 + length) > MaxSideBytes)
            return false;
        if (length > end - data - 4 || type == "IEND")
            break; // where the decoder stops too
        if (ancillary) {
            const qint64 stop = data + length;
            qint64 stream = -1; // where a compressed text or profile starts
            if (type == "zTXt" || type == "iCCP") {
                stream = zeroAfter(data, stop) + 2;
            } else if (type == "iTXt") {
                const qint64 flag = zeroAfter(data, stop) + 1;
                if (flag < stop && b[int(flag)] != 0)
                    stream = zeroAfter(zeroAfter(flag + 2, stop) + 1, stop) + 1;
            }
            if (stream >= 0 && stream < stop)
                side += InflatedBytes(b.constData() + stream, stop - stream, MaxSideBytes - side);
            if (side > MaxSideBytes)
                return false;
        }
        at = data + length + 4;
    }
    return true;
}

// The JPEG decoder keeps comments as texts of the picture and decodes every
// scan over the whole picture. Markers are found as the decoder finds them:
// past any bytes that are no marker, scans' data included.
bool JpegSidesFit(QByteArray const& b)
{
    const qint64 n = b.size();
    qint64 comments = 0;
    int scans = 0;
    for (qint64 at = 2; at < n;) {
        if (uchar(b[int(at++)]) != 0xff)
            continue;
        while (at < n && uchar(b[int(at)]) == 0xff)
            at++;
        if (at >= n)
            break;
        const uchar marker = uchar(b[int(at++)]);
        if (marker == 0xd9)
            break; // the end of the picture
        if (marker == 0 || marker == 1 || (marker >= 0xd0 && marker <= 0xd7) || at + 2 > n)
            continue; // no length: stuffed data, restarts
        const qint64 length = Be16(b, at);
        if (marker == 0xfe && (comments += length) > MaxSideBytes)
            return false;
        if (marker == 0xda && ++scans > MaxJpegScans)
            return false;
        at += length;
    }
    return true;
}

// The GIF decoder draws every frame on the whole logical screen of the
// header, however small the frames (a side of 0 takes the frames' reach on
// it); frames are cut to the screen. Frames are counted through the blocks,
// without decoding any.
bool MeasureGif(QByteArray const& b, int maxFrames, Measure& m)
{
    const qint64 n = b.size();
    if (n < 13)
        return false;
    qint64 width = Le16(b, 6), height = Le16(b, 8);
    qint64 reachX = 0, reachY = 0;
    qint64 at = 13;
    const auto colorTable = [&](uchar flags) {
        if (flags & 0x80)
            at += 3 << ((flags & 7) + 1);
    };
    const auto skipBlocks = [&] {
        while (at < n) {
            const int length = uchar(b[int(at++)]);
            if (!length)
                break;
            at += length;
        }
    };
    colorTable(uchar(b[10]));
    int frames = 0;
    while (at < n) {
        const uchar kind = uchar(b[int(at++)]);
        if (kind == 0x21) {
            at++;
            skipBlocks();
        } else if (kind == 0x2c && at + 9 <= n) {
            reachX = std::max<qint64>(reachX, Le16(b, at) + Le16(b, at + 4));
            reachY = std::max<qint64>(reachY, Le16(b, at + 2) + Le16(b, at + 6));
            const uchar flags = uchar(b[int(at + 8)]);
            at += 9;
            colorTable(flags);
            at++; // code size
            skipBlocks();
            if (++frames > maxFrames)
                break;
        } else {
            break; // the trailer, or where the decoder stops too
        }
    }
    m = {"gif", (width ? width : reachX) * (height ? height : reachY), frames};
    return frames > 0 && m.pixels > 0;
}

// An icon decodes its first entry: a PNG inside at the PNG's own size,
// whatever the directory says, or a bitmap the decoder keeps to 256 x 256.
bool MeasureIco(QByteArray const& b, Measure& m)
{
    if (b.size() < 22 || Le16(b, 4) == 0)
        return false;
    const qint64 offset = Le32(b, 18);
    const bool png = b.size() >= offset + 8 && b.mid(int(offset), 8) == PngMagic();
    m = {"ico", png ? PngPixels(b, offset) : 256 * 256, 1};
    // The decoder reads the entry's bytes as the directory gives them.
    return m.pixels > 0 && (!png || PngSidesFit(b, offset, std::min<qint64>(b.size(), offset + Le32(b, 14))));
}

// The format the bytes are, by their first bytes: never by a file's suffix.
QByteArray Sniff(QByteArray const& b)
{
    const struct {
        const char* magic;
        int length;
        const char* format;
    } kinds[] = {
        {"\x89PNG\r\n\x1a\n", 8, "png"}, {"\xff\xd8\xff", 3, "jpeg"}, {"BM", 2, "bmp"},
        {"GIF87a", 6, "gif"},            {"GIF89a", 6, "gif"},        {"\0\0\1\0", 4, "ico"},
        {"II*\0", 4, "tiff"},            {"MM\0*", 4, "tiff"},
    };
    for (auto const& k : kinds)
        if (b.startsWith(QByteArray::fromRawData(k.magic, k.length)))
            return k.format;
    if (b.size() >= 2 && b[0] == 'P' && b[1] >= '1' && b[1] <= '6')
        return "ppm";
    return {};
}

std::unique_ptr<QImageReader> NewReader(QBuffer& buffer, QByteArray const& format)
{
    auto reader = std::make_unique<QImageReader>(&buffer, format);
    // Held to the measured decoder: no other is tried on the same bytes.
    reader->setAutoDetectImageFormat(false);
    return reader;
}

bool MeasureBytes(QByteArray const& bytes, int maxFrames, Measure& m)
{
    const QByteArray format = Sniff(bytes);
    if (format == "gif")
        return MeasureGif(bytes, maxFrames, m);
    if (format == "ico")
        return MeasureIco(bytes, m);
    if (format == "png") {
        m = {format, PngPixels(bytes, 0), 1};
        return m.pixels > 0 && PngSidesFit(bytes, 0, bytes.size());
    }
    if (format.isEmpty() || (format == "jpeg" && !JpegSidesFit(bytes)))
        return false;
    // These decode at the size of their header.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QSize size = NewReader(buffer, format)->size();
    m = {format, size.isValid() ? qint64(size.width()) * size.height() : 0, 1};
    return m.pixels > 0;
}

// A picture file is no larger than its pixels at four bytes each, and some room.
qint64 BytesFor(qint64 pixels)
{
    return 4 * pixels + (1 << 20);
}

QImage Decode(QByteArray const& bytes, qint64 maxPixels, QSize scaled)
{
    Measure m;
    if (!MeasureBytes(bytes, 1, m) || m.pixels > maxPixels)
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const auto reader = NewReader(buffer, m.format);
    if (scaled.isValid())
        reader->setScaledSize(scaled);
    return reader->read();
}

} // namespace

QImage ReadPicture(QString const& path, qint64 maxPixels, QSize scaled)
{
    QByteArray bytes;
    if (Read(path, BytesFor(maxPixels), bytes) != Fits)
        return QImage();
    return Decode(bytes, maxPixels, scaled);
}

QPixmap ReadPixmap(QString const& path, qint64 maxPixels)
{
    return QPixmap::fromImage(ReadPicture(path, maxPixels));
}

QImage DecodePicture(QByteArray const& bytes, qint64 maxPixels, QSize scaled)
{
    return Decode(bytes, maxPixels, scaled);
}

qint64 PictureFileBytes(qint64 maxPixels)
{
    return BytesFor(maxPixels);
}

qint64 PicturePixels(QByteArray const& bytes)
{
    Measure m;
    return MeasureBytes(bytes, 1, m) ? m.pixels : 0;
}

struct Animation::Decoder {
    QBuffer buffer;
    std::unique_ptr<QImageReader> reader;
    int next = 0;
};

Animation::Animation() = default;
Animation::~Animation() = default;

bool Animation::Open(QString const& path, AnimationLimits const& limits)
{
    frames = 0;
    decoder.reset();
    bytes.clear();
    QByteArray read;
    Measure m;
    if (Read(path, BytesFor(limits.allPixels), read) != Fits || !MeasureBytes(read, limits.frames, m)
        || m.pixels > limits.framePixels || m.frames > limits.frames || m.pixels * m.frames > limits.allPixels)
        return false;
    bytes = read;
    format = m.format;
    frames = m.frames;
    decoder = std::make_unique<Decoder>();
    decoder->buffer.setData(bytes);
    decoder->buffer.open(QIODevice::ReadOnly);
    decoder->reader = NewReader(decoder->buffer, format);
    return true;
}

QImage Animation::Next(QSize scaled)
{
    if (!decoder || decoder->next >= frames)
        return QImage();
    decoder->next++;
    decoder->reader->setScaledSize(scaled);
    return decoder->reader->read();
}

QMovie* Animation::NewMovie(QObject* parent) const
{
    if (!decoder)
        return new QMovie(parent);
    auto* buffer = new QBuffer;
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    auto* movie = new QMovie(buffer, format, parent);
    buffer->setParent(movie);
    return movie;
}

} // namespace UserFile
