#pragma once
#include <QString>

// Trigger record of pages, scenes, groups and the live commands.
class CVXTrigger {
public:
    QString shortCut;

    void SetShortCut(QString const& text) { shortCut = text; }
};
