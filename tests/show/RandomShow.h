#pragma once
// Random shows played twice from one seed, once with every scene's write and
// once with the writes the page leaves out, compared at every tick: the
// seeded test and tools/enginediff share it. A seed gives 1-4 universes,
// profiles of 1-16 channels (dimmers, RGB, RGBW, CMY, 8- and 16-bit pan and
// tilt, the fine channel after, before or apart from its coarse one),
// fixtures and virtual channels (some past a universe's end, some starting on
// the last channel of the one before), 2-12 scenes on two pages with fades,
// loops, jumps, release modes, custom fades and effect scenes (in most shows
// a quarter to a half of them ending after one or two loops with a jump or a
// "next", started together now and then), some driving
// only the coarse or only the fine channels of their pairs, and the
// operations of a user while it plays, up to three between two ticks of
// 10 to 100 ms: starts and stops of every kind, live options of a scene and
// of the show, Release Scenes, the fading window's slider, levels set,
// records added and removed, steps pasted and deleted, scenes deleted,
// fixtures removed (one of a playing scene's first step taken out of every
// step and the patch, then that scene stopped), patch moves and profile
// swaps. Some shows also hold a group of scenes over the same fixtures that
// fading buttons and the fading window start, stop and cross-fade together
// (custom fades with delays, dynamic or not, paused and resumed). A profile
// leaves the show only with its last fixture. Each tick
// also checks every fixture's count of playing scenes against what the
// starts of the scenes that play counted. Effect scenes of a small library
// start and stop at any tick, several commands at once now and then (as
// MIDI and key triggers send them): copies for random selections, stops
// for a selection (fading out a part) and of all copies, Release Effects,
// library scenes deleted and added, and the shown page changed. Now and then
// effect commands, fixture removals, patch moves and profile swaps come
// mixed in one tick; some shows hold a small matrix whose effect starts and
// stops, the matrix removed at any tick (right after a start among them);
// and operations land on the tick a custom fade of the group ends.
#include "PatchHelpers.h"
#include "ShowFixture.h"
#include "effects/EffectKinds.h"
#include "show/Group.h"
#include "show/UniverseBuffers.h"
#include "tests/files/OldShow.h"
#include "show/Matrix.h"
#include "show/Page.h"
#include "show/PlayScene.h"
#include "show/Scene.h"
#include "show/Step.h"
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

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

// The 16-bit pairs of a random profile as it was made: per channel the
// index of its fine channel (-1 when it is no coarse channel of a pair), and
// whether it is the fine channel of one.
struct ProfileShape {
    std::vector<int> fineOf;
    std::vector<bool> lsb;
};

// A profile of random parts, pairs joined as a 16-bit pan or tilt is. With
// `layouts`, now and then a pair's fine channel is left without its fine
// flag, as some profile files have it.
inline CFixtureProfile* MakeRandomProfile(Rng& rng, ProfileShape* shape = nullptr, Rng* layouts = nullptr)
{
    struct Part {
        QList<int> kinds;
        QList<QPair<int, int>> pairs; // (coarse, fine) within the part
    };
    const QList<Part> parts = {{{vxChannelDimmer}, {}},
                               {{vxChannelRed, vxChannelGreen, vxChannelBlue}, {}},
                               {{vxChannelRed, vxChannelGreen, vxChannelBlue, vxChannelWhite}, {}},
                               {{vxChannelCyan, vxChannelMagenta, vxChannelYellow}, {}},
                               {{vxChannelPan, vxChannelTilt}, {}},
                               {{vxChannelPan, vxChannelUndef, vxChannelTilt, vxChannelUndef}, {{0, 1}, {2, 3}}},
                               {{vxChannelShutter}, {}},
                               {{vxChannelUndef}, {}},
                               {{vxChannelUndef, vxChannelPan, vxChannelUndef, vxChannelTilt}, {{1, 0}, {3, 2}}},
                               {{vxChannelPan, vxChannelDimmer, vxChannelUndef}, {{0, 2}}}};
    QList<int> kinds;
    QList<QPair<int, int>> pairs;
    const int wanted = rng.Int(1, 4);
    for (int p = 0; p < wanted; p++) {
        // Pairs with the fine channel first come often: the page's 16-bit
        // checks must not assume the coarse channel first.
        Part const& part = rng.Chance(20) ? parts[8] : parts[rng.Int(0, parts.size() - 1)];
        if (kinds.size() + part.kinds.size() > 16)
            break;
        for (auto const& pair : part.pairs)
            pairs << qMakePair(kinds.size() + pair.first, kinds.size() + pair.second);
        kinds += part.kinds;
    }
    CFixtureProfile* profile = MakeProfile(kinds);
    for (auto const& pair : pairs)
        JoinFinePair(profile, pair.first, pair.second);
    if (layouts && !pairs.isEmpty() && layouts->Chance(30))
        profile->GetCurMode()->channels[layouts->Pick(pairs).second]->lsb = false;
    if (shape) {
        shape->fineOf.assign(size_t(kinds.size()), -1);
        shape->lsb.assign(size_t(kinds.size()), false);
        for (auto const& pair : pairs) {
            shape->fineOf[size_t(pair.first)] = pair.second;
            shape->lsb[size_t(pair.second)] = true;
        }
    }
    return profile;
}

// Moves where the next objects land: blocks of random sizes taken from the
// heap (some given back, leaving holes) and the record pool's free slots
// handed back in a random order. What the engine computes must not depend on
// it. The blocks are kept until the shaker goes.
class AddressShaker {
public:
    explicit AddressShaker(uint64_t shake)
    {
        if (!shake)
            return;
        Rng rng(shake ^ 0x5A5A5A5Aull);
        for (int i = rng.Int(1, 400); i > 0; i--)
            blocks.push_back(std::malloc(size_t(rng.Int(1, 24) * (rng.Chance(10) ? 512 : 16))));
        for (size_t i = 0; i < blocks.size(); i++)
            if (rng.Chance(50)) {
                std::free(blocks[i]);
                blocks[i] = nullptr;
            }
        std::vector<void*> taken;
        for (int i = rng.Int(1, 3000); i > 0; i--)
            taken.push_back(CFixtureLevels::operator new(sizeof(CFixtureLevels)));
        for (size_t i = taken.size(); i > 1; i--)
            std::swap(taken[i - 1], taken[size_t(rng.Int(0, int(i) - 1))]);
        for (void* slot : taken)
            CFixtureLevels::operator delete(slot, sizeof(CFixtureLevels));
    }
    ~AddressShaker()
    {
        for (void* block : blocks)
            std::free(block);
    }
    AddressShaker(AddressShaker const&) = delete;
    AddressShaker& operator=(AddressShaker const&) = delete;

private:
    std::vector<void*> blocks;
};

// The scenes whose records the page dropped (stopped or deleted) during a
// tick; an import's scene chooser.
struct StopHooks : CMainHooks {
    QSet<CScene*> stopped;
    std::function<bool(QList<bool>&, bool&)> chooser;
    void StopPlayingScene(CPage*, CScene* scene) override { stopped.insert(scene); }
    bool RunImportDialog(QList<bool>& keep, bool& newPage) override { return chooser && chooser(keep, newPage); }
};

// A step's records as (fixture, levels).
using Records = QList<QPair<CFixture*, QByteArray>>;

inline Records RecordsOf(CStep const* step)
{
    Records out;
    for (CFixtureLevels const* rec : step->fixtureLevels)
        out << qMakePair(rec->fixture, rec->levels.toByteArray());
    return out;
}

inline bool IsAddressFixture(CFixture const* fixture)
{
    return fixture && !fixture->profile && pShow->IsValidAddress(fixture->universe, fixture->address)
        && pShow->virtualFixtures[fixture->universe][fixture->address] == fixture;
}

// The merge of levels held by address into the fixtures, plainly: for each
// fixture in list order, each record by address within its channels, from
// the step's last record to its first, goes into the fixture's first
// record of the step (made, zeroed, and appended when it has none).
inline void ReferenceMerge(Records& records, QList<CFixture*> const& fixtures)
{
    for (CFixture* fixture : fixtures) {
        const int count = fixture->GetNbChannels();
        for (int i = records.size() - 1; i >= 0; i--) {
            CFixture* virt = records[i].first;
            if (!IsAddressFixture(virt) || virt->universe != fixture->universe || virt->address < fixture->address
                || virt->address >= fixture->address + count)
                continue;
            int own = -1;
            for (int j = 0; j < records.size() && own < 0; j++)
                if (records[j].first == fixture)
                    own = j;
            if (own < 0) {
                records << qMakePair(fixture, QByteArray(count, 0));
                own = records.size() - 1;
            }
            QByteArray& levels = records[own].second;
            const int k = virt->address - fixture->address;
            if (levels.size() <= k)
                levels.append(QByteArray(k + 1 - levels.size(), 0));
            levels[k] = records[i].second.isEmpty() ? char(0) : records[i].second[0];
            records.removeAt(i);
        }
    }
}

// Where a step's image that holds differs from what its records write now
// (an image carried over a change of them puts stale levels on stage), or
// an empty string.
inline QString StaleImage(CScene* scene, CStep* step)
{
    CStepImage const* image = step ? step->ReadyImage(scene) : nullptr;
    if (!image)
        return QString();
    const int universes = pShow->nbUniverses;
    std::vector<unsigned char> levels(image->touched.size() * 512, 0), cover(levels.size(), 0);
    for (CFixtureLevels const* rec : step->fixtureLevels) {
        const int u = rec->fixture->universe;
        const int a = rec->fixture->address;
        const int n = ChannelsInUniverse(u, a, rec->nbChannels, universes);
        if (n <= 0)
            continue;
        const auto at = std::find(image->touched.begin(), image->touched.end(), u);
        if (at == image->touched.end())
            return QString("scene %1: its image leaves universe %2 out").arg(scene->name).arg(u);
        const size_t place = size_t(at - image->touched.begin()) * 512 + size_t(a);
        for (int k = 0; k < n; k++) {
            levels[place + size_t(k)] = rec->GetLevel(k);
            cover[place + size_t(k)] = 0xFF;
        }
    }
    for (size_t c = 0; c < levels.size(); c++)
        if (cover[c] != image->cover[c] || (cover[c] && levels[c] != image->levels[c]))
            return QString("scene %1: its image holds %2 on universe %3, channel %4 where the records write %5")
                .arg(scene->name)
                .arg(image->cover[c] ? int(image->levels[c]) : -1)
                .arg(image->touched[c / 512])
                .arg(c % 512)
                .arg(cover[c] ? int(levels[c]) : -1);
    return QString();
}

class Player {
public:
    // A shake other than 0 moves the show's objects to other addresses.
    // Later draws: imports of older files while the show plays, profiles
    // whose fine channel lacks its flag, a fixture's records of two channel
    // counts; without them a seed plays the show it always played.
    Player(uint64_t seed, bool everyScene, uint64_t shake = 0, bool later = false)
        : shaker(shake), rng(seed), effectRng(seed ^ 0xEFFEC7ull), more(seed ^ 0x5DEECE66Dull),
          massRng(seed ^ 0xFADE5ull), togetherRng(seed ^ 0x70637E7ull), chainRng(seed ^ 0xC4A1Eull), f(Rng(seed + 1).Int(1, 4)), everyScene(everyScene), fx(seed ^ 0xC0FFEE11ull),
          mix(seed ^ 0x3A7121ull), later(later), layoutRng(seed ^ 0x1A7007ull), importRng(seed ^ 0x1B907Aull),
          twiceRng(seed ^ 0x7A1CEull)
    {
        pMainWnd = &hooks;
        hooks.chooser = [this](QList<bool>& keep, bool& newPage) { return Choose(keep, newPage); };
        Build();
        BuildEffects();
        BuildMatrix();
    }

    // The output of every universe, then page by page its scratch levels
    // (where the target of its last fade stands for a later dynamic fade) and
    // each playing record's fade start and dynamic fade levels.
    QByteArray Tick(int t)
    {
        hooks.stopped.clear();
        // The starts of each operation counted before the next one may edit
        // a first step; the scenes it deleted dropped.
        auto operation = [this](auto op) {
            op();
            TakeCounts();
            Prune();
        };
        operation([&] { Operate(t); });
        operation([&] { OperateEffects(); });
        if (later && importRng.Chance(2))
            operation([&] { Import(t); });
        for (int n = more.Chance(10) ? more.Int(1, 2) : 0; n > 0; n--)
            operation([&] { Operate(-1); }); // -1: no effect start or stop
        if (more.Chance(4))
            operation([&] { OperateShow(); });
        if (more.Chance(1))
            operation([&] { RemoveFromPlaying(); });
        if (more.Chance(5))
            MoveFadingSlider();
        if (!massScenes.isEmpty() && massRng.Chance(6))
            operation([&] { MassFade(); });
        if (!chained.isEmpty() && chainRng.Chance(10))
            operation([&] { StartChained(); });
        if (mix.Chance(6))
            for (int n = mix.Int(2, 5); n > 0; n--)
                operation([&] { MixedCommand(); });
        if (matrixScene && mix.Chance(5))
            operation([&] { OperateMatrix(t); });
        // Now and then the tick runs to where a custom fade of the group
        // ends, with operations before it.
        const int fadeEnd = !massScenes.isEmpty() && mix.Chance(40) ? MassFadeEnd() : 0;
        if (fadeEnd)
            for (int n = mix.Int(1, 3); n > 0; n--)
                operation([&] { AtFadeEnd(); });
        // A fault found: the tick would play freed memory.
        if (!countFault.isEmpty())
            return {};
        MoveFader();
        for (CPage* page : pShow->pages)
            page->writeEveryScene = everyScene;
        const int ms = more.Chance(85) ? 25 : more.Int(10, 100);
        pShow->OnTimer(fadeEnd ? fadeEnd : ms);
        pShow->WriteDmxLevels();
        Prune();
        CheckCounts(t);
        QByteArray bytes = Output();
        if (later)
            bytes += std::exchange(chooserOutput, QByteArray());
        return bytes;
    }

    int Universes() const { return pShow->nbUniverses; }
    // The first playing count found wrong or effect found naming a removed
    // matrix, or an empty string.
    QString CountFault() const { return countFault; }

private:
    // The output of every universe, then page by page its scratch levels and
    // each playing record's fade start, dynamic fade levels and snap flags.
    QByteArray Output() const
    {
        QByteArray bytes;
        for (int u = 0; u < pShow->nbUniverses; u++)
            bytes.append(reinterpret_cast<char const*>(pShow->finalLevels[u]), 512);
        for (CPage* page : pShow->pages) {
            for (int u = 0; u < pShow->nbUniverses; u++)
                bytes.append(reinterpret_cast<char const*>(page->pageLevels[u]), 512);
            for (CPlayScene* record : page->playScenes)
                for (int u = 0; u < record->nbUniverses; u++) {
                    bytes.append(reinterpret_cast<char const*>(record->startLevels[u]), 512);
                    if (record->dynFadeLevels)
                        bytes.append(reinterpret_cast<char const*>(record->dynFadeLevels[u]), 512);
                    if (later && u < record->scene->nbUniverses)
                        bytes.append(reinterpret_cast<char const*>(record->scene->snapChannels[u]), 512);
                }
        }
        return bytes;
    }

    AddressShaker shaker; // before the show: it moves the show's objects
    Rng rng;
    // Apart, so that the shows without an effect stay as they were.
    Rng effectRng;
    Rng more; // draws of the later operations, so that the older ones keep theirs
    Rng massRng; // the mass fades' own draws
    Rng togetherRng; // apart, so that the groups keep their other draws
    QList<CScene*> massScenes;
    Rng chainRng; // the chained scenes' own draws
    QList<CScene*> chained;
    StopHooks hooks; // outlives the show
    ShowFixture f;
    bool everyScene;
    QList<CFixtureProfile*> profiles;
    QHash<CFixtureProfile*, ProfileShape> shapes;
    QList<CFixture*> fixtures;
    QList<CScene*> scenes;
    CEffectScene* effect = nullptr;
    // The effect commands' own draws and library (the scene above among it).
    Rng fx;
    QList<CEffectScene*> library;
    QList<CFixture*> colourFixtures; // with colour channels, as built
    Rng mix; // the mixed commands', the matrix's and the fade ends' draws
    CMatrix* matrix = nullptr;
    QList<CFixture*> cells;
    CEffectScene* matrixScene = nullptr;
    bool later;
    Rng layoutRng; // the later layouts' draws
    Rng importRng; // the imports' draws
    Rng twiceRng;  // apart, so that the imports keep their other draws
    QTemporaryDir importDir;
    int imports = 0;
    // The file's records of each scene and step, in file order.
    struct FileRecord {
        int universe, address;
        QByteArray levels; // one per channel of its profile
    };
    QList<QList<QList<FileRecord>>> fileScenes;
    // What the import's steps give, worked out from the show as the chooser
    // left it: each page's scenes and each step's records.
    QList<QList<CScene*>> expectedPages;
    QHash<CStep*, Records> expectedRecords;
    QByteArray chooserOutput; // the ticks while the chooser is open
    QList<CScene*> keptImports;
    // Per playing scene, the records of its first step when it started.
    QHash<CScene*, QList<CFixture*>> counted;
    QString countFault;

    void Build()
    {
        const int universes = pShow->nbUniverses;
        for (int u = 0; u < universes; u++)
            pShow->usedUniverses[u] = 1;
        const int nbProfiles = rng.Int(1, 5);
        for (int p = 0; p < nbProfiles; p++) {
            ProfileShape shape;
            profiles << MakeRandomProfile(rng, &shape, later ? &layoutRng : nullptr);
            shapes.insert(profiles.last(), shape);
        }
        pShow->profiles += profiles; // the show owns them, patched or not
        for (int u = 0; u < universes; u++) {
            int address = rng.Int(0, 20);
            const int count = rng.Int(1, 10);
            for (int i = 0; i < count && address < 512; i++) {
                CFixtureProfile* profile = rng.Pick(profiles);
                fixtures << Patch(*pShow, profile, address, u, fixtures.size() + 1);
                const int n = profile->GetCurMode()->channels.size();
                // Now and then the next fixture starts on this one's last
                // channel, its fine channel maybe.
                address += rng.Chance(15) ? std::max(1, n - 1) : n + rng.Int(0, 12);
            }
            // One across the universe's end.
            if (rng.Chance(40)) {
                CFixtureProfile* profile = rng.Pick(profiles);
                const int n = profile->GetCurMode()->channels.size();
                if (n > 1)
                    fixtures << Patch(*pShow, profile, 512 - rng.Int(1, n - 1), u, fixtures.size() + 1);
            }
        }
        CPage* second = rng.Chance(40) ? pShow->AddPage("Second") : nullptr;
        pShow->curPage = pShow->firstPage;
        const int nbScenes = rng.Int(2, 12);
        for (int s = 0; s < nbScenes; s++)
            scenes << MakeScene(s, second && rng.Chance(35) ? second : pShow->firstPage);
        if (later)
            StepsOfTwoCounts();
        for (CScene* scene : scenes) {
            QList<CScene*> mates;
            for (CScene* other : scenes)
                if (PageOf(other) == PageOf(scene))
                    mates << other;
            if (rng.Chance(20))
                scene->jumpScene = rng.Pick(mates);
            else if (rng.Chance(10))
                scene->autoJump = true;
            // The scene editor's list: each scene once.
            if (scene->playMode == 4)
                for (int k = rng.Int(1, 3); k > 0; k--) {
                    CScene* other = rng.Pick(mates);
                    if (!scene->releaseList.contains(other))
                        scene->releaseList << other;
                }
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
        BuildChains();
        for (CScene* scene : scenes)
            if (rng.Chance(75))
                PageOf(scene)->StartPlaying(scene, rng.Int(-1, 3), rng.Int(-1, 500), rng.Chance(40), false);
        BuildMassScenes();
        TakeCounts();
    }

    // A quarter to a half of the scenes of most shows end after one or two
    // loops with a jump or a "next", as a cue list's scenes hand over to
    // one another, and some shows hold such a list of 3-8 scenes over the
    // same fixtures: on the tick one of them ends, its target starts while
    // the scenes after it on the page still write the same channels.
    void BuildChains()
    {
        if (!chainRng.Chance(80))
            return;
        QList<CScene*> cues;
        if (!fixtures.isEmpty() && chainRng.Chance(75)) {
            CPage* page = pShow->pages.size() > 1 && chainRng.Chance(30) ? pShow->pages.last() : pShow->firstPage;
            QList<CFixture*> shared;
            for (CFixture* fixture : fixtures)
                if (chainRng.Chance(60))
                    shared << fixture;
            if (shared.isEmpty())
                shared = fixtures;
            for (int n = chainRng.Int(3, 8); n > 0; n--) {
                CScene* scene = page->AddScene(QString("Q%1").arg(cues.size()), false);
                for (int k = chainRng.Int(1, 3); k > 0; k--) {
                    auto* step = new CStep(scene, false, false);
                    step->fade = chainRng.Chance(40) ? 0 : chainRng.Int(1, 10) * 20;
                    step->wait = chainRng.Int(1, 15) * 20;
                    for (CFixture* fixture : shared) {
                        auto* rec = new CFixtureLevels(fixture, scene, false, true);
                        for (int c : Driven(fixture, 0, {}))
                            if (c < rec->nbChannels)
                                rec->SetLevel(c, (unsigned char)chainRng.Int(0, 255), true, false);
                        step->fixtureLevels.append(rec);
                    }
                    scene->steps.append(step);
                }
                scene->UpdateLen();
                cues << scene;
            }
            scenes += cues;
        }
        const int share = chainRng.Int(25, 50);
        for (CScene* scene : scenes) {
            if (!cues.contains(scene) && !chainRng.Chance(share))
                continue;
            scene->nbLoops = chainRng.Int(1, 2);
            scene->autoJump = chainRng.Chance(30);
            QList<CScene*> mates;
            for (CScene* other : scenes)
                if (other != scene && PageOf(other) == PageOf(scene))
                    mates << other;
            scene->jumpScene = scene->autoJump || mates.isEmpty() ? nullptr : chainRng.Pick(mates);
            scene->autoJump = scene->autoJump || mates.isEmpty();
            chained << scene;
        }
    }

    // Chained scenes of a page started together from their beginning, as
    // one key or a fading button's list starts them, with a few others; the
    // scenes they hand over to stopped first, as a cue list is started anew.
    void StartChained()
    {
        Prune();
        for (int i = chained.size() - 1; i >= 0; i--)
            if (!scenes.contains(chained[i]))
                chained.removeAt(i);
        if (chained.isEmpty())
            return;
        CPage* page = PageOf(chainRng.Pick(chained));
        QList<CScene*> group, targets;
        for (CScene* scene : chained)
            if (PageOf(scene) == page && chainRng.Chance(60)) {
                group << scene;
                const int next = (page->scenes.indexOf(scene) + 1) % page->scenes.size();
                targets << (scene->autoJump ? page->scenes[next] : scene->jumpScene);
            }
        // Mostly none of them waits to be handed over to.
        for (CScene* target : targets)
            if (chainRng.Chance(70))
                group.removeOne(target);
        for (CScene* scene : scenes)
            if (PageOf(scene) == page && !group.contains(scene) && !targets.contains(scene) && chainRng.Chance(30))
                group << scene;
        for (CScene* target : targets)
            if (target && !group.contains(target) && chainRng.Chance(80))
                page->StopPlaying(target, false, false, false, false);
        for (int i = group.size() - 1; i > 0; i--)
            group.swapItemsAt(i, chainRng.Int(0, i));
        for (CScene* scene : group)
            page->StartPlaying(scene, -1, -1, false, false);
    }

    // A group of 6 to 24 scenes of one page over the same fixtures (all, or
    // one set), each driving all their channels, the coarse or the fine ones
    // of pairs, with custom fades: many fading at once write the same
    // channels, mostly to be written again by the next.
    void BuildMassScenes()
    {
        if (!massRng.Chance(35) || fixtures.isEmpty())
            return;
        CPage* page = pShow->pages.size() > 1 && massRng.Chance(30) ? pShow->pages.last() : pShow->firstPage;
        QList<CFixture*> shared = fixtures;
        if (massRng.Chance(40)) {
            shared.clear();
            for (CFixture* fixture : fixtures)
                if (massRng.Chance(60))
                    shared << fixture;
            if (shared.isEmpty())
                shared << fixtures.first();
        }
        const int count = massRng.Int(6, 24);
        for (int s = count; s > 0; s--) {
            // Half the group made before one of its fixtures took a profile
            // of another channel count: the scenes share their fixtures,
            // not their records' counts.
            if (later && s == count / 2 && layoutRng.Chance(60))
                TakeOtherCount(layoutRng.Pick(shared));
            CScene* scene = page->AddScene(QString("M%1").arg(massScenes.size()), false);
            scene->playMode = massRng.Chance(90) ? 1 : massRng.Int(0, 4);
            QList<CFixture*> mine = shared;
            if (massRng.Chance(15)) // one of the group on fewer fixtures
                mine = mine.mid(0, massRng.Int(1, mine.size()));
            const int only = massRng.Chance(70) ? 0 : massRng.Int(1, 2);
            for (int n = massRng.Int(1, 3); n > 0; n--) {
                auto* step = new CStep(scene, false, false);
                step->fade = massRng.Chance(30) ? 0 : massRng.Int(1, 20) * 20;
                step->wait = massRng.Int(0, 30) * 20;
                for (CFixture* fixture : mine) {
                    auto* rec = new CFixtureLevels(fixture, scene, false, true);
                    for (int k : Driven(fixture, only, {}))
                        if (k < rec->nbChannels)
                            rec->SetLevel(k, (unsigned char)massRng.Int(0, 255), true, false);
                    step->fixtureLevels.append(rec);
                }
                scene->steps.append(step);
            }
            scene->delayInTime = massRng.Chance(20) ? massRng.Int(1, 8) * 25 : 0;
            scene->delayOutTime = massRng.Chance(20) ? massRng.Int(1, 8) * 25 : 0;
            scene->customFadeInTime = massRng.Int(0, 48) * 25;
            scene->customFadeOutTime = massRng.Int(0, 48) * 25;
            scene->dynamicFadeIn = massRng.Chance(15);
            scene->dynamicFadeOut = massRng.Chance(15);
            if (massRng.Chance(10))
                scene->fadeInTime = massRng.Int(1, 30) * 20;
            if (massRng.Chance(10))
                scene->fadeOutTime = massRng.Int(1, 30) * 20;
            scene->UpdateLen();
            massScenes << scene;
        }
        // Often the whole group's fade-ins (or delays) end on one tick, as
        // those of a fading button's scenes do.
        if (togetherRng.Chance(50)) {
            const int fade = togetherRng.Int(1, 48) * 25;
            const int delay = togetherRng.Chance(25) ? togetherRng.Int(1, 8) * 25 : 0;
            const int plain = togetherRng.Int(1, 30) * 20;
            for (CScene* scene : massScenes) {
                scene->customFadeInTime = fade;
                scene->delayInTime = delay;
                scene->fadeInTime = plain;
            }
        }
        // Opened playing, as a fading button pressed at once.
        if (massRng.Chance(40))
            for (CScene* scene : massScenes)
                page->StartPlaying(scene, -1, -1, true, false);
    }

    // A fading button or the fading window on the group: many scenes started
    // with their custom fade-in (some already playing), many stopped with
    // their custom fade-out while others fade in, plain stops and starts
    // among them, or the window's pause.
    void MassFade()
    {
        for (int i = massScenes.size() - 1; i >= 0; i--)
            if (!PageOf(massScenes[i]))
                massScenes.removeAt(i);
        if (massScenes.isEmpty())
            return;
        QList<CScene*> in, out;
        for (CScene* scene : massScenes)
            (massRng.Chance(50) ? in : out) << scene;
        switch (massRng.Int(0, 5)) {
        case 0:
        case 1: // a fading button: the whole list fades in
            in = massScenes;
            out.clear();
            break;
        case 2: // a cross-fade to one scene
            out = massScenes;
            in = {out.takeAt(massRng.Int(0, out.size() - 1))};
            break;
        case 3: // the window's Play of two lists
            break;
        case 4: { // the window's pause, held or let go
            const bool pause = massRng.Chance(60);
            for (CScene* scene : massScenes)
                if (scene->fadingIn || scene->fadingOut)
                    scene->pause = pause;
            return;
        }
        default: // a fade-out of the whole list, a few stopped plainly
            in.clear();
            out = massScenes;
            break;
        }
        if (massRng.Chance(30)) // the lists in another order
            for (int i = in.size() - 1; i > 0; i--)
                in.swapItemsAt(i, massRng.Int(0, i));
        for (CScene* scene : out)
            if (CPage* page = PageOf(scene))
                page->StopPlaying(scene, false, !massRng.Chance(10), true, true);
        for (CScene* scene : in)
            if (CPage* page = PageOf(scene))
                page->StartPlaying(scene, -1, -1, !massRng.Chance(10), false);
    }

    static CPage* PageOf(CScene* scene)
    {
        for (CPage* page : pShow->pages)
            if (page->scenes.contains(scene))
                return page;
        return nullptr;
    }

    // The channels of a fixture a scene drives: all but a few undriven ones,
    // or only the coarse or only the fine channels of its pairs (the others
    // as they are).
    QList<int> Driven(CFixture* fixture, int only, QList<int> const& undriven) const
    {
        QList<int> driven;
        const int n = fixture->profile ? fixture->profile->GetCurMode()->channels.size() : 1;
        auto found = shapes.constFind(fixture->profile);
        ProfileShape const* shape = found != shapes.constEnd() ? &*found : nullptr;
        for (int k = 0; k < n; k++) {
            const bool coarse = shape && shape->fineOf[size_t(k)] >= 0;
            const bool fine = shape && shape->lsb[size_t(k)];
            if ((only == 1 && fine) || (only == 2 && coarse) || undriven.contains(k))
                continue;
            driven << k;
        }
        return driven;
    }

    CScene* MakeScene(int s, CPage* page)
    {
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
        // 0: every channel; 1: the coarse channels of pairs, not the fine
        // ones; 2: the fine ones only.
        const int only = rng.Chance(50) ? 0 : rng.Chance(70) ? 1 : 2;
        const int nbSteps = rng.Int(1, 5);
        for (int n = 0; n < nbSteps; n++) {
            auto* step = new CStep(scene, false, false);
            step->fade = rng.Chance(25) ? 0 : rng.Int(1, 30) * 20;
            step->wait = rng.Chance(15) ? 0 : rng.Int(1, 40) * 20;
            for (CFixture* fixture : mine + virtuals) {
                // A step may leave a fixture of its scene out; a fixture
                // picked twice has one record.
                if (rng.Chance(8) || step->GetFixtureLevels(fixture))
                    continue;
                auto* rec = new CFixtureLevels(fixture, scene, false, true);
                for (int k : Driven(fixture, only, undriven))
                    if (k < rec->nbChannels)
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
        if (rng.Chance(50)) {
            scene->delayInTime = rng.Chance(50) ? 0 : rng.Int(1, 10) * 25;
            scene->delayOutTime = rng.Chance(50) ? 0 : rng.Int(1, 10) * 25;
            scene->customFadeInTime = rng.Int(0, 40) * 25;
            scene->customFadeOutTime = rng.Int(0, 40) * 25;
            scene->dynamicFadeIn = rng.Chance(70);
            scene->dynamicFadeOut = rng.Chance(70);
        }
        if (rng.Chance(15))
            scene->speed = rng.Int(0, 100);
        scene->UpdateLen();
        return scene;
    }

    // Scenes and fixtures the show deleted leave the lists. The group's and
    // the chains' entries go null at once, before a scene made later (an
    // import's) can take the same address and pass for one of them; their
    // lists keep their lengths, so that the draws made on them stay.
    void Prune()
    {
        for (int i = scenes.size() - 1; i >= 0; i--)
            if (!PageOf(scenes[i]))
                scenes.removeAt(i);
        for (QList<CScene*>* list : {&massScenes, &chained})
            for (CScene*& scene : *list)
                if (scene && !PageOf(scene))
                    scene = nullptr;
    }

    // Each fixture counts the playing scenes whose first step held a record
    // of it when they started.
    void CheckCounts(int t)
    {
        TakeCounts();
        if (!countFault.isEmpty())
            return;
        QHash<CFixture*, int> expected;
        for (QList<CFixture*> const& list : counted)
            for (CFixture* fixture : list)
                expected[fixture]++;
        for (QList<CFixture*> const* list : {&pShow->globalGroup->fixtures, &pShow->virtualFixtList})
            for (CFixture* fixture : *list)
                if (fixture->playingScenes != expected.value(fixture)) {
                    countFault = QString("tick %1, fixture at %2.%3: %4 playing scenes counted instead of %5")
                                     .arg(t)
                                     .arg(fixture->universe)
                                     .arg(fixture->address)
                                     .arg(fixture->playingScenes)
                                     .arg(expected.value(fixture));
                    return;
                }
    }

    // The records of the first step of each scene that started since the
    // last look, taken after each operation: a later one may edit that step.
    void TakeCounts()
    {
        QSet<CScene*> playing;
        for (CPage* page : pShow->pages)
            for (CPlayScene* record : page->playScenes)
                if (!record->scene->IsEffect())
                    playing.insert(record->scene);
        for (auto it = counted.begin(); it != counted.end();)
            if (!playing.contains(it.key()) || hooks.stopped.contains(it.key()))
                it = counted.erase(it);
            else
                ++it;
        for (CScene* scene : playing)
            if (!counted.contains(scene)) {
                QList<CFixture*>& list = counted[scene];
                if (!scene->steps.isEmpty())
                    for (CFixtureLevels* rec : scene->steps[0]->fixtureLevels)
                        list << rec->fixture;
            }
        hooks.stopped.clear();
    }

    CFixtureLevels* PickRecord(CScene* scene, CStep** in = nullptr)
    {
        if (scene->steps.isEmpty())
            return nullptr;
        // The first step half the time: its records are the playing counts'.
        CStep* step = rng.Chance(50) ? scene->steps.first() : rng.Pick(scene->steps);
        if (in)
            *in = step;
        return step->fixtureLevels.isEmpty() ? nullptr : rng.Pick(step->fixtureLevels);
    }

    // The edits of the scene editor and the patch, on any scene, playing or not.
    void Edit(CScene* scene)
    {
        switch (rng.Int(0, 6)) {
        case 0:
        case 1: { // a level set
            if (CFixtureLevels* rec = PickRecord(scene))
                rec->SetLevel(rng.Int(0, std::max(0, rec->nbChannels - 1)), (unsigned char)rng.Int(0, 255), true,
                              false);
            break;
        }
        case 2: { // a fixture added to every step, with a level
            CFixture* fixture = rng.Pick(fixtures);
            scene->CheckActivFixture(fixture);
            if (!scene->steps.isEmpty())
                if (CFixtureLevels* rec = rng.Pick(scene->steps)->GetFixtureLevels(fixture))
                    rec->SetLevel(0, (unsigned char)rng.Int(0, 255), true, false);
            break;
        }
        case 3: { // a record deleted
            CStep* step = nullptr;
            if (CFixtureLevels* rec = PickRecord(scene, &step)) {
                step->fixtureLevels.removeOne(rec);
                delete rec;
            }
            break;
        }
        case 4: { // a step copied and pasted
            if (scene->steps.isEmpty())
                break;
            QList<CStep*> clip{new CStep(scene, rng.Pick(scene->steps), nullptr)};
            scene->AddSteps(rng.Int(-1, scene->steps.size() - 1), clip);
            qDeleteAll(clip);
            scene->UpdateLen();
            break;
        }
        case 5: { // a step deleted, as the editor does
            if (scene->steps.size() < 2)
                break;
            scene->selectedSteps = {rng.Pick(scene->steps)};
            scene->RemoveSelectedSteps(true);
            if (!scene->steps.contains(scene->curStep))
                scene->curStep = nullptr;
            scene->UpdateLen();
            break;
        }
        default: // fixtures removed from the patch, when nothing playing uses them
            RemoveFromPatch(rng.Pick(fixtures));
            break;
        }
    }

    bool RemoveFromPatch(CFixture* fixture)
    {
        QList<CFixture*> gone{fixture};
        if (fixtures.size() < 2 || !pShow->CanRemoveFixtures(gone))
            return false;
        for (QList<CFixture*>& list : counted)
            list.removeAll(fixture);
        fixtures.removeOne(fixture);
        pShow->RemoveFixtures(gone, false);
        pShow->UpdateShow(false, false);
        // A profile goes with its last fixture.
        for (int i = profiles.size() - 1; i >= 0; i--)
            if (!pShow->profiles.contains(profiles[i]))
                shapes.remove(profiles.takeAt(i));
        return true;
    }

    // A fixture of a playing scene's first step (counted at its start) taken
    // out of every step of the show and of the patch, then that scene stopped.
    void RemoveFromPlaying()
    {
        QList<CScene*> playing;
        for (CPage* page : pShow->pages)
            for (CPlayScene* record : page->playScenes)
                if (scenes.contains(record->scene) && !record->scene->steps.isEmpty()
                    && !record->scene->steps[0]->fixtureLevels.isEmpty())
                    playing << record->scene;
        if (playing.isEmpty())
            return;
        CScene* scene = more.Pick(playing);
        CFixture* fixture = more.Pick(scene->steps[0]->fixtureLevels)->fixture;
        if (!fixtures.contains(fixture)) // a virtual channel stays
            return;
        for (CScene* other : scenes)
            for (CStep* step : other->steps)
                for (int i = step->fixtureLevels.size() - 1; i >= 0; i--)
                    if (step->fixtureLevels[i]->fixture == fixture)
                        delete step->fixtureLevels.takeAt(i);
        if (RemoveFromPatch(fixture))
            PageOf(scene)->StopPlaying(scene, false, false, more.Chance(50), more.Chance(50));
    }

    // The fading window's slider: the custom fades playing put at one time.
    void MoveFadingSlider()
    {
        const int t = more.Int(0, 1200);
        for (CPage* page : pShow->pages)
            for (CPlayScene* record : page->playScenes) {
                CScene* scene = record->scene;
                if (scene->customFade && (scene->fadingIn || scene->fadingOut))
                    scene->SetCustomFadeTime(t, scene->fadingOut);
            }
    }

    // The live options of the whole show and its Release Scenes.
    void OperateShow()
    {
        switch (more.Int(0, 6)) {
        case 0:
            pShow->SetDimmer(more.Chance(40) ? 50 : more.Int(0, 100));
            break;
        case 1:
            pShow->SetBlackOut(!pShow->blackOut);
            break;
        case 2:
            pShow->SetBeamOn(!pShow->beamOn);
            break;
        case 3:
            pShow->SetSpeed(more.Chance(50) ? 50 : more.Int(0, 100));
            break;
        case 4:
            pShow->SetPause(!pShow->pause);
            break;
        case 5:
            pShow->SetLiveColor(!pShow->liveColor);
            pShow->SetColor((unsigned char)more.Int(0, 255), (unsigned char)more.Int(0, 255),
                            (unsigned char)more.Int(0, 255));
            break;
        default:
            pShow->ReleasePlayingScenes();
            break;
        }
    }

    // The levels of a fixture in a playing step set in the scene editor (a
    // fader drag, a colour or a preset) between ticks, most often in a step
    // being faded to.
    void MoveFader()
    {
        if (!rng.Chance(30))
            return;
        CPage* page = rng.Pick(pShow->pages);
        if (page->playScenes.isEmpty())
            return;
        QList<CScene*> fading;
        for (CPlayScene* record : page->playScenes)
            if (record->scene->curStep && record->scene->timeInStep < record->scene->curStep->fade)
                fading << record->scene;
        CScene* scene = !fading.isEmpty() && rng.Chance(70) ? rng.Pick(fading) : rng.Pick(page->playScenes)->scene;
        CStep* step = scene->curStep;
        if (!step || step->fixtureLevels.isEmpty())
            return;
        CFixtureLevels* rec = rng.Pick(step->fixtureLevels);
        const bool all = rng.Chance(50);
        const int one = rng.Int(0, std::max(0, rec->nbChannels - 1));
        for (int k = 0; k < rec->nbChannels; k++)
            if (all || k == one)
                rec->SetLevel(k, (unsigned char)rng.Int(0, 255), true, false);
    }

    // A library of one to three gradient scenes on the colour fixtures,
    // some fading out when stopped.
    void BuildEffects()
    {
        for (CFixture* fixture : fixtures)
            if (fixture->profile->hasColor)
                colourFixtures << fixture;
        if (effect)
            library << effect;
        if (colourFixtures.isEmpty() || !fx.Chance(70))
            return;
        for (int n = fx.Int(1, 3); n > 0; n--)
            AddLibraryScene();
    }

    void AddLibraryScene()
    {
        CEffectScene* scene = pShow->AddEffectScene();
        auto* g = new CGradientEffect(fx.Int(200, 1500));
        g->gradientType = fx.Int(0, 1);
        g->pegColors = {CVXColor(fx.Int(0, 255), fx.Int(0, 255), 30, 0), CVXColor(fx.Int(0, 255), 60, 200, 0)};
        g->pegPositions = {0.0, 1.0};
        scene->effects.append(g);
        scene->fadeOutTime = fx.Chance(50) ? 0 : fx.Int(1, 20) * 50;
        library << scene;
    }

    // A few of the colour fixtures still patched, or all of them, as the
    // current group's selection.
    void SelectColour()
    {
        QList<CFixture*> mine;
        const bool all = fx.Chance(25);
        for (CFixture* fixture : colourFixtures)
            if (fixtures.contains(fixture) && (all || fx.Chance(40)))
                mine << fixture;
        pShow->curGroup->selectedFixtures = mine;
        for (CFixture* fixture : fixtures)
            std::fill(fixture->selectedBeams.begin(), fixture->selectedBeams.end(), mine.contains(fixture));
        pShow->UpdateFixturesSelection();
    }

    // Effect commands at any tick: mostly none, now and then one, sometimes
    // a burst of them before the page's next tick.
    void OperateEffects()
    {
        if (colourFixtures.isEmpty() || !fx.Chance(12))
            return;
        for (int n = fx.Chance(35) ? fx.Int(2, 4) : 1; n > 0; n--)
            EffectCommand();
    }

    void EffectCommand()
    {
        if (library.isEmpty()) {
            AddLibraryScene();
            return;
        }
        CEffectScene* scene = fx.Pick(library);
        switch (fx.Int(0, 11)) {
        case 0:
        case 1:
        case 2:
        case 3: // a start for a new selection, or for the one standing
            if (fx.Chance(60))
                SelectColour();
            pShow->StartPlaying(scene, fx.Chance(80) ? -1 : fx.Int(0, 3), fx.Chance(80) ? -1 : fx.Int(0, 500));
            break;
        case 4:
        case 5:
        case 6: // a stop for the selection, a fading part when it fades out
            if (fx.Chance(50))
                SelectColour();
            pShow->StopPlaying(scene, false);
            break;
        case 7: // the trigger's toggle
            pShow->ShortCut(scene, true, true);
            break;
        case 8:
            pShow->StopPlaying(scene, true);
            break;
        case 9:
            pShow->ReleasePlayingEffects();
            break;
        case 10: { // deleted from the library, its copies with it
            const int i = library.indexOf(scene);
            if (scene == effect)
                effect = nullptr;
            library.removeAt(i);
            pShow->RemoveEffectScene(pShow->effectScenes.indexOf(scene));
            if (fx.Chance(50))
                AddLibraryScene();
            break;
        }
        default: // another page shown
            pShow->curPage = fx.Pick(pShow->pages);
            break;
        }
    }

    // A patch move, anywhere in the show.
    void MovePatch(Rng& r)
    {
        CFixture* moved = r.Pick(fixtures);
        QList<int> oldU{moved->universe}, oldA{moved->address}, counts{moved->GetNbChannels()};
        moved->universe = r.Int(0, pShow->nbUniverses - 1);
        moved->address = r.Int(0, 511);
        QList<int> newU{moved->universe}, newA{moved->address};
        pShow->UpdateAddresses(oldU, oldA, newU, newA, counts);
        pShow->UpdateShow(false, false);
    }

    // The patch dialog's profile swap; the old profile stays.
    void SwapProfile(Rng& r)
    {
        CFixture* swapped = r.Pick(fixtures);
        swapped->SetProfile(r.Pick(profiles));
        pShow->UpdateShow(false, false);
    }

    // One of a tick's mixed commands: an effect command, or a patch change
    // between them.
    void MixedCommand()
    {
        switch (mix.Int(0, 4)) {
        case 0:
        case 1:
            if (!colourFixtures.isEmpty())
                EffectCommand();
            break;
        case 2:
            RemoveFromPatch(mix.Pick(fixtures));
            break;
        case 3:
            MovePatch(mix);
            break;
        default:
            SwapProfile(mix);
            break;
        }
    }

    // A matrix of a few RGB cells on a universe of the show, over the other
    // fixtures or not, and a scene of an animation on it.
    void BuildMatrix()
    {
        if (!mix.Chance(30))
            return;
        CFixtureProfile* profile = MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue});
        pShow->profiles.append(profile);
        const int columns = mix.Int(1, 4);
        const int rows = mix.Int(1, 3);
        const int universe = mix.Int(0, pShow->nbUniverses - 1);
        const int address = mix.Int(0, 512 - columns * rows * 3);
        matrix = new CMatrix(profile, 1, columns, rows, eFixtDrawSymbol);
        for (int i = 0; i < columns * rows; i++) {
            auto* cell = new CFixture(address + i * 3, universe, 1000 + i, 1, QString("C%1").arg(i), profile, false,
                                      false, eFixtDrawSymbol);
            pShow->globalGroup->AddFixture(cell);
            matrix->fixtures.append(cell);
            matrix->cells.append(new QRect((i % columns) * 20, (i / columns) * 20, 20, 20));
            cells << cell;
        }
        matrix->SortFixtArray();
        pShow->globalGroup->AddMatrix(matrix);
        pShow->UpdateShow(false, false);
        matrixScene = pShow->AddEffectScene();
        auto* anim = new CMatrixAnimEffect(nullptr, 40); // the selected matrix at each start
        // Rain draws from the effects' shared random source: the two runs would differ.
        const eMatrixEffect kinds[] = {matrixRainbow, matrixWave, matrixCircle, matrixLines};
        anim->animType = kinds[mix.Int(0, 3)];
        matrixScene->effects.append(anim);
        matrixScene->fadeOutTime = mix.Chance(50) ? 0 : mix.Int(1, 10) * 50;
    }

    // The matrix effect started (the matrix and its cells selected) or
    // stopped, or the matrix removed, now and then right after a start,
    // before the copy joins.
    void OperateMatrix(int t)
    {
        switch (mix.Int(0, 3)) {
        case 0:
        case 1:
            if (!matrix)
                break;
            pShow->curGroup->selectedFixtures = cells;
            pShow->curGroup->selectedMatrices = {matrix};
            for (CFixture* cell : cells)
                std::fill(cell->selectedBeams.begin(), cell->selectedBeams.end(), true);
            pShow->UpdateFixturesSelection();
            pShow->StartPlaying(matrixScene, -1, -1);
            if (mix.Chance(50))
                RemoveMatrix(t);
            break;
        case 2:
            pShow->StopPlaying(matrixScene, mix.Chance(50));
            break;
        default:
            RemoveMatrix(t);
            break;
        }
    }

    // No effect may go on naming the removed matrix: a waiting copy's would
    // play the freed matrix when it joins.
    void RemoveMatrix(int t)
    {
        if (!matrix)
            return;
        CMatrix* gone = std::exchange(matrix, nullptr);
        pShow->RemoveMatrix(gone);
        for (QList<CEffectScene*> const& list : {pShow->effectScenes, pShow->playingEffects, pShow->PendingEffects()})
            for (CEffectScene* scene : list)
                for (CEffect* e : scene->effects)
                    if (e && e->matrix == gone) {
                        if (countFault.isEmpty())
                            countFault = QString("tick %1: an effect still names the removed matrix").arg(t);
                        e->matrix = nullptr; // so that the show can go
                    }
    }

    // The time left until the first custom fade of the group ends, when
    // within a tick's length (10 to 100 ms); else 0.
    int MassFadeEnd() const
    {
        int first = 0;
        for (CScene* scene : massScenes) {
            if (!scene || !scene->customFade || scene->pause || !(scene->fadingIn || scene->fadingOut))
                continue;
            const bool out = scene->fadingOut;
            const int delay = out ? scene->delayOutTime - scene->delayOutElapsed
                                  : scene->delayInTime - scene->delayInElapsed;
            const int left = std::max(0, delay) + (out ? scene->customFadeOutTime - scene->fadeOutElapsed
                                                       : scene->customFadeInTime - scene->fadeInElapsed);
            if (left >= 10 && left <= 100 && (!first || left < first))
                first = left;
        }
        return first;
    }

    // An operation on the tick a fade of the group ends.
    void AtFadeEnd()
    {
        switch (mix.Int(0, 4)) {
        case 0:
            MassFade();
            break;
        case 1:
            MixedCommand();
            break;
        case 2:
            OperateShow();
            break;
        case 3:
            if (matrixScene)
                OperateMatrix(-1);
            break;
        default:
            Operate(-1);
            break;
        }
    }

    // A scene's steps made again after one of its fixtures took a profile of
    // another channel count: the fixture's records in the older steps keep
    // their count, those of the new ones, over the same fixtures, take the new.
    void StepsOfTwoCounts()
    {
        if (!layoutRng.Chance(50))
            return;
        CScene* scene = layoutRng.Pick(scenes);
        if (scene->steps.isEmpty() || scene->steps[0]->fixtureLevels.isEmpty())
            return;
        if (!TakeOtherCount(layoutRng.Pick(scene->steps[0]->fixtureLevels)->fixture))
            return;
        for (CStep* old : QList<CStep*>(scene->steps)) {
            auto* step = new CStep(scene, false, false);
            step->fade = old->fade;
            step->wait = old->wait;
            for (CFixtureLevels* rec : old->fixtureLevels) {
                auto* made = new CFixtureLevels(rec->fixture, scene, false, true);
                for (int k = 0; k < made->nbChannels; k++)
                    made->SetLevel(k, k < rec->nbChannels ? rec->GetLevel(k) : (unsigned char)layoutRng.Int(0, 255),
                                   true, false);
                step->fixtureLevels.append(made);
            }
            scene->steps.append(step);
        }
        scene->UpdateLen();
    }

    // The patch dialog's profile swap to a profile of another channel count,
    // when there is one.
    bool TakeOtherCount(CFixture* fixture)
    {
        QList<CFixtureProfile*> others;
        for (CFixtureProfile* profile : profiles)
            if (profile->GetCurMode()->channels.size() != fixture->GetNbChannels())
                others << profile;
        if (!fixture->profile || others.isEmpty())
            return false;
        fixture->SetProfile(layoutRng.Pick(others));
        pShow->UpdateShow(false, false);
        return true;
    }

    // An address for an imported fixture of n channels: over one of the
    // show's fixtures, next to one, or anywhere.
    QPair<int, int> ImportAddress(int n)
    {
        const int kind = fixtures.isEmpty() ? 2 : importRng.Int(0, 2);
        if (kind == 2)
            return qMakePair(importRng.Int(0, pShow->nbUniverses - 1), importRng.Int(0, 512 - n));
        CFixture* near = importRng.Pick(fixtures);
        const int count = near->GetNbChannels();
        const int a = kind == 0 ? near->address + importRng.Int(1 - n, count - 1)
                                : importRng.Chance(50) ? near->address + count : near->address - n;
        return qMakePair(near->universe, std::clamp(a, 0, 512 - n));
    }

    // File > Import of an older file written here, its fixtures over, next
    // to and apart from the show's, while the show plays; checked against
    // what the import's steps give.
    void Import(int t)
    {
        OldShow old;
        const QList<QList<int>> kinds = {{vxChannelDimmer},
                                         {vxChannelRed, vxChannelGreen, vxChannelBlue},
                                         {vxChannelDimmer, vxChannelRed, vxChannelGreen, vxChannelBlue, vxChannelWhite},
                                         {vxChannelPan, vxChannelTilt}};
        struct Placed {
            int id, universe, address, count;
        };
        QList<Placed> placed;
        for (int e = importRng.Int(1, 2); e > 0; e--) {
            QList<int> const& entryKinds = importRng.Pick(kinds);
            QDomElement entry = old.Library(entryKinds);
            for (int i = importRng.Int(1, 4); i > 0; i--) {
                const int n = entryKinds.size();
                const QPair<int, int> at = ImportAddress(n);
                placed << Placed{placed.size() + 1, at.first, at.second, n};
                old.Fixture(entry, placed.last().id, at.first, at.second);
            }
        }
        // Programs are read after the scenes, whatever the order they came in.
        fileScenes.clear();
        QList<QList<QList<FileRecord>>> programs;
        for (int sc = importRng.Int(1, 3); sc > 0; sc--) {
            const bool program = importRng.Chance(20);
            QDomElement scene = old.Scene(program, QString("I%1.%2").arg(imports).arg(sc));
            QList<QList<FileRecord>> steps;
            for (int k = importRng.Int(1, 3); k > 0; k--) {
                QDomElement step = old.Step(scene, importRng.Int(0, 10) * 40, importRng.Int(1, 15) * 40);
                QList<FileRecord> records;
                auto write = [&](Placed const& p, Rng& r) {
                    QByteArray levels;
                    for (int c = 0; c < p.count; c++)
                        levels.append(char(r.Int(0, 255)));
                    old.StepFixt(step, p.id, levels);
                    records << FileRecord{p.universe, p.address, levels};
                };
                for (Placed const& p : placed)
                    if (!importRng.Chance(25))
                        write(p, importRng);
                // Now and then a fixture twice or three times in a step, as
                // some older files hold it.
                for (int n = twiceRng.Chance(30) ? twiceRng.Int(1, 2) : 0; n > 0; n--)
                    write(placed[twiceRng.Int(0, placed.size() - 1)], twiceRng);
                steps << records;
            }
            (program ? programs : fileScenes) << steps;
        }
        fileScenes += programs;
        const QString path = old.Save(importDir, QString("i%1.kv%2").arg(imports++).arg(importRng.Int(1, 2)));
        expectedPages.clear();
        expectedRecords.clear();
        pShow->Import(path);
        if (!countFault.isEmpty())
            return;
        const QString dead = DeadRecord();
        if (!dead.isEmpty()) {
            countFault = QString("tick %1, after an import: %2").arg(t).arg(dead);
            return;
        }
        QList<QList<CScene*>> pages;
        for (CPage* page : pShow->pages)
            pages << page->scenes;
        if (pages != expectedPages) {
            countFault = QString("tick %1: the import left %2 pages, not the %3 its steps give")
                             .arg(t).arg(pages.size()).arg(expectedPages.size());
            return;
        }
        for (auto it = expectedRecords.constBegin(); it != expectedRecords.constEnd(); ++it)
            if (RecordsOf(it.key()) != it.value()) {
                countFault = QString("tick %1: a step's records after the import are not those its steps give").arg(t);
                return;
            }
        scenes += std::exchange(keptImports, {});
        for (CPage* page : pShow->pages)
            for (CScene* scene : page->scenes) {
                QList<CStep*> steps = scene->steps;
                steps << scene->fadeOutStep;
                for (CStep* step : steps) {
                    const QString stale = StaleImage(scene, step);
                    if (!stale.isEmpty()) {
                        countFault = QString("tick %1, after an import: %2").arg(t).arg(stale);
                        return;
                    }
                }
            }
    }

    // A record of a step of the pages' scenes, or of the fade-out copy of
    // one playing, whose fixture is no longer in the show; an empty string
    // when there is none. Only the pointers are compared: such a fixture is
    // deleted. (A stopped scene's copy from its last fade-out is never
    // written again: the next start drops it.)
    static QString DeadRecord()
    {
        QSet<CFixture const*> live(pShow->virtualFixtList.begin(), pShow->virtualFixtList.end());
        for (CFixture const* fixture : pShow->globalGroup->fixtures)
            live.insert(fixture);
        QSet<CScene const*> playing;
        for (CPage* page : pShow->pages)
            for (CPlayScene* record : page->playScenes)
                playing.insert(record->scene);
        for (CPage* page : pShow->pages)
            for (CScene* scene : page->scenes) {
                QList<CStep*> steps = scene->steps;
                if (scene->fadeOutStep && playing.contains(scene))
                    steps << scene->fadeOutStep;
                for (int i = 0; i < steps.size(); i++)
                    for (CFixtureLevels const* rec : steps[i]->fixtureLevels)
                        if (!live.contains(rec->fixture))
                            return QString("scene %1, %2: a record of a fixture no longer in the show")
                                .arg(scene->name)
                                .arg(i < scene->steps.size() ? QString("step %1").arg(i) : QString("its fade-out"));
            }
        return QString();
    }

    // The scene chooser: the scenes read are checked against the file; the
    // show plays on while it is open, some of them started and stopped (a
    // MIDI note may start one); then rows are chosen, and what the import's
    // steps give from here is worked out plainly.
    bool Choose(QList<bool>& keep, bool& newPage)
    {
        // The file's fixtures are gone by now; the ticks below and the
        // merge would play or read a record left on one.
        const QString dead = DeadRecord();
        if (!dead.isEmpty()) {
            countFault = QString("in an import's chooser: %1").arg(dead);
            return false;
        }
        QList<CScene*> const& read = pShow->importScenes;
        if (read.size() != fileScenes.size()) {
            countFault = QString("the import read %1 scenes of %2").arg(read.size()).arg(fileScenes.size());
            return false;
        }
        for (int i = 0; i < read.size(); i++) {
            QList<Records> steps;
            for (CStep* step : read[i]->steps)
                steps << RecordsOf(step);
            QList<Records> file;
            for (QList<FileRecord> const& records : fileScenes[i]) {
                Records byAddress;
                for (FileRecord const& r : records)
                    for (int c = 0; c < r.levels.size(); c++)
                        if (CFixture* virt = pShow->GetVirtualFixture(r.universe, r.address + c))
                            byAddress << qMakePair(virt, QByteArray(1, r.levels[c]));
                file << byAddress;
            }
            if (steps != file) {
                countFault = QString("imported scene %1 does not hold the file's levels by address").arg(read[i]->name);
                return false;
            }
        }
        for (int n = importRng.Int(0, 3); n > 0; n--) {
            CScene* scene = importRng.Pick(read);
            if (importRng.Chance(60))
                pShow->firstPage->StartPlaying(scene, -1, -1, false, false);
            else
                pShow->firstPage->StopPlaying(scene, false, false, false, importRng.Chance(50));
            TakeCounts();
            MoveFader();
            pShow->OnTimer(25);
            pShow->WriteDmxLevels();
            Prune();
            chooserOutput += Output();
        }
        const bool accepted = importRng.Chance(90);
        keep.clear();
        for (int i = 0; i < read.size(); i++)
            keep << importRng.Chance(75);
        newPage = importRng.Chance(30);

        QSet<CScene*> gone;
        for (int i = 0; i < read.size(); i++)
            if (!accepted || !keep[i])
                gone.insert(read[i]);
        for (CPage* page : pShow->pages) {
            QList<CScene*> kept;
            for (CScene* scene : page->scenes)
                if (!gone.contains(scene) && !(accepted && newPage && read.contains(scene)))
                    kept << scene;
            expectedPages << kept;
        }
        keptImports.clear();
        for (CScene* scene : read)
            if (!gone.contains(scene))
                keptImports << scene;
        if (accepted && newPage)
            expectedPages << keptImports;
        QSet<CScene*> playing;
        for (CPage* page : pShow->pages)
            for (CPlayScene* record : page->playScenes)
                playing.insert(record->scene);
        for (CPage* page : pShow->pages)
            for (CScene* scene : page->scenes) {
                if (gone.contains(scene))
                    continue;
                // Moved to the new page, a scene of the file stops first.
                const bool moved = accepted && newPage && read.contains(scene);
                const bool merged = accepted && !pShow->globalGroup->fixtures.isEmpty()
                    && (moved || !playing.contains(scene));
                for (CStep* step : scene->steps) {
                    Records records = RecordsOf(step);
                    if (merged && !step->effect)
                        ReferenceMerge(records, pShow->globalGroup->fixtures);
                    expectedRecords.insert(step, records);
                }
            }
        return accepted;
    }

    void Operate(int t)
    {
        if (effect && t >= 0 && t % 97 == 5) {
            if (pShow->IsPlaying(effect))
                pShow->StopPlaying(effect, true);
            else if (pShow->StartPlaying(effect, -1, -1) && effectRng.Chance(50))
                RemoveFromPatch(effectRng.Pick(fixtures)); // before the copy joins
        }
        if (scenes.isEmpty() || !rng.Chance(15))
            return;
        CScene* scene = rng.Pick(scenes);
        CPage* page = PageOf(scene);
        switch (rng.Int(0, 21)) {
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
        case 13:
            MovePatch(rng);
            break;
        case 14:
            SwapProfile(rng);
            break;
        case 18: // the page view's Delete, on the page shown
            pShow->curPage = page;
            pShow->RemoveScene(scenes.size() > 1 ? page->scenes.indexOf(scene) : -1);
            pShow->curPage = pShow->firstPage;
            break;
        case 19:
        case 20:
        case 21:
            Edit(scene);
            break;
        default: {
            QList<CScene*> mates = page->scenes;
            page->JumpScene(scene, rng.Pick(mates));
            break;
        }
        }
    }
};

// The first place where a tick's output differs from the plain run's, or an
// empty string.
inline QString FirstDifference(QByteArray const& merged, QByteArray const& plain, int universes)
{
    if (merged == plain)
        return QString();
    if (merged.size() != plain.size())
        return QString("%1 bytes instead of %2").arg(merged.size()).arg(plain.size());
    int c = 0;
    while (merged[c] == plain[c])
        c++;
    const int block = c / 512;
    return QString("%1 %2, channel %3: %4 instead of %5")
        .arg(block < universes ? "universe" : "page block")
        .arg(block < universes ? block : block - universes)
        .arg(c % 512)
        .arg(int((unsigned char)merged[c]))
        .arg(int((unsigned char)plain[c]));
}

// Where the runs of a seed first differ, or where a run's playing counts
// first go wrong; an empty string when neither happens. The run with every
// scene's write is played once, the run with the writes left out `repeat`
// times; shaken, each run's objects lie at other addresses.
inline QString Divergence(uint64_t seed, int ticks, int repeat = 1, bool shake = false, bool later = true)
{
    auto shakeOf = [&](int run) { return shake ? seed * 1000003ull + uint64_t(run) + 1 : 0; };
    QList<QByteArray> plain;
    int universes = 0;
    {
        Player player(seed, true, shakeOf(-1), later);
        universes = player.Universes();
        for (int t = 0; t < ticks; t++) {
            plain << player.Tick(t);
            if (!player.CountFault().isEmpty())
                return QString("seed %1, every scene, %2").arg(seed).arg(player.CountFault());
        }
    }
    for (int run = 0; run < repeat; run++) {
        const QString where = repeat > 1 ? QString("seed %1, run %2").arg(seed).arg(run) : QString("seed %1").arg(seed);
        Player player(seed, false, shakeOf(run), later);
        for (int t = 0; t < ticks; t++) {
            const QByteArray merged = player.Tick(t);
            if (!player.CountFault().isEmpty())
                return QString("%1, merged, %2").arg(where, player.CountFault());
            const QString found = FirstDifference(merged, plain[t], universes);
            if (!found.isEmpty())
                return QString("%1, tick %2: %3").arg(where).arg(t).arg(found);
        }
    }
    return QString();
}
}
