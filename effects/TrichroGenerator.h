#pragma once
#include "show/VXColor.h"
#include <QList>
#include <QVector>

// Builds the frames of a three-colour sequence along a row of beams: one
// colour per beam and frame. Each mode returns the number of frames, 0 when
// the frames would pass the computation budget.
class CTrichroGenerator {
public:
    QVector<CVXColor> frames; // nbFrames x nbBeams, frame after frame
    int curFrame = 0;
    int nbFrames = 0;
    int nbBeams = 0;
    int size = 0;
    int number = 0;
    int skip = 0;
    QList<CVXColor> colors;

    int Rainbow(int beams, int blockSize, int nbColors, int frameSkip, bool direction, bool fade, bool comeBack,
                bool isContinue, QList<CVXColor> const& palette);
    int Wave(int beams, int blockSize, int frameSkip, bool direction, bool fade, bool comeBack, bool isContinue,
             QList<CVXColor> const& palette);
    int HalfWave(int beams, int blockSize, int nbColors, int frameSkip, bool direction, bool fade, bool comeBack,
                 bool isContinue, QList<CVXColor> const& palette);
    int Random(int beams, int blockSize, int nbColors, bool direction, bool fade, bool comeBack, bool isContinue,
               QList<CVXColor> const& palette);
    int Wagons(int beams, int blockSize, int wagonLength, int nbColors, int frameSkip, bool direction, bool fade,
               bool comeBack, bool isContinue, QList<CVXColor> const& palette);

    // Frame builders: each writes frame curFrame (or its mirror for the
    // direction) and advances curFrame.
    void AddNewRainbow(int s, bool direction, bool fade);
    void AddNewWave(int s, bool direction, bool fade);
    void AddNewWave2(int s, bool direction, bool fade);
    void AddNewHalfWave(int half, bool odd);
    void AddNewRandom(int& colorIndex);
    void AddNewWagons(int nbColors);

    // nbFrames zeroed frames of nbBeams colours; false, with no frame and
    // nbFrames 0, past the budget.
    bool AllocateMemory();
    void FillComeBack();
    void ReleaseMemory();
    void InitRandom();
    int GetRandomValue(unsigned int range);

    CVXColor* Frame(int i) { return frames.data() + qint64(i) * nbBeams; }
    CVXColor const* Frame(int i) const { return frames.constData() + qint64(i) * nbBeams; }

private:
    // Stores the arguments of a mode: a size and skip of at least 1, the
    // palette completed to the default colours, number within it.
    void Store(int beams, int blockSize, int nbColors, int frameSkip, QList<CVXColor> const& palette);
    // Allocates n frames and starts at frame 0; false when none may be built.
    bool Begin(qint64 n);
    // Allocates s frames (2s with come back), builds s of them and mirrors
    // the rest.
    template <class Build>
    int Sequence(qint64 s, bool comeBack, Build build);
    // The frame a builder writes for s frames when the direction reverses.
    int Target(int s, bool reverse) const { return reverse ? s - 1 - curFrame : curFrame; }
    void Fill(int frame, CVXColor const& color);

    int wagonLength = 1;
    QVector<bool> taken; // beams lit in the random frame being built
};
