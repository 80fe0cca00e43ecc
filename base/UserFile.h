#pragma once
#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <memory>

class QMovie;
class QObject;

// Every reader of a file the user named, or that a show names, asks here
// first: only a plain file is opened (a named pipe or a device would block
// the open or never end), and only one its reader can take.
namespace UserFile {

enum Verdict {
    Refused,  // missing, not a plain file, or unreadable
    TooLarge, // a plain file larger than the reader takes
    Fits,
};

// maxBytes < 0: any size.
Verdict Check(QString const& path, qint64 maxBytes = -1);
// The plain file at path opened for reading: its descriptor, which the
// caller closes, or -1. A name that is no plain file is refused before any
// open, since opening a device acts on it (a serial port's open raises its
// modem lines). The open neither waits (a name swapped for a pipe since the
// look) nor takes a terminal for the controlling one, and what it opened
// is judged again by its descriptor.
int Open(QString const& path);
// The file's bytes, no more than it holds: Fits with bytes filled, else bytes empty.
Verdict Read(QString const& path, qint64 maxBytes, QByteArray& bytes);
// Its first bytes, at most that many; empty when it is refused.
QByteArray Head(QString const& path, qint64 maxBytes);

// Pictures. Every picture, icon, animation and media frame named by a show,
// a profile or the user is decoded here, from bytes read once, through one
// path: PNG, JPEG and TIFF by their libraries, held to the pixels
// (PictureCodecs), GIF, ICO, BMP and PBM/PGM/PPM through Qt's decoder of the
// format the bytes were measured as, after the pixels it will allocate are
// worked out from those same bytes (the whole screen of a GIF, the picture
// inside an ICO, a TIFF's first directory). Every picture comes at four
// bytes a pixel at most.

// One picture a user names, at most.
constexpr qint64 MaxPicturePixels = 4096 * 4096;

// A null picture when the file is refused, larger than maxPixels as decoded,
// or does not decode; then `why`, when given, says why in a few words. A
// valid `scaled` gives the picture at that size. The measure, the decode
// and the scaling are timed as one picture (PictureCodecs::PictureTime),
// allowed what the pixels it declares and the work of its bytes take.
QImage ReadPicture(QString const& path, qint64 maxPixels, QSize scaled = QSize(), QString* why = nullptr);
QImage DecodePicture(QByteArray const& bytes, qint64 maxPixels, QSize scaled = QSize(), QString* why = nullptr);
// The pixels one frame of the bytes holds once decoded (at a valid
// `scaled`), measured without decoding; 0 for bytes that are no picture
// taken here. A JPEG is decoded near `scaled` and holds just that; the
// others are decoded whole, and that is what they hold while decoding.
qint64 PicturePixels(QByteArray const& bytes, QSize scaled = QSize());
// What decoding the bytes costs, as bytes walked: an arithmetic-coded
// JPEG's decoder takes about three times as long a byte as the others',
// and walks the coefficients its scans visit whether its bytes hold them
// or not, so it is charged what its blocks allow its scans to visit too,
// a visit a third of a byte (noise decodes at 75 to 95 ms a charged MB, a
// visit takes 17 to 32 ns). A JPEG's decoder walks every block its header
// declares, at any scale and past the end of its data. One Huffman-coded
// scan decoded at an eighth of each side (for a valid `scaled`) is charged
// a ScaledJpegShare of its bytes: no buffer of coefficients, no full-size
// transform. Measured: one scan of 59 MB whose every block holds all 63
// coefficients decodes at an eighth in 1.6 to 2 s, 27 to 34 ms a MB of
// file, so a share of three costs what noise does a charged MB; a camera's
// photo, 17 to 21 ms a MB.
qint64 PictureWork(QByteArray const& bytes, QSize scaled = QSize());
constexpr int ScaledJpegShare = 3;
constexpr int ArithmeticVisitsPerByte = 3;
// A TIFF is charged its bytes and this many for each strip or tile: the
// call that decodes one takes 140 ns for a row of one pixel, 760 ns for an
// LZW row of 16 (what 1.5 to 8 bytes of noise take), whatever its bytes.
constexpr int TiffPieceWork = 8;
// Whether the bytes, the head of a file (up to its first scan) or all of
// it, are a JPEG charged that share at `scaled`.
bool TakesScaledShare(QByteArray const& head, QSize scaled);
// Why ReadPicture refuses a file of that verdict.
QString WhyUnread(Verdict verdict);
// What ReadPicture reads of a picture file of at most that many pixels.
qint64 PictureFileBytes(qint64 maxPixels);
// The same as a pixmap, for icons and pictures shown as they are.
QPixmap ReadPixmap(QString const& path, qint64 maxPixels = MaxPicturePixels);

struct AnimationLimits {
    qint64 framePixels; // one frame as the decoder allocates it
    int frames;
    qint64 allPixels; // every frame together: what decoding them all walks
};

// The frames of an animated picture (a still one has one frame), measured
// before any is decoded.
class Animation {
public:
    Animation();
    ~Animation();
    // False, with no frame, when the file is refused or passes a limit.
    bool Open(QString const& path, AnimationLimits const& limits);
    int Frames() const { return frames; }
    // The next frame, at `scaled` when valid; null past the last one or
    // where the file stops decoding.
    QImage Next(QSize scaled = QSize());
    // A player of what Open took, owned by parent: an empty one, which
    // shows nothing, when Open refused the file.
    QMovie* NewMovie(QObject* parent) const;

private:
    struct Decoder;
    QByteArray bytes;
    QByteArray format;
    int frames = 0;
    std::unique_ptr<Decoder> decoder;
};

} // namespace UserFile
