/*
 * Puts preview levels into the show's edit buffers and moves the preview clocks. WriteColorLevels
 * turns a colour into channel values and passes them to WriteEditLevel, which drops targets
 * outside the buffers. Both AdvanceClock forms use MoveClock for the step change and Fraction for
 * the position inside the step.
 */
#include "EditLevels.h"
#include "show/Fixture.h"
#include "show/Show.h"
#include "show/FixtureProfile.h"
#include "show/VXProfile.h"

void WriteEditLevel(CFixture* fixture, CVXChannel* channel, int value)
{
    if (!channel || !pShow || !pShow->editLevels || fixture->universe < 0 || fixture->universe >= pShow->nbUniverses)
        return;
    const int address = fixture->address + channel->index;
    if (address < 0 || address >= 512)
        return;
    pShow->editLevels[fixture->universe][address] = (unsigned char)value;
}

void WriteColorLevels(CFixture* fixture, int beam, int r, int g, int b, int w)
{
    CFixtureProfile* profile = fixture ? fixture->profile : nullptr;
    if (!profile)
        return;
    const bool dimmerOnly = !profile->hasColor && profile->hasDimmer;
    const int count = dimmerOnly ? profile->dimmerChannels.size() : profile->redChannels.size();
    const int first = beam < 0 ? 0 : beam;
    // Beam 2 covers just index 2; in a profile with two groups the range is empty and nothing is
    // written.
    const int end = beam < 0 ? count : qMin(beam + 1, count);
    const bool cmy = profile->isCMY;
    for (int k = first; k < end; k++) {
        if (dimmerOnly) {
            // Red 90, green 120 and blue 30 give a dimmer level of 80.
            WriteEditLevel(fixture, profile->dimmerChannels[k], (r + g + b) / 3);
            continue;
        }
        WriteEditLevel(fixture, profile->redChannels[k], cmy ? 255 - r : r);
        // The loop is sized by the red list; value(k) gives null past a shorter one, which
        // WriteEditLevel ignores.
        WriteEditLevel(fixture, profile->greenChannels.value(k), cmy ? 255 - g : g);
        WriteEditLevel(fixture, profile->blueChannels.value(k), cmy ? 255 - b : b);
        if (profile->hasW)
            WriteEditLevel(fixture, profile->whiteChannels.value(k), w);
    }
}

namespace {
// True when the clock moved on to the next step.
bool MoveClock(int& cur, int& next, int& elapsed, int stepTime, int ms, int n)
{
    elapsed += ms;
    if (stepTime > 0 && elapsed < stepTime)
        return false;
    // n must be at least 1 for the modulo. With a single step both indices stay 0.
    cur = (cur + 1) % n;
    next = (cur + 1) % n;
    elapsed = 0;
    return true;
}

float Fraction(int elapsed, int stepTime)
{
    return stepTime <= 0 ? 1.0f : float(elapsed) / float(stepTime);
}
}

float AdvanceClock(int& cur, int& next, int& elapsed, int stepTime, int ms, int n)
{
    MoveClock(cur, next, elapsed, stepTime, ms, n);
    return Fraction(elapsed, stepTime);
}

float AdvanceClock(int& cur, int& next, int& elapsed, int& stepTime, QList<int> const& stepTimes, int ms, int n)
{
    if (MoveClock(cur, next, elapsed, stepTime, ms, n))
        stepTime = stepTimes.value(next);
    return Fraction(elapsed, stepTime);
}

void SetClockStep(int& cur, int& next, int& elapsed, int step, int ms, int n)
{
    if (step < 0 || step >= n)
        return;
    // elapsed may start beyond the step time; the next tick then moves on.
    cur = step;
    next = (step + 1) % n;
    elapsed = ms;
}
