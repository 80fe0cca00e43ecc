#include "PlayScene.h"
#include "Scene.h"
#include "Show.h"
#include "UniverseBuffers.h"
#include <cstring>

namespace {
void CopyLevels(unsigned char** to, unsigned char** from, int count)
{
    if (!to || !from)
        return;
    for (int u = 0; u < count; u++)
        memcpy(to[u], from[u], 512);
}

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
    FreeUniverseBuffers(startLevels, nbUniverses);
    FreeUniverseBuffers(dynFadeLevels, nbUniverses);
}

void CPlayScene::MemDmxLevels(unsigned char** levels)
{
    CopyLevels(startLevels, levels, SharedCount(nbUniverses));
}

void CPlayScene::MemDmxLevels()
{
    if (!pShow)
        return;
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
        CopyLevels(dynFadeLevels, pShow->showLevels, SharedCount(nbUniverses));
}

void CPlayScene::ResetDynFadingLevels()
{
    if (!dynFadeLevels)
        return;
    for (int u = 0; u < nbUniverses; u++)
        memset(dynFadeLevels[u], 0, 512);
}
