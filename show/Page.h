#pragma once
#include "Trigger.h"
#include <QList>
#include <QString>

class CScene;
class CPlayScene;

// One tab of scene buttons: owns its scenes and their playing records.
class CPage {
public:
    QString name;
    bool isPlaying = false;
    bool hasStopScenes = false;
    CVXTrigger trigger;
    unsigned char** pageLevels = nullptr;
    QList<CScene*> scenes;
    QList<CPlayScene*> playScenes;
    QList<CScene*> stopScenes;
    QList<bool> stopRemoveFlags;

    explicit CPage(QString const& name);
    ~CPage();
    CPage(CPage const&) = delete;
    CPage& operator=(CPage const&) = delete;

    void Release();
    void OnTimer(int ms);

private:
    int nbLevelUniverses = 0;
};
