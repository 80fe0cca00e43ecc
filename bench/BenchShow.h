/*
 * Builds a show in memory and makes it the program's current one. BenchShow creates the CShow and
 * points the globals pShow and pIniFile at its own objects; the helpers reach the show through
 * pShow, so a BenchShow must exist before they are called. A profile comes first, then the
 * fixtures patched with it, then scenes over those fixtures. The destructor clears pShow, so the
 * lifetimes of two must not overlap.
 */
#pragma once
// A show built in memory for the benchmarks and the timing tools.
#include "base/IniFile.h"
#include "show/Fixture.h"
#include "show/FixtureItems.h"
#include "show/FixtureProfile.h"
#include "show/Group.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/Show.h"
#include "show/Step.h"
#include <memory>
#include <vector>

// Channel kinds: 1 pan, 2 tilt, 7 dimmer, 25..27 RGB, 31 white.
inline CFixtureProfile* MakeBenchProfile(QList<int> const& types, QList<int> const& msbChannels)
{
    auto* profile = new CFixtureProfile;
    CVXMode* mode = profile->GetCurMode(); // a new profile has one empty mode
    for (int k = 0; k < types.size(); k++) {
        auto* ch = new CVXChannel;
        ch->index = k;
        ch->type = types[k];
        mode->channels.append(ch);
    }
    // Each entry is the index of a coarse channel whose fine one follows directly, so k + 1 must
    // exist: {0, 2} pairs 0 with 1 and 2 with 3.
    for (int k : msbChannels) {
        CVXChannel* coarse = mode->channels[k];
        CVXChannel* fine = mode->channels[k + 1];
        coarse->msb = true;
        coarse->index16Bits = k + 1;
        coarse->channel16Bits = fine;
        fine->lsb = true;
        fine->index16Bits = k;
        fine->channel16Bits = coarse;
    }
    profile->InitChannels();
    pShow->profiles.append(profile);
    return profile;
}

inline CFixture* Patch(CFixtureProfile* profile, int universe, int address, int id, CFixtureItem* item)
{
    CFixture* fixture = pShow->AddFixture(address, universe, id, -1, QString("F%1").arg(id), profile, false, false,
                                          item);
    pShow->usedUniverses[universe] = 1;
    return fixture;
}

// A scene over the given fixtures: nbSteps steps of pseudo-random levels.
inline CScene* MakeScene(CPage* page, QList<CFixture*> const& fixtures, int nbSteps, int fade, int wait, int seed)
{
    CScene* scene = page->AddScene(QString("S%1").arg(seed), false);
    scene->playMode = 1; // no release between the scenes
    unsigned v = 12345u + unsigned(seed) * 7919u;
    for (int n = 0; n < nbSteps; n++) {
        auto* step = new CStep(scene, false, false);
        step->fade = fade;
        step->wait = wait;
        for (CFixture* fixture : fixtures) {
            auto* rec = new CFixtureLevels(fixture, scene, false, true);
            const int count = fixture->profile->GetCurMode()->channels.size();
            for (int k = 0; k < count; k++) {
                // One sequence, wrapping on overflow, runs through all steps and fixtures, so a
                // seed gives the same levels on every run. Bits 16 to 23 are taken because the
                // lowest bits of such a generator repeat after short periods.
                v = v * 1103515245u + 12345u;
                rec->SetLevel(k, (unsigned char)(v >> 16), true, false);
            }
            step->fixtureLevels.append(rec);
        }
        scene->steps.append(step);
    }
    scene->UpdateLen();
    return scene;
}

struct BenchShow {
    std::vector<CFixtureItem> items; // the view's items outlive the show
    std::unique_ptr<CShow> show;
    CIniFile ini;
    CIniFile* oldIniFile = pIniFile;

    explicit BenchShow(int universes, size_t nbItems = 1024)
        : items(nbItems, CFixtureItem(vxShapeRect, 0, false)), show(new CShow)
    {
        pShow = show.get();
        pIniFile = &ini;
        show->Init(universes);
    }
    ~BenchShow()
    {
        // Destroyed by hand while both globals still point at this bench, so that code run by the
        // show's destructor can still use them.
        show.reset();
        pShow = nullptr;
        pIniFile = oldIniFile;
    }
};
