#include "Tavrex.h"
#include "Common/ArtNet/ArtNetManager.h"
#include "VXSplashScreen.h"
#include "base/VXSleep.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXMessageBox.h"
#include "show/Trigger.h"
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

Tavrex* Tavrex::instance = nullptr;
QString Tavrex::startFolder;
CSecretStore* Tavrex::startSecretStore = nullptr;
CFtdi* Tavrex::startFtdi = nullptr;

Tavrex::Tavrex(QString const& file, QWidget* parent)
    : QMainWindow(parent), strCurFile(file)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setUnifiedTitleAndToolBarOnMac(true);
    setWindowIcon(QIcon(":/Tavrex/Images/OEM/IconVornhagel.png"));
    instance = this;
    pMainWnd = this;
    pShow = &show;
    pIniFile = &iniFile;
    ShowSplashScreen("Loading...");
    Init();
    RestoreSplashScreen();
}

Tavrex::~Tavrex()
{
    pTimer->stop();
    midiManager.Release();
    loop.artNetManager = nullptr;
    delete pArtNetManager;
    pArtNetManager = nullptr;
    // An untitled show has no file: naming it would fail the next start.
    iniFile.lastShow = show.untitled ? QString() : show.fileName;
    iniFile.Write();
    RestoreSplashScreen();
    // The child windows may read the show and the managers as they go, so
    // they go first, not after the members with the QMainWindow base.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    show.Release();
    pShow = nullptr;
    pIniFile = oldIniFile;
    instance = nullptr;
    ResetMainHooks();
}

void Tavrex::Init()
{
    // The working folder (Profiles/, System/, ...) is the executable's folder.
    if (startFolder.isEmpty()) {
        QDir::setCurrent(QCoreApplication::applicationDirPath());
    } else {
        QDir::setCurrent(startFolder);
        iniFile.filePath = QDir(startFolder).absoluteFilePath("Tavrex.ini");
    }
    CVXTranslate::SetResFolder(":/Tavrex/Resources/");
    InitKeyMap();
    iniFile.isKeyName = [](QString const& name) { return keyMap.contains(name); };
    iniFile.secretStore = startSecretStore ? startSecretStore : &keychain;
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
    CreateActions();
    CreateToolBarAndMenus();
    UpdateLanguage();
    OpenInterfaces();
    // The given show wins over the last one; a show that cannot be read says
    // why on the splash screen and leaves the untitled empty show.
    if (!strCurFile.isEmpty())
        LoadFile(strCurFile);
    else if (iniFile.startLastShow && !iniFile.lastShow.isEmpty())
        LoadFile(iniFile.lastShow);
    else
        SetCurrentFile(QString());
    midiManager.SetErrorSink([](QString const& title, QString const& text) { VXCritical(nullptr, title, text); });
    midiManager.InitMidi();
    // Started last, so no tick runs inside the start-up.
    pTimer = new QTimer(this);
    pTimer->setTimerType(Qt::PreciseTimer);
    connect(pTimer, SIGNAL(timeout()), this, SLOT(OnTimer()));
    pTimer->start(CMainLoop::TickMs);
    loop.StartClock();
}

void Tavrex::CreateActions()
{
    const auto action = [this](QString const& icon, QString const& text, char const* slot) {
        auto* act = new QAction(icon.isEmpty() ? QIcon() : QIcon(":/Tavrex/Images/Icons/" + icon), text, this);
        connect(act, SIGNAL(triggered()), this, slot);
        return act;
    };
    pNewAct = action("New.png", tr("&New"), SLOT(New()));
    pNewAct->setShortcuts(QKeySequence::New);
    pOpenAct = action("Open.png", tr("&Open..."), SLOT(Open()));
    pOpenAct->setShortcuts(QKeySequence::Open);
    // Older shows cannot be read yet, so there is nothing to import from.
    pImportAct = action("Import.png", tr("&Import..."), SLOT(Import()));
    pImportAct->setEnabled(false);
    pSaveAct = action("Save.png", tr("&Save"), SLOT(Save()));
    pSaveAct->setShortcuts(QKeySequence::Save);
    pSaveAsAct = action(QString(), tr("Save &As..."), SLOT(SaveAs()));
    // Some desktops bind no key to Save As.
    const QList<QKeySequence> saveAsKeys = QKeySequence::keyBindings(QKeySequence::SaveAs);
    pSaveAsAct->setShortcuts(saveAsKeys.isEmpty() ? QList<QKeySequence>{QKeySequence("Ctrl+Shift+S")} : saveAsKeys);
    pCloseAct = action("Close.png", tr("&Close"), SLOT(close()));
    pCloseAct->setShortcut(QKeySequence(tr("Ctrl+W"), QKeySequence::NativeText));

    // The state icons of the two networks, shown only while one is down.
    pDeviceNetworkAct = new QAction(QIcon(":/Tavrex/Images/Icons/DeviceNetworkOff.png"), QString(), this);
    pArtNetNetworkAct = new QAction(QIcon(":/Tavrex/Images/Icons/ArtNetNetworkOff.png"), QString(), this);
    pDeviceNetworkAct->setVisible(false);
    pArtNetNetworkAct->setVisible(false);
}

void Tavrex::CreateToolBarAndMenus()
{
    pToolBar = addToolBar(tr("Toolbar"));
    pToolBar->setObjectName("MainToolBar");
    pToolBar->setFloatable(false);
    pToolBar->setMovable(false);
    pToolBar->setIconSize(QSize(16, 16));
    pToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);

    menuBar()->setNativeMenuBar(false);
    pFileMenu = menuBar()->addMenu(tr("&File"));
    pFileMenu->addActions({pNewAct, pOpenAct, pImportAct, pSaveAct, pSaveAsAct});
    pFileMenu->addSeparator();
    pFileMenu->addAction(pCloseAct);

    pToolBar->addActions({pNewAct, pOpenAct, pSaveAct});
    // The network icons sit at the right end of the bar.
    auto* spacer = new QWidget(pToolBar);
    spacer->setFixedHeight(16);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pToolBar->addWidget(spacer);
    pToolBar->addActions({pDeviceNetworkAct, pArtNetNetworkAct});
    auto* end = new QWidget(pToolBar);
    end->setFixedSize(10, 16);
    pToolBar->addWidget(end);
}

void Tavrex::UpdateLanguage()
{
    pFileMenu->setTitle(CVXTranslate::GetVXWord(19));
    for (auto [act, line] : {std::pair<QAction*, int>{pNewAct, 5}, {pOpenAct, 6}, {pImportAct, 135}, {pSaveAct, 7},
                             {pSaveAsAct, 8}, {pCloseAct, 9}}) {
        act->setText(CVXTranslate::GetVXWord(line));
        act->setToolTip(CVXTranslate::GetVXWord(line));
    }
}

void Tavrex::UpdateShow()
{
    // The windows refresh here as they come.
    if (show.dmxOutputMode != 0)
        StartArtNetServer(false);
}

void Tavrex::OnTimer()
{
    loop.OnTimer();
}

void Tavrex::ShowNetworkError(int network, bool visible)
{
    (network == 0 ? pDeviceNetworkAct : pArtNetNetworkAct)->setVisible(visible);
}

void Tavrex::SetNetworkIcon(int network, bool off)
{
    static const QIcon icons[2][2] = {
        {QIcon(":/Tavrex/Images/Icons/DeviceNetworkOn.png"), QIcon(":/Tavrex/Images/Icons/DeviceNetworkOff.png")},
        {QIcon(":/Tavrex/Images/Icons/ArtNetNetworkOn.png"), QIcon(":/Tavrex/Images/Icons/ArtNetNetworkOff.png")}};
    (network == 0 ? pDeviceNetworkAct : pArtNetNetworkAct)->setIcon(icons[network == 0 ? 0 : 1][off ? 1 : 0]);
}

void Tavrex::ShowSplashScreen(QString const& message)
{
    static const QPixmap picture(":/Tavrex/Images/OEM/SplashVornhagel.png");
    if (!pSplash) {
        pSplash = new CVXSplashScreen(picture, Qt::AlignLeft, QColor(0, 0, 0), QRect(QPoint(15, 15), QPoint(314, 114)),
                                      QRect(QPoint(190, 320), QPoint(309, 359)));
        pSplash->show();
    }
    pSplash->ShowMessage(message);
}

void Tavrex::RestoreSplashScreen()
{
    if (!pSplash)
        return;
    // finish() waits for the main window to appear; during the start-up it
    // is not shown yet, and the splash screen must go before it is.
    if (isVisible())
        pSplash->finish(this);
    else
        pSplash->close();
    delete pSplash;
    pSplash = nullptr;
}

void Tavrex::ShowSplashMessage(QString const& text, int ms)
{
    const bool hadSplash = pSplash != nullptr;
    ShowSplashScreen(text);
    VXSleep(ms);
    if (!hadSplash)
        RestoreSplashScreen();
}

void Tavrex::closeEvent(QCloseEvent* event)
{
    // A signal asks nothing: there may be nobody to answer.
    if (!quitBySignal && !MaybeSave()) {
        event->ignore();
        return;
    }
    // The time line stops here once its window exists.
    loop.dmxOn = false;
    event->accept();
}

void Tavrex::QuitNow()
{
    quitBySignal = true;
    close();
}

void Tavrex::UpdateTitle()
{
    setWindowTitle(tr("%1 - %2").arg(tr("Marlo DMX 1024"), QFileInfo(strCurFile).fileName()));
}

bool Tavrex::AskQuestion(QString const& title, QString const& text)
{
    return VXQuestion(this, title, text) == QMessageBox::Yes;
}

void Tavrex::Warning(QString const& title, QString const& text)
{
    VXWarning(this, title, text);
}
