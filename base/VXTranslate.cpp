/*
 * Keeps line-numbered texts in file-wide tables, read from a folder on demand. The folder has to
 * be set before SetLanguage or GetTitle loads a file, and must end in a separator, since file
 * names are joined straight to it. GetVXWord loads nothing itself: it looks in the current
 * language's table, then in the English one, table 0.
 */
#include "VXTranslate.h"
#include <QFile>
#include <QTextStream>

namespace {
QString g_strFolder;
int g_iAppLanguage = 0;
QStringList languageArray;
// Indexed by language number; an empty list is a table not loaded (yet).
QStringList languageTables[CVXTranslate::NbLanguages];

const char* const tableFiles[CVXTranslate::NbLanguages] = {
    "english.trad", "french.trad", "german.trad", "dutch.trad", "spanish.trad",
    "italian.trad", "brazilian.trad", "czech.trad", "polish.trad",
    "simpchinese.trad", "tradchinese.trad", "korean.trad", "japanese.trad",
};

void LoadTable(int language)
{
    // A table whose file could not be opened stays empty, so the next call tries it again.
    if (languageTables[language].isEmpty())
        LoadLanguageArray(g_strFolder + tableFiles[language], languageTables[language]);
}

QString LineOf(QStringList const& list, int line)
{
    return line >= 0 && line < list.size() ? list.at(line) : QString();
}
}

void LoadLanguageArray(QString const& path, QStringList& list)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The tables are UTF-16LE with a byte-order mark; the stream takes the
    // encoding from the mark and readLine drops "\n" or "\r\n".
    QTextStream in(&file);
    in.setAutoDetectUnicode(true);
    while (!in.atEnd())
        list.append(in.readLine());
}

void CVXTranslate::SetResFolder(QString const& folder)
{
    g_strFolder = folder;
}

void CVXTranslate::SetLanguage(int language)
{
    // Kept even when out of range: with 20, GetLanguage returns 20 while texts come from table 0.
    g_iAppLanguage = language;
    if (language >= 1 && language < NbLanguages)
        LoadTable(language);
    LoadTable(0);
}

int CVXTranslate::GetLanguage()
{
    return g_iAppLanguage;
}

QString CVXTranslate::GetTitle(int language)
{
    if (languageArray.isEmpty())
        LoadLanguageArray(g_strFolder + "languages.trad", languageArray);
    return LineOf(languageArray, language);
}

QString CVXTranslate::GetVXWord(int line)
{
    const bool translated = g_iAppLanguage >= 1 && g_iAppLanguage < NbLanguages;
    QString word = LineOf(languageTables[translated ? g_iAppLanguage : 0], line);
    // A blank line in a translation counts as missing too, so English stands in for it.
    if (word.isEmpty() && g_iAppLanguage != 0)
        word = LineOf(languageTables[0], line);
    return word;
}

void CVXTranslate::Release()
{
    languageArray.clear();
    for (QStringList& table : languageTables)
        table.clear();
}
