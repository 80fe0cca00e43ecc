#pragma once
#include <QImage>
#include <QList>
#include <QPair>

// The level faders' pieces (Sliders/TavSlider/) and the small icons of the
// time editor and the universe selector (Icons/), each with its file name
// below the pictures folder.
QList<QPair<QString, QImage>> FaderPictures();
