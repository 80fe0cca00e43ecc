#pragma once
#include "Common/Midi/MidiManager.h"
#include "base/IniFile.h"
#include "base/SecretStore.h"
#include "devices/DeviceManager.h"
#include "show/MainHooks.h"
#include "show/Show.h"
#include "show/TimeLine.h"
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>

// The main window: owns the show, the settings and the device manager and
// runs the 25 ms tick.
class Tavrex : public QMainWindow, public CMainHooks {
    Q_OBJECT
public:
    explicit Tavrex(QString const& showPath = QString(), QWidget* parent = nullptr);
    ~Tavrex() override;

    void Init();
    void UpdateTitle();

    // Message boxes the engine asks for.
    bool AskQuestion(QString const& title, QString const& text) override;
    void Warning(QString const& title, QString const& text) override;
    // Kept here until the time-line window holds it, so that a show opened
    // and saved keeps its time lines.
    CTimeLineState* GetTimeLineState() override { return &timeLines; }

    CShow show;
    CIniFile iniFile;
    // Holds the WiFi network keys of the settings.
    CKeychainStore keychain{"Tavrex"};
    CTimeLineState timeLines;
    // Opens nothing yet; its key schedules follow the settings.
    CDeviceManager deviceManager;
    CMidiManager midiManager;
    // USB interfaces listed at start: after the first product id, then
    // after both (the listing filter accumulates).
    int usbDeviceCounts[2] = {0, 0};
    // Set by long operations; the tick skips its work meanwhile.
    bool busy = false;

public slots:
    void OnTimer();

private:
    QString startShowPath;
    QTimer mainTimer;
    QElapsedTimer tickClock;
};
