#pragma once
#include <QFont>
#include <QString>

// The windows' sizes are laid out for a desktop where a point is a pixel and
// the system font is 13 pixels high. Every font of the program is built here,
// its size in pixels, so texts keep those metrics whatever the screen's
// resolution and fit the fixed widths they are given.
QFont VXFont(QString const& family, int pixels, int weight = QFont::Normal, bool italic = false);

// "Arial" of the given size: the family nearly every window draws with.
inline QFont VXArial(int pixels, int weight = QFont::Normal)
{
    return VXFont(QStringLiteral("Arial"), pixels, weight);
}

// "Arial" of the given size, or of a smaller one down to the smallest (4 to
// 12 pixels) where the text would be wider than the width at that size: a
// label shrunk to its cell. The fonts are made once.
QFont const& VXArialToFit(QString const& text, int width, int largest, int smallest = 4);

// The family and size of the application font (set on the widgets by
// VXSetApplicationFont, base/widgets/VXApplicationFont.h).
QFont VXApplicationFont();
