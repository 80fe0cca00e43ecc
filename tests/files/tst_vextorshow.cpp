#include "TestRegistry.h"
#include "files/VextorFile.h"
#include "files/TavrexFile.h"
#include "tests/files/OldShow.h"
#include "show/Matrix.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/Step.h"
#include "tests/show/PatchHelpers.h"
#include "tests/show/SceneHelpers.h"
#include "tests/show/ShowFixture.h"
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct OldShowHooks : CMainHooks {
    bool answer = false;
    int questions = 0;
    bool AskQuestion(QString const&, QString const&) override
    {
        questions++;
        return answer;
    }
};

const QList<int> kRgb{vxChannelRed, vxChannelGreen, vxChannelBlue};

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// Levels of a step's records: fixture id, universe, address and bytes.
QStringList Records(CStep const* step)
{
    QStringList out;
    for (CFixtureLevels const* r : step->fixtureLevels)
        out << QString("%1@%2.%3:%4")
                   .arg(r->fixture->id)
                   .arg(r->fixture->universe)
                   .arg(r->fixture->address)
                   .arg(QString(r->levels.toHex()));
    return out;
}

// Reads a saved older show in the given mode into the show as Open prepares it.
bool ReadOld(CShow& s, QString const& path, bool import)
{
    CVextorFile file;
    QString error;
    if (!file.Read(path, error))
        return false;
    return s.ReadVextorShow(file, import);
}

// Answers the import dialog as a user would, and records what the import shows.
struct ImportHooks : OldShowHooks {
    bool accept = true;
    QList<bool> keep; // empty: every row stays checked
    bool newPage = false;
    QStringList dialogRows;
    QStringList splashMessages;
    int updates = 0;
    bool RunImportDialog(QList<bool>& k, bool& n) override
    {
        dialogRows.clear();
        for (CScene* scene : pShow->importScenes)
            dialogRows << scene->name;
        k = keep;
        n = newPage;
        return accept;
    }
    void ShowSplashMessage(QString const& text, int) override { splashMessages << text; }
    void UpdateShow() override { updates++; }
};

// Scenes S1 (jumping to S2) and S2 and a program P flagging channel 500,
// with levels for an RGB fixture on universe 0, channels 10 to 12.
QString OldRgbShow(QTemporaryDir const& dir, QString const& name = "old.kv2")
{
    OldShow old;
    old.Fixture(old.Library(kRgb), 1, 0, 10);
    old.file.root.firstChildElement("VXPatch").firstChildElement("VXFixtures").firstChildElement("VXFixture")
        .setAttribute("VXInvPan", "1");
    old.StepFixt(old.Step(old.Scene(false, "S1", {{"VXJump", "1"}})), 1, Bytes({1, 2, 3}));
    old.StepFixt(old.Step(old.Scene(false, "S2")), 1, Bytes({4, 5, 6}));
    QDomElement program = old.Scene(true, "P");
    QByteArray flags(501, '0');
    flags[500] = '1';
    old.Add(old.Add(program, "VXActivUniverses"), "VXActivUniverse",
            {{"VXUniverse", "0"}, {"VXActivBuffer", QString::fromLatin1(flags)}});
    old.StepFixt(old.Step(program), 1, Bytes({9, 9, 9}));
    return old.Save(dir, name);
}

// "Wash": id 7 on universe 0, channels 10 to 15 (dimmer, RGB, two dimmers).
CFixture* PatchWash(CShow& s)
{
    CFixtureProfile* profile = MakeProfile({vxChannelDimmer, vxChannelRed, vxChannelGreen, vxChannelBlue,
                                            vxChannelDimmer, vxChannelDimmer});
    profile->path = "Wash.kvp";
    CFixture* wash = Patch(s, profile, 10, 0, 7);
    wash->name = "Wash";
    return wash;
}

QStringList Names(CPage const* page)
{
    QStringList names;
    for (CScene const* scene : page->scenes)
        names << scene->name;
    return names;
}

int ActiveCount(CScene const* scene, int universe)
{
    int n = 0;
    for (int c = 0; c < 512; c++)
        n += scene->activChannels[universe][c] ? 1 : 0;
    return n;
}
}

class TestVextorShow : public QObject {
    Q_OBJECT
private slots:
    // Only a patch: fixtures and the empty page "Scenes"; one profile per
    // entry even when two entries embed the same one; every storage kind.
    void patchOnlyOpensInEveryStorage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("hex") << "old.kv1";
        QTest::newRow("compressed") << "old.kv2";
        QTest::newRow("offset") << "old.vxs";
    }
    void patchOnlyOpensInEveryStorage()
    {
        QFETCH(QString, name);
        ShowFixture f;
        QTemporaryDir dir;
        OldShow old;
        old.Fixture(old.Library(kRgb), 3, 1, 10, 40, 50);
        old.Fixture(old.Library(kRgb), 4, 0, 20);
        QDomElement groups = old.Add(old.file.root, "VXGroups");
        for (int i = 0; i < 50; i++)
            old.Add(groups, "VXGroup", {{"VXName", "G"}, {"VXFixtures", "3|4"}});
        CShow& s = *f.show;
        QVERIFY(s.Open(old.Save(dir, name)));

        QCOMPARE(s.pages.size(), 1);
        QCOMPARE(s.firstPage->name, QString("Scenes"));
        QVERIFY(s.firstPage->scenes.isEmpty());
        QCOMPARE(s.groups.size(), 1);
        QCOMPARE(s.profiles.size(), 2);
        QVERIFY(s.profiles[0] != s.profiles[1]);
        QCOMPARE(s.globalGroup->fixtures.size(), 2);
        CFixture* a = s.globalGroup->GetFixtureFromID(3);
        QVERIFY(a);
        QCOMPARE(a->name, QString("F3"));
        QCOMPARE(a->universe, 1);
        QCOMPARE(a->address, 10);
        QCOMPARE(a->GetNbChannels(), 3);
        QCOMPARE(a->GetIniPos(0), QPoint(40, 50));
        QCOMPARE(a->profile, s.profiles[0]);
        QCOMPARE(s.globalGroup->GetFixtureFromID(4)->profile, s.profiles[1]);
        QVERIFY(!s.untitled);
        QCOMPARE(QFileInfo(s.fileName).fileName(), QString("old.kv3"));
    }

    // A 4 × 3 matrix: the fixtures in grid order with 20 × 20 cells when
    // opened; an import builds no matrix and raises the ids.
    void matrixOpenedAndImported()
    {
        QTemporaryDir dir;
        OldShow old;
        QDomElement entry = old.Library(kRgb, 2, 4, 3);
        // Written out of grid order.
        for (int k = 11; k >= 0; k--)
            old.Fixture(entry, 100 + k, 0, 3 * k, (k % 4) * 20, (k / 4) * 20);
        const QString path = old.Save(dir, "matrix.kv2");
        {
            ShowFixture f;
            CShow& s = *f.show;
            QVERIFY(s.Open(path));
            QCOMPARE(s.globalGroup->matrices.size(), 1);
            CMatrix* m = s.globalGroup->matrices.first();
            QCOMPARE(m->id, 2);
            QCOMPARE(m->columns, 4);
            QCOMPARE(m->rows, 3);
            QCOMPARE(m->GetIniPos(0), QPoint(300, 400));
            QCOMPARE(m->fixtures.size(), 12);
            for (int k = 0; k < 12; k++) {
                CFixture* fx = m->fixtures[k];
                QCOMPARE(fx->id, 100 + k);
                QCOMPARE(fx->matrixId, 2);
                QCOMPARE(*m->cells[k], QRect((k % 4) * 20, (k / 4) * 20, 20, 20));
            }
        }
        ShowFixture f;
        CShow& s = *f.show;
        s.New();
        QVERIFY(ReadOld(s, path, true));
        QVERIFY(s.globalGroup->matrices.isEmpty());
        QCOMPARE(s.importFixtures.size(), 12);
        for (CFixture* fx : s.importFixtures) {
            QCOMPARE(fx->matrixId, -1);
            QVERIFY(fx->id >= 50100 && fx->id <= 50111);
        }
    }

    // Parameters go to group 0 and the port records when opening, and are
    // not read when importing.
    void parameters()
    {
        QTemporaryDir dir;
        OldShow old;
        old.Add(old.file.root, "VXParams",
                {{"VXSceneRectX", "800"}, {"VXSceneRectY", "600"}, {"VXSceneDrawGrid", "1"},
                 {"VXSceneColorBack", "255"}, {"VXSceneDrawImageBack", "1"}, {"VXSceneImageBack", ""},
                 {"VXSceneImageMode", "2"}, {"VXDmxConfig", "2;2;7;9;-1;-1|1;2;3|0;1;0;1;5;-7"},
                 {"VXDmxMode", "1"}});
        const QString path = old.Save(dir, "params.kv1");
        {
            ShowFixture f;
            CShow& s = *f.show;
            QVERIFY(s.Open(path));
            CGroup* g = s.globalGroup;
            QCOMPARE(g->sceneRect, QRect(0, 0, 800, 600));
            QVERIFY(g->drawGrid);
            QCOMPARE(g->backColor, QColor(255, 0, 0));
            QVERIFY(!g->drawBackImage);
            QCOMPARE(g->imageMode, 2);
            QCOMPARE(s.dmxOutputMode, 1);
            QCOMPARE(s.dmxConfigs.size(), 2);
            DeviceConfig const& c = s.dmxConfigs[0];
            QCOMPARE(QList<int>({c.portAMode, c.portBMode, c.portAUniverse, c.portBUniverse, c.standAloneUniverseA,
                                 c.standAloneUniverseB}),
                     QList<int>({2, 2, 3, 3, -1, -1}));
            QCOMPARE(s.dmxConfigs[1].standAloneUniverseA, 3);
            QCOMPARE(s.dmxConfigs[1].standAloneUniverseB, -7);
        }
        ShowFixture f;
        CShow& s = *f.show;
        s.New();
        QVERIFY(ReadOld(s, path, true));
        QVERIFY(s.dmxConfigs.isEmpty());
        QCOMPARE(s.dmxOutputMode, 0);
        QVERIFY(!s.globalGroup->drawGrid);
    }

    // A fixture on universe 5 of 4: the question; Yes stores 6 universes for
    // the next start; the open fails either way.
    void universeBeyondTheConfiguredOnes_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("stored");
        QTest::newRow("yes") << true << 6;
        QTest::newRow("no") << false << 4;
    }
    void universeBeyondTheConfiguredOnes()
    {
        QFETCH(bool, answer);
        QFETCH(int, stored);
        ShowFixture f;
        OldShowHooks hooks;
        hooks.answer = answer;
        pMainWnd = &hooks;
        QTemporaryDir dir;
        OldShow old;
        QDomElement entry = old.Library(kRgb);
        old.Fixture(entry, 1, 0, 0);
        old.Fixture(entry, 2, 5, 0);
        QDomElement step = old.Step(old.Scene(false, "S"));
        old.StepFixt(step, 1, Bytes({1, 2, 3}));
        CShow& s = *f.show;
        QVERIFY(!s.Open(old.Save(dir, "big.kv2")));
        QCOMPARE(hooks.questions, 1);
        QCOMPARE(f.ini.nbUniverses, stored);
        QVERIFY(s.globalGroup->fixtures.isEmpty());
        QVERIFY(s.firstPage->scenes.isEmpty());
        QVERIFY(s.untitled);
    }

    // Scene attributes, the jump rule, and programs with their own flags.
    void scenesAndPrograms()
    {
        ShowFixture f;
        QTemporaryDir dir;
        OldShow old;
        old.Fixture(old.Library(kRgb), 1, 0, 10);
        old.Scene(false, "A", {{"VXJump", "1"}, {"VXAutoJump", "1"}, {"VXFade", "480"}, {"VXLoop", "65537"},
                               {"VXShortCut", "F5"}, {"VXPlaySound", "1"}, {"VXSound", "a.wav"}});
        old.Scene(false, "B", {{"VXJump", "7"}, {"VXAutoJump", "1"}});
        old.Scene(false, "C", {{"VXJump", "-1"}, {"VXAutoJump", "1"}});
        QDomElement program = old.Scene(true, "P", {{"VXJump", "0"}, {"VXSound", "p.wav"}, {"VXLoop", "3"}});
        QDomElement universes = old.Add(program, "VXActivUniverses");
        old.Add(universes, "VXActivUniverse", {{"VXUniverse", "9"}, {"VXActivBuffer", "111"}});
        old.Add(universes, "VXActivUniverse", {{"VXUniverse", "1"}, {"VXActivBuffer", "0101"}});
        old.StepFixt(old.Step(program), 1, Bytes({9, 9, 9}));
        CShow& s = *f.show;
        QVERIFY(s.Open(old.Save(dir, "scenes.kv2")));

        QList<CScene*> const& sc = s.firstPage->scenes;
        QCOMPARE(sc.size(), 4);
        for (int i = 0; i < sc.size(); i++)
            QCOMPARE(sc[i]->index, i);
        QCOMPARE(sc[0]->jumpScene, sc[1]);
        QVERIFY(!sc[0]->autoJump);
        QCOMPARE(sc[0]->fadeInTime, 480);
        QCOMPARE(sc[0]->nbLoops, short(1));
        QCOMPARE(sc[0]->trigger.shortCut, QString("F5"));
        QVERIFY(sc[0]->playSound);
        QCOMPARE(sc[0]->soundPath, QString("a.wav"));
        QCOMPARE(sc[1]->jumpScene, nullptr);
        QCOMPARE(sc[1]->jump, -1);
        QVERIFY(!sc[1]->autoJump);
        QCOMPARE(sc[2]->jumpScene, nullptr);
        QVERIFY(sc[2]->autoJump);
        // Programs: no jump or sound; stored flags only.
        CScene* p = sc[3];
        QCOMPARE(p->name, QString("P"));
        QCOMPARE(p->jumpScene, nullptr);
        QVERIFY(p->soundPath.isEmpty());
        QCOMPARE(p->nbLoops, short(3));
        QCOMPARE(ActiveCount(p, 0), 0);
        QCOMPARE(ActiveCount(p, 1), 2);
        QVERIFY(p->activChannels[1][1] && p->activChannels[1][3]);
    }

    // Step data: carried layout, SData before VXStepFixts, virtual fixtures
    // only on configured addresses, short records zero-filled.
    void stepData()
    {
        ShowFixture f;
        QTemporaryDir dir;
        OldShow old;
        QDomElement entry = old.Library(kRgb);
        old.Fixture(entry, 1, 0, 10);
        old.Fixture(entry, 2, 1, 0);
        QDomElement scene = old.Scene(false, "S");
        old.StepData(old.Step(scene, 40, 80), {}, Bytes({5, 5, 5})); // first step without SIds
        QDomElement second = old.Step(scene);
        old.StepData(second, {1, 3, -1, 0, 100, -1, 9, 0}, Bytes({1, 2, 3, 4, 5}));
        old.StepFixt(second, 2, Bytes({7, 7, 7}));
        old.StepData(old.Step(scene), {}, Bytes({6, 7, 8, 9, 10})); // carries
        QDomElement fixts = old.Step(scene);
        old.StepFixt(fixts, 2, Bytes({11}));
        old.StepFixt(fixts, -1, Bytes({12}), 3, 511);
        old.StepFixt(fixts, -1, Bytes({13}), 4, 0);
        old.StepFixt(fixts, -1, Bytes({14}), 0, 512);
        old.StepFixt(fixts, 99, Bytes({15}));
        CShow& s = *f.show;
        QVERIFY(s.Open(old.Save(dir, "steps.kv2")));

        CScene* sc = s.firstPage->scenes.first();
        QCOMPARE(sc->steps.size(), 4);
        QCOMPARE(sc->steps[0]->fade, 40);
        QCOMPARE(sc->steps[0]->wait, 80);
        QVERIFY(sc->steps[0]->fixtureLevels.isEmpty());
        QCOMPARE(Records(sc->steps[1]), QStringList({"1@0.10:010203", "-1@0.100:04"}));
        QCOMPARE(Records(sc->steps[2]), QStringList({"1@0.10:060708", "-1@0.100:09"}));
        QCOMPARE(Records(sc->steps[3]), QStringList({"2@1.0:0b0000", "-1@3.511:0c"}));
    }

    // Every channel of every fixture and virtual fixture with a level in any
    // step is the scene's: started, an RGB scene lights all three channels.
    void openedRgbScenePlaysAllChannels()
    {
        ShowFixture f;
        QTemporaryDir dir;
        OldShow old;
        QDomElement entry = old.Library(kRgb);
        old.Fixture(entry, 1, 0, 10);
        old.Fixture(entry, 2, 1, 20);
        QDomElement scene = old.Scene(false, "Rgb");
        old.StepFixt(old.Step(scene), 1, Bytes({200, 100, 50}));
        QDomElement later = old.Step(scene);
        old.StepFixt(later, 1, Bytes({200, 100, 50}));
        old.StepFixt(later, 2, Bytes({30, 60, 90}));
        old.StepFixt(later, -1, Bytes({77}), 0, 0);
        CShow& s = *f.show;
        QVERIFY(s.Open(old.Save(dir, "rgb.kv2")));
        CScene* sc = s.firstPage->scenes.first();
        QCOMPARE(ActiveCount(sc, 0), 4);
        QCOMPARE(ActiveCount(sc, 1), 3);

        QVERIFY(s.firstPage->StartPlaying(sc, -1, -1, false, false));
        s.OnTimer(25);
        s.WriteDmxLevels();
        QCOMPARE(int(s.finalLevels[0][10]), 200);
        QCOMPARE(int(s.finalLevels[0][11]), 100);
        QCOMPARE(int(s.finalLevels[0][12]), 50);
        // The second step's fixtures are the scene's too: reached after the first.
        s.OnTimer(1000);
        s.OnTimer(25);
        s.WriteDmxLevels();
        QCOMPARE(int(s.finalLevels[1][20]), 30);
        QCOMPARE(int(s.finalLevels[1][22]), 90);
        QCOMPARE(int(s.finalLevels[0][0]), 77);
    }

    // Import mode ids: raised by 50000 and kept; a repeated id binds to the
    // first fixture of group 0, an open-show one included; an id whose raise
    // overflows or lands on -1 names nothing.
    void importIds()
    {
        ShowFixture f;
        QTemporaryDir dir;
        CShow& s = *f.show;
        s.New();
        CFixtureProfile* mine = MakeProfile(kRgb);
        CFixture* open = Patch(s, mine, 100, 0, 50001);
        s.UpdateShow(true, false);

        OldShow old;
        QDomElement entry = old.Library(kRgb);
        old.Fixture(entry, 1, 0, 10);
        old.Fixture(entry, 2, 0, 20);
        old.Fixture(entry, 2, 0, 30);
        old.Fixture(entry, 2147483600, 0, 40);
        old.Fixture(entry, -50001, 0, 50);
        QDomElement scene = old.Scene(false, "S");
        QDomElement step = old.Step(scene);
        old.StepFixt(step, 1, Bytes({1, 1, 1}));
        old.StepFixt(step, 2, Bytes({2, 2, 2}));
        old.StepFixt(step, 2147483600, Bytes({3, 3, 3}));
        old.StepFixt(step, -50001, Bytes({4, 4, 4}));
        old.StepData(old.Step(scene), {1, 3, -50001, 3, 2, 3}, Bytes({5, 5, 5, 6, 6, 6, 7, 7, 7}));
        QVERIFY(ReadOld(s, old.Save(dir, "ids.kv2"), true));

        QCOMPARE(s.importFixtures.size(), 3);
        QCOMPARE(s.importFixtures[0]->id, 50001);
        QCOMPARE(s.importFixtures[1]->id, 50002);
        QCOMPARE(s.importFixtures[2]->id, 50002);
        QCOMPARE(s.importScenes.size(), 1);
        CScene* sc = s.importScenes.first();
        QCOMPARE(s.firstPage->scenes, QList<CScene*>({sc}));
        // The open-show fixture keeps its record; the file's go to virtual
        // fixtures at their addresses.
        QCOMPARE(Records(sc->steps[0]),
                 QStringList({"50001@0.100:010101", "-1@0.20:02", "-1@0.21:02", "-1@0.22:02"}));
        QCOMPARE(Records(sc->steps[1]),
                 QStringList({"50001@0.100:050505", "-1@0.20:07", "-1@0.21:07", "-1@0.22:07"}));
        QVERIFY(open->profile == mine);
    }

    // An older show is read by its own reader whatever it is called and in
    // whichever storage it was written; under the current suffix it is
    // untitled, so the first save never goes over it.
    void olderShowReadWhateverItsName_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("renamed");
        QTest::newRow("no suffix") << "old.kv2" << "old";
        QTest::newRow("current suffix") << "old.kv2" << "old.kv3";
        QTest::newRow("current suffix, hex storage") << "old.kv1" << "old.kv3";
    }
    void olderShowReadWhateverItsName()
    {
        QFETCH(QString, written);
        QFETCH(QString, renamed);
        ShowFixture f;
        QTemporaryDir dir;
        QVERIFY(QFile::rename(OldRgbShow(dir, written), dir.filePath(renamed)));
        CShow& s = *f.show;
        QVERIFY(s.Open(dir.filePath(renamed)));
        QCOMPARE(Names(s.firstPage), QStringList({"S1", "S2", "P"}));
        QCOMPARE(s.pages.size(), 1);
        QCOMPARE(s.globalGroup->fixtures.size(), 1);
        QCOMPARE(QFileInfo(s.fileName).fileName(), QString("old.kv3"));
        QCOMPARE(s.untitled, renamed == "old.kv3");
    }

    // An older show whose current-format name is taken: untitled, so the
    // first save asks, but named after it.
    void takenNameMakesFirstSaveAsk()
    {
        ShowFixture f;
        QTemporaryDir dir;
        OldShow old;
        const QString path = old.Save(dir, "taken.kv2");
        QFile other(dir.filePath("taken.kv3"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("keep");
        other.close();
        CShow& s = *f.show;
        QVERIFY(s.Open(path));
        QVERIFY(s.untitled);
        QVERIFY(pMainWnd->showModified);
        QCOMPARE(QFileInfo(s.fileName).fileName(), QString("taken.kv3"));
        QFile::remove(dir.filePath("taken.kv3"));
        QVERIFY(s.Open(path));
        QVERIFY(!s.untitled);
    }

    // The levels of a file fixture on universe 0, channels 10 to 12, move into
    // an open-show fixture on those channels, or stay on virtual fixtures.
    void importBindsByAddress_data()
    {
        QTest::addColumn<bool>("fixtureThere");
        QTest::newRow("open-show fixture") << true;
        QTest::newRow("free channels") << false;
    }
    void importBindsByAddress()
    {
        QFETCH(bool, fixtureThere);
        ShowFixture f;
        ImportHooks hooks;
        pMainWnd = &hooks;
        QTemporaryDir dir;
        CShow& s = *f.show;
        s.New();
        if (fixtureThere)
            PatchWash(s);
        s.UpdateShow(true, false);
        const int profiles = s.profiles.size();
        hooks.updates = 0;
        s.Import(OldRgbShow(dir));

        QCOMPARE(hooks.dialogRows, QStringList({"S1", "S2", "P"}));
        QCOMPARE(s.pages.size(), 1);
        QCOMPARE(s.firstPage->scenes.size(), 3);
        QCOMPARE(s.globalGroup->fixtures.size(), fixtureThere ? 1 : 0);
        QCOMPARE(s.profiles.size(), profiles);
        QVERIFY(s.importFixtures.isEmpty() && s.importScenes.isEmpty());
        QCOMPARE(Records(s.firstPage->scenes[0]->steps[0]),
                 fixtureThere ? QStringList({"7@0.10:010203000000"}) : QStringList({"-1@0.10:01", "-1@0.11:02", "-1@0.12:03"}));
        QVERIFY(pMainWnd->showModified);
        QCOMPARE(hooks.updates, 1);
    }

    // A stored show whose scene "V" on page "Other" holds a level by address
    // inside "Wash" (id 7, channels 10 to 15): after an import it lies in
    // Wash's record at offset 2, saved as Wash's 6 channels; a scene
    // playing through the import keeps it by address.
    void importMergesEveryPage_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::newRow("scene stopped") << false;
        QTest::newRow("scene playing") << true;
    }
    void importMergesEveryPage()
    {
        QFETCH(bool, playing);
        ShowFixture f;
        ImportHooks hooks;
        pMainWnd = &hooks;
        QTemporaryDir dir;
        CShow& s = *f.show;
        s.New();
        PatchWash(s);
        s.UpdateShow(true, false);
        AddVirtualStep(s.AddPage("Other")->AddScene("V", false), 0, 1000, {{12, 77}});
        const QString stored = dir.filePath("stored.kv3");
        QVERIFY(s.Save(stored));
        QVERIFY(s.Open(stored));
        QCOMPARE(s.pages.size(), 2);
        CPage* other = s.pages[1];
        CScene* v = other->scenes.value(0);
        QVERIFY(v && v->name == "V");
        QCOMPARE(Records(v->steps[0]), QStringList({"-1@0.12:4d"}));
        if (playing)
            QVERIFY(other->StartPlaying(v, -1, -1, false, false));

        s.Import(OldRgbShow(dir));
        QCOMPARE(Records(v->steps[0]), playing ? QStringList({"-1@0.12:4d"}) : QStringList({"7@0.10:00004d000000"}));
        // The imported scenes merged too.
        QCOMPARE(Records(s.firstPage->scenes[0]->steps[0]), QStringList({"7@0.10:010203000000"}));

        const QString saved = dir.filePath("saved.kv3");
        QVERIFY(s.Save(saved));
        CTavrexFile file;
        QString error;
        QVERIFY2(file.Read(saved, error), qPrintable(error));
        QDomElement data;
        const QDomNodeList scenes = file.doc.elementsByTagName("VXScene");
        for (int i = 0; i < scenes.size(); i++)
            if (scenes.at(i).toElement().attribute("VXName") == "V")
                data = scenes.at(i).toElement().elementsByTagName("SData").at(0).toElement();
        QVERIFY(!data.isNull());
        QCOMPARE(data.attribute("SIds"), playing ? QString("-1|0|12") : QString("7|6"));
        QByteArray levels;
        file.ReadCompressedDmxBuffer(levels, data.attribute("SLvl"));
        QCOMPARE(levels, playing ? Bytes({77}) : Bytes({0, 0, 77, 0, 0, 0}));
    }

    // A file step holding its fixture once, twice or three times: each
    // record becomes levels by address, in file order, and none is left on
    // the file's fixture, which the import deletes.
    void importFixtureHeldSeveralTimes_data()
    {
        QTest::addColumn<int>("copies");
        for (int copies : {1, 2, 3})
            QTest::newRow(qPrintable(QString::number(copies))) << copies;
    }
    void importFixtureHeldSeveralTimes()
    {
        QFETCH(int, copies);
        ShowFixture f;
        ImportHooks hooks;
        pMainWnd = &hooks;
        QTemporaryDir dir;
        CShow& s = *f.show;
        s.New();
        OldShow old;
        old.Fixture(old.Library(kRgb), 1, 0, 10);
        QDomElement step = old.Step(old.Scene(false, "S"));
        QStringList expected;
        for (int i = 1; i <= copies; i++) {
            old.StepFixt(step, 1, Bytes({i, i, i}));
            for (int c = 10; c < 13; c++)
                expected << QString("-1@0.%1:0%2").arg(c).arg(i);
        }
        s.Import(old.Save(dir, "twice.kv2"));

        QCOMPARE(s.firstPage->scenes.size(), 1);
        CStep* read = s.firstPage->scenes[0]->steps.value(0);
        QVERIFY(read);
        // Compared as pointers first: a deleted fixture is not read.
        for (CFixtureLevels const* rec : read->fixtureLevels)
            QVERIFY(s.virtualFixtList.contains(rec->fixture));
        QCOMPARE(Records(read), expected);
    }

    // Which scenes stay and where: all unchecked on a new page gives an empty
    // page "New"; all checked on the first page appends scenes, then
    // programs with their stored flags, again on a second import.
    void importChoices()
    {
        ShowFixture f;
        ImportHooks hooks;
        pMainWnd = &hooks;
        QTemporaryDir dir;
        CShow& s = *f.show;
        s.New();
        s.firstPage->AddScene("Mine", true);
        const QString path = OldRgbShow(dir);

        hooks.keep = {false, false, false};
        hooks.newPage = true;
        s.Import(path);
        QCOMPARE(s.pages.size(), 2);
        QCOMPARE(s.pages[1]->name, QString("New"));
        QCOMPARE(s.curPage, s.pages[1]);
        QVERIFY(s.pages[1]->scenes.isEmpty());
        QCOMPARE(s.firstPage->scenes.size(), 1);

        hooks.keep = {true, false, true};
        s.Import(path);
        QCOMPARE(s.pages.size(), 3);
        QCOMPARE(Names(s.pages[2]), QStringList({"S1", "P"}));

        hooks.keep.clear();
        hooks.newPage = false;
        s.Import(path);
        s.Import(path);
        QCOMPARE(Names(s.firstPage), QStringList({"Mine", "S1", "S2", "P", "S1", "S2", "P"}));
        CScene* program = s.firstPage->scenes[3];
        QCOMPARE(ActiveCount(program, 0), 1);
        QVERIFY(program->activChannels[0][500]);
        // Jumps follow the scenes, not the page's older ones.
        QCOMPARE(s.firstPage->scenes[1]->jumpScene, s.firstPage->scenes[2]);
        QCOMPARE(s.firstPage->scenes[4]->jumpScene, s.firstPage->scenes[5]);
    }

    // An import that would build more than a show may take stops at the
    // budget (lowered here): nothing of the file stays, the open show's
    // scenes and fixtures do, and the user is told why.
    void importPastBudget()
    {
        ShowFixture f;
        ImportHooks hooks;
        pMainWnd = &hooks;
        QTemporaryDir dir;
        CShow& s = *f.show;
        s.New();
        Patch(s, MakeProfile(kRgb), 100, 0, 7);
        s.UpdateShow(true, false);
        s.firstPage->AddScene("Mine", true);
        const int profiles = s.profiles.size();
        const CVXFile::Limits saved = CVXFile::limits;
        const auto restore = qScopeGuard([saved] { CVXFile::limits = saved; });
        CVXFile::limits.modelBytes = 12 * 1024;
        s.Import(OldRgbShow(dir));

        QVERIFY(hooks.dialogRows.isEmpty());
        QCOMPARE(hooks.splashMessages, QStringList{CVXFile::BudgetRefusal()});
        QCOMPARE(Names(s.firstPage), QStringList{"Mine"});
        QCOMPARE(s.firstPage->scenes[0]->index, 0);
        QCOMPARE(s.globalGroup->fixtures.size(), 1);
        QCOMPARE(s.globalGroup->fixtures[0]->id, 7);
        QCOMPARE(s.profiles.size(), profiles);
        QVERIFY(s.importFixtures.isEmpty() && s.importScenes.isEmpty());
    }

    // A scene playing on the fixture the file's levels merge into keeps its
    // step's image through the import, and writes what its records hold; a
    // level changed while the chooser is open (its event loop runs) is
    // written, not the image made before.
    void importKeepsPlayingImages_data()
    {
        QTest::addColumn<int>("changed");
        QTest::newRow("nothing changed beside") << -1;
        QTest::newRow("a level changed in the chooser") << 99;
    }
    void importKeepsPlayingImages()
    {
        QFETCH(int, changed);
        ShowFixture f;
        struct Hooks : ImportHooks {
            CFixtureLevels* record = nullptr;
            int level = -1;
            bool RunImportDialog(QList<bool>& k, bool& n) override
            {
                if (level >= 0)
                    record->levels[0] = char(level);
                return ImportHooks::RunImportDialog(k, n);
            }
        } hooks;
        pMainWnd = &hooks;
        QTemporaryDir dir;
        CShow& s = *f.show;
        s.New();
        CFixture* mine = Patch(s, MakeProfile(kRgb), 10, 0, 7);
        s.UpdateShow(true, false);
        CScene* scene = s.firstPage->AddScene("Mine", false);
        CStep* step = AddFixtureStep(scene, mine, {40, 50, 60});
        hooks.record = step->fixtureLevels[0];
        hooks.level = changed;
        QVERIFY(s.firstPage->StartPlaying(scene, -1, -1, false, false));
        auto tick = [&] {
            s.OnTimer(25);
            return Bytes({s.showLevels[0][10], s.showLevels[0][11], s.showLevels[0][12]});
        };
        for (int t = 0; t < 3; t++)
            QCOMPARE(tick(), Bytes({40, 50, 60}));
        QVERIFY(step->ReadyImage(scene));

        s.Import(OldRgbShow(dir));
        QCOMPARE(Records(s.firstPage->scenes[1]->steps[0]), QStringList({"7@0.10:010203"}));
        QCOMPARE(step->ReadyImage(scene) != nullptr, changed < 0);
        QCOMPARE(tick(), Bytes({changed < 0 ? 40 : changed, 50, 60}));
    }

    // Cancel, a current-format path, an unreadable file and a patch beyond
    // the universes leave fixtures, profiles, pages and scenes as they were.
    void importThatKeepsNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("kv3 path") << "kv3";
        QTest::newRow("unreadable") << "unreadable";
        QTest::newRow("past the read budget") << "budget";
        QTest::newRow("universe 5 of 4") << "universe";
    }
    void importThatKeepsNothing()
    {
        QFETCH(QString, kind);
        ShowFixture f;
        ImportHooks hooks;
        hooks.accept = false;
        hooks.answer = true;
        pMainWnd = &hooks;
        QTemporaryDir dir;
        CShow& s = *f.show;
        s.New();
        CFixture* mine = Patch(s, MakeProfile(kRgb), 10, 0, 7);
        CScene* scene = s.firstPage->AddScene("Mine", true);
        s.UpdateShow(true, false);
        const QList<CFixtureProfile*> profiles = s.profiles;

        QString path = OldRgbShow(dir);
        if (kind == "kv3") {
            QVERIFY(QFile::copy(path, dir.filePath("old.kv3")));
            path = dir.filePath("old.kv3");
        } else if (kind == "unreadable") {
            QFile bad(path);
            QVERIFY(bad.open(QIODevice::WriteOnly));
            bad.write("not a show");
        } else if (kind == "universe") {
            OldShow old;
            QDomElement entry = old.Library(kRgb);
            old.Fixture(entry, 1, 5, 0);
            old.Fixture(entry, 2, 0, 100);
            old.StepFixt(old.Step(old.Scene(false, "S")), 1, Bytes({1, 2, 3}));
            path = old.Save(dir, "big.kv1");
        }
        hooks.updates = 0;
        const CVXFile::Limits limits = CVXFile::limits;
        // Less than the file's fixture and scenes take.
        if (kind == "budget")
            CVXFile::limits.modelBytes = 1024;
        s.Import(path);
        CVXFile::limits = limits;

        QCOMPARE(hooks.dialogRows.size(), kind == "cancel" ? 3 : 0);
        QCOMPARE(hooks.splashMessages.size(), kind == "unreadable" || kind == "budget" ? 1 : 0);
        QCOMPARE(hooks.questions, kind == "universe" ? 1 : 0);
        QCOMPARE(s.globalGroup->fixtures, QList<CFixture*>({mine}));
        QCOMPARE(s.profiles, profiles);
        QCOMPARE(s.pages.size(), 1);
        QCOMPARE(s.firstPage->scenes, QList<CScene*>({scene}));
        QVERIFY(s.importFixtures.isEmpty() && s.importScenes.isEmpty());
        QVERIFY(!s.hasInvPanTilt);
        QCOMPARE(hooks.updates, 0);
    }
};
TAVREX_TEST(TestVextorShow)
#include "tst_vextorshow.moc"
