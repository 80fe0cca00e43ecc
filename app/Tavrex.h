#pragma once
#include "Common/Midi/MidiManager.h"
#include "MainLoop.h"
#include "base/IniFile.h"
#include "base/SecretStore.h"
#include "devices/DeviceManager.h"
#include "show/MainHooks.h"
#include "show/Show.h"
#include "show/TimeLine.h"
#include <QMainWindow>

class CArtNetManager;
class CVXSplashScreen;
class QAction;
class QTimer;
class QToolBar;

// The main window: owns the show, the settings, the device and MIDI managers
// and runs the 25 ms tick. Created on the heap; deletes itself when closed.
class Tavrex : public QMainWindow, public CMainHooks, public CMainLoopHost {
    Q_OBJECT
public:
    explicit Tavrex(QString const& file = QString(), QWidget* parent = nullptr);
    ~Tavrex() override;

    // The one main window, null while there is none.
    static Tavrex* Instance() { return instance; }

    // Tests start the window on a folder of their own, which then holds the
    // settings file, and with a credential store of their own. Empty and
    // null: the executable's folder and the desktop's store.
    static QString startFolder;
    static CSecretStore* startSecretStore;

    void Init();
    void UpdateTitle();

    // Progress text of a long operation. A caller that finds no splash screen
    // (pSplash null) removes it again with RestoreSplashScreen when done.
    void ShowSplashScreen(QString const& message);
    void RestoreSplashScreen() override;
    void ShowSplashMessage(QString const& text, int ms) override;
    CVXSplashScreen* pSplash = nullptr;

    // Message boxes the engine asks for.
    bool AskQuestion(QString const& title, QString const& text) override;
    void Warning(QString const& title, QString const& text) override;
    bool RunImportDialog(QList<bool>& keep, bool& newPage) override;
    // Kept here until the time-line window holds it, so that a show opened
    // and saved keeps its time lines.
    CTimeLineState* GetTimeLineState() override { return &timeLines; }
    int GetDmxOutputMode() const override { return loop.artNetMode; }

    // Tick hooks that have a target here.
    void ShowNetworkError(int network, bool visible) override;
    void SetNetworkIcon(int network, bool off) override;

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
    CDeviceManager deviceManager;
    CMidiManager midiManager;
    // USB interfaces listed at start: after the first product id, then
    // after both (the listing filter accumulates).
    int usbDeviceCounts[2] = {0, 0};
    // Created when Art-Net starts; the loop sends through it.
    CArtNetManager* pArtNetManager = nullptr;
    // The tick and the flags it reads (busy, DMX on, edit mode, ...).
    CMainLoop loop{show, deviceManager, *this, liveChanged};
    QString strCurFile;
    QTimer* pTimer = nullptr;

    QToolBar* pToolBar = nullptr;
    QAction* pDeviceNetworkAct = nullptr;
    QAction* pArtNetNetworkAct = nullptr;

public slots:
    void OnTimer();
    // SIGTERM or SIGINT: closes as the close button does, without a question.
    void QuitNow();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateActions();
    // Save, Discard or Cancel comes with the file commands; until then there
    // is nothing a close could lose.
    bool MaybeSave() { return true; }

    static Tavrex* instance;
    bool quitBySignal = false;
};
