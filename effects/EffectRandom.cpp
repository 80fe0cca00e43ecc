/*
 * Serves random draws from rand() or from an installed list, with the list and its position shared
 * by all callers.
 */
#include "EffectRandom.h"
#include <QTime>
#include <cstdlib>

static_assert(RAND_MAX == EffectRandom::maxValue, "the effects scale rand() by 1 / 2^31");

namespace {
QVector<int> sequence;
int next = 0;
}

void EffectRandom::Seed()
{
    if (sequence.isEmpty())
        srand(unsigned(QTime::currentTime().msec()));
    else
        next = 0;
}

int EffectRandom::Draw()
{
    if (sequence.isEmpty())
        return rand();
    const int value = sequence[next];
    next = (next + 1) % sequence.size();
    // Clears the sign bit, so a listed -1 is drawn as maxValue.
    return value & maxValue;
}

void EffectRandom::UseSequence(QVector<int> const& values)
{
    sequence = values;
    next = 0;
}

void EffectRandom::UseDefault()
{
    UseSequence({});
}
