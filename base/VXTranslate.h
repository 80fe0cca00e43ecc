#pragma once
#include <QString>

// UI texts by line number in the current language.
class CVXTranslate {
public:
    static QString GetVXWord(int line);
};
