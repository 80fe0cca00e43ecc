#pragma once
#include "show/Fixture.h"
#include "show/Scene.h"
#include "show/Show.h"
#include "show/Step.h"
#include <QList>
#include <QPair>

// A plain step on the one-channel virtual fixtures of a universe: each entry
// is (channel, level); the levels are made active in the scene.
inline CStep* AddVirtualStep(CScene* scene, int fade, int wait, QList<QPair<int, int>> const& levels,
                             int universe = 0)
{
    auto* step = new CStep(scene, false, false);
    step->fade = fade;
    step->wait = wait;
    for (auto const& entry : levels) {
        CFixture* fixture = pShow->GetVirtualFixture(universe, entry.first);
        auto* rec = new CFixtureLevels(fixture, scene, false, true);
        rec->SetLevel(0, (unsigned char)entry.second, true, false);
        step->fixtureLevels.append(rec);
    }
    scene->steps.append(step);
    scene->UpdateLen();
    return step;
}

// A plain step (no fade, 1 s) of one fixture's record: level k on channel k,
// made active in the scene.
inline CStep* AddFixtureStep(CScene* scene, CFixture* fixture, QList<int> const& levels)
{
    auto* step = new CStep(scene, false, false);
    auto* rec = new CFixtureLevels(fixture, scene, false, false);
    for (int k = 0; k < levels.size(); k++)
        rec->SetLevel(k, (unsigned char)levels[k], true, false);
    step->fixtureLevels.append(rec);
    scene->steps.append(step);
    scene->UpdateLen();
    return step;
}

// Three steps of one effect appended to a scene, 40 ms fade and 400 ms hold.
inline CEffect* AddEffectRun(CScene* scene, CEffect* effect, int n = 3)
{
    scene->effects.append(effect);
    for (int i = 0; i < n; i++)
        AddVirtualStep(scene, 40, 400, {{5, 100 + i}})->effect = effect;
    return effect;
}

inline int LevelOf(CStep* step, CFixture* fixture, int k = 0)
{
    CFixtureLevels* rec = step->GetFixtureLevels(fixture);
    return rec ? rec->GetLevel(k) : -1;
}
