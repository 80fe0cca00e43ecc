/*
 * Keeps, for one playing scene, copies of the DMX levels its fades start from. The constructor
 * takes the first copy, and a second one when a custom start meets a dynamic fade-in; later calls
 * refresh them in place. Without a show nothing is copied.
 */
#include "PlayScene.h"
#include "Scene.h"
#include "Show.h"
#include "UniverseBuffers.h"

namespace {
// The show's buffers are as wide as the show; a scene made for another
// universe count copies only what both have.
int SharedCount(int count)
{
    return pShow ? qMin(count, pShow->nbUniverses) : 0;
}
}

CPlayScene::CPlayScene(CScene* playScene, bool custom)
    : scene(playScene), nbUniverses(playScene ? playScene->nbUniverses : 0)
{
    startLevels = AllocUniverseBuffers(nbUniverses);
    MemDmxLevels();
    if (custom && scene && scene->dynamicFadeIn) {
        CreateDynFadingLevels();
        MemDynFadingLevels();
    }
}

CPlayScene::~CPlayScene()
{
    // nbUniverses must still be the count the buffers were allocated with.
    FreeUniverseBuffers(startLevels, nbUniverses);
    FreeUniverseBuffers(dynFadeLevels, nbUniverses);
}

void CPlayScene::MemDmxLevels(unsigned char** levels)
{
    CopyUniverseBuffers(startLevels, levels, SharedCount(nbUniverses));
}

void CPlayScene::MemDmxLevels()
{
    if (!pShow)
        return;
    // The scene being edited fades from the editor's levels, the others from the show's.
    MemDmxLevels(scene && scene == pShow->editScene ? pShow->editLevels : pShow->showLevels);
}

void CPlayScene::CreateDynFadingLevels()
{
    if (!dynFadeLevels)
        dynFadeLevels = AllocUniverseBuffers(nbUniverses);
}

void CPlayScene::MemDynFadingLevels()
{
    if (pShow)
        CopyUniverseBuffers(dynFadeLevels, pShow->showLevels, SharedCount(nbUniverses));
}

void CPlayScene::ResetDynFadingLevels()
{
    ClearUniverseBuffers(dynFadeLevels, nbUniverses);
}
