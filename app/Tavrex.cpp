#include "Tavrex.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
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
    show.Release();
    pShow = nullptr;
    ResetMainHooks();
}

void Tavrex::Init()
{
    // The working folder (Profiles/, System/, ...) is the executable's folder.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    InitKeyMap();
    show.Init(iniFile.nbUniverses);
    // The command-line show, else an untitled one; a show that cannot be read
    // leaves the untitled empty show.
    if (!startShowPath.isEmpty())
        show.Open(startShowPath);
    else
        show.SetFileName(QString());
    UpdateTitle();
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
