#pragma once
#include "tests/show/PatchHelpers.h"
#include "tests/show/ShowFixture.h"
#include "effects/CurveEffect.h"
#include "effects/EffectKinds.h"
#include "effects/PanTiltEffect.h"
#include "show/Fixture.h"
#include "show/FixtureProfile.h"
#include "show/Group.h"
#include "show/Matrix.h"
#include "show/Scene.h"
#include <algorithm>
#include <QRect>

// A matrix of one-beam RGB fixtures, cells filled row-major. A patched one
// belongs to the global group; a temporary one to whoever binds it.
inline CMatrix* MakeMatrix(ShowFixture& f, int columns, int rows, bool temporary)
{
    CFixtureProfile* profile = MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue});
    f.show->profiles.append(profile);
    auto* m = new CMatrix(profile, temporary ? -1 : 1, columns, rows, eFixtDrawSymbol);
    m->temporary = temporary;
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++)
            m->cells.append(new QRect(c * 20, r * 20, 20, 20));
    if (!temporary)
        f.show->globalGroup->AddMatrix(m);
    return m;
}

inline CFixture* PatchColorFixture(ShowFixture& f, int address, int id)
{
    return Patch(*f.show, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue, vxChannelWhite}), address, 0,
                 id);
}

// The fixtures, with all their beams, become the current group's selection.
inline void SelectFixtures(ShowFixture& f, QList<CFixture*> const& fixtures)
{
    f.show->curGroup->selectedFixtures = fixtures;
    for (CFixture* fixture : fixtures)
        std::fill(fixture->selectedBeams.begin(), fixture->selectedBeams.end(), true);
    f.show->UpdateFixturesSelection();
}

// A library effect scene of a two-peg dynamic gradient: grey 10, then 20.
inline CEffectScene* GradientScene(ShowFixture& f)
{
    CEffectScene* scene = f.show->AddEffectScene();
    auto* g = new CGradientEffect(1000);
    g->gradientType = 1;
    g->pegColors = {CVXColor(10, 10, 10, 0), CVXColor(20, 20, 20, 0)};
    g->pegPositions = {0.0, 1.0};
    scene->effects.append(g);
    return scene;
}

// The fixture and `beams` of its beams, all selected.
inline void AddBeams(CEffect& effect, CFixture* fixture, int beams)
{
    effect.fixtures.append(fixture);
    effect.fixtureFlags.append(true);
    for (int b = 0; b < beams; b++) {
        effect.beamIndexes.append(b);
        effect.beamFixtures.append(fixture);
        effect.beamFlags.append(true);
    }
}

// One new effect of every kind, the matrix kinds on m.
inline QList<CEffect*> AllKinds(CMatrix* m)
{
    return {new CGradientEffect(1000), new CTrichroEffect(100), new CCurveEffect(1000), new CPanTiltEffect,
            new CPresetEffect,         new CMatrixAnimEffect(m, 40), new CMatrixGifEffect(m, 40),
            new CMatrixMediaEffect(m, 40), new CMatrixTextEffect(m, 40)};
}

// A patched matrix of one-beam fixtures of a profile, cells row-major, every
// fixture selected in the global group with the matrix.
inline CMatrix* PatchMatrix(ShowFixture& f, CFixtureProfile* profile, int columns, int rows)
{
    f.show->profiles.append(profile);
    auto* m = new CMatrix(profile, 1, columns, rows, eFixtDrawSymbol);
    const int width = profile->modes[0]->channels.size();
    for (int i = 0; i < columns * rows; i++) {
        auto* fixture = new CFixture(i * width, 0, i + 1, 1, QString("M%1").arg(i), profile, false, false,
                                     eFixtDrawSymbol);
        f.show->globalGroup->AddFixture(fixture);
        m->fixtures.append(fixture);
        m->cells.append(new QRect((i % columns) * 20, (i / columns) * 20, 20, 20));
        std::fill(fixture->selectedBeams.begin(), fixture->selectedBeams.end(), true);
        f.show->curGroup->selectedFixtures.append(fixture);
    }
    m->SortFixtArray();
    f.show->globalGroup->AddMatrix(m);
    f.show->curGroup->selectedMatrices.append(m);
    return m;
}
