/*
 * Checks how a show's parameter, patch and group sections are read from and written to its XML
 * file. Two routes are used: a show built in memory goes through Save and Open on a temporary
 * file, or hand-written XML is parsed and handed straight to one section reader. Each test makes
 * its own Env, whose hooks replace the main window, so the test sets what the engine is told and
 * counts the message boxes it raises. The small builders at the top create profiles, fixtures and
 * patch XML. Expected values in the slots depend on the ids, addresses and channel counts those
 * builders produce.
 */
#include "TestRegistry.h"
#include "files/TavrexFile.h"
#include "show/FixtureProfile.h"
#include "show/Group.h"
#include "show/Matrix.h"
#include "tests/show/PatchHelpers.h"
#include "tests/show/ShowFixture.h"
#include <QTemporaryDir>
#include <QTest>

namespace {
// Stands in for the main window: view lock, interfaces, output mode and the
// answers to the engine's message boxes.
struct SectionHooks : CMainHooks {
    bool hasView = false;
    bool locked = false;
    QList<DeviceConfig> interfaces;
    int outputMode = 0;
    bool answer = false;
    int questions = 0;
    int warnings = 0;

    // The return value says whether a view exists and the lock itself goes out through l. Reader
    // and writer both have to respect a false return: paramsRead and paramsWrite check that the
    // lock is then neither changed nor written.
    bool GetViewLock(bool& l) const override
    {
        l = locked;
        return hasView;
    }
    void SetViewLock(bool l) override { locked = l; }
    // Overlays the open interfaces on the show's records by index. Records past the last interface
    // stay as loaded, and interfaces past the last record are appended, so the list never shrinks
    // here.
    void SaveDmxConfig() override
    {
        for (int i = 0; i < interfaces.size(); i++) {
            if (i < pShow->dmxConfigs.size())
                pShow->dmxConfigs[i] = interfaces[i];
            else
                pShow->dmxConfigs.append(interfaces[i]);
        }
    }
    int GetDmxOutputMode() const override { return outputMode; }
    bool AskQuestion(QString const&, QString const&) override
    {
        // Counted so that a test can tell a silent outcome from one where the user was asked.
        questions++;
        return answer;
    }
    void Warning(QString const&, QString const&) override { warnings++; }
};

// One test's show with the hooks installed; the hooks outlive the show.
struct Env {
    SectionHooks hooks;
    ShowFixture f;
    QTemporaryDir dir;
    CShow& s;
    // s is bound to the show inside f, so f has to be declared before s. pMainWnd is set in the
    // body, once the show exists.
    Env() : s(*f.show) { pMainWnd = &hooks; }
};

// The arguments follow the field order of a VXDmxConfig record: Config(2, 1, 2, 3, -1, -1) is
// written as "2;1;2;3;-1;-1".
DeviceConfig Config(int a, int b, int ua, int ub, int sa, int sb)
{
    DeviceConfig c;
    c.portAMode = a;
    c.portBMode = b;
    c.portAUniverse = ua;
    c.portBUniverse = ub;
    c.standAloneUniverseA = sa;
    c.standAloneUniverseB = sb;
    return c;
}

// The VXParams element the show writes.
QDomElement WrittenParams(CTavrexFile& file)
{
    // Init prepares the document before WriteParams adds to it; the element just written is then
    // found in curElement. The section comes from the global pShow, so an Env must be alive.
    file.Init();
    pShow->WriteParams(file);
    return file.curElement;
}

// A show document parsed from XML text, with its sections located.
void Parse(CTavrexFile& file, QByteArray const& xml)
{
    QString error;
    // ReadBytes is told to expect hex storage, hence the toHex. QVERIFY2 returns from this helper
    // when it fails, which is why the helper returns void; the test that called it carries on from
    // its next line.
    QVERIFY2(file.ReadBytes(xml.toHex(), CVXFile::StorageHex, error), qPrintable(error));
    file.InitShowNodes();
}

// A profile of the show whose given mode (the current one) has one channel per kind.
CFixtureProfile* AddProfile(CShow& s, QString const& path, QList<int> const& kinds, int mode = 0)
{
    CFixtureProfile* p = MakeProfile(kinds);
    p->path = path;
    // Each blank mode put in front moves the filled one up by one. With mode = 1 there is one
    // blank at index 0 and the channels sit at index 1, where curMode then points.
    for (int m = 0; m < mode; m++)
        p->modes.prepend(new CVXMode);
    p->curMode = mode;
    s.profiles.append(p);
    return p;
}

// A fixture of group 0 with a position in it.
CFixture* Place(CShow& s, CFixtureProfile* p, int id, int universe, int address, int matrixId = -1)
{
    // Patch takes address, universe, id, while Place takes id, universe, address; keep the order
    // in mind when editing either call.
    CFixture* f = Patch(s, p, address, universe, id);
    f->matrixId = matrixId;
    // The position is derived from the id, so a test can predict it: fixture 1 lies at (10, 20).
    f->AddIniPos(10 * id, 20 * id);
    return f;
}

// The first match wins when ids repeat, and nullptr comes back when none matches. ModeChannels
// accepts that null.
CFixture* FixtureById(CGroup const* g, int id)
{
    for (CFixture* f : g->fixtures)
        if (f->id == id)
            return f;
    return nullptr;
}

// Gives -1 when the fixture, its profile or its current mode is missing, which keeps that case
// apart from a mode that exists with 0 channels.
int ModeChannels(CFixture const* f)
{
    return f && f->profile && f->profile->GetCurMode() ? f->profile->GetCurMode()->channels.size() : -1;
}

// Keeps the list's order, so comparing the result checks the order as well as the members.
QList<int> Ids(QList<CFixture*> const& fixtures)
{
    QList<int> ids;
    for (CFixture const* f : fixtures)
        ids << f->id;
    return ids;
}

// Four channels, dimmer included, so neighbouring fixtures of this kind are placed 4 addresses
// apart.
const QList<int> kRgb{vxChannelRed, vxChannelGreen, vxChannelBlue, vxChannelDimmer};

// One entry of 4-channel fixtures (embedded profile) around the given
// fixture and matrix attributes.
QByteArray PatchXml(QByteArray const& library, QByteArray const& matrix, QByteArray const& fixtures)
{
    // library supplies attributes of the VXLibrary element, matrix goes inside that element, and
    // fixtures follow it as siblings. entryWithoutFixtures cuts this text at its VXPatch and
    // VXFixtures tags, so a change of layout affects that test too.
    return "<VXFile Version=\"2.0\"><VXPatch><VXFixtures><VXLibrary VXName=\"P.kvp\" " + library
        + "><VXProfile><VXProperties VXFixtPath=\"P.kvp\"/><VXModes><VXMode>"
          "<VXChannel VXChannelType=\"25\"/><VXChannel VXChannelType=\"26\"/>"
          "<VXChannel VXChannelType=\"27\"/><VXChannel VXChannelType=\"7\"/>"
          "</VXMode></VXModes></VXProfile>"
        + matrix + "</VXLibrary>" + fixtures + "</VXFixtures></VXPatch></VXFile>";
}
}

// Qt Test runs a slot once per row of the function with the same name plus _data, and once when
// there is none.
class TestSections : public QObject {
    Q_OBJECT
private slots:
    // configs, mode and locked are expected results. In configs the records are joined by a single
    // bar, as the writer puts them out.
    void paramsRead_data()
    {
        QTest::addColumn<QByteArray>("attributes");
        QTest::addColumn<bool>("hasView");
        QTest::addColumn<QString>("configs");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("locked");
        QTest::newRow("nothing") << QByteArray() << true << "" << 0 << true;
        // The double bar encloses an empty part, which yields no record: two come back, not three.
        QTest::newRow("empty part between records")
            << QByteArray("VXDmxConfig=\"2;0;1;-1;-1;-1||1;2;0;3;-1;-1\" VXDmxMode=\"2\" VXSceneMoveLocked=\"0\"")
            << true << "2;0;1;-1;-1;-1|1;2;0;3;-1;-1" << 2 << false;
        // "1;2;3" has three of the six fields and is dropped whole. The second part has all six,
        // so it is kept with each letter read as 0. The lock value 2 does not clear the lock.
        QTest::newRow("short part skipped, letters read 0")
            << QByteArray("VXDmxConfig=\"1;2;3|a;b;c;d;e;f\" VXDmxMode=\"x\" VXSceneMoveLocked=\"2\"") << true
            << "0;0;0;0;0;0" << 0 << true;
        // Mode 7 falls back to 0. The XML asks for an unlocked view, but with no view the lock is
        // left as it was.
        QTest::newRow("unknown mode, no view")
            << QByteArray("VXDmxMode=\"7\" VXSceneMoveLocked=\"0\"") << false << "" << 0 << true;
    }
    void paramsRead()
    {
        QFETCH(QByteArray, attributes);
        Env e;
        QFETCH(bool, hasView);
        e.hooks.hasView = hasView;
        // The lock starts on, so a row that ends with it off proves that the reader changed it.
        e.hooks.locked = true;
        CTavrexFile file;
        Parse(file, "<VXFile><VXParams " + attributes + "/></VXFile>");
        e.s.ReadParams(file);
        QTEST(e.s.dmxOutputMode, "mode");
        QTEST(e.hooks.locked, "locked");
        // The records read are written back as they were kept.
        CTavrexFile out;
        // No interface is open in this test, so SaveDmxConfig overlays nothing and the attribute
        // shows exactly what the reader kept.
        QTEST(WrittenParams(out).attribute("VXDmxConfig"), "configs");
    }

    void paramsWrite()
    {
        Env e;
        {
            // No interface and no record: no configuration attribute, no lock without a view.
            CTavrexFile file;
            QDomElement params = WrittenParams(file);
            QVERIFY(!params.hasAttribute("VXDmxConfig"));
            QVERIFY(!params.hasAttribute("VXSceneMoveLocked"));
            QCOMPARE(params.attribute("VXDmxMode"), QString("0"));
        }
        // Three records loaded, one interface open: record 1 is refreshed, 2 and 3 kept.
        e.s.dmxConfigs = {Config(1, 1, 0, 0, -1, -1), Config(2, 0, 1, -1, -1, -1), Config(0, 2, -1, 3, 0, 1)};
        e.hooks.interfaces = {Config(2, 1, 2, 3, -1, -1)};
        // The mode written is the one the hook reports, not one stored by this test in the show.
        e.hooks.outputMode = 2;
        e.hooks.hasView = true;
        e.hooks.locked = true;
        CTavrexFile file;
        QDomElement params = WrittenParams(file);
        QCOMPARE(params.tagName(), QString("VXParams"));
        // Only the first record comes from the interface. The -1 values must survive as they are.
        QCOMPARE(params.attribute("VXDmxConfig"), QString("2;1;2;3;-1;-1|2;0;1;-1;-1;-1|0;2;-1;3;0;1"));
        QCOMPARE(params.attribute("VXDmxMode"), QString("2"));
        QCOMPARE(params.attribute("VXSceneMoveLocked"), QString("1"));
    }

    // A patch with a matrix, an inverted fixture, duplicate ids and two groups
    // with sub-groups comes back as it was saved.
    void patchAndGroupsRoundTrip()
    {
        Env e;
        CShow& s = e.s;
        CFixtureProfile* par = AddProfile(s, "LED/Par.kvp", kRgb);
        CFixtureProfile* head = AddProfile(s, "MH/Head.kvp", {vxChannelPan, vxChannelTilt, vxChannelDimmer});
        CFixtureProfile* pixel = AddProfile(s, "LED/Pixel.kvp", {vxChannelRed, vxChannelGreen, vxChannelBlue});
        Place(s, par, 1, 0, 0);
        CFixture* moving = Place(s, head, 2, 1, 100);
        // The inversion is held in three places: the fixture's flag, the show's list and the
        // show's summary flag. All three are set here, and all three are checked again after
        // loading.
        moving->invertPan = true;
        s.invPanTiltFixtures.append(moving);
        s.hasInvPanTilt = true;
        Place(s, par, 3, 2, 4);
        CFixture* twin = Place(s, par, 3, 3, 8); // same id as fixture 3 on universe 2
        // Matrix id 0 with 2 columns and 1 row.
        CMatrix* matrix = new CMatrix(pixel, 0, 2, 1, eFixtDrawColors);
        matrix->AddIniPos(300, 200);
        for (int i = 0; i < 2; i++) {
            // The last argument ties the cell to matrix 0. The pixel profile has three channels,
            // so the cells start at addresses 20 and 23.
            CFixture* cell = Place(s, pixel, 10 + i, 0, 20 + 3 * i, 0);
            matrix->fixtures.append(cell);
            // cells runs parallel to fixtures: rectangle i belongs to fixture i, so both lists
            // must grow together.
            matrix->cells.append(new QRect(20 * i, 0, 20, 20));
        }
        s.globalGroup->matrices.append(matrix);
        // savedBeams is indexed like the group's fixtures; index 1 is the head, the second one
        // placed.
        s.globalGroup->savedBeams[1]->beams[0] = true; // the moving head is selected
        s.globalGroup->zoom = 2.0f;
        s.globalGroup->sceneRect = QRect(0, 0, 800, 500);

        CGroup* front = new CGroup("Front");
        front->AddFixture(FixtureById(s.globalGroup, 1));
        // The group refers to the same fixture objects as group 0 rather than to copies.
        front->AddFixture(moving);
        front->AddFixture(twin);
        // QRect built from two corners includes both, so this one is 100 wide and 50 high: 109 -
        // 10 + 1 and 69 - 20 + 1.
        front->cropRect = QRect(QPoint(10, 20), QPoint(109, 69));
        front->linkedPage = 0;
        front->trigger.SetShortCut("F2");
        CSubGroup* sub = new CSubGroup;
        sub->fixtures << moving;
        // One beam entry for each fixture of the sub-group, in the same order.
        sub->beams << CSelectedBeam({true});
        front->subGroups.append(sub);
        // The pointer leads to the group's own entry, so the x set here is what gets saved.
        front->GetPresetConfig(par, vxChannelDimmer, 0)->x = 40;
        s.groups.append(front);

        CGroup* pixels = new CGroup("Pixels");
        // Four fixtures were placed before the matrix, so indexes 4 and 5 are its cells, ids 10
        // and 11.
        pixels->AddFixture(s.globalGroup->fixtures[4]);
        pixels->AddFixture(s.globalGroup->fixtures[5]);
        pixels->matrices.append(matrix);
        pixels->commonPositions = true;
        sub = new CSubGroup;
        // The cells are listed in reverse, with different flags, so that a loader which sorted
        // them or mixed up the beams would be noticed.
        sub->fixtures << pixels->fixtures[1] << pixels->fixtures[0];
        sub->beams << CSelectedBeam({false}) << CSelectedBeam({true});
        pixels->subGroups.append(sub);
        s.groups.append(pixels);

        const QString path = e.dir.filePath("patch.kv3");
        QVERIFY(s.Save(path));
        QVERIFY(s.Open(path));

        // From here on objects are looked up again in the loaded show; the pointers used to build
        // it are not reused.
        CGroup* g0 = s.globalGroup;
        QCOMPARE(g0->fixtures.size(), 6);
        QCOMPARE(s.profiles.size(), 3);
        CFixture* one = FixtureById(g0, 1);
        QVERIFY(one);
        QCOMPARE(one->profile->path, QString("LED/Par.kvp"));
        QCOMPARE(ModeChannels(one), 4);
        QCOMPARE(one->GetIniPos(0), QPoint(10, 20));
        CFixture* mh = FixtureById(g0, 2);
        QVERIFY(mh);
        QCOMPARE(mh->universe, 1);
        QCOMPARE(mh->address, 100);
        QVERIFY(mh->invertPan);
        QVERIFY(!mh->invertTilt);
        QCOMPARE(s.invPanTiltFixtures, QList<CFixture*>{mh});
        QVERIFY(s.hasInvPanTilt);
        // Group 0's selection is the one saved, once the load is done.
        QCOMPARE(g0->selectedFixtures, QList<CFixture*>{mh});
        // loadedSelFixtures only carries the selection during a load. ReadGroups fills it, as
        // groupReferences shows, and it has to be empty once Open is done.
        QVERIFY(s.loadedSelFixtures.isEmpty());

        QCOMPARE(g0->matrices.size(), 1);
        CMatrix* m = g0->matrices[0];
        QCOMPARE(m->id, 0);
        QCOMPARE(m->columns, 2);
        QCOMPARE(m->rows, 1);
        QCOMPARE(int(m->drawType), int(eFixtDrawColors));
        QCOMPARE(m->GetIniPos(0), QPoint(300, 200));
        QCOMPARE(Ids(m->fixtures), (QList<int>{10, 11}));
        QCOMPARE(*m->cells[1], QRect(20, 0, 20, 20));
        QCOMPARE(m->fixtures[0]->matrixId, 0);
        // The cells and their matrix must share one profile object, hence the pointer comparison.
        QCOMPARE(m->fixtures[0]->profile, m->profile);

        // The global group takes the first place, so the two added groups are at indexes 1 and 2.
        QCOMPARE(s.groups.size(), 3);
        QCOMPARE(g0->zoom, 2.0f);
        QCOMPARE(g0->sceneRect, QRect(0, 0, 800, 500));
        CGroup* g1 = s.groups[1];
        QCOMPARE(g1->name, QString("Front"));
        // Duplicate ids bind to the first fixture of group 0.
        QCOMPARE(g1->fixtures, (QList<CFixture*>{one, mh, FixtureById(g0, 3)}));
        QCOMPARE(g1->cropRect, QRect(QPoint(10, 20), QPoint(109, 69)));
        QCOMPARE(g1->linkedPage, 0);
        QCOMPARE(g1->trigger.shortCut, QString("F2"));
        QCOMPARE(g1->subGroups.size(), 1);
        QCOMPARE(g1->subGroups[0]->fixtures, QList<CFixture*>{mh});
        QCOMPARE(g1->subGroups[0]->beams[0].beams, QList<bool>{true});
        QCOMPARE(g1->presetProfiles.size(), 2); // the entry without profile, then Par
        QCOMPARE(g1->presetProfiles[1]->path, QString("LED/Par.kvp"));
        QCOMPARE(g1->presetConfigs[1][0]->x, 40);
        CGroup* g2 = s.groups[2];
        QCOMPARE(g2->matrices, QList<CMatrix*>{m});
        QVERIFY(g2->commonPositions);
        QCOMPARE(g2->subGroups.size(), 1);
        QCOMPARE(Ids(g2->subGroups[0]->fixtures), (QList<int>{11, 10}));
        QCOMPARE(g2->subGroups[0]->beams[0].beams, QList<bool>{false});
        QCOMPARE(g2->subGroups[0]->beams[1].beams, QList<bool>{true});
    }

    // Fixtures of one profile in two modes never share an entry: each keeps
    // its mode through two saves and loads.
    void modesStayApart()
    {
        Env e;
        CShow& s = e.s;
        // Both profiles have the same path and differ only in current mode, so the path alone
        // cannot tell their entries apart. The small one has 3 channels in mode 0, the large one 4
        // in mode 1.
        CFixtureProfile* small = AddProfile(s, "LED/Bar.kvp", {vxChannelRed, vxChannelGreen, vxChannelBlue}, 0);
        CFixtureProfile* large = AddProfile(s, "LED/Bar.kvp", kRgb, 1);
        Place(s, small, 1, 0, 0);
        Place(s, large, 2, 0, 10);
        // Placed after the large fixture on purpose: fixture 3 has to rejoin the profile of
        // fixture 1, not take that of the fixture before it.
        Place(s, small, 3, 0, 20);
        const QString path = e.dir.filePath("modes.kv3");
        // The second pass saves what the first load built, which catches a mode that survives only
        // when the show was made in memory.
        for (int pass = 0; pass < 2; pass++) {
            QVERIFY(s.Save(path));
            QVERIFY(s.Open(path));
            QCOMPARE(s.profiles.size(), 2);
            QCOMPARE(ModeChannels(FixtureById(s.globalGroup, 1)), 3);
            QCOMPARE(ModeChannels(FixtureById(s.globalGroup, 2)), 4);
            QCOMPARE(ModeChannels(FixtureById(s.globalGroup, 3)), 3);
            QCOMPARE(FixtureById(s.globalGroup, 1)->profile, FixtureById(s.globalGroup, 3)->profile);
        }
    }

    // A matrix id that names no matrix must not keep the writer looping; the
    // fixture is saved as a plain one.
    void orphanMatrixIdSavedPlain()
    {
        Env e;
        CShow& s = e.s;
        CFixtureProfile* par = AddProfile(s, "LED/Par.kvp", kRgb);
        // Matrix id 7 with no matrix added to the show.
        Place(s, par, 1, 0, 0, 7);
        Place(s, par, 2, 0, 4);
        const QString path = e.dir.filePath("orphan.kv3");
        QVERIFY(s.Save(path));
        QVERIFY(s.Open(path));
        QCOMPARE(s.globalGroup->fixtures.size(), 2);
        // The stray id is gone after the reload: -1 marks a fixture outside any matrix.
        QCOMPARE(s.globalGroup->fixtures[0]->matrixId, -1);
        QVERIFY(s.globalGroup->matrices.isEmpty());
    }

    // Damaged patches load as a consistent show whose fixtures lie inside the
    // universe buffers.
    void damagedPatch_data()
    {
        QTest::addColumn<QByteArray>("xml");
        // The remaining columns are results: where the fixture ends up, how many matrices are kept
        // and how many channels its mode has.
        QTest::addColumn<int>("universe");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("matrices");
        QTest::addColumn<int>("channels");
        const QByteArray plain = "VXMatrixId=\"-1\"";
        // A universe holds 512 channels, so a 4-channel fixture can start at 508 at the latest
        // (512 - 4). 600 is pulled back to that, and universe -2 becomes 0.
        QTest::newRow("negative universe, channel 600")
            << PatchXml(plain, "", "<VXFixture VXUniverse=\"-2\" VXAddress=\"600\" VXId=\"1\"/>") << 0 << 508
            << 0 << 4;
        // 510 is a valid channel, but four channels from there would reach 513. The fixture moves
        // to 508 and covers 508 to 511.
        QTest::newRow("runs past channel 511")
            << PatchXml(plain, "", "<VXFixture VXUniverse=\"1\" VXAddress=\"510\"/>") << 1 << 508 << 0 << 4;
        QTest::newRow("negative first channel") << PatchXml(plain, "", "<VXFixture VXAddress=\"-9\"/>") << 0 << 0
                                                << 0 << 4;
        // Without a profile the mode has no channels, so nothing runs past the end and 511 stays.
        QTest::newRow("no profile, channel 511")
            << QByteArray("<VXFile><VXPatch><VXFixtures><VXLibrary VXMatrixId=\"-1\"/>"
                          "<VXFixture VXAddress=\"511\"/></VXFixtures></VXPatch></VXFile>")
            << 0 << 511 << 0 << 0;
        QTest::newRow("matrix -3 x 4")
            << PatchXml("VXMatrixId=\"0\"", "<VXMatrix VXMatrixSizeX=\"-3\" VXMatrixSizeY=\"4\"/>",
                        "<VXFixture VXPosition=\"0;0\"/>")
            << 0 << 0 << 0 << 4;
        // The product of the two sides is +12, so testing the cell count alone would let this
        // through; each side has to be checked.
        QTest::newRow("matrix -3 x -4")
            << PatchXml("VXMatrixId=\"0\"", "<VXMatrix VXMatrixSizeX=\"-3\" VXMatrixSizeY=\"-4\"/>",
                        "<VXFixture VXPosition=\"0;0\"/>")
            << 0 << 0 << 0 << 4;
        // 100000 x 100000 is 10,000,000,000 cells, more than a 32-bit int can hold, so the count
        // must not be computed in one.
        QTest::newRow("matrix too large to hold")
            << PatchXml("VXMatrixId=\"0\"", "<VXMatrix VXMatrixSizeX=\"100000\" VXMatrixSizeY=\"100000\"/>",
                        "<VXFixture/>")
            << 0 << 0 << 0 << 4;
        QTest::newRow("matrix id without matrix")
            << PatchXml("VXMatrixId=\"3\"", "", "<VXFixture VXAddress=\"4\"/>") << 0 << 4 << 0 << 4;
        // The control row: a valid matrix is kept, so the rows above do not pass merely because
        // matrices are refused in general.
        QTest::newRow("good matrix") << PatchXml("VXMatrixId=\"0\"",
                                                 "<VXMatrix VXMatrixSizeX=\"1\" VXMatrixSizeY=\"1\"/>",
                                                 "<VXFixture VXPosition=\"5;6\"/>")
                                     << 0 << 0 << 1 << 4;
    }
    void damagedPatch()
    {
        QFETCH(QByteArray, xml);
        QFETCH(int, matrices);
        Env e;
        CShow& s = e.s;
        CTavrexFile file;
        Parse(file, xml);
        QVERIFY(s.ReadPatch(file));
        // Damage is repaired without a question or a warning.
        QCOMPARE(e.hooks.questions + e.hooks.warnings, 0);
        QCOMPARE(s.globalGroup->fixtures.size(), 1);
        CFixture* fixture = s.globalGroup->fixtures[0];
        QTEST(fixture->universe, "universe");
        QTEST(fixture->address, "address");
        QTEST(ModeChannels(fixture), "channels");
        QCOMPARE(s.globalGroup->matrices.size(), matrices);
        // The expected matrix count also gives the expected id: matrix 0 when one is kept, -1 when
        // none is.
        QCOMPARE(fixture->matrixId, matrices ? 0 : -1);
        // The engine can play the loaded patch.
        s.UpdateShow(true, false);
        s.WriteDmxLevels();
    }

    // The patch is saved fixture by fixture: an entry without fixtures would
    // vanish at the next save, so its profile and matrix go at once and a
    // group naming them reads the same before and after.
    void entryWithoutFixtures()
    {
        Env e;
        CShow& s = e.s;
        const QByteArray empty =
            PatchXml("VXMatrixId=\"0\"", "<VXMatrix VXMatrixSizeX=\"1\" VXMatrixSizeY=\"1\"/>", "");
        const QByteArray used = PatchXml("VXMatrixId=\"-1\"", "", "<VXFixture VXId=\"1\"/>");
        CTavrexFile file;
        // Joins two documents into one patch. The first is cut before its closing VXPatch tag and
        // the second starts at its VXFixtures tag, so a single VXPatch holds an entry without
        // fixtures followed by one with a fixture.
        Parse(file, empty.left(empty.indexOf("</VXPatch>")) + used.mid(used.indexOf("<VXFixtures>")));
        QVERIFY(s.ReadPatch(file));
        QCOMPARE(s.profiles.size(), 1);
        QCOMPARE(s.globalGroup->matrices.size(), 0);
        QCOMPARE(s.globalGroup->fixtures.size(), 1);
        // The one profile left must be the one in use, not the empty entry's.
        QCOMPARE(s.globalGroup->fixtures[0]->profile, s.profiles[0]);
    }

    // Steps and groups name fixtures by id and -1 names no fixture: a repeated
    // id or -1 takes the smallest free id, so the first fixture keeps its id.
    void fixtureIdsUnique()
    {
        Env e;
        CTavrexFile file;
        Parse(file, PatchXml("VXMatrixId=\"-1\"", "",
                             "<VXFixture VXId=\"3\"/><VXFixture VXId=\"3\" VXAddress=\"4\"/>"
                             "<VXFixture VXId=\"-1\" VXAddress=\"8\"/><VXFixture VXId=\"1\" VXAddress=\"12\"/>"));
        QVERIFY(e.s.ReadPatch(file));
        // The second 3 becomes 2, not 1, because 1 belongs to a fixture further on. The -1 then
        // gets 4, as 1, 2 and 3 are taken.
        QCOMPARE(Ids(e.s.globalGroup->fixtures), (QList<int>{3, 2, 4, 1}));
        // Address 0 belongs to the first fixture in the XML, so a step naming id 3 still reaches
        // that one.
        QCOMPARE(e.s.globalGroup->GetFixtureFromID(3)->address, 0);
    }

    // A fixture beyond the configured universes refuses the show; the raise
    // is offered only up to what the program supports.
    void universeCheck_data()
    {
        // Universes count from 0 and 4 are configured, so 3 is the last one that fits. setting is
        // the value expected in the program's settings afterwards.
        QTest::addColumn<int>("universe");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("warnings");
        QTest::addColumn<int>("setting");
        QTest::newRow("last configured") << 3 << true << true << 0 << 0 << 4;
        // Agreeing raises the setting to 5, yet this Open still fails.
        QTest::newRow("one more, yes") << 4 << true << false << 1 << 0 << 5;
        QTest::newRow("one more, no") << 4 << false << false << 1 << 0 << 4;
        // Universe 31 needs 32 universes, the most that can be offered; the next row is past that
        // and gets a warning instead of a question.
        QTest::newRow("program maximum") << 31 << true << false << 1 << 0 << 32;
        QTest::newRow("beyond the maximum") << 32 << true << false << 0 << 1 << 4;
        // The number of universes needed is universe + 1, which overflows an int for this value.
        // The row must still end in the warning.
        QTest::newRow("largest integer") << INT_MAX << true << false << 0 << 1 << 4;
    }
    void universeCheck()
    {
        QFETCH(int, universe);
        QFETCH(bool, answer);
        Env e;
        e.hooks.answer = answer;
        const QString path = e.dir.filePath("universes.kv3");
        {
            CTavrexFile file;
            Parse(file, PatchXml("VXMatrixId=\"-1\"", "",
                                 QString("<VXFixture VXUniverse=\"%1\" VXId=\"9\"/>").arg(universe).toUtf8()));
            QVERIFY(file.Write(path));
        }
        QTEST(e.s.Open(path), "loads");
        QTEST(e.hooks.questions, "questions");
        QTEST(e.hooks.warnings, "warnings");
        QTEST(pIniFile->nbUniverses, "setting");
        // Even after a yes the loaded show keeps its 4 universes; only the setting changes.
        QCOMPARE(e.s.nbUniverses, 4);
        // A refused show leaves no fixture behind in group 0.
        QCOMPARE(e.s.globalGroup->fixtures.size(), universe < 4 ? 1 : 0);
    }

    // A scene larger than the size boxes offer is read as the largest.
    void sceneSizeBounded_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QSize>("scene");
        // Each side is limited to 10000 separately, so a too large width leaves a small height
        // untouched, as the 10001 by 5 row shows.
        QTest::newRow("a million each way") << "1000000" << "1000000" << QSize(10000, 10000);
        QTest::newRow("largest width") << "10000" << "800" << QSize(10000, 800);
        QTest::newRow("one beyond the width") << "10001" << "5" << QSize(10000, 5);
        QTest::newRow("one beyond the height") << "600" << "10001" << QSize(600, 10000);
    }
    void sceneSizeBounded()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        Env e;
        CTavrexFile file;
        Parse(file, QString("<VXFile><VXGroups><VXGlobalGroup VXName=\"All\" VXSceneRectX=\"%1\" "
                            "VXSceneRectY=\"%2\" VXZoom=\"300\"/></VXGroups></VXFile>")
                        .arg(width, height)
                        .toUtf8());
        e.s.ReadGroups(file);
        QFETCH(QSize, scene);
        QCOMPARE(e.s.globalGroup->sceneRect, QRect(QPoint(0, 0), scene));
        // The zoom is stored in hundredths: 300 reads as 3.0.
        QCOMPARE(e.s.globalGroup->zoom, 3.0f);
    }

    // Ids and flags that match nothing are skipped; the selection needs one
    // flag per beam the group keeps.
    void groupReferences()
    {
        Env e;
        CShow& s = e.s;
        CFixtureProfile* par = AddProfile(s, "LED/Par.kvp", kRgb);
        Place(s, par, 4, 0, 0);
        Place(s, par, 12, 0, 4);
        CTavrexFile file;
        // Fixtures 4 and 12 exist and have one beam each. In VXGrpSel "4;1" fits, while "12;1;0"
        // brings two flags for one beam and is dropped. The group's list names 7 and x, which
        // match nothing, its matrix 2 does not exist, and its crop rectangle has three numbers
        // instead of four.
        Parse(file, "<VXFile><VXGroups><VXGlobalGroup VXName=\"All\" VXGrpSel=\"4;1|12;1;0\" VXSceneRectX=\"0\""
                    " VXZoom=\"0\" VXSceneDrawImageBack=\"1\"/>"
                    "<VXGroup VXName=\"G\" VXFixtures=\"4|7|12|x\" VXMatrix=\"2\" VXCropRect=\"1;2;3\">"
                    "<VXSubGroups><VXSubGroup VXBeams=\"7;1\"/><VXSubGroup VXBeams=\"12;2|4\"/><VXSubGroup/>"
                    "</VXSubGroups><VXPresetConfigs><VXProfileConfig VXFixtPath=\"Gone.kvp\">"
                    "<VXPresetConfig VXChannel=\"25\" VXChanIndType=\"0\" VXPosX=\"5\"/>"
                    "<VXPresetConfig VXChannel=\"99\" VXChanIndType=\"0\"/><VXPresetConfig VXChannel=\"7\"/>"
                    "</VXProfileConfig></VXPresetConfigs></VXGroup></VXGroups></VXFile>");
        s.ReadGroups(file);
        CGroup* g0 = s.globalGroup;
        QCOMPARE(g0->name, QString("All"));
        QCOMPARE(Ids(g0->selectedFixtures), QList<int>{4});
        // Still filled, because ReadGroups was called by itself and not through Open.
        QCOMPARE(Ids(s.loadedSelFixtures), QList<int>{4});
        QVERIFY(g0->sceneRect.isEmpty());
        // A zoom of 0 is raised to 0.1.
        QCOMPARE(g0->zoom, 0.1f);
        QVERIFY(!g0->drawBackImage);
        QCOMPARE(s.groups.size(), 2);
        CGroup* g = s.groups[1];
        QCOMPARE(Ids(g->fixtures), (QList<int>{4, 12}));
        QVERIFY(g->matrices.isEmpty());
        QVERIFY(g->cropRect.isEmpty());
        // Only the second sub-group survives. The first names just the unknown fixture 7, the
        // third is empty, and in the second the 4 is dropped because it has no flag.
        QCOMPARE(g->subGroups.size(), 1);
        QCOMPARE(Ids(g->subGroups[0]->fixtures), QList<int>{12});
        // The flag was 2; any such non-zero value read here counts as selected.
        QCOMPARE(g->subGroups[0]->beams[0].beams, QList<bool>{true});
        QCOMPARE(g->presetProfiles.size(), 1);
        // Gone.kvp matches no profile of the show, so its settings go under an entry without one.
        QCOMPARE(g->presetProfiles[0], nullptr);
        // Of the three settings one is kept: channel 99 and the one lacking VXChanIndType are
        // dropped.
        QCOMPARE(g->presetConfigs[0].size(), 1);
        QCOMPARE(g->presetConfigs[0][0]->x, 5);
    }
};

// The moc include below is needed because a class with Q_OBJECT is defined in this source file and
// not in a header.
TAVREX_TEST(TestSections)
#include "tst_sections.moc"
