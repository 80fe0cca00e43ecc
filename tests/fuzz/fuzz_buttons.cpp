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
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace {
bool IsJpeg(QByteArray const& bytes)
{
    return bytes.startsWith("\xff\xd8");
}

struct HeaderErrors {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

// A JPEG of several scans, or a progressive one, is decoded from the
// coefficients of the whole picture, kept at two bytes a pixel and channel
// whatever the scale: libjpeg's header says so at its first scan (a scan
// that leaves out a component is one of several). Bytes that it cannot
// read to a scan get the room.
bool KeepsCoefficients(QByteArray const& bytes)
{
    jpeg_decompress_struct info{};
    HeaderErrors errors{};
    info.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = [](j_common_ptr common) { longjmp(reinterpret_cast<HeaderErrors*>(common->err)->jump, 1); };
    errors.mgr.emit_message = [](j_common_ptr, int) {};
    jpeg_create_decompress(&info);
    bool keeps = true;
    if (setjmp(errors.jump) == 0) {
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()), (unsigned long)bytes.size());
        keeps = jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || jpeg_has_multiple_scans(&info);
    }
    jpeg_destroy_decompress(&info);
    return keeps;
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
