#pragma once
#include "show/FadeLevel.h"
#include <QByteArray>
#include <QList>

class CFixture;
class CVXChannel;

// Helpers of the effect previews, which play the generator's computed steps
// on their own clock and write the show's edit levels.

// The previews' one way into the show: the edit level of a fixture channel.
// Nothing for a missing channel, a universe the show lacks or a channel past
// the universe's end (a fixture patched beyond channel 512).
void WriteEditLevel(CFixture* fixture, CVXChannel* channel, int value);

// A colour into a fixture's edit levels: red, green and blue into a colour
// group (cyan, magenta and yellow as 255 - level), white as it is; a profile
// with a dimmer but no colour mixing takes the mean of red, green and blue on
// its dimmer. beam: the colour group or dimmer written, -1 every one of them.
void WriteColorLevels(CFixture* fixture, int beam, int r, int g, int b, int w);

// One tick of a preview clock over n >= 1 steps: at most one step further
// (the remainder dropped) once the step time is reached. A step time <= 0
// (a file may hold it) moves on at every tick. The fraction of the way from
// the current step to the next, in single precision: 1 for such a step time.
float AdvanceClock(int& cur, int& next, int& elapsed, int stepTime, int ms, int n);
// The same over steps of their own lengths: moving on, the step time becomes
// the time to the new next step, stepTimes[next] (0 past the list), and the
// fraction is taken of it.
float AdvanceClock(int& cur, int& next, int& elapsed, int& stepTime, QList<int> const& stepTimes, int ms, int n);

// Puts a preview clock of n steps at ms into a step; a step outside 0..n - 1
// is ignored.
void SetClockStep(int& cur, int& next, int& elapsed, int step, int ms, int n);

// Step k of a step array; 0 outside it.
inline int StepAt(QByteArray const& steps, int k)
{
    return k >= 0 && k < steps.size() ? (unsigned char)steps[k] : 0;
}

// A 16-bit pair's step k: coarse x 256 + fine.
inline int StepAt16(QByteArray const& coarse, QByteArray const& fine, int k)
{
    return StepAt(coarse, k) * 256 + StepAt(fine, k);
}

// The level f of the way from step cur to step next, as the show fades:
// these levels reach the fixtures, so equal steps hold.
inline int BlendSteps(QByteArray const& steps, int cur, int next, float f)
{
    return FadeLevel(StepAt(steps, cur), StepAt(steps, next), f);
}

inline int BlendSteps16(QByteArray const& coarse, QByteArray const& fine, int cur, int next, float f)
{
    return FadeLevel(StepAt16(coarse, fine, cur), StepAt16(coarse, fine, next), f);
}
