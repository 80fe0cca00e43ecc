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

// Why a picture of width x height is refused past maxPixels, told in its sides.
QString LargerThanAllowed(qint64 width, qint64 height, qint64 maxPixels);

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

// What decoding the pictures of a batch (one show open's) may take together,
// in CPU seconds, when a DecodeTiming sets such a total: every decode loop
// the program drives checks it (libtiff's strips, tiles and rows, libjpeg's
// scans and rows through its progress monitor, libpng's rows, every read of
// Qt's decoders), before any decoder is set up as well. The picture that
// runs out is refused (OutOfTime), and every one after it.
constexpr double MaxDecodeSeconds = 30;
QString OutOfTime();

// What one picture may take, whatever total it is timed against: a small
// base, so much a pixel as decoded and so much a byte walked (what
// UserFile::PictureWork charges), in this thread's CPU seconds. Measured
// here (a VM, where mapping fresh memory is slow), quiet and beside eight
// busy loops: a 12-megapixel phone photo at button size 54 to 96 ms of its
// 0.61 s, a 48-megapixel progressive one 1.3 to 2.2 s of its 6.4 s, a 4000
// x 3000 PNG scaled to a button 0.34 to 0.59 s of its 1.5 s (of 300 KB;
// of 28 MB, 0.42 to 0.87 s of 9.8 s): a machine half as fast stays
// within each. A picture past its allowance is refused (OutOfPictureTime)
// whatever is left of a total. The base holds what a decoder's first use
// in a process takes (binding its library: up to 2 ms for a 16 x 16 icon).
constexpr double PictureBaseSeconds = 0.005;
constexpr double PictureSecondsPerPixel = 120e-9;
constexpr double PictureSecondsPerByte = 300e-9;
double PictureSeconds(qint64 pixels, qint64 work);
// Each call that reads a row, a strip or a tile (libtiff's, libpng's rows,
// libjpeg's rows and scans) is charged this against the picture's allowance
// beside its CPU time: such a call takes 0.4 to 0.9 us whatever its width,
// so that a picture of many narrow rows spends its allowance on its calls
// in a fraction of the time they charge (1,024 copies of a 1 x 65,536 TIFF
// of one LZW strip, read a row a call: 2.3 to 2.5 s in all).
constexpr double RowReadSeconds = 1e-6;
QString OutOfPictureTime();

class DecodeBudget {
public:
    // Read from `clock`, in seconds; by default this thread's CPU time
    // (CLOCK_THREAD_CPUTIME_ID), read once a millisecond at most.
    explicit DecodeBudget(double seconds = MaxDecodeSeconds, std::function<double()> clock = {});
    double Seconds() const { return seconds; }
    // What the decodes timed against it took, as of their last check.
    double Spent() const { return spent; }

private:
    friend class PictureTime;
    double seconds;
    std::function<double()> clock;
    double spent = 0;
};
// While one lives, the decodes on this thread are timed against its budget
// as a total, beside each picture's own allowance.
class DecodeTiming {
public:
    explicit DecodeTiming(DecodeBudget* budget);
    ~DecodeTiming();
    DecodeTiming(DecodeTiming const&) = delete;
    DecodeTiming& operator=(DecodeTiming const&) = delete;

private:
    DecodeBudget* outer;
};

// One picture's decode on this thread, from its start to its end: while one
// lives, every decode on the thread is timed as part of it (UserFile times
// a picture's measure, decode and scaling as one); a decoder called with
// none times its own decode. It stops at whichever runs out first, its own
// allowance or the thread's DecodeTiming's total, and that total is
// checked at once: a spent total refuses before any decoder is set up.
class PictureTime {
public:
    // Allowed PictureSeconds(pixels, work); Declare adds what is known later.
    PictureTime(qint64 pixels, qint64 work);
    ~PictureTime();
    PictureTime(PictureTime const&) = delete;
    PictureTime& operator=(PictureTime const&) = delete;
    // The one this thread's decodes are timed as part of, or none.
    static PictureTime* Current();
    void Declare(qint64 pixels, qint64 work = 0);
    // Whether either has run out, checked in every decode loop: the CPU
    // time is read once the coarse clock has moved on since the last read
    // or every ChecksPerRead checks, so that a check costs nanoseconds; an
    // injected clock, at every check.
    bool Over();
    // A read of a row, a strip or a tile charged (RowReadSeconds each),
    // then checked.
    bool Read(int calls = 1);
    // Whether a check found either run out, and which, in a user's words.
    bool RanOut() const { return over; }
    QString Why() const { return ownRanOut ? OutOfPictureTime() : OutOfTime(); }

private:
    bool Stop(bool own);
    PictureTime* previous;
    DecodeBudget* outer;
    double outerStart;
    double start;
    double allowed;
    double charged = 0;
    qint64 nextRead = 0;
    int unread = 0;
    static constexpr int ChecksPerRead = 64;
    bool over;
    bool ownRanOut = false;
};

} // namespace PictureCodecs
