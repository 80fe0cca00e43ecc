/*
 * Defines the names of the ready-made effects. Their order matters, because an effect id is the
 * table's first id plus the position: a name inserted in the middle shifts the ids behind it.
 */
#include "ReadyEffects.h"

const QStringList PRESET_EFFECTS = {"Dimmer", "Shutter open", "Strob", "Iris", "Prism", "Prism rotation",
                                    "Prism index", "Zoom", "Gobo rotation", "Gobo index"};
const QStringList TRICHRO_EFFECTS = {"RGB", "RGBW", "Rainbow x1", "Rainbow x2", "Random Color", "Random White",
                                     "Wave"};
const QStringList MATRIX_EFFECTS = {"Circles", "Wave", "Fountain", "Text", "GIF"};
const QStringList PANTILT_EFFECTS = {"Square", "Circle", "Star", "Cross", "Flower", "Vortex", "Random",
                                     "Square phasing", "Circle phasing", "Center"};
