#pragma once
#include <QList>
#include <QString>
#include <QTimer>

class CFixture;
class CMainLoop;
class CScene;
class CShow;

// The windows the main window hands inputs and refreshes to, each through the
// same few calls. A window that does not exist (not built, not open) answers
// nothing: the calls do nothing and the questions answer false.
class CMainWindows {
public:
    enum Wnd {
        TriggerDlg,   // the trigger editor while one runs modally
        Fixtures,
        Pages,
        PageView,     // the pages window's page view, while shown
        SceneEditor,  // the pages window's scene editor, while shown
        Presets,
        Channels,     // the DMX channels of the cursors tool
        LiveCommands,
        Fading,
        TimeLine,
    };
    enum Action { NewAct, OpenAct, ImportAct, ReleaseScenesAct, ReleaseEffectsAct };

    virtual ~CMainWindows() = default;

    // Whether the window exists and is shown where the routing looks for it.
    virtual bool Shown(Wnd) const { return false; }
    // The page view shows the effect buttons.
    virtual bool PageViewEffectMode() const { return false; }

    virtual void UpdateShow(Wnd) {}
    virtual void UpdateSelection(Wnd) {}
    virtual void UpdateDmxLevels(Wnd) {}
    virtual void UpdateActivChannels(Wnd) {}
    virtual void SetEditMode(Wnd, bool /*edit*/) {}
    virtual void StartPlaying(Wnd) {}
    virtual void StopPlaying(Wnd) {}
    virtual void UpdatePlayingScene(Wnd, CScene*, bool /*playing*/) {}
    virtual void Repaint(Wnd) {}

    // Inputs. KeyPressed gives true when the window used the key.
    virtual bool KeyPressed(Wnd, int /*key*/, bool /*ctrl*/) { return false; }
    virtual void KeyReleased(Wnd, int /*key*/) {}
    virtual void MidiEvent(Wnd, int /*kind*/, int /*channel*/, int /*number*/, int /*value*/) {}
    virtual void CheckDmxTriggers(Wnd, int /*universe*/) {}
    virtual void CheckSaTriggers(Wnd, unsigned char, unsigned char, unsigned char) {}
    // Deletes the selection of the view lastSelectedArea names.
    virtual void DeleteSelected(int /*area*/) {}

    // The scene editor hosted by the pages window.
    virtual void ResetUndoType() {}
    virtual void UpdateCurStep(CScene*) {}
    virtual void AddUndoPoint(int, QString const&) {}
    // Also while the editor is hidden: its clipboard outlives it.
    virtual void ForgetFixtures(QList<CFixture*> const&) {}

    virtual void EnableAction(Action, bool) {}
    // The presets window and the channel faders leave the effect mode.
    virtual void RestoreEffectMode(Wnd) {}
};

// The main window's switchboard, without widgets: where keys, MIDI and DMX
// triggers go, the refresh hooks the engine and the editors call, and the
// switch in and out of edit mode.
class CMainRouter {
public:
    enum MidiKind { MidiNote = 1, MidiControl = 2, MidiProgram = 3 };
    enum Tab { PresetsTab = 0, CursorsTab = 1, CommandsTab = 2, FadingTab = 3, TimeLineTab = 4 };

    CMainRouter(CShow& show, CMainLoop& loop, CMainWindows& windows, bool& liveChanged, bool& modified);

    // The main window's tool tab.
    int curTab = PresetsTab;
    // Never null; tests put a recording stub here.
    CMainWindows* windows;

    // MIDI, as the MIDI manager's signals arrive. Pressures and pitch bend
    // have no slot here: nothing uses them.
    void NoteOn(unsigned char channel, unsigned char note, unsigned char velocity);
    void NoteOff(unsigned char channel, unsigned char note, unsigned char velocity);
    void ControlChange(unsigned char channel, unsigned char controller, unsigned char value);
    void ProgramChange(unsigned char channel, unsigned char program);
    void MidiEvent(int kind, int channel, int number, int value);

    // Keys as the main window gets them; time is the window system's time of
    // the event in ms, 0 for an event the program made itself. A held key
    // passes one press and one release.
    void KeyPress(int key, bool ctrl, bool autoRepeat, unsigned long time = 0);
    void KeyRelease(int key, bool autoRepeat, unsigned long time = 0);
    void DmxTriggers(int universe);
    void SaTriggers(unsigned char button, unsigned char remote, unsigned char contact);

    void SetEditMode(bool edit, bool release);

    // The windows' part of the main window's hooks.
    void UpdateShow();
    void UpdateSelection();
    void ResetUndoType();
    void UpdateDmxLevels();
    void UpdateActivChannels();
    void UpdateCurStep(CScene* scene);
    void AddUndoPoint(int type, QString const& text);
    void StartPlaying();
    void StopPlaying();
    void UpdateReleaseEffects();
    void OnStopPlayingScene();
    void UpdateReleaseScenes(bool force);
    void UpdatePlayingScene(CScene* scene, bool playing);
    void EnableEditDmx();

private:
    // The channel modes of the tool tab that shows them.
    void UpdateTabActivChannels();
    void PassKeyPress(int key, bool ctrl);
    // Hands a held-back key release on, if there is one.
    void PassHeldRelease();

    // X11 repeats a held key as a release and a press made at one moment,
    // and flags them as a repeat only when it finds the press queued behind
    // the release. So a release with a time waits a moment for that press:
    // the press of the same key at the same moment cancels both, anything
    // else lets the release go first.
    static constexpr int releaseHoldMs = 50;
    static constexpr unsigned long pairMs = 10;
    int heldKey = 0;
    unsigned long heldTime = 0;
    bool releaseHeld = false;
    QTimer releaseTimer;

    CShow& show;
    CMainLoop& loop;
    bool& liveChanged;
    bool& modified;
};
