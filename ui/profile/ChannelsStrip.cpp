/*
 * Edits the channels of a profile's mode as a row of columns, fed by drags from a palette of
 * channel types. The strip keeps its columns and the mode's channels as parallel lists, so index i
 * has to mean the same channel in both and in the layout. Before a change to the profile it calls
 * CheckProfile, which may put a new profile in place and rebind the columns; channel pointers
 * taken earlier must then be read again. A 16-bit channel is a coarse and a fine channel pointing
 * at each other, created and deleted together.
 */
#include "ChannelsStrip.h"
#include "ColorDimmerDlg.h"
#include "EditChannelDlg.h"
#include "ProfileTab.h"
#include "base/widgets/SmallControls.h"
#include "show/FixtureProfile.h"
#include "show/Show.h"
#include "show/VXProfile.h"
#include <algorithm>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDataStream>
#include <QDateTime>
#include <QDrag>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>

namespace {
const QString channelsFolder = QStringLiteral(":/Tavrex/Images/Channels/");
const QString patchFolder = QStringLiteral(":/Tavrex/Images/Patch/");

// Palette types that stand for several channels. InsertDropChannels expands the same four types,
// so a change to one list needs the other.
bool IsGroupType(int type)
{
    return type == vxChannelPan || type == vxChannelRed || type == vxChannelCyan || type == vxChannelWhite;
}

QPixmap const& MicroPicture()
{
    // Loaded at the first call, since a QPixmap needs the running application object and cannot be
    // built as a global.
    static const QPixmap picture(channelsFolder + QStringLiteral("Micro.png"));
    return picture;
}

QPixmap const& BeamsPicture()
{
    static const QPixmap picture(patchFolder + QStringLiteral("Beams.png"));
    return picture;
}

Qt::DropAction RunDrag(QDrag& drag, Qt::DropActions actions)
{
    return execChannelDrag ? execChannelDrag(drag, actions) : drag.exec(actions);
}
}

const QString CChannelPayload::mimeType = QStringLiteral("image/vx-channel");
std::function<Qt::DropAction(QDrag&, Qt::DropActions)> execChannelDrag;
// Replaces the time source behind the guard interval of the columns' buttons; when empty, the
// system clock is used.
std::function<qint64()> CProfileChannelCtrl::clock;
std::function<QAction*(QMenu&, QPoint const&)> CProfileChannelsWnd::execMenu;

QByteArray CChannelPayload::Write() const
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // Read takes the fields back in this order, the type as a 32-bit integer.
    out << picture << type;
    return data;
}

bool CChannelPayload::Read(QByteArray const& data)
{
    QDataStream in(data);
    QPixmap p;
    qint32 t = 0;
    in >> p >> t;
    // Both values are read into locals first, so a payload cut short leaves the members unchanged.
    if (in.status() != QDataStream::Ok)
        return false;
    picture = p;
    type = t;
    return true;
}

// Puts the payload of a picture and a type on a drag from source and runs it.
static Qt::DropAction DragChannel(QWidget* source, QPixmap const& picture, int type)
{
    CChannelPayload payload;
    payload.picture = picture;
    payload.type = type;
    auto* mime = new QMimeData;
    mime->setData(CChannelPayload::mimeType, payload.Write());
    QDrag drag(source);
    drag.setMimeData(mime);
    drag.setPixmap(picture);
    drag.setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));
    return RunDrag(drag, Qt::MoveAction);
}

// ---------------------------------------------------------------- palette

CChannelsList::CChannelsList(QWidget* parent) : QListWidget(parent)
{
    setViewMode(QListView::IconMode);
    setIconSize(QSize(24, 24));
    setResizeMode(QListView::Adjust);
    setSpacing(5);
    setDragEnabled(true);
    setDropIndicatorShown(true);
    auto* delegate = new CVXListItemDelegate(this);
    delegate->m_bInsetFrame = true;
    setItemDelegate(delegate);
    CreateIcons();
}

void CChannelsList::CreateIcons()
{
    // Red, White, Cyan and Pan stand here for the RGB, RGBW, CMY and Pan / Tilt groups; green,
    // blue, magenta, yellow and tilt have no entry of their own.
    static const int types[] = {vxChannelDimmer,     vxChannelShutter,    vxChannelRed,         vxChannelWhite,
                                vxChannelCyan,       vxChannelColorDimmer, vxChannelSpeed,      vxChannelPan,
                                vxChannelIris,       vxChannelFocus,      vxChannelZoom,        vxChannelGoboWheel,
                                vxChannelGoboWheelRot, vxChannelGoboRot,  vxChannelGoboIndex,   vxChannelGoboShake,
                                vxChannelColorWheel, vxChannelColorWheelRot, vxChannelPrism,    vxChannelPrismRot,
                                vxChannelPrismIndex, vxChannelUndef};
    for (int type : types)
        AddChannel(type);
}

void CChannelsList::AddChannel(int type)
{
    QString path = GetChannelIconPath(type, channelsFolder);
    QString text = GetChannelName(type);
    const QString images = QStringLiteral(":/Tavrex/Images/");
    // The four group entries show a picture and a name of the whole group instead of those of
    // their first channel.
    switch (type) {
    case vxChannelRed:
        path = images + QStringLiteral("Channels/RGB.png");
        text = QStringLiteral("RGB");
        break;
    case vxChannelWhite:
        path = images + QStringLiteral("Channels/RGBW.png");
        text = QStringLiteral("RGBW");
        break;
    case vxChannelCyan:
        path = images + QStringLiteral("Channels/CMY.png");
        text = QStringLiteral("CMY");
        break;
    case vxChannelPan:
        path = images + QStringLiteral("Channels/XY.png");
        text = QStringLiteral("Pan / Tilt");
        break;
    default:
        break;
    }
    auto* item = new QListWidgetItem(QIcon(path), QString());
    // The picture and the type are what a drag sends; startDrag and GetCurrentParams read them
    // from these two roles.
    item->setData(Qt::UserRole, QPixmap(path));
    item->setData(Qt::UserRole + 1, type);
    item->setToolTip(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
    addItem(item);
}

// Without a current entry it returns false and leaves both outputs untouched.
bool CChannelsList::GetCurrentParams(QPixmap& picture, int& type) const
{
    QListWidgetItem* item = currentItem();
    if (!item)
        return false;
    picture = item->data(Qt::UserRole).value<QPixmap>();
    type = item->data(Qt::UserRole + 1).toInt();
    return true;
}

void CChannelsList::startDrag(Qt::DropActions)
{
    QListWidgetItem* item = currentItem();
    if (!item)
        return;
    // Clears only the highlight; the current item stays and its data is still needed below.
    clearSelection();
    DragChannel(this, item->data(Qt::UserRole).value<QPixmap>(), item->data(Qt::UserRole + 1).toInt());
}

// ---------------------------------------------------------------- cells

CProfileChannelCell::CProfileChannelCell(Kind kind, CVXChannel* channel, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_pChannel(channel)
{
    switch (kind) {
    case Index:
        // Room for a three-digit position beside the name.
        setFixedSize(std::max(24, fontMetrics().horizontalAdvance(QStringLiteral("#000")) + 4), 22);
        break;
    case Beam:
    case Presets:
        setFixedHeight(24);
        break;
    case Icon:
        // The icon cell is the only one without a fixed height, so it takes up the spare height of
        // the column.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        break;
    }
}

// Builds the beam list as shown in the cell. Beams are stored from 0 and shown from 1, so the
// bytes 0 and 2 give " 1,3"; an empty list gives " All".
QString CProfileChannelCell::BeamText() const
{
    CVXChannel const* source = m_pChannel;
    if (source && source->lsb)
        source = source->channel16Bits;
    if (!source)
        return QString();
    if (source->beams.isEmpty())
        return QStringLiteral(" All");
    QString text = QStringLiteral(" ");
    for (int i = 0; i < source->beams.size(); i++)
        text += (i ? QStringLiteral(",%1") : QStringLiteral("%1")).arg(int(quint8(source->beams[i])) + 1);
    return text;
}

void CProfileChannelCell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    if (m_kind == Icon) {
        const int side = 96;
        // QRect::center() rounds down, hence the + 1: in a cell 100 pixels wide the centre is 49
        // and the square starts at 2, with 2 pixels free on either side.
        const QRect square(r.center().x() - side / 2 + 1, r.center().y() - side / 2 + 1, side, side);
        p.drawPixmap(square, m_picture);
        if (m_pChannel && m_pChannel->lsb)
            p.drawPixmap(square, MicroPicture());
        return;
    }
    p.setPen(QColor(205, 205, 200));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // Bind passes null for a column without a channel; such a cell shows just its frame.
    if (!m_pChannel)
        return;
    p.setPen(palette().color(QPalette::WindowText));
    switch (m_kind) {
    case Index:
    {
        const QString text = QStringLiteral("#%1").arg(m_pChannel->index + 1);
        // Longer numbers shrink rather than run into the name.
        const int room = r.width() - 2, wide = p.fontMetrics().horizontalAdvance(text);
        // The font shrinks in proportion: a text 40 wide in a room of 36 turns 10 points into 9. A
        // font set in pixels reports no point size and is scaled in pixels, with 1 as the least.
        if (wide > room) {
            QFont font = p.font();
            if (font.pointSizeF() > 0)
                font.setPointSizeF(font.pointSizeF() * room / wide);
            else
                font.setPixelSize(std::max(1, font.pixelSize() * room / wide));
            p.setFont(font);
        }
        p.drawText(r, Qt::AlignCenter, text);
        break;
    }
    case Presets:
        p.drawText(r, Qt::AlignCenter, QStringLiteral("%1 Pr.").arg(m_pChannel->presets.size()));
        break;
    case Beam: {
        const QString text = BeamText();
        if (text.isEmpty())
            return;
        p.drawPixmap(QRect(0, 0, 24, r.height()), BeamsPicture());
        p.drawText(QRect(23, 0, r.width() - 23, r.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------- column

static qint64 Now()
{
    return CProfileChannelCtrl::clock ? CProfileChannelCtrl::clock() : QDateTime::currentMSecsSinceEpoch();
}

// Builds one column for a channel. The column only refers to the channel and never frees it here;
// the mode's list does the owning, and Bind exchanges the pointer when the channel object is
// replaced.
CProfileChannelCtrl::CProfileChannelCtrl(CVXChannel* channel, QPixmap const& picture, CProfileChannelsWnd* strip)
    : QWidget(strip), m_picture(picture), m_pChannel(channel), m_created(Now()), m_pStrip(strip)
{
    setFixedWidth(112);
    m_pIndexCell = new CProfileChannelCell(CProfileChannelCell::Index, channel, this);
    m_pNameEdit = new QLineEdit(channel->name, this);
    m_pNameEdit->setCursorPosition(0); // a long name shows its start
    m_pCheck = new QCheckBox(channel->lsb ? QStringLiteral("u Channel") : QStringLiteral("16 Bits"), this);
    // Set before the signals are connected, so that a column built for an existing 16-bit channel
    // does not call OnCheck16Bits.
    m_pCheck->setChecked(channel->msb || channel->lsb);
    auto makeButton = [this](QString const& icon) {
        auto* button = new QPushButton(this);
        button->setFixedSize(32, 32);
        button->setIcon(QIcon(patchFolder + icon));
        button->setIconSize(QSize(24, 24));
        return button;
    };
    m_pEditButton = makeButton(QStringLiteral("Params.png"));
    m_pDeleteButton = makeButton(QStringLiteral("Remove.png"));
    m_pIconCell = new CProfileChannelCell(CProfileChannelCell::Icon, channel, this);
    m_pIconCell->m_picture = picture;
    m_pBeamCell = new CProfileChannelCell(CProfileChannelCell::Beam, channel, this);
    m_pPresetsCell = new CProfileChannelCell(CProfileChannelCell::Presets, channel, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    top->addWidget(m_pIndexCell);
    top->addWidget(m_pNameEdit);
    layout->addLayout(top);
    layout->addWidget(m_pCheck);
    layout->addSpacing(2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pEditButton);
    buttons->addWidget(m_pDeleteButton);
    layout->addLayout(buttons);
    layout->addWidget(m_pIconCell);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(0);
    bottom->addWidget(m_pBeamCell);
    bottom->addWidget(m_pPresetsCell);
    layout->addLayout(bottom);

    connect(m_pNameEdit, SIGNAL(editingFinished()), this, SLOT(OnNameChanged()));
    connect(m_pCheck, SIGNAL(stateChanged(int)), this, SLOT(OnCheck16Bits(int)));
    connect(m_pEditButton, SIGNAL(pressed()), this, SLOT(OnChannelEdit()));
    connect(m_pDeleteButton, SIGNAL(pressed()), this, SLOT(OnChannelDelete()));

    // A fine channel is governed by its coarse partner: neither its presets nor the 16-bit state
    // can be changed from its own column.
    if (channel->lsb) {
        m_pEditButton->setEnabled(false);
        m_pCheck->setEnabled(false);
    } else if (channel->type == vxChannelRollerX || (channel->type >= vxChannelRed && channel->type <= vxChannelWhite)) {
        m_pEditButton->setEnabled(false);
    }
}

// Points the column and its four cells at another channel object, or at none. The name and the
// picture stay as they are; UpdateChannel refreshes those.
void CProfileChannelCtrl::Bind(CVXChannel* channel)
{
    m_pChannel = channel;
    for (CProfileChannelCell* cell : {m_pIndexCell, m_pIconCell, m_pBeamCell, m_pPresetsCell})
        cell->m_pChannel = channel;
    update();
}

void CProfileChannelCtrl::UpdateChannel(QPixmap const& picture)
{
    m_picture = picture;
    m_pIconCell->m_picture = picture;
    // Setting the text from code does not emit editingFinished, so OnNameChanged is not entered
    // from here.
    m_pNameEdit->setText(m_pChannel->name);
    m_pNameEdit->setCursorPosition(0);
    const int type = m_pChannel->type;
    m_pEditButton->setEnabled(
        !(type == vxChannelPan || type == vxChannelTilt || type == vxChannelRollerX ||
          (type >= vxChannelRed && type <= vxChannelWhite)));
    update();
    m_pIconCell->update();
}

void CProfileChannelCtrl::OnNameChanged()
{
    if (!m_pNameEdit->hasFocus())
        m_pNameEdit->setCursorPosition(0);
    // Leaving the field unchanged also ends editing; returning here avoids a needless copy of the
    // profile.
    if (m_pChannel->name == m_pNameEdit->text())
        return;
    m_pStrip->CheckProfile();
    // Written after CheckProfile, which may have bound the column to a different channel object.
    m_pChannel->name = m_pNameEdit->text();
}

void CProfileChannelCtrl::OnCheck16Bits(int state)
{
    m_pStrip->Switch16BitsChannelState(this, m_pChannel, state == Qt::Checked);
}

void CProfileChannelCtrl::OnChannelEdit()
{
    // A press within guardMs of the column's creation does nothing, so one that lands on a column
    // that has only just appeared opens no dialog.
    if (Now() - m_created < guardMs)
        return;
    if (m_pChannel->type != vxChannelColorDimmer) {
        EditPresets();
        return;
    }
    // The colours change only on Ok; the patched object keeps its own.
    CVXChannel probe(*m_pChannel);
    if (!EditColorDimmer(&probe, this))
        return;
    m_pStrip->CheckProfile();
    // Only the two colours are taken over. m_pChannel may be a different object since
    // CheckProfile, which is why the values wait in probe.
    m_pChannel->colorMin = probe.colorMin;
    m_pChannel->colorMax = probe.colorMax;
    update();
}

// Runs the preset dialog on a channel of its own and, on Ok, puts that channel in place of the old
// one. The channel from the dialog belongs to this method: each way out either deletes it or hands
// it to the mode.
void CProfileChannelCtrl::EditPresets()
{
    CVXChannel* copy;
    {
        CEditChannelDlg dlg(m_pChannel, this);
        const int result = CEditChannelDlg::execDialog ? CEditChannelDlg::execDialog(dlg) : dlg.exec();
        copy = dlg.m_pChannel;
        if (result != QDialog::Accepted) {
            delete copy;
            return;
        }
    }
    // A patched profile is copied first; the copy then goes into the new one.
    m_pStrip->CheckProfile();
    CVXMode* mode = m_pStrip->m_pMode;
    // Looked up only now, because CheckProfile may have changed both the mode and m_pChannel.
    const int i = mode ? mode->channels.indexOf(m_pChannel) : -1;
    if (i < 0) {
        delete copy;
        return;
    }
    CVXChannel* old = m_pChannel;
    mode->channels[i] = copy;
    // Partners and presets hold plain pointers to the old channel, which would dangle after the
    // delete below. The copy is already in the list, so its own presets are redirected as well.
    for (CVXChannel* c : mode->channels) {
        if (c->channel16Bits == old)
            c->channel16Bits = copy;
        if (c->channel2Presets == old)
            c->channel2Presets = copy;
        for (CVXPreset* p : c->presets) {
            if (p->fineChannel == old)
                p->fineChannel = copy;
            if (p->targetChannel == old)
                p->targetChannel = copy;
        }
    }
    delete old;
    // The column and its cells still point at the deleted channel until this call, so it has to
    // come before anything that reads the channel.
    Bind(copy);
    UpdateChannel(m_picture);
    m_pPresetsCell->update();
}

void CProfileChannelCtrl::OnChannelDelete()
{
    if (Now() - m_created < guardMs)
        return;
    m_pStrip->DeleteChannel(this);
}

void CProfileChannelCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The fill stops short of the right edge, where the separator line is drawn.
    if (m_bSelected)
        p.fillRect(QRect(QPoint(0, 0), QPoint(width() - 2, height() - 2)), QColor(176, 176, 196));
    p.setPen(QColor(115, 115, 110));
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
}

// ---------------------------------------------------------------- strip

CProfileChannelsWnd::CProfileChannelsWnd(CProfileTab* tab) : QWidget(tab), m_pTab(tab)
{
    setAcceptDrops(true);
    m_pLayout = new QHBoxLayout(this);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->setSpacing(0);
    // The stretch stays last in the layout: it keeps the columns to the left, and column i has
    // layout index i.
    m_pLayout->addStretch();
}

CProfileChannelsWnd::~CProfileChannelsWnd()
{
    delete m_pMovedChannel;
    delete m_pMovedColumn;
}

// Empties the strip but leaves the channels with their mode. The columns are deleted at once, not
// later, so this must not run from a slot of one of them.
void CProfileChannelsWnd::ResetProfile()
{
    m_pMode = nullptr;
    for (CProfileChannelCtrl* column : m_columns) {
        m_pLayout->removeWidget(column);
        delete column;
    }
    m_columns.clear();
    m_pressedIndex = -1;
}

// Rebuilds all columns from the current mode and numbers the channels by their position; without a
// profile or a mode the strip stays empty.
void CProfileChannelsWnd::UpdateProfile()
{
    ResetProfile();
    m_pMode = pEditProfile ? pEditProfile->GetCurMode() : nullptr;
    if (!m_pMode)
        return;
    for (int i = 0; i < m_pMode->channels.size(); i++) {
        CVXChannel* channel = m_pMode->channels[i];
        channel->index = i;
        auto* column = new CProfileChannelCtrl(channel, QPixmap(GetChannelIconPath(channel->type, channelsFolder)), this);
        m_columns.append(column);
        m_pLayout->insertWidget(i, column);
    }
}

// Enters channel and column at the same place in both lists. An index of -1 or past the end
// appends. Without a mode nothing is taken over, so callers test for one first.
void CProfileChannelsWnd::InsertChannel(int index, CVXChannel* channel, CProfileChannelCtrl* column)
{
    if (!m_pMode)
        return;
    if (index < 0 || index > m_columns.size()) {
        m_pMode->channels.append(channel);
        m_columns.append(column);
        // The list has already grown, so size() - 1 is the new column's own index and puts it
        // before the stretch.
        m_pLayout->insertWidget(m_columns.size() - 1, column);
    } else {
        m_pMode->channels.insert(index, channel);
        m_columns.insert(index, column);
        RelayoutFrom(index);
    }
    // A widget added to a visible parent starts hidden, and a moved column was hidden when its
    // drag began.
    column->show();
}

// Brings the layout back into list order from index on. All these columns are taken out before the
// first goes back, so each insertion position equals the list index.
void CProfileChannelsWnd::RelayoutFrom(int index)
{
    for (int i = index; i < m_columns.size(); i++)
        m_pLayout->removeWidget(m_columns[i]);
    for (int i = index; i < m_columns.size(); i++)
        m_pLayout->insertWidget(i, m_columns[i]);
}

// Asks the tab to make the profile ready for a change. True means that channels may be new
// objects, so pointers and modes held by the caller from before are out of date.
bool CProfileChannelsWnd::CheckProfile()
{
    if (!m_pTab->CheckProfile())
        return false;
    RebindColumns();
    return true;
}

void CProfileChannelsWnd::RebindColumns()
{
    m_pMode = pEditProfile ? pEditProfile->GetCurMode() : nullptr;
    // Matched by position alone, so it relies on the new mode listing its channels in the order of
    // the columns.
    for (int i = 0; i < m_columns.size(); i++)
        m_columns[i]->Bind(m_pMode ? m_pMode->GetChannel(i) : nullptr);
}

void CProfileChannelsWnd::InsertDropChannels(int index, int type, QPixmap const& picture)
{
    QList<int> types;
    switch (type) {
    case vxChannelPan:
        types = {vxChannelPan, vxChannelTilt};
        break;
    case vxChannelRed:
        types = {vxChannelRed, vxChannelGreen, vxChannelBlue};
        break;
    case vxChannelCyan:
        types = {vxChannelCyan, vxChannelMagenta, vxChannelYellow};
        break;
    case vxChannelWhite:
        types = {vxChannelRed, vxChannelGreen, vxChannelBlue, vxChannelWhite};
        break;
    default:
        InsertDropChannel(index, type, picture);
        return;
    }
    // Each channel goes in at the same index and pushes the earlier ones to the right, so the last
    // must go first: RGB at 2 inserts blue, green, red and ends as red 2, green 3, blue 4.
    // Appending with -1 keeps the natural order.
    if (index >= 0)
        std::reverse(types.begin(), types.end());
    // The dropped picture shows the whole group, so each channel gets the icon of its own type.
    for (int t : types)
        InsertDropChannel(index, t, QPixmap(GetChannelIconPath(t, channelsFolder)));
}

void CProfileChannelsWnd::InsertDropChannel(int index, int type, QPixmap const& picture)
{
    CheckProfile();
    // A drop with no profile open creates one, so a new profile can be started straight from the
    // palette.
    if (!pEditProfile) {
        m_pTab->CreateProfile();
        m_pMode = pEditProfile->GetCurMode();
    } else if (!m_pMode) {
        m_pMode = pEditProfile->GetCurMode();
    }
    if (!m_pMode)
        return;
    auto* channel = new CVXChannel();
    channel->type = type;
    channel->name = GetChannelName(type);
    if (type == vxChannelDimmer)
        channel->AddDimmerPreset(0, 255, true);
    InsertChannel(index, channel, new CProfileChannelCtrl(channel, picture, this));
}

// Changes the type of an existing channel in place and keeps its presets. Group types are refused
// because one column cannot turn into several.
void CProfileChannelsWnd::UpdateCurrentChannel(int index, int type, QPixmap const& picture)
{
    if (index < 0 || IsGroupType(type) || !m_pMode || index >= m_columns.size())
        return;
    CheckProfile();
    CVXChannel* channel = m_pMode->channels[index];
    channel->type = type;
    channel->name = GetChannelName(type);
    m_columns[index]->UpdateChannel(picture);
    CVXChannel* partner = channel->channel16Bits;
    // The partner is looked up in the mode, as the same index also selects its column; one that is
    // not in the list is left alone.
    const int partnerIndex = m_pMode->channels.indexOf(partner);
    if ((channel->msb || channel->lsb) && partner && partnerIndex >= 0) {
        partner->type = type;
        partner->name = channel->name;
        m_columns[partnerIndex]->UpdateChannel(picture);
    }
}

// Ends a drag of a channel held outside the lists: it goes back in at index, or is freed when
// there is no mode left to take it.
void CProfileChannelsWnd::InsertExistingChannel(int index)
{
    if (!m_pMovedChannel)
        return;
    if (m_pMode) {
        InsertChannel(index, m_pMovedChannel, m_pMovedColumn);
        m_pMovedColumn->show();
    } else {
        delete m_pMovedChannel;
        delete m_pMovedColumn;
    }
    // Cleared in either case: StartDragging takes a null here as the sign that the drop has
    // already been dealt with.
    m_pMovedChannel = nullptr;
    m_pMovedColumn = nullptr;
}

// Removes a channel with its column. For a coarse channel the fine partner goes first, through a
// nested call that also turns the coarse one back into a plain channel; deleting a fine channel
// alone leaves its coarse partner as an 8-bit channel.
void CProfileChannelsWnd::DeleteChannel(CProfileChannelCtrl* column)
{
    if (!m_pMode)
        return;
    CheckProfile();
    int i = m_columns.indexOf(column);
    if (i < 0 || !m_pMode)
        return;
    CVXChannel* channel = m_pMode->channels[i];
    if (channel->msb && channel->channel16Bits) {
        const int partner = m_pMode->channels.indexOf(channel->channel16Bits);
        if (partner >= 0) {
            DeleteChannel(m_columns[partner]);
            // The nested call removed a column, so the index found before may have shifted.
            i = m_columns.indexOf(column);
            if (i < 0)
                return;
        }
    }
    if (channel->lsb && channel->channel16Bits) {
        CVXChannel* coarse = channel->channel16Bits;
        const int partner = m_pMode->channels.indexOf(coarse);
        if (partner >= 0) {
            coarse->msb = false;
            coarse->channel16Bits = nullptr;
            coarse->index16Bits = -1;
            QCheckBox* check = m_columns[partner]->m_pCheck;
            // With its signals on, unchecking the box would reach Switch16BitsChannelState, which
            // would try to delete the fine channel a second time.
            const bool blocked = check->blockSignals(true);
            check->setChecked(false);
            check->blockSignals(blocked);
        }
    }
    m_pLayout->removeWidget(column);
    delete channel;
    m_pMode->channels.removeAt(i);
    m_columns.removeAt(i);
    // The call may come from this column's own delete button, so the widget has to live until its
    // slot has returned.
    column->deleteLater();
    column->hide();
    m_pTab->UpdateNbChannels();
}

// Adds or removes the fine half of a channel when its box is switched. The fine channel goes right
// behind the coarse one: for a coarse channel at 3 the fine one gets 4, and each stores the
// other's index and pointer.
void CProfileChannelsWnd::Switch16BitsChannelState(CProfileChannelCtrl* column, CVXChannel* channel, bool on)
{
    // Shared by all strips; it keeps check box changes made during the switch from starting
    // another one.
    static bool bLocked = false;
    if (bLocked || !m_pMode)
        return;
    bLocked = true;
    if (CheckProfile())
        channel = column->m_pChannel;
    if (on) {
        const int i = m_pMode->channels.indexOf(channel);
        // A channel that is already half of a pair is left alone, so a second fine channel cannot
        // arise.
        if (i >= 0 && !channel->msb && !channel->lsb) {
            auto* fine = new CVXChannel();
            fine->type = channel->type;
            fine->typeIndex = channel->typeIndex;
            fine->name = QStringLiteral("u %1").arg(channel->name);
            fine->lsb = true;
            fine->index16Bits = i;
            fine->channel16Bits = channel;
            channel->msb = true;
            channel->index16Bits = i + 1;
            channel->channel16Bits = fine;
            InsertChannel(i + 1, fine, new CProfileChannelCtrl(fine, column->m_picture, this));
        }
    } else if (channel->msb) {
        CVXChannel* partner = channel->channel16Bits;
        const int p = m_pMode->channels.indexOf(partner);
        if (p >= 0)
            DeleteChannel(m_columns[p]);
        // DeleteChannel has normally cleared these through the fine channel; this also covers a
        // partner that is not in the mode's list.
        channel->msb = false;
        channel->index16Bits = -1;
        channel->channel16Bits = nullptr;
    }
    bLocked = false;
    m_pTab->UpdateNbBeams();
    m_pTab->UpdateNbChannels();
}

// Only exchanges the list entry; the old channel is not deleted and the column is not bound to the
// new one.
void CProfileChannelsWnd::UpdateChannel(CProfileChannelCtrl* column, CVXChannel* channel)
{
    const int i = m_columns.indexOf(column);
    if (m_pMode && i >= 0)
        m_pMode->channels[i] = channel;
}

// The area to highlight during a drag: the whole empty strip, the column under the pointer, the
// gap before a column, or the free space behind the last one.
QRect CProfileChannelsWnd::TargetSquare(QPoint const& p) const
{
    if (m_columns.isEmpty())
        return QRect(QPoint(0, 0), QPoint(width() - 1, height() - 1));
    int left = 0;
    for (CProfileChannelCtrl* column : m_columns) {
        const QRect r = column->geometry();
        if (r.contains(p))
            return QRect(QPoint(r.left(), 0), QPoint(r.right(), height()));
        if (p.x() <= r.left())
            return QRect(QPoint(left, 0), QPoint(r.left(), height()));
        left = r.right();
    }
    return QRect(QPoint(left, 0), QPoint(width() - 1, height()));
}

// The position at which a drop inserts. Over column 2 it is 3, thus behind that column; left of a
// column it is that column's own index; to the right of all it is -1, which means append.
int CProfileChannelsWnd::FindChannel(QPoint const& p) const
{
    for (int i = 0; i < m_columns.size(); i++) {
        const QRect r = m_columns[i]->geometry();
        if (p.x() < r.left())
            return i;
        if (r.contains(p))
            return i + 1;
    }
    return -1;
}

// Finds the column under the pointer and makes it the only highlighted one, or none when the
// pointer misses. Just the columns whose state changes are repainted.
int CProfileChannelsWnd::FindDropChannel(QPoint const& p)
{
    int found = -1;
    for (int i = 0; i < m_columns.size(); i++) {
        const bool hit = found < 0 && m_columns[i]->geometry().contains(p);
        if (hit)
            found = i;
        if (m_columns[i]->m_bSelected != hit) {
            m_columns[i]->m_bSelected = hit;
            m_columns[i]->update();
        }
    }
    return found;
}

void CProfileChannelsWnd::StartDragging(int index, bool copy)
{
    if (!m_pMode || index < 0 || index >= m_columns.size())
        return;
    // Stays set until the next press, so that further moves of the same gesture do not start a
    // second drag.
    m_bDragStarted = true;
    CVXChannel* channel = m_pMode->channels[index];
    // Halves of a 16-bit channel are never copied; with Control held they are moved like without
    // it.
    m_bCopyDrag = copy && !channel->msb && !channel->lsb;
    if (!m_bCopyDrag) {
        // A move takes the channel out of the mode: the patched object keeps it.
        if (CheckProfile())
            channel = m_pMode->channels[index];
        m_pMovedColumn = m_columns.takeAt(index);
        m_pMode->channels.removeAt(index);
        m_pLayout->removeWidget(m_pMovedColumn);
        m_pMovedColumn->hide();
    } else {
        // In a copy drag, channel and column stay in their lists; the drop makes the new ones.
        m_pMovedColumn = m_columns[index];
    }
    m_pMovedChannel = channel;
    const QPixmap picture = m_pMovedColumn->m_picture;
    const Qt::DropAction result = DragChannel(this, picture, channel->type);
    // A drop on this strip has already cleared m_pMovedChannel. What remains is a drag that was
    // cancelled or refused.
    if (m_pMovedChannel && result != Qt::MoveAction) {
        if (m_bCopyDrag) {
            // The pointers are only forgotten, because both objects still belong to the strip.
            m_pMovedChannel = nullptr;
            m_pMovedColumn = nullptr;
        } else {
            // The channel had been taken out for the move, so it returns to the place it came
            // from.
            InsertExistingChannel(index);
            m_pTab->UpdateNbChannels();
        }
        update();
    }
    m_bCopyDrag = false;
}

void CProfileChannelsWnd::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(CChannelPayload::mimeType))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CProfileChannelsWnd::dragLeaveEvent(QDragLeaveEvent* event)
{
    const QRect old = m_rcTarget;
    // An invalid rectangle means no target, and paintEvent then draws no highlight.
    m_rcTarget = QRect(0, 0, -1, -1);
    update(old);
    event->accept();
}

void CProfileChannelsWnd::dragMoveEvent(QDragMoveEvent* event)
{
    const QRect old = m_rcTarget;
    if (event->mimeData()->hasFormat(CChannelPayload::mimeType)) {
        m_rcTarget = TargetSquare(event->pos());
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        m_rcTarget = QRect(0, 0, -1, -1);
        event->ignore();
    }
    // Covers the old and the new target, so the highlight left behind is erased in the same
    // repaint.
    update(old.united(m_rcTarget));
}

void CProfileChannelsWnd::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasFormat(CChannelPayload::mimeType)) {
        m_rcTarget = QRect(0, 0, -1, -1);
        event->ignore();
        return;
    }
    const int index = FindChannel(event->pos());
    // Set while this strip is the source of the drag; the channel itself is then used and the
    // payload is not read.
    if (m_pMovedChannel) {
        if (m_bCopyDrag) {
            // The copy enters the mode: copy-on-write first, then copy what is shown.
            if (CheckProfile())
                m_pMovedChannel = m_pMovedColumn->m_pChannel;
            auto* copy = new CVXChannel(*m_pMovedChannel);
            // The original column stays where it is, so the copied channel needs a new one, which
            // InsertExistingChannel then enters.
            m_pMovedColumn = new CProfileChannelCtrl(copy, m_pMovedColumn->m_picture, this);
            m_pMovedChannel = copy;
        }
        InsertExistingChannel(index);
    } else {
        CChannelPayload payload;
        payload.Read(event->mimeData()->data(CChannelPayload::mimeType));
        if (event->keyboardModifiers() & Qt::ControlModifier) {
            // FindChannel answers one past the column under the pointer, so - 1 gives that column;
            // beside the columns the result may be negative, which UpdateCurrentChannel ignores.
            UpdateCurrentChannel(index - 1, payload.type, payload.picture);
        } else {
            InsertDropChannels(index, payload.type, payload.picture);
            m_pTab->EnsureChannelVisible(index);
        }
        m_pTab->UpdateNbBeams();
    }
    m_rcTarget = QRect(0, 0, -1, -1);
    update();
    m_pTab->UpdateNbChannels();
    // StartDragging reads this action as its result and puts the channel back when it is anything
    // else.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CProfileChannelsWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (m_rcTarget.isValid())
        p.fillRect(QRect(m_rcTarget.topLeft(), m_rcTarget.bottomRight() - QPoint(1, 1)), QColor(219, 219, 232));
}

void CProfileChannelsWnd::mousePressEvent(QMouseEvent* event)
{
    // A new press allows the next drag; the moves that follow start it from m_pressedIndex.
    m_bDragStarted = false;
    const int index = FindDropChannel(event->pos());
    m_pTab->m_selectedChannel = index;
    m_pTab->UpdateToolBar();
    if (index != m_pressedIndex) {
        m_pressedIndex = index;
        update();
    }
    if (index < 0 || event->button() != Qt::RightButton || !m_pMode)
        return;
    QMenu menu(this);
    menu.addAction(m_pTab->m_pAddAction);
    menu.addAction(m_pTab->m_pRemoveAction);
    menu.addAction(m_pTab->m_pUpdateAction);
    menu.addAction(m_pTab->m_pCopyAction);
    menu.addAction(m_pTab->m_pPasteAction);
    const int type = m_pMode->channels[index]->type;
    // Only these types offer the tab's additional actions, since for others the type already says
    // what the channel does.
    if (type == vxChannelUndef || type == vxChannelMacro || type == vxChannelControl) {
        menu.addSeparator();
        for (QAction* action : m_pTab->m_kindActions)
            menu.addAction(action);
    }
    QAction* chosen = execMenu ? execMenu(menu, event->globalPos()) : menu.exec(event->globalPos());
    // QMenu::exec triggers the chosen action itself, whereas the replacement only returns it.
    if (chosen && execMenu)
        chosen->trigger();
}

void CProfileChannelsWnd::mouseMoveEvent(QMouseEvent* event)
{
    // The first move after a press on a column starts the drag, and Control held at that moment
    // asks for a copy. A press beside the columns leaves -1 and starts none.
    if (m_pressedIndex >= 0 && !m_bDragStarted)
        StartDragging(m_pressedIndex, event->modifiers() & Qt::ControlModifier);
}
