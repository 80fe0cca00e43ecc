#pragma once
#include "files/VXFile.h"
#include <QFile>
#include <QMetaType>

// Turns a file the program wrote into a hostile one that still holds all of
// it: elements nested far deeper than the DOM reader's stack survives, or one
// more empty element than the node bound allows. Readers that take the file
// as it was must refuse it now.
enum class Hostile { Deep, Bomb };
Q_DECLARE_METATYPE(Hostile)

inline bool Spoil(QString const& path, Hostile kind)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray raw = file.readAll();
    file.close();
    const bool hex = CVXFile::GetTypeOfFile(path) == CVXFile::StorageHex;
    QByteArray xml;
    if (hex)
        xml = QByteArray::fromHex(raw);
    else if (!CVXFile::UncompressBytes(raw, CVXFile::MaxDocumentBytes, xml))
        return false;
    const int end = xml.lastIndexOf("</VXFile>");
    if (end < 0)
        return false;
    const int levels = 100000;
    xml.insert(end, kind == Hostile::Deep ? QByteArray("<a>").repeated(levels) + QByteArray("</a>").repeated(levels)
                                          : QByteArray("<a/>").repeated(CVXFile::limits.nodes));
    const QByteArray out = hex ? xml.toHex() : CVXFile::CompressBytes(xml);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(out) == out.size();
}
