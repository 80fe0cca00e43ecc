#include "PictureCodecs.h"
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
#include <tiffio.h>
#include <cstring>
#include <cstdarg>
#include <QHash>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <vector>
#include <ctime>
#include <optional>

namespace PictureCodecs {

namespace {


QString OutOfMemory()
{
    return QStringLiteral("not enough memory");
}

// The budget of the thread's DecodeTiming.
thread_local DecodeBudget* timing = nullptr;

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// The coarse wall clock, in ms: read in a few nanoseconds, where the
// thread's CPU time takes a call into the kernel (microseconds in a VM).
qint64 CoarseMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

QString LargerThanAllowed(qint64 width, qint64 height, qint64 maxPixels)
{
    const auto side = qint64(std::llround(std::sqrt(double(maxPixels))));
    const QString bound = side * side == maxPixels ? QStringLiteral("%1 x %1").arg(side)
        : maxPixels >= 1000000                     ? QStringLiteral("%1 megapixels").arg(double(maxPixels) / 1e6, 0, 'f', 1)
                                                   : QStringLiteral("%1 pixels").arg(maxPixels);
    return QStringLiteral("%1 x %2 pixels, more than the %3 allowed").arg(width).arg(height).arg(bound);
}

thread_local PictureTime* picture = nullptr;

// A build under the sanitizers runs this program's part of a decode (its
// loops, every allocation) several times slower: a slower machine.
#if defined(__SANITIZE_ADDRESS__)
constexpr double Slowdown = 4;
#else
constexpr double Slowdown = 1;
#endif

double PictureSeconds(qint64 pixels, qint64 work)
{
    return Slowdown
        * (PictureBaseSeconds + PictureSecondsPerPixel * double(std::max<qint64>(pixels, 0))
            + PictureSecondsPerByte * double(std::max<qint64>(work, 0)));
}

PictureTime::PictureTime(qint64 pixels, qint64 work)
    : previous(picture), outer(timing), outerStart(outer && outer->clock ? outer->clock() : 0),
      start(ThreadCpuSeconds()), allowed(PictureSeconds(pixels, work)), over(outer && outer->spent >= outer->seconds)
{
    if (outer && !outer->clock)
        outerStart = start;
    picture = this;
}

PictureTime::~PictureTime()
{
    picture = previous;
    if (outer)
        outer->spent += (outer->clock ? outer->clock() : ThreadCpuSeconds()) - outerStart;
}

PictureTime* PictureTime::Current()
{
    return picture;
}

void PictureTime::Declare(qint64 pixels, qint64 work)
{
    allowed += PictureSeconds(pixels, work) - PictureSeconds(0, 0);
}

bool PictureTime::Stop(bool own)
{
    over = true;
    ownRanOut = own;
    return true;
}

bool PictureTime::Over()
{
    if (over)
        return true;
    if (charged >= allowed)
        return Stop(true);
    if (outer && outer->clock && outer->spent + outer->clock() - outerStart >= outer->seconds)
        return Stop(false);
    // The coarse clock may stand still for 12 ms on a busy machine: the
    // CPU time is read every so many checks too.
    const qint64 now = CoarseMs();
    if (now < nextRead && ++unread < ChecksPerRead)
        return false;
    nextRead = now + 1;
    unread = 0;
    const double cpu = ThreadCpuSeconds();
    if (cpu - start + charged >= allowed)
        return Stop(true);
    if (outer && !outer->clock && outer->spent + cpu - outerStart >= outer->seconds)
        return Stop(false);
    return false;
}

bool PictureTime::Read(int calls)
{
    charged += RowReadSeconds * calls;
    return Over();
}

namespace {

// The picture a decode is timed as part of: the thread's, or one of its
// own, allowed the bytes it walks and the pixels its header declares.
class Timed {
public:
    explicit Timed(qint64 work)
    {
        if (!PictureTime::Current())
            own.emplace(0, work);
        time = PictureTime::Current();
    }
    void Declare(qint64 pixels)
    {
        if (own)
            own->Declare(pixels);
    }
    PictureTime* operator->() const { return time; }
    PictureTime& operator*() const { return *time; }

private:
    std::optional<PictureTime> own;
    PictureTime* time;
};

} // namespace

namespace {

quint32 Be32(QByteArray const& b, int at)
{
    return quint32(uchar(b[at])) << 24 | uchar(b[at + 1]) << 16 | uchar(b[at + 2]) << 8 | uchar(b[at + 3]);
}

// ------------------------------------------------------------------ PNG

struct Png {
    qint64 maxPixels;
    QImage image;
    QString why;
    bool interlaced = false;
    bool done = false;
    PictureTime* time = nullptr;
};

void PngError(png_structp png, png_const_charp message)
{
    auto* s = static_cast<Png*>(png_get_error_ptr(png));
    if (s->why.isEmpty())
        s->why = QString::fromLatin1(message);
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void PngInfo(png_structp png, png_infop info)
{
    auto* s = static_cast<Png*>(png_get_progressive_ptr(png));
    png_uint_32 width = 0, height = 0;
    int depth = 0, color = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &color, &interlace, nullptr, nullptr);
    if (qint64(width) * height > s->maxPixels)
        png_error(png, LargerThanAllowed(width, height, s->maxPixels).toLatin1().constData());
    const bool alpha = (color & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    // Whatever the file holds, rows come as 8-bit B, G, R, A in memory:
    // what QImage's 32-bit formats hold.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    png_set_bgr(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
#else
    png_set_swap_alpha(png);
    png_set_filler(png, 0xff, PNG_FILLER_BEFORE);
#endif
    s->interlaced = png_set_interlace_handling(png) > 1;
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != 4 * png_size_t(width))
        png_error(png, "unexpected row layout");
    s->image = QImage(int(width), int(height), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (s->image.isNull())
        png_error(png, OutOfMemory().toLatin1().constData());
    if (s->interlaced)
        s->image.fill(0);
}

void PngRow(png_structp png, png_bytep row, png_uint_32 number, int)
{
    auto* s = static_cast<Png*>(png_get_progressive_ptr(png));
    if (s->time->Read()) {
        s->why = s->time->Why();
        png_longjmp(png, 1);
    }
    if (!row || number >= png_uint_32(s->image.height()))
        return;
    png_progressive_combine_row(png, s->image.scanLine(int(number)), row);
    // The last row ends the decode: what the stream holds past it is
    // neither inflated nor read.
    if (!s->interlaced && number + 1 == png_uint_32(s->image.height())) {
        s->done = true;
        png_longjmp(png, 1);
    }
}

void PngEnd(png_structp png, png_infop)
{
    auto* s = static_cast<Png*>(png_get_progressive_ptr(png));
    s->done = true;
    png_longjmp(png, 1);
}

// Chunks that carry nothing the program draws: skipped unread, with the
// unknown ones (animation frames among them).
const png_byte IgnoredChunks[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0"
                                 "sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt\0";

// ----------------------------------------------------------------- JPEG

struct JpegErrors {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    QString why;
};

void JpegExit(j_common_ptr info)
{
    auto* e = reinterpret_cast<JpegErrors*>(info->err);
    if (e->why.isEmpty() && info->err->msg_code == JERR_NO_BACKING_STORE) {
        // Past max_memory_to_use: the library would spill to a file.
        e->why = QStringLiteral("more memory to decode than allowed");
    } else if (e->why.isEmpty()) {
        char message[JMSG_LENGTH_MAX];
        (*info->err->format_message)(info, message);
        e->why = QString::fromLatin1(message);
    }
    longjmp(e->jump, 1);
}

void JpegQuiet(j_common_ptr, int) {}

struct JpegProgress {
    jpeg_progress_mgr mgr;
    qint64 allowed; // coefficient visits, for all scans
    qint64 perBlock; // what the picture's blocks alone would allow
    qint64 visited = 0;
    int scan = 0;
    PictureTime* time = nullptr;
};

// Called before each row of every scan, and of the output: the time is
// checked, and each new scan is charged the coefficients it visits, as it
// starts.
void JpegMonitor(j_common_ptr common)
{
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    auto* p = reinterpret_cast<JpegProgress*>(common->progress);
    if (p->time && p->time->Read()) {
        auto* e = reinterpret_cast<JpegErrors*>(common->err);
        e->why = p->time->Why();
        longjmp(e->jump, 1);
    }
    if (info->input_scan_number == p->scan)
        return;
    p->scan = info->input_scan_number;
    qint64 blocks = 0;
    for (int i = 0; i < info->comps_in_scan; i++)
        blocks += qint64(info->cur_comp_info[i]->width_in_blocks) * info->cur_comp_info[i]->height_in_blocks;
    // A sequential scan decodes all 64, whatever its header says.
    const int band = info->progressive_mode ? info->Se - info->Ss + 1 : DCTSIZE2;
    p->visited += blocks * (info->arith_code ? std::max(band, 1) : HuffmanScanVisits);
    if (p->visited > p->allowed) {
        auto* e = reinterpret_cast<JpegErrors*>(common->err);
        e->why = p->visited > MaxArithmeticVisits && info->arith_code && p->visited <= p->perBlock
            ? QStringLiteral("arithmetic-coded, and too large to decode in time")
            : QStringLiteral("its scans take more work than its pixels");
        longjmp(e->jump, 1);
    }
}

// Decoded and destroyed in one frame, so that a long jump out of the
// library leaves nothing behind but what `s` holds.
struct Jpeg {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    JpegProgress progress{};
    bool created = false;
    bool exifSeen = false;
    int orientation = 1;
    ~Jpeg()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }
};

// The orientation tag of an EXIF block's first directory (a TIFF header
// and directory, within the segment): 1 where there is none.
int ExifOrientation(const uchar* b, size_t n)
{
    if (n < 8 || !(std::memcmp(b, "II*\0", 4) == 0 || std::memcmp(b, "MM\0*", 4) == 0))
        return 1;
    const bool le = b[0] == 'I';
    const auto u16 = [&](size_t at) { return le ? unsigned(b[at] | b[at + 1] << 8) : unsigned(b[at] << 8 | b[at + 1]); };
    const auto u32 = [&](size_t at) { return quint32(le ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2)); };
    const size_t ifd = u32(4);
    if (ifd < 8 || ifd + 2 > n)
        return 1;
    const size_t entries = u16(ifd);
    for (size_t i = 0; i < entries && ifd + 2 + 12 * (i + 1) <= n; i++) {
        const size_t at = ifd + 2 + 12 * i;
        if (u16(at) == 0x112 && u16(at + 2) == 3 && u32(at + 4) == 1) {
            const unsigned value = u16(at + 8);
            return value >= 1 && value <= 8 ? int(value) : 1;
        }
    }
    return 1;
}

// An APP1 segment: the first that holds EXIF is looked at where it lies in
// the bytes (one segment, 64 KB at most), and every one is skipped unkept.
boolean JpegApp1(j_decompress_ptr info)
{
    auto* j = static_cast<Jpeg*>(info->client_data);
    jpeg_source_mgr* src = info->src;
    if (src->bytes_in_buffer < 2)
        return FALSE; // the memory source has no more: the header is cut short
    const size_t length = size_t(src->next_input_byte[0] << 8 | src->next_input_byte[1]);
    src->next_input_byte += 2;
    src->bytes_in_buffer -= 2;
    if (length < 2)
        return TRUE;
    const size_t held = std::min(length - 2, src->bytes_in_buffer);
    if (!j->exifSeen && held >= 6 && std::memcmp(src->next_input_byte, "Exif\0\0", 6) == 0) {
        j->exifSeen = true;
        j->orientation = ExifOrientation(src->next_input_byte + 6, held - 6);
    }
    if (length > 2)
        (*src->skip_input_data)(info, long(length - 2));
    return TRUE;
}

// Sets up `j` for the bytes and reads the header: false when it is no JPEG.
bool JpegHeader(Jpeg& j, QByteArray const& bytes)
{
    j.info.err = jpeg_std_error(&j.errors.mgr);
    j.errors.mgr.error_exit = JpegExit;
    j.errors.mgr.emit_message = JpegQuiet;
    jpeg_create_decompress(&j.info);
    j.created = true;
    j.info.client_data = &j;
    // No marker is saved (the defaults): APPn and comments are skipped as
    // they are read, whatever their number and size.
    jpeg_set_marker_processor(&j.info, JPEG_APP0 + 1, JpegApp1);
    jpeg_mem_src(&j.info, reinterpret_cast<const unsigned char*>(bytes.constData()), (unsigned long)bytes.size());
    return jpeg_read_header(&j.info, TRUE) == JPEG_HEADER_OK;
}

// A JPEG decodes at 1/d of each side: d is 1 (whole), 2, 4 or 8.
int JpegScale(qint64 width, qint64 height, QSize scaled)
{
    if (!scaled.isValid() || scaled.isEmpty())
        return 1;
    for (int d = 8; d > 1; d /= 2)
        if ((width + d - 1) / d >= scaled.width() && (height + d - 1) / d >= scaled.height())
            return d;
    return 1;
}

} // namespace

QSize JpegDecodedSize(QSize size, QSize scaled)
{
    const int d = JpegScale(size.width(), size.height(), scaled);
    return QSize((size.width() + d - 1) / d, (size.height() + d - 1) / d);
}

QSize PngSize(QByteArray const& b)
{
    static const QByteArray magic("\x89PNG\r\n\x1a\n", 8);
    if (b.size() < 24 || !b.startsWith(magic) || b.mid(12, 4) != "IHDR")
        return QSize();
    // A side is at most 2^31 - 1.
    const quint32 width = Be32(b, 16), height = Be32(b, 20);
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu)
        return QSize();
    return QSize(int(width), int(height));
}

QImage DecodePng(QByteArray const& bytes, qint64 maxPixels, QString& why)
{
    Timed time(bytes.size());
    if (time->Over()) {
        why = time->Why();
        return QImage();
    }
    // Past libpng's own bound of a side it says no more than "Invalid IHDR
    // data": the sides are told here.
    const QSize size = PngSize(bytes);
    if (size.isValid() && (qint64(size.width()) * size.height() > maxPixels || size.width() > PNG_USER_WIDTH_MAX
            || size.height() > PNG_USER_HEIGHT_MAX)) {
        why = qint64(size.width()) * size.height() > maxPixels
            ? LargerThanAllowed(size.width(), size.height(), maxPixels)
            : QStringLiteral("%1 x %2 pixels, a side longer than the %3 this program reads")
                  .arg(size.width())
                  .arg(size.height())
                  .arg(PNG_USER_WIDTH_MAX);
        return QImage();
    }
    if (size.isValid())
        time.Declare(qint64(size.width()) * size.height());
    Png s{maxPixels, {}, {}};
    s.time = &*time;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        why = OutOfMemory();
        return QImage();
    }
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, IgnoredChunks, int(sizeof IgnoredChunks / 5));
        // Nothing kept of what is left, and no chunk larger than the
        // palette and transparency need is taken into memory.
        png_set_chunk_cache_max(png, 1);
        png_set_chunk_malloc_max(png, 64 << 10);
        png_set_progressive_read_fn(png, &s, PngInfo, PngRow, PngEnd);
        // A slice at a time, the time checked between: chunks of no rows
        // are walked too.
        const qint64 slice = 256 << 10;
        for (qint64 at = 0; at < bytes.size() && s.why.isEmpty(); at += slice) {
            if (time->Over())
                s.why = time->Why();
            else
                png_process_data(png, info, reinterpret_cast<png_bytep>(const_cast<char*>(bytes.constData())) + at,
                    png_size_t(std::min(slice, bytes.size() - at)));
        }
        if (s.why.isEmpty())
            s.why = QStringLiteral("cut short");
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!s.done) {
        why = s.why;
        return QImage();
    }
    return s.image;
}

JpegCoding JpegCodingOf(QByteArray const& bytes)
{
    if (!bytes.startsWith("\xff\xd8"))
        return {};
    Jpeg j;
    if (setjmp(j.errors.jump) != 0 || !JpegHeader(j, bytes))
        return {};
    // The header ends at the first scan: libjpeg keeps every coefficient
    // when the picture is progressive or that scan leaves out a component.
    const bool oneScan = !jpeg_has_multiple_scans(&j.info);
    qint64 blocks = 0;
    for (int i = 0; i < j.info.num_components; i++)
        blocks += qint64(j.info.comp_info[i].width_in_blocks) * j.info.comp_info[i].height_in_blocks;
    return {QSize(int(j.info.image_width), int(j.info.image_height)), bool(j.info.arith_code),
        oneScan && !j.info.arith_code, j.orientation, blocks};
}

bool SwapsSides(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

QImage Oriented(QImage image, int orientation)
{
    // 2 and 4 mirror, 3 turns half a turn; 6 and 8 turn a quarter, 5 and 7
    // turn it and mirror it.
    switch (orientation) {
    case 2: return std::move(image).mirrored(true, false);
    case 3: return std::move(image).mirrored(true, true);
    case 4: return std::move(image).mirrored(false, true);
    case 5: return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6: return image.transformed(QTransform().rotate(90));
    case 7: return image.transformed(QTransform().rotate(90)).mirrored(false, true);
    case 8: return image.transformed(QTransform().rotate(270));
    default: return image;
    }
}

QSize JpegSize(QByteArray const& bytes)
{
    return JpegCodingOf(bytes).size;
}

namespace {

// A picture stored turned (orientation 5 to 8) is decoded straight into
// the picture as seen, of four bytes a pixel: each stored row is a column.
// The same pixels as Oriented gives, with no copy of the whole.
struct Turned {
    Turned(QImage& seen, int orientation)
        : pixels(reinterpret_cast<QRgb*>(seen.bits())), stride(seen.bytesPerLine() / 4), storedWidth(seen.height()),
          storedHeight(seen.width()), fromRight(orientation == 6 || orientation == 7),
          fromBottom(orientation == 7 || orientation == 8)
    {
    }
    // Where stored pixel (x, y) is seen.
    QRgb& At(qint64 x, qint64 y) const
    {
        return pixels[(fromBottom ? storedWidth - 1 - x : x) * stride + (fromRight ? storedHeight - 1 - y : y)];
    }
    QRgb* pixels;
    qint64 stride, storedWidth, storedHeight;
    bool fromRight, fromBottom;
};

// Stored rows decoded a band at a time, each band put in a pass down the
// columns: 16 rows fill a cache line of each row seen.
constexpr int TurnedBand = 16;

// A picture written down its columns touches every page of it with its
// first stored row: the pages are cleared first, a band of rows at a time,
// the time checked between (the first touch of 16 MB takes 15 to 30 ms in
// a VM). False when the time runs out.
bool ClearedInBands(QImage& image, PictureTime& time)
{
    for (int y = 0; y < image.height(); y += 64) {
        if (time.Over())
            return false;
        const int rows = std::min(64, image.height() - y);
        std::memset(image.scanLine(y), 0, size_t(image.bytesPerLine()) * size_t(rows));
    }
    return true;
}

void PutTurned(Turned const& turned, QImage const& band, int y0, int rows)
{
    for (int x = 0; x < band.width(); x++)
        for (int r = 0; r < rows; r++)
            turned.At(x, y0 + r) = reinterpret_cast<const QRgb*>(band.constScanLine(r))[x];
}

} // namespace

qint64 JpegScanBlocks(QByteArray const& bytes)
{
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
    const qint64 n = bytes.size();
    if (n < 4 || b[0] != 0xff || b[1] != 0xd8)
        return 0;
    // The blocks of each component of the first frame, by its id.
    QHash<int, qint64> blocks;
    qint64 walked = 0;
    for (qint64 at = 2; at + 4 <= n;) {
        if (b[at] != 0xff) {
            // Coded data, where a 0xff is followed by 0 or a restart: on
            // to the next marker, as the decoder goes.
            const void* next = std::memchr(b + at, 0xff, size_t(n - at));
            if (!next)
                break;
            at = static_cast<const uchar*>(next) - b;
            continue;
        }
        const uchar marker = b[at + 1];
        if (marker == 0xff) {
            at++;
            continue;
        }
        if (marker == 0x00 || marker == 0x01 || marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7)) {
            at += 2;
            continue;
        }
        if (marker == 0xd9)
            break;
        const qint64 length = std::max(2, b[at + 2] << 8 | b[at + 3]);
        const uchar* segment = b + at + 4;
        const qint64 held = std::min(length - 2, n - at - 4);
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame && blocks.isEmpty() && held >= 6) {
            const qint64 height = segment[1] << 8 | segment[2], width = segment[3] << 8 | segment[4];
            const int count = std::min<int>(segment[5], int((held - 6) / 3));
            int hmax = 1, vmax = 1;
            for (int i = 0; i < count; i++) {
                hmax = std::max(hmax, segment[7 + 3 * i] >> 4);
                vmax = std::max(vmax, segment[7 + 3 * i] & 15);
            }
            for (int i = 0; i < count; i++) {
                const int h = segment[7 + 3 * i] >> 4, v = segment[7 + 3 * i] & 15;
                const qint64 across = ((width * h + hmax - 1) / hmax + 7) / 8;
                const qint64 down = ((height * v + vmax - 1) / vmax + 7) / 8;
                blocks.insert(segment[6 + 3 * i], across * down);
            }
        } else if (marker == 0xda && held >= 1) {
            for (int i = 0; i < segment[0] && 1 + 2 * i < held; i++)
                walked += blocks.value(segment[1 + 2 * i]);
        }
        at += 2 + length;
    }
    return walked;
}

QImage DecodeJpeg(QByteArray const& bytes, qint64 maxPixels, QSize scaled, QString& why)
{
    Timed time(bytes.size());
    if (time->Over()) {
        why = time->Why();
        return QImage();
    }
    Jpeg j;
    QImage image;
    if (setjmp(j.errors.jump) != 0) {
        why = j.errors.why;
        return QImage();
    }
    if (!JpegHeader(j, bytes)) {
        why = QStringLiteral("cut short");
        return QImage();
    }
    jpeg_decompress_struct& info = j.info;
    const qint64 width = info.image_width, height = info.image_height;
    // Decoded as stored: at the size wanted, turned where it is stored turned.
    const QSize stored = SwapsSides(j.orientation) ? scaled.transposed() : scaled;
    const QSize decoded = JpegDecodedSize(QSize(int(width), int(height)), stored);
    if (qint64(decoded.width()) * decoded.height() > maxPixels) {
        why = LargerThanAllowed(decoded.width(), decoded.height(), maxPixels);
        return QImage();
    }
    time.Declare(qint64(decoded.width()) * decoded.height());
    // The coefficients of a progressive picture are held whole, at any
    // scale: past this the library refuses (it has no backing store).
    info.mem->max_memory_to_use = long(std::min<qint64>(MaxJpegWorkBytes, 8 * width * height + (1 << 20)));
    qint64 blocks = 0;
    for (int i = 0; i < info.num_components; i++)
        blocks += qint64(info.comp_info[i].width_in_blocks) * info.comp_info[i].height_in_blocks;
    j.progress.perBlock = MaxJpegVisits * std::max<qint64>(blocks, 1);
    j.progress.allowed = info.arith_code ? std::min(j.progress.perBlock, MaxArithmeticVisits) : j.progress.perBlock;
    j.progress.mgr.progress_monitor = JpegMonitor;
    j.progress.time = &*time;
    info.progress = &j.progress.mgr;
    info.scale_num = 1;
    info.scale_denom = unsigned(JpegScale(width, height, stored));
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
#else
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_XRGB;
#endif
    // Checked before the decoder is set up: that of a progressive picture
    // allocates and clears its coefficients (up to MaxJpegWorkBytes).
    if (time->Over()) {
        why = time->Why();
        return QImage();
    }
    jpeg_start_decompress(&info);
    // A picture stored turned is turned as it is decoded: no copy of it.
    const bool turn = SwapsSides(j.orientation);
    const int columns = int(info.output_width), rows = int(info.output_height);
    QImage band = turn ? QImage(columns, TurnedBand, QImage::Format_RGB32) : QImage();
    image = turn ? QImage(rows, columns, QImage::Format_RGB32) : QImage(columns, rows, QImage::Format_RGB32);
    if (image.isNull() || (turn && band.isNull())) {
        why = OutOfMemory();
        return QImage();
    }
    if (turn && !ClearedInBands(image, *time)) {
        why = time->Why();
        return QImage();
    }
    const Turned turned(image, j.orientation);
    while (info.output_scanline < info.output_height) {
        const int y = int(info.output_scanline);
        JSAMPROW row = turn ? band.scanLine(y % TurnedBand) : image.scanLine(y);
        jpeg_read_scanlines(&info, &row, 1);
        if (cmyk) {
            // Four bytes become one pixel in place, left to right; the
            // values are inverted, as every common writer stores them.
            auto* out = reinterpret_cast<QRgb*>(row);
            for (unsigned x = 0; x < info.output_width; x++) {
                const uchar* in = row + 4 * x;
                const int k = in[3];
                out[x] = qRgb(k * in[0] / 255, k * in[1] / 255, k * in[2] / 255);
            }
        }
        if (turn && (y % TurnedBand == TurnedBand - 1 || y + 1 == rows))
            PutTurned(turned, band, y - y % TurnedBand, y % TurnedBand + 1);
    }
    // No read past the last row.
    if (!turn)
        image = Oriented(std::move(image), j.orientation);
    if (time->Over()) {
        why = time->Why();
        return QImage();
    }
    if (scaled.isValid() && image.size() != scaled)
        image = image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

// ----------------------------------------------------------------- TIFF

namespace {

struct TiffSource {
    QByteArray const& bytes;
    toff_t at = 0;
    QString why = {};
    // libtiff refused to allocate past `bound`.
    bool pastBound = false;
    qint64 bound = MaxTiffPieceBytes;
};

tmsize_t TiffRead(thandle_t h, void* to, tmsize_t n)
{
    auto* s = static_cast<TiffSource*>(h);
    const toff_t size = toff_t(s->bytes.size());
    const tmsize_t got = s->at >= size ? 0 : tmsize_t(std::min<toff_t>(toff_t(n), size - s->at));
    if (got > 0)
        std::memcpy(to, s->bytes.constData() + s->at, size_t(got));
    s->at += toff_t(got);
    return got;
}

tmsize_t TiffWrite(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t TiffSeek(thandle_t h, toff_t to, int whence)
{
    auto* s = static_cast<TiffSource*>(h);
    const toff_t base = whence == SEEK_CUR ? s->at : whence == SEEK_END ? toff_t(s->bytes.size()) : 0;
    s->at = base + to;
    return s->at;
}

int TiffClose(thandle_t)
{
    return 0;
}

toff_t TiffSize(thandle_t h)
{
    return toff_t(static_cast<TiffSource*>(h)->bytes.size());
}

// The bytes are the file: strips are decoded where they are, never copied.
int TiffMap(thandle_t h, void** base, toff_t* size)
{
    auto* s = static_cast<TiffSource*>(h);
    *base = const_cast<char*>(s->bytes.constData());
    *size = toff_t(s->bytes.size());
    return 1;
}

void TiffUnmap(thandle_t, void*, toff_t) {}

// The last error is kept: the one that stopped the read.
int TiffError(TIFF*, void* user, const char*, const char* format, va_list args)
{
    char message[256];
    std::vsnprintf(message, sizeof message, format, args);
    // Without the name the file was opened under.
    const char* name = "picture: ";
    const bool named = std::strncmp(message, name, std::strlen(name)) == 0;
    auto* s = static_cast<TiffSource*>(user);
    s->why = QString::fromLatin1(message + (named ? std::strlen(name) : 0));
    if (std::strstr(format, "byte limit defined in open options"))
        s->pastBound = true;
    return 1;
}

int TiffQuiet(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

QString Damaged(QString const& detail)
{
    return QStringLiteral("the file is damaged (%1)").arg(detail);
}

// What stopped libtiff: a part past what the program allocates is no damage.
QString TiffFailure(TiffSource const& s)
{
    if (s.pastBound)
        return QStringLiteral("past this program's bound: a part of the file needs more than %1 to read")
            .arg(s.bound >= 1 << 20 ? QStringLiteral("%1 MB").arg(s.bound >> 20) : QStringLiteral("%1 KB").arg(s.bound >> 10));
    return Damaged(s.why);
}

// The bytes libtiff holds of a value of a TIFF type; an unknown type counts
// the most, and so does a directory's offset (IFD), held at 8 bytes.
qint64 TiffTypeBytes(unsigned type)
{
    switch (type) {
    case TIFF_BYTE: case TIFF_ASCII: case TIFF_SBYTE: case TIFF_UNDEFINED:
        return 1;
    case TIFF_SHORT: case TIFF_SSHORT:
        return 2;
    case TIFF_LONG: case TIFF_SLONG: case TIFF_FLOAT:
        return 4;
    default:
        return 8;
    }
}

// libtiff reads every entry of the directory, known or not, and keeps a
// copy of each one's values: each at most MaxTiffPieceBytes (larger ones it
// leaves out), with no bound on their sum. Looked at before: no more
// entries than a picture's directory has, and their values, held beyond
// the entries, no more together than the file holds (values of a written
// file do not overlap). The values themselves are libtiff's to read.
QString TiffDirectoryRefusal(QByteArray const& b)
{
    const bool le = b.startsWith("II");
    const qint64 n = b.size();
    const auto u16 = [&](qint64 at) -> quint32 {
        if (at + 2 > n)
            return 0;
        const quint32 first = uchar(b[int(at)]), second = uchar(b[int(at + 1)]);
        return le ? first | second << 8 : first << 8 | second;
    };
    const auto u32 = [&](qint64 at) { return le ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2); };
    const qint64 ifd = u32(4);
    // libtiff reads a directory inside the header as well: no file written
    // has one there.
    if (ifd > 0 && ifd < 8)
        return Damaged(QStringLiteral("its first directory at byte %1, inside its header").arg(ifd));
    // Where there is no directory, libtiff says what is wrong.
    if (ifd < 8 || ifd + 2 > n)
        return {};
    const qint64 entries = u16(ifd);
    if (entries > MaxTiffEntries)
        return QStringLiteral("a TIFF directory of %1 entries, more than a picture has").arg(entries);
    qint64 declared = 0;
    for (qint64 at = ifd + 2; at < ifd + 2 + 12 * entries && at + 12 <= n; at += 12) {
        const qint64 size = qint64(u32(at + 4)) * TiffTypeBytes(u16(at + 2));
        if (size > 4 && size <= MaxTiffPieceBytes)
            declared += size;
    }
    if (declared > n)
        return QStringLiteral("a TIFF directory whose values take %1 bytes, more than its file holds").arg(declared);
    return {};
}

// Opened and closed in one frame.
struct Tiff {
    explicit Tiff(QByteArray const& bytes) : source{bytes} {}
    TiffSource source;
    TIFF* tif = nullptr;
    TIFFOpenOptions* options = nullptr;
    void* buffer = nullptr;
    ~Tiff()
    {
        _TIFFfree(buffer);
        if (tif)
            TIFFClose(tif);
        if (options)
            TIFFOpenOptionsFree(options);
    }
};

// The first directory as libtiff read it: every value the measure, the
// refusals and the decode go by.
struct TiffDirectory {
    uint32_t width = 0, height = 0;
    uint16_t samples = 1, bits = 1, format = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK, compression = COMPRESSION_NONE, inks = INKSET_CMYK;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    bool tiled = false;
    uint32_t tileWidth = 0, tileHeight = 0, rowsPerStrip = 0;
    qint64 pieceBytes = 0; // a tile, or a strip of rowsPerStrip rows, decoded
    // YCbCr: blocks of subH x subV pixels, each its luma samples then its
    // two chroma ones; a row as libtiff reads it is 1/subV of a row of blocks.
    uint16_t subH = 2, subV = 2;
    qint64 rowBytes = 0;
    qint64 pieces = 0; // strips or tiles, every plane's
    // Separate planes are read one after the other.
    int Passes() const { return planar != PLANARCONFIG_CONTIG && samples > 1 ? samples : 1; }
    qint64 Pixels() const { return qint64(width) * height; }
    // A strip larger than this is read a row at a time: within the
    // picture's bytes a fourth, and never more than a tile.
    qint64 WholeStripBytes() const { return std::min(MaxTiffPieceBytes, std::max<qint64>(64 << 10, Pixels())); }
    // A YCbCr strip past MaxTiffPieceBytes is read a row of blocks at a
    // time, where libtiff's rows make whole rows of blocks.
    bool YCbCrByRows() const { return photometric == PHOTOMETRIC_YCBCR && !tiled && pieceBytes > MaxTiffPieceBytes; }
    qint64 BlockRowBytes() const { return (qint64(width) + subH - 1) / subH * (subH * subV + 2); }
    bool YCbCrRowsWhole() const
    {
        const auto allowed = [](int n) { return n == 1 || n == 2 || n == 4; };
        return allowed(subH) && allowed(subV) && height % subV == 0 && rowBytes * subV == BlockRowBytes()
            && (rowsPerStrip >= height || rowsPerStrip % subV == 0);
    }
};

QString Counted(qint64 n, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

int Colours(int photometric)
{
    return photometric == PHOTOMETRIC_RGB ? 3 : photometric == PHOTOMETRIC_SEPARATED ? 4 : 1;
}

QString CompressionRefusal(int compression)
{
    const struct {
        int code;
        const char* name;
    } names[] = {{COMPRESSION_CCITTRLE, "CCITT"}, {COMPRESSION_CCITTFAX3, "CCITT fax"},
        {COMPRESSION_CCITTFAX4, "CCITT fax"}, {COMPRESSION_OJPEG, "old JPEG"}, {COMPRESSION_JPEG, "JPEG"},
        {COMPRESSION_SGILOG, "LogLuv"}, {COMPRESSION_SGILOG24, "LogLuv"}, {COMPRESSION_JP2000, "JPEG 2000"},
        {COMPRESSION_LZMA, "LZMA"}, {COMPRESSION_ZSTD, "Zstandard"}, {COMPRESSION_WEBP, "WebP"}};
    QString name = QString::number(compression);
    for (auto const& n : names)
        if (n.code == compression)
            name = QString::fromLatin1(n.name);
    return QStringLiteral("a TIFF compression this program does not read: %1").arg(name);
}

// Why the directory is not read here, or nothing.
QString TiffRefusal(TiffDirectory const& d)
{
    if (!d.width || !d.height || d.width > 0x7fffffffu || d.height > 0x7fffffffu)
        return Damaged(QStringLiteral("a picture of %1 x %2 pixels").arg(d.width).arg(d.height));
    // Only compressions whose output stops at each strip's size, so that
    // the work follows the pixels and the file's bytes.
    if (d.compression != COMPRESSION_NONE && d.compression != COMPRESSION_LZW
        && d.compression != COMPRESSION_ADOBE_DEFLATE && d.compression != COMPRESSION_DEFLATE
        && d.compression != COMPRESSION_PACKBITS)
        return CompressionRefusal(d.compression);
    if (d.format == SAMPLEFORMAT_IEEEFP || d.format == SAMPLEFORMAT_COMPLEXIEEEFP)
        return QStringLiteral("a TIFF of floating-point samples, which this program does not read");
    if (d.format == SAMPLEFORMAT_INT || d.format == SAMPLEFORMAT_COMPLEXINT)
        return QStringLiteral("a TIFF of signed samples, which this program does not read");
    if (d.format != SAMPLEFORMAT_UINT && d.format != SAMPLEFORMAT_VOID)
        return Damaged(QStringLiteral("sample format %1").arg(d.format));
    const struct {
        int photometric;
        const char* name;
    } kinds[] = {{PHOTOMETRIC_CIELAB, "CIE L*a*b*"}, {PHOTOMETRIC_ICCLAB, "ICC L*a*b*"},
        {PHOTOMETRIC_ITULAB, "ITU L*a*b*"}, {PHOTOMETRIC_LOGL, "LogL"}, {PHOTOMETRIC_LOGLUV, "LogLuv"},
        {PHOTOMETRIC_CFA, "camera sensor (CFA)"}, {PHOTOMETRIC_MASK, "transparency mask"}};
    for (auto const& k : kinds)
        if (k.photometric == d.photometric)
            return QStringLiteral("a TIFF of %1 colours, which this program does not read").arg(QLatin1String(k.name));
    // YCbCr goes through libtiff's own conversion, which takes a whole
    // strip or tile at a time, of three samples of 8 bits side by side.
    if (d.photometric == PHOTOMETRIC_YCBCR) {
        if (d.samples != 3 || d.bits != 8 || d.Passes() > 1)
            return QStringLiteral("a TIFF of YCbCr colours in %1 of %2%3, which this program does not read")
                .arg(Counted(d.samples, "sample", "samples"), Counted(d.bits, "bit", "bits"),
                    d.Passes() > 1 ? QStringLiteral(" in planes") : QString());
        // Video tools write the whole picture as one strip: read whole up
        // to the bound of any piece, whatever the picture's size, and past
        // it a row of blocks at a time.
        if (d.YCbCrByRows() && !d.YCbCrRowsWhole())
            return QStringLiteral("a YCbCr TIFF of %1 x %2 pixels stored in parts too large for this program; "
                                  "saved as RGB it opens")
                .arg(d.width)
                .arg(d.height);
    }
    const bool readKind = d.photometric == PHOTOMETRIC_RGB || d.photometric == PHOTOMETRIC_MINISBLACK
        || d.photometric == PHOTOMETRIC_MINISWHITE || d.photometric == PHOTOMETRIC_PALETTE
        || d.photometric == PHOTOMETRIC_SEPARATED || d.photometric == PHOTOMETRIC_YCBCR;
    if (!readKind)
        return Damaged(QStringLiteral("colour kind %1").arg(d.photometric));
    if (d.photometric == PHOTOMETRIC_SEPARATED && d.inks != INKSET_CMYK)
        return QStringLiteral("a TIFF of inks other than CMYK, which this program does not read");
    if (d.samples < Colours(d.photometric) || d.samples > 4
        || (d.bits != 1 && d.bits != 2 && d.bits != 4 && d.bits != 8 && d.bits != 16)
        || (d.photometric == PHOTOMETRIC_PALETTE && d.bits > 8))
        return QStringLiteral("a TIFF of %1 of %2, which this program does not read")
            .arg(Counted(d.samples, "sample", "samples"), Counted(d.bits, "bit", "bits"));
    if (d.tiled) {
        // Each tile is held whole while it decodes: no larger than allowed,
        // nor than the picture.
        if (!d.tileWidth || !d.tileHeight || d.pieceBytes <= 0 || d.pieceBytes > MaxTiffPieceBytes
            || d.tileWidth > ((d.width + 15) & ~15u) || d.tileHeight > ((d.height + 15) & ~15u))
            return QStringLiteral("a TIFF of tiles of %1 x %2 pixels, larger than allowed")
                .arg(d.tileWidth)
                .arg(d.tileHeight);
        return {};
    }
    if (!d.rowsPerStrip || d.pieceBytes <= 0)
        return Damaged(QStringLiteral("strips of %1 rows").arg(d.rowsPerStrip));
    // A strip too large to be read whole is read a row at a time, at the
    // cost of a call each (RowReadSeconds, what a picture is allowed for
    // 10 pixels): well within its allowance for rows of 32 pixels or more.
    const qint64 calls = qint64(d.height) * d.Passes();
    if (d.pieceBytes > d.WholeStripBytes() && calls > std::max<qint64>(1 << 16, d.Pixels() / 32))
        return QStringLiteral("a TIFF of strips of %1 rows %2 wide, a shape no picture has")
            .arg(std::min(d.rowsPerStrip, d.height))
            .arg(Counted(d.width, "pixel", "pixels"));
    return {};
}

// libtiff reads each strip or tile where its lists say, as many bytes as
// they say (or as it made up where they are wrong): no more together than
// the file holds, as the strips of a written file do not overlap. Strips
// that all point at one run of bytes would each walk it again.
QString TiffStripsRefusal(TIFF* tif, TiffDirectory const& d, qint64 fileBytes)
{
    qint64 sum = 0;
    for (qint64 i = 0; i < d.pieces && sum <= fileBytes; i++)
        sum += qint64(std::min<uint64_t>(TIFFGetStrileByteCount(tif, uint32_t(i)), uint64_t(fileBytes) + 1));
    if (sum > fileBytes)
        return QStringLiteral("a TIFF whose %1 take more than the %2 bytes its file holds")
            .arg(QLatin1String(d.tiled ? "tiles" : "strips"))
            .arg(fileBytes);
    return {};
}

// Opens the bytes and reads the first directory: a reason when refused.
// A first reading (`probe`) lets libtiff allocate no more at once than what
// the tags and lists of strips of a written file of its size take: a list
// of strips is held at 8 bytes an entry, stored at 2 or 4, so four times
// the file and a little. libtiff pads a short list of strips to the count
// the picture's size needs (a file of 135 bytes: two lists of 4 MB) before
// the size can be refused: past this the reading fails.
QString TiffOpen(Tiff& t, TiffDirectory& d, bool probe = false)
{
    const QString refusal = TiffDirectoryRefusal(t.source.bytes);
    if (!refusal.isEmpty())
        return refusal;
    t.options = TIFFOpenOptionsAlloc();
    if (!t.options)
        return OutOfMemory();
    TIFFOpenOptionsSetErrorHandlerExtR(t.options, TiffError, &t.source);
    TIFFOpenOptionsSetWarningHandlerExtR(t.options, TiffQuiet, nullptr);
    // No tag of the directory (a colour profile, a list of strips) takes
    // more than this; past it the tag is left out.
    t.source.bound = probe ? std::min<qint64>(MaxTiffPieceBytes, 4 * qint64(t.source.bytes.size()) + (16 << 10))
                           : MaxTiffPieceBytes;
    TIFFOpenOptionsSetMaxSingleMemAlloc(t.options, t.source.bound);
    // Mapped: the strips are decoded where they are. Only the first
    // directory is read.
    t.tif = TIFFClientOpenExt("picture", "rM", &t.source, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize,
        TiffMap, TiffUnmap, t.options);
    if (!t.tif)
        return t.source.why.isEmpty() && !t.source.pastBound ? QStringLiteral("not a TIFF this program reads")
                                                             : TiffFailure(t.source);
    TIFF* tif = t.tif;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &d.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &d.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &d.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &d.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &d.format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &d.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &d.compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &d.inks);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &d.orientation);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &d.photometric))
        d.photometric = d.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    d.tiled = TIFFIsTiled(tif);
    if (d.tiled) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &d.tileWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &d.tileHeight);
        d.pieceBytes = qint64(TIFFTileSize64(tif));
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &d.rowsPerStrip);
        d.pieceBytes = d.rowsPerStrip ? qint64(TIFFVStripSize64(tif, std::min(d.rowsPerStrip, d.height))) : 0;
    }
    if (d.photometric == PHOTOMETRIC_YCBCR) {
        TIFFGetFieldDefaulted(tif, TIFFTAG_YCBCRSUBSAMPLING, &d.subH, &d.subV);
        d.rowBytes = qint64(TIFFScanlineSize64(tif));
    }
    d.pieces = d.tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    QString why = TiffRefusal(d);
    if (why.isEmpty())
        why = TiffStripsRefusal(tif, d, t.source.bytes.size());
    // libtiff's texts of what it left out of a picture it reads are no reason.
    if (why.isEmpty()) {
        t.source.why.clear();
        t.source.pastBound = false;
    }
    return why;
}

// How the samples of a row become pixels.
struct TiffLayout {
    int width = 0;
    int samples = 1;
    int bits = 8;
    int photometric = PHOTOMETRIC_MINISBLACK;
    int alpha = -1; // the sample that is alpha, or none
    bool premultiply = false; // alpha not yet applied to the colours
    const uint16_t* map[3] = {}; // a palette's
    int mapShift = 8;
};

// The sample at index i of a row, at 8 bits.
inline int Sample(const uchar* row, qint64 i, int bits)
{
    switch (bits) {
    case 16:
        return reinterpret_cast<const uint16_t*>(row)[i] >> 8;
    case 8:
        return row[i];
    default: {
        const qint64 bit = i * bits;
        const int v = row[bit >> 3] >> (8 - bits - int(bit & 7)) & ((1 << bits) - 1);
        return v * 255 / ((1 << bits) - 1);
    }
    }
}

// A palette's index, at its own bits.
inline int Index(const uchar* row, qint64 i, int bits)
{
    if (bits == 8)
        return row[i];
    const qint64 bit = i * bits;
    return row[bit >> 3] >> (8 - bits - int(bit & 7)) & ((1 << bits) - 1);
}

void TiffRow(TiffLayout const& l, const uchar* in, QRgb* out, int count)
{
    for (int x = 0; x < count; x++) {
        const qint64 at = qint64(x) * l.samples;
        const int a = l.alpha >= 0 ? Sample(in, at + l.alpha, l.bits) : 255;
        int r, g, b;
        switch (l.photometric) {
        case PHOTOMETRIC_RGB:
            r = Sample(in, at, l.bits);
            g = Sample(in, at + 1, l.bits);
            b = Sample(in, at + 2, l.bits);
            break;
        case PHOTOMETRIC_SEPARATED: {
            const int k = 255 - Sample(in, at + 3, l.bits);
            r = (255 - Sample(in, at, l.bits)) * k / 255;
            g = (255 - Sample(in, at + 1, l.bits)) * k / 255;
            b = (255 - Sample(in, at + 2, l.bits)) * k / 255;
            break;
        }
        case PHOTOMETRIC_PALETTE: {
            const int i = Index(in, at, l.bits);
            r = l.map[0][i] >> l.mapShift;
            g = l.map[1][i] >> l.mapShift;
            b = l.map[2][i] >> l.mapShift;
            break;
        }
        case PHOTOMETRIC_MINISWHITE:
            r = g = b = 255 - Sample(in, at, l.bits);
            break;
        default:
            r = g = b = Sample(in, at, l.bits);
        }
        out[x] = l.premultiply ? qPremultiply(qRgba(r, g, b, a)) : qRgba(r, g, b, a);
    }
}

// A YCbCr strip read a row of blocks at a time and made pixels by
// libtiff's conversion, with the directory's coefficients and range, the
// time checked between rows: false where it fails or runs out.
bool TiffYCbCrRows(Tiff& t, TiffDirectory const& d, QImage& image, PictureTime& time)
{
    float* luma = nullptr;
    float* range = nullptr;
    TIFFGetFieldDefaulted(t.tif, TIFFTAG_YCBCRCOEFFICIENTS, &luma);
    TIFFGetFieldDefaulted(t.tif, TIFFTAG_REFERENCEBLACKWHITE, &range);
    // The conversion's tables follow it, as libtiff lays them out.
    const size_t head = (sizeof(TIFFYCbCrToRGB) + sizeof(long) - 1) / sizeof(long) * sizeof(long);
    std::vector<long> tables(
        (head + 4 * 256 * sizeof(TIFFRGBValue) + 2 * 256 * sizeof(int) + 3 * 256 * sizeof(int32_t)) / sizeof(long) + 1);
    auto* ycbcr = reinterpret_cast<TIFFYCbCrToRGB*>(tables.data());
    // The values libtiff's own conversion refuses.
    const auto inRange = [](float f) { return f > float(-0x7fffffff + 128) && f < float(0x7fffffff); };
    if (!luma || std::isnan(luma[0]) || std::isnan(luma[1]) || luma[1] == 0 || std::isnan(luma[2])) {
        t.source.why = QStringLiteral("Invalid values for YCbCrCoefficients tag");
        return false;
    }
    if (!range || !std::all_of(range, range + 6, inRange)) {
        t.source.why = QStringLiteral("Invalid values for ReferenceBlackWhite tag");
        return false;
    }
    if (TIFFYCbCrToRGBInit(ycbcr, luma, range) < 0)
        return false;
    const int h = d.subH, v = d.subV, block = h * v + 2;
    t.buffer = _TIFFmalloc(d.BlockRowBytes());
    if (!t.buffer)
        return false;
    auto* blocks = static_cast<uchar*>(t.buffer);
    for (uint32_t y = 0; y < d.height; y += v) {
        if (time.Read(v))
            return false;
        for (int k = 0; k < v; k++)
            if (TIFFReadScanline(t.tif, blocks + k * d.rowBytes, y + k, 0) < 0)
                return false;
        for (uint32_t x = 0; x < d.width; x += h) {
            const uchar* p = blocks + qint64(x / h) * block;
            for (int j = 0; j < v; j++) {
                auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(y) + j));
                for (int i = 0; i < h && x + i < d.width; i++) {
                    uint32_t r, g, b;
                    TIFFYCbCrtoRGB(ycbcr, p[j * h + i], p[h * v], p[h * v + 1], &r, &g, &b);
                    out[x + i] = qRgb(int(r), int(g), int(b));
                }
            }
        }
    }
    return true;
}

// libtiff's conversion a band of strips or tiles at a time, straight into
// the raster, the time checked between: false where it fails or runs out.
bool TiffRgbaBands(TIFFRGBAImage& rgba, uint32_t* raster, TiffDirectory const& d, PictureTime& time)
{
    const uint32_t piece = std::max<uint32_t>(1, std::min(d.tiled ? d.tileHeight : d.rowsPerStrip, d.height));
    const uint32_t band = piece * std::max<uint32_t>(1, (1u << 16) / std::max<qint64>(1, qint64(piece) * d.width));
    for (uint32_t y = 0; y < d.height; y += band) {
        if (time.Read(int(band / piece)))
            return false;
        rgba.row_offset = int(y);
        if (!TIFFRGBAImageGet(&rgba, raster + size_t(y) * d.width, d.width, std::min(band, d.height - y)))
            return false;
    }
    return true;
}

} // namespace

TiffShape TiffShapeOf(QByteArray const& bytes, QString& why)
{
    Tiff t(bytes);
    TiffDirectory d;
    why = TiffOpen(t, d, true);
    if (!why.isEmpty())
        return {};
    return {QSize(int(d.width), int(d.height)), d.orientation, d.pieces};
}

QImage DecodeTiff(QByteArray const& bytes, qint64 maxPixels, QString& why, int* orientation)
{
    Timed time(bytes.size());
    if (time->Over()) {
        why = time->Why();
        return QImage();
    }
    // Read first within the file's bytes, then for the decode.
    if (!TiffShapeOf(bytes, why).size.isValid())
        return QImage();
    Tiff t(bytes);
    TiffDirectory d;
    why = TiffOpen(t, d);
    if (!why.isEmpty())
        return QImage();
    if (orientation)
        *orientation = d.orientation;
    const auto failed = [&](QString const& reason) {
        why = time->RanOut()                                   ? time->Why()
            : t.source.why.isEmpty() && !t.source.pastBound ? reason
                                                            : TiffFailure(t.source);
        return QImage();
    };
    const uint32_t width = d.width, height = d.height;
    if (d.Pixels() > maxPixels) {
        why = LargerThanAllowed(width, height, maxPixels);
        return QImage();
    }
    time.Declare(d.Pixels());
    if (d.YCbCrByRows()) {
        QImage image(int(width), int(height), QImage::Format_RGB32);
        if (image.isNull())
            return failed(OutOfMemory());
        if (!TiffYCbCrRows(t, d, image, *time) || time->Over())
            return failed(QStringLiteral("cut short"));
        return Oriented(std::move(image), d.orientation);
    }
    if (d.photometric == PHOTOMETRIC_YCBCR) {
        // libtiff's own conversion straight into the picture, its rows as
        // stored, then each packed pixel made one of the picture's in place.
        char message[1024] = {};
        TIFFRGBAImage rgba{};
        if (!TIFFRGBAImageBegin(&rgba, t.tif, 0, message))
            return failed(Damaged(QString::fromLatin1(message)));
        rgba.req_orientation = rgba.orientation;
        QImage image(int(width), int(height), QImage::Format_RGB32);
        auto* raster = reinterpret_cast<uint32_t*>(image.bits());
        const bool got = raster && TiffRgbaBands(rgba, raster, d, *time);
        TIFFRGBAImageEnd(&rgba);
        if (!got)
            return failed(raster ? QStringLiteral("cut short") : OutOfMemory());
        for (qint64 i = 0; i < d.Pixels(); i++)
            raster[i] = qRgb(TIFFGetR(raster[i]), TIFFGetG(raster[i]), TIFFGetB(raster[i]));
        if (time->Over())
            return failed(OutOfTime());
        return Oriented(std::move(image), d.orientation);
    }
    TiffLayout l;
    l.width = int(width);
    l.samples = d.samples;
    l.bits = d.bits;
    l.photometric = d.photometric;
    const int colours = Colours(d.photometric);
    uint16_t extras = 0;
    uint16_t* extra = nullptr;
    // Pictures with alpha come premultiplied: scaled, they are not copied
    // into that format first.
    if (TIFFGetField(t.tif, TIFFTAG_EXTRASAMPLES, &extras, &extra) && extras > 0 && d.samples > colours
        && (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA)) {
        l.alpha = colours;
        l.premultiply = extra[0] == EXTRASAMPLE_UNASSALPHA;
    }
    const bool palette = d.photometric == PHOTOMETRIC_PALETTE;
    if (palette) {
        uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        if (!TIFFGetField(t.tif, TIFFTAG_COLORMAP, &r, &g, &b))
            return failed(QStringLiteral("a TIFF palette missing"));
        l.map[0] = r;
        l.map[1] = g;
        l.map[2] = b;
        // Some writers store the palette at 8 bits.
        bool eight = true;
        for (int i = 0; i < 1 << d.bits && eight; i++)
            eight = r[i] < 256 && g[i] < 256 && b[i] < 256;
        l.mapShift = eight ? 0 : 8;
    }
    // Turned as it is decoded, a row at a time: no copy of the whole.
    const bool turn = SwapsSides(d.orientation);
    const QImage::Format format = l.alpha < 0 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    QImage image = turn ? QImage(int(height), int(width), format) : QImage(int(width), int(height), format);
    QImage scratch = turn ? QImage(int(width), 1, format) : QImage();
    if (image.isNull() || (turn && scratch.isNull()))
        return failed(OutOfMemory());
    if (turn && !ClearedInBands(image, *time))
        return failed(time->Why());
    const Turned turned(image, d.orientation);
    // Separate planes are decoded one after the other, each sample into
    // its byte of the pixel (a palette's index as it is, the others at 8
    // bits); the pixels are made of them last.
    const int passes = d.Passes();
    const bool planes = passes > 1;
    const auto put = [&](const uchar* in, uint32_t x, uint32_t y, int count, int plane) {
        auto* out = turn ? reinterpret_cast<QRgb*>(scratch.bits()) : reinterpret_cast<QRgb*>(image.scanLine(int(y))) + x;
        if (!planes) {
            TiffRow(l, in, out, count);
            for (int i = 0; turn && i < count; i++)
                turned.At(x + i, y) = out[i];
            return;
        }
        const bool index = palette && plane == 0;
        for (int i = 0; i < count; i++) {
            auto* bytes = reinterpret_cast<uchar*>(turn ? &turned.At(x + i, y) : out + i);
            bytes[plane] = uchar(index ? Index(in, i, d.bits) : Sample(in, i, d.bits));
        }
    };
    if (d.tiled) {
        const uint32_t tw = d.tileWidth, th = d.tileHeight;
        t.buffer = _TIFFmalloc(d.pieceBytes);
        if (!t.buffer)
            return failed(OutOfMemory());
        const tmsize_t tileRow = TIFFTileRowSize(t.tif);
        for (int plane = 0; plane < passes; plane++)
            for (uint32_t y = 0; y < height; y += th)
                for (uint32_t x = 0; x < width; x += tw) {
                    if (time->Read())
                        return failed(time->Why());
                    if (TIFFReadTile(t.tif, t.buffer, x, y, 0, uint16_t(plane)) < 0)
                        return failed(QStringLiteral("cut short"));
                    for (uint32_t r = 0; r < th && y + r < height; r++) {
                        if (time->Over())
                            return failed(time->Why());
                        put(static_cast<const uchar*>(t.buffer) + r * tileRow, x, y + r, int(std::min(tw, width - x)),
                            plane);
                    }
                }
    } else {
        const tmsize_t rowBytes = TIFFScanlineSize(t.tif);
        const bool whole = d.pieceBytes <= d.WholeStripBytes();
        t.buffer = rowBytes > 0 ? _TIFFmalloc(whole ? d.pieceBytes : rowBytes) : nullptr;
        if (!t.buffer)
            return failed(rowBytes > 0 ? OutOfMemory() : QStringLiteral("cut short"));
        const auto* in = static_cast<const uchar*>(t.buffer);
        const uint32_t rows = whole ? std::min(d.rowsPerStrip, height) : 1;
        for (int plane = 0; plane < passes; plane++)
            for (uint32_t y = 0; y < height; y += rows) {
                if (time->Read())
                    return failed(time->Why());
                // A strip a call where it fits, else a row.
                const uint32_t here = std::min(rows, height - y);
                const bool read = whole
                    ? TIFFReadEncodedStrip(t.tif, TIFFComputeStrip(t.tif, y, uint16_t(plane)), t.buffer, -1)
                        >= tmsize_t(here) * rowBytes
                    : TIFFReadScanline(t.tif, t.buffer, y, uint16_t(plane)) >= 0;
                if (!read)
                    return failed(QStringLiteral("cut short"));
                // Checked a row at a time too: a strip put down the columns
                // of a picture stored turned takes milliseconds.
                for (uint32_t r = 0; r < here; r++) {
                    if (time->Over())
                        return failed(time->Why());
                    put(in + r * rowBytes, 0, y + r, l.width, plane);
                }
            }
    }
    if (planes) {
        // In place: each pixel's four bytes are read before it is written.
        TiffLayout gathered = l;
        gathered.bits = 8;
        gathered.samples = 4;
        for (int y = 0; y < image.height(); y++) {
            if (time->Over())
                return failed(time->Why());
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            TiffRow(gathered, reinterpret_cast<const uchar*>(row), row, image.width());
        }
    }
    return turn ? image : Oriented(std::move(image), d.orientation);
}

QString OutOfTime()
{
    return QStringLiteral("decoding took longer than this program allows");
}

QString OutOfPictureTime()
{
    return QStringLiteral("decoding took longer than this program allows for a picture of its size");
}

DecodeBudget::DecodeBudget(double seconds, std::function<double()> clock) : seconds(seconds), clock(std::move(clock)) {}

DecodeTiming::DecodeTiming(DecodeBudget* budget) : outer(timing)
{
    timing = budget;
}

DecodeTiming::~DecodeTiming()
{
    timing = outer;
}

} // namespace PictureCodecs
