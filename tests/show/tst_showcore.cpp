/*
 * Checks the show object as a whole: what it holds after Init and after Release, how its global
 * switches reach a playing scene, and how the separate level buffers are merged into the output.
 * Each test builds its own ShowFixture, so nothing carries over from one to the next. The merge
 * tests put levels straight into showLevels, liveLevels and editLevels, call WriteDmxLevels and
 * read finalLevels. That call merges without StartPlaying; OnTimer is the step that waits for it.
 */
#include "SceneHelpers.h"
#include "ShowFixture.h"
#include "TestRegistry.h"
#include "show/Fixture.h"
#include "show/FixtureProfile.h"
#include "show/Group.h"
#include "show/Mask.h"
#include "show/Page.h"
#include "show/PlayScene.h"
#include "show/Scene.h"
#include <QTest>

class TestShowCore : public QObject {
    Q_OBJECT
private slots:
    void initGivesFirstPageAndGlobalGroup()
    {
        ShowFixture f;
        CShow& s = *f.show;
        QCOMPARE(s.pages.size(), 1);
        QCOMPARE(s.firstPage->name, QString("Scenes"));
        QCOMPARE(s.curPage, s.firstPage);
        QCOMPARE(s.globalGroup->name, QString("General"));
        QCOMPARE(s.globalGroup->trigger.shortCut, QString("F1"));
        QCOMPARE(s.curGroup, s.globalGroup);
    }

    // The first column is a zero-based universe index, the second a count. The rows expect a floor
    // of 4, which also holds when nothing is used, and above it enough universes to cover the used
    // index: 5 gives 6, 7 gives 8.
    void nbUniversesUsed_data()
    {
        QTest::addColumn<int>("used");
        QTest::addColumn<int>("expected");
        QTest::newRow("none") << -1 << 4;
        QTest::newRow("universe 1 only") << 1 << 4;
        QTest::newRow("universe 3") << 3 << 4;
        QTest::newRow("universe 5") << 5 << 6;
        QTest::newRow("last") << 7 << 8;
    }
    void nbUniversesUsed()
    {
        QFETCH(int, used);
        QFETCH(int, expected);
        // Eight universes are needed here because the last row marks index 7.
        ShowFixture f(8);
        // The value -1 stands for no used universe and must not reach the array as an index.
        if (used >= 0)
            f.show->usedUniverses[used] = 1;
        QCOMPARE(f.show->GetNbUniversesUsed(), expected);
    }

    void virtualFixtureOncePerAddressAndBounded()
    {
        ShowFixture f;
        CShow& s = *f.show;
        CFixture* a = s.GetVirtualFixture(2, 10);
        QVERIFY(a);
        // Asking again for the same universe and address has to return the same object, so callers
        // may compare fixtures by pointer.
        QCOMPARE(s.GetVirtualFixture(2, 10), a);
        QCOMPARE(s.virtualFixtList.size(), 1);
        QCOMPARE(a->address, 10);
        QCOMPARE(a->universe, 2);
        QCOMPARE(a->id, -1);
        // Creating a virtual fixture also marks its universe as used; WriteDmxLevels would
        // otherwise pass over its levels.
        QVERIFY(s.usedUniverses[2]);
        // Addresses from files outside the buffers are refused.
        QVERIFY(!s.GetVirtualFixture(4, 0));
        // With the default four universes the valid ranges are 0 to 3 for the universe and 0 to
        // 511 for the address; each refused call lies one step outside.
        QVERIFY(!s.GetVirtualFixture(-1, 0));
        QVERIFY(!s.GetVirtualFixture(0, 512));
        QVERIFY(!s.GetVirtualFixture(0, -1));
        QCOMPARE(s.virtualFixtList.size(), 1);
    }

    void blackOutAndBeamOnOnPlayingScenes()
    {
        ShowFixture f;
        CShow& s = *f.show;
        auto* scene = new CScene("A");
        s.firstPage->scenes.append(scene);
        // The entry in playScenes is what makes the scene count as playing; being listed in the
        // page's scenes is not enough.
        s.firstPage->playScenes.append(new CPlayScene(scene, false));
        scene->beamOn = true;

        s.SetBlackOut(true);
        QVERIFY(scene->blackOut);
        QVERIFY(!scene->beamOn);
        QVERIFY(!s.beamOn);
        // Blackout and beam on exclude each other on the scene, so switching one on clears the
        // other there.
        s.SetBeamOn(true);
        QVERIFY(scene->beamOn);
        QVERIFY(!scene->blackOut);
        QVERIFY(s.blackOut); // the show's own flag is left alone
        // Leaving blackout does not bring an earlier beam on back: both scene flags end up off.
        s.SetBeamOn(false);
        s.SetBlackOut(true);
        s.SetBlackOut(false);
        QVERIFY(!scene->blackOut);
        QVERIFY(!scene->beamOn);

        // SetW turns live colour on and copies the stored RGB with it.
        s.SetColor(10, 20, 30);
        // Live colour is switched off after SetColor so that the flag seen below can come from
        // SetW alone.
        s.SetLiveColor(false);
        s.SetW(40);
        QVERIFY(s.liveColor);
        QVERIFY(scene->liveColor);
        QCOMPARE(scene->color, CVXColor(10, 20, 30, 40));
    }

    void releaseKeepsInputAndRecordLevels()
    {
        ShowFixture f;
        CShow& s = *f.show;
        s.inputLevels[0][5] = 7;
        s.recordLevels[1][6] = 8;
        s.liveFlags[0][1] = 1;
        s.usedUniverses[0] = 1;
        // This marks universe 1 as used, so Release has two marks to clear: this one and the one
        // set by hand for universe 0.
        QVERIFY(s.GetVirtualFixture(1, 1));
        s.Release();
        QCOMPARE(s.inputLevels[0][5], (unsigned char)7);
        QCOMPARE(s.recordLevels[1][6], (unsigned char)8);
        QCOMPARE(s.liveFlags[0][1], (unsigned char)0);
        QVERIFY(s.pages.isEmpty());
        QVERIFY(s.groups.isEmpty());
        // The virtual fixtures are gone with their table entries; no universe is in use.
        QVERIFY(s.virtualFixtList.isEmpty());
        QCOMPARE(s.virtualFixtures[1][1], nullptr);
        QVERIFY(!s.usedUniverses[0] && !s.usedUniverses[1]);
        // Release leaves the show without pages and groups, so Init has to run before the object
        // is used again.
        s.Init(-1);
        QCOMPARE(s.pages.size(), 1);
        // A second count never resizes the buffers under the engine.
        s.Release();
        s.Init(8);
        QCOMPARE(s.nbUniverses, 4);
    }

    void maskLevels()
    {
        ShowFixture f;
        CShow& s = *f.show;
        // The result tells whether the mask exists, not whether it wrote anything: an index
        // without a mask fails, a mask without levels succeeds.
        QVERIFY(!s.CopyMaskLevels(0));
        s.masks.append(new CMask("empty"));
        QVERIFY(s.CopyMaskLevels(0));
        auto* mask = new CMask("m");
        // Each entry is universe, address and level. Universe 9 and address 600 lie outside the
        // buffers and are skipped without failing the call, so the valid entry still arrives.
        mask->levels = {{1, 3, 99}, {9, 3, 50}, {0, 600, 50}};
        s.masks.append(mask);
        QVERIFY(s.CopyMaskLevels(1));
        QCOMPARE(s.editLevels[1][3], (unsigned char)99);
        QCOMPARE(s.editFlags[1][3], (unsigned char)1);
    }

    void tickDoesNothingWhileNotPlaying()
    {
        ShowFixture f;
        CShow& s = *f.show;
        s.usedUniverses[0] = 1;
        s.showLevels[0][0] = 33;
        s.liveFlags[0][1] = 1;
        s.liveLevels[0][1] = 44;
        // Before StartPlaying the tick leaves showLevels alone, while WriteDmxLevels still merges:
        // channel 0 keeps its show level 33 and channel 1 takes the flagged live level 44.
        s.OnTimer(25);
        s.WriteDmxLevels();
        QCOMPARE(s.showLevels[0][0], (unsigned char)33);
        QCOMPARE(s.finalLevels[0][0], (unsigned char)33);
        QCOMPARE(s.finalLevels[0][1], (unsigned char)44);
        s.StartPlaying();
        // Once playing, the tick computes the show levels anew. No scene plays here, so the 33 put
        // in by hand falls to 0.
        s.OnTimer(25);
        QCOMPARE(s.showLevels[0][0], (unsigned char)0);
        s.StopPlaying();
        QVERIFY(!s.playing);
    }

    // Merge precedence: show < live < edit (when edit output applies).
    void mergePrecedence_data()
    {
        // Channel 0 holds 10 as show, 20 as live and 30 as edit level, so the expected number
        // names the winner. Edit levels apply when sendEditDmx is on and the edited scene is
        // either not playing or an effect scene.
        QTest::addColumn<bool>("sendEdit");
        QTest::addColumn<bool>("effectScene");
        QTest::addColumn<bool>("scenePlays");
        QTest::addColumn<int>("expected");
        QTest::newRow("edit wins") << true << false << false << 30;
        QTest::newRow("SendEditDmx off") << false << false << false << 20;
        QTest::newRow("ordinary scene playing") << true << false << true << 20;
        QTest::newRow("effect scene playing") << true << true << true << 30;
    }
    void mergePrecedence()
    {
        QFETCH(bool, sendEdit);
        QFETCH(bool, effectScene);
        QFETCH(bool, scenePlays);
        QFETCH(int, expected);
        ShowFixture f;
        CShow& s = *f.show;
        f.ini.sendEditDmx = sendEdit;
        s.usedUniverses[0] = 1;
        s.showLevels[0][0] = 10;
        s.liveFlags[0][0] = 1;
        s.liveLevels[0][0] = 20;
        s.editFlags[0][0] = 1;
        s.editLevels[0][0] = 30;
        // Channel 1 has a level but no edit flag. It reaches the output through the scene's
        // activChannels entry, and only when the edit levels apply; otherwise it stays 0.
        s.editLevels[0][1] = 40;
        CScene* scene = effectScene ? new CEffectScene("fx") : new CScene("s");
        scene->activChannels[0][1] = 1;
        s.firstPage->scenes.append(scene);
        if (scenePlays)
            s.firstPage->playScenes.append(new CPlayScene(scene, false));
        s.editScene = scene;
        s.WriteDmxLevels();
        QCOMPARE(int(s.finalLevels[0][0]), expected);
        QCOMPARE(int(s.finalLevels[0][1]), expected == 30 ? 40 : 0);
        // Unused universes are left alone.
        s.showLevels[1][0] = 5;
        s.WriteDmxLevels();
        QCOMPARE(int(s.finalLevels[1][0]), 0);
    }

    // The edited step is written into the edit levels with the scene's live
    // options, and reaches the output while the scene does not play.
    void editedStepReachesOutput_data()
    {
        QTest::addColumn<bool>("sendEdit");
        QTest::addColumn<bool>("blackOut");
        QTest::addColumn<int>("expected");
        QTest::newRow("sent") << true << false << 200;
        QTest::newRow("SendEditDmx off") << false << false << 0;
        QTest::newRow("scene blacked out") << true << true << 0;
    }
    void editedStepReachesOutput()
    {
        QFETCH(bool, sendEdit);
        QFETCH(bool, blackOut);
        QFETCH(int, expected);
        ShowFixture f;
        CShow& s = *f.show;
        f.ini.sendEditDmx = sendEdit;
        auto* scene = new CScene("s");
        s.firstPage->scenes.append(scene);
        // Both steps drive channel 5, with 120 and 200, so the output shows that curStep was used
        // and not the first step.
        AddVirtualStep(scene, 0, 1000, {{5, 120}});
        CStep* edited = AddVirtualStep(scene, 0, 1000, {{5, 200}, {6, 90}});
        scene->curStep = edited;
        scene->blackOut = blackOut;
        s.editLevels[0][7] = 77; // left over from an earlier edit
        s.editScene = scene;
        s.UpdateDmxLevels(true);
        s.WriteDmxLevels();
        QCOMPARE(int(s.finalLevels[0][5]), expected);
        // The two switches act at different places: blackout already zeroes the edit levels, while
        // sendEditDmx off only keeps them from the output, so 90 still stands here.
        QCOMPARE(int(s.editLevels[0][6]), blackOut ? 0 : 90);
        QCOMPARE(int(s.editLevels[0][7]), 0);
    }

    // Inversion is applied to the merged level, every tick the same.
    void panTiltInversion()
    {
        ShowFixture f;
        CShow& s = *f.show;
        CFixtureProfile profile;
        CVXChannel pan, tilt;
        pan.index = 0;
        tilt.index = 1;
        profile.nbPanTilts = 1;
        profile.panChannels = {&pan};
        profile.tiltChannels = {&tilt};
        profile.panFineChannels = {nullptr};
        profile.tiltFineChannels = {nullptr};
        // The fixture starts at address 10 of universe 0, which puts pan on channel 10 and tilt on
        // channel 11.
        CFixture fixt(10, 0);
        fixt.profile = &profile;
        fixt.invertTilt = true;
        s.invPanTiltFixtures.append(&fixt);
        s.hasInvPanTilt = true;
        s.usedUniverses[0] = 1;
        s.liveFlags[0][11] = 1;
        s.liveLevels[0][11] = 10;
        s.showLevels[0][10] = 60;
        // The live level 10 becomes 255 - 10 = 245. A second pass that inverted its own result
        // would swing back to 10, hence two ticks.
        for (int tick = 0; tick < 2; tick++) {
            s.WriteDmxLevels();
            QCOMPARE(int(s.finalLevels[0][11]), 245);
            QCOMPARE(int(s.finalLevels[0][10]), 60);
        }
        // An unused universe still gets its inverted channel.
        CFixture other(0, 2);
        other.profile = &profile;
        other.invertPan = true;
        s.invPanTiltFixtures.append(&other);
        s.showLevels[2][0] = 55;
        s.WriteDmxLevels();
        s.WriteDmxLevels();
        QCOMPARE(int(s.finalLevels[2][0]), 200);
        // Both fixtures are locals declared after f and are destroyed before it, so the show must
        // not be left holding pointers to them.
        s.invPanTiltFixtures.clear();
    }
};

TAVREX_TEST(TestShowCore)
#include "tst_showcore.moc"
