// libFuzzer entry for the document reader: the first byte picks the storage
// type, the rest is the file's content. Every decoded attribute is also fed
// to the compressed level decoder.
#include "FuzzInput.h"
#include "files/VXFile.h"
#include <QDomNamedNodeMap>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool limited = (UseFuzzLimits(), true);
    (void)limited;
    if (size < 1)
        return 0;
    const int type = data[0] % 3 + 1;
    const QByteArray raw(reinterpret_cast<const char*>(data + 1), int(size - 1));
    CVXFile f;
    QString error;
    if (!f.ReadBytes(raw, type, error))
        return 0;
    const QDomNamedNodeMap attributes = f.root.attributes();
    for (int i = 0; i < attributes.count(); i++) {
        QByteArray levels;
        f.ReadCompressedDmxBuffer(levels, attributes.item(i).nodeValue(), 4096);
    }
    for (int i = 0; f.Seek(QStringLiteral("VXScene"), i); i++)
        f.Seek(QStringLiteral(".."), -1);
    return 0;
}
