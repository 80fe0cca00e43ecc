/*
 * Checks how the blocks of a time line get their stop times, how playing starts and stops scenes
 * at those times, and what deleting, replacing or renaming a scene does to the blocks. Each test
 * builds its own PlayFixture, adds scenes and blocks, then reads back the blocks or the playing
 * state. In playback the row's setup word picks a branch, the branch adds what it sees to one
 * list, and the joined list must match the row's expected text.
 */
#include "TestRegistry.h"
#include "TimeLineHelpers.h"
#include "ui/timeline/TimeLineModel.h"
#include <QtTest>

class TestTimeLinePlay : public QObject {
    Q_OBJECT
private slots:
    // Stops from lengths, then cut at the next start; equal starts are not cut.
    void stopTimeRule_data()
    {
        QTest::addColumn<QList<int>>("starts");
        QTest::addColumn<QList<int>>("lens");
        QTest::addColumn<QList<int>>("stops");
        QTest::newRow("apart") << QList<int>{0, 5000} << QList<int>{2000, 2000} << QList<int>{2000, 7000};
        QTest::newRow("later start cuts") << QList<int>{0, 1500} << QList<int>{2000, 2000} << QList<int>{1500, 3500};
        // Stops are compared in the order the blocks were added, not by start: the block at 1500
        // keeps 1500 + 2000 = 3500, while the one at 0 is cut from 2000 to 1500.
        QTest::newRow("listed out of order") << QList<int>{1500, 0} << QList<int>{2000, 2000} << QList<int>{3500, 1500};
        QTest::newRow("equal starts stay") << QList<int>{1000, 1000} << QList<int>{2000, 3000} << QList<int>{3000, 4000};
        // A length of -1 gives no stop of its own, so the next start, 4000, becomes the stop. With
        // no later block, as in the next row, the stop is -1; a length of 0 counts as open there
        // too.
        QTest::newRow("open end cut") << QList<int>{0, 4000} << QList<int>{-1, 1000} << QList<int>{4000, 5000};
        QTest::newRow("open end stays open") << QList<int>{0} << QList<int>{0} << QList<int>{-1};
    }
    void stopTimeRule()
    {
        QFETCH(QList<int>, starts);
        QFETCH(QList<int>, lens);
        QFETCH(QList<int>, stops);
        PlayFixture f;
        CScene* endless = f.Scene("A");
        for (int i = 0; i < starts.size(); i++)
            f.Block(endless, starts[i], lens[i]);
        QList<int> got;
        for (CTimeBlock* block : f.line->blocks)
            got << block->stop;
        QCOMPARE(got, stops);
    }

    // The play runs on the real engine: scenes start and stop at block times.
    void playback_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("expected");
        // Each row: what plays (A, B or -) after ticking to the given times.
        QTest::newRow("no blocks") << "none" << "playing=0";
        QTest::newRow("one open-ended block") << "open" << "end=900000 25:A 60000:A";
        QTest::newRow("two blocks one scene") << "adjacent" << "500:A 1500:A 2500:A 3100:- marks=start A,stop A";
        QTest::newRow("stopped by hand") << "byhand" << "500:A hand 1500:- 2500:A";
        // Released by Play or fading out, the scene is stopping, not playing:
        // its entering block starts it again.
        QTest::newRow("playing at Play") << "released" << "25:A 500:A";
        QTest::newRow("fading out as it enters") << "fading" << "1200:A 2500:A";
        QTest::newRow("cursor past end, no loop") << "pastend" << "playing=0 cursor=0";
        QTest::newRow("cursor past end, loop") << "pastendloop" << "25:A playing=1";
        QTest::newRow("loop jumps to 0") << "loop" << "1500:B 2000:A 2500:A";
        QTest::newRow("stop releases") << "stop" << "500:A stop:-";
        QTest::newRow("keep playing") << "keep" << "500:A stop:A";
    }
    void playback()
    {
        QFETCH(QString, setup);
        QFETCH(QString, expected);
        PlayFixture f;
        CScene* a = f.Scene("A", 0);
        CScene* b = f.Scene("B", 1);
        CTimeLineState& tl = f.tl;
        tl.loop = false;
        QStringList got;
        // A is asked first, so a B in the list also says that A is no longer playing.
        auto what = [&] { return f.Playing(a) ? "A" : f.Playing(b) ? "B" : "-"; };
        auto at = [&](int t) {
            f.TickTo(t);
            got << QString("%1:%2").arg(t).arg(what());
        };
        if (setup == "none") {
            f.wnd.Play();
            got << QString("playing=%1").arg(tl.playing);
        } else if (setup == "open") {
            f.Block(a, 0, -1);
            f.wnd.Play();
            got << QString("end=%1").arg(f.wnd.endTime);
            f.TickTo(25);
            got << QString("25:%1").arg(what());
            at(60000);
        } else if (setup == "adjacent") {
            f.Block(a, 0, 1000);
            f.Block(a, 1000, 2000);
            f.Block(b, 5000, 1000); // the end lies beyond
            f.wnd.Play();
            at(500);
            at(1500);
            at(2500);
            at(3100);
            // The engine reports a stop too; one mark of each is what counts.
            f.hooks.log.removeDuplicates();
            got << "marks=" + f.hooks.log.join(',');
        } else if (setup == "byhand") {
            f.Block(a, 0, 2000);
            f.Block(a, 2000, 1000);
            f.Block(b, 5000, 1000);
            f.wnd.Play();
            at(500);
            // The scene is stopped through its page, not by the time line. Its block still covers
            // 1500, yet A has to stay off: a block starts its scene on entry, not again at every
            // tick it covers.
            f.show.firstPage->ShortCut(a, false, true, false);
            f.show.OnTimer(25);
            got << "hand";
            at(1500);
            // A block of the scene entering anew starts it again.
            at(2500);
        } else if (setup == "released") {
            f.Block(a, 0, 1000);
            QVERIFY(f.show.firstPage->StartPlaying(a, -1, -1, false, false));
            f.wnd.Play();
            at(25);
            at(500);
        } else if (setup == "fading") {
            // The first block stops at 1000 and the fade runs to 2000, so A still counts as
            // playing at 1200 and the second block enters at 1500, in mid-fade. A at 2500 proves a
            // new start, as the old fade is over by then.
            a->fadeOutTime = 1000;
            f.Block(a, 0, 1000);
            f.Block(a, 1500, 1500);
            f.wnd.Play();
            at(1200);
            at(2500);
        } else if (setup == "pastend" || setup == "pastendloop") {
            f.Block(a, 0, 1000);
            tl.loop = setup == "pastendloop";
            // The cursor stands at 5000, past the last stop at 1000. Without loop the play is over
            // after one tick and the cursor is back at 0; with loop it goes on from the start, so
            // A plays after that same tick.
            f.wnd.pRuler->SetCurTime(5000);
            f.wnd.Play();
            f.wnd.OnTimer(25);
            if (tl.loop)
                got << QString("25:%1").arg(what()) << QString("playing=%1").arg(tl.playing);
            else
                got << QString("playing=%1").arg(tl.playing) << QString("cursor=%1").arg(f.wnd.pRuler->GetCurTime());
        } else if (setup == "loop") {
            f.Block(a, 0, 1000);
            f.Block(b, 1000, 1000);
            // The last block stops at 2000, so playing wraps there: A at 2000 is its block at 0
            // entered again, and 2500 is 500 ms into the second pass.
            tl.loop = true;
            f.wnd.Play();
            at(1500);
            at(2000);
            at(2500);
        } else {
            // This branch serves both "stop" and "keep": keepPlayingScenes decides whether Stop
            // lets go of A. The engine gets one more tick before A is asked, so that a release can
            // take effect.
            f.Block(a, 0, 1000);
            tl.keepPlayingScenes = setup == "keep";
            f.wnd.Play();
            at(500);
            f.wnd.Stop();
            f.show.OnTimer(25);
            got << QString("stop:%1").arg(what());
        }
        QCOMPARE(got.join(' '), expected);
    }

    // Latest stop, the length once a block is open, never past the length.
    void allBlocksMaxTime()
    {
        PlayFixture f;
        CScene* a = f.Scene("A");
        QCOMPARE(f.wnd.pCtrl->GetAllBlocksMaxTime(), 0);
        f.Block(a, 0, 3000);
        QCOMPARE(f.wnd.pCtrl->GetAllBlocksMaxTime(), 3000);
        f.tl.length = 2000;
        QCOMPARE(f.wnd.pCtrl->GetAllBlocksMaxTime(), 2000);
        // One open block makes the answer the full length, even though this one starts at 5000,
        // beyond the length of 2000.
        f.Block(a, 5000, -1);
        QCOMPARE(f.wnd.pCtrl->GetAllBlocksMaxTime(), 2000);
        f.tl.length = 900000;
        QCOMPARE(f.wnd.pCtrl->GetAllBlocksMaxTime(), 900000);
    }

    // Deleted and replaced scenes take their blocks along.
    void sceneChanges()
    {
        PlayFixture f;
        CScene* a = f.Scene("A");
        CScene* b = f.Scene("B");
        f.Block(a, 0, 1000);
        f.Block(b, 2000, -1);
        f.Block(a, 4000, 1000);
        f.wnd.pCtrl->RemoveScene(a);
        QCOMPARE(f.line->blocks.size(), 1);
        // The block of B had been cut at 4000 by the second block of A. With that one gone nothing
        // follows it, so removing a scene must work out the stops again.
        QCOMPARE(f.line->blocks[0]->stop, -1);
        CScene* c = f.Scene("C");
        f.wnd.pCtrl->UpdateScene(b, c);
        QCOMPARE(f.line->blocks[0]->scene, c);
        QCOMPARE(f.line->blocks[0]->title, QString("Scenes - C"));
        f.show.firstPage->name = "P";
        f.wnd.pCtrl->UpdateSceneName(c);
        QCOMPARE(f.line->blocks[0]->title, QString("P - C"));
    }
};
TAVREX_TEST(TestTimeLinePlay)
#include "tst_timelineplay.moc"
