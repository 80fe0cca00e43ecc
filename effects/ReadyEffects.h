#pragma once
#include <QStringList>

// The catalogue of ready-made effects offered after a patch change. An
// entry's position in its table fixes its effect id: the table's first id
// plus the position, so that each exists at most once per show.
extern const QStringList PRESET_EFFECTS;  // ids 0..9
extern const QStringList TRICHRO_EFFECTS; // ids 100..106
extern const QStringList MATRIX_EFFECTS;  // ids 200..204
extern const QStringList PANTILT_EFFECTS; // ids 300..309

enum { presetEffectIds = 0, trichroEffectIds = 100, matrixEffectIds = 200, panTiltEffectIds = 300 };
