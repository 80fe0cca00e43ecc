/*
 * Holds one show for the whole process and checks that saving is stable: the show is written,
 * loaded from that text and written again, and both texts must match byte for byte. State left by
 * one input is therefore still there for the next, until a load replaces it.
 */
#include "FuzzShow.h"
#include "FuzzInput.h"
#include "base/IniFile.h"
#include "files/TavrexFile.h"
#include "show/Show.h"
#include "show/Trigger.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
bool Parse(CVXFile& file, QByteArray const& xml)
{
    QString error;
    return file.ReadBytes(xml.toHex(), CVXFile::StorageHex, error);
}

QByteArray Written()
{
    QByteArray xml;
    QString error;
    FuzzShow().ShowBytes(xml, error);
    return xml;
}
}

CShow& FuzzShow()
{
    static CShow* show = nullptr;
    if (!show) {
        InitFuzzApplication(true);
        UseFuzzLimits();
        // pIniFile and pShow are set before Init, so code it reaches finds both.
        pIniFile = new CIniFile;
        InitKeyMap();
        show = new CShow;
        pShow = show;
        show->Init(4);
    }
    return *show;
}

void PlayShow()
{
    for (int i = 0; i < 8; i++) {
        FuzzShow().OnTimer(25);
        FuzzShow().WriteDmxLevels();
    }
}

void SaveAndLoadShow()
{
    CShow& show = FuzzShow();
    const QByteArray first = Written();
    CTavrexFile in;
    if (!Parse(in, first) || !show.LoadShow(in)) {
        fprintf(stderr, "a written show is refused\n");
        abort();
    }
    const QByteArray second = Written();
    if (second != first) {
        int i = 0;
        // Stops at the first differing byte, or at the shorter length when one text begins the
        // other. For i = 1000 the excerpts cover bytes 700 to 1099.
        while (i < first.size() && i < second.size() && first[i] == second[i])
            i++;
        fprintf(stderr, "written again differently at %d:\n%s\n----\n%s\n", i,
                first.mid(std::max(0, i - 300), 400).constData(), second.mid(std::max(0, i - 300), 400).constData());
        abort();
    }
    PlayShow();
    // And once more after playing, which moves the playing scenes on.
    CTavrexFile played;
    // After playing, the text is not compared and a refusal does not abort.
    if (Parse(played, Written()))
        show.LoadShow(played);
    PlayShow();
}
