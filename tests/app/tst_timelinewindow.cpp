#include "MediaFixtures.h"
#include "OpenWatch.h"
#include "TestRegistry.h"
#include "WindowHelpers.h"
#include "TextFits.h"
#include "../show/SceneHelpers.h"
#include "app/QuitSignals.h"
#include "base/VXTranslate.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "ui/timeline/TimeLineCtrl.h"
#include "ui/timeline/TimeLineWnd.h"
#include "ui/timeline/TimeScaleCtrl.h"
#include "ui/timeline/VideoDlg.h"
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMutex>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <csignal>
#include <sys/stat.h>

namespace {
// 2 s of silence, with a red picture for a video.
QString WriteMedia(QString const& path, bool video)
{
    MediaFixture::Video v;
    v.colour = [](int) { return QColor(Qt::red); };
    MediaFixture::Audio a;
    a.rate = 8000;
    a.samples = 16000;
    a.value = [](int, long long) { return 0.0; };
    return MediaFixture::Write(path, video ? "matroska" : "wav", video ? &v : nullptr, &a);
}

// Scene "A" (channel 0 at 200) in a block of the first line of a 20 s time line.
CScene* SceneBlock(Tavrex* window, int start, int len)
{
    CScene* scene = window->show.firstPage->AddScene("A", false);
    AddVirtualStep(scene, 0, 100000, {{0, 200}});
    auto* block = new CTimeBlock(window->show.firstPage, scene);
    block->start = start;
    block->len = len;
    window->timeLines.lines.first()->blocks.append(block);
    window->pTimeLineWnd->pCtrl->UpdateLineBlocks(window->timeLines.lines.first(), true);
    window->pTimeLineWnd->OnTimeLineLenChanged(20000);
    return scene;
}

// Main ticks of 25 ms for ms milliseconds.
void Tick(WindowFixture& f, Tavrex* window, int ms)
{
    for (int t = 25; t <= ms; t += 25) {
        f.clock.Advance(25);
        window->OnTimer();
    }
}

// The computer's sound output as the time line sees it, while this lives.
struct SoundOutput {
    std::function<bool()> old = CTimeLineCtrl::soundOutput;
    explicit SoundOutput(bool present) { CTimeLineCtrl::soundOutput = [present] { return present; }; }
    ~SoundOutput() { CTimeLineCtrl::soundOutput = old; }
};
}

class TestTimeLineWindow : public QObject {
    Q_OBJECT
private slots:
    // A show holding a scene block, saved and opened again: its time line
    // keeps length and options, and the main tick plays the block, the
    // level rising at its start and falling at its end.
    void playsSavedShow()
    {
        WindowFixture f;
        OwnedWindow window(new Tavrex);
        SceneBlock(window, 1000, 1000);
        window->pTimeLineWnd->OnTimeLineLoopOpt();
        window->pTimeLineWnd->pRuler->AddMarker(5000);
        QVERIFY(window->SaveFile(f.Path("line.kv3")));
        window.Renew(f.Path("line.kv3"));
        CTimeLineWnd* wnd = window->pTimeLineWnd;
        QCOMPARE(window->timeLines.length, 20000);
        QVERIFY(!wnd->loopOptBtn->isChecked());
        QVERIFY(wnd->lenOptBtn->isChecked());
        QCOMPARE(wnd->markerCombo->count(), 1);
        QCOMPARE(window->timeLines.lines.first()->blocks.size(), 1);
        window->show.usedUniverses[0] = 1;
        QTest::mousePress(wnd->playBtn, Qt::LeftButton);
        QVERIFY(window->timeLines.playing);
        QList<int> levels;
        for (int t = 25; t <= 2500; t += 25) {
            f.clock.Advance(25);
            window->OnTimer();
            if (t % 500 == 250)
                levels << window->show.finalLevels[0][0];
        }
        QCOMPARE(levels, QList<int>({0, 0, 200, 200, 0}));
        QVERIFY(!window->timeLines.playing);
    }

    // A show saved while its time line played inside a scene block, opened
    // again with "Auto Play the last buttons when starting" on: the scene
    // restarted with the show is released by the resumed Play, and the
    // block lights it again on the first tick.
    void resumedLineLightsCurrentBlock()
    {
        WindowFixture f;
        f.EditSettings([](CIniFile& ini) { ini.startScenes = true; });
        OwnedWindow window(new Tavrex);
        window->show.usedUniverses[0] = 1;
        CScene* scene = SceneBlock(window, 1000, 5000);
        QTest::mousePress(window->pTimeLineWnd->playBtn, Qt::LeftButton);
        Tick(f, window, 2000);
        QVERIFY(window->show.firstPage->IsPlaying(scene));
        QCOMPARE(int(window->show.finalLevels[0][0]), 200);
        QVERIFY(window->SaveFile(f.Path("playing.kv3")));
        window.Renew(f.Path("playing.kv3"));
        QVERIFY(window->timeLines.playing);
        QCOMPARE(window->pTimeLineWnd->pRuler->GetCurTime(), 2000);
        window->show.usedUniverses[0] = 1;
        CPage* page = window->show.firstPage;
        CScene* loaded = page->scenes.value(0);
        QVERIFY(loaded);
        // Restarted with the show, then released by the resumed Play.
        QCOMPARE(page->stopScenes, QList<CScene*>{loaded});
        Tick(f, window, 25);
        QVERIFY(page->IsPlaying(loaded));
        QVERIFY(page->stopScenes.isEmpty());
        Tick(f, window, 500);
        QVERIFY(page->IsPlaying(loaded));
        QCOMPARE(int(window->show.finalLevels[0][0]), 200);
    }

    // Closing the main window, by its close button or by SIGTERM, ends the
    // event loop also while the video window is shown.
    void closingEndsProgramWithVideoShown_data()
    {
        QTest::addColumn<bool>("signal");
        QTest::newRow("close") << false;
        QTest::newRow("SIGTERM") << true;
    }
    void closingEndsProgramWithVideoShown()
    {
        QFETCH(bool, signal);
        WindowFixture f;
        DialogRecorder recorder;
        recorder.button = QMessageBox::Discard;
        const QString clip = f.Path("clip.mkv");
        QCOMPARE(WriteMedia(clip, true), QString());
        OwnedWindow window(new Tavrex);
        CTimeLineCtrl* ctrl = window->pTimeLineWnd->pCtrl;
        QVERIFY(ctrl->AddVideoLine(clip, true));
        ctrl->SetVideoVisible(true, false);
        QVERIFY(window->SaveFile(f.Path("video.kv3")));
        window.Renew(f.Path("video.kv3"));
        window->QWidget::show();
        QVERIFY(window->pTimeLineWnd->pCtrl->videoDlg);
        QVERIFY(window->pTimeLineWnd->pCtrl->videoDlg->isVisible());
        QFile::remove(f.Path("Tavrex.ini"));
        CQuitSignals quitSignals;
        connect(&quitSignals, SIGNAL(quitRequested(int)), window.get(), SLOT(QuitNow()));
        Tavrex* main = window.get();
        QTimer::singleShot(0, main, [main, signal] {
            if (signal)
                ::raise(SIGTERM);
            else
                main->close();
        });
        QCOMPARE(ExecApplication(), 0);
        QVERIFY(!window.get());
        QVERIFY(f.SettingsText().contains("LastShow="));
    }

    // A show whose music and video are swapped for named pipes as they are
    // opened, with no writer ever coming, and a SIGTERM at that moment: the
    // start-up open checks them without waiting, tells them, and the program
    // ends.
    void sigtermWhileMediaSwappedForPipesAreChecked()
    {
        WindowFixture f;
        SoundOutput sound(true);
        const QString music = f.Path("song.wav");
        const QString video = f.Path("clip.mkv");
        QCOMPARE(WriteMedia(music, false), QString());
        QCOMPARE(WriteMedia(video, true), QString());
        OwnedWindow window(new Tavrex);
        CTimeLineCtrl* ctrl = window->pTimeLineWnd->pCtrl;
        QVERIFY(ctrl->AddMusicLine(music, true));
        QVERIFY(ctrl->AddVideoLine(video, false));
        QVERIFY(window->SaveFile(f.Path("media.kv3")));
        window.reset();
        for (QString const& name : {music, video})
            QCOMPARE(mkfifo(QFile::encodeName(name + ".pipe").constData(), 0600), 0);
        CQuitSignals quitSignals;
        QMutex lock;
        QStringList swapped;
        {
            OpenWatch watch([&](const char* path, int) {
                const QString name = QFile::decodeName(path);
                QMutexLocker locked(&lock);
                if ((name != music && name != video) || swapped.contains(name))
                    return;
                swapped << name;
                QCOMPARE(::rename(QFile::encodeName(name + ".pipe").constData(), path), 0);
                if (swapped.size() == 1)
                    ::raise(SIGTERM);
            });
            window.Renew(f.Path("media.kv3"));
        }
        QCOMPARE(swapped.size(), 2);
        QCOMPARE(window->notesLabel->text(), QString("Media files that could not be read: song.wav, clip.mkv."));
        connect(&quitSignals, SIGNAL(quitRequested(int)), window.get(), SLOT(QuitNow()));
        QCOMPARE(ExecApplication(), 0);
        QVERIFY(!window.get());
    }

    // Media files that cannot be found, also not in Media/, and a computer
    // without a sound output are told in the status bar's notes when the show
    // opens; a file found in Media/ instead shows that path in its label.
    void mediaStatus()
    {
        WindowFixture f;
        QDir(f.dir.path()).mkpath("Media");
        QDir(f.dir.path()).mkpath("elsewhere");
        const QString music = f.Path("elsewhere/song.wav");
        const QString video = f.Path("elsewhere/clip.mkv");
        QCOMPARE(WriteMedia(music, false), QString());
        QCOMPARE(WriteMedia(video, true), QString());
        SoundOutput sound(true);
        OwnedWindow window(new Tavrex);
        CTimeLineCtrl* ctrl = window->pTimeLineWnd->pCtrl;
        QVERIFY(ctrl->AddMusicLine(music, true));
        QVERIFY(ctrl->AddVideoLine(video, false));
        QCOMPARE(window->notesLabel->text(), QString());
        QVERIFY(window->SaveFile(f.Path("media.kv3")));
        // The clip moves to Media/, the song is gone.
        QVERIFY(QFile::rename(video, f.Path("Media/clip.mkv")));
        QVERIFY(QFile::remove(music));
        window.Renew(f.Path("media.kv3"));
        QCOMPARE(window->notesLabel->text(), QString("Media files not found, also not in Media: song.wav."));
        auto* moved = static_cast<CMediaTimeBlock*>(window->timeLines.videoLine->blocks.first());
        const QString used = QDir::currentPath() + "/Media/clip.mkv";
        QCOMPARE(moved->file, used);
        QCOMPARE(moved->title, used);
        window.reset();
        {
            SoundOutput none(false);
            window.Renew(f.Path("media.kv3"));
            QCOMPARE(window->notesLabel->text(),
                     QString("Media files not found, also not in Media: song.wav. No sound output found: the time "
                             "line's music and video sound stay silent."));
            // A new show has nothing to tell: the note goes.
            window->show.New();
            QCOMPARE(window->notesLabel->text(), QString());
        }
        // The credential store's note stays beside the media's.
        f.secrets.answers = false;
        window.Renew(f.Path("media.kv3"));
        QCOMPARE(window->statusNotes.size(), 2);
        QVERIFY(window->statusNotes.first().startsWith("No credential store answers"));
        QCOMPARE(window->notesLabel->text(), QString("Media files not found, also not in Media: song.wav."));
    }

    // The notes last: a menu entry's status tip and a passing message leave
    // them, a change of language translates them, and removing the missing
    // file's line takes its note away.
    void mediaNotesLast()
    {
        WindowFixture f;
        SoundOutput sound(true);
        const QString music = f.Path("song.wav");
        QCOMPARE(WriteMedia(music, false), QString());
        OwnedWindow window(new Tavrex);
        window->QWidget::show();
        CTimeLineCtrl* ctrl = window->pTimeLineWnd->pCtrl;
        QVERIFY(ctrl->AddMusicLine(music, true));
        QVERIFY(QFile::remove(music));
        ctrl->UpdateShow();
        const QString note = "Media files not found, also not in Media: song.wav.";
        QCOMPARE(window->notesLabel->text(), note);
        QVERIFY(window->notesLabel->isVisible());
        // Hovering a menu entry sends its (empty) status tip.
        window->pNewAct->showStatusText(window->menuBar());
        // While a message passes, the notes stay in sight where they were.
        const QRect place = window->notesLabel->geometry();
        QVERIFY(!place.isEmpty() && window->statusBar()->rect().contains(place));
        window->statusBar()->showMessage("passing", 1);
        QCOMPARE(window->statusBar()->currentMessage(), QString("passing"));
        QVERIFY(window->notesLabel->isVisible());
        QCOMPARE(window->notesLabel->geometry(), place);
        QTRY_COMPARE(window->statusBar()->currentMessage(), QString());
        QCOMPARE(window->notesLabel->text(), note);
        // French.
        CVXTranslate::SetLanguage(1);
        window->UpdateLanguage();
        QCOMPARE(window->notesLabel->text(), CVXTranslate::GetVXWord(484).arg("song.wav"));
        QVERIFY(window->notesLabel->text().startsWith("Fichiers média introuvables"));
        CVXTranslate::SetLanguage(0);
        window->UpdateLanguage();
        // The music line holds a block: the question is answered yes.
        SetVXMessageBox([](QMessageBox::Icon, QWidget*, QString const&, QString const&, QMessageBox::StandardButtons) {
            return int(QMessageBox::Yes);
        });
        QVERIFY(ctrl->RemoveLine(window->timeLines.lines.indexOf(window->timeLines.musicLine)));
        SetVXMessageBox(nullptr);
        QCOMPARE(window->notesLabel->text(), QString());
    }

    // Five notes at a 1,280-pixel window: the latest is shown whole, on a
    // second line where long; the button beside it lists them all, the
    // latest first, each whole within the window's width. A note that
    // changes is the latest; one that goes leaves the list.
    void notesReadWholeAtNarrowWindow()
    {
        WindowFixture f;
        SoundOutput sound(true);
        f.secrets.answers = false;
        OwnedWindow window(new Tavrex);
        window->resize(1280, 800);
        window->QWidget::show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->width(), 1280);
        const QString late = CVXTranslate::GetVXWord(500).arg("TVX00102");
        const QString slow = CVXTranslate::GetVXWord(499).arg("TVX00103").arg(16).arg(1);
        const QString back = CVXTranslate::GetVXWord(501).arg("TVX00102");
        window->ShowPictureStatus("Pictures that could not be shown: a button's picture past the size an open "
                                  "decodes, told once, and the rest of the open's pictures keep the default look.");
        window->deviceManager.statusNote({slow, late});
        const QString media = "Media files not found, also not in Media: song.wav, clip.mkv, the long music of "
                              "the second act.wav, the video behind the stage at the end.mkv, the rain on the "
                              "roof of the first scene.wav, the applause after the last song of the evening.wav.";
        window->ShowMediaStatus(media);
        QCOMPARE(window->statusNotes.size(), 5);
        QVERIFY(window->statusNotes.first().startsWith("No credential store answers"));
        const auto readable = [&window](QString const& latest) {
            QCoreApplication::processEvents();
            QLabel* label = window->notesLabel;
            QCOMPARE(window->statusNotes.last(), latest);
            QCOMPARE(label->text(), latest);
            QVERIFY(label->isVisible());
            QVERIFY(window->rect().contains(QRect(label->mapTo(window.get(), QPoint()), label->size())));
            const QString misfit = TextFits::Misfit(TextFits::InLabel(label), latest);
            QVERIFY2(misfit.isEmpty(), qPrintable(misfit));
            QToolButton* button = window->notesButton;
            QVERIFY(button->isVisible());
            QVERIFY(button->text().contains(QString::number(window->statusNotes.size())));
            QVERIFY(window->rect().contains(QRect(button->mapTo(window.get(), QPoint()), button->size())));
            // All of them, the latest first, each whole.
            QLabel* all = window->allNotesLabel;
            QVERIFY(all->text().startsWith(latest));
            for (QString const& note : window->statusNotes)
                QVERIFY2(all->text().contains(note), qPrintable(note));
            QVERIFY(all->width() <= window->width());
            const QString allMisfit = TextFits::Misfit(TextFits::InLabel(all), all->text());
            QVERIFY2(allMisfit.isEmpty(), qPrintable(allMisfit));
        };
        readable(media);
        QVERIFY(!QTest::currentTestFailed());
        // The chip answers on time again: its note changes and is the latest.
        window->deviceManager.statusNote({slow, back});
        readable(back);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(!window->statusNotes.contains(late));
        // The list opens from the button, within the window's width.
        bool opened = false;
        QTimer::singleShot(0, window.get(), [&window, &opened] {
            QMenu* menu = window->notesButton->menu();
            opened = menu->isVisible() && window->allNotesLabel->isVisible()
                     && menu->width() <= window->width();
            menu->close();
        });
        window->notesButton->showMenu();
        QVERIFY(opened);
        // The media note goes: the latest left is shown, and with one note
        // there is no button.
        window->ShowMediaStatus(QString());
        readable(back);
        QVERIFY(!QTest::currentTestFailed());
        window->deviceManager.statusNote({});
        window->ShowPictureStatus(QString());
        QCOMPARE(window->statusNotes.size(), 1);
        QVERIFY(!window->notesButton->isVisible());
    }

    // Delete on the time-line tab removes the selected marker.
    void deleteKeyRemovesMarker()
    {
        WindowFixture f;
        OwnedWindow window(new Tavrex);
        window->pTabActs[TabTimeLine]->trigger();
        window->pTimeLineWnd->pRuler->AddMarker(5000);
        window->pTimeLineWnd->pRuler->SetSelMarker(0);
        QCOMPARE(lastSelectedArea, 2);
        QTest::keyClick(window, Qt::Key_Delete);
        QVERIFY(window->timeLines.markers.isEmpty());
    }
};
TAVREX_TEST(TestTimeLineWindow)
#include "tst_timelinewindow.moc"
