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
// decoded at length, takes more).
#include "FuzzInput.h"
#include "HeapCount.h"
#include "base/PictureCodecs.h"
#include "base/UserFile.h"
#include <QImageReader>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {
const qint64 MaxPixels = 256 * 256;
const UserFile::AnimationLimits Limits{MaxPixels, 16, 4 * MaxPixels};

// A decoder spends tens of nanoseconds on a pixel. The decoders are the
// system's, which the sanitizers leave as they are, but their allocator is
// slower.
const double SecondsPerPixel = FUZZ_SANITIZED ? 2e-6 : 1e-6;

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
    const int reader = in.Below(3);
    const QByteArray bytes = in.Rest();
    const QString path = ScratchPath(QStringLiteral("picture"));
    if (reader != 0)
        WriteScratch(path, bytes);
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
    default:
        pixels = ReadAnimation(path);
    }
    // Any picture up to the bound may be measured, decoded and then found
    // broken: its pixels are allowed besides.
    const double seconds = CpuSeconds() - start;
    const double allowed = SecondsPerPixel * double(MaxPixels + pixels);
    if (seconds > allowed)
        Fail("CPU microseconds while decoding", (long long)(1e6 * seconds), (long long)(1e6 * allowed));
    // The file read (bytes are decoded where they are), and what the
    // decoder allocated: two pictures at the bound of eight bytes a pixel
    // (a progressive JPEG's coefficients beside its picture) and its
    // tables. A TIFF decodes a strip, a row or a tile at a time into its
    // picture: within half as much again as the picture. Whatever a picture
    // carries beside its pixels takes nothing more, but a TIFF's directory:
    // its values, no more than the file holds, each read once more before
    // it is kept, at most what libtiff allocates at once.
    const bool tiff = bytes.startsWith(QByteArray("II*\0", 4)) || bytes.startsWith(QByteArray("MM\0*", 4));
    const long long read = reader != 0 ? qint64(size) : 0;
    const long long directory = qint64(size) + std::min<qint64>(qint64(size), 4 << 20);
    // A JPEG read at button size holds the coefficients of all it
    // declares (up to 64 times the pixels it gives), at eight bytes a pixel.
    const long long declared = reader == 1 && bytes.startsWith("\xff\xd8")
        ? std::min<qint64>(PictureCodecs::MaxJpegWorkBytes, 8 * UserFile::PicturePixels(bytes))
        : 0;
    const long long bound = tiff ? 3 * (4 * MaxPixels) / 2 + read + directory + (128 << 10)
                                 : 2 * (8 * MaxPixels) + declared + read + (1 << 20);
    if (HeapCount::Peak() - before > bound)
        Fail("heap bytes while decoding", HeapCount::Peak() - before, bound);
    return 0;
}
