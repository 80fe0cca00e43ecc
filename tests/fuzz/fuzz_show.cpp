// libFuzzer entry for the show and profile readers. The first byte picks the
// document kind (bit 0: a fixture profile; else bit 1: an older player show;
// else a show), the rest is the XML text of the document, which goes through
// the decoder as a hex file does.
// A show is loaded as Open loads it, saved and loaded again (which must give
// the same show), played for a few ticks, saved and loaded again. A profile
// is read, patched twice into an empty show, played, and the show then goes
// the same way as a loaded one.
#include "base/IniFile.h"
#include "files/TavrexFile.h"
#include "files/VextorFile.h"
#include "show/FixtureProfile.h"
#include "show/Group.h"
#include "show/Show.h"
#include "show/Trigger.h"
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
CShow* show = nullptr;

bool Parse(CVXFile& file, QByteArray const& xml)
{
    QString error;
    return file.ReadBytes(xml.toHex(), CVXFile::StorageHex, error);
}

void Play()
{
    for (int i = 0; i < 8; i++) {
        show->OnTimer(25);
        show->WriteDmxLevels();
    }
}

QByteArray Written()
{
    CTavrexFile out;
    out.Init();
    show->WriteShow(out);
    return out.doc.toByteArray();
}

// Writes the show as Save does and loads the text again as Open does. What
// the readers accepted is written so that it reads back the same: the second
// writing must equal the first.
void SaveAndLoad()
{
    const QByteArray first = Written();
    CTavrexFile in;
    if (!Parse(in, first) || !show->LoadShow(in)) {
        fprintf(stderr, "a written show is refused\n");
        abort();
    }
    const QByteArray second = Written();
    if (second != first) {
        int i = 0;
        while (i < first.size() && i < second.size() && first[i] == second[i])
            i++;
        fprintf(stderr, "written again differently at %d:\n%s\n----\n%s\n", i,
                first.mid(std::max(0, i - 300), 400).constData(), second.mid(std::max(0, i - 300), 400).constData());
        abort();
    }
    Play();
    // And once more after playing, which moves the playing scenes on.
    CTavrexFile played;
    if (Parse(played, Written()))
        show->LoadShow(played);
    Play();
}

void FuzzProfile(QByteArray const& xml)
{
    CVXFile file;
    if (!Parse(file, xml))
        return;
    CFixtureProfile fast;
    file.ReadFast(&fast);
    auto* profile = new CFixtureProfile();
    if (!file.ReadProfile(profile)) {
        delete profile;
        return;
    }
    profile->Update();
    // Every mode written and read back, as the profile editor saves.
    CVXFile copy;
    copy.Init();
    copy.WriteProfile(profile, true);
    CFixtureProfile reread;
    copy.ReadProfile(&reread);
    reread.Update();

    show->New();
    show->profiles.append(profile);
    show->AddFixture(0, 0, 1, -1, "A", profile, false, false, nullptr);
    // Inside the universe as the patch places fixtures.
    const int n = profile->nbChannels;
    show->AddFixture(qBound(0, 100, n <= 512 ? 512 - n : 0), 1, 2, -1, "B", profile, true, true, nullptr);
    show->UpdateShow(true, false);
    Play();
    SaveAndLoad();
}

// Read into the empty show as Open reads an older show, then saved in the
// current format and loaded again.
void FuzzOlderShow(QByteArray const& xml)
{
    CVextorFile file;
    if (!Parse(file, xml))
        return;
    show->New();
    if (!show->ReadVextorShow(file, false)) {
        show->New();
        return;
    }
    show->UpdateShow(true, false);
    Play();
    SaveAndLoad();
}

void FuzzShow(QByteArray const& xml)
{
    CTavrexFile file;
    if (!Parse(file, xml))
        return;
    if (!show->LoadShow(file))
        return;
    SaveAndLoad();
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_show";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    pIniFile = new CIniFile;
    InitKeyMap();
    show = new CShow;
    pShow = show;
    show->Init(4);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray xml(reinterpret_cast<const char*>(data + 1), int(size - 1));
    if (data[0] & 1)
        FuzzProfile(xml);
    else if (data[0] & 2)
        FuzzOlderShow(xml);
    else
        FuzzShow(xml);
    return 0;
}
