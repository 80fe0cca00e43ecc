#pragma once
// The big show: the demo's 32 x 20 matrix (drawn in colours) plus 4,760 RGB
// fixtures, 5,400 fixtures over 32 universes (170 to a universe); 100 scenes
// of 4 steps (400 ms fade, 600 ms wait) over every fixture, all playing, and
// 5 effect scenes playing on the matrix. In the fixture view the matrix
// stands at the top left and the fixtures below it, 86 to a row.
#include "DemoShow.h"

inline CMatrix* BuildBigShow(BenchShow& bench, QList<CFixture*>& fixtures, int nbScenes = 100)
{
    QList<CFixture*> pixels;
    CMatrix* m = MatrixShow(bench, pixels, 32, 20, eFixtDrawColors);
    m->SetIniPos(0, QPoint(10, 10));
    CFixtureProfile* rgb = MakeBenchProfile({25, 26, 27}, {});
    QList<CFixture*> singles;
    for (int i = 0; i < 4760; i++) {
        const int k = 640 + i; // after the matrix's 640
        CFixture* f = Patch(rgb, k / 170, (k % 170) * 3, 1001 + i, nullptr);
        f->SetIniPos(0, QPoint(10 + (i % 86) * 22, 420 + (i / 86) * 22));
        singles.append(f);
    }
    fixtures = pixels + singles;
    pShow->globalGroup->sceneRect = QRect(0, 0, 1910, 1660);
    pShow->curGroup->selectedFixtures.clear();
    pShow->curGroup->selectedMatrices.clear();
    for (CFixture* f : fixtures)
        for (bool& beam : f->selectedBeams)
            beam = false;
    pShow->UpdateFixturesSelection();
    for (int s = 0; s < nbScenes; s++) {
        CScene* scene = MakeScene(pShow->firstPage, fixtures, 4, 400, 600, s);
        pShow->firstPage->StartPlaying(scene, -1, -1, false, false);
    }
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    for (int e = 0; e < 5; e++) {
        CEffectScene* effects = pShow->AddEffectScene();
        effects->name = QStringLiteral("E%1").arg(e + 1);
        if (e % 2 == 0) {
            auto* rainbow = new CMatrixAnimEffect(m, 40);
            rainbow->animType = matrixRainbow;
            effects->effects.append(rainbow);
        } else {
            effects->effects.append(new CMatrixTextEffect(m, 40, QStringLiteral("Tavrex  DMX512"), font, 0, 0, dirLeft,
                                                          CVXColor(255, 200, 0, 0), CVXColor()));
        }
        pShow->StartPlaying(effects, -1, -1);
    }
    return m;
}
