#pragma once
#include <QList>
#include <QString>
#include <functional>

class CFixture;
class CFixtureProfile;
class CFixturesView;
class CMatrix;
class CPage;
class CScene;
class CStep;
class CTimeLine;
class CTimeLineState;
class CVXTrigger;
class QWidget;

// What the engine asks of the main window. The main window implements it;
// until one exists (tests, tools) a do-nothing instance answers, so the
// engine never needs a window and never tests for null.
class CMainHooks {
public:
    virtual ~CMainHooks() = default;

    // Flags the show raises and the main window's tick reads and clears.
    bool liveChanged = false;
    bool showModified = false;

    virtual void UpdateShow() {}
    virtual void UpdateDmxLevels() {}
    // The fixture view repaints its symbols from the final levels.
    virtual void UpdateFixtViewDmxLevels() {}
    virtual void UpdateActivChannels() { liveChanged = true; }
    virtual void UpdateSelection() {}
    virtual void UpdateCurStep(CScene*) {}
    virtual void AddUndoPoint(int, QString const&) {}
    virtual void StartPlaying(int) {}
    virtual void StopPlaying() {}
    virtual void OnStopPlayingScene() { liveChanged = true; }
    virtual void UpdateReleaseScenes(bool) {}
    virtual void UpdateReleaseEffects() {}
    // An editor is shown (edit true) or gone; release: the edited channels
    // are let go as the editor comes.
    virtual void SetEditMode(bool /*edit*/, bool /*release*/) {}
    // The next edit of the scene editor starts a new undo point.
    virtual void ResetUndoType() {}
    // The fixtures leave the show: copies of scenes a window keeps (the
    // scene editor's undo points and clipboard) let go of them first.
    virtual void ForgetFixtures(QList<CFixture*> const&) {}
    // The presets and channel-fader panels, off while the scene editor plays.
    virtual void EnableToolPanels(bool) {}
    // The page view started or stopped a scene.
    virtual void UpdatePlayingScene(CScene*, bool /*playing*/) {}
    // Switches the output of edited levels on or off.
    virtual void EnableEditDmx() {}
    // The presets and DMX-channels windows show the channels the edited
    // effect drives as "Fx": of one kind, dimmers, colours, pan and tilt.
    virtual void SetChannelEffectMode(int /*kind*/) {}
    virtual void SetDimmerEffectMode() {}
    virtual void SetTrichroEffectMode() {}
    virtual void SetPanTiltEffectMode() {}
    // An effect editor closed: the presets and DMX-channels windows leave
    // the "Fx" mode.
    virtual void RestoreEffectMode() {}
    // The fading window follows an edited scene replaced by another object.
    virtual void UpdateFadingScene(CScene*, CScene*) {}
    // Whether the live levels go into a new scene: asked only while there
    // are live channels; without a window nobody answers, so no.
    virtual bool AddLiveLevels() { return false; }
    virtual void StartRecording() {}
    // The time line's volume; the time line itself is a window.
    virtual void SetTimeLineVolume(int) {}

    // Page view (only while the pages window shows it): playing marks of a
    // page's scene buttons, a full refresh of the current page, and a repaint
    // of the buttons that rebuilds nothing.
    virtual void StartPlayingScene(CPage*, CScene*) {}
    virtual void StopPlayingScene(CPage*, CScene*) {}
    virtual void UpdatePageView() {}
    virtual void RedrawPageView() {}
    // The page view's current scene on the shown page (the one a scene drag
    // carries), null when none; and whether it shows the effect buttons.
    virtual CScene* GetCurScene() { return nullptr; }
    virtual bool PageViewEffectMode() const { return false; }
    // The pages window shows page n of the show, unless an editor takes its
    // place; the caller checks that the page exists.
    virtual void ShowPage(int /*page*/) {}
    // Runs the trigger editor on a record, modally, learning MIDI meanwhile;
    // an accepted edit is written into the record and answers true. Until
    // the editor exists nothing is edited.
    virtual bool EditTrigger(CVXTrigger*, bool /*noShortcutNoteProgram*/, bool /*autoRelease*/, QWidget* /*parent*/)
    {
        return false;
    }
    // Fading window: progress of a scene's custom fade, the end of that fade
    // (the engine clears the scene's customFade itself), and a scene that is
    // deleted.
    virtual void UpdateFadingTime(CScene*) {}
    virtual void StopFading(CScene*) {}
    virtual void RemoveFadingScene(CScene*) {}
    // A scene renamed, or moved to another page: the fade lists, the
    // fading buttons and the time-line blocks show it.
    virtual void UpdateSceneName(CScene*) {}
    virtual void UpdateScenePage(CScene*, CPage*) {}
    // Time line: blocks of a scene that is deleted or replaced by an edited
    // copy, and the block ends of a line.
    virtual void RemoveScene(CScene* scene);
    virtual void UpdateScene(CScene* oldScene, CScene* newScene);
    virtual void UpdateLineBlocks(CTimeLine*, bool) {}

    // Show files. A message on the splash screen, held for ms milliseconds
    // (the main window blocks meanwhile).
    virtual void ShowSplashMessage(QString const&, int /*ms*/) {}
    // Before a show is replaced: the presets window drops its controls, the
    // time line stops and drops its lines and markers.
    virtual void ReleasePresets() {}
    virtual void ReleaseTimeLine();
    // The fixture view lets go of the old show's background, so that it is
    // freed before the next show's pictures are decoded.
    virtual void ReleaseBackground() {}
    virtual void SetTimeLineLength(int ms);
    // The time line's state kept with the show; null while there is no time
    // line, and then the show file neither writes nor reads it. The four
    // time-line hooks above act on it.
    virtual CTimeLineState* GetTimeLineState() { return nullptr; }
    // Before the time line is written: the video window's place into its line.
    virtual void SaveVideoPos() {}
    // The time line's word on its media (files not found, no sound output)
    // for the status bar; empty when there is nothing to say.
    virtual void ShowMediaStatus(QString const&) {}
    // Which picture of the show just read is not shown, and why: told once
    // the pictures decoded beside the open have all arrived.
    virtual void ShowPictureStatus(QString const&) {}
    // A button's picture or a background decoded beside the show has
    // arrived: the page window and the fixture view show it.
    virtual void PictureArrived() {}
    // The fixture view stores its state of the shown group into the group.
    virtual void SaveCurGroupState() {}
    // The fixture view gives its paint tool up: the colour preset control
    // unchecks its tool button.
    virtual void ResetPaintTool() {}

    // Show parameters. The fixture view's lock flag: false from the getter
    // while there is no fixture view, whose flag then is neither read nor set.
    virtual bool GetViewLock(bool& /*locked*/) const { return false; }
    virtual void SetViewLock(bool) {}
    // Refreshes the show's port configuration records from the open interfaces.
    virtual void SaveDmxConfig() {}
    // The DMX output mode in use: 0 interfaces, 1 Art-Net, 2 both.
    virtual int GetDmxOutputMode() const { return 0; }

    // The import dialog over the show's imported scenes, run modally: true
    // when accepted, with one flag per scene (true: kept) and whether the
    // kept scenes go to a new page; accepted, "Loading..." stands on the
    // splash screen until RestoreSplashScreen. Without a window nobody
    // chooses: Cancel.
    virtual bool RunImportDialog(QList<bool>& /*keep*/, bool& /*newPage*/) { return false; }
    // Runs work, which touches nothing of the show nor of the windows, on
    // another thread while the output goes on; returns once it is over, and
    // throws what the work threw.
    virtual void RunBesideOutput(std::function<void()> const& work) { work(); }

    // Message boxes of the engine, parent the main window. Without a window
    // nobody can answer: a question returns No.
    virtual void RestoreSplashScreen() {}
    virtual bool AskQuestion(QString const& /*title*/, QString const& /*text*/) { return false; }
    virtual void Warning(QString const& /*title*/, QString const& /*text*/) {}

    // After a patch change: ready-made effects offered for the profiles just
    // patched and the new colour matrix (or null), the dimmer and shutter
    // effects started when fixtures were added; the stand-alone channel
    // counts of the interfaces are asked again.
    virtual void CreateEffects(QList<CFixtureProfile*>& /*profiles*/, CMatrix* /*matrix*/, bool /*start*/) {}
    virtual void ResetNbSaChannels() {}
};

// The view that took the last selection, which the Delete key acts on:
// 0 fixture view, 1 time-line blocks, 2 time-line markers, 3 fade-out list,
// 4 fade-in list.
extern int lastSelectedArea;

// The fixture view of the fixtures window; null while there is none.
extern CFixturesView* pFixtView;

// The main window, or the do-nothing hooks while there is none.
extern CMainHooks* pMainWnd;

// Restores the do-nothing hooks (the main window's destructor, tests).
void ResetMainHooks();
