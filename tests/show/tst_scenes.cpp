#include "HostilePictures.h"
#include "OpenWatch.h"
#include "SceneHelpers.h"
#include "ShowFixture.h"
#include "TestRegistry.h"
#include "base/UserFile.h"
#include "base/VXTranslate.h"
#include "files/VXFile.h"
#include "show/FixtureProfile.h"
#include "show/Group.h"
#include "show/Scene.h"
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <limits>

namespace {
void AddPlainChannels(CFixtureProfile& profile, int count)
{
    for (int k = 0; k < count; k++) {
        auto* ch = new CVXChannel;
        ch->index = k;
        profile.modes[0]->channels.append(ch);
    }
    profile.InitChannels();
}
}

class TestScenes : public QObject {
    Q_OBJECT
private slots:
    void newSceneDefaults()
    {
        ShowFixture f;
        CScene s("A");
        QCOMPARE(s.speed, 50);
        QCOMPARE(s.dimmer, 50);
        QCOMPARE(int(s.nbLoops), 0);
        QCOMPARE(s.jump, -1);
        QCOMPARE(s.position, -1);
        QCOMPARE(s.fadeOutElapsed, -1);
        QVERIFY(s.defaultButPic);
        QCOMPARE(s.nbUniverses, 4);
        for (int u = 0; u < 4; u++)
            for (int c = 0; c < 512; c++)
                QVERIFY(!s.activChannels[u][c] && !s.snapChannels[u][c]);
    }

    // A button picture is decoded at the button's size, once for all the
    // scenes naming it; a file past the bound, one carrying texts or scans
    // past theirs, or a named pipe (whose open waits for a writer), leaves
    // the default look.
    void buttonPictures()
    {
        ShowFixture f;
        QTemporaryDir dir;
        const QString photo = dir.filePath("photo.png");
        QImage image(1000, 800, QImage::Format_RGB32);
        image.fill(Qt::green);
        QVERIFY(image.save(photo));
        const QString huge = WriteBytes(dir.filePath("huge.png"), BlankPng(5000, 4000));
        QVERIFY(!huge.isEmpty());
        // What a picture carries beside its pixels is skipped; scans past
        // their work are refused.
        const QString texts = WriteBytes(dir.filePath("texts.png"), TextPng(20, 7999000));
        const QString scans = WriteBytes(dir.filePath("scans.jpg"), WrittenJpeg(256, true, 5000));
        QVERIFY(!texts.isEmpty() && !scans.isEmpty());
        const QString pipe = dir.filePath("pipe.png");
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

        CScene a("A"), b("B");
        for (CScene* s : {&a, &b}) {
            s->defaultButPic = false;
            s->butPicPath = photo;
            s->UpdateButtonPic();
        }
        QVERIFY(!a.useDefaultButPic);
        QCOMPARE(a.butPic.size(), QSize(CScene::ButtonPictureWidth, CScene::ButtonPictureHeight));
        QCOMPARE(a.butPic.toImage().pixelColor(70, 30), QColor(Qt::green));
        QCOMPARE(b.butPic.cacheKey(), a.butPic.cacheKey());
        QCOMPARE(b.butPicHighlighted.cacheKey(), a.butPicHighlighted.cacheKey());

        // The pipe may be opened, never in a way that waits for its writer;
        // the releaser only keeps a waiting open from hanging the test.
        WaitingOpens waiting("pipe.png");
        PipeReleaser releaser(pipe);
        {
            CScene s("T");
            s.defaultButPic = false;
            s.butPicPath = texts;
            s.UpdateButtonPic();
            QVERIFY(!s.useDefaultButPic);
        }
        for (QString const& path : {huge, scans, pipe}) {
            CScene s("C");
            s.defaultButPic = false;
            s.butPicPath = path;
            s.UpdateButtonPic();
            QVERIFY2(s.useDefaultButPic, qPrintable(path));
            QVERIFY(s.butPic.isNull());
        }
        QCOMPARE(waiting.Count(), 0);
    }

    // A file is read once for all the scenes naming it, however its path is
    // spelled, and a file that does not decode is not tried again by each.
    void buttonPictureReadOnce()
    {
        ShowFixture f;
        QTemporaryDir dir;
        const QByteArray png = BlankPng(300, 200);
        QVERIFY(!WriteBytes(dir.filePath("x.png"), png).isEmpty());
        QVERIFY(!WriteBytes(dir.filePath("cut.png"), png.left(png.size() / 2)).isEmpty());
        const QString current = QDir::currentPath();
        const auto back = qScopeGuard([current] { QDir::setCurrent(current); });
        QVERIFY(QDir::setCurrent(dir.path()));
        QHash<QByteArray, int> opens;
        OpenWatch watch([&](const char* path, int) { opens[QFileInfo(QFile::decodeName(path)).fileName().toUtf8()]++; });

        std::vector<std::unique_ptr<CScene>> scenes;
        for (QString path : {"x.png", "./x.png", ".//x.png"}) {
            scenes.emplace_back(new CScene("S"));
            scenes.back()->defaultButPic = false;
            scenes.back()->butPicPath = path;
            scenes.back()->UpdateButtonPic();
            QVERIFY(!scenes.back()->useDefaultButPic);
            QCOMPARE(scenes.back()->butPic.cacheKey(), scenes.front()->butPic.cacheKey());
        }
        for (int i = 0; i < 50; i++) {
            CScene s("S");
            s.defaultButPic = false;
            s.butPicPath = "cut.png";
            s.UpdateButtonPic();
            QVERIFY(s.useDefaultButPic);
        }
        QCOMPARE(opens.value("x.png"), 1);
        QCOMPARE(opens.value("cut.png"), 1);
    }

    // During a read, button pictures are decoded whole from the read's
    // picture allowance: past it the buttons keep the default look, and
    // the picture is not taken for a failing one afterwards. A picture kept
    // from an earlier read is charged to the next as its decode was, once
    // however many scenes name it: every read shows the same.
    void buttonPicturesWithinReadAllowance()
    {
        ShowFixture f;
        QTemporaryDir dir;
        const CVXFile::Limits saved = CVXFile::limits;
        const auto restore = qScopeGuard([saved] { CVXFile::limits = saved; });
        CVXFile::limits.pictureBytes = 2 * 4 * 300 * 200;
        for (int i = 0; i < 3; i++)
            QVERIFY(!WriteBytes(dir.filePath(QString("%1.png").arg(i)), BlankPng(300, 200)).isEmpty());
        for (int open = 0; open < 3; open++) {
            CVXFile read;
            QList<bool> pictured;
            for (int i : {0, 0, 1, 2}) {
                CScene s("S");
                s.defaultButPic = false;
                s.butPicPath = dir.filePath(QString("%1.png").arg(i));
                s.UpdateButtonPic(&read);
                pictured << !s.useDefaultButPic;
            }
            QCOMPARE(pictured, (QList<bool>{true, true, true, false}));
            // The read names the picture it did not show, and why, once.
            QCOMPARE(read.RefusedPictures(), QString("Picture \"2.png\" not shown: past what one show may decode"));
        }
        // Every picture left out is named, with why.
        CVXFile read;
        read.TellRefusedPicture("a.png", "why a");
        read.TellRefusedPicture("b.png", "why b");
        QCOMPARE(read.RefusedPictures(), QString("Pictures not shown: \"a.png\" (why a); \"b.png\" (why b)"));
        CScene later("S");
        later.defaultButPic = false;
        later.butPicPath = dir.filePath("2.png");
        later.UpdateButtonPic();
        QVERIFY(!later.useDefaultButPic);
    }

    // A picture file refused during a read stays refused for the rest of
    // it, however many scenes name it, and is named once, so that the
    // others refused are named too; the next read tries it again.
    void refusedPictureFilesOncePerRead()
    {
        ShowFixture f;
        QTemporaryDir dir;
        const CVXFile::Limits saved = CVXFile::limits;
        const auto restore = qScopeGuard([saved] { CVXFile::limits = saved; });
        const QByteArray large = BlankPng(300, 200) + QByteArray(4000, '\0');
        CVXFile::limits.pictureFileBytes = large.size() / 2;
        const QString past = WriteBytes(dir.filePath("past.png"), large);
        const QString broken = WriteBytes(dir.filePath("broken.png"), QByteArray("no picture"));
        CVXFile read;
        const auto shown = [&](QString const& path) {
            CScene s("S");
            s.defaultButPic = false;
            s.butPicPath = path;
            s.UpdateButtonPic(&read);
            return !s.useDefaultButPic;
        };
        for (int i = 0; i < 30; i++)
            QVERIFY(!shown(past) && !shown(broken));
        QCOMPARE(read.RefusedPictures(),
            QString("Pictures not shown: \"past.png\" (past what one show may decode); \"broken.png\" (%1)")
                .arg("not a picture this program reads"));
        // Now a picture within the allowance: still refused in this read.
        QVERIFY(!WriteBytes(past, BlankPng(30, 20)).isEmpty());
        QVERIFY(!shown(past));
        QString error;
        QVERIFY(read.ReadBytes(CVXFile::CompressBytes("<VXFile Version=\"2.0\"/>"), CVXFile::StorageCompressed, error));
        QVERIFY(shown(past));
        QVERIFY(read.RefusedPictures().isEmpty());
    }

    // A picture file refused during a read is refused unread where it is
    // wanted at that bound or a tighter one (no more pixels, at least as
    // large), and tried again at a looser one: a photo too large as a
    // background still shows on a button. Swapped for a small picture after
    // the refusal, a file tried again shows.
    void refusedPictureFilesByBound_data()
    {
        QTest::addColumn<qint64>("firstPixels");
        QTest::addColumn<QSize>("firstScaled"); // invalid: whole
        QTest::addColumn<qint64>("thenPixels");
        QTest::addColumn<QSize>("thenScaled");
        QTest::addColumn<bool>("tried");
        const qint64 back = 512 * 512, button = 64 * 64;
        const QSize whole, small(64, 64), medium(256, 256), large(512, 512);
        QTest::newRow("too large whole, then on a button") << back << whole << back << QSize(128, 128) << true;
        QTest::newRow("too large whole, then whole") << back << whole << back << whole << false;
        QTest::newRow("too large whole, then whole within less") << back << whole << button << whole << false;
        QTest::newRow("too large whole, then whole within more") << back << whole << 4 * back << whole << true;
        QTest::newRow("too large on a button, then whole") << button << medium << button << whole << false;
        QTest::newRow("too large on a button, then on a larger one") << button << medium << button << large << false;
        QTest::newRow("too large on a button, then on a smaller one") << button << medium << button << small << true;
    }
    void refusedPictureFilesByBound()
    {
        QFETCH(qint64, firstPixels);
        QFETCH(QSize, firstScaled);
        QFETCH(qint64, thenPixels);
        QFETCH(QSize, thenScaled);
        QFETCH(bool, tried);
        ShowFixture f;
        QTemporaryDir dir;
        const QString photo = WriteBytes(dir.filePath("photo.jpg"), GradientJpeg(1024, 1024));
        CVXFile read;
        QString why;
        QVERIFY(CVXFile::ReadPictureFile(&read, photo, firstPixels, firstScaled, &why).isNull());
        QVERIFY2(why.contains("pixels, more than"), qPrintable(why));
        QVERIFY(!WriteBytes(photo, BlankPng(64, 64)).isEmpty());
        QCOMPARE(CVXFile::ReadPictureFile(&read, photo, thenPixels, thenScaled, &why).isNull(), !tried);
    }

    // A photo past a background's size, named by a group's background and
    // by a button, shows on the button.
    void photoTooLargeAsBackgroundOnButton()
    {
        ShowFixture f;
        QTemporaryDir dir;
        const QString photo = WriteBytes(dir.filePath("photo.jpg"), GradientJpeg(8200, 8200));
        CVXFile read;
        CGroup group("G");
        group.backImage = photo;
        QVERIFY(group.BackPicture(&read).isNull());
        CScene s("S");
        s.defaultButPic = false;
        s.butPicPath = photo;
        s.UpdateButtonPic(&read);
        QVERIFY2(!s.useDefaultButPic, qPrintable(read.RefusedPictures()));
    }

    // A camera's photo is decoded near the button's size and charged what
    // the button holds, not its declared pixels: 12, 24 and 50 megapixels
    // all show within a megabyte of allowance.
    void buttonPicturesOfPhotos()
    {
        ShowFixture f;
        QTemporaryDir dir;
        const CVXFile::Limits saved = CVXFile::limits;
        const auto restore = qScopeGuard([saved] { CVXFile::limits = saved; });
        CVXFile::limits.pictureBytes = 1 << 20;
        CVXFile read;
        for (QSize size : {QSize(4000, 3000), QSize(6000, 4000), QSize(8660, 5774)}) {
            CScene s("S");
            s.defaultButPic = false;
            s.butPicPath = WriteBytes(dir.filePath(QString("%1.jpg").arg(size.width())),
                GradientJpeg(size.width(), size.height()));
            s.UpdateButtonPic(&read);
            QVERIFY2(!s.useDefaultButPic, qPrintable(read.RefusedPictures()));
            QCOMPARE(s.butPic.size(), QSize(CScene::ButtonPictureWidth, CScene::ButtonPictureHeight));
        }
    }

    // A read's pictures take no more CPU time to decode together than its
    // budget: past it each is refused, told why, and the read goes on. The
    // refusal is kept for no later read, which decodes the picture again.
    void picturesPastDecodeTime()
    {
        ShowFixture f;
        QTemporaryDir dir;
        const CVXFile::Limits saved = CVXFile::limits;
        const auto restore = qScopeGuard([saved] { CVXFile::limits = saved; });
        CVXFile::limits.pictureSeconds = 0;
        CVXFile read;
        CScene s("S");
        s.defaultButPic = false;
        s.butPicPath = WriteBytes(dir.filePath("a.jpg"), WrittenJpeg(64, false));
        s.UpdateButtonPic(&read);
        QVERIFY(s.useDefaultButPic);
        QVERIFY2(read.RefusedPictures().contains(PictureCodecs::OutOfTime()), qPrintable(read.RefusedPictures()));
        QVERIFY(CVXFile::ReadPictureFile(&read, WriteBytes(dir.filePath("back.png"), BlankPng(64, 64)),
            CGroup::MaxBackPixels)
                    .isNull());
        QVERIFY(read.DecodePicture(BlankPng(16, 16), 256).isNull());
        QVERIFY(!read.OverBudget());
        CVXFile::limits.pictureSeconds = saved.pictureSeconds;
        CVXFile next;
        s.UpdateButtonPic(&next);
        QVERIFY(!s.useDefaultButPic);
        QVERIFY(next.RefusedPictures().isEmpty());
    }

    // The read's allowance holds the bytes the decoders walk as well as the
    // pixels: an arithmetic-coded JPEG's count three times, and a file
    // larger than what is left is refused unread.
    void buttonPictureFilesWithinReadAllowance_data()
    {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<QList<bool>>("pictured");
        QTest::addColumn<qint64>("allowance");
        // Both padded past their end to the same size, so that the coding
        // alone tells them apart.
        QByteArray huffman = LibJpeg(64, LibJpegKind::ProgressiveCmyk);
        QByteArray arithmetic = LibJpeg(64, LibJpegKind::ArithmeticProgressive);
        // Large enough that the arithmetic-coded one's bytes, not the
        // visits its 96 blocks allow, make its charge.
        const int size = std::max({huffman.size(), arithmetic.size(), 4096});
        huffman.append(QByteArray(size - huffman.size(), '\0'));
        arithmetic.append(QByteArray(size - arithmetic.size(), '\0'));
        const qint64 allowance = 3 * size + 16;
        QTest::newRow("Huffman-coded: three fit") << huffman << QList<bool>{true, true, true, false} << allowance;
        QTest::newRow("arithmetic-coded: one fits") << arithmetic << QList<bool>{true, false, false, false} << allowance;
        QTest::newRow("a file past what is left") << huffman + QByteArray(int(allowance), '\0')
                                                  << QList<bool>{false, false, false, false} << allowance;
        // A photo in one Huffman scan decoded at an eighth of each side is
        // charged a share of its bytes; progressive, all of them.
        const QSize eighth(8 * CScene::ButtonPictureWidth, 8 * CScene::ButtonPictureHeight);
        const QByteArray photo = GrainyPhotoJpeg(eighth.width(), eighth.height());
        QList<bool> share;
        for (int i = 0; i <= UserFile::ScaledJpegShare; i++)
            share << (i < UserFile::ScaledJpegShare);
        QTest::newRow("a photo decoded at an eighth: a share each")
            << photo << share << qint64(photo.size() + 16);
        const QByteArray progressive = GrainyPhotoJpeg(eighth.width(), eighth.height(), true);
        QTest::newRow("a progressive photo decoded at an eighth: one fits")
            << progressive << QList<bool>{true, false} << qint64(progressive.size() + 16);
    }
    void buttonPictureFilesWithinReadAllowance()
    {
        QFETCH(QByteArray, picture);
        QFETCH(QList<bool>, pictured);
        QFETCH(qint64, allowance);
        ShowFixture f;
        QTemporaryDir dir;
        const CVXFile::Limits saved = CVXFile::limits;
        const auto restore = qScopeGuard([saved] { CVXFile::limits = saved; });
        CVXFile::limits.pictureFileBytes = allowance;
        CVXFile read;
        QList<bool> shown;
        for (int i = 0; i < pictured.size(); i++) {
            CScene s("S");
            s.defaultButPic = false;
            s.butPicPath = WriteBytes(dir.filePath(QString("%1.jpg").arg(i)), picture);
            s.UpdateButtonPic(&read);
            shown << !s.useDefaultButPic;
        }
        QCOMPARE(shown, pictured);
        QVERIFY(read.RefusedPictures().contains(CVXFile::PastAllowance()));
    }

    // Camera photos on buttons, each decoded at an eighth of each side,
    // beside a background: 40 photos of 2.2 MB and a 30 MB background
    // within the read's allowance, all in proportion to a smaller photo.
    void photoButtonsBesideBackground()
    {
        ShowFixture f;
        QTemporaryDir dir;
        // As a camera writes it: a thumbnail in its EXIF segment.
        const QByteArray photo = WithExif(
            GrainyPhotoJpeg(8 * CScene::ButtonPictureWidth + 80, 8 * CScene::ButtonPictureHeight + 40), 1,
            GrainyPhotoJpeg(160, 120));
        const double scale = photo.size() / (2.2 * 1024 * 1024);
        const CVXFile::Limits saved = CVXFile::limits;
        const auto restore = qScopeGuard([saved] { CVXFile::limits = saved; });
        CVXFile::limits.pictureFileBytes = qint64(saved.pictureFileBytes * scale);
        const int background = int(30 * 1024 * 1024 * scale);
        CVXFile read;
        QVERIFY(!CVXFile::ReadPictureFile(&read,
            WriteBytes(dir.filePath("back.jpg"), photo + QByteArray(background - photo.size(), '\0')),
            CGroup::MaxBackPixels)
                     .isNull());
        for (int i = 0; i < 40; i++) {
            CScene s("S");
            s.defaultButPic = false;
            // Each its own file, so that none is a kept picture.
            s.butPicPath = WriteBytes(dir.filePath(QString("%1.jpg").arg(i)), photo + QByteArray(1 + i, '\0'));
            s.UpdateButtonPic(&read);
            QVERIFY2(!s.useDefaultButPic, qPrintable(QString("photo %1: %2").arg(i).arg(read.RefusedPictures())));
        }
    }

    void texts_data()
    {
        QTest::addColumn<int>("len");
        QTest::addColumn<int>("loops");
        QTest::addColumn<QString>("text");
        QTest::newRow("61.5 s") << 61500 << 1 << "01m 01s 500";
        QTest::newRow("1 h 2 min 3.004 s") << 3723004 << 1 << "01h 02m 03s 004";
        QTest::newRow("endless counts one pass") << 61500 << 0 << "01m 01s 500";
        QTest::newRow("a day") << 90061000 << 1 << "01d 01h 01m 01s";
    }
    void texts()
    {
        QFETCH(int, len);
        QFETCH(int, loops);
        QFETCH(QString, text);
        ShowFixture f;
        CScene s("A");
        s.lenNoFirstFade = len;
        s.loopLen = len;
        s.nbLoops = short(loops);
        QCOMPARE(s.GetStrLen(), text);
    }

    void loopAndTimeTexts()
    {
        ShowFixture f;
        CVXTranslate::SetResFolder(":/Tavrex/Resources/");
        CVXTranslate::SetLanguage(0);
        CScene s("A");
        s.nbLoops = 3;
        QCOMPARE(s.GetStrLoop(), QString("3 Loops"));
        s.nbLoops = 0;
        QCOMPARE(s.GetStrLoop(), QString("Always loop"));
        // Two loops of 1 s plus the pass without the first fade.
        s.nbLoops = 3;
        s.lenNoFirstFade = 900;
        s.loopLen = 1000;
        QCOMPARE(s.GetStrLen(), QString("00m 02s 900"));
        QCOMPARE(CScene::T(65250), QString("01m 05s 250"));
        QCOMPARE(CScene::T(3600000), QString());
        s.dynamicFadeIn = true;
        QCOMPARE(s.GetStrFadeInType(), QString("Dynamic"));
        QCOMPARE(s.GetStrFadeOutType(), QString("Static"));
        CVXTranslate::Release();
        CVXTranslate::SetResFolder(QString());
    }

    void canPlay_data()
    {
        QTest::addColumn<int>("wait");
        QTest::addColumn<int>("loops");
        QTest::addColumn<bool>("plays");
        QTest::newRow("fade only, endless") << 0 << 0 << true;
        QTest::newRow("fade only, one loop") << 0 << 1 << false;
        QTest::newRow("wait 40, one loop") << 40 << 1 << true;
    }
    void canPlay()
    {
        QFETCH(int, wait);
        QFETCH(int, loops);
        QFETCH(bool, plays);
        ShowFixture f;
        CScene s("A");
        AddVirtualStep(&s, 1000, wait, {{0, 10}});
        s.nbLoops = short(loops);
        QCOMPARE(s.CanPlay(), plays);
    }

    void copyIsDeepAndLiveOptional()
    {
        ShowFixture f;
        CScene src("A");
        CStep* step = AddVirtualStep(&src, 200, 800, {{1, 10}, {2, 20}});
        src.speed = 80;
        src.blackOut = true;
        src.liveColor = true;
        src.color = CVXColor(1, 2, 3, 4);
        src.trigger.keyCode = 65;
        src.playInAllPages = true;
        src.position = 7;

        CScene copy(src, true, true, true);
        QCOMPARE(copy.steps.size(), 1);
        CStep* c = copy.steps[0];
        QVERIFY(c != step);
        QCOMPARE(c->fade, 200);
        QCOMPARE(c->wait, 800);
        QCOMPARE(c->fixtureLevels.size(), 2);
        QVERIFY(c->fixtureLevels[0] != step->fixtureLevels[0]);
        QCOMPARE(int(c->fixtureLevels[1]->GetLevel(0)), 20);
        QCOMPARE(c->fixtureLevels[0]->scene, &copy);
        QVERIFY(copy.activChannels != src.activChannels);
        QVERIFY(copy.activChannels[0][1] && copy.activChannels[0][2]);
        QCOMPARE(copy.position, -1);
        QCOMPARE(copy.trigger.keyCode, 65);
        QVERIFY(copy.playInAllPages);
        QCOMPARE(copy.speed, 80);
        QCOMPARE(copy.color, CVXColor(1, 2, 3, 4));
        // Changing the copy leaves the source alone.
        c->fixtureLevels[0]->SetLevel(0, 99, true, false);
        copy.activChannels[0][9] = 1;
        QCOMPARE(int(step->fixtureLevels[0]->GetLevel(0)), 10);
        QVERIFY(!src.activChannels[0][9]);

        CScene bare(src, false, false, false);
        QVERIFY(bare.steps.isEmpty());
        QCOMPARE(bare.speed, 50);
        QVERIFY(!bare.blackOut && !bare.liveColor);
        QCOMPARE(bare.color, CVXColor());
        QCOMPARE(bare.trigger.keyCode, -1);
        QVERIFY(!bare.playInAllPages);
        QVERIFY(bare.activChannels[0][1]);
    }

    void addStepPlacesAndFillsRecords()
    {
        ShowFixture f;
        CScene s("A");
        CStep* a = AddVirtualStep(&s, 0, 1000, {{0, 10}});
        CStep* b = AddVirtualStep(&s, 0, 1000, {{1, 20}});
        CFixture* v0 = pShow->GetVirtualFixture(0, 0);
        CFixture* v1 = pShow->GetVirtualFixture(0, 1);
        // A copy of b at the front: every step then holds both fixtures.
        s.AddStep(-1, false, b);
        QCOMPARE(s.steps.size(), 3);
        QCOMPARE(s.curStep, s.steps[0]);
        QCOMPARE(s.steps[1], a);
        // The source is one of the scene's steps: no records are added.
        QCOMPARE(LevelOf(a, v1), -1);

        CScene other("B");
        other.AddSteps(0, s.steps);
        CStep* first = nullptr;
        QCOMPARE(other.steps.size(), 3);
        first = other.steps[0];
        QCOMPARE(LevelOf(first, v1), 20);
        QCOMPARE(LevelOf(first, v0), -1);

        CScene third("C");
        AddVirtualStep(&third, 0, 1000, {{5, 50}});
        QList<CStep*> paste = {a};
        third.AddSteps(0, paste);
        CFixture* v5 = pShow->GetVirtualFixture(0, 5);
        QCOMPARE(third.steps.size(), 2);
        QCOMPARE(LevelOf(third.steps[1], v0), 10);
        QCOMPARE(LevelOf(third.steps[1], v5), 0);
        QCOMPARE(LevelOf(third.steps[0], v0), 0);
    }

    void removeSelectedSteps()
    {
        ShowFixture f;
        CScene s("A");
        AddVirtualStep(&s, 0, 1000, {{0, 10}});
        CStep* b = AddVirtualStep(&s, 0, 1000, {{0, 20}});
        AddVirtualStep(&s, 0, 1000, {{0, 30}});
        QCOMPARE(s.GetNbDisplaySteps(), 3);
        s.AddSelectedStep(1);
        QCOMPARE(s.curStep, b);
        s.RemoveSelectedSteps(true);
        QCOMPARE(s.steps.size(), 2);
        QVERIFY(s.selectedSteps.isEmpty());
        s.AddSelectedStep(5);
        QVERIFY(!s.curStep);
        QVERIFY(s.selectedSteps.isEmpty());
    }

    void triggers()
    {
        ShowFixture f;
        CScene s("A");
        s.trigger.saInputs[1] = 5;
        QVERIFY(!s.IsSaTrigger(0, 5, 0, false));
        QVERIFY(s.IsSaTrigger(0, 5, 0, true));
        s.playInAllPages = true;
        QVERIFY(s.IsSaTrigger(0, 5, 0, false));
        QVERIFY(!s.IsSaTrigger(0, 0, 0, true));
        s.trigger.midi.type = midiControl;
        s.trigger.midi.channel = 2;
        s.trigger.midi.number = 7;
        QVERIFY(s.IsMidiTrigger(midiControl, 2, 7, false));
        QVERIFY(!s.IsMidiTrigger(midiNote, 2, 7, false));
    }

    void activChannelsFollowSwappedFixtures()
    {
        ShowFixture f;
        CScene s("A");
        // Fixture X (3 channels at 10) drives 10 and 12; fixture Y (3 at 20) drives 21.
        s.activChannels[0][10] = 1;
        s.activChannels[0][12] = 1;
        s.activChannels[0][21] = 1;
        QList<int> oldU = {0, 0}, oldA = {10, 20}, newU = {0, 1}, newA = {20, 10}, counts = {3, 3};
        s.UpdateActivChannels(oldU, oldA, newU, newA, counts);
        QVERIFY(s.activChannels[0][20] && !s.activChannels[0][21] && s.activChannels[0][22]);
        QVERIFY(!s.activChannels[0][10] && !s.activChannels[0][12]);
        QVERIFY(s.activChannels[1][11] && !s.activChannels[1][10]);
    }

    void removedFixtureLeavesVirtualRecords()
    {
        ShowFixture f;
        CScene s("A");
        CFixtureProfile profile;
        AddPlainChannels(profile, 3);
        CFixture fixture(100, 1);
        fixture.profile = &profile;
        auto* step = new CStep(&s, false, false);
        auto* rec = new CFixtureLevels(&fixture, &s, false, true);
        for (int k = 0; k < 3; k++)
            rec->SetLevel(k, (unsigned char)(10 * (k + 1)), true, false);
        step->fixtureLevels.append(rec);
        s.steps.append(step);
        s.UpdateLen();

        QList<CFixture*> gone = {&fixture};
        QVERIFY(!s.CanRemoveFixtures(gone));
        s.RemoveFixtures(gone);
        QVERIFY(s.CanRemoveFixtures(gone));
        QVERIFY(!step->GetFixtureLevels(&fixture));
        QCOMPARE(step->fixtureLevels.size(), 3);
        for (int k = 0; k < 3; k++) {
            CFixture* v = pShow->GetVirtualFixture(1, 100 + k);
            QCOMPARE(step->fixtureLevels[k]->fixture, v);
            QCOMPARE(LevelOf(step, v), 10 * (k + 1));
            QVERIFY(s.activChannels[1][100 + k]);
        }
        // Patched back at the same place, the fixture gathers its levels again.
        s.PatchFixturesOnFreeSpaces(gone);
        QCOMPARE(step->fixtureLevels.size(), 1);
        QCOMPARE(LevelOf(step, &fixture, 0), 10);
        QCOMPARE(LevelOf(step, &fixture, 2), 30);
    }

    // A step holding a fixture twice, as a file may: both records become
    // levels by address, in their places, and none is left pointing to the
    // fixture, which goes.
    void removedFixtureHeldTwiceLeavesNoRecord()
    {
        ShowFixture f;
        CScene s("A");
        CFixtureProfile profile;
        AddPlainChannels(profile, 2);
        CFixture fixture(100, 1);
        fixture.profile = &profile;
        CFixture* other = pShow->GetVirtualFixture(1, 7);
        auto* step = new CStep(&s, false, false);
        const QList<QPair<CFixture*, int>> made{{&fixture, 10}, {other, 5}, {&fixture, 20}};
        for (auto const& [owner, level] : made) {
            auto* rec = new CFixtureLevels(owner, &s, false, true);
            for (int k = 0; k < rec->nbChannels; k++)
                rec->SetLevel(k, (unsigned char)(level + k), true, false);
            step->fixtureLevels.append(rec);
        }
        s.steps.append(step);
        s.UpdateLen();

        QList<CFixture*> gone = {&fixture};
        s.RemoveFixtures(gone);
        CFixture* at100 = pShow->GetVirtualFixture(1, 100);
        CFixture* at101 = pShow->GetVirtualFixture(1, 101);
        QList<QPair<CFixture*, int>> records;
        for (CFixtureLevels const* rec : step->fixtureLevels)
            records << qMakePair(rec->fixture, int(rec->GetLevel(0)));
        QCOMPARE(records, (QList<QPair<CFixture*, int>>{{at100, 10}, {at101, 11}, {other, 5}, {at100, 20}, {at101, 21}}));
    }

    // Levels held by address go to the first fixture of the list covering
    // them, into its own record when it has one (else a new one at the end);
    // those on free addresses stay where they were.
    void freeSpacesGoToTheFirstFixtureCovering()
    {
        ShowFixture f;
        CScene s("A");
        CFixtureProfile profile;
        AddPlainChannels(profile, 3);
        CFixture a(100, 1), c(101, 1), b(200, 1);
        for (CFixture* fixture : {&a, &c, &b})
            fixture->profile = &profile;
        auto virt = [](int address) { return pShow->GetVirtualFixture(1, address); };
        auto record = [&](CFixture* fixture, int level) {
            auto* rec = new CFixtureLevels(fixture, &s, false, true);
            rec->SetLevel(0, (unsigned char)level, true, false);
            return rec;
        };
        auto* step = new CStep(&s, false, false);
        step->fixtureLevels << record(virt(101), 11) << record(&b, 1) << record(virt(100), 10)
                            << record(virt(300), 30) << record(virt(200), 20) << record(virt(102), 12);
        auto* plain = new CStep(&s, false, false);
        plain->fixtureLevels << record(&b, 2);
        s.steps << step << plain;
        s.UpdateLen();

        QList<CFixture*> fixtures = {&a, &c, &b};
        s.PatchFixturesOnFreeSpaces(fixtures);
        QCOMPARE(step->fixtureLevels.size(), 3);
        QCOMPARE(step->fixtureLevels[0]->fixture, &b);
        QCOMPARE(step->fixtureLevels[1]->fixture, virt(300));
        QCOMPARE(step->fixtureLevels[2]->fixture, &a);
        QCOMPARE(LevelOf(step, &b), 20);
        QCOMPARE(LevelOf(step, &a, 0), 10);
        QCOMPARE(LevelOf(step, &a, 1), 11);
        QCOMPARE(LevelOf(step, &a, 2), 12);
        QVERIFY(!step->GetFixtureLevels(&c));
        QCOMPARE(LevelOf(step, virt(300)), 30);
        QCOMPARE(plain->fixtureLevels.size(), 1);
        QCOMPARE(LevelOf(plain, &b), 2);
    }

    // Every stop's fade-out copy counts its records by address again: a
    // scene that stops for days keeps counting, and must still be merged.
    void addressCountAtItsTopStillMerges()
    {
        ShowFixture f;
        CScene s("A");
        CFixtureProfile profile;
        AddPlainChannels(profile, 1);
        CFixture a(100, 1);
        a.profile = &profile;
        auto* step = new CStep(&s, false, false);
        s.steps << step;
        s.addressRecords = std::numeric_limits<int>::max() - 1;
        for (int level : {10, 20}) {
            auto* rec = new CFixtureLevels(pShow->GetVirtualFixture(1, 100), &s, false, true);
            rec->SetLevel(0, (unsigned char)level, true, false);
            step->fixtureLevels << rec;
        }
        s.UpdateLen();
        QVERIFY(s.addressRecords > 0);
        QList<CFixture*> fixtures = {&a};
        s.PatchFixturesOnFreeSpaces(fixtures);
        QCOMPARE(step->fixtureLevels.size(), 1);
        QCOMPARE(step->fixtureLevels[0]->fixture, &a);
    }

    void checkActivFixturesOnLargeMatrix()
    {
        // 1,000 fixtures over 200 steps: a new step of all fixtures reaches
        // every step (its time is measured in bench/).
        ShowFixture f;
        CScene s("A");
        QList<CFixture*> fixtures;
        for (int i = 0; i < 1000; i++)
            fixtures.append(pShow->GetVirtualFixture(i / 500, i % 500));
        for (int n = 0; n < 200; n++) {
            auto* step = new CStep(&s, false, false);
            step->fixtureLevels.append(new CFixtureLevels(fixtures[n], &s, false, true));
            s.steps.append(step);
        }
        auto* big = new CStep(&s, false, false);
        for (CFixture* fixture : fixtures)
            big->fixtureLevels.append(new CFixtureLevels(fixture, &s, false, true));
        s.steps.append(big);
        s.CheckActivFixtures(big, s.steps[0]);
        for (CStep* step : s.steps)
            QCOMPARE(step->fixtureLevels.size(), 1000);
        // Records are appended in the fixtures' order after what was there.
        QCOMPARE(s.steps[3]->fixtureLevels[0]->fixture, fixtures[3]);
        QCOMPARE(s.steps[3]->fixtureLevels[1]->fixture, fixtures[0]);
    }
};

TAVREX_TEST(TestScenes)
#include "tst_scenes.moc"
