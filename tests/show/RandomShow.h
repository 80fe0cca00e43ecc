#pragma once
// Random shows played twice from one seed, once with every scene's write and
// once with the writes the page leaves out, compared at every tick: the
// seeded test and tools/enginediff share it. A seed gives 1-4 universes,
// profiles of 1-16 channels (dimmers, RGB, RGBW, CMY, 8- and 16-bit pan and
// tilt), fixtures and virtual channels (some past a universe's end), 2-12
// scenes with fades, loops, jumps, release modes, custom fades and effect
// scenes, and the operations of a user while it plays: starts and stops of
// every kind, live options, patch moves and profile swaps. Profiles are never
// removed, so every record's profile stays alive.
#include "PatchHelpers.h"
#include "ShowFixture.h"
#include "effects/EffectKinds.h"
#include "show/Page.h"
#include "show/PlayScene.h"
#include "show/Scene.h"
#include "show/Step.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

namespace RandomShow {

struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
    uint32_t Next()
    {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return uint32_t((s * 0x2545F4914F6CDD1Dull) >> 32);
    }
    // In [lo, hi].
    int Int(int lo, int hi) { return lo + int(Next() % uint32_t(hi - lo + 1)); }
    bool Chance(int percent) { return Int(0, 99) < percent; }
    template <class T> T const& Pick(QList<T> const& list) { return list[Int(0, list.size() - 1)]; }
};

// A profile of random parts, pairs joined as a 16-bit pan or tilt is.
inline CFixtureProfile* MakeRandomProfile(Rng& rng)
{
    const QList<QList<int>> parts = {{vxChannelDimmer},
                                     {vxChannelRed, vxChannelGreen, vxChannelBlue},
                                     {vxChannelRed, vxChannelGreen, vxChannelBlue, vxChannelWhite},
                                     {vxChannelCyan, vxChannelMagenta, vxChannelYellow},
                                     {vxChannelPan, vxChannelTilt},
                                     {vxChannelPan, vxChannelUndef, vxChannelTilt, vxChannelUndef},
                                     {vxChannelShutter},
                                     {vxChannelUndef}};
    QList<int> kinds;
    QList<int> pairs;
    const int wanted = rng.Int(1, 4);
    for (int p = 0; p < wanted; p++) {
        const int which = rng.Int(0, parts.size() - 1);
        if (kinds.size() + parts[which].size() > 16)
            break;
        if (which == 5)
            pairs << kinds.size() << kinds.size() + 2;
        kinds += parts[which];
    }
    CFixtureProfile* profile = MakeProfile(kinds);
    for (int k : pairs)
        JoinFinePair(profile, k);
    return profile;
}

class Player {
public:
    Player(uint64_t seed, bool everyScene) : rng(seed), f(Rng(seed + 1).Int(1, 4)), everyScene(everyScene)
    {
        Build();
    }

    // The output of every universe, then each playing record's fade start.
    QByteArray Tick(int t)
    {
        Operate(t);
        for (CPage* page : pShow->pages)
            page->writeEveryScene = everyScene;
        pShow->OnTimer(25);
        pShow->WriteDmxLevels();
        QByteArray bytes;
        for (int u = 0; u < pShow->nbUniverses; u++)
            bytes.append(reinterpret_cast<char const*>(pShow->finalLevels[u]), 512);
        for (CPlayScene* record : pShow->firstPage->playScenes)
            for (int u = 0; u < record->nbUniverses; u++)
                bytes.append(reinterpret_cast<char const*>(record->startLevels[u]), 512);
        return bytes;
    }

    int Universes() const { return pShow->nbUniverses; }

private:
    Rng rng;
    ShowFixture f;
    bool everyScene;
    QList<CFixtureProfile*> profiles;
    QList<CFixture*> fixtures;
    QList<CScene*> scenes;
    CEffectScene* effect = nullptr;

    void Build()
    {
        const int universes = pShow->nbUniverses;
        for (int u = 0; u < universes; u++)
            pShow->usedUniverses[u] = 1;
        const int nbProfiles = rng.Int(1, 5);
        for (int p = 0; p < nbProfiles; p++)
            profiles << MakeRandomProfile(rng);
        pShow->profiles += profiles; // the show owns them, patched or not
        for (int u = 0; u < universes; u++) {
            int address = rng.Int(0, 20);
            const int count = rng.Int(1, 10);
            for (int i = 0; i < count && address < 512; i++) {
                CFixtureProfile* profile = rng.Pick(profiles);
                fixtures << Patch(*pShow, profile, address, u, fixtures.size() + 1);
                address += profile->GetCurMode()->channels.size() + rng.Int(0, 12);
            }
            // One across the universe's end.
            if (rng.Chance(40)) {
                CFixtureProfile* profile = rng.Pick(profiles);
                const int n = profile->GetCurMode()->channels.size();
                if (n > 1)
                    fixtures << Patch(*pShow, profile, 512 - rng.Int(1, n - 1), u, fixtures.size() + 1);
            }
        }
        const int nbScenes = rng.Int(2, 12);
        for (int s = 0; s < nbScenes; s++)
            scenes << MakeScene(s);
        for (CScene* scene : scenes) {
            if (rng.Chance(20))
                scene->jumpScene = rng.Pick(scenes);
            else if (rng.Chance(10))
                scene->autoJump = true;
            if (scene->playMode == 4)
                for (int k = rng.Int(1, 3); k > 0; k--)
                    scene->releaseList << rng.Pick(scenes);
        }
        QList<CFixture*> colour;
        for (CFixture* fixture : fixtures)
            if (fixture->profile->hasColor)
                colour << fixture;
        if (!colour.isEmpty() && rng.Chance(30)) {
            effect = pShow->AddEffectScene();
            auto* g = new CGradientEffect(rng.Int(300, 2000));
            g->gradientType = rng.Int(0, 1);
            g->pegColors = {CVXColor(rng.Int(0, 255), 90, 10, 0), CVXColor(200, rng.Int(0, 255), 120, 0)};
            g->pegPositions = {0.0, 1.0};
            effect->effects.append(g);
            QList<CFixture*> mine;
            for (CFixture* fixture : colour)
                if (rng.Chance(60))
                    mine << fixture;
            if (mine.isEmpty())
                mine << colour.first();
            pShow->curGroup->selectedFixtures = mine;
            for (CFixture* fixture : fixtures)
                std::fill(fixture->selectedBeams.begin(), fixture->selectedBeams.end(), mine.contains(fixture));
            pShow->UpdateFixturesSelection();
        }
        for (CScene* scene : scenes)
            if (rng.Chance(75))
                pShow->firstPage->StartPlaying(scene, rng.Int(-1, 3), rng.Int(-1, 500), false, false);
    }

    CScene* MakeScene(int s)
    {
        CPage* page = pShow->firstPage;
        CScene* scene = page->AddScene(QString("R%1").arg(s), false);
        scene->playMode = rng.Chance(70) ? 1 : rng.Int(0, 4);
        // Scenes over the whole rig, over a few fixtures or over about half.
        QList<CFixture*> mine;
        const int spread = rng.Int(0, 2);
        if (spread == 0)
            mine = fixtures;
        else if (spread == 1)
            for (int k = rng.Int(1, 3); k > 0; k--)
                mine << rng.Pick(fixtures);
        else
            for (CFixture* fixture : fixtures)
                if (rng.Chance(50))
                    mine << fixture;
        // Virtual channels: one-channel fixtures of the universes.
        QList<CFixture*> virtuals;
        if (rng.Chance(25))
            for (int k = rng.Int(1, 4); k > 0; k--)
                virtuals << pShow->GetVirtualFixture(rng.Int(0, pShow->nbUniverses - 1), rng.Int(0, 511));
        // Channels no step of the scene drives (the fine channel of a pair among them).
        QList<int> undriven;
        if (rng.Chance(40))
            for (int k = rng.Int(1, 3); k > 0; k--)
                undriven << rng.Int(0, 5);
        const int nbSteps = rng.Int(1, 5);
        for (int n = 0; n < nbSteps; n++) {
            auto* step = new CStep(scene, false, false);
            step->fade = rng.Chance(25) ? 0 : rng.Int(1, 30) * 20;
            step->wait = rng.Chance(15) ? 0 : rng.Int(1, 40) * 20;
            for (CFixture* fixture : mine + virtuals) {
                // A step may leave a fixture of its scene out.
                if (rng.Chance(8))
                    continue;
                auto* rec = new CFixtureLevels(fixture, scene, false, true);
                for (int k = 0; k < rec->nbChannels; k++)
                    if (!undriven.contains(k))
                        rec->SetLevel(k, (unsigned char)rng.Int(0, 255), true, false);
                step->fixtureLevels.append(rec);
            }
            scene->steps.append(step);
        }
        if (rng.Chance(30))
            scene->nbLoops = rng.Int(1, 3);
        if (rng.Chance(30))
            scene->fadeInTime = rng.Int(1, 30) * 20;
        if (rng.Chance(30))
            scene->fadeOutTime = rng.Int(1, 30) * 20;
        if (rng.Chance(40)) {
            scene->delayInTime = rng.Chance(50) ? 0 : rng.Int(1, 10) * 25;
            scene->delayOutTime = rng.Chance(50) ? 0 : rng.Int(1, 10) * 25;
            scene->customFadeInTime = rng.Int(0, 40) * 25;
            scene->customFadeOutTime = rng.Int(0, 40) * 25;
            scene->dynamicFadeIn = rng.Chance(50);
            scene->dynamicFadeOut = rng.Chance(50);
        }
        if (rng.Chance(15))
            scene->speed = rng.Int(0, 100);
        scene->UpdateLen();
        return scene;
    }

    void Operate(int t)
    {
        CPage* page = pShow->firstPage;
        if (effect && t % 97 == 5) {
            if (pShow->IsPlaying(effect))
                pShow->StopPlaying(effect, true);
            else
                pShow->StartPlaying(effect, -1, -1);
        }
        if (!rng.Chance(10))
            return;
        CScene* scene = rng.Pick(scenes);
        switch (rng.Int(0, 17)) {
        case 0:
        case 1:
        case 16:
        case 17:
            page->StartPlaying(scene, rng.Int(-1, 3), rng.Int(-1, 600), false, false);
            break;
        case 2: // the fading window's start and stop
            page->StartPlaying(scene, -1, -1, true, false);
            break;
        case 3:
            page->StopPlaying(scene, false, true, true, true);
            break;
        case 4:
            page->StopPlaying(scene, false, false, rng.Chance(50), rng.Chance(70));
            break;
        case 5:
            page->ShortCut(scene, true, true, rng.Chance(20));
            break;
        case 6:
            if (rng.Chance(20))
                page->ReleasePlayingScenes();
            else
                page->NextScene(scene);
            break;
        case 7:
            scene->dimmer = rng.Chance(40) ? 50 : rng.Int(0, 100);
            page->UpdateDimmer(scene);
            break;
        case 8:
            scene->blackOut = !scene->blackOut;
            break;
        case 9:
            scene->beamOn = !scene->beamOn;
            break;
        case 10:
            scene->liveColor = !scene->liveColor;
            scene->color = CVXColor(rng.Int(0, 255), rng.Int(0, 255), rng.Int(0, 255), rng.Int(0, 255));
            break;
        case 11:
            scene->pause = !scene->pause;
            break;
        case 12:
            scene->speed = rng.Chance(50) ? 50 : rng.Int(0, 100);
            break;
        case 13: { // a patch move, anywhere in the show
            CFixture* moved = rng.Pick(fixtures);
            QList<int> oldU{moved->universe}, oldA{moved->address}, counts{moved->GetNbChannels()};
            moved->universe = rng.Int(0, pShow->nbUniverses - 1);
            moved->address = rng.Int(0, 511);
            QList<int> newU{moved->universe}, newA{moved->address};
            pShow->UpdateAddresses(oldU, oldA, newU, newA, counts);
            pShow->UpdateShow(false, false);
            break;
        }
        case 14: { // the patch dialog's profile swap; the old profile stays
            CFixture* swapped = rng.Pick(fixtures);
            swapped->SetProfile(rng.Pick(profiles));
            pShow->UpdateShow(false, false);
            break;
        }
        default:
            page->JumpScene(scene, rng.Pick(scenes));
            break;
        }
    }
};

// Where two runs of a seed first differ, or an empty string.
inline QString Divergence(uint64_t seed, int ticks)
{
    QList<QByteArray> plain;
    int universes = 0;
    {
        Player player(seed, true);
        universes = player.Universes();
        for (int t = 0; t < ticks; t++)
            plain << player.Tick(t);
    }
    Player player(seed, false);
    for (int t = 0; t < ticks; t++) {
        const QByteArray merged = player.Tick(t);
        if (merged == plain[t])
            continue;
        if (merged.size() != plain[t].size())
            return QString("seed %1, tick %2: %3 bytes instead of %4").arg(seed).arg(t).arg(merged.size()).arg(plain[t].size());
        int c = 0;
        while (merged[c] == plain[t][c])
            c++;
        const int block = c / 512;
        return QString("seed %1, tick %2, %3 %4, channel %5: %6 instead of %7")
            .arg(seed)
            .arg(t)
            .arg(block < universes ? "universe" : "fade start block")
            .arg(block < universes ? block : block - universes)
            .arg(c % 512)
            .arg(int((unsigned char)merged[c]))
            .arg(int((unsigned char)plain[t][c]));
    }
    return QString();
}
}
