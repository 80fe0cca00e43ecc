#include "TestRegistry.h"
#include "tests/effects/EffectHelpers.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/VXTimeEdit.h"
#include "effects/EffectGenerator.h"
#include "show/Scene.h"
#include "show/Step.h"
#include "ui/effects/EffectsWnd.h"
#include "ui/effects/GradientCtrl.h"
#include "ui/effects/GradientEffectWnd.h"
#include "ui/scene/ColorCircleCtrl.h"
#include "ui/scene/ColorPresetCtrl.h"
#include "ui/scene/PresetsWnd.h"
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>
#include <algorithm>

namespace {
const CVXColor kBlack(0, 0, 0, 0);
const CVXColor kWhite(255, 255, 255, 0);

// An RGB fixture at 0, a CMY one with white at 10, a dimmer-only one at 20,
// all selected, and the host lending the editor a colour control.
struct GradientFixture : ShowFixture {
    CPresetsWnd panel;
    CColorPresetCtrl colorCtrl{false, true, false, &panel};
    CEffectsWnd host;
    CFixture* rgb;
    CFixture* cmy;
    CFixture* dimmer;

    GradientFixture() : host(&show->effectGenerator)
    {
        rgb = Patch(*show, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}), 0, 0, 1);
        cmy = Patch(*show, MakeProfile({vxChannelCyan, vxChannelMagenta, vxChannelYellow, vxChannelWhite}), 10, 0, 2);
        dimmer = Patch(*show, MakeProfile({vxChannelDimmer}), 20, 0, 3);
        Select({rgb, cmy, dimmer});
        CEffectsWnd::colorPicker = [this] { return &colorCtrl; };
    }
    ~GradientFixture()
    {
        host.Release(true);
        show->effectGenerator.Release(true);
        CEffectsWnd::colorPicker = nullptr;
    }
    void Select(QList<CFixture*> const& fixtures)
    {
        show->curGroup->selectedFixtures = fixtures;
        for (CFixture* f : show->globalGroup->fixtures)
            std::fill(f->selectedBeams.begin(), f->selectedBeams.end(), fixtures.contains(f));
        show->UpdateFixturesSelection();
    }
    // The editor of a new gradient, opened by the host on a plain scene (an
    // effect scene leaves the dimmer-only fixture out).
    CGradientEffectWnd* Open(CScene* scene = nullptr)
    {
        host.SetEffect(scene ? scene : show->AddScene(true), effectGradient, false);
        return qobject_cast<CGradientEffectWnd*>(host.m_pEffectWnd);
    }
    QList<int> Levels(int from, int count, int universe = 0) const
    {
        QList<int> levels;
        for (int c = from; c < from + count; c++)
            levels << show->editLevels[universe][c];
        return levels;
    }
    void ClearLevels() { std::fill(show->editLevels[0], show->editLevels[0] + 512, 0); }
};

// Pegs black at 0, red (with white 100) at 0.5 and white at 1, dynamic.
void ThreePegsDynamic(CGradientEffectWnd* w)
{
    CGradientCtrl* g = w->m_pGradient;
    g->AddPeg(0.5, CVXColor(255, 0, 0, 100));
    w->m_pDynamic->click();
}
}

class TestGradientEditor : public QObject {
    Q_OBJECT
private slots:
    void newGradient()
    {
        GradientFixture f;
        f.colorCtrl.wheel->SetVXColor(CVXColor(9, 9, 9, 9), true);
        CGradientEffectWnd* w = f.Open();
        QVERIFY(w);
        CGradientEffect* e = w->m_pEffect;
        QCOMPARE(f.show->effectGenerator.effect, static_cast<CEffect*>(e));
        QCOMPARE(e->gradientType, 0);
        QCOMPARE(e->length, 10000);
        QCOMPARE(e->intensity, 100);
        QCOMPARE(e->pegColors, (QList<CVXColor>{kBlack, kWhite}));
        QVERIFY(w->m_pStatic->isChecked());
        QCOMPARE(w->m_pTimeEdit->time(), QTime(0, 0, 10));
        QCOMPARE(w->m_pGradient->m_nSelPeg, 0);
        QCOMPARE(f.colorCtrl.wheel->GetVXColor(), kBlack);
        QVERIFY(!w->m_pDelete->isEnabled());
        QCOMPARE(f.show->effectGenerator.nbSteps, 1);
        QVERIFY(!e->modified);
    }

    // Pressing pegs on the shown control: inner ones enable Delete and show
    // their colour without changing it; Delete removes the peg and stays
    // enabled, a second press only recomputes.
    void pegSelectionAndDelete()
    {
        GradientFixture f;
        CGradientEffectWnd* w = f.Open();
        CGradientCtrl* g = w->m_pGradient;
        g->AddPeg(0.5, CVXColor(1, 2, 3, 4));
        f.host.resize(900, 500);
        f.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.host));
        const QPoint inner = g->m_pegRects[1].center(), last = g->m_pegRects[2].center();
        QTest::mouseClick(g, Qt::LeftButton, {}, last);
        QVERIFY(!w->m_pDelete->isEnabled());
        QCOMPARE(f.colorCtrl.wheel->GetVXColor(), kWhite);
        QTest::mouseClick(g, Qt::LeftButton, {}, inner);
        QVERIFY(w->m_pDelete->isEnabled());
        QCOMPARE(f.colorCtrl.wheel->GetVXColor(), CVXColor(1, 2, 3, 4));
        QCOMPARE(g->m_pegColors[1], CVXColor(1, 2, 3, 4));
        // Beside every peg: Delete off, the wheel as it was.
        QTest::mouseClick(g, Qt::LeftButton, {}, QPoint(inner.x() + 40, inner.y()));
        QVERIFY(!w->m_pDelete->isEnabled());
        QCOMPARE(f.colorCtrl.wheel->GetVXColor(), CVXColor(1, 2, 3, 4));

        QTest::mouseClick(g, Qt::LeftButton, {}, inner);
        w->m_pEffect->modified = false;
        QTest::mousePress(w->m_pDelete, Qt::LeftButton);
        QCOMPARE(w->m_pEffect->pegColors, (QList<CVXColor>{kBlack, kWhite}));
        QCOMPARE(g->m_nSelPeg, -1);
        QVERIFY(w->m_pDelete->isEnabled());
        QVERIFY(w->m_pEffect->modified);
        QTest::mouseRelease(w->m_pDelete, Qt::LeftButton);
        QTest::mousePress(w->m_pDelete, Qt::LeftButton);
        QCOMPARE(w->m_pEffect->pegPositions, (QList<double>{0.0, 1.0}));
        QTest::mouseRelease(w->m_pDelete, Qt::LeftButton);
    }

    // A double-click in the bar adds a white peg and selects it; the wheel
    // then colours it. With no peg selected the wheel changes no peg, but the
    // effect is computed and marked.
    void doubleClickThenWheel()
    {
        GradientFixture f;
        CGradientEffectWnd* w = f.Open();
        CGradientCtrl* g = w->m_pGradient;
        f.host.resize(900, 500);
        f.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.host));
        const QPoint at((g->m_rBar.left() + g->m_rBar.right()) / 2, g->m_rBar.center().y());
        QTest::mouseDClick(g, Qt::LeftButton, {}, at);
        QCOMPARE(g->m_pegColors.size(), 3);
        QCOMPARE(g->m_nSelPeg, 1);
        QVERIFY(w->m_pDelete->isEnabled());
        QCOMPARE(f.colorCtrl.wheel->GetVXColor(), kWhite);

        f.colorCtrl.wheel->SetVXColor(CVXColor(0, 0, 255, 0), false);
        const CVXColor picked = f.colorCtrl.wheel->GetVXColor();
        QCOMPARE(picked.b, (unsigned char)255);
        QCOMPARE(g->m_pegColors[1], picked);
        QCOMPARE(w->m_pEffect->pegColors, (QList<CVXColor>{kBlack, picked, kWhite}));
        QVERIFY(w->m_pEffect->modified);

        QTest::mouseClick(g, Qt::LeftButton, {}, QPoint(at.x() + 40, g->m_pegRects[1].center().y()));
        QCOMPARE(g->m_nSelPeg, -1);
        w->m_pEffect->modified = false;
        emit f.colorCtrl.colorChanged(7, 7, 7, 7);
        QCOMPARE(w->m_pEffect->pegColors, (QList<CVXColor>{kBlack, picked, kWhite}));
        QVERIFY(w->m_pEffect->modified);
    }

    // Static: each fixture its place in the gradient, every tick again; CMY
    // inverted, white as it is, the dimmer the mean. Nothing while edit
    // levels are not sent.
    void staticWrites()
    {
        GradientFixture f;
        f.Select({f.cmy, f.rgb, f.dimmer});
        CGradientEffectWnd* w = f.Open();
        w->m_pGradient->m_pegColors = {CVXColor(0, 30, 60, 90), CVXColor(240, 30, 60, 90)};
        w->UpdateEffect(false);
        QList<CColorEffectFixture*> const& records = f.show->effectGenerator.colorFixtures;
        QCOMPARE(records.size(), 3);
        auto mean = [&](int k) {
            return (int(uchar(records[k]->outR[0])) + uchar(records[k]->outG[0]) + uchar(records[k]->outB[0])) / 3;
        };
        f.ini.sendEditDmx = false;
        f.host.OnTimer(25);
        QVERIFY(std::all_of(f.show->editLevels[0], f.show->editLevels[0] + 21, [](uchar v) { return v == 0; }));
        f.ini.sendEditDmx = true;
        for (int tick = 0; tick < 2; tick++) {
            f.ClearLevels();
            f.host.OnTimer(25);
            // At 0, a third and two thirds of the way.
            QCOMPARE(f.Levels(10, 4), (QList<int>{255, 255 - 30, 255 - 60, 90}));
            QCOMPARE(f.Levels(0, 1), (QList<int>{80}));
            QCOMPARE(f.Levels(20, 1), (QList<int>{mean(2)}));
            QVERIFY(mean(2) > 70);
        }
        // Intensity without a new computation: a peg changed in the effect
        // alone does not show.
        w->m_pEffect->pegColors[0] = kWhite;
        w->m_pIntensity->m_pSpinBox->setValue(50);
        f.host.OnTimer(25);
        QCOMPARE(f.Levels(10, 4), (QList<int>{255, 255 - 15, 255 - 30, 45}));
        QCOMPARE(f.Levels(0, 1), (QList<int>{40}));
        QCOMPARE(f.Levels(20, 1), (QList<int>{mean(2)}));
    }

    // Dynamic: every fixture crosses from peg to peg together; a tick that
    // reaches the step time starts the next step at 0 ms.
    void dynamicWrites()
    {
        GradientFixture f;
        CGradientEffectWnd* w = f.Open();
        ThreePegsDynamic(w);
        CGradientEffect* e = w->m_pEffect;
        QCOMPARE(e->gradientType, 1);
        QCOMPARE(e->stepTimes, (QList<int>{40, 5000, 5000}));
        QCOMPARE(w->m_nStepTime, 5000);
        w->SetCurStep(0, 2475);
        f.host.OnTimer(25);
        // Half way from black to red (white 100).
        QCOMPARE(f.Levels(0, 3), (QList<int>{127, 0, 0}));
        QCOMPARE(f.Levels(10, 4), (QList<int>{128, 255, 255, 50}));
        QCOMPARE(f.Levels(20, 1), (QList<int>{127 / 3}));
        w->SetCurStep(0, 4990);
        f.host.OnTimer(25);
        QCOMPARE(w->GetCurStep(), 1);
        QCOMPARE(w->GetCurStepTime(), 0);
        QCOMPARE(f.Levels(0, 3), (QList<int>{255, 0, 0}));
        // Back to static: step 0 on every tick; Dynamic again restarts.
        w->m_pStatic->click();
        f.host.OnTimer(25);
        QCOMPARE(f.Levels(0, 3), (QList<int>{0, 0, 0}));
        QCOMPARE(w->GetCurStep(), 1);
        w->m_pDynamic->click();
        QCOMPARE(w->GetCurStep(), 0);
        QCOMPARE(w->GetCurStepTime(), 0);
        QVERIFY(e->modified);
    }

    // A step time of 0 (pegs under 40 ms apart, or a duration of 0) shows
    // the step it leads to in full, and the clock moves on at the next tick.
    void zeroStepTimes()
    {
        GradientFixture f;
        CGradientEffectWnd* w = f.Open();
        CGradientCtrl* g = w->m_pGradient;
        g->AddPeg(0.5, CVXColor(255, 0, 0, 0));
        g->AddPeg(0.502, CVXColor(0, 0, 255, 0));
        w->m_pDynamic->click();
        QCOMPARE(w->m_pEffect->stepTimes.value(2), 0);
        w->SetCurStep(0, 4990);
        f.host.OnTimer(25);
        QCOMPARE(w->GetCurStep(), 1);
        QCOMPARE(f.Levels(0, 3), (QList<int>{0, 0, 255}));
        f.host.OnTimer(25);
        QCOMPARE(w->GetCurStep(), 2);
        QCOMPARE(f.Levels(0, 3), (QList<int>{0, 0, 255}));

        // A duration of 0 is taken: every step but the first lasts 0 ms.
        w->m_pTimeEdit->setTime(QTime(0, 0));
        QCOMPARE(w->m_pEffect->length, 0);
        QCOMPARE(g->m_nLength, 0);
        QCOMPARE(w->m_pEffect->stepTimes, (QList<int>{40, 0, 0, 0}));
        w->m_pDynamic->click();
        for (int step : {1, 2, 3}) {
            f.host.OnTimer(25);
            QCOMPARE(w->GetCurStep(), step);
        }
        QCOMPARE(f.Levels(0, 3), (QList<int>{255, 255, 255}));
    }

    // Every colour group of a fixture gets the record's colour; channels past
    // the universe's end are skipped.
    void everyBeamAndUniverseEnd()
    {
        GradientFixture f;
        CFixture* twin = Patch(*f.show, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue, vxChannelRed,
                                                     vxChannelGreen, vxChannelBlue}),
                               100, 0, 4);
        QCOMPARE(twin->profile->redChannels.size(), 2);
        CFixture* late = Patch(*f.show, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}), 510, 0, 5);
        f.Select({twin, late});
        CGradientEffectWnd* w = f.Open();
        w->m_pGradient->m_pegColors = {CVXColor(10, 20, 30, 0), CVXColor(10, 20, 30, 0)};
        w->UpdateEffect(false);
        f.host.OnTimer(25);
        QCOMPARE(f.Levels(100, 6), (QList<int>{10, 20, 30, 10, 20, 30}));
        QCOMPARE(f.Levels(510, 2), (QList<int>{10, 20}));
        QCOMPARE(f.Levels(0, 1, 1), (QList<int>{0}));
    }

    // Ok puts a dynamic gradient into a plain scene, one step per peg timed
    // by its step time; on an effect scene the effect itself.
    void okBakesIntoScene()
    {
        GradientFixture f;
        CScene* scene = f.show->AddScene(true);
        const int before = scene->steps.size();
        CGradientEffectWnd* w = f.Open(scene);
        ThreePegsDynamic(w);
        f.host.KeyPressedEvent(Qt::Key_Return, false);
        QCOMPARE(scene->steps.size(), before + 3);
        auto* baked = static_cast<CGradientEffect*>(scene->steps.last()->effect);
        QVERIFY(baked && baked->kind == effectGradient);
        QCOMPARE(baked->pegColors, (QList<CVXColor>{kBlack, CVXColor(255, 0, 0, 100), kWhite}));
        QList<int> fades;
        for (int i = before; i < scene->steps.size(); i++)
            fades << scene->steps[i]->fade;
        QCOMPARE(fades, (QList<int>{40, 5000, 5000}));
        QVERIFY(!f.show->effectGenerator.effect);

        CEffectScene* effectScene = f.show->AddEffectScene();
        ThreePegsDynamic(f.Open(effectScene));
        f.host.KeyPressedEvent(Qt::Key_Return, false);
        QCOMPARE(effectScene->effects.size(), 1);
        auto* kept = static_cast<CGradientEffect*>(effectScene->effects.first());
        QCOMPARE(kept->gradientType, 1);
        QCOMPARE(kept->pegPositions.size(), 3);
    }
};

TAVREX_TEST(TestGradientEditor)

#include "tst_gradienteditor.moc"
