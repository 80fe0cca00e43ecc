#pragma once
#include <QByteArray>

// JPEGs Qt's writer does not write, by libjpeg's own encoder: progressive,
// of four channels or arithmetic-coded.
enum class LibJpegKind { ProgressiveCmyk, ArithmeticProgressive, ArithmeticProgressiveCmyk };

// A side x side picture whose last scan comes `repeats` times more, empty.
QByteArray LibJpeg(int side, LibJpegKind kind, int repeats = 0);

// A side x side picture of `channels` (1: grey, 4: CMYK) whose last
// coefficient is nonzero in every block, arithmetic-coded: its DC scan, a
// scan of that coefficient for each channel, then `refinements` scans, each
// refining all 63 of one channel (by turns) with no data at all. The decoder
// walks each over every block of its channel all the same.
QByteArray ArithmeticRefinements(int side, int channels, int refinements);

// A zlib stream of `head` then that many zero bytes, made in time that
// follows its packed size (a gigabyte of zeros packs to about a megabyte).
QByteArray ZlibWithZeros(QByteArray const& head, qint64 zeros);
