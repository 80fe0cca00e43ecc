// The colour and pan/tilt controls of the presets panel: creation, levels,
// modes, effect modes and lending the colour control to an effect editor.
#include "ColorCircleCtrl.h"
#include "ColorPresetCtrl.h"
#include "PanTiltGridCtrl.h"
#include "PanTiltPresetCtrl.h"
#include "PresetsWnd.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/TavSlider.h"
#include "show/Fixture.h"
#include "show/FixtureProfile.h"
#include "show/Group.h"
#include "show/Scene.h"
#include "show/Show.h"

namespace {
enum { MasterColor = 0, Color = 1, MasterPanTilt = 2, PanTilt = 3 };

// Folds one fixture's state into a component: the first sets it, any other
// makes it mixed.
void Combine(int& state, int s)
{
    if (state < 0)
        state = s;
    else if (state != s)
        state = chanMixed;
}

eChanMode ModeOf(int state)
{
    return state < 0 ? chanOff : eChanMode(state);
}
} // namespace

CColorPresetCtrl* CPresetsWnd::MasterColorCtrl() const
{
    return static_cast<CColorPresetCtrl*>(fixedCtrls[MasterColor]);
}

CColorPresetCtrl* CPresetsWnd::ColorCtrl() const
{
    return static_cast<CColorPresetCtrl*>(fixedCtrls[Color]);
}

CPanTiltPresetCtrl* CPresetsWnd::MasterPanTiltCtrl() const
{
    return static_cast<CPanTiltPresetCtrl*>(fixedCtrls[MasterPanTilt]);
}

CPanTiltPresetCtrl* CPresetsWnd::PanTiltCtrl() const
{
    return static_cast<CPanTiltPresetCtrl*>(fixedCtrls[PanTilt]);
}

CColorPresetCtrl* CPresetsWnd::NewColorCtrl(bool isMaster)
{
    auto* ctrl = new CColorPresetCtrl(pShow && pShow->selection.isCMY, pShow && pShow->selection.hasW, isMaster, this);
    connect(ctrl, SIGNAL(colorChanged(unsigned char, unsigned char, unsigned char, unsigned char)), this,
            isMaster ? SLOT(OnMasterColorChanged(unsigned char, unsigned char, unsigned char, unsigned char))
                     : SLOT(OnColorChanged(unsigned char, unsigned char, unsigned char, unsigned char)));
    connect(ctrl, SIGNAL(modeChanged(int, bool)), this,
            isMaster ? SLOT(OnMasterColorModeChanged(int, bool)) : SLOT(OnColorModeChanged(int, bool)));
    connect(ctrl->dragHandle, SIGNAL(startDrag(int)), this, SLOT(OnStartDragging(int)));
    connect(ctrl, SIGNAL(dropPreset(int, int)), this, SLOT(OnDropPreset(int, int)));
    connect(ctrl, SIGNAL(minimize(int)), this, SLOT(OnMinimizePreset(int)));
    return ctrl;
}

void CPresetsWnd::AddMasterColorPicker()
{
    CColorPresetCtrl* ctrl = NewColorCtrl(true);
    AddPreset(ctrl);
    fixedCtrls[MasterColor] = ctrl;
}

void CPresetsWnd::AddColorPicker()
{
    CColorPresetCtrl* ctrl = NewColorCtrl(false);
    CColorEditorLink* editor = openColorEditor ? openColorEditor() : nullptr;
    if (lent)
        AddLayout(0, ctrl);
    else
        AddPreset(ctrl);
    fixedCtrls[Color] = ctrl;
    // Also when the editor was given the control that this one replaces:
    // it must never keep a deleted one.
    if (editor)
        LendColorCtrl(ctrl, editor);
}

void CPresetsWnd::LendColorCtrl(CColorPresetCtrl* ctrl, CColorEditorLink* editor)
{
    editor->SetColorCtrl(ctrl);
    connect(ctrl, &CColorPresetCtrl::colorChanged, editor->LinkObject(),
            [editor](unsigned char r, unsigned char g, unsigned char b, unsigned char w) {
                editor->OnColorChanged(r, g, b, w);
            });
}

void CPresetsWnd::AddPanTiltCtrl(bool isMaster)
{
    auto* ctrl = new CPanTiltPresetCtrl(pShow->selection.is16BitPanTilt, isMaster, this);
    connect(ctrl,
            SIGNAL(posChanged(unsigned char, unsigned char, unsigned char, unsigned char, unsigned char, unsigned char)),
            this,
            isMaster ? SLOT(OnMasterPanTiltChanged(unsigned char, unsigned char, unsigned char, unsigned char,
                                                   unsigned char, unsigned char))
                     : SLOT(OnPanTiltChanged(unsigned char, unsigned char, unsigned char, unsigned char, unsigned char,
                                             unsigned char)));
    connect(ctrl, SIGNAL(modeChanged(int, bool)), this,
            isMaster ? SLOT(OnMasterPanTiltModeChanged(int, bool)) : SLOT(OnPanTiltModeChanged(int, bool)));
    connect(ctrl->dragHandle, SIGNAL(startDrag(int)), this, SLOT(OnStartDragging(int)));
    connect(ctrl, SIGNAL(dropPreset(int, int)), this, SLOT(OnDropPreset(int, int)));
    connect(ctrl, SIGNAL(minimize(int)), this, SLOT(OnMinimizePreset(int)));
    AddPreset(ctrl);
    fixedCtrls[isMaster ? MasterPanTilt : PanTilt] = ctrl;
}

void CPresetsWnd::DisplayEffectColorPicker()
{
    if (ColorCtrl()) {
        lent = false;
        return;
    }
    lent = true;
    AddColorPicker();
}

void CPresetsWnd::ReleaseEffectColorPicker()
{
    CColorPresetCtrl* ctrl = ColorCtrl();
    if (lent && ctrl) {
        ctrl->ResetPaintTool();
        dropPresetParam param;
        TakeWidget(ctrl, -1, param);
        miniList->ctrls.removeAll(ctrl);
        fixedCtrls[Color] = nullptr;
        delete ctrl;
    }
    lent = false;
}

void CPresetsWnd::ResetPaintTool()
{
    if (ColorCtrl())
        ColorCtrl()->ResetPaintTool();
}

void CPresetsWnd::SetTrichroEffectMode()
{
    if (ColorCtrl())
        ColorCtrl()->SetChanMode(chanFx, chanFx, chanFx, chanFx, false);
}

void CPresetsWnd::SetPanTiltEffectMode()
{
    if (PanTiltCtrl())
        PanTiltCtrl()->SetChanMode(chanFx, chanFx, false);
}

void CPresetsWnd::UpdateFixedDmxLevels(CFixture* first, unsigned char** levels, unsigned char** flags)
{
    CFixtureProfile* p = first->profile;
    if (!p)
        return;
    auto level = [&](CVXChannel const* channel) -> unsigned char {
        return channel ? ReadLevel(levels, flags, first->universe, first->address + channel->index) : 0;
    };
    auto colour = [&](CColorPresetCtrl* ctrl, bool master) {
        const int k = first->GetFirstSelectedTrichroChannel(master);
        QList<CVXChannel*> const& reds = master ? p->masterRedChannels : p->redChannels;
        QList<CVXChannel*> const& greens = master ? p->masterGreenChannels : p->greenChannels;
        QList<CVXChannel*> const& blues = master ? p->masterBlueChannels : p->blueChannels;
        QList<CVXChannel*> const& whites = master ? p->masterWhiteChannels : p->whiteChannels;
        int r = level(reds.value(k)), g = level(greens.value(k)), b = level(blues.value(k));
        const int w = p->hasW ? level(whites.value(k)) : 0;
        if (p->isCMY) {
            r = 255 - r;
            g = 255 - g;
            b = 255 - b;
        }
        ctrl->wheel->SetVXColor(CVXColor(r, g, b, w), true);
    };
    if (MasterColorCtrl() && p->hasMasterColor)
        colour(MasterColorCtrl(), true);
    if (ColorCtrl() && p->hasColor)
        colour(ColorCtrl(), false);
    auto position = [&](CPanTiltPresetCtrl* ctrl, bool master) {
        const int k = first->GetFirstSelectedPanTiltChannel(master);
        const unsigned char pan = level((master ? p->masterPanChannels : p->panChannels).value(k));
        const unsigned char tilt = level((master ? p->masterTiltChannels : p->tiltChannels).value(k));
        unsigned char finePan = 0, fineTilt = 0;
        if (p->is16BitPanTilt) {
            finePan = level((master ? p->masterPanFineChannels : p->panFineChannels).value(k));
            fineTilt = level((master ? p->masterTiltFineChannels : p->tiltFineChannels).value(k));
        }
        ctrl->SetPanTilt(pan, tilt, finePan, fineTilt, true);
    };
    if (MasterPanTiltCtrl() && p->hasMasterPanTilt)
        position(MasterPanTiltCtrl(), true);
    if (PanTiltCtrl() && p->hasPanTilt)
        position(PanTiltCtrl(), false);
}

void CPresetsWnd::UpdateFixedActivChannels(CScene* scene, int editKind)
{
    QList<CFixture*> const& fixtures = pShow->curGroup->selectedFixtures;
    auto state = [&](CFixture* f, CVXChannel const* channel) {
        return channel ? GetFixtureState(scene, f, channel->index, editKind) : int(chanOff);
    };
    auto colour = [&](CColorPresetCtrl* ctrl, bool master) {
        int s[4] = {-1, -1, -1, -1};
        for (CFixture* f : fixtures) {
            CFixtureProfile* p = f->profile;
            if (!p || !(master ? p->hasMasterColor : p->hasColor))
                continue;
            const int k = f->GetFirstSelectedTrichroChannel(master);
            Combine(s[0], state(f, (master ? p->masterRedChannels : p->redChannels).value(k)));
            Combine(s[1], state(f, (master ? p->masterGreenChannels : p->greenChannels).value(k)));
            Combine(s[2], state(f, (master ? p->masterBlueChannels : p->blueChannels).value(k)));
            Combine(s[3], p->hasW ? state(f, (master ? p->masterWhiteChannels : p->whiteChannels).value(k))
                                  : int(chanOff));
        }
        ctrl->SetChanMode(ModeOf(s[0]), ModeOf(s[1]), ModeOf(s[2]), ModeOf(s[3]), false);
    };
    if (MasterColorCtrl())
        colour(MasterColorCtrl(), true);
    if (ColorCtrl())
        colour(ColorCtrl(), false);
    auto position = [&](CPanTiltPresetCtrl* ctrl, bool master) {
        int pan = -1, tilt = -1;
        for (CFixture* f : fixtures) {
            CFixtureProfile* p = f->profile;
            if (!p || !(master ? p->hasMasterPanTilt : p->hasPanTilt))
                continue;
            const int k = f->GetFirstSelectedPanTiltChannel(master);
            Combine(pan, state(f, (master ? p->masterPanChannels : p->panChannels).value(k)));
            Combine(tilt, state(f, (master ? p->masterTiltChannels : p->tiltChannels).value(k)));
        }
        ctrl->SetChanMode(ModeOf(pan), ModeOf(tilt), false);
    };
    if (MasterPanTiltCtrl())
        position(MasterPanTiltCtrl(), true);
    if (PanTiltCtrl())
        position(PanTiltCtrl(), false);
}

void CPresetsWnd::OnMasterColorChanged(unsigned char r, unsigned char g, unsigned char b, unsigned char w)
{
    if (pShow)
        pShow->UpdateColorPresetLevels(r, g, b, w, true);
}

void CPresetsWnd::OnColorChanged(unsigned char r, unsigned char g, unsigned char b, unsigned char w)
{
    if (pShow)
        pShow->UpdateColorPresetLevels(r, g, b, w, false);
}

void CPresetsWnd::OnMasterPanTiltChanged(unsigned char pan, unsigned char tilt, unsigned char finePan,
                                         unsigned char fineTilt, unsigned char panSpread, unsigned char tiltSpread)
{
    if (pShow)
        pShow->UpdatePanTiltPresetLevels(pan, tilt, finePan, fineTilt, panSpread, tiltSpread, true);
}

void CPresetsWnd::OnPanTiltChanged(unsigned char pan, unsigned char tilt, unsigned char finePan,
                                   unsigned char fineTilt, unsigned char panSpread, unsigned char tiltSpread)
{
    if (pShow)
        pShow->UpdatePanTiltPresetLevels(pan, tilt, finePan, fineTilt, panSpread, tiltSpread, false);
}

void CPresetsWnd::ColorModeChanged(CColorPresetCtrl* ctrl, int component, bool on)
{
    if (!pShow || !ctrl)
        return;
    const bool master = ctrl->master;
    const CVXColor c = ctrl->wheel->GetVXColor();
    if (!on) {
        pShow->ResetSelectedColorActivMode(component, master);
    } else if (component >= 0 && component <= 3) {
        const unsigned char levels[4] = {c.r, c.g, c.b, c.w};
        pShow->RestoreSelectedColorActivMode(component, levels[component], master);
    } else {
        pShow->UpdateColorPresetLevels(c.r, c.g, c.b, c.w, master);
    }
}

void CPresetsWnd::PanTiltModeChanged(CPanTiltPresetCtrl* ctrl, int component, bool on)
{
    if (!pShow || !ctrl)
        return;
    const bool master = ctrl->master;
    CPanTiltGridCtrl* grid = ctrl->grid;
    if (!on)
        pShow->ResetSelectedPanTiltActivMode(component, master);
    else if (component == 0)
        pShow->RestoreSelectedPanTiltActivMode(0, (unsigned char)grid->GetPan(), ctrl->finePan, master);
    else if (component == 1)
        pShow->RestoreSelectedPanTiltActivMode(1, (unsigned char)grid->GetTilt(), ctrl->fineTilt, master);
    else
        pShow->UpdatePanTiltPresetLevels((unsigned char)grid->GetPan(), (unsigned char)grid->GetTilt(),
                                         ctrl->finePan, ctrl->fineTilt, (unsigned char)ctrl->panOffset->m_nValue,
                                         (unsigned char)ctrl->tiltOffset->m_nValue, master);
}

void CPresetsWnd::OnMasterColorModeChanged(int component, bool on)
{
    ColorModeChanged(MasterColorCtrl(), component, on);
}

void CPresetsWnd::OnColorModeChanged(int component, bool on)
{
    ColorModeChanged(ColorCtrl(), component, on);
}

void CPresetsWnd::OnMasterPanTiltModeChanged(int component, bool on)
{
    PanTiltModeChanged(MasterPanTiltCtrl(), component, on);
}

void CPresetsWnd::OnPanTiltModeChanged(int component, bool on)
{
    PanTiltModeChanged(PanTiltCtrl(), component, on);
}
