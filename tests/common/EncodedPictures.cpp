#include "EncodedPictures.h"
#include <zlib.h>
#include <cstdio>
#include <jpeglib.h>

namespace {
// libjpeg's encoder, set to its defaults for a side x side picture.
struct Encoder {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    unsigned char* out = nullptr;
    unsigned long size = 0;
    Encoder(int side, int channels, J_COLOR_SPACE space)
    {
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        jpeg_mem_dest(&info, &out, &size);
        info.image_width = JDIMENSION(side);
        info.image_height = JDIMENSION(side);
        info.input_components = channels;
        info.in_color_space = space;
        jpeg_set_defaults(&info);
    }
    ~Encoder()
    {
        jpeg_destroy_compress(&info);
        free(out);
    }
    // The picture whose byte x of row y is sample(x, y), encoded.
    template <class Sample>
    QByteArray Write(Sample sample)
    {
        jpeg_start_compress(&info, TRUE);
        QByteArray row(int(info.image_width) * info.input_components, '\0');
        while (info.next_scanline < info.image_height) {
            for (int x = 0; x < row.size(); x++)
                row[x] = char(sample(x, int(info.next_scanline)));
            JSAMPROW rows[] = {reinterpret_cast<JSAMPROW>(row.data())};
            jpeg_write_scanlines(&info, rows, 1);
        }
        jpeg_finish_compress(&info);
        return QByteArray(reinterpret_cast<const char*>(out), int(size));
    }
};
} // namespace

QByteArray LibJpeg(int side, LibJpegKind kind, int repeats)
{
    const bool cmyk = kind != LibJpegKind::ArithmeticProgressive;
    Encoder encoder(side, cmyk ? 4 : 3, cmyk ? JCS_CMYK : JCS_RGB);
    encoder.info.arith_code = kind != LibJpegKind::ProgressiveCmyk;
    jpeg_simple_progression(&encoder.info);
    // Grey with a gradient, so that the refinements have bits to refine.
    const QByteArray bytes = encoder.Write([](int x, int y) { return (x + y) & 0xff; });
    // The last scan's header again, with no data: the decoder decodes each
    // over the whole picture all the same.
    const int last = bytes.lastIndexOf("\xff\xda"), end = bytes.size() - 2;
    const int header = 2 + (uchar(bytes[last + 2]) << 8 | uchar(bytes[last + 3]));
    return bytes.left(end) + bytes.mid(last, header).repeated(repeats) + bytes.mid(end);
}

QByteArray ArithmeticRefinements(int side, int channels, int refinements)
{
    Encoder encoder(side, channels, channels == 4 ? JCS_CMYK : JCS_GRAYSCALE);
    jpeg_compress_struct& info = encoder.info;
    jpeg_set_quality(&info, 100, TRUE);
    info.arith_code = TRUE;
    // The DC scan, then each channel's last coefficient at half its value.
    jpeg_scan_info scans[5] = {{channels, {0, 1, 2, 3}, 0, 0, 0, 0}};
    for (int c = 0; c < channels; c++)
        scans[1 + c] = {1, {c}, 63, 63, 0, 1};
    info.scan_info = scans;
    info.num_scans = 1 + channels;
    // A checkerboard of pixels: in each block, the highest frequency only.
    QByteArray bytes = encoder.Write([channels](int x, int y) { return (x / channels + y) % 2 ? 129 : 127; });
    // Each refinement names its channel and all 63 coefficients (1 to 63),
    // and refines the bit below the one sent, again and again.
    QByteArray empties;
    for (int i = 0; i < refinements; i++)
        empties += QByteArray("\xff\xda\x00\x08\x01", 5) + char(info.comp_info[i % channels].component_id)
            + QByteArray("\x00\x01\x3f\x21", 4);
    return bytes.insert(bytes.size() - 2, empties);
}

QByteArray ZlibWithZeros(QByteArray const& head, qint64 zeros)
{
    z_stream z{};
    deflateInit(&z, 9);
    QByteArray out;
    const auto put = [&](QByteArray const& in, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
        z.avail_in = uInt(in.size());
        char buffer[65536];
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, int(sizeof buffer - z.avail_out));
        } while (z.avail_out == 0);
    };
    put(head, Z_FULL_FLUSH);
    // After a full flush the window is empty: each megabyte of zeros packs
    // to the same bytes, so the stream is made by repeating them.
    const QByteArray megabyte(1 << 20, '\0');
    const qint64 whole = zeros >> 20;
    int before = out.size();
    if (whole > 0) {
        put(megabyte, Z_FULL_FLUSH);
        const QByteArray one = out.mid(before);
        for (qint64 i = 1; i < whole; i++)
            out += one;
    }
    put(QByteArray(int(zeros - (whole << 20)), '\0'), Z_FINISH);
    deflateEnd(&z);
    // The check value of everything, so that the stream is whole.
    uLong sum = adler32(1, reinterpret_cast<const Bytef*>(head.constData()), uInt(head.size()));
    const uLong meg = adler32(1, reinterpret_cast<const Bytef*>(megabyte.constData()), uInt(megabyte.size()));
    for (qint64 i = 0; i < whole; i++)
        sum = adler32_combine(sum, meg, megabyte.size());
    const QByteArray rest(int(zeros - (whole << 20)), '\0');
    sum = adler32_combine(sum, adler32(1, reinterpret_cast<const Bytef*>(rest.constData()), uInt(rest.size())), rest.size());
    for (int k = 0; k < 4; k++)
        out[out.size() - 4 + k] = char(sum >> (24 - 8 * k) & 0xff);
    return out;
}
