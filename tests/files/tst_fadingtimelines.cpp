/*
 * Checks how fading buttons, masks and time lines survive saving and opening a show, and how they
 * follow scenes that are edited or removed. Buttons and masks belong to CShow, whereas the time
 * line record belongs to the main window hooks and is reached through
 * pMainWnd->GetTimeLineState(). Env ties the two together and turns XML sections into a loaded
 * show; small helpers flatten the results into strings, so one comparison covers names, order,
 * references and defaults. Files refer to scenes by page and scene position, which is why the
 * round trip shifts pages and scenes before saving again.
 */
#include "TestRegistry.h"
#include "files/TavrexFile.h"
#include "show/FadingButton.h"
#include "show/Mask.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/TimeLine.h"
#include "tests/show/ShowFixture.h"
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Stands in for the main window, which keeps the time line's record.
struct TimeLineHooks : CMainHooks {
    CTimeLineState timeLines;
    CTimeLineState* GetTimeLineState() override { return &timeLines; }
};

// The hooks outlive the show.
struct Env {
    // Members are destroyed in reverse order, so f must stay declared after hooks; s and tl are
    // references into those two and need them built first.
    TimeLineHooks hooks;
    ShowFixture f;
    QTemporaryDir dir;
    CShow& s;
    CTimeLineState& tl;
    Env() : s(*f.show), tl(hooks.timeLines) { pMainWnd = &hooks; }

    // Puts the sections behind the fixed pages, so that they can refer to them by position. The
    // XML goes in as hex text; a false result means that either parsing or loading failed.
    bool Load(QByteArray const& sections)
    {
        CTavrexFile file;
        QString error;
        const QByteArray xml = "<VXFile Version=\"2.0\">" + kPages + sections + "</VXFile>";
        return file.ReadBytes(xml.toHex(), CVXFile::StorageHex, error) && s.LoadShow(file);
    }
    // Gives back the file as stored on disk, so two saves can be compared byte for byte. An empty
    // array stands for a failed save or a file that cannot be opened.
    QByteArray Save(QString const& name)
    {
        const QString path = dir.filePath(name);
        if (!s.Save(path))
            return QByteArray();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool Reopen(QString const& name) { return s.Open(dir.filePath(name)); }

    // Pages P0 (A, B), P1 (C, D, E) and P2 without scenes.
    static inline const QByteArray kPages =
        "<VXPages><VXPage VXName=\"P0\"><VXScenes><VXScene VXName=\"A\"/><VXScene VXName=\"B\"/></VXScenes>"
        "</VXPage><VXPage VXName=\"P1\"><VXScenes><VXScene VXName=\"C\"/><VXScene VXName=\"D\"/>"
        "<VXScene VXName=\"E\"/></VXScenes></VXPage><VXPage VXName=\"P2\"/></VXPages>";
};

// "page/scene" names of parallel lists; a scene not in its page shows "?".
QString Scenes(QList<CPage*> const& pages, QList<CScene*> const& scenes)
{
    QStringList out;
    for (int i = 0; i < scenes.size(); i++) {
        // value() gives null when the page list is shorter than the scene list, and that shows as
        // "?" too.
        CPage* page = pages.value(i);
        const bool inPage = page && page->scenes.contains(scenes[i]);
        out << (inPage ? page->name + "/" + scenes[i]->name : QString("?"));
    }
    return out.join(',');
}

// A button reads as "F@2 out:P1/E,P0/B in:P0/B": name, slot, then the two scene lists in their own
// order.
QStringList Buttons(CShow const& s)
{
    QStringList out;
    for (CFadingButton* b : s.fadingButtons)
        out << QString("%1@%2 out:%3 in:%4")
                   .arg(b->name)
                   .arg(b->pos)
                   .arg(Scenes(b->outPages, b->outScenes), Scenes(b->inPages, b->inScenes));
    return out;
}

QStringList Masks(CShow const& s)
{
    QStringList out;
    for (CMask* m : s.masks) {
        QStringList levels;
        for (channelLevel const& e : m->levels)
            levels << QString("%1/%2=%3").arg(e.universe).arg(e.channel).arg(e.level);
        out << m->name + ":" + levels.join(' ');
    }
    return out;
}

QString Rect(QRect const& r)
{
    return QString("%1,%2,%3,%4").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
}

// One entry per line, then the music and video lines and the markers.
QStringList Lines(CTimeLineState const& tl)
{
    QStringList out;
    for (CTimeLine* line : tl.lines) {
        QString text = QString("%1:%2").arg(line->name).arg(int(line->type));
        // The class, not the type number, decides which fields exist: a line of type 5 is a
        // CMediaTimeLine too, and the cast keeps that visible.
        if (auto* m = dynamic_cast<CMediaTimeLine*>(line)) {
            text += QString(" snd%1 wav%2 d%3").arg(m->sound).arg(m->wave).arg(m->display);
            if (m->type == videoLine)
                text += QString(" vis%1 top%2 max%3 rc%4").arg(m->visible).arg(m->onTop).arg(m->maximized).arg(
                    Rect(m->rcVideo));
        }
        for (CTimeBlock* b : line->blocks) {
            // A media block shows its file and playback fields, a scene block its page and scene;
            // a null page or scene becomes "?". Position and colour follow for both.
            if (auto* mb = dynamic_cast<CMediaTimeBlock*>(b))
                text += QString(" [%1 len%2 loop%3 st%4 flt%5 fc%6 fz%7")
                            .arg(mb->file)
                            .arg(mb->mediaLen)
                            .arg(mb->loop)
                            .arg(mb->stereo)
                            .arg(mb->filter)
                            .arg(mb->fc)
                            .arg(mb->fz);
            else
                text += " [" + (b->page && b->scene ? b->page->name + "/" + b->scene->name : QString("?"));
            text += QString(" %1-%2/%3 c%4]").arg(b->start).arg(b->stop).arg(b->len).arg(b->color);
        }
        out << text;
    }
    QStringList markers;
    for (CTimeMarker* m : tl.markers)
        markers << QString("%1@%2").arg(m->time).arg(m->x);
    out << QString("music=%1 video=%2 markers=%3")
               .arg(tl.musicLine ? tl.musicLine->name : "-", tl.videoLine ? tl.videoLine->name : "-",
                    markers.join(','));
    return out;
}

// Lets a test find a scene by name after a reopen instead of relying on earlier pointers. The
// first match in page order wins, so scene names have to be unique; null means no match.
CScene* SceneNamed(CShow const& s, QString const& name)
{
    for (CPage* page : s.pages)
        for (CScene* scene : page->scenes)
            if (scene->name == name)
                return scene;
    return nullptr;
}

CPage* PageOf(CShow const& s, CScene* scene)
{
    for (CPage* page : s.pages)
        if (page->scenes.contains(scene))
            return page;
    return nullptr;
}

QDomDocument Doc(QByteArray const& saved)
{
    CTavrexFile file;
    QString error;
    file.ReadBytes(saved, CVXFile::StorageCompressed, error);
    return file.doc;
}

// at(0) on an empty list gives a null node, so a missing tag comes back as a null element that
// isNull() can test.
QDomElement First(QDomDocument const& doc, QString const& tag)
{
    return doc.elementsByTagName(tag).at(0).toElement();
}

QStringList AttributeNames(QDomElement const& e)
{
    QStringList names;
    const QDomNamedNodeMap attributes = e.attributes();
    for (int i = 0; i < attributes.size(); i++)
        names << attributes.item(i).nodeName();
    names.sort();
    return names;
}
}

class TestFadingTimeLines : public QObject {
    Q_OBJECT
private slots:
    void fadingButtonsFromFile_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QStringList>("buttons");
        // Of the six out references two stay: page 1 scene 2 is E, and "x" reads as 0, giving page
        // 0 scene 1, B. The rest fail on a page past the last, a negative or absent scene, and a
        // page without scenes. P1 has scenes 0 to 2, so the in reference to 3 goes as well.
        QTest::newRow("references outside the pages and scenes dropped")
            << QByteArray("<VXFadingBut VXName=\"F\" VXFBPos=\"2\"><VXFBScenesOut>"
                          "<VXFBSceneOut VXFBScPage=\"5\" VXFBScScene=\"0\"/>"
                          "<VXFBSceneOut VXFBScPage=\"1\" VXFBScScene=\"2\"/>"
                          "<VXFBSceneOut VXFBScPage=\"0\" VXFBScScene=\"-1\"/>"
                          "<VXFBSceneOut VXFBScPage=\"0\"/>"
                          "<VXFBSceneOut VXFBScPage=\"2\" VXFBScScene=\"0\"/>"
                          "<VXFBSceneOut VXFBScPage=\"x\" VXFBScScene=\"1\"/>"
                          "</VXFBScenesOut><VXFBScenesIn><VXFBSceneIn VXFBScPage=\"0\" VXFBScScene=\"1\"/>"
                          "<VXFBSceneIn VXFBScPage=\"1\" VXFBScScene=\"3\"/></VXFBScenesIn></VXFadingBut>")
            << QStringList{"F@2 out:P1/E,P0/B in:P0/B"};
        // The name is what makes a button valid: the nameless one is lost together with its good
        // reference, while G survives without a position or scenes.
        QTest::newRow("button without a name dropped, without a slot -1")
            << QByteArray("<VXFadingBut VXFBPos=\"1\"><VXFBScenesOut>"
                          "<VXFBSceneOut VXFBScPage=\"0\" VXFBScScene=\"0\"/></VXFBScenesOut></VXFadingBut>"
                          "<VXFadingBut VXName=\"G\"/>")
            << QStringList{"G@-1 out: in:"};
    }
    void fadingButtonsFromFile()
    {
        QFETCH(QByteArray, section);
        QFETCH(QStringList, buttons);
        Env e;
        QVERIFY(e.Load("<VXFadingButs>" + section + "</VXFadingButs>"));
        QCOMPARE(Buttons(e.s), buttons);
    }

    void masksFromFile()
    {
        // An entry without a level or without a universe is dropped. Level 300 keeps its low byte,
        // 300 - 256 = 44.
        Env e;
        QVERIFY(e.Load("<VXMasks><VXMask VXName=\"M\"><VXMaskLevel VXUniverse=\"1\" VXChannel=\"10\" VXLevel=\"300\"/>"
                       "<VXMaskLevel VXUniverse=\"1\" VXChannel=\"11\"/><VXMaskLevel VXChannel=\"1\" VXLevel=\"1\"/>"
                       "<VXMaskLevel VXUniverse=\"7\" VXChannel=\"512\" VXLevel=\"5\"/></VXMask>"
                       "<VXMask VXName=\"Empty\"/><VXMask><VXMaskLevel VXUniverse=\"0\" VXChannel=\"0\" "
                       "VXLevel=\"9\"/></VXMask></VXMasks>"));
        // Entries outside the buffers are kept as read; a nameless mask is "".
        QCOMPARE(Masks(e.s), (QStringList{"M:1/10=44 7/512=5", "Empty:", ":0/0=9"}));
    }

    void maskEntriesOutsideTheBuffersNeverApplied()
    {
        Env e;
        auto* mask = new CMask("M");
        // Each entry misses the buffers by one coordinate: universe 7, channel 512, universe -1
        // and channel -1. Copying still reports success, because the mask exists; false is the
        // answer to a mask index past the list, as the last check shows.
        mask->levels = {{7, 5, 200}, {0, 512, 201}, {-1, 3, 202}, {2, -1, 203}};
        e.s.masks << mask;
        QVERIFY(e.s.CopyMaskLevels(0));
        for (int u = 0; u < e.s.nbUniverses; u++)
            for (int c = 0; c < 512; c++)
                QVERIFY(!e.s.editLevels[u][c] && !e.s.editFlags[u][c]);
        // A valid entry behind the four bad ones still arrives, so a bad entry is skipped and does
        // not end the copy. Channel 511 is the last one in a universe.
        mask->levels.append({3, 511, 99});
        QVERIFY(e.s.CopyMaskLevels(0));
        QCOMPARE(int(e.s.editLevels[3][511]), 99);
        QCOMPARE(int(e.s.editFlags[3][511]), 1);
        QVERIFY(!e.s.CopyMaskLevels(1));
    }

    void timeLinesFromFile_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QStringList>("lines");
        // Of five blocks one refers to a scene that exists: page 1 scene 2, E. Its absent stop and
        // length read as -1, which is how "40--1/-1" comes about: start 40, stop -1, length -1.
        QTest::newRow("block beyond the pages dropped, line kept")
            << QByteArray("<VXTimeLine VXName=\"L\" Type=\"0\"><VXTimeBlocks>"
                          "<VXTimeBlock VXTBPage=\"3\" VXTBScene=\"0\"/><VXTimeBlock VXTBPage=\"1\" VXTBScene=\"3\"/>"
                          "<VXTimeBlock VXTBPage=\"1\" VXTBScene=\"2\" VXTBStart=\"40\" VXTBColor=\"3\"/>"
                          "<VXTimeBlock VXTBScene=\"0\"/><VXTimeBlock VXTBPage=\"2\" VXTBScene=\"0\"/>"
                          "</VXTimeBlocks></VXTimeLine><VXTimeLine VXName=\"Empty\" Type=\"0\"/>")
            << QStringList{"L:0 [P1/E 40--1/-1 c3]", "Empty:0", "music=- video=- markers="};
        QTest::newRow("line without name or type dropped")
            << QByteArray("<VXTimeLine Type=\"0\"/><VXTimeLine VXName=\"X\"/>") << QStringList{"music=- video=- markers="};
        // The parts are left, top, width and height: right is 10 + 640 - 1 = 649 and bottom 20 +
        // 480 - 1 = 499.
        QTest::newRow("rectangle of four parts")
            << QByteArray("<VXTimeLine VXName=\"V\" Type=\"2\" VXTLRcVideo=\"10|20|640|480\"/>")
            << QStringList{"V:2 snd0 wav0 d1 vis0 top1 max0 rc10,20,649,499", "music=- video=V markers="};
        QTest::newRow("rectangle of three parts stays empty")
            << QByteArray("<VXTimeLine VXName=\"V\" Type=\"2\" VXTLRcVideo=\"10|20|640\"/>")
            << QStringList{"V:2 snd0 wav0 d1 vis0 top1 max0 rc0,0,-1,-1", "music=- video=V markers="};
        // Parts that are not numbers count as 0, and a width of 0 puts right at -1. A height of
        // 2147483647 from top 20 would pass the int range; the expected bottom is the largest int,
        // not a wrapped negative number.
        QTest::newRow("rectangle part not a number")
            << QByteArray("<VXTimeLine VXName=\"V\" Type=\"2\" VXTLRcVideo=\"a|20||2147483647\"/>")
            << QStringList{"V:2 snd0 wav0 d1 vis0 top1 max0 rc0,20,-1,2147483647", "music=- video=V markers="};
        // A music line takes blocks by file, so the block with a page and scene but no file is
        // dropped. The other shows the values used for absent attributes, such as loop 1, fc 4000
        // and media length -1.
        QTest::newRow("media block defaults, block without file dropped")
            << QByteArray("<VXTimeLine VXName=\"M\" Type=\"1\"><VXTimeBlocks><VXTimeBlock VXTBFile=\"a.mp3\"/>"
                          "<VXTimeBlock VXTBPage=\"0\" VXTBScene=\"0\"/></VXTimeBlocks></VXTimeLine>")
            << QStringList{"M:1 snd1 wav1 d1 [a.mp3 len-1 loop1 st0 flt0 fc4000 fz0 0--1/-1 c-1]",
                           "music=M video=- markers="};
        // A line of another type is kept as a media line but not entered as music or video line.
        // Its defaults differ as well: sound and wave are 0 here, 1 for a music line.
        QTest::newRow("line of type 5")
            << QByteArray("<VXTimeLine VXName=\"Q\" Type=\"5\" VXTLVisible=\"1\" VXTLDisplay=\"2\"/>")
            << QStringList{"Q:5 snd0 wav0 d2", "music=- video=- markers="};
        QTest::newRow("second music line takes the place")
            << QByteArray("<VXTimeLine VXName=\"M1\" Type=\"1\"/><VXTimeLine VXName=\"M2\" Type=\"1\" VXTLSound=\"0\"/>")
            << QStringList{"M1:1 snd1 wav1 d1", "M2:1 snd0 wav1 d1", "music=M2 video=- markers="};
        // Markers are not sorted by time, and x is -1 because the file holds no position for it.
        QTest::newRow("markers in file order, one without time dropped")
            << QByteArray("<VXTimeMarkers><VXTimeMarker VXTMTime=\"500\" VXTMPause=\"1\"/><VXTimeMarker/>"
                          "<VXTimeMarker VXTMTime=\"100\"/></VXTimeMarkers>")
            << QStringList{"music=- video=- markers=500@-1,100@-1"};
    }
    void timeLinesFromFile()
    {
        QFETCH(QByteArray, section);
        QFETCH(QStringList, lines);
        Env e;
        QVERIFY(e.Load("<VXTimeLines VXTLen=\"60000\">" + section + "</VXTimeLines>"));
        QCOMPARE(Lines(e.tl), lines);
        QCOMPARE(e.tl.length, 60000);
    }

    void otherLineTypeWrittenAsMediaLine()
    {
        Env e;
        QVERIFY(e.Load("<VXTimeLines><VXTimeLine VXName=\"Q\" Type=\"5\" VXTLVisible=\"1\"><VXTimeBlocks>"
                       "<VXTimeBlock VXTBFile=\"a.wav\"/></VXTimeBlocks></VXTimeLine></VXTimeLines>"));
        const QDomDocument saved = Doc(e.Save("q.kv3"));
        // The loaded VXTLVisible is missing from the saved attributes: a line of type 5 is written
        // with the media fields but without those of a video line. Its type number and its block's
        // file are kept.
        const QDomElement line = First(saved, "VXTimeLine");
        QCOMPARE(AttributeNames(line), (QStringList{"Type", "VXName", "VXTLDisplay", "VXTLSound", "VXTLWave"}));
        QCOMPARE(line.attribute("Type"), QString("5"));
        QCOMPARE(First(saved, "VXTimeBlock").attribute("VXTBFile"), QString("a.wav"));
    }

    void savedWhilePlayingResumes()
    {
        Env e;
        // The save has to record that the time line was running and where: after opening, resume
        // is set and the 5000 from curTime turns up in lastCurTime.
        e.tl.playing = true;
        e.tl.curTime = 5000;
        e.tl.length = 70000;
        QVERIFY(!e.Save("p.kv3").isEmpty());
        // A new show in between sets the length back and stops the time line.
        e.s.New();
        QCOMPARE(e.tl.length, 900000);
        QVERIFY(!e.tl.resume && e.tl.lastCurTime == -1 && !e.tl.playing);
        QVERIFY(e.Reopen("p.kv3"));
        QVERIFY(e.tl.resume);
        QCOMPARE(e.tl.lastCurTime, 5000);
        QCOMPARE(e.tl.length, 70000);
    }

    void defaultHooksKeepNoTimeLines()
    {
        ShowFixture f;
        QTemporaryDir dir;
        const QString path = dir.filePath("d.kv3");
        QVERIFY(f.show->Save(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Without a record the time line section is left out, and so is the mask section of a show
        // without masks; the fading button section is written even when empty, with number 0.
        const QDomDocument saved = Doc(file.readAll());
        QVERIFY(First(saved, "VXTimeLines").isNull());
        QVERIFY(First(saved, "VXMasks").isNull());
        QCOMPARE(First(saved, "VXFadingButs").attribute("VXNumber"), QString("0"));
        QVERIFY(!First(saved, "VXFadingButs").hasChildNodes());
        // A file with time lines opens without a time line to fill.
        CTavrexFile show;
        QString error;
        const QByteArray xml = "<VXFile Version=\"2.0\"><VXTimeLines VXTLen=\"5\"><VXTimeLine VXName=\"L\" Type=\"1\"/>"
                               "</VXTimeLines></VXFile>";
        QVERIFY(show.ReadBytes(xml.toHex(), CVXFile::StorageHex, error));
        QVERIFY(f.show->LoadShow(show));
        QVERIFY(!pMainWnd->GetTimeLineState());
    }

    void hooksFollowScenes()
    {
        Env e;
        QVERIFY(e.Load(QByteArray()));
        CPage* p0 = e.s.pages[0];
        CScene* a = p0->scenes[0];
        CScene* b = p0->scenes[1];
        auto* line = new CTimeLine("L", sceneLine);
        // A appears twice with B between, so the update and the removal must go through the whole
        // list rather than stop at the first match.
        line->blocks << new CTimeBlock(p0, a) << new CTimeBlock(p0, b) << new CTimeBlock(p0, a);
        e.tl.lines << line;
        e.tl.markers << new CTimeMarker(10, -1);
        e.tl.loop = e.tl.resume = true;
        e.tl.lastCurTime = 300;

        auto* edited = new CScene("A2");
        // UpdateScene runs while the old scene is still alive and before the page takes the new
        // one; the blocks must have let go of a by the time it is deleted. The title is rebuilt
        // from page and scene name.
        pMainWnd->UpdateScene(a, edited);
        p0->scenes[0] = edited;
        delete a;
        QCOMPARE(line->blocks[0]->scene, edited);
        QCOMPARE(line->blocks[0]->title, QString("P0 - A2"));
        QCOMPARE(line->blocks[2]->scene, edited);

        p0->RemoveScene(edited);
        QCOMPARE(line->blocks.size(), 1);
        QCOMPARE(line->blocks[0]->scene, b);

        // New empties the lines and markers but leaves loop, resume and lastCurTime alone.
        e.s.New();
        QVERIFY(e.tl.lines.isEmpty() && e.tl.markers.isEmpty());
        QVERIFY(e.tl.loop && e.tl.resume);
        QCOMPARE(e.tl.lastCurTime, 300);
    }

    // A show saved, opened and saved again gives the same bytes; after pages
    // and scenes change, every reference still names the same scene.
    void roundTrip()
    {
        Env e;
        CShow& s = e.s;
        QVERIFY(e.Load(QByteArray()));
        CPage* p0 = s.pages[0];
        CPage* p1 = s.pages[1];
        CScene* a = p0->scenes[0];
        CScene* b = p0->scenes[1];
        CScene* c = p1->scenes[0];
        CScene* d = p1->scenes[1];
        CScene* sceneE = p1->scenes[2];
        delete s.pages.takeLast(); // two pages

        auto* fade = new CFadingButton("Fade");
        fade->pos = 4;
        // The page and scene lists run in parallel: entry i of outPages is the page that holds
        // entry i of outScenes. The pairs mix both pages, so a wrong pairing would show as "?".
        fade->outPages << p0 << p1;
        fade->outScenes << a << sceneE;
        fade->inPages << p1 << p0;
        fade->inScenes << d << b;
        auto* inOnly = new CFadingButton("In");
        inOnly->inPages << p1;
        inOnly->inScenes << c;
        s.fadingButtons << fade << inOnly;

        auto* m1 = new CMask("Front");
        m1->levels = {{0, 0, 255}, {1, 511, 7}};
        auto* m2 = new CMask("Far");
        // Two of these entries lie outside the buffers. They must survive the file unchanged but
        // stay out of the edit levels later on.
        m2->levels = {{2, 3, 30}, {9, 3, 40}, {0, 512, 50}};
        s.masks << m1 << m2;

        CTimeLineState& tl = e.tl;
        tl.length = 240000;
        tl.stopAtLastBlock = tl.loop = tl.playFromCursor = tl.keepPlayingScenes = tl.lockMarkers = true;
        tl.moveBlocksWithMarkers = false;
        auto* scenes = new CTimeLine("Scenes", sceneLine);
        auto* blockA = new CTimeBlock(p0, a);
        blockA->start = 1000;
        blockA->stop = 5000;
        blockA->len = 4000;
        blockA->color = 2;
        auto* blockE = new CTimeBlock(p1, sceneE);
        blockE->start = 6000;
        scenes->blocks << blockA << blockE;
        auto* music = new CMediaTimeLine("Music", musicLine);
        music->wave = false;
        music->display = 0;
        auto* song = new CMediaTimeBlock("Media/song.mp3");
        song->mediaLen = 180000;
        song->loop = false;
        song->start = 40;
        song->stop = 100000;
        song->len = 99960;
        song->stereo = song->filter = true;
        song->fc = 1200;
        song->fz = 300;
        music->blocks << song;
        auto* video = new CMediaTimeLine("Video", videoLine);
        video->sound = video->visible = video->maximized = true;
        video->onTop = false;
        video->display = 2;
        video->rcVideo = QRect(10, 20, 640, 480);
        video->blocks << new CMediaTimeBlock("Media/clip.mp4");
        tl.lines << video << music << scenes;
        tl.musicLine = music;
        tl.videoLine = video;
        tl.markers << new CTimeMarker(2000, -1) << new CTimeMarker(1000, -1);
        // Taken before the marker's x changes: the reopened lines must match this list, so the 15
        // set next must not come back from the file.
        const QStringList lines = Lines(tl);
        tl.markers[0]->x = 15; // placed by the ruler, not stored

        const QByteArray first = e.Save("1.kv3");
        QVERIFY(!first.isEmpty());
        const QDomDocument doc = Doc(first);
        const QDomElement place = First(doc, "VXFBSceneOut").nextSiblingElement();
        QCOMPARE(place.attribute("VXFBScPage"), QString("1"));
        QCOMPARE(place.attribute("VXFBScScene"), QString("2"));
        QCOMPARE(First(doc, "VXTimeLines").attribute("VXTLMoveMarker"), QString("0"));

        QVERIFY(e.Reopen("1.kv3"));
        QCOMPARE(Buttons(s), (QStringList{"Fade@4 out:P0/A,P1/E in:P1/D,P0/B", "In@-1 out: in:P1/C"}));
        QCOMPARE(Masks(s), (QStringList{"Front:0/0=255 1/511=7", "Far:2/3=30 9/3=40 0/512=50"}));
        QCOMPARE(Lines(tl), lines);
        QCOMPARE(tl.length, 240000);
        QVERIFY(tl.stopAtLastBlock && tl.loop && tl.playFromCursor && tl.keepPlayingScenes && tl.lockMarkers);
        QVERIFY(!tl.moveBlocksWithMarkers && !tl.resume);
        QCOMPARE(e.Save("2.kv3"), first);

        // Only the entries inside the buffers reach the edit levels.
        QVERIFY(s.CopyMaskLevels(1));
        QCOMPARE(int(s.editLevels[2][3]), 30);
        // Counts the flags raised over the universes: mask 1 has three entries but just 2/3 lies
        // inside, so the sum is 1.
        int applied = 0;
        for (int u = 0; u < s.nbUniverses; u++)
            for (int ch = 0; ch < 512; ch++)
                applied += s.editFlags[u][ch];
        QCOMPARE(applied, 1);

        // Pages and scenes move and go: A leaves, a page and a scene come first.
        s.pages[0]->RemoveScene(SceneNamed(s, "A"));
        // P1 moves from place 1 to 2, and Z in front moves E from 2 to 3. The references must
        // still name the same scenes, so a save has to work out positions from the current lists.
        s.pages.insert(0, new CPage("New"));
        s.pages[2]->scenes.prepend(new CScene("Z"));
        QVERIFY(!e.Save("3.kv3").isEmpty());
        QVERIFY(e.Reopen("3.kv3"));
        // The button loses its pair P0/A but keeps E; the block on A goes as well, so one block is
        // left on the scene line.
        QCOMPARE(Buttons(s), (QStringList{"Fade@4 out:P1/E in:P1/D,P0/B", "In@-1 out: in:P1/C"}));
        QCOMPARE(Lines(tl).at(2), QString("Scenes:0 [P1/E 6000--1/-1 c-1]"));
        CScene* e2 = SceneNamed(s, "E");
        QCOMPARE(PageOf(s, e2), s.pages[2]);
        QCOMPARE(s.pages[2]->scenes.indexOf(e2), 3);
    }
};

TAVREX_TEST(TestFadingTimeLines)
#include "tst_fadingtimelines.moc"
