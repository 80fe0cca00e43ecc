// A show whose scenes name a picture on disk for their buttons: the
// picture's bytes are written to a file in a folder that is the current one
// while the show loads, so that a scene naming it ("b", "./b") reads it as
// Open does, through the button-picture cache. The load is watched as the
// budget target watches it, with room for the one picture, its file read
// once (nothing it carries beside its pixels is kept): decoded whole
// where its format decodes only so, at an eighth of each side for a JPEG,
// which is read at button size. The picture is also "b1" to "b63", files of
// their own (links), so that a show names many pictures; with the read's
// file allowance lowered, a load decoding a JPEG that keeps its
// coefficients, or whose declared blocks outweigh its bytes, takes no more
// CPU time than the show's load with no picture and the decodes that
// allowance holds at all its bytes or a byte per 64 declared pixels each,
// and half as much again. The first byte picks how the XML text is stored,
// the next three give the picture's length, then come the picture and the
// XML text.
#include "BudgetLoad.h"
#include "FuzzInput.h"
#include "FuzzShow.h"
#include "base/UserFile.h"
#include "files/VXFile.h"
#include "show/Scene.h"
#include "show/Show.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csetjmp>
#include <cstdio>
#include <ctime>
#include <jpeglib.h>
#include <unistd.h>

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

double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// Names beside "b" that are the same picture in other files: "b1" to
// "b63", each its own file to the program, which decodes each.
const int Copies = 64;

// What the read's picture files may cost here: a few decodes of a large
// picture, so that their time, not the show's, is what the check sees.
const qint64 Allowance = 16 << 20;
// Beside the times taken in the same run: a busy machine's spread.
const double LoadSeconds = FUZZ_SANITIZED ? 1.0 : 0.25;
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
    const QByteArray name = QFile::encodeName(path);
    for (int i = 1; i < Copies; i++) {
        const QByteArray copy = name + QByteArray::number(i);
        ::unlink(copy.constData());
        (void)!::link(name.constData(), copy.constData());
    }
    const QByteArray xml = in.Rest();
    // A JPEG whose decoder keeps its coefficients is charged all its bytes
    // (no share), and any JPEG a byte per 64 pixels it declares (its
    // decoder walks every block), so that the pictures decoded together
    // cost no more than the allowance holds of them: as many decodes as
    // fit, each timed here.
    const QSize button(CScene::ButtonPictureWidth, CScene::ButtonPictureHeight);
    const qint64 blocks = IsJpeg(picture) ? UserFile::PicturePixels(picture) / 64 : 0;
    const qint64 work = std::max<qint64>(IsJpeg(picture) && KeepsCoefficients(picture) ? picture.size() : 0, blocks);
    const bool charged = work > 0 && work >= picture.size();
    double once = CpuSeconds();
    if (charged)
        UserFile::DecodePicture(picture, UserFile::MaxPicturePixels, button);
    once = CpuSeconds() - once;
    const CVXFile::Limits saved = CVXFile::limits;
    const QString current = QDir::currentPath();
    QDir::setCurrent(QFileInfo(path).path());
    // The show's own load, each picture refused as past a spent allowance
    // (none kept): under a sanitizer it outweighs the decodes.
    double base = 0;
    if (charged) {
        CVXFile::limits.pictureFileBytes = 0;
        base = CpuSeconds();
        LoadWithinBudget(xml, storage, qint64(picture.size()) + PictureRoom(picture));
        base = CpuSeconds() - base;
        FuzzShow().New();
    }
    CVXFile::limits.pictureFileBytes = Allowance;
    const double start = CpuSeconds();
    LoadWithinBudget(xml, storage, qint64(picture.size()) + PictureRoom(picture));
    const double seconds = CpuSeconds() - start;
    QDir::setCurrent(current);
    CVXFile::limits = saved;
    const double allowed = LoadSeconds + 1.5 * (base + once * double(Allowance / std::max<qint64>(1, work)));
    if (charged && seconds > allowed) {
        std::fprintf(stderr, "a load decoding a picture of %d bytes took %.2f s of CPU, bound %.2f s\n",
            picture.size(), seconds, allowed);
        std::abort();
    }
    FuzzShow().New();
    return 0;
}
