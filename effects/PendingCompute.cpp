// Effect kinds whose computation has not landed yet: each computes nothing
// and keeps the effect's length. A kind's computation replaces its line here
// with a file of its own (GradientCompute.cpp, TrichroCompute.cpp,
// CurveCompute.cpp, PanTiltCompute.cpp, MatrixAnimCompute.cpp,
// MatrixMediaCompute.cpp for GIF and media, MatrixTextCompute.cpp).
#include "EffectGenerator.h"

void CEffectGenerator::ComputeMatrixGifEffect() {}

void CEffectGenerator::ComputeMatrixMediaEffect() {}

void CEffectGenerator::ComputeMatrixTextEffect() {}
