#include "MediaFixtures.h"
#include "TestRegistry.h"
#include "TimeLineHelpers.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXMessageBox.h"
#include "ui/timeline/VideoDlg.h"
#include "ui/timeline/VideoPlayer.h"
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

namespace {
QRect DefaultRect()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    return QRect(3 * area.width() / 8, 3 * area.height() / 8, area.width() / 4, area.height() / 4);
}

// Records the show-modified flag without a main window.
struct VideoHooks : CMainHooks {
    VideoHooks() { pMainWnd = this; }
    ~VideoHooks() override { ResetMainHooks(); }
};

// A shown time-line window with a video line of a 2 s clip (red, then blue).
struct VideoFixture : PlayFixture {
    QTemporaryDir dir;
    CTimeLineCtrl* ctrl = wnd.pCtrl;
    QString clip;

    VideoFixture()
    {
        CVXTranslate::SetResFolder(":/Tavrex/Resources/");
        CVXTranslate::SetLanguage(0);
        MediaFixture::Video v;
        v.colour = [](int frame) { return frame < 25 ? QColor(Qt::red) : QColor(Qt::blue); };
        MediaFixture::Audio a;
        a.rate = 8000;
        a.samples = 16000;
        a.value = [](int, long long) { return 0.0; };
        clip = dir.filePath("clip.mkv");
        const QString error = MediaFixture::Write(clip, "matroska", &v, &a);
        if (!error.isEmpty())
            qWarning() << error;
        wnd.resize(1400, 400);
        wnd.show();
        wnd.pRuler->SetZoom(10);
    }
    ~VideoFixture() { SetVXMessageBox(nullptr); }
    CMediaTimeBlock* Video(int i = 0) { return static_cast<CMediaTimeBlock*>(tl.videoLine->blocks[i]); }
    CVideoPlayer* Player() { return ctrl->videoDlg->player; }
    QColor Shown() { return Player()->screenShot().pixelColor(80, 60); }
    static bool Near(QColor a, QColor b)
    {
        return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40
               && std::abs(a.blue() - b.blue()) < 40;
    }
};
}

class TestVideoDlg : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        CVideoDlg::execMenu = nullptr;
        CVideoPlayer::clock = nullptr;
    }

    // Default place, full screen and back, the tool bar and the menu.
    void windowStates()
    {
        VideoHooks hooks;
        CMediaTimeLine line("Video", eLineType::videoLine);
        CVideoDlg dlg(&line);
        dlg.Show();
        QCOMPARE(line.rcVideo, DefaultRect());
        // The offscreen screen is small: the window keeps its smallest size.
        QCOMPARE(dlg.geometry().topLeft(), DefaultRect().topLeft());
        QVERIFY(dlg.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!dlg.toolBar->isHidden());
        // Full screen: no tool bar, no frame; the windowed place is kept.
        dlg.move(dlg.pos() + QPoint(10, 10));
        const QRect windowed = dlg.geometry();
        dlg.OnMaximize();
        QVERIFY(line.maximized);
        QVERIFY(dlg.toolBar->isHidden());
        QVERIFY(dlg.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(line.rcVideo, windowed);
        QVERIFY(hooks.showModified);
        // The menu offers Exit only while full screen; saving keeps the windowed place.
        QStringList entries;
        CVideoDlg::execMenu = [&](QMenu& m, QPoint const&) {
            entries.clear();
            for (QAction* a : m.actions())
                entries << a->text();
        };
        dlg.ShowMenu(QPoint(5, 5));
        QCOMPARE(entries, (QStringList{"Always on top", "Sound", "Exit"}));
        dlg.SavePos();
        QCOMPARE(line.rcVideo, windowed);
        // Escape leaves full screen back to that place.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(!line.maximized);
        QVERIFY(!dlg.toolBar->isHidden());
        QVERIFY(!(dlg.windowFlags() & Qt::FramelessWindowHint));
        QCOMPARE(dlg.geometry(), windowed);
        dlg.ShowMenu(QPoint(5, 5));
        QCOMPARE(entries, (QStringList{"Always on top", "Sound"}));
        // On top off clears that hint only.
        const Qt::WindowFlags before = dlg.windowFlags();
        dlg.OnTop();
        QCOMPARE(dlg.windowFlags(), before & ~Qt::WindowStaysOnTopHint);
        QVERIFY(!dlg.topAct->isChecked());
        // The display mode goes to the line and the player, the show unmarked.
        hooks.showModified = false;
        dlg.displayCombo->setCurrentIndex(2);
        QCOMPARE(line.display, 2);
        QCOMPARE(dlg.player->displayMode, 2);
        QVERIFY(!hooks.showModified);
        // Escape in a window closes it and says so.
        QSignalSpy closed(&dlg, &CVideoDlg::closed);
        dlg.move(dlg.pos() + QPoint(5, 0));
        const QRect last = dlg.geometry();
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(line.rcVideo, last);
    }

    // Modal boxes: an always-on-top window over the main window steps aside.
    void lockAndRestore()
    {
        QWidget main;
        main.setGeometry(DefaultRect().adjusted(-50, -50, 50, 50));
        main.show();
        CMediaTimeLine line("Video", eLineType::videoLine);
        CVideoDlg dlg(&line);
        dlg.mainWindow = &main;
        dlg.Show();
        dlg.Lock();
        QVERIFY(!dlg.isVisible());
        dlg.Restore();
        QVERIFY(dlg.isVisible());
        // Not overlapping the main window: stays.
        main.setGeometry(QRect(0, 0, 50, 50));
        dlg.Lock();
        QVERIFY(dlg.isVisible());
        // Not on top: stays.
        main.setGeometry(DefaultRect());
        line.onTop = false;
        dlg.Lock();
        QVERIFY(dlg.isVisible());
    }

    // The video line: its switch opens the window, which follows the cursor
    // while stopped and the clock while playing.
    void videoLineSteps()
    {
        VideoFixture f;
        QVERIFY(f.ctrl->AddVideoLine(f.clip, true));
        QCOMPARE(f.tl.length, 2000);
        CMediaTimeBlock* block = f.Video();
        QCOMPARE(block->mediaLen, 2000);
        QVERIFY(!f.ctrl->videoDlg);
        // The header's switch, Ctrl held: the place starts again from the default.
        f.tl.videoLine->rcVideo = QRect(1, 1, 10, 10);
        f.wnd.OnVideoVisibleChanged(true);
        QVERIFY(f.ctrl->videoDlg && f.ctrl->videoDlg->isVisible());
        QVERIFY(f.tl.videoLine->visible);
        QCOMPARE(f.tl.videoLine->rcVideo, DefaultRect());
        QCOMPARE(pOnTopWnds, static_cast<COnTopWnds*>(f.ctrl));
        // Stopped: the frame under the cursor.
        QVERIFY(f.ctrl->videoOpen);
        f.Player()->Settle();
        QVERIFY(VideoFixture::Near(f.Shown(), Qt::red));
        f.wnd.pRuler->SetCurTime(1500);
        f.wnd.OnCurPosChanged();
        f.Player()->Settle();
        QVERIFY(VideoFixture::Near(f.Shown(), Qt::blue));
        // Play from the start; Stop pauses and keeps the block.
        f.tl.loop = false;
        f.wnd.pRuler->SetCurTime(0);
        f.wnd.Play();
        f.TickTo(100);
        QVERIFY(f.Player()->playing && !f.Player()->paused);
        QVERIFY(block->playing);
        f.wnd.Pause();
        QVERIFY(f.Player()->paused);
        f.wnd.Pause();
        QVERIFY(!f.Player()->paused);
        // The clip's end while the block loops: placed again at the next tick.
        emit f.Player()->finished();
        QVERIFY(block->resync);
        f.TickTo(125);
        QVERIFY(!block->resync);
        f.wnd.Stop();
        QVERIFY(f.Player()->paused);
        QCOMPARE(f.ctrl->curVideoBlock, block);
        QVERIFY(f.ctrl->videoOpen);
        // Sound from the header.
        f.wnd.OnVideoSoundChanged();
        QVERIFY(f.tl.videoLine->sound);
        QVERIFY(f.Player()->soundEnabled);
        // The show writer takes the place of the open window.
        f.ctrl->videoDlg->move(f.ctrl->videoDlg->pos() + QPoint(3, 4));
        f.ctrl->SaveVideoPos();
        QCOMPARE(f.tl.videoLine->rcVideo, f.ctrl->videoDlg->geometry());
        // Modal boxes go through the block area.
        QWidget main;
        main.setGeometry(DefaultRect());
        main.show();
        f.ctrl->videoDlg->mainWindow = &main;
        LockOnTopWnds();
        QVERIFY(!f.ctrl->videoDlg->isVisible());
        RestoreOnTopWnds();
        QVERIFY(f.ctrl->videoDlg->isVisible());
        // Closing the window stops the video and clears the switch.
        QSignalSpy header(f.ctrl, &CTimeLineCtrl::headerChanged);
        f.wnd.OnVideoVisibleChanged(false);
        QVERIFY(!f.tl.videoLine->visible);
        QVERIFY(!f.ctrl->videoOpen);
        QVERIFY(!f.ctrl->curVideoBlock);
        QCOMPARE(header.count(), 1);
        // A closed window plays nothing.
        f.wnd.Play();
        f.TickTo(300);
        QVERIFY(!f.ctrl->videoOpen);
        f.wnd.Stop();
    }

    // A jump by hand into another video block while the time line runs: the new clip plays on
    // from the jump. Paused, it waits there.
    void jumpIntoAnotherBlock_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::newRow("running") << false;
        QTest::newRow("paused") << true;
    }
    void jumpIntoAnotherBlock()
    {
        QFETCH(bool, paused);
        VideoFixture f;
        const QString other = f.dir.filePath("other.mkv");
        QVERIFY(QFile::copy(f.clip, other));
        QVERIFY(f.ctrl->AddVideoLine(f.clip, true));
        QVERIFY(f.ctrl->AddVideoLine(other, false));
        f.ctrl->SetVideoVisible(true, false);
        f.wnd.pRuler->AddMarker(2500);
        f.wnd.pRuler->SetCurTime(0);
        f.wnd.Play();
        f.TickTo(100);
        QCOMPARE(f.Player()->fileName, f.clip);
        if (paused)
            f.wnd.Pause();
        f.wnd.NextMarker();
        QCOMPARE(f.wnd.playTime, 2500);
        QCOMPARE(f.ctrl->curVideoBlock, f.Video(1));
        QCOMPARE(f.Player()->fileName, other);
        QCOMPARE(f.Player()->position, 500);
        QCOMPARE(f.Player()->paused, paused);
        QCOMPARE(f.Player()->frameTimer->isActive(), !paused);
        if (!paused)
            QTRY_VERIFY(f.Player()->position > 500);
        f.wnd.Stop();
    }

    // A line of two clips of different rates and sizes played through from 0. Opening the second
    // as the play time enters its block takes 200 ms, which the time line counts: once the
    // player's thread has made it, the picture is the one of the time line's play time.
    void blockEnteredByPlayingThrough()
    {
        VideoFixture f;
        const QString first = f.dir.filePath("25.mkv"), second = f.dir.filePath("29.97.mkv");
        MediaFixture::Video v;
        v.width = v.height = 64;
        v.frames = 25;
        v.paint = MediaFixture::PaintNumber;
        QCOMPARE(MediaFixture::Write(first, "matroska", &v, nullptr), QString());
        v.width = 96;
        v.height = 72;
        v.fps = 30000;
        v.fpsBase = 1001;
        v.frames = 90;
        v.gop = 30;
        QCOMPARE(MediaFixture::Write(second, "matroska", &v, nullptr), QString());
        QVERIFY(f.ctrl->AddVideoLine(first, true));
        QVERIFY(f.ctrl->AddVideoLine(second, false));
        QCOMPARE(f.Video(1)->start, 1000);
        f.ctrl->SetVideoVisible(true, false);
        CVideoPlayer* player = f.Player();
        qint64 now = 0;
        bool opened = false;
        CVideoPlayer::clock = [&] {
            if (!opened && player->fileName == second) {
                opened = true;
                now += 200000000;
            }
            return now;
        };
        f.tl.loop = false;
        f.wnd.pRuler->SetCurTime(0);
        f.wnd.Play();
        int shownSecond = 0;
        while (f.wnd.playTime < 2500) {
            now += 25000000;
            // The main loop passes the time since the last tick, the open's share included.
            f.wnd.OnTimer(int((now - f.wnd.tickClock) / 1000000));
            player->frameTimer->stop();
            QMetaObject::invokeMethod(player, "OnTimer");
            player->Settle();
            const bool inSecond = player->fileName == second;
            const int playMs = f.wnd.playTime + int((now - f.wnd.tickClock) / 1000000) - (inSecond ? 1000 : 0);
            QCOMPARE(player->position, playMs);
            // Matroska keeps its stamps in whole milliseconds.
            const double period = inSecond ? 1001.0 / 30 : 40.0;
            int picture = 0;
            while (std::llround((picture + 1) * period) <= playMs)
                picture++;
            QCOMPARE(MediaFixture::ReadNumber(player->screenShot()), picture);
            shownSecond += inSecond;
        }
        QVERIFY(opened);
        QVERIFY(shownSecond > 40);
        f.wnd.Stop();
        CVideoPlayer::clock = nullptr;
    }

    // Into a block whose file plays no picture, playing or with the cursor, from a clip on
    // show: the window goes black, as over an empty gap.
    void blockWithoutPictureShowsBlack_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("playing");
        for (const char* kind : {"sound only", "damaged", "missing"}) {
            QTest::newRow(qPrintable(QString("%1, cursor").arg(kind))) << kind << false;
            QTest::newRow(qPrintable(QString("%1, playing").arg(kind))) << kind << true;
        }
    }
    void blockWithoutPictureShowsBlack()
    {
        QFETCH(QString, kind);
        QFETCH(bool, playing);
        VideoFixture f;
        const QString bad = f.dir.filePath(kind == "sound only" ? "tone.wav" : "bad.mkv");
        MediaFixture::Audio a;
        a.samples = 44100;
        a.value = [](int, long long) { return 0.0; };
        QCOMPARE(MediaFixture::Write(bad, kind == "sound only" ? "wav" : "matroska", nullptr, &a), QString());
        if (kind == "damaged") {
            QFile file(bad);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(4096, 'x'));
        }
        QVERIFY(f.ctrl->AddVideoLine(f.clip, true));
        QVERIFY(f.ctrl->AddVideoLine(bad, false));
        if (kind == "missing")
            QVERIFY(QFile::remove(bad));
        f.ctrl->SetVideoVisible(true, false);
        CVideoPlayer* player = f.Player();
        // What the screen shows at the middle of the picture.
        auto onScreen = [&] {
            player->Settle();
            QTest::qWait(100);
            const QPoint at = player->mapTo(f.ctrl->videoDlg, player->rect().center());
            return f.ctrl->videoDlg->screen()->grabWindow(f.ctrl->videoDlg->winId()).toImage().pixelColor(at);
        };
        f.wnd.pRuler->SetCurTime(1500);
        f.wnd.OnCurPosChanged();
        QVERIFY(VideoFixture::Near(onScreen(), Qt::blue));
        if (playing) {
            f.wnd.Play();
            f.TickTo(400);
            QVERIFY(VideoFixture::Near(onScreen(), Qt::blue));
            f.TickTo(700);
            QCOMPARE(f.ctrl->curVideoBlock, f.Video(1));
        } else {
            f.wnd.pRuler->SetCurTime(2500);
            f.wnd.OnCurPosChanged();
        }
        QCOMPARE(onScreen(), QColor(Qt::black));
        if (playing)
            f.wnd.Stop();
    }

    // A show file's blocks come with the stops it stored: none at all from a file written
    // without the time line, or stale ones. On load the ends follow from the starts and the
    // media's lengths: a click on the stopped time line into the second clip shows its picture,
    // not the first clip's last one under a block that never ends.
    void loadedBlocksEndWithTheirMedia_data()
    {
        QTest::addColumn<int>("firstStop");
        QTest::addColumn<int>("secondStop");
        QTest::newRow("no stops stored") << -1 << -1;
        QTest::newRow("stale stops") << 12000 << 4000;
    }
    void loadedBlocksEndWithTheirMedia()
    {
        QFETCH(int, firstStop);
        QFETCH(int, secondStop);
        VideoFixture f;
        // The same 3 s of numbered pictures, H.264 with B-frames, in an MP4 and a transport stream.
        MediaFixture::Video v;
        v.codec = AV_CODEC_ID_H264;
        v.bFrames = 2;
        v.width = v.height = 64;
        v.frames = 75;
        v.paint = MediaFixture::PaintNumber;
        const QString mp4 = f.dir.filePath("clip.mp4"), ts = f.dir.filePath("clip.m2ts");
        QCOMPARE(MediaFixture::Write(mp4, "mp4", &v, nullptr), QString());
        QCOMPARE(MediaFixture::Write(ts, "mpegts", &v, nullptr), QString());
        auto* line = new CMediaTimeLine("Video", videoLine);
        line->visible = true;
        const std::pair<QString, int> clips[] = {{mp4, 200}, {ts, 3400}};
        const int stops[] = {firstStop, secondStop};
        for (int i = 0; i < 2; i++) {
            auto* block = new CMediaTimeBlock(clips[i].first);
            block->start = clips[i].second;
            block->mediaLen = 3000;
            block->loop = false;
            block->stop = stops[i];
            line->blocks << block;
        }
        f.tl.lines.insert(0, line);
        f.tl.videoLine = line;
        f.tl.length = 12000;
        f.wnd.UpdateShow();
        QCOMPARE(f.Video(0)->stop, 3200);
        QCOMPARE(f.Video(1)->stop, 6400);
        // Into the first clip, into the second, past its end.
        for (auto [t, block, picture] : {std::tuple{1900, 0, 42}, {5100, 1, 42}, {3400, 1, 0}, {6399, 1, 74}}) {
            f.wnd.pRuler->SetCurTime(t);
            f.wnd.OnCurPosChanged();
            QCOMPARE(f.ctrl->curVideoBlock, f.Video(block));
            f.Player()->Settle();
            QCOMPARE(MediaFixture::ReadNumber(f.Player()->screenShot()), picture);
        }
        f.wnd.pRuler->SetCurTime(7000);
        f.wnd.OnCurPosChanged();
        QVERIFY(!f.ctrl->curVideoBlock);
    }

    // The window goes with its line and with the show.
    void lineRemovedAndRelease()
    {
        VideoFixture f;
        SetVXMessageBox([](QMessageBox::Icon, QWidget*, QString const&, QString const&, QMessageBox::StandardButtons) {
            return int(QMessageBox::Yes);
        });
        f.ctrl->AddVideoLine(f.clip, true);
        f.ctrl->SetVideoVisible(true, false);
        QVERIFY(f.ctrl->videoDlg);
        QVERIFY(f.ctrl->RemoveLine(0));
        QVERIFY(!f.ctrl->videoDlg && !f.tl.videoLine && !f.ctrl->curVideoBlock);
        QVERIFY(!pOnTopWnds);
        // A show saved with the window open brings it back.
        f.ctrl->AddVideoLine(f.clip, true);
        f.tl.videoLine->visible = true;
        f.ctrl->UpdateShow();
        QVERIFY(f.ctrl->videoDlg && f.ctrl->videoDlg->isVisible());
        f.wnd.Release();
        QVERIFY(!f.ctrl->videoDlg && !f.ctrl->videoOpen);
        QVERIFY(!pOnTopWnds);
    }
};

TAVREX_TEST(TestVideoDlg)
#include "tst_videodlg.moc"
