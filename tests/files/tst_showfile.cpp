#include "FileSizeLimit.h"
#include "BlankPng.h"
#include "HeldPictures.h"
#include "HostileXml.h"
#include "ShowFileHelpers.h"
#include "TestRegistry.h"
#include "effects/EffectKinds.h"
#include "files/TavrexFile.h"
#include "show/Group.h"
#include "show/Matrix.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/TimeLine.h"
#include "show/VXTypes.h"
#include "tests/show/ShowFixture.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <sys/stat.h>

namespace {
// Records what the show puts on the splash screen.
struct SplashHooks : CMainHooks {
    QStringList messages;
    QList<int> durations;
    void ShowSplashMessage(QString const& text, int ms) override
    {
        messages << text;
        durations << ms;
    }
};

// Holds the background a group shows, as the fixture view does, until the
// show is dropped; records when the next show's background is shown, at
// the open or once it has arrived.
struct BackgroundHooks : SplashHooks {
    QImage shown;
    QStringList events;
    void UpdateShow() override { Show(); }
    void PictureArrived() override { Show(); }
    void Show()
    {
        for (CGroup* group : pShow->groups)
            if (!group->BackPicture().isNull() && group->BackPicture().cacheKey() != shown.cacheKey()) {
                shown = group->BackPicture();
                events << "shown";
            }
    }
    void ReleaseBackground() override
    {
        shown = QImage();
        events << "released";
    }
};

bool BlankPngFile(QString const& path, int width, int height)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(BlankPng(width, height)) > 0;
}

// The same with a time line, whose section is then read.
struct TimeLineHooks : SplashHooks {
    CTimeLineState state;
    CTimeLineState* GetTimeLineState() override { return &state; }
};

// Sets the quit flag as the time lines' section starts (a signal then),
// and keeps how many lines were read when the show is released.
struct QuitAtTimeLines : TimeLineHooks {
    bool releasing = false;
    int linesRead = 0;
    CTimeLineState* GetTimeLineState() override
    {
        if (!releasing)
            CVXFile::quitting = true;
        return &state;
    }
    void ReleaseTimeLine() override
    {
        releasing = true;
        linesRead = std::max(linesRead, int(state.lines.size()));
        TimeLineHooks::ReleaseTimeLine();
        releasing = false;
    }
};

// The document a show saves.
QByteArray SavedXml(CShow& s)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("show.kv3");
    QByteArray xml;
    UseShow use(&s);
    if (!s.Save(path))
        return xml;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        CVXFile::UncompressBytes(file.readAll(), CVXFile::MaxDocumentBytes, xml);
    return xml;
}

void WriteRaw(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray ReadRaw(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The show that New makes and every failed open falls back to.
void VerifyEmptyShow(CShow const& s)
{
    QCOMPARE(s.pages.size(), 1);
    QCOMPARE(s.firstPage, s.pages.first());
    QCOMPARE(s.curPage, s.firstPage);
    QCOMPARE(s.firstPage->name, QString("Scenes"));
    QVERIFY(s.firstPage->scenes.isEmpty());
    QCOMPARE(s.groups.size(), 1);
    QCOMPARE(s.globalGroup, s.groups.first());
    QCOMPARE(s.curGroup, s.globalGroup);
    QCOMPARE(s.globalGroup->name, QString("General"));
    QVERIFY(s.globalGroup->fixtures.isEmpty());
}

QString Text(QDomElement const& e, char const* attribute)
{
    return e.attribute(attribute);
}
}

class TestShowFile : public QObject {
    Q_OBJECT
private slots:
    void emptyShowRoundTrip()
    {
        ShowFixture f;
        SplashHooks hooks;
        pMainWnd = &hooks;
        QTemporaryDir dir;
        CShow& s = *f.show;
        s.New();
        QVERIFY(s.untitled);
        QCOMPARE(s.fileName, QString("project1.kv3"));
        s.New();
        QCOMPARE(s.fileName, QString("project2.kv3"));

        const QString path = dir.filePath("empty.kv3");
        QVERIFY(s.Save(path));
        QVERIFY(!s.untitled);
        QCOMPARE(s.fileName, QFileInfo(path).canonicalFilePath());
        // Stored compressed: the big-endian length of the XML comes first.
        const QByteArray raw = ReadRaw(path);
        QVERIFY(raw.size() > 4);
        QVERIFY(qUncompress(raw).startsWith("<VXFile"));

        s.pages.append(new CPage("Stale"));
        QVERIFY(s.Open(path));
        VerifyEmptyShow(s);
        QCOMPARE(s.nbUniverses, 4);
        QVERIFY(!s.untitled);
        QCOMPARE(s.fileName, QFileInfo(path).canonicalFilePath());
        QVERIFY(hooks.messages.isEmpty());
    }

    // A second open lets go of the background the window shows before the
    // next show's is decoded: never two at once.
    void openReleasesShownBackgroundFirst()
    {
        ShowFixture f;
        BackgroundHooks hooks;
        pMainWnd = &hooks;
        QTemporaryDir dir;
        QImage red(64, 32, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(dir.filePath("back.png")));
        CShow& s = *f.show;
        s.globalGroup->drawBackImage = true;
        s.globalGroup->backImage = dir.filePath("back.png");
        const QString path = dir.filePath("show.kv3");
        QVERIFY(s.Save(path));
        QVERIFY(s.Open(path));
        QVERIFY(ShowPictures::WaitForAll());
        QVERIFY(s.Open(path));
        QVERIFY(ShowPictures::WaitForAll());
        QCOMPARE(hooks.events, QStringList({"released", "shown", "released", "shown"}));
        QCOMPARE(hooks.shown.size(), QSize(64, 32));
    }

    // A show opens without its pictures, which arrive after it on the
    // worker: buttons and background meanwhile have the default look, and
    // the pictures not shown are told once all have arrived. New, Open and
    // Import stop what is still to come: none of it reaches the next show.
    void picturesArriveAfterOpen()
    {
        ShowFixture f;
        PictureNotes hooks;
        pMainWnd = &hooks;
        QTemporaryDir dir;
        CShow& s = *f.show;
        const QString back = dir.filePath("back.png");
        s.globalGroup->drawBackImage = true;
        s.globalGroup->backImage = back;
        QVERIFY(BlankPngFile(back, 64, 32));
        QVERIFY(BlankPngFile(dir.filePath("button.png"), 20, 20));
        for (QString name : {"button.png", "button.png", "gone.png"}) {
            CScene* scene = s.firstPage->AddScene(name, false);
            scene->defaultButPic = false;
            scene->butPicPath = dir.filePath(name);
        }
        const QString path = dir.filePath("show.kv3");
        QVERIFY(s.Save(path));
        const QString plain = dir.filePath("plain.kv3");
        {
            CShow other;
            other.Init(4);
            QVERIFY(other.Save(plain));
        }
        const auto buttons = [&] {
            QList<bool> shown;
            for (CScene* scene : s.firstPage->scenes)
                shown << !scene->useDefaultButPic;
            return shown;
        };
        {
            HeldWorker worker;
            QVERIFY(s.Open(path));
            QVERIFY(worker.Holding());
            QCOMPARE(buttons(), (QList<bool>{false, false, false}));
            QVERIFY(s.globalGroup->backPicture.isNull());
            QVERIFY(hooks.told.isEmpty());
        }
        QCOMPARE(buttons(), (QList<bool>{true, true, false}));
        QCOMPARE(s.globalGroup->backPicture.size(), QSize(64, 32));
        QCOMPARE(hooks.told, QStringList{"Picture \"gone.png\" not shown: missing, not a plain file, or unreadable"});

        // A file changed since is decoded again; each of these stops it.
        const auto changed = [&] {
            QVERIFY(BlankPngFile(dir.filePath("button.png"), 30, 30));
            QVERIFY(BlankPngFile(back, 50, 50));
        };
        for (QString stop : {"new", "open", "import"}) {
            changed();
            hooks.arrived = 0;
            hooks.told.clear();
            HeldWorker worker;
            QVERIFY(s.Open(path));
            QVERIFY2(worker.Holding(), qPrintable(stop));
            if (stop == "new")
                s.New();
            else if (stop == "open")
                QVERIFY(s.Open(plain));
            else
                s.Import(dir.filePath("none.kv3"));
            worker.LetGo();
            QVERIFY(ShowPictures::WaitForAll());
            QTest::qWait(10);
            QCOMPARE(hooks.arrived, stop == "import" ? 2 : 0);
            // The plain show's note: nothing left out.
            QCOMPARE(hooks.told, stop == "open" ? QStringList{QString()} : QStringList());
            if (stop != "import")
                QVERIFY(s.firstPage->scenes.isEmpty());
            else
                QCOMPARE(buttons(), (QList<bool>{true, true, false}));
            if (stop == "import")
                QVERIFY(s.Open(path) && ShowPictures::WaitForAll());
        }
    }

    void bareDocumentOpensAsEmptyShow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("kv3") << "bare.kv3";
        QTest::newRow("capital suffix") << "bare.KV3";
    }
    void bareDocumentOpensAsEmptyShow()
    {
        QFETCH(QString, name);
        ShowFixture f;
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        WriteRaw(path, qCompress(QByteArray("<VXFile/>")));
        QVERIFY(f.show->Open(path));
        VerifyEmptyShow(*f.show);
        QVERIFY(!f.show->untitled);
    }

    void unreadableFileLeavesUntitledEmptyShow_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QByteArray() << false << "Cannot open 'show.kv3'.";
        QTest::newRow("not compressed") << QByteArray("<VXFile/>") << true << "Bad file format.";
        QTest::newRow("cut short") << qCompress(QByteArray("<VXFile><VXPages>")) << true << "Parse error at line";
        QTest::newRow("other root") << qCompress(QByteArray("<Show/>")) << true << "Bad file format.";
        const QByteArray packed = qCompress("<VXFile>" + QByteArray("<VXPages/>").repeated(2000) + "</VXFile>");
        QByteArray damaged = packed;
        damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
        QByteArray badCheck = packed;
        badCheck[badCheck.size() - 1] = char(badCheck[badCheck.size() - 1] ^ 1);
        const QString damagedText = "Its compressed content is damaged and cannot be read.";
        QTest::newRow("damaged stream") << damaged << true << damagedText;
        QTest::newRow("damaged check sum") << badCheck << true << damagedText;
        QTest::newRow("cut in half") << packed.left(packed.size() / 2) << true
                                     << "The file ends before its compressed content does: it is incomplete.";
        QTest::newRow("2 GB") << QByteArray("2 GB") << true
                              << "It would take 2147483648 bytes, more than the 67108864 that can be opened.";
    }
    void unreadableFileLeavesUntitledEmptyShow()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QFETCH(QString, message);
        ShowFixture f;
        SplashHooks hooks;
        pMainWnd = &hooks;
        QTemporaryDir dir;
        const QString path = dir.filePath("show.kv3");
        // A file of 2 GB takes no room where holes are kept.
        const bool huge = content == "2 GB";
        if (huge) {
            QFile big(path);
            QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(qint64(2) << 30));
        } else if (exists) {
            WriteRaw(path, content);
        }
        CShow& s = *f.show;
        s.SetFileName(dir.filePath("previous.kv3"));

        QVERIFY(!s.Open(path));
        QCOMPARE(hooks.messages.size(), 1);
        QVERIFY2(hooks.messages.first().startsWith(message), qPrintable(hooks.messages.first()));
        QCOMPARE(hooks.durations.first(), 4000);
        VerifyEmptyShow(s);
        QCOMPARE(s.globalGroup->trigger.shortCut, QString("F1"));
        // Untitled: a plain Save goes to Save As, never over the unread file.
        QVERIFY(s.untitled);
        QCOMPARE(s.fileName, QString("project1.kv3"));
        if (!huge)
            QCOMPARE(ReadRaw(path), content);
    }

    // A show, the same under the older suffix and a profile, each with a
    // hostile tail: refused with the format message, never a crash or
    // gigabytes for the DOM.
    // A token the streaming check cannot read in front does not hand the
    // document to a parser that reads on.
    void hostileDocumentsRefusedByEveryReader_data()
    {
        QTest::addColumn<Hostile>("kind");
        QTest::addColumn<Token>("token");
        QTest::addColumn<QString>("message");
        // The user is told which bound the file passes.
        const QString deep = "Its elements would nest more than 64 levels deep, more than can be opened.";
        const QString bomb = "It would hold more than 1000000 elements and attributes, more than can be opened.";
        QTest::newRow("nested too deep") << Hostile::Deep << Token::None << deep;
        QTest::newRow("element bomb") << Hostile::Bomb << Token::None << bomb;
        for (auto [name, token] : MalformedTokens()) {
            // Names are taken as they stand: a prefix is no error, and the
            // tail is refused by the bounds.
            const bool plainName = token == Token::UndeclaredPrefix || token == Token::EmptyNamespace;
            QTest::addRow("%s, nested too deep", name) << Hostile::Deep << token << (plainName ? deep : "Parse error");
            QTest::addRow("%s, element bomb", name) << Hostile::Bomb << token << (plainName ? bomb : "Parse error");
        }
    }
    void hostileDocumentsRefusedByEveryReader()
    {
        QFETCH(Hostile, kind);
        QFETCH(Token, token);
        QFETCH(QString, message);
        ShowFixture f;
        SplashHooks hooks;
        pMainWnd = &hooks;
        QTemporaryDir dir;
        CShow& s = *f.show;
        s.AddPage("Second");
        for (QString name : {"show.kv3", "older.kv2"}) {
            const QString path = dir.filePath(name);
            QVERIFY(s.Save(path));
            QVERIFY(Spoil(path, kind, token));
        }
        const QString profilePath = dir.filePath("Spot.kvp");
        std::unique_ptr<CFixtureProfile> profile(Profile({vxChannelRed}, profilePath));
        QVERIFY(profile->SaveAs(profilePath));
        QVERIFY(Spoil(profilePath, kind, token));

        for (QString name : {"show.kv3", "older.kv2"}) {
            hooks.messages.clear();
            QVERIFY(!s.Open(dir.filePath(name)));
            QCOMPARE(hooks.messages.size(), 1);
            QVERIFY2(hooks.messages[0].startsWith(message), qPrintable(hooks.messages[0]));
            VerifyEmptyShow(s);
        }
        for (bool fast : {true, false}) {
            CFixtureProfile read;
            QVERIFY(!read.Open(profilePath, fast));
        }
    }

    // A named pipe would block the open until a writer came: the splash
    // stayed up for ever with it as the last show.
    void namedPipeIsNoShow()
    {
        ShowFixture f;
        SplashHooks hooks;
        pMainWnd = &hooks;
        QTemporaryDir dir;
        const QString path = dir.filePath("pipe.kv3");
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        QVERIFY(!f.show->Open(path));
        QCOMPARE(hooks.messages, QStringList{"Cannot open 'pipe.kv3'."});
        VerifyEmptyShow(*f.show);
    }

    // Within the document limits, a small file of empty elements would build
    // gigabytes (999,000 empty scenes: 4.8 GB): what the readers would build
    // is counted first, on a budget lowered here to keep the files small.
    void modelBudget_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<bool>("opens");
        // A page or scene on the fixture's 4 universes; the document has a page.
        const qint64 scene = 1024 + 3 * 512 * 4;
        const QByteArray scenes = QByteArray("<VXScene/>").repeated(100);
        QTest::newRow("100 scenes") << scenes << 101 * scene << true;
        QTest::newRow("100 scenes, budget for 99") << scenes << 100 * scene << false;
        QTest::newRow("99 pages more")
            << "</VXScenes></VXPage>" + QByteArray("<VXPage/>").repeated(99) + "<VXPage><VXScenes>" + scenes
            << 101 * scene << false;
        QTest::newRow("curve records past the budget")
            << "<VXScene><VXSteps><VXStep><VXEffect VXEType=\"3\"><VXEParams>"
                   + QByteArray("<VXECurveParam/>").repeated(1000) + "</VXEParams></VXEffect></VXStep></VXSteps></VXScene>"
            << qint64(1000 * 1024) << false;
    }
    void modelBudget()
    {
        QFETCH(QByteArray, content);
        QFETCH(qint64, budget);
        QFETCH(bool, opens);
        ShowFixture f;
        SplashHooks hooks;
        pMainWnd = &hooks;
        const CVXFile::Limits saved = CVXFile::limits;
        const auto restore = qScopeGuard([saved] { CVXFile::limits = saved; });
        CVXFile::limits.modelBytes = budget;
        QCOMPARE(f.show->nbUniverses, 4);
        const QByteArray xml = "<VXFile Version=\"2.0\"><VXPages><VXPage VXName=\"P\"><VXScenes>" + content
            + "</VXScenes></VXPage></VXPages></VXFile>";
        QCOMPARE(OpenXml(*f.show, xml), opens);
        if (opens) {
            QCOMPARE(f.show->firstPage->scenes.size(), 100);
            return;
        }
        QCOMPARE(hooks.messages.size(), 1);
        QVERIFY2(hooks.messages[0].startsWith("The show would take more than"), qPrintable(hooks.messages[0]));
        VerifyEmptyShow(*f.show);
    }

    // What a read builds is charged as it is built: elements that build far
    // more than their own size (a fixture list that every later step reuses,
    // copies of an effect) and every list stop at the budget, lowered here.
    // A quit that comes in the middle of a read stops it at the next
    // element, not once the read is over: no time line is read after it.
    void quitStopsReadAtNextElement()
    {
        ShowFixture f;
        QuitAtTimeLines hooks;
        pMainWnd = &hooks;
        const auto restore = qScopeGuard([] { CVXFile::quitting = false; });
        const QByteArray xml = "<VXFile Version=\"2.0\"><VXTimeLines>"
            + QByteArray("<VXTimeLine VXName=\"L\" Type=\"0\"/>").repeated(100) + "</VXTimeLines></VXFile>";
        QVERIFY(!OpenXml(*f.show, xml));
        QVERIFY(CVXFile::quitting);
        QCOMPARE(hooks.linesRead, 0);
        QVERIFY(hooks.messages.isEmpty());
        VerifyEmptyShow(*f.show);
    }

    // A quit that comes while a large show is inflated stops the inflate at
    // its next step: the rest is not inflated and the text never parsed.
    void quitStopsInflateAtNextStep()
    {
        const auto restore = qScopeGuard([] {
            CVXFile::quitting = false;
            CVXFile::inflateStepped = nullptr;
            CVXFile::piecesRead = nullptr;
        });
        // About 20 MB inflated: five steps.
        const QByteArray packed = qCompress("<VXFile>" + QByteArray("<VXPages/>").repeated(2 << 20) + "</VXFile>");
        int steps = 0;
        CVXFile::inflateStepped = [&steps](qint64) {
            ++steps;
            CVXFile::quitting = true;
        };
        bool parsed = false;
        CVXFile::piecesRead = [&parsed](qint64, qint64) { parsed = true; };
        CVXFile file;
        QString error;
        QVERIFY(!file.ReadBytes(packed, CVXFile::StorageCompressed, error));
        QCOMPARE(steps, 1);
        QVERIFY(!parsed);
        QCOMPARE(error, QString("Stopped by the quit."));
    }

    void builtModelCharged_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<bool>("opens");
        // One layout of 100 records of the 512-channel fixture, then steps
        // without a layout of their own, which build it again.
        const QByteArray layout = "<VXStep><SData SIds=\"" + QByteArray("2|512|").repeated(100) + "\" SLvl=\"\"/></VXStep>";
        const QByteArray reuse = "<VXStep><SData SLvl=\"\"/></VXStep>";
        QTest::newRow("layout reused by 20 steps") << QByteArray("VXSteps") << layout + reuse.repeated(20)
                                                   << qint64(2 << 20) << true;
        QTest::newRow("layout reused by 60 steps") << QByteArray("VXSteps") << layout + reuse.repeated(60)
                                                   << qint64(2 << 20) << false;
        // Each playing copy holds the whole effect: 50 curves of 200 points.
        const QByteArray curves = "<VXEffScene VXName=\"E\"><VXEffect VXEType=\"3\"><VXEParams>"
            + QByteArray("<VXECurveParam/>").repeated(50) + "</VXEParams></VXEffect><VXPlayingEffects>";
        const QByteArray copy = "<VXPlayingEffect/>";
        QTest::newRow("10 playing copies") << QByteArray("VXEffScenes") << curves + copy.repeated(10)
                                          + "</VXPlayingEffects></VXEffScene>" << qint64(2 << 20) << true;
        QTest::newRow("100 playing copies") << QByteArray("VXEffScenes") << curves + copy.repeated(100)
                                           + "</VXPlayingEffects></VXEffScene>" << qint64(2 << 20) << false;
        // The levels an effect run keeps of its stored records, 512 a record.
        const QByteArray run = "<VXStep><VXEffect VXEType=\"3\" VXELen=\"1000\"><VXEFixts><VXEFixt VXId=\"2\" VXESel=\"1\"/></VXEFixts>"
                               "<VXEParams><VXECurveParam VXEActivChan=\"1\" VXEChanType=\"7\"/></VXEParams></VXEffect><VXStepFixts>";
        const QByteArray kept = "<VXStepFixt VXId=\"2\" VXDmxBuffer=\"" + QByteArray("009").repeated(512) + "\"/>";
        for (int n : {100, 1000})
            QTest::addRow("effect run keeping %d records", n)
                << QByteArray("VXSteps") << run + kept.repeated(n) + "</VXStepFixts></VXStep>" << qint64(2 << 20)
                << (n == 100);
        // Decoded frames take the same budget as the model: 2 of 100 x 50
        // (40 KB) fit beside the rest, 8 do not.
        QString frameText;
        CVXFile::WriteCompressedDmxBuffer(BlankPng(100, 50), frameText);
        const QByteArray frame = "<VXEPixmap VXEData=\"" + frameText.toLatin1() + "\"/>";
        for (int n : {2, 8})
            QTest::addRow("%d media frames", n)
                << QByteArray("VXEffScenes")
                << "<VXEffScene VXName=\"E\"><VXEffect VXEType=\"12\" VXEMediaType=\"2\"><VXEParams>"
                       + frame.repeated(n)
                       + "</VXEParams></VXEffect></VXEffScene>"
                << qint64(100 * 1024) << (n == 2);
        // A background is decoded beside the show, not as part of its read:
        // its pixels take nothing of the budget.
        static QTemporaryDir pictures;
        for (int side : {50, 300}) {
            const QString path = pictures.filePath(QString("%1.png").arg(side));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(BlankPng(side, side)) > 0);
            file.close();
            QTest::addRow("background of %d x %d", side, side)
                << QByteArray("VXGroups")
                << "<VXGroup VXSceneDrawImageBack=\"1\" VXSceneImageBack=\"" + path.toUtf8() + "\"/>"
                << qint64(100 * 1024) << true;
        }
        // Lists of small records: 100 fit the budget, 5,000 do not.
        const struct {
            const char* name;
            const char* section;
            const char* head;
            const char* element;
            const char* tail;
        } lists[] = {
            {"groups", "VXGroups", "", "<VXGroup/>", ""},
            {"fixtures of a group", "VXGroups", "<VXGroup VXFixtures=\"1", "|1", "\"/>"},
            {"sub-groups", "VXGroups", "<VXGroup VXFixtures=\"1\"><VXSubGroups>", "<VXSubGroup VXBeams=\"1;1\"/>",
             "</VXSubGroups></VXGroup>"},
            {"preset configs", "VXGroups", "<VXGroup><VXPresetConfigs><VXProfileConfig VXFixtPath=\"\">",
             "<VXPresetConfig VXChannel=\"1\" VXChanIndType=\"1\"/>", "</VXProfileConfig></VXPresetConfigs></VXGroup>"},
            {"effect fixtures", "VXEffScenes", "<VXEffScene VXName=\"E\"><VXEffect VXEType=\"2\"/><VXPlayingEffects><VXPlayingEffect><VXEFixts>",
             "<VXEFixt VXId=\"1\" VXESel=\"1\"/>", "</VXEFixts></VXPlayingEffect></VXPlayingEffects></VXEffScene>"},
            {"static levels", "VXEffScenes", "<VXEffScene VXName=\"E\"><VXEffect VXEType=\"2\"><VXStaticELevels><VXStaticEChannels>",
             "<VXStaticEChan VXUniverse=\"0\" VXChannel=\"1\" VXLevel=\"9\"/>", "</VXStaticEChannels></VXStaticELevels></VXEffect></VXEffScene>"},
            {"fading buttons", "VXFadingButs", "", "<VXFadingBut VXName=\"B\"/>", ""},
            {"scenes of a fading button", "VXFadingButs", "<VXFadingBut VXName=\"B\"><VXFBScenesIn>",
             "<VXFBSceneIn VXFBScPage=\"0\" VXFBScScene=\"0\"/>", "</VXFBScenesIn></VXFadingBut>"},
            {"time lines", "VXTimeLines", "", "<VXTimeLine VXName=\"L\" Type=\"0\"/>", ""},
            {"scene time blocks", "VXTimeLines", "<VXTimeLine VXName=\"L\" Type=\"0\"><VXTimeBlocks>",
             "<VXTimeBlock VXTBPage=\"0\" VXTBScene=\"0\"/>", "</VXTimeBlocks></VXTimeLine>"},
            {"music time blocks", "VXTimeLines", "<VXTimeLine VXName=\"L\" Type=\"1\"><VXTimeBlocks>",
             "<VXTimeBlock VXTBFile=\"a.wav\"/>", "</VXTimeBlocks></VXTimeLine>"},
            {"time markers", "VXTimeLines", "<VXTimeMarkers>", "<VXTimeMarker VXTMTime=\"5\"/>", "</VXTimeMarkers>"},
            {"masks", "VXMasks", "", "<VXMask VXName=\"M\"/>", ""},
            {"mask levels", "VXMasks", "<VXMask VXName=\"M\">", "<VXMaskLevel VXUniverse=\"0\" VXChannel=\"1\" VXLevel=\"9\"/>",
             "</VXMask>"},
        };
        for (auto const& list : lists)
            for (int n : {100, 5000})
                QTest::addRow("%d %s", n, list.name)
                    << QByteArray(list.section) << list.head + QByteArray(list.element).repeated(n) + list.tail
                    << qint64(100 * 1024) << (n == 100);
    }
    void builtModelCharged()
    {
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, content);
        QFETCH(qint64, budget);
        QFETCH(bool, opens);
        ShowFixture f;
        TimeLineHooks hooks;
        pMainWnd = &hooks;
        CShow& s = *f.show;
        // Fixture 1 of one channel and fixture 2 of 512, and one scene.
        Patch(s, Profile({vxChannelDimmer}, "Dimmer.kvp"), 0, 0, 1);
        Patch(s, Profile(QVector<int>(512, vxChannelDimmer).toList(), "Wide.kvp"), 0, 1, 2);
        s.firstPage->AddScene("S", false);
        QByteArray xml = SavedXml(s);
        QVERIFY(!xml.isEmpty());
        // Into the section, written as one tag when empty, or as a new section.
        const int end = xml.indexOf("</" + section + ">");
        const int tag = xml.indexOf("<" + section + " ");
        if (end >= 0)
            xml.insert(end, content);
        else if (tag >= 0)
            xml.replace(xml.indexOf("/>", tag), 2, ">" + content + "</" + section + ">");
        else
            xml.insert(xml.lastIndexOf("</VXFile>"), "<" + section + ">" + content + "</" + section + ">");

        const CVXFile::Limits saved = CVXFile::limits;
        const auto restore = qScopeGuard([saved] { CVXFile::limits = saved; });
        CVXFile::limits.modelBytes = budget;
        QCOMPARE(OpenXml(s, xml), opens);
        if (opens) {
            QVERIFY(hooks.messages.isEmpty());
            return;
        }
        QCOMPARE(hooks.messages.size(), 1);
        QVERIFY2(hooks.messages[0].startsWith("The show would take more than"), qPrintable(hooks.messages[0]));
        VerifyEmptyShow(s);
        QVERIFY(hooks.state.lines.isEmpty() && hooks.state.markers.isEmpty());
    }

    // A quit by signal stops a read under way at its next element, and the
    // open says nothing that would hold the quit on the splash screen.
    void quitStopsRead()
    {
        ShowFixture f;
        SplashHooks hooks;
        pMainWnd = &hooks;
        const QByteArray xml = "<VXFile Version=\"2.0\"><VXGroups>" + QByteArray("<VXGroup/>").repeated(1000)
            + "</VXGroups></VXFile>";
        CVXFile::quitting = true;
        const auto restore = qScopeGuard([] { CVXFile::quitting = false; });
        QVERIFY(!OpenXml(*f.show, xml));
        QVERIFY(hooks.messages.isEmpty());
        VerifyEmptyShow(*f.show);
    }

    // A save that Open would refuse fails and keeps the old file; at the very
    // limit the saved show opens again.
    void saveBeyondLimitsKeepsOldFile()
    {
        ShowFixture f;
        QTemporaryDir dir;
        CShow& s = *f.show;
        const QString path = dir.filePath("show.kv3");
        QVERIFY(s.Save(path));
        QByteArray xml;
        QVERIFY(CVXFile::UncompressBytes(ReadRaw(path), CVXFile::MaxDocumentBytes, xml));
        const CVXFile::Limits saved = CVXFile::limits;
        const auto restore = qScopeGuard([saved] { CVXFile::limits = saved; });

        CVXFile::limits.bytes = xml.size();
        QVERIFY(s.Save(path));
        QVERIFY(s.Open(path));
        const QByteArray before = ReadRaw(path);
        s.AddPage("Grown");
        QString error;
        QVERIFY(!s.Save(path, &error));
        QVERIFY2(error.contains(QString::number(xml.size())), qPrintable(error));
        QCOMPARE(ReadRaw(path), before);
        QCOMPARE(s.fileName, QFileInfo(path).canonicalFilePath());

        for (auto limit : {&CVXFile::Limits::nodes, &CVXFile::Limits::depth}) {
            CVXFile::limits = saved;
            CVXFile::limits.*limit = 2;
            error.clear();
            QVERIFY(!s.Save(path, &error));
            QVERIFY(!error.isEmpty());
            QCOMPARE(ReadRaw(path), before);
        }

        // The writer counts as the reader does: at the exact node count and
        // depth the save goes through, one below it fails.
        CVXFile::limits = saved;
        QVERIFY(s.Save(path));
        QVERIFY(CVXFile::UncompressBytes(ReadRaw(path), CVXFile::MaxDocumentBytes, xml));
        for (auto limit : {&CVXFile::Limits::nodes, &CVXFile::Limits::depth}) {
            CVXFile::limits = saved;
            int exact = 1;
            for (CVXFile::limits.*limit = 1; !CVXFile::CheckLimits(xml).isEmpty(); CVXFile::limits.*limit += 1)
                exact = CVXFile::limits.*limit + 1;
            QVERIFY(s.Save(path));
            CVXFile::limits.*limit = exact - 1;
            QVERIFY(!s.Save(path, &error));
        }
    }

    // A show saved under another name, or renamed since, is read for what it
    // holds in whichever storage it was written: pages, effects and matrix
    // come back, and it goes under the current suffix, beside the original.
    void showUnderOtherNameReadWhole_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("renamed");
        QTest::newRow("saved without suffix") << "myshow" << "myshow";
        QTest::newRow("renamed, no suffix") << "show.kv3" << "myshow";
        QTest::newRow("renamed to an older suffix") << "show.kv3" << "myshow.kv2";
        QTest::newRow("renamed to a hex suffix") << "show.kv3" << "myshow.kv1";
        QTest::newRow("saved with a hex suffix") << "myshow.kv1" << "myshow.kv1";
        QTest::newRow("renamed to an offset suffix") << "show.kv3" << "myshow.vxs";
    }
    void showUnderOtherNameReadWhole()
    {
        QFETCH(QString, written);
        QFETCH(QString, renamed);
        ShowFixture f;
        OtherShow o;
        QTemporaryDir dir;
        CShow& s = *f.show;
        CFixtureProfile* pixel = Profile({vxChannelRed, vxChannelGreen, vxChannelBlue}, "Test/Pixel.kvp");
        s.profiles.append(pixel);
        CMatrix* matrix = s.AddMatrix(pixel, 1, 2, 1, nullptr);
        for (int i = 0; i < 2; i++) {
            matrix->fixtures.append(s.AddFixture(i * 3, 0, 10 + i, 1, "P", pixel, false, false, nullptr));
            matrix->cells.append(new QRect(i * 20, 0, 20, 20));
        }
        matrix->SortFixtArray();
        s.AddPage("Second")->AddScene("S", true);
        auto* preset = new CPresetEffect;
        preset->channelTypes = {vxChannelRed};
        s.AddEffectScene()->effects.append(preset);
        s.UpdateShow(true, false);
        QVERIFY(s.Save(dir.filePath(written)));
        QVERIFY(written == renamed || QFile::rename(dir.filePath(written), dir.filePath(renamed)));

        UseShow use(o.show.get());
        CShow& back = *o.show;
        QVERIFY(back.Open(dir.filePath(renamed)));
        QCOMPARE(back.pages.size(), 2);
        QCOMPARE(back.pages[1]->name, QString("Second"));
        QCOMPARE(back.pages[1]->scenes.size(), 1);
        QCOMPARE(back.effectScenes.size(), 1);
        QCOMPARE(back.effectScenes[0]->effects.value(0)->kind, effectPreset);
        QCOMPARE(back.globalGroup->matrices.size(), 1);
        CMatrix const* m = back.globalGroup->matrices[0];
        QCOMPARE(QSize(m->columns, m->rows), QSize(2, 1));
        QCOMPARE(m->fixtures.size(), 2);
        QCOMPARE(back.fileName, dir.filePath("myshow.kv3"));
        QVERIFY(!back.untitled);
        QVERIFY(pMainWnd->showModified);
    }

    void failedSaveKeepsNameAndReportsFailure()
    {
        ShowFixture f;
        QTemporaryDir dir;
        CShow& s = *f.show;
        const QString good = dir.filePath("good.kv3");
        QVERIFY(s.Save(good));
        QString error;
        QVERIFY(!s.Save(dir.filePath("no/such/folder/show.kv3"), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(s.fileName, QFileInfo(good).canonicalFilePath());
        QVERIFY(!s.untitled);

        // A full disk while the whole show still fits Qt's write buffer.
        const QByteArray before = ReadRaw(good);
        QVERIFY(before.size() > 64 && before.size() < 4096);
        s.firstPage->name = "Changed";
        error.clear();
        {
            FileSizeLimit limit(32);
            QVERIFY(!s.Save(good, &error));
        }
        QVERIFY(!error.isEmpty());
        QCOMPARE(ReadRaw(good), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { "good.kv3" });
    }

    void sectionsFoundInAnyOrder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("order.kv3");
        {
            CTavrexFile file;
            file.Init();
            file.InsertMasks(7);
            file.AddNode(file.root, "VXOther");
            file.InsertPages(1);
            file.InsertParams();
            file.InsertPages(2);
            QVERIFY(file.Write(path));
        }
        CTavrexFile file;
        QString error;
        QVERIFY(file.Read(path, error));
        file.InitShowNodes();
        QCOMPARE(file.curElement, file.root);
        QVERIFY(file.SeekMasks());
        QCOMPARE(Text(file.curElement, "VXNumber"), QString("7"));
        QVERIFY(file.SeekParams());
        QCOMPARE(file.curElement.tagName(), QString("VXParams"));
        // The first of two sections with one tag counts.
        QVERIFY(file.SeekPages());
        QCOMPARE(Text(file.curElement, "VXNumber"), QString("1"));
        // Missing sections: Seek fails and the cursor stays.
        for (bool (CTavrexFile::*seek)() : {&CTavrexFile::SeekPatch, &CTavrexFile::SeekGroups,
                 &CTavrexFile::SeekEffects, &CTavrexFile::SeekFadingButtons, &CTavrexFile::SeekTimeLines})
            QVERIFY(!(file.*seek)());
        QCOMPARE(file.curElement.tagName(), QString("VXPages"));
    }

    void buildersNestUnderTheirParents()
    {
        CTavrexFile file;
        file.Init();
        file.InsertPatch(3);
        file.InsertLibrary("A/one.kvp", -1);
        file.InsertFixture("f1");
        file.InsertLibrary("B/two.kvp", 4);
        file.InsertFixture("f2");
        file.InsertFixture("f3");
        file.InsertPages(1);
        file.InsertPage("P");
        file.InsertScenes(1);
        file.InsertScene("S");
        file.InsertSteps(5);
        file.InsertStep();
        file.InsertEffect(3);
        file.InsertEffectFixts(1);
        file.InsertEffectFixt(9, true);
        file.InsertStepFixts(1);
        QByteArray levels("\x00\x07\xff", 3);
        file.InsertStepFixt(9, levels);
        file.InsertEffectScenes(2);
        // First effect scene: a profile level, so the static level cursor is set.
        file.InsertEffectScene("E1");
        file.InsertEffect(1);
        file.InsertStaticEffectLevels(1);
        file.InsertStaticEffectLevel("A/one.kvp", 0);
        file.InsertStaticEffectChannels(1);
        file.InsertStaticEffectChannel(2, (unsigned char)200);
        // Second: levels by address only; they belong to its own VXStaticELevels.
        file.InsertEffectScene("E2");
        file.InsertEffect(1);
        file.InsertStaticEffectLevels(0);
        file.InsertStaticEffectChannels(1);
        file.InsertStaticEffectChannel(1, 10, (unsigned char)255);

        QDomElement patch = file.root.firstChildElement("VXPatch");
        QDomElement lib1 = patch.firstChildElement("VXFixtures");
        QDomElement lib2 = lib1.nextSiblingElement("VXFixtures");
        QCOMPARE(lib1.firstChildElement().tagName(), QString("VXLibrary"));
        QCOMPARE(Text(lib1.firstChildElement(), "VXName"), QString("A/one.kvp"));
        QCOMPARE(lib1.elementsByTagName("VXFixture").size(), 1);
        QCOMPARE(Text(lib2.firstChildElement(), "VXMatrixId"), QString("4"));
        QCOMPARE(lib2.elementsByTagName("VXFixture").size(), 2);

        QDomElement steps = file.root.firstChildElement("VXPages").firstChildElement("VXPage")
                                .firstChildElement("VXScenes").firstChildElement("VXScene").firstChildElement("VXSteps");
        QCOMPARE(Text(steps, "VXNumber"), QString("5"));
        QCOMPARE(steps.childNodes().size(), 1);
        QDomElement run = steps.firstChildElement("VXStep");
        QVERIFY(!run.hasAttribute("VXFade"));
        QCOMPARE(Text(run.firstChildElement("VXEffect").firstChildElement("VXEFixts").firstChildElement("VXEFixt"), "VXESel"),
            QString("1"));
        QCOMPARE(Text(run.firstChildElement("VXStepFixts").firstChildElement("VXStepFixt"), "VXDmxBuffer"),
            QString("000007255"));

        QDomElement e1 = file.root.firstChildElement("VXEffScenes").firstChildElement("VXEffScene");
        QDomElement e2 = e1.nextSiblingElement("VXEffScene");
        QDomElement level = e1.firstChildElement("VXEffect").firstChildElement("VXStaticELevels").firstChildElement("VXStaticELevel");
        QCOMPARE(Text(level.firstChildElement("VXStaticEChannels").firstChildElement("VXStaticEChan"), "VXLevel"), QString("200"));
        QDomElement byAddress = e2.firstChildElement("VXEffect").firstChildElement("VXStaticELevels").firstChildElement("VXStaticEChannels");
        QCOMPARE(Text(byAddress.firstChildElement("VXStaticEChan"), "VXUniverse"), QString("1"));
        QCOMPARE(level.elementsByTagName("VXStaticEChan").size(), 1);
    }
};

TAVREX_TEST(TestShowFile)

#include "tst_showfile.moc"
