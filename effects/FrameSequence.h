#pragma once
#include "show/VXColor.h"
#include <QList>
#include <QVector>

// The frames a colour pattern computation builds, one flat block frame after
// frame, and the pattern's arguments. A subclass says how many colours a
// frame holds and writes the frames.
class CFrameSequence {
public:
    virtual ~CFrameSequence() = default;

    QVector<CVXColor> frames; // nbFrames x FrameSize(), frame after frame
    int curFrame = 0;
    int nbFrames = 0;
    int size = 0;
    int number = 0; // colours in use
    int skip = 0;
    QList<CVXColor> colors;

    // nbFrames zeroed frames; false, with nbFrames 0, past the budget.
    bool AllocateMemory();
    void FillComeBack();
    void ReleaseMemory();
    // Every colour of the frame; a frame outside the sequence is left alone.
    void FillBackground(int frame, CVXColor const& color);
    void InitRandom();
    int GetRandomValue(unsigned int range);

    CVXColor* Frame(int i) { return frames.data() + qint64(i) * FrameSize(); }
    CVXColor const* Frame(int i) const { return frames.constData() + qint64(i) * FrameSize(); }

protected:
    virtual int FrameSize() const = 0;
    // Stores size, number and skip of at least 1 and the palette completed
    // to the default colours, number within it.
    void Store(int blockSize, int nbColors, int frameSkip, QList<CVXColor> const& palette);
    // The frame a builder writes for s frames when the direction reverses.
    int Target(int s, bool reverse) const { return reverse ? s - 1 - curFrame : curFrame; }
    bool CanBuild(int s) const { return curFrame < nbFrames && s <= nbFrames; }
    // A builder's next frame of s (its mirror when reverse) filled with the
    // first colour; null once the frames are built.
    CVXColor* BlankFrame(int s, bool reverse);
    // Starts s frames (2s with come back) through start(n), builds s of them
    // with build(s) and mirrors the rest. The frame count, 0 when start
    // fails.
    template <class Start, class Build>
    int Run(qint64 s, bool comeBack, Start start, Build build)
    {
        if (!start(comeBack ? 2 * s : s))
            return 0;
        while (curFrame < s && curFrame < nbFrames)
            build(int(s));
        if (comeBack)
            FillComeBack();
        return nbFrames;
    }
};
