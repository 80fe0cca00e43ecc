/*
 * Checks the audio decoder and the filter dialog of the time line against numbers worked out by
 * hand. The decoder tests write small media files with known amplitudes into a temporary folder,
 * decode them to one value per bucket at 25 buckets per second, and compare lengths, waves and
 * messages. Further tests feed it paths it must refuse and run the convolution and filter on plain
 * number series without a file. The dialog tests check how a centre frequency and half-width map
 * to the spin boxes and back.
 */
#include "MediaFixtures.h"
#include "TestRegistry.h"
#include "ui/timeline/AudioDecoder.h"
#include "ui/timeline/FilterDlg.h"
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {
// 8000 Hz at 25 values per second: 320 samples per bucket. Channel c of bucket b has the
// amplitude 100 x (c + 1) x (b + 1).
MediaFixture::Audio Steps(int channels, long long samples, AVCodecID codec = AV_CODEC_ID_PCM_S16LE)
{
    MediaFixture::Audio a;
    a.channels = channels;
    a.rate = 8000;
    a.samples = samples;
    a.codec = codec;
    // The integer division i / 320 holds the amplitude constant within a bucket, so a value read
    // from the wrong bucket shows up as a wrong number. Channel 1 in bucket 24 has 100 x 2 x 25 =
    // 5000. Even six channels peak at 600 x 25 = 15000, inside the 16-bit range.
    a.value = MediaFixture::Square([](int ch, long long i) { return 100.0 * (ch + 1) * (i / 320 + 1); });
    return a;
}
}

class TestAudioDecoder : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Returns the path even when writing failed; the warning then gives the reason for the check
    // that fails later. All tests of the class share one folder, so each file needs a name of its
    // own.
    QString Make(QString const& name, MediaFixture::Audio const& audio, const char* container = "wav")
    {
        const QString path = dir.filePath(name);
        const QString error = MediaFixture::Write(path, container, nullptr, &audio);
        if (!error.isEmpty())
            qWarning() << error;
        return path;
    }

private slots:
    void waveValues_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("codec");
        QTest::addColumn<bool>("stereoWish");
        // In these rows stereo results only from a two-channel file with stereo asked for. The
        // others give one wave, the average of the channels: (100 + 200) / 2 = 150.
        QTest::addColumn<bool>("stereo");
        QTest::addColumn<int>("left");  // value of bucket 0
        QTest::addColumn<int>("right"); // 0: no right wave
        QTest::addColumn<int>("tolerance");
        QTest::newRow("s16 stereo") << 2 << int(AV_CODEC_ID_PCM_S16LE) << true << true << 100 << 200 << 0;
        QTest::newRow("s16 stereo as mono") << 2 << int(AV_CODEC_ID_PCM_S16LE) << false << false << 150 << 0 << 0;
        QTest::newRow("f32 through swr") << 2 << int(AV_CODEC_ID_PCM_F32LE) << true << true << 100 << 200 << 1;
        // The zero for left is a filler, as 8-bit values are checked by a formula of their own.
        // The zero for right still counts: it demands an empty right wave.
        QTest::newRow("u8") << 1 << int(AV_CODEC_ID_PCM_U8) << false << false << 0 << 0 << 1;
        // 32-bit samples keep their full scale: the 16-bit amplitude 100 is expected as 100 x
        // 65536, not scaled back.
        QTest::newRow("s32") << 1 << int(AV_CODEC_ID_PCM_S32LE) << false << false << 100 * 65536 << 0 << 0;
        QTest::newRow("mono asked for stereo") << 1 << int(AV_CODEC_ID_PCM_S16LE) << true << false << 100 << 0 << 0;
        // (100 + 200 + ... + 600) / 6
        QTest::newRow("6 channels asked for stereo") << 6 << int(AV_CODEC_ID_PCM_S16LE) << true << false << 350 << 0
                                                     << 0;
    }
    void waveValues()
    {
        QFETCH(int, channels);
        QFETCH(int, codec);
        QFETCH(bool, stereoWish);
        QFETCH(bool, stereo);
        QFETCH(int, left);
        QFETCH(int, right);
        QFETCH(int, tolerance);
        const QString path = Make(QStringLiteral("%1.wav").arg(QTest::currentDataTag()), Steps(channels, 8000, AVCodecID(codec)));
        CAudioDecoder d;
        // Goes in as a whole day and must come back as the length really used: 8000 samples at
        // 8000 Hz are 1000 ms, which gives 25 buckets.
        int length = 86400000;
        QVERIFY(d.ComputeWaveForm(path, 25, length, stereoWish));
        QCOMPARE(d.lastMessage, QStringLiteral("Decoder succeed"));
        QCOMPARE(length, 1000);
        QCOMPARE(d.stereo, stereo);
        QCOMPARE(d.leftWave.size(), 25);
        QCOMPARE(d.rightWave.size(), right ? 25 : 0);
        if (codec == AV_CODEC_ID_PCM_U8) {
            // 8-bit: |value - 128| of 100 x (b + 1) / 256, rounded.
            QCOMPARE(d.leftWave[24], qint64(std::lround(2500 / 256.0)));
            return;
        }
        // First, middle and last bucket: a drift in the bucket borders would grow towards the end.
        for (int b : {0, 12, 24}) {
            QVERIFY(std::abs(d.leftWave[b] - qint64(left) * (b + 1)) <= tolerance);
            if (right)
                QVERIFY(std::abs(d.rightWave[b] - qint64(right) * (b + 1)) <= tolerance);
        }
        // The amplitude rises with each bucket, so the maximum is that of the last one, 25 times
        // the first.
        QVERIFY(std::abs(d.leftMax - qint64(left) * 25) <= tolerance);
    }

    void lengths()
    {
        const QString path = Make(QStringLiteral("len.wav"), Steps(1, 8000));
        CAudioDecoder d;
        QCOMPARE(d.GetFileLength(path), qint64(1000));
        // Requested length -> length used, buckets.
        const int cases[][3] = {{0, 1000, 25}, {-5, 1000, 25}, {500, 500, 12}, {5000, 1000, 25}};
        // Zero and negative lengths ask for the whole file, and 5000 is cut to the 1000 ms there
        // are. 500 ms make 12.5 buckets, of which the half one is dropped. The same decoder serves
        // all cases, so each call must replace the wave of the one before.
        for (auto const& c : cases) {
            int length = c[0];
            qint64 fileLength = 0;
            QVERIFY(d.SoundToPcm(path, 25, length, fileLength));
            // The file's own length is reported in full even when only 500 ms are decoded.
            QCOMPARE(fileLength, qint64(1000));
            QCOMPARE(length, c[1]);
            QCOMPARE(d.leftWave.size(), c[2]);
        }
        // Shorter than one bucket: no value, still a success.
        const QString tiny = Make(QStringLiteral("tiny.wav"), Steps(1, 100));
        // 100 samples are fewer than the 320 of a bucket.
        int length = 0;
        QVERIFY(d.ComputeWaveForm(tiny, 25, length, false));
        QVERIFY(d.leftWave.isEmpty());
    }

    void lengthRules()
    {
        QCOMPARE(Media::LengthMs(AV_NOPTS_VALUE), -1LL);
        // Microseconds go in and milliseconds come out, cut off rather than rounded: 1999.999
        // becomes 1999.
        QCOMPARE(Media::LengthMs(1999999), 1999LL);
        // A day at 25 values per second is 2160000000 before the division by 1000, more than a
        // 32-bit int holds. The next line's product, 2147483650, lies just 3 above that limit, so
        // both need 64-bit arithmetic.
        QCOMPARE(CAudioDecoder::BucketLimit(25, 86400000), 2160000LL);
        QCOMPARE(CAudioDecoder::BucketLimit(25, 85899346), 2147483LL);
    }

    void eightChannelsReadTheFirstSix()
    {
        MediaFixture::Audio a = Steps(8, 8000);
        // The last two channels are loud so that reading them cannot go unnoticed: an average over
        // all eight would be (6 x 600 + 2 x 30000) / 8 = 7950 instead of 600.
        a.value = MediaFixture::Square([](int ch, long long) { return ch < 6 ? 600.0 : 30000.0; });
        const QString path = Make(QStringLiteral("8ch.wav"), a);
        CAudioDecoder d;
        int length = 0;
        QVERIFY(d.ComputeWaveForm(path, 25, length, true));
        QCOMPARE(d.channels, 8);
        QCOMPARE(d.leftWave.size(), 25);
        QCOMPARE(d.leftMax, 600LL);
    }

    void refusedFiles()
    {
        CAudioDecoder d;
        MediaFixture::Audio slow = Steps(1, 80);
        // At 8 samples per second and 25 buckets per second, a bucket would hold less than one
        // sample.
        slow.rate = 8;
        const QString path = Make(QStringLiteral("8hz.wav"), slow);
        int length = 0;
        QVERIFY(!d.ComputeWaveForm(path, 25, length, false));
        QCOMPARE(d.lastMessage, QStringLiteral("Decoder Failed"));

        length = 0;
        QVERIFY(!d.ComputeWaveForm(dir.filePath(QStringLiteral("missing.wav")), 25, length, false));
        QCOMPARE(d.lastMessage, QStringLiteral("Error opening the file"));
        QCOMPARE(d.GetFileLength(dir.filePath(QStringLiteral("missing.wav"))), -1LL);

        // A readable file with a video stream alone gets past the opening, so the failure must
        // come from the search for an audio stream.
        MediaFixture::Video v;
        v.frames = 5;
        v.colour = [](int) { return QColor(Qt::red); };
        const QString silent = dir.filePath(QStringLiteral("silent.mkv"));
        QVERIFY(MediaFixture::Write(silent, "matroska", &v, nullptr).isEmpty());
        QVERIFY(!d.ComputeWaveForm(silent, 25, length, false));
        QCOMPARE(d.lastMessage, QStringLiteral("Could not find any audio stream in the file"));
    }

    // A named pipe would block the open until a writer came, at every show
    // open through the media probe: refused as music and as video alike.
    void namedPipesRefused()
    {
        CAudioDecoder d;
        for (QString name : {"music.wav", "video.mkv"}) {
            const QByteArray path = QFile::encodeName(dir.filePath(name));
            // The pipe never gets a writer, so a decoder that opened it in blocking mode would
            // hang here rather than fail.
            QCOMPARE(mkfifo(path.constData(), 0600), 0);
            QCOMPARE(Media::Probe(path), Media::Unreadable);
            QCOMPARE(d.GetFileLength(path), -1LL);
            int length = 0;
            QVERIFY(!d.ComputeWaveForm(path, 25, length, false));
        }
    }

    // Show files name media by path: no path may reach the network or other protocols.
    void onlyLocalFiles()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
        const QString url = QStringLiteral("http://127.0.0.1:%1/a.wav").arg(server.serverPort());
        const QString wav = Make(QStringLiteral("plain.wav"), Steps(1, 8000));
        CAudioDecoder d;
        int length = 0;
        QCOMPARE(d.GetFileLength(url), -1LL);
        QVERIFY(!d.ComputeWaveForm(url, 25, length, false));
        // The joined file exists and decodes on its own, so only the protocol prefix can be the
        // reason for the refusal.
        QVERIFY(!d.ComputeWaveForm(QStringLiteral("concat:") + wav + QStringLiteral("|") + wav, 25, length, false));
        // The calls above run without an event loop, but the system queues incoming connections
        // for a listening socket, so an attempt made during them would still show up here.
        QVERIFY(!server.waitForNewConnection(200));
    }

    // Packets of 200000 float samples outgrow any fixed conversion buffer.
    void longFloatFrames()
    {
        MediaFixture::Audio a;
        a.channels = 2;
        a.rate = 48000;
        a.samples = 400000;
        a.packetSamples = 200000;
        a.codec = AV_CODEC_ID_PCM_F32LE;
        a.value = MediaFixture::Square([](int ch, long long) { return ch ? 2000.0 : 1000.0; });
        const QString path = Make(QStringLiteral("long.mkv"), a, "matroska");
        CAudioDecoder d;
        int length = 0;
        QVERIFY(d.ComputeWaveForm(path, 25, length, true));
        // 48000 / 25 = 1920 samples per bucket, and 400000 / 1920 = 208.3, so 208 whole buckets.
        // The last one starts at sample 397440, well inside the second packet, so its value proves
        // that both long packets were converted to the end.
        QCOMPARE(d.leftWave.size(), 208);
        QVERIFY(std::abs(d.leftWave.last() - 1000) <= 1);
        QVERIFY(std::abs(d.rightWave.last() - 2000) <= 1);
    }

    void convolution()
    {
        const double taps[] = {1, 2};
        const qint64 series[] = {3, 4};
        // The full convolution has 2 + 2 - 1 = 3 values: 1 x 3, then 1 x 4 + 2 x 3, then 2 x 4.
        QCOMPARE(CAudioDecoder::conv(taps, 2, series, 2), (std::vector<qint64>{3, 10, 8}));
        // Truncated after every term: 1.5 -> 1, then 1 + 1.5 -> 2.
        const double halves[] = {0.5, 0.5};
        const qint64 threes[] = {3, 3};
        // Adding first and truncating once would give 3 instead of 2.
        QCOMPARE(CAudioDecoder::conv(halves, 2, threes, 2)[1], qint64(2));
        std::vector<double> t21(21, 0.1);
        std::vector<qint64> s(7, 10);
        // More taps than values must work too: 21 + 7 - 1 = 27.
        QCOMPARE(CAudioDecoder::conv(t21.data(), 21, s.data(), 7).size(), size_t(27));
    }

    void filter()
    {
        CAudioDecoder d;
        d.sampleRate = 48000;
        QVector<qint64> impulse(21, 0);
        // A single spike in the middle makes the output a copy of the filter taps, scaled by
        // 1000000. The output has the length of the input and the centre tap lands on index 10, so
        // the delay of the filter is already taken out.
        impulse[10] = 1000000;
        // Low-pass, fc = 0.1: the centre tap is 2fc, the others windowed sinc.
        d.ComputeFilter(impulse.constData(), impulse.size(), 4800, 0);
        QCOMPARE(d.filteredWave.size(), 21);
        QCOMPARE(d.filteredWave[10], 200000LL);
        // The comparison is exact after truncation, so the short values 3.1415 and 6.283 belong to
        // the expected result; a more precise pi can change the last digit.
        const double k1 = std::sin(3.1415 * 0.2) / 3.1415 * (0.54 + 0.46 * std::cos(6.283 / 21.0));
        QCOMPARE(d.filteredWave[11], qint64(1000000 * k1));
        QCOMPARE(d.filteredMax, 200000LL);
        // Moved to F0: the same prototype times cos(2 pi f0 k).
        d.ComputeFilter(impulse.constData(), impulse.size(), 4800, 12000);
        QCOMPARE(d.filteredWave[10], 200000LL);
        // f0 is 12000 / 48000 = 0.25, a quarter turn per tap. With 6.283 the cosine is about
        // 0.0000463, so some 183275 shrinks to 8; an exact pi would give 0. The expected value is
        // a magnitude, without sign.
        QCOMPARE(d.filteredWave[11], std::llabs(qint64(1000000 * k1 * std::cos(0.25 * 6.283))));
        // Nothing decoded yet: no rate to normalise by, the series passes as it is.
        CAudioDecoder fresh;
        fresh.ComputeFilter(impulse.constData(), impulse.size(), 4800, 0);
        QCOMPARE(fresh.filteredWave, impulse);
    }
};

// Each filter type shows its band edges in the spin boxes, while callers pass and get fc and f0.
// These tests pin down the conversion in both directions, the defaults and ranges of each type,
// and what the apply box enables.
class TestFilterDlg : public QObject {
    Q_OBJECT
private slots:
    void choices_data()
    {
        QTest::addColumn<int>("fc");
        QTest::addColumn<int>("f0");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("spin1");
        QTest::addColumn<int>("spin2");
        // The lower edge is f0 - fc = 20000 - 4000 = 16000. A spin2 of -1 means the second box is
        // hidden.
        QTest::newRow("high-pass") << 4000 << 20000 << int(CFilterDlg::HighPass) << 16000 << -1;
        // The first box holds the upper edge, 10000 + 6000, and the second the lower, 10000 -
        // 6000. Back again, fc is half their difference and f0 their middle.
        QTest::newRow("band-pass") << 6000 << 10000 << int(CFilterDlg::BandPass) << 16000 << 4000;
        QTest::newRow("low-pass") << 3000 << 0 << int(CFilterDlg::LowPass) << 3000 << -1;
    }
    void choices()
    {
        QFETCH(int, fc);
        QFETCH(int, f0);
        QFETCH(int, type);
        QFETCH(int, spin1);
        QFETCH(int, spin2);
        CFilterDlg dlg(fc, f0, true, nullptr);
        QCOMPARE(dlg.m_nType, type);
        QCOMPARE(dlg.m_pSpin1->value(), spin1);
        // The dialog is never shown, so isVisible() would be false for both boxes; isVisibleTo()
        // tells whether the box would appear with the dialog.
        QCOMPARE(dlg.m_pSpin2->isVisibleTo(&dlg), spin2 >= 0);
        if (spin2 >= 0)
            QCOMPARE(dlg.m_pSpin2->value(), spin2);
        QCOMPARE(dlg.GetFc(), fc);
        QCOMPARE(dlg.GetF0(), f0);
        QVERIFY(dlg.GetFilter());
        // Fixed, at 320 x 200 or at what the longest label needs.
        QCOMPARE(dlg.minimumSize(), dlg.maximumSize());
        QVERIFY(dlg.width() >= 320 && dlg.height() >= 200);
    }

    void clickingResetsToDefaults()
    {
        CFilterDlg dlg(3000, 0, true, nullptr);
        QTest::mouseClick(dlg.m_pRadioHP, Qt::LeftButton);
        // The 3000 the dialog was opened with is lost: a click on a type loads that type's
        // defaults and the range of its box.
        QCOMPARE(std::make_pair(dlg.GetFc(), dlg.GetF0()), std::make_pair(4000, 20000));
        QCOMPARE(dlg.m_pSpin1->minimum(), 10000);
        QTest::mouseClick(dlg.m_pRadioBP, Qt::LeftButton);
        QCOMPARE(std::make_pair(dlg.GetFc(), dlg.GetF0()), std::make_pair(6000, 10000));
        // The minimum above the maximum gives a negative Fc.
        dlg.m_pSpin1->setValue(3000);
        dlg.m_pSpin2->setValue(8000);
        // (3000 - 8000) / 2: the dialog neither swaps nor clamps the edges, so code that uses Fc
        // has to expect a negative value.
        QCOMPARE(dlg.GetFc(), -2500);
        QTest::mouseClick(dlg.m_pRadioLP, Qt::LeftButton);
        // Low-pass returns to its default of 4000, not to the 3000 from the start, and nothing of
        // the reversed band remains.
        QCOMPARE(std::make_pair(dlg.GetFc(), dlg.GetF0()), std::make_pair(4000, 0));
        QCOMPARE(dlg.m_pSpin1->maximum(), 10000);
    }

    void applyEnablesTheChoices()
    {
        CFilterDlg dlg(3000, 0, false, nullptr);
        QVERIFY(!dlg.GetFilter());
        QVERIFY(!dlg.m_pRadioHP->isEnabled());
        QVERIFY(!dlg.m_pSpin1->isEnabled());
        // The label stays enabled while the filter is off; only the controls that take input are
        // locked.
        QVERIFY(dlg.m_pLabel1->isEnabled());
        dlg.m_pCheckApply->setChecked(true);
        QVERIFY(dlg.m_pRadioBP->isEnabled());
        // The second box is enabled along with the rest although low-pass is chosen, which hides
        // it: enabling follows the apply box, visibility the type.
        QVERIFY(dlg.m_pSpin2->isEnabled());
        QVERIFY(dlg.GetFilter());
    }
};

// Both classes use Q_OBJECT inside a .cpp file, so the moc output has to be included here, after
// their definitions.
TAVREX_TEST(TestAudioDecoder)
TAVREX_TEST(TestFilterDlg)
#include "tst_audiodecoder.moc"
