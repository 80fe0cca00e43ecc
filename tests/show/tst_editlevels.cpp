#include "PatchHelpers.h"
#include "ShowFixture.h"
#include "TestRegistry.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/Step.h"
#include <QTest>

namespace {
// Keeps the undo points the scene editor would: a new one only when the kind
// changes.
struct UndoHooks : CMainHooks {
    QList<int> points;
    int lastKind = -1;
    int viewRefreshes = 0;
    void AddUndoPoint(int kind, QString const&) override
    {
        if (kind != lastKind || kind == 3)
            points.append(kind);
        lastKind = kind;
    }
    void UpdateFixtViewDmxLevels() override { viewRefreshes++; }
};

// A show with hooks installed, a page scene with one selected step and
// fixtures of the given kinds at addresses 0, 10, 20, ... all selected.
struct EditRig {
    UndoHooks hooks;
    ShowFixture f;
    CShow& s;
    CScene* scene;
    CFixtureProfile* profile;
    QList<CFixture*> fixtures;

    EditRig(QList<int> const& kinds, int count)
        : s(*f.show)
    {
        pMainWnd = &hooks;
        profile = MakeProfile(kinds);
        for (int k = 0; k < count; k++)
            fixtures.append(Patch(s, profile, 10 * k, 0, k + 1));
        s.curGroup->selectedFixtures = fixtures;
        s.UpdateShow(false, false);
        scene = s.curPage->AddScene("S", true);
        scene->selectedSteps = {scene->steps[0]};
    }
    CVXChannel* Channel(int k) const { return profile->GetCurMode()->channels[k]; }
    void Edit() { s.editScene = scene; }
    int StepLevel(CFixture* fixture, int k) const
    {
        CFixtureLevels* rec = scene->steps[0]->GetFixtureLevels(fixture);
        return rec ? rec->GetLevel(k) : -1;
    }
};
}

class TestEditLevels : public QObject {
    Q_OBJECT
private slots:
    // Without edit scene a channel is held live; the live-changed flag rises
    // only when the channel's live flag turns on.
    void liveFaderRaisesOnce()
    {
        EditRig r({vxChannelRed, vxChannelGreen, vxChannelBlue, vxChannelDimmer}, 1);
        r.s.UpdateCursorChannelLevel(r.fixtures[0], r.Channel(3), 100);
        QCOMPARE(int(r.s.liveLevels[0][3]), 100);
        QCOMPARE(int(r.s.liveFlags[0][3]), 1);
        QCOMPARE(int(r.s.finalLevels[0][3]), 100);
        QVERIFY(r.hooks.liveChanged && r.hooks.showModified);
        QCOMPARE(r.hooks.viewRefreshes, 1);
        QVERIFY(!r.s.busy);
        r.hooks.liveChanged = false;
        r.s.UpdateCursorChannelLevel(r.fixtures[0], r.Channel(3), 120);
        QCOMPARE(int(r.s.liveLevels[0][3]), 120);
        QVERIFY(!r.hooks.liveChanged);
        QVERIFY(r.hooks.points.isEmpty());

        // An unpatched address marks its universe used.
        r.s.UpdateCursorChannelLevel(2, 7, 33);
        QCOMPARE(int(r.s.liveLevels[2][7]), 33);
        QCOMPARE(int(r.s.usedUniverses[2]), 1);
        QVERIFY(r.hooks.liveChanged);
    }

    // The edit scene playing on the current page is overridden through the
    // edit buffers only.
    void playingEditSceneKeepsItsSteps()
    {
        EditRig r({vxChannelRed, vxChannelGreen, vxChannelBlue}, 2);
        QVERIFY(r.s.curPage->StartPlaying(r.scene, -1, -1, false, false));
        r.Edit();
        int records = r.scene->steps[0]->fixtureLevels.size();
        r.s.UpdateColorPresetLevels(10, 20, 30, 0, false);
        QCOMPARE(int(r.s.editLevels[0][11]), 20);
        QCOMPARE(int(r.s.editFlags[0][11]), 1);
        QCOMPARE(int(r.s.liveFlags[0][11]), 0);
        QCOMPARE(r.scene->steps[0]->fixtureLevels.size(), records);
        QCOMPARE(r.StepLevel(r.fixtures[1], 1), -1);
        QVERIFY(r.hooks.points.isEmpty());
    }

    // Edits follow into the selected steps; one undo point per run of one kind.
    void stepsFollowWithUndoPerKind()
    {
        EditRig r({vxChannelRed, vxChannelGreen, vxChannelBlue, vxChannelDimmer}, 2);
        r.Edit();
        r.s.UpdateCursorChannelLevel(r.fixtures[1], r.Channel(3), 40);
        r.s.UpdateCursorChannelLevel(r.fixtures[1], r.Channel(3), 50);
        QCOMPARE(r.hooks.points, QList<int>{10});
        QCOMPARE(r.StepLevel(r.fixtures[1], 3), 50);
        QCOMPARE(int(r.scene->activChannels[0][13]), 1);
        r.s.UpdateCursorChannelLevel(r.fixtures[1], r.Channel(0), 70);
        QCOMPARE(r.hooks.points, (QList<int>{10, 7}));
        QCOMPARE(r.StepLevel(r.fixtures[1], 0), 70);
        r.s.UpdatePresetLevels(r.profile, r.Channel(3), 90);
        QCOMPARE(r.hooks.points, (QList<int>{10, 7, 9}));
        QCOMPARE(r.StepLevel(r.fixtures[0], 3), 90);
        QCOMPARE(r.StepLevel(r.fixtures[1], 3), 90);
        QCOMPARE(int(r.s.liveFlags[0][3]), 0);
        // An unpatched address reaches the steps through its virtual fixture.
        r.s.UpdateCursorChannelLevel(0, 400, 66);
        QCOMPARE(r.StepLevel(r.s.GetVirtualFixture(0, 400), 0), 66);
        QCOMPARE(r.hooks.points, (QList<int>{10, 7, 9, 407}));

        // Channels the edited effect drives refuse; so does a busy show.
        r.s.colorFxEdit = true;
        r.s.UpdateCursorChannelLevel(r.fixtures[0], r.Channel(1), 5);
        r.s.UpdateColorPresetLevels(1, 2, 3, 0, false);
        r.s.colorFxEdit = false;
        r.s.dimmerFxEdit = true;
        r.s.UpdatePresetLevels(r.profile, r.Channel(3), 5);
        r.s.dimmerFxEdit = false;
        r.s.busy = true;
        r.s.UpdateCursorChannelLevel(r.fixtures[0], r.Channel(0), 5);
        r.s.busy = false;
        QCOMPARE(int(r.s.editFlags[0][1]), 0);
        QCOMPARE(int(r.s.editLevels[0][3]), 90);
        QCOMPARE(int(r.s.editFlags[0][0]), 0);
        QCOMPARE(r.hooks.points, (QList<int>{10, 7, 9, 407}));

        // The effect window shown keeps the steps as they are.
        r.s.effectWndShown = true;
        r.s.UpdateColorPresetLevels(1, 2, 3, 0, false);
        QCOMPARE(r.StepLevel(r.fixtures[0], 0), 0);
        QCOMPARE(int(r.s.editLevels[0][0]), 1);
        r.s.effectWndShown = false;

        // The paint tool writes one colour group, with no undo point.
        r.s.SetColor(r.fixtures[0], 0, 200, 100, 50, 0);
        QCOMPARE(r.StepLevel(r.fixtures[0], 0), 200);
        QCOMPARE(r.StepLevel(r.fixtures[0], 2), 50);
        QCOMPARE(r.hooks.points, (QList<int>{10, 7, 9, 407}));
    }

    void panTiltSpread_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("pan");
        QTest::addColumn<int>("spread");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("none") << 3 << 100 << 0 << QList<int>{100, 100, 100};
        QTest::newRow("odd") << 3 << 100 << 10 << QList<int>{90, 100, 110};
        QTest::newRow("even") << 2 << 100 << 10 << QList<int>{95, 105};
        QTest::newRow("four") << 4 << 100 << 10 << QList<int>{85, 95, 105, 115};
        QTest::newRow("clamped high") << 3 << 250 << 10 << QList<int>{240, 250, 255};
        QTest::newRow("clamped low") << 4 << 10 << 20 << QList<int>{0, 0, 20, 40};
    }
    void panTiltSpread()
    {
        QFETCH(int, count);
        QFETCH(int, pan);
        QFETCH(int, spread);
        QFETCH(QList<int>, expected);
        for (bool edit : {false, true}) {
            EditRig r({vxChannelPan, vxChannelTilt}, count);
            if (edit)
                r.Edit();
            r.s.UpdatePanTiltPresetLevels((unsigned char)pan, 50, 0, 0, (unsigned char)spread, 0, false);
            QList<int> buffers, steps, tilts;
            for (CFixture* fixture : r.fixtures) {
                buffers.append(edit ? r.s.editLevels[0][fixture->address] : r.s.liveLevels[0][fixture->address]);
                tilts.append(edit ? r.s.editLevels[0][fixture->address + 1]
                                  : r.s.liveLevels[0][fixture->address + 1]);
                steps.append(r.StepLevel(fixture, 0));
            }
            QCOMPARE(buffers, expected);
            QCOMPARE(tilts, QVector<int>(count, 50).toList());
            if (edit) {
                QCOMPARE(steps, expected);
                QCOMPARE(r.hooks.points, QList<int>{5});
            }
        }
    }

    // A common preset reaches every common channel of every selected
    // fixture; with the fine flag only a 16-bit partner takes it.
    void commonPresets()
    {
        EditRig r({vxChannelGoboWheel, vxChannelFocus}, 2);
        CVXChannel* gobo = r.Channel(0);
        auto* preset = new CVXPreset;
        preset->type = vxPresetGobo;
        preset->dmxStart = 10;
        preset->dmxEnd = 19;
        gobo->presets.append(preset);
        r.s.UpdateCommonPresetLevels(gobo, nullptr, 200, false, true);
        for (int c = 0; c < 20; c++)
            QCOMPARE(int(r.s.liveFlags[0][c]), 0);
        r.s.UpdateCommonPresetLevels(gobo, preset, 128, false, false);
        QCOMPARE(int(r.s.liveLevels[0][0]), 14);
        QCOMPARE(int(r.s.liveLevels[0][10]), 14);
        QCOMPARE(int(r.s.liveFlags[0][1]), 0);
        r.s.UpdateCommonPresetLevels(r.Channel(1), nullptr, 77, false, false);
        QCOMPARE(int(r.s.liveLevels[0][11]), 77);
    }

    // Default levels: full colour (CMY: none), centred pan/tilt and the
    // default presets, live or into every step of an edited scene.
    void defaultLevels_data()
    {
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("RGBW") << QList<int>{vxChannelRed, vxChannelGreen, vxChannelBlue, vxChannelWhite}
                              << QList<int>{255, 255, 255, 255};
        QTest::newRow("CMY") << QList<int>{vxChannelCyan, vxChannelMagenta, vxChannelYellow}
                             << QList<int>{0, 0, 0};
        QTest::newRow("pan/tilt, dimmer") << QList<int>{vxChannelPan, vxChannelTilt, vxChannelDimmer}
                                          << QList<int>{127, 127, 200};
    }
    void defaultLevels()
    {
        QFETCH(QList<int>, kinds);
        QFETCH(QList<int>, expected);
        for (bool edit : {false, true}) {
            EditRig r(kinds, 2);
            for (CVXChannel* channel : r.profile->GetCurMode()->channels)
                if (channel->type == vxChannelDimmer) {
                    channel->presets[0]->defaultPreset = true;
                    channel->presets[0]->dmxDefault = 200;
                }
            if (edit)
                r.Edit();
            r.s.SetDefaultDmxLevels();
            for (CFixture* fixture : r.fixtures) {
                QList<int> levels, flags, steps;
                for (int k = 0; k < kinds.size(); k++) {
                    int a = fixture->address + k;
                    levels.append(edit ? r.s.editLevels[0][a] : r.s.liveLevels[0][a]);
                    flags.append(edit ? r.s.editFlags[0][a] : r.s.liveFlags[0][a]);
                    steps.append(r.StepLevel(fixture, k));
                }
                QCOMPARE(levels, expected);
                QCOMPARE(flags, QVector<int>(kinds.size(), 1).toList());
                if (edit) {
                    // A zero level is read but does not make the channel active.
                    QCOMPARE(steps, expected);
                }
            }
            QVERIFY(r.hooks.showModified);
            QVERIFY(!r.s.busy);
        }
    }

    // An edited effect scene keeps what is set as static levels, by profile
    // channel or by address, with no undo point.
    void effectSceneStaticLevels()
    {
        EditRig r({vxChannelCyan, vxChannelMagenta, vxChannelYellow, vxChannelPan, vxChannelTilt, vxChannelFocus},
                  3);
        auto* effectScene = new CEffectScene("E");
        r.s.effectScenes.append(effectScene);
        r.s.editScene = effectScene;
        auto staticOf = [&](int channel) {
            CEffectLevels* levels = effectScene->GetEffectLevels(r.profile);
            int i = effectScene->GetChannelLevel(levels, channel);
            return i < 0 ? -1 : int(levels->levels[i].level);
        };
        r.s.UpdateColorPresetLevels(255, 0, 100, 0, false);
        QCOMPARE(staticOf(0), 0);
        QCOMPARE(staticOf(1), 255);
        QCOMPARE(staticOf(2), 155);
        QCOMPARE(int(r.s.editLevels[0][12]), 155);
        // Fixtures of one profile share the static levels: the last one wins.
        r.s.UpdatePanTiltPresetLevels(100, 60, 0, 0, 10, 0, false);
        QCOMPARE(staticOf(3), 110);
        QCOMPARE(staticOf(4), 60);
        r.s.UpdateCommonPresetLevels(r.Channel(5), nullptr, 90, false, true);
        QCOMPARE(staticOf(5), -1);
        QCOMPARE(int(r.s.editFlags[0][5]), 0);
        r.s.UpdateCursorChannelLevel(r.fixtures[2], r.Channel(5), 44);
        QCOMPARE(staticOf(5), 44);
        r.s.UpdateCursorChannelLevel(1, 300, 9);
        QCOMPARE(effectScene->GetChannelLevel(1, 300), 0);
        QCOMPARE(int(effectScene->staticLevels[0].level), 9);
        QVERIFY(r.hooks.points.isEmpty());
        QVERIFY(effectScene->steps.isEmpty());
    }

    // The pan/tilt grid of the effect editor previews into the edit buffers,
    // live or not, and only while edited levels are sent.
    void panTiltEffectPreview()
    {
        EditRig r({vxChannelPan, vxChannelTilt}, 1);
        // The pan/tilt editor's flag refuses the other position controls,
        // not its own grid.
        r.s.panTiltFxEdit = true;
        r.s.UpdatePanTiltPresetLevels(10, 10, 0, 0, 0, 0, false);
        r.s.UpdateCursorChannelLevel(r.fixtures[0], r.Channel(1), 10);
        QCOMPARE(int(r.s.liveFlags[0][0]) + int(r.s.liveFlags[0][1]), 0);
        r.f.ini.sendEditDmx = false;
        r.s.UpdatePanTiltEffectLevels(30, 40, 0, 0);
        QCOMPARE(int(r.s.editFlags[0][0]), 0);
        r.f.ini.sendEditDmx = true;
        r.s.UpdatePanTiltEffectLevels(30, 40, 0, 0);
        QCOMPARE(int(r.s.editLevels[0][0]), 30);
        QCOMPARE(int(r.s.editLevels[0][1]), 40);
        QCOMPARE(int(r.s.liveFlags[0][0]), 0);
        QVERIFY(!r.hooks.showModified);
    }
};

TAVREX_TEST(TestEditLevels)
#include "tst_editlevels.moc"
