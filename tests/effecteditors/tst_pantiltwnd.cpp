/*
 * Checks the panel that plays and edits a pan/tilt effect, and the dialog that scales a figure.
 * The generator computes a pan and tilt record for each head; on every tick the panel blends the
 * current step with the next, writes the result to the channels and moves the cursor on the grid.
 * The panel tests mostly overwrite the computed steps with chosen bytes and feed the clock by
 * hand, so each expected level can be worked out exactly. The dialog tests check that its spin
 * boxes and the draggable frame on its small grid stay in agreement in both directions.
 */
#include "PanTiltHelpers.h"
#include "TestRegistry.h"
#include "base/widgets/SmallControls.h"
#include "ui/effects/PanTiltScaleDlg.h"
#include <QCheckBox>
#include <QSignalSpy>
#include <QSpinBox>

namespace {
// The first control gives the opening levels: 0x10 for pan and 0x20 for tilt are its high bytes.
const QList<QPoint> kFigure = {{0x1000, 0x2000}, {0x3000, 0x4000}, {0x5000, 0x6000}, {0x7000, 0x8000}};

// The panel over the fixture's effect, computed: 8 steps of 600 ms.
struct PanelFixture : PanTiltFixture {
    // Held by pointer because the effect has to be computed before the panel is built over it.
    std::unique_ptr<CPanTiltWnd> panel;
    explicit PanelFixture(bool is16Bits = true, int perCtrl = 2)
        : PanTiltFixture(kFigure, perCtrl)
    {
        gen.ComputeEffect();
        panel.reset(new CPanTiltWnd(&gen, is16Bits));
    }
    // Sets both steps of every record: pan/fine pan and tilt/fine tilt.
    void SetSteps(int step, int pan, int panFine, int tilt, int tiltFine)
    {
        // Overwrites computed data, so it has to come after ComputeEffect(); a later computation
        // replaces these bytes again.
        for (CPanTiltEffectFixture* r : gen.panTiltFixtures) {
            r->pan[step] = char(pan);
            r->panFine[step] = char(panFine);
            r->tilt[step] = char(tilt);
            r->tiltFine[step] = char(tiltFine);
        }
    }
    // Mind the order: the panel takes the write flag first and the time second.
    void Tick(int ms, bool write = true) { panel->OnTimer(write, ms); }
};

// Reads the spin box inside the control, which is what the user sees.
int Spin(CSliderCtrl* control)
{
    return control->m_pSpinBox->value();
}
}

class TestPanTiltWnd : public QObject {
    Q_OBJECT
private slots:
    void openingSendsTheFirstPoint()
    {
        PanelFixture f;
        QCOMPARE(f.panel->m_nStepTime, 600);
        QCOMPARE(Spin(f.panel->m_pPan), 0x10);
        QCOMPARE(Spin(f.panel->m_pTilt), 0x20);
        // The 8-bit head on pan 0 / tilt 1, the 16-bit head on 10..13.
        QCOMPARE(int(f.Edit(0)), 0x10);
        QCOMPARE(int(f.Edit(1)), 0x20);
        QCOMPARE(int(f.Edit(10)), 0x10);
        QCOMPARE(int(f.Edit(12)), 0x20);
        QCOMPARE(f.panel->m_pPrecision->value(), 8);
        // The setting runs against the factor: 8 gives 0.3 and 10 gives 0.1, so a higher precision
        // makes the point move less for the same mouse travel.
        QCOMPARE(f.panel->m_pGrid->m_fPrecision, 0.3f);
    }

    void stepAdvancesOnTheTickThatReachesIt()
    {
        PanelFixture f(false);
        f.SetSteps(0, 10, 0, 100, 0);
        f.SetSteps(1, 110, 0, 200, 0);
        f.panel->StartPlaying(true);
        // 23 ticks of 25 ms reach 575 of the 600 ms, one tick short of the step change.
        for (int i = 0; i < 23; i++)
            f.Tick(25);
        QCOMPARE(f.panel->m_nCurStep, 0);
        QCOMPARE(f.panel->m_nCurTime, 575);
        // 575 / 600 of the way.
        QCOMPARE(int(f.Edit(0)), int(10.0f * (1.0f - 575.0f / 600.0f) + 110.0f * (575.0f / 600.0f)));
        // The tick that completes the 600 ms changes the step and shows it whole, with no blend
        // left over from the old one.
        f.Tick(25);
        QCOMPARE(f.panel->m_nCurStep, 1);
        QCOMPARE(f.panel->m_nNextStep, 2);
        QCOMPARE(f.panel->m_nCurTime, 0);
        QCOMPARE(int(f.Edit(0)), 110);
        QCOMPARE(int(f.Edit(1)), 200);
        // A long tick moves one step only and drops the rest.
        f.Tick(1000);
        QCOMPARE(f.panel->m_nCurStep, 2);
        QCOMPARE(f.panel->m_nCurTime, 0);
    }

    void sixteenBitInterpolation()
    {
        PanelFixture f;
        // The pan pair crosses a coarse boundary, from 0x12FF to 0x1301. Blending the bytes
        // separately would give 0x12 and 0x80, below both ends, so they have to be joined before
        // blending.
        f.SetSteps(0, 0x12, 0xFF, 0x40, 0x00);
        f.SetSteps(1, 0x13, 0x01, 0x41, 0x00);
        f.panel->StartPlaying(true);
        // Set after StartPlaying(true), which starts the clock from the beginning. 275 ms plus the
        // 25 ms tick is exactly half a step.
        f.panel->SetCurStep(0, 275);
        f.Tick(25);
        // (4863 + 4865) / 2 = 4864: coarse 0x13, fine 0x00.
        QCOMPARE(int(f.Edit(10)), 0x13);
        QCOMPARE(int(f.Edit(11)), 0x00);
        QCOMPARE(int(f.Edit(12)), 0x40);
        // Tilt goes from 0x4000 to 0x4100, and half way is 0x4080.
        QCOMPARE(int(f.Edit(13)), 0x80);
        // The 8-bit head blends its coarse bytes only.
        QCOMPARE(int(f.Edit(0)), int(float(0x12) * 0.5f + float(0x13) * 0.5f));
    }

    void writesOffStillMovesTheCursor()
    {
        PanelFixture f;
        f.panel->StartPlaying(true);
        QVERIFY(f.panel->m_pGrid->m_bPlaying);
        const unsigned char before = f.Edit(0);
        f.panel->SetCurStep(2, 0);
        // With writing off the clock and the cursor on the grid still run; only the output levels
        // are left alone.
        f.Tick(25, false);
        QCOMPARE(f.Edit(0), before);
        // The cursor follows the generator's own figure, not the record of a head. The bytes are
        // plain char and need the cast before they are joined.
        const int pan = (unsigned char)f.gen.pan[2] * 256 + (unsigned char)f.gen.panFine[2];
        const int next = (unsigned char)f.gen.pan[3] * 256 + (unsigned char)f.gen.panFine[3];
        const float t = 25.0f / 600.0f;
        QCOMPARE(f.panel->m_pGrid->m_ptPlay.x(), CPanTiltGrid::PixelX(int(float(pan) * (1.0f - t) + float(next) * t)));
        // Stopped: ticks change nothing; the clock survives.
        f.panel->StopPlaying();
        QVERIFY(!f.panel->m_pGrid->m_bPlaying);
        f.Tick(25);
        QCOMPARE(f.panel->m_nCurTime, 25);
        QCOMPARE(f.Edit(0), before);
        // Starting with false resumes at the kept step, where true would begin at step 0.
        f.panel->StartPlaying(false);
        QCOMPARE(f.panel->m_nCurStep, 2);
        // Steps run from 0 to 7, so 8 is ignored instead of being held at the last one.
        f.panel->SetCurStep(8, 0);
        QCOMPARE(f.panel->m_nCurStep, 2);
    }

    void zeroStepTimeShowsEachStepWhole()
    {
        PanelFixture f(false);
        f.SetSteps(1, 77, 0, 88, 0);
        // Set directly in the panel, since the editor would turn a 0 into 40 ms. There is nothing
        // to divide by, so each tick moves on one step and the blend counts as complete.
        f.panel->m_nStepTime = 0;
        f.panel->StartPlaying(true);
        f.Tick(25);
        QCOMPARE(f.panel->m_nCurStep, 1);
        // f = 1: the next step (2) is shown whole.
        QCOMPARE(int(f.Edit(0)), int((unsigned char)f.gen.panTiltFixtures[0]->pan[2]));
        f.Tick(25);
        QCOMPARE(f.panel->m_nCurStep, 2);
    }

    void channelsPastTheUniverseEndAreSkipped()
    {
        PanelFixture f;
        // The 16-bit head moved to 510: pan 510, fine 511, tilt 512 and 513 do not exist.
        f.head16->address = 510;
        f.SetSteps(0, 0x21, 0x22, 0x23, 0x24);
        f.SetSteps(1, 0x21, 0x22, 0x23, 0x24);
        // The first channel of the next universe, cleared so that a write running over the end of
        // this one would show up here.
        f.show->editLevels[1][0] = 0;
        // A record whose fixture has no pan/tilt pair for its beam is left out.
        CFixture* dimmer = Patch(*f.show, MakeProfile({vxChannelDimmer}), 30, 0, 3);
        AddBeams(*f.effect, dimmer, 1);
        f.gen.SetEffect(nullptr);
        f.gen.ComputeEffect();
        // The steps are set once more because the computation for the added beam has filled the
        // records anew.
        f.SetSteps(0, 0x21, 0x22, 0x23, 0x24);
        f.SetSteps(1, 0x21, 0x22, 0x23, 0x24);
        // The dimmer does get a record, so it has to be passed over when levels are written; its
        // channel 30 must stay at 0.
        QCOMPARE(f.gen.panTiltFixtures.size(), 3);
        f.panel->StartPlaying(true);
        f.Tick(25);
        // Pan and fine pan on 510 and 511 are still written. The check is made per channel and
        // does not drop the whole head.
        QCOMPARE(int(f.show->editLevels[0][510]), 0x21);
        QCOMPARE(int(f.show->editLevels[0][511]), 0x22);
        QCOMPARE(int(f.show->editLevels[1][0]), 0);
        QCOMPARE(int(f.Edit(30)), 0);
    }

    void precisionRoundTrips()
    {
        PanelFixture f;
        // The full range, because the value is turned into a drag factor and back, where rounding
        // could lose a step. Each setting is also stored in the preferences.
        for (int v = 1; v <= 10; v++) {
            f.panel->SetPrecision(v);
            QCOMPARE(f.panel->GetPrecision(), v);
            QCOMPARE(f.ini.ptPrecision, v);
        }
        f.panel->m_pPrecision->setValue(10);
        QCOMPARE(f.panel->m_pGrid->m_fPrecision, 0.1f);
    }

    void valueControlsMoveTheCurrentPoint()
    {
        {
        PanelFixture f;
        QSignalSpy pos(f.panel.get(), &CPanTiltWnd::posChanged);
        // The arguments are pan, tilt, fine pan and fine tilt. Despite the method's name,
        // posChanged is sent, exactly once.
        f.panel->SetPosNoSignal(0x10, 0x20, 3, 4);
        QCOMPARE(pos.count(), 1);
        QCOMPARE(int(f.panel->m_nFinePan), 3);
        // The fine controls hidden, the stored fine bytes stay.
        f.panel->Set16BitsMode(false);
        QVERIFY(f.panel->m_pMPan->isHidden());
        f.panel->m_pPan->m_pSpinBox->setValue(0x50);
        // Only the coarse byte changes: 0x50 * 256 + 3 = 20483, so switching to 8-bit display does
        // not cost the point its fine position.
        QCOMPARE(f.effect->ctrlX[0], 0x50 * 256 + 3);
        QCOMPARE(f.effect->ctrlY[0], 0x20 * 256 + 4);
        QVERIFY(pos.count() > 1);
        }
        // In 8-bit mode from the start the fine byte is 0.
        PanelFixture g(false);
        // The fine bytes of 9 are dropped by a panel opened in 8-bit mode, so the tilt set next is
        // exactly 0x3000.
        g.panel->SetPosNoSignal(0x10, 0x20, 9, 9);
        g.panel->m_pTilt->m_pSpinBox->setValue(0x30);
        QCOMPARE(g.effect->ctrlY[0], 0x30 * 256);
        // Under the updating flag the controls do nothing.
        g.panel->m_bUpdating = true;
        g.panel->m_pTilt->m_pSpinBox->setValue(0x31);
        QCOMPARE(g.effect->ctrlY[0], 0x30 * 256);
        g.panel->m_bUpdating = false;
        // Takes whole 16-bit values; the coarse control then shows the high byte, 0x12.
        g.panel->SetPanTilt(0x1234, 0x5678, false);
        QCOMPARE(g.effect->ctrlX[0], 0x1234);
        QCOMPARE(Spin(g.panel->m_pPan), 0x12);
    }

    void clockResets()
    {
        PanelFixture f;
        f.panel->StartPlaying(true);
        f.panel->SetCurStep(5, 100);
        // With false the shape is refreshed and the clock runs on from its step; with true it goes
        // back to step 0, as InitShape() does.
        f.panel->UpdateShape(false);
        QCOMPARE(f.panel->m_nCurStep, 5);
        f.panel->UpdateShape(true);
        QCOMPARE(f.panel->m_nCurStep, 0);
        f.panel->SetCurStep(5, 100);
        f.panel->InitShape();
        QCOMPARE(f.panel->m_nCurStep, 0);
        QCOMPARE(f.panel->m_nNextStep, 1);
        QCOMPARE(f.panel->m_nCurTime, 0);
    }
};

// Covers the scale dialog and its grid, where the frame stands for the size and offset to apply to
// a figure.
class TestPanTiltScaleDlg : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before the other tests. The window title and check box text compared below
    // come from the translation resources loaded here.
    void initTestCase()
    {
        CVXTranslate::SetResFolder(":/Tavrex/Resources/");
        CVXTranslate::SetLanguage(0);
    }

    void setRect_data()
    {
        QTest::addColumn<QList<int>>("args"); // x offset, y offset, width, height
        QTest::addColumn<QRect>("frame");
        // A width of 100 around the middle pixel 128 covers 78 to 177, both included.
        QTest::newRow("centred") << QList<int>{0, 0, 100, 100} << QRect(QPoint(78, 78), QPoint(177, 177));
        // The largest offset would carry the frame off the grid, so it is pushed back until its
        // right side is at 255, with the size unchanged.
        QTest::newRow("right end") << QList<int>{255, 0, 100, 100} << QRect(QPoint(156, 78), QPoint(255, 177));
        QTest::newRow("top-left end") << QList<int>{-255, 255, 60, 40} << QRect(QPoint(0, 0), QPoint(59, 39));
        // 255 units of offset stand for 128 pixels, so 100 is 50 pixels. A positive y offset goes
        // up: 128 - 50 - 10 = 68.
        QTest::newRow("up") << QList<int>{0, 100, 20, 20} << QRect(QPoint(118, 68), QPoint(137, 87));
    }
    void setRect()
    {
        QFETCH(QList<int>, args);
        QFETCH(QRect, frame);
        CPanTiltScaleGrid grid;
        QSignalSpy moved(&grid, &CPanTiltScaleGrid::panTiltRectMoved);
        // The frame a grid starts with is one pixel off the centred one that SetRect gives.
        QCOMPARE(grid.m_frame.frame, QRect(QPoint(79, 79), QPoint(178, 178)));
        grid.SetRect(args[0], args[1], args[2], args[3]);
        QCOMPARE(grid.m_frame.frame, frame);
        // Handles are 4 pixels square and centred on the corner they belong to.
        QCOMPARE(grid.m_frame.handles[0], QRect(QPoint(frame.left() - 2, frame.top() - 2), QSize(4, 4)));
        // Setting the frame from code sends no signal, so controls that move the frame are not set
        // again by it.
        QCOMPARE(moved.count(), 0);
    }

    void dialogStartsCentredAndReadsDragsBack()
    {
        CPanTiltScaleDlg dlg;
        QCOMPARE(dlg.windowTitle(), QString("Pan Tilt Scale"));
        QCOMPARE(dlg.m_pKeepProportions->text(), QString("Keep proportions"));
        QCOMPARE(dlg.m_pGrid->m_frame.frame, QRect(QPoint(78, 78), QPoint(177, 177)));
        dlg.show();
        CPanTiltScaleGrid* grid = dlg.m_pGrid;
        // A drag of no travel reads the centred frame back: x offset -1.
        QTest::mousePress(grid, Qt::LeftButton, {}, QPoint(120, 120));
        DragTo(grid, QPoint(120, 120));
        // The centre of 78 to 177 is pixel 127 in whole numbers, and (127 - 128) * 255 / 128 is
        // cut to -1.
        QCOMPARE(dlg.Value(dlg.m_pOffsetX), -1);
        QCOMPARE(dlg.Value(dlg.m_pOffsetY), 0);
        QCOMPARE(dlg.Value(dlg.m_pWidth), 100);
        // Moved right by 20: the frame follows, the offset reads it.
        DragTo(grid, QPoint(140, 120));
        QCOMPARE(grid->m_frame.frame.left(), 98);
        // The button is still down from the first drag. The frame's centre is now 98 + 49 = 147,
        // which reads back as an offset of 37.
        QCOMPARE(dlg.Value(dlg.m_pOffsetX), (147 - 128) * 255 / 128);
        QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(140, 120));
        // Both sides dragged to the grid's edges: 256 wide, shown as the maximum 200.
        QTest::mousePress(grid, Qt::LeftButton, {}, QPoint(grid->m_frame.frame.left(), 128));
        QCOMPARE(grid->m_nScaleFunc, int(CPanTiltFrame::scaleLeft));
        DragTo(grid, QPoint(-40, 128));
        QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(0, 128));
        QTest::mousePress(grid, Qt::LeftButton, {}, QPoint(grid->m_frame.frame.right(), 128));
        DragTo(grid, QPoint(400, 128));
        QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(255, 128));
        QCOMPARE(grid->m_frame.frame.left(), 0);
        QCOMPARE(grid->m_frame.frame.right(), 255);
        QCOMPARE(dlg.Value(dlg.m_pWidth), 200);
        // A side never comes closer than 10 pixels to the opposite one.
        QTest::mousePress(grid, Qt::LeftButton, {}, QPoint(128, grid->m_frame.frame.top()));
        DragTo(grid, QPoint(128, 255));
        QCOMPARE(grid->m_frame.frame.top(), grid->m_frame.frame.bottom() - 10);
        // 10 pixels between the sides make a height of 11, because both edge rows count.
        QCOMPARE(dlg.Value(dlg.m_pHeight), 11);
    }

    void keepProportions()
    {
        CPanTiltScaleDlg dlg;
        dlg.m_pKeepProportions->setChecked(true);
        // Setting either size with the box checked carries the other one along, and the frame is
        // redrawn with both.
        dlg.m_pHeight->m_pSpinBox->setValue(50);
        QCOMPARE(dlg.Value(dlg.m_pWidth), 50);
        QCOMPARE(dlg.m_pGrid->m_frame.frame.size(), QSize(50, 50));
        dlg.m_pKeepProportions->setChecked(false);
        // With the box cleared the height stays at 50, so the width alone goes to 80.
        dlg.m_pWidth->m_pSpinBox->setValue(80);
        QCOMPARE(dlg.Value(dlg.m_pHeight), 50);
        QCOMPARE(dlg.m_pGrid->m_frame.frame.size(), QSize(80, 50));
        dlg.m_pOffsetY->m_pSpinBox->setValue(-255);
        // A negative y offset moves the frame down, and the lowest one stops it at the bottom row.
        QCOMPARE(dlg.m_pGrid->m_frame.frame.bottom(), 255);
    }
};

TAVREX_TEST(TestPanTiltWnd)
TAVREX_TEST(TestPanTiltScaleDlg)
#include "tst_pantiltwnd.moc"
