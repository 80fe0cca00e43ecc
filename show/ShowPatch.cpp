// Patch operations of the show: fixtures and matrices added to the groups,
// the used-universe flags and the selection summary.
#include "Show.h"
#include "Fixture.h"
#include "FixtureProfile.h"
#include "Group.h"
#include "MainHooks.h"
#include "Matrix.h"
#include "Page.h"
#include "Scene.h"
#include "effects/Effect.h"
#include "base/IniFile.h"
#include <cstring>

bool CShow::IsAddrFree(int universe, int channel) const
{
    return globalGroup->GetFixtureFromAddr(universe, channel) == nullptr;
}

void CShow::UpdateShow(bool sortGroups, bool startScenes)
{
    selection.Reset();
    if (sortGroups)
        for (CGroup* group : groups)
            group->SortFixtArray();

    memset(usedUniverses, 0, nbUniverses);
    auto markUsed = [this](CFixture const* fixture) {
        // Universes named by a file beyond the show's count carry nothing.
        if (fixture->universe >= 0 && fixture->universe < nbUniverses)
            usedUniverses[fixture->universe] = 1;
    };
    for (CFixture* fixture : globalGroup->fixtures)
        markUsed(fixture);
    for (CFixture* fixture : virtualFixtList)
        markUsed(fixture);

    if (!startScenes)
        return;
    // Scenes saved as playing start again, the last noted first.
    if (pIniFile->startScenes) {
        for (int i = restartScenes.size() - 1; i >= 0; i--) {
            CPage* page = restartPages.value(i);
            CScene* scene = restartScenes[i];
            if (scene && scene->IsEffect()) {
                // The restart copy's fixtures become the selection the copy
                // is made for; the restart copy itself is used up.
                auto* effectScene = static_cast<CEffectScene*>(scene);
                CEffect* restart = restartEffects.value(i);
                if (restart) {
                    SelectEffectFixtures(restart);
                    UpdateFixturesSelection();
                }
                if (!IsEffectPlaying(effectScene) && StartPlaying(effectScene, -1, -1))
                    pMainWnd->UpdateReleaseEffects();
                continue;
            }
            if (!page || page->IsPlaying(scene))
                continue;
            if (page->StartPlaying(scene, -1, -1, false, false))
                pMainWnd->UpdateReleaseScenes(true);
        }
    }
    // The restart copies are used up; the entries stay, without them.
    for (CEffect*& restart : restartEffects) {
        delete restart;
        restart = nullptr;
    }
    // Restarted scenes may have changed group 0's selection; the one the
    // show was saved with wins.
    globalGroup->selectedFixtures = loadedSelFixtures;
    globalGroup->selectedMatrices = loadedSelMatrices;
    loadedSelFixtures.clear();
    loadedSelMatrices.clear();
}

void CShow::UpdateFixturesSelection()
{
    selection.Reset();
    for (CFixture* fixture : curGroup->selectedFixtures) {
        CFixtureProfile* profile = fixture->profile;
        if (!profile)
            continue;
        bool known = false;
        for (CFixtureProfile* listed : selection.profiles)
            known = known || (listed->GetPath() == profile->GetPath() && listed->curMode == profile->curMode);
        if (!known)
            selection.profiles.append(profile);
    }
    selection.UpdateSelection();
}

CFixture* CShow::AddFixture(int address, int universe, int id, int matrixId, QString const& name,
                            CFixtureProfile* profile, bool invertPan, bool invertTilt, CFixtureItem* item)
{
    CFixture* fixture = globalGroup->AddFixture(address, universe, id, matrixId, name, profile, invertPan,
                                                invertTilt, groups.size(), item);
    if (curGroup != globalGroup)
        curGroup->AddFixture(fixture);
    if (invertPan || invertTilt) {
        invPanTiltFixtures.append(fixture);
        hasInvPanTilt = true;
    }
    return fixture;
}

CMatrix* CShow::AddMatrix(CFixtureProfile* profile, int id, int columns, int rows, CMatrixItem* item)
{
    CMatrix* matrix = globalGroup->AddMatrix(profile, id, columns, rows, groups.size(), item);
    if (curGroup != globalGroup)
        curGroup->AddMatrix(matrix);
    return matrix;
}
