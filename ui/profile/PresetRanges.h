#pragma once
#include <QList>

class CVXPreset;

// DMX range arithmetic of a channel's preset list, apart from any widget.
// The list is ordered by range, lowest first; width is the span the user
// typed last (-1 while unset) and sizes new ranges.

// Gives p its range for insertion at index (-1 appends and becomes the
// count), shrinking a neighbour where it has to. p is not put into the list.
// False, with nothing changed, when there is no room at that place.
bool PlacePresetRange(QList<CVXPreset*> const& presets, int& index, int width, CVXPreset* p);

// A typed start or end of preset i, clamped, pushing the neighbours it runs
// into; returns the new range width (end - start of preset i).
int SetPresetStart(QList<CVXPreset*> const& presets, int i, int value);
int SetPresetEnd(QList<CVXPreset*> const& presets, int i, int value);

// The two pushing walks: below preset index, and above it.
void PushPreviousPresets(QList<CVXPreset*> const& presets, int index);
void PushNextPresets(QList<CVXPreset*> const& presets, int index);
