#include "PictureCodecs.h"
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

namespace PictureCodecs {

namespace {

QString TooLarge(qint64 width, qint64 height)
{
    return QStringLiteral("%1 x %2 pixels, more than allowed").arg(width).arg(height);
}

QString OutOfMemory()
{
    return QStringLiteral("not enough memory");
}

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
        png_error(png, TooLarge(width, height).toLatin1().constData());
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
};

// Called before each row of every scan: each new scan is charged the
// coefficients it visits, as it starts.
void JpegMonitor(j_common_ptr common)
{
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    auto* p = reinterpret_cast<JpegProgress*>(common->progress);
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
    ~Jpeg()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }
};

// Sets up `j` for the bytes and reads the header: false when it is no JPEG.
bool JpegHeader(Jpeg& j, QByteArray const& bytes)
{
    j.info.err = jpeg_std_error(&j.errors.mgr);
    j.errors.mgr.error_exit = JpegExit;
    j.errors.mgr.emit_message = JpegQuiet;
    jpeg_create_decompress(&j.info);
    j.created = true;
    // No marker is saved (the defaults): APPn and comments are skipped as
    // they are read, whatever their number and size.
    jpeg_mem_src(&j.info, reinterpret_cast<const unsigned char*>(bytes.constData()), (unsigned long)bytes.size());
    return jpeg_read_header(&j.info, TRUE) == JPEG_HEADER_OK;
}

} // namespace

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
    Png s{maxPixels, {}, {}};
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
        png_process_data(png, info, reinterpret_cast<png_bytep>(const_cast<char*>(bytes.constData())),
            png_size_t(bytes.size()));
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

QSize JpegSize(QByteArray const& bytes)
{
    if (!bytes.startsWith("\xff\xd8"))
        return QSize();
    Jpeg j;
    if (setjmp(j.errors.jump) != 0 || !JpegHeader(j, bytes))
        return QSize();
    return QSize(int(j.info.image_width), int(j.info.image_height));
}

bool JpegArithmetic(QByteArray const& bytes)
{
    if (!bytes.startsWith("\xff\xd8"))
        return false;
    Jpeg j;
    if (setjmp(j.errors.jump) != 0 || !JpegHeader(j, bytes))
        return false;
    return j.info.arith_code;
}

QImage DecodeJpeg(QByteArray const& bytes, qint64 maxPixels, QSize scaled, QString& why)
{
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
    if (width * height > maxPixels) {
        why = TooLarge(width, height);
        return QImage();
    }
    // The coefficients of a progressive picture are held whole, at any
    // scale: past this the library refuses (it has no backing store).
    info.mem->max_memory_to_use = long(std::min<qint64>(MaxJpegWorkBytes, 16 * width * height + (4 << 20)));
    qint64 blocks = 0;
    for (int i = 0; i < info.num_components; i++)
        blocks += qint64(info.comp_info[i].width_in_blocks) * info.comp_info[i].height_in_blocks;
    j.progress.perBlock = MaxJpegVisits * std::max<qint64>(blocks, 1);
    j.progress.allowed = info.arith_code ? std::min(j.progress.perBlock, MaxArithmeticVisits) : j.progress.perBlock;
    j.progress.mgr.progress_monitor = JpegMonitor;
    info.progress = &j.progress.mgr;
    if (scaled.isValid() && scaled.width() > 0 && scaled.height() > 0) {
        info.scale_num = 1;
        for (unsigned d = 8; d > 1; d /= 2)
            if ((width + d - 1) / d >= scaled.width() && (height + d - 1) / d >= scaled.height()) {
                info.scale_denom = d;
                break;
            }
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
#else
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_XRGB;
#endif
    jpeg_start_decompress(&info);
    image = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB32);
    if (image.isNull()) {
        why = OutOfMemory();
        return QImage();
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.scanLine(int(info.output_scanline));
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
    }
    // No read past the last row.
    if (scaled.isValid() && image.size() != scaled)
        image = image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace PictureCodecs
