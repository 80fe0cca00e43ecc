#pragma once
#include "FakeFtdi.h"
#include "FakeSecretStore.h"
#include "VirtualClock.h"
#include "app/Tavrex.h"
#include "show/Fixture.h"
#include "show/Group.h"
#include "show/Show.h"
#include <QDialog>
#include "base/widgets/VXFileDialog.h"
#include "base/widgets/VXMessageBox.h"
#include "base/widgets/VextorImportDlg.h"
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <utility>
#include <QtTest>

// A main window a test creates, deleted however the test ends, a failed
// check included, so that none of its timers runs on into later tests. A
// window that deleted itself on close is not deleted again.
class OwnedWindow {
public:
    explicit OwnedWindow(Tavrex* window = nullptr)
        : m_window(window)
    {
    }
    ~OwnedWindow() { delete m_window.data(); }
    OwnedWindow(OwnedWindow const&) = delete;
    OwnedWindow& operator=(OwnedWindow const&) = delete;

    void reset()
    {
        delete m_window.data();
        m_window = nullptr;
    }
    // Deletes the window held before making the next: the main window is
    // one at a time.
    template <typename... Args>
    void Renew(Args&&... args)
    {
        reset();
        m_window = new Tavrex(std::forward<Args>(args)...);
    }
    Tavrex* get() const { return m_window.data(); }
    Tavrex* operator->() const { return m_window.data(); }
    operator Tavrex*() const { return m_window.data(); }

private:
    QPointer<Tavrex> m_window;
};

// The application's event loop, as main() runs it, with its exit code; one
// that never ends is stopped after 20 s with 1.
inline int ExecApplication()
{
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    stuck.start(20000);
    return QApplication::exec();
}

// Every beam of the fixture selected, as a click in the fixture view leaves
// it, and the windows told.
inline void SelectFixture(Tavrex* window, CFixture* fixture)
{
    std::fill(fixture->selectedBeams.begin(), fixture->selectedBeams.end(), true);
    window->show.curGroup->selectedFixtures = {fixture};
    window->show.UpdateFixturesSelection();
    window->UpdateSelection();
}

// File > Import of the file, every scene kept by the chooser's OK.
inline void ImportAccepted(Tavrex& window, QString const& path)
{
    QTimer accept;
    accept.setInterval(0);
    QObject::connect(&accept, &QTimer::timeout, [] {
        if (auto* chooser = qobject_cast<CVextorImportDlg*>(QApplication::activeModalWidget()))
            chooser->accept();
    });
    accept.start();
    window.ImportFile(path);
}

// The file choosers and message boxes answer from the test and record what
// they got, while this lives.
struct DialogRecorder {
    QStringList choosers;             // "open|save caption dir filter"
    QStringList answers;              // the next chooser answers, then ""
    QStringList boxes;                // "title: text"
    int button = QMessageBox::Cancel; // the answer of the save question
    int question = QMessageBox::No;   // the answer of a Yes or No question

    DialogRecorder()
    {
        SetVXFileDialog([this](bool save, QWidget*, QString const& caption, QString const& dir, QString const& filter) {
            choosers << QString("%1 %2 %3 %4").arg(save ? "save" : "open", caption, dir, filter);
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
        SetVXMessageBox([this](QMessageBox::Icon, QWidget*, QString const& title, QString const& text,
                            QMessageBox::StandardButtons buttons) {
            boxes << title + ": " + text;
            return buttons & QMessageBox::Save ? button
                   : buttons & QMessageBox::Yes ? question
                                                : int(QMessageBox::Ok);
        });
    }
    ~DialogRecorder()
    {
        SetVXFileDialog({});
        SetVXMessageBox({});
    }
};

// An address of the loopback network that is this process's alone, host 1
// to 3: the test programs run side by side, and a fixed port bound there by
// one would refuse or take the datagrams of another. Outside 127.0.0.x, where
// the tests place their simulated interfaces.
inline QString ProcessLoopback(int host)
{
    const quint32 n = 256 + quint32(QCoreApplication::applicationPid() % 4194000) * 4 + quint32(host);
    return QStringLiteral("127.%1.%2.%3").arg(n >> 16 & 255).arg(n >> 8 & 255).arg(n & 255);
}

// The real main window on a temporary folder, a credential store of its own
// and the virtual clock (a message held on the splash screen takes no time).
struct WindowFixture {
    QTemporaryDir dir;
    CFakeSecretStore secrets;
    CVirtualClock clock;
    // The USB bus: empty unless a test plugs interfaces in.
    CFakeFtdi ftdi;
    QString oldFolder = QDir::currentPath();

    WindowFixture()
    {
        Tavrex::startFolder = dir.path();
        Tavrex::startSecretStore = &secrets;
        Tavrex::startFtdi = &ftdi;
        // Should an address be taken all the same, the interface chooser
        // answers Cancel instead of waiting for a click.
        Tavrex::execNiDialog = [](QDialog&) { return int(QDialog::Rejected); };
        WriteSettings(false, QString());
    }
    ~WindowFixture()
    {
        Tavrex::startFolder.clear();
        Tavrex::startSecretStore = nullptr;
        Tavrex::startFtdi = nullptr;
        Tavrex::execNiDialog = nullptr;
        QDir::setCurrent(oldFolder);
    }
    QString Path(QString const& name) const { return dir.filePath(name); }
    // Settings as a previous run left them. The interfaces' network is the
    // loopback one, so that the WiFi search never leaves the machine, at an
    // address of this process (the window binds it at a fixed port).
    void WriteSettings(bool startLastShow, QString const& lastShow, QString const& artNetAddress = QString())
    {
        CIniFile ini;
        ini.filePath = Path("Tavrex.ini");
        ini.secretStore = &secrets;
        ini.startLastShow = startLastShow;
        ini.lastShow = lastShow;
        ini.selectNIDevices = true;
        ini.niDevicesAddress = ProcessLoopback(3);
        ini.selectNIArtNet = !artNetAddress.isEmpty();
        ini.niArtNetAddress = artNetAddress;
        ini.Write();
    }
    // The settings as the last run left them, then edited.
    void EditSettings(std::function<void(CIniFile&)> const& edit)
    {
        CIniFile ini;
        ini.filePath = Path("Tavrex.ini");
        ini.secretStore = &secrets;
        ini.Read();
        edit(ini);
        ini.Write();
    }
    // A readable show file, saved by a window of its own.
    void SaveShow(QString const& name)
    {
        OwnedWindow window(new Tavrex);
        QVERIFY(window->show.Save(Path(name)));
        window.reset();
        WriteSettings(false, QString());
    }
    QString SettingsText() const
    {
        QFile file(dir.filePath("Tavrex.ini"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

