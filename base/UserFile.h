#pragma once
#include <QByteArray>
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

} // namespace UserFile
