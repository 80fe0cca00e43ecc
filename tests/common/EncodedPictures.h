#pragma once
#include <QByteArray>

// JPEGs Qt's writer does not write, by libjpeg's own encoder: progressive,
// of four channels or arithmetic-coded.
enum class LibJpegKind { ProgressiveCmyk, ArithmeticProgressive };

// A side x side picture whose last scan comes `repeats` times more, empty.
QByteArray LibJpeg(int side, LibJpegKind kind, int repeats = 0);

// A zlib stream of `head` then that many zero bytes, made in time that
// follows its packed size (a gigabyte of zeros packs to about a megabyte).
QByteArray ZlibWithZeros(QByteArray const& head, qint64 zeros);
