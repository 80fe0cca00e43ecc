#include "TestRegistry.h"
#include "tests/effects/EffectHelpers.h"
#include "base/widgets/ColorChooser.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/VXMessageBox.h"
#include "base/widgets/VXTimeEdit.h"
#include "effects/EffectGenerator.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/Step.h"
#include "ui/effects/EffectsWnd.h"
#include "ui/effects/TrichroEffectWnd.h"
#include "ui/effects/TrichroPreviewWnd.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <algorithm>

namespace {
struct HostHooks : CMainHooks {
    QList<CScene*> renamed;
    void UpdateSceneName(CScene* scene) override { renamed << scene; }
};

// A small show: an RGB, a CMY and a dimmer-only fixture, all selected, and
// the host over the show's generator. Message boxes answer `answer`.
struct HostFixture : ShowFixture {
    HostHooks hooks;
    CFixture* rgb = nullptr;
    CFixture* cmy = nullptr;
    CFixture* dimmer = nullptr;
    int answer = QMessageBox::No;
    int questions = 0;
    CEffectsWnd host;
    QList<QList<QVariant>> closed;

    explicit HostFixture(bool patch = true) : host(&show->effectGenerator)
    {
        pMainWnd = &hooks;
        if (patch) {
            rgb = Patch(*show, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}), 0, 0, 1);
            cmy = Patch(*show, MakeProfile({vxChannelCyan, vxChannelMagenta, vxChannelYellow, vxChannelWhite}), 10, 0, 2);
            dimmer = Patch(*show, MakeProfile({vxChannelDimmer}), 20, 0, 3);
            Select({rgb, cmy, dimmer});
        }
        SetVXMessageBox([this](QMessageBox::Icon, QWidget*, QString const&, QString const&,
                               QMessageBox::StandardButtons) {
            questions++;
            return answer;
        });
        QObject::connect(&host, QOverload<bool, bool>::of(&CLiveEditor::closeWnd),
                         [this](bool a, bool b) { closed << QList<QVariant>{a, b}; });
    }
    ~HostFixture()
    {
        host.Release(true);
        show->effectGenerator.Release(true);
        SetVXMessageBox(nullptr);
    }
    void Select(QList<CFixture*> const& fixtures)
    {
        show->curGroup->selectedFixtures = fixtures;
        for (CFixture* f : show->globalGroup->fixtures)
            std::fill(f->selectedBeams.begin(), f->selectedBeams.end(), fixtures.contains(f));
        show->UpdateFixturesSelection();
    }
    CTrichroEffectWnd* Editor() const { return qobject_cast<CTrichroEffectWnd*>(host.m_pEffectWnd); }
    CTrichroEffect* Effect() const { return static_cast<CTrichroEffect*>(show->effectGenerator.effect); }
    CEffectScene* EffectScene()
    {
        CEffectScene* scene = show->AddEffectScene();
        scene->AddStaticLevel(0, 30, 77);
        return scene;
    }
    QList<int> Levels(int from, int count) const
    {
        QList<int> levels;
        for (int c = from; c < from + count; c++)
            levels << show->editLevels[0][c];
        return levels;
    }
};

void Press(QPushButton* button)
{
    emit button->pressed();
}
}

class TestEffectHost : public QObject {
    Q_OBJECT
private slots:
    void init() { CEffectsWnd::blinkMs = 0, CEffectsWnd::blinkOn = true; }

    // Every closing path: what it emits and whether the generator still holds
    // an effect: Parameters keeps the edit for the effect-scene editor, and
    // Apply selected leaves it on the copy it started on the selection.
    void closingPaths_data()
    {
        QTest::addColumn<int>("path");
        QTest::addColumn<bool>("leave");
        QTest::addColumn<bool>("nothingCommitted");
        QTest::addColumn<bool>("committed");
        QTest::addColumn<bool>("kept");
        QTest::newRow("ok") << int(CEffectsWnd::OkBt) << true << false << true << false;
        QTest::newRow("apply selected") << int(CEffectsWnd::ApplySelectedBt) << true << false << true << true;
        QTest::newRow("apply all") << int(CEffectsWnd::ApplyAllBt) << true << false << true << false;
        QTest::newRow("parameters") << int(CEffectsWnd::ParamsBt) << false << true << false << true;
        QTest::newRow("cancel") << int(CEffectsWnd::CancelBt) << true << true << false << false;
    }
    void closingPaths()
    {
        QFETCH(int, path);
        QFETCH(bool, leave);
        QFETCH(bool, nothingCommitted);
        QFETCH(bool, committed);
        QFETCH(bool, kept);
        HostFixture f;
        CEffectScene* scene = f.EffectScene();
        f.host.SetEffect(scene, effectTrichro, false);
        QVERIFY(f.Editor());
        QVERIFY(!f.host.m_pButtons[CEffectsWnd::ParamsBt]->isHidden());
        Press(f.host.m_pButtons[path]);
        QCOMPARE(f.closed, (QList<QList<QVariant>>{{leave, nothingCommitted}}));
        QCOMPARE(scene->effects.size(), committed ? 1 : 0);
        QCOMPARE(f.show->effectGenerator.effect != nullptr, kept);
        QVERIFY(!f.host.m_pEffectWnd);
        // Unchanged: Cancel asks nothing.
        QCOMPARE(f.questions, 0);
    }

    // Cancel after a change asks once; No drops the edit and brings back the
    // static levels taken at opening, also after Copy Live added some.
    void cancelRestoresStaticLevels()
    {
        HostFixture f;
        CEffectScene* scene = f.EffectScene();
        f.show->liveFlags[0][0] = 1;
        f.show->liveLevels[0][0] = 200;
        f.host.SetEffect(scene, effectTrichro, false);
        f.host.m_pActions[CEffectsWnd::CopyLiveAct]->trigger();
        QVERIFY(scene->staticLevelsChanged);
        QCOMPARE(scene->profileLevels.size(), 1);
        f.Editor()->m_pFade->setChecked(false);
        Press(f.host.m_pButtons[CEffectsWnd::CancelBt]);
        QCOMPARE(f.questions, 1);
        QVERIFY(scene->profileLevels.isEmpty());
        QCOMPARE(scene->staticLevels.size(), 1);
        QVERIFY(!scene->staticLevelsChanged);
        QVERIFY(scene->effects.isEmpty());
        QVERIFY(!f.show->effectGenerator.effect);
        QCOMPARE(f.closed, (QList<QList<QVariant>>{{true, true}}));

        // Yes commits as Ok.
        HostFixture g;
        g.answer = QMessageBox::Yes;
        CEffectScene* other = g.EffectScene();
        g.host.SetEffect(other, effectTrichro, false);
        g.Editor()->m_pFade->setChecked(false);
        g.host.KeyPressedEvent(Qt::Key_Escape, false);
        QCOMPARE(g.questions, 1);
        QCOMPARE(other->effects.size(), 1);
        QCOMPARE(g.closed, (QList<QList<QVariant>>{{true, false}}));
    }

    void returnCommitsKeypadEnterDoesNothing()
    {
        HostFixture f;
        CEffectScene* scene = f.EffectScene();
        f.host.SetEffect(scene, effectTrichro, false);
        QTest::keyClick(&f.host, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(f.closed.isEmpty());
        QVERIFY(f.host.m_pEffectWnd);
        QTest::keyClick(&f.host, Qt::Key_Return);
        QCOMPARE(f.closed, (QList<QList<QVariant>>{{true, false}}));
        QCOMPARE(scene->effects.size(), 1);
    }

    // The tick the editor sees, by the scene's speed.
    void speedScaling_data()
    {
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("ms");
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("25") << 25 << 13;
        QTest::newRow("50") << 50 << 25;
        QTest::newRow("51") << 51 << 32;
        QTest::newRow("75") << 75 << 205;
        QTest::newRow("100") << 100 << 385;
    }
    void speedScaling()
    {
        QFETCH(int, speed);
        QFETCH(int, ms);
        HostFixture f;
        f.host.SetEffect(f.EffectScene(), effectTrichro, false);
        f.host.m_nSpeed = speed;
        CTrichroPreviewWnd* preview = f.Editor()->m_pPreview;
        preview->m_nStepTime = 100000;
        preview->SetCurStep(0, 0);
        f.host.OnTimer(25);
        QCOMPARE(preview->GetCurStepTime(), ms);
    }

    // Off, the output icon alternates every 500 ms of tick time, one state for
    // every host; the time display turns red.
    void outputBlink()
    {
        HostFixture f;
        f.ini.sendEditDmx = false;
        f.host.UpdateEnableDmx();
        QAction* dmx = f.host.m_pActions[CEffectsWnd::DmxAct];
        const qint64 cross = dmx->icon().cacheKey();
        for (int i = 0; i < 19; i++)
            f.host.OnTimer(25);
        QCOMPARE(dmx->icon().cacheKey(), cross);
        f.host.OnTimer(25);
        QCOMPARE(CEffectsWnd::blinkOn, false);
        QVERIFY(dmx->icon().cacheKey() != cross);
        f.ini.sendEditDmx = true;
        f.host.OnTimer(600);
        QCOMPARE(CEffectsWnd::blinkMs, 0);
    }

    // Ok renames a scene named "Effect..." (a plain one too) and tells the
    // fading window and the time line; other names stay.
    void okRenames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("after");
        QTest::newRow("Effect") << "Effect 3" << "Rainbow";
        QTest::newRow("empty") << "" << "Rainbow";
        QTest::newRow("lower case") << "effect 3" << "effect 3";
        QTest::newRow("other") << "Intro" << "Intro";
    }
    void okRenames()
    {
        QFETCH(QString, name);
        QFETCH(QString, after);
        HostFixture f;
        CScene* scene = f.show->AddScene(true);
        scene->name = name;
        f.host.SetEffect(scene, effectTrichro, false);
        QVERIFY(f.host.m_pButtons[CEffectsWnd::ParamsBt]->isHidden());
        f.host.KeyPressedEvent(Qt::Key_Return, false);
        QCOMPARE(scene->name, after);
        QCOMPARE(f.hooks.renamed.size(), after == name ? 0 : 1);
        // Baked into the scene's steps after its one step.
        QVERIFY(scene->steps.size() > 1);
        QVERIFY(scene->steps.last()->effect);
    }

    // Editing an existing effect of a plain scene drops fixtures no longer
    // selected; one patched past channel 512 clears nothing out of range.
    void editExistingDropsUnselected()
    {
        HostFixture f;
        CFixture* late = Patch(*f.show, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}), 510, 0, 4);
        f.Select({f.rgb, late});
        CScene* scene = f.show->AddScene(true);
        f.host.SetEffect(scene, effectTrichro, false);
        f.host.KeyPressedEvent(Qt::Key_Return, false);
        scene->curStep = scene->steps.last();
        scene->activChannels[0][0] = scene->activChannels[0][511] = 1;

        CEffectsWnd again(&f.show->effectGenerator);
        f.show->effectGenerator.Release(true);
        again.SetEffect(scene, effectTrichro, true);
        QVERIFY(again.m_pEffectWnd);
        f.Select({f.rgb});
        // The editor was made on both; the late one is now unselected.
        f.Effect()->fixtures = {f.rgb, late};
        f.Effect()->fixtureFlags = {true, true};
        again.ApplyEffect(-1);
        QCOMPARE(int(scene->activChannels[0][511]), 0);
        QCOMPARE(int(scene->activChannels[0][0]), 1);
        again.Release(true);
    }

    // Copy Live takes the live levels of the group's fixtures as static levels
    // of an effect scene, none of a channel past the universe's end.
    void copyLive()
    {
        HostFixture f(false);
        CFixtureProfile* profile = MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue, vxChannelWhite});
        Patch(*f.show, profile, 510, 0, 1);
        std::fill(f.show->liveFlags[0], f.show->liveFlags[0] + 512, 1);
        std::fill(f.show->liveLevels[0], f.show->liveLevels[0] + 512, 9);
        f.show->liveFlags[0][511] = 0;
        CEffectScene* scene = f.EffectScene();
        f.host.SetEffect(scene, effectPreset, false);
        f.host.m_pActions[CEffectsWnd::CopyLiveAct]->trigger();
        QCOMPARE(scene->profileLevels.size(), 1);
        QList<int> channels;
        for (channelLevel const& l : scene->profileLevels.first().levels)
            channels << l.channel << l.level;
        QCOMPARE(channels, (QList<int>{0, 9}));
    }

    // The empty host: no editor for a kind without one, a plain scene without
    // an effect on its step, or a matrix kind without a matrix; Ok still
    // closes without touching the scene.
    void emptyHost_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("existing");
        QTest::newRow("matrix kind, no matrix") << int(effectMatrixAnim) << false;
        QTest::newRow("plain step without effect") << int(effectTrichro) << true;
    }
    void emptyHost()
    {
        QFETCH(int, kind);
        QFETCH(bool, existing);
        HostFixture f;
        CScene* scene = f.show->AddScene(true);
        scene->curStep = scene->steps.first();
        const int steps = scene->steps.size();
        f.host.SetEffect(scene, eEffect(kind), existing);
        QVERIFY(!f.host.m_pEffectWnd);
        QVERIFY(f.host.m_pActions[CEffectsWnd::ApplySelectedAct]->isVisible() == false);
        f.host.KeyPressedEvent(Qt::Key_Return, false);
        QCOMPARE(f.closed, (QList<QList<QVariant>>{{true, false}}));
        QCOMPARE(scene->steps.size(), steps);
    }

    void buttonsOfAnEffectScene()
    {
        HostFixture f;
        f.Select({});
        f.host.SetEffect(f.EffectScene(), effectTrichro, false);
        QVERIFY(!f.host.m_pButtons[CEffectsWnd::ApplySelectedBt]->isEnabled());
        QVERIFY(!f.host.m_pButtons[CEffectsWnd::ApplyAllBt]->isEnabled());
        f.Select({f.rgb});
        f.host.UpdateSelection();
        QVERIFY(f.host.m_pButtons[CEffectsWnd::ApplySelectedBt]->isEnabled());
        QVERIFY(!f.host.m_pButtons[CEffectsWnd::ApplyAllBt]->isEnabled());
    }
};

TAVREX_TEST(TestEffectHost)

#include "tst_effecthost.moc"
