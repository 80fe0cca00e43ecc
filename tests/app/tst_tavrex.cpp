#include "WindowHelpers.h"
#include "../show/PatchHelpers.h"
#include "TestRegistry.h"
#include "VirtualClock.h"
#include "app/QuitSignals.h"
#include "app/Tavrex.h"
#include "app/VXSplashScreen.h"
#include "show/FixtureProfile.h"
#include "show/Page.h"
#include "ui/fixtures/FixturesWnd.h"
#include "ui/live/PageWnd.h"
#include "ui/live/PagesWnd.h"
#include "ui/patch/AddFixturesDlg.h"
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QSplashScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

namespace {
bool SplashShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QSplashScreen*>(w) && w->isVisible())
            return true;
    return false;
}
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

    // SIGTERM over unsaved work: the modified show goes to a free name beside
    // its file (untitled: in Projects/), the file and an older copy left as
    // they are; the patch dialog's edited profile to one beside its own; the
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
        CQuitSignals quitSignals;
        connect(&quitSignals, SIGNAL(quitRequested(int)), window.get(), SLOT(QuitNow()));
        ::raise(SIGTERM);
        QTRY_VERIFY(!window.get());

        QCOMPARE(read(f.Path("show.kv3")), saved);
        QCOMPARE(read(older.fileName()), QByteArray("older"));
        const QString show = folder + "/" + base + "-recovered-2.kv3";
        QString spot = f.Path("Profiles/Maker/Spot-recovered.kvp");
        std::unique_ptr<CFixtureProfile> reread(new CFixtureProfile(spot));
        QCOMPARE(reread->GetCurMode() ? reread->GetCurMode()->channels.size() : 0, 2);
        window.Renew(show);
        QVERIFY(window->show.firstPage->GetScene("Unsaved"));
        auto* notes = window->findChild<QLabel*>("statusNotes");
        QVERIFY(notes);
        QVERIFY2(notes->text().contains(QDir::toNativeSeparators(show)) && notes->text().contains(spot),
                 qPrintable(notes->text()));
        window.reset();
        QVERIFY(!f.SettingsText().contains("Recovered"));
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
#include "tst_tavrex.moc"
