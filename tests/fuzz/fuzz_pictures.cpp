// Picture bytes through the helper that decodes every picture a show, a
// profile or the user names: whatever the bytes claim, what the decoder
// builds stays within the bound the caller gave. The first byte picks the
// reader: a still from bytes, a still from a file decoded at button size,
// or the frames of an animation. Past the bound are aborts: a picture or
// frame of more pixels, more frames or more pixels in all than allowed, a
// heap peak above the bytes once and two pictures at the bound of eight
// bytes a pixel and the decoders' tables (a TIFF: a picture and a half and
// its directory; a JPEG at button size, the coefficients of all it declares
// besides), and a read that takes more CPU time than a pixel's worth for
// every pixel it may decode (what a picture carries beside its pixels,
// decoded at length, takes more), or than the allowance of a picture of
// the most pixels and its bytes and the reach of a check: each still is
// timed against one. A first byte of 3 decodes the bytes at button size,
// of up to 2048 x 2048 pixels as decoded, under a CPU budget of 10 ms (a
// show open's, made small): every decode loop checks it (each read of Qt's
// decoders too, whatever the format), so that the read takes no more than
// the budget and the reach of a check. A
// JPEG's EXIF orientation is read within its EXIF segment: the one libjpeg
// hands over of the same bytes says the same.
#include "FuzzInput.h"
#include "HeapCount.h"
#include "base/PictureCodecs.h"
#include "base/UserFile.h"
#include <QImageReader>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <jpeglib.h>

namespace {
const qint64 MaxPixels = 256 * 256;
const UserFile::AnimationLimits Limits{MaxPixels, 16, 4 * MaxPixels};

// A decoder spends tens of nanoseconds on a pixel. The decoders are the
// system's, which the sanitizers leave as they are, but their allocator is
// slower.
const double SecondsPerPixel = FUZZ_SANITIZED ? 2e-6 : 1e-6;

// The budget of the timed reader, and what a read may take past it: the
// CPU time is read once the coarse clock (4 ms here, 12 ms on a busy
// machine) has moved on or after so many checks, and Qt's GIF decoder sets
// up its whole screen (16 MB at 2048 x 2048, filled: 80 to 100 ms where
// fresh memory is slow to map, as in a VM) before it reads its first code.
// A still read of at most MaxPixels is scaled in less than a millisecond
// after its last check.
const qint64 TimedPixels = 2048 * 2048;
const double TimedBudget = 0.01;
const double TimedReach = FUZZ_SANITIZED ? 0.4 : 0.15;
const double StillReach = FUZZ_SANITIZED ? 0.25 : 0.015;

double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

qint64 Pixels(QImage const& picture)
{
    return qint64(picture.width()) * picture.height();
}

[[noreturn]] void Fail(const char* what, long long got, long long bound)
{
    std::fprintf(stderr, "%s: %lld, bound %lld\n", what, got, bound);
    std::abort();
}

// The pixels of the picture; past the bound, an abort.
qint64 CheckPixels(QImage const& picture, qint64 bound)
{
    const qint64 pixels = Pixels(picture);
    if (pixels > bound)
        Fail("a picture decoded past its bound", pixels, bound);
    return pixels;
}

struct SavedErrors {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

// The orientation tag of an EXIF block's first directory (1 to 8; 1 where
// there is none), within the block.
int ExifDirectoryOrientation(const uchar* b, size_t n)
{
    if (n < 8 || !(std::memcmp(b, "II*\0", 4) == 0 || std::memcmp(b, "MM\0*", 4) == 0))
        return 1;
    const bool le = b[0] == 'I';
    const auto u16 = [&](size_t at) { return le ? unsigned(b[at] | b[at + 1] << 8) : unsigned(b[at] << 8 | b[at + 1]); };
    const auto u32 = [&](size_t at) { return le ? size_t(u16(at)) | size_t(u16(at + 2)) << 16 : size_t(u16(at)) << 16 | u16(at + 2); };
    const size_t ifd = u32(4);
    if (ifd < 8 || ifd + 2 > n)
        return 1;
    for (size_t i = 0, at = ifd + 2; i < u16(ifd) && at + 12 <= n; i++, at += 12)
        if (u16(at) == 0x112 && u16(at + 2) == 3 && u32(at + 4) == 1)
            return u16(at + 8) >= 1 && u16(at + 8) <= 8 ? int(u16(at + 8)) : 1;
    return 1;
}

// The orientation of the first EXIF segment, as libjpeg hands it over
// whole (saved), or 0 where its header does not read.
int SavedExifOrientation(QByteArray const& bytes)
{
    jpeg_decompress_struct info{};
    SavedErrors errors{};
    info.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = [](j_common_ptr common) { longjmp(reinterpret_cast<SavedErrors*>(common->err)->jump, 1); };
    errors.mgr.emit_message = [](j_common_ptr, int) {};
    jpeg_create_decompress(&info);
    int orientation = 0;
    if (setjmp(errors.jump) == 0) {
        jpeg_save_markers(&info, JPEG_APP0 + 1, 0xffff);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()), (unsigned long)bytes.size());
        if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
            orientation = 1;
            for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
                if (m->data_length >= 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0) {
                    orientation = ExifDirectoryOrientation(m->data + 6, m->data_length - 6);
                    break;
                }
        }
    }
    jpeg_destroy_decompress(&info);
    return orientation;
}

// The pixels of all frames.
qint64 ReadAnimation(QString const& path)
{
    UserFile::Animation animation;
    if (!animation.Open(path, Limits))
        return 0;
    int frames = 0;
    qint64 all = 0;
    for (QImage frame = animation.Next(); !frame.isNull(); frame = animation.Next()) {
        all += CheckPixels(frame, Limits.framePixels);
        if (++frames > Limits.frames)
            Fail("frames decoded", frames, Limits.frames);
        if (all > Limits.allPixels)
            Fail("pixels of all frames", all, Limits.allPixels);
    }
    return all;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitFuzzApplication(true);
    // The plugins load once, before anything is measured.
    QImageReader::supportedImageFormats();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzInput in(data, size);
    const uint8_t pick = in.Byte();
    const int reader = pick == 3 ? 3 : pick % 3;
    const QByteArray bytes = in.Rest();
    const QString path = ScratchPath(QStringLiteral("picture"));
    if (reader == 1 || reader == 2)
        WriteScratch(path, bytes);
    if (bytes.startsWith("\xff\xd8") && PictureCodecs::JpegCodingOf(bytes).size.isValid()) {
        const int told = PictureCodecs::JpegCodingOf(bytes).orientation, saved = SavedExifOrientation(bytes);
        if (saved != 0 && told != saved)
            Fail("an EXIF orientation read past its segment", told, saved);
    }
    const long long before = HeapCount::Mark();
    const double start = CpuSeconds();
    // What was decoded; a picture read at button size may come from one of
    // the bound.
    qint64 pixels = 0;
    switch (reader) {
    case 0:
        pixels = CheckPixels(UserFile::DecodePicture(bytes, MaxPixels), MaxPixels);
        break;
    case 1:
        CheckPixels(UserFile::ReadPicture(path, MaxPixels, QSize(140, 60)), 140 * 60);
        break;
    case 2:
        pixels = ReadAnimation(path);
        break;
    default: {
        PictureCodecs::DecodeBudget budget(TimedBudget);
        const PictureCodecs::DecodeTiming timed(&budget);
        CheckPixels(UserFile::DecodePicture(bytes, TimedPixels, QSize(140, 60)), 140 * 60);
    }
    }
    // Any picture up to the bound may be measured, decoded and then found
    // broken: its pixels are allowed besides.
    const double seconds = CpuSeconds() - start;
    const double allowed = reader == 3 ? TimedBudget + TimedReach : SecondsPerPixel * double(MaxPixels + pixels);
    if (seconds > allowed)
        Fail("CPU microseconds while decoding", (long long)(1e6 * seconds), (long long)(1e6 * allowed));
    if (reader != 2) {
        const QSize scaled = reader == 0 ? QSize() : QSize(140, 60);
        const double own = PictureCodecs::PictureSeconds(reader == 3 ? TimedPixels : MaxPixels,
                               UserFile::PictureWork(bytes, scaled))
            + (reader == 3 ? TimedReach : StillReach);
        if (seconds > own)
            Fail("CPU microseconds past a picture's own allowance", (long long)(1e6 * seconds), (long long)(1e6 * own));
    }
    // The file read (bytes are decoded where they are), and what the
    // decoder allocated: two pictures at the bound of eight bytes a pixel
    // (a progressive JPEG's coefficients beside its picture) and its
    // tables. A TIFF decodes a strip, a row or a tile at a time into its
    // picture: within half as much again as the picture. Whatever a picture
    // carries beside its pixels takes nothing more, but a TIFF's directory:
    // its values, no more than the file holds, each read once more before
    // it is kept, at most what libtiff allocates at once.
    const bool tiff = bytes.startsWith(QByteArray("II*\0", 4)) || bytes.startsWith(QByteArray("MM\0*", 4));
    const long long read = reader == 1 || reader == 2 ? qint64(size) : 0;
    const long long directory = qint64(size) + std::min<qint64>(qint64(size), 4 << 20);
    // A JPEG read at button size holds the coefficients of all it
    // declares (up to 64 times the pixels it gives), at eight bytes a pixel.
    const long long declared = (reader == 1 || reader == 3) && bytes.startsWith("\xff\xd8")
        ? std::min<qint64>(PictureCodecs::MaxJpegWorkBytes, 8 * UserFile::PicturePixels(bytes))
        : 0;
    const qint64 most = reader == 3 ? TimedPixels : MaxPixels;
    const long long bound = tiff ? 3 * (4 * most) / 2 + read + directory + (128 << 10)
                                 : 2 * (8 * most) + declared + read + (1 << 20);
    if (HeapCount::Peak() - before > bound)
        Fail("heap bytes while decoding", HeapCount::Peak() - before, bound);
    return 0;
}
