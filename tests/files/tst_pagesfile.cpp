/*
 * Checks how pages, scenes and steps are written to show files, read back and played. AddStep
 * builds steps in memory, ShowXml wraps hand-written content in a file with one scene, and Records
 * turns the result into text that can be compared. The level bytes of a step mean nothing without
 * the fixture layout in SIds, which is stored when it changes and otherwise carried over from the
 * step before, so several tests turn on that carry-over. The later tests also tick the timer to
 * compare real output and look at which scenes start again after opening.
 */
#include "TestRegistry.h"
#include "files/TavrexFile.h"
#include "show/Fixture.h"
#include "show/FixtureProfile.h"
#include "show/Group.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/Step.h"
#include "ShowFileHelpers.h"
#include "tests/show/PatchHelpers.h"
#include "tests/show/ShowFixture.h"
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A plain step with one record per (fixture, levels); the channels are made
// active in the scene.
CStep* AddStep(CScene* scene, int fade, int wait, QList<QPair<CFixture*, QList<int>>> const& records)
{
    auto* step = new CStep(scene, false, false);
    step->fade = fade;
    step->wait = wait;
    for (auto const& r : records) {
        auto* rec = new CFixtureLevels(r.first, scene, false, true);
        // Cleared so that the record holds just the given levels, whatever the constructor put
        // there.
        rec->levels.clear();
        for (int level : r.second)
            rec->levels.append(char(level));
        // Three levels on a fixture at address 10 mark channels 10, 11 and 12. The flags are set
        // by hand here, since the records are filled directly.
        for (int k = 0; k < r.second.size(); k++)
            scene->activChannels[r.first->universe][r.first->address + k] = 1;
        step->fixtureLevels.append(rec);
    }
    scene->steps.append(step);
    // The scene's length depends on its steps, so it is worked out again after the append.
    scene->UpdateLen();
    return step;
}

// Asks the current show, pShow, so the show under test has to be the current one when a step is
// built.
CFixture* Virtual(int universe, int channel)
{
    return pShow->GetVirtualFixture(universe, channel);
}

// "u:c=level" per record, records joined by " ".
QString Records(CStep* step)
{
    QStringList out;
    for (CFixtureLevels* rec : step->fixtureLevels) {
        QStringList levels;
        for (char c : rec->levels)
            levels << QString::number(uchar(c));
        out << QString("%1:%2=%3").arg(rec->fixture->universe).arg(rec->fixture->address).arg(levels.join(','));
    }
    return out.join(' ');
}

QString Hex(QByteArray const& bytes)
{
    QString text;
    CVXFile::WriteCompressedDmxBuffer(bytes, text);
    return text;
}

// A show file holding one page with one scene and the given scene content.
QByteArray ShowXml(QString const& sceneContent, QString const& sceneAttributes = QString())
{
    // Both texts go in with one arg call, so a percent sign followed by a digit inside the content
    // is not taken for a place marker.
    return QString("<VXFile Version=\"2.0\"><VXPages><VXPage VXName=\"P\"><VXScenes>"
                   "<VXScene VXName=\"S\" %1>%2</VXScene></VXScenes></VXPage></VXPages></VXFile>")
        .arg(sceneAttributes, sceneContent)
        .toUtf8();
}

void Tick(CShow& show)
{
    // UseShow makes this show the current one for the tick, which matters when two shows run side
    // by side. The 25 ms timer step comes first, then the levels are written out, so finalLevels
    // is up to date afterwards.
    UseShow use(&show);
    show.OnTimer(25);
    show.WriteDmxLevels();
}

QList<QDomElement> Elements(QDomDocument const& doc, QString const& tag)
{
    QList<QDomElement> out;
    const QDomNodeList nodes = doc.elementsByTagName(tag);
    for (int i = 0; i < nodes.size(); i++)
        out << nodes.at(i).toElement();
    return out;
}
}

class TestPagesFile : public QObject {
    Q_OBJECT
private slots:
    void pagesAndScenesRoundTrip()
    {
        // Two separate shows: s is filled and saved, other opens the result, so a value found in
        // other has come through the file.
        ShowFixture f;
        OtherShow o;
        CShow& other = *o.show;
        CShow& s = *f.show;
        CPage* second = new CPage("Second");
        second->trigger.SetShortCut("F2");
        s.pages.append(second);
        CScene* a = s.firstPage->AddScene("A", false);
        CScene* b = s.firstPage->AddScene("B", false);
        a->fadeInTime = 1200;
        a->fadeOutTime = 800;
        a->fadeInList = a->checkOutList = a->dynamicFadeOut = true;
        a->fadeInId = 3;
        a->delayOutTime = 400;
        a->customFadeInTime = 2000;
        a->nbLoops = 3;
        a->jumpScene = b;
        a->jump = 7; // stale: the save writes the jump scene's place
        a->autoJump = true;
        a->playMode = 4;
        a->position = 9;
        a->defaultButPic = false;
        a->butPicPath = "no/such/picture.png";
        a->playSound = true;
        a->soundPath = "Media/bell.wav";
        a->speed = 70;
        a->dimmer = 20;
        a->pause = a->blackOut = a->beamOn = a->liveColor = true;
        a->color = CVXColor(1, 2, 3, 4);
        a->trigger.SetShortCut("A");
        a->trigger.SetMidiTrigger("1|2|60|1|127");
        a->playInAllPages = true;
        a->releaseList << b;
        // Four steps cover the layout cases: new, same as before, empty, and new again after
        // empty. Channel 511 in the last one is the highest place in a universe.
        AddStep(a, 40, 960, {{Virtual(0, 5), {10}}, {Virtual(1, 10), {20}}});
        AddStep(a, 80, 0, {{Virtual(0, 5), {30}}, {Virtual(1, 10), {40}}}); // same layout
        AddStep(a, 0, 1000, {}); // no records after records
        AddStep(a, 0, 1000, {{Virtual(3, 511), {255}}});
        second->scenes.append(new CScene("Empty"));

        QDomDocument doc;
        QVERIFY(SaveAndOpen(s, other, &doc));
        UseShow use(&other);

        // Only steps whose layout changes carry SIds; an empty layout is "".
        QList<QDomElement> data = Elements(doc, "SData");
        QCOMPARE(data.size(), 4);
        // A -1 announces a virtual fixture, followed by universe and channel, so this layout is
        // 0:5 and then 1:10.
        QCOMPARE(data[0].attribute("SIds"), QString("-1|0|5|-1|1|10"));
        QVERIFY(!data[1].hasAttribute("SIds"));
        // attribute() gives an empty text for an absent attribute too, so its presence is checked
        // separately: absent means the earlier layout still holds, empty means no fixtures.
        QVERIFY(data[2].hasAttribute("SIds"));
        QCOMPARE(data[2].attribute("SIds"), QString());
        QCOMPARE(data[3].attribute("SIds"), QString("-1|3|511"));
        // Active flags only for the universes in use.
        const QDomElement activ = Elements(doc, "VXActivUniverses").first();
        // The number is 4 although three universes are listed: universe 2 has no active channel
        // and is left out.
        QCOMPARE(activ.attribute("VXNumber"), QString("4"));
        QStringList universes;
        for (QDomElement e = activ.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            universes << e.attribute("VXUniverse");
        QCOMPARE(universes, QStringList({"0", "1", "3"}));
        QCOMPARE(a->index, 0);
        QCOMPARE(b->index, 1);
        QCOMPARE(s.pages[0]->index, 0);
        QCOMPARE(second->index, 1);

        QCOMPARE(other.pages.size(), 2);
        QCOMPARE(other.firstPage, other.pages[0]);
        QCOMPARE(other.curPage, other.firstPage);
        QCOMPARE(other.pages[1]->name, QString("Second"));
        QCOMPARE(other.pages[1]->trigger.shortCut, QString("F2"));
        QCOMPARE(other.pages[1]->scenes.size(), 1);
        QVERIFY(other.pages[1]->scenes[0]->steps.isEmpty());
        QCOMPARE(other.pages[0]->scenes.size(), 2);
        CScene* r = other.pages[0]->scenes[0];
        CScene* rb = other.pages[0]->scenes[1];
        QCOMPARE(r->name, QString("A"));
        QCOMPARE(r->fadeInTime, 1200);
        QCOMPARE(r->fadeOutTime, 800);
        QVERIFY(r->fadeInList && r->checkOutList && r->dynamicFadeOut);
        QVERIFY(!r->fadeOutList && !r->checkInList && !r->dynamicFadeIn);
        QCOMPARE(r->fadeInId, 3);
        QCOMPARE(r->fadeOutId, -1);
        QCOMPARE(r->delayOutTime, 400);
        QCOMPARE(r->customFadeInTime, 2000);
        QCOMPARE(int(r->nbLoops), 3);
        // This is the place of b in its page, so the stale 7 has not been stored.
        QCOMPARE(r->jump, 1);
        QCOMPARE(r->jumpScene, rb);
        QVERIFY(r->autoJump);
        QCOMPARE(r->playMode, 4);
        QVERIFY(r->releaseList.isEmpty()); // not stored
        QCOMPARE(r->position, 9);
        QVERIFY(!r->defaultButPic);
        QVERIFY(r->useDefaultButPic); // the picture does not exist
        QCOMPARE(r->butPicPath, QString("no/such/picture.png"));
        QVERIFY(r->playSound);
        QCOMPARE(r->soundPath, QString("Media/bell.wav"));
        QCOMPARE(r->speed, 70);
        QCOMPARE(r->dimmer, 20);
        QVERIFY(r->pause && r->blackOut && r->beamOn && r->liveColor);
        QCOMPARE(r->color, CVXColor(1, 2, 3, 4));
        QCOMPARE(r->trigger.shortCut, QString("A"));
        QCOMPARE(r->trigger.SaveMidiTrigger(), QString("1|2|60|1|127"));
        QVERIFY(r->playInAllPages);
        QVERIFY(!rb->jumpScene);
        QCOMPARE(rb->speed, 50);

        QCOMPARE(r->steps.size(), 4);
        QCOMPARE(r->steps[0]->fade, 40);
        QCOMPARE(r->steps[0]->wait, 960);
        QCOMPARE(r->steps[1]->fade, 80);
        QCOMPARE(r->steps[1]->wait, 0);
        QCOMPARE(Records(r->steps[0]), QString("0:5=10 1:10=20"));
        QCOMPARE(Records(r->steps[1]), QString("0:5=30 1:10=40"));
        QCOMPARE(Records(r->steps[2]), QString());
        QCOMPARE(Records(r->steps[3]), QString("3:511=255"));
        QCOMPARE(r->loopLen, a->loopLen);
        // Compares whole universes, so a flag lost or added on a channel without a record counts
        // as well.
        for (int u = 0; u < 4; u++)
            QVERIFY(memcmp(r->activChannels[u], a->activChannels[u], 512) == 0);
        // Five records use virtual fixtures but at three addresses, so steps share the fixture for
        // the same address.
        QCOMPARE(other.virtualFixtList.size(), 3);
    }

    // Hand-made step data: each step is an SIds text (null: absent) and the
    // level bytes; the records read are "universe:channel=levels".
    void stepData_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QList<QByteArray>>("levels");
        QTest::addColumn<QStringList>("records");
        using L = QList<QByteArray>;
        // An ordinary entry is an id and a number of levels. Fixture 77 does not exist, yet its
        // count of 2 still moves past bytes 2 and 3, so 1:10 gets byte 4.
        QTest::newRow("unknown fixture skips its bytes")
            << QStringList{"-1|0|5|77|2|-1|1|10"} << L{"\x01\x02\x03\x04"} << QStringList{"0:5=1 1:10=4"};
        // A null text leaves SIds out, so the one layout serves the three steps.
        QTest::newRow("layout of the step before")
            << QStringList{"-1|0|5|-1|0|6", QString(), QString()} << L{"\x01\x02", "\x03\x04", "\x05\x06"}
            << QStringList{"0:5=1 0:6=2", "0:5=3 0:6=4", "0:5=5 0:6=6"};
        // The third step has a byte but no SIds, and so takes over the empty layout of the second,
        // not the older one of the first.
        QTest::newRow("empty SIds empties the layout")
            << QStringList{"-1|0|5", "", QString()} << L{"\x01", "", "\x09"} << QStringList{"0:5=1", "", ""};
        // The entries with universe 4, channel 512, universe -2 and channel -1 use up a byte each,
        // which leaves the fifth for 0:6.
        QTest::newRow("virtual outside the universes: byte skipped")
            << QStringList{"-1|4|5|-1|0|512|-1|-2|3|-1|0|-1|-1|0|6"} << L{"\x01\x02\x03\x04\x05"}
            << QStringList{"0:6=5"};
        // With -5 taken as 0 the position stays at the first byte, which 0:1 then gets; a step
        // back would read before the buffer.
        QTest::newRow("negative count counts as 0")
            << QStringList{"77|-5|-1|0|1"} << L{"\x09"} << QStringList{"0:1=9"};
        // Two counts of 2147483647 add up to more than an int holds. The position has to end up
        // past the data, so 0:2 gets 0 rather than the second byte or a read from a wrapped
        // offset.
        QTest::newRow("huge counts") << QStringList{"-1|0|1|77|2147483647|78|2147483647|-1|0|2"}
                                     << L{"\x07\x08"} << QStringList{"0:1=7 0:2=0"};
        QTest::newRow("incomplete entries dropped")
            << QStringList{"-1|0|2|-1|3"} << L{"\x05"} << QStringList{"0:2=5"};
        QTest::newRow("lone id dropped") << QStringList{"-1|0|2|42"} << L{"\x05"} << QStringList{"0:2=5"};
        QTest::newRow("short level buffer")
            << QStringList{"-1|0|1|-1|0|2"} << L{"\x08"} << QStringList{"0:1=8 0:2=0"};
        // Too many bytes void the whole buffer, so 0:1 is 0 and not 1; too few, as in the row
        // before, just leave the rest at 0.
        QTest::newRow("levels beyond the layout refused")
            << QStringList{"-1|0|1"} << L{"\x01\x02"} << QStringList{"0:1=0"};
        // Each part reads as 0: an entry for id 0 with no levels, then a lone 0. No record comes
        // of it.
        QTest::newRow("text is not numbers") << QStringList{"a|b|c"} << L{"\x01"} << QStringList{""};
    }
    void stepData()
    {
        QFETCH(QStringList, ids);
        QFETCH(QList<QByteArray>, levels);
        QFETCH(QStringList, records);
        ShowFixture f;
        QString steps;
        for (int i = 0; i < ids.size(); i++) {
            const QString idsAttr = ids[i].isNull() ? QString() : QString("SIds=\"%1\" ").arg(ids[i]);
            steps += QString("<VXStep VXFade=\"%1\"><SData %2SLvl=\"%3\"/></VXStep>")
                         .arg(i * 40)
                         .arg(idsAttr, Hex(levels[i]));
        }
        QVERIFY(OpenXml(*f.show, ShowXml("<VXSteps>" + steps + "</VXSteps>")));
        CScene* scene = f.show->firstPage->scenes.value(0);
        QVERIFY(scene);
        QCOMPARE(scene->steps.size(), records.size());
        for (int i = 0; i < records.size(); i++) {
            QCOMPARE(scene->steps[i]->fade, i * 40);
            QCOMPARE(scene->steps[i]->wait, 1000);
            QCOMPARE(Records(scene->steps[i]), records[i]);
        }
        // No virtual fixture outside the configured universes.
        for (CFixture* v : f.show->virtualFixtList)
            QVERIFY(f.show->IsValidAddress(v->universe, v->address));
    }

    // A broken first step must not spoil the second, which has no SIds and shows by its own level
    // which layout was left behind.
    void brokenLevelText_data()
    {
        QTest::addColumn<QString>("data");
        QTest::newRow("not hexadecimal") << "<SData SIds=\"-1|0|1\" SLvl=\"zz\"/>";
        // The first four bytes announce a length of 1, but ff is no zlib stream.
        QTest::newRow("not compressed") << "<SData SIds=\"-1|0|1\" SLvl=\"00000001ff\"/>";
        QTest::newRow("no SLvl") << "<SData SIds=\"-1|0|1\"/>";
        QTest::newRow("no SData") << "";
    }
    void brokenLevelText()
    {
        QFETCH(QString, data);
        ShowFixture f;
        const QString next = QString("<VXStep><SData SLvl=\"%1\"/></VXStep>").arg(Hex("\x07"));
        QVERIFY(OpenXml(*f.show, ShowXml("<VXSteps><VXStep>" + data + "</VXStep>" + next + "</VXSteps>")));
        CScene* scene = f.show->firstPage->scenes.value(0);
        QVERIFY(scene);
        QCOMPARE(scene->steps.size(), 2);
        // A broken SLvl still sets the layout; a missing one leaves it empty.
        const bool layoutSet = data.contains("SLvl");
        QCOMPARE(Records(scene->steps[0]), layoutSet ? QString("0:1=0") : QString());
        QCOMPARE(Records(scene->steps[1]), layoutSet ? QString("0:1=7") : QString());
    }

    void sceneAttributesFromFile_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<int>("loops");
        QTest::addColumn<int>("jump");
        QTest::addColumn<bool>("hasJumpScene");
        QTest::addColumn<QString>("color");
        QTest::newRow("defaults") << "" << 0 << -1 << false << "0|0|0|0";
        // nbLoops keeps the low 16 bits with their sign: 65537 - 65536 = 1, and in the next row
        // -70000 + 65536 = -4464.
        QTest::newRow("loop wraps to 16 bits") << "VXLoop=\"65537\"" << 1 << -1 << false << "0|0|0|0";
        QTest::newRow("negative loop wraps") << "VXLoop=\"-70000\"" << -4464 << -1 << false << "0|0|0|0";
        QTest::newRow("jump to itself") << "VXJump=\"0\"" << 0 << 0 << true << "0|0|0|0";
        // The scene is alone on its page, so place 1 does not exist: the number stays, the pointer
        // is null.
        QTest::newRow("jump past the page") << "VXJump=\"1\"" << 0 << 1 << false << "0|0|0|0";
        // Parts keep their low byte, 300 - 256 = 44, and a part that is no number is 0; with three
        // parts instead of four the whole colour stays at its default.
        QTest::newRow("colour") << "VXColor=\"1|2|300|x\"" << 0 << -1 << false << "1|2|44|0";
        QTest::newRow("colour of three parts") << "VXColor=\"1|2|3\"" << 0 << -1 << false << "0|0|0|0";
    }
    void sceneAttributesFromFile()
    {
        QFETCH(QString, attributes);
        QFETCH(int, loops);
        QFETCH(int, jump);
        QFETCH(bool, hasJumpScene);
        QFETCH(QString, color);
        ShowFixture f;
        QVERIFY(OpenXml(*f.show, ShowXml("", attributes)));
        CScene* scene = f.show->firstPage->scenes.value(0);
        QVERIFY(scene);
        QCOMPARE(scene->name, QString("S"));
        QCOMPARE(int(scene->nbLoops), loops);
        QCOMPARE(scene->jump, jump);
        QCOMPARE(scene->jumpScene != nullptr, hasJumpScene);
        QCOMPARE(scene->color.GetStrColor(), color);
        QCOMPARE(scene->speed, 50);
        QVERIFY(scene->defaultButPic);
    }

    void activeUniversesFromFile()
    {
        ShowFixture f;
        // Sets channels 0 and 2 of universe 1. The entries for universe 4, for -1 and without a
        // universe must be skipped, the last one without landing in universe 0. The 600 flags of
        // universe 2 must stop at 512 and not spill into universe 3.
        const QString flags = "101";
        QVERIFY(OpenXml(*f.show, ShowXml(QString("<VXActivUniverses>"
                                                 "<VXActivUniverse VXUniverse=\"1\" VXActivBuffer=\"%1\"/>"
                                                 "<VXActivUniverse VXUniverse=\"4\" VXActivBuffer=\"1\"/>"
                                                 "<VXActivUniverse VXUniverse=\"-1\" VXActivBuffer=\"1\"/>"
                                                 "<VXActivUniverse VXActivBuffer=\"1\"/>"
                                                 "<VXActivUniverse VXUniverse=\"2\" VXActivBuffer=\"%2\"/>"
                                                 "</VXActivUniverses>")
                                             .arg(flags, QString(600, '1')))));
        CScene* scene = f.show->firstPage->scenes.value(0);
        QVERIFY(scene);
        QVERIFY(scene->activChannels[1][0] && !scene->activChannels[1][1] && scene->activChannels[1][2]);
        QVERIFY(!scene->activChannels[1][3]);
        QVERIFY(!scene->activChannels[0][0]);
        QVERIFY(scene->activChannels[2][511]);
        QVERIFY(!scene->activChannels[3][0]);
    }

    void pagesFromFile_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QStringList>("pages");
        // A show must have a page to work on, so a file without pages ends up with one named
        // "Scenes".
        QTest::newRow("no section") << "<VXFile/>" << QStringList{"Scenes"};
        QTest::newRow("empty section") << "<VXFile><VXPages/></VXFile>" << QStringList{"Scenes"};
        QTest::newRow("unnamed page without scenes")
            << "<VXFile><VXPages><VXPage/><VXPage VXName=\"B\"><VXScenes/></VXPage></VXPages></VXFile>"
            << QStringList{"", "B"};
    }
    void pagesFromFile()
    {
        QFETCH(QString, xml);
        QFETCH(QStringList, pages);
        ShowFixture f;
        QVERIFY(OpenXml(*f.show, xml.toUtf8()));
        QStringList names;
        for (CPage* p : f.show->pages) {
            names << p->name;
            QVERIFY(p->scenes.isEmpty());
        }
        QCOMPARE(names, pages);
        QCOMPARE(f.show->curPage, f.show->pages.first());
        QCOMPARE(f.show->firstPage, f.show->pages.first());
    }

    // Right after opening, before any save: every scene's index is its place
    // in its page and a jump target is found by it; a scene added then
    // takes the next place, and one removed closes the gap.
    void sceneIndexesRightAfterOpening()
    {
        ShowFixture f;
        // P comes first so that places counted over the whole show would give wrong indexes for Q.
        // A jumps forward to C, which stands later in the file, so its target cannot be found
        // until the page's scenes are there; C jumps back to A.
        const QByteArray xml = "<VXFile Version=\"2.0\"><VXPages>"
                               "<VXPage VXName=\"P\"><VXScenes><VXScene VXName=\"X\"/></VXScenes></VXPage>"
                               "<VXPage VXName=\"Q\"><VXScenes><VXScene VXName=\"A\" VXJump=\"2\"/>"
                               "<VXScene VXName=\"B\"/><VXScene VXName=\"C\" VXJump=\"0\"/>"
                               "</VXScenes></VXPage></VXPages></VXFile>";
        QVERIFY(OpenXml(*f.show, xml));
        UseShow use(f.show.get());
        CPage* page = f.show->pages.value(1);
        QVERIFY(page && page->scenes.size() == 3);
        for (int i = 0; i < 3; i++)
            QCOMPARE(page->scenes[i]->index, i);
        QCOMPARE(f.show->firstPage->scenes[0]->index, 0);
        CScene* a = page->scenes[0];
        CScene* c = page->scenes[2];
        QVERIFY(a->jumpScene && c->jumpScene);
        QCOMPARE(a->jumpScene->index, 2);
        QCOMPARE(c->jumpScene->index, 0);

        // AddScene on the show adds to curPage, which opening left at the first page.
        f.show->curPage = page;
        CScene* added = f.show->AddScene(false);
        QCOMPARE(added->index, 3);
        // B leaves, so C moves from 2 to 1 and the added scene from 3 to 2. A's jump follows by
        // itself, since jumpScene points at C and not at a place.
        page->RemoveScene(page->scenes[1]);
        QCOMPARE(c->index, 1);
        QCOMPARE(added->index, 2);
        QCOMPARE(a->jumpScene->index, 1);
    }

    // A show saved while two scenes play opens and plays the same levels.
    void savedShowPlaysAgain()
    {
        ShowFixture f;
        OtherShow o;
        CShow& s = *f.show;
        CShow& other = *o.show;
        CFixtureProfile* rgb = Profile({vxChannelRed, vxChannelGreen, vxChannelBlue}, "Test/RGB.kvp");
        CFixtureProfile* dimmer = Profile({vxChannelDimmer}, "Test/Dimmer.kvp");
        // The ranges are kept apart: a on channels 0 to 2 of universe 0, b on 10 to 12 of universe
        // 1, d on 20 of universe 0. An output can then be traced to one fixture.
        CFixture* a = Patch(s, rgb, 0, 0, 1);
        CFixture* b = Patch(s, rgb, 10, 1, 2);
        CFixture* d = Patch(s, dimmer, 20, 0, 3);
        s.UpdateShow(true, false); // universes in use, as after a patch change

        CScene* chase = s.firstPage->AddScene("Chase", false);
        chase->playMode = 1;
        // Fades and waits of the four steps add up to 200 + 80 + 520 + 280 = 1080 ms, short enough
        // for the chase to repeat during the test.
        AddStep(chase, 0, 200, {{a, {255, 0, 0}}, {b, {0, 0, 255}}});
        AddStep(chase, 0, 80, {{Virtual(0, 100), {50}}});
        // The next two share a layout, so the second is stored without one.
        AddStep(chase, 400, 120, {{a, {0, 255, 0}}, {b, {255, 128, 0}}});
        AddStep(chase, 240, 40, {{a, {0, 0, 255}}, {b, {10, 20, 30}}});
        CScene* glow = s.firstPage->AddScene("Glow", false);
        glow->playMode = 1;
        glow->fadeInTime = 600;
        glow->dimmer = 75;
        // Two loops of 300 + 600 + 300 = 1200 ms are done well before the four seconds end, so the
        // stop after the last loop is covered too.
        glow->nbLoops = 2;
        AddStep(glow, 0, 300, {{d, {200}}});
        AddStep(glow, 500, 100, {{d, {16}}});
        AddStep(glow, 200, 100, {{Virtual(2, 7), {180}}});
        QVERIFY(s.firstPage->StartPlaying(chase, -1, -1, false, false));
        QVERIFY(s.firstPage->StartPlaying(glow, -1, -1, false, false));

        QVERIFY(SaveAndOpen(s, other));
        QCOMPARE(other.globalGroup->fixtures.size(), 3);
        // Opening alone started both scenes, because the save marked them as playing; StartPlaying
        // is not called on other.
        QVERIFY(other.IsPlaying(other.firstPage->scenes.value(0)));
        QVERIFY(other.IsPlaying(other.firstPage->scenes.value(1)));

        // Four seconds: the chase loops, the glow fades in and ends.
        QSet<int> lit; // (universe << 9) + channel of every output seen above 0
        // This makes 160 ticks of 25 ms. Both shows advance before the comparison, so they are
        // held against each other at the same moment, and the first difference ends the test with
        // its place.
        for (int tick = 0; tick < 160; tick++) {
            Tick(s);
            Tick(other);
            for (int u = 0; u < 4; u++)
                for (int c = 0; c < 512; c++) {
                    if (s.finalLevels[u][c] != other.finalLevels[u][c])
                        QFAIL(qPrintable(QString("tick %1, universe %2, channel %3: %4 against %5")
                                             .arg(tick).arg(u).arg(c)
                                             .arg(s.finalLevels[u][c]).arg(other.finalLevels[u][c])));
                    // Equal output could also mean two dark shows, so lit channels are collected:
                    // universe 1, channel 10 becomes (1 << 9) + 10 = 522.
                    if (s.finalLevels[u][c])
                        lit.insert((u << 9) + c);
                }
        }
        // Every fixture and virtual channel of both scenes took part.
        QCOMPARE(lit, QSet<int>({0, 1, 2, 512 + 10, 512 + 11, 512 + 12, 20, 100, 1024 + 7}));
        QVERIFY(!other.IsPlaying(other.firstPage->scenes.value(1)));
    }

    void handWrittenShowOutputsRed()
    {
        ShowFixture f;
        const QString channel = "<VXChannel VXChannelType=\"%1\" VXChannelName=\"%2\"><VXPresets/></VXChannel>";
        // The parts have to agree: the fixture with VXId 1 sits at address 10 of universe 1, SIds
        // "1|3" gives it three levels, and ten zeros before 111 make channels 10 to 12 active. The
        // level bytes need their length of 3 spelled out, as the text would otherwise end at the
        // first zero.
        const QByteArray xml =
            QString("<VXFile Version=\"2.0\"><VXPatch><VXFixtures>"
                    "<VXLibrary VXName=\"Generic/RGB.kvp\" VXMatrixId=\"-1\"><VXProfile>"
                    "<VXProperties VXFixtType=\"0\" VXFixtPath=\"Generic/RGB.kvp\"/>"
                    "<VXModes><VXMode>%1%2%3</VXMode></VXModes></VXProfile></VXLibrary>"
                    "<VXFixture VXName=\"RGB\" VXAddress=\"10\" VXUniverse=\"1\" VXId=\"1\"/>"
                    "</VXFixtures></VXPatch>"
                    "<VXPages><VXPage VXName=\"Scenes\"><VXScenes><VXScene VXName=\"Red\" VXPlayingScene=\"1\">"
                    "<VXActivUniverses><VXActivUniverse VXUniverse=\"1\" VXActivBuffer=\"%4\"/></VXActivUniverses>"
                    "<VXSteps><VXStep VXFade=\"0\" VXWait=\"1000\"><SData SIds=\"1|3\" SLvl=\"%5\"/></VXStep>"
                    "</VXSteps></VXScene></VXScenes></VXPage></VXPages></VXFile>")
                .arg(channel.arg(25).arg("Red"), channel.arg(26).arg("Green"), channel.arg(27).arg("Blue"),
                     QString(10, '0') + "111", Hex(QByteArray("\xff\0\0", 3)))
                .toUtf8();
        QVERIFY(OpenXml(*f.show, xml));
        CShow& s = *f.show;
        QCOMPARE(s.globalGroup->fixtures.size(), 1);
        // VXPlayingScene has started the scene on opening, so one tick is enough with a fade of 0.
        Tick(s);
        QCOMPARE(int(s.finalLevels[1][9]), 0);
        QCOMPARE(int(s.finalLevels[1][10]), 255);
        QCOMPARE(int(s.finalLevels[1][11]), 0);
        QCOMPARE(int(s.finalLevels[1][12]), 0);
        QCOMPARE(int(s.finalLevels[1][13]), 0);
        QVERIFY(s.usedUniverses[1]);
    }

    void playingScenesNotedForRestart_data()
    {
        QTest::addColumn<bool>("startScenes");
        QTest::newRow("StartScenes on") << true;
        QTest::newRow("StartScenes off") << false;
    }
    void playingScenesNotedForRestart()
    {
        QFETCH(bool, startScenes);
        ShowFixture f;
        // Set before opening, since opening is when the marked scenes are noted or ignored.
        f.ini.startScenes = startScenes;
        const QString steps = "<VXSteps><VXStep/></VXSteps>"; // one empty step of 1 s: playable
        // One arg call replaces the four places marked %1. B has no playing mark and C a 0, which
        // leaves A on the first page and D on the second.
        const QByteArray xml = QString("<VXFile><VXPages><VXPage><VXScenes>"
                                       "<VXScene VXName=\"A\" VXPlayingScene=\"1\">%1</VXScene>"
                                       "<VXScene VXName=\"B\">%1</VXScene>"
                                       "<VXScene VXName=\"C\" VXPlayingScene=\"0\">%1</VXScene></VXScenes></VXPage>"
                                       "<VXPage><VXScenes><VXScene VXName=\"D\" VXPlayingScene=\"1\">%1</VXScene>"
                                       "</VXScenes></VXPage></VXPages></VXFile>")
                                   .arg(steps)
                                   .toUtf8();
        QVERIFY(OpenXml(*f.show, xml));
        CShow& s = *f.show;
        // The three restart lists run in parallel, with one entry per marked scene in page order;
        // the effect entry belonging to a scene is empty.
        QCOMPARE(s.restartScenes.size(), startScenes ? 2 : 0);
        QCOMPARE(s.restartPages.size(), s.restartScenes.size());
        QCOMPARE(s.restartEffects.size(), s.restartScenes.size());
        if (startScenes) {
            QCOMPARE(s.restartPages[0], s.pages[0]);
            QCOMPARE(s.restartScenes[0], s.pages[0]->scenes[0]);
            QCOMPARE(s.restartPages[1], s.pages[1]);
            QCOMPARE(s.restartScenes[1], s.pages[1]->scenes[0]);
            QVERIFY(!s.restartEffects[1]);
        }
        QCOMPARE(s.IsPlaying(s.pages[0]->scenes[0]), startScenes);
        QVERIFY(!s.IsPlaying(s.pages[0]->scenes[1]));
        QVERIFY(!s.IsPlaying(s.pages[0]->scenes[2]));
        QCOMPARE(s.IsPlaying(s.pages[1]->scenes[0]), startScenes);
    }
};

TAVREX_TEST(TestPagesFile)
#include "tst_pagesfile.moc"
