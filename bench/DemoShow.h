#pragma once
// The show of the file benchmarks, also written as the demo show: a Rainbow
// and a 200-frame scrolling text on the 32 x 32 matrix and a 200-point curve
// on 512 dimmers, in one scene.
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
inline void BuildDemoShow(BenchShow& bench)
{
    QList<CFixture*> pixels;
    CMatrix* m = MatrixShow(bench, pixels);
    m->profile->path = QStringLiteral("Bench/Pixel.kvp");
    CFixtureProfile* dimmer = MakeProfile({7}, {});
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
