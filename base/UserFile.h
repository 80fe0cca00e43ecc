#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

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
// The file's bytes, no more than it holds: Fits with bytes filled, else bytes empty.
Verdict Read(QString const& path, qint64 maxBytes, QByteArray& bytes);

// Pictures are decoded whole before any scaling: the size their header
// gives is checked first, and one of more than maxPixels is not decoded.
// A null picture when it is refused or does not decode.
QImage ReadPicture(QString const& path, qint64 maxPixels);
QImage DecodePicture(QByteArray const& bytes, qint64 maxPixels);
// A picture file whose header gives a size of at most maxPixels (GIFs
// decode each frame at that size).
bool PictureFits(QString const& path, qint64 maxPixels);

} // namespace UserFile
