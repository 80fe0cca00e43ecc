#pragma once
#include "Trigger.h"
#include "VXColor.h"
#include <QList>
#include <QString>

class CStep;

// A scene: ordered timed steps plus how it plays and is released.
class CScene {
public:
    int nbUniverses = 0;
    int speed = 50;
    int dimmer = 50;
    bool pause = false;
    bool blackOut = false;
    bool beamOn = false;
    bool liveColor = false;
    CVXColor color;
    QString name;
    CVXTrigger trigger;
    unsigned char** activChannels = nullptr;
    unsigned char** snapChannels = nullptr;

    explicit CScene(QString const& name);
    virtual ~CScene();
    CScene(CScene const&) = delete;
    CScene& operator=(CScene const&) = delete;

    virtual bool IsEffect() const { return false; }
};

// A scene whose steps are computed by an effect.
class CEffectScene : public CScene {
public:
    CEffectScene* sourceScene = nullptr;

    explicit CEffectScene(QString const& name) : CScene(name) {}
    bool IsEffect() const override { return true; }
};
