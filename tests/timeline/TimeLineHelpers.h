#pragma once
#include "../show/SceneHelpers.h"
#include "../show/ShowFixture.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/TimeLine.h"
#include "ui/timeline/TimeLineCtrl.h"
#include "ui/timeline/TimeLineWnd.h"
#include "ui/timeline/TimeScaleCtrl.h"
#include <QStringList>

// Records the page-view marks the time line asks for.
struct MarkHooks : CMainHooks {
    QStringList log;
    void StartPlayingScene(CPage*, CScene* scene) override { log << "start " + scene->name; }
    void StopPlayingScene(CPage*, CScene* scene) override { log << "stop " + scene->name; }
    QString mediaStatus;
    void ShowMediaStatus(QString const& text) override { mediaStatus = text; }
};

// A show with endless scenes on the first page and a time-line window of its
// own over it, its first line ready for blocks.
struct PlayFixture {
    ShowFixture showFixture;
    CShow& show = *showFixture.show;
    MarkHooks hooks;
    CTimeLineWnd wnd;
    CTimeLineState& tl = wnd.state;
    CTimeLine* line = tl.lines.first();

    PlayFixture()
    {
        pMainWnd = &hooks;
        show.usedUniverses[0] = 1;
    }
    CScene* Scene(QString const& name, int channel = 0)
    {
        CScene* scene = show.firstPage->AddScene(name, false);
        AddVirtualStep(scene, 0, 1000, {{channel, 200}});
        return scene;
    }
    CTimeBlock* Block(CScene* scene, int start, int len, CTimeLine* on = nullptr)
    {
        auto* block = new CTimeBlock(show.firstPage, scene);
        block->start = start;
        block->len = len;
        CTimeLine* target = on ? on : line;
        target->blocks.append(block);
        wnd.pCtrl->UpdateLineBlocks(target, true);
        return block;
    }
    bool Playing(CScene* scene) const { return show.firstPage->IsPlaying(scene); }
    // Ticks of 25 ms until t ms have passed since the first.
    int elapsed = 0;
    void TickTo(int t)
    {
        for (; elapsed + 25 <= t; elapsed += 25) {
            wnd.OnTimer(25);
            show.OnTimer(25);
        }
    }
};
