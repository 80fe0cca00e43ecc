#include "MediaFixtures.h"
#include "TestRegistry.h"
#include "ui/timeline/VideoPlayer.h"
#include "ui/timeline/MediaFile.h"
#include "base/Niceness.h"
extern "C" {
#include <libavutil/log.h>
}
#include <QApplication>
#include <QAudioDeviceInfo>
#include <QDir>
#include <QMouseEvent>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <memory>
#include <unistd.h>

namespace {
const QColor first(220, 30, 30);
const QColor second(30, 30, 220);

bool Near(QColor const& a, QColor const& b)
{
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24
        && std::abs(a.blue() - b.blue()) < 24;
}

MediaFixture::Audio Tone(int channels, double seconds, AVCodecID codec = AV_CODEC_ID_PCM_S16LE)
{
    MediaFixture::Audio a;
    a.channels = channels;
    a.rate = 44100;
    a.samples = (long long)(44100 * seconds);
    a.codec = codec;
    a.value = MediaFixture::Square([](int ch, long long) { return 1000.0 * (ch + 1); });
    return a;
}
}

class TestVideoPlayer : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString clip; // 2 s at 25 fps, 160 x 120, one colour per second, stereo s16
    int falseKey = -1; // the picture of falsekey.m2ts taken for a key picture

    QString Make(QString const& name, double seconds, MediaFixture::Audio const* audio)
    {
        MediaFixture::Video v;
        v.frames = int(seconds * 25);
        v.colour = [](int frame) { return frame < 25 ? first : second; };
        const QString path = dir.filePath(name);
        const QString error = MediaFixture::Write(path, "matroska", &v, audio);
        if (!error.isEmpty())
            qWarning() << error;
        return path;
    }

    QColor Shown(CVideoPlayer const& player) { return player.screenShot().pixelColor(80, 60); }

    // The clip opened with its sound, set up without a device: no audio output to start.
    static void SoundByHand(CVideoPlayer& player, QString const& path)
    {
        CVideoSound::withoutDevice = true;
        QVERIFY(player.open(path, true));
        player.Settle();
        QVERIFY(player.audioReady && player.soundActive);
    }

    // 4 s of numbered 64 x 64 pictures at 25 fps, a key frame a second unless gop says otherwise.
    QString Numbered(QString const& name, AVCodecID codec, int bFrames, const char* container = "matroska",
                     int gop = 25, int firstNumber = 0, MediaFixture::Audio const* audio = nullptr,
                     int frames = 100)
    {
        MediaFixture::Video v;
        v.width = v.height = 64;
        if (codec == AV_CODEC_ID_MPEG2VIDEO) {
            // Pictures this small share a pack, and after a seek the demuxer gives them the stamps
            // of the wrong pictures.
            v.width = 320;
            v.height = 240;
        }
        v.frames = frames;
        v.gop = gop;
        v.codec = codec;
        v.bFrames = bFrames;
        v.paint = [firstNumber](int frame, AVFrame* yuv) { MediaFixture::PaintNumber(firstNumber + frame, yuv); };
        const QString path = dir.filePath(name);
        const QString error = MediaFixture::Write(path, container, &v, audio);
        if (!error.isEmpty())
            qWarning() << error;
        return path;
    }

    // Marks a picture in the middle of a group of an H.264 transport stream as a key picture
    // that does not decode: the first B picture from frame on that no other refers to gets the
    // kind of an IDR slice. The parser takes it for a key picture; the decoder refuses it, and
    // after a seek shows nothing until the next real key picture. Returns its frame.
    static int FalseKeyPicture(QString const& path, int frame)
    {
        AVFormatContext* fmt = nullptr;
        if (avformat_open_input(&fmt, path.toUtf8().constData(), nullptr, nullptr) < 0)
            return -1;
        avformat_find_stream_info(fmt, nullptr);
        AVStream const* st = fmt->streams[0];
        const QByteArray slice("\x00\x00\x01\x01", 4);
        AVPacket* packet = av_packet_alloc();
        int64_t pos = -1;
        while (pos < 0 && av_read_frame(fmt, packet) >= 0) {
            const int64_t at = av_rescale_q(packet->pts - st->start_time, st->time_base, AVRational{1, 25});
            const QByteArray data = QByteArray::fromRawData((const char*)packet->data, packet->size);
            if (packet->stream_index == 0 && at >= frame && data.contains(slice)) {
                pos = packet->pos;
                frame = int(at);
            }
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        avformat_close_input(&fmt);
        QFile file(path);
        if (pos < 0 || !file.open(QIODevice::ReadWrite) || !file.seek(pos))
            return -1;
        // The slice follows the access unit delimiter within the first transport packet.
        const int at = file.read(188).indexOf(slice);
        if (at < 0 || !file.seek(pos + at + 3) || file.write("\x05", 1) != 1)
            return -1;
        return frame;
    }

    // Packets handed to the decoder after those of a jump's picture: the pictures made ready
    // after it and the decoder's delay (B-pictures and up to four threads).
    static constexpr int kAfterJump = 12;

    static int Number(CVideoPlayer const& player) { return MediaFixture::ReadNumber(player.screenShot()); }

    // Paused, each jump shows the picture of its time once the player's thread has made it.
    static void JumpsShowTheirPictures(CVideoPlayer& player, std::initializer_list<int> times)
    {
        for (int ms : times) {
            player.seek(ms);
            player.Settle();
            QCOMPARE(Number(player), ms / 40);
        }
    }

    // The players' clock while a test runs: it moves only when the test moves it.
    qint64 now = 0;
    void UseVirtualClock()
    {
        now = 0;
        CVideoPlayer::clock = [this] { return now; };
    }

    // Playing on the virtual time now, the frame timer left to the test.
    static void Play(CVideoPlayer& player)
    {
        player.play();
        player.frameTimer->stop();
    }
    // A tick of the frame timer, then what the player's thread made for it shown.
    static void Tick(CVideoPlayer& player)
    {
        QMetaObject::invokeMethod(&player, "OnTimer");
        player.Settle();
    }

    using Gate = MediaFixture::Gate;

    // The two-colour clip playing on the virtual clock, its first picture shown.
    void PlayTheClip(CVideoPlayer& player)
    {
        QVERIFY(player.open(clip, false));
        player.Settle();
        Play(player);
        Tick(player);
    }

    static void Clips()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("mpeg4") << QStringLiteral("mpeg4.mkv");
        QTest::newRow("h264 with B-frames") << QStringLiteral("h264.mkv");
        // No index: a seek lands on a packet near the time, inside a group of pictures.
        QTest::newRow("mpeg2 program stream") << QStringLiteral("mpeg2.mpg");
        QTest::newRow("mpeg2 vob") << QStringLiteral("mpeg2.vob");
        QTest::newRow("mpeg2 transport stream") << QStringLiteral("mpeg2.ts");
        QTest::newRow("mpeg2 m2ts") << QStringLiteral("mpeg2.m2ts");
    }

private slots:
    void cleanup()
    {
        CVideoDecoder::indexKeys = true;
        CVideoPlayer::clock = nullptr;
        CVideoDecoder::hook = nullptr;
        CVideoSound::hook = nullptr;
        CVideoSound::withoutDevice = false;
    }

    void initTestCase()
    {
        const MediaFixture::Audio audio = Tone(2, 2);
        clip = Make(QStringLiteral("clip.mkv"), 2, &audio);
        Numbered(QStringLiteral("mpeg4.mkv"), AV_CODEC_ID_MPEG4, 0);
        Numbered(QStringLiteral("h264.mkv"), AV_CODEC_ID_H264, 2);
        const MediaFixture::Audio tone = Tone(2, 4);
        Numbered(QStringLiteral("sound.mkv"), AV_CODEC_ID_MPEG4, 0, "matroska", 25, 0, &tone);
        Numbered(QStringLiteral("sound2.mkv"), AV_CODEC_ID_MPEG4, 0, "matroska", 25, 0, &tone);
        // Groups of 12 pictures with B-frames, as on a DVD.
        Numbered(QStringLiteral("mpeg2.mpg"), AV_CODEC_ID_MPEG2VIDEO, 2, "mpeg", 12);
        Numbered(QStringLiteral("mpeg2.vob"), AV_CODEC_ID_MPEG2VIDEO, 2, "vob", 12);
        Numbered(QStringLiteral("mpeg2.ts"), AV_CODEC_ID_MPEG2VIDEO, 2, "mpegts", 12);
        Numbered(QStringLiteral("mpeg2.m2ts"), AV_CODEC_ID_MPEG2VIDEO, 2, "mpegts", 12);
        Numbered(QStringLiteral("h264.m2ts"), AV_CODEC_ID_H264, 2, "mpegts", 100);
        Numbered(QStringLiteral("groups.m2ts"), AV_CODEC_ID_H264, 2, "mpegts", 25);
        falseKey = FalseKeyPicture(Numbered(QStringLiteral("falsekey.m2ts"), AV_CODEC_ID_H264, 2, "mpegts", 100, 0, nullptr, 200), 110);
        Numbered(QStringLiteral("raw.h264"), AV_CODEC_ID_H264, 2, "h264");
        Numbered(QStringLiteral("raw.m2v"), AV_CODEC_ID_MPEG2VIDEO, 2, "mpeg2video", 12);
        QFile mpg(dir.filePath(QStringLiteral("mpeg2.mpg")));
        QFile joined(dir.filePath(QStringLiteral("joined.mpg")));
        QVERIFY(mpg.open(QIODevice::ReadOnly) && joined.open(QIODevice::WriteOnly));
        const QByteArray data = mpg.readAll();
        QCOMPARE(joined.write(data + data), qint64(2 * data.size()));
        // Two files joined whose stamps both start at 0: pictures 0-99, then 100-199.
        for (const char* container : {"mpegts", "mpeg"}) {
            const QString name = QString("joined-%1").arg(container);
            const QString one = Numbered(name + "-1", AV_CODEC_ID_MPEG2VIDEO, 2, container, 12);
            const QString two = Numbered(name + "-2", AV_CODEC_ID_MPEG2VIDEO, 2, container, 12, 100);
            QFile a(one), b(two), out(dir.filePath(name));
            QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
            QVERIFY(out.write(a.readAll() + b.readAll()) > 0);
        }
    }

    void rules()
    {
        QCOMPARE(CVideoPlayer::FrameRate(AVRational{0, 0}), 25.0);
        QCOMPARE(CVideoPlayer::FrameRate(AVRational{0, 1}), 25.0);
        QCOMPARE(CVideoPlayer::FrameRate(AVRational{2000, 1}), 25.0);
        QCOMPARE(CVideoPlayer::FrameRate(AVRational{1000, 1}), 1000.0);
        QCOMPARE(CVideoPlayer::FramePeriod(1000.0), 1);
        QCOMPARE(CVideoPlayer::FramePeriod(29.97), 33);
        QCOMPARE(CVideoPlayer::DurationSeconds(AV_NOPTS_VALUE), 0);
        QCOMPARE(CVideoPlayer::DurationSeconds(999999), 0);
        QCOMPARE(CVideoPlayer::DurationSeconds(2500000), 2);
        QCOMPARE(CVideoPlayer::TargetFrame(0, 0, 1234), 0);
        QCOMPARE(CVideoPlayer::TargetFrame(50, 2, 1500), 37);
        QCOMPARE(CVideoPlayer::ResyncInterval(2), 300000);
        QCOMPARE(CVideoPlayer::ResyncInterval(3), 60000);
    }

    void openAndSeek()
    {
        CVideoPlayer player;
        QVERIFY(player.open(clip, false));
        QVERIFY(player.screenShot().isNull());
        player.Settle();
        QCOMPARE(QSize(player.width, player.height), QSize(160, 120));
        QCOMPARE(player.duration, 2);
        QCOMPARE(player.frameCount, 50);
        QCOMPARE(player.framePeriod, 40);
        QVERIFY(player.isSeekable());

        player.pause();
        player.seek(1500);
        player.Settle();
        QCOMPARE(player.position, 1500);
        QCOMPARE(player.frameCounter, 37);
        QVERIFY(Near(Shown(player), second));
        player.seek(0);
        player.Settle();
        QVERIFY(Near(Shown(player), first));
        player.seek(1000);
        player.Settle();
        QVERIFY(Near(Shown(player), second));
        player.seek(960);
        player.Settle();
        QVERIFY(Near(Shown(player), first));

        // The open path again changes nothing: no rewind, no stop.
        QVERIFY(player.open(clip, false));
        player.Settle();
        QCOMPARE(player.position, 960);
        QVERIFY(player.paused);
        QVERIFY(Near(Shown(player), first));

        // A shot taken before close stays valid after it; the player's own is null.
        const QImage shot = player.screenShot();
        player.close();
        QVERIFY(player.screenShot().isNull());
        QVERIFY(!player.isSeekable());
        QVERIFY(Near(shot.pixelColor(80, 60), first));

        QVERIFY(!player.open(dir.filePath(QStringLiteral("missing.mkv")), false));
        QVERIFY(!player.open(QStringLiteral("http://127.0.0.1:9/x.mkv"), false));
    }

    void finishedOnEveryDisplayAfterTheEnd()
    {
        CVideoPlayer player;
        QVERIFY(player.open(clip, false));
        player.Settle();
        QSignalSpy finished(&player, SIGNAL(finished()));
        player.pause();
        player.seek(1980);
        player.Settle();
        QCOMPARE(finished.count(), 0);
        QVERIFY(Near(Shown(player), second));
        player.DisplayCurrentFrame();
        player.DisplayCurrentFrame();
        QCOMPARE(finished.count(), 2);
        // Re-sought: pictures again.
        player.seek(100);
        player.Settle();
        QVERIFY(Near(Shown(player), first));
        QCOMPARE(finished.count(), 2);
    }

    void stopAndPause()
    {
        UseVirtualClock();
        CVideoPlayer player;
        QVERIFY(player.open(clip, false));
        player.Settle();
        player.play();
        QVERIFY(player.playing);
        QVERIFY(player.frameTimer->isActive());
        player.seek(1200);
        player.Settle();
        QVERIFY(player.playing);
        player.pause();
        QVERIFY(!player.frameTimer->isActive());
        QCOMPARE(player.position, 1200);
        QVERIFY(player.paused);
        player.DisplayCurrentFrame();
        player.Settle();
        player.DisplayCurrentFrame();
        QVERIFY(!player.screenShot().isNull());
        player.stop();
        QVERIFY(!player.playing && !player.paused);
        QCOMPARE(player.position, 0);
        QVERIFY(player.screenShot().isNull());
        // Stopped at the start: the next display shows the first picture.
        player.DisplayCurrentFrame();
        player.Settle();
        player.DisplayCurrentFrame();
        QVERIFY(Near(Shown(player), first));
    }

    // Under a second: duration 0, the pictures follow the position all the same.
    void shortClip()
    {
        const QString path = Make(QStringLiteral("half.mkv"), 0.5, nullptr);
        CVideoPlayer player;
        QVERIFY(player.open(path, false));
        player.Settle();
        QCOMPARE(player.duration, 0);
        QCOMPARE(player.frameCount, 0);
        QCOMPARE(player.GetCurrentFrame(), 0);
        for (int frame = 0; frame < 3; frame++) {
            player.position = frame * 40;
            player.DisplayCurrentFrame();
            player.Settle();
            player.DisplayCurrentFrame();
            QCOMPARE(player.frameCounter, frame);
        }
        player.seek(300);
        player.Settle();
        QCOMPARE(player.targetFrame, 0);
        // Played on the frame timer to its end: finished() on every tick after it.
        QSignalSpy finished(&player, SIGNAL(finished()));
        player.play();
        QTRY_VERIFY(finished.count() >= 2);
        QVERIFY(player.playing);
        player.stop();
        QVERIFY(!player.frameTimer->isActive());
    }

    // Without a sound device (as here and on CI) the picture plays alone.
    void openWithoutSoundDevice()
    {
        const MediaFixture::Audio audio = Tone(3, 1);
        const QString path = Make(QStringLiteral("3ch.mkv"), 1, &audio);
        CVideoPlayer player;
        QVERIFY(player.open(path, true));
        player.Settle();
        QCOMPARE(player.resyncInterval, 60000);
        if (!QAudioDeviceInfo::defaultOutputDevice().isNull())
            QSKIP("a sound device exists");
        QVERIFY(!player.audioReady);
        QVERIFY(!player.soundActive);
        player.play();
        QVERIFY(player.playing);
        QVERIFY(player.frameTimer->isActive());
        player.setSound(true);
        QVERIFY(!player.soundActive);
    }

    // The sound flow without a device.
    void soundThreadFlow()
    {
        CVideoPlayer player;
        SoundByHand(player, clip);

        // The frames wait for the first PCM.
        player.play();
        QVERIFY(!player.playing);
        QTRY_VERIFY(player.playing);
        QVERIFY(player.audioStartPending);
        QVERIFY(player.soundThread->wait(60000));
        QTRY_COMPARE(player.audio->pcm.Size(), qint64(2 * 44100 * 4));

        // A re-seek asked as the thread ended is taken once it has finished.
        player.audio->pcm.Clear();
        player.position = 1000;
        player.soundThread->Seek(1000);
        player.soundThread->RequestSeek();
        QMetaObject::invokeMethod(&player, "OnSoundFinished");
        QVERIFY(player.soundThread->wait(60000));
        QVERIFY(!player.soundThread->TakeSeekRequest());
        QVERIFY(player.audio->pcm.Size() > 0);
        QVERIFY(player.audio->pcm.Size() <= qint64(44100 * 4));
        player.stop();

        // A thread that hands on nothing (it could not prepare the file): the frames start
        // without it.
        player.soundThread->Release();
        player.play();
        QVERIFY(!player.playing);
        QTRY_VERIFY(player.playing);
        QVERIFY(!player.audioStartPending);
    }

    // The picture starts with the sound: the clock play() started starts again when the first
    // sound is ready, however long the thread took to get it.
    void clockStartsWithTheSound()
    {
        qint64 now = 0;
        CVideoPlayer::clock = [&now] { return now; };
        CVideoPlayer player;
        SoundByHand(player, clip);
        player.play();
        QVERIFY(!player.playing);
        now += 500000000;
        QTRY_VERIFY(player.playing);
        Tick(player);
        QCOMPARE(player.position, 0);
        now += 40000000;
        Tick(player);
        QCOMPARE(player.position, 40);
        player.stop();
    }

    // Ten minutes of play on a clock whose ticks come a little late, as a busy timer's do: the
    // picture stays within one frame period of the play time all the way.
    void framesFollowTheClock()
    {
        MediaFixture::Video v;
        v.width = v.height = 64;
        v.frames = 601 * 25;
        v.gop = 250;
        v.paint = MediaFixture::PaintNumber;
        const QString path = dir.filePath(QStringLiteral("numbered.mkv"));
        QCOMPARE(MediaFixture::Write(path, "matroska", &v, nullptr), QString());
        qint64 now = 0;
        CVideoPlayer::clock = [&now] { return now; };
        CVideoPlayer player;
        QVERIFY(player.open(path, false));
        player.Settle();
        QCOMPARE(player.frameCount, 601 * 25);
        player.play();
        // Only the ticks below move the picture.
        player.frameTimer->stop();
        for (int tick = 0, minute = 1; minute <= 10; tick++) {
            now += 40000000 + (tick % 7) * 300000;
            Tick(player);
            if (now < minute * 60000000000LL)
                continue;
            const qint64 playMs = now / 1000000;
            const int shown = MediaFixture::ReadNumber(player.screenShot());
            QVERIFY2(std::abs(shown * 40 - playMs) <= 40,
                     qPrintable(QString("frame %1 at %2 ms").arg(shown).arg(playMs)));
            minute++;
        }
        CVideoPlayer::clock = nullptr;
    }

    // The picture shown is the one whose time stamp is the latest at or before the position,
    // whether the decoder hands pictures out at once or packets later: at a cursor move (the
    // last picture too, which the decoder gives only when told the file has ended) and on
    // every tick of play.
    void picturesByTheirTime_data() { Clips(); }
    void picturesByTheirTime()
    {
        QFETCH(QString, name);
        UseVirtualClock();
        CVideoPlayer player;
        QVERIFY(player.open(dir.filePath(name), false));
        player.Settle();
        player.pause();
        for (int ms : {0, 620, 1530, 1000, 3990, 2990, 40, 1210}) {
            player.seek(ms);
            player.Settle();
            QCOMPARE(Number(player), ms / 40);
        }
        player.seek(0);
        player.Settle();
        Play(player);
        for (int tick = 1; tick <= 70; tick++) {
            now += 40000000 + (tick % 5) * 3000000;
            Tick(player);
            QCOMPARE(Number(player), int(now / 1000000) / 40);
        }
    }

    // A pause holds the position where the play clock was at the pause, not at the last tick,
    // and not rounded to the millisecond: 40 pauses between two milliseconds lose nothing.
    void pauseAndResumeKeepThePlace_data() { Clips(); }
    void pauseAndResumeKeepThePlace()
    {
        QFETCH(QString, name);
        UseVirtualClock();
        CVideoPlayer player;
        QVERIFY(player.open(dir.filePath(name), false));
        player.Settle();
        Play(player);
        qint64 played = 0;
        for (int pair = 0; pair < 40; pair++) {
            now += 40000000;
            Tick(player);
            now += 17600000;
            player.pause();
            played += 57600000;
            now += 300000000;
            Play(player);
        }
        now += 40000000;
        played += 40000000;
        Tick(player);
        QCOMPARE(player.position, int(played / 1000000));
        QCOMPARE(Number(player), int(played / 1000000) / 40);
    }

    // Positioning the file takes time that the time line counts: playing on from a seek, the
    // clock counts from the seek's start, not from when the file was ready.
    void seekCountsFromItsStart()
    {
        // The seek looks at the clock as it starts; the positioning then takes 300 ms.
        bool seeking = false;
        CVideoPlayer::clock = [&] {
            const qint64 read = now;
            if (seeking)
                now += 300000000;
            seeking = false;
            return read;
        };
        CVideoPlayer player;
        QVERIFY(player.open(dir.filePath(QStringLiteral("h264.mkv")), false));
        player.Settle();
        Play(player);
        now += 40000000;
        Tick(player);
        seeking = true;
        player.seek(1000);
        player.Settle();
        QVERIFY(player.frameTimer->isActive());
        player.frameTimer->stop();
        Tick(player);
        QCOMPARE(player.position, 1300);
        QCOMPARE(Number(player), 1300 / 40);
    }

    // Pictures without time stamps (a raw H.264 stream) or whose stamps go back (two program
    // streams joined end to end): each is shown a frame period after the one before, where
    // taking them as due decoded the whole file at one display.
    void picturesWithoutUsableStamps_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pictures");
        QTest::newRow("no time stamps") << QStringLiteral("raw.h264") << 100;
        QTest::newRow("stamps going back") << QStringLiteral("joined.mpg") << 200;
    }
    void picturesWithoutUsableStamps()
    {
        QFETCH(QString, name);
        QFETCH(int, pictures);
        UseVirtualClock();
        CVideoPlayer player;
        QVERIFY(player.open(dir.filePath(name), false));
        player.Settle();
        player.pause();
        player.DisplayCurrentFrame();
        player.Settle();
        QCOMPARE(Number(player), 0);
        Play(player);
        for (int tick = 0; tick < pictures; tick++) {
            Tick(player);
            QCOMPARE(Number(player), tick % 100);
            now += 40000000;
        }
    }

    // A jump while playing, forward and back, into the middle of a group of pictures: the
    // next tick shows the picture of the play time.
    void seekWhilePlaying_data() { Clips(); }
    void seekWhilePlaying()
    {
        QFETCH(QString, name);
        UseVirtualClock();
        CVideoPlayer player;
        QVERIFY(player.open(dir.filePath(name), false));
        player.Settle();
        Play(player);
        for (int ms : {1530, 620, 2210, 100, 3300}) {
            now += 13000000;
            player.seek(ms);
            player.Settle();
            QVERIFY(player.frameTimer->isActive());
            player.frameTimer->stop();
            for (int tick = 1; tick <= 5; tick++) {
                now += 40000000;
                Tick(player);
                QCOMPARE(Number(player), (ms + tick * 40) / 40);
            }
        }
    }

    // Each picture is shown at its own time, whatever the phase of a start, a resume or a jump:
    // the picture of the play time at once, then each tick when the next picture is due. The
    // frame timer is run on the virtual clock by hand.
    void picturesShownAtTheirTime_data() { Clips(); }
    void picturesShownAtTheirTime()
    {
        QFETCH(QString, name);
        UseVirtualClock();
        CVideoPlayer player;
        QVERIFY(player.open(dir.filePath(name), false));
        player.Settle();
        auto run = [&](const char* after) {
            const int from = player.position;
            for (int tick = 0; player.position < from + 400; tick++) {
                QVERIFY2(tick < 40, after);
                QVERIFY(player.frameTimer->isActive());
                now += qint64(player.frameTimer->interval()) * 1000000;
                Tick(player);
                QCOMPARE(Number(player), player.position / 40);
                const int late = tick == 0 ? player.position - from : player.position % 40;
                QVERIFY2(late == 0, qPrintable(QString("%1: frame %2 shown %3 ms after its time")
                                                   .arg(after).arg(Number(player)).arg(late)));
            }
        };
        player.play();
        run("play");
        now += 17000000;
        player.pause();
        now += 300000000;
        player.play();
        run("resume");
        now += 13000000;
        player.seek(1530);
        run("jump back");
        player.seek(2213);
        run("jump on");
        player.stop();
    }

    // Stamps that start again half way (two files joined): a jump lands on the picture of its
    // place on the line, in either half, where the stamps alone name two.
    void jumpIntoJoinedFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("transport stream") << QStringLiteral("joined-mpegts");
        QTest::newRow("program stream") << QStringLiteral("joined-mpeg");
    }
    void jumpIntoJoinedFile()
    {
        QFETCH(QString, name);
        CVideoPlayer player;
        QVERIFY(player.open(dir.filePath(name), false));
        player.pause();
        JumpsShowTheirPictures(player, {600, 4600, 3000, 7000, 1240, 5020, 3990, 4000});
    }

    // The player's thread held at the open of a new block and at a jump: play, the ticks and
    // the jump return all the same, the picture on show stays up until the new one is decoded,
    // and once the thread runs again the picture is the one of the play time, the time lost
    // to the open made up.
    void theTickNeverWaits()
    {
        Gate gate;
        auto& [entered, release, blocking, timedOut] = gate;
        CVideoDecoder::hook = gate.Hook();
        UseVirtualClock();
        CVideoPlayer player;
        PlayTheClip(player);
        QVERIFY(Near(Shown(player), first));

        // A block entered 2 s into a clip, as the time line does it: open, place, play.
        blocking = true;
        QVERIFY(player.open(dir.filePath(QStringLiteral("h264.mkv")), false));
        player.seek(2000, now);
        player.play(now);
        QVERIFY(entered.tryAcquire(1, 10000));
        for (int tick = 0; tick < 20; tick++) {
            now += 25000000;
            QMetaObject::invokeMethod(&player, "OnTimer");
            QVERIFY(Near(Shown(player), first));
        }
        QVERIFY(player.playing);
        QVERIFY(!timedOut);
        blocking = false;
        release.release();
        player.Settle();
        QCOMPARE(player.position, 2500);
        QCOMPARE(Number(player), 2500 / 40);

        // A jump back while playing: the picture before it stays until the jump's is made.
        blocking = true;
        player.seek(600, now);
        QVERIFY(entered.tryAcquire(1, 10000));
        for (int tick = 0; tick < 8; tick++) {
            now += 25000000;
            QMetaObject::invokeMethod(&player, "OnTimer");
            QCOMPARE(Number(player), 2500 / 40);
        }
        QVERIFY(!timedOut);
        blocking = false;
        release.release();
        player.Settle();
        QCOMPARE(Number(player), 800 / 40);
    }

    // The sound's set-up (device, stream, decoder, resampler) held as each of two blocks with
    // sound is entered: the ticks play the new block's pictures without it, a block entered
    // meanwhile drops the held set-up without waiting, and once set up the sound joins the
    // picture at the play time.
    void soundSetUpNeverHoldsTheTick()
    {
        Gate gate;
        auto& [entered, release, blocking, timedOut] = gate;
        CVideoSound::hook = gate.Hook();
        CVideoSound::withoutDevice = true;
        UseVirtualClock();
        CVideoPlayer player;
        PlayTheClip(player);

        blocking = true;
        int from = 1000;
        for (const char* name : {"sound.mkv", "sound2.mkv"}) {
            QVERIFY(player.open(dir.filePath(QLatin1String(name)), true));
            player.seek(from, now);
            player.play(now);
            // The second block's set-up waits behind the first, still held.
            if (from == 1000) {
                QTRY_VERIFY(entered.available() > 0);
                entered.acquire();
            }
            for (int tick = 1; tick <= 20; tick++) {
                now += 25000000;
                QMetaObject::invokeMethod(&player, "OnTimer");
                player.Settle(false);
                QCOMPARE(player.position, from + tick * 25);
                QCOMPARE(Number(player), player.position / 40);
            }
            QVERIFY(player.playing);
            QVERIFY(!player.audioReady);
            QVERIFY(!timedOut);
            from = 2000;
        }
        // The first set-up, let go after its block was left, is not taken for the second's.
        release.release();
        QVERIFY(entered.tryAcquire(1, 10000));
        QCoreApplication::processEvents();
        QVERIFY(!player.audioReady);
        blocking = false;
        release.release();
        player.Settle();
        QVERIFY(!timedOut);
        QVERIFY(player.soundActive);
        QCOMPARE(player.soundThread->Position(), 2500);
        QTRY_VERIFY(player.audio->pcm.Size() > 0);
        now += 40000000;
        Tick(player);
        QCOMPARE(player.position, 2540);
        QVERIFY(player.playing);
    }

    // Raw picture streams (no container, so no stamps of their own and no length): they hold
    // a picture, and each picture is shown at its time, after a jump too.
    void rawStreams_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("h264") << QStringLiteral("raw.h264");
        QTest::newRow("mpeg2") << QStringLiteral("raw.m2v");
    }
    void rawStreams()
    {
        QFETCH(QString, name);
        const QString path = dir.filePath(name);
        QCOMPARE(Media::Probe(path), Media::Picture);
        UseVirtualClock();
        CVideoPlayer player;
        QVERIFY(player.open(path, false));
        player.pause();
        JumpsShowTheirPictures(player, {1530, 600, 3990});
        player.seek(0);
        Play(player);
        for (int tick = 0; tick < 30; tick++) {
            Tick(player);
            QCOMPARE(Number(player), tick);
            now += 40000000;
        }
        // Played through from a block's start whose open came late (a loaded machine): the
        // clock ran on meanwhile, and the pictures decoded to catch up are counted all the same.
        Gate gate;
        CVideoDecoder::hook = gate.Hook();
        gate.blocking = true;
        CVideoPlayer late;
        QVERIFY(late.open(path, false));
        late.seek(0, now);
        late.play(now);
        QVERIFY(gate.entered.tryAcquire(1, 10000));
        const qint64 start = now;
        now += 2600000000LL;
        QMetaObject::invokeMethod(&late, "OnTimer");
        late.frameTimer->stop();
        gate.blocking = false;
        gate.release.release();
        QVERIFY(!gate.timedOut);
        for (int tick = 0; tick < 30; tick++) {
            Tick(late);
            QCOMPARE(Number(late), int((now - start) / 1000000) / 40);
            now += 40000000;
        }

        // Jumps while playing, far enough that the pictures before are caught up with.
        for (int ms : {3000, 2400}) {
            player.seek(ms, now);
            for (int tick = 0; tick < 10; tick++) {
                Tick(player);
                QCOMPARE(Number(player), ms / 40 + tick);
                now += 40000000;
            }
        }
    }

    // H.264 in a transport stream: a jump by time lands on any packet, and the pictures before
    // the next key picture cannot be decoded (their references are missing). Once the key
    // pictures are gathered, a jump starts at the one before its time; by time, the packets
    // before a key picture are read past, not decoded (the decoder complains of each). Either
    // way the jump shows its picture, and the decoder is handed no more than the pictures from
    // that key picture on, the few made ready after the jump and its own delay. So too for a jump
    // that comes with the open (a click into another block), before any picture was read.
    void jumpIntoTransportStreamFromKeyPicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("gop");
        QTest::addColumn<bool>("indexed");
        QTest::addColumn<bool>("withTheOpen");
        QTest::newRow("one group") << QStringLiteral("h264.m2ts") << 100 << true << false;
        QTest::newRow("one group, by time") << QStringLiteral("h264.m2ts") << 100 << false << false;
        QTest::newRow("groups of a second") << QStringLiteral("groups.m2ts") << 25 << true << false;
        QTest::newRow("groups of a second, with the open") << QStringLiteral("groups.m2ts") << 25 << true << true;
    }
    void jumpIntoTransportStreamFromKeyPicture()
    {
        QFETCH(QString, name);
        QFETCH(int, gop);
        QFETCH(bool, indexed);
        QFETCH(bool, withTheOpen);
        static std::atomic<int> complaints{0};
        av_log_set_callback([](void*, int level, const char*, va_list) {
            if (level <= AV_LOG_ERROR)
                complaints++;
        });
        CVideoDecoder::indexKeys = indexed;
        MediaFixture::Gate gate;
        CVideoDecoder::hook = gate.Hook();
        std::unique_ptr<CVideoPlayer> player;
        // With the open, the decoder is held there until the jump is asked for.
        auto open = [&](int ms) {
            player = std::make_unique<CVideoPlayer>();
            gate.blocking = withTheOpen;
            QVERIFY(player->open(dir.filePath(name), false));
            player->pause();
            if (withTheOpen) {
                QVERIFY(gate.entered.tryAcquire(1, 3000));
                player->seek(ms);
                gate.blocking = false;
                gate.release.release();
            }
            player->Settle();
        };
        if (!withTheOpen)
            open(0);
        complaints = 0;
        for (int ms : {3500, 1700, 40, 2600, 3960, 80, 1960, 990, 1000, 2040}) {
            const int64_t sent = CVideoDecoder::packetsSent;
            if (withTheOpen) {
                open(ms);
                QVERIFY(!gate.timedOut);
                QCOMPARE(Number(*player), ms / 40);
            } else {
                JumpsShowTheirPictures(*player, {ms});
            }
            const int frame = ms / 40;
            QVERIFY2(CVideoDecoder::packetsSent - sent <= frame % gop + 1 + kAfterJump,
                     qPrintable(QStringLiteral("%1 ms: %2 packets").arg(ms).arg(CVideoDecoder::packetsSent - sent)));
        }
        av_log_set_callback(av_log_default_callback);
        QCOMPARE(complaints.load(), 0);
    }

    // A jump lands on a picture taken for a key picture that gives nothing until the next real
    // one, 90 pictures on: the decoder gives up 16 pictures past the time looked for and the
    // jump goes further back, to the real key picture before (the pictures after the false one
    // show what the decoder makes of it, so only the cost is checked).
    void falseKeyPictureGivesUpPastTheTarget_data()
    {
        QTest::addColumn<bool>("indexed");
        QTest::newRow("by time") << false;
        QTest::newRow("from the gathered key pictures") << true;
    }
    void falseKeyPictureGivesUpPastTheTarget()
    {
        QFETCH(bool, indexed);
        QVERIFY(falseKey > 100 && falseKey < 114);
        CVideoDecoder::indexKeys = indexed;
        CVideoPlayer player;
        QVERIFY(player.open(dir.filePath(QStringLiteral("falsekey.m2ts")), false));
        player.pause();
        player.Settle();
        const int64_t sent = CVideoDecoder::packetsSent;
        player.seek(115 * 40);
        player.Settle();
        const int shown = Number(player);
        QVERIFY2(shown >= 100 && shown <= 115, qPrintable(QString::number(shown)));
        // From the false key picture to 16 past the time, then from the real one to the time.
        const int64_t most = (115 - falseKey + 1 + 16) + (115 - 100 + 1) + kAfterJump;
        QVERIFY2(CVideoDecoder::packetsSent - sent <= most,
                 qPrintable(QStringLiteral("%1 packets").arg(CVideoDecoder::packetsSent - sent)));
    }

    // A jump deep into a long group of pictures decodes flat out on every codec thread: the
    // decoder's thread and each thread the codec starts run below the thread that made the player
    // (the tick's), whatever the file.
    void decoderThreadsYieldToTheTick_data() { Clips(); }
    void decoderThreadsYieldToTheTick()
    {
        QFETCH(QString, name);
        auto tasks = [] { return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot); };
        const QStringList before = tasks();
        std::atomic<int> decoderThread{0};
        CVideoDecoder::hook = [&] { decoderThread = int(gettid()); };
        const int mine = Niceness::Of();
        if (mine >= 19)
            QSKIP("already at the lowest priority");
        CVideoPlayer player;
        QVERIFY(player.open(dir.filePath(name), false));
        player.pause();
        player.seek(2600);
        player.Settle();
        QVERIFY(decoderThread != 0);
        QVERIFY(Niceness::Of(decoderThread) > mine);
        int started = 0;
        for (QString const& task : tasks()) {
            if (before.contains(task))
                continue;
            started++;
            QVERIFY2(Niceness::Of(task.toInt()) > mine, qPrintable(task));
        }
        // The codec's own threads, where it has more than one.
        QVERIFY(started >= (QThread::idealThreadCount() > 1 ? 2 : 1));
    }

    void selection()
    {
        CVideoPlayer player;
        player.resize(200, 200);
        QVERIFY(player.open(clip, false));
        player.Settle();
        player.pause();
        player.seek(0);
        player.Settle();
        player.setDisplayMode(CVideoPlayer::Center);
        player.enableSelection(true);
        // Dragged right to left: the same rectangle as left to right.
        QTest::mousePress(&player, Qt::LeftButton, {}, QPoint(50, 60));
        QMouseEvent move(QEvent::MouseMove, QPointF(20, 40), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&player, &move);
        QTest::mouseRelease(&player, Qt::LeftButton, {}, QPoint(20, 40));
        QCOMPARE(player.selection, QRect(20, 40, 30, 20));
        // A click without movement keeps it.
        QTest::mouseClick(&player, Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(player.selection, QRect(20, 40, 30, 20));
        // Centred at (20, 40): the selection starts at the frame's corner.
        const QImage part = player.screenShot();
        QCOMPARE(part.size(), QSize(30, 20));
        QVERIFY(Near(part.pixelColor(0, 0), first));
        player.enableSelection(false);
        QCOMPARE(player.screenShot().size(), QSize(160, 120));
    }
};

class TestSoundThread : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString Make(QString const& name, MediaFixture::Audio const& audio)
    {
        const QString path = dir.filePath(name);
        const QString error = MediaFixture::Write(path, "matroska", nullptr, &audio);
        if (!error.isEmpty())
            qWarning() << error;
        return path;
    }

    static void Run(CSoundThread& thread)
    {
        thread.start();
        QVERIFY(thread.wait(60000));
    }

private slots:
    void pcmOfOneSecond_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("codec");
        QTest::newRow("stereo s16") << 2 << int(AV_CODEC_ID_PCM_S16LE);
        QTest::newRow("stereo float") << 2 << int(AV_CODEC_ID_PCM_F32LE);
        QTest::newRow("6 channels") << 6 << int(AV_CODEC_ID_PCM_S16LE);
    }
    void pcmOfOneSecond()
    {
        QFETCH(int, channels);
        QFETCH(int, codec);
        MediaFixture::Audio a;
        a.channels = channels;
        a.rate = 44100;
        a.samples = 44100;
        a.codec = AVCodecID(codec);
        a.value = MediaFixture::Square([](int ch, long long) { return 1000.0 * (ch + 1); });
        CPcmDevice pcm;
        CSoundThread thread;
        QVERIFY(thread.Init(Make(QStringLiteral("%1.mkv").arg(QTest::currentDataTag()), a), 25, 300000, &pcm));
        QCOMPARE(thread.FrameLimit(), 300 * channels * 25);
        QSignalSpy ready(&thread, SIGNAL(ready()));
        Run(thread);
        QCOMPARE(ready.count(), 1);
        // Interleaved 16-bit: one second of every channel.
        const QByteArray data = pcm.Data();
        QCOMPARE(data.size(), 44100 * channels * 2);
        const auto* s = reinterpret_cast<const int16_t*>(data.constData());
        for (int ch = 0; ch < channels; ch++) {
            QVERIFY(std::abs(s[ch] - 1000 * (ch + 1)) <= 1);
            QVERIFY(std::abs(s[channels + ch] + 1000 * (ch + 1)) <= 1);
        }
        // Started again from a position: the buffer holds what follows it, from the packet
        // (1024 samples) the seek lands on.
        pcm.Clear();
        thread.Seek(500);
        Run(thread);
        QVERIFY(pcm.Size() <= qint64(22050 * channels * 2));
        QVERIFY(pcm.Size() > qint64((22050 - 1024) * channels * 2));
    }

    // A device that refuses 6 channels at 44100 Hz: the thread converts to what it takes.
    void convertsToTheFormatUsed()
    {
        MediaFixture::Audio a;
        a.channels = 6;
        a.rate = 44100;
        a.samples = 44100;
        a.value = MediaFixture::Square([](int, long long) { return 1000.0; });
        CPcmDevice pcm;
        CSoundThread thread;
        QVERIFY(thread.Init(Make(QStringLiteral("to-stereo.mkv"), a), 25, 60000, &pcm,
                            PcmFormat{2, 48000, AV_SAMPLE_FMT_S16}));
        Run(thread);
        // 48000 stereo frames of 4 bytes, less what the resampler still holds at the end.
        QVERIFY(std::abs(pcm.Size() - 48000 * 4) <= 64 * 4);
    }

    // Reading, appending and clearing from two threads at once (a data race with a QBuffer).
    void pcmDeviceUnderTwoThreads()
    {
        CPcmDevice pcm;
        pcm.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
        QThread* writer = QThread::create([&] {
            const QByteArray block(4096, 'x');
            for (int i = 0; i < 2000; i++) {
                pcm.Append(block.constData(), block.size());
                if (i % 100 == 99)
                    pcm.Clear();
            }
        });
        writer->start();
        char buffer[1000];
        qint64 read = 0;
        while (!writer->isFinished())
            read += pcm.read(buffer, sizeof buffer);
        writer->wait();
        delete writer;
        QVERIFY(read >= 0);
        pcm.Rewind();
        QCOMPARE(pcm.read(buffer, sizeof buffer), qint64(0));
    }
};

TAVREX_TEST(TestVideoPlayer)
TAVREX_TEST(TestSoundThread)
#include "tst_videoplayer.moc"
