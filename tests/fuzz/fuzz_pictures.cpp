// Picture bytes through the helper that decodes every picture a show, a
// profile or the user names: whatever the bytes claim, what the decoder
// builds stays within the bound the caller gave. The first byte picks the
// reader: a still from bytes, a still from a file decoded at button size,
// or the frames of an animation. Past the bound are aborts: a picture or
// frame of more pixels, more frames or more pixels in all than allowed,
// and (outside the sanitizers) a heap peak above two pictures at the bound
// of eight bytes a pixel (16-bit channels) and the decoders' tables.
#include "FuzzInput.h"
#include "HeapCount.h"
#include "base/UserFile.h"
#include <QImageReader>
#include <cstdio>
#include <cstdlib>

namespace {
const qint64 MaxPixels = 256 * 256;
const UserFile::AnimationLimits Limits{MaxPixels, 16, 4 * MaxPixels};

[[noreturn]] void Fail(const char* what, long long got, long long bound)
{
    std::fprintf(stderr, "%s: %lld, bound %lld\n", what, got, bound);
    std::abort();
}

void CheckPixels(QImage const& picture, qint64 bound)
{
    const qint64 pixels = qint64(picture.width()) * picture.height();
    if (pixels > bound)
        Fail("a picture decoded past its bound", pixels, bound);
}

void ReadAnimation(QString const& path)
{
    UserFile::Animation animation;
    if (!animation.Open(path, Limits))
        return;
    int frames = 0;
    qint64 all = 0;
    for (QImage frame = animation.Next(); !frame.isNull(); frame = animation.Next()) {
        CheckPixels(frame, Limits.framePixels);
        all += qint64(frame.width()) * frame.height();
        if (++frames > Limits.frames)
            Fail("frames decoded", frames, Limits.frames);
        if (all > Limits.allPixels)
            Fail("pixels of all frames", all, Limits.allPixels);
    }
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
    switch (reader) {
    case 0:
        CheckPixels(UserFile::DecodePicture(bytes, MaxPixels), MaxPixels);
        break;
    case 1:
        CheckPixels(UserFile::ReadPicture(path, MaxPixels, QSize(140, 60)), 140 * 60);
        break;
    default:
        ReadAnimation(path);
    }
    // The file read whole, and what the decoder allocated.
    const long long bound = 2 * (8 * MaxPixels) + 2 * qint64(size) + (2 << 20);
    if (HeapCount::Counted && HeapCount::Peak() - before > bound)
        Fail("heap bytes while decoding", HeapCount::Peak() - before, bound);
    return 0;
}
