#include "EncodedPictures.h"
#include <zlib.h>
#include <cstdio>
#include "LibJpegWriter.h"

QByteArray LibJpeg(int side, LibJpegKind kind, int repeats)
{
    const bool cmyk = kind != LibJpegKind::ArithmeticProgressive;
    QByteArray bytes = LibJpegWrite(
        side, side, cmyk ? 4 : 3, cmyk ? JCS_CMYK : JCS_RGB,
        [kind](jpeg_compress_struct& info) {
            info.arith_code = kind != LibJpegKind::ProgressiveCmyk;
            jpeg_simple_progression(&info);
        },
        // Grey with a gradient, so that the refinements have bits to refine.
        [](JDIMENSION y, std::vector<JSAMPLE>& row) {
            for (size_t x = 0; x < row.size(); x++)
                row[x] = JSAMPLE((int(x) + int(y)) & 0xff);
        });
    // The last scan's header again, with no data: the decoder decodes each
    // over the whole picture all the same.
    const int last = bytes.lastIndexOf("\xff\xda"), end = bytes.size() - 2;
    const int header = 2 + (uchar(bytes[last + 2]) << 8 | uchar(bytes[last + 3]));
    return bytes.left(end) + bytes.mid(last, header).repeated(repeats) + bytes.mid(end);
}

QByteArray ArithmeticRefinements(int side, int channels, int refinements)
{
    // The DC scan, then each channel's last coefficient at half its value.
    jpeg_scan_info scans[5] = {{channels, {0, 1, 2, 3}, 0, 0, 0, 0}};
    for (int c = 0; c < channels; c++)
        scans[1 + c] = {1, {c}, 63, 63, 0, 1};
    int ids[4] = {};
    QByteArray bytes = LibJpegWrite(
        side, side, channels, channels == 4 ? JCS_CMYK : JCS_GRAYSCALE,
        [&](jpeg_compress_struct& info) {
            jpeg_set_quality(&info, 100, TRUE);
            info.arith_code = TRUE;
            info.scan_info = scans;
            info.num_scans = 1 + channels;
            for (int c = 0; c < channels; c++)
                ids[c] = info.comp_info[c].component_id;
        },
        // A checkerboard of pixels: in each block, the highest frequency only.
        [channels](JDIMENSION y, std::vector<JSAMPLE>& row) {
            for (size_t x = 0; x < row.size(); x++)
                row[x] = JSAMPLE((int(x) / channels + int(y)) % 2 ? 129 : 127);
        });
    // Each refinement names its channel and all 63 coefficients (1 to 63),
    // and refines the bit below the one sent, again and again.
    QByteArray empties;
    for (int i = 0; i < refinements; i++)
        empties += QByteArray("\xff\xda\x00\x08\x01", 5) + char(ids[i % channels]) + QByteArray("\x00\x01\x3f\x21", 4);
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
