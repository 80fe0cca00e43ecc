#include "UserFile.h"
#include "PictureCodecs.h"
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMovie>
#include <algorithm>
#include <array>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

QByteArray Head(QString const& path, qint64 maxBytes)
{
    const int fd = Open(path);
    if (fd < 0)
        return QByteArray();
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QByteArray();
    }
    return file.read(maxBytes);
}

namespace {

// What the decoder of a picture's bytes will allocate.
struct Measure {
    QByteArray format; // the decoder the bytes are held to
    qint64 pixels = 0; // one frame, as decoded
    int frames = 0;
    QByteArray inside = {}; // an icon's PNG, decoded as a PNG
    QSize size = {}; // as decoded whole (a JPEG's decoder scales it)
    int orientation = 1; // a JPEG's
    qint64 pieces = 0; // a TIFF's strips or tiles
};

Measure Measured(QByteArray const& format, QSize size, int frames = 1)
{
    Measure m{format, size.isValid() ? qint64(size.width()) * size.height() : 0, frames};
    m.size = size;
    return m;
}

// The size a JPEG decodes at for a valid `scaled`: near that size, turned
// where the picture is stored turned.
QSize JpegDecodedSize(PictureCodecs::JpegCoding const& coding, QSize scaled)
{
    return PictureCodecs::JpegDecodedSize(
        coding.size, PictureCodecs::SwapsSides(coding.orientation) ? scaled.transposed() : scaled);
}

// What the decoder allocates of one frame: a JPEG's at a valid `scaled`
// comes at a fraction of its pixels.
qint64 DecodedPixels(Measure const& m, QSize scaled)
{
    if (m.format != "jpeg" || !scaled.isValid())
        return m.pixels;
    PictureCodecs::JpegCoding coding;
    coding.size = m.size;
    coding.orientation = m.orientation;
    const QSize decoded = JpegDecodedSize(coding, scaled);
    return qint64(decoded.width()) * decoded.height();
}

unsigned Le16(QByteArray const& b, qint64 at)
{
    return uchar(b[int(at)]) | uchar(b[int(at + 1)]) << 8;
}

quint32 Le32(QByteArray const& b, qint64 at)
{
    return Le16(b, at) | quint32(Le16(b, at + 2)) << 16;
}

const QByteArray& PngMagic()
{
    static const QByteArray magic("\x89PNG\r\n\x1a\n", 8);
    return magic;
}

// A count in a few figures: "160 million".
QString Counted(qint64 n)
{
    return n >= 1000000 ? QStringLiteral("%1 million pixels").arg(n / 1000000) : QStringLiteral("%1 pixels").arg(n);
}

// The bytes handed to Qt's decoders, as a QBuffer holds them but that each
// read is checked against the time of the picture being decoded: once it
// has run out the decoder gets no more.
class TimedBytes : public QIODevice {
public:
    explicit TimedBytes(QByteArray const& bytes) : bytes(bytes) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    qint64 size() const override { return bytes.size(); }

protected:
    qint64 readData(char* data, qint64 most) override
    {
        PictureCodecs::PictureTime* time = PictureCodecs::PictureTime::Current();
        if (time && time->Over())
            return -1;
        const qint64 got = std::max<qint64>(0, std::min(most, bytes.size() - pos()));
        if (got > 0)
            std::memcpy(data, bytes.constData() + pos(), size_t(got));
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes;
};

// The pixels the LZW codes of a GIF frame stand for, from `at` (its code
// size) past its blocks, walked without decoding: only the length of each
// code's string is kept. Qt's decoder walks every pixel of every string,
// inside the frame or past it, and a string can be one longer than the
// last (each code the entry being made), up to 4096 pixels for a code of
// 12 bits; a walk stops counting past `most`.
qint64 GifCodePixels(QByteArray const& b, qint64& at, qint64 most)
{
    const qint64 n = b.size();
    const int minimum = at < n ? uchar(b[int(at)]) : 0;
    at++;
    const int clear = 1 << std::min(minimum, 11);
    static thread_local std::array<quint16, 4096> lengths;
    int size = 0, next = 0, old = -1;
    const auto reset = [&] {
        size = std::min(minimum, 11) + 1;
        next = clear + 2;
        old = -1;
    };
    reset();
    quint32 bits = 0;
    int held = 0;
    qint64 pixels = 0;
    bool ended = minimum > 11;
    while (at < n) {
        const int length = uchar(b[int(at++)]);
        if (!length)
            break;
        const qint64 end = std::min(n, at + length);
        for (; at < end && !ended; at++) {
            bits |= quint32(uchar(b[int(at)])) << held;
            held += 8;
            while (held >= size && !ended) {
                const int code = int(bits & ((1u << size) - 1));
                bits >>= size;
                held -= size;
                if (code == clear) {
                    reset();
                } else if (code == clear + 1) {
                    ended = true;
                } else if (old < 0) {
                    pixels++;
                    old = code;
                } else {
                    const int oldLength = old < clear ? 1 : lengths[size_t(old)];
                    pixels += code < clear ? 1 : code < next ? lengths[size_t(code)] : oldLength + 1;
                    if (next < 4096) {
                        lengths[size_t(next++)] = quint16(oldLength + 1);
                        if (next >= 1 << size && size < 12)
                            size++;
                    }
                    old = code;
                }
                ended = ended || pixels > most;
            }
        }
        at = end;
    }
    return pixels;
}

// The GIF decoder draws every frame on the whole logical screen of the
// header, however small the frames (a side of 0 takes the frames' reach on
// it); frames are cut to the screen. Frames are counted through the blocks,
// without decoding any, and a frame whose codes stand for more pixels than
// it holds (and a string's worth) is refused: its decode would walk them.
bool MeasureGif(QByteArray const& b, int maxFrames, Measure& m, QString& why)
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
            const qint64 frameWidth = Le16(b, at + 4), frameHeight = Le16(b, at + 6);
            const uchar flags = uchar(b[int(at + 8)]);
            at += 9;
            colorTable(flags);
            const qint64 most = frameWidth * frameHeight + 4096;
            const qint64 coded = GifCodePixels(b, at, most);
            if (coded > most) {
                why = QStringLiteral("the file is damaged (a frame of %1 x %2 pixels coded as more than %3)")
                          .arg(frameWidth)
                          .arg(frameHeight)
                          .arg(Counted(coded));
                return false;
            }
            if (++frames > maxFrames)
                break;
        } else {
            break; // the trailer, or where the decoder stops too
        }
    }
    m = Measured("gif", QSize(int(width ? width : reachX), int(height ? height : reachY)), frames);
    return frames > 0 && m.pixels > 0;
}

// An icon decodes its first entry: a PNG inside at the PNG's own size,
// whatever the directory says, or a bitmap the decoder keeps to 256 x 256,
// with a table of the colours its header declares, which are no more than
// a byte indexes.
bool MeasureIco(QByteArray const& b, Measure& m, QString& why)
{
    if (b.size() < 22 || Le16(b, 4) == 0)
        return false;
    const qint64 offset = Le32(b, 18);
    const bool png = b.size() >= offset + 8 && b.mid(int(offset), 8) == PngMagic();
    if (!png && b.size() >= offset + 40) {
        const quint32 colours = Le32(b, offset + 32);
        if (colours > 256) {
            why = QStringLiteral("an icon of %1 colours").arg(colours);
            return false;
        }
    }
    m = Measured("ico", png ? PictureCodecs::PngSize(b.mid(int(offset), 24)) : QSize(256, 256));
    // Decoded here, from the entry's bytes as the directory gives them.
    if (png)
        m.inside = b.mid(int(offset), int(std::min<qint64>(b.size() - offset, Le32(b, 14))));
    return m.pixels > 0;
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
        {"II*\0", 4, "tiff"},            {"MM\0*", 4, "tiff"},        {"II+\0", 4, "bigtiff"},
        {"MM\0+", 4, "bigtiff"},
    };
    for (auto const& k : kinds)
        if (b.startsWith(QByteArray::fromRawData(k.magic, k.length)))
            return k.format;
    if (b.size() >= 2 && b[0] == 'P' && b[1] >= '1' && b[1] <= '6')
        return "ppm";
    return {};
}

std::unique_ptr<QImageReader> NewReader(QIODevice& device, QByteArray const& format)
{
    auto reader = std::make_unique<QImageReader>(&device, format);
    // Held to the measured decoder: no other is tried on the same bytes.
    reader->setAutoDetectImageFormat(false);
    return reader;
}

// A TIFF is measured by libtiff's own reading of its first directory,
// the one decoded: what is charged and refused is what is decoded.
bool MeasureTiff(QByteArray const& b, Measure& m, QString& why)
{
    const PictureCodecs::TiffShape shape = PictureCodecs::TiffShapeOf(b, why);
    if (!shape.size.isValid())
        return false;
    m = Measured("tiff", shape.size);
    m.pieces = shape.pieces;
    return true;
}

bool MeasureBytes(QByteArray const& bytes, int maxFrames, Measure& m, QString& why)
{
    const QByteArray format = Sniff(bytes);
    if (format == "gif")
        return MeasureGif(bytes, maxFrames, m, why);
    if (format == "ico")
        return MeasureIco(bytes, m, why);
    if (format == "png") {
        m = Measured(format, PictureCodecs::PngSize(bytes));
        return m.pixels > 0;
    }
    if (format == "tiff")
        return MeasureTiff(bytes, m, why);
    if (format == "bigtiff") {
        why = QStringLiteral("a BigTIFF, which this program does not read");
        return false;
    }
    if (format == "jpeg") {
        const PictureCodecs::JpegCoding coding = PictureCodecs::JpegCodingOf(bytes);
        m = Measured(format, coding.size);
        m.orientation = coding.orientation;
        return m.pixels > 0;
    }
    if (format.isEmpty())
        return false;
    // These decode at the size of their header.
    TimedBytes device(bytes);
    m = Measured(format, NewReader(device, format)->size());
    return m.pixels > 0;
}

// A picture file is no larger than its pixels at four bytes each, and some room.
qint64 BytesFor(qint64 pixels)
{
    return 4 * pixels + (1 << 20);
}

QString NoPicture()
{
    return QStringLiteral("not a picture this program reads");
}

// Four bytes a pixel at most, as every picture is charged, whatever a
// format's decoder gives.
QImage AtMostFourBytes(QImage image)
{
    if (image.depth() > 32)
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    return image;
}

// The picture at `scaled` (when valid), the time of the picture being
// decoded checked first: one of fewer bits a pixel (a bitmap, a palette) is
// made 32-bit a band of rows at a time, the time checked between, as the
// scaling would make it all at once (tens of milliseconds for 16 MB where
// fresh memory is slow to map). Null once the time has run out.
QImage ScaledInTime(QImage image, QSize scaled)
{
    PictureCodecs::PictureTime* time = PictureCodecs::PictureTime::Current();
    if (image.isNull() || (time && time->Over()))
        return QImage();
    if (!scaled.isValid() || image.size() == scaled)
        return image;
    if (image.depth() < 32) {
        const QImage::Format format =
            image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
        QImage wide(image.size(), format);
        for (int y = 0; y < image.height() && !wide.isNull(); y += 64) {
            if (time && time->Over())
                return QImage();
            const int rows = std::min(64, image.height() - y);
            const QImage band = image.copy(0, y, image.width(), rows).convertToFormat(format);
            for (int r = 0; r < rows; r++)
                std::memcpy(wide.scanLine(y + r), band.constScanLine(r), size_t(band.bytesPerLine()));
        }
        image = wide;
    }
    return image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The one decoding path of every still: PNG (an icon's too), JPEG and TIFF
// by their libraries, the rest through Qt's plugin of the measured format.
QImage DecodeMeasured(QByteArray const& bytes, Measure const& m, qint64 maxPixels, QSize scaled, QString& why)
{
    QImage image;
    if (m.format == "png" || !m.inside.isEmpty()) {
        image = PictureCodecs::DecodePng(m.inside.isEmpty() ? bytes : m.inside, maxPixels, why);
    } else if (m.format == "jpeg") {
        image = PictureCodecs::DecodeJpeg(bytes, maxPixels, scaled, why);
    } else if (m.format == "tiff") {
        image = PictureCodecs::DecodeTiff(bytes, maxPixels, why);
        // Decoded at the size it was charged, or not at all.
        if (!image.isNull() && qint64(image.width()) * image.height() != m.pixels) {
            why = QStringLiteral("decoded at %1 x %2 pixels, not the size measured")
                      .arg(image.width())
                      .arg(image.height());
            image = QImage();
        }
    } else {
        // Scaled below, after the time is checked, not by the reader.
        TimedBytes device(bytes);
        const auto reader = NewReader(device, m.format);
        image = reader->read();
        if (image.isNull())
            why = reader->errorString();
    }
    // What a decoder stopped for time gives is no picture, and the scaling
    // after is timed with the decode.
    image = ScaledInTime(std::move(image), scaled);
    PictureCodecs::PictureTime* time = PictureCodecs::PictureTime::Current();
    if (time && time->RanOut()) {
        why = time->Why();
        return QImage();
    }
    return AtMostFourBytes(image);
}

// Qt's decoders are plugins loaded at their first use, which takes tens of
// milliseconds: loaded once, before any picture is timed.
void LoadDecoders()
{
    static const bool loaded = !QImageReader::supportedImageFormats().isEmpty();
    Q_UNUSED(loaded);
}

// What decoding the measured bytes walks, as PictureWork charges it.
qint64 Work(QByteArray const& bytes, Measure const& m, QSize scaled)
{
    return m.format == "jpeg" ? PictureWork(bytes, scaled)
        : m.format == "tiff"  ? bytes.size() + TiffPieceWork * m.pieces
                              : bytes.size();
}

// One picture timed from before it is measured to after it is scaled,
// against the allowance of what it declares.
QImage Decode(QByteArray const& bytes, qint64 maxPixels, QSize scaled, QString& why)
{
    LoadDecoders();
    PictureCodecs::PictureTime time(0, 0);
    if (time.Over()) {
        why = time.Why();
        return QImage();
    }
    Measure m;
    if (!MeasureBytes(bytes, 1, m, why)) {
        if (why.isEmpty())
            why = NoPicture();
        return QImage();
    }
    const qint64 decoded = DecodedPixels(m, scaled);
    if (decoded > maxPixels) {
        const QSize sides = m.format == "jpeg" && scaled.isValid()
            ? JpegDecodedSize(PictureCodecs::JpegCoding{m.size, false, false, m.orientation, 0}, scaled)
            : m.size;
        why = PictureCodecs::LargerThanAllowed(sides.width(), sides.height(), maxPixels);
        return QImage();
    }
    time.Declare(decoded, Work(bytes, m, scaled));
    return DecodeMeasured(bytes, m, maxPixels, scaled, why);
}

// Where the caller asks for no reason.
QString& Unasked()
{
    static thread_local QString why;
    why.clear();
    return why;
}

} // namespace

QImage ReadPicture(QString const& path, qint64 maxPixels, QSize scaled, QString* why)
{
    QString& reason = why ? *why : Unasked();
    reason.clear();
    QByteArray bytes;
    const Verdict verdict = Read(path, BytesFor(maxPixels), bytes);
    if (verdict != Fits) {
        reason = WhyUnread(verdict);
        return QImage();
    }
    return Decode(bytes, maxPixels, scaled, reason);
}

QString WhyUnread(Verdict verdict)
{
    return verdict == TooLarge ? QStringLiteral("a file larger than its pixels allow")
                               : QStringLiteral("missing, not a plain file, or unreadable");
}

QPixmap ReadPixmap(QString const& path, qint64 maxPixels)
{
    return QPixmap::fromImage(ReadPicture(path, maxPixels));
}

QImage DecodePicture(QByteArray const& bytes, qint64 maxPixels, QSize scaled, QString* why)
{
    QString& reason = why ? *why : Unasked();
    reason.clear();
    return Decode(bytes, maxPixels, scaled, reason);
}

qint64 PictureFileBytes(qint64 maxPixels)
{
    return BytesFor(maxPixels);
}

qint64 PicturePixels(QByteArray const& bytes, QSize scaled)
{
    Measure m;
    if (!MeasureBytes(bytes, 1, m, Unasked()))
        return 0;
    return m.format == "jpeg" && scaled.isValid() ? qint64(scaled.width()) * scaled.height() : m.pixels;
}

namespace {
// One Huffman scan of every component, decoded at an eighth of each side.
bool TakesScaledShare(PictureCodecs::JpegCoding const& coding, QSize scaled)
{
    const QSize size = coding.size;
    return coding.oneHuffmanScan && size.isValid() && scaled.isValid() && size.width() >= 8 && size.height() >= 8
        && JpegDecodedSize(coding, scaled) == QSize((size.width() + 7) / 8, (size.height() + 7) / 8);
}
} // namespace

bool TakesScaledShare(QByteArray const& head, QSize scaled)
{
    return TakesScaledShare(PictureCodecs::JpegCodingOf(head), scaled);
}

qint64 PictureWork(QByteArray const& bytes, QSize scaled)
{
    const PictureCodecs::JpegCoding coding = PictureCodecs::JpegCodingOf(bytes);
    const QSize size = coding.size;
    // One Huffman scan decoded at an eighth of each side walks its bytes at
    // a third of the time a progressive one's take a byte.
    const qint64 visits = std::min(PictureCodecs::MaxJpegVisits * coding.blocks, PictureCodecs::MaxArithmeticVisits);
    const qint64 walked = coding.arithmetic ? std::max(3 * qint64(bytes.size()), visits / ArithmeticVisitsPerByte)
        : TakesScaledShare(coding, scaled)  ? bytes.size() / ScaledJpegShare
                                            : bytes.size();
    // An empty block takes the decoder about what a byte of noise does, in
    // every Huffman-coded scan that walks it.
    if (size.isValid())
        return std::max({walked, qint64(size.width()) * size.height() / 64,
            coding.arithmetic ? 0 : PictureCodecs::JpegScanBlocks(bytes)});
    // A TIFF's strips or tiles cost a call each, however small.
    QString why;
    return Sniff(bytes) == "tiff" ? walked + TiffPieceWork * PictureCodecs::TiffShapeOf(bytes, why).pieces : walked;
}

struct Animation::Decoder {
    explicit Decoder(QByteArray const& bytes) : device(bytes) {}
    Measure measure;
    qint64 framePixels = 0;
    TimedBytes device;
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
    if (Read(path, BytesFor(limits.allPixels), read) != Fits || !MeasureBytes(read, limits.frames, m, Unasked())
        || m.pixels > limits.framePixels || m.frames > limits.frames || m.pixels * m.frames > limits.allPixels)
        return false;
    bytes = read;
    format = m.format;
    frames = m.frames;
    decoder = std::make_unique<Decoder>(bytes);
    decoder->measure = m;
    decoder->framePixels = limits.framePixels;
    decoder->reader = NewReader(decoder->device, format);
    return true;
}

QImage Animation::Next(QSize scaled)
{
    if (!decoder || decoder->next >= frames)
        return QImage();
    decoder->next++;
    // Each frame a picture of its own, allowed what one of the whole
    // file's bytes takes.
    LoadDecoders();
    PictureCodecs::PictureTime time(decoder->measure.pixels, Work(bytes, decoder->measure, scaled));
    if (format != "gif")
        return DecodeMeasured(bytes, decoder->measure, decoder->framePixels, scaled, Unasked());
    const QImage frame = ScaledInTime(decoder->reader->read(), scaled);
    if (time.RanOut()) {
        // Where it stopped, the frames after it do not decode either.
        decoder->next = frames;
        return QImage();
    }
    return AtMostFourBytes(frame);
}

QMovie* Animation::NewMovie(QObject* parent) const
{
    if (!decoder)
        return new QMovie(parent);
    auto* buffer = new QBuffer;
    QByteArray movieFormat = format;
    if (format == "gif") {
        buffer->setData(bytes);
    } else {
        // A still plays as the one picture decoded here, handed on in a
        // format whose decoder does nothing beyond its pixels.
        buffer->open(QIODevice::WriteOnly);
        LoadDecoders();
        const PictureCodecs::PictureTime time(decoder->measure.pixels, Work(bytes, decoder->measure, QSize()));
        DecodeMeasured(bytes, decoder->measure, decoder->framePixels, QSize(), Unasked()).save(buffer, "BMP");
        buffer->close();
        movieFormat = "bmp";
    }
    buffer->open(QIODevice::ReadOnly);
    auto* movie = new QMovie(buffer, movieFormat, parent);
    buffer->setParent(movie);
    return movie;
}

} // namespace UserFile
