/*
 * Helpers the targets share: bounded reads from the input, one application object per process,
 * lowered limits, scratch files and the packing of a document.
 */
#include "FuzzInput.h"
#include "files/VXFile.h"
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>

QByteArray CFuzzInput::Bytes(std::size_t n)
{
    // at never passes size, so the subtraction cannot wrap: with size 10 and at 8, a request for 5
    // yields 2 bytes.
    n = std::min(n, size - at);
    const QByteArray bytes(reinterpret_cast<const char*>(data + at), int(n));
    at += n;
    return bytes;
}

void InitFuzzApplication(bool gui)
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because Qt keeps references to argc and argv for as long as the application object
    // lives.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    if (gui)
        new QGuiApplication(argc, argv);
    else
        new QCoreApplication(argc, argv);
}

void UseFuzzLimits()
{
    CVXFile::limits.modelBytes = 4 << 20;
}

QString ScratchPath(QString const& name)
{
    static QTemporaryDir folder;
    return folder.filePath(name);
}

void WriteScratch(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QByteArray StoreDocument(QByteArray const& xml, int storage)
{
    switch (storage) {
    case StoreCompressed:
        return CVXFile::CompressBytes(xml);
    case StoreHex:
        return xml.toHex();
    default:
        return xml;
    }
}
