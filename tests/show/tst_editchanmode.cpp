#include "PatchHelpers.h"
#include "SceneHelpers.h"
#include "ShowFixture.h"
#include "TestRegistry.h"
#include "effects/CurveEffect.h"
#include "effects/EffectKinds.h"
#include "show/Group.h"
#include "show/Mask.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/VXTypes.h"
#include <QTest>
#include <algorithm>

namespace {
// What the engine told the windows.
struct ModeHooks : CMainHooks {
    QStringList log;
    bool busyInSelection = false;
    void SetChannelEffectMode(int kind) override { log << QString("fx %1").arg(kind); }
    void SetDimmerEffectMode() override { log << "dimmer"; }
    void SetTrichroEffectMode() override { log << "trichro"; }
    void SetPanTiltEffectMode() override { log << "pantilt"; }
    void UpdateFadingScene(CScene* o, CScene* n) override { log << "fading " + o->name + ">" + n->name; }
    void UpdateScene(CScene* o, CScene* n) override { log << "timeline " + o->name + ">" + n->name; }
    void UpdateSelection() override
    {
        busyInSelection = pShow->busy;
        log << "selection";
    }
};

int StaticCount(CEffectScene& scene)
{
    int n = scene.staticLevels.size();
    for (CEffectLevels const& record : scene.profileLevels)
        n += record.levels.size();
    return n;
}

void Select(CShow& show, QList<CFixture*> const& fixtures)
{
    for (CFixture* fixture : show.globalGroup->fixtures)
        std::fill(fixture->selectedBeams.begin(), fixture->selectedBeams.end(), false);
    show.curGroup->selectedFixtures = fixtures;
    for (CFixture* fixture : fixtures)
        std::fill(fixture->selectedBeams.begin(), fixture->selectedBeams.end(), true);
    show.UpdateFixturesSelection();
}
}

class TestEditChanMode : public QObject {
    Q_OBJECT

private slots:
    // Live without an edited scene; an edited scene playing on the current
    // page takes nothing (off), one playing on another page or idle takes
    // the levels (on); an effect scene without edited effect takes them.
    void modeByEditState()
    {
        ShowFixture f;
        CShow* show = f.show.get();
        QCOMPARE(show->GetEditChanMode(), int(chanLive));

        CPage* page = show->curPage;
        CScene* scene = page->AddScene("A", false);
        AddVirtualStep(scene, 0, 1000, {{0, 200}});
        show->editScene = scene;
        QCOMPARE(show->GetEditChanMode(), int(chanOn));

        QVERIFY(page->StartPlaying(scene, -1, -1, false, false));
        QCOMPARE(show->GetEditChanMode(), int(chanOff));

        // Still playing, but on a page that is no longer current.
        CPage* two = show->AddPage("Two");
        QCOMPARE(show->curPage, two);
        QCOMPARE(show->GetEditChanMode(), int(chanOn));
        show->curPage = page;
        QVERIFY(page->StopPlaying(scene, false, false, false, false));
        show->OnTimer(25);
        QVERIFY(!page->IsPlaying(scene));
        QCOMPARE(show->GetEditChanMode(), int(chanOn));

        CEffectScene effect("Fx");
        show->editScene = &effect;
        QCOMPARE(show->GetEditChanMode(), int(chanOn));
        show->editScene = nullptr;
    }

    // An effect scene edited with a colour effect refuses levels once a
    // selected fixture cannot take the effect; curves and presets never do.
    void effectSceneMode()
    {
        ShowFixture f;
        CShow& s = *f.show;
        CFixture* rgb = Patch(s, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}), 0, 0, 1);
        CFixture* dimmer = Patch(s, MakeProfile({vxChannelDimmer}), 10, 0, 2);
        CEffectScene scene("Fx");
        s.editScene = &scene;
        s.effectGenerator.SetEffect(new CGradientEffect(1000));
        Select(s, {rgb});
        QCOMPARE(s.GetEditChanMode(), int(chanOn));
        Select(s, {rgb, dimmer});
        QCOMPARE(s.GetEditChanMode(), int(chanOff));
        s.effectGenerator.SetEffect(new CCurveEffect(1000));
        QCOMPARE(s.GetEditChanMode(), int(chanOn));
        s.effectGenerator.SetEffect(new CPresetEffect);
        QCOMPARE(s.GetEditChanMode(), int(chanOn));
        s.editScene = nullptr;
    }

    // A scene playing here is overridden live: switching acts on the live buffers.
    void playingSceneSwitchesLive()
    {
        ShowFixture f;
        CShow& s = *f.show;
        CFixture* a = Patch(s, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}), 4, 0, 1);
        s.UpdateShow(true, false);
        CScene* scene = s.curPage->AddScene("A", false);
        AddVirtualStep(scene, 0, 1000, {{0, 200}});
        QVERIFY(s.curPage->StartPlaying(scene, -1, -1, false, false));
        s.editScene = scene;
        QCOMPARE(s.GetEditChanMode(), int(chanOff));
        s.RestoreChannelMode(a, 1, 90);
        QCOMPARE(int(s.liveLevels[0][5]), 90);
        QCOMPARE(int(s.liveFlags[0][5]), 1);
        QCOMPARE(int(s.editFlags[0][5]), 0);
        s.ResetChannelMode(0, 5);
        QCOMPARE(int(s.liveLevels[0][5]), 0);
        QCOMPARE(int(s.liveFlags[0][5]), 0);
        // Not playing: the edit buffers and the scene's active channels.
        s.curPage->StopPlaying(scene, false, false, false, false);
        s.OnTimer(25);
        s.RestoreChannelMode(a, 1, 90);
        QCOMPARE(int(s.editLevels[0][5]), 90);
        QCOMPARE(int(s.editFlags[0][5]), 1);
        QCOMPARE(int(s.showLevels[0][5]), 90);
        QCOMPARE(int(scene->activChannels[0][5]), 1);
        QCOMPARE(int(s.liveFlags[0][5]), 0);
        s.ResetChannelMode(a, 1);
        QCOMPARE(int(s.editFlags[0][5]), 0);
        QCOMPARE(int(scene->activChannels[0][5]), 0);
        s.editScene = nullptr;
    }

    // In an edited effect scene a channel the effect drives stays on; any
    // other loses its static level and its edit and active flags.
    void effectDrivenChannelsStayOn()
    {
        ShowFixture f;
        ModeHooks hooks;
        pMainWnd = &hooks;
        CShow& s = *f.show;
        CFixtureProfile* profile = MakeProfile({vxChannelDimmer, vxChannelRed, vxChannelGreen, vxChannelBlue});
        CFixture* a = Patch(s, profile, 0, 0, 1);
        s.UpdateShow(true, false);
        CEffectScene scene("Fx");
        s.editScene = &scene;

        // Nothing selected: no channel marked, no window told.
        Select(s, {});
        s.UpdateFxChannels(vxChannelRed);
        s.UpdateTrichroEditChannels();
        QVERIFY(hooks.log.isEmpty());
        Select(s, {a});
        s.UpdateFxChannels(vxChannelRed);
        s.UpdateDimmerEditChannels();
        QCOMPARE(hooks.log, QStringList({QString("fx %1").arg(vxChannelRed), "dimmer"}));
        QCOMPARE(int(s.fxFlags[0][1]), 1);
        QCOMPARE(int(s.fxFlags[0][0]), 0); // only UpdateFxChannels marks the effect's own
        QCOMPARE(int(s.editFlags[0][0]), 1);

        for (int k : {0, 1})
            s.RestoreChannelMode(a, k, 100);
        QCOMPARE(StaticCount(scene), 2);
        s.ResetChannelMode(a, 1);
        QCOMPARE(int(s.editFlags[0][1]), 1);
        QCOMPARE(int(scene.activChannels[0][1]), 1);
        QCOMPARE(StaticCount(scene), 2);
        s.ResetChannelMode(a, 0);
        QCOMPARE(int(s.editFlags[0][0]), 0);
        QCOMPARE(int(s.editLevels[0][0]), 0);
        QCOMPARE(int(scene.activChannels[0][0]), 0);
        QCOMPARE(StaticCount(scene), 1);
        // By address, the universe form drops the address level.
        scene.AddStaticLevel(0, 3, 50);
        s.ResetChannelMode(0, 3);
        QVERIFY(scene.staticLevels.isEmpty());

        s.ReleaseEditChannels();
        QVERIFY(!s.effectGenerator.effect);
        QCOMPARE(int(s.editFlags[0][1]), 0);
        s.editScene = nullptr;
    }

    // Colour and pan/tilt groups: only selected beams; the reset takes other
    // values as all, the restore does nothing for them.
    void colourAndPanTiltGroups()
    {
        ShowFixture f;
        CShow& s = *f.show;
        // Red, green, blue, white, then 16-bit pan and tilt.
        auto* profile = new CFixtureProfile;
        QList<int> kinds{vxChannelRed, vxChannelGreen, vxChannelBlue, vxChannelWhite,
                         vxChannelPan, vxChannelPan, vxChannelTilt, vxChannelTilt};
        for (int i = 0; i < kinds.size(); i++) {
            auto* channel = new CVXChannel;
            channel->type = kinds[i];
            channel->index = i;
            if (i >= 4) {
                channel->msb = i % 2 == 0;
                channel->lsb = !channel->msb;
                channel->index16Bits = channel->msb ? i + 1 : i - 1;
            }
            profile->modes[0]->channels.append(channel);
        }
        profile->Update();
        QVERIFY(profile->is16BitPanTilt && profile->hasW);
        CFixture* a = Patch(s, profile, 0, 0, 1);
        CFixture* b = Patch(s, profile, 10, 0, 2);
        s.UpdateShow(true, false);
        Select(s, {a});
        auto live = [&](int channel) { return s.liveFlags[0][channel] ? int(s.liveLevels[0][channel]) : -1; };
        s.RestoreSelectedColorActivMode(3, 77, false);
        QCOMPARE(live(3), 77);
        QCOMPARE(live(13), -1);
        s.RestoreSelectedColorActivMode(9, 66, false);
        QCOMPARE(live(0), -1);
        s.RestoreSelectedColorActivMode(1, 66, false);
        QCOMPARE(live(1), 66);
        s.ResetSelectedColorActivMode(9, false);
        QCOMPARE(live(1), -1);
        QCOMPARE(live(3), -1);

        s.RestoreSelectedPanTiltActivMode(1, 120, 7, false);
        QCOMPARE(live(6), 120);
        QCOMPARE(live(7), 7);
        QCOMPARE(live(4), -1);
        s.RestoreSelectedPanTiltActivMode(2, 9, 9, false);
        QCOMPARE(live(4), -1);
        s.RestoreSelectedPanTiltActivMode(0, 30, 3, false);
        s.ResetSelectedPanTiltActivMode(5, false);
        for (int c : {4, 5, 6, 7})
            QCOMPARE(live(c), -1);

        // A single channel with its 16-bit partner.
        Select(s, {a, b});
        s.RestoreSelectedPanTiltActivMode(0, 30, 3, false);
        QCOMPARE(live(14), 30);
        s.ResetSelectedChannelsActivMode(profile->GetCurMode()->GetChannel(4));
        for (int c : {4, 5, 14, 15})
            QCOMPARE(live(c), -1);
    }

    // Edit output while shows play: only what does not fight another scene.
    void enableEditDmx()
    {
        ShowFixture f;
        CShow& s = *f.show;
        QVERIFY(!s.EnableEditDmx());
        CScene* scene = s.curPage->AddScene("A", false);
        AddVirtualStep(scene, 0, 1000, {{0, 200}});
        CScene* other = s.curPage->AddScene("B", false);
        AddVirtualStep(other, 0, 1000, {{0, 100}});
        s.UpdateShow(true, false);
        s.usedUniverses[0] = 1;
        s.editScene = scene;
        QVERIFY(s.EnableEditDmx());
        QVERIFY(s.curPage->StartPlaying(other, -1, -1, false, false));
        s.OnTimer(25);
        QVERIFY(s.playing);
        QVERIFY(!s.EnableEditDmx()); // the playing scene uses its channel
        QVERIFY(s.curPage->StartPlaying(scene, -1, -1, false, false));
        s.OnTimer(25);
        QVERIFY(s.EnableEditDmx());
        CEffectScene empty("Fx");
        s.editScene = &empty;
        QVERIFY(!s.EnableEditDmx()); // cannot play
        s.editScene = nullptr;
    }

    // Channels of unselected fixtures leave the edit buffers; selected ones
    // take the scene's active channels where nothing was edited.
    void resetNoSelectedEditChannels()
    {
        ShowFixture f;
        CShow& s = *f.show;
        CFixtureProfile* profile = MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue});
        CFixture* a = Patch(s, profile, 0, 0, 1);
        CFixture* b = Patch(s, profile, 3, 0, 2);
        s.UpdateShow(true, false);
        CScene scene("S");
        s.editScene = &scene;
        scene.activChannels[0][2] = 1;
        s.editFlags[0][0] = 1;
        s.editLevels[0][4] = 9;
        s.editFlags[0][4] = 1;
        Select(s, {a});
        s.ResetNoSelectedEditChannels();
        QCOMPARE(QList<int>({s.editFlags[0][0], s.editFlags[0][1], s.editFlags[0][2]}), QList<int>({1, 0, 1}));
        QCOMPARE(int(s.editFlags[0][4]), 0);
        QCOMPARE(int(s.editLevels[0][4]), 0);
        Q_UNUSED(b);
        s.editScene = nullptr;
    }

    // A new selection while an effect scene is edited rewrites its static
    // levels; the windows refresh with the show busy.
    void updateSelection()
    {
        ShowFixture f;
        ModeHooks hooks;
        pMainWnd = &hooks;
        CShow& s = *f.show;
        CFixtureProfile* profile = MakeProfile({vxChannelDimmer});
        CFixture* a = Patch(s, profile, 0, 0, 1);
        CFixture* b = Patch(s, profile, 1, 0, 2);
        s.UpdateShow(true, false);
        CEffectScene scene("Fx");
        scene.AddStaticLevel(0, 300, 44);
        s.editScene = &scene;
        s.editLevels[0][7] = 5;
        s.editFlags[0][7] = 1;
        Select(s, {a, b});
        s.UpdateSelection();
        QCOMPARE(int(s.editFlags[0][7]), 0);
        QCOMPARE(int(s.editLevels[0][300]), 44);
        QCOMPARE(hooks.log, QStringList({"selection"}));
        QVERIFY(hooks.busyInSelection);
        QVERIFY(!s.busy);
        QVERIFY(s.selection.hasDimmer);
        s.editScene = nullptr;
    }
};

TAVREX_TEST(TestEditChanMode)
#include "tst_editchanmode.moc"
