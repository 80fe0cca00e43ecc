/*
 * Checks which ready-made effects a patch offers, creates and starts, then the main window's mask,
 * release, scene and monitor commands. Static hooks on Tavrex stand in for running the dialogs, so
 * a test sees what is proposed and answers in code. EffectsDialog records four lists of flags, in
 * the order preset, colour, matrix and pan/tilt effects; a family that does not apply gives an
 * empty list. The hooks are shared by the whole program and have to be cleared before the objects
 * they capture are gone.
 */
#include "../show/PatchHelpers.h"
#include "TestRegistry.h"
#include "WindowHelpers.h"
#include "effects/EffectKinds.h"
#include "effects/PanTiltEffect.h"
#include "effects/ReadyEffects.h"
#include "show/Mask.h"
#include "show/Matrix.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "ui/fixtures/FixturesView.h"
#include "ui/fixtures/FixturesWnd.h"
#include "ui/live/PageWnd.h"
#include "ui/live/PagesWnd.h"
#include "ui/patch/PatchRecords.h"
#include "ui/scene/AddEffectsDlg.h"
#include <QCheckBox>
#include <QTableWidget>
#include "ui/scene/DMXLevelsDlg.h"
#include <QAction>
#include <QInputDialog>

namespace {
// The add-effects dialog answered by the test: records the offers, then
// keeps the ticks as they are or unticks everything, or cancels.
struct EffectsDialog {
    // Keep and UntickAll both accept the dialog, the second with nothing chosen; Cancel refuses
    // it.
    enum Answer { Keep, UntickAll, Cancel };
    Answer answer = Keep;
    int runs = 0;
    QList<QList<bool>> offers;
    EffectsDialog()
    {
        // The lists come by reference, so a flag changed here is the caller's answer. The lambda
        // holds this, which ties the hook to the life of the object.
        Tavrex::execAddEffectsDlg = [this](QList<bool>& p, QList<bool>& c, QList<bool>& m, QList<bool>& t) {
            runs++;
            // Copied before the flags are cleared, so offers keeps what was proposed whatever the
            // answer is.
            offers = {p, c, m, t};
            if (answer == UntickAll)
                for (QList<bool>* list : {&p, &c, &m, &t})
                    for (bool& flag : *list)
                        flag = false;
            return answer != Cancel;
        };
    }
    ~EffectsDialog() { Tavrex::execAddEffectsDlg = nullptr; }
};

// Gives n flags, true at the listed positions: Flags(10, {1, 3}) ticks the second and the fourth
// of ten.
QList<bool> Flags(int n, QList<int> const& on = {})
{
    QList<bool> flags;
    for (int i = 0; i < n; i++)
        flags << on.contains(i);
    return flags;
}

QList<bool> All(int n)
{
    QList<bool> flags;
    for (int i = 0; i < n; i++)
        flags << true;
    return flags;
}

// A channel of the profile gets a preset of the kind starting at a level.
void AddPreset(CFixtureProfile* profile, int channel, int type, int start)
{
    auto* preset = new CVXPreset;
    preset->type = type;
    preset->dmxStart = start;
    preset->dmxEnd = 255;
    // The channel is an index into the profile's current mode, not a DMX address.
    profile->GetCurMode()->channels[channel]->presets.append(preset);
}

// Gives null when no scene has the id or its scene is empty. The callers cast the result to the
// kind they expect, so the id must match that kind.
CEffect* ReadyEffect(CShow& show, int id)
{
    CEffectScene* scene = show.GetEffectFromId(id);
    return scene && !scene->effects.isEmpty() ? scene->effects.first() : nullptr;
}
}

class TestReadyEffects : public QObject {
    Q_OBJECT
private slots:
    // The add-effects dialog itself: Escape creates nothing; an unticked row
    // is left out of what OK creates.
    void addEffectsDialog()
    {
        WindowFixture f;
        DialogRecorder boxes;
        Tavrex window;
        CShow& show = window.show;
        CFixtureProfile* head = MakeProfile({vxChannelPan, vxChannelTilt});
        show.profiles << head;
        QList<CFixtureProfile*> list{head};
        int rows = -1;
        // No EffectsDialog exists in this test, so the real dialog is built and passed to this
        // hook. Only CAddEffectsDlg may arrive here, as the cast is unchecked.
        Tavrex::execFrameDialog = [&](QDialog& d) {
            auto& dialog = static_cast<CAddEffectsDlg&>(d);
            rows = dialog.pTable->rowCount();
            QTest::keyClick(&dialog, Qt::Key_Escape);
            return dialog.result();
        };
        window.CreateEffects(list, nullptr, false);
        // The profile has only pan and tilt, so the ten rows are the ten pan/tilt effects.
        QCOMPARE(rows, 10);
        QVERIFY(show.effectScenes.isEmpty());
        Tavrex::execFrameDialog = [&](QDialog& d) {
            auto& dialog = static_cast<CAddEffectsDlg&>(d);
            // Row 1 belongs to the id panTiltEffectIds + 1, the one found absent below while its
            // neighbour exists.
            dialog.pTable->cellWidget(1, 0)->findChild<QCheckBox*>()->setChecked(false);
            return int(QDialog::Accepted);
        };
        window.CreateEffects(list, nullptr, false);
        Tavrex::execFrameDialog = nullptr;
        // Escape left nothing behind, so all ten were offered again; one unticked leaves nine.
        QCOMPARE(show.effectScenes.size(), 9);
        QVERIFY(!show.GetEffectId(panTiltEffectIds + 1));
        QVERIFY(show.GetEffectId(panTiltEffectIds + 2));
    }

    // What is offered for the patched profiles, family by family.
    void offers()
    {
        WindowFixture f;
        DialogRecorder boxes;
        Tavrex window;
        CShow& show = window.show;
        EffectsDialog dialog;
        dialog.answer = EffectsDialog::Cancel; // offers only, nothing made
        auto own = [&](CFixtureProfile* p) {
            show.profiles << p;
            return p;
        };
        CFixtureProfile* rgbDimmer = own(MakeProfile({vxChannelDimmer, vxChannelRed, vxChannelGreen, vxChannelBlue}));
        CFixtureProfile* head = own(MakeProfile({vxChannelPan, vxChannelTilt, vxChannelShutter, vxChannelPrism}));
        AddPreset(head, 2, vxPresetShutterOpen, 0); // a range from 0 opens nothing
        // Unlike the shutter range above, this one starts above 0, and the prism entry is offered
        // for it.
        AddPreset(head, 3, vxPresetPrism, 10);
        // A shutter channel with no preset at all, to set against the head, whose shutter preset
        // starts at 0.
        CFixtureProfile* shutter = own(MakeProfile({vxChannelShutter, vxChannelIris}));
        AddPreset(shutter, 1, vxPresetIris, 0);
        CFixtureProfile* dimmer = own(MakeProfile({vxChannelDimmer}));
        CMatrix matrix(rgbDimmer, 1, 2, 2, eFixtDrawSymbol);

        QList<CFixtureProfile*> list{rgbDimmer};
        window.CreateEffects(list, nullptr, false);
        // Position 0 of the preset list is the dimmer. The colour channels bring all seven colour
        // effects, and with neither matrix nor pan/tilt the last two lists are empty.
        QCOMPARE(dialog.offers, (QList<QList<bool>>{Flags(10, {0}), All(7), {}, {}}));

        list = {head};
        window.CreateEffects(list, nullptr, false);
        // Only the prism at position 4 is ticked; the shutter entry at position 1 is not, because
        // its preset starts at 0.
        QCOMPARE(dialog.offers, (QList<QList<bool>>{Flags(10, {4}), {}, {}, All(10)}));

        list = {shutter};
        window.CreateEffects(list, nullptr, false);
        // Position 1 is the shutter and 3 the iris. A start of 0 rules out the shutter entry but
        // not the iris one.
        QCOMPARE(dialog.offers, (QList<QList<bool>>{Flags(10, {1, 3}), {}, {}, {}}));

        // A matrix without colour offers no matrix entry.
        list = {dimmer};
        window.CreateEffects(list, &matrix, false);
        QCOMPARE(dialog.offers, (QList<QList<bool>>{Flags(10, {0}), {}, {}, {}}));

        list = {rgbDimmer};
        window.CreateEffects(list, &matrix, false);
        QCOMPARE(dialog.offers, (QList<QList<bool>>{Flags(10, {0}), All(7), All(5), {}}));
        QVERIFY(show.effectScenes.isEmpty());

        // Made, then a second patch of the same kind offers only what is missing.
        dialog.answer = EffectsDialog::Keep;
        window.CreateEffects(list, &matrix, false);
        QCOMPARE(show.effectScenes.size(), 1 + 7 + 5);
        QCOMPARE(show.effectScenes[1]->name, QString("RGB"));
        // Scene 0 is the dimmer, so scene 1 is the first colour effect. takeAt unlinks it from the
        // show before it is deleted.
        delete show.effectScenes.takeAt(1);
        dialog.runs = 0;
        window.CreateEffects(list, &matrix, false);
        // Families whose effects all exist keep their full length with no flag set; only the
        // removed colour effect is ticked.
        QCOMPARE(dialog.offers, (QList<QList<bool>>{Flags(10), Flags(7, {0}), Flags(5), {}}));
        window.CreateEffects(list, &matrix, false);
        QCOMPARE(dialog.runs, 1); // all there: no dialog
        // The matrix is declared after the window and is destroyed before it. The effects still in
        // the show must not point to it by then.
        for (CEffectScene* scene : show.effectScenes)
            for (CEffect* effect : scene->effects)
                effect->matrix = nullptr; // the matrix is the test's
    }

    // The parameters the tables give some of the effects.
    void parameters()
    {
        WindowFixture f;
        DialogRecorder boxes;
        Tavrex window;
        CShow& show = window.show;
        EffectsDialog dialog;
        CFixtureProfile* head = MakeProfile({vxChannelPan, vxChannelTilt, vxChannelRed, vxChannelGreen, vxChannelBlue});
        show.profiles << head;
        QList<CFixtureProfile*> list{head};
        window.CreateEffects(list, nullptr, false);

        auto* rgbw = static_cast<CGradientEffect*>(ReadyEffect(show, 101));
        QVERIFY(rgbw && rgbw->kind == effectGradient);
        // Five pegs, evenly spaced from 0 to 1, with red on the last.
        QCOMPARE(rgbw->pegPositions, (QList<double>{0, 0.25, 0.5, 0.75, 1}));
        QCOMPARE(rgbw->pegColors.last(), CVXColor(255, 0, 0, 0));
        QCOMPARE(rgbw->length, 10000);
        QCOMPARE(rgbw->gradientType, 1);

        auto* white = static_cast<CTrichroEffect*>(ReadyEffect(show, 105));
        QCOMPARE(white->trichroType, trichroRandom);
        QCOMPARE(white->colors, (QList<CVXColor>{CVXColor(0, 0, 0, 0), CVXColor(255, 255, 255, 0)}));
        QCOMPARE(white->stepTime, 80);

        auto* center = static_cast<CPanTiltEffect*>(ReadyEffect(show, 309));
        QVERIFY(center && center->kind == effectPanTilt);
        // 32767 is the middle of the 16 bit range, 65535 / 2 cut to a whole number, so the single
        // control point sits at the centre of both axes.
        QCOMPARE(center->ctrlX, QVector<int>{32767});
        QCOMPARE(center->ctrlY, QVector<int>{32767});
        QCOMPARE(center->nbPointsPerCtrl, 4);
        auto* phasing = static_cast<CPanTiltEffect*>(ReadyEffect(show, 308));
        QCOMPARE(phasing->phase, 20);
        QCOMPARE(phasing->HeldControls(), 4);
        QCOMPARE(show.GetEffectFromId(300)->name, QString("Square"));
    }

    // A new matrix of an RGB profile with a dimmer, end to end: laid out,
    // selected, its effects made through the dialog, "Dimmer" and "Shutter
    // open" started at 100 even when unticked, once an earlier patch made them.
    void patchEndToEnd()
    {
        WindowFixture f;
        DialogRecorder boxes;
        Tavrex window;
        CShow& show = window.show;
        EffectsDialog dialog;
        CFixturesWnd* wnd = window.pFixturesWnd;
        CFixtureProfile* profile = MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue, vxChannelDimmer,
                                                vxChannelShutter});
        // An opening range that starts above 0, so the shutter entry is offered next to the
        // dimmer.
        AddPreset(profile, 4, vxPresetShutterOpen, 20);
        show.profiles << profile;

        CPatchLists lists;
        CDrawMatrix record(profile, 1, 2, 2);
        QList<CDrawFixture*> owned;
        // Four fixtures of five channels at addresses 0, 5, 10 and 15. Each record goes into the
        // matrix and into the patch lists, and k = 3 puts its cell at (20, 20), the lower right.
        for (int k = 0; k < 4; k++) {
            auto* r = new CDrawFixture(profile, 0, 5 * k, 1);
            r->id = 100 + k;
            r->name = QString("M.%1").arg(k);
            owned << r;
            record.fixtures << r;
            record.cells << new QRect((k % 2) * 20, (k / 2) * 20, 20, 20);
            lists.fixtures << r;
        }
        lists.matrices << &record;
        wnd->ApplyPatch(lists);
        // The patch has been applied by now and the show has its own objects, so the records can
        // go.
        qDeleteAll(owned);

        CMatrix* matrix = show.globalGroup->GetMatrixFromID(1);
        QVERIFY(matrix && matrix->item);
        QCOMPARE(wnd->view->matrixItems, QList<CMatrixItem*>{matrix->item});
        QCOMPARE(show.curGroup->selectedFixtures.size(), 4);
        QCOMPARE(dialog.offers, (QList<QList<bool>>{Flags(10, {0, 1}), All(7), All(5), {}}));
        // Two preset, seven colour and five matrix effects, fourteen scenes in all.
        QCOMPARE(show.effectScenes.size(), 2 + 7 + 5);
        // The timer step brings the started effects into play; the playing list is read only after
        // it.
        show.OnTimer(25);
        QCOMPARE(show.playingEffects.size(), 2);
        QCOMPARE(static_cast<CPresetEffect*>(ReadyEffect(show, 0))->value, 100);
        show.WriteDmxLevels();
        // The first cell starts at address 0 and its dimmer is the fourth channel, index 3. A
        // value of 100 comes out as full level.
        QCOMPARE(int(show.finalLevels[0][3]), 255); // the first cell's dimmer
        QVERIFY(window.showModified);

        // A second patch: nothing ticked, yet both start again.
        window.ReleaseEffects();
        // The release shows in the playing list after a timer step.
        show.OnTimer(25);
        QVERIFY(show.playingEffects.isEmpty());
        dialog.answer = EffectsDialog::UntickAll;
        CPatchLists more;
        // A fixture outside the matrix, with -1 as the last argument where the cells have the
        // matrix id 1. Address 40 is clear of the cells, which end at 19.
        CDrawFixture single(profile, 0, 40, -1);
        single.id = 7;
        more.fixtures << &single;
        wnd->ApplyPatch(more);
        QCOMPARE(show.effectScenes.size(), 2 + 7 + 5);
        show.OnTimer(25);
        QCOMPARE(show.playingEffects.size(), 2);
        QCOMPARE(show.curGroup->selectedFixtures.size(), 1);
    }

    // Masks from the live levels, or in edit mode from the edited channels.
    void masks()
    {
        WindowFixture f;
        DialogRecorder boxes;
        Tavrex window;
        CShow& show = window.show;
        show.usedUniverses[1] = 1;
        // The live and the edited channel differ in number and level, so each mask shows which of
        // the two tables it was read from.
        show.liveFlags[1][7] = 1;
        show.liveLevels[1][7] = 99;
        show.editFlags[1][9] = 1;
        show.editLevels[1][9] = 44;
        QString proposed;
        // The name is read but not changed, so accepting the dialog takes the proposed one.
        Tavrex::execFrameDialog = [&](QDialog& d) {
            proposed = static_cast<QInputDialog&>(d).textValue();
            return int(QDialog::Accepted);
        };
        window.AddMask();
        QCOMPARE(proposed, QString("Mask 1"));
        QCOMPARE(show.masks.size(), 1);
        QCOMPARE(show.masks[0]->name, QString("Mask 1"));
        QCOMPARE(show.masks[0]->levels.size(), 1);
        QCOMPARE(show.masks[0]->levels[0].channel, 7);
        QCOMPARE(int(show.masks[0]->levels[0].level), 99);

        window.loop.editMode = true;
        window.AddMask();
        QCOMPARE(proposed, QString("Mask 2"));
        QCOMPARE(show.masks[1]->levels.size(), 1);
        QCOMPARE(show.masks[1]->levels[0].channel, 9);
        QCOMPARE(int(show.masks[1]->levels[0].level), 44);
        window.loop.editMode = false;

        // Accepted with an empty name, or cancelled: no mask.
        Tavrex::execFrameDialog = [&](QDialog& d) {
            static_cast<QInputDialog&>(d).setTextValue(QString());
            return int(QDialog::Accepted);
        };
        window.AddMask();
        // A refusal adds nothing either, so the count below covers both calls.
        Tavrex::execFrameDialog = [&](QDialog&) { return int(QDialog::Rejected); };
        window.AddMask();
        QCOMPARE(show.masks.size(), 2);

        // The scene editor, while shown, refreshes its mask list.
        struct MaskList : CLiveEditor {
            int* refreshed;
            MaskList(int* r, QWidget* parent) : CLiveEditor(parent), refreshed(r) {}
            void UpdateMasks() override { ++*refreshed; }
        };
        int refreshed = 0;
        // The editor factory is static, and the replacement holds a reference to the local
        // counter. The old one is kept here and put back before the test ends.
        const auto editors = CPagesWnd::createEditor;
        CPagesWnd::createEditor = [&](int view, QWidget* parent) -> CLiveEditor* {
            return view == CLiveEditor::SceneEditor ? new MaskList(&refreshed, parent) : nullptr;
        };
        window.pPagesWnd->ShowEditSceneWnd(-1, false);
        // Opening the editor may refresh the list too, so the count starts again from 0 and the
        // one refresh can only come from AddMask.
        refreshed = 0;
        Tavrex::execFrameDialog = [&](QDialog&) { return int(QDialog::Accepted); };
        window.AddMask();
        QCOMPARE(show.masks.size(), 3);
        QCOMPARE(refreshed, 1);
        CPagesWnd::createEditor = editors;
        Tavrex::execFrameDialog = nullptr;
    }

    // Release Live lets the live channels go and the output follows at once.
    void releaseCommands()
    {
        WindowFixture f;
        DialogRecorder boxes;
        Tavrex window;
        CShow& show = window.show;
        show.usedUniverses[0] = 1;
        show.liveFlags[0][3] = 1;
        show.liveLevels[0][3] = 200;
        // The levels are written straight into the show, so the window has to be told that the
        // live channels changed; the tick then enables the action and writes the output.
        window.liveChanged = true;
        window.loop.Tick(25);
        QVERIFY(window.pReleaseLiveAct->isEnabled());
        QCOMPARE(int(show.finalLevels[0][3]), 200);
        window.pReleaseLiveAct->trigger();
        QVERIFY(!show.HasLiveChannels());
        // No tick lies between the trigger and this check: the command itself has to write the
        // output.
        QCOMPARE(int(show.finalLevels[0][3]), 0);
        QVERIFY(!window.pReleaseLiveAct->isEnabled());

        // Add Scene on a page of scenes adds a scene there.
        window.pPagesWnd->SetCurPage(0);
        const int before = show.curPage->scenes.size();
        window.pAddSceneAct->trigger();
        QCOMPARE(show.curPage->scenes.size(), before + 1);
        QVERIFY(window.showModified);

        // The DMX levels monitor: the action shows it, then closes it.
        window.pDmxLevelsAct->trigger();
        // The pointer is kept so that the last check can tell the same monitor shown again from a
        // new one.
        QWidget* monitor = window.pDmxLevelsDlg;
        QVERIFY(window.pDmxLevelsAct->isChecked() && monitor && monitor->isVisible());
        window.pDmxLevelsAct->trigger();
        QVERIFY(!window.pDmxLevelsAct->isChecked() && !monitor->isVisible());
        window.pDmxLevelsAct->trigger();
        QCOMPARE(window.pDmxLevelsDlg, monitor); // made once
    }
};
TAVREX_TEST(TestReadyEffects)
#include "tst_readyeffects.moc"
