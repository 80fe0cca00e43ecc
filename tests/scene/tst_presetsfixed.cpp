/*
 * Checks the panel's colour and pan/tilt controls against a small patched show, and the lending of
 * the colour control to an effect editor. A case makes profiles, patches them and selects the
 * fixtures; the panel then builds or reuses its controls, and the case drives them through
 * actions, mouse presses or direct calls. Results are read from the show's live levels and flags
 * in universe 0, or from a fake editor that records the colours reported to it. A case that
 * changes live flags after selecting must call UpdateActivChannels before it looks at the modes.
 */
#include "PresetCtrlHelpers.h"
#include "TestRegistry.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/TavSlider.h"
#include "show/Group.h"
#include "ui/scene/ChannelPresetCtrl.h"
#include "ui/scene/ColorCircleCtrl.h"
#include "ui/scene/ColorPresetCtrl.h"
#include "ui/scene/PanTiltGridCtrl.h"
#include "ui/scene/PanTiltPresetCtrl.h"
#include <QPointer>
#include <QtTest>

namespace {
// An open colour effect editor as the effect host will hold it.
struct FakeEditor : QObject, CColorEditorLink {
    // A QPointer turns null when the control is deleted, so a case can tell a replaced control
    // from a dangling one.
    QPointer<CColorPresetCtrl> ctrl;
    QList<CVXColor> colours;
    void SetColorCtrl(CColorPresetCtrl* c) override { ctrl = c; }
    void OnColorChanged(unsigned char r, unsigned char g, unsigned char b, unsigned char w) override
    {
        colours.append(CVXColor(r, g, b, w));
    }
    // Gives the QObject behind the link, an object whose deletion Qt can report; one case below
    // deletes its editor midway.
    QObject* LinkObject() override { return this; }
};

struct PanelFixture : CtrlFixture {
    // The order matters: the group's list comes first, the show derives its selection from it, and
    // the panel reads the show last.
    void Select(QList<CFixture*> const& fixtures)
    {
        show->curGroup->selectedFixtures = fixtures;
        show->UpdateFixturesSelection();
        panel.UpdateSelection();
    }
    // Reads universe 0 only, so a case using this must patch its fixtures there. The channel
    // counts from 0.
    unsigned char Live(int channel) const { return show->liveLevels[0][channel]; }
};

// Makes a new profile object on each call. Two calls with the same path still count as one fixture
// type for the panel, which the first case relies on.
CFixtureProfile* Rgb(QString const& path, QList<int> kinds = {vxChannelRed, vxChannelGreen, vxChannelBlue})
{
    CFixtureProfile* p = MakeProfile(kinds);
    p->path = path;
    return p;
}

// Two beams: master colour and pan/tilt beside per-beam colour and pan/tilt.
CFixtureProfile* TwoBeams()
{
    // The beam list of each channel: b0 and b1 hold one byte, the beam's index, while the channels
    // given the empty list come out as the master ones. Channel offsets are therefore 0-2 master
    // colour, 3-5 and 6-8 the beams' colours, 9-10 master pan/tilt, 11-12 and 13-14 the beams'
    // pan/tilt. The checks on live levels below depend on this order.
    const QByteArray all, b0(1, 0), b1(1, 1);
    CFixtureProfile* p = MakeProfile(
        {vxChannelRed, vxChannelGreen, vxChannelBlue, vxChannelRed, vxChannelGreen, vxChannelBlue, vxChannelRed,
         vxChannelGreen, vxChannelBlue, vxChannelPan, vxChannelTilt, vxChannelPan, vxChannelTilt, vxChannelPan,
         vxChannelTilt},
        {QPointF(0, 0), QPointF(1, 0)}, {all, all, all, b0, b0, b0, b1, b1, b1, all, all, b0, b0, b1, b1});
    p->path = "two";
    return p;
}
} // namespace

// Each slot is a separate Qt Test case with its own PanelFixture, so no show or panel state passes
// between them. The moc include at the end is needed because a Q_OBJECT class is defined in a
// source file.
class TestPresetsFixed : public QObject {
    Q_OBJECT
private slots:
    void colourControlOfRgbFixtures()
    {
        PanelFixture f;
        CFixture* a = Patch(*f.show, Rgb("rgb"), 0, 0, 1);
        // Three channels from address 3, directly after the first fixture's 0 to 2, so channel 3
        // is this fixture's red.
        CFixture* b = Patch(*f.show, Rgb("rgb"), 3, 0, 2);
        f.Select({a, b});
        CColorPresetCtrl* ctrl = f.panel.ColorCtrl();
        QVERIFY(ctrl);
        QVERIFY(!f.panel.MasterColorCtrl() && !f.panel.PanTiltCtrl());
        QCOMPARE(f.panel.GetPresetCtrl(-3), ctrl);
        // Red, green and blue are taken over by the colour control and get no channel controls of
        // their own.
        QVERIFY(f.panel.channelCtrls.isEmpty());
        // A fixed colour goes live into every selected fixture.
        ctrl->staticActs[0]->trigger();
        QCOMPARE(QList<int>({f.Live(0), f.Live(1), f.Live(2), f.Live(3), f.Live(4)}), QList<int>({255, 0, 0, 255, 0}));
        // The modes follow: both red channels live.
        f.panel.UpdateActivChannels();
        QCOMPARE(int(ctrl->modes[0]->m_nMode), int(chanLive));
        // One fixture's red let go: mixed.
        f.show->liveFlags[0][3] = 0;
        f.panel.UpdateActivChannels();
        QCOMPARE(int(ctrl->modes[0]->m_nMode), int(chanMixed));
        // One mixed component is enough to make the common switch mixed as well.
        QCOMPARE(int(ctrl->trichroMode->m_nMode), int(chanMixed));
        // The same types selected again keep the control.
        f.Select({b});
        QCOMPARE(f.panel.ColorCtrl(), ctrl);
    }

    void cmyLevelsAndNoWhite()
    {
        PanelFixture f;
        CFixture* a = Patch(*f.show, Rgb("cmy", {vxChannelCyan, vxChannelMagenta, vxChannelYellow}), 0);
        // Levels and flags are in place before the selection, so the control picks them up as it
        // is built.
        for (int c = 0; c < 3; c++) {
            f.show->liveFlags[0][c] = 1;
            f.show->finalLevels[0][c] = (unsigned char)(c == 0 ? 55 : c == 1 ? 0 : 255);
        }
        f.Select({a});
        CColorPresetCtrl* ctrl = f.panel.ColorCtrl();
        QVERIFY(ctrl && ctrl->cmy && !ctrl->rgbw);
        // The wheel shows the complement of each level: 255 - 55 = 200 red, 255 - 0 = 255 green,
        // 255 - 255 = 0 blue.
        QCOMPARE(ctrl->wheel->GetVXColor(), CVXColor(200, 255, 0, 0));
        QCOMPARE(ctrl->faders[0]->m_nValue, 55); // cyan as it stands
        QCOMPARE(int(ctrl->modes[0]->m_nMode), int(chanLive));
        // The fourth mode has no channel behind it in this three-channel profile and stays off
        // although the other channels are live.
        QCOMPARE(int(ctrl->modes[3]->m_nMode), int(chanOff));
        // Showing the levels wrote nothing back.
        QCOMPARE(f.Live(0), (unsigned char)0);
        // The wheel's report is RGB, the fixture gets CMY.
        ctrl->staticActs[0]->trigger();
        // Red (255, 0, 0) is inverted for each component into cyan 0, magenta 255, yellow 255.
        QCOMPARE(QList<int>({f.Live(0), f.Live(1), f.Live(2)}), QList<int>({0, 255, 255}));
    }

    void masterControlsAndEffectModes()
    {
        PanelFixture f;
        CFixtureProfile* p = TwoBeams();
        QVERIFY(p->hasMasterColor && p->hasColor && p->hasMasterPanTilt && p->hasPanTilt);
        f.Select({Patch(*f.show, p, 0)});
        CColorPresetCtrl* mc = f.panel.MasterColorCtrl();
        CPanTiltPresetCtrl* mpt = f.panel.MasterPanTiltCtrl();
        QVERIFY(mc && f.panel.ColorCtrl() && mpt && f.panel.PanTiltCtrl());
        QVERIFY(!mc->toolGroup);
        // Both effect modes reach the per-beam controls only; the master controls must keep
        // chanOff and stay unlocked.
        f.panel.SetTrichroEffectMode();
        f.panel.SetPanTiltEffectMode();
        QCOMPARE(int(f.panel.ColorCtrl()->modes[1]->m_nMode), int(chanFx));
        QCOMPARE(int(f.panel.PanTiltCtrl()->tiltMode->m_nMode), int(chanFx));
        QVERIFY(f.panel.PanTiltCtrl()->tiltLocked);
        QCOMPARE(int(mc->modes[1]->m_nMode), int(chanOff));
        QCOMPARE(int(mpt->tiltMode->m_nMode), int(chanOff));
        QVERIFY(!mpt->tiltLocked);
        // Only the colour control's own effect mode locks.
        QVERIFY(f.panel.ColorCtrl()->wheel->isEnabled());
        f.panel.SetChannelEffectMode(vxChannelGreen);
        QVERIFY(!f.panel.ColorCtrl()->wheel->isEnabled());
        // One call undoes the colour and the pan/tilt effect modes together.
        f.panel.RestoreEffectMode();
        QVERIFY(f.panel.ColorCtrl()->wheel->isEnabled());
        QVERIFY(!f.panel.PanTiltCtrl()->tiltLocked);
        QCOMPARE(int(f.panel.PanTiltCtrl()->tiltMode->m_nMode), int(chanOff));

        // The master's common switch applies the master's own position, fine values and spreads.
        mpt->SetPanTilt(0x12, 0x34, 0, 0, true);
        mpt->panOffset->m_nValue = 5;
        // A different position in the per-beam control shows which one the switch reads: taking
        // the wrong one would put 0x99 on channels 9 and 10. Channel 11, the first beam's pan,
        // stays 0, so setting a position this way sends nothing.
        f.panel.PanTiltCtrl()->SetPanTilt(0x99, 0x99, 0, 0, true);
        SendMouse(mpt->panTiltMode, QEvent::MouseButtonPress, QPoint(2, 2));
        QCOMPARE(QList<int>({f.Live(9), f.Live(10), f.Live(11)}), QList<int>({0x12, 0x34, 0}));
        // The master colour switch switched off lets the master colour go.
        mc->staticActs[0]->trigger();
        QCOMPARE(f.Live(0), (unsigned char)255);
        QVERIFY(f.show->liveFlags[0][0]);
        // The colour just picked made the switch live, so this press turns it off.
        SendMouse(mc->trichroMode, QEvent::MouseButtonPress, QPoint(2, 2));
        QVERIFY(!f.show->liveFlags[0][0]);
        // Channel 3 is the first beam's red, which the master control must not have touched.
        QVERIFY(!f.show->liveFlags[0][3]);
    }

    void lentControlSurvivesRebuilds()
    {
        PanelFixture f;
        FakeEditor editor;
        // Has no colour channels, so a colour control can appear only by being lent.
        CFixtureProfile* spot = Rgb("spot", {vxChannelDimmer, vxChannelShutter});
        CFixture* a = Patch(*f.show, spot, 0, 0, 1);
        CFixture* rgb = Patch(*f.show, Rgb("rgb"), 10, 0, 2);
        f.Select({a});
        // The callback hands out the address of a local, so the editor has to stay alive while the
        // panel may ask for it.
        f.panel.openColorEditor = [&] { return &editor; };
        f.panel.DisplayEffectColorPicker();
        QVERIFY(f.panel.lent);
        CColorPresetCtrl* lent = f.panel.ColorCtrl();
        QVERIFY(lent);
        QCOMPARE(editor.ctrl.data(), lent);
        QCOMPARE(f.panel.tops.value(0), lent);
        lent->staticActs[2]->trigger();
        QCOMPARE(editor.colours.value(0), CVXColor(0, 0, 255, 0));
        // Another selection, then none at all: rebuilt in the first column, still lent.
        for (QList<CFixture*> selection : {QList<CFixture*>{rgb}, QList<CFixture*>{}}) {
            // The first selection has colour of its own, the second has no fixtures; both must
            // leave one colour control in the first column, connected to the editor.
            f.Select(selection);
            QVERIFY(f.panel.lent);
            QVERIFY(f.panel.ColorCtrl());
            QCOMPARE(f.panel.tops.value(0), f.panel.ColorCtrl());
            QCOMPARE(editor.ctrl.data(), f.panel.ColorCtrl());
            // Emptied so that the comparison below proves exactly one report, from the rebuilt
            // control.
            editor.colours.clear();
            f.panel.ColorCtrl()->staticActs[4]->trigger();
            QCOMPARE(editor.colours, QList<CVXColor>({CVXColor(0, 255, 0, 0)}));
        }
        f.panel.ReleaseEffectColorPicker();
        QVERIFY(!f.panel.lent);
        // With nothing selected only the loan kept the control, so releasing it leaves the row
        // empty.
        QVERIFY(!f.panel.ColorCtrl());
        QVERIFY(!editor.ctrl);
        QVERIFY(f.panel.columns.isEmpty());
    }

    void editorGivenTheExistingControlFollowsRebuilds()
    {
        PanelFixture f;
        // Allocated on the heap because the case deletes it before the panel goes.
        auto* editor = new FakeEditor;
        CFixture* a = Patch(*f.show, Rgb("rgb"), 0, 0, 1);
        CFixture* b = Patch(*f.show, Rgb("rgbw", {vxChannelRed, vxChannelGreen, vxChannelBlue, vxChannelWhite}), 10, 0, 2);
        f.Select({a});
        CColorPresetCtrl* existing = f.panel.ColorCtrl();
        const int columns = f.panel.columns.size();
        // The selection already has a colour control, so nothing is lent and no column is added.
        f.panel.DisplayEffectColorPicker();
        QVERIFY(!f.panel.lent);
        QCOMPARE(f.panel.ColorCtrl(), existing);
        QCOMPARE(f.panel.columns.size(), columns);
        // The host hands the existing control to its editor itself.
        editor->SetColorCtrl(existing);
        f.panel.openColorEditor = [&] { return editor; };
        // A rebuild deletes that control: the editor gets the new one, never a dangling one.
        f.Select({b});
        QVERIFY(f.panel.ColorCtrl() != nullptr);
        QCOMPARE(editor->ctrl.data(), f.panel.ColorCtrl());
        // Setting the wheel this way must not count as a report: after the action below the editor
        // holds one colour, not two.
        editor->ctrl->wheel->SetVXColor(CVXColor(1, 2, 3, 4), true);
        f.panel.ColorCtrl()->staticActs[0]->trigger();
        QCOMPARE(editor->colours.size(), 1);
        // A closed editor ends the connection.
        delete editor;
        // The callback still captures the deleted pointer, so it is cleared before the panel can
        // call it again.
        f.panel.openColorEditor = nullptr;
        f.panel.ColorCtrl()->staticActs[1]->trigger();
    }
};

TAVREX_TEST(TestPresetsFixed)
#include "tst_presetsfixed.moc"
