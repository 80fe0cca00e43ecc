/*
 * Makes JPEG, TIFF and zlib data in memory, for the most part with the real encoders. The JPEG
 * makers hand LibJpegWrite two callbacks, one that adjusts the compressor and one that fills the
 * samples of row y. The TIFF makers hand WrittenTiff a callback that adds its own tags and writes
 * the pixels into a temporary file, which is then read back. Some results are spliced afterwards:
 * scan headers before the end marker, an Exif segment after the start marker, repeated blocks
 * inside a zlib stream. Pixel values are computed from the arguments and the position, so equal
 * calls give equal pictures.
 */
#include "EncodedPictures.h"
#include <zlib.h>
#include <cstdio>
#include "LibJpegWriter.h"
#include <QFile>
#include <QTemporaryDir>
#include <tiffio.h>
#include <algorithm>
#include <vector>
#include <functional>

// Colour space and entropy coding are chosen separately: ArithmeticProgressive is RGB with
// arithmetic coding, ProgressiveCmyk is CMYK with Huffman coding, and any further kind would be
// CMYK with arithmetic coding.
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
            // x counts samples, not pixels, so the channels of one pixel differ by one step each.
            for (size_t x = 0; x < row.size(); x++)
                row[x] = JSAMPLE((int(x) + int(y)) & 0xff);
        });
    // The last scan's header again, with no data: the decoder decodes each
    // over the whole picture all the same.
    const int last = bytes.lastIndexOf("\xff\xda"), end = bytes.size() - 2;
    // The two bytes behind the marker hold the header's length, high byte first. It counts itself
    // but not the marker, hence the 2: a length of 8 makes 10 bytes. The search finds a real
    // marker, as coded data puts a zero after each 0xff.
    const int header = 2 + (uchar(bytes[last + 2]) << 8 | uchar(bytes[last + 3]));
    // The copies go between the last scan's data and the two bytes of the end marker. With no
    // repeats the picture comes back unchanged.
    return bytes.left(end) + bytes.mid(last, header).repeated(repeats) + bytes.mid(end);
}

QByteArray GradientJpeg(int width, int height)
{
    return LibJpegWrite(
        width, height, 3, JCS_RGB, [](jpeg_compress_struct&) {},
        [](JDIMENSION y, std::vector<JSAMPLE>& row) {
            // x / 3 is the pixel's column, so its three channels are equal and the picture is
            // grey. The value rises by one per column and row and starts again at 0 after 255.
            for (size_t x = 0; x < row.size(); x++)
                row[x] = JSAMPLE((int(x) / 3 + int(y)) & 0xff);
        });
}

QByteArray GrainyPhotoJpeg(int width, int height, bool progressive, bool full)
{
    return LibJpegWrite(
        width, height, 3, JCS_RGB,
        [progressive, full](jpeg_compress_struct& info) {
            jpeg_set_quality(&info, 90, TRUE);
            // Gives the first component the same sampling as the two colour components, so that
            // colour is kept at full resolution. By default libjpeg halves it both ways.
            if (full)
                info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
            if (progressive)
                jpeg_simple_progression(&info);
        },
        [](JDIMENSION y, std::vector<JSAMPLE>& row) {
            // Each row starts the generator from its own number, so a row's grain does not depend
            // on the rows before it.
            quint32 grain = y * 2654435761u;
            for (size_t x = 0; x < row.size(); x++) {
                grain = grain * 1103515245u + 12345u;
                // The halved gradient reaches 127 and the top six bits of the grain 63, so the sum
                // stays within 190 and cannot overflow a sample. The grain moves on with each
                // sample, which makes the channels differ.
                row[x] = JSAMPLE(((int(x) / 3 + int(y)) & 0xff) / 2 + (grain >> 26));
            }
        });
}

// channels is meant to be 1 or 4: any value but 4 is written as greyscale, and the scan table has
// room for one DC scan and four more.
QByteArray ArithmeticRefinements(int side, int channels, int refinements)
{
    // The DC scan, then each channel's last coefficient at half its value.
    jpeg_scan_info scans[5] = {{channels, {0, 1, 2, 3}, 0, 0, 0, 0}};
    // Sends coefficient 63 of one channel without its lowest bit.
    for (int c = 0; c < channels; c++)
        scans[1 + c] = {1, {c}, 63, 63, 0, 1};
    int ids[4] = {};
    QByteArray bytes = LibJpegWrite(
        side, side, channels, channels == 4 ? JCS_CMYK : JCS_GRAYSCALE,
        [&](jpeg_compress_struct& info) {
            // At quality 100 the quantiser steps are 1, so the faint pattern below is not rounded
            // away.
            jpeg_set_quality(&info, 100, TRUE);
            info.arith_code = TRUE;
            // The compressor keeps the pointer and does not copy the table, so scans has to live
            // until the writer returns.
            info.scan_info = scans;
            info.num_scans = 1 + channels;
            // Scan headers name a channel by the id in the frame header, not by its index, so the
            // ids are picked up for the headers added below.
            for (int c = 0; c < channels; c++)
                ids[c] = info.comp_info[c].component_id;
        },
        // A checkerboard of pixels: in each block, the highest frequency only.
        [channels](JDIMENSION y, std::vector<JSAMPLE>& row) {
            // x / channels is the pixel's column, so all channels of a pixel are equal. 127 and
            // 129 lie one step either side of the middle, 128.
            for (size_t x = 0; x < row.size(); x++)
                row[x] = JSAMPLE((int(x) / channels + int(y)) % 2 ? 129 : 127);
        });
    // Each refinement names its channel and all 63 coefficients (1 to 63),
    // and refines the bit below the one sent, again and again.
    QByteArray empties;
    // Each header is 10 bytes with no coded data behind it, and the channels take turns: with
    // four, number 5 names ids[1]. Its length of 8 covers the length itself, the count, the id and
    // table, and three bytes for the range.
    for (int i = 0; i < refinements; i++)
        empties += QByteArray("\xff\xda\x00\x08\x01", 5) + char(ids[i % channels]) + QByteArray("\x00\x01\x3f\x21", 4);
    // Goes in before the two-byte end marker, so a decoder meets the added scans as part of the
    // picture.
    return bytes.insert(bytes.size() - 2, empties);
}

// Gives one zlib stream that unpacks to head followed by the zeros. At most one whole megabyte and
// the remainder are really compressed, so a huge output costs little to make.
QByteArray ZlibWithZeros(QByteArray const& head, qint64 zeros)
{
    z_stream z{};
    deflateInit(&z, 9);
    QByteArray out;
    const auto put = [&](QByteArray const& in, int flush) {
        // zlib may declare the input pointer without const, but it does not write through it.
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
        z.avail_in = uInt(in.size());
        char buffer[65536];
        // A full output buffer can mean that more is waiting, so deflate is called again until it
        // leaves some room.
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, int(sizeof buffer - z.avail_out));
        } while (z.avail_out == 0);
    };
    // Also ends on a whole byte, without which the following blocks could not be copied as bytes.
    put(head, Z_FULL_FLUSH);
    // After a full flush the window is empty: each megabyte of zeros packs
    // to the same bytes, so the stream is made by repeating them.
    const QByteArray megabyte(1 << 20, '\0');
    // For 2621440 zeros this is 2, and the remaining 524288 go into the last call.
    const qint64 whole = zeros >> 20;
    int before = out.size();
    if (whole > 0) {
        put(megabyte, Z_FULL_FLUSH);
        const QByteArray one = out.mid(before);
        // Starts at 1 because the compressor has already written the first megabyte.
        for (qint64 i = 1; i < whole; i++)
            out += one;
    }
    // Writes the final block and a four-byte check value. That value covers what the compressor
    // saw, with one megabyte at most, and is replaced below.
    put(QByteArray(int(zeros - (whole << 20)), '\0'), Z_FINISH);
    deflateEnd(&z);
    // The check value of everything, so that the stream is whole.
    uLong sum = adler32(1, reinterpret_cast<const Bytef*>(head.constData()), uInt(head.size()));
    const uLong meg = adler32(1, reinterpret_cast<const Bytef*>(megabyte.constData()), uInt(megabyte.size()));
    // Joins two check values by the length of the second part, so the zeros need not be read again
    // for each megabyte.
    for (qint64 i = 0; i < whole; i++)
        sum = adler32_combine(sum, meg, megabyte.size());
    const QByteArray rest(int(zeros - (whole << 20)), '\0');
    sum = adler32_combine(sum, adler32(1, reinterpret_cast<const Bytef*>(rest.constData()), uInt(rest.size())), rest.size());
    // The check value is stored high byte first: k = 0 takes the top 8 bits.
    for (int k = 0; k < 4; k++)
        out[out.size() - 4 + k] = char(sum >> (24 - 8 * k) & 0xff);
    return out;
}

namespace {
// What libtiff's writer leaves of a width x height file, given to `write`
// set up so far: empty when it fails.
QByteArray WrittenTiff(int width, int height, int photometric, int samples, int bits, int compression, bool planes,
    std::function<bool(TIFF*)> const& write)
{
    // The folder goes away with this object, so the file is read before the function returns.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("t.tif"));
    TIFF* tif = TIFFOpen(path.constData(), "w");
    if (!tif)
        return {};
    // These tags are set before the callback runs, since the sizes of rows and tiles follow from
    // them.
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(bits));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(photometric));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(compression));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(planes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG));
    const bool written = write(tif);
    // Closing writes what is still buffered and the directory, so it has to come before the file
    // is read. It also happens when the callback failed.
    TIFFClose(tif);
    QFile file(dir.filePath("t.tif"));
    return written && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Paints the whole picture in one value. A positive tile selects tiles, and rowsPerStrip is then
// not used.
QByteArray LibTiff(int width, int height, int photometric, int samples, int bits, int compression, int rowsPerStrip,
    int tile, bool planes)
{
    return WrittenTiff(width, height, photometric, samples, bits, compression, planes, [&](TIFF* tif) {
        const int colours = photometric == PHOTOMETRIC_RGB ? 3 : photometric == PHOTOMETRIC_SEPARATED ? 4 : 1;
        // RGB with 4 samples has one more than its 3 colours, and the fourth is declared as alpha
        // that is not multiplied into them.
        if (samples > colours) {
            uint16_t alpha = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), &alpha);
        }
        // With separate planes a row holds one channel: 100 pixels of 4 samples at 16 bits take
        // 200 bytes, against 800 when the samples lie together.
        const size_t rowBytes = size_t(width) * size_t(planes ? 1 : samples) * size_t(bits) / 8;
        const int passes = planes ? samples : 1;
        // 16 and 8 bits get a middle value, and 0x8080 reads the same in either byte order.
        // Smaller depths get all bits set.
        const auto fill = [bits](std::vector<uchar>& b) {
            if (bits == 16)
                for (size_t i = 0; i + 1 < b.size(); i += 2)
                    *reinterpret_cast<uint16_t*>(&b[i]) = 0x8080;
            else
                std::fill(b.begin(), b.end(), uchar(bits == 8 ? 0x80 : 0xff));
        };
        bool written = true;
        if (tile > 0) {
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, uint32_t(tile));
            TIFFSetField(tif, TIFFTAG_TILELENGTH, uint32_t(tile));
            // The size is asked for after the tile tags are set, as it depends on them. Tiles at
            // the right and lower edge are written whole too.
            std::vector<uchar> buffer(size_t(TIFFTileSize(tif)));
            fill(buffer);
            for (int s = 0; s < passes; s++)
                for (int y = 0; y < height; y += tile)
                    for (int x = 0; x < width; x += tile)
                        written &= TIFFWriteTile(tif, buffer.data(), uint32_t(x), uint32_t(y), 0, uint16_t(s)) >= 0;
        } else {
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(rowsPerStrip));
            std::vector<uchar> row(rowBytes);
            fill(row);
            // With separate planes, all rows of one channel are written before the next channel
            // starts.
            for (int s = 0; s < passes; s++)
                for (int y = 0; y < height && written; y++)
                    written = TIFFWriteScanline(tif, row.data(), uint32_t(y), uint16_t(s)) >= 0;
        }
        return written;
    });
}

// Expects a JPEG beginning with its two-byte start marker. An empty thumbnail leaves out the
// second directory.
QByteArray WithExif(QByteArray const& jpeg, int orientation, QByteArray const& thumbnail)
{
    // Low byte first, as the "II" at the start of the header announces.
    const auto u16 = [](unsigned v) { return QByteArray(1, char(v & 0xff)) + char(v >> 8 & 0xff); };
    const auto u32 = [&](quint32 v) { return u16(v & 0xffff) + u16(v >> 16); };
    // An entry takes 12 bytes. A value of type 3 has two bytes and sits at the front of the
    // four-byte field, padded behind.
    const auto entry = [&](unsigned tag, unsigned type, quint32 value) {
        return u16(tag) + u16(type) + u32(1) + (type == 3 ? u16(value) + u16(0) : u32(value));
    };
    // The first directory at 8, holding the orientation; the second, the
    // thumbnail's, at 26, the thumbnail after it at 56.
    QByteArray tiff = QByteArray("II*\0", 4) + u32(8) + u16(1) + entry(0x112, 3, quint32(orientation));
    // Link to the next directory, 0 for none. 8 + 2 + 12 + 4 makes 26. Offsets count from the
    // "II", not from the "Exif" before it.
    tiff += u32(thumbnail.isEmpty() ? 0 : 26);
    // 26 + 2 + 2 * 12 + 4 makes 56, where the thumbnail starts. The two entries give its offset
    // and its size.
    if (!thumbnail.isEmpty())
        tiff += u16(2) + entry(0x201, 4, 56) + entry(0x202, 4, quint32(thumbnail.size())) + u32(0) + thumbnail;
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    // Counts its own two bytes but not the marker. It must fit in 16 bits, which leaves at most
    // 65471 bytes for the thumbnail.
    const int length = body.size() + 2;
    const QByteArray segment = QByteArray("\xff\xe1", 2) + char(length >> 8) + char(length & 0xff) + body;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray ScanPerComponentJpeg(int width, int height)
{
    // One scan per component, each with all coefficients 0 to 63, so the colours follow one
    // another instead of being interleaved. Static, so the callback can use the table without
    // capturing it and the pointer stays valid.
    static const jpeg_scan_info scans[3] = {{1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};
    return LibJpegWrite(
        width, height, 3, JCS_RGB,
        [](jpeg_compress_struct& info) {
            info.scan_info = scans;
            info.num_scans = 3;
        },
        [](JDIMENSION y, std::vector<JSAMPLE>& row) {
            for (size_t x = 0; x < row.size(); x++)
                row[x] = JSAMPLE((int(x) / 3 + int(y)) & 0xff);
        });
}

QByteArray QuadrantsJpeg(int width, int height)
{
    return LibJpegWrite(
        width, height, 3, JCS_RGB, [](jpeg_compress_struct& info) { jpeg_set_quality(&info, 95, TRUE); },
        [width, height](JDIMENSION y, std::vector<JSAMPLE>& row) {
            static const JSAMPLE colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
            for (int x = 0; x < width; x++) {
                // The lower half adds 2 and the right half 1: red and green on top, blue and white
                // below. With an odd size the middle column or row falls to the right or lower
                // side: 5 columns split into 2 and 3.
                const JSAMPLE* c = colours[(int(y) >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
                std::copy(c, c + 3, row.begin() + 3 * x);
            }
        });
}

// Draws upright bars of about equal width, one for each entry of bars, which must not be empty.
// The blocks are packed here by hand and handed to libtiff as one strip.
QByteArray YCbCrTiff(int width, int height, int h, int v, int compression, QVector<QRgb> const& bars)
{
    // Blocks may reach past the right edge, where the last column's colour is repeated. With width
    // 10 and three bars, x = 3 gives 9 / 10 = 0 and x = 4 gives 12 / 10 = 1.
    const auto colour = [&](int x) { return bars[std::min(x, width - 1) * bars.size() / width]; };
    const auto luma = [](QRgb c) { return 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c); };
    // Rounds to the nearest whole and limits the result. Pure red needs this: its Cr of 255.5
    // rounds to 256 and is cut to 255.
    const auto byte = [](double d) { return uchar(std::clamp(int(d + 0.5), 0, 255)); };
    // Blocks of h x v luma samples, then the block's Cb and Cr.
    std::vector<uchar> strip;
    // Partial blocks at the edges are stored whole: a width of 5 with h = 2 makes 3 blocks per
    // line.
    for (int y = 0; y < height; y += v)
        for (int x = 0; x < width; x += h) {
            double cb = 0, cr = 0;
            for (int j = 0; j < v; j++)
                for (int i = 0; i < h; i++) {
                    const QRgb c = colour(x + i);
                    const double l = luma(c);
                    strip.push_back(byte(l));
                    // The sums include the offset of 128 for each pixel, so dividing by h * v
                    // gives the block's mean. A block across two bars gets a mixture of their
                    // colours.
                    cb += 128 + (qBlue(c) - l) / 1.772;
                    cr += 128 + (qRed(c) - l) / 1.402;
                }
            strip.push_back(byte(cb / (h * v)));
            strip.push_back(byte(cr / (h * v)));
        }
    return WrittenTiff(width, height, PHOTOMETRIC_YCBCR, 3, 8, compression, false, [&](TIFF* tif) {
        TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, uint16_t(h), uint16_t(v));
        // Black and white points for each channel: luma uses the full 0 to 255, and the two colour
        // channels have their zero at 128.
        float range[6] = {0, 255, 128, 255, 128, 255};
        TIFFSetField(tif, TIFFTAG_REFERENCEBLACKWHITE, range);
        // Puts the whole picture into strip 0, so the single write below covers it.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(height));
        return TIFFWriteEncodedStrip(tif, 0, strip.data(), tmsize_t(strip.size())) >= 0;
    });
}

// Only the tag states the orientation. The pixels are stored unturned, so a reader has to apply
// the tag itself.
QByteArray TurnedRgbTiff(int width, int height, int orientation, int tile, bool planes)
{
    return WrittenTiff(width, height, PHOTOMETRIC_RGB, 3, 8, COMPRESSION_ADOBE_DEFLATE, planes, [&](TIFF* tif) {
        TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(orientation));
        // The colour tells the stored position: red grows with x, green with y, and the third
        // falls with x. Red repeats from x = 32 and green from y = 16, so positions are distinct
        // up to 32 x 16.
        const auto sample = [](int x, int y, int s) { return uchar(s == 0 ? 8 * x : s == 1 ? 16 * y : 255 - 4 * x); };
        const int passes = planes ? 3 : 1, samples = planes ? 1 : 3;
        if (tile > 0) {
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, uint32_t(tile));
            TIFFSetField(tif, TIFFTAG_TILELENGTH, uint32_t(tile));
            std::vector<uchar> buffer(size_t(tile * tile * samples));
            for (int p = 0; p < passes; p++)
                for (int ty = 0; ty < height; ty += tile)
                    for (int tx = 0; tx < width; tx += tile) {
                        // i / samples is the pixel within the tile, and its remainder and quotient
                        // by tile are column and row. With tile 16 and 3 samples, i = 50 is pixel
                        // 16: column 0, row 1, channel 2. With separate planes samples is 1 and p
                        // alone selects the channel.
                        for (int i = 0; i < tile * tile * samples; i++)
                            buffer[size_t(i)] = sample(tx + i / samples % tile, ty + i / samples / tile, p + i % samples);
                        if (TIFFWriteTile(tif, buffer.data(), uint32_t(tx), uint32_t(ty), 0, uint16_t(p)) < 0)
                            return false;
                    }
            return true;
        }
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(1));
        std::vector<uchar> row(size_t(width * samples));
        for (int p = 0; p < passes; p++)
            for (int y = 0; y < height; y++) {
                for (int i = 0; i < width * samples; i++)
                    row[size_t(i)] = sample(i / samples, y, p + i % samples);
                if (TIFFWriteScanline(tif, row.data(), uint32_t(y), uint16_t(p)) < 0)
                    return false;
            }
        return true;
    });
}
