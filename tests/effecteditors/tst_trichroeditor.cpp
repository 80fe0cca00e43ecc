#include "TestRegistry.h"
#include "tests/effects/EffectHelpers.h"
#include "base/widgets/ColorChooser.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/VXTimeEdit.h"
#include "effects/EffectGenerator.h"
#include "show/Group.h"
#include "ui/effects/TrichroEffectWnd.h"
#include "ui/effects/TrichroPreviewWnd.h"
#include "ui/scene/ColorCircleCtrl.h"
#include "ui/scene/ColorPresetCtrl.h"
#include "ui/scene/PresetsWnd.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QtTest>
#include <algorithm>

namespace {
// Selected RGB fixtures, the show's generator and a colour control to pick from.
struct EditorFixture : ShowFixture {
    CEffectGenerator& gen;
    CTimeWidget time{0, nullptr};
    CPresetsWnd panel;
    CColorPresetCtrl colorCtrl{false, true, false, &panel};

    explicit EditorFixture(int fixtures = 3) : gen(show->effectGenerator)
    {
        CFixtureProfile* profile = MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue});
        show->profiles.append(profile);
        for (int i = 0; i < fixtures; i++) {
            CFixture* f = Patch(*show, profile, (i * 3) % 510, i * 3 / 510, i + 1);
            std::fill(f->selectedBeams.begin(), f->selectedBeams.end(), true);
            show->curGroup->selectedFixtures.append(f);
        }
        show->UpdateFixturesSelection();
    }
    ~EditorFixture() { gen.Release(true); }

    // A patched matrix of RGB fixtures, selected with all its fixtures.
    CMatrix* SelectMatrix(int columns, int rows)
    {
        CMatrix* m = PatchMatrix(*this, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}), columns, rows);
        show->UpdateFixturesSelection();
        return m;
    }
};

bool Enabled(QWidget* w)
{
    return w->isEnabled();
}
}

class TestTrichroEditor : public QObject {
    Q_OBJECT
private slots:
    // A new effect: its defaults on the controls, computed and previewed, the
    // length shown and the modified flag clear.
    void construction()
    {
        EditorFixture f;
        CTrichroEffectWnd w(nullptr, &f.gen, nullptr, &f.colorCtrl, &f.time, false);
        CTrichroEffect* e = w.m_pEffect;
        QCOMPARE(f.gen.effect, static_cast<CEffect*>(e));
        QCOMPARE(e->stepTime, 120);
        QCOMPARE(w.m_pSpeed->m_pSpinBox->value(), 18);
        QCOMPARE(w.m_pNumber->m_pSpinBox->value(), 8);
        QCOMPARE(e->colors.size(), 10);
        QCOMPARE(w.m_pChooser->m_nVisible, 8);
        QCOMPARE(e->fixtures.size(), 3);
        QVERIFY(f.gen.nbSteps > 0);
        QVERIFY(w.m_pPreview->m_bPlaying);
        QCOMPARE(w.m_pPreview->m_nStepTime, 120);
        QCOMPARE(f.time.Text(), CTimeWidget(e->length, nullptr).Text());
        QVERIFY(!e->modified);
        QVERIFY(w.m_bRowLayout);
    }

    // Which controls each mode leaves on; Wave forces two colours.
    void modeTable_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("direction");
        QTest::addColumn<bool>("fadeLoop");
        QTest::addColumn<bool>("continues");
        QTest::addColumn<bool>("number");
        QTest::newRow("rainbow") << 0 << true << true << false << true;
        QTest::newRow("wave") << 1 << true << true << true << false;
        QTest::newRow("half wave") << 2 << false << false << false << true;
        QTest::newRow("random") << 3 << false << false << false << true;
        QTest::newRow("wagons") << 4 << false << false << false << true;
    }
    void modeTable()
    {
        QFETCH(int, mode);
        QFETCH(bool, direction);
        QFETCH(bool, fadeLoop);
        QFETCH(bool, continues);
        QFETCH(bool, number);
        EditorFixture f;
        CTrichroEffectWnd w(nullptr, &f.gen, nullptr, nullptr, nullptr, false);
        w.OnComboChanged(mode);
        QCOMPARE(int(w.m_pEffect->trichroType), mode);
        QCOMPARE(Enabled(w.m_pDirection), direction);
        QCOMPARE(Enabled(w.m_pFade), fadeLoop);
        QCOMPARE(Enabled(w.m_pComeBack), fadeLoop);
        QCOMPARE(Enabled(w.m_pContinue), continues);
        QCOMPARE(Enabled(w.m_pNumber), number);
        // A disabled box keeps its flag.
        QVERIFY(w.m_pEffect->fade);
        QVERIFY(w.m_pEffect->modified);
        QCOMPARE(w.m_pEffect->number, mode == 1 ? 2 : 8);
        // Back to Rainbow: Num. on again, two colours kept after Wave.
        w.OnComboChanged(0);
        QVERIFY(Enabled(w.m_pNumber));
        QCOMPARE(w.m_pNumber->m_pSpinBox->value(), mode == 1 ? 2 : 8);
        QCOMPARE(w.m_pChooser->m_nVisible, mode == 1 ? 2 : 8);
    }

    // Speed sets the step time at once, and the length follows without a new
    // computation.
    void speed()
    {
        EditorFixture f;
        CTrichroEffectWnd w(nullptr, &f.gen, nullptr, nullptr, &f.time, false);
        const int steps = f.gen.nbSteps;
        for (auto [value, ms] : {std::pair{20, 40}, std::pair{1, 800}}) {
            w.m_pSpeed->m_pSpinBox->setValue(value);
            QCOMPARE(w.m_pEffect->stepTime, ms);
            QCOMPARE(w.m_pPreview->m_nStepTime, ms);
            QCOMPARE(f.gen.nbSteps, steps);
            QCOMPARE(w.m_pEffect->length, steps * ms);
            QCOMPARE(f.time.Text(), CTimeWidget(steps * ms, nullptr).Text());
        }
        QVERIFY(w.m_pEffect->modified);
    }

    // A picked colour goes into every selected place; selecting a place only
    // shows its colour in the wheel.
    void colours()
    {
        EditorFixture f;
        CTrichroEffectWnd w(nullptr, &f.gen, nullptr, &f.colorCtrl, nullptr, false);
        w.m_pChooser->m_selection = {1};
        w.OnSelColorChanged(1);
        QVERIFY(!w.m_pEffect->modified);
        QCOMPARE(f.colorCtrl.wheel->GetVXColor(), w.m_pEffect->colors[1]);
        w.m_pChooser->m_selection = {1, 3};
        emit f.colorCtrl.colorChanged(10, 20, 30, 40);
        const CVXColor picked(10, 20, 30, 40);
        QCOMPARE(w.m_pEffect->colors[1], picked);
        QCOMPARE(w.m_pEffect->colors[3], picked);
        QCOMPARE(w.m_pChooser->m_colors[3], picked);
        QVERIFY(w.m_pEffect->colors[0] != picked);
        QVERIFY(w.m_pEffect->modified);
    }

    // A deleted colour control is never used.
    void deletedColourControl()
    {
        EditorFixture f;
        auto* ctrl = new CColorPresetCtrl(false, true, false, &f.panel);
        CTrichroEffectWnd w(nullptr, &f.gen, nullptr, ctrl, nullptr, false);
        delete ctrl;
        w.OnSelColorChanged(2);
        w.OnColorChanged(1, 2, 3, 4);
        QVERIFY(!w.m_pEffect->modified);
    }

    // Size range: 1 up to the beams below 300 beams, else from 6 % of them;
    // after a selection change from 1.
    void sizeRange()
    {
        EditorFixture f(1000);
        CTrichroEffectWnd w(nullptr, &f.gen, nullptr, nullptr, nullptr, false);
        QCOMPARE(w.m_pSize->m_pSpinBox->minimum(), 60);
        QCOMPARE(w.m_pSize->m_pSpinBox->maximum(), 1000);
        w.UpdateSelection(nullptr);
        QCOMPARE(w.m_pSize->m_pSpinBox->minimum(), 1);
        QVERIFY(!w.m_pEffect->modified);
    }

    // Binding a matrix switches to the grid with Colors in the left column;
    // unbinding switches back.
    void matrixBinding()
    {
        EditorFixture f(0);
        CTrichroEffectWnd w(nullptr, &f.gen, nullptr, nullptr, nullptr, false);
        QVERIFY(w.m_bRowLayout);
        QVERIFY(!qobject_cast<CMatrixPreviewWnd*>(w.m_pPreview));
        CMatrix* m = f.SelectMatrix(4, 2);
        w.UpdateSelection(m);
        QVERIFY(w.m_bGridLayout);
        QVERIFY(qobject_cast<CMatrixPreviewWnd*>(w.m_pPreview));
        QCOMPARE(w.m_pEffect->matrix, m);
        QCOMPARE(f.gen.colorFixtures.size(), 8);
        QCOMPARE(w.m_pSize->m_pSpinBox->maximum(), 8);
        w.UpdateSelection(nullptr);
        QVERIFY(w.m_bRowLayout);
        QVERIFY(!qobject_cast<CMatrixPreviewWnd*>(w.m_pPreview));
        QVERIFY(!w.m_pEffect->matrix);
    }
};

TAVREX_TEST(TestTrichroEditor)

#include "tst_trichroeditor.moc"
