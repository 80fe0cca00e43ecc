/*
 * Shows the presets of one channel, or of several like channels, as a picture list beside a coarse
 * fader, an optional fine fader and a mode button. A click in the list leads to OnPresetChanged,
 * which sets the fader and emits its sliderMoved, so clicks and drags both reach the show through
 * OnValueChanged and WriteLevel. UpdateDmxLevel runs the other way, from output levels to the
 * widgets, and sets quiet so that nothing is written back. curPreset decides what the fader's
 * number means.
 */
#include "ChannelPresetCtrl.h"
#include "PresetsWnd.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/TavSlider.h"
#include "show/Fixture.h"
#include "show/FixtureProfile.h"
#include "show/Group.h"
#include "show/Show.h"
#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>

// CChannelPresetList

CChannelPresetList::CChannelPresetList(QList<CVXPreset*> const& presets, QColor const& colour, QWidget* parent)
    : QWidget(parent), background(colour)
{
    setMouseTracking(true);
    // pictures, names and cells stay parallel: index k is the same preset in all three, and
    // presetChanged reports that index.
    for (CVXPreset* preset : presets) {
        pictures.append(pShow ? pShow->GetPresetPixmap(preset) : QPixmap());
        names.append(preset->name);
        cells.append(QRect());
    }
}

void CChannelPresetList::SetLayout(int height, int cellSize)
{
    listHeight = height;
    cell = cellSize;
    UpdateRects();
    UpdateBackground();
}

void CChannelPresetList::UpdateRects()
{
    const int n = cells.size();
    if (singleColumn) {
        listWidth = cell;
        // The column grows past the requested height when the cells need more. With 242 pixels and
        // 10 cells of 32 it becomes 320 high; with 3 cells it stays 242 and the first cell sits at
        // y 210.
        listHeight = qMax(listHeight, cell * n);
        for (int k = 0; k < n; k++)
            cells[k] = QRect(0, listHeight - cell - k * cell, cell, cell);
    } else {
        // 274 pixels and cells of 32 give 8 rows, so 20 presets need (20 + 7) / 8 = 3 columns.
        // Preset 9 falls in column 1, second from the bottom, at y (8 - 1 - 1) * 32 = 192.
        const int rows = qMax(1, listHeight / cell);
        const int columns = qMax(1, (n + rows - 1) / rows);
        for (int k = 0; k < n; k++)
            cells[k] = QRect((k / rows) * cell, (rows - 1 - k % rows) * cell, cell, cell);
        listWidth = cell * columns;
    }
    setFixedSize(listWidth, listHeight);
}

void CChannelPresetList::UpdateBackground()
{
    // A pixmap of zero width or height cannot be painted on, hence the minimum of 1. It caches the
    // unselected look of the list, so paintEvent only has to add the selected cell.
    backgroundPixmap = QPixmap(qMax(1, listWidth), qMax(1, listHeight));
    backgroundPixmap.fill(background);
    QPainter p(&backgroundPixmap);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int k = 0; k < cells.size(); k++)
        if (!pictures[k].isNull())
            p.drawPixmap(cells[k].adjusted(2, 2, -2, -2), pictures[k]);
    update();
}

void CChannelPresetList::Select(int index)
{
    if (selected == index)
        return;
    selected = index;
    update();
}

void CChannelPresetList::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, backgroundPixmap);
    if (selected < 0 || selected >= cells.size())
        return;
    QRect const& r = cells[selected];
    p.fillRect(r, QColor(247, 182, 131));
    p.setPen(QColor(229, 121, 72));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!pictures[selected].isNull())
        p.drawPixmap(r.adjusted(2, 2, -2, -2), pictures[selected]);
}

// Returns -1 for a point in no cell, such as the blank space above a short column.
int CChannelPresetList::CellAt(QPoint const& p) const
{
    for (int k = 0; k < cells.size(); k++)
        if (cells[k].contains(p))
            return k;
    return -1;
}

void CChannelPresetList::mousePressEvent(QMouseEvent* event)
{
    pressed = true;
    const int k = CellAt(event->pos());
    if (k < 0)
        return;
    Select(k);
    emit presetChanged(k, event->button() == Qt::RightButton);
}

void CChannelPresetList::mouseReleaseEvent(QMouseEvent*)
{
    pressed = false;
}

void CChannelPresetList::mouseMoveEvent(QMouseEvent* event)
{
    const int k = CellAt(event->pos());
    if (k < 0)
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), names[k], this);
}

// CScrollPresetList

CScrollPresetList::CScrollPresetList(QList<CVXPreset*> const& presets, QColor const& colour, QWidget* parent)
    : QWidget(parent)
{
    up = new QPushButton(QIcon(":/Tavrex/Images/Icons/Up.png"), QString(), this);
    down = new QPushButton(QIcon(":/Tavrex/Images/Icons/Down.png"), QString(), this);
    for (QPushButton* b : {up, down}) {
        b->setFixedSize(34, 16);
        b->setIconSize(QSize(16, 16));
    }
    connect(up, SIGNAL(pressed()), this, SLOT(OnPresetUp()));
    connect(down, SIGNAL(pressed()), this, SLOT(OnPresetDown()));
    list = new CChannelPresetList(presets, colour, this);
    area = new QScrollArea(this);
    area->setWidgetResizable(true);
    area->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // The bars are hidden but still hold the scroll position, which the up and down buttons change
    // by one cell.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(list);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(up, 0, Qt::AlignHCenter);
    column->addWidget(area, 0, Qt::AlignHCenter);
    column->addWidget(down, 0, Qt::AlignHCenter);
}

void CScrollPresetList::OnPresetUp()
{
    QScrollBar* bar = area->verticalScrollBar();
    bar->setValue(bar->value() - list->cell);
}

void CScrollPresetList::OnPresetDown()
{
    QScrollBar* bar = area->verticalScrollBar();
    bar->setValue(bar->value() + list->cell);
}

// CChannelPresetCtrl

CChannelPresetCtrl::CChannelPresetCtrl(int ctrlId, CFixtureProfile* fixtureProfile, CVXChannel* ch,
                                       CPresetsWnd* owner)
    : CPresetCtrl(ctrlId, fixtureProfile, ch->type, ch->typeIndex, ch->master, owner), profile(fixtureProfile),
      channel(ch), presets(ch->presets)
{
    sixteenBit = ch->msb && ch->channel16Bits;
    Build();
}

// The list must not be empty: its first channel supplies the type, name and master state for the
// whole group. The base class gets a null profile unless oneProfile is set, while the profile
// member keeps the one passed in.
CChannelPresetCtrl::CChannelPresetCtrl(int ctrlId, CFixtureProfile* fixtureProfile, QList<CVXChannel*>& list,
                                       bool oneProfile, bool isSixteenBit, bool isBeam,
                                       QList<CVXPreset*>& commonPresets, CPresetsWnd* owner)
    : CPresetCtrl(ctrlId, oneProfile ? fixtureProfile : nullptr, list.first()->type, list.first()->typeIndex,
                  list.first()->master, owner),
      shared(true), beam(isBeam), profile(fixtureProfile), channel(list.first()), channels(list),
      presets(commonPresets)
{
    sixteenBit = isSixteenBit;
    Build();
}

void CChannelPresetCtrl::Build()
{
    title = channel->master ? tr("M.%1").arg(channel->name) : channel->name;
    // levels runs parallel to presets and starts at the defaults, so the first left click on a
    // preset uses its dmxDefault.
    for (CVXPreset* preset : presets)
        levels.append(preset->dmxDefault);
    presetDisplay = config && config->presetDisplayType >= 0 ? config->presetDisplayType : 1;
    CreatePresetCtrlActions();

    toolBar = new QToolBar(this);
    toolBar->setStyleSheet("QToolBar { border: 1px solid gray; "
                           "background-image: url(:/Tavrex/Images/Icons/HorzToolBar.png) }");
    toolBar->setIconSize(QSize(16, 16));
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    dragHandle = new CToolBarDragDrop(id, (channel->master ? tr("M.%1") : tr("#%1")).arg(channel->index + 1), this);
    toolBar->addWidget(dragHandle);
    toolBar->addAction(minimizeAct);

    presetList = new CScrollPresetList(presets, shared ? QColor(115, 115, 110) : QColor(175, 175, 170), this);
    fader = new CTavSlider(title, master, this);
    fineFader = new CTavSlider("LSB", master, this);
    fineFader->setVisible(sixteenBit);
    modeCtrl = new CPresetModeCtrl(this);
    modeCtrl->setFixedWidth(34);

    connect(presetList->list, SIGNAL(presetChanged(int, bool)), this, SLOT(OnPresetChanged(int, bool)));
    connect(fader, SIGNAL(sliderMoved(int)), this, SLOT(OnValueChanged(int)));
    connect(fineFader, SIGNAL(sliderMoved(int)), this, SLOT(OnMValueChanged(int)));
    connect(modeCtrl, SIGNAL(modeChanged(bool)), this, SLOT(OnModeChanged(bool)));

    auto* faders = new QVBoxLayout;
    faders->setContentsMargins(0, 0, 0, 0);
    faders->setSpacing(2);
    faders->addWidget(fader, 1);
    faders->addWidget(fineFader, 1);
    faders->addWidget(modeCtrl);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(6);
    row->addWidget(presetList);
    row->addLayout(faders);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(toolBar, 0);
    main->addLayout(row, 1);

    // singleColumn starts true and must match presetDisplay, since UpdateSize picks the list
    // height by one and UpdateRects the arrangement by the other.
    if (presetDisplay == 0)
        presetList->list->singleColumn = false;
    SetDisplaySize(displaySize, true);
    UpdatePresetCtrlTypeActions();
}

void CChannelPresetCtrl::CreatePresetCtrlActions()
{
    CPresetCtrl::CreatePresetCtrlActions();
    displayAllAct = new QAction(tr("Display All"), this);
    displayAllAct->setCheckable(true);
    connect(displayAllAct, SIGNAL(triggered()), this, SLOT(OnDisplayAllPreset()));
    displayMenu->addAction(displayAllAct);
}

void CChannelPresetCtrl::UpdatePresetCtrlTypeActions()
{
    CPresetCtrl::UpdatePresetCtrlTypeActions();
    displayAllAct->setChecked(presetDisplay == 0);
}

void CChannelPresetCtrl::UpdateSize(bool withNeighbour)
{
    const bool big = displaySize == displayBig;
    const int height = big ? BigHeight : SmallHeight;
    int width = 46;
    if (displayType != displayCursor) {
        // The column form gives up 32 pixels of height to the two buttons of 16: 274 - 32 = 242
        // and 112 - 32 = 80.
        const int listHeight = presetDisplay == 1 ? (big ? 242 : 80) : (big ? 274 : 112);
        const int cell = presetDisplay == 0 && !big ? 31 : 32;
        CChannelPresetList* list = presetList->list;
        list->SetLayout(listHeight, cell);
        // The area takes the requested height, not the list's own, which may be larger; the
        // difference is what can be scrolled.
        presetList->area->setFixedSize(list->listWidth, listHeight);
        width = list->listWidth + (displayType == displayPreset ? 16 : 64);
    }
    SetPresetCtrlSize(qMax(width, 70), height, withNeighbour);
}

void CChannelPresetCtrl::SetDisplayType(eDisplayType type, bool offset)
{
    displayType = type;
    if (config)
        config->displayType = type;
    const bool buttons = presetDisplay == 1;
    presetList->setVisible(type != displayCursor);
    presetList->up->setVisible(buttons);
    presetList->down->setVisible(buttons);
    const bool faders = type != displayPreset;
    fader->setVisible(faders);
    // The fine fader shows only in the big size, so a change of size has to pass through here too;
    // SetDisplaySize does so after storing the new size.
    fineFader->setVisible(faders && sixteenBit && displaySize == displayBig);
    modeCtrl->setVisible(faders);
    UpdatePresetCtrlSize(offset);
}

void CChannelPresetCtrl::SetDisplaySize(eDisplaySize size, bool updateActions)
{
    displaySize = size;
    if (config)
        config->displaySize = size;
    SetDisplayType(displayType, size == displayBig);
    if (updateActions)
        UpdatePresetCtrlSizeActions();
    // Scrolls to the top of the list, where an overflowing column has its last presets, since the
    // first is at the bottom.
    presetList->area->ensureVisible(0, 0, 8, 8);
}

void CChannelPresetCtrl::OnDisplayAllPreset()
{
    presetDisplay = presetDisplay == 1 ? 0 : 1;
    if (config)
        config->presetDisplayType = presetDisplay;
    presetList->list->singleColumn = presetDisplay == 1;
    SetDisplaySize(displaySize, false);
}

// Level 35 in a range of 10 to 60 gives 25 * 100 / 50 = 50. An empty or reversed range gives 100,
// which avoids a division by zero; levels outside the range are clamped.
int CChannelPresetCtrl::Percent(CVXPreset const* preset, int level)
{
    if (preset->dmxStart >= preset->dmxEnd)
        return 100;
    return qBound(0, (level - preset->dmxStart) * 100 / (preset->dmxEnd - preset->dmxStart), 100);
}

// Assigning m_nValue emits nothing by itself, so emitMove sends sliderMoved by hand and the change
// takes the same route as a drag.
void CChannelPresetCtrl::SetFader(CTavSlider* slider, int min, int max, int value, bool emitMove)
{
    slider->m_nMin = min;
    slider->m_nMax = max;
    slider->m_nValue = qBound(min, value, max);
    slider->UpdateCurPos();
    if (emitMove)
        emit slider->sliderMoved(slider->m_nValue);
}

void CChannelPresetCtrl::OnPresetChanged(int index, bool rightButton)
{
    if (index == curPreset) {
        ClearSelection();
        return;
    }
    if (index < 0 || index >= presets.size()) {
        curPreset = -1;
        return;
    }
    // Set before the fader moves, because OnValueChanged stores the level under curPreset and
    // WriteLevel takes the unit of the value from it.
    curPreset = index;
    CVXPreset* preset = presets[index];
    const int level = rightButton ? preset->dmxDefault : levels[index];
    if (rightButton)
        levels[index] = preset->dmxDefault;
    presetList->list->Select(index);
    // The channels of a group can have different DMX ranges for a preset, so a shared fader works
    // in percent.
    if (shared)
        SetFader(fader, 0, 100, Percent(preset, level), true);
    else
        SetFader(fader, preset->dmxStart, preset->dmxEnd, level, true);
    if (sixteenBit)
        SetFader(fineFader, fineFader->m_nMin, fineFader->m_nMax, 127, true);
}

// Unless quiet is set, the emitted zeros are written to the show. curPreset is reset first, so
// that OnValueChanged does not store 0 as the level of the preset being left. The fader returns to
// the raw range 0 to 255.
void CChannelPresetCtrl::ClearSelection()
{
    curPreset = -1;
    presetList->list->Select(-1);
    SetFader(fader, 0, 255, 0, true);
    if (sixteenBit)
        SetFader(fineFader, fineFader->m_nMin, fineFader->m_nMax, 0, true);
}

// The unit of v depends on the state: a DMX level for a single channel or when no preset is
// current, a percentage for a shared control with a preset. In that last case 50 is sent as 50 *
// 255 / 100 = 127.
void CChannelPresetCtrl::WriteLevel(int v)
{
    if (!pShow)
        return;
    if (!shared) {
        pShow->UpdatePresetLevels(profile, channel, (unsigned char)qBound(0, v, 255));
        return;
    }
    if (curPreset >= 0)
        pShow->UpdateCommonPresetLevels(channel, presets[curPreset], (unsigned char)(qBound(0, v, 100) * 255 / 100),
                                        beam, false);
    else
        pShow->UpdateCommonPresetLevels(channel, nullptr, (unsigned char)qBound(0, v, 255), beam, false);
}

// For shared channels the last argument is what tells a fine value from a coarse one; a single
// channel is written through its linked channel16Bits.
void CChannelPresetCtrl::WriteFine(int v)
{
    if (!pShow)
        return;
    if (shared)
        pShow->UpdateCommonPresetLevels(channel, curPreset >= 0 ? presets[curPreset] : nullptr,
                                        (unsigned char)qBound(0, v, 255), beam, true);
    else if (channel->channel16Bits)
        pShow->UpdatePresetLevels(profile, channel->channel16Bits, (unsigned char)qBound(0, v, 255));
}

void CChannelPresetCtrl::OnValueChanged(int v)
{
    if (quiet)
        return;
    if (curPreset >= 0) {
        // Kept as a level of the preset's own range, so that a re-pick reads it back whatever the form;
        // kept unchanged while the percentage matches, so that re-picks do not drift by rounding.
        CVXPreset* preset = presets[curPreset];
        // With a range of 10 to 40, level 11 reads as 3 percent, and 3 percent converts back to 10
        // + 90 / 100 = 10. The comparison leaves 11 in place.
        if (!shared)
            levels[curPreset] = (unsigned char)qBound(0, v, 255);
        else if (Percent(preset, levels[curPreset]) != qBound(0, v, 100))
            levels[curPreset] =
                (unsigned char)(preset->dmxStart + qBound(0, v, 100) * (preset->dmxEnd - preset->dmxStart) / 100);
    }
    WriteLevel(v);
    // A level set by hand takes on the show's edit mode. Without force, a mode button on chanFx
    // stays as it is.
    if (pShow)
        SetChanMode(eChanMode(pShow->GetEditChanMode()), false);
}

void CChannelPresetCtrl::OnMValueChanged(int v)
{
    if (quiet || !sixteenBit)
        return;
    WriteFine(v);
    if (pShow)
        SetChanMode(eChanMode(pShow->GetEditChanMode()), false);
}

void CChannelPresetCtrl::OnModeChanged(bool on)
{
    if (!pShow)
        return;
    if (on) {
        WriteLevel(fader->m_nValue);
        if (sixteenBit)
            WriteFine(fineFader->m_nValue);
        return;
    }
    // The widgets are cleared quietly, since the emitted zeros would otherwise be written as
    // levels just before the reset.
    quiet = true;
    ClearSelection();
    quiet = false;
    if (shared)
        pShow->ResetCommonSelectedChannelsActivMode(channel, beam);
    else
        pShow->ResetSelectedChannelsActivMode(channel);
}

// chanFx is sticky: only a forced call replaces it. Clearing for chanFx or chanOff leaves quiet
// false, so a caller must not count on quiet staying set across this call.
void CChannelPresetCtrl::SetChanMode(eChanMode mode, bool force)
{
    bool changed = false;
    if (modeCtrl->m_nMode != mode && (modeCtrl->m_nMode != chanFx || force)) {
        modeCtrl->m_nMode = mode;
        modeCtrl->update();
        changed = true;
    }
    if (mode == chanFx) {
        quiet = true;
        ClearSelection();
        quiet = false;
        setEnabled(false);
        disabledByEffect = true;
        return;
    }
    if (mode == chanOff) {
        quiet = true;
        ClearSelection();
        quiet = false;
    }
    // Needs a real change of mode, so an unforced call that chanFx refused leaves the control
    // disabled.
    if (changed && disabledByEffect) {
        setEnabled(true);
        disabledByEffect = false;
    }
}

void CChannelPresetCtrl::UpdateDmxLevel(CFixture* fixture, unsigned char** dmxLevels, unsigned char** flags)
{
    quiet = true;
    CVXChannel* ch = channel;
    // For a group, the first of its channels that is selected in this fixture supplies the index;
    // if none is, the group's first channel is used.
    if (shared)
        for (CVXChannel* c : channels)
            if (fixture->IsSelectedChannel(c)) {
                ch = c;
                break;
            }
    const int level = CPresetsWnd::ReadLevel(dmxLevels, flags, fixture->universe, fixture->address + ch->index);
    int fine = 0;
    if (sixteenBit && ch->channel16Bits)
        fine = CPresetsWnd::ReadLevel(dmxLevels, flags, fixture->universe, fixture->address + ch->channel16Bits->index);
    // Level 0 counts as nothing picked, even if a preset's range starts at 0, and the fine level
    // is then ignored.
    if (level == 0) {
        ClearSelection();
        quiet = false;
        return;
    }
    CVXPreset* found = ch->GetPresetFromDmx((unsigned char)level);
    curPreset = -1;
    if (found) {
        if (shared) {
            // found belongs to the fixture's own channel while presets holds the common ones, so
            // the two are matched by type; the first match wins.
            for (int k = 0; k < presets.size() && curPreset < 0; k++)
                if (presets[k]->type == found->type)
                    curPreset = k;
        } else {
            curPreset = found->index < presets.size() ? found->index : -1;
        }
    }
    presetList->list->Select(curPreset);
    // None of these calls emits, so levels keeps what was last set by hand. For a shared preset
    // the percentage uses the range of found, the fixture's own.
    if (curPreset < 0)
        SetFader(fader, 0, 255, level, false);
    else if (shared)
        SetFader(fader, 0, 100, Percent(found, level), false);
    else
        SetFader(fader, found->dmxStart, found->dmxEnd, level, false);
    if (sixteenBit)
        SetFader(fineFader, fineFader->m_nMin, fineFader->m_nMax, fine, false);
    quiet = false;
}
