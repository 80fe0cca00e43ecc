#pragma once
#include "EffectFixtures.h"
#include "show/VXColor.h"
#include <QList>
#include <QVector>

// Frame storage and colour arithmetic shared by the sequence and matrix
// generators. Frames live in one flat block, frame after frame, allocated
// once per computation.
namespace FrameStore {
// Colours a computation may hold; a stored size or text could ask for any
// number of frames. Equal to the effect generator's step budget.
constexpr qint64 maxEntries = 16 * 1024 * 1024;

// Drops the old frames and allocates n frames of frameSize colours, every
// byte 0. False, with no frame, when n < 0 or the block would pass
// maxEntries.
bool Allocate(QVector<CVXColor>& frames, qint64 n, qint64 frameSize);

// Frames curFrame .. nbFrames - 1 repeat the built ones backwards:
// frame i = frame nbFrames - 1 - i. curFrame ends at nbFrames.
void FillComeBack(QVector<CVXColor>& frames, int frameSize, int& curFrame, int nbFrames);

// Per channel the show's fade level from b to a at t in 0..1 (held between
// the two, so equal ends stay); outside 0..1 trunc(b x (1 - t) + a x t) in
// single precision held in 0..255, equal ends still staying.
CVXColor Mix(CVXColor const& a, CVXColor const& b, float t);

// The colour of pattern position p: colour (trunc(p) mod number), or with
// fade its mix toward the next colour, 1 - (p - trunc(p)).
CVXColor Cycle(QList<CVXColor> const& colors, int number, float p, bool fade);

// The palette a computation works on: the effect's colours completed to the
// ten default ones, so every index below its size is valid.
QList<CVXColor> Palette(QList<CVXColor> const& colors);

// trunc(draw x 2^-31 x range) in single precision, from the random source.
int RandomValue(unsigned int range);

// An effect length of n steps of stepTime ms, held in the int range.
int Length(int stepTime, qint64 n);

// Positions the pattern advances per frame for beams / factor beams a colour.
int Skip(qint64 count, qint64 size, int factor);

// Writes colours into the raw arrays of one record; made after the last
// resize of the arrays.
struct RawWriter {
    unsigned char *r, *g, *b, *w;
    explicit RawWriter(CColorEffectFixture* rec)
        : r(StepBytes(rec->rawR)), g(StepBytes(rec->rawG)), b(StepBytes(rec->rawB)), w(StepBytes(rec->rawW))
    {
    }
    void Put(int step, CVXColor const& color)
    {
        r[step] = color.r;
        g[step] = color.g;
        b[step] = color.b;
        w[step] = color.w;
    }
};
}
