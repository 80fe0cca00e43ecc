/*
 * Sends keys, MIDI messages and DMX or stand-alone triggers to the windows that react to them, and
 * hands the refresh calls on to the windows concerned. Windows are reached only through
 * CMainWindows, and curTab decides which tool window takes part. Edit mode is the main loop's
 * editMode flag: SetEditMode writes it and the key routing reads it. A key release may wait on a
 * timer before it is passed on, so key presses and releases share that held state. liveChanged and
 * modified belong to the creator; they are raised here, never cleared.
 */
#include "MainRouter.h"
#include "MainLoop.h"
#include "base/IniFile.h"
#include "show/MainHooks.h"
#include "show/Page.h"
#include "show/PlayScene.h"
#include "show/Scene.h"
#include "show/Show.h"
#include <Qt>

CMainRouter::CMainRouter(CShow& show, CMainLoop& loop, CMainWindows& windows, bool& liveChanged, bool& modified)
    : windows(&windows), show(show), loop(loop), liveChanged(liveChanged), modified(modified)
{
    releaseTimer.setSingleShot(true);
    // No context object is needed for the captured this: the timer is a member, so the connection
    // ends with the router.
    QObject::connect(&releaseTimer, &QTimer::timeout, [this] { PassHeldRelease(); });
}

void CMainRouter::NoteOn(unsigned char channel, unsigned char note, unsigned char)
{
    // Triggers know on and off, not how hard.
    MidiEvent(MidiNote, channel, note, 1);
}

void CMainRouter::NoteOff(unsigned char channel, unsigned char note, unsigned char)
{
    MidiEvent(MidiNote, channel, note, 0);
}

void CMainRouter::ControlChange(unsigned char channel, unsigned char controller, unsigned char value)
{
    MidiEvent(MidiControl, channel, controller, value);
}

void CMainRouter::ProgramChange(unsigned char channel, unsigned char program)
{
    // A program change carries no value, so -1 stands in, outside MIDI's 0 to 127.
    MidiEvent(MidiProgram, channel, program, -1);
}

void CMainRouter::MidiEvent(int kind, int channel, int number, int value)
{
    // An open trigger editor learns the message; nothing fires meanwhile.
    if (windows->Shown(CMainWindows::TriggerDlg)) {
        windows->MidiEvent(CMainWindows::TriggerDlg, kind, channel, number, value);
        return;
    }
    // Both windows get each event; neither can keep it from the other.
    windows->MidiEvent(CMainWindows::Fixtures, kind, channel, number, value);
    windows->MidiEvent(CMainWindows::Pages, kind, channel, number, value);
}

// Pairs a press with a release held back by KeyRelease. With a release held at 1000, a press of
// the same key at 1004 drops both; one at 1030 sends the release first and then counts as a new
// press. The 32-bit subtraction survives the wrap: held at 4294967290, pressed at 4 gives 10,
// still a pair.
void CMainRouter::KeyPress(int key, bool ctrl, bool autoRepeat, unsigned long time)
{
    // The times are the window system's 32-bit milliseconds, which wrap.
    if (releaseHeld && key == heldKey && (autoRepeat || quint32(time - heldTime) <= pairMs)) {
        releaseHeld = false;
        releaseTimer.stop();
        return;
    }
    // A release still waiting must reach the pages window before this press, or the two would
    // arrive in the wrong order.
    PassHeldRelease();
    // A held key fires once.
    if (!autoRepeat)
        PassKeyPress(key, ctrl);
}

void CMainRouter::PassKeyPress(int key, bool ctrl)
{
    // In edit mode the pages window gets every key, Delete included; no other window sees them.
    if (loop.editMode) {
        windows->KeyPressed(CMainWindows::Pages, key, ctrl);
        return;
    }
    if (key == Qt::Key_Delete) {
        // Each area deletes only while its view is on screen; Delete goes no further.
        const int area = lastSelectedArea;
        // Area 0 depends on no tab. Area 3 with the time line tab open, for example, deletes
        // nothing, and the key is still used up.
        const bool shown = area == 0 || ((area == 1 || area == 2) && curTab == TimeLineTab)
            || ((area == 3 || area == 4) && curTab == FadingTab);
        if (shown)
            windows->DeleteSelected(area);
        return;
    }
    // Pages doubles as the mark for "no tool window takes keys", which holds for the presets and
    // cursors tabs.
    CMainWindows::Wnd tool = CMainWindows::Pages;
    switch (curTab) {
    case TimeLineTab:
        tool = CMainWindows::TimeLine;
        break;
    case FadingTab:
        tool = CMainWindows::Fading;
        break;
    case CommandsTab:
        tool = CMainWindows::LiveCommands;
        break;
    default:
        break;
    }
    // The tool window has first claim; only a key it does not use goes on, and then to both
    // windows below.
    if (tool != CMainWindows::Pages && windows->KeyPressed(tool, key, ctrl))
        return;
    windows->KeyPressed(CMainWindows::Fixtures, key, ctrl);
    windows->KeyPressed(CMainWindows::Pages, key, ctrl);
}

void CMainRouter::KeyRelease(int key, bool autoRepeat, unsigned long time)
{
    if (autoRepeat)
        return;
    // There is room for one held release, so an earlier one goes out before this one takes its
    // place.
    PassHeldRelease();
    // An event the program made has no repeat behind it.
    if (time == 0) {
        windows->KeyReleased(CMainWindows::Pages, key);
        return;
    }
    heldKey = key;
    heldTime = time;
    releaseHeld = true;
    // If no matching press comes within releaseHoldMs, the timer passes the release on.
    releaseTimer.start(releaseHoldMs);
}

void CMainRouter::PassHeldRelease()
{
    if (!releaseHeld)
        return;
    // Cleared before the call, so a key event handled inside KeyReleased cannot send the same
    // release twice.
    releaseHeld = false;
    releaseTimer.stop();
    windows->KeyReleased(CMainWindows::Pages, heldKey);
}

void CMainRouter::DmxTriggers(int universe)
{
    windows->CheckDmxTriggers(CMainWindows::Fixtures, universe);
    windows->CheckDmxTriggers(CMainWindows::Pages, universe);
}

void CMainRouter::SaTriggers(unsigned char button, unsigned char remote, unsigned char contact)
{
    windows->CheckSaTriggers(CMainWindows::Fixtures, button, remote, contact);
    windows->CheckSaTriggers(CMainWindows::Pages, button, remote, contact);
}

void CMainRouter::UpdateTabActivChannels()
{
    if (curTab == CursorsTab)
        windows->UpdateActivChannels(CMainWindows::Channels);
    else if (curTab == PresetsTab)
        windows->UpdateActivChannels(CMainWindows::Presets);
}

void CMainRouter::SetEditMode(bool edit, bool release)
{
    // Entering or leaving twice does nothing the second time.
    if (loop.editMode == edit)
        return;
    loop.editMode = edit;
    // A show is not replaced under an open editor.
    for (auto action : {CMainWindows::NewAct, CMainWindows::OpenAct, CMainWindows::ImportAct})
        windows->EnableAction(action, !edit);
    // An effect scene's editor leaves the cross-fades and the time line alone.
    if (!show.editScene || !show.editScene->IsEffect()) {
        windows->SetEditMode(CMainWindows::Fading, edit);
        windows->SetEditMode(CMainWindows::TimeLine, edit);
    }
    if (edit) {
        // Each entry sets sendEditDmx afresh, replacing what EnableEditDmx last toggled.
        pIniFile->sendEditDmx = show.EnableEditDmx();
        if (release) {
            show.ReleaseEditChannels();
            UpdateTabActivChannels();
            liveChanged = true;
        }
        return;
    }
    // Leaving releases the edited channels whatever the release argument says, and always marks
    // the show modified.
    show.editScene = nullptr;
    show.ResetDmxLevels();
    show.ReleaseEditChannels();
    show.UpdateDmxLevels(false);
    UpdateTabActivChannels();
    liveChanged = true;
    modified = true;
}

void CMainRouter::UpdateShow()
{
    for (auto wnd : {CMainWindows::Pages, CMainWindows::Presets, CMainWindows::Channels, CMainWindows::LiveCommands,
                     CMainWindows::Fading, CMainWindows::TimeLine, CMainWindows::Fixtures})
        windows->UpdateShow(wnd);
}

void CMainRouter::ResetUndoType()
{
    if (windows->Shown(CMainWindows::SceneEditor))
        windows->ResetUndoType();
}

void CMainRouter::UpdateSelection()
{
    ResetUndoType();
    if (curTab == PresetsTab)
        windows->UpdateSelection(CMainWindows::Presets);
    windows->UpdateSelection(CMainWindows::Pages);
}

void CMainRouter::UpdateDmxLevels()
{
    // While the show plays, the levels are not written from here; only the windows refresh.
    if (!show.playing)
        show.WriteDmxLevels();
    windows->UpdateDmxLevels(CMainWindows::Fixtures);
    if (curTab == CursorsTab)
        windows->UpdateDmxLevels(CMainWindows::Channels);
    else if (curTab == PresetsTab)
        windows->UpdateDmxLevels(CMainWindows::Presets);
}

void CMainRouter::UpdateActivChannels()
{
    UpdateTabActivChannels();
    liveChanged = true;
}

void CMainRouter::UpdateCurStep(CScene* scene)
{
    if (windows->Shown(CMainWindows::SceneEditor))
        windows->UpdateCurStep(scene);
}

void CMainRouter::AddUndoPoint(int type, QString const& text)
{
    if (windows->Shown(CMainWindows::SceneEditor))
        windows->AddUndoPoint(type, text);
}

void CMainRouter::StartPlaying()
{
    if (windows->Shown(CMainWindows::PageView))
        windows->UpdateSelection(CMainWindows::PageView);
    UpdateReleaseEffects();
    windows->StartPlaying(CMainWindows::Fixtures);
}

void CMainRouter::StopPlaying()
{
    UpdateReleaseEffects();
    windows->StopPlaying(CMainWindows::Fixtures);
}

void CMainRouter::UpdateReleaseEffects()
{
    windows->EnableAction(CMainWindows::ReleaseEffectsAct, !show.playingEffects.isEmpty());
}

void CMainRouter::OnStopPlayingScene()
{
    if (windows->Shown(CMainWindows::PageView) && windows->PageViewEffectMode())
        windows->UpdateSelection(CMainWindows::Pages);
    liveChanged = true;
}

void CMainRouter::UpdateReleaseScenes(bool force)
{
    // With force the search is skipped. Otherwise one playing record with a scene that is not an
    // effect is enough; the break leaves the inner loop and !enable ends the outer one. A record's
    // scene may be null.
    bool enable = force;
    for (int i = 0; i < show.pages.size() && !enable; i++)
        for (CPlayScene* record : show.pages[i]->playScenes)
            if (record->scene && !record->scene->IsEffect()) {
                enable = true;
                break;
            }
    windows->EnableAction(CMainWindows::ReleaseScenesAct, enable);
}

void CMainRouter::UpdatePlayingScene(CScene* scene, bool playing)
{
    // A starting scene enables the action at once; a stopping one leaves it enabled only if
    // another scene still plays.
    UpdateReleaseScenes(playing);
    windows->UpdatePlayingScene(CMainWindows::Fading, scene, playing);
}

void CMainRouter::EnableEditDmx()
{
    pIniFile->sendEditDmx = !pIniFile->sendEditDmx;
    // The new setting is written out at once only when neither playback nor the effect window is
    // active.
    if (!show.playing && !show.effectWndShown) {
        show.WriteDmxLevels();
        windows->Repaint(CMainWindows::Fixtures);
    }
}
