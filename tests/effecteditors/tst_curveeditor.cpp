#include "TestRegistry.h"
#include "tests/effects/EffectHelpers.h"
#include "base/VXTranslate.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/VXTimeEdit.h"
#include "effects/EffectFixtures.h"
#include "effects/EffectGenerator.h"
#include "show/Scene.h"
#include "ui/effects/CurveEffectWnd.h"
#include "ui/effects/DirectionCtrl.h"
#include "ui/effects/DrawCurveCtrl.h"
#include "ui/effects/EditLevels.h"
#include "ui/effects/EffectsWnd.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <algorithm>

namespace {
struct CurveHooks : CMainHooks {
    QStringList calls;
    void SetChannelEffectMode(int kind) override { calls << QString("fx %1").arg(kind); }
    void RestoreEffectMode() override { calls << "restore"; }
};

CFixtureProfile* NamedProfile(QList<int> const& kinds, QString const& path)
{
    CFixtureProfile* p = MakeProfile(kinds);
    p->path = path;
    return p;
}

// Pan, fine pan, tilt, fine tilt, dimmer: 16-bit pan and tilt.
CFixtureProfile* HeadProfile()
{
    auto* profile = new CFixtureProfile;
    const int kinds[] = {vxChannelPan, vxChannelPan, vxChannelTilt, vxChannelTilt, vxChannelDimmer};
    for (int i = 0; i < 5; i++) {
        auto* channel = new CVXChannel;
        channel->type = kinds[i];
        channel->index = i;
        if (i < 4) {
            channel->msb = i % 2 == 0;
            channel->lsb = !channel->msb;
            channel->index16Bits = channel->msb ? i + 1 : i - 1;
        } else {
            channel->AddDimmerPreset(0, 255, false);
        }
        profile->modes[0]->channels.append(channel);
    }
    profile->Update();
    profile->path = "head";
    return profile;
}

// A small show: an RGB par at 0, a 16-bit head at 10, a profile of two
// dimmers and a shutter at 20, and a 16 x 8 RGB matrix in universe 1; the
// host over the show's generator on an effect scene, edits sent out.
struct CurveFixture : ShowFixture {
    CurveHooks hooks;
    CFixture* rgb;
    CFixture* head;
    CFixture* dimmers;
    CMatrix* matrix = nullptr;
    QList<CFixture*> cells;
    CEffectsWnd host;
    CEffectScene* scene;

    CurveFixture() : host(&show->effectGenerator)
    {
        pMainWnd = &hooks;
        ini.sendEditDmx = true;
        CVXTranslate::SetResFolder(":/Tavrex/Resources/");
        CVXTranslate::SetLanguage(0);
        rgb = Patch(*show, NamedProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}, "rgb"), 0, 0, 1);
        head = Patch(*show, HeadProfile(), 10, 0, 2);
        dimmers = Patch(*show, NamedProfile({vxChannelDimmer, vxChannelDimmer, vxChannelShutter}, "dimmers"), 20, 0, 3);
        CFixtureProfile* cell = NamedProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}, "cell");
        show->profiles.append(cell);
        matrix = new CMatrix(cell, 1, 16, 8, eFixtDrawSymbol);
        for (int i = 0; i < 16 * 8; i++) {
            auto* f = new CFixture(i * 3, 1, 100 + i, 1, QString("M%1").arg(i), cell, false, false, eFixtDrawSymbol);
            show->globalGroup->AddFixture(f);
            matrix->fixtures.append(f);
            matrix->cells.append(new QRect((i % 16) * 20, (i / 16) * 20, 20, 20));
            cells << f;
        }
        matrix->SortFixtArray();
        show->globalGroup->AddMatrix(matrix);
        scene = show->AddEffectScene();
    }
    ~CurveFixture()
    {
        host.Release(true);
        show->effectGenerator.Release(true);
    }
    void Select(QList<CFixture*> const& fixtures, bool withMatrix = false)
    {
        show->curGroup->selectedFixtures = fixtures;
        show->curGroup->selectedMatrices.clear();
        if (withMatrix)
            show->curGroup->selectedMatrices << matrix;
        for (CFixture* f : show->globalGroup->fixtures)
            std::fill(f->selectedBeams.begin(), f->selectedBeams.end(), fixtures.contains(f));
        show->UpdateFixturesSelection();
    }
    // Opens the host on a new curve effect, or on the scene's own.
    CCurveEffectWnd* Open(bool existing = false)
    {
        host.SetEffect(scene, effectCurve, existing);
        return qobject_cast<CCurveEffectWnd*>(host.m_pEffectWnd);
    }
    CCurveEffect* Effect() const { return static_cast<CCurveEffect*>(show->effectGenerator.effect); }
    unsigned char& Edit(int channel, int u = 0) { return show->editLevels[u][channel]; }
    unsigned char& Flag(int channel, int u = 0) { return show->editFlags[u][channel]; }
    // Every universe's edit levels, and with `flags` their edit flags.
    QByteArray Buffers(bool flags = true) const
    {
        QByteArray all;
        for (int u = 0; u < show->nbUniverses; u++) {
            all.append(reinterpret_cast<char const*>(show->editLevels[u]), 512);
            if (flags)
                all.append(reinterpret_cast<char const*>(show->editFlags[u]), 512);
        }
        return all;
    }
};

QCheckBox* Box(CCurveEffectWnd* w, int row)
{
    return qobject_cast<QCheckBox*>(w->m_pTable->cellWidget(row, 1));
}

// The level the preview gives step arrays of a record now.
int Expected(CCurveEffectWnd* w, QByteArray const& coarse, float frac)
{
    return BlendSteps(coarse, w->m_nFromPoint, w->m_nToPoint, frac);
}
}

class TestCurveEditor : public QObject {
    Q_OBJECT
private slots:
    // A new curve effect lists the profile's channels unticked; it flags
    // nothing, and its preview writes nothing however long it runs.
    void newEffectWritesNothing()
    {
        CurveFixture f;
        f.Select({f.head});
        const QByteArray before = f.Buffers();
        CCurveEffectWnd* w = f.Open();
        QVERIFY(w);
        QCOMPARE(w->m_nRows, 3); // pan, tilt, dimmer: no fine halves
        QCOMPARE(w->m_pTable->rowCount(), 3);
        for (int r = 0; r < 3; r++)
            QVERIFY(!Box(w, r)->isChecked());
        QVERIFY(!w->m_bBusy);
        QVERIFY(!f.Effect()->modified);
        QCOMPARE(f.Effect()->pointCount, 200);
        QCOMPARE(f.Effect()->pointTime, 50.0f);
        for (int i = 0; i < 10; i++)
            f.host.OnTimer(25);
        QCOMPARE(f.Buffers(), before);
        QVERIFY(f.hooks.calls.isEmpty());
    }

    // No fixture selected: no rows, "Sinus" shown, and the controls change
    // nothing until a selection brings rows.
    void noSelection()
    {
        CurveFixture f;
        f.Select({});
        CCurveEffectWnd* w = f.Open();
        QCOMPARE(w->m_nRows, 0);
        QCOMPARE(w->m_pCurveCombo->currentIndex(), 0);
        QCOMPARE(w->m_pCurveCombo->currentText(), QString("Sinus"));
        QVERIFY(w->m_bBusy);
        w->m_pAmpli->m_pSpinBox->setValue(100);
        QVERIFY(!f.Effect()->modified);
        QVERIFY(f.Effect()->params.isEmpty());
        f.Select({f.dimmers});
        f.host.UpdateSelection();
        QCOMPARE(w->m_nRows, 3);
        QVERIFY(!w->m_bBusy);
        QCOMPARE(w->m_pAmpli->m_pSpinBox->value(), 255);
        w->m_pAmpli->m_pSpinBox->setValue(100);
        QCOMPARE(f.Effect()->params[0].amplitude, 100);
    }

    // Tick then untick: the channel is flagged and plays, then takes back
    // the level it had and is flagged only when that level is not zero.
    // Ticking a row other than the selected one selects it.
    void tickUntick_data()
    {
        QTest::addColumn<int>("level");
        QTest::newRow("operator level") << 77;
        QTest::newRow("zero") << 0;
    }
    void tickUntick()
    {
        QFETCH(int, level);
        CurveFixture f;
        f.Select({f.dimmers});
        f.Edit(21) = (unsigned char)level;
        f.Flag(21) = level != 0;
        CCurveEffectWnd* w = f.Open();
        Box(w, 1)->setChecked(true);
        QCOMPARE(f.Effect()->curChannel, 1);
        QCOMPARE(w->m_pTable->currentRow(), 1);
        QVERIFY(w->m_pDrawCurve->m_bPlaying);
        QCOMPARE(f.Flag(21), 1);
        QVERIFY(f.Effect()->modified);
        f.host.OnTimer(10000 / 8);
        QCOMPARE(int(f.Edit(21)), Expected(w, f.Effect()->results[1][0]->coarse, w->m_fTime / 50.0f));
        QVERIFY(f.Edit(21) != level);
        Box(w, 1)->setChecked(false);
        QCOMPARE(int(f.Edit(21)), level);
        QCOMPARE(int(f.Flag(21)), level != 0 ? 1 : 0);
        QVERIFY(!w->m_pDrawCurve->m_bPlaying);
    }

    // "Fx": a ticked row puts its kind into effect mode on the panels; an
    // untick only leaves effect mode.
    void effectMode()
    {
        CurveFixture f;
        f.Select({f.dimmers});
        CCurveEffectWnd* w = f.Open();
        Box(w, 0)->setChecked(true);
        QCOMPARE(f.hooks.calls, QStringList({"restore", QString("fx %1").arg(vxChannelDimmer)}));
        QCOMPARE(int(f.show->fxFlags[0][20]), 1);
        QCOMPARE(int(f.show->fxFlags[0][22]), 0); // the shutter
        f.hooks.calls.clear();
        Box(w, 0)->setChecked(false);
        QCOMPARE(f.hooks.calls, QStringList({"restore"}));
    }

    // A selection change holds the ticked channels again: the level saved
    // at ticking survives it, and a fixture new to the selection is saved too.
    void selectionChangeKeepsSavedLevel()
    {
        CurveFixture f;
        CFixture* second = Patch(*f.show, f.dimmers->profile, 40, 0, 4);
        f.Select({f.dimmers});
        f.Edit(20) = 77;
        f.Edit(40) = 55;
        CCurveEffectWnd* w = f.Open();
        Box(w, 0)->setChecked(true);
        for (int i = 0; i < 5; i++)
            f.host.OnTimer(700);
        QVERIFY(f.Edit(20) != 77);
        f.Select({f.dimmers, second});
        f.host.UpdateSelection();
        QVERIFY(Box(w, 0)->isChecked());
        for (int i = 0; i < 5; i++)
            f.host.OnTimer(700);
        QVERIFY(f.Edit(40) != 55);
        Box(w, 0)->setChecked(false);
        QCOMPARE(int(f.Edit(20)), 77);
        QCOMPARE(int(f.Edit(40)), 55);
    }

    // With only the second dimmer row ticked, the preview plays the second
    // dimmer channel, the one activation held; the first keeps its level.
    void previewUsesRowChannel()
    {
        CurveFixture f;
        f.Select({f.dimmers});
        f.Edit(20) = 77;
        f.Edit(21) = 33;
        CCurveEffectWnd* w = f.Open();
        Box(w, 1)->setChecked(true);
        for (int i = 0; i < 7; i++) {
            f.host.OnTimer(330);
            QCOMPARE(int(f.Edit(20)), 77);
            QCOMPARE(int(f.Edit(21)), Expected(w, f.Effect()->results[1][0]->coarse, w->m_fTime / 50.0f));
        }
        Box(w, 1)->setChecked(false);
        QCOMPARE(int(f.Edit(21)), 33);
    }

    // Precision sets the points; a tick of two point times moves the preview
    // two points on, with the to-point two points further.
    void precisionAndAdvance_data()
    {
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("points");
        QTest::newRow("1") << 1 << 25;
        QTest::newRow("2") << 2 << 50;
        QTest::newRow("3") << 3 << 100;
        QTest::newRow("4") << 4 << 200;
    }
    void precisionAndAdvance()
    {
        QFETCH(int, precision);
        QFETCH(int, points);
        CurveFixture f;
        f.Select({f.dimmers});
        CCurveEffectWnd* w = f.Open();
        Box(w, 0)->setChecked(true);
        w->m_pPrec->m_pSpinBox->setValue(precision);
        CCurveEffect* e = f.Effect();
        QCOMPARE(e->precision, precision);
        QCOMPARE(e->pointCount, points);
        QCOMPARE(e->pointTime, 10000.0f / float(points));
        QCOMPARE(w->m_pDrawCurve->m_nNbPoints, points);
        const int per = 200 / points;
        f.host.OnTimer(2 * 10000 / points);
        QCOMPARE(w->GetCurStep(), 2 * per);
        QCOMPARE(w->m_nToPoint, 4 * per);
        QCOMPARE(w->GetCurStepTime(), 0);
        QCOMPARE(w->m_pDrawCurve->m_nCurPos, 2 * per);
        QCOMPARE(int(f.Edit(20)), StepAt(e->results[0][0]->coarse, 2 * per));
    }

    // A point time of 0 (a length of 0 from a file): one point per tick,
    // each shown whole.
    void zeroPointTime()
    {
        CurveFixture f;
        f.Select({f.dimmers});
        auto* stored = new CCurveEffect(0);
        f.scene->effects.append(stored);
        CCurveEffectWnd* w = f.Open(true);
        QCOMPARE(f.Effect()->pointTime, 0.0f);
        Box(w, 0)->setChecked(true);
        for (int i = 1; i <= 3; i++) {
            f.host.OnTimer(25);
            QCOMPARE(w->GetCurStep(), i);
            QCOMPARE(w->m_nToPoint, i + 1);
            QCOMPARE(int(f.Edit(20)), StepAt(f.Effect()->results[0][0]->coarse, i + 1));
        }
    }

    // The step clock takes a step inside the curve only; a time of many
    // curves ends at the start instead of playing past the levels.
    void stepClock()
    {
        CurveFixture f;
        f.Select({f.dimmers});
        CCurveEffectWnd* w = f.Open();
        Box(w, 0)->setChecked(true);
        w->SetCurStep(200, 5);
        w->SetCurStep(-1, 5);
        QCOMPARE(w->m_fPos, 0.0f);
        w->SetCurStep(50, 20);
        f.host.OnTimer(30);
        QCOMPARE(w->GetCurStep(), 51);
        QCOMPARE(w->GetCurStepTime(), 0);
        w->SetCurStep(10, 1000010);
        f.host.OnTimer(0);
        QCOMPARE(w->GetCurStep(), 0);
        QCOMPARE(w->GetCurStepTime(), 10);
        QCOMPARE(int(f.Edit(20)), Expected(w, f.Effect()->results[0][0]->coarse, 10.0f / 50.0f));
    }

    // Channels from 512 on are neither held, restored nor played; those
    // before are.
    void channelsPastUniverseEnd()
    {
        CurveFixture f;
        f.dimmers->address = 511; // second dimmer at 512
        f.head->address = 510;    // tilt at 512, its fine half at 513
        f.Select({f.dimmers});
        f.Edit(0, 1) = 9;
        // The show flags every dimmer of the selection as the effect's; the
        // levels are the editor's.
        const QByteArray before = f.Buffers(false);
        CCurveEffectWnd* w = f.Open();
        Box(w, 1)->setChecked(true);
        f.host.OnTimer(700);
        Box(w, 1)->setChecked(false);
        QCOMPARE(f.Buffers(false), before);
        Box(w, 0)->setChecked(true);
        QCOMPARE(int(f.Flag(511)), 1);

        // The ticked dimmer row stays first, bound to the head's dimmer (514).
        f.Select({f.head});
        f.host.UpdateSelection();
        QCOMPARE(w->m_nRows, 3);
        QCOMPARE(f.Effect()->channelTypes.value(2), int(vxChannelTilt));
        const QByteArray held = f.Buffers();
        Box(w, 2)->setChecked(true);
        f.host.OnTimer(700);
        Box(w, 2)->setChecked(false);
        QCOMPARE(f.Buffers(), held);
    }

    // A 16-bit channel takes coarse and fine from one interpolated value.
    void sixteenBit()
    {
        CurveFixture f;
        f.Select({f.head});
        CCurveEffectWnd* w = f.Open();
        Box(w, 0)->setChecked(true); // pan
        CEffectFixture* rec = f.Effect()->results[0][0];
        QVERIFY(f.Effect()->params[0].fine);
        QCOMPARE(rec->fine.size(), 200);
        f.host.OnTimer(30 + 50 * 3);
        const float frac = 30.0f / 50.0f;
        QCOMPARE(w->m_nFromPoint, 3);
        // The show's 16-bit fade: one value from both bytes of both steps.
        const int from = StepAt16(rec->coarse, rec->fine, w->m_nFromPoint);
        const int to = StepAt16(rec->coarse, rec->fine, w->m_nToPoint);
        QVERIFY(from != to);
        const int v = int(float(from) * (1.0f - frac) + float(to) * frac);
        QCOMPARE(int(f.Edit(10)), v >> 8);
        QCOMPARE(int(f.Edit(11)), v & 255);
        QCOMPARE(int(f.Flag(11)), 1);
    }

    // Between unequal 16-bit steps the fine byte carries the part of the
    // way the coarse byte cannot show.
    void previewFadesSixteenBitSteps_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<float>("f");
        QTest::addColumn<int>("level");
        QTest::newRow("one coarse step up") << 0x0000 << 0x0100 << 0.5f << 0x0080;
        QTest::newRow("across a byte boundary") << 0x01FF << 0x0300 << 0.25f << 0x023F;
        QTest::newRow("fine only, down") << 0x7F40 << 0x7F00 << 0.75f << 0x7F10;
        QTest::newRow("down the coarse range") << 0xFF00 << 0x0000 << 0.5f << 0x7F80;
    }
    void previewFadesSixteenBitSteps()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(float, f);
        QFETCH(int, level);
        QByteArray coarse, fine;
        for (int v : {from, to}) {
            coarse.append(char(v >> 8));
            fine.append(char(v & 255));
        }
        QCOMPARE(BlendSteps16(coarse, fine, 0, 1, f), level);
    }

    // The previews' mix between two steps (the curve and pan/tilt editors
    // write it to the fixtures) holds equal steps, 8-bit and 16-bit pairs at
    // and beside the byte boundaries, and stays between unequal ones.
    void previewHoldsEqualSteps()
    {
        for (int n : {7, 50, 64, 333})
            for (int k = 0; k <= n; k++) {
                const float f = float(k) / float(n);
                for (int a = 0; a < 256; a++) {
                    QCOMPARE(BlendSteps(QByteArray(2, char(a)), 0, 1, f), a);
                    for (int fine : {0, 1, 255}) {
                        const QByteArray coarse(2, char(a)), fines(2, char(fine));
                        QCOMPARE(BlendSteps16(coarse, fines, 0, 1, f), a * 256 + fine);
                    }
                    QByteArray up(1, char(a));
                    up.append(char(255 - a));
                    const int v = BlendSteps(up, 0, 1, f);
                    QVERIFY(v >= std::min(a, 255 - a) && v <= std::max(a, 255 - a));
                }
            }
    }

    // Bound to a matrix: the direction pad instead of the second offset, and
    // a direction raises a phi below 20; without a matrix the reverse.
    void matrixControls()
    {
        CurveFixture f;
        f.Select(f.cells, true);
        CCurveEffectWnd* w = f.Open();
        QCOMPARE(f.Effect()->matrix, f.matrix);
        QVERIFY(w->m_pOffset2->isHidden());
        QVERIFY(!w->m_pDirection->isHidden());
        QCOMPARE(w->m_pTable->columnWidth(0), 150);
        QVERIFY(!w->m_pPhasingBox->title().contains(CVXTranslate::GetVXWord(281)));
        QCOMPARE(f.show->effectGenerator.nbRows, 8);

        w->m_pPhi->m_pSpinBox->setValue(15);
        QTest::mouseClick(w->m_pDirection, Qt::LeftButton, {}, QPoint(20, 50));
        QCOMPARE(f.Effect()->params[0].direction, int(fullDirLeft));
        QCOMPARE(f.Effect()->params[0].phi, 20);
        QCOMPARE(w->m_pPhi->m_pSpinBox->value(), 20);
        w->m_pPhi->m_pSpinBox->setValue(30);
        QTest::mouseClick(w->m_pDirection, Qt::LeftButton, {}, QPoint(50, 20));
        QCOMPARE(f.Effect()->params[0].direction, int(fullDirUp));
        QCOMPARE(f.Effect()->params[0].phi, 30);

        f.Select({f.rgb});
        f.host.UpdateSelection();
        QVERIFY(!f.Effect()->matrix);
        QVERIFY(!w->m_pOffset2->isHidden());
        QVERIFY(w->m_pDirection->isHidden());
        QCOMPARE(w->m_pTable->columnWidth(0), 140);
        QVERIFY(w->m_pPhasingBox->title().contains(CVXTranslate::GetVXWord(281)));
    }

    // A parameter recomputes the selected curve; the period only paces the
    // points (at least 40 ms) and recomputes nothing.
    void parametersAndPeriod()
    {
        CurveFixture f;
        f.Select({f.rgb});
        CCurveEffectWnd* w = f.Open();
        CCurveEffect* e = f.Effect();
        const QVector<int> sine = e->curveBuffers[0];
        w->m_pCurveCombo->setCurrentIndex(1);
        QCOMPARE(e->params[0].type, 1);
        QVERIFY(e->curveBuffers[0] != sine);
        QCOMPARE(w->m_pDrawCurve->m_pCurve, e->curveBuffers[0].data());
        QVERIFY(e->modified);

        const QVector<int> square = e->curveBuffers[0];
        const QByteArray steps = e->results[0][0]->coarse;
        emit w->m_pTimeEdit->timeChanged(QTime(0, 0, 0, 20));
        QCOMPARE(e->length, 40);
        QCOMPARE(e->pointTime, 0.2f);
        QCOMPARE(e->curveBuffers[0], square);
        QCOMPARE(e->results[0][0]->coarse, steps);
        emit w->m_pTimeEdit->timeChanged(QTime(0, 1, 2, 400));
        QCOMPARE(e->length, 62400);
    }

    // Ok bakes the ticked curve into the effect scene.
    void okCommits()
    {
        CurveFixture f;
        f.Select({f.dimmers});
        CCurveEffectWnd* w = f.Open();
        Box(w, 0)->setChecked(true);
        emit f.host.m_pButtons[CEffectsWnd::OkBt]->pressed();
        QCOMPARE(f.scene->effects.size(), 1);
        auto* baked = static_cast<CCurveEffect*>(f.scene->effects.first());
        QCOMPARE(baked->kind, effectCurve);
        QCOMPARE(int(baked->activeFlags.value(0)), 1);
        QCOMPARE(baked->channelTypes.value(0), int(vxChannelDimmer));
    }
};

TAVREX_TEST(TestCurveEditor)

#include "tst_curveeditor.moc"
