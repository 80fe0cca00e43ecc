#pragma once
#include <QByteArray>
#include <QRgb>
#include <QVector>

// JPEGs Qt's writer does not write, by libjpeg's own encoder: progressive,
// of four channels or arithmetic-coded.
enum class LibJpegKind { ProgressiveCmyk, ArithmeticProgressive, ArithmeticProgressiveCmyk };

// A side x side picture whose last scan comes `repeats` times more, empty.
QByteArray LibJpeg(int side, LibJpegKind kind, int repeats = 0);

// A width x height colour photo's size, of a gradient, written row by row:
// large pictures without a picture's memory.
QByteArray GradientJpeg(int width, int height);

// A width x height colour photo's bytes a pixel: fine grain on a gradient at
// quality 90, so that its coded data, not its blocks, makes its size. One
// Huffman-coded scan as cameras write it, or progressive; its colours at
// half the resolution each way (4:2:0), or full (4:4:4).
QByteArray GrainyPhotoJpeg(int width, int height, bool progressive = false, bool full = false);

// A side x side picture of `channels` (1: grey, 4: CMYK) whose last
// coefficient is nonzero in every block, arithmetic-coded: its DC scan, a
// scan of that coefficient for each channel, then `refinements` scans, each
// refining all 63 of one channel (by turns) with no data at all. The decoder
// walks each over every block of its channel all the same.
QByteArray ArithmeticRefinements(int side, int channels, int refinements);

// A zlib stream of `head` then that many zero bytes, made in time that
// follows its packed size (a gigabyte of zeros packs to about a megabyte).
QByteArray ZlibWithZeros(QByteArray const& head, qint64 zeros);

// A width x height TIFF by libtiff's writer, every sample at half its
// range: grey, RGB or CMYK (photometric) of `samples` (one more than the
// colours: unassociated alpha), `bits` a sample, under the compression
// code, in strips of `rowsPerStrip` rows or tiles of tile x tile, each
// sample in a plane of its own when `planes`.
QByteArray LibTiff(int width, int height, int photometric, int samples, int bits, int compression,
    int rowsPerStrip = 1, int tile = 0, bool planes = false);

// The JPEG with an EXIF segment after its start, as cameras write it: the
// orientation in the first directory and, when given, a thumbnail (a whole
// JPEG of its own) in the second.
QByteArray WithExif(QByteArray const& jpeg, int orientation, QByteArray const& thumbnail = QByteArray());

// A colour JPEG, sequential and Huffman-coded, whose scans each hold one
// component.
QByteArray ScanPerComponentJpeg(int width, int height);

// A colour JPEG of four quadrants: red, green at the top, blue, white below.
QByteArray QuadrantsJpeg(int width, int height);

// A width x height TIFF of YCbCr colours, its chroma subsampled h x v, as
// video tools write it: the whole picture in one strip under the
// compression code. Of vertical bars, one of each colour, as wide as
// width / bars.size().
QByteArray YCbCrTiff(int width, int height, int h, int v, int compression, QVector<QRgb> const& bars);

// A width x height RGB TIFF of 8 bits a sample stored in the orientation
// (1 to 8): red 8 a column, green 16 a row, blue 255 less 4 a column,
// deflated, in strips of a row or tiles of tile x tile, each sample in a
// plane of its own when `planes`.
QByteArray TurnedRgbTiff(int width, int height, int orientation, int tile = 0, bool planes = false);
