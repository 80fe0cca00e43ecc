// The show's operations on pages and on the scenes of the current page.
#include "FadingButton.h"
#include "Fixture.h"
#include "FixtureProfile.h"
#include "Group.h"
#include "MainHooks.h"
#include "Page.h"
#include "PlayScene.h"
#include "Scene.h"
#include "Show.h"

namespace {
// The scene a playing record stands for: a playing effect copy stands for
// the library scene it was made from.
CScene* PlayedScene(CScene* scene)
{
    // An effect scene without a sourceScene stands for itself.
    if (scene->IsEffect()) {
        auto* copy = static_cast<CEffectScene*>(scene);
        if (copy->sourceScene)
            return copy->sourceScene;
    }
    return scene;
}

template <typename F> bool AnyOtherPlaying(QList<CPage*> const& pages, CScene* scene, F test)
{
    // Looks through all pages, not just the current one. Playing copies of the scene itself are
    // passed over, and test receives the scene that is actually playing, not its library source.
    for (CPage* page : pages)
        for (CPlayScene* record : page->playScenes)
            if (record->scene && PlayedScene(record->scene) != scene && test(record->scene))
                return true;
    return false;
}
}

CPage* CShow::AddPage(QString const& name)
{
    auto* page = new CPage(name);
    // The new page becomes the current one. The show keeps ownership of it through pages, and
    // RemovePage deletes it.
    curPage = page;
    pages.append(page);
    return page;
}

bool CShow::RemovePage(int index)
{
    // The page at index 0 cannot be removed. This refusal and the one for a playing page come
    // before any change, so false means nothing was touched.
    if (index <= 0 || index >= pages.size())
        return false;
    CPage* page = pages[index];
    if (page->isPlaying)
        return false;
    // Moved off the page first, so that curPage does not point to it while its scenes go and after
    // it is deleted.
    if (curPage == page)
        curPage = firstPage;
    // Each scene leaves through the page's removal, so that fading buttons,
    // time blocks and the fading window forget it before it is deleted.
    while (!page->scenes.isEmpty())
        page->RemoveScene(page->scenes.last());
    pages.removeAt(index);
    delete page;
    return true;
}

CScene* CShow::AddScene(bool withStep)
{
    if (!curPage)
        return nullptr;
    // The number comes from the current count: a page with 3 scenes gives "Scene 4". After a
    // removal a name can occur twice, so it must not serve as a key.
    return curPage->AddScene(QString("Scene %1").arg(curPage->scenes.size() + 1), withStep);
}

bool CShow::RemoveScene(int index)
{
    if (!curPage || index < 0 || index >= curPage->scenes.size())
        return false;
    CScene* scene = curPage->scenes[index];
    // A playing scene is handed to StopPlaying instead of being removed directly. The result is
    // true either way.
    if (IsPlaying(scene))
        curPage->StopPlaying(scene, true, false, true, true);
    else
        curPage->RemoveScene(scene);
    return true;
}

void CShow::ReleasePlayingScenes()
{
    for (CPage* page : pages)
        page->ReleasePlayingScenes();
}

bool CShow::IsSelectionPlaying(CScene* scene) const
{
    if (!curGroup || curGroup->selectedFixtures.isEmpty())
        return false;
    return AnyOtherPlaying(pages, scene, [this](CScene* other) {
        for (CFixture* fixture : curGroup->selectedFixtures) {
            const int u = fixture->universe;
            // activChannels of the other scene is indexed by universe, so a fixture outside its
            // range must be skipped before the lookup.
            if (u < 0 || u >= other->nbUniverses || !fixture->profile)
                continue;
            const int count = fixture->GetChannelsInUniverse(fixture->profile->nbChannels);
            for (int k = 0; k < count; k++)
                if (other->activChannels[u][fixture->address + k])
                    return true;
        }
        return false;
    });
}

bool CShow::IsSameChannelsPlaying(CScene* scene) const
{
    if (!scene)
        return false;
    return AnyOtherPlaying(pages, scene, [this, scene](CScene* other) {
        // u indexes the show and both scenes, so the smallest count is the limit: 4, 2 and 3
        // universes compare just the first 2.
        const int n = qMin(qMin(nbUniverses, scene->nbUniverses), other->nbUniverses);
        for (int u = 0; u < n; u++) {
            if (!usedUniverses[u])
                continue;
            for (int c = 0; c < 512; c++)
                if (scene->activChannels[u][c] && other->activChannels[u][c])
                    return true;
        }
        return false;
    });
}

CEffectScene* CShow::IsSelectionEffectPlaying(CEffectScene* scene)
{
    if (!scene || scene->effects.isEmpty() || !curGroup)
        return nullptr;
    // The first effect alone decides whether a fixture could take this scene.
    CEffect* effect = scene->effects.first();
    QList<CFixture*> const& selection = curGroup->selectedFixtures;
    for (CEffectScene* copy : playingEffects) {
        if (copy->sourceScene != scene)
            continue;
        bool any = false;
        bool covered = true;
        // A copy matches when it plays at least one selected fixture and the others cannot take
        // the effect. With A, B and C selected and a copy on A and B, it is returned if C cannot
        // take the effect, else the next copy is tried. An empty selection gives null.
        for (CFixture* fixture : selection) {
            if (copy->playFixtures.contains(fixture))
                any = true;
            else if (CanApplyEffect(effect, fixture->profile, fixture->matrixId >= 0, true, false))
                covered = false;
            if (!covered)
                break;
        }
        if (any && covered)
            return copy;
    }
    return nullptr;
}

void CShow::ForgetScene(CScene* scene)
{
    if (!scene)
        return;
    // Drops the references to the scene but does not delete it, so this has to run while the
    // pointer is still valid.
    pMainWnd->RemoveFadingScene(scene);
    pMainWnd->RemoveScene(scene);
    for (CFadingButton* button : fadingButtons)
        button->RemoveScene(scene);
    // Runs backwards so that a removal does not shift entries still to be visited. The three
    // restart lists run in parallel by index, but the other two may be shorter, hence the size
    // checks. The entries of restartEffects are owned and deleted here.
    for (int i = restartScenes.size() - 1; i >= 0; i--)
        if (restartScenes[i] == scene) {
            restartScenes.removeAt(i);
            if (i < restartPages.size())
                restartPages.removeAt(i);
            if (i < restartEffects.size())
                delete restartEffects.takeAt(i);
        }
    importScenes.removeAll(scene);
    // With editScene null, level edits go to the live buffers again.
    if (editScene == scene)
        editScene = nullptr;
    if (recordScene == scene)
        recordScene = nullptr;
}
