/*
 * Edits a pan/tilt effect as a figure of control points, played in a preview panel. A slot writes
 * its value into the effect, then calls UpdateShape() when the figure's points must be rebuilt, or
 * UpdateEffect() when recomputing is enough. While the preview plays, the generator recomputes at
 * once; while it is stopped, m_bNotComputed leaves that work to the next Play(). The panel reports
 * figure changes back through OnPanTiltChanged(), which m_bReshaping silences while the editor
 * itself rebuilds the figure.
 */
#include "PanTiltEffectWnd.h"
#include "PanTiltGrid.h"
#include "PanTiltScaleDlg.h"
#include "PanTiltWnd.h"
#include "SliderCtrls.h"
#include "base/IniFile.h"
#include "base/VXTranslate.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/VXMessageBox.h"
#include "base/widgets/VXTimeEdit.h"
#include "effects/EffectGenerator.h"
#include "effects/PanTiltEffect.h"
#include "show/Show.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

// Both hooks are empty unless set, and the Qt dialogs are used then. A getInt hook gets the
// proposed, lowest and highest counts, writes the chosen one to its last argument and returns
// false for a cancel.
std::function<bool(QWidget*, QString const&, QString const&, int, int, int, int&)> CPanTiltEffectWnd::getInt;
std::function<int(CPanTiltScaleDlg&)> CPanTiltEffectWnd::execScaleDialog;

namespace {
enum {
    TxRandom = 121, TxPhasing = 127, TxPrecision = 188, TxStepDuration = 190, TxOffset = 281, TxLines = 293,
    TxCircle = 294, TxStar = 295, TxCross = 296, TxFlower = 297, TxVortex = 298, TxScale = 301
};

// The row of shape buttons: shape code and text line of each.
struct ShapeButton {
    int shape;
    int text;
};
// The order is shared: the constructor's table of click slots follows it, and RowOf() relies on
// Random standing at index 2.
const ShapeButton kShapeRow[CPanTiltEffectWnd::kShapes] = {
    {shapeLines, TxLines}, {shapeCircle, TxCircle}, {shapeRandom, TxRandom}, {shapeStar, TxStar},
    {shapeCross, TxCross}, {shapeFlower, TxFlower}, {shapeVortex, TxVortex}};

// Smooth shapes need enough figure points between control points to look round.
const int kSmoothPointsPerCtrl = 4;

QString W(int line)
{
    return CVXTranslate::GetVXWord(line);
}

int RowOf(int shape)
{
    for (int i = 0; i < CPanTiltEffectWnd::kShapes; i++)
        if (kShapeRow[i].shape == shape)
            return i;
    return 2; // any other code shows as Random
}

bool IsSmooth(int shape)
{
    return shape == shapeCircle || shape == shapeFlower || shape == shapeVortex;
}

// Milliseconds to an editable time: 1500 becomes 00:00:01.500, and a negative value becomes zero.
QTime TimeOf(int ms)
{
    return QTime(0, 0).addMSecs(qMax(0, ms));
}

// Limits before converting, so the result fits a 16-bit position: 70000.0 gives 65535, -3.0 gives
// 0, and 300.7 is cut to 300.
int Clamp16(double v)
{
    return int(qBound(0.0, v, 65535.0));
}
}

// Edits go to an effect built here, not to the one passed in; with none passed, a default one is
// used.
CPanTiltEffectWnd::CPanTiltEffectWnd(CPanTiltEffect* effect, CEffectGenerator* generator, CTimeWidget* timeWidget,
                                     bool isEffectScene, QWidget* parent)
    : CEffectWnd(parent)
{
    m_pGenerator = generator;
    m_pTimeWidget = timeWidget;
    m_bEffectScene = isEffectScene;
    m_pEffect = effect ? new CPanTiltEffect(effect) : new CPanTiltEffect;
    // The effect's fixtures are brought up to date before the generator receives it, as its beam
    // records depend on them.
    pShow->UpdateSelectedEffectFixtures(m_pEffect, isEffectScene, false);
    m_pGenerator->SetEffect(m_pEffect);

    m_pPanTiltWnd = new CPanTiltWnd(m_pGenerator, pShow->selection.is16BitPanTilt, this);
    // fade is the duration of one step in milliseconds. The panel keeps its own copy, so
    // OnTimeChanged() has to write both.
    m_pPanTiltWnd->m_nStepTime = m_pEffect->fade;
    connect(m_pPanTiltWnd, &CPanTiltWnd::posChanged, this, &CPanTiltEffectWnd::OnPanTiltChanged);

    // Every control gets its range and value before its signal is connected.
    auto* shapes = new QHBoxLayout;
    for (int i = 0; i < kShapes; i++) {
        m_pShapes[i] = new QRadioButton(this);
        shapes->addWidget(m_pShapes[i]);
    }
    shapes->addStretch();
    CheckShape();

    m_pTimeBox = new QGroupBox(this);
    m_pTimeEdit = new CVXTimeEdit(m_pTimeBox, true);
    m_pTimeEdit->setTime(TimeOf(m_pEffect->fade));
    auto* timeLayout = new QVBoxLayout(m_pTimeBox);
    timeLayout->setContentsMargins(4, 4, 4, 4);
    timeLayout->addWidget(m_pTimeEdit);

    m_pParamsBox = new QGroupBox(this);
    m_pPhi = NewSlider(QStringLiteral("Phi"), 0, 100, m_pEffect->phase, m_pParamsBox);
    // The limit applies to what is shown: an effect with 15 points per control shows 10 but keeps
    // 15 until the slider is moved.
    m_pPrec = NewSlider(QStringLiteral("Prec."), 1, 10, qBound(1, m_pEffect->nbPointsPerCtrl, 10), m_pParamsBox);
    m_pOffsetX = NewSlider(QStringLiteral("dX"), 0, 64, m_pEffect->offsetX, m_pParamsBox);
    m_pOffsetY = NewSlider(QStringLiteral("dY"), 0, 64, m_pEffect->offsetY, m_pParamsBox);
    auto* sliders = new QHBoxLayout(m_pParamsBox);
    sliders->setContentsMargins(4, 4, 4, 4);
    sliders->setSpacing(2);
    sliders->addStretch();
    for (CSliderCtrl* ctrl : {m_pPhi, m_pPrec, m_pOffsetX, m_pOffsetY})
        sliders->addWidget(ctrl);
    sliders->addStretch();

    m_pScale = new QPushButton(this);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    grid->addWidget(m_pTimeBox, 0, 0);
    grid->addWidget(m_pParamsBox, 1, 0);
    grid->addWidget(m_pScale, 2, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(m_pPanTiltWnd, 0, 1, 3, 1);
    grid->setRowStretch(2, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(6);
    outer->addLayout(shapes);
    outer->addLayout(grid);

    // Entry i serves button i, so this table must stay in the order of kShapeRow.
    void (CPanTiltEffectWnd::*const clicked[kShapes])(bool) = {
        &CPanTiltEffectWnd::OnClickedLines, &CPanTiltEffectWnd::OnClickedCircle, &CPanTiltEffectWnd::OnClickedRandom,
        &CPanTiltEffectWnd::OnClickedStar,  &CPanTiltEffectWnd::OnClickedCross,  &CPanTiltEffectWnd::OnClickedFlower,
        &CPanTiltEffectWnd::OnClickedVortex};
    // clicked comes from the user and not from setChecked(), so CheckShape() can restore a button
    // without asking for a number of points again.
    for (int i = 0; i < kShapes; i++)
        connect(m_pShapes[i], &QRadioButton::clicked, this, clicked[i]);
    connect(m_pTimeEdit, &CVXTimeEdit::timeChanged, this, &CPanTiltEffectWnd::OnTimeChanged);
    connect(m_pPhi, &CSliderCtrl::valueChanged, this, &CPanTiltEffectWnd::OnPhiSliderMoved);
    connect(m_pPrec, &CSliderCtrl::valueChanged, this, &CPanTiltEffectWnd::OnPrecValueChanged);
    connect(m_pOffsetX, &CSliderCtrl::valueChanged, this, &CPanTiltEffectWnd::OnOffsetXChanged);
    connect(m_pOffsetY, &CSliderCtrl::valueChanged, this, &CPanTiltEffectWnd::OnOffsetYChanged);
    connect(m_pScale, &QPushButton::clicked, this, &CPanTiltEffectWnd::OnScale);

    UpdateLanguage();
    UpdateTimeTotal();
    // Cleared after all the set-up, so that opening the editor does not count as a change.
    m_pEffect->modified = false;
    // An effect passed in starts at once, if it has fixtures; a new one waits for the user.
    if (effect)
        Play();
}

void CPanTiltEffectWnd::UpdateLanguage()
{
    for (int i = 0; i < kShapes; i++)
        m_pShapes[i]->setText(W(kShapeRow[i].text));
    m_pTimeBox->setTitle(W(TxStepDuration));
    m_pParamsBox->setTitle(W(TxPhasing) + " / " + W(TxPrecision) + " / " + W(TxOffset));
    m_pScale->setText(W(TxScale));
}

void CPanTiltEffectWnd::CheckShape()
{
    m_pShapes[RowOf(m_pEffect->shape)]->setChecked(true);
}

// ---------------------------------------------------------------- update rule

void CPanTiltEffectWnd::KeepClockInFigure()
{
    // A recomputed figure may have fewer points than before, which can leave the preview's current
    // step past its end. The clock then restarts at step 0, heading for step 1; otherwise it runs
    // on without a jump.
    CPanTiltWnd& panel = *m_pPanTiltWnd;
    if (panel.ClockInFigure())
        return;
    panel.m_nCurStep = 0;
    panel.m_nNextStep = 1;
    panel.m_nCurTime = 0;
}

void CPanTiltEffectWnd::UpdateEffect()
{
    if (m_bPlaying) {
        // OnTimer() tests this flag, so lowering it keeps the preview from advancing on
        // half-computed data or on a step that is no longer in the figure.
        m_bPlaying = false;
        m_pGenerator->ComputeEffect();
        KeepClockInFigure();
        m_bPlaying = true;
    } else {
        // Several changes made while stopped cost one computation, done by Play().
        m_bNotComputed = true;
    }
    UpdateTimeTotal();
    m_pEffect->modified = true;
}

void CPanTiltEffectWnd::UpdateTimeTotal()
{
    // One step per figure point: 20 points of 40 ms last 800 ms. The length is stored even without
    // a time display to show it.
    m_pEffect->length = m_pEffect->nbPoints * m_pEffect->fade;
    if (m_pTimeWidget)
        m_pTimeWidget->UpdateTime(m_pEffect->length);
}

// For changes that move or add figure points. The flag is lowered before UpdateEffect(), so the
// whole change leads to one recomputation, however many reports the panel sends.
void CPanTiltEffectWnd::UpdateShape(bool resetClock)
{
    m_bReshaping = true;
    m_pPanTiltWnd->UpdateShape(resetClock);
    m_bReshaping = false;
    UpdateEffect();
}

// ---------------------------------------------------------------- tool bar

void CPanTiltEffectWnd::Play()
{
    // Play is a toggle: a second call stops the preview.
    if (m_bPlaying) {
        m_bPlaying = false;
        m_pPanTiltWnd->StopPlaying();
        return;
    }
    // Without fixtures there is nothing to move, and the preview stays stopped.
    if (m_pEffect->fixtures.isEmpty())
        return;
    // Catches up with changes made while stopped, before the first step is shown.
    if (m_bNotComputed) {
        m_pGenerator->ComputeEffect();
        m_bNotComputed = false;
    }
    m_pPanTiltWnd->StartPlaying(true);
    m_bPlaying = true;
}

void CPanTiltEffectWnd::SwitchDirection()
{
    // The control points stay as they are, so recomputing is enough.
    m_pEffect->reverse = !m_pEffect->reverse;
    UpdateEffect();
}

bool CPanTiltEffectWnd::IsReversed() const
{
    return m_pEffect->reverse;
}

// A mode that is not listed falls back to the grid's default mode.
void CPanTiltEffectWnd::SetMode(int mode)
{
    CPanTiltGrid* grid = m_pPanTiltWnd->m_pGrid;
    switch (mode) {
    case CPanTiltGrid::modeStart:
        grid->SetStartMode();
        break;
    case CPanTiltGrid::modeMove:
        grid->SetMoveMode();
        break;
    case CPanTiltGrid::modeAdd:
        grid->SetAddMode();
        break;
    case CPanTiltGrid::modeRemove:
        grid->SetRemoveMode();
        break;
    default:
        grid->SetDefaultMode();
        break;
    }
}

// ---------------------------------------------------------------- shape

void CPanTiltEffectWnd::OnClickedLines(bool)
{
    ChooseShape(shapeLines);
}

void CPanTiltEffectWnd::OnClickedCircle(bool)
{
    ChooseShape(shapeCircle);
}

void CPanTiltEffectWnd::OnClickedRandom(bool)
{
    ChooseShape(shapeRandom);
}

void CPanTiltEffectWnd::OnClickedStar(bool)
{
    ChooseShape(shapeStar);
}

void CPanTiltEffectWnd::OnClickedCross(bool)
{
    ChooseShape(shapeCross);
}

void CPanTiltEffectWnd::OnClickedFlower(bool)
{
    ChooseShape(shapeFlower);
}

void CPanTiltEffectWnd::OnClickedVortex(bool)
{
    ChooseShape(shapeVortex);
}

// The shape is stored first because InitShape() reads it for the dialog's title and proposed
// count. Clicking the shape already chosen asks again and makes a fresh figure.
void CPanTiltEffectWnd::ChooseShape(int shape)
{
    const int previous = m_pEffect->shape;
    m_pEffect->shape = shape;
    // Cancelled: the old points keep the shape, and the button, they were made for.
    if (!InitShape()) {
        m_pEffect->shape = previous;
        CheckShape();
    }
}

// Returns false on a cancel, before the effect's points are touched; ChooseShape() then restores
// the shape.
bool CPanTiltEffectWnd::InitShape()
{
    const int shape = m_pEffect->shape;
    const int proposed = shape == shapeStar || shape == shapeRandom ? 5 : 4;
    const QString title = W(kShapeRow[RowOf(shape)].text);
    const QString label = tr("Nb pts :");
    int count = proposed;
    bool ok = false;
    // Paired with RestoreOnTopWnds(), which must run before the early return on a cancel.
    LockOnTopWnds();
    if (getInt)
        ok = getInt(this, title, label, proposed, 2, 20, count);
    else
        count = QInputDialog::getInt(this, title, label, proposed, 2, 20, 1, &ok);
    RestoreOnTopWnds();
    if (!ok)
        return false;
    // A circle at precision 2 is raised to 4, one at 7 is left alone. Setting the control rather
    // than the effect keeps the two in step, through OnPrecValueChanged().
    if (IsSmooth(shape) && m_pEffect->nbPointsPerCtrl < kSmoothPointsPerCtrl)
        m_pPrec->m_pSpinBox->setValue(kSmoothPointsPerCtrl);
    // The dialog already limits the count, but a getInt hook may not: 1 becomes 2 and 25 becomes
    // 20.
    m_pEffect->nbCtrlPoints = qBound(2, count, 20);
    m_bReshaping = true;
    m_pPanTiltWnd->InitShape();
    m_bReshaping = false;
    UpdateEffect();
    return true;
}

// ---------------------------------------------------------------- parameters

void CPanTiltEffectWnd::OnPhiSliderMoved(int value)
{
    // Phase and offsets leave the figure itself alone, so these slots skip the rebuild.
    m_pEffect->phase = value;
    UpdateEffect();
}

void CPanTiltEffectWnd::OnPrecValueChanged(int value)
{
    // Precision sets how many figure points belong to a control point, so the figure has to be
    // rebuilt.
    m_pEffect->nbPointsPerCtrl = value;
    UpdateShape(false);
}

void CPanTiltEffectWnd::OnOffsetXChanged(int value)
{
    m_pEffect->offsetX = value;
    UpdateEffect();
}

void CPanTiltEffectWnd::OnOffsetYChanged(int value)
{
    m_pEffect->offsetY = value;
    UpdateEffect();
}

void CPanTiltEffectWnd::OnTimeChanged(QTime const& time)
{
    // Hours are not counted: 1 min 2.5 s gives 60000 + 2000 + 500 = 62500 ms.
    int ms = time.minute() * 60000 + time.second() * 1000 + time.msec();
    // A zero step would make the effect's length zero, so it becomes 40 ms. The blocker keeps
    // setTime() from calling this slot again.
    if (ms <= 0) {
        ms = 40;
        const QSignalBlocker quiet(m_pTimeEdit);
        m_pTimeEdit->setTime(TimeOf(ms));
    }
    m_pEffect->fade = ms;
    m_pPanTiltWnd->m_nStepTime = ms;
    UpdateEffect();
}

void CPanTiltEffectWnd::OnPanTiltChanged(unsigned char, unsigned char, unsigned char, unsigned char)
{
    // Reports of a figure the editor rebuilds itself are part of that change.
    if (m_bReshaping)
        return;
    CPanTiltGrid* grid = m_pPanTiltWnd->m_pGrid;
    // The start counts figure points while the grid counts control points: control 3 at 4 points
    // per control gives 12. A precision below 1 counts as 1, so the index is not lost.
    if (grid->m_nMode == CPanTiltGrid::modeStart)
        m_pEffect->start = qMax(1, m_pEffect->nbPointsPerCtrl) * grid->m_nStartIndex;
    UpdateEffect();
}

// ---------------------------------------------------------------- scale

void CPanTiltEffectWnd::OnScale()
{
    CPanTiltScaleDlg dialog(this);
    LockOnTopWnds();
    const int result = execScaleDialog ? execScaleDialog(dialog) : dialog.exec();
    RestoreOnTopWnds();
    if (result != QDialog::Accepted)
        return;
    ScaleFigure(dialog.Value(dialog.m_pWidth), dialog.Value(dialog.m_pHeight), dialog.Value(dialog.m_pOffsetX),
                dialog.Value(dialog.m_pOffsetY));
}

// Scales around the centre of the figure's bounding box, then shifts it; 100 % with no offset
// leaves the points where they are.
void CPanTiltEffectWnd::ScaleFigure(int widthPercent, int heightPercent, int offsetX, int offsetY)
{
    QVector<int>& X = m_pEffect->ctrlX;
    QVector<int>& Y = m_pEffect->ctrlY;
    const int n = m_pEffect->HeldControls();
    // With no control point held, reading X[0] below would be out of range.
    if (n < 1)
        return;
    int minX = X[0], maxX = X[0], minY = Y[0], maxY = Y[0];
    for (int i = 1; i < n; i++) {
        minX = qMin(minX, X[i]);
        maxX = qMax(maxX, X[i]);
        minY = qMin(minY, Y[i]);
        maxY = qMax(maxY, Y[i]);
    }
    const double cx = (minX + maxX) / 2.0, cy = (minY + maxY) / 2.0;
    const double sx = widthPercent / 100.0, sy = heightPercent / 100.0;
    for (int i = 0; i < n; i++) {
        // An offset unit is 256, one step of the high byte. For X from 10000 to 20000 at 50 % with
        // offset 2, the centre is 15000 and 20000 becomes 15000 + 2500 + 512 = 18012. Points
        // pushed past an edge stick to it, so scaling back does not restore them.
        X[i] = Clamp16(cx + (X[i] - cx) * sx + offsetX * 256.0);
        Y[i] = Clamp16(cy + (Y[i] - cy) * sy + offsetY * 256.0);
    }
    UpdateShape(false);
}

// ---------------------------------------------------------------- selection and clock

void CPanTiltEffectWnd::UpdateSelection(CMatrix*)
{
    // Goes first, since the 16-bit mode and the test for empty fixtures below read what it
    // updates.
    pShow->UpdateSelectedEffectFixtures(m_pEffect, m_bEffectScene, false);
    m_pPanTiltWnd->Set16BitsMode(pShow->selection.is16BitPanTilt);
    // Silences the panel's reports throughout: they would lead to UpdateEffect(), which marks the
    // effect as modified, though a new selection is no edit.
    m_bReshaping = true;
    if (m_bPlaying && !m_pEffect->fixtures.isEmpty()) {
        // Held low until the records, the figure and the clock agree again, as in UpdateEffect().
        m_bPlaying = false;
        // Rebuilds the generator's beam records for the new fixtures.
        m_pGenerator->SetEffect(nullptr);
        m_pPanTiltWnd->m_pGrid->UpdateShape(true);
        m_pGenerator->ComputeEffect();
        KeepClockInFigure();
        m_bPlaying = true;
    } else if (m_bPlaying) {
        // The preview plays on with the records it has.
        m_bNotComputed = true;
    } else {
        // Stopped: records and figure are renewed now, the computation waits for Play().
        m_pGenerator->SetEffect(nullptr);
        m_pPanTiltWnd->UpdateShape(false);
        m_bNotComputed = true;
    }
    m_bReshaping = false;
}

void CPanTiltEffectWnd::SetCurStep(int step, int ms)
{
    m_pPanTiltWnd->SetCurStep(step, ms);
}

int CPanTiltEffectWnd::GetCurStep()
{
    return m_pPanTiltWnd->m_nCurStep;
}

int CPanTiltEffectWnd::GetCurStepTime()
{
    return m_pPanTiltWnd->m_nCurTime;
}

void CPanTiltEffectWnd::OnTimer(int ms)
{
    // The preview advances while playing. Without an ini file the panel is told not to send DMX.
    if (m_bPlaying)
        m_pPanTiltWnd->OnTimer(pIniFile && pIniFile->sendEditDmx, ms);
}
