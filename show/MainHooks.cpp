/*
 * Supplies the hooks object that pMainWnd points to until a window replaces it, and forwards
 * time-line requests to the state from GetTimeLineState, dropping them when that is null.
 */
#include "MainHooks.h"
#include "TimeLine.h"

static CMainHooks defaultHooks;
CMainHooks* pMainWnd = &defaultHooks;
int lastSelectedArea = 0;
CFixturesView* pFixtView = nullptr;

void ResetMainHooks()
{
    // Assigning a fresh object also clears liveChanged and showModified.
    defaultHooks = CMainHooks();
    pMainWnd = &defaultHooks;
}

void CMainHooks::RemoveScene(CScene* scene)
{
    if (CTimeLineState* state = GetTimeLineState())
        state->RemoveScene(scene);
}

void CMainHooks::UpdateScene(CScene* oldScene, CScene* newScene)
{
    if (CTimeLineState* state = GetTimeLineState())
        state->UpdateScene(oldScene, newScene);
}

void CMainHooks::ReleaseTimeLine()
{
    if (CTimeLineState* state = GetTimeLineState())
        state->Release();
}

void CMainHooks::SetTimeLineLength(int ms)
{
    if (CTimeLineState* state = GetTimeLineState())
        state->length = ms;
}
