/*
 * Edits an RGB or CMY colour, with optional white, through faders, a wheel, fixed and saved
 * colours and, outside the master form, paint tools. The wheel holds the colour: faders and colour
 * buttons hand it theirs, and it answers through SetColorValue, which emits colorChanged or, while
 * a paint tool is active, passes the colour to the fixtures view. Mode buttons work beside this,
 * one per component and one for the whole. SetChannelEffectMode locks a component driven by an
 * effect, and a forced SetChanMode frees it.
 */
#include "ColorPresetCtrl.h"
#include "ColorCircleCtrl.h"
#include "PresetsWnd.h"
#include "base/IniFile.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/TavSlider.h"
#include "base/widgets/VXMessageBox.h"
#include "show/Group.h"
#include "show/MainHooks.h"
#include "show/Show.h"
#include "ui/fixtures/FixturesView.h"
#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
char const* const ToolBarStyle = "QToolBar { border: 1px solid gray; "
                                 "background-image: url(:/Tavrex/Images/Icons/HorzToolBar.png) }";

// Does not check the index, so callers must keep it below NbDynamicColors. Without settings every
// saved colour is white.
QColor SavedColor(int index)
{
    return pIniFile ? pIniFile->clrPresets[index] : QColor(Qt::white);
}

eChanMode EditMode()
{
    return pShow ? eChanMode(pShow->GetEditChanMode()) : chanLive;
}
} // namespace

QIcon ColorIcon(QColor const& colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

CColorPresetCtrl::CColorPresetCtrl(bool isCmy, bool isRgbw, bool isMaster, CPresetsWnd* owner)
    : CPresetCtrl(isMaster ? -2 : -3, nullptr, vxChannelRed, 0, isMaster, owner), cmy(isCmy), rgbw(isRgbw)
{
    const QColor fixed[NbStaticColors] = {QColor(255, 0, 0),   QColor(255, 0, 255), QColor(0, 0, 255),
                                          QColor(0, 255, 255), QColor(0, 255, 0),   QColor(255, 255, 0),
                                          QColor(255, 255, 255), QColor(0, 0, 0)};
    for (int i = 0; i < NbStaticColors; i++)
        staticColors[i] = fixed[i];
    title = master ? tr("Master Tr") : tr("Trichro");
    // The actions must exist before the tool bars, which add them.
    CreateActions();
    CreateToolBars();

    const bool wAuto = pIniFile && pIniFile->wChanAuto;
    const QString labels[4] = {tr("Red"), tr("Green"), tr("Blue"), tr("White")};
    const int levelTypes[4] = {cmy ? 4 : 1, cmy ? 5 : 2, cmy ? 6 : 3, 7};
    char const* const valueSlots[4] = {SLOT(OnRValueChanged(int)), SLOT(OnGValueChanged(int)),
                                       SLOT(OnBValueChanged(int)), SLOT(OnWValueChanged(int))};
    char const* const modeSlots[4] = {SLOT(OnRModeChanged(bool)), SLOT(OnGModeChanged(bool)),
                                      SLOT(OnBModeChanged(bool)), SLOT(OnWModeChanged(bool))};
    for (int i = 0; i < 4; i++) {
        faders[i] = new CTavSlider(labels[i], master, this);
        faders[i]->m_nLevelType = levelTypes[i];
        connect(faders[i], SIGNAL(sliderMoved(int)), this, valueSlots[i]);
    }
    wAutoCheck = new QCheckBox(tr("Automatic White channel"), this);
    // Set before the signal is connected: OnCheckWChanAuto uses the wheel, which is created only
    // further down.
    wAutoCheck->setChecked(wAuto);
    connect(wAutoCheck, SIGNAL(stateChanged(int)), this, SLOT(OnCheckWChanAuto(int)));
    for (int i = 0; i < 4; i++) {
        modes[i] = new CPresetModeCtrl(this);
        modes[i]->setFixedWidth(34);
        connect(modes[i], SIGNAL(modeChanged(bool)), this, modeSlots[i]);
    }
    trichroMode = new CPresetModeCtrl(this);
    // Spans the component buttons of 34 pixels and the gaps of 2 between them: 4 * 34 + 3 * 2 =
    // 142 with white, 3 * 34 + 2 * 2 = 106 without.
    trichroMode->setFixedWidth(rgbw ? 142 : 106);
    connect(trichroMode, SIGNAL(modeChanged(bool)), this, SLOT(OnTrichroModeChanged(bool)));

    // The master form has no paint tools. Its toolGroup stays null, and the paint methods test
    // that before they touch toolButtons.
    if (!master) {
        if (pFixtView)
            connect(pFixtView, SIGNAL(colorPicked()), this, SLOT(OnColorPicked()));
        // A widget does not take ownership of its style, so one static instance serves the buttons
        // of every such control.
        static CTBToolButtonStyle* const style = new CTBToolButtonStyle;
        char const* const pictures[NbTools] = {"Import", "Brush", "Line", "Rect", "Circle", "PickColor", "Fill"};
        char const* const toolSlots[NbTools] = {SLOT(OnImport()),     SLOT(OnPenMode()),  SLOT(OnLineMode()),
                                                SLOT(OnRectMode()),   SLOT(OnCircleMode()), SLOT(OnPickMode()),
                                                SLOT(OnFillMode())};
        toolGroup = new QGroupBox(this);
        auto* tools = new QHBoxLayout(toolGroup);
        tools->setContentsMargins(4, 4, 4, 4);
        tools->setSpacing(2);
        for (int i = 0; i < NbTools; i++) {
            auto* button = new QToolButton(toolGroup);
            button->setIcon(QIcon(QString(":/Tavrex/Images/PaintTools/%1.png").arg(pictures[i])));
            button->setFixedSize(24, 24);
            button->setIconSize(QSize(20, 20));
            button->setStyle(style);
            // Import, at index 0, runs once and is not a tool that stays selected. This leaves
            // paintTool 0 free to mean no tool.
            button->setCheckable(i != 0);
            connect(button, SIGNAL(pressed()), this, toolSlots[i]);
            tools->addWidget(button);
            toolButtons[i] = button;
        }
    }
    wheel = new CColorCircleCtrl(cmy, rgbw, wAuto ? wChanLinear : wChanManual, faders[0], faders[1], faders[2],
                                 faders[3], this);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    for (int i = 0; i < 4; i++) {
        grid->addWidget(faders[i], 0, i);
        grid->addWidget(modes[i], 1, i);
    }
    grid->addWidget(trichroMode, 2, 0, 1, 4);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (toolGroup)
        column->addWidget(toolGroup, 0, Qt::AlignHCenter);
    column->addStretch();
    column->addWidget(wheel);
    column->addStretch();
    column->addWidget(wAutoCheck, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(6, 5, 6, 6);
    row->addLayout(grid);
    row->addLayout(column);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(topBar);
    main->addLayout(row, 1);
    main->addWidget(bottomBar);

    // Without white, the fourth fader and button still exist but stay hidden, so loops over all
    // four need no null check.
    if (!rgbw) {
        faders[3]->hide();
        modes[3]->hide();
        wAutoCheck->hide();
    } else {
        faders[3]->setEnabled(!wAuto);
    }
    SetDisplaySize(displaySize, true);
    UpdatePresetCtrlTypeActions();
    // Quiet, so that opening the control puts white on the faders without emitting colorChanged.
    wheel->SetVXColor(CVXColor(255, 255, 255, 0), true);
}

void CColorPresetCtrl::CreateActions()
{
    for (int i = 0; i < NbStaticColors; i++) {
        staticActs[i] = new QAction(ColorIcon(staticColors[i]), QString(), this);
        staticActs[i]->setData(i);
        connect(staticActs[i], SIGNAL(triggered()), this, SLOT(OnStaticColor()));
    }
    for (int i = 0; i < NbDynamicColors; i++) {
        dynamicActs[i] = new QAction(ColorIcon(SavedColor(i)), QString(), this);
        dynamicActs[i]->setData(i);
        connect(dynamicActs[i], SIGNAL(triggered()), this, SLOT(OnDynamicColor()));
        connect(dynamicActs[i], SIGNAL(hovered()), this, SLOT(OnDynamicColorHovered()));
    }
    CreatePresetCtrlActions();
}

void CColorPresetCtrl::CreateToolBars()
{
    topBar = new CMenuBar(this);
    topBar->setStyleSheet(ToolBarStyle);
    topBar->setIconSize(QSize(16, 16));
    topBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (QAction* act : dynamicActs)
        topBar->addAction(act);
    dragHandle = new CToolBarDragDrop(id, master ? tr("Master") : tr("Trichro"), this);
    topBar->addWidget(dragHandle);
    topBar->addAction(minimizeAct);
    connect(topBar, SIGNAL(menuBar()), this, SLOT(OnMenuBar()));

    bottomBar = new QToolBar(this);
    bottomBar->setStyleSheet(ToolBarStyle);
    bottomBar->setIconSize(QSize(16, 16));
    bottomBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (QAction* act : staticActs)
        bottomBar->addAction(act);
    auto* spacer = new QWidget(bottomBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    spacer->setFixedHeight(16);
    bottomBar->addWidget(spacer);
}

void CColorPresetCtrl::UpdateSize(bool withNeighbour)
{
    const bool big = displaySize == displayBig;
    int width = displayType == displayCursor ? 118 : displayType == displayPreset ? (big ? 220 : 160) : (big ? 320 : 260);
    if (rgbw)
        width += 36;
    SetPresetCtrlSize(width, big ? BigHeight : SmallHeight, withNeighbour);
}

void CColorPresetCtrl::SetDisplayType(eDisplayType type, bool offset)
{
    displayType = type;
    if (config)
        config->displayType = type;
    const bool big = displaySize == displayBig;
    const bool cursorOnly = type == displayCursor;
    const bool presetOnly = type == displayPreset;
    wheel->setVisible(!cursorOnly);
    for (int i = 0; i < 3; i++) {
        faders[i]->setVisible(!presetOnly);
        modes[i]->setVisible(!presetOnly);
    }
    trichroMode->setVisible(!presetOnly);
    faders[3]->setVisible(rgbw && !presetOnly);
    modes[3]->setVisible(rgbw && !presetOnly);
    wAutoCheck->setVisible(rgbw && !cursorOnly);
    if (toolGroup)
        toolGroup->setVisible(!cursorOnly && big);
    // The narrower the form, the fewer saved colours the top bar shows: up to 6 in the full big
    // form, none with faders only.
    const int saved = cursorOnly ? 0 : presetOnly ? (big ? 4 : 2) : (big ? 6 : 5);
    for (int i = 0; i < NbDynamicColors; i++)
        dynamicActs[i]->setVisible(i < saved);
    bottomBar->setVisible(!cursorOnly && big);
    UpdatePresetCtrlSize(offset);
}

void CColorPresetCtrl::SetDisplaySize(eDisplaySize size, bool updateActions)
{
    displaySize = size;
    if (config)
        config->displaySize = size;
    // Any other size leaves the wheel and the visible parts as they are, ready for a return to
    // small or big.
    if (size == displaySmall || size == displayBig) {
        wheel->SetSize(size == displaySmall);
        SetDisplayType(displayType, size == displayBig);
    }
    if (updateActions)
        UpdatePresetCtrlSizeActions();
}

eChanMode CColorPresetCtrl::CommonMode() const
{
    const eChanMode m = modes[0]->m_nMode;
    if (modes[1]->m_nMode != m || modes[2]->m_nMode != m || (rgbw && modes[3]->m_nMode != m))
        return chanMixed;
    return m;
}

void CColorPresetCtrl::SetChanMode(eChanMode r, eChanMode g, eChanMode b, eChanMode w, bool force)
{
    const eChanMode wanted[4] = {r, g, b, w};
    bool changed[4] = {};
    for (int i = 0; i < (rgbw ? 4 : 3); i++) {
        CPresetModeCtrl* m = modes[i];
        // A component on chanFx keeps that mode unless the call is forced, so ordinary edits do
        // not take it from the effect.
        if (m->m_nMode != wanted[i] && (m->m_nMode != chanFx || force)) {
            m->m_nMode = wanted[i];
            m->update();
            changed[i] = true;
        }
    }
    const eChanMode common = CommonMode();
    if (trichroMode->m_nMode != common && (trichroMode->m_nMode != chanFx || force)) {
        trichroMode->m_nMode = common;
        trichroMode->update();
    }
    // A locked component is freed only when its mode really changed. The white fader still stays
    // disabled while wMode is non-zero, because its value is then derived from the colour. The
    // wheel enables itself again once its last lock is gone.
    for (int i = 0; i < 4; i++)
        if (changed[i] && wheel->locks[i]) {
            faders[i]->setEnabled(i != 3 || !wheel->wMode);
            wheel->Lock(i, false);
        }
}

void CColorPresetCtrl::UpdateTrichroChanMode(bool force)
{
    if (trichroMode->m_nMode == chanFx && !force)
        return;
    trichroMode->m_nMode = CommonMode();
    trichroMode->update();
}

// Cyan, magenta and yellow share the components of red, green and blue. A type that matches none,
// or white in a control without it, changes no component and only refreshes the common button.
void CColorPresetCtrl::SetChannelEffectMode(int type)
{
    int c = -1;
    if (type == vxChannelRed || type == vxChannelCyan)
        c = 0;
    else if (type == vxChannelGreen || type == vxChannelMagenta)
        c = 1;
    else if (type == vxChannelBlue || type == vxChannelYellow)
        c = 2;
    else if (type == vxChannelWhite && rgbw)
        c = 3;
    if (c >= 0) {
        modes[c]->m_nMode = chanFx;
        modes[c]->update();
        // Set directly rather than through sliderMoved, so the 0 is not sent out as a colour
        // change.
        faders[c]->m_nValue = qBound(faders[c]->m_nMin, 0, faders[c]->m_nMax);
        faders[c]->UpdateCurPos();
        faders[c]->setEnabled(false);
        wheel->Lock(c, true);
    }
    // Forced, so that a common button already on chanFx is worked out again: it shows chanFx only
    // if all components do, otherwise chanMixed.
    UpdateTrichroChanMode(true);
}

void CColorPresetCtrl::SetColorValue(unsigned char r, unsigned char g, unsigned char b, unsigned char w)
{
    // While a paint tool is active the colour only becomes the brush colour of the fixtures view;
    // no mode changes and colorChanged is not emitted.
    if (paintTool != 0) {
        if (pFixtView)
            pFixtView->paintColor = CVXColor(r, g, b, w);
        return;
    }
    const eChanMode m = EditMode();
    SetChanMode(m, m, m, m, false);
    emit colorChanged(r, g, b, w);
}

void CColorPresetCtrl::OnComponentValueChanged(int component, int value)
{
    // While the mouse is held on the wheel, the wheel sets the faders itself, so a move they
    // report is ignored and cannot feed back into it.
    if (wheel->pressed)
        return;
    // A CMY fader counts the other way, so 55 on the cyan fader means red 200.
    const int v = qBound(0, cmy ? 255 - value : value, 255);
    QColor colour = wheel->GetColor();
    if (component == 0)
        colour.setRed(v);
    else if (component == 1)
        colour.setGreen(v);
    else
        colour.setBlue(v);
    wheel->SetColor(colour, false);
}

void CColorPresetCtrl::OnWValueChanged(int value)
{
    if (wheel->pressed)
        return;
    // White is not part of QColor, so it is stored in the wheel first; setting the unchanged
    // colour then makes the wheel report all four values.
    wheel->w = (unsigned char)qBound(0, value, 255);
    wheel->SetColor(wheel->GetColor(), false);
}

void CColorPresetCtrl::OnCheckWChanAuto(int state)
{
    const bool on = state == Qt::Checked;
    if (pIniFile)
        pIniFile->wChanAuto = on;
    // The white fader works only in manual mode and while no effect holds it. SetWMode then
    // derives white if needed and reports the colour.
    faders[3]->setEnabled(!on && !wheel->locks[3]);
    wheel->SetWMode(on ? wChanLinear : wChanManual);
}

void CColorPresetCtrl::OnStaticColor()
{
    auto* act = qobject_cast<QAction*>(sender());
    const int i = act ? act->data().toInt() : -1;
    if (i >= 0 && i < NbStaticColors)
        wheel->SetColor(staticColors[i], false);
}

void CColorPresetCtrl::OnDynamicColor()
{
    auto* act = qobject_cast<QAction*>(sender());
    const int i = act ? act->data().toInt() : -1;
    if (i >= 0 && i < NbDynamicColors)
        wheel->SetColor(SavedColor(i), false);
}

void CColorPresetCtrl::OnDynamicColorHovered()
{
    // The menuBar signal carries no index, so the colour last hovered is remembered here as the
    // target of the save menu.
    if (auto* act = qobject_cast<QAction*>(sender()))
        hoveredColor = act->data().toInt();
}

void CColorPresetCtrl::OnMenuBar()
{
    if (hoveredColor < 0 || hoveredColor >= NbDynamicColors)
        return;
    ExecSaveMenu(hoveredColor, SLOT(OnSaveColor()));
}

void CColorPresetCtrl::OnSaveColor()
{
    auto* act = qobject_cast<QAction*>(sender());
    if (act)
        SaveColor(act->data().toInt());
}

void CColorPresetCtrl::SaveColor(int index)
{
    if (index < 0 || index >= NbDynamicColors || !pIniFile)
        return;
    // White is not saved: the wheel derives it again.
    pIniFile->clrPresets[index] = wheel->GetColor();
    dynamicActs[index]->setIcon(ColorIcon(pIniFile->clrPresets[index]));
}

void CColorPresetCtrl::OnComponentModeChanged(int component, bool on)
{
    if (trichroMode->m_nMode != chanFx)
        UpdateTrichroChanMode(true);
    // Listeners get the component index 0 to 3, while OnTrichroModeChanged sends -1 for all
    // components together.
    emit modeChanged(component, on);
}

void CColorPresetCtrl::OnTrichroModeChanged(bool on)
{
    const eChanMode m = on ? EditMode() : chanOff;
    // Components driven by an effect are skipped, so the common button cannot switch them on or
    // off.
    for (int i = 0; i < (rgbw ? 4 : 3); i++)
        if (modes[i]->m_nMode != chanFx) {
            modes[i]->m_nMode = m;
            modes[i]->update();
        }
    emit modeChanged(-1, on);
}

// Choosing the active tool again switches it off. Choosing the pick tool does not replace
// lastPaintTool, so OnColorPicked can go back to the tool used before it.
void CColorPresetCtrl::SelectPaintTool(int tool)
{
    if (!toolGroup || tool < 0 || tool >= NbTools)
        return;
    if (tool == paintTool) {
        paintTool = 0;
        lastPaintTool = tool;
    } else {
        paintTool = tool;
        if (tool != paintToolPick)
            lastPaintTool = tool;
    }
    if (pFixtView) {
        pFixtView->paintTool = paintTool;
        pFixtView->paintColor = wheel->GetVXColor();
    }
    // The chosen button is left out because Qt toggles a checkable button itself when it is
    // released. Callers that act without a click have to set that button's state themselves.
    for (int i = 1; i < NbTools; i++)
        if (i != tool)
            toolButtons[i]->setChecked(false);
}

void CColorPresetCtrl::ResetPaintTool()
{
    if (!toolGroup || paintTool == 0)
        return;
    // SelectPaintTool skips the button of the tool it is given, so it is unchecked here; passing
    // the active tool then switches it off.
    toolButtons[paintTool]->setChecked(false);
    SelectPaintTool(paintTool);
}

void CColorPresetCtrl::OnColorPicked()
{
    if (!toolGroup)
        return;
    // The wheel must take the picked colour first: SelectPaintTool copies the wheel's colour back
    // to paintColor and would otherwise overwrite it. Quiet, so picking alone emits no
    // colorChanged.
    if (pFixtView)
        wheel->SetVXColor(pFixtView->paintColor, true);
    const int tool = lastPaintTool;
    SelectPaintTool(tool);
    if (tool > 0)
        toolButtons[tool]->setChecked(true);
}

void CColorPresetCtrl::UpdatePaintToolSelection()
{
    if (!toolGroup)
        return;
    CGroup* group = pShow ? pShow->curGroup : nullptr;
    // Import needs a selection with colour and exactly one selected matrix in the current group.
    toolButtons[0]->setEnabled(pShow && pShow->selection.hasColor && group && group->selectedMatrices.size() == 1);
}

void CColorPresetCtrl::OnImport()
{
    // Paired with RestoreOnTopWnds, which runs before the path is tested, so a cancelled dialog
    // restores the windows as well.
    LockOnTopWnds();
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Open image"), "Image",
                                     QString("Images (") + "*.jpg *.jpeg *.bmp *.png *.gif *.tif *.tiff" + ")");
    RestoreOnTopWnds();
    if (!path.isEmpty() && pFixtView)
        pFixtView->ApplyPaintToolPicture(path);
}

void CColorPresetCtrl::UpdateLanguage()
{
    wAutoCheck->setText(tr("Automatic White channel"));
}
