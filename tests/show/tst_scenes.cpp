#include "HeldPictures.h"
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
#include "show/PictureLoader.h"
#include "show/Scene.h"
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <limits>

namespace {
// The scene's button picture, once what it asked for has arrived.
bool Pictured(CScene& s, QString const& path)
{
    s.defaultButPic = false;
    s.butPicPath = path;
    s.UpdateButtonPic();
    return ShowPictures::WaitForAll() && !s.useDefaultButPic;
}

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
    // the default look. Until it arrives the button has the default look.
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

        PictureNotes notes;
        pMainWnd = &notes;
        CScene a("A"), b("B");
        for (CScene* s : {&a, &b}) {
            s->defaultButPic = false;
            s->butPicPath = photo;
            s->UpdateButtonPic();
            QVERIFY(s->useDefaultButPic);
        }
        QVERIFY(ShowPictures::WaitForAll());
        QVERIFY(notes.arrived > 0);
        QVERIFY(!a.useDefaultButPic);
        QCOMPARE(a.butPic.size(), QSize(CScene::ButtonPictureWidth, CScene::ButtonPictureHeight));
        QCOMPARE(a.butPic.toImage().pixelColor(70, 30), QColor(Qt::green));
        QCOMPARE(a.butPicHighlighted.size(), a.butPic.size());
        QVERIFY(a.butPicHighlighted.toImage().pixelColor(70, 30) != QColor(Qt::green));
        QCOMPARE(b.butPic.cacheKey(), a.butPic.cacheKey());
        QCOMPARE(b.butPicHighlighted.cacheKey(), a.butPicHighlighted.cacheKey());

        // The pipe may be opened, never in a way that waits for its writer;
        // the releaser only keeps a waiting open from hanging the test.
        WaitingOpens waiting("pipe.png");
        PipeReleaser releaser(pipe);
        {
            CScene s("T");
            QVERIFY(Pictured(s, texts));
        }
        for (QString const& path : {huge, scans, pipe}) {
            CScene s("C");
            QVERIFY2(!Pictured(s, path), qPrintable(path));
            QVERIFY(s.butPic.isNull());
        }
        QCOMPARE(waiting.Count(), 0);
    }

    // A file is decoded once for all the scenes naming it, however its path
    // is spelled, and a file that does not decode is not tried again by
    // each scene that wants it later (a scene dialog's as much as an
    // open's), until it changes.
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

        const int before = ShowPictures::Decodes();
        std::vector<std::unique_ptr<CScene>> scenes;
        for (QString path : {"x.png", "./x.png", ".//x.png"}) {
            scenes.emplace_back(new CScene("S"));
            scenes.back()->defaultButPic = false;
            scenes.back()->butPicPath = path;
            scenes.back()->UpdateButtonPic();
        }
        QVERIFY(ShowPictures::WaitForAll());
        for (auto const& s : scenes) {
            QVERIFY(!s->useDefaultButPic);
            QCOMPARE(s->butPic.cacheKey(), scenes.front()->butPic.cacheKey());
        }
        for (int i = 0; i < 50; i++) {
            CScene s("S");
            QVERIFY(!Pictured(s, "cut.png"));
        }
        QCOMPARE(ShowPictures::Decodes() - before, 2);
        QCOMPARE(opens.value("x.png"), 1);
        QCOMPARE(opens.value("cut.png"), 1);
        // Changed, it is tried again.
        QVERIFY(!WriteBytes(dir.filePath("cut.png"), BlankPng(30, 20)).isEmpty());
        QFile changed(dir.filePath("cut.png"));
        QVERIFY(changed.open(QIODevice::ReadWrite));
        QVERIFY(changed.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        changed.close();
        CScene s("S");
        QVERIFY(Pictured(s, "cut.png"));
    }

    // An open's pictures are one batch: those not shown are told once it
    // is over, each file once however many scenes name it, and again by the
    // next open; a honest show shows all, with no allowance of the open.
    void refusedPicturesToldOncePerBatch()
    {
        ShowFixture f;
        QTemporaryDir dir;
        PictureNotes notes;
        pMainWnd = &notes;
        for (int i = 0; i < 3; i++)
            QVERIFY(!WriteBytes(dir.filePath(QString("%1.png").arg(i)), BlankPng(300, 200)).isEmpty());
        const QString broken = WriteBytes(dir.filePath("broken.png"), QByteArray("no picture"));
        for (int open = 0; open < 2; open++) {
            notes.told.clear();
            ShowPictures::Stop();
            ShowPictures::BeginBatch();
            std::vector<std::unique_ptr<CScene>> scenes;
            for (QString name : {"0.png", "0.png", "1.png", "2.png", "broken.png", "broken.png", "gone.png"}) {
                scenes.emplace_back(new CScene("S"));
                scenes.back()->defaultButPic = false;
                scenes.back()->butPicPath = dir.filePath(name);
                scenes.back()->UpdateButtonPic();
            }
            ShowPictures::EndBatch();
            QVERIFY(ShowPictures::WaitForAll());
            QList<bool> pictured;
            for (auto const& s : scenes)
                pictured << !s->useDefaultButPic;
            QCOMPARE(pictured, (QList<bool>{true, true, true, true, false, false, false}));
            // Told as they are known: a missing file at once, the others
            // as they arrive.
            QCOMPARE(notes.told.size(), 1);
            const QString head = "Pictures not shown: ";
            QVERIFY(notes.told[0].startsWith(head));
            QStringList parts = notes.told[0].mid(head.size()).split("; ");
            std::sort(parts.begin(), parts.end());
            QCOMPARE(parts, (QStringList{"\"broken.png\" (not a picture this program reads)",
                                "\"gone.png\" (missing, not a plain file, or unreadable)"}));
            QCOMPARE(ShowPictures::BatchTally().shown, 3);
            QCOMPARE(ShowPictures::BatchTally().refused, 2);
        }
        // A batch with nothing to wait for is told at its end.
        notes.told.clear();
        ShowPictures::BeginBatch();
        ShowPictures::EndBatch();
        QCOMPARE(notes.told, QStringList{QString()});
    }

    // A photo past a background's size, named by a group's background and
    // by a button, shows on the button.
    void photoTooLargeAsBackgroundOnButton()
    {
        ShowFixture f;
        QTemporaryDir dir;
        const QString photo = WriteBytes(dir.filePath("photo.jpg"), GradientJpeg(8200, 8200));
        CGroup group("G");
        group.backImage = photo;
        QVERIFY(group.BackPicture().isNull());
        QVERIFY(ShowPictures::WaitForAll());
        QVERIFY(group.BackPicture().isNull());
        CScene s("S");
        QVERIFY(Pictured(s, photo));
        // A background within its size arrives for the group.
        group.backImage = WriteBytes(dir.filePath("back.png"), BlankPng(640, 480));
        QVERIFY(group.BackPicture().isNull());
        QVERIFY(ShowPictures::WaitForAll());
        QCOMPARE(group.backPicture.size(), QSize(640, 480));
        QCOMPARE(group.BackPicture().size(), QSize(640, 480));
    }

    // A camera's photo is decoded near the button's size: 12, 24 and 50
    // megapixels all show.
    void buttonPicturesOfPhotos()
    {
        ShowFixture f;
        QTemporaryDir dir;
        for (QSize size : {QSize(4000, 3000), QSize(6000, 4000), QSize(8660, 5774)}) {
            CScene s("S");
            QVERIFY(Pictured(s, WriteBytes(dir.filePath(QString("%1.jpg").arg(size.width())),
                GradientJpeg(size.width(), size.height()))));
            QCOMPARE(s.butPic.size(), QSize(CScene::ButtonPictureWidth, CScene::ButtonPictureHeight));
        }
    }

    // One open's pictures take no more of the worker's CPU time together
    // than the batch's total: past it each is refused, told why, and not
    // remembered: the next open decodes the picture again.
    void picturesPastBatchTotal()
    {
        ShowFixture f;
        QTemporaryDir dir;
        PictureNotes notes;
        pMainWnd = &notes;
        const double saved = ShowPictures::batchSeconds;
        const auto restore = qScopeGuard([saved] { ShowPictures::batchSeconds = saved; });
        ShowPictures::batchSeconds = 0;
        ShowPictures::Stop();
        ShowPictures::BeginBatch();
        CScene s("S");
        s.defaultButPic = false;
        s.butPicPath = WriteBytes(dir.filePath("a.jpg"), WrittenJpeg(64, false));
        s.UpdateButtonPic();
        ShowPictures::EndBatch();
        QVERIFY(ShowPictures::WaitForAll());
        QVERIFY(s.useDefaultButPic);
        QCOMPARE(notes.told, QStringList{"Picture \"a.jpg\" not shown: past what one show's pictures may take"});
        // Within the same open it stays refused.
        s.UpdateButtonPic();
        QVERIFY(ShowPictures::Idle() && s.useDefaultButPic);
        ShowPictures::batchSeconds = saved;
        ShowPictures::Stop();
        QVERIFY(Pictured(s, s.butPicPath));
    }

    // Camera photos on buttons beside a background: 40 photos and a 30 MB
    // background, in proportion to a smaller photo, all shown.
    void photoButtonsBesideBackground()
    {
        ShowFixture f;
        QTemporaryDir dir;
        // As a camera writes it: a thumbnail in its EXIF segment.
        const QByteArray photo = WithExif(
            GrainyPhotoJpeg(8 * CScene::ButtonPictureWidth + 80, 8 * CScene::ButtonPictureHeight + 40), 1,
            GrainyPhotoJpeg(160, 120));
        const double scale = photo.size() / (2.2 * 1024 * 1024);
        const int background = int(30 * 1024 * 1024 * scale);
        CGroup group("G");
        group.backImage = WriteBytes(dir.filePath("back.jpg"), photo + QByteArray(background - photo.size(), '\0'));
        group.BackPicture();
        std::vector<std::unique_ptr<CScene>> scenes;
        for (int i = 0; i < 40; i++) {
            scenes.emplace_back(new CScene("S"));
            scenes.back()->defaultButPic = false;
            // Each its own file, so that none is a kept picture.
            scenes.back()->butPicPath = WriteBytes(dir.filePath(QString("%1.jpg").arg(i)), photo + QByteArray(1 + i, '\0'));
            scenes.back()->UpdateButtonPic();
        }
        QVERIFY(ShowPictures::WaitForAll());
        QVERIFY(!group.backPicture.isNull());
        for (int i = 0; i < 40; i++)
            QVERIFY2(!scenes[size_t(i)]->useDefaultButPic, qPrintable(QString("photo %1").arg(i)));
    }

    // A stop drops what is queued and a decode under way: no result of
    // them reaches a scene, and nothing waits for the worker.
    void stopDropsPictures()
    {
        ShowFixture f;
        QTemporaryDir dir;
        PictureNotes notes;
        pMainWnd = &notes;
        CScene held("H"), queued("Q");
        {
            HeldWorker worker;
            held.defaultButPic = queued.defaultButPic = false;
            held.butPicPath = WriteBytes(dir.filePath("held.png"), BlankPng(64, 64));
            queued.butPicPath = WriteBytes(dir.filePath("queued.png"), BlankPng(64, 64));
            held.UpdateButtonPic();
            queued.UpdateButtonPic();
            QVERIFY(worker.Holding());
            ShowPictures::Stop();
            QVERIFY(ShowPictures::Idle());
        }
        QTest::qWait(20);
        QCoreApplication::processEvents();
        QVERIFY(held.useDefaultButPic && queued.useDefaultButPic);
        QCOMPARE(notes.arrived, 0);
        // Wanted again, they come.
        QVERIFY(Pictured(held, held.butPicPath));
        // An import's stop, then what still waits is decoded again.
        {
            HeldWorker worker;
            queued.UpdateButtonPic();
            QVERIFY(worker.Holding());
            ShowPictures::Stop();
            ShowPictures::Resume();
        }
        QVERIFY(ShowPictures::WaitForAll());
        QVERIFY(!queued.useDefaultButPic);
    }

    // The quit stops the worker without waiting for a decode; pictures
    // wanted afterwards have a worker again.
    void quitStopsWorker()
    {
        ShowFixture f;
        QTemporaryDir dir;
        const QString path = WriteBytes(dir.filePath("p.png"), BlankPng(64, 64));
        CScene s("S");
        {
            HeldWorker worker;
            s.defaultButPic = false;
            s.butPicPath = path;
            s.UpdateButtonPic();
            QVERIFY(worker.Holding());
            ShowPictures::Shutdown();
            QVERIFY(ShowPictures::Idle());
        }
        QCoreApplication::processEvents();
        QVERIFY(s.useDefaultButPic);
        QVERIFY(Pictured(s, path));
    }

    // A scene deleted while its picture decodes is not touched by it.
    void sceneDeletedWhileDecoding()
    {
        ShowFixture f;
        QTemporaryDir dir;
        const QString path = WriteBytes(dir.filePath("p.png"), BlankPng(64, 64));
        HeldWorker worker;
        auto* gone = new CScene("G");
        gone->defaultButPic = false;
        gone->butPicPath = path;
        gone->UpdateButtonPic();
        auto* group = new CGroup("G");
        group->backImage = path;
        group->BackPicture();
        QVERIFY(worker.Holding());
        delete gone;
        delete group;
        worker.LetGo();
        QVERIFY(ShowPictures::WaitForAll());
        CScene kept("K");
        QVERIFY(Pictured(kept, path));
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
