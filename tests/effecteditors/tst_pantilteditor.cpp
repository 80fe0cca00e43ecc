/*
 * Checks the pan/tilt effect editor: what it stores in the effect, how its preview clock runs, and
 * how the host window drives it. EditorFixture puts two selected heads and a four-point figure
 * behind a real editor and answers the modal count dialog from a hook. The tests click shape
 * buttons and grid points or set spin boxes, then read back the effect, the generator and the
 * output levels. A change made while the preview plays is computed at once; one made while it is
 * stopped waits for the next start or for Ok.
 */
#include "PanTiltHelpers.h"
#include "TestRegistry.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/VXTimeEdit.h"
#include "show/Scene.h"
#include "show/Step.h"
#include "ui/effects/EffectsWnd.h"
#include "ui/effects/PanTiltEffectWnd.h"
#include "ui/effects/PanTiltScaleDlg.h"
#include <QAction>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOption>

namespace {
// Evenly spaced on a diagonal. Neighbours are 0x2000 apart, which is 32 grid pixels, so a click on
// one control cannot hit the next. Pan spans 0x1000 to 0x7000 and tilt 0x2000 to 0x8000, which the
// scale test relies on for its centre.
const QList<QPoint> kFigure = {{0x1000, 0x2000}, {0x3000, 0x4000}, {0x5000, 0x6000}, {0x7000, 0x8000}};

// Row of the shape buttons: Lines, Circle, Random, Star, Cross, Flower, Vortex.
enum { RowLines = 0, RowCircle, RowRandom, RowStar };

// An editor over the selected heads. `existing` edits a copy of the
// fixture's effect (whose preview then starts); otherwise a new effect.
// The count dialog answers `answer`, or cancels at 0, and records its asks.
struct EditorFixture : PanTiltFixture {
    // Declared before the editor, which receives the raw pointer, so the time display outlives it.
    std::unique_ptr<CTimeWidget> time{new CTimeWidget(0, nullptr)};
    std::unique_ptr<CPanTiltEffectWnd> editor;
    int answer = 4;
    QStringList asks;

    // Four controls with the default two points each give a figure of 8 points, hence the 8 steps
    // counted in the tests below.
    explicit EditorFixture(bool existing = true, int perCtrl = 2)
        : PanTiltFixture(kFigure, perCtrl)
    {
        // The heads are selected before the editor is built, because an existing effect starts its
        // preview during construction.
        head8->selectedBeams = head16->selectedBeams = {true};
        // The hook is static and captures this fixture, so two fixtures must not be alive at once.
        // That is why the tests with several cases put each one in its own block.
        CPanTiltEffectWnd::getInt = [this](QWidget*, QString const& title, QString const& label, int value, int min,
                                           int max, int& result) {
            // One entry reads like "Star Nb pts : 5 2..20": title, label, suggested count, then
            // the allowed range.
            asks << QString("%1 %2 %3 %4..%5").arg(title, label).arg(value).arg(min).arg(max);
            // Written on cancel too, so the editor has to go by the returned bool and must not
            // take the 0 as a count.
            result = answer;
            return answer > 0;
        };
        editor.reset(new CPanTiltEffectWnd(existing ? effect : nullptr, &gen, time.get(), false));
        effect = editor->m_pEffect; // the generator deleted the original
    }
    // The editor is destroyed first, while the generator, the time display and the hooks still
    // exist. The hooks are cleared after it, since the count hook would otherwise keep a pointer
    // to a dead fixture.
    ~EditorFixture()
    {
        editor.reset();
        CPanTiltEffectWnd::getInt = nullptr;
        CPanTiltEffectWnd::execScaleDialog = nullptr;
    }
    CPanTiltGrid* Grid() const { return editor->m_pPanTiltWnd->m_pGrid; }
    // On the button's label: the editor is not laid out, so the button's
    // middle may lie past a short label.
    void ClickShape(int row)
    {
        QRadioButton* button = editor->m_pShapes[row];
        QStyleOptionButton option;
        option.initFrom(button);
        // initFrom() copies the state, rectangle and font of the widget but not its text, and
        // without the text the style would compute an empty label area.
        option.text = button->text();
        const QRect label = button->style()->subElementRect(QStyle::SE_RadioButtonClickRect, &option, button);
        QTest::mouseClick(button, Qt::LeftButton, {}, label.center());
    }
    // Reads the effect at the time of the call, so once a control has been removed the same index
    // gives the pixel of the control that took its place.
    QPoint PixelOf(int ctrl) const
    {
        return QPoint(CPanTiltGrid::PixelX(effect->ctrlX[ctrl]), CPanTiltGrid::PixelY(effect->ctrlY[ctrl]));
    }
};
}

class TestPanTiltEditor : public QObject {
    Q_OBJECT
private slots:
    void openingPlaysOnlyAnExistingEffect()
    {
        {
            EditorFixture f(true);
            QVERIFY(f.editor->IsPlaying());
            QVERIFY(!f.editor->NotComputed());
            QCOMPARE(f.gen.nbSteps, 8);
            QCOMPARE(f.editor->GetCurStep(), 0);
            QVERIFY(!f.effect->modified);
            // 8 steps of 600 ms make 4800 ms. The display is compared with a second widget set to
            // 4800, so the test does not depend on the time format.
            QCOMPARE(f.effect->length, 8 * 600);
            CTimeWidget shown(4800, nullptr);
            QCOMPARE(f.time->Text(), shown.Text());
        }
        {
            // With no effect passed in, the editor makes its own: Lines with four controls, left
            // uncomputed until Play.
            EditorFixture f(false);
            QVERIFY(!f.editor->IsPlaying());
            QVERIFY(f.editor->NotComputed());
            QCOMPARE(f.effect->shape, int(shapeLines));
            QCOMPARE(f.effect->HeldControls(), 4);
            QVERIFY(f.editor->m_pShapes[RowLines]->isChecked());
            // Ticks do nothing while stopped.
            f.editor->OnTimer(1000);
            QCOMPARE(f.editor->GetCurStep(), 0);
        }
        {
            // Nothing selected: Play stays off.
            EditorFixture f(false);
            // The group is emptied directly, so the editor has to be told through UpdateSelection
            // before Play can refuse.
            f.show->curGroup->selectedFixtures.clear();
            f.editor->UpdateSelection(nullptr);
            f.editor->Play();
            QVERIFY(!f.editor->IsPlaying());
        }
    }

    void shapeAskedAgainOnTheSelectedButton()
    {
        EditorFixture f(false);
        f.answer = 20;
        f.ClickShape(RowStar);
        // The button is already checked here, so no toggle takes place, yet the count must be
        // asked again. The suggestion stays 5 although the first answer was 20: it belongs to the
        // shape and is not the last count given.
        f.ClickShape(RowStar);
        QCOMPARE(f.asks, QStringList({"Star Nb pts : 5 2..20", "Star Nb pts : 5 2..20"}));
        QCOMPARE(f.effect->shape, int(shapeStar));
        QCOMPARE(f.effect->HeldControls(), 20);
        // 20 controls with two points each are 40 figure points, and 40 steps of 600 ms last 24000
        // ms.
        QCOMPARE(f.effect->nbPoints, 20 * 2);
        QCOMPARE(f.effect->length, 40 * 600);
        QVERIFY(f.effect->modified);
        f.asks.clear();
        f.ClickShape(RowLines);
        QCOMPARE(f.asks, QStringList({"Lines Nb pts : 4 2..20"}));
    }

    void smoothShapesRaisePrecision_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("perCtrl");
        QTest::addColumn<int>("expected");
        QTest::newRow("circle from 2") << int(RowCircle) << 2 << 4;
        QTest::newRow("circle from 6") << int(RowCircle) << 6 << 6;
        // Vortex is row 6 in the button order; the enum stops at Star, so the number is written
        // out.
        QTest::newRow("vortex from 1") << 6 << 1 << 4;
        QTest::newRow("lines from 2") << int(RowLines) << 2 << 2;
    }
    // Circle and Vortex raise the points per control to at least 4 and leave a higher value alone;
    // Lines changes nothing. With 6 controls, a circle that started from 2 ends with 6 * 4 = 24
    // figure points.
    void smoothShapesRaisePrecision()
    {
        QFETCH(int, row);
        QFETCH(int, perCtrl);
        QFETCH(int, expected);
        EditorFixture f(true, perCtrl);
        f.answer = 6;
        f.ClickShape(row);
        QCOMPARE(f.editor->m_pPrec->m_pSpinBox->value(), expected);
        QCOMPARE(f.effect->nbPointsPerCtrl, expected);
        QCOMPARE(f.effect->nbPoints, f.effect->HeldControls() * expected);
    }

    // Cancel used to keep the clicked shape with the old points.
    void cancelledCountKeepsShapeAndButton()
    {
        EditorFixture f(true);
        // A copy of the controls before the click, to be compared after the cancel.
        const QVector<int> xs = f.effect->ctrlX;
        f.answer = 0;
        f.ClickShape(RowCircle);
        QCOMPARE(f.asks.size(), 1);
        QCOMPARE(f.effect->shape, int(shapeLines));
        QVERIFY(f.editor->m_pShapes[RowLines]->isChecked());
        QVERIFY(!f.editor->m_pShapes[RowCircle]->isChecked());
        QCOMPARE(f.effect->ctrlX, xs);
        // Circle would have raised this to 4, so the precision must not be touched until the count
        // has been accepted.
        QCOMPARE(f.effect->nbPointsPerCtrl, 2);
        QVERIFY(!f.effect->modified);
    }

    void zeroStepTimeBecomes40()
    {
        EditorFixture f(false);
        // A step time of 0 is replaced by 40 ms, and the replacement must reach the effect, the
        // panel and the edit field alike. The length follows: 8 steps of 40 ms are 320 ms.
        f.editor->m_pTimeEdit->setTime(QTime(0, 0));
        QCOMPARE(f.effect->fade, 40);
        QCOMPARE(f.editor->m_pPanTiltWnd->m_nStepTime, 40);
        QCOMPARE(f.editor->m_pTimeEdit->time(), QTime(0, 0, 0, 40));
        QCOMPARE(f.effect->length, 8 * 40);
        // 1 minute, 2 seconds and 80 ms: 60000 + 2000 + 80 = 62080.
        f.editor->m_pTimeEdit->setTime(QTime(0, 1, 2, 80));
        QCOMPARE(f.effect->fade, 62080);
    }

    void startPointFollowsStartControl()
    {
        EditorFixture f(true);
        f.editor->SetMode(CPanTiltGrid::modeStart);
        QTest::mouseClick(f.Grid(), Qt::LeftButton, {}, f.PixelOf(3));
        QCOMPARE(f.Grid()->m_nStartIndex, 3);
        // The effect stores the start as a figure point, not as a control: control 3 with two
        // points per control is point 6.
        QCOMPARE(f.effect->start, 6);
        QVERIFY(f.effect->modified);
        // Fewer figure points per control: the start stays on control 3.
        f.editor->m_pPrec->m_pSpinBox->setValue(1);
        QCOMPARE(f.effect->nbPoints, 4);
        QCOMPARE(f.effect->start, 3);
        // Removing points brings the start back inside the figure.
        f.editor->SetMode(CPanTiltGrid::modeRemove);
        // Three controls with one point each are left, points 0 to 2. Start 3 is now outside and
        // falls back to 0 rather than to the last point.
        QTest::mouseClick(f.Grid(), Qt::LeftButton, {}, f.PixelOf(0));
        QCOMPARE(f.effect->HeldControls(), 3);
        QVERIFY(f.effect->start < f.effect->nbPoints);
        QCOMPARE(f.effect->start, 0);
        // The playing preview computed the smaller figure and its clock stays in it.
        QCOMPARE(f.gen.nbSteps, 3);
        f.editor->OnTimer(600);
        QVERIFY(f.editor->GetCurStep() < 3);
    }

    void changesWhileStoppedComputeAtTheNextStart()
    {
        EditorFixture f(true);
        // Play() toggles. The preview of an existing effect is already running, so this first call
        // stops it.
        f.editor->Play();
        QVERIFY(!f.editor->IsPlaying());
        const unsigned char pan = f.Edit(0);
        f.editor->m_pOffsetX->m_pSpinBox->setValue(10);
        QCOMPARE(f.effect->offsetX, 10);
        QVERIFY(f.editor->NotComputed());
        // A tick while stopped must not send the new offset, so the level read before the change
        // still stands.
        f.editor->OnTimer(600);
        QCOMPARE(f.Edit(0), pan);
        f.editor->Play();
        QVERIFY(f.editor->IsPlaying());
        QVERIFY(!f.editor->NotComputed());
        QCOMPARE(f.editor->GetCurStep(), 0);
    }

    void changesWhilePlayingKeepTheClockInTheFigure()
    {
        EditorFixture f(true);
        // The last of the 8 steps, chosen because it no longer exists once the figure shrinks to
        // 4.
        f.editor->SetCurStep(7, 100);
        QCOMPARE(f.editor->GetCurStep(), 7);
        QCOMPARE(f.editor->GetCurStepTime(), 100);
        // 4 steps now: the clock starts over.
        f.editor->m_pPrec->m_pSpinBox->setValue(1);
        QCOMPARE(f.gen.nbSteps, 4);
        QCOMPARE(f.editor->GetCurStep(), 0);
        QCOMPARE(f.editor->GetCurStepTime(), 0);
        QVERIFY(!f.editor->NotComputed());
        // A step inside the figure stays.
        f.editor->SetCurStep(1, 50);
        // The phase changes the computed values but not the number of steps, so the recomputation
        // has no reason to move the clock.
        f.editor->m_pPhi->m_pSpinBox->setValue(30);
        QCOMPARE(f.effect->phase, 30);
        QCOMPARE(f.editor->GetCurStep(), 1);
        QCOMPARE(f.editor->GetCurStepTime(), 50);
    }

    void switchDirectionAndModes()
    {
        EditorFixture f(false);
        f.editor->SwitchDirection();
        QVERIFY(f.editor->IsReversed());
        QVERIFY(f.effect->modified);
        f.editor->SwitchDirection();
        QVERIFY(!f.effect->reverse);
        // The order makes each call after the first ask for a mode other than the one already set,
        // so a call that did nothing would show.
        for (int mode : {2, 3, 4, 1, 0}) {
            f.editor->SetMode(mode);
            QCOMPARE(f.Grid()->m_nMode, mode);
        }
    }

    void scaleDialogScalesAboutTheFigureCentre()
    {
        EditorFixture f(true);
        int runs = 0;
        CPanTiltEffectWnd::execScaleDialog = [&runs](CPanTiltScaleDlg& dialog) {
            dialog.m_pWidth->m_pSpinBox->setValue(50);
            dialog.m_pHeight->m_pSpinBox->setValue(150);
            // The counter gives the first run an offset of 16 and the second 255, enough to push
            // the figure over the edge.
            dialog.m_pOffsetX->m_pSpinBox->setValue(runs++ ? 255 : 16);
            return int(QDialog::Accepted);
        };
        // Centre (0x4000, 0x5000): pan halves, tilt grows by half, 16 DMX steps right.
        f.editor->OnScale();
        // The half span of 0x3000 becomes 0x1800 in pan and 0x4800 in tilt. Control 0 therefore
        // lands at 0x3800 in pan and 0x0800 in tilt, control 3 at 0x6800 and 0x9800.
        QCOMPARE(f.effect->ctrlX[0], 0x4000 - 0x1800 + 16 * 256);
        QCOMPARE(f.effect->ctrlX[3], 0x4000 + 0x1800 + 16 * 256);
        QCOMPARE(f.effect->ctrlY[0], 0x5000 - 0x4800);
        QCOMPARE(f.effect->ctrlY[3], 0x5000 + 0x4800);
        QVERIFY(f.effect->modified);
        // Past the edges the points stay in the plane.
        f.editor->OnScale();
        // The second run starts from the scaled figure: 0x5000 + 0x0C00 + 255 * 256 = 88832, held
        // at 65535. In tilt, control 0 would reach 0x5000 - 0x6C00, which is negative and is held
        // at 0.
        QCOMPARE(f.effect->ctrlX[3], 65535);
        QCOMPARE(f.effect->ctrlY[0], 0);
        for (int i = 0; i < 4; i++)
            QVERIFY(f.effect->ctrlY[i] >= 0 && f.effect->ctrlY[i] <= 65535);
        // Cancel changes nothing.
        const QVector<int> xs = f.effect->ctrlX;
        CPanTiltEffectWnd::execScaleDialog = [](CPanTiltScaleDlg&) { return int(QDialog::Rejected); };
        f.editor->OnScale();
        QCOMPARE(f.effect->ctrlX, xs);
    }

    void selectionChangeRebuildsThePreview()
    {
        EditorFixture f(true);
        QCOMPARE(f.gen.panTiltFixtures.size(), 2);
        // The selection is edited behind the editor's back, so the 16-bit flag has to be changed
        // by hand along with the list.
        f.show->curGroup->selectedFixtures.removeOne(f.head16);
        f.show->selection.is16BitPanTilt = false;
        f.editor->UpdateSelection(nullptr);
        QVERIFY(f.editor->IsPlaying());
        QCOMPARE(f.gen.panTiltFixtures.size(), 1);
        QVERIFY(!f.editor->m_pPanTiltWnd->m_b16Bits);
        // The step count comes from the figure and does not depend on how many heads play it.
        QCOMPARE(f.gen.nbSteps, 8);
        // Stopped: the records follow, the computation waits.
        f.editor->Play();
        f.show->curGroup->selectedFixtures.append(f.head16);
        f.editor->UpdateSelection(nullptr);
        QCOMPARE(f.gen.panTiltFixtures.size(), 2);
        QVERIFY(f.editor->NotComputed());
    }

    // The host opens the editor for the pan/tilt kind, its tool bar drives
    // it, and Ok bakes the figure, computed first, into the scene's steps.
    void hostOpensDrivesAndCommits()
    {
        PanTiltFixture f;
        f.gen.Release(true);
        f.head8->selectedBeams = f.head16->selectedBeams = {true};
        CMainHooks hooks;
        pMainWnd = &hooks;
        CScene* scene = f.show->AddScene(true);
        // Taken before the editor opens, so steps the new scene may already hold are not counted
        // as baked ones.
        const int before = scene->steps.size();
        CEffectsWnd host(&f.gen);
        host.SetEffect(scene, effectPanTilt, false);
        auto* editor = qobject_cast<CPanTiltEffectWnd*>(host.m_pEffectWnd);
        QVERIFY(editor);
        QVERIFY(!editor->IsPlaying());
        for (int i = CEffectsWnd::PlayAct; i <= CEffectsWnd::RemoveAct; i++)
            QVERIFY(host.m_pActions[i]->isVisible());
        host.m_pActions[CEffectsWnd::PlayAct]->trigger();
        QVERIFY(editor->IsPlaying());
        // One tick of a whole step time, passed on by the host, moves the preview exactly one
        // step.
        host.OnTimer(600);
        QCOMPARE(editor->GetCurStep(), 1);
        host.m_pActions[CEffectsWnd::PlayAct]->trigger();
        QVERIFY(!editor->IsPlaying());
        host.m_pActions[CEffectsWnd::MoveAct]->trigger();
        QCOMPARE(editor->m_pPanTiltWnd->m_pGrid->m_nMode, int(CPanTiltGrid::modeMove));
        // The mode actions exclude one another: checking Move has to uncheck Default.
        QVERIFY(host.m_pActions[CEffectsWnd::MoveAct]->isChecked());
        QVERIFY(!host.m_pActions[CEffectsWnd::DefaultAct]->isChecked());
        host.m_pActions[CEffectsWnd::DirectionAct]->trigger();
        QVERIFY(editor->IsReversed());
        // A change while stopped leaves the figure to be computed on Ok.
        editor->m_pPrec->m_pSpinBox->setValue(3);
        QVERIFY(editor->NotComputed());
        host.KeyPressedEvent(Qt::Key_Return, false);
        // Four controls with three points each give 12 steps. An Ok that skipped the pending
        // computation would not bake that number.
        QCOMPARE(scene->steps.size() - before, 12);
        QCOMPARE(scene->steps.last()->effect->kind, effectPanTilt);
        QVERIFY(!host.m_pEffectWnd);
    }
};

// Q_OBJECT classes defined in a source file need the generated moc file included after them, as
// done below.
TAVREX_TEST(TestPanTiltEditor)
#include "tst_pantilteditor.moc"
