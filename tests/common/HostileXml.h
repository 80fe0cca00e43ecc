#pragma once
#include "files/VXFile.h"
#include <QFile>
#include <QList>
#include <QMetaType>
#include <utility>

// Turns a file the program wrote into a hostile one that still holds all of
// it: elements nested far deeper than the DOM reader's stack survives, or one
// more empty element than the node bound allows. Readers that take the file
// as it was must refuse it now.
enum class Hostile { Deep, Bomb };
Q_DECLARE_METATYPE(Hostile)

// A token in front of the hostile tail that the streaming parser cannot read
// while a DOM reader reads on: the check must not leave such a document to it.
enum class Token { None, EntityInContent, EntityInAttribute, Version11, UnknownEncoding, TwoColons, UndeclaredPrefix,
    EmptyNamespace };
Q_DECLARE_METATYPE(Token)

inline QList<std::pair<const char*, Token>> MalformedTokens()
{
    return { { "undeclared entity", Token::EntityInContent }, { "undeclared entity in an attribute", Token::EntityInAttribute },
        { "XML 1.1", Token::Version11 }, { "unknown encoding", Token::UnknownEncoding },
        { "name with two colons", Token::TwoColons }, { "undeclared prefix", Token::UndeclaredPrefix },
        { "empty namespace", Token::EmptyNamespace } };
}

inline bool Spoil(QString const& path, Hostile kind, Token token = Token::None)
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
    QByteArray tail = kind == Hostile::Deep ? QByteArray("<a>").repeated(levels) + QByteArray("</a>").repeated(levels)
                                            : QByteArray("<a/>").repeated(CVXFile::limits.nodes);
    const int rootEnd = int(qstrlen("<VXFile"));
    if (!xml.startsWith("<VXFile"))
        return false;
    switch (token) {
    case Token::None:
        break;
    case Token::EntityInContent:
        tail.prepend("&x;");
        break;
    case Token::EntityInAttribute:
        xml.insert(rootEnd, " a=\"&x;\"");
        break;
    case Token::Version11:
        xml.prepend("<?xml version=\"1.1\"?>\n");
        break;
    case Token::UnknownEncoding:
        xml.prepend("<?xml version=\"1.0\" encoding=\"x-none\"?>\n");
        break;
    case Token::TwoColons:
        tail.prepend("<a:b:c/>");
        break;
    case Token::UndeclaredPrefix:
        tail.prepend("<p:q/>");
        break;
    case Token::EmptyNamespace:
        xml.insert(rootEnd, " xmlns:p=\"\"");
        break;
    }
    xml.insert(xml.lastIndexOf("</VXFile>"), tail);
    const QByteArray out = hex ? xml.toHex() : CVXFile::CompressBytes(xml);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(out) == out.size();
}
