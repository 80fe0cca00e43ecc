/*
 * Edits a curve effect and previews it on the edit levels of the selected fixtures. The table has
 * a row with a check box for each channel of the effect, and the controls beside it show the
 * parameters of the current row. A changed control writes into that row's parameters, then the
 * generator recomputes and the display is pointed at the new curve. Checking a row saves and holds
 * the levels of its channels; OnTimer then walks the computed records and writes blended levels to
 * them until unchecking puts the saved levels back. m_bBusy keeps values set by code from being
 * taken for edits, and m_bRefill keeps the selection slot quiet while the table is rebuilt.
 */
#include "CurveEffectWnd.h"
#include "DirectionCtrl.h"
#include "DrawCurveCtrl.h"
#include "EditLevels.h"
#include "SliderCtrls.h"
#include "base/IniFile.h"
#include "base/VXTranslate.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/VXTimeEdit.h"
#include "effects/EffectFixtures.h"
#include "effects/EffectGenerator.h"
#include "show/Fixture.h"
#include "show/FixtureProfile.h"
#include "show/MainHooks.h"
#include "show/Show.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTime>
#include <QVBoxLayout>
#include <cmath>
#include <cstring>

namespace {
enum {
    TxDuration = 37, TxPhasing = 127, TxPrecision = 188, TxCurve = 210, TxSquare = 211, TxTriangle = 212,
    TxSinus = 213, TxPulse = 214, TxOffset = 281
};
// The order matters: the combo box index is stored as the row's curve type, so sinus is 0, square
// 1, triangle 2 and pulse 3. Moving an entry would change the shape of effects already stored.
const int kShapeTexts[] = {TxSinus, TxSquare, TxTriangle, TxPulse};
// Shortest curve length in ms that the time edit accepts; shorter input is raised to it.
const int kMinLength = 40;

QString W(int line)
{
    return CVXTranslate::GetVXWord(line);
}

CSliderCtrl* NewLevelCtrl(char const* label, int minimum, int maximum, QWidget* parent)
{
    return NewSlider(QString::fromLatin1(label), minimum, maximum, parent);
}

// The edit field takes a time of day, so a length is counted on from midnight: 62500 ms becomes
// 0:01:02.500. A negative length counts as 0.
QTime TimeOf(int ms)
{
    return QTime(0, 0).addMSecs(qMax(0, ms));
}

// The fine channel of a 16-bit coarse channel; null for any other channel.
CVXChannel* FinePartner(CFixture* fixture, CVXChannel* channel)
{
    // A channel not marked as the coarse half has no partner, even if its other 16-bit fields are
    // filled in.
    if (!channel->msb)
        return nullptr;
    if (channel->channel16Bits)
        return channel->channel16Bits;
    // Without a direct pointer the partner is looked up by its index in the profile's current
    // mode; a negative index means there is none.
    CVXMode* mode = fixture->profile ? fixture->profile->GetCurMode() : nullptr;
    return mode && channel->index16Bits >= 0 ? mode->GetChannel(channel->index16Bits) : nullptr;
}
}

CCurveEffectWnd::CCurveEffectWnd(CCurveEffect* effect, CEffectGenerator* generator, CMatrix* matrix,
                                 CTimeWidget* timeWidget, bool isEffectScene, QWidget* parent)
    : CEffectWnd(parent)
{
    m_pGenerator = generator;
    m_pTimeWidget = timeWidget;
    m_bEffectScene = isEffectScene;
    // The window works on an effect object of its own, built from the one passed in, so edits here
    // go to that object.
    m_pEffect = effect ? new CCurveEffect(effect) : new CCurveEffect(10000);
    // Creating the table also runs FillTable, which fits the effect's channel lists to the
    // selected profiles and sets m_nRows. CurParam and DrawCurve below depend on that count.
    CreateTable();

    BindSelection(matrix);
    m_pGenerator->SetEffect(m_pEffect);

    m_nUniverses = qMax(0, pShow->nbUniverses);
    // Both arrays are flat, 512 entries to a universe: address 5 of universe 2, both counted from
    // 0, is entry 2 * 512 + 5 = 1029. The universe count is fixed here, so HoldLevel has to check
    // against it.
    m_savedLevels.assign(size_t(m_nUniverses) * 512, 0);
    m_held.assign(size_t(m_nUniverses) * 512, 0);
    for (int u = 0; u < m_nUniverses && pShow->editLevels; u++)
        std::memcpy(&m_savedLevels[size_t(u) * 512], pShow->editLevels[u], 512);

    // Every control gets its range and value before its signal is connected.
    m_pCurveBox = new QGroupBox(this);
    m_pCurveCombo = new QComboBox(m_pCurveBox);
    for (int text : kShapeTexts)
        m_pCurveCombo->addItem(W(text));
    m_pDrawCurve = new CDrawCurveCtrl(m_pCurveBox);
    // The display needs the point count and the curve pointer before it can draw; OnPrecChanged
    // renews the count and DrawCurve the pointer.
    m_pDrawCurve->m_nNbPoints = m_pEffect->pointCount;
    DrawCurve();

    m_pAmpli = NewLevelCtrl("Ampli", 0, 510, m_pCurveBox);
    m_pPhase = NewLevelCtrl("Phase", 0, 100, m_pCurveBox);
    m_pRatio = NewLevelCtrl("Ratio", 1, 100, m_pCurveBox);
    m_pOffset = NewLevelCtrl("Offset", 0, 255, m_pCurveBox);
    auto* levels = new QHBoxLayout;
    levels->setSpacing(0);
    levels->addSpacing(2);
    for (CSliderCtrl* ctrl : {m_pAmpli, m_pPhase, m_pRatio, m_pOffset})
        levels->addWidget(ctrl);
    auto* curve = new QVBoxLayout(m_pCurveBox);
    curve->setContentsMargins(4, 4, 4, 4);
    curve->addWidget(m_pCurveCombo);
    curve->addWidget(m_pDrawCurve);
    curve->addLayout(levels);

    m_pTimeBox = new QGroupBox(this);
    m_pTimeEdit = new CVXTimeEdit(m_pTimeBox, true);
    m_pTimeEdit->setTime(TimeOf(m_pEffect->length));
    if (m_pTimeWidget)
        m_pTimeWidget->UpdateTime(m_pEffect->length);
    auto* duration = new QVBoxLayout(m_pTimeBox);
    duration->setContentsMargins(4, 4, 4, 4);
    duration->addWidget(m_pTimeEdit);

    m_pPhasingBox = new QGroupBox(this);
    m_pPhi = NewLevelCtrl("Phi", 0, 100, m_pPhasingBox);
    m_pOffset2 = NewLevelCtrl("Offset", 0, 255, m_pPhasingBox);
    m_pPrec = NewLevelCtrl("Prec.", 1, 4, m_pPhasingBox);
    m_pPrec->m_pSpinBox->setValue(m_pEffect->precision);
    // Null when the selection gives no rows; the controls then keep their starting values and the
    // direction falls back to 0.
    curveEffectParam const* param = CurParam();
    m_pDirection = new CFullDirectionCtrl(eFullDirection(param ? qBound(0, param->direction, 8) : 0), m_pPhasingBox);
    connect(m_pDirection, &CFullDirectionCtrl::dirChanged, this, &CCurveEffectWnd::OnDirectionChanged);
    auto* phasingRow = new QHBoxLayout;
    phasingRow->setContentsMargins(4, 4, 4, 4);
    for (CSliderCtrl* ctrl : {m_pPhi, m_pOffset2, m_pPrec})
        phasingRow->addWidget(ctrl);
    auto* phasing = new QVBoxLayout(m_pPhasingBox);
    phasing->setContentsMargins(0, 4, 0, 0);
    phasing->setSpacing(0);
    phasing->addLayout(phasingRow);
    phasing->addWidget(m_pDirection);

    // Shows or hides the second offset and the direction control, so it has to come after both are
    // created.
    ShowMatrixConfig();
    auto* left = new QHBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(6);
    left->addWidget(m_pTable);
    left->addWidget(m_pCurveBox);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(m_pTimeBox);
    right->addWidget(m_pPhasingBox);
    auto* window = new QHBoxLayout(this);
    window->setContentsMargins(4, 4, 4, 4);
    window->setSpacing(6);
    window->addLayout(left);
    window->addLayout(right);

    if (param) {
        m_pCurveCombo->setCurrentIndex(qBound(0, param->type, 3));
        m_pPhi->m_pSpinBox->setValue(param->phi);
        m_pAmpli->m_pSpinBox->setValue(param->amplitude);
        m_pPhase->m_pSpinBox->setValue(param->phase);
        m_pRatio->m_pSpinBox->setValue(int(param->ratio));
        m_pOffset->m_pSpinBox->setValue(param->offset);
        // An effect passed in may come with active rows, so their channels are held at once, as if
        // their boxes had just been checked.
        if (effect) {
            UpdateActiveFixtures();
            UpdatePresetsChanMode();
        }
    }
    UpdateLanguage();

    connect(m_pTable, &QTableWidget::itemSelectionChanged, this, &CCurveEffectWnd::OnSelChanged);
    connect(m_pCurveCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CCurveEffectWnd::OnCurveChanged);
    connect(m_pPhi, &CSliderCtrl::valueChanged, this, &CCurveEffectWnd::OnPhiChanged);
    connect(m_pOffset2, &CSliderCtrl::valueChanged, this, &CCurveEffectWnd::OnOffset2Changed);
    connect(m_pPrec, &CSliderCtrl::valueChanged, this, &CCurveEffectWnd::OnPrecChanged);
    connect(m_pAmpli, &CSliderCtrl::valueChanged, this, &CCurveEffectWnd::OnAmpliChanged);
    connect(m_pPhase, &CSliderCtrl::valueChanged, this, &CCurveEffectWnd::OnPhaseChanged);
    connect(m_pRatio, &CSliderCtrl::valueChanged, this, &CCurveEffectWnd::OnRatioChanged);
    connect(m_pOffset, &CSliderCtrl::valueChanged, this, &CCurveEffectWnd::OnOffsetChanged);
    connect(m_pTimeEdit, &CVXTimeEdit::timeChanged, this, &CCurveEffectWnd::OnTimeChanged);

    // With rows this runs the first row selection, which computes the curve
    // and ends the busy state.
    m_pTable->setCurrentCell(m_pEffect->curChannel, 0);
    // The first row selection may compute the curve and so mark the effect as changed; opening the
    // window is no edit, so the mark is cleared last.
    m_pEffect->modified = false;
}

// ---------------------------------------------------------------- table

void CCurveEffectWnd::CreateTable()
{
    m_pTable = new QTableWidget(0, 2, this);
    m_pTable->setAlternatingRowColors(true);
    m_pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->horizontalHeader()->hide();
    m_pTable->verticalHeader()->hide();
    m_pTable->verticalHeader()->setDefaultSectionSize(20);
    m_pTable->verticalHeader()->setMinimumSectionSize(20);
    m_pTable->horizontalHeader()->setHighlightSections(false);
    m_pTable->horizontalHeader()->setStretchLastSection(true);
    m_pTable->horizontalHeader()->setMinimumSectionSize(16);
    FillTable();
}

// Builds the rows from the selected fixtures' profiles. With nothing selected there are no rows,
// and the methods that need a current parameter do nothing.
void CCurveEffectWnd::FillTable()
{
    QList<CFixtureProfile*> const& profiles = pShow->selection.profiles;
    if (profiles.isEmpty()) {
        m_nRows = 0;
        return;
    }
    // With several profiles only channels they can all take stay bound.
    for (CFixtureProfile* profile : profiles)
        m_pEffect->Update(profile, profiles.size() >= 2);
    // Set before the rows are added, because AddChannel asks IsActive, which takes any row at or
    // past m_nRows as inactive.
    m_nRows = m_pEffect->activeFlags.size();
    for (int r = 0; r < m_nRows; r++)
        AddChannel(r, m_pEffect->channels.value(r));
}

void CCurveEffectWnd::AddChannel(int row, CVXChannel* channel)
{
    m_pTable->insertRow(row);
    m_pTable->setItem(row, 0, new QTableWidgetItem(channel ? channel->name : QString()));
    auto* box = new QCheckBox(m_pTable);
    // OnCheckCurve serves all the boxes and finds its row by this property, so it must match the
    // row the box sits in.
    box->setProperty("curveindex", row);
    // Checked before the signal is connected below, so filling the table does not run OnCheckCurve
    // and activate fixtures.
    box->setChecked(IsActive(row));
    m_pTable->setCellWidget(row, 1, box);
    connect(box, &QCheckBox::stateChanged, this, &CCurveEffectWnd::OnCheckCurve);
}

bool CCurveEffectWnd::IsActive(int row) const
{
    return row >= 0 && row < m_nRows && m_pEffect->activeFlags.value(row);
}

// Parameters of the current row, or null when there are no rows or curChannel lies outside them.
// The pointer goes into the effect's list, so it is fetched anew for each change and not kept.
curveEffectParam* CCurveEffectWnd::CurParam()
{
    const int k = m_pEffect->curChannel;
    return m_nRows > 0 && k >= 0 && k < m_nRows && k < m_pEffect->params.size() ? &m_pEffect->params[k] : nullptr;
}

// Points the display at the current row's curve buffer. The display holds a bare pointer into that
// buffer, so this is called again after each ComputeEffect and each change of row. A buffer that
// is not exactly curvePoints long counts as no curve.
void CCurveEffectWnd::DrawCurve()
{
    const int k = m_pEffect->curChannel;
    QVector<int>* curve =
        m_nRows > 0 && k >= 0 && k < m_nRows && k < m_pEffect->curveBuffers.size() ? &m_pEffect->curveBuffers[k]
                                                                                      : nullptr;
    // data() unshares the buffer once; the display keeps pointing at it.
    m_pDrawCurve->m_pCurve = curve && curve->size() == CCurveEffect::curvePoints ? curve->data() : nullptr;
    m_pDrawCurve->UpdateBackground();
}

// The offset is named only without a matrix, to match ShowMatrixConfig, which hides that slider on
// a matrix.
QString CCurveEffectWnd::PhasingTitle() const
{
    QStringList parts{W(TxPhasing)};
    if (!m_pEffect->matrix)
        parts << W(TxOffset);
    parts << W(TxPrecision);
    return parts.join(QStringLiteral(" / "));
}

void CCurveEffectWnd::ShowMatrixConfig()
{
    const bool onMatrix = m_pEffect->matrix != nullptr;
    m_pTable->setColumnWidth(0, onMatrix ? 150 : 140);
    m_pPhasingBox->setTitle(PhasingTitle());
    m_pOffset2->setVisible(!onMatrix);
    m_pDirection->setVisible(onMatrix);
}

// Sets the texts anew. The combo box is emptied and refilled, which moves its index to -1 and
// back; the busy flag keeps OnCurveChanged from storing those passing values as the curve type.
void CCurveEffectWnd::UpdateLanguage()
{
    m_pCurveBox->setTitle(W(TxCurve));
    m_pTimeBox->setTitle(W(TxDuration));
    m_pPhasingBox->setTitle(PhasingTitle());
    // The earlier value is put back at the end instead of false, since the constructor calls this
    // before its busy state is over.
    const bool was = m_bBusy;
    m_bBusy = true;
    const int index = m_pCurveCombo->currentIndex();
    m_pCurveCombo->clear();
    for (int text : kShapeTexts)
        m_pCurveCombo->addItem(W(text));
    m_pCurveCombo->setCurrentIndex(index);
    m_bBusy = was;
}

// ---------------------------------------------------------------- changes

void CCurveEffectWnd::UpdateEffect(bool restart)
{
    m_pGenerator->ComputeEffect();
    DrawCurve();
    m_pEffect->modified = true;
    if (restart || m_nToPoint >= m_pGenerator->nbSteps)
        InitPlayPos();
}

// For changes that touch the curves of all the rows, such as the precision, which belongs to the
// effect and not to one row.
void CCurveEffectWnd::UpdateAllEffect(bool restart)
{
    m_pEffect->recomputeAll = true;
    UpdateEffect(restart);
}

void CCurveEffectWnd::InitPlayPos()
{
    m_fPos = 0.0f;
    m_fTime = 0.0f;
}

// Common path of the slider and shape edits: one write into the current row's parameters, then one
// recompute. While busy the write is skipped, so showing another row's values in the controls does
// not store them back or compute once per control.
template <class F> void CCurveEffectWnd::ChangeParam(F write)
{
    curveEffectParam* param = m_bBusy ? nullptr : CurParam();
    if (!param)
        return;
    write(*param);
    UpdateEffect(false);
}

void CCurveEffectWnd::OnCurveChanged(int index)
{
    // The generator may have nudged the stored ratio to close the last curve.
    const float ratio = float(m_pRatio->m_pSpinBox->value());
    ChangeParam([index, ratio](curveEffectParam& param) {
        param.type = index;
        param.ratio = ratio;
    });
}

void CCurveEffectWnd::OnPhiChanged(int value)
{
    ChangeParam([value](curveEffectParam& param) { param.phi = value; });
}

void CCurveEffectWnd::OnOffset2Changed(int value)
{
    ChangeParam([value](curveEffectParam& param) { param.offset2 = value; });
}

void CCurveEffectWnd::OnAmpliChanged(int value)
{
    ChangeParam([value](curveEffectParam& param) { param.amplitude = value; });
}

void CCurveEffectWnd::OnPhaseChanged(int value)
{
    ChangeParam([value](curveEffectParam& param) { param.phase = value; });
}

void CCurveEffectWnd::OnRatioChanged(int value)
{
    // The slider holds whole numbers while the stored ratio is a float, which is why showing it
    // cuts it to int.
    ChangeParam([value](curveEffectParam& param) { param.ratio = float(value); });
}

void CCurveEffectWnd::OnOffsetChanged(int value)
{
    ChangeParam([value](curveEffectParam& param) { param.offset = value; });
}

void CCurveEffectWnd::OnDirectionChanged(eFullDirection direction)
{
    curveEffectParam* param = m_bBusy ? nullptr : CurParam();
    if (!param)
        return;
    param->direction = direction;
    // A direction with no phase difference would light the matrix as one.
    if (direction != fullDirCenter && param->phi < 20) {
        // Example: picking a side direction with phi at 5 raises phi to 20. The slider is moved
        // under the busy flag, so OnPhiChanged stays out and the single UpdateEffect below covers
        // both changes.
        param->phi = 20;
        m_bBusy = true;
        m_pPhi->m_pSpinBox->setValue(20);
        m_bBusy = false;
    }
    UpdateEffect(false);
}

void CCurveEffectWnd::OnPrecChanged(int value)
{
    if (m_bBusy || !CurParam())
        return;
    // These fields go together: the point count follows from the precision, and the time per point
    // from the length and that count. A length of 10000 ms over 250 points would give 40 ms a
    // point. The display's count must change with them.
    m_pEffect->precision = value;
    m_pEffect->pointCount = CCurveEffect::PointCountOf(value);
    m_pEffect->pointTime = float(m_pEffect->length) / float(m_pEffect->pointCount);
    m_pDrawCurve->m_nNbPoints = m_pEffect->pointCount;
    UpdateAllEffect(false);
}

void CCurveEffectWnd::OnTimeChanged(QTime const& time)
{
    if (m_bBusy)
        return;
    // Hours are not counted: 0:01:02.500 gives 60000 + 2000 + 500 = 62500 ms.
    int ms = time.minute() * 60000 + time.second() * 1000 + time.msec();
    if (ms < kMinLength) {
        ms = kMinLength;
        // Without the blocker, putting the raised time into the field would call this slot again
        // from inside itself.
        const QSignalBlocker quiet(m_pTimeEdit);
        m_pTimeEdit->setTime(TimeOf(ms));
    }
    // Only the pace changes: the curve's points stay as computed.
    m_pEffect->length = ms;
    // The lower bound of 1 keeps a point count of 0 from dividing by zero.
    m_pEffect->pointTime = float(ms) / float(qMax(1, m_pEffect->pointCount));
    m_pEffect->modified = true;
    if (m_pTimeWidget)
        m_pTimeWidget->UpdateTime(ms);
}

// ---------------------------------------------------------------- rows

void CCurveEffectWnd::OnSelChanged()
{
    if (m_bRefill)
        return;
    m_bBusy = true;
    if (m_nRows > 0) {
        // The table may have no current row (-1); the effect then keeps its own channel if that is
        // a valid row, and otherwise takes row 0.
        const int row = m_pTable->currentRow();
        if (row >= 0 && row < m_nRows)
            m_pEffect->curChannel = row;
        else if (m_pEffect->curChannel < 0 || m_pEffect->curChannel >= m_nRows)
            m_pEffect->curChannel = 0;
        const int k = m_pEffect->curChannel;
        curveEffectParam const& param = m_pEffect->params[k];
        const int shape = qBound(0, param.type, 3);
        if (m_pCurveCombo->currentIndex() != shape)
            m_pCurveCombo->setCurrentIndex(shape);
        ShowSliderValue(m_pPhi, param.phi);
        ShowSliderValue(m_pOffset2, param.offset2);
        ShowSliderValue(m_pAmpli, param.amplitude);
        ShowSliderValue(m_pPhase, param.phase);
        ShowSliderValue(m_pRatio, int(param.ratio));
        ShowSliderValue(m_pOffset, param.offset);
        if (int(m_pDirection->m_nDirection) != param.direction) {
            m_pDirection->m_nDirection = eFullDirection(qBound(0, param.direction, 8));
            m_pDirection->update();
        }
        m_pDrawCurve->StopPlaying();
        // Records with computed levels mean that this row's curve is already there, so it is just
        // drawn. Only a row without them is computed, which counts as a change and starts the
        // preview from the beginning.
        QList<CEffectFixture*> const records = m_pEffect->results.value(k);
        if (!records.isEmpty() && records.first() && !records.first()->coarse.isEmpty()) {
            DrawCurve();
        } else {
            m_pGenerator->ComputeEffect();
            DrawCurve();
            m_pEffect->modified = true;
            InitPlayPos();
        }
        if (IsActive(k))
            m_pDrawCurve->StartPlaying();
    } else {
        // Without rows there is nothing to edit: the controls go to zero and DrawCurve takes the
        // curve off the display.
        m_pCurveCombo->setCurrentIndex(0);
        for (CSliderCtrl* ctrl : {m_pPhi, m_pOffset2, m_pAmpli, m_pPhase, m_pRatio, m_pOffset})
            ctrl->m_pSpinBox->setValue(0);
        m_pDirection->m_nDirection = fullDirCenter;
        m_pDirection->update();
        m_pDrawCurve->StopPlaying();
        DrawCurve();
    }
    m_bBusy = false;
}

// Switches a row on or off from its check box and makes it the current one. The curve is computed
// before ActivateFixtures sets the row's flag, so OnTimer finds levels ready for a row once it
// counts as active.
void CCurveEffectWnd::OnCheckCurve(int state)
{
    QObject* box = sender();
    // A call without a sender gives -1, which the range check turns away.
    const int row = box ? box->property("curveindex").toInt() : -1;
    if (row < 0 || row >= m_nRows)
        return;
    const bool changed = row != m_pEffect->curChannel;
    if (changed)
        m_pEffect->curChannel = row;
    const bool on = state == Qt::Checked;
    if (on)
        UpdateEffect(false);
    else
        m_pEffect->modified = true;
    ActivateFixtures(row, m_pEffect->channelNumbers.value(row), on);
    // Runs after the row's levels have been given back, so it works on the restored values.
    if (!on)
        pShow->UpdateStaticEffectLevels();
    UpdatePresetsChanMode();
    // Selecting the row runs OnSelChanged, which starts or stops the display by the row's new
    // state. If the row was already current, no selection change comes, so that is done here.
    if (changed)
        m_pTable->setCurrentCell(row, 0);
    else if (on)
        m_pDrawCurve->StartPlaying();
    else
        m_pDrawCurve->StopPlaying();
}

// ---------------------------------------------------------------- channels held by the effect

template <class F> void CCurveEffectWnd::ForRowChannels(CFixtureProfile* profile, int type, int number, F f)
{
    if (!profile)
        return;
    auto each = [&f](QList<CVXChannel*> const& list) {
        for (CVXChannel* channel : list)
            f(channel);
    };
    switch (type) {
    case vxChannelPan:
        each(profile->panChannels);
        break;
    case vxChannelTilt:
        each(profile->tiltChannels);
        break;
    case vxChannelRed:
    case vxChannelCyan:
        each(profile->redChannels);
        break;
    case vxChannelGreen:
    case vxChannelMagenta:
        each(profile->greenChannels);
        break;
    case vxChannelBlue:
    case vxChannelYellow:
        each(profile->blueChannels);
        break;
    case vxChannelWhite:
        each(profile->whiteChannels);
        break;
    default:
        // The number must fit an unsigned char. The lookup's result is passed on unchecked, so f
        // has to cope with null, as ActivateFixture and SetDmxLevels do.
        if (type >= 0 && type < vxChannelTypeCount && number >= 0 && number <= 255) {
            unsigned char n = (unsigned char)number;
            f(profile->HasChannel(vxChannelType(type), n));
        }
        break;
    }
}

void CCurveEffectWnd::ActivateFixtures(int row, unsigned char number, bool on)
{
    if (row < 0 || row >= m_pEffect->activeFlags.size())
        return;
    // The flag is set even if the row has no records, so IsActive and the check box agree with no
    // fixture bound.
    m_pEffect->activeFlags[row] = on;
    QList<CEffectFixture*> const records = m_pEffect->results.value(row);
    // A missing type becomes -1, for which ForRowChannels calls nothing.
    const int type = m_pEffect->channelTypes.value(row, -1);
    for (int k = 0; k < m_pGenerator->effectFixtures.size() && k < records.size(); k++) {
        CFixture* fixture = records[k] ? records[k]->fixture : nullptr;
        if (!fixture)
            continue;
        ForRowChannels(fixture->profile, type, number,
                       [&](CVXChannel* channel) { ActivateFixture(fixture, channel, on); });
    }
}

// Takes one DMX channel over for the preview, or gives it back. Both directions can be repeated:
// holding a held channel does not save again, and releasing one that is not held changes nothing.
void CCurveEffectWnd::HoldLevel(int universe, int address, bool on)
{
    // Past a universe's last channel, or in a universe added since opening,
    // there is nothing to hold.
    if (universe < 0 || universe >= m_nUniverses || universe >= pShow->nbUniverses || address < 0 || address >= 512
        || !pShow->editLevels || !pShow->editFlags)
        return;
    const size_t i = size_t(universe) * 512 + size_t(address);
    unsigned char& level = pShow->editLevels[universe][address];
    if (on) {
        // Saved only as it becomes held: once held it carries the preview's values.
        if (!m_held[i]) {
            m_savedLevels[i] = level;
            m_held[i] = 1;
        }
        pShow->editFlags[universe][address] = 1;
    } else if (m_held[i]) {
        // The flag is rebuilt from the saved level: a channel saved at 120 comes back at 120 with
        // its flag set, one saved at 0 comes back with the flag cleared.
        level = m_savedLevels[i];
        pShow->editFlags[universe][address] = level != 0;
        m_held[i] = 0;
    }
}

void CCurveEffectWnd::ActivateFixture(CFixture* fixture, CVXChannel* channel, bool on)
{
    if (!fixture || !channel)
        return;
    // A channel's index counts from the fixture's address: index 3 in a fixture at address 10 is
    // address 13. The coarse and fine halves are held and released together, since SetDmxLevels
    // writes both.
    HoldLevel(fixture->universe, fixture->address + channel->index, on);
    if (CVXChannel* fine = FinePartner(fixture, channel))
        HoldLevel(fixture->universe, fixture->address + fine->index, on);
}

void CCurveEffectWnd::UpdateActiveFixtures()
{
    for (int r = 0; r < m_nRows; r++)
        if (IsActive(r))
            ActivateFixtures(r, m_pEffect->channelNumbers.value(r), true);
}

// Goes over all the rows afresh each time, so a row just switched off is no longer among those
// passed to UpdateFxChannels.
void CCurveEffectWnd::UpdatePresetsChanMode()
{
    pMainWnd->RestoreEffectMode();
    pMainWnd->UpdateDmxLevels();
    for (int r = 0; r < m_nRows; r++)
        if (IsActive(r))
            pShow->UpdateFxChannels(vxChannelType(m_pEffect->channelTypes.value(r)));
}

// ---------------------------------------------------------------- selection

void CCurveEffectWnd::BindSelection(CMatrix* matrix)
{
    if (m_pEffect->matrix != matrix) {
        // The old matrix is released while the effect still points at it, and only if it really
        // changes; rebinding the same one leaves it alone.
        m_pEffect->ReleaseMatrix();
        m_pEffect->matrix = matrix;
    }
    // Every selected fixture, whatever channels it has.
    pShow->UpdateSelectedEffectFixtures(m_pEffect, m_bEffectScene, true);
}

// Follows a new fixture selection with the window open: rebuilds the rows, binds the fixtures and
// matrix, shows row 0 and holds the channels of the active rows. Holding comes after binding
// because it goes through the bound records.
void CCurveEffectWnd::UpdateSelection(CMatrix* matrix)
{
    m_bRefill = true;
    // The rows' curves go with the old channel list.
    m_pDrawCurve->m_pCurve = nullptr;
    m_pTable->clearContents();
    m_pTable->setRowCount(0);
    FillTable();

    BindSelection(matrix);
    m_pGenerator->SetEffect(nullptr);

    m_pEffect->curChannel = 0;
    // Selected while m_bRefill is still set, so the slot ignores it; OnSelChanged is then called
    // once by hand, which also covers a table without rows.
    if (m_nRows > 0)
        m_pTable->setCurrentCell(0, 0);
    m_bRefill = false;
    OnSelChanged();
    ShowMatrixConfig();
    UpdateActiveFixtures();
    UpdatePresetsChanMode();
}

// ---------------------------------------------------------------- preview

void CCurveEffectWnd::SetCurStep(int step, int ms)
{
    // A step outside the generator's range is ignored, leaving position and time as they were.
    if (step < 0 || step >= m_pGenerator->nbSteps)
        return;
    m_fPos = float(step);
    m_fTime = float(ms);
}

int CCurveEffectWnd::GetCurStep()
{
    // The point the preview last moved to. After SetCurStep it follows when OnTimer next moves on
    // by at least one point.
    return m_nFromPoint;
}

int CCurveEffectWnd::GetCurStepTime()
{
    return int(m_fTime);
}

// Advances the preview by ms and writes the levels of the active rows. m_fTime is the time spent
// in the present point and m_fPos the place in the curve; the levels shown lie between
// m_nFromPoint and m_nToPoint, by the fraction of the point's time that has passed. With sending
// of edit levels switched off, the preview and its cursor stand still.
void CCurveEffectWnd::OnTimer(int ms)
{
    if (m_bBusy || !pIniFile || !pIniFile->sendEditDmx)
        return;
    const int steps = m_pGenerator->nbSteps;
    const float pointTime = m_pEffect->pointTime;
    const int points = m_pEffect->pointCount > 0 ? m_pEffect->pointCount : CCurveEffect::curvePoints;
    int n = 0;
    float frac = 1.0f;
    if (pointTime <= 0.0f) {
        // A length of 0 from a file: one point per tick, each shown whole.
        n = 1;
        m_fTime = 0.0f;
    } else {
        // Example with 40 ms a point: 30 ms spent plus a tick of 25 makes 55, so n is 1, 15 ms
        // carry over and frac is 15 / 40 = 0.375. Carrying the rest over keeps the pace right when
        // ticks and points do not line up.
        m_fTime += float(ms);
        if (m_fTime >= pointTime) {
            // A whole curve or more at once (a step clock set far ahead)
            // ends where one curve would: at the start.
            const float elapsed = m_fTime / pointTime;
            n = elapsed < float(points) ? int(elapsed) : points;
            m_fTime = n < points ? m_fTime - pointTime * float(n) : std::fmod(m_fTime, pointTime);
        }
        frac = qBound(0.0f, m_fTime / pointTime, 1.0f);
    }
    if (n > 0) {
        // The buffers have curvePoints entries whatever the precision, so a coarser curve takes
        // longer strides: with half as many points, each one moves the position by 2 entries.
        const float advance = float(CCurveEffect::curvePoints) / float(points) * float(n);
        m_fPos += advance;
        if (m_fPos >= float(steps))
            m_fPos = 0.0f;
        m_nFromPoint = int(m_fPos);
        // A target past the last step becomes 0, so the end of the curve blends into its start.
        const int to = int(m_fPos + advance);
        m_nToPoint = to < steps ? to : 0;
    }

    QList<QList<CEffectFixture*>> const& results = m_pEffect->results;
    for (int k = 0; k < m_pGenerator->effectFixtures.size(); k++) {
        // Records are kept by row first, then by fixture in the order of effectFixtures, so k
        // picks the same fixture in each row.
        for (int r = 0; r < m_nRows && r < results.size(); r++) {
            if (!IsActive(r) || k >= results[r].size())
                continue;
            CEffectFixture* record = results[r][k];
            CFixture* fixture = record ? record->fixture : nullptr;
            if (!fixture)
                continue;
            // The row's own channel, as activation held it.
            ForRowChannels(fixture->profile, m_pEffect->channelTypes.value(r, -1), m_pEffect->channelNumbers.value(r),
                           [&](CVXChannel* channel) { SetDmxLevels(frac, record, channel); });
        }
    }

    if (m_pDrawCurve->m_bPlaying) {
        // A target of 0 is the wrap to the start. For the cursor it counts as the right end of the
        // curve, as blending its position towards 0 would send it backwards across the display.
        const int end = m_nToPoint != 0 ? m_nToPoint : CCurveEffect::curvePoints;
        m_pDrawCurve->SetCurPos(int(frac * float(end - m_nFromPoint) + float(m_nFromPoint)));
    }
}

// Writes one channel's blended level for one fixture. A fixture with no beam selected is left out,
// though its channels may be held.
void CCurveEffectWnd::SetDmxLevels(float frac, CEffectFixture* record, CVXChannel* channel)
{
    CFixture* fixture = record ? record->fixture : nullptr;
    // A record never computed has no level to give.
    if (!fixture || !channel || record->coarse.isEmpty() || !fixture->selectedBeams.contains(true))
        return;
    CVXChannel* fine = FinePartner(fixture, channel);
    if (!fine) {
        WriteEditLevel(fixture, channel, BlendSteps(record->coarse, m_nFromPoint, m_nToPoint, frac));
        return;
    }
    // Coarse and fine are blended as one 16-bit value and split afterwards, so a carry between
    // them is kept: 4660 gives 18 for the coarse channel and 52 for the fine one, as 18 * 256 + 52
    // = 4660.
    const int v = BlendSteps16(record->coarse, record->fine, m_nFromPoint, m_nToPoint, frac);
    WriteEditLevel(fixture, channel, v >> 8);
    WriteEditLevel(fixture, fine, v & 255);
}
