// libFuzzer entry for the show and profile readers. The first byte picks the
// document kind (even: a show, odd: a fixture profile), the rest is the XML
// text of the document, which goes through the decoder as a hex file does.
// A show is loaded as Open loads it, played for a few ticks, saved and loaded
// again. A profile is read, patched twice into an empty show, played, and the
// show then goes the same way as a loaded one.
#include "base/IniFile.h"
#include "files/TavrexFile.h"
#include "show/FixtureProfile.h"
#include "show/Group.h"
#include "show/Show.h"
#include "show/Trigger.h"
#include <QGuiApplication>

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

// Writes the show as Save does and loads the text again as Open does.
void SaveAndLoad()
{
    CTavrexFile out;
    out.Init();
    show->WriteShow(out);
    CTavrexFile in;
    if (Parse(in, out.doc.toByteArray()))
        show->LoadShow(in);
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
    show->AddFixture(100, 1, 2, -1, "B", profile, true, true, nullptr);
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
    Play();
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
    else
        FuzzShow(xml);
    return 0;
}
