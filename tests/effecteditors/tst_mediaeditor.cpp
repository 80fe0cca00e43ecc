#include "MediaFixtures.h"
#include "TestRegistry.h"
#include "tests/effects/EffectHelpers.h"
#include "base/VXTranslate.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/VXFileDialog.h"
#include "base/widgets/VXMessageBox.h"
#include "base/widgets/VXTimeEdit.h"
#include "effects/EffectGenerator.h"
#include "show/Group.h"
#include "show/MainHooks.h"
#include "show/Scene.h"
#include "show/Step.h"
#include "ui/effects/EffectsWnd.h"
#include "ui/effects/MediaEffectWnd.h"
#include "ui/effects/TrichroPreviewWnd.h"
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <algorithm>

// A player that plays nothing: the test sets its size, position and picture.
class FakeVideo : public QWidget, public CMediaVideo {
    Q_OBJECT
public:
    QStringList* log;
    QSize size;
    int position = 0;
    QImage shot;

    FakeVideo(QWidget* parent, QStringList* events, QSize videoSize)
        : QWidget(parent), log(events), size(videoSize), shot(32, 16, QImage::Format_RGB888)
    {
        shot.fill(Qt::green);
    }
    ~FakeVideo() override { *log << "deleted"; }

    QWidget* Widget() override { return this; }
    bool Open(QString const& path) override
    {
        *log << "open " + QFileInfo(path).fileName();
        if (size.width() <= 0)
            return false;
        emit opened();
        return true;
    }
    void Play() override { *log << "play"; }
    void Pause() override { *log << "pause"; }
    void Stop() override
    {
        *log << "stop";
        position = 0;
    }
    void Seek(int ms) override { *log << QString("seek %1").arg(ms); }
    QImage ScreenShot() const override { return shot; }
    QSize VideoSize() const override { return size; }
    int Duration() const override { return size.width() > 0 ? 3 : 0; }
    int Position() const override { return position; }

signals:
    void opened();
    void finished();
};

namespace {
const QColor kRed(220, 30, 30);
const QColor kBlue(30, 30, 220);

bool Near(QColor const& a, QColor const& b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40
        && std::abs(a.blue() - b.blue()) < 40;
}

// A selected 16 x 8 matrix of RGB fixtures, the show's generator, answered
// dialogs and a fake player unless a test asks for the real one.
struct MediaEditorFixture : ShowFixture {
    CEffectGenerator& gen;
    CTimeWidget time{0, nullptr};
    CMatrix* matrix;
    QStringList log;
    QStringList boxes;
    QStringList dialogs;
    QString chosen;
    QSize videoSize{320, 240};
    FakeVideo* video = nullptr;
    QTemporaryDir dir;

    MediaEditorFixture() : gen(show->effectGenerator)
    {
        matrix = AddMatrix(16, 8, 0);
        SetVXMessageBox([this](QMessageBox::Icon, QWidget*, QString const& title, QString const& text,
                               QMessageBox::StandardButtons) {
            boxes << title + ": " + text;
            return int(QMessageBox::Ok);
        });
        SetVXFileDialog([this](bool, QWidget*, QString const& caption, QString const& folder, QString const& filter) {
            dialogs << caption + "|" + folder + "|" + filter;
            return chosen;
        });
        CMediaEffectWnd::createVideo = [this](QWidget* parent) -> CMediaVideo* {
            video = new FakeVideo(parent, &log, videoSize);
            return video;
        };
    }
    ~MediaEditorFixture()
    {
        CMediaEffectWnd::createVideo = [](QWidget* parent) -> CMediaVideo* { return new CMediaVideoPlayer(parent); };
        SetVXMessageBox(nullptr);
        SetVXFileDialog(nullptr);
        gen.Release(true);
    }
    // A patched matrix of RGB fixtures from universe `universe`, selected with its fixtures.
    CMatrix* AddMatrix(int columns, int rows, int universe)
    {
        CFixtureProfile* profile = MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue});
        show->profiles.append(profile);
        auto* m = new CMatrix(profile, show->globalGroup->matrices.size() + 1, columns, rows, eFixtDrawSymbol);
        for (int i = 0; i < columns * rows; i++) {
            const int id = show->globalGroup->fixtures.size() + 1;
            auto* fixture = new CFixture(i * 3, universe, id, 1, QString("M%1").arg(id), profile, false, false,
                                         eFixtDrawSymbol);
            show->globalGroup->AddFixture(fixture);
            m->fixtures.append(fixture);
            m->cells.append(new QRect((i % columns) * 20, (i / columns) * 20, 20, 20));
            std::fill(fixture->selectedBeams.begin(), fixture->selectedBeams.end(), true);
            show->curGroup->selectedFixtures.append(fixture);
        }
        m->SortFixtArray();
        show->globalGroup->AddMatrix(m);
        show->curGroup->selectedMatrices.append(m);
        show->UpdateFixturesSelection();
        return m;
    }
    void UseRealPlayer()
    {
        CMediaEffectWnd::createVideo = [](QWidget* parent) -> CMediaVideo* { return new CMediaVideoPlayer(parent); };
    }
    // A 64 x 32 clip at 25 frames a second: red for its first half second, then blue.
    QString Clip(QString const& name, int frames)
    {
        MediaFixture::Video v;
        v.width = 64;
        v.height = 32;
        v.frames = frames;
        v.colour = [](int frame) { return frame < 13 ? kRed : kBlue; };
        const QString path = dir.filePath(name);
        return MediaFixture::Write(path, "matroska", &v, nullptr).isEmpty() ? path : QString();
    }
    // A 16 x 8 picture, left half red and right half blue.
    QString Picture(QString const& name)
    {
        QImage image(16, 8, QImage::Format_RGB32);
        image.fill(kRed);
        for (int y = 0; y < 8; y++)
            for (int x = 8; x < 16; x++)
                image.setPixelColor(x, y, kBlue);
        const QString path = dir.filePath(name);
        image.save(path);
        return path;
    }
    void Choose(CMediaEffectWnd& w, QString const& file)
    {
        chosen = file;
        w.Open();
    }
    QColor Record(int step, int pixel) const
    {
        CColorEffectFixture const* r = gen.colorFixtures.value(pixel);
        return r ? QColor((unsigned char)r->outR[step], (unsigned char)r->outG[step], (unsigned char)r->outB[step])
                 : QColor();
    }
};

bool Shown(QAction* a)
{
    return a->isVisible();
}

QColor PreviewCell(CMediaEffectWnd& w, int step, int row, int column)
{
    CMatrixPreviewWnd* p = w.m_pPreview;
    p->resize(16 * 8, 8 * 8);
    p->UpdateBackground();
    p->SetCurStep(step, 0);
    p->OnTimer(false, 0);
    return QColor(p->m_pBackground->toImage().pixel(column, row)); // one pixel per cell
}
}

class TestMediaEditor : public QObject {
    Q_OBJECT
private slots:
    // The picture keeps its aspect ratio, centred, halves truncated.
    void fitRect_data()
    {
        QTest::addColumn<QSize>("widget");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("fit");
        QTest::newRow("wide") << QSize(398, 301) << QSize(200, 100) << QRect(0, 51, 398, 199);
        QTest::newRow("tall") << QSize(399, 300) << QSize(100, 200) << QRect(124, 0, 150, 300);
        QTest::newRow("same ratio") << QSize(200, 100) << QSize(20, 10) << QRect(0, 0, 200, 100);
    }
    void fitRect()
    {
        QFETCH(QSize, widget);
        QFETCH(QSize, picture);
        QFETCH(QRect, fit);
        QCOMPARE(CPictureViewer::FitRect(widget, picture), fit);
    }

    // Grey around the fitted picture, a frame, and nothing for a file that does not load.
    void viewerPaints()
    {
        MediaEditorFixture f;
        CPictureViewer v;
        v.resize(100, 100);
        v.SetPicture(f.Picture("p.png"));
        QImage shot = v.grab().toImage();
        QCOMPARE(shot.pixelColor(50, 10), QColor(100, 100, 100));
        QCOMPARE(shot.pixelColor(20, 50), kRed);
        QCOMPARE(shot.pixelColor(80, 50), kBlue);
        QCOMPARE(shot.pixelColor(0, 50), QColor(115, 115, 110));
        QCOMPARE(shot.pixelColor(98, 50), QColor(115, 115, 110));
        v.SetPicture(f.dir.filePath("none.png"));
        QVERIFY(v.m_picture.isNull());
        // A named pipe would block the decoder for ever.
        const QString pipe = f.dir.filePath("pipe.png");
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        v.SetPicture(pipe);
        QVERIFY(v.m_picture.isNull());
        shot = v.grab().toImage();
        QCOMPARE(shot.pixelColor(50, 50), QColor(100, 100, 100));
    }

    // A new effect: an empty viewer and preview, only Open shown.
    void newEffect()
    {
        MediaEditorFixture f;
        CMediaEffectWnd w(nullptr, &f.gen, f.matrix, &f.time, false);
        QCOMPARE(f.gen.effect, static_cast<CEffect*>(w.m_pEffect));
        QCOMPARE(w.m_pEffect->stepTime, 120);
        QCOMPARE(w.m_pSpeed->m_pSpinBox->value(), 8);
        QCOMPARE(w.m_pEffect->mediaType, 0);
        QVERIFY(w.m_pViewer && w.m_pViewer->m_strPath.isEmpty());
        QVERIFY(!w.m_pGifLabel && !w.m_pVideo);
        QCOMPARE(f.gen.nbSteps, 0);
        QCOMPARE(w.m_pEffect->fixtures.size(), 128);
        QVERIFY(Shown(w.m_pOpenAct));
        QVERIFY(!Shown(w.m_pPlayAct) && !Shown(w.m_pRecordAct) && !Shown(w.m_pStopAct));
        QVERIFY(!w.m_pEffect->modified);
        QCOMPARE(w.m_pSpeedBox->title(), CVXTranslate::GetVXWord(110) + " / " + CVXTranslate::GetVXWord(284) + " / "
                     + CVXTranslate::GetVXWord(285));
        // Play does nothing without a video; Record unchecks itself.
        w.Play();
        w.m_pRecordAct->trigger();
        QVERIFY(!w.m_bPlaying && !w.m_pRecordAct->isChecked() && !w.m_bRecording);
    }

    // The kind follows the lower-case suffix; a video in an effect scene is
    // refused with the warning and the effect and viewer keep the picture.
    void suffixes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("effectScene");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("refused");
        QTest::newRow("MP4 in a plain scene") << "clip.MP4" << false << 2 << false;
        QTest::newRow("MP4 in an effect scene") << "clip.MP4" << true << 0 << true;
        QTest::newRow("gif") << "anim.gif" << true << 1 << false;
        QTest::newRow("picture") << "other.PNG" << true << 0 << false;
    }
    void suffixes()
    {
        QFETCH(QString, file);
        QFETCH(bool, effectScene);
        QFETCH(int, kind);
        QFETCH(bool, refused);
        MediaEditorFixture f;
        CMediaEffectWnd w(nullptr, &f.gen, f.matrix, &f.time, effectScene);
        const QString first = f.Picture("first.png");
        f.Choose(w, first);
        QCOMPARE(f.gen.nbSteps, 1);
        QCOMPARE(f.Record(0, 0), kRed);
        QCOMPARE(f.Record(0, 15), kBlue);
        QCOMPARE(f.dialogs.first(), "Open media|Media|" + CMediaEffectWnd::FileFilter());
        QVERIFY(CMediaEffectWnd::FileFilter().startsWith("Media files (*.jpg *.jpeg *.bmp *.png *.gif *.tif *.tiff *.avi "));
        const QString path = file == "other.PNG" ? f.Picture(file) : f.dir.filePath(file);
        f.Choose(w, path);
        QCOMPARE(w.m_pEffect->mediaType, kind);
        QCOMPARE(w.m_pEffect->file, refused ? first : path);
        QCOMPARE(f.boxes, refused ? QStringList{CVXTranslate::GetVXWord(70) + ": " + CVXTranslate::GetVXWord(417)}
                                  : QStringList());
        QCOMPARE(w.m_pViewer != nullptr, kind == 0);
        QCOMPARE(w.m_pGifLabel != nullptr, kind == 1);
        QCOMPARE(w.m_pVideo != nullptr, kind == 2);
        QCOMPARE(Shown(w.m_pPlayAct), kind == 2);
        QCOMPARE(Shown(w.m_pRecordAct), kind == 2);
        if (kind == 0)
            QCOMPARE(w.m_pViewer->m_strPath, refused ? first : path);
        if (kind == 2) {
            QCOMPARE(f.log, QStringList{"open clip.MP4"});
            QCOMPARE(w.m_pVideoSlider->maximum(), 3000);
            QVERIFY(!w.m_pVideoSlider->isEnabled() && !w.m_pStopAct->isEnabled());
        }
        // A cancelled dialog changes nothing.
        const QString before = w.m_pEffect->file;
        f.Choose(w, QString());
        QCOMPARE(w.m_pEffect->file, before);
    }

    // An effect scene's video effect opens as a new picture effect; a stored
    // picture effect naming a video loses the name, with the warning.
    void videoEffectOfAnEffectScene()
    {
        MediaEditorFixture f;
        CMatrixMediaEffect video(f.matrix, 40);
        video.mediaType = 2;
        video.file = f.dir.filePath("v.mp4");
        video.InitVideo(32, 16);
        video.AddVideoFrame(QImage(32, 16, QImage::Format_RGB888));
        {
            CMediaEffectWnd w(&video, &f.gen, f.matrix, &f.time, true);
            QCOMPARE(w.m_pEffect->mediaType, 0);
            QVERIFY(w.m_pEffect->file.isEmpty() && w.m_pEffect->videoFrames.isEmpty());
            QCOMPARE(w.m_pEffect->stepTime, 120);
            QVERIFY(f.boxes.isEmpty());
        }
        video.mediaType = 0;
        {
            CMediaEffectWnd w(&video, &f.gen, f.matrix, &f.time, true);
            QCOMPARE(f.boxes.size(), 1);
            QVERIFY(w.m_pEffect->file.isEmpty());
            QVERIFY(w.m_pViewer && !w.m_pVideo);
        }
        // In a plain scene the copy keeps its frames.
        video.mediaType = 2;
        CMediaEffectWnd plain(&video, &f.gen, f.matrix, &f.time, false);
        QCOMPARE(plain.m_pEffect->videoFrames.size(), 1);
        QCOMPARE(f.gen.nbSteps, 1);
    }

    // Play, pause, resume, seek and stop drive the player; Stop with nothing
    // playing does nothing.
    void playback()
    {
        MediaEditorFixture f;
        CMediaEffectWnd w(nullptr, &f.gen, f.matrix, &f.time, false);
        f.Choose(w, f.dir.filePath("clip.mp4"));
        f.log.clear();
        w.Stop();
        QVERIFY(f.log.isEmpty());
        w.m_pPlayAct->trigger();
        QVERIFY(w.m_bPlaying && !w.m_bPaused);
        QVERIFY(w.m_pStopAct->isEnabled() && w.m_pVideoSlider->isEnabled());
        w.m_pPlayAct->trigger();
        QVERIFY(w.m_bPlaying && w.m_bPaused);
        w.m_pPlayAct->trigger();
        QVERIFY(!w.m_bPaused);
        emit w.m_pVideoSlider->sliderMoved(1200);
        f.video->position = 1300;
        w.OnTimer(25);
        QCOMPARE(w.m_pVideoSlider->value(), 1300);
        QCOMPARE(w.m_pVideoTime->Text(), CTimeWidget(1300, nullptr).Text());
        // The end of the media stops like Stop.
        emit f.video->finished();
        QVERIFY(!w.m_bPlaying && !w.m_pStopAct->isEnabled() && !w.m_pVideoSlider->isEnabled());
        QCOMPARE(w.m_pVideoTime->Text(), CTimeWidget(0, nullptr).Text());
        QCOMPARE(f.log, (QStringList{"play", "pause", "play", "seek 1200", "stop"}));
        QVERIFY(w.m_pEffect->videoFrames.isEmpty());
        // Another kind removes the player, stopping it first.
        w.m_pPlayAct->trigger();
        f.log.clear();
        f.Choose(w, f.Picture("p.png"));
        QCOMPARE(f.log, (QStringList{"stop", "deleted"}));
        QVERIFY(!w.m_pVideoSlider && !w.m_pVideoTime);
    }

    // A frame each time the video moved 40 ms past the last one, whatever the
    // tick: the remainder counts, one frame per tick at most (a backlog is
    // taken on the next ticks), null pictures are skipped, a jump back counts
    // from there. Stop makes the frames the effect at 40 ms each.
    void recording()
    {
        MediaEditorFixture f;
        CMediaEffectWnd w(nullptr, &f.gen, f.matrix, &f.time, false);
        f.Choose(w, f.dir.filePath("clip.avi"));
        f.log.clear();
        w.m_pRecordAct->trigger();
        QVERIFY(w.m_bRecording && w.m_bPlaying && w.m_pRecordAct->isChecked());
        QCOMPARE(f.log, QStringList{"play"});
        QCOMPARE(QSize(w.m_pEffect->frameWidth, w.m_pEffect->frameHeight), QSize(100, 75));
        // Pressed again while recording: it stays on.
        w.m_pRecordAct->trigger();
        QVERIFY(w.m_bRecording && w.m_pRecordAct->isChecked());
        const struct {
            int position, tick, frames;
        } ticks[] = {{25, 25, 0},  {39, 12, 0},  {50, 50, 1},  {75, 25, 1},  {85, 25, 2},  {200, 25, 3},
                     {210, 25, 4}, {215, 25, 5}, {240, 25, 6}, {100, 25, 6}, {139, 25, 6}, {140, 25, 7}};
        for (auto const& t : ticks) {
            f.video->position = t.position;
            w.OnTimer(t.tick);
            QCOMPARE(w.m_pEffect->videoFrames.size(), t.frames);
        }
        f.video->shot = QImage();
        f.video->position = 180;
        w.OnTimer(25);
        QCOMPARE(w.m_pEffect->videoFrames.size(), 7);
        f.video->shot = QImage(32, 16, QImage::Format_RGB888);
        f.video->shot.fill(Qt::green);
        f.video->position = 219;
        w.OnTimer(25);
        QCOMPARE(w.m_pEffect->videoFrames.size(), 7);
        f.video->position = 220;
        w.OnTimer(25);
        QCOMPARE(w.m_pEffect->videoFrames.size(), 8);
        // The preview still plays what was computed before.
        QCOMPARE(f.gen.nbSteps, 0);
        w.m_pStopAct->trigger();
        QVERIFY(!w.m_bRecording && !w.m_bPlaying && !w.m_pRecordAct->isChecked());
        QCOMPARE(w.m_pEffect->stepTime, 40);
        QCOMPARE(w.m_pPreview->m_nStepTime, 40);
        QCOMPARE(w.m_pSpeed->m_pSpinBox->value(), 10);
        QCOMPARE(f.gen.nbSteps, 8);
        QCOMPARE(w.m_pEffect->length, 320);
        QCOMPARE(f.time.Text(), CTimeWidget(320, nullptr).Text());
        QCOMPARE(f.Record(3, 100), QColor(Qt::green));
        QVERIFY(w.m_pEffect->modified);

        // A speed change keeps the frames and sets the length from the new frame time.
        w.m_pSpeed->m_pSpinBox->setValue(1);
        QCOMPARE(w.m_pEffect->stepTime, 400);
        QCOMPARE(w.m_pEffect->length, 3200);
        QCOMPARE(f.time.Text(), CTimeWidget(3200, nullptr).Text());
        QCOMPARE(f.gen.nbSteps, 8);

        // A paused video keeps its state when a recording starts.
        w.m_pPlayAct->trigger();
        w.m_pPlayAct->trigger();
        f.log.clear();
        f.video->position = 1000;
        w.m_pRecordAct->trigger();
        QVERIFY(w.m_bRecording && w.m_bPaused);
        QVERIFY(f.log.isEmpty());
        QVERIFY(w.m_pEffect->videoFrames.isEmpty());
        f.video->position = 1039;
        w.OnTimer(25);
        QCOMPARE(w.m_pEffect->videoFrames.size(), 0);
        // A seek skips the video in between.
        emit w.m_pVideoSlider->sliderMoved(3000);
        f.video->position = 3039;
        w.OnTimer(25);
        QCOMPARE(w.m_pEffect->videoFrames.size(), 0);
        f.video->position = 3040;
        w.OnTimer(25);
        QCOMPARE(w.m_pEffect->videoFrames.size(), 1);
    }

    // The recording stops itself at 750 frames.
    void stopsAt750Frames()
    {
        MediaEditorFixture f;
        CMediaEffectWnd w(nullptr, &f.gen, f.matrix, &f.time, false);
        f.Choose(w, f.dir.filePath("clip.mkv"));
        w.Record();
        for (int i = 1; i <= 760 && w.m_bRecording; i++) {
            f.video->position = i * 40;
            w.OnTimer(25);
        }
        QVERIFY(!w.m_bRecording && !w.m_bPlaying);
        QCOMPARE(w.m_pEffect->videoFrames.size(), 750);
        QCOMPARE(f.gen.nbSteps, 750);
        QCOMPARE(w.m_pEffect->length, 30000);
    }

    // A video the player could not open has no size: Record unchecks itself
    // and no frame size is set.
    void refusedRecord()
    {
        MediaEditorFixture f;
        f.videoSize = QSize(0, 0);
        CMediaEffectWnd w(nullptr, &f.gen, f.matrix, &f.time, false);
        f.Choose(w, f.dir.filePath("broken.mp4"));
        w.m_pRecordAct->trigger();
        QVERIFY(!w.m_pRecordAct->isChecked() && !w.m_bRecording && !w.m_bPlaying);
        QCOMPARE(f.log, QStringList{"open broken.mp4"});
    }

    // Intensity and saturation scale the computed colours without a new computation.
    void levels()
    {
        MediaEditorFixture f;
        CMediaEffectWnd w(nullptr, &f.gen, f.matrix, &f.time, false);
        f.Choose(w, f.Picture("p.png"));
        w.m_pEffect->modified = false;
        w.m_pIntensity->m_pSpinBox->setValue(50);
        QCOMPARE(w.m_pEffect->intensity, 50);
        QCOMPARE(f.Record(0, 0).red(), kRed.red() / 2);
        QVERIFY(w.m_pEffect->modified);
        w.m_pSaturation->m_pSpinBox->setValue(20);
        QCOMPARE(w.m_pEffect->saturation, 20);
        QVERIFY(w.m_pPreview->m_bPlaying);
    }

    // Another matrix rebinds the effect and computes it on that grid; none
    // changes nothing.
    void selection()
    {
        MediaEditorFixture f;
        CMediaEffectWnd w(nullptr, &f.gen, f.matrix, &f.time, false);
        f.Choose(w, f.Picture("p.png"));
        w.UpdateSelection(nullptr);
        QCOMPARE(w.m_pEffect->matrix, f.matrix);
        CMatrix* small = f.AddMatrix(4, 2, 1);
        w.UpdateSelection(small);
        QCOMPARE(w.m_pEffect->matrix, small);
        QCOMPARE(QSize(f.gen.nbCols, f.gen.nbRows), QSize(4, 2));
        QCOMPARE(f.gen.nbSteps, 1);
        QCOMPARE(f.Record(0, 0), kRed);
        QCOMPARE(f.Record(0, 3), kBlue);
        QVERIFY(w.m_pPreview->m_bPlaying);
    }

    // The real player on a clip of a red then a blue half second, its clock
    // moved with the editor's ticks: a frame for each 40 ms of video, in
    // those colours, shown by the preview.
    void realPlayerRecording()
    {
        MediaEditorFixture f;
        f.UseRealPlayer();
        qint64 now = 0;
        CVideoPlayer::clock = [&now] { return now; };
        const auto restore = qScopeGuard([] { CVideoPlayer::clock = nullptr; });
        const QString clip = f.Clip("clip.mkv", 25);
        QVERIFY(!clip.isEmpty());
        CMediaEffectWnd w(nullptr, &f.gen, f.matrix, &f.time, false);
        f.Choose(w, clip);
        auto* player = dynamic_cast<CVideoPlayer*>(w.m_pVideo);
        QVERIFY(player);
        player->Settle();
        QCOMPARE(w.m_pVideo->VideoSize(), QSize(64, 32));
        w.m_pRecordAct->trigger();
        QVERIFY(w.m_bRecording);
        // Each tick: 25 ms on the player's clock, its frame timer's work with
        // the pictures its thread made for it, then the editor's tick. The
        // recording ends with the clip; the bound only stops a player that
        // never reaches its end.
        for (int tick = 0; tick < 200 && w.m_bRecording; tick++) {
            now += 25 * 1000000LL;
            QMetaObject::invokeMethod(player, "OnTimer");
            player->Settle();
            w.OnTimer(25);
        }
        QVERIFY(!w.m_bRecording);
        // Frame i is taken once 40 (i + 1) ms have played, from the picture
        // of that time: 23 of them before the clip ends (at 975 ms on these
        // ticks), red below 520 ms, blue from there.
        const int frames = w.m_pEffect->videoFrames.size();
        QCOMPARE(frames, 23);
        QCOMPARE(f.gen.nbSteps, frames);
        for (int i = 0; i < frames; i++) {
            const QColor c = f.Record(i, 40);
            QVERIFY2(Near(c, 40 * (i + 1) < 520 ? kRed : kBlue), qPrintable(QString("%1: %2").arg(i).arg(c.name())));
        }
        QVERIFY(Near(PreviewCell(w, 0, 2, 8), kRed));
        QVERIFY(Near(PreviewCell(w, frames - 1, 2, 8), kBlue));
    }

    // The player's thread held at the open: choosing the clip returns at once and the editor's
    // ticks go on; a recording asked for before the size is known is refused. Once the thread
    // runs, the size and the slider's length come.
    void openNeverHoldsTheTick()
    {
        MediaEditorFixture f;
        f.UseRealPlayer();
        const QString clip = f.Clip("held.mkv", 75);
        QVERIFY(!clip.isEmpty());
        MediaFixture::Gate gate;
        CVideoDecoder::hook = gate.Hook();
        struct Unhook {
            ~Unhook() { CVideoDecoder::hook = nullptr; }
        } unhook;
        gate.blocking = true;
        CMediaEffectWnd w(nullptr, &f.gen, f.matrix, &f.time, false);
        f.Choose(w, clip);
        QVERIFY(gate.entered.tryAcquire(1, 10000));
        for (int tick = 0; tick < 10; tick++)
            w.OnTimer(25);
        QCOMPARE(w.m_pVideo->VideoSize(), QSize(0, 0));
        w.m_pRecordAct->trigger();
        QVERIFY(!w.m_bRecording);
        QVERIFY(!gate.timedOut);
        gate.blocking = false;
        gate.release.release();
        QTRY_COMPARE(w.m_pVideo->VideoSize(), QSize(64, 32));
        QCOMPARE(w.m_pVideoSlider->maximum(), 3000);
    }

    // Show files name media by path: an URL opens nothing and reaches no server.
    void onlyLocalFiles()
    {
        MediaEditorFixture f;
        f.UseRealPlayer();
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
        CMatrixMediaEffect effect(f.matrix, 40);
        effect.mediaType = 2;
        effect.file = QStringLiteral("http://127.0.0.1:%1/clip.mp4").arg(server.serverPort());
        CMediaEffectWnd w(&effect, &f.gen, f.matrix, &f.time, false);
        QVERIFY(w.m_pVideo);
        QCOMPARE(w.m_pVideo->VideoSize(), QSize(0, 0));
        w.m_pRecordAct->trigger();
        QVERIFY(!w.m_pRecordAct->isChecked());
        QVERIFY(!server.waitForNewConnection(200));
    }

    // Through the host: a matrix selected, the media kind opens this editor;
    // a recording committed by Ok plays its frames at 40 ms.
    void throughTheHost()
    {
        MediaEditorFixture f;
        CMainHooks hooks;
        pMainWnd = &hooks;
        CEffectsWnd host(&f.gen);
        CScene* scene = f.show->AddScene(true);
        scene->curStep = scene->steps.first();
        host.SetEffect(scene, effectMatrixMedia, false);
        auto* w = qobject_cast<CMediaEffectWnd*>(host.m_pEffectWnd);
        QVERIFY(w);
        f.Choose(*w, f.dir.filePath("clip.mov"));
        w->Record();
        for (int i = 1; i <= 5; i++) {
            f.video->position = i * 40;
            host.OnTimer(25);
        }
        w->Stop();
        emit host.m_pButtons[CEffectsWnd::OkBt]->pressed();
        CMatrixMediaEffect* committed = nullptr;
        for (CStep* step : scene->steps)
            if (step->effect && step->effect->kind == effectMatrixMedia)
                committed = static_cast<CMatrixMediaEffect*>(step->effect);
        QVERIFY(committed);
        QCOMPARE(committed->mediaType, 2);
        QCOMPARE(committed->videoFrames.size(), 5);
        QCOMPARE(committed->stepTime, 40);
        host.Release(true);
    }
};

TAVREX_TEST(TestMediaEditor)
#include "tst_mediaeditor.moc"
