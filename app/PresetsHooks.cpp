// The presets window's part of the main window.
#include "Tavrex.h"
#include "ui/scene/PresetsWnd.h"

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
    return true;
}

void CTavrexWindows::UpdateActivChannels(Wnd wnd)
{
    if (wnd == Presets && window.pPresetsWnd)
        window.pPresetsWnd->UpdateActivChannels();
}

void Tavrex::ReleasePresets()
{
    if (pPresetsWnd)
        pPresetsWnd->Release();
}

void Tavrex::SetChannelEffectMode(int kind)
{
    if (pPresetsWnd)
        pPresetsWnd->SetChannelEffectMode(kind);
}

void Tavrex::SetDimmerEffectMode()
{
    if (pPresetsWnd)
        pPresetsWnd->SetDimmerEffectMode();
}

void Tavrex::SetTrichroEffectMode()
{
    if (pPresetsWnd)
        pPresetsWnd->SetTrichroEffectMode();
}

void Tavrex::SetPanTiltEffectMode()
{
    if (pPresetsWnd)
        pPresetsWnd->SetPanTiltEffectMode();
}

void CTavrexWindows::RestoreEffectMode(Wnd wnd)
{
    if (wnd == Presets && window.pPresetsWnd)
        window.pPresetsWnd->RestoreEffectMode();
}

void Tavrex::ResetPaintTool()
{
    if (pPresetsWnd)
        pPresetsWnd->ResetPaintTool();
}
