// The one dispatcher of live inputs: page switches, scenes, effect scenes.
#include "PageWnd.h"
#include "PagesWnd.h"
#include "LiveOptWnd.h"
#include "base/IniFile.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/Show.h"

namespace {
// The kind decides which arguments of Trigger count; the entry points fill the others with -1,
// midiNone or 0. The key tests also require a key or key code of 0 or more, so the -1 filler
// cannot match a trigger whose key code is -1.
enum { KeyPress = 0, KeyRelease = 1, DmxInput = 2, Midi = 3, StandAlone = 4 };
}

// Routes a key by the view on show: the page view passes it to Trigger without ctrl, the masks
// editor ignores it, and another editor receives it together with ctrl. Keys typed in an editor
// therefore start no scene.
void CPagesWnd::KeyPressedEvent(int key, bool ctrl)
{
    switch (nShownView) {
    case CLiveEditor::PageView:
        Trigger(KeyPress, key, -1, midiNone, -1, -1, -1, 0, 0, 0);
        break;
    case CLiveEditor::MasksEditor:
        break;
    default:
        // The slot can be empty while an editor is being closed, because nShownView keeps its
        // value until the next Place.
        if (editors[nShownView])
            editors[nShownView]->KeyPressedEvent(key, ctrl);
        break;
    }
}

// Needs no switch on the view, since Trigger returns at once unless the page view is on show.
void CPagesWnd::KeyReleaseEvent(int key)
{
    Trigger(KeyRelease, key, -1, midiNone, -1, -1, -1, 0, 0, 0);
}

void CPagesWnd::CheckDmxTriggers(int universe)
{
    // The input buffer and universe number go on to the trigger getters from here, so they are
    // checked first: with 2 universes, 0 and 1 pass and 2 is dropped.
    if (universe < 0 || universe >= pShow->nbUniverses || !pShow->inputLevels)
        return;
    Trigger(DmxInput, -1, universe, midiNone, -1, -1, -1, 0, 0, 0);
}

void CPagesWnd::MidiEvent(eMidiCmdType type, int channel, int number, int value)
{
    Trigger(Midi, -1, -1, type, channel, number, value, 0, 0, 0);
}

void CPagesWnd::CheckSaTriggers(unsigned char sa1, unsigned char sa2, unsigned char sa3)
{
    Trigger(StandAlone, -1, -1, midiNone, -1, -1, -1, sa1, sa2, sa3);
}

// Runs one input through four steps: pages, scenes, effect scenes, live commands. The order
// matters, because a page switch in the first step changes which scenes count as in the tab and
// can end the effect mode tested by the third. One input may act in several steps.
void CPagesWnd::Trigger(int kind, int key, int universe, eMidiCmdType type, int channel, int number, int value,
                        unsigned char sa1, unsigned char sa2, unsigned char sa3)
{
    // No trigger acts while an editor is open.
    CPageWnd* view = ShownPageView();
    if (!view)
        return;
    CShow* show = pShow;
    unsigned char** inputs = show->inputLevels;
    const unsigned char sa[3] = {sa1, sa2, sa3};
    // Filled by the state getters and read only after one has returned true, so the order of the
    // terms in the conditions below matters.
    bool on = false;

    // Pages: the first match switches; later pages wait for the next call.
    for (int i = 0; i < show->pages.size(); i++) {
        CVXTrigger& t = show->pages[i]->trigger;
        bool match = false;
        switch (kind) {
        case KeyPress:
            match = t.keyCode >= 0 && t.keyCode == key;
            break;
        case DmxInput:
            // A result of off switches nothing: the page stays until another one is selected.
            match = GetDmxTriggerState(&t.dmx, universe, inputs, on) && on;
            break;
        case Midi:
            match = t.MatchesMidi(type, channel, number) && GetMidiTriggerState(&t.midi, value, on) && on;
            break;
        case StandAlone:
            match = t.MatchesSa(sa);
            break;
        default:
            break;
        }
        if (match) {
            // SelectPage does nothing for the tab already current, yet the loop still ends, so a
            // later page with the same trigger is not reached.
            SelectPage(i);
            break;
        }
    }

    // Scenes, with the page the first step left current.
    CPage* curPage = show->curPage;
    // Read after the page step, which can change it. On the Effects tab curPage still points to
    // the first page, so without this flag that page's scenes would count as in the tab.
    const bool effectMode = view->effectMode;
    for (CPage* page : show->pages) {
        const bool inTab = page == curPage && !effectMode;
        for (int s = 0; s < page->scenes.size(); s++) {
            CScene* scene = page->scenes[s];
            CVXTrigger& t = scene->trigger;
            // Needed by the DMX case; the other cases hand inTab to the scene's own test.
            const bool reachable = scene->playInAllPages || inTab;
            switch (kind) {
            case KeyPress:
                if (!scene->IsShortCut(key, inTab) || key < 0)
                    break;
                // With autoRelease the key works while held: the press starts the scene and the
                // KeyRelease case stops it. Without it a press toggles, so a second press stops a
                // playing scene.
                if (t.autoRelease) {
                    if (page->ShortCut(scene, true, false, false))
                        view->StartPlayingScene(page, scene);
                } else if (page->IsPlaying(scene)) {
                    page->ShortCut(scene, false, true, false);
                    view->StopPlayingScene(page, scene);
                } else if (page->StartPlaying(scene, -1, -1, false, false)) {
                    view->StartPlayingScene(page, scene);
                }
                break;
            case KeyRelease:
                if (key >= 0 && scene->IsShortCut(key, inTab) && t.autoRelease) {
                    page->ShortCut(scene, false, true, false);
                    view->StopPlayingScene(page, scene);
                }
                break;
            case DmxInput:
                // Every scene's trigger follows the input, reachable or not.
                if (!GetDmxTriggerState(&t.dmx, universe, inputs, on) || !reachable)
                    break;
                // On and off map straight to start and stop, with no toggling and no regard to
                // autoRelease.
                if (on) {
                    if (page->ShortCut(scene, true, false, false))
                        view->StartPlayingScene(page, scene);
                } else {
                    page->ShortCut(scene, false, true, false);
                    view->StopPlayingScene(page, scene);
                }
                break;
            case Midi:
                if (scene->IsMidiTrigger(type, channel, number, inTab) && page->StartMidiScene(scene, type, value))
                    view->StartPlayingScene(page, scene);
                break;
            case StandAlone:
                if (!scene->IsSaTrigger(sa1, sa2, sa3, inTab))
                    break;
                // There is no release kind for stand-alone inputs, so a match toggles: the first
                // starts the scene, the next stops it.
                if (page->IsPlaying(scene)) {
                    page->ShortCut(scene, false, true, false);
                    view->StopPlayingScene(page, scene);
                } else if (page->ShortCut(scene, true, false, false)) {
                    view->StartPlayingScene(page, scene);
                }
                break;
            default:
                break;
            }
        }
    }

    // Effect scenes, only on the Effects tab (a page switch above ended it).
    if (view->effectMode) {
        for (int n = 0; n < show->effectScenes.size(); n++) {
            CEffectScene* effect = show->effectScenes[n];
            CVXTrigger& t = effect->trigger;
            // The view's marks are looked up by position in show->effectScenes, so n has to remain
            // the index in that list.
            const bool playing = view->marks.contains(n);
            switch (kind) {
            case KeyPress:
                if (key < 0 || t.keyCode != key)
                    break;
                if (t.autoRelease) {
                    if (show->ShortCut(effect, true, false))
                        view->StartPlayingScene(view->page, effect);
                } else if (playing) {
                    show->ShortCut(effect, false, true);
                } else {
                    // This start takes the index, not the scene, and unlike the ShortCut path it
                    // is not followed by a call to the view here.
                    show->StartPlayingEffect(n);
                }
                break;
            case KeyRelease:
                if (key >= 0 && t.keyCode == key && t.autoRelease && playing)
                    show->ShortCut(effect, false, true);
                break;
            case DmxInput:
                if (!GetDmxTriggerState(&t.dmx, universe, inputs, on))
                    break;
                // An off does nothing for an effect the view has not marked.
                if (on) {
                    if (show->ShortCut(effect, true, false))
                        view->StartPlayingScene(view->page, effect);
                } else if (playing) {
                    show->ShortCut(effect, false, true);
                }
                break;
            case Midi:
                if (t.MatchesMidi(type, channel, number) && show->StartMidiEffect(effect, type, value))
                    view->StartPlayingScene(view->page, effect);
                break;
            case StandAlone:
                if (!t.MatchesSa(sa))
                    break;
                if (playing)
                    show->ShortCut(effect, false, true);
                else
                    show->StartPlayingEffect(n);
                break;
            default:
                break;
            }
        }
    }
    // Runs on page tabs and on the Effects tab alike. The popup is looked up inside, so its state
    // after the steps above is what counts.
    LiveCommands(view, kind, key, universe, type, channel, number, value, sa);
}

// Returns a reference into this window's own records, so state kept in the trigger carries over
// between inputs. The command is used as an index without a check and must be 0 to 5.
CVXTrigger& CPagesWnd::LiveTrigger(int command)
{
    LiveTriggerRecord& r = liveTriggers[command];
    // The joined settings texts are the cache key: a change to one of them rebuilds the trigger.
    // The autoRelease flag is part of the key because it is copied into the trigger too.
    QString texts;
    if (pIniFile)
        texts = QStringList{pIniFile->liveShortCuts[command], pIniFile->liveMidiTriggers[command],
                            pIniFile->liveDmxTriggers[command], pIniFile->liveSaTriggers[command],
                            pIniFile->liveAutoReleases[command] ? "1" : "0"}.join('\n');
    if (!r.built || r.texts != texts) {
        // A fresh trigger drops whatever the old texts had set, including the remembered DMX
        // level.
        r.trigger = CVXTrigger();
        if (pIniFile) {
            r.trigger.SetShortCut(pIniFile->liveShortCuts[command]);
            r.trigger.SetMidiTrigger(pIniFile->liveMidiTriggers[command]);
            r.trigger.SetDmxTrigger(pIniFile->liveDmxTriggers[command]);
            r.trigger.SetSaTrigger(pIniFile->liveSaTriggers[command]);
            r.trigger.autoRelease = pIniFile->liveAutoReleases[command];
        }
        r.texts = texts;
        r.built = true;
    }
    return r.trigger;
}

// Acts on the scene in the visible popup; without one, no live trigger is consulted. The on/off
// commands come first, then those that take a value.
void CPagesWnd::LiveCommands(CPageWnd* view, int kind, int key, int universe, eMidiCmdType type, int channel,
                             int number, int value, unsigned char const* sa)
{
    CLiveOptWnd* popup = view->liveOptWnd;
    CScene* scene = popup && popup->isVisible() ? popup->GetScene() : nullptr;
    if (!scene)
        return;
    unsigned char** inputs = pShow->inputLevels;
    // Ties a command to the scene flag it reads and the popup setter it calls, so one switch
    // serves the three commands. The change itself goes through the popup.
    struct Switch {
        int command;
        bool CScene::*flag;
        void (CLiveOptWnd::*set)(bool);
    };
    static const Switch switches[3] = {
        {LiveBlackOut, &CScene::blackOut, &CLiveOptWnd::SetBlackOut},
        {LiveBeamOn, &CScene::beamOn, &CLiveOptWnd::SetBeamOn},
        {LivePause, &CScene::pause, &CLiveOptWnd::SetPause},
    };
    for (Switch const& s : switches) {
        CVXTrigger& t = LiveTrigger(s.command);
        const bool flag = scene->*s.flag;
        bool on = false;
        switch (kind) {
        case KeyPress:
            // A held key forces on, whatever the flag was; a toggling key inverts it, so a paused
            // scene resumes.
            if (key >= 0 && t.keyCode == key)
                (popup->*s.set)(t.autoRelease ? true : !flag);
            break;
        case KeyRelease:
            if (key >= 0 && t.keyCode == key && t.autoRelease)
                (popup->*s.set)(false);
            break;
        case DmxInput:
            // The getter stands first so that the trigger sees the input even when the flag
            // already agrees and the setter is skipped.
            if (GetDmxTriggerState(&t.dmx, universe, inputs, on) && on != flag)
                (popup->*s.set)(on);
            break;
        case Midi:
            if (t.MatchesMidi(type, channel, number) && GetMidiTriggerState(&t.midi, value, on) && on != flag)
                (popup->*s.set)(on);
            break;
        case StandAlone:
            if (t.MatchesSa(sa))
                (popup->*s.set)(!flag);
            break;
        default:
            break;
        }
    }
    // Key and stand-alone inputs carry no level, so they end here.
    if (kind != DmxInput && kind != Midi)
        return;
    // Live speed, then live dimmer: shown clamped, then applied as a move.
    for (int command : {int(LiveSpeed), int(LiveDimmer)}) {
        CVXTrigger& t = LiveTrigger(command);
        int v = 0;
        const bool got = kind == DmxInput ? GetDmxTriggerValue(&t.dmx, universe, inputs, v)
                                          : t.MatchesMidi(type, channel, number) && GetMidiTriggerValue(&t.midi, value, v);
        if (!got)
            continue;
        // A value of 130 becomes 100 and -5 becomes 0; the display and the handler get the same
        // bounded number.
        v = qBound(0, v, 100);
        if (command == LiveSpeed) {
            popup->SetSpeed(v);
            popup->OnSpeedValueChanged(v);
        } else {
            popup->SetDimmer(v);
            popup->OnDimmerValueChanged(v);
        }
    }
}
