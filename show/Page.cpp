#include "Page.h"
#include "PlayScene.h"
#include "Scene.h"
#include "Show.h"

CPage::CPage(QString const& pageName)
    : name(pageName)
{
    nbLevelUniverses = pShow ? pShow->nbUniverses : 0;
    pageLevels = new unsigned char*[nbLevelUniverses];
    for (int u = 0; u < nbLevelUniverses; u++)
        pageLevels[u] = new unsigned char[512];
}

CPage::~CPage()
{
    Release();
    for (int u = 0; u < nbLevelUniverses; u++)
        delete[] pageLevels[u];
    delete[] pageLevels;
}

void CPage::Release()
{
    qDeleteAll(playScenes);
    playScenes.clear();
    qDeleteAll(scenes);
    scenes.clear();
}

void CPage::OnTimer(int /*ms*/)
{
}
