/*
 * Builds the preset controls that fit the fixture types selected in the current group and keeps
 * their levels and channel marks in step with the show. UpdateSelection drives the work:
 * SelectionChange compares the show's selection with the copy kept here, and on a difference
 * ClearSelection deletes the old controls before AddPresets builds new ones. Without a difference
 * the controls stay and only UpdateDmxLevels and UpdateActivChannels run. The kept group and
 * profiles, the fixed slots and channelCtrls are the shared state, and both update methods read
 * the show afresh on each call.
 */
#include "PresetsWnd.h"
#include "ChannelPresetCtrl.h"
#include "ColorPresetCtrl.h"
#include "PanTiltPresetCtrl.h"
#include "base/widgets/SmallControls.h"
#include "show/Fixture.h"
#include "show/FixtureProfile.h"
#include "show/Group.h"
#include "show/Scene.h"
#include "show/Show.h"
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

CPresetsWnd::CPresetsWnd(QWidget* parent)
    : QWidget(parent)
{
    dragPixmap.load(":/Tavrex/Images/Icons/DragPreset.png");
    miniList = new CMiniPresetList(this);
    connect(miniList, SIGNAL(maximize(int)), this, SLOT(OnMaximizePreset(int)));
    miniArea = new QScrollArea(this);
    miniArea->setWidgetResizable(true);
    miniArea->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    miniArea->setFixedWidth(82);
    miniArea->setWidget(miniList);
    miniArea->hide();
    row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch();
    row->addWidget(miniArea);
    setAcceptDrops(true);
}

CPresetsWnd::~CPresetsWnd()
{
    ClearSelection();
}

// Turns an id into a slot or a list position: id -4 gives -2 - (-4) = 2, the third fixed slot. The
// result is null for -1, for a position past the end and for an empty fixed slot, so callers have
// to test it.
CPresetCtrl* CPresetsWnd::GetPresetCtrl(int id) const
{
    if (id <= -2 && id >= -5)
        return fixedCtrls[-2 - id];
    // A drop from another program carries any number.
    if (id >= 0 && id < channelCtrls.size())
        return channelCtrls[id];
    return nullptr;
}

bool CPresetsWnd::SelectionChange()
{
    CGroup* cur = pShow ? pShow->curGroup : nullptr;
    // The conditional yields a temporary list, and binding it to a const reference keeps that list
    // alive until the function returns.
    QList<CFixtureProfile*> const& selected = pShow ? pShow->selection.profiles : QList<CFixtureProfile*>();
    bool stale = cur != group || selected.size() != profiles.size();
    // The loop runs only once both sizes are known to be equal, so i is valid in both lists. Order
    // counts, and a null entry on either side is taken as a change.
    for (int i = 0; !stale && i < selected.size(); i++) {
        CFixtureProfile* was = profiles[i];
        stale = !was || !selected[i] || was->path != selected[i]->path || was->curMode != selected[i]->curMode;
    }
    // Storing the new selection means a second call with nothing altered returns false. A caller
    // that gets true must therefore rebuild at once, as the change is not reported again.
    if (stale) {
        group = cur;
        profiles = selected;
    }
    return stale;
}

void CPresetsWnd::ClearSelection()
{
    nextId = 0;
    // Columns and the mini list hold plain pointers to the controls, so both are emptied before
    // the controls are deleted below. Going from the last column down keeps the remaining indexes
    // unchanged.
    while (!columns.isEmpty())
        RemoveLayout(columns.size() - 1);
    miniList->Clear();
    miniArea->hide();
    miniShown = false;
    // The fixture view must not keep a tool that no button shows any more.
    if (ColorCtrl())
        ColorCtrl()->ResetPaintTool();
    // The loop variable is a reference to the slot itself, so setting it to null makes
    // GetPresetCtrl return null instead of a deleted control.
    for (CPresetCtrl*& ctrl : fixedCtrls) {
        delete ctrl;
        ctrl = nullptr;
    }
    qDeleteAll(channelCtrls);
    channelCtrls.clear();
}

// Forgetting the group and profiles makes the next UpdateSelection with a group or a profile count
// as a change and build everything anew.
void CPresetsWnd::Release()
{
    ClearSelection();
    lent = false;
    group = nullptr;
    profiles.clear();
}

void CPresetsWnd::UpdateSelection()
{
    if (SelectionChange()) {
        ClearSelection();
        if (!profiles.isEmpty()) {
            AddPresets();
            UpdateDmxLevels();
            UpdateActivChannels();
        } else if (lent) {
            // With no profile selected, the colour control is still built while an effect editor
            // has it on loan.
            AddColorPicker();
        }
    } else if (!profiles.isEmpty()) {
        UpdateDmxLevels();
        UpdateActivChannels();
    }
    if (ColorCtrl())
        ColorCtrl()->UpdatePaintToolSelection();
}

void CPresetsWnd::AddChannelCtrl(CChannelPresetCtrl* ctrl)
{
    // The counter and the list grow together and ClearSelection resets both, which keeps the next
    // id equal to the next list position.
    nextId++;
    channelCtrls.append(ctrl);
    connect(ctrl->dragHandle, SIGNAL(startDrag(int)), this, SLOT(OnStartDragging(int)));
    connect(ctrl, SIGNAL(dropPreset(int, int)), this, SLOT(OnDropPreset(int, int)));
    connect(ctrl, SIGNAL(minimize(int)), this, SLOT(OnMinimizePreset(int)));
    AddPreset(ctrl);
}

void CPresetsWnd::AddPresets()
{
    CSelection const& summary = pShow->selection;
    if (summary.hasMasterColor)
        AddMasterColorPicker();
    if (summary.hasColor || lent)
        AddColorPicker();
    if (summary.hasMasterPanTilt)
        AddMasterPanTiltWnd();
    if (summary.hasPanTilt)
        AddPanTiltWnd();
    if (profiles.size() == 1)
        AddProfilePresetCtrls(profiles.first());
    else if (profiles.size() > 1)
        AddCommonPresetCtrls();
    if (!miniList->ctrls.isEmpty() && !miniShown) {
        miniArea->show();
        miniShown = true;
    }
}

// With a level of 200, a clear flag gives 0, while null flags give 200. GetFixtureState also
// passes a flag buffer as levels, which makes this a flag test with the address check included.
unsigned char CPresetsWnd::ReadLevel(unsigned char** levels, unsigned char** flags, int universe, int channel)
{
    // A file may patch a fixture past the last channel or on a universe the show lacks.
    if (!levels || !pShow || !pShow->IsValidAddress(universe, channel))
        return 0;
    if (flags && !flags[universe][channel])
        return 0;
    return levels[universe][channel];
}

int CPresetsWnd::GetEditKind()
{
    CScene* scene = pShow ? pShow->editScene : nullptr;
    if (!scene)
        return 0;
    if (scene->IsEffect())
        return 1;
    return pShow->effectWndShown ? 2 : 3;
}

// editKind has to come from GetEditKind for the same scene, because kind 1 casts the scene to
// CEffectScene without a check. The index counts from the fixture's address: address 10 and index
// 3 read channel 13.
int CPresetsWnd::GetFixtureState(CScene* scene, CFixture* fixture, int index, int editKind)
{
    const int u = fixture->universe;
    const int a = fixture->address + index;
    switch (editKind) {
    case 3: {
        // The scene's table has its own number of universes, so the bounds are tested here and not
        // through ReadLevel. A DMX universe has 512 channels, 0 to 511.
        const bool inScene = scene && scene->activChannels && u >= 0 && u < scene->nbUniverses && a >= 0 && a < 512;
        return inScene && scene->activChannels[u][a] ? chanOn : chanOff;
    }
    case 2:
        return ReadLevel(pShow->editFlags, nullptr, u, a) ? chanOn : chanOff;
    case 1:
        return static_cast<CEffectScene*>(scene)->IsActivChannel(fixture->profile, index) ? chanOn : chanOff;
    default:
        return ReadLevel(pShow->liveFlags, nullptr, u, a) ? chanLive : chanOff;
    }
}

void CPresetsWnd::UpdateDmxLevels()
{
    if (!pShow || !pShow->curGroup || pShow->curGroup->selectedFixtures.isEmpty())
        return;
    // The first selected fixture alone supplies the levels shown, even when several are selected.
    CFixture* first = pShow->curGroup->selectedFixtures.first();
    const bool edit = pShow->editScene != nullptr;
    unsigned char** levels = edit ? pShow->editLevels : pShow->finalLevels;
    unsigned char** flags = edit ? nullptr : pShow->liveFlags;
    UpdateFixedDmxLevels(first, levels, flags);
    for (CChannelPresetCtrl* ctrl : channelCtrls)
        ctrl->UpdateDmxLevel(first, levels, flags);
}

void CPresetsWnd::UpdateActivChannels()
{
    if (!pShow || !pShow->curGroup || pShow->curGroup->selectedFixtures.isEmpty())
        return;
    CGroup* cur = pShow->curGroup;
    CScene* scene = pShow->editScene;
    const int kind = GetEditKind();
    UpdateFixedActivChannels(scene, kind);
    for (CChannelPresetCtrl* ctrl : channelCtrls) {
        // -1 means that no fixture has been looked at yet. The selection is not empty here, so the
        // loop below replaces it at least once.
        int state = -1;
        if (ctrl->shared) {
            state = GetCommonActivState(scene, cur, ctrl->channels, ctrl->beam);
        } else {
            for (CFixture* fixture : cur->selectedFixtures) {
                const int s = GetFixtureState(scene, fixture, ctrl->channel->index, kind);
                if (state >= 0 && s != state) {
                    state = chanMixed;
                    // On followed by off gives chanMixed, and leaving at once keeps the assignment
                    // below from overwriting it.
                    break;
                }
                state = s;
            }
        }
        ctrl->SetChanMode(eChanMode(state), false);
    }
}

void CPresetsWnd::SetChannelEffectMode(int kind)
{
    // The colour and pan/tilt kinds belong to their own controls.
    if (kind == vxChannelPan || kind == vxChannelTilt) {
        if (PanTiltCtrl())
            PanTiltCtrl()->SetChannelEffectMode(kind);
        return;
    }
    // The range test needs the colour kinds from red to white to have consecutive values. The
    // return applies even when no colour control exists, so these kinds never reach the channel
    // controls.
    if (kind >= vxChannelRed && kind <= vxChannelWhite) {
        if (ColorCtrl())
            ColorCtrl()->SetChannelEffectMode(kind);
        return;
    }
    for (CChannelPresetCtrl* ctrl : channelCtrls)
        if (ctrl->channel->type == kind)
            ctrl->SetChanMode(chanFx, false);
}

// Dimmers flagged as master keep their mode.
void CPresetsWnd::SetDimmerEffectMode()
{
    for (CChannelPresetCtrl* ctrl : channelCtrls)
        if (ctrl->channel->type == vxChannelDimmer && !ctrl->channel->master)
            ctrl->SetChanMode(chanFx, false);
}

void CPresetsWnd::RestoreEffectMode()
{
    if (ColorCtrl())
        ColorCtrl()->SetChanMode(chanOff, chanOff, chanOff, chanOff, true);
    if (PanTiltCtrl())
        PanTiltCtrl()->SetChanMode(chanOff, chanOff, true);
    for (CChannelPresetCtrl* ctrl : channelCtrls)
        ctrl->SetChanMode(chanOff, true);
}
