#include "UserFile.h"
#include <QBuffer>
#include <QFile>
#include <QImageReader>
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

namespace {

bool SizeFits(QImageReader& reader, qint64 maxPixels)
{
    const QSize size = reader.size();
    return size.isValid() && qint64(size.width()) * size.height() <= maxPixels;
}

QImage Decode(QImageReader& reader, qint64 maxPixels)
{
    return SizeFits(reader, maxPixels) ? reader.read() : QImage();
}

} // namespace

QImage ReadPicture(QString const& path, qint64 maxPixels)
{
    if (Check(path) != Fits)
        return QImage();
    QImageReader reader(path);
    return Decode(reader, maxPixels);
}

QImage DecodePicture(QByteArray const& bytes, qint64 maxPixels)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return Decode(reader, maxPixels);
}

bool PictureFits(QString const& path, qint64 maxPixels)
{
    if (Check(path) != Fits)
        return false;
    QImageReader reader(path);
    return SizeFits(reader, maxPixels);
}

} // namespace UserFile
