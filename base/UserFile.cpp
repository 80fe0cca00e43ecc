#include "UserFile.h"
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace UserFile {

Verdict Check(QString const& path, qint64 maxBytes)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return Refused;
    return maxBytes >= 0 && info.size() > maxBytes ? TooLarge : Fits;
}

Verdict Read(QString const& path, qint64 maxBytes, QByteArray& bytes)
{
    bytes.clear();
    Verdict verdict = Check(path, maxBytes);
    if (verdict != Fits)
        return verdict;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Refused;
    // Sized by what the file holds; one byte more shows a file grown past
    // the bound since it was looked at.
    bytes = maxBytes >= 0 ? file.read(std::min(file.size(), maxBytes) + 1) : file.readAll();
    if (file.error() != QFileDevice::NoError) {
        bytes.clear();
        return Refused;
    }
    if (maxBytes >= 0 && bytes.size() > maxBytes) {
        bytes.clear();
        return TooLarge;
    }
    return Fits;
}

} // namespace UserFile
