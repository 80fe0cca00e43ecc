#pragma once
#include <QString>
#include <QStringList>

// Appends every line of a text table file to the list; a file that cannot be
// opened leaves the list as it is.
void LoadLanguageArray(QString const& path, QStringList& list);

// UI texts by line number: one table per language, line n is text n in every
// table, and English fills whatever a translation lacks.
class CVXTranslate {
public:
    enum { NbLanguages = 13 };

    static void SetResFolder(QString const& folder);
    // Makes the language current and loads its table and the English one
    // the first time they are needed.
    static void SetLanguage(int language);
    static int GetLanguage();
    // The language's own name, "" outside 0..12.
    static QString GetTitle(int language);
    // Text n in the current language; "" past the end of the English table.
    static QString GetVXWord(int line);

    // Empties every table (tests); the next SetLanguage or GetTitle loads them again.
    static void Release();
};
