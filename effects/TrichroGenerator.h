#pragma once
#include "FrameSequence.h"

// Builds the frames of a three-colour sequence along a row of beams: one
// colour per beam and frame. Each mode returns the number of frames, 0 when
// the frames would pass the computation budget.
class CTrichroGenerator final : public CFrameSequence {
public:
    int nbBeams = 0;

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

protected:
    int FrameSize() const override { return nbBeams; }

private:
    // Stores the beams and the arguments of a mode.
    void Store(int beams, int blockSize, int nbColors, int frameSkip, QList<CVXColor> const& palette);
    // Allocates n frames and starts at frame 0; false when none may be built.
    bool Begin(qint64 n);
    // Run on the beams.
    template <class Build>
    int Sequence(qint64 s, bool comeBack, Build build);
    // A wave band's colour at beam position q around its middle: the second
    // colour, or with fade its mix toward the first by the distance.
    CVXColor BandColor(qint64 q, qint64 mid, bool fade) const;

    int wagonLength = 1;
    QVector<bool> taken; // beams lit in the random frame being built
};
