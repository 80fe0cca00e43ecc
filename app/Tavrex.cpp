#include "Tavrex.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXMessageBox.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStatusBar>
#include "show/Trigger.h"

Tavrex::Tavrex(QString const& showPath, QWidget* parent)
    : QMainWindow(parent), startShowPath(showPath)
{
    pMainWnd = this;
    pShow = &show;
    pIniFile = &iniFile;
    setWindowTitle("Marlo DMX 1024");
    Init();
}

Tavrex::~Tavrex()
{
    mainTimer.stop();
    iniFile.lastShow = show.fileName;
    iniFile.Write();
    show.Release();
    pShow = nullptr;
    ResetMainHooks();
}

void Tavrex::Init()
{
    // The working folder (Profiles/, System/, ...) is the executable's folder.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    CVXTranslate::SetResFolder(":/Tavrex/Resources/");
    InitKeyMap();
    iniFile.isKeyName = [](QString const& name) { return keyMap.contains(name); };
    iniFile.secretStore = &keychain;
    iniFile.Read();
    // The manager was built before the settings were read.
    deviceManager.InitKeys();
    // Told once in the status bar: a box here would hold the window and the
    // tick until someone dismissed it, and a stage machine may have nobody.
    if (iniFile.secretStoreDown)
        statusBar()->showMessage(
            "No credential store answers on this computer: the network keys of the WiFi interfaces "
            "are kept until the program ends and are not saved.");
    show.Init(iniFile.nbUniverses);
    // Interfaces are only counted yet, the way opening them will start.
    deviceManager.SetPid(CDeviceManager::UsbProductId);
    usbDeviceCounts[0] = deviceManager.GetNumberOfConnectedUsbDevices();
    deviceManager.SetPid(CDeviceManager::UsbProductId2);
    usbDeviceCounts[1] = deviceManager.GetNumberOfConnectedUsbDevices();
    // The command-line show, else an untitled one; a show that cannot be read
    // leaves the untitled empty show.
    if (!startShowPath.isEmpty())
        show.Open(startShowPath);
    else
        show.SetFileName(QString());
    UpdateTitle();
    midiManager.SetErrorSink([](QString const& title, QString const& text) { VXCritical(nullptr, title, text); });
    midiManager.InitMidi();
    connect(&mainTimer, SIGNAL(timeout()), this, SLOT(OnTimer()));
    tickClock.start();
    mainTimer.start(25);
}

void Tavrex::OnTimer()
{
    const int ms = int(tickClock.restart());
    if (busy)
        return;
    show.OnTimer(ms);
    show.WriteDmxLevels();
    liveChanged = false;
}

void Tavrex::UpdateTitle()
{
    setWindowTitle(QString("%1 - %2").arg("Marlo DMX 1024", QFileInfo(show.fileName).fileName()));
}

bool Tavrex::AskQuestion(QString const& title, QString const& text)
{
    return VXQuestion(this, title, text) == QMessageBox::Yes;
}

void Tavrex::Warning(QString const& title, QString const& text)
{
    VXWarning(this, title, text);
}
