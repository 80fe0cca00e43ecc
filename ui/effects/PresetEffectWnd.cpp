/*
 * Edits an effect that drives chosen channel kinds and presets within a level range. Two icon
 * lists are filled from the show's profiles, and their selections are written to the effect as
 * lists of kinds; the range is kept twice, in percent and in DMX, with percentMode telling which
 * one is in force. The user's changes go straight into the effect and mark it modified. Programmed
 * changes to the controls are made before the handlers are connected, or with signals blocked, or
 * under m_bUpdating, so they do not count as edits.
 */
#include "PresetEffectWnd.h"
#include "base/UserFile.h"
#include "base/VXTranslate.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/VXTimeEdit.h"
#include "effects/EffectGenerator.h"
#include "effects/EffectKinds.h"
#include "show/FixtureProfile.h"
#include "show/MainHooks.h"
#include "show/Show.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace {
enum { TxCursor = 289, TxPercent = 421, TxSelectChannels = 422, TxSelectPresets = 423 };

// Each list item carries the kind it stands for, so a selection can be turned back into effect
// data without looking up the channel or preset again. Preset items need both values.
const int kTypeRole = Qt::UserRole;
const int kEffectTypeRole = Qt::UserRole + 1;

// Kinds that a level inside a range means something for. Of the preset
// kinds sharing one name only the first is offered.
const int kOfferedPresets[] = {
    vxPresetColorWheelRot, vxPresetDimmer,    vxPresetDimmerPulse,    vxPresetGoboRot,      vxPresetGoboIndex,
    vxPresetGoboShake,     vxPresetGoboWheelRot, vxPresetIris,        vxPresetIrisPulse,    vxPresetZoom,
    vxPresetShutterOpen,   vxPresetShutterClosed, vxPresetStrob,      vxPresetFlash,        vxPresetBlackOutMoving,
    vxPresetFocus,         vxPresetFrost,     vxPresetSpeed,          vxPresetSpeedTracking, vxPresetPrism,
    vxPresetPrismRot,      vxPresetPrismIndex, vxPresetRoller,        vxPresetSmoke,        vxPresetFrostPulse,
    vxPresetZoomPulse};
// Used only for channels that have no presets; a channel with presets is offered through those
// instead.
const int kOfferedChannels[] = {
    vxChannelColorWheelRot, vxChannelDimmer, vxChannelGoboRot,  vxChannelGoboIndex, vxChannelGoboShake,
    vxChannelGoboWheelRot,  vxChannelIris,   vxChannelZoom,     vxChannelShutter,   vxChannelFocus,
    vxChannelFrost,         vxChannelSpeed,  vxChannelPrism,    vxChannelPrismRot,  vxChannelPrismIndex,
    vxChannelSmoke};

template <size_t N> bool Offered(int const (&table)[N], int kind)
{
    return std::find(std::begin(table), std::end(table), kind) != std::end(table);
}

QString W(int line)
{
    return CVXTranslate::GetVXWord(line);
}

// What both lists share: big icons laid out in rows, a click toggles.
void SetupIconList(QListWidget* list)
{
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(48, 48));
    list->setResizeMode(QListView::Adjust);
    list->setMovement(QListView::Static);
    // A view does not take ownership of its delegate, so the list is made its parent and deletes
    // it.
    auto* delegate = new CVXListItemDelegate(list);
    delegate->m_bInsetFrame = true;
    list->setItemDelegate(delegate);
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    list->setSelectionRectVisible(false);
    list->setSpacing(5);
}

QListWidgetItem* NewItem(QListWidget* list, QIcon const& icon, QString const& tip, bool selected)
{
    auto* item = new QListWidgetItem(icon, QString());
    item->setToolTip(tip);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // The item joins the list before it is selected, because the selection is kept by the list; on
    // a loose item setSelected would have no effect.
    list->addItem(item);
    item->setSelected(selected);
    return item;
}

QIcon PresetIcon(CVXPreset* preset)
{
    QPixmap picture = UserFile::ReadPixmap(preset->icon);
    // A colour or an animated gobo is drawn; a missing file shows the kind's
    // picture, else the default one.
    if (preset->type == vxPresetColor || preset->type == vxPresetHalfColor)
        picture = pShow->GetPresetPixmap(preset);
    // The fallbacks run in order, and each one is tried only while there is still no picture: the
    // preset's own, the one for its kind, the show's default, and last an empty one of icon size.
    if (picture.isNull())
        picture = UserFile::ReadPixmap(GetPresetIconPath(preset->type, QStringLiteral("System/Presets/")));
    if (picture.isNull())
        picture = pShow->GetPresetPixmap(nullptr);
    // Without any picture file the item must keep its size to be clicked.
    if (picture.isNull()) {
        picture = QPixmap(48, 48);
        picture.fill(Qt::transparent);
    }
    return QIcon(picture);
}

QComboBox* NumberCombo(int last, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    // Numbers run from 0 to last inclusive, so an item's index equals its number. The range code
    // relies on this and passes indexes and levels to each other without converting.
    for (int i = 0; i <= last; i++)
        box->addItem(QString::number(i));
    return box;
}

QLabel* RangeLabel(QString const& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// A box of "max" in row 0 and "min" in row 1.
QGroupBox* RangeBox(QString const& name, QComboBox* maxBox, QComboBox* minBox, QWidget* parent)
{
    auto* box = new QGroupBox(parent);
    // The combo boxes come in with another parent; adding them to this layout moves them into the
    // group box, which then owns them.
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->addWidget(RangeLabel(name + QStringLiteral(" Max : "), box), 0, 0);
    grid->addWidget(maxBox, 0, 1);
    grid->addWidget(RangeLabel(name + QStringLiteral(" Min : "), box), 1, 0);
    grid->addWidget(minBox, 1, 1);
    return box;
}

// Every channel of every profile in use, in the mode its fixtures run.
template <typename F> void ForEachShowChannel(F f)
{
    // Empty profile entries and profiles without a current mode are skipped. The same kind may
    // come up many times, once for each channel that has it, so the lists have to drop repeats
    // themselves. A return inside the callback ends that channel only, not the walk.
    for (CFixtureProfile* profile : pShow->profiles)
        if (CVXMode* mode = profile ? profile->GetCurMode() : nullptr)
            for (CVXChannel* channel : mode->channels)
                f(channel);
}

// A preset is identified by both values: two presets of one type with different effect types count
// as different entries.
bool HasPair(CVXPreset const* preset, int type, int effectType)
{
    return preset->type == type && preset->effectType == effectType;
}
} // namespace

// ---------------------------------------------------------------- the lists

CChannelEffectList::CChannelEffectList(QWidget* parent) : QListWidget(parent)
{
    SetupIconList(this);
}

void CChannelEffectList::Reset()
{
    clear();
    // Cleared together with the items. A type left behind here would make AddChannel take it for a
    // repeat and leave it out of the refilled list.
    m_types.clear();
}

// The first channel of a type wins: it supplies the tooltip and the selected state, and later ones
// of the same type are ignored. A channel without a name shows the name of its kind.
void CChannelEffectList::AddChannel(CVXChannel* channel, bool selected)
{
    if (!channel || m_types.contains(channel->type))
        return;
    m_types.append(channel->type);
    QListWidgetItem* item =
        NewItem(this, QIcon(GetChannelIconPath(channel->type, QStringLiteral(":/Tavrex/Images/Channels/"))),
                channel->name.isEmpty() ? GetChannelName(channel->type) : channel->name, selected);
    item->setData(kTypeRole, channel->type);
}

CPresetEffectList::CPresetEffectList(QWidget* parent) : QListWidget(parent)
{
    SetupIconList(this);
}

void CPresetEffectList::Reset()
{
    clear();
    m_types.clear();
    m_effectTypes.clear();
}

void CPresetEffectList::AddPreset(CVXPreset* preset, bool selected)
{
    if (!preset)
        return;
    // The two lists run in parallel, with one index for each item added, so both are searched,
    // extended and cleared together.
    for (int i = 0; i < m_types.size(); i++)
        if (HasPair(preset, m_types[i], m_effectTypes[i]))
            return;
    m_types.append(preset->type);
    m_effectTypes.append(preset->effectType);
    QListWidgetItem* item =
        NewItem(this, PresetIcon(preset), preset->name.isEmpty() ? GetPresetName(preset->type) : preset->name, selected);
    item->setData(kTypeRole, preset->type);
    item->setData(kEffectTypeRole, preset->effectType);
}

// ---------------------------------------------------------------- the editor

CPresetEffectWnd::CPresetEffectWnd(CPresetEffect* effect, CEffectGenerator* generator, CTimeWidget* timeWidget,
                                   bool isEffectScene, QWidget* parent)
    : CEffectWnd(parent)
{
    m_pGenerator = generator;
    m_pTimeWidget = timeWidget;
    m_bEffectScene = isEffectScene;
    // The editor works on an effect object of its own, built from the one passed in or blank when
    // there is none. It is made before the lists and range boxes, which read their first state
    // from it.
    m_pEffect = effect ? new CPresetEffect(effect) : new CPresetEffect;
    m_pGenerator->SetEffect(m_pEffect);
    if (m_pTimeWidget)
        m_pTimeWidget->UpdateTime(0);

    m_pChannelLabel = new QLabel(this);
    m_pPresetLabel = new QLabel(this);
    for (QLabel* label : {m_pChannelLabel, m_pPresetLabel}) {
        label->setAlignment(Qt::AlignCenter);
        label->setFixedHeight(30);
    }
    m_pChannelList = new CChannelEffectList(this);
    m_pPresetList = new CPresetEffectList(this);
    UpdateEffectLists();
    // Connected after the first fill, when the lists already show the effect's choices. From here
    // on a change of selection rewrites the effect.
    connect(m_pChannelList, &QListWidget::itemSelectionChanged, this, &CPresetEffectWnd::OnSelChannelChanged);
    connect(m_pPresetList, &QListWidget::itemSelectionChanged, this, &CPresetEffectWnd::OnSelPresetChanged);

    m_pPercent = new QRadioButton(this);
    m_pDmx = new QRadioButton(QStringLiteral("DMX"), this);
    m_pPercentMin = NumberCombo(100, this);
    m_pPercentMax = NumberCombo(100, this);
    m_pDmxMin = NumberCombo(255, this);
    m_pDmxMax = NumberCombo(255, this);
    m_pCursor = new QCheckBox(this);
    // Ticked before its handler is connected, since OnCheckCursor marks the effect as modified and
    // can also reset its value.
    m_pCursor->setChecked(m_pEffect->hasCursor);

    auto* lists = new QVBoxLayout;
    lists->setContentsMargins(0, 0, 0, 0);
    lists->setSpacing(6);
    lists->addWidget(m_pChannelLabel);
    lists->addWidget(m_pChannelList);
    lists->addWidget(m_pPresetLabel);
    lists->addWidget(m_pPresetList);
    auto* range = new QVBoxLayout;
    range->setContentsMargins(0, 0, 0, 0);
    range->setSpacing(6);
    range->addStretch();
    range->addWidget(m_pPercent);
    range->addWidget(RangeBox(QStringLiteral("%"), m_pPercentMax, m_pPercentMin, this));
    range->addWidget(m_pDmx);
    range->addWidget(RangeBox(QStringLiteral("DMX"), m_pDmxMax, m_pDmxMin, this));
    range->addWidget(m_pCursor);
    range->addStretch();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(6);
    row->addLayout(lists);
    row->addLayout(range);

    // The radio buttons are exclusive siblings; the range is shown before
    // any handler is connected.
    (m_pEffect->percentMode ? m_pPercent : m_pDmx)->setChecked(true);
    ShowRange(m_pEffect->percentMode);
    connect(m_pPercent, &QRadioButton::clicked, this, &CPresetEffectWnd::OnClickedPercent);
    connect(m_pDmx, &QRadioButton::clicked, this, &CPresetEffectWnd::OnClickedDmx);
    connect(m_pPercentMin, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CPresetEffectWnd::OnPercentMinChanged);
    connect(m_pPercentMax, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CPresetEffectWnd::OnPercentMaxChanged);
    connect(m_pDmxMin, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CPresetEffectWnd::OnDmxMinChanged);
    connect(m_pDmxMax, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CPresetEffectWnd::OnDmxMaxChanged);
    connect(m_pCursor, &QCheckBox::stateChanged, this, &CPresetEffectWnd::OnCheckCursor);

    UpdateLanguage();
    // Cleared last, so that opening the editor does not count as a change.
    m_pEffect->modified = false;
}

void CPresetEffectWnd::UpdateLanguage()
{
    m_pChannelLabel->setText(W(TxSelectChannels));
    m_pPresetLabel->setText(W(TxSelectPresets));
    m_pPercent->setText(W(TxPercent));
    m_pCursor->setText(W(TxCursor));
}

// The matrix is not used; a new fixture selection just applies the effect's channels again.
void CPresetEffectWnd::UpdateSelection(CMatrix*)
{
    UpdatePresetsChanMode();
}

// The effect mode is restored and the DMX levels are refreshed before the chosen channel types are
// passed to the show, so a type that has just been deselected is not passed on again. Only channel
// types take part; the chosen presets are not looked at here.
void CPresetEffectWnd::UpdatePresetsChanMode()
{
    pMainWnd->RestoreEffectMode();
    pMainWnd->UpdateDmxLevels();
    for (int kind : m_pEffect->channelTypes)
        pShow->UpdateFxChannels(vxChannelType(kind));
}

// ---------------------------------------------------------------- channels and presets

void CPresetEffectWnd::UpdateEffectLists()
{
    // Filling the lists selects items: nothing may reach the effect.
    {
        QSignalBlocker blockChannels(m_pChannelList);
        QSignalBlocker blockPresets(m_pPresetList);
        m_pChannelList->Reset();
        m_pPresetList->Reset();
        ForEachShowChannel([this](CVXChannel* channel) {
            // A channel lands in one of the two lists, never in both: without presets it is
            // offered by its own type, otherwise through its presets. The selected state comes
            // from the effect, so refilling keeps the user's choices as far as the show still has
            // them.
            if (channel->presets.isEmpty()) {
                if (Offered(kOfferedChannels, channel->type))
                    m_pChannelList->AddChannel(channel, m_pEffect->channelTypes.contains(channel->type));
                return;
            }
            for (CVXPreset* preset : channel->presets)
                if (Offered(kOfferedPresets, preset->type))
                    m_pPresetList->AddPreset(preset, Contains(vxPresetType(preset->type), preset->effectType));
        });
    }
    // Runs after the blockers have gone out of scope, once both lists are complete.
    UpdatePresetsChanMode();
}

bool CPresetEffectWnd::Contains(vxPresetType type, int effectType) const
{
    // The two lists are matched by index. If the effect type list is the shorter one, the missing
    // entry reads as -1.
    for (int i = 0; i < m_pEffect->presetTypes.size(); i++)
        if (m_pEffect->presetTypes[i] == type && m_pEffect->presetEffectTypes.value(i, -1) == effectType)
            return true;
    return false;
}

// Makes presets that share a channel exclude each other. It has to run while the effect still
// holds the previous selection, because the preset just clicked is recognised by not being in it.
// With strobe chosen and dimmer clicked on the same channel, strobe is deselected; an iris on
// another channel stays. Items dropped here also leave the caller's list, which is what gets
// stored.
void CPresetEffectWnd::CheckSelectedPresets(QList<QListWidgetItem*>& items)
{
    // A single selected preset has nothing to conflict with.
    if (items.size() < 2)
        return;
    int newType = -1;
    int newEffectType = 0;
    for (int i = items.size() - 1; i >= 0; i--) {
        const int type = items[i]->data(kTypeRole).toInt();
        const int effectType = items[i]->data(kEffectTypeRole).toInt();
        if (!Contains(vxPresetType(type), effectType)) {
            newType = type;
            newEffectType = effectType;
            break;
        }
    }
    // No new preset was found, so the click removed one and the remaining ones can stay.
    if (newType < 0)
        return;
    ForEachShowChannel([&](CVXChannel* channel) {
        const auto& presets = channel->presets;
        // Only channels that carry the new preset matter. If several profiles have it, the channel
        // is checked in each, so a conflict in one of them is enough to drop the older preset.
        if (std::none_of(presets.cbegin(), presets.cend(),
                         [&](CVXPreset const* p) { return HasPair(p, newType, newEffectType); }))
            return;
        for (CVXPreset const* other : presets) {
            if (HasPair(other, newType, newEffectType) || !Contains(vxPresetType(other->type), other->effectType))
                continue;
            // Walked from the end, so removing an entry does not shift those still to be visited.
            for (int i = items.size() - 1; i >= 0; i--)
                if (items[i]->data(kTypeRole).toInt() == other->type &&
                    items[i]->data(kEffectTypeRole).toInt() == other->effectType) {
                    // This raises itemSelectionChanged again, and OnSelPresetChanged returns at
                    // once because m_bUpdating is set.
                    items[i]->setSelected(false);
                    items.removeAt(i);
                }
        }
    });
}

void CPresetEffectWnd::OnSelChannelChanged()
{
    // The list is rebuilt from the whole selection, not patched, and must be complete before
    // UpdatePresetsChanMode reads it.
    m_pEffect->channelTypes.clear();
    for (QListWidgetItem* item : m_pChannelList->selectedItems())
        m_pEffect->channelTypes.append(item->data(kTypeRole).toInt());
    UpdatePresetsChanMode();
    m_pEffect->modified = true;
}

void CPresetEffectWnd::OnSelPresetChanged()
{
    if (m_bUpdating)
        return;
    // Guards against the nested call that deselecting a conflicting item causes; without it the
    // inner call would rewrite the effect's lists while CheckSelectedPresets is still comparing
    // against them.
    m_bUpdating = true;
    QList<QListWidgetItem*> items = m_pPresetList->selectedItems();
    CheckSelectedPresets(items);
    m_pEffect->presetTypes.clear();
    m_pEffect->presetEffectTypes.clear();
    // One entry goes into each list for every item, which keeps the indexes that Contains relies
    // on in line.
    for (QListWidgetItem* item : items) {
        m_pEffect->presetTypes.append(item->data(kTypeRole).toInt());
        m_pEffect->presetEffectTypes.append(item->data(kEffectTypeRole).toInt());
    }
    m_pEffect->modified = true;
    m_bUpdating = false;
}

// ---------------------------------------------------------------- range and cursor

void CPresetEffectWnd::ShowRange(bool percent)
{
    // The boxes are set by the program here: no handler may see it.
    const QSignalBlocker b1(m_pPercentMin), b2(m_pPercentMax), b3(m_pDmxMin), b4(m_pDmxMax);
    // The pair not in use is set to index -1, which leaves its boxes blank, and is disabled. Its
    // values stay in the effect, so switching the mode back brings the old range up again.
    m_pPercentMin->setCurrentIndex(percent ? m_pEffect->percentMin : -1);
    m_pPercentMax->setCurrentIndex(percent ? m_pEffect->percentMax : -1);
    m_pDmxMin->setCurrentIndex(percent ? -1 : m_pEffect->dmxMin);
    m_pDmxMax->setCurrentIndex(percent ? -1 : m_pEffect->dmxMax);
    for (QComboBox* box : {m_pPercentMin, m_pPercentMax})
        box->setEnabled(percent);
    for (QComboBox* box : {m_pDmxMin, m_pDmxMax})
        box->setEnabled(!percent);
}

void CPresetEffectWnd::OnClickedPercent(bool)
{
    // Set before ShowRange, since the range handlers use it to decide which pair they may write.
    // The clicked signal comes from the user and not from setChecked, so choosing the first button
    // in the constructor does not get here.
    m_pEffect->percentMode = true;
    ShowRange(true);
    m_pEffect->modified = true;
}

void CPresetEffectWnd::OnClickedDmx(bool)
{
    m_pEffect->percentMode = false;
    ShowRange(false);
    m_pEffect->modified = true;
}

// Stores one end of the range and pushes the other along if they would cross, so min never ends up
// above max. In a range of 20 to 60, setting min to 75 gives 75 to 75, and setting max to 10 gives
// 10 to 10. Both ends are references into the effect, so they change at once.
void CPresetEffectWnd::SetRangeEnd(int& end, int& other, bool isMin, int index, QComboBox* otherBox)
{
    end = index;
    if (isMin ? other < index : other > index) {
        other = index;
        // The pushed value is already stored; the blocker keeps the other box's handler from
        // running for it a second time.
        const QSignalBlocker block(otherBox);
        otherBox->setCurrentIndex(index);
    }
    m_pEffect->modified = true;
}

void CPresetEffectWnd::OnPercentMinChanged(int index)
{
    // The four range handlers differ only in the pair and the end they pass on. Each acts only in
    // its own mode, so the unused pair cannot be overwritten.
    if (m_pEffect->percentMode)
        SetRangeEnd(m_pEffect->percentMin, m_pEffect->percentMax, true, index, m_pPercentMax);
}

void CPresetEffectWnd::OnPercentMaxChanged(int index)
{
    if (m_pEffect->percentMode)
        SetRangeEnd(m_pEffect->percentMax, m_pEffect->percentMin, false, index, m_pPercentMin);
}

void CPresetEffectWnd::OnDmxMinChanged(int index)
{
    if (!m_pEffect->percentMode)
        SetRangeEnd(m_pEffect->dmxMin, m_pEffect->dmxMax, true, index, m_pDmxMax);
}

void CPresetEffectWnd::OnDmxMaxChanged(int index)
{
    if (!m_pEffect->percentMode)
        SetRangeEnd(m_pEffect->dmxMax, m_pEffect->dmxMin, false, index, m_pDmxMin);
}

void CPresetEffectWnd::OnCheckCursor(int state)
{
    // Switching the cursor on again leaves the value alone, so it starts from the 50 set when it
    // was switched off.
    m_pEffect->hasCursor = state == Qt::Checked;
    // Without a cursor nothing moves the level: it sits mid-range.
    if (!m_pEffect->hasCursor)
        m_pEffect->value = 50;
    m_pEffect->modified = true;
}
