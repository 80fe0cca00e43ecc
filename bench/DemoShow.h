#pragma once
// The show of the file benchmarks: a Rainbow and a 200-frame scrolling text
// on the 32 x 32 matrix and a 200-point curve on 512 dimmers, in one scene.
// And the smaller demo show of the README, which plays as the program first
// opens it.
#include "BenchMatrix.h"
#include "effects/CurveEffect.h"
#include "effects/EffectKinds.h"
#include "show/Matrix.h"

inline void AddDemoRun(CScene* scene, QList<CFixture*> const& fixtures, CEffect* effect)
{
    pShow->curGroup->selectedFixtures = fixtures;
    pShow->UpdateSelectedEffectFixtures(effect, false, false);
    pShow->BuildEffectAndAddToScene(effect, scene, scene->steps.size());
}

// Seven universes: the matrix on the first six, the dimmers on the last.
inline void BuildEffectsShow(BenchShow& bench)
{
    QList<CFixture*> pixels;
    CMatrix* m = MatrixShow(bench, pixels);
    m->profile->path = QStringLiteral("Bench/Pixel.kvp");
    CFixtureProfile* dimmer = MakeBenchProfile({7}, {});
    dimmer->path = QStringLiteral("Bench/Dimmer.kvp");
    QList<CFixture*> dimmers;
    for (int i = 0; i < 512; i++)
        dimmers.append(Patch(dimmer, 6, i, 2000 + i, nullptr));
    // The fixture view's scene holds the whole matrix (the dimmers stand at
    // its corner): without a size the view falls back to a smaller one.
    QRect cells;
    for (QRect const* cell : m->cells)
        cells |= *cell;
    pShow->globalGroup->sceneRect = QRect(QPoint(0, 0), cells.bottomRight());

    CScene* scene = pShow->firstPage->AddScene(QStringLiteral("Effects"), false);
    auto* rainbow = new CMatrixAnimEffect(m, 40);
    rainbow->animType = matrixRainbow;
    AddDemoRun(scene, pixels, rainbow);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(18); // the file keeps point sizes
    int frames = 0;
    const QString text = ScrollText(font, frames);
    AddDemoRun(scene, pixels,
               new CMatrixTextEffect(m, 40, text, font, 0, 0, dirLeft, CVXColor(255, 255, 255, 0), CVXColor()));
    auto* curve = new CCurveEffect(8000); // 200 points of 40 ms
    unsigned char n = 0;
    curve->AddChannel(dimmer->GetCurMode()->channels[0], n);
    curve->activeFlags[0] = 1;
    AddDemoRun(scene, dimmers, curve);
    scene->playMode = 1;
}

// The demo: what a first start shows without a question. A 32 x 20 RGB matrix
// fits the default four universes; it is drawn in colours, so the fixture
// view shows what plays. The program opens on the Effects tab, so the demo
// plays from there: the effect scene "Rainbow" runs on the whole matrix (the
// matrix stays selected, so its button is lit), and "Text", a click away,
// scrolls a text over it instead.
inline void BuildDemoShow(BenchShow& bench)
{
    QList<CFixture*> pixels;
    CMatrix* m = MatrixShow(bench, pixels, 32, 20, eFixtDrawColors);
    m->profile->path = QStringLiteral("Demo/Pixel.kvp");
    QRect cells;
    for (QRect const* cell : m->cells)
        cells |= *cell;
    pShow->globalGroup->sceneRect = QRect(QPoint(0, 0), cells.bottomRight());
    pShow->UpdateFixturesSelection();
    // The file keeps the selection the fixture view last noted for the group,
    // not the live one: noted here as the view would, so the demo opens with
    // its matrix selected.
    CGroup* group = pShow->globalGroup;
    for (int i = 0; i < group->fixtures.size() && i < group->savedBeams.size(); i++)
        group->savedBeams[i]->beams = group->fixtures[i]->selectedBeams;

    CEffectScene* rainbowScene = pShow->AddEffectScene();
    rainbowScene->name = QStringLiteral("Rainbow");
    auto* rainbow = new CMatrixAnimEffect(m, 40);
    rainbow->animType = matrixRainbow;
    rainbowScene->effects.append(rainbow);

    CEffectScene* textScene = pShow->AddEffectScene();
    textScene->name = QStringLiteral("Text");
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12); // the file keeps point sizes
    textScene->effects.append(new CMatrixTextEffect(m, 40, QStringLiteral("Tavrex  DMX512"), font, 0, 0, dirLeft,
                                                    CVXColor(255, 200, 0, 0), CVXColor()));
    pShow->StartPlaying(rainbowScene, -1, -1);
}

// The demo written to a file, on as many universes as the default settings.
inline bool SaveDemoShow(QString const& path)
{
    BenchShow bench(CIniFile().nbUniverses);
    BuildDemoShow(bench);
    return pShow->Save(path);
}
