#include "Tavrex.h"
#include "QuitSignals.h"
#include "Common/ArtNet/ArtNetManager.h"
#include "VXSplashScreen.h"
#include "base/VXSleep.h"
#include "files/VXFile.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXMessageBox.h"
#include "base/widgets/VextorImportDlg.h"
#include "devices/widgets/FirmwareWnd.h"
#include "show/PictureLoader.h"
#include "show/Trigger.h"
#include "ui/fixtures/FixturesView.h"
#include "ui/fixtures/FixturesWnd.h"
#include "ui/live/FadingWnd.h"
#include "ui/live/PagesWnd.h"
#include "ui/scene/CursorsWnd.h"
#include "ui/timeline/TimeLineCtrl.h"
#include "ui/timeline/TimeLineWnd.h"
#include "ui/timeline/TimeScaleCtrl.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <chrono>
#include <future>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace {
// How often a held message looks for a quit.
const int kQuitLookMs = 50;
}

Tavrex* Tavrex::instance = nullptr;
QString Tavrex::startFolder;
CSecretStore* Tavrex::startSecretStore = nullptr;
CFtdi* Tavrex::startFtdi = nullptr;
CMidiBackend* Tavrex::startMidi = nullptr;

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
    ShowSplashScreen("Loading...", QEventLoop::ExcludeUserInputEvents);
    Init();
    RestoreSplashScreen();
}

Tavrex::~Tavrex()
{
    pTimer->stop();
    // The interfaces' close, when the manager goes, may still tell a note:
    // the notes and their label go before it.
    deviceManager.statusNote = nullptr;
    // The name kept for the next start is the written one. The close ran
    // the saves that waited; nothing more is built while the window goes.
    showWriter.Finish();
    waitingSaves.clear();
    midiManager.Release();
    loop.artNetManager = nullptr;
    delete pArtNetManager;
    pArtNetManager = nullptr;
    StoreWindowParams();
    // An untitled show has no file: naming it would fail the next start.
    iniFile.lastShow = show.untitled ? stoppedOpen : show.fileName;
    iniFile.Write();
    RestoreSplashScreen();
    delete keptSplash;
    keptSplash = nullptr;
    // The child windows may read the show and the managers as they go, so
    // they go first, not after the members with the QMainWindow base.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    // The show's release below must not reach the windows gone with them.
    pPagesWnd = nullptr;
    pTimeLineWnd = nullptr;
    show.Release();
    pShow = nullptr;
    pIniFile = oldIniFile;
    instance = nullptr;
    ResetMainHooks();
}

int Tavrex::RunProgram(QString const& file)
{
    // SIGTERM and Ctrl+C close the window as its close button does, from
    // the start: during the window's start (its open of the show) they stop
    // what runs and cancel what asks, and the window closes once built.
    CQuitSignals quitSignals;
    bool quitAtStart = false;
    const QMetaObject::Connection atStart
        = QObject::connect(&quitSignals, &CQuitSignals::quitRequested, [&quitAtStart] {
              quitAtStart = true;
              // What the start still reads after this event stops too.
              CVXFile::quitting = true;
              CloseMenusAndDialogs();
          });
    QPointer<Tavrex> window = new Tavrex(file);
    QObject::disconnect(atStart);
    QObject::connect(&quitSignals, SIGNAL(quitRequested(int)), window, SLOT(QuitNow()));
    if (quitAtStart) {
        CVXFile::quitting = false;
        window->QuitNow();
        delete window;
        return 0;
    }
    window->showMaximized();
    const int result = QApplication::exec();
    // Normally gone with its close; this writes the settings otherwise.
    delete window;
    return result;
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
    // A firmware update shows its stages in the status window.
    UseFirmwareWnd(deviceManager);
    // Told once in the status bar: a box here would hold the window and the
    // tick until someone dismissed it, and a stage machine may have nobody.
    if (iniFile.secretStoreDown)
        storeStatus = "No credential store answers on this computer: the network keys of the WiFi interfaces "
                      "are kept until the program ends and are not saved.";
    if (!iniFile.recovered.isEmpty()) {
        QStringList files;
        for (QString const& path : iniFile.recovered)
            files << QDir::toNativeSeparators(path);
        recoveryStatus = "Unsaved work was kept when the program was last closed by the system: " + files.join(", ");
    }
    if (!iniFile.notKept.isEmpty()) {
        const QString lost = "Unsaved work could not be kept when the program was last closed by the system: "
                             + iniFile.notKept.join(" / ");
        recoveryStatus = recoveryStatus.isEmpty() ? lost : recoveryStatus + ". " + lost;
    }
    // Told once.
    iniFile.recovered.clear();
    iniFile.notKept.clear();
    ShowMediaStatus(QString());
    deviceManager.statusNote = [this](QStringList const& notes) {
        deviceNotes = notes;
        ShowMediaStatus(mediaStatus);
    };
    show.Init(iniFile.nbUniverses);
    CreateActions();
    CreateToolBarAndMenus();
    CreateWindows();
    UpdateLanguage();
    UpdateThemeColor();
    OpenInterfaces();
    // The given show wins over the last one; a show that cannot be read says
    // why on the splash screen and leaves the untitled empty show.
    if (!strCurFile.isEmpty())
        LoadFile(strCurFile);
    else if (iniFile.startLastShow && !iniFile.lastShow.isEmpty())
        LoadFile(iniFile.lastShow);
    else
        SetCurrentFile(QString());
    InitMidi();
    RestoreWindowParams();
    // Started last, so no tick runs inside the start-up.
    pTimer = new QTimer(this);
    pTimer->setTimerType(Qt::PreciseTimer);
    connect(pTimer, SIGNAL(timeout()), this, SLOT(OnTimer()));
    connect(&showWriter, &CDocumentWriter::written, this, &Tavrex::OnShowWritten);
    pTimer->start(CMainLoop::TickMs);
    loop.StartClock();
}

void Tavrex::UpdateShow()
{
    router.UpdateShow();
    // An import keeps the output settings: a poll would stop the frames
    // until the nodes answer again.
    if (show.dmxOutputMode != 0 && !importing)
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

void Tavrex::ShowSplashScreen(QString const& message, QEventLoop::ProcessEventsFlags events)
{
    static const QPixmap picture(":/Tavrex/Images/OEM/SplashVornhagel.png");
    if (!pSplash) {
        // Making its window runs every pending event on some platforms, user
        // input included: that happens once, at the start, and the splash
        // is kept hidden between uses.
        pSplash = keptSplash ? keptSplash
                             : new CVXSplashScreen(picture, Qt::AlignLeft, QColor(0, 0, 0),
                                                   QRect(QPoint(15, 15), QPoint(314, 114)),
                                                   QRect(QPoint(190, 320), QPoint(309, 359)));
        keptSplash = nullptr;
        pSplash->show();
    }
    pSplash->ShowMessage(message, events);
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
    keptSplash = pSplash;
    pSplash = nullptr;
}

void Tavrex::ShowSplashMessage(QString const& text, int ms)
{
    const bool hadSplash = pSplash != nullptr;
    ShowSplashScreen(text);
    // A quit by signal does not wait for the reader.
    for (int left = ms; left > 0 && !CVXFile::quitting; left -= kQuitLookMs)
        VXSleep(std::min(left, kQuitLookMs));
    if (!hadSplash)
        RestoreSplashScreen();
}

void Tavrex::closeEvent(QCloseEvent* event)
{
    // A close from the window system may come inside a wait for the show's
    // write or a save's build, both with the show in use further down: it
    // comes again once they are over.
    if (!quitBySignal && (waitingForWrite || buildingSave)) {
        event->ignore();
        QTimer::singleShot(kQuitLookMs, this, [this] { close(); });
        return;
    }
    // A signal asks nothing: there may be nobody to answer.
    if (!quitBySignal && !MaybeSave()) {
        event->ignore();
        return;
    }
    if (quitBySignal)
        WriteRecoveryCopies();
    pTimeLineWnd->Stop();
    loop.dmxOn = false;
    // The program ends with this window: a shown window without a parent
    // (the video window) would keep the event loop running, windowless. On
    // a signal the others go too, so that the application's closing of the
    // windows left asks no question of theirs (the patch dialog's profile).
    for (QWidget* other : QApplication::topLevelWidgets())
        if (other != this && (quitBySignal || !other->parentWidget()))
            other->hide();
    // No picture still to come holds the quit.
    ShowPictures::Shutdown();
    event->accept();
}

void Tavrex::ShowPictureStatus(QString const& text)
{
    pictureStatus = text;
    ShowMediaStatus(mediaStatus);
}

void Tavrex::ShowMediaStatus(QString const& media)
{
    // One field holds both: the credential store's note stays beside the media's.
    mediaStatus = media;
    QStringList notes;
    for (QString const& part : {recoveryStatus, storeStatus, diskStatus})
        notes << part;
    notes << deviceNotes << pictureStatus << media;
    notes.removeAll(QString());
    // A note gone leaves the list; a new or changed one is the latest.
    QStringList told;
    for (QString const& note : statusNotes)
        if (notes.contains(note))
            told << note;
    for (QString const& note : notes)
        if (!told.contains(note))
            told << note;
    statusNotes = told;
    if (!notesLabel) {
        notesLabel = new QLabel(this);
        notesLabel->setObjectName(QStringLiteral("statusNotes"));
        // A long note takes a second line, never widening the window.
        notesLabel->setWordWrap(true);
        notesLabel->setTextFormat(Qt::PlainText);
        notesLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        statusBar()->addPermanentWidget(notesLabel, 1);
        notesButton = new QToolButton(this);
        notesButton->setObjectName(QStringLiteral("statusAllNotes"));
        notesButton->setPopupMode(QToolButton::InstantPopup);
        notesButton->setAutoRaise(true);
        auto* menu = new QMenu(notesButton);
        allNotesLabel = new QLabel(menu);
        allNotesLabel->setObjectName(QStringLiteral("allNotes"));
        allNotesLabel->setWordWrap(true);
        allNotesLabel->setTextFormat(Qt::PlainText);
        allNotesLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        allNotesLabel->setMargin(8);
        auto* list = new QWidgetAction(menu);
        list->setDefaultWidget(allNotesLabel);
        menu->addAction(list);
        connect(menu, &QMenu::aboutToShow, this, &Tavrex::FillAllNotes);
        notesButton->setMenu(menu);
        statusBar()->addPermanentWidget(notesButton);
    }
    const QString latest = statusNotes.isEmpty() ? QString() : statusNotes.last();
    notesLabel->setText(latest);
    notesLabel->setToolTip(latest);
    notesButton->setText(CVXTranslate::GetVXWord(TextAllNotes).arg(statusNotes.size()));
    notesButton->setVisible(statusNotes.size() > 1);
    FillAllNotes();
}

void Tavrex::FillAllNotes()
{
    if (!allNotesLabel || statusNotes.size() < 2)
        return;
    // The latest first, each a paragraph of its own.
    QStringList latestFirst;
    for (int i = statusNotes.size() - 1; i >= 0; --i)
        latestFirst << statusNotes[i];
    allNotesLabel->setText(latestFirst.join(QStringLiteral("\n\n")));
    // As wide as the window shows whole, and no wider than the text needs.
    const int room = qMax(200, width() - 40);
    allNotesLabel->setMinimumSize(0, 0);
    allNotesLabel->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    allNotesLabel->setFixedWidth(qMin(room, allNotesLabel->sizeHint().width()));
    allNotesLabel->setFixedHeight(allNotesLabel->heightForWidth(allNotesLabel->width()));
}

void Tavrex::QuitNow()
{
    quitBySignal = true;
    // Half a tree is no save, and the recovery copy would build another
    // over the same show state: the quit comes once the write has started.
    if (buildingSave) {
        quitAfterSave = true;
        return;
    }
    // A wait for the show's write gives up on the flag; the window closes
    // once it has returned.
    if (waitingForWrite) {
        QTimer::singleShot(kQuitLookMs, this, &Tavrex::QuitNow);
        return;
    }
    // A modal dialog or a menu runs an event loop of its own inside code of
    // this window, which must outlive it: each is closed as cancelled, and
    // the window closes once those loops have returned, that is when a later
    // call finds none open, at the loop level the call before it ran at.
    const bool open = CloseMenusAndDialogs();
    const int level = QThread::currentThread()->loopLevel();
    if (open || (quitLevel >= 0 && level != quitLevel)) {
        quitLevel = level;
        QTimer::singleShot(0, this, &Tavrex::QuitNow);
        return;
    }
    close();
}

bool Tavrex::CloseMenusAndDialogs()
{
    bool open = false;
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (!popup->close())
            break;
        open = true;
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || !widget->isModal())
            continue;
        if (auto* dialog = qobject_cast<QDialog*>(widget))
            dialog->reject();
        // What refuses that is hidden, which ends its loop all the same.
        widget->hide();
        open = true;
    }
    return open;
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

void Tavrex::InitMidi()
{
    // The signals come from the MIDI thread: the automatic connection queues
    // them into this thread.
    connect(&midiManager, SIGNAL(noteOn(unsigned char, unsigned char, unsigned char)), this,
            SLOT(OnNoteOn(unsigned char, unsigned char, unsigned char)));
    connect(&midiManager, SIGNAL(noteOff(unsigned char, unsigned char, unsigned char)), this,
            SLOT(OnNoteOff(unsigned char, unsigned char, unsigned char)));
    connect(&midiManager, SIGNAL(polyKeyPress(unsigned char, unsigned char, unsigned char)), this,
            SLOT(OnPolyKeyPress(unsigned char, unsigned char, unsigned char)));
    connect(&midiManager, SIGNAL(controlChange(unsigned char, unsigned char, unsigned char)), this,
            SLOT(OnControlChange(unsigned char, unsigned char, unsigned char)));
    connect(&midiManager, SIGNAL(programChange(unsigned char, unsigned char)), this,
            SLOT(OnProgramChange(unsigned char, unsigned char)));
    connect(&midiManager, SIGNAL(channelKeyPress(unsigned char, unsigned char)), this,
            SLOT(OnChannelKeyPress(unsigned char, unsigned char)));
    connect(&midiManager, SIGNAL(pitchWheel(unsigned char, unsigned char)), this,
            SLOT(OnPitchWheel(unsigned char, unsigned char)));
    if (startMidi)
        midiManager.SetBackend(startMidi);
    // A MIDI system that fails is reported and the program goes on without it.
    midiManager.SetErrorSink([](QString const& title, QString const& text) { VXCritical(nullptr, title, text); });
    midiManager.InitMidi();
}

void Tavrex::OnNoteOn(unsigned char channel, unsigned char note, unsigned char velocity)
{
    router.NoteOn(channel, note, velocity);
}

void Tavrex::OnNoteOff(unsigned char channel, unsigned char note, unsigned char velocity)
{
    router.NoteOff(channel, note, velocity);
}

void Tavrex::OnControlChange(unsigned char channel, unsigned char controller, unsigned char value)
{
    router.ControlChange(channel, controller, value);
}

void Tavrex::OnProgramChange(unsigned char channel, unsigned char program)
{
    router.ProgramChange(channel, program);
}

// No trigger reacts to pressure or pitch bend.
void Tavrex::OnPolyKeyPress(unsigned char, unsigned char, unsigned char) {}
void Tavrex::OnChannelKeyPress(unsigned char, unsigned char) {}
void Tavrex::OnPitchWheel(unsigned char, unsigned char) {}

void Tavrex::keyPressEvent(QKeyEvent* event)
{
    // Control is Command on macOS, where Qt reports it as the Control modifier.
    router.KeyPress(event->key(), event->modifiers() & Qt::ControlModifier, event->isAutoRepeat(), event->timestamp());
}

void Tavrex::keyReleaseEvent(QKeyEvent* event)
{
    router.KeyRelease(event->key(), event->isAutoRepeat(), event->timestamp());
}

bool Tavrex::AddLiveLevels()
{
    return show.HasLiveChannels() && AskQuestion(tr("Marlo DMX 1024"), CVXTranslate::GetVXWord(437));
}

void CTavrexWindows::EnableAction(Action action, bool enable)
{
    QAction* act = action == NewAct ? window.pNewAct : action == OpenAct ? window.pOpenAct
        : action == ImportAct ? window.pImportAct : action == ReleaseScenesAct ? window.pReleaseScenesAct
        : action == ReleaseEffectsAct ? window.pReleaseEffectsAct : nullptr;
    if (act)
        act->setEnabled(enable);
}

void Tavrex::UpdateFrameRate()
{
    if (pFixturesWnd)
        pFixturesWnd->UpdateFrameRate();
}

void CTavrexWindows::UpdateShow(Wnd wnd)
{
    if (wnd == Fixtures && window.pFixturesWnd)
        window.pFixturesWnd->UpdateShow(window.importing);
    else if (wnd == Pages && window.pPagesWnd)
        window.pPagesWnd->UpdateShow();
    else if (wnd == TimeLine && window.pTimeLineWnd)
        window.pTimeLineWnd->UpdateShow();
    else if (wnd == Fading && window.pFadingWnd)
        window.pFadingWnd->UpdateShow();
    else if (wnd == Channels && window.pCursorsWnd)
        window.pCursorsWnd->pChannelsWnd->UpdateShow();
}

void CTavrexWindows::UpdateDmxLevels(Wnd wnd)
{
    if (UpdatePresets(wnd, true))
        return;
    if (wnd == Fixtures && window.pFixturesWnd)
        window.pFixturesWnd->UpdateDmxLevels();
    else if (wnd == Channels && window.pCursorsWnd)
        window.pCursorsWnd->pChannelsWnd->UpdateDmxLevels();
}

void CTavrexWindows::StartPlaying(Wnd wnd)
{
    if (wnd == Fixtures && window.pFixturesWnd)
        window.pFixturesWnd->StartPlaying();
}

void CTavrexWindows::StopPlaying(Wnd wnd)
{
    if (wnd == Fixtures && window.pFixturesWnd)
        window.pFixturesWnd->StopPlaying();
}

void CTavrexWindows::Repaint(Wnd wnd)
{
    if (wnd == Fixtures && window.pFixturesWnd)
        window.pFixturesWnd->view->update();
}

void Tavrex::SaveCurGroupState()
{
    if (pFixturesWnd)
        pFixturesWnd->SaveCurGroupState();
}

bool Tavrex::GetViewLock(bool& locked) const
{
    if (!pFixturesWnd)
        return false;
    locked = pFixturesWnd->view->locked;
    return true;
}

void Tavrex::SetViewLock(bool locked)
{
    if (pFixturesWnd)
        pFixturesWnd->view->locked = locked;
}

void Tavrex::UpdateFixtViewDmxLevels()
{
    if (pFixturesWnd)
        pFixturesWnd->UpdateDmxLevels();
}

void Tavrex::FixturesTick(int ms)
{
    if (pFixturesWnd)
        pFixturesWnd->OnTimer(ms);
}

void CTavrexWindows::SetEditMode(Wnd wnd, bool edit)
{
    if (wnd == TimeLine && window.pTimeLineWnd)
        window.pTimeLineWnd->SetEditMode(edit);
    else if (wnd == Fading && window.pFadingWnd)
        window.pFadingWnd->SetEditMode(edit);
}

void CTavrexWindows::DeleteSelected(int area)
{
    if (area == 0 && window.pFixturesWnd)
        window.pFixturesWnd->DelFixtures();
    else if (area == 1 && window.pTimeLineWnd)
        window.pTimeLineWnd->pCtrl->RemoveSelected();
    else if (area == 2 && window.pTimeLineWnd)
        window.pTimeLineWnd->pRuler->RemoveSelected();
    else if (area == 3 && window.pFadingWnd)
        window.pFadingWnd->DelOut();
    else if (area == 4 && window.pFadingWnd)
        window.pFadingWnd->DelIn();
}

void Tavrex::ReleaseBackground()
{
    if (pFixturesWnd && pFixturesWnd->view)
        pFixturesWnd->view->ReleaseBackground();
}

void Tavrex::PictureArrived()
{
    RedrawPageView();
    if (pFixturesWnd && pFixturesWnd->view && pShow && pShow->curGroup)
        pFixturesWnd->view->BackgroundArrived(pShow->curGroup);
}

void Tavrex::ReleaseTimeLine()
{
    if (pTimeLineWnd)
        pTimeLineWnd->Release();
    CMainHooks::ReleaseTimeLine();
}

void Tavrex::RemoveScene(CScene* scene)
{
    if (pTimeLineWnd)
        pTimeLineWnd->pCtrl->RemoveScene(scene);
    else
        CMainHooks::RemoveScene(scene);
}

void Tavrex::UpdateScene(CScene* oldScene, CScene* newScene)
{
    if (pTimeLineWnd)
        pTimeLineWnd->pCtrl->UpdateScene(oldScene, newScene);
    else
        CMainHooks::UpdateScene(oldScene, newScene);
    if (pFadingWnd)
        pFadingWnd->UpdateScene(oldScene, newScene);
}

void Tavrex::UpdateLineBlocks(CTimeLine* line, bool relayout)
{
    if (pTimeLineWnd)
        pTimeLineWnd->pCtrl->UpdateLineBlocks(line, relayout);
}

void Tavrex::SetTimeLineVolume(int volume)
{
    if (pTimeLineWnd)
        pTimeLineWnd->pCtrl->SetVolume(volume);
}

void Tavrex::SaveVideoPos()
{
    if (pTimeLineWnd)
        pTimeLineWnd->pCtrl->SaveVideoPos();
}

void Tavrex::TimeLineTick(int ms)
{
    if (pTimeLineWnd)
        pTimeLineWnd->OnTimer(ms);
}

void Tavrex::RunBesideOutput(std::function<void()> const& work)
{
    // Ticks only, no event loop: nothing else runs meanwhile that could
    // change the show under the caller.
    std::future<void> done;
    try {
        done = std::async(std::launch::async, work);
    } catch (std::system_error const&) {
        // No thread to be had: the work runs here, the output waiting.
        work();
        return;
    }
    const bool wasBusy = loop.busy;
    loop.busy = false;
    while (done.wait_for(std::chrono::milliseconds(CMainLoop::TickMs)) != std::future_status::ready)
        loop.OnTimer();
    loop.busy = wasBusy;
    // What the work threw reaches the caller, as when it runs here.
    done.get();
}

bool Tavrex::RunImportDialog(QList<bool>& keep, bool& newPage)
{
    // The file is read and its fixtures gone: the output goes on for as
    // long as the user reads the list, and stops again for the merge.
    const bool wasBusy = loop.busy;
    loop.busy = false;
    // The read's work on the show, and then the chooser's window, each hold
    // the output for a while: a tick goes out after each, before the
    // chooser's own loop runs the timer again.
    loop.OnTimer();
    LockOnTopWnds();
    CVextorImportDlg dialog;
    dialog.winId();
    loop.OnTimer();
    const bool accepted = dialog.exec() == QDialog::Accepted;
    RestoreOnTopWnds();
    keep = dialog.checkList;
    newPage = dialog.newPageCheck->isChecked();
    // Binding the kept scenes to the patch may take a while. The message's
    // paint, and the windows' the closed dialog uncovers, still find the
    // show as the dialog did: the output goes on through them. User input
    // waits for the merge: a save or a click in there would find the kept
    // scenes not yet bound.
    if (accepted)
        ShowSplashScreen("Loading...", QEventLoop::ExcludeUserInputEvents);
    loop.busy = wasBusy;
    return accepted;
}
