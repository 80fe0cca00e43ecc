#include "EditLevels.h"
#include "show/Fixture.h"
#include "show/Show.h"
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

float AdvanceClock(int& cur, int& next, int& elapsed, int stepTime, int ms, int n)
{
    elapsed += ms;
    if (stepTime <= 0 || elapsed >= stepTime) {
        cur = (cur + 1) % n;
        next = (cur + 1) % n;
        elapsed = 0;
    }
    return stepTime <= 0 ? 1.0f : float(elapsed) / float(stepTime);
}

void SetClockStep(int& cur, int& next, int& elapsed, int step, int ms, int n)
{
    if (step < 0 || step >= n)
        return;
    cur = step;
    next = (step + 1) % n;
    elapsed = ms;
}
