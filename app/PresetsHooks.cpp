// The presets window's part of the main window.
#include "Tavrex.h"
#include "ui/scene/CursorsWnd.h"
#include "ui/scene/PresetsWnd.h"

// Passes requests from the rest of the program to the presets window and to the channels window
// inside the cursors window. The CTavrexWindows methods pick one window by the Wnd they are given,
// while the Tavrex methods that set an effect mode tell both. A window that does not exist is
// passed over, so callers need not test for it.
bool CTavrexWindows::UpdatePresets(Wnd wnd, bool levels)
{
    if (wnd != Presets)
        return false;
    if (window.pPresetsWnd) {
        if (levels)
            window.pPresetsWnd->UpdateDmxLevels();
        else
            window.pPresetsWnd->UpdateSelection();
    }
    // True even without a presets window: the request was meant for it, and UpdateDmxLevels then
    // tries no other.
    return true;
}

void CTavrexWindows::UpdateActivChannels(Wnd wnd)
{
    if (wnd == Presets && window.pPresetsWnd)
        window.pPresetsWnd->UpdateActivChannels();
    else if (wnd == Channels && window.pCursorsWnd)
        window.pCursorsWnd->pChannelsWnd->UpdateActivChannels();
}

void Tavrex::ReleasePresets()
{
    if (pPresetsWnd)
        pPresetsWnd->Release();
}

void Tavrex::SetChannelEffectMode(int kind)
{
    // Both windows can exist at once, so there is no "else". pChannelsWnd is used untested here:
    // it must exist whenever pCursorsWnd does.
    if (pPresetsWnd)
        pPresetsWnd->SetChannelEffectMode(kind);
    if (pCursorsWnd)
        pCursorsWnd->pChannelsWnd->SetChannelEffectMode(kind);
}

void Tavrex::SetDimmerEffectMode()
{
    if (pPresetsWnd)
        pPresetsWnd->SetDimmerEffectMode();
    if (pCursorsWnd)
        pCursorsWnd->pChannelsWnd->SetDimmerEffectMode();
}

void Tavrex::SetTrichroEffectMode()
{
    if (pPresetsWnd)
        pPresetsWnd->SetTrichroEffectMode();
    if (pCursorsWnd)
        pCursorsWnd->pChannelsWnd->SetTrichroEffectMode();
}

void Tavrex::SetPanTiltEffectMode()
{
    if (pPresetsWnd)
        pPresetsWnd->SetPanTiltEffectMode();
    if (pCursorsWnd)
        pCursorsWnd->pChannelsWnd->SetPanTiltEffectMode();
}

void CTavrexWindows::RestoreEffectMode(Wnd wnd)
{
    if (wnd == Presets && window.pPresetsWnd)
        window.pPresetsWnd->RestoreEffectMode();
    else if (wnd == Channels && window.pCursorsWnd)
        window.pCursorsWnd->pChannelsWnd->RestoreEffectMode();
}

void Tavrex::ResetPaintTool()
{
    if (pPresetsWnd)
        pPresetsWnd->ResetPaintTool();
}
