#include "Scene.h"
#include "Show.h"
#include <cstring>

CScene::CScene(QString const& sceneName)
    : name(sceneName)
{
    nbUniverses = pShow ? pShow->nbUniverses : 0;
    activChannels = new unsigned char*[nbUniverses];
    snapChannels = new unsigned char*[nbUniverses];
    for (int u = 0; u < nbUniverses; u++) {
        activChannels[u] = new unsigned char[512];
        snapChannels[u] = new unsigned char[512];
        memset(activChannels[u], 0, 512);
        memset(snapChannels[u], 0, 512);
    }
}

CScene::~CScene()
{
    for (int u = 0; u < nbUniverses; u++) {
        delete[] activChannels[u];
        delete[] snapChannels[u];
    }
    delete[] activChannels;
    delete[] snapChannels;
}
