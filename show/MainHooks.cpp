#include "MainHooks.h"

static CMainHooks defaultHooks;
CMainHooks* pMainWnd = &defaultHooks;

void ResetMainHooks()
{
    defaultHooks = CMainHooks();
    pMainWnd = &defaultHooks;
}
