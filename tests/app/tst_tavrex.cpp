#include "WindowHelpers.h"
#include "../show/PatchHelpers.h"
#include "TestRegistry.h"
#include "VirtualClock.h"
#include "app/QuitSignals.h"
#include "app/Tavrex.h"
#include "app/VXSplashScreen.h"
#include "base/widgets/VXFileDialog.h"
#include "files/DocumentWriter.h"
#include "files/VXFile.h"
#include "show/FixtureProfile.h"
#include "show/Page.h"
#include "ui/fixtures/FixturesWnd.h"
#include "ui/live/PageWnd.h"
#include "ui/live/PagesWnd.h"
#include "ui/patch/AddFixturesDlg.h"
#include "ui/scene/EditSceneWnd.h"
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSemaphore>
#include <QThread>
#include <QStyleOptionSlider>
#include <QSplashScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <cstdio>
#include <sys/mount.h>

namespace {
// A file system of its own, mounted over a new folder for the test's length:
// read-only or full as a real disk is, even to root. Only where mounting is
// permitted (root in CI); a test without it skips.
struct OwnDisk {
    QByteArray path;
    bool mounted = false;
    // Without mount, a plain folder of the disk the test runs on.
    explicit OwnDisk(QString const& folder, bool mount = true) : path(QFile::encodeName(folder))
    {
        QDir().mkpath(folder);
        mounted = mount && ::mount("tavrex-test", path.constData(), "tmpfs", 0, "size=256k") == 0;
    }
    ~OwnDisk()
    {
        if (mounted)
            ::umount2(path.constData(), MNT_DETACH);
    }
    OwnDisk(OwnDisk const&) = delete;
    OwnDisk& operator=(OwnDisk const&) = delete;
    bool MakeReadOnly() { return ::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_RDONLY, "size=256k") == 0; }
    // To the last block.
    bool Fill()
    {
        QFile filler(QFile::decodeName(path) + "/filler");
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        return true;
    }
};

// The user's home folder moved for a scope.
struct MovedHome {
    QByteArray old = qgetenv("HOME");
    explicit MovedHome(QString const& folder) { qputenv("HOME", QFile::encodeName(folder)); }
    ~MovedHome() { qputenv("HOME", old); }
};

bool SplashShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QSplashScreen*>(w) && w->isVisible())
            return true;
    return false;
}

// What a child process of the tests starts the program with: the test's
// folder (TAVREX_CHILD_FOLDER), no real credential store or USB bus.
struct ChildStart {
    CFakeSecretStore secrets;
    CFakeFtdi ftdi;
    // The interfaces' search at the start does not wait its seconds.
    CVirtualClock clock;
    ChildStart()
    {
        Tavrex::startFolder = qEnvironmentVariable("TAVREX_CHILD_FOLDER");
        Tavrex::startSecretStore = &secrets;
        Tavrex::startFtdi = &ftdi;
        Tavrex::execNiDialog = [](QDialog&) { return int(QDialog::Rejected); };
    }
    // A line on the output, where the test waits for it.
    static void Say(QByteArray const& word)
    {
        std::printf("%s\n", word.constData());
        std::fflush(stdout);
    }
};

// The other process of sigtermInARealProcess: the program as main() runs it,
// on the show of the test's folder, with one scene added and not saved. It
// says on its output when it stands where the test's signal should come, at
// TAVREX_CHILD_MOMENT of a save. A held write goes on once the quit waits for it.
int SigtermChild()
{
    const QString folder = qEnvironmentVariable("TAVREX_CHILD_FOLDER");
    const QString moment = qEnvironmentVariable("TAVREX_CHILD_MOMENT");
    ChildStart start;
    auto say = ChildStart::Say;
    QSemaphore waited;
    auto hold = [&](QString const&) {
        say("held");
        waited.acquire();
    };
    CDocumentWriter::beforeWait = [&] { waited.release(); };
    // A disk that never answers: the write is not let go.
    if (moment == "stalled")
        CDocumentWriter::beforeWrite = [say](QString const&) {
            say("held");
            // Outlives the process's end, where the thread still waits.
            static QSemaphore* never = new QSemaphore;
            never->acquire();
        };
    if (moment == "writing")
        CDocumentWriter::beforeWrite = hold;
    else if (moment == "renaming")
        CVXFile::beforeReplace = hold;
    QTimer started;
    QTimer saved;
    QObject::connect(&started, &QTimer::timeout, [&] {
        Tavrex* window = Tavrex::Instance();
        if (!window || !window->isVisible())
            return;
        started.stop();
        window->show.firstPage->AddScene("Unsaved", false);
        window->showModified = true;
        if (moment == "no save") {
            say("ready");
            return;
        }
        if (moment == "editor") {
            // Renamed in the scene editor, not yet confirmed.
            window->UpdateShow();
            window->pPagesWnd->OnEditScene(window->show.firstPage->scenes.indexOf(window->show.firstPage->GetScene("Unsaved")));
            auto* editor = qobject_cast<CEditSceneWnd*>(window->pPagesWnd->editors[CLiveEditor::SceneEditor]);
            if (editor)
                editor->pName->setText("After");
            say(editor ? "ready" : "no editor");
            return;
        }
        if (moment == "building") {
            // The signal comes while the GUI thread is busy, as it is for a
            // large show's save: the save's own events take it.
            say("ready");
            while (!CVXFile::quitting)
                QThread::msleep(1);
        }
        window->pSaveAct->trigger();
        if (moment == "saved")
            saved.start(1);
    });
    // Written and reported; then changed again.
    QObject::connect(&saved, &QTimer::timeout, [&] {
        Tavrex* window = Tavrex::Instance();
        if (window->MustWait())
            return;
        saved.stop();
        window->show.firstPage->AddScene("After", false);
        window->showModified = true;
        say("ready");
    });
    started.start(1);
    const int code = Tavrex::RunProgram(folder + "/show.kv3");
    CDocumentWriter::beforeWait = nullptr;
    CDocumentWriter::beforeWrite = nullptr;
    CVXFile::beforeReplace = nullptr;
    return code;
}
}

// The other process of sigtermDuringOpenInARealProcess: the program as
// main() runs it, opening TAVREX_CHILD_SHOW at the start or by File > Open
// (TAVREX_CHILD_WHEN). It says "opening" as the open is asked for and
// "reading" as the tree's build starts, where (TAVREX_CHILD_HOLD set) it
// waits for the test's signal; at its end how far that build read.
int OpenSigtermChild()
{
    const QString path = qEnvironmentVariable("TAVREX_CHILD_SHOW");
    const bool atStart = qEnvironmentVariable("TAVREX_CHILD_WHEN") == "start";
    const bool hold = qEnvironmentVariableIsSet("TAVREX_CHILD_HOLD");
    ChildStart start;
    auto say = ChildStart::Say;
    qint64 done = 0;
    qint64 whole = 0;
    CVXFile::piecesRead = [&](qint64 now, qint64 all) {
        if (done == 0) {
            say("reading");
            for (int ms = 0; hold && !CVXFile::quitting && ms < 120000; ms++)
                QThread::msleep(1);
        }
        done = now;
        whole = all;
    };
    SetVXFileDialog([path](bool, QWidget*, QString const&, QString const&, QString const&) { return path; });
    QTimer started;
    QObject::connect(&started, &QTimer::timeout, [&] {
        Tavrex* window = Tavrex::Instance();
        if (!window || !window->isVisible())
            return;
        started.stop();
        say("opening");
        window->pOpenAct->trigger();
    });
    if (atStart)
        say("opening");
    else
        started.start(1);
    const int code = Tavrex::RunProgram(atStart ? path : QString());
    CVXFile::piecesRead = nullptr;
    SetVXFileDialog(nullptr);
    say(QString("read %1 of %2").arg(done).arg(whole).toUtf8());
    return code;
}

// A show whose document holds many small elements that no reader takes:
// its tree takes long to build.
void WriteLongShow(WindowFixture& f, QString const& name, int elements)
{
    f.SaveShow(name);
    QFile file(f.Path(name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray xml;
    QVERIFY(CVXFile::UncompressBytes(file.readAll(), CVXFile::MaxDocumentBytes, xml));
    file.close();
    QByteArray filler = "<VXFiller>";
    filler.reserve(elements * 16);
    for (int i = 0; i < elements; i++)
        filler += "<F A=\"" + QByteArray::number(i) + "\"/>";
    filler += "</VXFiller>";
    xml.insert(xml.lastIndexOf("</VXFile>"), filler);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(file.write(CVXFile::CompressBytes(xml, 1)) > 0);
}

class TestTavrex : public QObject {
    Q_OBJECT
private slots:
    void splashScreen()
    {
        QPixmap picture(200, 100);
        picture.fill(Qt::white);
        // Left right of right: the whole picture less a 5-pixel border.
        CVXSplashScreen splash(picture, Qt::AlignLeft, Qt::black, QRect(QPoint(50, 10), QPoint(20, 40)), QRect());
        QCOMPARE(splash.MessageRect(), QRect(QPoint(5, 5), QPoint(194, 94)));
        QCOMPARE(splash.Title(), QString("Marlo DMX 1024\nVersion 1.2.2"));
        QCOMPARE(GetSoftwareVersion(), QString("Version 1.2.2"));
        splash.ShowMessage("One");
        splash.ShowMessage("Two");
        QCOMPARE(splash.Message(), QString("Two"));
        CVXSplashScreen valid(picture, Qt::AlignLeft, Qt::black, QRect(QPoint(15, 15), QPoint(114, 64)), QRect());
        QCOMPARE(valid.MessageRect(), QRect(15, 15, 100, 50));
    }

    // A reason on the splash screen of the program stands there whole, in
    // its box, or, longer, on the picture above the title, in a font still
    // read at a glance, painted whole; at 96 and 144 dots an inch, in English
    // and in German.
    void splashShowsWholeReason_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::newRow("attributes") << "One of its elements has more than 64 attributes, more than can be opened.";
        QTest::newRow("budget") << "The show would take more than 512 MB, more than can be opened.";
        QTest::newRow("parse error") << "Parse error at line 1, column 7:\nOpening and ending tag mismatch: VXPages and "
                                        "VXFile, in the document of /home/operator/Projects/Winter gala 2026/Main "
                                        "stage with the extra trusses.kv3.";
        QTest::newRow("German") << "Es würde 2147483648 Bytes belegen, mehr als die 67108864, die geöffnet werden können.";
        QTest::newRow("one long word") << QString("x").repeated(300);
    }
    void splashShowsWholeReason()
    {
        QFETCH(QString, reason);
        const QPixmap picture(":/Tavrex/Images/OEM/SplashVornhagel.png");
        QVERIFY(!picture.isNull());
        const QRect title(QPoint(190, 320), QPoint(309, 359));
        CVXSplashScreen splash(picture, Qt::AlignLeft, Qt::black, QRect(QPoint(15, 15), QPoint(314, 114)), title);
        for (int dpi : {96, 144}) {
            // The splash as painted, with and without the reason: the pixels
            // that differ are the reason's.
            auto render = [&](QString const& message) {
                QImage image(picture.size(), QImage::Format_ARGB32);
                image.fill(Qt::transparent);
                image.setDotsPerMeterX(qRound(dpi / 0.0254));
                image.setDotsPerMeterY(qRound(dpi / 0.0254));
                splash.ShowMessage(message);
                splash.render(&image);
                return image;
            };
            const QImage blank = render(QString());
            const QImage image = render(reason);
            QRect ink;
            for (int y = 0; y < image.height(); y++)
                for (int x = 0; x < image.width(); x++)
                    if (image.pixel(x, y) != blank.pixel(x, y))
                        ink |= QRect(x, y, 1, 1);
            QImage measure(picture.size(), QImage::Format_ARGB32);
            measure.setDotsPerMeterX(image.dotsPerMeterX());
            measure.setDotsPerMeterY(image.dotsPerMeterY());
            QPainter painter(&measure);
            const CVXSplashScreen::Placed placed = splash.PlaceMessage(painter);
            const QString where = QString("%1 dpi: %2 in %3").arg(dpi).arg(QString("%1,%2 %3x%4")
                .arg(placed.bounds.x()).arg(placed.bounds.y()).arg(placed.bounds.width()).arg(placed.bounds.height()))
                .arg(QString("%1x%2").arg(placed.box.width()).arg(placed.box.height()));
            QVERIFY2(QRectF(placed.box).adjusted(-0.5, -0.5, 0.5, 0.5).contains(placed.bounds), qPrintable(where));
            QVERIFY2(placed.bounds.bottom() < title.top() && placed.bounds.right() < picture.width(), qPrintable(where));
            QVERIFY2(placed.font.pixelSize() >= 9, qPrintable(where));
            const QString inked = QString("%1, painted at %2,%3 %4x%5").arg(where).arg(ink.x()).arg(ink.y())
                .arg(ink.width()).arg(ink.height());
            QVERIFY2(!ink.isEmpty() && placed.box.adjusted(-1, -1, 1, 1).contains(ink), qPrintable(inked));
            QVERIFY2(ink.bottom() < title.top() && ink.right() < picture.width() - 1, qPrintable(inked));
            // Whole: every line of it painted, the widest to its end.
            const int line = QFontMetrics(placed.font, &measure).lineSpacing();
            const int lines = qRound(placed.bounds.height() / line);
            QVERIFY2(ink.height() > (lines - 1) * line && ink.width() >= placed.bounds.width() - placed.font.pixelSize(),
                     qPrintable(inked));
        }
    }

    // No argument, no last show: untitled; the splash screen of the start is
    // gone once the window exists; the settings are written when it goes.
    void untitledStart()
    {
        WindowFixture f;
        f.WriteSettings(false, QString());
        OwnedWindow window(new Tavrex);
        QCOMPARE(window->windowTitle(), QString("Marlo DMX 1024 - project1.kv3"));
        QVERIFY(window->show.untitled);
        QVERIFY(!window->pSplash);
        QVERIFY(!SplashShown());
        QCOMPARE(Tavrex::Instance(), window.get());
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        QFile::remove(f.Path("Tavrex.ini"));
        window.reset();
        QVERIFY(!Tavrex::Instance());
        // Untitled: no last show to fail on at the next start.
        QVERIFY(f.SettingsText().contains("LastShow=0|\n"));
    }

    // The argument wins over the last show; the last show opens without one.
    void argumentOverLastShow()
    {
        WindowFixture f;
        f.SaveShow("given.kv3");
        f.SaveShow("last.kv3");
        f.WriteSettings(true, f.Path("last.kv3"));
        OwnedWindow window(new Tavrex(f.Path("given.kv3")));
        QCOMPARE(window->windowTitle(), QString("Marlo DMX 1024 - given.kv3"));
        window.reset();
        f.WriteSettings(true, f.Path("last.kv3"));
        window.Renew();
        QCOMPARE(window->windowTitle(), QString("Marlo DMX 1024 - last.kv3"));
        window.reset();
        QVERIFY(f.SettingsText().contains("LastShow=1|" + QFileInfo(f.Path("last.kv3")).canonicalFilePath() + "\n"));
    }

    // A show that cannot be read: its reason stays on the splash screen for
    // 4 s, then the start goes on with the untitled show.
    void unreadableShowAtStart()
    {
        WindowFixture f;
        f.WriteSettings(false, QString());
        QFile bad(f.Path("bad.kv3"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a show");
        bad.close();
        const qint64 before = f.clock.now;
        OwnedWindow window(new Tavrex(f.Path("bad.kv3")));
        QVERIFY(f.clock.now - before >= 4000);
        QVERIFY(window->show.untitled);
        QVERIFY(!SplashShown());
        // Later on, a held message takes the splash screen it made away again.
        window->ShowSplashMessage("Saved.", 1000);
        QVERIFY(!window->pSplash);
    }

    // SIGTERM closes the window as its close button does, without a
    // question: the settings are written.
    void sigtermClosesAndWritesSettings()
    {
        WindowFixture f;
        f.WriteSettings(false, QString());
        OwnedWindow window(new Tavrex);
        QFile::remove(f.Path("Tavrex.ini"));
        window->QWidget::show();
        CQuitSignals quitSignals;
        QVERIFY(quitSignals.IsInstalled());
        connect(&quitSignals, SIGNAL(quitRequested(int)), window.get(), SLOT(QuitNow()));
        window->loop.dmxOn = true;
        ::raise(SIGTERM);
        QTRY_VERIFY(!window.get());
        QVERIFY(f.SettingsText().contains("LastShow="));
    }

    // SIGTERM during a long open: the read stops where it is, and the
    // window closes as soon as the open returns.
    void sigtermDuringOpenStopsIt()
    {
        WindowFixture f;
        f.WriteSettings(false, QString());
        f.SaveShow("show.kv3");
        OwnedWindow window(new Tavrex);
        QFile::remove(f.Path("Tavrex.ini"));
        window->QWidget::show();
        CQuitSignals quitSignals;
        connect(&quitSignals, SIGNAL(quitRequested(int)), window.get(), SLOT(QuitNow()));
        // Delivered at once, the handler runs before the open; the loop gets
        // the quit only after it.
        ::raise(SIGTERM);
        QVERIFY(!window->show.Open(f.Path("show.kv3")));
        QTRY_VERIFY(!window.get());
        QVERIFY(f.SettingsText().contains("LastShow="));
        QVERIFY(!CVXFile::quitting);
    }

    // SIGTERM over unsaved work: the modified show goes to a free name beside
    // its file (untitled: in Projects/), the file and an older copy left as
    // they are; the patch dialog's changed library profile to Projects/; the
    // next start says where, once.
    void sigtermKeepsUnsavedWork_data()
    {
        QTest::addColumn<bool>("titled");
        QTest::newRow("titled show") << true;
        QTest::newRow("untitled show") << false;
    }
    void sigtermKeepsUnsavedWork()
    {
        QFETCH(bool, titled);
        WindowFixture f;
        QDir(f.dir.path()).mkpath("Projects");
        QDir(f.dir.path()).mkpath("Profiles/Maker");
        auto read = [](QString const& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
        };
        if (titled)
            f.SaveShow("show.kv3");
        const QByteArray saved = read(f.Path("show.kv3"));
        OwnedWindow window(titled ? new Tavrex(f.Path("show.kv3")) : new Tavrex);
        const QString folder = titled ? f.dir.path() : f.Path("Projects");
        const QString base = QFileInfo(window->strCurFile).completeBaseName();
        QFile older(folder + "/" + base + "-recovered.kv3");
        QVERIFY(older.open(QIODevice::WriteOnly) && older.write("older") == 5);
        older.close();
        window->show.firstPage->AddScene("Unsaved", false);
        window->showModified = true;
        window->QWidget::show();
        window->pFixturesWnd->AddFixtures();
        CFixtureProfile* profile = MakeProfile({int(vxChannelDimmer), int(vxChannelRed)});
        profile->path = "Maker/Spot.kvp";
        window->pFixturesWnd->addFixturesDlg->UpdateProfile(profile);
        profile->GetCurMode()->channels[1]->name = "Changed";
        CQuitSignals quitSignals;
        connect(&quitSignals, SIGNAL(quitRequested(int)), window.get(), SLOT(QuitNow()));
        ::raise(SIGTERM);
        QTRY_VERIFY(!window.get());

        QCOMPARE(read(f.Path("show.kv3")), saved);
        QCOMPARE(read(older.fileName()), QByteArray("older"));
        const QString show = folder + "/" + base + "-recovered-2.kv3";
        // Not in the library, whose list would offer it for the rig.
        QVERIFY(QDir(f.Path("Profiles/Maker")).entryList(QDir::Files).isEmpty());
        QString spot = f.Path("Projects/Spot-recovered.kvp");
        std::unique_ptr<CFixtureProfile> reread(new CFixtureProfile(spot));
        QCOMPARE(reread->GetCurMode() ? reread->GetCurMode()->channels.size() : 0, 2);
        // With the credential store's note beside it, apart.
        f.secrets.answers = false;
        window.Renew(show);
        QVERIFY(window->show.firstPage->GetScene("Unsaved"));
        auto* notes = window->findChild<QLabel*>("statusNotes");
        QVERIFY(notes);
        // Two notes: the store's, the latest, shown; the copies' in the list.
        QCOMPARE(window->statusNotes.size(), 2);
        QVERIFY2(window->statusNotes[0].contains(QDir::toNativeSeparators(show))
                     && window->statusNotes[0].endsWith(QDir::toNativeSeparators(spot))
                     && window->statusNotes[1].startsWith("No credential store answers"),
                 qPrintable(window->statusNotes.join(" | ")));
        QCOMPARE(notes->text(), window->statusNotes[1]);
        window.reset();
        QVERIFY(!f.SettingsText().contains("Recovered"));
    }

    // SIGTERM where folders refuse the copy: the show's folder, then
    // Projects/, then the home folder, each read-only or full as a disk is;
    // when none takes it, or the show is past the file limits, the next start
    // says whose work could not be kept and why.
    void sigtermWhereFoldersRefuse_data()
    {
        QTest::addColumn<bool>("titled");
        QTest::addColumn<QString>("showDisk"); // "", "read-only" or "full"
        QTest::addColumn<bool>("projectsReadOnly");
        QTest::addColumn<bool>("homeReadOnly");
        QTest::addColumn<bool>("pastLimits");
        QTest::addColumn<QString>("kept"); // folder of the copy, empty for none
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only show folder") << true << "read-only" << false << false << false << "Projects" << "";
        QTest::newRow("full show folder, read-only Projects")
            << true << "full" << true << false << false << "home" << "";
        QTest::newRow("untitled, read-only Projects") << false << "" << true << false << false << "home" << "";
        QTest::newRow("no folder takes it")
            << true << "read-only" << true << true << false << "" << "Read-only file system";
        QTest::newRow("past the file limits") << true << "" << false << false << true << "" << "more than";
    }
    void sigtermWhereFoldersRefuse()
    {
        QFETCH(bool, titled);
        QFETCH(QString, showDisk);
        QFETCH(bool, projectsReadOnly);
        QFETCH(bool, homeReadOnly);
        QFETCH(bool, pastLimits);
        QFETCH(QString, kept);
        QFETCH(QString, reason);
        WindowFixture f;
        // A show past the limits is refused before any folder is tried.
        const bool mount = !pastLimits;
        OwnDisk showFolder(f.Path("shows"), mount);
        OwnDisk projects(f.Path("Projects"), mount);
        OwnDisk home(f.Path("home"), mount);
        if (mount && (!showFolder.mounted || !projects.mounted || !home.mounted))
            QSKIP("mounting a file system is not permitted here");
        MovedHome movedHome(f.Path("home"));
        const QString showPath = f.Path("shows/show.kv3");
        {
            OwnedWindow maker(new Tavrex);
            QVERIFY(maker->show.Save(showPath));
        }
        f.WriteSettings(false, QString());
        QVERIFY(showDisk != "read-only" || showFolder.MakeReadOnly());
        QVERIFY(showDisk != "full" || showFolder.Fill());
        QVERIFY(!projectsReadOnly || projects.MakeReadOnly());
        QVERIFY(!homeReadOnly || home.MakeReadOnly());

        OwnedWindow window(titled ? new Tavrex(showPath) : new Tavrex);
        const QString name = QFileInfo(window->strCurFile).fileName();
        window->show.firstPage->AddScene("Unsaved", false);
        window->showModified = true;
        window->QWidget::show();
        const CVXFile::Limits limits = CVXFile::limits;
        if (pastLimits)
            CVXFile::limits.bytes = 100;
        CQuitSignals quitSignals;
        connect(&quitSignals, SIGNAL(quitRequested(int)), window.get(), SLOT(QuitNow()));
        ::raise(SIGTERM);
        QTRY_VERIFY(!window.get());
        CVXFile::limits = limits;

        QStringList copies;
        for (QString const& folder : {QString("shows"), QString("Projects"), QString("home")})
            for (QString const& file : QDir(f.Path(folder)).entryList({"*-recovered*"}, QDir::Files))
                copies << folder + "/" + file;
        const QString base = QFileInfo(name).completeBaseName();
        QCOMPARE(copies, kept.isEmpty() ? QStringList() : QStringList{kept + "/" + base + "-recovered.kv3"});

        window.Renew(kept.isEmpty() ? QString() : f.Path(copies.value(0)));
        if (!kept.isEmpty())
            QVERIFY(window->show.firstPage->GetScene("Unsaved"));
        auto* notes = window->findChild<QLabel*>("statusNotes");
        QVERIFY(notes);
        const bool said = kept.isEmpty() ? notes->text().contains("could not be kept") && notes->text().contains(name)
                                               && notes->text().contains(reason)
                                         : notes->text().contains(QDir::toNativeSeparators(f.Path(copies.value(0))));
        QVERIFY2(said, qPrintable(notes->text()));
        window.reset();
        QVERIFY(!f.SettingsText().contains("NotKept") && !f.SettingsText().contains("Recovered"));
    }

    // SIGTERM at each moment of a save (Ctrl+S): while the save is made,
    // while its file is written, as the written file replaces the old one.
    // The quit waits for the write: the file is the new show whole, the
    // window closes and no recovery copy is left beside it.
    void sigtermDuringASave_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::newRow("before the write") << "before";
        QTest::newRow("during the write") << "during";
        QTest::newRow("at the rename") << "rename";
    }
    void sigtermDuringASave()
    {
        QFETCH(QString, moment);
        WindowFixture f;
        f.SaveShow("show.kv3");
        OwnedWindow window(new Tavrex(f.Path("show.kv3")));
        window->show.firstPage->AddScene("Unsaved", false);
        window->showModified = true;
        window->QWidget::show();
        CQuitSignals quitSignals;
        connect(&quitSignals, SIGNAL(quitRequested(int)), window.get(), SLOT(QuitNow()));
        // The write held on its thread a while, as a slow disk would: the
        // signal comes meanwhile, and the quit waits for the write.
        QSemaphore reached;
        auto hold = [&](QString const&) {
            reached.release();
            QThread::msleep(300);
        };
        const auto unhook = qScopeGuard([] {
            CDocumentWriter::beforeWrite = nullptr;
            CVXFile::beforeReplace = nullptr;
        });
        if (moment == "during")
            CDocumentWriter::beforeWrite = hold;
        else if (moment == "rename")
            CVXFile::beforeReplace = hold;
        else
            ::raise(SIGTERM); // handled by the save's first events
        window->pSaveAct->trigger();
        if (moment != "before") {
            QVERIFY(reached.tryAcquire(1, 5000));
            ::raise(SIGTERM);
        }
        QTRY_VERIFY(!window.get());

        // Whole: it reads.
        CVXFile read;
        QString error;
        QVERIFY2(read.Read(f.Path("show.kv3"), error), qPrintable(error));
        QVERIFY(read.doc.toString().contains("VXName=\"Unsaved\""));
        QStringList copies = QDir(f.dir.path()).entryList({"*recovered*"}, QDir::Files);
        copies << QDir(f.Path("Projects")).entryList({"*recovered*"}, QDir::Files);
        QCOMPARE(copies, QStringList());
        QVERIFY(f.SettingsText().contains("LastShow="));
        QVERIFY(!f.SettingsText().contains("Recovered"));
    }

    // SIGTERM to the program in a process of its own, at each moment of a
    // save (Ctrl+S): before it, while it is built, while its file is
    // written, as the file replaces the old one, after it. The program ends
    // with 0; the show file reads whole, the old show or the new; unsaved
    // work is in a recovery copy, and only then is there one.
    void sigtermInARealProcess_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<QString>("inFile");
        QTest::addColumn<QString>("inCopy");
        QTest::newRow("before the save") << "no save" << "" << "Unsaved";
        QTest::newRow("while the save is built") << "building" << "Unsaved" << "";
        QTest::newRow("during the write") << "writing" << "Unsaved" << "";
        QTest::newRow("at the rename") << "renaming" << "Unsaved" << "";
        QTest::newRow("after the save, changed again") << "saved" << "Unsaved" << "After";
        QTest::newRow("the write stalled") << "stalled" << "" << "Unsaved";
        QTest::newRow("a rename in the scene editor") << "editor" << "" << "After";
    }
    void sigtermInARealProcess()
    {
        QFETCH(QString, moment);
        QFETCH(QString, inFile);
        QFETCH(QString, inCopy);
        WindowFixture f;
        f.SaveShow("show.kv3");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TAVREX_TEST_CHILD", "SigtermChild");
        env.insert("TAVREX_CHILD_FOLDER", f.dir.path());
        env.insert("TAVREX_CHILD_MOMENT", moment);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForStarted());
        const QByteArray marker = moment == "writing" || moment == "renaming" || moment == "stalled" ? "held" : "ready";
        QByteArray said;
        while (!said.contains(marker) && child.waitForReadyRead(120000))
            said += child.readAllStandardOutput();
        QVERIFY2(said.contains(marker), said.constData());
        QCOMPARE(::kill(pid_t(child.processId()), SIGTERM), 0);
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);

        auto scenes = [](QString const& path) {
            CVXFile read;
            QString error;
            if (!read.Read(path, error))
                return QStringList{"unreadable: " + error};
            QStringList found;
            for (QString const& name : {QString("Unsaved"), QString("After")})
                if (read.doc.toString().contains(QString("VXName=\"%1\"").arg(name)))
                    found << name;
            return found;
        };
        QCOMPARE(scenes(f.Path("show.kv3")), inFile.isEmpty() ? QStringList() : QStringList{inFile});
        QStringList copies = QDir(f.dir.path()).entryList({"*recovered*"}, QDir::Files);
        copies << QDir(f.Path("Projects")).entryList({"*recovered*"}, QDir::Files);
        QCOMPARE(copies, inCopy.isEmpty() ? QStringList() : QStringList{"show-recovered.kv3"});
        if (!inCopy.isEmpty())
            QVERIFY(scenes(f.Path(copies[0])).contains(inCopy));
        QVERIFY(f.SettingsText().contains("LastShow="));
    }

    // SIGTERM to the program in a process of its own while it reads a long
    // show, at the start (the show named on the command line) or by File >
    // Open: the read stops where it is, not at its end; the program ends
    // with 0 and writes the settings, the show it was opening still the
    // last one for the next start.
    void sigtermDuringOpenInARealProcess_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("the start's open") << "start";
        QTest::newRow("File > Open") << "open";
    }
    void sigtermDuringOpenInARealProcess()
    {
        QFETCH(QString, when);
        WindowFixture f;
        WriteLongShow(f, "long.kv3", 200000);
        QFile::remove(f.Path("Tavrex.ini"));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TAVREX_TEST_CHILD", "OpenSigtermChild");
        env.insert("TAVREX_CHILD_FOLDER", f.dir.path());
        env.insert("TAVREX_CHILD_SHOW", f.Path("long.kv3"));
        env.insert("TAVREX_CHILD_WHEN", when);
        env.insert("TAVREX_CHILD_HOLD", "1");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForStarted());
        QByteArray said;
        while (!said.contains("reading") && child.waitForReadyRead(120000))
            said += child.readAllStandardOutput();
        QVERIFY2(said.contains("reading"), said.constData());
        QCOMPARE(::kill(pid_t(child.processId()), SIGTERM), 0);
        QVERIFY(child.waitForFinished(120000));
        said += child.readAllStandardOutput();
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        const QRegularExpressionMatch read = QRegularExpression("read (\\d+) of (\\d+)").match(QString(said));
        QVERIFY2(read.hasMatch(), said.constData());
        QVERIFY2(read.captured(2).toLongLong() > 0 && read.captured(1).toLongLong() < read.captured(2).toLongLong(),
                 said.constData());
        const QRegularExpression last("LastShow=\\d\\|" + QRegularExpression::escape(f.Path("long.kv3")) + "\n");
        QVERIFY2(f.SettingsText().contains(last), qPrintable(f.SettingsText()));
    }

    // A profile is kept only when it changed since it was opened, and never
    // where the library would list it.
    void sigtermKeepsOnlyChangedProfiles_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("unchanged library profile") << "Profiles/Generic" << false << "";
        QTest::newRow("changed library profile") << "Profiles/Generic" << true << "Projects";
        QTest::newRow("unchanged profile elsewhere") << "elsewhere" << false << "";
        QTest::newRow("changed profile elsewhere") << "elsewhere" << true << "elsewhere";
    }
    void sigtermKeepsOnlyChangedProfiles()
    {
        QFETCH(QString, folder);
        QFETCH(bool, changed);
        QFETCH(QString, kept);
        WindowFixture f;
        for (QString const& made : {folder, QString("Projects"), QString("home")})
            QDir(f.dir.path()).mkpath(made);
        MovedHome movedHome(f.Path("home"));
        QString path = f.Path(folder + "/RGB.kvp");
        {
            std::unique_ptr<CFixtureProfile> made(MakeProfile({int(vxChannelRed), int(vxChannelGreen)}));
            QVERIFY(made->SaveAs(path));
        }
        OwnedWindow window(new Tavrex);
        window->QWidget::show();
        window->pFixturesWnd->AddFixtures();
        auto* profile = new CFixtureProfile(path);
        window->pFixturesWnd->addFixturesDlg->UpdateProfile(profile);
        if (changed)
            profile->GetCurMode()->channels[0]->name = "Changed";
        CQuitSignals quitSignals;
        connect(&quitSignals, SIGNAL(quitRequested(int)), window.get(), SLOT(QuitNow()));
        ::raise(SIGTERM);
        QTRY_VERIFY(!window.get());

        QStringList copies;
        for (QString const& where : {folder, QString("Projects"), QString("home")})
            for (QString const& file : QDir(f.Path(where)).entryList({"*-recovered*"}, QDir::Files))
                copies << where + "/" + file;
        QCOMPARE(copies, kept.isEmpty() ? QStringList() : QStringList{kept + "/RGB-recovered.kvp"});
        QCOMPARE(f.SettingsText().contains("Recovered"), changed);
    }

    // SIGTERM over what the main window has open: modal dialogs and menus,
    // nested, over the patch dialog on an edited profile. Each is closed as
    // cancelled, the window goes only once their loops have returned, no
    // question is asked, the program ends with 0 and writes the settings.
    void sigtermOverOpenDialogs_data()
    {
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("dialogs and a menu") << QStringList{"options", "about", "menu"};
        QTest::newRow("a menu") << QStringList{"menu"};
    }
    void sigtermOverOpenDialogs()
    {
        QFETCH(QStringList, opened);
        WindowFixture f;
        DialogRecorder recorder;
        OwnedWindow window(new Tavrex);
        Tavrex* main = window.get();
        main->show.firstPage->AddScene("Scene", false);
        main->UpdateShow();
        main->QWidget::show();
        main->pPagesWnd->SetCurPage(0);
        CPageWnd* view = main->pPagesWnd->ShownPageView();
        QVERIFY(view);
        main->pFixturesWnd->AddFixtures();
        CAddFixturesDlg* patch = main->pFixturesWnd->addFixturesDlg;
        QVERIFY(patch && patch->isVisible());
        patch->UpdateProfile(new CFixtureProfile);
        QFile::remove(f.Path("Tavrex.ini"));
        CQuitSignals quitSignals;
        connect(&quitSignals, SIGNAL(quitRequested(int)), main, SLOT(QuitNow()));

        // Each step runs in the event loop of what the step before opened.
        QList<std::function<void()>> steps;
        QStringList expected;
        for (QString const& name : opened) {
            if (name == "options")
                steps << [main] { main->OnOptions(); };
            else if (name == "about")
                steps << [main] { main->About(); };
            else
                steps << [view] { view->ShowSceneMenu(0, QPoint(10, 10)); };
            expected << (name == "menu" ? "menu" : "dialog 0");
        }
        steps << [] { ::raise(SIGTERM); };
        QStringList closed;
        // The window must outlive every loop opened from its code.
        int returnedWithWindow = 0;
        std::function<void(int)> run = [&](int k) {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
                connect(menu, &QMenu::aboutToHide, [&closed] { closed << "menu"; });
            else if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                connect(dialog, &QDialog::finished, [&closed](int result) { closed << QString("dialog %1").arg(result); });
            if (k + 1 < steps.size())
                QTimer::singleShot(0, main, [&run, k] { run(k + 1); });
            steps[k]();
            if (window.get())
                returnedWithWindow++;
        };
        // The window closes last: nothing it opened is left open under it.
        struct CloseSeen : QObject {
            QStringList& closed;
            explicit CloseSeen(QStringList& log) : closed(log) {}
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Close)
                    closed << "window";
                return false;
            }
        } closeSeen(closed);
        main->installEventFilter(&closeSeen);
        QTimer::singleShot(0, main, [&run] { run(0); });
        QCOMPARE(ExecApplication(), 0);
        QVERIFY(!window.get());
        QCOMPARE(returnedWithWindow, steps.size());
        QVERIFY(!closed.isEmpty());
        QCOMPARE(closed.takeLast(), QString("window"));
        closed.sort();
        expected.sort();
        QCOMPARE(closed, expected);
        QCOMPARE(recorder.boxes, QStringList());
        QVERIFY(f.SettingsText().contains("LastShow="));
    }

    // Under the theme palette, light or dark, a scroll bar's handle stands
    // well apart from the empty groove beside it: a handle over 88% of the
    // track must not read as the small darker rest at the far end.
    void scrollBarHandleStandsOut_data()
    {
        QTest::addColumn<QColor>("theme");
        QTest::newRow("default grey") << QColor(175, 175, 170);
        QTest::newRow("white") << QColor(255, 255, 255);
        QTest::newRow("dark") << QColor(40, 45, 50);
    }
    void scrollBarHandleStandsOut()
    {
        QFETCH(QColor, theme);
        WindowFixture f;
        OwnedWindow window(new Tavrex);
        window->iniFile.themeColor = theme;
        window->UpdateThemeColor();
        struct Bar : QScrollBar {
            using QScrollBar::QScrollBar;
            using QScrollBar::initStyleOption;
        };
        Bar bar(Qt::Horizontal, window.get());
        bar.setRange(0, 114);
        bar.setPageStep(886);
        bar.setValue(0);
        bar.resize(1000, bar.sizeHint().height());
        const QImage image = bar.grab().toImage();
        QStyleOptionSlider option;
        bar.initStyleOption(&option);
        QStyle* style = bar.style();
        const QRect handle = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
        const QRect groove = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, &bar);
        QCOMPARE(handle.left(), groove.left());
        QVERIFY(handle.right() < groove.right() - 20);
        // Mean grey inside each, off their edges and outlines.
        auto meanGrey = [&image](QRect const& r) {
            long sum = 0;
            for (int y = r.top(); y <= r.bottom(); y++)
                for (int x = r.left(); x <= r.right(); x++)
                    sum += qGray(image.pixel(x, y));
            return double(sum) / (r.width() * r.height());
        };
        const QRect inside = handle.adjusted(4, 4, -4, -4);
        const QRect rest = QRect(QPoint(handle.right() + 4, groove.top() + 4), groove.bottomRight() - QPoint(4, 4));
        const double difference = qAbs(meanGrey(inside) - meanGrey(rest));
        QVERIFY2(difference > 40, qPrintable(QString("handle %1, groove %2").arg(meanGrey(inside)).arg(meanGrey(rest))));
    }
};
TAVREX_TEST(TestTavrex)
TAVREX_TEST_CHILD(SigtermChild, SigtermChild)
TAVREX_TEST_CHILD(OpenSigtermChild, OpenSigtermChild)
#include "tst_tavrex.moc"
