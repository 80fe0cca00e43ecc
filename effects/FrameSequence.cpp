/*
 * Manages the storage and shared arguments of a pattern's frames, leaving the arithmetic to
 * FrameStore. Store and AllocateMemory must come before BlankFrame, which reads the first colour
 * and the frame count.
 */
#include "FrameSequence.h"
#include "EffectRandom.h"
#include "FrameStore.h"

bool CFrameSequence::AllocateMemory()
{
    if (FrameStore::Allocate(frames, nbFrames, FrameSize()))
        return true;
    nbFrames = 0;
    return false;
}

void CFrameSequence::FillComeBack()
{
    FrameStore::FillComeBack(frames, FrameSize(), curFrame, nbFrames);
}

void CFrameSequence::ReleaseMemory()
{
    frames.clear();
    frames.squeeze();
}

void CFrameSequence::FillBackground(int frame, CVXColor const& color)
{
    if (frame < 0 || frame >= nbFrames)
        return;
    CVXColor* f = Frame(frame);
    const int n = FrameSize();
    for (int i = 0; i < n; i++)
        f[i] = color;
}

CVXColor* CFrameSequence::BlankFrame(int s, bool reverse)
{
    if (!CanBuild(s))
        return nullptr;
    // With s = 4 and curFrame = 1, the reversed target is frame 2. curFrame is not advanced here;
    // the builder must do that, or Run would not end.
    const int frame = Target(s, reverse);
    FillBackground(frame, colors[0]);
    return Frame(frame);
}

void CFrameSequence::InitRandom()
{
    EffectRandom::Seed();
}

int CFrameSequence::GetRandomValue(unsigned int range)
{
    return FrameStore::RandomValue(range);
}

void CFrameSequence::Store(int blockSize, int nbColors, int frameSkip, QList<CVXColor> const& palette)
{
    size = qMax(1, blockSize);
    // The palette comes first because its completed size bounds number.
    colors = FrameStore::Palette(palette);
    number = qBound(1, nbColors, colors.size());
    skip = qMax(1, frameSkip);
}
