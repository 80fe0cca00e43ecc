/*
 * Follows a preset effect from its editor to the DMX levels. Two fixtures of two dimmers are
 * patched and the first is selected; the editor opened on an effect scene then marks that
 * fixture's faders, and Ok stores one effect in the scene. The scene is started last, and a timer
 * step and a level write bring it to the output, where the unselected fixture has to stay at 0.
 */
#include "../show/PatchHelpers.h"
#include "TestRegistry.h"
#include "WindowHelpers.h"
#include "effects/EffectGenerator.h"
#include "show/Scene.h"
#include "ui/effects/EffectsWnd.h"
#include "ui/effects/PresetEffectWnd.h"
#include "ui/live/PagesWnd.h"
#include "ui/scene/CursorsWnd.h"
#include "base/widgets/SmallControls.h"
#include "ui/scene/DmxSlider.h"
#include <QCheckBox>
#include <QtTest>

class TestPresetEffect : public QObject {
    Q_OBJECT
private slots:
    // A preset effect scene with the dimmer kind chosen: the main window's
    // channel faders show "Fx" on the selection's dimmers while the editor
    // is open and leave it on Ok; started, the scene sets those dimmers to
    // its level and the other fixture's stay dark.
    void dimmersFromAnEffectScene()
    {
        WindowFixture f;
        OwnedWindow window(new Tavrex);
        CShow& show = window->show;
        auto* profile = new CFixtureProfile;
        for (int i = 0; i < 2; i++) {
            auto* channel = new CVXChannel;
            channel->type = vxChannelDimmer;
            channel->index = i;
            profile->modes[0]->channels.append(channel);
        }
        profile->Update();
        CFixture* a = Patch(show, profile, 0, 0, 1);
        // The profile has two channels, so the second fixture starts at address 2 and the four
        // faders below cover both fixtures.
        Patch(show, profile, 2, 0, 2);
        show.UpdateShow(true, false);
        CEffectScene* scene = show.AddEffectScene();
        window->UpdateShow();
        window->resize(1200, 800);
        window->QWidget::show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        SelectFixture(window, a);

        CPagesWnd* pages = window->pPagesWnd;
        pages->ShowEffectWnd(scene, effectPreset, false);
        auto* host = qobject_cast<CEffectsWnd*>(pages->editors[CLiveEditor::EffectEditor]);
        QVERIFY(host);
        auto* editor = qobject_cast<CPresetEffectWnd*>(host->m_pEffectWnd);
        QVERIFY(editor);
        QCOMPARE(editor->m_pChannelList->count(), 1);
        editor->m_pChannelList->item(0)->setSelected(true);
        CDmxSliderCtrl* const* strips = window->pCursorsWnd->pChannelsWnd->strips;
        // Reads the faders anew at each call, so the same four can be compared while the editor is
        // open and after it closes.
        auto modes = [&] {
            QList<int> list;
            for (int c = 0; c < 4; c++)
                list << int(strips[c]->pModeCtrl->m_nMode);
            return list;
        };
        QCOMPARE(modes(), (QList<int>{chanFx, chanFx, chanOff, chanOff}));
        editor->m_pCursor->setChecked(false); // level 50 % of the range

        // Return stands for the Ok button; the editor slot is empty afterwards.
        host->KeyPressedEvent(Qt::Key_Return, false);
        QVERIFY(!pages->editors[CLiveEditor::EffectEditor]);
        QVERIFY(!modes().contains(chanFx));
        QCOMPARE(scene->effects.size(), 1);

        QVERIFY(show.StartPlayingEffect(show.effectScenes.indexOf(scene)));
        // The timer step works out the effect and WriteDmxLevels then fills finalLevels; read
        // earlier, the array would not show the effect.
        show.OnTimer(25);
        show.WriteDmxLevels();
        unsigned char const* out = show.finalLevels[0];
        // Half of 255 is 127.5, cut to 127.
        QCOMPARE((QList<int>{out[0], out[1], out[2], out[3]}), (QList<int>{127, 127, 0, 0}));
    }
};

TAVREX_TEST(TestPresetEffect)

#include "tst_preseteffect.moc"
