#include "MediaFixtures.h"
#include "OpenWatch.h"
#include "TestRegistry.h"
#include "TimeLineHelpers.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXFileDialog.h"
#include "base/widgets/VXMessageBox.h"
#include "ui/timeline/FilterDlg.h"
#include "ui/timeline/MediaFile.h"
#include "ui/timeline/MusicPlayer.h"
#include "ui/timeline/TimeLineModel.h"
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
// Stands for the music player: logs what the block area asks of it.
struct FakePlayer : CMusicPlayer {
    QStringList log;
    bool seekable = true;
    qint64 position = 0;
    bool SetMedia(QString const& path) override
    {
        log << "media " + QFileInfo(path).fileName();
        return true;
    }
    bool IsSeekable() const override { return seekable; }
    void SetPosition(qint64 ms) override
    {
        position = ms;
        log << QString("seek %1").arg(ms);
    }
    qint64 Position() const override { return position; }
    void Play() override { log << "play"; }
    void Pause() override { log << "pause"; }
    void Stop() override
    {
        log << "stop";
        emit stateChanged(QMediaPlayer::StoppedState);
    }
    void SetVolume(int volume) override { log << QString("volume %1").arg(volume); }
    QString Take()
    {
        const QString s = log.join(", ");
        log.clear();
        return s;
    }
};

QByteArray ReadAll(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// 8000 Hz mono, 16 bits; amplitude 1000 in the first half, 100 in the second.
QString MakeWav(QString const& path, int ms, int channels = 1)
{
    MediaFixture::Audio a;
    a.channels = channels;
    a.rate = 8000;
    a.samples = 8LL * ms;
    a.value = MediaFixture::Square([ms](int, long long i) { return i < 4LL * ms ? 1000.0 : 100.0; });
    return MediaFixture::Write(path, "wav", nullptr, &a);
}

// A shown window with a music line whose block area plays on a fake player.
struct MediaFixtureWnd : PlayFixture {
    QTemporaryDir dir;
    CTimeLineCtrl* ctrl = wnd.pCtrl;
    FakePlayer* player = new FakePlayer;
    QStringList menu;

    MediaFixtureWnd()
    {
        CVXTranslate::SetResFolder(":/Tavrex/Resources/");
        CVXTranslate::SetLanguage(0);
        ctrl->SetMusicPlayer(player);
        player->log.clear();
        wnd.resize(1400, 400);
        wnd.show();
        wnd.pRuler->SetZoom(10);
    }
    ~MediaFixtureWnd()
    {
        CTimeLineCtrl::execMenu = nullptr;
        CTimeLineCtrl::probe = nullptr;
        CTimeLineCtrl::soundOutput = nullptr;
        CFilterDlg::execDialog = nullptr;
        SetVXFileDialog(nullptr);
        SetVXMessageBox(nullptr);
    }
    QString Wav(QString const& name, int ms, int channels = 1)
    {
        const QString path = dir.filePath(name);
        const QString error = MakeWav(path, ms, channels);
        if (!error.isEmpty())
            qWarning() << error;
        return path;
    }
    // Open as the user does it, the file dialog answered with a path.
    void Open(QString const& path)
    {
        SetVXFileDialog([path](bool, QWidget*, QString const&, QString const&, QString const&) { return path; });
        wnd.Open();
    }
    CMediaTimeBlock* Music(int i = 0) { return static_cast<CMediaTimeBlock*>(tl.musicLine->blocks[i]); }
    // The right-click menu of the first music block; the entry named is triggered.
    void Menu(QString const& pick)
    {
        CTimeLineCtrl::execMenu = [this, pick](QMenu& m, QPoint const&) {
            menu.clear();
            for (QAction* a : m.actions()) {
                menu << (a->isSeparator() ? QString("-") : a->text());
                if (a->text() == pick)
                    a->trigger();
            }
        };
        const QRect r = Music()->rect;
        QTest::mousePress(ctrl, Qt::RightButton, {}, QPoint(r.left() + 30, r.center().y()));
        QTest::mouseRelease(ctrl, Qt::RightButton, {}, QPoint(r.left() + 30, r.center().y()));
    }
};
}

// Writes a file that holds no media: empty, noise ("noise [bytes [seed]]"), or the first half
// of a good file.
void Spoil(QString const& path, QString const& how)
{
    QFile file(path);
    if (how == "cut") {
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(file.size() / 2));
        return;
    }
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QStringList words = how.split(' ');
    if (words[0] == "noise") {
        QByteArray bytes(words.size() > 1 ? words[1].toInt() : 64 * 1024, 0);
        quint32 seed = words.size() > 2 ? words[2].toUInt() : 12345;
        for (char& b : bytes) {
            seed = seed * 1103515245u + 12345u;
            b = char(seed >> 24);
        }
        file.write(bytes);
    }
}

class TestTimeLineMedia : public QObject {
    Q_OBJECT
private slots:
    void mediaPosition_data()
    {
        QTest::addColumn<int>("t");
        QTest::addColumn<int>("mediaLen");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<int>("position");
        QTest::newRow("inside the media") << 2500 << 3000 << true << 1500;
        QTest::newRow("looped") << 8500 << 3000 << true << 1500;
        QTest::newRow("at the length") << 4000 << 3000 << true << 3000;
        QTest::newRow("past the end, no loop") << 8500 << 3000 << false << 7500;
        QTest::newRow("looped, length unknown") << 8500 << -1 << true << -1;
    }
    void mediaPosition()
    {
        QFETCH(int, t);
        QFETCH(int, mediaLen);
        QFETCH(bool, loop);
        QFETCH(int, position);
        CMediaTimeBlock block("x.wav");
        block.start = 1000;
        block.mediaLen = mediaLen;
        block.loop = loop;
        QCOMPARE(TimeLineModel::MediaPosition(&block, t), position);
        QCOMPARE(TimeLineModel::MediaLength(-1), 10000);
        QCOMPARE(TimeLineModel::MediaLength(100000000000LL), 86400000);
    }

    // Wave indexes per pixel column, the repeat marks of a looping block and
    // a looping block seen from a later repetition.
    void waveBars()
    {
        CTimeBlock block(nullptr, nullptr);
        block.start = 0;
        block.stop = -1;
        // 4000 ms of 100 values over 10000 ms shown on 1000 pixels.
        QVector<TimeLineModel::WaveBar> bars = TimeLineModel::WaveBars(100, 4000, &block, true, 0, 10000, 1000, 999);
        QCOMPARE(bars.size(), 999);
        QList<int> restarts;
        for (int x = 0; x < bars.size(); x++)
            if (bars[x].restart)
                restarts << x;
        QCOMPARE(restarts, (QList<int>{400, 800}));
        // Not looping: the bars end with the media.
        bars = TimeLineModel::WaveBars(100, 4000, &block, false, 0, 10000, 1000, 999);
        QCOMPARE(bars.size(), 400);
        QCOMPARE(bars.last().index, 99);
        // Seen from 3.5 media lengths after its start, zoomed far out.
        for (int last : {26000, 2000000}) {
            bars = TimeLineModel::WaveBars(100, 4000, &block, true, 14000, last, 1000, 999);
            QCOMPARE(bars.size(), 999);
            QCOMPARE(bars.first().index, 50);
            for (auto const& bar : bars)
                QVERIFY(bar.index >= 0 && bar.index < 100);
        }
        // Nothing to draw: the visible part has no width, or the block ended.
        QVERIFY(TimeLineModel::WaveBars(100, 4000, &block, true, 0, 10000, 1000, 0).isEmpty());
        block.stop = 3000;
        QVERIFY(TimeLineModel::WaveBars(100, 4000, &block, false, 5000, 10000, 1000, 999).isEmpty());
        QVERIFY(TimeLineModel::WaveBars(0, 4000, &block, true, 0, 10000, 1000, 999).isEmpty());
    }

    // Open of a sound file on an empty time line: a music line at the top with
    // its wave form, the time line as long as the track.
    void openMusic()
    {
        MediaFixtureWnd f;
        const QString path = f.Wav("song.wav", 12000, 2);
        f.Open(path);
        QVERIFY(f.tl.musicLine);
        QCOMPARE(f.tl.lines.first(), f.tl.musicLine);
        QCOMPARE(f.tl.musicLine->name, QString("Music"));
        CMediaTimeBlock* block = f.Music();
        QCOMPARE(block->mediaLen, 12000);
        QCOMPARE(block->stop, 12000);
        QCOMPARE(f.tl.length, 12000);
        QCOMPARE(block->shownL.size(), 300);
        QCOMPARE(block->waveScaleL, 1000);
        QCOMPARE(block->shownL[200], 100);
        QVERIFY(block->shownR.isEmpty());
        QVERIFY(f.hooks.showModified);
        // A second file follows the first; with blocks present the length grows only.
        f.Open(f.Wav("two.wav", 3000));
        QCOMPARE(f.Music(1)->start, 12000);
        QCOMPARE(f.tl.length, 15000);
        // A video by its suffix, in capitals, goes to a video line of its own on top.
        const QString clip = f.dir.filePath("clip.MOV");
        QFile::copy(path, clip);
        f.Open(clip);
        QVERIFY(f.tl.videoLine);
        QCOMPARE(f.tl.lines.first(), f.tl.videoLine);
        QCOMPARE(f.tl.videoLine->blocks.size(), 1);
        QCOMPARE(static_cast<CMediaTimeBlock*>(f.tl.videoLine->blocks[0])->mediaLen, 12000);
        // Cancelled: nothing.
        f.Open(QString());
        QCOMPARE(f.tl.lines.size(), 3);
    }

    // A line that reaches the longest time line takes no more.
    // Files that cannot be read, or a video file without a picture, still get a block of
    // 10 s, and the status bar names them; removing the block takes its note away.
    void unreadableMediaAreTold_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("spoil");
        QTest::addColumn<QString>("note");
        const QString unreadable = "Media files that could not be read: %1.";
        QTest::newRow("empty wav") << "empty.wav" << "empty" << unreadable;
        QTest::newRow("noise mp3") << "noise.mp3" << "noise" << unreadable;
        // Taken for an mp3 stream without channels or length.
        QTest::newRow("longer noise mp3") << "long.mp3" << "noise 131072" << unreadable;
        // Taken for a sound of six channels whose length is not known.
        QTest::newRow("noise of no length") << "short.wav" << "noise 100 1409" << unreadable;
        QTest::newRow("noise mkv") << "noise.mkv" << "noise" << unreadable;
        QTest::newRow("cut mp4") << "cut.mp4" << "cut" << unreadable;
        QTest::newRow("sound on the video line") << "tone.mkv" << "" << "Video files without a picture: %1.";
        QTest::newRow("good clip") << "clip.mp4" << "" << "";
        QTest::newRow("good wav") << "good.wav" << "" << "";
    }
    void unreadableMediaAreTold()
    {
        QFETCH(QString, name);
        QFETCH(QString, spoil);
        QFETCH(QString, note);
        MediaFixtureWnd f;
        CTimeLineCtrl::soundOutput = [] { return true; };
        const QString path = f.dir.filePath(name);
        const bool video = IsVideo(QFileInfo(path).suffix());
        MediaFixture::Video v;
        MediaFixture::Audio a;
        a.samples = 8000;
        a.value = [](int, long long) { return 0.0; };
        // The mp4 muxer takes no PCM: its clips are silent.
        const bool mp4 = name.endsWith(".mp4");
        QCOMPARE(MediaFixture::Write(path, mp4 ? "mp4" : video ? "matroska" : "wav",
                                     video && name != "tone.mkv" ? &v : nullptr, mp4 ? nullptr : &a),
                 QString());
        if (!spoil.isEmpty())
            Spoil(path, spoil);
        QVERIFY(video ? f.ctrl->AddVideoLine(path, false) : f.ctrl->AddMusicLine(path, false));
        CTimeLine* line = video ? static_cast<CTimeLine*>(f.tl.videoLine) : f.tl.musicLine;
        auto* block = static_cast<CMediaTimeBlock*>(line->blocks.first());
        QCOMPARE(f.hooks.mediaStatus, note.isEmpty() ? note : note.arg(name));
        if (note.startsWith("Media files"))
            QCOMPARE(block->mediaLen, 10000);
        f.ctrl->selBlocks = {block};
        f.ctrl->selLines = {line};
        f.ctrl->grabOffsets = {0};
        f.ctrl->curBlock = block;
        f.ctrl->RemoveSelected();
        QCOMPARE(f.hooks.mediaStatus, QString());
        CTimeLineCtrl::soundOutput = nullptr;
    }

    // 1 s of silence, and 0.2 s of pictures for a .mkv.
    static QString WriteClip(QString const& path)
    {
        const bool video = path.endsWith(".mkv");
        MediaFixture::Video v;
        v.frames = 5;
        MediaFixture::Audio a;
        a.rate = 8000;
        a.samples = 8000;
        a.value = [](int, long long) { return 0.0; };
        return MediaFixture::Write(path, video ? "matroska" : "wav", video ? &v : nullptr, &a);
    }

    // A music or video file swapped for a named pipe as it is opened: what was
    // opened is refused, nothing is read through the pipe, and no open waits
    // for a writer. A writer comes all the same (through a second name of the
    // pipe) and hands the file's bytes to each reader, so that a reader
    // that does wait is fed instead of hanging.
    void nameSwappedForPipeAtTheOpen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("music") << "song.wav";
        QTest::newRow("video") << "clip.mkv";
    }
    void nameSwappedForPipeAtTheOpen()
    {
        QFETCH(QString, name);
        MediaFixtureWnd f;
        CTimeLineCtrl::soundOutput = [] { return true; };
        const QString path = f.dir.filePath(name);
        const bool video = name.endsWith(".mkv");
        QCOMPARE(WriteClip(path), QString());
        {
            PipeSwap swap(path, PipeSwap::FeedReaders, ReadAll(path));
            QVERIFY(video ? f.ctrl->AddVideoLine(path, false) : f.ctrl->AddMusicLine(path, false));
            QVERIFY(swap.Swapped());
            QCOMPARE(swap.Waiting(), 0);
        }
        CTimeLine* line = video ? static_cast<CTimeLine*>(f.tl.videoLine) : f.tl.musicLine;
        // Nothing read through the pipe: not the file's length (1 s of sound, 0.2 s of video).
        const int length = static_cast<CMediaTimeBlock*>(line->blocks.first())->mediaLen;
        QVERIFY2(length != 1000 && length != 200, qPrintable(QString::number(length)));
        // Told by the look at its name that comes after.
        QCOMPARE(f.hooks.mediaStatus, QString("Media files not found, also not in Media: %1.").arg(name));
        CTimeLineCtrl::soundOutput = nullptr;
    }

    // FFmpeg reads a media file through the one open it is handed: the
    // name swapped for a named pipe at any later open is never opened, so
    // the file is read whole, as it was.
    void mediaNameOpenedOnce_data() { nameSwappedForPipeAtTheOpen_data(); }
    void mediaNameOpenedOnce()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QCOMPARE(WriteClip(path), QString());
        PipeSwap swap(path, PipeSwap::FeedReaders, "not a media file", 2);
        AVFormatContext* ctx = nullptr;
        QCOMPARE(Media::OpenInput(path, &ctx), Media::Opened);
        int packets = 0;
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(ctx, packet) >= 0) {
            packets++;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        const qint64 duration = ctx->duration * 1000 / AV_TIME_BASE;
        Media::CloseInput(&ctx);
        QCOMPARE(swap.Opens(), 1);
        QVERIFY(!swap.Swapped());
        QCOMPARE(swap.Waiting(), 0);
        QVERIFY(packets > 0);
        QCOMPARE(duration, qint64(1000));
    }

    // The music line's player is handed the file opened once, never its
    // name: a name swapped for a named pipe at that open is refused, the
    // player gets no media, no open waits for a writer (one comes all the
    // same), and the file is told as one not found. Swapped at any later
    // open, it is never opened again: the player has the file it was handed.
    void musicPlayerGivenNameSwappedForPipe_data()
    {
        QTest::addColumn<int>("at");
        QTest::newRow("first open") << 1;
        QTest::newRow("second open") << 2;
    }
    void musicPlayerGivenNameSwappedForPipe()
    {
        QFETCH(int, at);
        MediaFixtureWnd f;
        CTimeLineCtrl::soundOutput = [] { return true; };
        auto* player = new CQtMusicPlayer;
        f.ctrl->SetMusicPlayer(player);
        const QString path = f.Wav("song.wav", 1000);
        f.Open(path);
        QCOMPARE(f.hooks.mediaStatus, QString());
        f.wnd.pRuler->SetCurTime(0);
        {
            PipeSwap swap(path, PipeSwap::FeedReaders, ReadAll(path), at);
            f.wnd.Play();
            f.TickTo(100);
            if (at == 1) {
                QVERIFY(swap.Swapped());
                QVERIFY(player->player.media().isNull());
                QCOMPARE(f.hooks.mediaStatus, QString("Media files not found, also not in Media: song.wav."));
            } else {
                // The player's own open comes once it has loaded the media.
                QTRY_VERIFY(player->player.mediaStatus() != QMediaPlayer::LoadingMedia
                            && player->player.mediaStatus() != QMediaPlayer::UnknownMediaStatus);
                QCOMPARE(swap.Opens(), 1);
                QVERIFY(!swap.Swapped());
                QVERIFY(!player->player.media().isNull());
            }
            QCOMPARE(swap.Waiting(), 0);
            f.wnd.Stop();
        }
        if (at == 1)
            QVERIFY(!f.ctrl->musicLoaded);
        CTimeLineCtrl::soundOutput = nullptr;
    }

    // Files a media file names (a playlist's parts) are opened as the media
    // file is: a part that is a named pipe is refused, not waited on.
    void playlistNamingPipe()
    {
        QTemporaryDir dir;
        QCOMPARE(mkfifo(QFile::encodeName(dir.filePath("part.ts")).constData(), 0600), 0);
        QFile list(dir.filePath("list.m3u8"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\npart.ts\n#EXT-X-ENDLIST\n");
        list.close();
        QCOMPARE(Media::Probe(list.fileName()), Media::Unreadable);
    }

    // A paste is one command: its media check probes each changed file once, whatever the
    // number of blocks, and an unchanged file not at all. Files are known by path: two of
    // one name in different folders are told apart.
    void pasteProbesEachFileOnce()
    {
        QStringList probes;
        MediaFixtureWnd f;
        CTimeLineCtrl::soundOutput = [] { return true; };
        CTimeLineCtrl::probe = [&probes](QString const& path) {
            probes << QFileInfo(path).dir().dirName();
            return Media::Probe(path);
        };
        QVERIFY(QDir(f.dir.path()).mkpath("one") && QDir(f.dir.path()).mkpath("two"));
        const QString good = f.Wav("one/song.wav", 1000);
        const QString bad = f.Wav("two/song.wav", 1000);
        Spoil(bad, "noise");
        for (int i = 0; i < 10; i++)
            QVERIFY(f.ctrl->AddMusicLine(i % 2 ? bad : good, false));
        QCOMPARE(f.hooks.mediaStatus, QString("Media files that could not be read: song.wav."));
        QCOMPARE(probes, (QStringList{"one", "two"}));
        probes.clear();
        f.ctrl->selBlocks = f.tl.musicLine->blocks;
        for (int i = 0; i < 10; i++) {
            f.ctrl->selLines << f.tl.musicLine;
            f.ctrl->grabOffsets << 0;
        }
        f.ctrl->curBlock = f.Music();
        f.ctrl->curLine = f.tl.musicLine;
        f.ctrl->OnCopy();
        // The bad file mended (a new size), the good one touched (a new time, the same size).
        f.Wav("two/song.wav", 2000);
        QFile touched(good);
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(touched.setFileTime(QFileInfo(good).lastModified().addSecs(10), QFileDevice::FileModificationTime));
        touched.close();
        f.ctrl->OnPaste();
        QCOMPARE(f.tl.musicLine->blocks.size(), 20);
        probes.sort();
        QCOMPARE(probes, (QStringList{"one", "two"}));
        QCOMPARE(f.hooks.mediaStatus, QString());
        probes.clear();
        f.ctrl->CheckMedia();
        QCOMPARE(probes, QStringList());
    }

    void noRoomLeft()
    {
        MediaFixtureWnd f;
        QStringList boxes;
        SetVXMessageBox([&](QMessageBox::Icon, QWidget*, QString const& title, QString const& text,
                            QMessageBox::StandardButtons) {
            boxes << title + ": " + text;
            return int(QMessageBox::Ok);
        });
        f.Open(f.Wav("a.wav", 1000));
        f.Music()->len = 86400000;
        f.ctrl->UpdateLineBlocks(f.tl.musicLine, true);
        f.wnd.OnTimeLineLenMaxChanged(86400000);
        f.Open(f.Wav("b.wav", 1000));
        QCOMPARE(f.tl.musicLine->blocks.size(), 1);
        QCOMPARE(boxes, QStringList{"Warning: Not enough space to insert new block"});
    }

    // The music step on the fake player, from loading to loop and stop.
    void musicStep()
    {
        MediaFixtureWnd f;
        f.Open(f.Wav("song.wav", 3000));
        CMediaTimeBlock* block = f.Music();
        block->start = 1000;
        block->len = 20000;
        f.ctrl->UpdateLineBlocks(f.tl.musicLine, true);
        f.wnd.OnTimeLineLenMaxChanged(30000);
        f.player->log.clear();
        f.player->seekable = false;
        f.wnd.pRuler->SetCurTime(0);
        f.wnd.Play();
        f.TickTo(975);
        QCOMPARE(f.player->Take(), QString());
        // Entering the block loads the file; the player is set once it can seek.
        f.TickTo(1000);
        QCOMPARE(f.player->Take(), QString("media song.wav"));
        f.TickTo(1100);
        QCOMPARE(f.player->Take(), QString());
        f.player->seekable = true;
        f.TickTo(1125);
        QCOMPARE(f.player->Take(), QString("seek 125, play"));
        QVERIFY(block->playing);
        // Then it runs freely.
        f.TickTo(2000);
        QCOMPARE(f.player->Take(), QString());
        QCOMPARE(block->mediaLen, 3000);
        // The file's end while the block loops: placed at the looped offset.
        emit f.player->stateChanged(QMediaPlayer::StoppedState);
        f.TickTo(4025);
        QCOMPARE(f.player->Take(), QString("seek 1025, play"));
        // Pause and resume through the window.
        f.wnd.Pause();
        f.wnd.Pause();
        QCOMPARE(f.player->Take(), QString("pause, play"));
        // A jump by hand while paused: positioned and paused there.
        f.wnd.Pause();
        f.player->log.clear();
        f.wnd.pRuler->SetCurTime(8500);
        f.wnd.OnCurPosChanged();
        QCOMPARE(f.player->Take(), QString("seek 1500, pause"));
        f.wnd.Pause();
        f.player->log.clear();
        // A non-looping block runs to the file's end and stays silent.
        block->loop = false;
        emit f.player->stateChanged(QMediaPlayer::StoppedState);
        f.TickTo(10000);
        QCOMPARE(f.player->Take(), QString());
        // Sound off stops the player and drops the block.
        f.ctrl->SetMusicSound(false);
        QCOMPARE(f.player->Take(), QString("stop"));
        QVERIFY(!f.ctrl->curMusicBlock);
        f.TickTo(11000);
        QCOMPARE(f.player->Take(), QString());
        f.ctrl->SetMusicSound(true);
        f.TickTo(11025);
        f.TickTo(11050);
        QCOMPARE(f.player->Take(), QString("media song.wav, seek %1, play").arg(f.wnd.playTime - 1000));
        // Stop drops the block and stops the player.
        f.wnd.Stop();
        QCOMPARE(f.player->Take(), QString("stop"));
        QVERIFY(!f.ctrl->curMusicBlock);
        QVERIFY(!f.ctrl->musicLoaded);
    }

    // The time line loops: looping music is placed at its offset for t = 0.
    void loopRestart()
    {
        MediaFixtureWnd f;
        f.Open(f.Wav("song.wav", 3000));
        f.Music()->len = 10000;
        f.ctrl->UpdateLineBlocks(f.tl.musicLine, true);
        f.wnd.OnTimeLineLenMaxChanged(20000);
        f.wnd.pRuler->SetCurTime(0);
        f.wnd.Play();
        f.TickTo(50);
        QCOMPARE(f.player->Take(), QString("media song.wav, seek 50, play"));
        f.TickTo(10000);
        QCOMPARE(f.player->Take(), QString("seek 0, play"));
        QCOMPARE(f.wnd.playTime, 0);
        // A missing file plays nothing and stops a loaded player.
        f.wnd.Stop();
        f.player->log.clear();
        f.Music()->file = f.dir.filePath("gone.wav");
        f.wnd.Play();
        f.TickTo(10100);
        QCOMPARE(f.player->Take(), QString());
        QVERIFY(!f.Music()->resync);
    }

    // Deleting the playing block stops it; a new show drops it all.
    void deleteAndRelease()
    {
        MediaFixtureWnd f;
        f.Open(f.Wav("song.wav", 3000));
        f.wnd.pRuler->SetCurTime(0);
        f.wnd.Play();
        f.TickTo(50);
        f.player->log.clear();
        f.ctrl->selBlocks = {f.Music()};
        f.ctrl->selLines = {f.tl.musicLine};
        f.ctrl->grabOffsets = {0};
        f.ctrl->curBlock = f.Music();
        f.ctrl->RemoveSelected();
        QCOMPARE(f.player->Take(), QString("stop"));
        QVERIFY(!f.ctrl->curMusicBlock);
        f.TickTo(100);
        f.wnd.Stop();
        f.Open(f.Wav("two.wav", 3000));
        f.wnd.Play();
        f.TickTo(200);
        f.player->log.clear();
        f.wnd.Release();
        QCOMPARE(f.player->Take(), QString("stop"));
        QVERIFY(!f.ctrl->curMusicBlock && !f.tl.musicLine);
    }

    // The media entries of the block menu.
    void mediaMenu()
    {
        MediaFixtureWnd f;
        const QString path = f.Wav("song.wav", 4000, 2);
        f.Open(path);
        CMediaTimeBlock* block = f.Music();
        f.Menu("Loops");
        QCOMPARE(f.menu.mid(4), (QStringList{"-", "Set default size", "Loops", "Stereo", "Filter", "Update"}));
        QVERIFY(!block->loop);
        // Stereo computes both channels again.
        f.Menu("Stereo");
        QVERIFY(block->stereo);
        QCOMPARE(block->shownR.size(), 100);
        // Filter: Low-Pass at 2000 Hz, the displayed wave filtered.
        CFilterDlg::execDialog = [](CFilterDlg& dlg) {
            dlg.m_pCheckApply->setChecked(true);
            dlg.m_pRadioLP->click();
            dlg.m_pSpin1->setValue(2000);
            return int(QDialog::Accepted);
        };
        const QVector<qint64> raw = block->shownL;
        f.Menu("Filter");
        QVERIFY(block->filter);
        QCOMPARE(block->fc, 2000);
        QCOMPARE(block->fz, 0);
        QCOMPARE(block->waveL, raw);
        QVERIFY(block->shownL != raw);
        QVERIFY(block->filterScaleL > 0);
        // Cancelled: unchanged.
        CFilterDlg::execDialog = [](CFilterDlg& dlg) {
            dlg.m_pCheckApply->setChecked(false);
            return int(QDialog::Rejected);
        };
        f.Menu("Filter");
        QVERIFY(block->filter);
        // Set default size brings a shortened block back to its media's length.
        block->len = 1500;
        f.ctrl->UpdateLineBlocks(f.tl.musicLine, true);
        f.Menu("Set default size");
        QCOMPARE(block->len, 4000);
        // Update: another file for the block.
        const QString other = f.Wav("other.wav", 2000);
        QString caption;
        SetVXFileDialog([&](bool, QWidget*, QString const& c, QString const&, QString const& filter) {
            caption = c + " | " + filter;
            return other;
        });
        f.Menu("Update");
        QCOMPARE(caption, QString("song.wav | Music files (*.mp3 *.wav *.wma *.cda *.ogg *.aac)"));
        QCOMPARE(block->file, other);
    }

    // The wave form is drawn in the block; two halves in stereo.
    void waveDrawing()
    {
        MediaFixtureWnd f;
        f.Open(f.Wav("song.wav", 4000, 2));
        f.wnd.OnTimeLineLenMaxChanged(8000);
        f.wnd.pRuler->SetZoom(100);
        f.ctrl->UpdateBlocks(nullptr);
        CMediaTimeBlock* block = f.Music();
        const QRect r = block->rect;
        QVERIFY(r.isValid());
        auto pixel = [&](int x, int y) { return f.ctrl->background.picture.toImage().pixelColor(x, y); };
        const QColor wave(50, 50, 50);
        const int loud = r.left() + r.width() / 4;
        const int x = r.left() + r.width() * 3 / 4;
        // Mono: the loud first half fills the block, the quiet half a tenth of it.
        QCOMPARE(pixel(loud, r.top() + 2), wave);
        QCOMPARE(pixel(x, r.bottom() - 2), wave);
        QCOMPARE(pixel(x, r.top() + 2), QColor(235, 204, 106));
        // Stereo: each half has its own bars (the block now selected).
        f.Menu("Stereo");
        const QColor selected(255, 202, 62);
        const int mid = (r.top() + r.bottom()) / 2;
        QCOMPARE(pixel(x, mid - 1), wave);
        QCOMPARE(pixel(x, r.bottom() - 6), selected);
        QCOMPARE(pixel(x, r.bottom()), wave);
        // The wave switch off: the plain block.
        f.ctrl->SetMusicWave(false);
        QCOMPARE(pixel(x, r.bottom() - 2), selected);
    }

    // The real player: with or without a sound backend the clock and the
    // scenes go on, and nothing waits for it.
    void realPlayer()
    {
        PlayFixture f;
        QTemporaryDir dir;
        const QString path = dir.filePath("song.wav");
        QCOMPARE(MakeWav(path, 2000), QString());
        CScene* scene = f.Scene("A");
        f.Block(scene, 500, 1000);
        f.wnd.pCtrl->AddMusicLine(path, false);
        f.wnd.pRuler->SetCurTime(0);
        f.wnd.Play();
        f.TickTo(1000);
        QVERIFY(f.Playing(scene));
        QCOMPARE(f.wnd.playTime, 1000);
        f.TickTo(1600);
        QVERIFY(!f.Playing(scene));
        f.wnd.Stop();
    }
};

TAVREX_TEST(TestTimeLineMedia)
#include "tst_timelinemedia.moc"
