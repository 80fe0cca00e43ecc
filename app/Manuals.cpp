// The user manuals: PDF files in Manuals/<language folder>/ beside the
// program, opened in the desktop's viewer.
#include "Tavrex.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXMessageBox.h"
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {
// Text number of the first manual's title; manuals 1 to 9 follow it as 475 to 483.
const int kFirstManualLine = 474;
// Indexed by language number, so the order must match the translator's; languages 9 and 10 share
// one folder.
const char* const kFolders[CVXTranslate::NbLanguages] = {
    "En/", "Fr/", "De/", "Du/", "Es/", "It/", "Br/", "Cz/", "Pl/", "Cn/", "Cn/", "Kr/", "Jp/",
};
// The languages whose manuals carry the English title and a suffix.
const char* AsianSuffix(int language)
{
    switch (language) {
    case 9:
    case 10:
        return " cn";
    case 11:
        return " kr";
    case 12:
        return " jp";
    default:
        return nullptr;
    }
}
}

std::function<void(QString const&)> Tavrex::openManual;

// Builds the file name from the translated title. For an Asian language it switches to language 0
// for the lookup and then back: manual 3 in language 9 is text 477 in English plus " cn" and
// ".pdf".
QString Tavrex::GetManual(int number)
{
    const int language = CVXTranslate::GetLanguage();
    const char* suffix = AsianSuffix(language);
    if (suffix)
        CVXTranslate::SetLanguage(0);
    // A number outside 1 to 9 gives the first manual.
    QString name = CVXTranslate::GetVXWord(kFirstManualLine + (number >= 1 && number <= 9 ? number : 0));
    if (suffix) {
        name += tr(suffix);
        CVXTranslate::SetLanguage(language);
    }
    return name + tr(".pdf");
}

void Tavrex::StartManual(int number)
{
    const auto open = [](QString const& path) {
        // The result tells only whether the file exists, not whether a viewer opened it.
        if (!QFileInfo::exists(path))
            return false;
        // When set, openManual replaces the desktop's viewer and gets the path as built, not made
        // absolute.
        if (openManual)
            openManual(path);
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
        return true;
    };
    const int language = CVXTranslate::GetLanguage();
    // Guards the folder table against a language number outside it; such a language uses the
    // English folder.
    const bool known = language >= 0 && language < CVXTranslate::NbLanguages;
    if (open(tr("Manuals/") + tr(known ? kFolders[language] : "En/") + GetManual(number)))
        return;
    // GetManual reads the current language, so it is switched to English for the second try, which
    // also drops the suffix, and restored before anything is shown.
    CVXTranslate::SetLanguage(0);
    const QString english = tr("Manuals/") + tr("En/") + GetManual(number);
    CVXTranslate::SetLanguage(language);
    if (!open(english))
        VXInformation(this, "Info", "There is no manual...");
}

// Each slot passes its own number less one, as manuals count from 0.
void Tavrex::OnManual1() { StartManual(0); }
void Tavrex::OnManual2() { StartManual(1); }
void Tavrex::OnManual3() { StartManual(2); }
void Tavrex::OnManual4() { StartManual(3); }
void Tavrex::OnManual5() { StartManual(4); }
void Tavrex::OnManual6() { StartManual(5); }
void Tavrex::OnManual7() { StartManual(6); }
void Tavrex::OnManual8() { StartManual(7); }
void Tavrex::OnManual9() { StartManual(8); }
void Tavrex::OnManual10() { StartManual(9); }
