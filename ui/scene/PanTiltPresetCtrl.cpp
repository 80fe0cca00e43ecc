/*
 * Builds the pan/tilt picker and keeps its pad, faders, saved positions and mode indicators in
 * step. The pad holds the 16-bit position: fader moves and SetPanTilt write it there first and
 * then pass the bytes to SetPos, while a pad drag has already stored it and calls SetPos directly.
 * SetPos updates the faders and, unless quiet, marks the channels with the edit mode and emits
 * posChanged. An axis in chanFx is locked at 0 in both the control and the pad until a forced mode
 * change frees it.
 */
#include "PanTiltPresetCtrl.h"
#include "PanTiltGridCtrl.h"
#include "PresetsWnd.h"
#include "base/IniFile.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/TavSlider.h"
#include "show/Group.h"
#include "show/Show.h"
#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
eChanMode EditMode()
{
    return pShow ? eChanMode(pShow->GetEditChanMode()) : chanLive;
}

QPoint SavedPos(int index)
{
    // Without settings a saved position reads as the middle of the 16-bit range.
    return pIniFile ? pIniFile->posPresets[index] : QPoint(32767, 32767);
}

void ShowValue(CTavSliderBase* fader, int value)
{
    // The value is written straight into the fader after clamping, so UpdateCurPos has to follow
    // for the display to match.
    fader->m_nValue = qBound(fader->m_nMin, value, fader->m_nMax);
    fader->UpdateCurPos();
}

QIcon PosIcon(QPoint const& pos)
{
    QPixmap pixmap(16, 16);
    CPanTiltPresetCtrl::DrawPosPreset(pixmap, pos);
    return QIcon(pixmap);
}
} // namespace

CPanTiltPresetCtrl::CPanTiltPresetCtrl(bool isSixteenBit, bool isMaster, CPresetsWnd* owner)
    : CPresetCtrl(isMaster ? -4 : -5, nullptr, vxChannelPan, 0, isMaster, owner)
{
    // The base constructor has already read the stored display type and size, which the last lines
    // of this constructor apply.
    sixteenBit = isSixteenBit;
    title = master ? tr("Master PT") : tr("Pan Tilt");
    grid = new CPanTiltGridCtrl(this);
    precisionStep = qBound(1, pIniFile ? pIniFile->ptPrecision : 8, 10);
    // Step 1 gives 1.0, a full pad pixel per pointer pixel; step 8 gives 0.3 and step 10 gives
    // 0.1. SetPrecision uses the same formula, so change both together.
    grid->precision = float(11 - precisionStep) / 10.0f;

    for (int i = 0; i < NbPosPresets; i++) {
        posActs[i] = new QAction(PosIcon(SavedPos(i)), QString(), this);
        // The slots are shared by the five actions and find the position's index in the sender's
        // data.
        posActs[i]->setData(i);
        connect(posActs[i], SIGNAL(triggered()), this, SLOT(OnPanTiltPos()));
        connect(posActs[i], SIGNAL(hovered()), this, SLOT(OnPanTiltPosHovered()));
    }
    // Creates minimizeAct, which the tool bar takes below.
    CreatePresetCtrlActions();

    toolBar = new CMenuBar(this);
    toolBar->setStyleSheet("QToolBar { border: 1px solid gray; "
                           "background-image: url(:/Tavrex/Images/Icons/HorzToolBar.png) }");
    toolBar->setIconSize(QSize(16, 16));
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (QAction* act : posActs)
        toolBar->addAction(act);
    precisionSlider = new CVXSlider(Qt::Horizontal, toolBar);
    precisionSlider->setRange(1, 10);
    // Set before the signal is connected, so that loading the step does not run SetPrecision and
    // write it back to the settings.
    precisionSlider->setValue(precisionStep);
    precisionSlider->setFixedWidth(60);
    precisionSlider->setToolTip(tr("Precision"));
    connect(precisionSlider, SIGNAL(valueChanged(int)), this, SLOT(OnPrecValueChanged(int)));
    // A widget in a QToolBar is shown or hidden through the action returned here, so
    // SetDisplayType works on precisionAct and not on the slider.
    precisionAct = toolBar->addWidget(precisionSlider);
    dragHandle = new CToolBarDragDrop(id, master ? tr("Master") : tr("X/Y"), this);
    toolBar->addWidget(dragHandle);
    toolBar->addAction(minimizeAct);
    connect(toolBar, SIGNAL(menuBar()), this, SLOT(OnMenuBar()));

    panFader = new CTavSlider("X", master, this);
    finePanFader = new CTavSlider("uX", master, this);
    tiltFader = new CTavSlider("Y", master, this);
    fineTiltFader = new CTavSlider("uY", master, this);
    connect(panFader, SIGNAL(sliderMoved(int)), this, SLOT(OnPanValueChanged(int)));
    connect(finePanFader, SIGNAL(sliderMoved(int)), this, SLOT(OnMPanValueChanged(int)));
    connect(tiltFader, SIGNAL(sliderMoved(int)), this, SLOT(OnTiltValueChanged(int)));
    connect(fineTiltFader, SIGNAL(sliderMoved(int)), this, SLOT(OnMTiltValueChanged(int)));
    finePanFader->setVisible(sixteenBit);
    fineTiltFader->setVisible(sixteenBit);
    panOffset = new CHTavSlider("dX", master, this);
    tiltOffset = new CHTavSlider("dY", master, this);
    for (CHTavSlider* spread : {panOffset, tiltOffset}) {
        spread->m_nMin = 0;
        spread->m_nMax = 64;
        spread->UpdateCurPos();
    }
    connect(panOffset, SIGNAL(sliderMoved(int)), this, SLOT(OnPanOffsetChanged(int)));
    connect(tiltOffset, SIGNAL(sliderMoved(int)), this, SLOT(OnTiltOffsetChanged(int)));

    panMode = new CPresetModeCtrl(this);
    tiltMode = new CPresetModeCtrl(this);
    panTiltMode = new CPresetModeCtrl(this);
    panMode->setFixedWidth(34);
    tiltMode->setFixedWidth(34);
    panTiltMode->setFixedWidth(70);
    connect(panMode, SIGNAL(modeChanged(bool)), this, SLOT(OnPanModeChanged(bool)));
    connect(tiltMode, SIGNAL(modeChanged(bool)), this, SLOT(OnTiltModeChanged(bool)));
    connect(panTiltMode, SIGNAL(modeChanged(bool)), this, SLOT(OnPanTiltModeChanged(bool)));

    auto* faders = new QGridLayout;
    faders->setContentsMargins(0, 0, 0, 0);
    faders->setSpacing(2);
    faders->addWidget(panFader, 0, 0);
    faders->addWidget(finePanFader, 1, 0);
    faders->addWidget(panMode, 2, 0);
    faders->addWidget(tiltFader, 0, 1);
    faders->addWidget(fineTiltFader, 1, 1);
    faders->addWidget(tiltMode, 2, 1);
    faders->addWidget(panTiltMode, 3, 0, 1, 2);
    auto* spreads = new QHBoxLayout;
    spreads->setSpacing(2);
    spreads->addWidget(panOffset);
    spreads->addWidget(tiltOffset);
    auto* padColumn = new QVBoxLayout;
    padColumn->setSpacing(0);
    padColumn->addWidget(grid);
    padColumn->addStretch();
    padColumn->addLayout(spreads);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(6, 5, 6, 5);
    row->setSpacing(0);
    row->addLayout(padColumn);
    row->addStretch();
    row->addLayout(faders);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(toolBar);
    main->addLayout(row, 1);

    // Has to come after the widgets and layouts exist, because it sizes the pad and sets the
    // visibility of nearly all of them. The virtual calls reach this class's overrides here, which
    // they would not from the base constructor. The owner must not be null, as the sizing calls
    // into the panel.
    SetDisplaySize(displaySize, true);
    UpdatePresetCtrlTypeActions();
}

void CPanTiltPresetCtrl::UpdateSize(bool withNeighbour)
{
    const bool big = displaySize == displayBig;
    // The preset widths are the pad plus the 6 pixel margins on both sides: 256 + 12 = 268 and 127
    // + 12 = 139. The default type adds 76 for the fader column, and the cursor type is the 70
    // pixel mode indicator plus margins.
    const int width = displayType == displayCursor ? 82 : displayType == displayPreset ? (big ? 268 : 139)
                                                                                       : (big ? 344 : 215);
    SetPresetCtrlSize(width, big ? BigHeight : SmallHeight, withNeighbour);
}

void CPanTiltPresetCtrl::SetDisplayType(eDisplayType type, bool offset)
{
    displayType = type;
    // The choice is written to the current group's configuration, from which the base constructor
    // reads it the next time a control is made.
    if (config)
        config->displayType = type;
    const bool big = displaySize == displayBig;
    const bool cursorOnly = type == displayCursor;
    const bool presetOnly = type == displayPreset;
    grid->setVisible(!cursorOnly);
    panFader->setVisible(!presetOnly);
    tiltFader->setVisible(!presetOnly);
    finePanFader->setVisible(sixteenBit && !presetOnly && big);
    fineTiltFader->setVisible(sixteenBit && !presetOnly && big);
    panMode->setVisible(!presetOnly);
    tiltMode->setVisible(!presetOnly);
    panTiltMode->setVisible(!presetOnly);
    // The bar shows five saved positions in the big default layout, two in the other layouts with
    // a pad and none beside the faders alone. Hidden positions keep their stored values.
    const int saved = cursorOnly ? 0 : (!presetOnly && big) ? 5 : 2;
    for (int i = 0; i < NbPosPresets; i++)
        posActs[i]->setVisible(i < saved);
    // Leaves the precision slider out of the cursor type and of the small preset type, whose
    // control is just 139 pixels wide.
    precisionAct->setVisible(!cursorOnly && (big || !presetOnly));
    panOffset->setVisible(!cursorOnly && big);
    tiltOffset->setVisible(!cursorOnly && big);
    UpdatePresetCtrlSize(offset);
}

void CPanTiltPresetCtrl::SetDisplaySize(eDisplaySize size, bool updateActions)
{
    displaySize = size;
    if (config)
        config->displaySize = size;
    if (size == displaySmall || size == displayBig) {
        // The pad takes its new fixed size before SetDisplayType computes the control's size
        // around it. A big control then has the panel shift the layout, while a small one is
        // matched in width with its neighbour.
        grid->SetSize(size == displaySmall);
        SetDisplayType(displayType, size == displayBig);
    }
    if (updateActions)
        UpdatePresetCtrlSizeActions();
}

void CPanTiltPresetCtrl::SetPanTilt(unsigned char pan, unsigned char tilt, unsigned char fPan, unsigned char fTilt,
                                    bool quietly)
{
    // The flag covers both the pad update and SetPos. It is cleared at the end and not restored,
    // so a nested call would end the quiet state of the outer one.
    quiet = quietly;
    grid->SetPanTilt(pan, tilt, fPan, fTilt);
    SetPos(pan, tilt, fPan, fTilt);
    quiet = false;
}

void CPanTiltPresetCtrl::SetPanTilt(int pan16, int tilt16, bool quietly)
{
    pan16 = qBound(0, pan16, 65535);
    tilt16 = qBound(0, tilt16, 65535);
    // Splits the clamped value into bytes: 33023 becomes coarse 128 and fine 255.
    SetPanTilt((unsigned char)(pan16 >> 8), (unsigned char)(tilt16 >> 8), (unsigned char)(pan16 & 255),
               (unsigned char)(tilt16 & 255), quietly);
}

// Does not write the pad, so a caller must have set it before. Locked axes are forced to 0 here as
// well, since the bytes may come straight from SetPanTilt's caller and not from the pad.
void CPanTiltPresetCtrl::SetPos(unsigned char pan, unsigned char tilt, unsigned char fPan, unsigned char fTilt)
{
    if (panLocked)
        pan = fPan = 0;
    if (tiltLocked)
        tilt = fTilt = 0;
    ShowValue(panFader, pan);
    ShowValue(tiltFader, tilt);
    // An 8-bit control leaves finePan and fineTilt at 0 but still passes the given fine bytes on
    // in posChanged.
    if (sixteenBit) {
        finePan = fPan;
        fineTilt = fTilt;
        ShowValue(finePanFader, fPan);
        ShowValue(fineTiltFader, fTilt);
    }
    if (quiet)
        return;
    const eChanMode m = EditMode();
    // Without force, an axis that shows chanFx keeps that mode and its lock. The modes are set
    // before the signal goes out, so receivers see them up to date.
    SetChanMode(m, m, false);
    emit posChanged(pan, tilt, fPan, fTilt, (unsigned char)panOffset->m_nValue, (unsigned char)tiltOffset->m_nValue);
}

void CPanTiltPresetCtrl::OnPanValueChanged(int value)
{
    // Replaces one byte and takes the others from the current state: value 128 with finePan 64
    // puts 32832 on the pad. The quiet test keeps a fader signal raised during a quiet SetPanTilt
    // from starting a reported change.
    if (!quiet)
        SetPanTilt((unsigned char)qBound(0, value, 255), (unsigned char)grid->GetTilt(), finePan, fineTilt, false);
}

void CPanTiltPresetCtrl::OnMPanValueChanged(int value)
{
    if (!quiet)
        SetPanTilt((unsigned char)grid->GetPan(), (unsigned char)grid->GetTilt(), (unsigned char)qBound(0, value, 255),
                   fineTilt, false);
}

void CPanTiltPresetCtrl::OnTiltValueChanged(int value)
{
    if (!quiet)
        SetPanTilt((unsigned char)grid->GetPan(), (unsigned char)qBound(0, value, 255), finePan, fineTilt, false);
}

void CPanTiltPresetCtrl::OnMTiltValueChanged(int value)
{
    if (!quiet)
        SetPanTilt((unsigned char)grid->GetPan(), (unsigned char)grid->GetTilt(), finePan,
                   (unsigned char)qBound(0, value, 255), false);
}

void CPanTiltPresetCtrl::EmitOffsets(int panSpread, int tiltSpread)
{
    // A spread changes no channel mode and is reported even while showing levels.
    emit posChanged((unsigned char)grid->GetPan(), (unsigned char)grid->GetTilt(), finePan, fineTilt,
                    (unsigned char)qBound(0, panSpread, 64), (unsigned char)qBound(0, tiltSpread, 64));
}

void CPanTiltPresetCtrl::OnPanOffsetChanged(int value)
{
    // The moved fader's value comes from the signal and the other's from its stored value; both
    // are clamped to 0..64 before they are sent.
    EmitOffsets(value, tiltOffset->m_nValue);
}

void CPanTiltPresetCtrl::OnTiltOffsetChanged(int value)
{
    EmitOffsets(panOffset->m_nValue, value);
}

void CPanTiltPresetCtrl::OnPanTiltPos()
{
    auto* act = qobject_cast<QAction*>(sender());
    // A call without a QAction as sender yields -1 and is dropped by the range check.
    const int i = act ? act->data().toInt() : -1;
    if (i < 0 || i >= NbPosPresets)
        return;
    quiet = false;
    const QPoint pos = SavedPos(i);
    grid->SetPanTilt(pos.x(), pos.y());
    // The bytes are read back from the pad, which has already zeroed a locked axis. A saved 32767
    // arrives as coarse 127 and fine 255.
    SetPos((unsigned char)grid->GetPan(), (unsigned char)grid->GetTilt(), (unsigned char)grid->GetMPan(),
           (unsigned char)grid->GetMTilt());
}

void CPanTiltPresetCtrl::OnPanTiltPosHovered()
{
    // Notes which button the pointer is on, because the tool bar's menuBar signal brings no index
    // for OnMenuBar.
    if (auto* act = qobject_cast<QAction*>(sender()))
        hoveredPos = act->data().toInt();
}

void CPanTiltPresetCtrl::OnMenuBar()
{
    if (hoveredPos < 0 || hoveredPos >= NbPosPresets)
        return;
    ExecSaveMenu(hoveredPos, SLOT(OnSavePos()));
}

void CPanTiltPresetCtrl::OnSavePos()
{
    // The sender is the Save action from ExecSaveMenu, which carries the index as its data.
    if (auto* act = qobject_cast<QAction*>(sender()))
        SavePos(act->data().toInt());
}

void CPanTiltPresetCtrl::SavePos(int index)
{
    if (index < 0 || index >= NbPosPresets || !pIniFile)
        return;
    // Stores the full 16-bit values from the pad, so a locked axis is saved as 0. The icon is
    // redrawn from the stored value to match.
    pIniFile->posPresets[index] = QPoint(grid->pan, grid->tilt);
    posActs[index]->setIcon(PosIcon(pIniFile->posPresets[index]));
}

void CPanTiltPresetCtrl::DrawPosPreset(QPixmap& pixmap, QPoint const& pos)
{
    pixmap = QPixmap(16, 16);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setPen(QPen(QColor(115, 115, 110), 2));
    p.drawLine(0, 8, 15, 8);
    p.drawLine(8, 0, 8, 15);
    // Scales to 0..16: 32767 * 16 / 65535 gives 7, and the red circle then spans x 5 to 7 and y 7
    // to 9. Tilt is subtracted so that up is up, and near the limits the circle is partly cut off
    // by the pixmap.
    const int px = pos.x() * 16 / 65535;
    const int py = pos.y() * 16 / 65535;
    p.setPen(Qt::red);
    p.drawEllipse(QRect(QPoint(px - 2, 14 - py), QPoint(px, 16 - py)));
}

void CPanTiltPresetCtrl::OnPrecValueChanged(int value)
{
    SetPrecision(value);
}

void CPanTiltPresetCtrl::SetPrecision(int step)
{
    precisionStep = qBound(1, step, 10);
    if (pIniFile)
        pIniFile->ptPrecision = precisionStep;
    grid->precision = float(11 - precisionStep) / 10.0f;
    // Moving the slider leads back here through OnPrecValueChanged; the values are then equal and
    // the round ends.
    if (precisionSlider->value() != precisionStep)
        precisionSlider->setValue(precisionStep);
}

eChanMode CPanTiltPresetCtrl::CommonMode() const
{
    return panMode->m_nMode == tiltMode->m_nMode ? panMode->m_nMode : chanMixed;
}

// chanFx locks the axis even when the indicator did not change. Another mode unlocks it just when
// the indicator really changed, so an effect axis kept by an unforced SetChanMode stays locked. In
// the remaining case the pad is not touched. After unlocking, the position stays at 0 until a new
// one is set.
void CPanTiltPresetCtrl::ApplyLock(bool tiltAxis, eChanMode mode, bool changed)
{
    CTavSlider* coarse = tiltAxis ? tiltFader : panFader;
    CTavSlider* fine = tiltAxis ? fineTiltFader : finePanFader;
    bool& locked = tiltAxis ? tiltLocked : panLocked;
    if (mode == chanFx) {
        ShowValue(coarse, 0);
        coarse->setEnabled(false);
        if (sixteenBit) {
            ShowValue(fine, 0);
            fine->setEnabled(false);
            (tiltAxis ? fineTilt : finePan) = 0;
        }
        locked = true;
    } else if (changed && locked) {
        coarse->setEnabled(true);
        fine->setEnabled(true);
        locked = false;
    } else {
        return;
    }
    if (tiltAxis)
        grid->LockTilt(locked);
    else
        grid->LockPan(locked);
}

void CPanTiltPresetCtrl::SetChanMode(eChanMode pan, eChanMode tilt, bool force)
{
    // Tells whether the indicator took the mode. One that shows chanFx gives it up just under
    // force.
    auto take = [force](CPresetModeCtrl* m, eChanMode mode) {
        if (m->m_nMode == mode || (m->m_nMode == chanFx && !force))
            return false;
        m->m_nMode = mode;
        m->update();
        return true;
    };
    const bool panChanged = take(panMode, pan);
    const bool tiltChanged = take(tiltMode, tilt);
    // CommonMode reads the two axis indicators, so they have to be settled first. With pan kept at
    // chanFx and tilt taking chanLive, the combined mode is chanMixed.
    take(panTiltMode, CommonMode());
    ApplyLock(false, pan, panChanged);
    ApplyLock(true, tilt, tiltChanged);
}

void CPanTiltPresetCtrl::UpdatePanTiltChanMode(bool force)
{
    if (panTiltMode->m_nMode == chanFx && !force)
        return;
    panTiltMode->m_nMode = CommonMode();
    panTiltMode->update();
}

void CPanTiltPresetCtrl::SetChannelEffectMode(int type)
{
    if (type == vxChannelPan || type == vxChannelTilt) {
        const bool tiltAxis = type == vxChannelTilt;
        CPresetModeCtrl* m = tiltAxis ? tiltMode : panMode;
        m->m_nMode = chanFx;
        m->update();
        // Other channel types skip this block and just refresh the combined indicator.
        ApplyLock(tiltAxis, chanFx, true);
    }
    UpdatePanTiltChanMode(true);
}

void CPanTiltPresetCtrl::OnPanModeChanged(bool on)
{
    if (panTiltMode->m_nMode != chanFx)
        UpdatePanTiltChanMode(true);
    // The component is 0 for pan, 1 for tilt and -1 for both axes together.
    emit modeChanged(0, on);
}

void CPanTiltPresetCtrl::OnTiltModeChanged(bool on)
{
    if (panTiltMode->m_nMode != chanFx)
        UpdatePanTiltChanMode(true);
    emit modeChanged(1, on);
}

void CPanTiltPresetCtrl::OnPanTiltModeChanged(bool on)
{
    // Switching on gives the axes the current edit mode. An axis run by an effect is passed over,
    // so its indicator still agrees with its lock.
    const eChanMode m = on ? EditMode() : chanOff;
    for (CPresetModeCtrl* c : {panMode, tiltMode})
        if (c->m_nMode != chanFx) {
            c->m_nMode = m;
            c->update();
        }
    emit modeChanged(-1, on);
}
