#pragma once
// The show the show, profile and older-show targets load into, and what
// they do with a show once it is loaded.
#include <QByteArray>

class CShow;

// The show and the settings it reads, made once.
CShow& FuzzShow();
// A few ticks of playing and output.
void PlayShow();
// Writes the show as Save does and reads the text again: a show the readers
// accepted must be written so that it reads back the same, else abort().
// Then it is played, and written and read once more.
void SaveAndLoadShow();
