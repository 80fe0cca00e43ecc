#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>

// PNG, JPEG and TIFF decoded by their libraries, set up for files from anyone:
// nothing beside the pixels is kept or decoded (texts, profiles, metadata
// markers, animation chunks), the decode stops at the last row, and the
// work and memory of a JPEG's scans are bounded by its pixels. Every
// picture comes out at 8 bits a channel, four bytes a pixel.
namespace PictureCodecs {

// The size in the header, read without decoding; invalid when there is none.
QSize PngSize(QByteArray const& bytes);
QSize JpegSize(QByteArray const& bytes);
// How a JPEG's scans are coded, from its header; an invalid size for bytes
// that are no JPEG.
struct JpegCoding {
    QSize size;
    bool arithmetic = false;
    // One Huffman-coded scan of every component, decoded row by row with
    // no buffer of coefficients: what libjpeg's header says, whatever else
    // (a thumbnail inside a marker) holds scans.
    bool oneHuffmanScan = false;
    // Its EXIF orientation (1 to 8), from the first EXIF segment.
    int orientation = 1;
    // The blocks of all its components.
    qint64 blocks = 0;
};
JpegCoding JpegCodingOf(QByteArray const& bytes);
// The blocks that the scans of a JPEG walk together, each scan those of
// the components it names, from the markers of the bytes (those inside a
// segment, a thumbnail's, skipped): what its decoder walks, data or none.
qint64 JpegScanBlocks(QByteArray const& bytes);

// A picture stored in an EXIF or TIFF orientation (1 to 8; anything else
// is 1) turned and mirrored as it is meant to be seen: the same pixels.
QImage Oriented(QImage image, int orientation);
// Whether that orientation swaps the sides: a picture wanted at a size is
// decoded at that size turned.
bool SwapsSides(int orientation);

// The size a JPEG of `size` decodes at for a valid `scaled`: the library
// scales while it decodes, down to an eighth of each side, to the smallest
// size that covers `scaled`.
QSize JpegDecodedSize(QSize size, QSize scaled);

// Null, with why set, when the picture is refused or broken. A JPEG read
// at a valid `scaled` size is decoded at JpegDecodedSize (of `scaled`
// turned, when its orientation swaps the sides), and maxPixels bounds
// that, not the pixels its header declares. A JPEG comes in its EXIF
// orientation, turned as it is decoded.
QImage DecodePng(QByteArray const& bytes, qint64 maxPixels, QString& why);
QImage DecodeJpeg(QByteArray const& bytes, qint64 maxPixels, QSize scaled, QString& why);
// A TIFF's first directory, the one decoded, as libtiff reads it: the
// picture's size and its orientation tag (1 to 8; 1 when there is none: the
// first row is the top, the first column the left). An invalid size, with
// why set, when the picture would be refused.
struct TiffShape {
    QSize size;
    int orientation = 1;
    // Its strips or tiles, as libtiff counts them: a call each.
    qint64 pieces = 0;
};
TiffShape TiffShapeOf(QByteArray const& bytes, QString& why);
// The first picture of a TIFF, of 1 to 16 bits a sample (grey, palette,
// RGB, CMYK, with alpha or none), decoded a strip, a row of a large strip
// or a tile at a time straight into the picture: what it holds beside is
// a strip, a row or a tile, at most MaxTiffPieceBytes. It comes in its
// orientation, turned as it is decoded (a YCbCr one once decoded);
// `orientation`, when given, is set to the directory's tag.
QImage DecodeTiff(QByteArray const& bytes, qint64 maxPixels, QString& why, int* orientation = nullptr);
// A picture's first directory has a few dozen entries: libtiff is not
// asked to read one of more.
constexpr int MaxTiffEntries = 256;
// The most a strip or a tile read whole takes while it decodes, and the
// most libtiff allocates at once.
constexpr qint64 MaxTiffPieceBytes = 4 << 20;

// What a JPEG's decoder may hold beside the picture (the coefficients of a
// progressive one, at any scale): eight bytes a pixel, what four channels
// take, of the pixels its header declares, and room for the decoder's
// buffers; at most this, enough for a 4096 x 4096 picture of four channels
// (128 MB of coefficients), a 24-megapixel photo of three full channels
// (144 MB) or a 50-megapixel one of 4:2:0 (150 MB).
constexpr qint64 MaxJpegWorkBytes = 160 << 20;
// The scans of one JPEG together may visit this many coefficients of each
// block of the picture, four times its 64. An arithmetic-coded scan visits
// every coefficient of its band in each block (the DC one counts 1), data
// or none: past its data the decoder goes on reading zeros. A Huffman-coded
// one counts 16 whatever its band, as its decoder stops where its data ends.
// The progression libjpeg writes visits 191 (Huffman: about 10 scans, 160).
constexpr int MaxJpegVisits = 256;
constexpr int HuffmanScanVisits = 16;
// An arithmetic-coded picture's scans together visit no more than this
// many coefficients, whatever its size: walking them takes 17 to 32 ns
// each (a CMYK picture of 2048 x 2048 whose empty refinements walk 29
// million: 0.5 to 1.07 s), so a picture stays within about a second. The
// progression libjpeg writes fits for a colour picture of about 8 million
// pixels; such pictures are rare, and larger ones are refused.
constexpr qint64 MaxArithmeticVisits = 32 << 20;

// What decoding the pictures of one show open may take together, in CPU
// seconds: every decode loop the program drives checks it (libtiff's
// strips, tiles and rows, libjpeg's scans and rows through its progress
// monitor, libpng's rows), so that no picture, of whatever shape, spends
// past it. The picture that runs out is refused (OutOfTime), and every
// one after it; the show opens with the rest. It is the last line, not the
// first: the read's charges keep what honest pictures cost far below it
// (64 MB of work, 5 to 7 s of CPU at the costliest picture a byte here),
// so that which pictures open does not hang on the machine's speed.
constexpr double MaxDecodeSeconds = 30;
QString OutOfTime();
class DecodeBudget {
public:
    // Read from `clock`, in seconds; by default this thread's CPU time
    // (CLOCK_THREAD_CPUTIME_ID), read once a millisecond at most.
    explicit DecodeBudget(double seconds = MaxDecodeSeconds, std::function<double()> clock = {});
    double Seconds() const { return seconds; }
    // What the decodes timed against it took, as of their last check.
    double Spent() const { return spent; }

private:
    friend class DecodeTimer;
    double seconds;
    std::function<double()> clock;
    double spent = 0;
};
// While one lives, the decodes on this thread are timed against its budget
// (a show open's); with none, each decode has a budget of its own.
class DecodeTiming {
public:
    explicit DecodeTiming(DecodeBudget* budget);
    ~DecodeTiming();
    DecodeTiming(DecodeTiming const&) = delete;
    DecodeTiming& operator=(DecodeTiming const&) = delete;

private:
    DecodeBudget* outer;
};

} // namespace PictureCodecs
