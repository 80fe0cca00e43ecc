#pragma once
#include "../show/SceneHelpers.h"
#include "../show/ShowFixture.h"
#include "show/MainHooks.h"
#include "show/Page.h"
#include "ui/live/FadingButtonsWnd.h"
#include "ui/live/FadingSceneList.h"
#include "ui/live/FadingWnd.h"
#include "show/FadingButton.h"
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QStringList>

// The main window's part for the fading window: the engine's calls reach it,
// and the page view is a current scene and the marks it was sent.
struct FadingHooks : CMainHooks {
    CFadingWnd* wnd = nullptr;
    CScene* curScene = nullptr;
    bool effectMode = false;
    QStringList marked;

    void UpdateFadingTime(CScene* scene) override { wnd->UpdateFadingTime(scene); }
    void StopFading(CScene* scene) override { wnd->StopFading(scene); }
    void RemoveFadingScene(CScene* scene) override { wnd->RemoveScene(scene); }
    void UpdateScene(CScene* oldScene, CScene* copy) override { wnd->UpdateScene(oldScene, copy); }
    CScene* GetCurScene() override { return curScene; }
    bool PageViewEffectMode() const override { return effectMode; }
    void StartPlayingScene(CPage*, CScene* scene) override { marked << scene->name; }
};

// A show with the real engine and the fading window on it, wide enough for
// two columns of fading buttons.
struct FadingFixture {
    ShowFixture showFixture;
    CShow& show = *showFixture.show;
    FadingHooks hooks;
    CFadingWnd wnd;

    FadingFixture()
    {
        pMainWnd = &hooks;
        hooks.wnd = &wnd;
        show.usedUniverses[0] = 1;
        wnd.resize(1500, 500);
        wnd.show();
        wnd.UpdateShow();
    }
    ~FadingFixture()
    {
        CFadingSceneList::execDrag = nullptr;
        CFadingButtonsWnd::execDrag = nullptr;
        CFadingButtonsWnd::execMenu = nullptr;
        CFadingWnd::execDialog = nullptr;
        SetVXTextInput({});
        ResetMainHooks();
    }

    // A scene of the first page at a level on a channel of its own.
    CScene* Scene(QString const& name, int channel, int level = 200)
    {
        CScene* scene = show.firstPage->AddScene(name, false);
        AddVirtualStep(scene, 0, 100000, {{channel, level}});
        return scene;
    }
    // Listed and ticked on one side; times of that side.
    void Out(CScene* scene, int delay, int fade)
    {
        scene->fadeOutList = scene->checkOutList = true;
        scene->fadeOutId = -1;
        scene->delayOutTime = delay;
        scene->customFadeOutTime = fade;
    }
    void In(CScene* scene, int delay, int fade)
    {
        scene->fadeInList = scene->checkInList = true;
        scene->fadeInId = -1;
        scene->delayInTime = delay;
        scene->customFadeInTime = fade;
    }
    bool Start(CScene* scene) { return show.firstPage->StartPlaying(scene, -1, -1, false, false); }
    bool Playing(CScene* scene) const { return show.firstPage->IsPlaying(scene); }
    void Tick(int n = 1)
    {
        for (int i = 0; i < n; i++)
            show.OnTimer(25);
    }
    int Level(int channel) const { return show.showLevels[0][channel]; }
};

inline QStringList Names(QList<CScene*> const& scenes)
{
    QStringList names;
    for (CScene* scene : scenes)
        names << (scene ? scene->name : QString("-"));
    return names;
}

// A drag entering a widget and dropped, data of one format (empty payload) at a point of a widget.
inline void Drop(QWidget* target, QString const& format, QPoint const& pos, Qt::DropAction* result = nullptr)
{
    QMimeData data;
    data.setData(format, QByteArray());
    // The drop goes to the widget whose drag enter took the drag.
    QDragEnterEvent enter(pos, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent event(pos, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
    if (result)
        *result = event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
}
