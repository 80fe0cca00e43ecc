// New, Open, Import, Save and Save As of the main window, around the show's
// own file code.
#include "Tavrex.h"
#include "VXSplashScreen.h"
#include "base/RecoveryCopy.h"
#include "base/VXSleep.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXFileDialog.h"
#include "base/widgets/VXMessageBox.h"
#include "files/TavrexFile.h"
#include "files/VXFile.h"
#include "show/FixtureProfile.h"
#include "ui/fixtures/FixturesWnd.h"
#include "ui/patch/AddFixturesDlg.h"
#include "ui/scene/EditSceneWnd.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

namespace {
const int kWifiSettleMs = 500;

// The import's chooser takes the user's input from the file's dialog on: the
// show is half-imported until the merge. Some platforms deliver the input
// queued meanwhile as the chooser's window is made, before it blocks the
// others as any modal window does; this blocks them from the start. Input
// at a modal window of the import's (the chooser, a message) goes through.
class ImportInputBlock : public QObject {
public:
    ImportInputBlock() { qApp->installEventFilter(this); }
    ~ImportInputBlock() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return QApplication::activeModalWidget() == nullptr;
        default:
            return false;
        }
    }
};
}

int Tavrex::diskSilentMs = 2000;

bool Tavrex::BeginBusy(QString const& message)
{
    loop.busy = true;
    const bool hadSplash = pSplash != nullptr;
    // User input given as the file's dialog closes waits for the show the
    // file makes: a click or a save run here would meet it half-read.
    ShowSplashScreen(message, QEventLoop::ExcludeUserInputEvents);
    return hadSplash;
}

void Tavrex::EndBusy(bool hadSplash)
{
    if (!hadSplash)
        RestoreSplashScreen();
    loop.busy = false;
}

void Tavrex::SyncCurrentFile()
{
    strCurFile = show.fileName;
    UpdateTitle();
}

void Tavrex::SetCurrentFile(QString const& name)
{
    show.SetFileName(name);
    SyncCurrentFile();
}

int Tavrex::AskSave()
{
    return VXWarningButtons(this, tr("Marlo DMX 1024"),
        QString("%1 %2").arg(CVXTranslate::GetVXWord(79), CVXTranslate::GetVXWord(80)),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
}

bool Tavrex::MaybeSave()
{
    // Whether the show is saved is known once its writes are over. New, Open
    // and a hand-over wait for them here, where the user asked, rather than
    // run later from whatever event loop is open then (a dialog's, holding
    // pointers into the show).
    if (!WaitForShowWrites())
        return false;
    if (!showModified)
        return true;
    const int button = AskSave();
    // What follows closes or replaces the show: the file must be written.
    if (button == QMessageBox::Save)
        return Save() && WaitForShowWrites() && !showModified;
    return button == QMessageBox::Discard;
}

bool Tavrex::MustWait() const
{
    return showWriter.InFlight() || buildingSave || (!waitingSaves.isEmpty() && !runningWaiting);
}

void Tavrex::RunWaitingCommands()
{
    // A save's dialog runs an event loop of its own: the ones after it wait
    // for it here, not from a report inside that loop.
    if (runningWaiting)
        return;
    runningWaiting = true;
    while (!waitingSaves.isEmpty() && !showWriter.InFlight() && !buildingSave)
        waitingSaves.takeFirst()();
    runningWaiting = false;
}

bool Tavrex::WaitForShowWrites()
{
    if (buildingSave)
        return false;
    ++waitingForWrite;
    QElapsedTimer since;
    since.start();
    while (MustWait() && !quitBySignal) {
        showWriter.SetWaited(true);
        if (!showWriter.InFlight())
            RunWaitingCommands();
        else
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
        if (diskStatus.isEmpty() && showWriter.InFlight() && since.elapsed() >= diskSilentMs) {
            diskStatus = tr("The disk does not answer: the project's save waits for it.");
            ShowMediaStatus(mediaStatus);
        }
    }
    --waitingForWrite;
    if (!diskStatus.isEmpty()) {
        diskStatus.clear();
        ShowMediaStatus(mediaStatus);
    }
    return !quitBySignal;
}

void Tavrex::WriteRecoveryCopies()
{
    // A write in flight that fails leaves the show modified; one that does
    // not end (a stalled disk) is left to the system, and the copy is made
    // from the show in memory.
    FinishShowWrite(kQuitWriteWaitMs);
    // The scene editor's work as OK would take it: it is edited in place,
    // and its fields are the scene's only at OK.
    if (CEditSceneWnd* editor = ShownSceneEditor())
        if (editor->StepsChanged() || editor->FieldsChanged())
            editor->Apply();
    QStringList written;
    QStringList notKept;
    auto note = [&](QString const& path, QString const& work, QString const& error) {
        if (!path.isEmpty())
            written << path;
        else if (!error.isEmpty())
            // One line of the settings file each.
            notKept << QString(work + QStringLiteral(": ") + error).replace(QLatin1Char('\n'), QLatin1Char(' '));
    };
    if (ShowUnsaved()) {
        // Beside the show, never over it; an untitled one has no folder yet.
        const QFileInfo file(strCurFile);
        const QString base = file.completeBaseName();
        CTavrexFile document;
        document.Init();
        show.WriteShow(document);
        QByteArray bytes;
        QString error;
        QString path;
        // A show past the file limits is refused by every folder alike.
        if (document.FileBytes(base + QStringLiteral(".kv3"), bytes, error))
            path = WriteRecoveryCopy(RecoveryFolders(show.untitled ? QString() : file.absolutePath()), base,
                                     QStringLiteral("kv3"), bytes, error);
        note(path, file.fileName(), error);
    }
    if (pFixturesWnd && pFixturesWnd->addFixturesDlg) {
        QString error;
        const QString path = pFixturesWnd->addFixturesDlg->WriteRecoveryCopy(error);
        note(path, QFileInfo(pEditProfile ? pEditProfile->path : QString()).fileName(), error);
    }
    iniFile.recovered = written;
    iniFile.notKept = notKept;
}

void Tavrex::New()
{
    if (loop.editMode)
        return;
    if (!MaybeSave())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The cursor shows; a key typed meanwhile waits for the new show.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // New takes the next untitled number itself.
    show.New();
    QApplication::restoreOverrideCursor();
    SyncCurrentFile();
}

void Tavrex::Open()
{
    if (loop.editMode)
        return;
    const QString file = VXGetOpenFileName(this, tr("Open project"), tr("Projects"), tr("Projects (*.kv1 *.kv2 *.kv3)"));
    if (file.isEmpty())
        return;
    if (Tavrex* window = FindMainWindow(file)) {
        window->QWidget::show();
        window->raise();
        window->activateWindow();
        return;
    }
    if (MaybeSave())
        LoadFile(file);
}

Tavrex* Tavrex::FindMainWindow(QString const& file)
{
    const QString path = QFileInfo(file).canonicalFilePath();
    if (path.isEmpty())
        return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<Tavrex*>(widget);
        if (window && window->strCurFile == path)
            return window;
    }
    return nullptr;
}

void Tavrex::LoadFile(QString const& file)
{
    // The file may be the one being written.
    if (!WaitForShowWrites())
        return;
    const bool hadSplash = BeginBusy(QString("Opening project '%1'...").arg(QFileInfo(file).fileName()));
    // A show that was read is named after its file (under the current suffix
    // when it came from another); one that was not stays the untitled empty
    // show, so a plain Save cannot write it over the file.
    // An open a quit stopped is still the one asked for at the next start.
    stoppedOpen = !show.Open(file) && CVXFile::quitting ? QFileInfo(file).absoluteFilePath() : QString();
    if (!hadSplash)
        RestoreSplashScreen();
    SyncCurrentFile();
    if (!deviceManager.wifiDevices.isEmpty())
        VXSleep(kWifiSettleMs);
    // The ports follow the loaded show. A write may drop any record (no
    // reply, a "RESET" meanwhile): each is looked up before its turn.
    const QList<quint64> keys = deviceManager.DeviceKeys();
    for (quint64 key : keys)
        if (CVXDevice* device = deviceManager.FindDevice(key))
            InitDeviceConfig(device);
    loop.busy = false;
}

void Tavrex::Import()
{
    if (loop.editMode)
        return;
    const QString file = VXGetOpenFileName(this, tr("Open project"), tr("Projects"), tr("Projects (*.kv1 *.kv2)"));
    if (!file.isEmpty())
        ImportFile(file);
}

void Tavrex::ImportFile(QString const& file)
{
    // The import's own dialog runs an event loop, in which no save may read
    // the half-imported show.
    if (!WaitForShowWrites())
        return;
    importing = true;
    const bool hadSplash = BeginBusy(QString("Importing project '%1'...").arg(QFileInfo(file).fileName()));
    {
        ImportInputBlock block;
        show.Import(file);
    }
    importing = false;
    EndBusy(hadSplash);
    // The merge held the output, and the windows' repaint of what it changed
    // takes as long again: a frame goes out between the two.
    loop.OnTimer();
}

bool Tavrex::Save()
{
    // An untitled show whose first save is being written has its name then.
    if (MustWait()) {
        waitingSaves.append([this] {
            // Nobody may be there to name the file on a quit by signal; the
            // recovery copy keeps the work.
            if (!(quitBySignal && show.untitled))
                Save();
        });
        return true;
    }
    return show.untitled ? SaveAs() : SaveFile(strCurFile);
}

bool Tavrex::SaveAs()
{
    const QString proposed = strCurFile.isEmpty() ? QString("Projects/Project.kv3")
                                                  : QString("Projects/%1.kv3").arg(QFileInfo(strCurFile).completeBaseName());
    // Open lists only this suffix, and the suffix picks the file's storage.
    const QString file = VXGetSaveFileName(this, tr("Save project"), proposed, tr("Projects (*.kv3)"), "kv3");
    return !file.isEmpty() && SaveFile(file);
}

bool Tavrex::SaveFile(QString file)
{
    // One write at a time, in the order of the saves: a save asked for while
    // another is built or written starts once that one is over, and the GUI
    // thread goes on meanwhile.
    if (MustWait()) {
        waitingSaves.append([this, file] { SaveFile(file); });
        return true;
    }
    buildingSave = true;
    const bool hadSplash = pSplash != nullptr;
    writeHadSplash = hadSplash;
    modifiedBeforeWrite = showModified;
    // The show as written; a change from here on marks it again.
    showModified = false;
    // No busy flag: a tick that falls due while the message is painted runs
    // (late, not skipped). The splash screen stays until the file is
    // written; a document past the file limits is refused by the writer,
    // which keeps the old file. The tree of a large show takes longer than
    // a tick: it is built in slices, and between them the tick and the
    // output run. User input waits in the window system's queue from the
    // message on, so nothing the user does changes the show halfway through.
    const auto events = QEventLoop::ExcludeUserInputEvents;
    ShowSplashScreen(QString("Saving project '%1'...").arg(QFileInfo(file).fileName()), events);
    CVXDocument document
        = show.ShowDocument([events] { QCoreApplication::processEvents(events); }, CShow::saveSliceMs);
    buildingSave = false;
    showWriter.Start(file, std::move(document));
    // A quit asked for meanwhile waits for this write (closeEvent).
    if (quitAfterSave) {
        quitAfterSave = false;
        QTimer::singleShot(0, this, &Tavrex::QuitNow);
    }
    return true;
}

bool Tavrex::FinishShowWrite(int stallMs)
{
    bool stalled = false;
    auto finish = [this, stallMs, &stalled] {
        if (stallMs >= 0 && showWriter.InFlight()) {
            showWriter.SetWaited(true);
            if (!showWriter.WaitEnded(stallMs)) {
                showWriter.Abandon();
                stalled = true;
                // Unsaved: the file stays as the stalled write leaves it.
                showModified = true;
                return false;
            }
        }
        return showWriter.Finish();
    };
    bool ok = finish();
    // The saves that waited for that write run now, each waited for in turn;
    // not from inside a save's build, where each would queue itself again.
    runningWaiting = true;
    while (!waitingSaves.isEmpty() && !buildingSave && !stalled) {
        waitingSaves.takeFirst()();
        ok = finish() && ok;
    }
    runningWaiting = false;
    return ok;
}

void Tavrex::OnShowWritten(QString const& file, bool ok, QString const& reason)
{
    if (!writeHadSplash)
        RestoreSplashScreen();
    // What waited for this write runs from the event loop: this report may
    // come from inside a quit, which runs nothing more.
    QMetaObject::invokeMethod(this, &Tavrex::RunWaitingCommands, Qt::QueuedConnection);
    if (!ok) {
        // The old file, the name and the modified flag stay.
        showModified = showModified || modifiedBeforeWrite;
        // Nobody may be there to answer on a quit by signal, nor once the
        // window is closed; the recovery copy keeps the work.
        if (!quitBySignal && isVisible())
            SaveFailed(file, reason);
        return;
    }
    const bool changed = showModified;
    show.SetFileName(file);
    showModified = changed;
    SyncCurrentFile();
}

void Tavrex::SaveFailed(QString const& file, QString const& reason)
{
    Warning(CVXTranslate::GetVXWord(69),
        QString("The project could not be saved to '%1':\n%2").arg(QDir::toNativeSeparators(file), reason));
}
