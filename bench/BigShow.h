#pragma once
// A large show played live: the demo's 32 x 20 matrix and 4,760 more RGB
// fixtures (5,400 fixtures, 16,200 channels, 170 to a universe over 32
// universes), 100 scenes of 4 steps (400 ms fade, 600 ms wait) on every
// fixture, all playing from staggered points so that about 40 of them fade
// on any tick, and 5 effect scenes playing on fifths of the matrix.
// The mixed rig has moving heads in place of the last 600 RGB fixtures (pan
// and tilt 16-bit, dimmer, RGB: 8 channels, 64 to a universe from universe
// 29 on, 40 universes), playing in the same scenes.
//   BigShowBench bench;               // the show is pShow, playing
//   BigShowBench mixed(false, true);  // the mixed rig
#include "BenchMatrix.h"
#include "effects/EffectKinds.h"
#include "show/FadingButton.h"

namespace BigShow {
constexpr int Universes = 32;
constexpr int Fixtures = 5400;
constexpr int Scenes = 100;
constexpr int Steps = 4;
constexpr int Fade = 400;
constexpr int Wait = 600;
constexpr int EffectScenes = 5;
constexpr int Heads = 600;
constexpr int MixedUniverses = 40;
// The largest rig on the most universes the program takes: 640 matrix
// cells, 2,940 RGB fixtures and the 600 heads on 32 universes.
constexpr int LargestRig = 4180;
}

// Fills the bench's show (made with BigShow::Universes universes and at
// least BigShow::Fixtures items) and starts it playing. The fixtures
// other than the matrix stand in a grid of 20-pixel cells under it.
// In phase, every scene starts at its beginning, as when the show is opened.
// A smaller count of fixtures (at least the matrix and the heads) leaves RGB
// fixtures out; the heads then start on the universe after the last RGB one.
inline void BuildBigShow(BenchShow& bench, bool inPhase = false, bool heads = false, int count = BigShow::Fixtures)
{
    // pan, pan fine, tilt, tilt fine, dimmer, R, G, B
    CFixtureProfile* head = heads ? MakeBenchProfile({1, 0, 2, 0, 7, 25, 26, 27}, {0, 2}) : nullptr;
    const int firstHead = count - (heads ? BigShow::Heads : 0);
    const int headUniverse = (firstHead - 1) / 170 + 1;
    QList<CFixture*> fixtures;
    CMatrix* m = MatrixShow(bench, fixtures, 32, 20, eFixtDrawColors);
    m->profile->path = QStringLiteral("Demo/Pixel.kvp");
    CFixtureProfile* rgb = m->profile;
    m->SetIniPos(0, QPoint(10, 10));
    constexpr int columns = 70;
    for (int i = fixtures.size(); i < count; i++) {
        const int n = i - 640;
        CFixtureItem& item = bench.items[size_t(i)];
        item.rect = QRect(10 + (n % columns) * 22, 420 + (n / columns) * 22, 20, 20);
        const int h = i - firstHead;
        CFixture* fixture = h < 0 ? Patch(rgb, i / 170, (i % 170) * 3, i + 1, &item)
                                  : Patch(head, headUniverse + h / 64, (h % 64) * 8, i + 1, &item);
        fixture->drawType = eFixtDrawColors;
        fixture->SetIniPos(0, item.rect.topLeft());
        fixtures.append(fixture);
    }
    pShow->globalGroup->sceneRect = QRect(0, 0, 20 + columns * 22, 440 + (4760 / columns + 1) * 22);

    for (int s = 0; s < BigShow::Scenes; s++) {
        CScene* scene = MakeScene(pShow->firstPage, fixtures, BigShow::Steps, BigShow::Fade, BigShow::Wait, s);
        if (inPhase)
            pShow->firstPage->StartPlaying(scene, -1, -1, false, false);
        else // started by hand one after the other: every scene at its own point
            pShow->firstPage->StartPlaying(scene, s % BigShow::Steps,
                                           1 + (s * 37) % (BigShow::Fade + BigShow::Wait - 1), false, false);
    }

    const eMatrixEffect kinds[BigShow::EffectScenes] = {matrixRainbow, matrixWave, matrixCircle, matrixRain, matrixLines};
    QList<CFixture*> pixels = m->fixtures;
    const int part = pixels.size() / BigShow::EffectScenes;
    for (int e = 0; e < BigShow::EffectScenes; e++) {
        CEffectScene* scene = pShow->AddEffectScene();
        scene->name = QStringLiteral("Effect %1").arg(e + 1);
        auto* anim = new CMatrixAnimEffect(m, 40);
        anim->animType = kinds[e];
        scene->effects.append(anim);
        QList<CFixture*> mine = pixels.mid(e * part, part);
        for (CFixture* fixture : pixels)
            std::fill(fixture->selectedBeams.begin(), fixture->selectedBeams.end(), mine.contains(fixture));
        pShow->curGroup->selectedFixtures = mine;
        pShow->UpdateFixturesSelection();
        pShow->StartPlaying(scene, -1, -1);
        // A copy joins the playing effects on the next tick.
        pShow->OnTimer(25);
        pShow->WriteDmxLevels();
    }
}

namespace BigShow {
constexpr int CustomFade = 2000;
}

// As the real-window measurements play the rig: every scene of the page in
// both fading lists with 2 s custom fades, and two fading buttons, one that
// starts scenes 2 to 100 and one that fades them out as scene 1 fades in.
inline void AddFadingButtons(CPage* page)
{
    const QList<CScene*> scenes = page->scenes;
    for (CScene* scene : scenes) {
        scene->fadeOutList = scene->fadeInList = true;
        scene->fadeOutId = scene->fadeInId = -1;
        scene->customFadeInTime = scene->customFadeOutTime = BigShow::CustomFade;
    }
    auto* in = new CFadingButton(QStringLiteral("In 99"));
    auto* cross = new CFadingButton(QStringLiteral("X 99"));
    in->pos = 0;
    cross->pos = 1;
    for (CScene* scene : scenes.mid(1)) {
        in->inPages << page;
        in->inScenes << scene;
        cross->outPages << page;
        cross->outScenes << scene;
    }
    cross->inPages << page;
    cross->inScenes << scenes[0];
    pShow->fadingButtons << in << cross;
}

struct BigShowBench {
    BenchShow bench;
    explicit BigShowBench(bool inPhase = false, bool heads = false)
        : bench(heads ? BigShow::MixedUniverses : BigShow::Universes, BigShow::Fixtures)
    {
        BuildBigShow(bench, inPhase, heads);
    }
    // The largest rig, its scenes in phase as the show opens, in both fading
    // lists with their custom fades.
    struct LargestRig {};
    explicit BigShowBench(LargestRig) : bench(BigShow::Universes, BigShow::LargestRig)
    {
        BuildBigShow(bench, true, true, BigShow::LargestRig);
        AddFadingButtons(pShow->firstPage);
    }
};
