#include "EncodedPictures.h"
#include <zlib.h>
#include <cstdio>
#include "LibJpegWriter.h"

QByteArray LibJpeg(int side, LibJpegKind kind, int repeats)
{
    const bool cmyk = kind == LibJpegKind::ProgressiveCmyk;
    const int components = cmyk ? 4 : 3;
    QByteArray bytes = LibJpegWrite(
        side, side, components, cmyk ? JCS_CMYK : JCS_RGB,
        [kind](jpeg_compress_struct& info) {
            if (kind == LibJpegKind::ArithmeticProgressive)
                info.arith_code = TRUE;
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
