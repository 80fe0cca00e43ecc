#pragma once
#include "Common/Midi/MidiManager.h"
#include "MainLoop.h"
#include "MainRouter.h"
#include "base/IniFile.h"
#include "base/SecretStore.h"
#include "devices/DeviceManager.h"
#include "files/DocumentWriter.h"
#include "show/MainHooks.h"
#include "show/Show.h"
#include "show/TimeLine.h"
#include "ui/options/OptionsHost.h"
#include "show/VXTypes.h"
#include "effects/EffectKinds.h"
#include "effects/PanTiltEffect.h"
#include <QEventLoop>
#include <QMainWindow>
#include <functional>

class CArtNetManager;
class Tavrex;
class CCursorsWnd;
class CDMXLevelsDlg;
class CEditSceneWnd;
class CFadingWnd;
class CFixturesWnd;
class CLiveCommandsWnd;
class CPagesWnd;
class CPresetsWnd;
class CTimeLineWnd;
class CToolsWnd;
class CTriggerDlg;
class CVXSlider;
class CVXSplitBar;
class CFixture;
class CFixtureProfile;
class CMatrix;
class CVXColor;
class QDialog;
class QLabel;
class QToolButton;
class QPainter;
class QPrinter;
class QMenu;
class CVXSplashScreen;
class QAction;
class QSplitter;
class QTimer;
class QToolBar;

// The main window's own part of the windows it routes to: its actions. The
// tool and editor windows answer here as they come.
class CTavrexWindows : public CMainWindows {
public:
    explicit CTavrexWindows(Tavrex& window) : window(window) {}
    void EnableAction(Action action, bool enable) override;
    void UpdateShow(Wnd wnd) override;
    void UpdateDmxLevels(Wnd wnd) override;
    void StartPlaying(Wnd wnd) override;
    void StopPlaying(Wnd wnd) override;
    void Repaint(Wnd wnd) override;
    // The fixture view's selection goes from the show or the group.
    void DeleteSelected(int area) override;

    // The pages window and its page view (LiveWindows.cpp).
    bool Shown(Wnd wnd) const override;
    bool PageViewEffectMode() const override;
    void UpdateSelection(Wnd wnd) override;
    bool KeyPressed(Wnd wnd, int key, bool ctrl) override;
    void SetEditMode(Wnd wnd, bool edit) override;
    void KeyReleased(Wnd wnd, int key) override;
    void MidiEvent(Wnd wnd, int kind, int channel, int number, int value) override;
    void CheckDmxTriggers(Wnd wnd, int universe) override;
    void CheckSaTriggers(Wnd wnd, unsigned char button, unsigned char remote, unsigned char contact) override;
    void UpdatePlayingScene(Wnd wnd, CScene* scene, bool playing) override;
    void RestoreEffectMode(Wnd wnd) override;
    // The scene editor, while the pages window shows it.
    void ResetUndoType() override;
    void UpdateCurStep(CScene* scene) override;
    void AddUndoPoint(int type, QString const& text) override;
    void ForgetFixtures(QList<CFixture*> const& fixtures) override;

    // The presets window (PresetsHooks.cpp).
    void UpdateActivChannels(Wnd wnd) override;
    bool UpdatePresets(Wnd wnd, bool levels);

private:
    Tavrex& window;
};
// The tool window shown in the tool area.
enum eDisplayTab { TabPresets, TabCursors, TabCommands, TabFading, TabTimeLine, NbDisplayTabs };

// The main window: owns the show, the settings, the device and MIDI managers
// and runs the 25 ms tick. Created on the heap; deletes itself when closed.
class Tavrex : public QMainWindow, public CMainHooks, public CMainLoopHost, public COptionsHost {
    Q_OBJECT
public:
    explicit Tavrex(QString const& file = QString(), QWidget* parent = nullptr);
    ~Tavrex() override;

    // The one main window, null while there is none.
    static Tavrex* Instance() { return instance; }
    // The program from its window's start to its end, in the application
    // made by the caller: the window on the show given (empty: as the
    // settings say), SIGTERM and Ctrl+C closing it; the exit code.
    static int RunProgram(QString const& file);

    // Tests start the window on a folder of their own, which then holds the
    // settings file, and with a credential store of their own. Empty and
    // null: the executable's folder and the desktop's store.
    static QString startFolder;
    static CSecretStore* startSecretStore;
    // The USB driver layer of the device manager; null: libftdi1.
    static CFtdi* startFtdi;
    // The MIDI library; null: the system's.
    static CMidiBackend* startMidi;

    void Init();
    void UpdateTitle();
    // Menus, actions, then every child window, in the current language.
    void UpdateLanguage() override;
    // The window palette from the settings' theme colour.
    void UpdateThemeColor();

    // Progress text of a long operation. A caller that finds no splash screen
    // (pSplash null) removes it again with RestoreSplashScreen when done.
    void ShowSplashScreen(QString const& message, QEventLoop::ProcessEventsFlags events = QEventLoop::AllEvents);
    void RestoreSplashScreen() override;
    void ShowSplashMessage(QString const& text, int ms) override;
    CVXSplashScreen* pSplash = nullptr;
    // The splash screen hidden between uses.
    CVXSplashScreen* keptSplash = nullptr;

    // Message boxes the engine asks for.
    bool AskQuestion(QString const& title, QString const& text) override;
    void Warning(QString const& title, QString const& text) override;
    bool RunImportDialog(QList<bool>& keep, bool& newPage) override;
    void RunBesideOutput(std::function<void()> const& work) override;
    // The time line's state, which the time-line window shows and plays.
    CTimeLineState* GetTimeLineState() override { return &timeLines; }
    // Time-line hooks: they reach the window once it exists.
    void ReleaseTimeLine() override;
    void RemoveScene(CScene* scene) override;
    void UpdateScene(CScene* oldScene, CScene* newScene) override;
    void UpdateLineBlocks(CTimeLine* line, bool relayout) override;
    void SetTimeLineVolume(int volume) override;
    void SaveVideoPos() override;
    void ShowMediaStatus(QString const& text) override;
    void ShowPictureStatus(QString const& text) override;
    void TimeLineTick(int ms) override;
    int GetDmxOutputMode() const override { return loop.artNetMode; }
    // The fixtures window: its group state, its lock, its live repaint.
    void SaveCurGroupState() override;
    // The presets window (PresetsHooks.cpp).
    void ReleasePresets() override;
    void ReleaseBackground() override;
    void PictureArrived() override;
    void SetChannelEffectMode(int kind) override;
    void SetDimmerEffectMode() override;
    void SetTrichroEffectMode() override;
    void SetPanTiltEffectMode() override;
    void ResetPaintTool() override;
    bool GetViewLock(bool& locked) const override;
    void SetViewLock(bool locked) override;
    void UpdateFixtViewDmxLevels() override;
    void FixturesTick(int ms) override;
    // Refresh hooks of the engine and the editors.
    void UpdateShow() override;
    void UpdateSelection() override { router.UpdateSelection(); }
    void ResetUndoType() override { router.ResetUndoType(); }
    void UpdateDmxLevels() override { router.UpdateDmxLevels(); }
    void UpdateActivChannels() override { router.UpdateActivChannels(); }
    void UpdateCurStep(CScene* scene) override { router.UpdateCurStep(scene); }
    void AddUndoPoint(int type, QString const& text) override { router.AddUndoPoint(type, text); }
    void ForgetFixtures(QList<CFixture*> const& fixtures) override { router.windows->ForgetFixtures(fixtures); }
    void StartPlaying(int) override { router.StartPlaying(); }
    void StopPlaying() override { router.StopPlaying(); }
    void OnStopPlayingScene() override { router.OnStopPlayingScene(); }
    void UpdateReleaseScenes(bool force) override { router.UpdateReleaseScenes(force); }
    void UpdateReleaseEffects() override { router.UpdateReleaseEffects(); }
    void UpdatePlayingScene(CScene* scene, bool playing) override { router.UpdatePlayingScene(scene, playing); }
    void SetEditMode(bool edit, bool release) override { router.SetEditMode(edit, release); }
    void EnableEditDmx() override { router.EnableEditDmx(); }
    // The engine's calls into the fading window (FadingRoutes.cpp).
    void UpdateFadingTime(CScene* scene) override;
    void StopFading(CScene* scene) override;
    void RemoveFadingScene(CScene* scene) override;
    void UpdateSceneName(CScene* scene) override;
    void UpdateScenePage(CScene* scene, CPage* page) override;
    CScene* GetCurScene() override;
    bool PageViewEffectMode() const override { return windows.PageViewEffectMode(); }
    void EnableToolPanels(bool enable) override;
    bool AddLiveLevels() override;
    // The page view's playing marks, while the pages window shows it
    // (LiveWindows.cpp).
    void StartPlayingScene(CPage* page, CScene* scene) override;
    void StopPlayingScene(CPage* page, CScene* scene) override;
    void UpdatePageView() override;
    void RedrawPageView() override;
    // The page and scene current in the shown page view, null without one.
    void GetCurPageScene(CPage*& page, CScene*& scene) const;
    // The scene editor while the pages window shows it, else null.
    CEditSceneWnd* ShownSceneEditor() const;
    void PagesTick(int ms) override;
    // A group's linked page, unless an editor occupies the pages window.
    void ShowPage(int page) override;

    // DMX recording, driven by the scene editor's recording dialog.
    void StartRecording() override { loop.StartRecording(); }
    void StopRecording() { loop.StopRecording(); }
    void StopEditorRecording() override;
    // Recording is offered while some interface has an input port.
    void UpdateRecordState() override { canRecord = loop.HasInputPort(); }

    void InitMidi();

    // File commands. The three that return a flag give false when nothing
    // was saved (cancelled). A save makes the show's document here and
    // writes it beside the tick: the name, the title and the modified flag
    // follow once the file is written, and a failed write (also a show past
    // the file limits) warns then. A save asked for while another is built
    // or written waits for it in waitingSaves, without holding the GUI
    // thread, and runs once that write is over. New, Open, Import and a
    // hand-over wait for the writes where they were asked for.
    void LoadFile(QString const& file);
    void ImportFile(QString const& file);
    // The name is copied: the show's own may change before the write.
    bool SaveFile(QString file);
    // Waits for the show's write in flight and settles it, then runs the
    // saves that waited for it, each waited for in turn; false when one of
    // those writes failed. With stallMs, a write not ended by then is left
    // to the system (the show stays unsaved) and false is returned.
    bool FinishShowWrite(int stallMs = -1);
    // A write waited for that long is told in the status bar as a disk
    // that does not answer.
    static int diskSilentMs;
    // How long a quit by signal gives the write in flight.
    static const int kQuitWriteWaitMs = 1500;
    // Waits for the save being built or written and those queued behind it,
    // with the tick, the output and the window going on and user input held
    // in the window system's queue; false when the caller must not go on: a
    // quit by signal came meanwhile, or a save's build is under way further
    // down the stack (it cannot end while waited for; the caller comes back).
    bool WaitForShowWrites();
    // Unsaved until its write has ended.
    bool ShowUnsaved() const { return showModified || buildingSave || showWriter.InFlight(); }
    void SetCurrentFile(QString const& name);
    // Save, Discard or Cancel while the show is modified; false when the
    // command that asked (a close, New, Open) must stop: cancelled, or the
    // save did not happen or its write failed. It waits for the writes.
    bool MaybeSave();
    bool MustWait() const;
    // On a quit by signal: the modified show and the patch dialog's edited
    // profile written to free names beside their files, kept in the settings
    // for the next start to tell.
    void WriteRecoveryCopies();
    static Tavrex* FindMainWindow(QString const& file);

    // Interfaces and Art-Net. The open operations give true when an
    // interface opened or was reported as not responding.
    void OpenInterfaces();
    bool OpenUsbInterfaces(QString& report);
    bool OpenUsbDevices(unsigned long productId, QString& report);
    bool OpenUsbDevice(int index, int ftdiIndex, unsigned long productId, QString& report) override;
    bool OpenWifiInterfaces(QString& report);
    bool OpenWifiDevices(QString& report);
    bool OpenWifiDevice(int index, QString& report);
    // One line per private host address, for the options.
    QString GetIp() override;
    // The show's port configuration, the port modes the interface reports
    // and the direction byte written to it.
    // !waitHere: see CDeviceManager::WriteInOutCommand.
    bool InitDeviceConfig(CVXDevice* device, bool waitHere = true);
    void SetDmxConfig(CVXDevice* device);
    void SaveDmxConfig() override;
    void CloseInterfaces();
    void StartArtNetServer(bool force) override;
    void CreateArtNetManager();
    // A local address for the interfaces' network (artNet false) or Art-Net,
    // chosen by the user; empty when cancelled or there is none.
    QString SelectNetworkInterface(bool artNet) override;
    // Runs the network interface chooser; tests answer it without a user.
    static std::function<int(QDialog&)> execNiDialog;

    // The patch list: title and header row, and one row per fixture, in the
    // printer's device units.
    void DrawPatchTitle(QPainter* painter, QRect const& rect);
    void DrawPatchLine(QPainter* painter, QRect const& rect, CFixture* fixture);
    static QString StrippedName(QString const& fullFileName);

    // Manuals: the file name of manual 0..9 in the current language, and the
    // command that opens it (or the English one) from Manuals/.
    QString GetManual(int number);
    void StartManual(int number);
    // Opens a local file in the desktop's viewer; tests open nothing.
    static std::function<void(QString const& path)> openManual;

    // Runs the print, preview, About and shortcut dialogs; tests answer them
    // without a user. Empty: exec().
    static std::function<int(QDialog&)> execFrameDialog;

    // What the options pages use.
    QPalette const& OptionsPalette() const override { return palette; }
    CDeviceManager& OptionsDevices() override { return deviceManager; }
    CMidiManager& OptionsMidi() override { return midiManager; }
    CArtNetManager* OptionsArtNet() override { return pArtNetManager; }
    QObject* ArtNetNotifier() override { return this; }
    // The fixture view takes the settings' repaint period.
    void UpdateFrameRate() override;
    int GetOutputMode() const override { return loop.artNetMode; }
    void SetOutputMode(int mode) override;
    void BeginOutputPause() override;
    void EndOutputPause() override;
    void SetShowModified() override { showModified = true; }
    // Every trigger record is edited here: the editor runs modally and MIDI
    // goes to it meanwhile (LiveWindows.cpp).
    bool EditTrigger(CVXTrigger* trigger, bool valueOnly, bool allowAutoRelease, QWidget* parent) override;
    CTriggerDlg* pTriggerDlg = nullptr;

    // Tick hooks that have a target here.
    void ShowNetworkError(int network, bool visible) override;
    void SetNetworkIcon(int network, bool off) override;
    void DmxTriggers(int universe) override { router.DmxTriggers(universe); }
    void SaTriggers(unsigned char button, unsigned char remote, unsigned char contact) override
    {
        router.SaTriggers(button, remote, contact);
    }

private:
    // The settings the program had before this window (the defaults), given
    // back when it goes; the members below read them while they are built.
    CIniFile* oldIniFile = pIniFile;

public:
    CShow show;
    CIniFile iniFile;
    // Holds the WiFi network keys of the settings.
    CKeychainStore keychain{"Tavrex"};
    CTimeLineState timeLines;
    CDeviceManager deviceManager{startFtdi};
    CMidiManager midiManager;
    // Created when Art-Net starts; the loop sends through it.
    CArtNetManager* pArtNetManager = nullptr;
    // The tick and the flags it reads (busy, DMX on, edit mode, ...).
    CMainLoop loop{show, deviceManager, *this, liveChanged};
    CTavrexWindows windows{*this};
    // Where keys, MIDI and refreshes go.
    CMainRouter router{show, loop, windows, liveChanged, showModified};
    QString strCurFile;
    QTimer* pTimer = nullptr;
    // The show's file writes, off the GUI thread; whether the save that
    // started the one in flight found a splash screen, and the modified flag
    // it found.
    CDocumentWriter showWriter;
    bool writeHadSplash = false;
    bool modifiedBeforeWrite = false;
    // A save's tree is being built, in slices; a quit asked for meanwhile
    // comes once the write has started.
    bool buildingSave = false;
    bool quitAfterSave = false;
    // WaitForShowWrites is under way (nested: more than one).
    int waitingForWrite = 0;
    // Saves that wait for the save in flight, in order.
    QList<std::function<void()>> waitingSaves;
    bool runningWaiting = false;
    // The output flag held by an output pause of the device options page,
    // and whether one runs.
    bool savedDmxOn = false;
    bool deviceBusy = false;
    bool canRecord = false;
    // The next node reply comes from a poll of StartArtNetServer.
    bool artNetRefresh = false;
    // An import runs: the show's output settings stay as they are.
    bool importing = false;

    // Given to the program's dialogs.
    QPalette palette;

    // Actions, menus and the tool bar (Actions.cpp).
    QMenu* pFileMenu = nullptr;
    QMenu* pToolsMenu = nullptr;
    QMenu* pHelpMenu = nullptr;
    QAction* pNewAct = nullptr;
    QAction* pOpenAct = nullptr;
    QAction* pImportAct = nullptr;
    QAction* pSaveAct = nullptr;
    QAction* pSaveAsAct = nullptr;
    QAction* pPrintAct = nullptr;
    QAction* pPrintPreviewAct = nullptr;
    QAction* pSavePatchAct = nullptr;
    QAction* pCloseAct = nullptr;
    QAction* pOptionsAct = nullptr;
    QAction* pAboutAct = nullptr;
    QAction* pShortCutsAct = nullptr;
    enum { NbManuals = 10 };
    QAction* pManualActs[NbManuals] = {};
    QAction* pAddSceneAct = nullptr;
    QAction* pReleaseScenesAct = nullptr;
    QAction* pReleaseEffectsAct = nullptr;
    QAction* pReleaseLiveAct = nullptr;
    QAction* pDmxLevelsAct = nullptr;
    QAction* pVolumeAct = nullptr;
    // The tab actions in tab order: presets, cursors, commands, fading, time line.
    QAction* pTabActs[NbDisplayTabs] = {};
    QAction* pDeviceNetworkAct = nullptr;
    QAction* pArtNetNetworkAct = nullptr;
    QToolBar* pToolBar = nullptr;
    CVXSlider* pVolumeSlider = nullptr;

    // Child windows and layout (WindowLayout.cpp). The tool windows are in
    // tab order; those not shown are hidden children of the main window.
    CPagesWnd* pPagesWnd = nullptr;
    CFixturesWnd* pFixturesWnd = nullptr;
    CVXSplitBar* pSplitBar = nullptr;
    CToolsWnd* pToolsWnd = nullptr;
    CPresetsWnd* pPresetsWnd = nullptr;
    CCursorsWnd* pCursorsWnd = nullptr;
    CLiveCommandsWnd* pLiveCommandsWnd = nullptr;
    CFadingWnd* pFadingWnd = nullptr;
    CTimeLineWnd* pTimeLineWnd = nullptr;
    int nCurTab = TabPresets;
    // The splitter that holds the split bar, as the layout built it.
    QByteArray splitterState;
    // Only the splitters of the layout shown are set.
    QSplitter* pVertSplitter = nullptr;
    QSplitter* pVertTopSplitter = nullptr;
    QSplitter* pVertBottomSplitter = nullptr;
    QSplitter* pHorzSplitter = nullptr;
    QSplitter* pHorzLeftSplitter = nullptr;
    QSplitter* pHorzRightSplitter = nullptr;
    // The level to go back to when the sound comes on again.
    int nVolume = 100;
    bool bSoundOn = true;

    void CreateWindows();
    void SetVertSplitConfig();
    void SetHorzSplitConfig();
    void SetVertSplitSizes();
    void SetHorzSplitSizes();
    void SetCurrentTab(eDisplayTab tab, QWidget* wnd, Qt::Alignment alignment, Qt::ScrollBarPolicy policy);
    void ShowPresets();
    void ShowCursors();
    void ShowCommands();
    void ShowFading();
    void ShowTimeLine();

public slots:
    void New();
    void Open();
    void Import();
    bool Save();
    bool SaveAs();
    void OnArtNodeDetected();
    void OnTimer();
    void OnShowWritten(QString const& file, bool ok, QString const& reason);
    // SIGTERM or SIGINT: closes as the close button does, without a question,
    // once the open modal dialogs and menus are closed as cancelled.
    void QuitNow();

    // The MIDI manager's signals, queued from the MIDI thread.
    void OnNoteOn(unsigned char channel, unsigned char note, unsigned char velocity);
    void OnNoteOff(unsigned char channel, unsigned char note, unsigned char velocity);
    void OnPolyKeyPress(unsigned char channel, unsigned char note, unsigned char pressure);
    void OnControlChange(unsigned char channel, unsigned char controller, unsigned char value);
    void OnProgramChange(unsigned char channel, unsigned char program);
    void OnChannelKeyPress(unsigned char channel, unsigned char pressure);
    void OnPitchWheel(unsigned char channel, unsigned char value);
    void OnOptions();
    void OnVxSplitPressed(bool vertical);
    void OnSplitterMoved(int pos, int index);
    void OnTabChanged(int tab);
    void OnPresets();
    void OnCursors();
    void OnCommands();
    void OnFading();
    void OnTimeLine();
    void OnVolume();
    void OnVolumeChanged(int volume);
    void Minimize();
    void Maximize();

    void Print();
    void PrintPreview();
    void PrintPatch(QPrinter* printer);
    // Writes the patch list as text; a file that cannot be written is named
    // in a warning and an existing one stays as it was.
    void SavePatch();
    void About();
    void OnShortCuts();
    void OnManual1();
    void OnManual2();
    void OnManual3();
    void OnManual4();
    void OnManual5();
    void OnManual6();
    void OnManual7();
    void OnManual8();
    void OnManual9();
    void OnManual10();
    // A show file handed over by a later start: loaded unless an editor is
    // open or the user keeps the current show.
    void handleMessage(QString const& message);
    // Show commands of the tool bar and other windows (ShowCommands.cpp).
    void AddScene();
    void ReleaseScenes();
    void ReleaseEffects();
    void ReleaseLive();
    void DmxLevels();
    void CloseDmxLevelsWnd();
    void AddMask();
    void EditMask();

    // Ready-made effects (ReadyEffects.cpp) and the show commands' state.
public:
    void CreateEffects(QList<CFixtureProfile*>& profiles, CMatrix* matrix, bool start) override;
    void CreatePresetEffect(int id, vxChannelType channel, vxPresetType preset, int second, bool cursor,
                            QString const& name);
    void CreateGradientEffect(int id, QList<CVXColor>& colors, QString const& name);
    void CreateTrichroEffect(int id, eTrichroEffect kind, QList<CVXColor>& colors, int size, int number,
                             QString const& name);
    void CreateMatrixEffect(CMatrix* matrix, int id, eMatrixEffect kind, QList<CVXColor>& colors, int size,
                            int number, bool vertical, QString const& name);
    void CreateTextEffect(CMatrix* matrix, int id, QString const& text, CVXColor const& textColor,
                          CVXColor const& backColor, QString const& name);
    void CreateGifEffect(CMatrix* matrix, int id, QString const& file, QString const& name);
    void CreatePanTiltEffect(int id, eShapeType shape, int controls, int phase, QString const& name);
    void RestoreEffectMode() override;
    void ResetNbSaChannels() override { deviceManager.ResetNbSaChannels(); }
    void EnableReleaseLive(bool enable) override;
    void UpdateDmxLevelsWnd(bool liveChanged) override;
    // The add-effects dialog over the four offer lists (preset, colour,
    // matrix, pan/tilt, in table order): unticks what the user leaves out
    // and answers whether it was accepted. Unset: CAddEffectsDlg runs.
    static std::function<bool(QList<bool>& preset, QList<bool>& colour, QList<bool>& matrix,
                              QList<bool>& panTilt)> execAddEffectsDlg;
    // The DMX levels monitor, made on first use and kept.
    CDMXLevelsDlg* pDmxLevelsDlg = nullptr;

signals:
    void artNodeDetected();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void CreateActions();
    void CreateToolBarAndMenus();
    // A tab chosen by its action or at start: the tab bar follows, then the tool area.
    void SelectTab(int tab);
    // Window i of the tool area, and how the scroll area shows it.
    void ShowTab(int tab);
    // Copies the main columns' sizes, when laid out, into the settings.
    void KeepColumnSizes(QSplitter* columns);
    // Those of the layout being replaced (null: none), else two halves of the screen.
    void InitColumnSizes(QSplitter* replaced);
    // The page and tool tab of the previous run, and back into the settings.
    void RestoreWindowParams();
    void StoreWindowParams();
    // A drag of the split bar asked for the other layout.
    bool layoutSwitchPending = false;
    // Identifies and configures an interface a transport opened (null: it
    // did not); the report gets a line for it.
    bool ConfigureOpened(CVXDevice* device, int index, bool inBootCode, QString& report, bool reopened = false);
    // The file name of the show as it stands, and the title with it.
    void SyncCurrentFile();
    // A splash screen for a long operation; removed by EndBusy when this
    // call made it.
    bool BeginBusy(QString const& message);
    void EndBusy(bool hadSplash);
    void SaveFailed(QString const& file, QString const& reason);
    int AskSave();
    void RunWaitingCommands();
    // A frame dialog run modally between LockOnTopWnds and RestoreOnTopWnds.
    int RunFrameDialog(QDialog& dialog);

    static Tavrex* instance;
    // Closes the open menus and modal dialogs as cancelled; whether any was open.
    static bool CloseMenusAndDialogs();
    bool quitBySignal = false;
    // The file whose open a quit stopped: still the last show for the next start.
    QString stoppedOpen;
    // The event loop level of the last quit call that had to wait; -1 before.
    int quitLevel = -1;
    // Said in the status bar from the start: the credential store is down.
    QString storeStatus;
    // Said in the status bar from the start: where the last quit by signal
    // put unsaved work.
    QString recoveryStatus;
    // Said in the status bar while an interface is read slowly, and kindred
    // notes of the interfaces, one a note.
    QStringList deviceNotes;
    // Said while a wait for the show's write finds the disk silent.
    QString diskStatus;
    // The time line's last word, kept beside the device note.
    QString mediaStatus;
    QString pictureStatus;
public:
    // The lasting notes of the status bar (the credential store, the time line's media): a
    // field of their own, which a menu's status tip or a passing message leaves alone.
    QLabel* notesLabel = nullptr;
    // The notes in the order they were told, the latest last: the latest is
    // shown, wrapped where long; the button beside it lists them all.
    QStringList statusNotes;
    QToolButton* notesButton = nullptr;
    QLabel* allNotesLabel = nullptr;
private:
    // The button's text in the text tables.
    enum { TextAllNotes = 502 };
    // Lays the list of all notes out at a width the window can show whole.
    void FillAllNotes();
};
