#include "TestRegistry.h"
#include "tests/effects/EffectHelpers.h"
#include "base/VXTranslate.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/VXTimeEdit.h"
#include "effects/EffectGenerator.h"
#include "show/Scene.h"
#include "tools/makegifs/GifWriter.h"
#include "ui/effects/EffectsWnd.h"
#include "ui/effects/GifEffectWnd.h"
#include "ui/effects/GifEffectsWnd.h"
#include "ui/effects/TrichroPreviewWnd.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGridLayout>
#include <QImageReader>
#include <QMovie>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {
// A selected columns x rows matrix of one-beam RGB fixtures.
CMatrix* SelectRgbMatrix(ShowFixture& f, int columns, int rows)
{
    CMatrix* m = PatchMatrix(f, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}), columns, rows);
    f.show->UpdateFixturesSelection();
    return m;
}

// `frames` frames of w x h, frame i filled with its own colour.
QList<QImage> SolidFrames(int frames, int w = 8, int h = 4)
{
    QList<QImage> list;
    for (int i = 0; i < frames; i++) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 40 % 360, 255, 200 + i));
        list << image;
    }
    return list;
}

// The show's 16 x 8 RGB matrix, selected, and a temporary working folder
// that holds the editor's System/Effects folders.
struct GifFixture : ShowFixture {
    CEffectGenerator& gen;
    CTimeWidget time{0, nullptr};
    CMatrix* matrix;
    QTemporaryDir dir;
    QString oldFolder = QDir::currentPath();

    GifFixture() : gen(show->effectGenerator), matrix(SelectRgbMatrix(*this, 16, 8))
    {
        QDir::setCurrent(dir.path());
    }
    ~GifFixture()
    {
        QDir::setCurrent(oldFolder);
        gen.Release(true);
    }
    // Writes a GIF relative to the working folder; its absolute path.
    QString Gif(QString const& path, int frames = 6)
    {
        const QString file = QDir::current().absoluteFilePath(path);
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        const QByteArray gif = GifWriter::Encode(SolidFrames(frames), 80);
        if (!out.open(QIODevice::WriteOnly) || out.write(gif) != gif.size())
            return QString();
        return file;
    }
};

void Press(CGifEffectWnd& w, int page, int index)
{
    QTest::mousePress(w.m_pTabs[page]->m_pGifsWnd->m_viewers.at(index), Qt::LeftButton);
}

QStringList Names(CGifEffectsWnd* wnd)
{
    QStringList names;
    for (QString const& file : wnd->m_files)
        names << QFileInfo(file).fileName();
    return names;
}

QString Shown(int ms)
{
    return CTimeWidget(ms, nullptr).Text();
}

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};
}

class TestGifWriter : public QObject {
    Q_OBJECT
private slots:
    // What the writer encodes reads back frame by frame through the Qt GIF
    // reader: exactly while the frames use at most 256 colours (noise makes
    // the code table fill and restart), the nearest palette colour past that.
    void roundTrip_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("colours");
        QTest::addColumn<int>("frames");
        QTest::newRow("one colour") << 3 << 2 << 1 << 1;
        QTest::newRow("two colours") << 5 << 3 << 2 << 3;
        QTest::newRow("noise, table restarts") << 120 << 90 << 256 << 2;
        QTest::newRow("more than 256 colours") << 40 << 40 << 5000 << 2;
    }
    void roundTrip()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, colours);
        QFETCH(int, frames);
        QRandomGenerator random(42);
        QVector<QRgb> palette;
        for (int i = 0; i < colours; i++)
            palette << qRgb(random.bounded(256), random.bounded(256), random.bounded(256));
        QList<QImage> images;
        for (int f = 0; f < frames; f++) {
            QImage image(w, h, QImage::Format_RGB32);
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++)
                    image.setPixel(x, y, palette[random.bounded(colours)]);
            images << image;
        }
        QByteArray gif = GifWriter::Encode(images, 120);
        QBuffer buffer(&gif);
        QImageReader reader(&buffer, "gif");
        QCOMPARE(reader.imageCount(), frames);
        QCOMPARE(reader.loopCount(), -1); // for ever
        const bool exact = colours <= 256;
        for (int f = 0; f < frames; f++) {
            const QImage read = reader.read().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(reader.nextImageDelay(), 120);
            QCOMPARE(read.size(), QSize(w, h));
            int worst = 0;
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) {
                    const QRgb a = images[f].pixel(x, y), b = read.pixel(x, y);
                    worst = qMax(worst, qMax(qAbs(qRed(a) - qRed(b)),
                                             qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b)))));
                }
            // The cube's levels are 51 apart: the nearest entry is at most
            // 25.5 x sqrt(3) away.
            QVERIFY2(exact ? worst == 0 : worst <= 44, qPrintable(QString::number(worst)));
        }
        // QMovie plays it too.
        buffer.seek(0);
        QMovie movie(&buffer, "gif");
        QVERIFY(movie.isValid());
        QCOMPARE(movie.frameCount(), frames);
    }

    void refusesFramesOfOtherSizes()
    {
        QVERIFY(GifWriter::Encode({}, 80).isEmpty());
        QVERIFY(GifWriter::Encode({QImage(4, 4, QImage::Format_RGB32), QImage(4, 5, QImage::Format_RGB32)}, 80)
                    .isEmpty());
    }
};

class TestGifEditor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        CVXTranslate::SetResFolder(":/Tavrex/Resources/");
        CVXTranslate::SetLanguage(0);
    }

    // The pages' folders in the working folder: *.gif plain files by name
    // ignoring case; a link, another file and a sub-folder left out; a
    // missing folder gives an empty page; "Other" lists "Others".
    void folders()
    {
        GifFixture f;
        for (QString name : {"b.gif", "A.gif", "c.GIF", "e.gif", "D.gif"})
            f.Gif("System/Effects/Particles/" + name);
        QFile junk("System/Effects/Particles/f.gif");
        QVERIFY(junk.open(QIODevice::WriteOnly) && junk.write("not a picture") > 0);
        junk.close();
        QVERIFY(QFile::link(QDir::current().absoluteFilePath("System/Effects/Particles/A.gif"),
                            "System/Effects/Particles/link.gif"));
        QFile("System/Effects/Particles/notes.txt").open(QIODevice::WriteOnly);
        QDir().mkpath("System/Effects/Particles/folder.gif");
        f.Gif("System/Effects/Others/other.gif");
        f.Gif("System/Effects/Other/not this.gif");
        CGifEffectWnd w(nullptr, &f.gen, f.matrix, &f.time, false);

        CGifEffectsWnd* particles = w.m_pTabs[0]->m_pGifsWnd;
        QCOMPARE(Names(particles), QStringList({"A.gif", "b.gif", "c.GIF", "D.gif", "e.gif", "f.gif"}));
        QCOMPARE(particles->m_files.first(), QDir::current().absoluteFilePath("System/Effects/Particles/A.gif"));
        QCOMPARE(particles->m_viewers.size(), 6);
        auto* grid = static_cast<QGridLayout*>(particles->layout());
        QCOMPARE(grid->itemAtPosition(1, 0)->widget(), static_cast<QWidget*>(particles->m_viewers[5]));
        QCOMPARE(particles->m_viewers[5]->m_nIndex, 5);
        for (int page : {1, 2, 3})
            QVERIFY(w.m_pTabs[page]->m_pGifsWnd->m_files.isEmpty());
        QCOMPARE(Names(w.m_pTabs[4]->m_pGifsWnd), QStringList({"other.gif"}));
        QCOMPARE(w.m_pTabWidget->count(), 5);
        QCOMPARE(w.m_pTabWidget->tabText(0), QString("Particles"));
        QCOMPARE(w.m_pTabWidget->tabText(4), QString("Other"));
        QCOMPARE(w.m_pSlidersBox->title(), QString("Speed / Intensity / Saturation"));
        QCOMPARE(particles->m_viewers[0]->size(), QSize(64, 84));
        QCOMPARE(particles->m_viewers[0]->m_pMovie->state(), QMovie::Running);
        // Listed, shown empty.
        QVERIFY(!particles->m_viewers[5]->m_pMovie->isValid());
    }

    // A new effect: frame time 120 (Speed 8), intensity 100, saturation 0, no
    // file, nothing computed or playing, no thumbnail chosen, not modified;
    // the host builds this editor for the GIF kind.
    void newEffect()
    {
        GifFixture f;
        f.Gif("System/Effects/Spirals/s.gif");
        std::unique_ptr<CEffectWnd> made(
            CEffectsWnd::CreateEditor(effectMatrixGif, nullptr, &f.gen, f.matrix, nullptr, &f.time, false, nullptr));
        auto* w = qobject_cast<CGifEffectWnd*>(made.get());
        QVERIFY(w);
        CMatrixGifEffect* e = w->m_pEffect;
        QCOMPARE(f.gen.effect, static_cast<CEffect*>(e));
        QCOMPARE(e->matrix, f.matrix);
        QCOMPARE(e->fixtures.size(), 16 * 8);
        QCOMPARE(e->stepTime, 120);
        QCOMPARE(w->m_pSpeed->m_pSpinBox->value(), 8);
        QCOMPARE(w->m_pIntensity->m_pSpinBox->value(), 100);
        QCOMPARE(w->m_pSaturation->m_pSpinBox->value(), 0);
        QVERIFY(e->file.isEmpty());
        QCOMPARE(f.gen.nbSteps, 0);
        QVERIFY(!w->m_pPreview->m_bPlaying);
        QCOMPARE(w->m_pPreview->m_nStepTime, 120);
        QVERIFY(!w->m_pTabs[1]->m_pGifsWnd->m_pSelected);
        QVERIFY(!e->modified);
        QCOMPARE(w->m_pTabWidget->width(), 398);
    }

    // An existing effect computes and plays at once when its file is there;
    // one whose file is gone opens without computing or playing. Neither
    // marks a thumbnail, and 100 ms gives Speed 9.
    void existingEffect_data()
    {
        QTest::addColumn<bool>("present");
        QTest::newRow("file there") << true;
        QTest::newRow("file gone") << false;
    }
    void existingEffect()
    {
        QFETCH(bool, present);
        GifFixture f;
        const QString file = f.Gif("System/Effects/Neon/n.gif");
        CMatrixGifEffect saved(f.matrix, 100);
        saved.file = present ? file : QDir::current().absoluteFilePath("System/Effects/Neon/gone.gif");
        saved.intensity = 40;
        saved.length = 777;
        CGifEffectWnd w(&saved, &f.gen, f.matrix, &f.time, false);
        QCOMPARE(w.m_pSpeed->m_pSpinBox->value(), 9);
        QCOMPARE(w.m_pIntensity->m_pSpinBox->value(), 40);
        QCOMPARE(f.gen.nbSteps > 0, present);
        QCOMPARE(w.m_pPreview->m_bPlaying, present);
        QCOMPARE(w.m_pEffect->length, present ? f.gen.nbSteps * 100 : 777);
        QVERIFY(!w.m_pTabs[3]->m_pGifsWnd->m_pSelected);
        QVERIFY(!w.m_pEffect->modified);
        // A picture chosen then computes and plays.
        Press(w, 3, 0);
        QVERIFY(f.gen.nbSteps > 0);
        QVERIFY(w.m_pPreview->m_bPlaying);
        QCOMPARE(w.m_pEffect->file, file);
    }

    // A press chooses on its own page only: the page's earlier choice goes,
    // another page's stays; pressing the chosen one again does nothing.
    void thumbnailPresses()
    {
        GifFixture f;
        const QString a = f.Gif("System/Effects/Particles/a.gif", 4);
        const QString b = f.Gif("System/Effects/Particles/b.gif", 7);
        const QString s = f.Gif("System/Effects/Spirals/s.gif", 5);
        CGifEffectWnd w(nullptr, &f.gen, f.matrix, &f.time, false);
        CGifEffectsWnd* particles = w.m_pTabs[0]->m_pGifsWnd;
        CGifEffectsWnd* spirals = w.m_pTabs[1]->m_pGifsWnd;
        QSignalSpy chosen(particles, &CGifEffectsWnd::selChanged);

        Press(w, 0, 0);
        QCOMPARE(chosen.takeFirst().at(0).toString(), a);
        QCOMPARE(w.m_pEffect->file, a);
        QCOMPARE(particles->m_pSelected, particles->m_viewers[0]);
        QVERIFY(particles->m_viewers[0]->m_bSelected);
        QVERIFY(w.m_pEffect->modified);
        const int aSteps = f.gen.nbSteps;
        QCOMPARE(f.time.Text(), Shown(aSteps * 120));

        Press(w, 0, 1);
        QCOMPARE(w.m_pEffect->file, b);
        QVERIFY(!particles->m_viewers[0]->m_bSelected);
        QVERIFY(particles->m_viewers[1]->m_bSelected);
        QVERIFY(f.gen.nbSteps > aSteps);

        QCOMPARE(chosen.size(), 1);
        chosen.clear();
        w.m_pEffect->modified = false;
        Press(w, 0, 1);
        QVERIFY(chosen.isEmpty());
        QVERIFY(particles->m_viewers[1]->m_bSelected);
        QVERIFY(!w.m_pEffect->modified);

        Press(w, 1, 0);
        QCOMPARE(w.m_pEffect->file, s);
        QCOMPARE(spirals->m_pSelected, spirals->m_viewers[0]);
        QCOMPARE(particles->m_pSelected, particles->m_viewers[1]);
        QVERIFY(particles->m_viewers[1]->m_bSelected);
    }

    // Intensity and saturation re-apply to the computed frames and the preview
    // keeps its place; a new picture recomputes and starts from its first frame.
    void intensityKeepsPlaceNewPictureRestarts()
    {
        GifFixture f;
        f.Gif("System/Effects/Anim/a.gif", 8);
        f.Gif("System/Effects/Anim/b.gif", 8);
        CGifEffectWnd w(nullptr, &f.gen, f.matrix, &f.time, false);
        Press(w, 2, 0);
        for (int i = 0; i < 3; i++)
            w.OnTimer(120);
        const int step = w.GetCurStep();
        QCOMPARE(step, 3);
        CColorEffectFixture* rec = f.gen.colorFixtures.first();
        // Frame 3 is green.
        const int raw = (unsigned char)rec->rawG[step];
        QVERIFY(raw > 0);

        w.m_pIntensity->m_pSpinBox->setValue(50);
        QCOMPARE(w.m_pEffect->intensity, 50);
        QCOMPARE(w.GetCurStep(), step);
        QVERIFY(w.m_pPreview->m_bPlaying);
        QCOMPARE(int((unsigned char)rec->outG[step]), raw / 2);
        w.m_pSaturation->m_pSpinBox->setValue(100);
        QCOMPARE(w.m_pEffect->saturation, 100);
        QCOMPARE(int((unsigned char)rec->outG[step]), raw);
        QCOMPARE(w.GetCurStep(), step);

        Press(w, 2, 1);
        QCOMPARE(w.GetCurStep(), 0);
        QVERIFY(w.m_pPreview->m_bPlaying);
        QCOMPARE(w.m_pEffect->intensity, 50);
    }

    // Speed sets the frame time, and the length follows as frames x frame
    // time, shown at once, with no new computation.
    void speedSetsLengthWithoutRecompute()
    {
        GifFixture f;
        f.Gif("System/Effects/Neon/n.gif", 6);
        CGifEffectWnd w(nullptr, &f.gen, f.matrix, &f.time, false);
        Press(w, 3, 0);
        const int steps = f.gen.nbSteps;
        QVERIFY(steps > 0);
        // A recompute would write the frame back.
        f.gen.colorFixtures.first()->rawR[0] = char(1);
        w.m_pEffect->modified = false;

        w.m_pSpeed->m_pSpinBox->setValue(10);
        QCOMPARE(w.m_pEffect->stepTime, 40);
        QCOMPARE(w.m_pPreview->m_nStepTime, 40);
        QCOMPARE(w.m_pEffect->length, steps * 40);
        QCOMPARE(f.time.Text(), Shown(steps * 40));
        QVERIFY(w.m_pEffect->modified);
        w.m_pSpeed->m_pSpinBox->setValue(1);
        QCOMPARE(w.m_pEffect->stepTime, 400);
        QCOMPARE(w.m_pEffect->length, steps * 400);
        QCOMPARE(f.gen.nbSteps, steps);
        QCOMPARE(int(f.gen.colorFixtures.first()->rawR[0]), 1);
    }

    // A matrix of another size is taken on and the picture computed at its
    // grid; the tab widget repaints on every tick so the thumbnails run.
    void selectionAndTick()
    {
        GifFixture f;
        f.Gif("System/Effects/Others/o.gif", 5);
        CGifEffectWnd w(nullptr, &f.gen, f.matrix, &f.time, false);
        Press(w, 4, 0);
        CMatrix* other = SelectRgbMatrix(f, 4, 2);
        f.show->curGroup->selectedFixtures = other->fixtures;
        f.show->curGroup->selectedMatrices = {other};
        for (CFixture* fixture : f.matrix->fixtures)
            std::fill(fixture->selectedBeams.begin(), fixture->selectedBeams.end(), false);
        f.show->UpdateFixturesSelection();
        w.UpdateSelection(other);
        QCOMPARE(w.m_pEffect->matrix, other);
        QCOMPARE(f.gen.nbCols, 4);
        QCOMPARE(f.gen.nbRows, 2);
        QCOMPARE(f.gen.colorFixtures.size(), 8);
        QVERIFY(f.gen.nbSteps > 0);
        QVERIFY(w.m_pPreview->m_bPlaying);
        // No matrix: nothing happens.
        w.UpdateSelection(nullptr);
        QCOMPARE(w.m_pEffect->matrix, other);

        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        PaintCounter counter;
        w.m_pTabWidget->installEventFilter(&counter);
        w.OnTimer(25);
        w.OnTimer(25);
        QCOMPARE(counter.paints, 2);
    }

    // The shipped folders: every page has its animations, and the ready-made
    // effect's "Spiral (3).gif", named relative to the working folder, plays.
    void shippedAnimations()
    {
        GifFixture f;
        QDir::setCurrent(QStringLiteral(TAVREX_SOURCE_DIR "/data"));
        CMatrixGifEffect ready(f.matrix, 80);
        ready.file = QStringLiteral("System/Effects/Spirals/Spiral (3).gif");
        CGifEffectWnd w(&ready, &f.gen, f.matrix, &f.time, false);
        for (auto* tab : w.m_pTabs)
            QVERIFY(tab->m_pGifsWnd->m_files.size() >= 3);
        QVERIFY(f.gen.nbSteps > 1);
        QVERIFY(w.m_pPreview->m_bPlaying);
        QCOMPARE(w.m_pEffect->length, f.gen.nbSteps * 80);
    }

    // Through the host: a thumbnail chosen and Ok puts the effect, with its
    // file, into the effect scene.
    void okCommits()
    {
        GifFixture f;
        const QString file = f.Gif("System/Effects/Spirals/s.gif");
        CEffectsWnd host(&f.gen);
        CEffectScene* scene = f.show->AddEffectScene();
        host.SetEffect(scene, effectMatrixGif, false);
        auto* w = qobject_cast<CGifEffectWnd*>(host.m_pEffectWnd);
        QVERIFY(w);
        Press(*w, 1, 0);
        emit host.m_pButtons[CEffectsWnd::OkBt]->pressed();
        QCOMPARE(scene->effects.size(), 1);
        QCOMPARE(scene->effects.first()->kind, effectMatrixGif);
        QCOMPARE(static_cast<CMatrixGifEffect*>(scene->effects.first())->file, file);
        host.Release(true);
    }
};

TAVREX_TEST(TestGifWriter)
TAVREX_TEST(TestGifEditor)
#include "tst_gifeditor.moc"
