/*
 * Plays scenes with no real output device and checks which of them run and which levels come out.
 * Tests build scenes on a page of the global show, start or stop them through that page, advance
 * time by calling the show's timer by hand, and then look at the play state. Scenes come in two
 * kinds: fixture scenes, whose result is read from the final DMX levels, and virtual steps, where
 * only the channel numbers matter. Many starts, stops and deletions settle on the next timer call,
 * so the order of start, tick and check counts. Time blocks, media paths, scene sound and record
 * copies are tested beside this.
 */
#include "OpenWatch.h"
#include "SceneHelpers.h"
#include "ShowFixture.h"
#include "TestRegistry.h"
#include "show/FadingButton.h"
#include "show/FilePlayer.h"
#include "show/FixtureItems.h"
#include "show/FixtureProfile.h"
#include "show/Mask.h"
#include "show/Page.h"
#include "show/PlayScene.h"
#include "show/TimeLine.h"
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {
// An RGBW profile of four channels, owned by the show.
CFixtureProfile* MakeRgbwProfile()
{
    auto* profile = new CFixtureProfile;
    const int types[4] = {25, 26, 27, 31};
    for (int k = 0; k < 4; k++) {
        auto* ch = new CVXChannel;
        // The index is the channel's offset in the fixture, so channel 3 of a fixture at address 4
        // is at address 7.
        ch->index = k;
        ch->type = types[k];
        // Relies on a new profile already having its first mode.
        profile->modes[0]->channels.append(ch);
    }
    // Called after the loop so that it finds all four channels in the mode.
    profile->InitChannels();
    pShow->profiles.append(profile);
    return profile;
}

// A scene of one endless step holding (fixture, channel, level) entries.
struct Level {
    CFixture* fixture;
    // Offset from the fixture's start address, not an absolute address; Out() takes the same
    // offset.
    int channel;
    // Cut to an unsigned char when stored, so it has to stay within 0 to 255.
    int level;
};
// The mode becomes the scene's playMode, which decides what a start does to scenes already
// playing. The default 0 stops those on the page that share a channel.
CScene* MakeScene(CPage* page, QString const& name, QList<Level> const& levels, int mode = 0)
{
    CScene* scene = page->AddScene(name, false);
    auto* step = new CStep(scene, false, false);
    step->wait = 1000;
    for (Level const& l : levels) {
        // Entries for the same fixture share one record; a new record is made only for a fixture
        // the step does not hold yet.
        CFixtureLevels* rec = step->GetFixtureLevels(l.fixture);
        if (!rec) {
            rec = new CFixtureLevels(l.fixture, scene, false, true);
            step->fixtureLevels.append(rec);
        }
        rec->SetLevel(l.channel, (unsigned char)l.level, true, false);
    }
    scene->steps.append(step);
    // Has to follow the append, since the step's wait is part of what the length is made from.
    scene->UpdateLen();
    scene->playMode = mode;
    return scene;
}

// Advances the show by 25 and then writes the levels. The order matters: writing first would leave
// Out() reading the levels from before the step.
void Tick()
{
    pShow->OnTimer(25);
    pShow->WriteDmxLevels();
}

// Fixture b sits at address 4 of universe 1, so its channel 0 is read from finalLevels[1][4].
int Out(CFixture* fixture, int channel)
{
    return pShow->finalLevels[fixture->universe][fixture->address + channel];
}

// The view's items of the fixtures outlive the show.
struct FixtureItems {
    CFixtureItem itemA{vxShapeRect, 0, false}, itemB{vxShapeRect, 0, false};
};

// The order of the bases matters: FixtureItems is built first and destroyed last, so the items are
// still there while ShowFixture is torn down. Swapping the two would reverse that.
struct PatchedShow : FixtureItems, ShowFixture {
    CFixture* a;
    CFixture* b;
    PatchedShow()
    {
        CFixtureProfile* profile = MakeRgbwProfile();
        // The leading arguments are address, universe and id; -1 means the fixture belongs to no
        // matrix.
        a = show->AddFixture(0, 0, 1, -1, "A", profile, false, false, &itemA);
        b = show->AddFixture(4, 1, 2, -1, "B", profile, false, false, &itemB);
        // Runs once both fixtures are patched, so that the update covers them together.
        show->UpdateShow(false, false);
    }
};
}

// Qt Test runs the private slots as test cases. A slot whose name ends in _data supplies the rows
// for its namesake, which then runs once per row.
class TestPages : public QObject {
    Q_OBJECT
private slots:
    // One show is carried through all stages, so each stage depends on what the one before left
    // playing. Moving or dropping a stage changes the expected levels of the later ones.
    void showPlaysHeadless()
    {
        PatchedShow f;
        // A failed QVERIFY returns from the test, so the pointers are not used below if patching
        // gave null.
        QVERIFY(f.a && f.b);
        CPage* page = pShow->firstPage;
        // Red holds channel 0 of both fixtures. Blue shares none of these, while Green later meets
        // Red on channel 0 of b.
        CScene* red = MakeScene(page, "Red", {{f.a, 0, 255}, {f.b, 0, 10}});
        CScene* blue = MakeScene(page, "Blue", {{f.a, 2, 200}});
        QVERIFY(page->StartPlaying(red, -1, -1, false, false));
        Tick();
        QCOMPARE(Out(f.a, 0), 255);
        QCOMPARE(Out(f.b, 0), 10);

        // Mode 0: no shared channel, both play.
        QVERIFY(page->StartPlaying(blue, -1, -1, false, false));
        Tick();
        QVERIFY(pShow->IsPlaying(red));
        QCOMPARE(Out(f.a, 0), 255);
        QCOMPARE(Out(f.a, 2), 200);

        // Mode 0 with a shared channel on universe 1: the older scene goes.
        CScene* green = MakeScene(page, "Green", {{f.b, 0, 77}});
        QVERIFY(page->StartPlaying(green, -1, -1, false, false));
        Tick();
        QVERIFY(!pShow->IsPlaying(red));
        QVERIFY(pShow->IsPlaying(blue));
        QCOMPARE(Out(f.b, 0), 77);
        // Red was the only scene driving this channel, so it falls back to 0 instead of keeping
        // 255.
        QCOMPARE(Out(f.a, 0), 0);

        // A later page wins over an earlier one, whatever the start order.
        CPage* second = pShow->AddPage("Two");
        CScene* over = MakeScene(second, "Over", {{f.b, 0, 5}});
        QVERIFY(second->StartPlaying(over, -1, -1, false, false));
        // Mode 1 stops nothing, so Green keeps playing as well. Late starts last and has the
        // higher level, 99 against 5, yet the page order decides and 5 comes out.
        CScene* late = MakeScene(page, "Late", {{f.b, 0, 99}}, 1);
        QVERIFY(page->StartPlaying(late, -1, -1, false, false));
        Tick();
        QCOMPARE(Out(f.b, 0), 5);

        // Releasing everything stops every page.
        pShow->ReleasePlayingScenes();
        Tick();
        QVERIFY(!pShow->playing);
        QCOMPARE(Out(f.b, 0), 0);
    }

    // The two lists of a row run in parallel: entry i gives the mode of an earlier scene and
    // whether it survives. The earlier scenes start in list order, so a row must not let one stop
    // another. That is why the first row has 3 before 2: a mode 3 scene started second would stop
    // the first.
    void releaseModes_data()
    {
        QTest::addColumn<int>("newMode");
        QTest::addColumn<QList<int>>("otherModes");
        QTest::addColumn<QList<bool>>("stillPlaying");
        QTest::newRow("1 stops nothing") << 1 << QList<int>{3, 2} << QList<bool>{true, true};
        QTest::newRow("2 stops mode 2 only") << 2 << QList<int>{2, 1, 0} << QList<bool>{false, true, true};
        QTest::newRow("3 stops all") << 3 << QList<int>{1, 2} << QList<bool>{false, false};
    }
    void releaseModes()
    {
        QFETCH(int, newMode);
        QFETCH(QList<int>, otherModes);
        QFETCH(QList<bool>, stillPlaying);
        ShowFixture f;
        CPage* page = pShow->firstPage;
        QList<CScene*> others;
        for (int i = 0; i < otherModes.size(); i++) {
            CScene* s = page->AddScene("S", false);
            // Each scene gets a channel of its own, and the new one uses 100, so a stop can only
            // come from the mode and not from a shared channel.
            AddVirtualStep(s, 0, 1000, {{i, 10}});
            s->playMode = otherModes[i];
            QVERIFY(page->StartPlaying(s, -1, -1, false, false));
            others.append(s);
        }
        CScene* s = page->AddScene("New", false);
        AddVirtualStep(s, 0, 1000, {{100, 10}});
        s->playMode = newMode;
        QVERIFY(page->StartPlaying(s, -1, -1, false, false));
        // The stops requested by the last start are carried out here, before the play state is
        // read.
        pShow->OnTimer(25);
        for (int i = 0; i < others.size(); i++)
            QCOMPARE(pShow->IsPlaying(others[i]), stillPlaying[i]);
    }

    // Mode 4 stops the scenes named in the new scene's releaseList. Idle is named too but does not
    // play, so it must not be queued for a stop.
    void releaseListLeavesIdleScenes()
    {
        ShowFixture f;
        CPage* page = pShow->firstPage;
        CScene* idle = page->AddScene("Idle", false);
        CScene* playing = page->AddScene("Playing", false);
        CScene* s = page->AddScene("New", false);
        for (CScene* x : {idle, playing, s})
            AddVirtualStep(x, 0, 1000, {{1, 10}});
        playing->playMode = 1;
        QVERIFY(page->StartPlaying(playing, -1, -1, false, false));
        s->playMode = 4;
        s->releaseList = {idle, playing};
        QVERIFY(page->StartPlaying(s, -1, -1, false, false));
        // Read without a tick in between: StartPlaying itself fills stopScenes, and the next tick
        // would work on it.
        QCOMPARE(page->stopScenes, QList<CScene*>{playing});
    }

    void autoJumpOnRelease_data()
    {
        QTest::addColumn<int>("fadeOut");
        QTest::addColumn<bool>("handsOver");
        QTest::newRow("with a fade-out") << 1000 << true;
        QTest::newRow("without") << 0 << false;
    }
    // Starting a mode 3 scene releases A, which has autoJump set. With a fade-out of 1000 A keeps
    // fading while the next scene takes over; with 0 it is only listed to stop and nothing follows
    // it.
    void autoJumpOnRelease()
    {
        QFETCH(int, fadeOut);
        QFETCH(bool, handsOver);
        ShowFixture f;
        CPage* page = pShow->firstPage;
        CScene* a = page->AddScene("A", false);
        CScene* next = page->AddScene("Next", false);
        CScene* all = page->AddScene("All", false);
        AddVirtualStep(a, 0, 1000, {{0, 10}});
        AddVirtualStep(next, 0, 1000, {{1, 10}});
        AddVirtualStep(all, 0, 1000, {{2, 10}});
        a->autoJump = true;
        a->fadeOutTime = fadeOut;
        all->playMode = 3;
        QVERIFY(page->StartPlaying(a, -1, -1, false, false));
        QVERIFY(page->StartPlaying(all, -1, -1, false, false));
        // Next is started within the call that starts All, and that same call must not stop it
        // again.
        QCOMPARE(page->IsPlaying(next), handsOver);
        QVERIFY(a->stopping == handsOver);
        QCOMPARE(page->stopScenes.count(a), 1); // listed once, stopped once
    }

    void deletingAFadingSceneDeletesIt()
    {
        ShowFixture f;
        CPage* page = pShow->firstPage;
        CScene* s = page->AddScene("A", false);
        AddVirtualStep(s, 0, 1000, {{0, 10}});
        // Far longer than the three ticks of 25 in this test, so the fade cannot end by itself
        // before the scene is removed.
        s->fadeOutTime = 5000;
        QVERIFY(page->StartPlaying(s, -1, -1, false, false));
        pShow->OnTimer(25);
        QVERIFY(page->StopPlaying(s, false, false, true, true));
        pShow->OnTimer(25);
        // Takes the index in the current page. The scene is gone after the next tick, so s must
        // not be used below.
        QVERIFY(pShow->RemoveScene(0));
        pShow->OnTimer(25);
        QVERIFY(page->scenes.isEmpty());
        QVERIFY(page->stopScenes.isEmpty());
    }

    void sameChannelsPlaying()
    {
        ShowFixture f;
        CPage* page = pShow->firstPage;
        CScene* a = page->AddScene("A", false);
        CScene* b = page->AddScene("B", false);
        CScene* c = page->AddScene("C", false);
        AddVirtualStep(a, 0, 1000, {{1, 10}});
        AddVirtualStep(b, 0, 1000, {{1, 20}, {2, 20}});
        AddVirtualStep(c, 0, 1000, {{3, 30}});
        QVERIFY(page->StartPlaying(a, -1, -1, false, false));
        // Scene b shares channel 1 with the playing a, and one common channel is enough; its
        // channel 2 is not in use.
        QVERIFY(pShow->IsSameChannelsPlaying(b));
        // A playing scene is not counted as a conflict with itself.
        QVERIFY(!pShow->IsSameChannelsPlaying(a));
        QVERIFY(!pShow->IsSameChannelsPlaying(c));
    }

    void midiTriggers()
    {
        ShowFixture f;
        CPage* page = pShow->firstPage;
        CScene* s = page->AddScene("A", false);
        AddVirtualStep(s, 0, 1000, {{0, 10}});
        // Both limits belong to the range. It applies to control changes only: below, a note value
        // of 1 starts the scene although it is outside 10 to 20.
        s->trigger.midi.min = 10;
        s->trigger.midi.max = 20;
        struct Step {
            // The value sent, followed by the play state expected after the tick. Each entry
            // builds on the state left by the one before.
            int value;
            bool playing;
        };
        // Control change 10..20: 10 and 20 start, 9 and 21 stop.
        const QList<Step> cc = {{10, true}, {20, true}, {21, false}, {20, true}, {9, false}, {15, true}};
        for (Step const& st : cc) {
            page->StartMidiScene(s, midiControl, st.value);
            pShow->OnTimer(25);
            QCOMPARE(page->IsPlaying(s), st.playing);
        }
        // The last control value, 15, leaves the scene playing. Without this stop the first
        // note-on would toggle it off instead of on.
        page->StopPlaying(s, false, false, true, true);
        pShow->OnTimer(25);
        // A note without auto release toggles on note-on; note-off is ignored.
        const QList<Step> notes = {{1, true}, {0, true}, {1, false}, {0, false}};
        for (Step const& st : notes) {
            page->StartMidiScene(s, midiNote, st.value);
            pShow->OnTimer(25);
            QCOMPARE(page->IsPlaying(s), st.playing);
        }
        // With auto release the scene plays while the note is held: a second note-on is refused
        // with false, and the note-off stops it.
        s->trigger.autoRelease = true;
        QVERIFY(page->StartMidiScene(s, midiNote, 1));
        QVERIFY(!page->StartMidiScene(s, midiNote, 1));
        page->StartMidiScene(s, midiNote, 0);
        pShow->OnTimer(25);
        QVERIFY(!page->IsPlaying(s));
    }

    void jumpsAndNext()
    {
        ShowFixture f;
        CPage* page = pShow->firstPage;
        CScene* a = page->AddScene("A", false);
        CScene* empty = page->AddScene("Empty", false);
        CScene* c = page->AddScene("C", false);
        AddVirtualStep(a, 0, 100, {{0, 10}});
        AddVirtualStep(c, 0, 100, {{0, 20}});
        // One loop of a 100 long step ends after four ticks of 25; the fifth tick below takes the
        // show past that end.
        a->nbLoops = 1;
        a->autoJump = true;
        c->nbLoops = 1;
        c->jump = 0;
        // Turns the jump index into the jumpScene pointer, so it has to run after jump is set and
        // the scenes are in the page.
        page->SetJumpScenes();
        QCOMPARE(c->jumpScene, a);
        QVERIFY(page->StartPlaying(a, -1, -1, false, false));
        for (int t = 0; t < 5; t++)
            pShow->OnTimer(25);
        // A ended and handed over to C, skipping the scene without steps;
        // A itself leaves on the next tick.
        QVERIFY(page->IsPlaying(c));
        QVERIFY(!page->IsPlaying(empty));
        pShow->OnTimer(25);
        QVERIFY(!page->IsPlaying(a));
        // With the single tick above this makes five for C, the same count that took A past its
        // end.
        for (int t = 0; t < 4; t++)
            pShow->OnTimer(25);
        QVERIFY(page->IsPlaying(a)); // C jumped back to A
        pShow->OnTimer(25);
        QVERIFY(!page->IsPlaying(c));
        // Deleting A while it plays: stopped, deleted on the next tick, and C
        // loses its jump.
        QVERIFY(pShow->RemoveScene(0));
        pShow->OnTimer(25);
        QCOMPARE(page->scenes.size(), 2);
        QVERIFY(!c->jumpScene);
        // The jump is cleared, not left at 0: after the deletion index 0 is the scene without
        // steps, and C would jump there.
        QCOMPARE(c->jump, -1);
        // A has autoJump set, but its removal hands over to no other scene.
        QVERIFY(!pShow->playing);
    }

    void pagesAndScenesOfTheShow()
    {
        ShowFixture f;
        // The show has just this one page, and it cannot be removed.
        QVERIFY(!pShow->RemovePage(0));
        CPage* two = pShow->AddPage("Two");
        QCOMPARE(pShow->curPage, two);
        CScene* s = pShow->AddScene(false);
        QCOMPARE(s->name, QString("Scene 1"));
        // The number goes up because the first name is taken on the current page. Copies are named
        // differently, by a suffix with its own count.
        QCOMPARE(pShow->AddScene(false)->name, QString("Scene 2"));
        QCOMPARE(two->GetSceneName("Scene 1"), QString("Scene 1_copy_1"));
        // Fading buttons and the edit scene forget the scenes of a removed page.
        auto* button = new CFadingButton("B");
        button->outPages = {two};
        button->outScenes = {s};
        pShow->fadingButtons.append(button);
        pShow->editScene = s;
        // Nothing on the page plays, so it is removed with its scene. Neither two nor s may be
        // used afterwards, only the lists that pointed to them.
        QVERIFY(pShow->RemovePage(1));
        QCOMPARE(pShow->curPage, pShow->firstPage);
        QVERIFY(button->outScenes.isEmpty() && button->outPages.isEmpty());
        QVERIFY(!pShow->editScene);
        // Index 1 went with the page, so the call is out of range and returns false.
        QVERIFY(!pShow->RemovePage(1));
    }

    void newSceneTakesLiveChannels()
    {
        ShowFixture f;
        // Marks channel 5 of universe 0 as live at level 77, which AddScene(true) then picks up.
        pShow->usedUniverses[0] = 1;
        pShow->liveFlags[0][5] = 1;
        pShow->liveLevels[0][5] = 77;
        CScene* s = pShow->AddScene(true);
        QCOMPARE(s->steps.size(), 1);
        // No fixture is patched at this address, so the level is stored under the virtual fixture
        // of the channel.
        QCOMPARE(LevelOf(s->steps[0], pShow->GetVirtualFixture(0, 5)), 77);
        QVERIFY(pShow->editFlags[0][5]);
        QVERIFY(s->activChannels[0][5]);
        QCOMPARE(s->loopLen, 1000);
    }

    void playingPageIsKept()
    {
        ShowFixture f;
        CPage* two = pShow->AddPage("Two");
        CScene* s = pShow->AddScene(false);
        AddVirtualStep(s, 0, 1000, {{0, 10}});
        QVERIFY(two->StartPlaying(s, -1, -1, false, false));
        // The same call succeeds for an idle page; here the playing scene makes it return false.
        QVERIFY(!pShow->RemovePage(1));
    }

    void timeBlocks()
    {
        ShowFixture f;
        CTimeLine line("L", sceneLine);
        const int starts[4] = {500, 0, 500, 200};
        for (int start : starts) {
            auto* block = new CTimeBlock(pShow->firstPage, nullptr);
            block->start = start;
            line.blocks.append(block);
        }
        // Remembered before sorting to show that blocks with equal starts keep their order: the
        // first 500 must end up at index 2, ahead of the other.
        CTimeBlock* firstOf500 = line.blocks[0];
        line.SortBlocks();
        QList<int> sorted;
        for (CTimeBlock* block : line.blocks)
            sorted.append(block->start);
        QCOMPARE(sorted, (QList<int>{0, 200, 500, 500}));
        QCOMPARE(line.blocks[2], firstOf500);

        CScene* s = pShow->AddScene(false);
        CTimeBlock block(pShow->firstPage, s);
        block.start = 100;
        block.color = 3;
        // Set so that the copy can be seen to drop it: a copy takes start, color and title but is
        // not playing.
        block.playing = true;
        QCOMPARE(block.title, QString("Scenes - Scene 1"));
        CTimeBlock copy(&block);
        QCOMPARE(copy.start, 100);
        QCOMPARE(copy.color, 3);
        QVERIFY(!copy.playing && !copy.marker);
        QCOMPARE(copy.title, block.title);
    }

    // A path that does not exist is looked up by its file name in the Media folder of the current
    // directory. When found there, the block's file and title change to the new path and the show
    // is marked as modified.
    void mediaFoundInMediaFolder()
    {
        ShowFixture f;
        QTemporaryDir dir;
        // The current directory belongs to the whole process, so it is put back at the end, before
        // the temporary folder is deleted.
        const QString old = QDir::currentPath();
        QDir::setCurrent(dir.path());
        QDir().mkdir("Media");
        QFile file("Media/song.mp3");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        CMediaTimeBlock block("/nowhere/song.mp3");
        QCOMPARE(block.title, QString("/nowhere/song.mp3"));
        QVERIFY(block.IsValidMedia());
        QCOMPARE(block.file, dir.path() + "/Media/song.mp3");
        QCOMPARE(block.title, block.file);
        QVERIFY(pMainWnd->showModified);
        // Cleared so that the second call can show that a path already valid is left alone and
        // marks nothing.
        pMainWnd->showModified = false;
        QVERIFY(block.IsValidMedia());
        QVERIFY(!pMainWnd->showModified);
        CMediaTimeBlock missing("/nowhere/other");
        QVERIFY(!missing.IsValidMedia());
        QDir::setCurrent(old);
    }

    void sceneSoundIsLazyAndQuiet()
    {
        ShowFixture f;
        QTemporaryDir dir;
        CPage* page = pShow->firstPage;
        CScene* s = page->AddScene("A", false);
        AddVirtualStep(s, 0, 1000, {{0, 10}});
        s->playSound = true;
        s->soundPath = dir.path() + "/missing.wav";
        QVERIFY(page->StartPlaying(s, -1, -1, false, false));
        // A missing file does not even create the player; the scene itself still plays and has to
        // be stopped.
        QVERIFY(!pShow->soundPlayer);
        QVERIFY(!g_bSoundPlaying);
        page->StopPlaying(s, false, false, true, true);
        pShow->OnTimer(25);
        // A file that is no sound: the player is made, plays nothing, and the
        // stop ends it without waiting for any device.
        QFile file(dir.path() + "/noise.wav");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a sound");
        file.close();
        s->soundPath = file.fileName();
        QVERIFY(page->StartPlaying(s, -1, -1, false, false));
        QVERIFY(pShow->soundPlayer);
        QVERIFY(g_bSoundPlaying);
        QCOMPARE(g_pSoundScene, s);
        page->StopPlaying(s, false, false, true, true);
        pShow->OnTimer(25);
        QVERIFY(!g_bSoundPlaying);
        // Its name swapped for a named pipe as it is opened: the player is
        // handed what was opened, refused, so it gets no media and no open
        // waits for a writer (one comes all the same). Left unplayed, as a
        // missing one.
        {
            PipeSwap swap(s->soundPath, PipeSwap::FeedReaders, "not a sound");
            QVERIFY(page->StartPlaying(s, -1, -1, false, false));
            // Without a swap that really took place, the checks below would say nothing about a
            // pipe.
            QVERIFY(swap.Swapped());
            QCOMPARE(swap.Waiting(), 0);
            // The player is the one made for the earlier start; it stays but holds no media.
            QVERIFY(pShow->soundPlayer->media().isNull());
            QVERIFY(!g_bSoundPlaying);
            page->StopPlaying(s, false, false, true, true);
        }
        pShow->OnTimer(25);
    }

    void recordCopies()
    {
        CEffectLevels levels("p.xml", 2);
        levels.levels.append({3, 7, 99});
        CEffectLevels copy(levels);
        QCOMPARE(copy.profilePath, QString("p.xml"));
        QCOMPARE(copy.mode, 2);
        // Copying effect levels resets the universe to -1 and keeps the rest, so {3, 7, 99}
        // becomes {-1, 7, 99}. A mask copy, further down, keeps its universe.
        QCOMPARE(copy.levels[0].universe, -1);
        QCOMPARE(copy.levels[0].channel, 7);
        QCOMPARE(int(copy.levels[0].level), 99);
        CMask mask("M");
        mask.levels.append({1, 2, 3});
        CMask maskCopy(&mask);
        QCOMPARE(maskCopy.name, QString("M"));
        QCOMPARE(maskCopy.levels[0].universe, 1);
        CFadingButton button("F");
        QCOMPARE(button.pos, -1);
        QVERIFY(button.rect.isNull());
    }
};

// The include below brings in the code moc generates, needed because a Q_OBJECT class is defined
// in a source file and not in a header.
TAVREX_TEST(TestPages)
#include "tst_pages.moc"
