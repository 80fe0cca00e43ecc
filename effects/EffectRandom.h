#pragma once
#include <QVector>

// The one source of random numbers of the effects engine: the C library
// generator seeded with the milliseconds of the current time, drawing in
// 0..maxValue (the range the effects scale with 4.656613e-10). Tests put a
// fixed sequence in its place and the default back.
namespace EffectRandom {
constexpr int maxValue = 0x7fffffff;

void Seed();
int Draw();

// Draws the given values in turn, starting over after the last and at each
// seeding. An empty list puts the default back.
void UseSequence(QVector<int> const& values);
void UseDefault();
}
