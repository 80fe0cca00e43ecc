#include "Tavrex.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXMessageBox.h"
#include <QCoreApplication>
#include <QDir>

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
    iniFile.secretStore = &keychain;
    iniFile.Read();
    if (iniFile.secretStoreDown)
        VXInformation(this, windowTitle(),
            "No credential store answers on this computer: the network keys of the WiFi interfaces "
            "are kept until the program ends and are not saved.");
    show.Init(iniFile.nbUniverses);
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
