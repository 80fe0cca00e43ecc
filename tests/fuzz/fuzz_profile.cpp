// A fixture profile file: the quick read of the profile library's list,
// the full read of the patch dialog's Open, then the profile written with
// every mode and read back as the profile editor saves, and patched twice
// into an empty show that is played, saved and loaded again. The first byte
// picks the storage of the XML text that follows.
#include "FuzzInput.h"
#include "FuzzShow.h"
#include "files/VXFile.h"
#include "show/FixtureProfile.h"
#include "show/Show.h"
#include <QtGlobal>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzInput in(data, size);
    const int storage = in.Below(StoreCount);
    // The library lists both suffixes; hex text is what the program writes.
    const QString path = ScratchPath(QStringLiteral("profile.kvp"));
    WriteScratch(path, StoreDocument(in.Rest(), storage));
    CShow& show = FuzzShow();

    CFixtureProfile probe;
    probe.Open(path, true);
    auto* profile = new CFixtureProfile;
    if (!profile->Open(path, false)) {
        delete profile;
        return 0;
    }
    profile->Update();
    CVXFile copy;
    copy.Init();
    copy.WriteProfile(profile, true);
    CFixtureProfile reread;
    copy.ReadProfile(&reread);
    reread.Update();

    show.New();
    show.profiles.append(profile);
    show.AddFixture(0, 0, 1, -1, "A", profile, false, false, nullptr);
    // Inside the universe as the patch places fixtures.
    const int n = profile->nbChannels;
    show.AddFixture(qBound(0, 100, n <= 512 ? 512 - n : 0), 1, 2, -1, "B", profile, true, true, nullptr);
    show.UpdateShow(true, false);
    PlayShow();
    SaveAndLoadShow();
    show.New();
    return 0;
}
