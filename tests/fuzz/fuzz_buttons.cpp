// A show whose scenes name a picture on disk for their buttons: the
// picture's bytes are written to a file in a folder that is the current one
// while the show loads, so that a scene naming it ("b", "./b") reads it as
// Open does, through the button-picture cache. The load is watched as the
// budget target watches it, with room for the one picture, its file read
// once (nothing it carries beside its pixels is kept): decoded whole
// where its format decodes only so, at an eighth of each side for a JPEG,
// which is read at button size. The first byte picks how the XML text is
// stored, the next three give the picture's length, then come the picture
// and the XML text.
#include "BudgetLoad.h"
#include "FuzzInput.h"
#include "FuzzShow.h"
#include "base/UserFile.h"
#include "show/Show.h"
#include <QDir>
#include <QFileInfo>

namespace {
bool IsJpeg(QByteArray const& bytes)
{
    return bytes.startsWith("\xff\xd8");
}

// A JPEG of several scans, or a progressive one, is decoded from the
// coefficients of the whole picture, kept at two bytes a pixel and channel
// whatever the scale. The markers cannot occur inside coded data, so a
// false find only widens the room.
bool KeepsCoefficients(QByteArray const& bytes)
{
    const QByteArray progressive[] = {"\xff\xc2", "\xff\xc6", "\xff\xca", "\xff\xce"};
    for (QByteArray const& marker : progressive)
        if (bytes.contains(marker))
            return true;
    return bytes.count("\xff\xda") > 1;
}

// The heap the one picture may take while it is read for a button: eight
// bytes a pixel, for 16-bit channels and the copies made converting them.
qint64 PictureRoom(QByteArray const& bytes)
{
    const qint64 pixels = UserFile::PicturePixels(bytes);
    if (!IsJpeg(bytes))
        return 8 * pixels;
    return 8 * (pixels / 64) + (KeepsCoefficients(bytes) ? 2 * 4 * pixels : 0);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzInput in(data, size);
    const int storage = in.Below(StoreCount);
    size_t length = in.Byte();
    length = (length << 8) | in.Byte();
    length = (length << 8) | in.Byte();
    const QByteArray picture = in.Bytes(length);
    const QString path = ScratchPath(QStringLiteral("b"));
    WriteScratch(path, picture);
    const QByteArray xml = in.Rest();
    const QString current = QDir::currentPath();
    QDir::setCurrent(QFileInfo(path).path());
    LoadWithinBudget(xml, storage, qint64(picture.size()) + PictureRoom(picture));
    QDir::setCurrent(current);
    FuzzShow().New();
    return 0;
}
