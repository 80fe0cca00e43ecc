/*
 * Builds the page for editing a fixture profile: picture, shape, beam layout and the channels of
 * its current mode. CreateProfile and CheckProfile make a new pEditProfile and announce it through
 * RegisterProfile; UpdateProfile carries a profile's values into the widgets. Clicks on a picture
 * or shape are stored at once, whereas beam positions live in m_beamItems until
 * UpdateBeamPositions writes them back. The toolbar slots combine m_paletteRow, the kind picked in
 * the palette, with m_selectedChannel, and leave the work on the columns to m_pChannelsWnd.
 */
#include "ProfileTab.h"
#include "BeamsView.h"
#include "ChannelsStrip.h"
#include "base/VXTranslate.h"
#include "base/widgets/FitText.h"
#include "base/widgets/SmallControls.h"
#include "show/FixtureProfile.h"
#include "show/Show.h"
#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <algorithm>

namespace {
const QString fixturesFolder = QStringLiteral(":/Tavrex/Images/Fixtures/");
const QString channelsFolder = QStringLiteral(":/Tavrex/Images/Channels/");
// Number of entries in the beam combo and so the cap for beam counts derived from the channels.
const int maxBeams = 128;
// Pixels per channel column when EnsureChannelVisible turns an index into a scroll position.
const int columnWidth = 112;

struct Category {
    int text;
    const char* file; // relative path with %1 for the number
    int count;
};
// The place in this table is the tab index, the index in m_pictureLists and the fixtureType stored
// in profiles, so reordering it would change what existing values mean. A fixtureType of 2 is the
// SCAN tab with SCAN1.png to SCAN3.png.
const Category categories[] = {{302, "LED/LED%1.png", 7},     {303, "TRAD/TRAD%1.png", 4},
                               {304, "SCAN/SCAN%1.png", 3},   {305, "MH/MH%1.png", 7},
                               {306, "OTHER/LASER%1.png", 1}, {231, "OTHER/OTHER%1.png", 6}};
// The row number is stored as shapeType and cast to vxShapeType, so this order has to follow that
// enum.
const char* const shapes[] = {"2D/Rect.png", "2D/Circle.png", "2D/Hexa.png", "2D/Triangle.png"};

QString Word(int line)
{
    return CVXTranslate::GetVXWord(line);
}

// Icons keep their places: Static movement stops the user from dragging them, and Adjust lays them
// out again when the list is resized. The delegate is a child of the list, as setItemDelegate
// takes no ownership.
QListWidget* IconList(QWidget* parent, int iconSize)
{
    auto* list = new QListWidget(parent);
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(iconSize, iconSize));
    list->setResizeMode(QListView::Adjust);
    list->setMovement(QListView::Static);
    auto* delegate = new CVXListItemDelegate(list);
    delegate->m_bInsetFrame = true;
    list->setItemDelegate(delegate);
    return list;
}

QLabel* Label(int text, int width, QWidget* parent)
{
    auto* label = new QLabel(QStringLiteral("    %1 :").arg(Word(text)), parent);
    label->setFixedWidth(width);
    return label;
}
}

// Creates the widgets, lays them out and ends with a single beam drawn. The slots are tied to user
// clicks or connected late, so filling the widgets here does not write to a profile.
CProfileTab::CProfileTab(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(960, 510);
    setAutoFillBackground(true);

    m_pBeamsView = new CBeamsView(this);
    m_pBeamsScroll = new QScrollArea(this);
    m_pBeamsScroll->setFixedHeight(146);
    m_pBeamsScroll->setAlignment(Qt::AlignCenter);
    m_pBeamsScroll->setWidgetResizable(true);
    m_pBeamsScroll->setWidget(m_pBeamsView);
    auto* title = new CTitleWnd(Word(65), this);

    m_pNameEdit = new QLineEdit(this);
    m_pNameEdit->setAlignment(Qt::AlignCenter);
    m_pNameEdit->setFixedWidth(130);
    m_pNbChannelsEdit = new QLineEdit(QStringLiteral("0"), this);
    m_pNbChannelsEdit->setAlignment(Qt::AlignCenter);
    m_pNbChannelsEdit->setFixedWidth(40);
    m_pNbChannelsEdit->setEnabled(false);

    m_pCategoryTab = new QTabWidget(this);
    m_pCategoryTab->setFixedSize(480, 86);
    for (Category const& category : categories) {
        QListWidget* list = IconList(m_pCategoryTab, 48);
        for (int n = 1; n <= category.count; n++) {
            const QString path = fixturesFolder + QString::fromLatin1(category.file).arg(n);
            auto* item = new QListWidgetItem(QIcon(path), QString(), list);
            // The item carries its full path, because CreateProfile, OnFixtChanged and GetPicture
            // read the picture's path back from it.
            item->setData(Qt::UserRole, path);
            item->setTextAlignment(Qt::AlignHCenter);
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        }
        // itemClicked comes from the mouse and not from setCurrentRow, so UpdateProfile can select
        // a picture without writing it back to the profile.
        connect(list, SIGNAL(itemClicked(QListWidgetItem*)), this, SLOT(OnFixtChanged(QListWidgetItem*)));
        m_pCategoryTab->addTab(list, Word(category.text));
        m_pictureLists.append(list);
    }
    m_pShapeList = IconList(this, 24);
    m_pShapeList->setFixedSize(38, 146);
    for (const char* shape : shapes) {
        auto* item = new QListWidgetItem(QIcon(fixturesFolder + QLatin1String(shape)), QString(), m_pShapeList);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    connect(m_pShapeList, SIGNAL(itemClicked(QListWidgetItem*)), this, SLOT(OnShapeChanged(QListWidgetItem*)));

    m_pBeamCombo = new QComboBox(this);
    m_pBeamCombo->setFixedWidth(130);
    // Entry i stands for i + 1 beams, which explains the - 1 and + 1 wherever the combo's index is
    // used.
    for (int i = 1; i <= maxBeams; i++)
        m_pBeamCombo->addItem(QStringLiteral("%1").arg(i));
    m_pAssignButton = new QPushButton(Word(93), this);
    m_pAssignButton->setFixedSize(180, 26);
    m_pAssignButton->setEnabled(false);
    connect(m_pAssignButton, SIGNAL(pressed()), this, SLOT(OnAssignBeams()));

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    grid->addWidget(Label(0, 160, this), 0, 0);
    grid->addWidget(m_pNameEdit, 0, 1);
    grid->addWidget(Label(98, 120, this), 0, 2);
    grid->addWidget(m_pNbChannelsEdit, 0, 3);
    grid->addWidget(Label(84, 160, this), 1, 0);
    grid->addWidget(m_pBeamCombo, 1, 1);
    grid->addWidget(m_pAssignButton, 1, 2, 1, 2);
    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(0, 10, 0, 0);
    tabRow->addWidget(m_pCategoryTab);
    grid->addLayout(tabRow, 2, 0, 1, 4);
    auto* upper = new QHBoxLayout;
    upper->setContentsMargins(0, 0, 0, 0);
    upper->setSpacing(6);
    upper->addLayout(grid);
    upper->addWidget(m_pShapeList);
    upper->addWidget(m_pBeamsScroll, 1);

    // Taller where the style's tabs grow with the screen's resolution: a row
    // of pictures whole under them.
    for (QListWidget* list : m_pictureLists)
        list->setMinimumHeight(list->sizeHintForRow(0) + 2 * list->frameWidth());
    m_pCategoryTab->setFixedHeight(qMax(86, m_pCategoryTab->minimumSizeHint().height()));
    m_pCategoryTab->setCurrentIndex(0);
    m_pictureLists[0]->setCurrentRow(0);
    m_pShapeList->setCurrentRow(0);

    auto makeAction = [this](QString const& icon, QString const& text, const char* slot) {
        auto* action = new QAction(QIcon(icon), text, this);
        connect(action, SIGNAL(triggered()), this, slot);
        return action;
    };
    const QString patchFolder = QStringLiteral(":/Tavrex/Images/Patch/");
    m_pAddAction = makeAction(patchFolder + QStringLiteral("Add.png"), Word(38), SLOT(Add()));
    m_pRemoveAction = makeAction(patchFolder + QStringLiteral("Remove.png"), Word(42), SLOT(Remove()));
    m_pUpdateAction = makeAction(patchFolder + QStringLiteral("Update.png"), Word(85), SLOT(Update()));
    m_pCopyAction = makeAction(patchFolder + QStringLiteral("Copy.png"), Word(53), SLOT(Copy()));
    m_pPasteAction = makeAction(patchFolder + QStringLiteral("Paste.png"), Word(54), SLOT(Paste()));
    // These three share the slot UpdateIcon, which reads the channel type from the action's data.
    // They are collected in m_kindActions and not added to the toolbar here.
    for (int type : {int(vxChannelUndef), int(vxChannelMacro), int(vxChannelControl)}) {
        QAction* action = makeAction(GetChannelIconPath(type, channelsFolder), GetChannelName(type), SLOT(UpdateIcon()));
        action->setData(type);
        m_kindActions.append(action);
    }
    m_pToolBar = new QToolBar(this);
    m_pToolBar->setOrientation(Qt::Vertical);
    m_pToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_pToolBar->setIconSize(QSize(24, 24));
    for (QAction* action : {m_pAddAction, m_pRemoveAction, m_pUpdateAction, m_pCopyAction, m_pPasteAction}) {
        // Disabled until UpdateToolBar finds what each one needs: a palette choice, a selected
        // channel or a filled clipboard.
        action->setEnabled(false);
        m_pToolBar->addAction(action);
    }

    auto* title2 = new CTitleWnd(Word(77), this);
    m_pCountBox = new QSpinBox(this);
    m_pCountBox->setRange(1, 99);
    m_pCountBox->setSingleStep(1);
    // Stepping up from 99 gives 1, and down from 1 gives 99.
    m_pCountBox->setWrapping(true);
    // Wider where the style's arrows leave too little room for "99".
    m_pCountBox->setFixedHeight(42);
    SetFixedWidthToFit(m_pCountBox, 35);
    m_pChannelsList = new CChannelsList(this);
    m_pChannelsList->setFixedHeight(42);
    connect(m_pChannelsList, SIGNAL(itemClicked(QListWidgetItem*)), this, SLOT(OnChannelChanged(QListWidgetItem*)));
    m_pChannelsWnd = new CProfileChannelsWnd(this);
    m_pChannelsScroll = new QScrollArea(this);
    m_pChannelsScroll->setWidgetResizable(true);
    m_pChannelsScroll->setWidget(m_pChannelsWnd);

    auto* paletteRow = new QHBoxLayout;
    paletteRow->setContentsMargins(0, 0, 0, 0);
    paletteRow->setSpacing(0);
    paletteRow->addWidget(m_pCountBox);
    paletteRow->addWidget(m_pChannelsList);
    auto* stripRow = new QHBoxLayout;
    stripRow->setContentsMargins(0, 0, 0, 0);
    stripRow->setSpacing(0);
    stripRow->addWidget(m_pToolBar);
    stripRow->addWidget(m_pChannelsScroll);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(title);
    layout->addLayout(upper);
    layout->addWidget(title2);
    layout->addLayout(paletteRow);
    layout->addLayout(stripRow, 1);

    // Adding the first entry to a combo already changes its current index, so the connection waits
    // until the widgets the slot uses exist. The call below then draws the first beam by hand.
    connect(m_pBeamCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(OnBeamNumberChanged(int)));
    OnBeamNumberChanged(0);
}

// The clipboard is the tab's own copy of a channel and belongs to no mode, so nothing else frees
// it.
CProfileTab::~CProfileTab()
{
    delete m_pClipboard;
}

// ---------------------------------------------------------------- lifecycle

void CProfileTab::ResetProfile()
{
    m_pNameEdit->clear();
    m_pNbChannelsEdit->setText(QStringLiteral("0"));
    m_pAssignButton->setEnabled(false);
    // A changed index runs OnBeamNumberChanged, which lays the beams out on its grid;
    // UpdateBeamPos below therefore has to come later.
    m_pBeamCombo->setCurrentIndex(0);
    m_pCategoryTab->setCurrentIndex(0);
    for (QListWidget* list : m_pictureLists)
        list->clearSelection();
    m_pictureLists[0]->setCurrentRow(0);
    m_pShapeList->setCurrentRow(0);
    UpdateBeamPos();
    m_selectedChannel = -1;
    UpdateToolBar();
    m_pChannelsWnd->ResetProfile();
}

// Loads pEditProfile into the widgets; the name comes from the caller. Without a profile it does
// nothing.
void CProfileTab::UpdateProfile(QString const& name)
{
    if (!pEditProfile)
        return;
    m_pNameEdit->setText(name);
    UpdateNbChannels();
    const int positions = pEditProfile->beamPositions.size();
    // Zero or one stored position selects entry 0, one beam; 200 positions select entry 127, the
    // last one.
    m_pBeamCombo->setCurrentIndex(positions > 0 ? std::min(positions, maxBeams) - 1 : 0);
    // Clamped because the value indexes m_pictureLists directly: a stored 9 ends up on the last
    // tab, 5.
    const int type = std::clamp(pEditProfile->fixtureType, 0, int(m_pictureLists.size()) - 1);
    m_pCategoryTab->setCurrentIndex(type);
    for (QListWidget* list : m_pictureLists)
        list->clearSelection();
    m_pictureLists[type]->setCurrentRow(pEditProfile->pictureIndex);
    m_pShapeList->setCurrentRow(pEditProfile->shapeType);
    // Must follow the change of the combo, whose slot replaces the beams with the default grid;
    // this puts the stored positions back.
    UpdateBeamPos();
    m_selectedChannel = -1;
    UpdateToolBar();
    m_pChannelsWnd->UpdateProfile();
}

// Brings the profile up to date with what the page holds outside it or what only follows from the
// channel order.
void CProfileTab::UpdateProfileParams()
{
    if (!pEditProfile)
        return;
    UpdateChannelIndexes();
    UpdateBeamPositions();
}

// Turns the pointers between channels into indexes within their mode, with -1 for no link.
void CProfileTab::UpdateChannelIndexes()
{
    if (!pEditProfile)
        return;
    for (CVXMode* mode : pEditProfile->modes) {
        if (!mode)
            continue;
        // All numbers are set before the links are read in the next loop, since a channel can be
        // linked to one further on. With a partner at place 5, reading in the same pass would pick
        // up its old index.
        for (int i = 0; i < mode->channels.size(); i++)
            mode->channels[i]->index = i;
        for (CVXChannel* channel : mode->channels) {
            channel->index16Bits = channel->channel16Bits ? channel->channel16Bits->index : -1;
            channel->index2Presets =
                channel->twoPresets && channel->channel2Presets ? channel->channel2Presets->index : -1;
        }
    }
}

// Makes the profile the edited one and enters it in the show's two lists when a show is open. The
// previous profile is left as it is.
void CProfileTab::RegisterProfile(CFixtureProfile* profile)
{
    pEditProfile = profile;
    if (pShow) {
        pShow->profiles.append(profile);
        pShow->editedProfiles.append(profile);
    }
    emit editedProfileRenewed();
}

// If the edited profile is patched, editing goes on in a copy, and true is returned. After that
// pEditProfile is another object, so modes and channels fetched earlier belong to the old profile
// and must be fetched again.
bool CProfileTab::CheckProfile()
{
    if (!pEditProfile || !isProfilePatched || !isProfilePatched())
        return false;
    // The copy resolves its channel links from the stored indexes.
    UpdateChannelIndexes();
    // Puts the beams as they now stand on the page into the profile, so that the copy has them
    // too.
    UpdateBeamPositions();
    auto* copy = new CFixtureProfile(*pEditProfile);
    copy->SetPath(pShow ? pShow->GetFreeProfilePath() : QStringLiteral("Untitled1.kvp"));
    RegisterProfile(copy);
    return true;
}

// Starts a profile from whatever the picture tabs and the shape list show at the moment.
void CProfileTab::CreateProfile()
{
    auto* profile = new CFixtureProfile();
    profile->fixtureType = m_pCategoryTab->currentIndex();
    // currentRow is -1 when nothing is current, which must not become a shape.
    profile->shapeType = std::max(0, m_pShapeList->currentRow());
    // value() returns null for an index without a list; the picture is then empty and its index
    // -1.
    QListWidget* list = m_pictureLists.value(profile->fixtureType);
    QListWidgetItem* item = list ? list->currentItem() : nullptr;
    profile->picturePath = item ? item->data(Qt::UserRole).toString() : QString();
    profile->pictureIndex = list ? list->currentRow() : -1;
    profile->SetPath(pShow ? pShow->GetFreeProfilePath() : QStringLiteral("Untitled1.kvp"));
    RegisterProfile(profile);
}

// Looks in the list of the profile's own category, which may differ from the tab now in front;
// without a profile the front tab counts. Gives an empty string if that list has no current item.
QString CProfileTab::GetPicture() const
{
    const int type = pEditProfile ? pEditProfile->fixtureType : m_pCategoryTab->currentIndex();
    QListWidget* list = m_pictureLists.value(type);
    QListWidgetItem* item = list ? list->currentItem() : nullptr;
    return item ? item->data(Qt::UserRole).toString() : QString();
}

int CProfileTab::GetPictureIndex() const
{
    const int type = pEditProfile ? pEditProfile->fixtureType : m_pCategoryTab->currentIndex();
    QListWidget* list = m_pictureLists.value(type);
    return list ? list->currentRow() : -1;
}

// ---------------------------------------------------------------- pictures

void CProfileTab::OnFixtChanged(QListWidgetItem* item)
{
    if (!item)
        return;
    // The clicked list is the one on the front tab, so the tab index is also the category of the
    // item.
    const int category = m_pCategoryTab->currentIndex();
    QListWidget* list = m_pictureLists.value(category);
    if (pEditProfile) {
        pEditProfile->fixtureType = category;
        pEditProfile->pictureIndex = list ? list->row(item) : -1;
        pEditProfile->picturePath = item->data(Qt::UserRole).toString();
    }
    // Each tab has a list with its own selection; clearing the others leaves one picture marked
    // across the tabs.
    for (QListWidget* other : m_pictureLists)
        if (other != item->listWidget())
            other->clearSelection();
}

void CProfileTab::OnShapeChanged(QListWidgetItem* item)
{
    if (!item)
        return;
    if (pEditProfile)
        pEditProfile->shapeType = m_pShapeList->row(item);
    OnBeamNumberChanged(m_pBeamCombo->currentIndex());
}

// ---------------------------------------------------------------- beams

void CProfileTab::OnBeamNumberChanged(int index)
{
    // The view and m_beamItems refer to the same items, so both are emptied before new ones are
    // made.
    m_pBeamsView->Clear();
    m_beamItems.clear();
    const auto shape = vxShapeType(std::max(0, m_pShapeList->currentRow()));
    int x = 10, y = 10;
    // Lays out index + 1 beams, ten to a row and 20 pixels apart. Beam 1 is at (10, 10), beam 10
    // at (190, 10) and beam 11 at (10, 30). An index of -1 gives no beams.
    for (int k = 1; k <= index + 1; k++) {
        auto* item = new CBeamItem(shape, k);
        item->m_rect.moveTopLeft(QPoint(x, y));
        if (k % 10 == 0) {
            x = 10;
            y += 20;
        } else {
            x += 20;
        }
        m_beamItems.append(item);
        m_pBeamsView->AddItem(item);
    }
    m_pBeamsView->ComputeSceneSize();
}

// Draws the beams from the profile. Positions are stored in units of 20 pixels, so (1.5, 2) is
// drawn at (30, 40). With fewer than two positions a single beam stands at (10, 10).
void CProfileTab::UpdateBeamPos()
{
    m_pBeamsView->Clear();
    m_beamItems.clear();
    if (pEditProfile && pEditProfile->beamPositions.size() >= 2) {
        const auto shape = vxShapeType(pEditProfile->shapeType);
        for (int k = 0; k < pEditProfile->beamPositions.size(); k++) {
            auto* item = new CBeamItem(shape, k + 1);
            const CVXProfile::vxBeamPos& pos = pEditProfile->beamPositions[k];
            item->m_rect.moveTopLeft(QPoint(int(pos.x * 20), int(pos.y * 20)));
            m_beamItems.append(item);
            m_pBeamsView->AddItem(item);
        }
    } else {
        auto* item = new CBeamItem(vxShapeType(pEditProfile ? pEditProfile->shapeType : 0), 1);
        item->m_rect.moveTopLeft(QPoint(10, 10));
        m_beamItems.append(item);
        m_pBeamsView->AddItem(item);
    }
    m_pBeamsView->ComputeSceneSize();
}

// Writes the beam layout back to the profile, shifted so that the leftmost and topmost beams are
// at 0. A single beam needs no position, and the list stays empty.
void CProfileTab::UpdateBeamPositions()
{
    if (!pEditProfile)
        return;
    pEditProfile->beamPositions.clear();
    if (m_beamItems.size() >= 2) {
        float minX = 65535.0f, minY = 65535.0f;
        for (CBeamItem* item : m_beamItems) {
            CVXProfile::vxBeamPos pos;
            // The reverse of UpdateBeamPos. Beams with left edges at 10 and 30 become 0.5 and 1.5,
            // and after the smallest value is taken off, 0 and 1.
            pos.x = item->m_rect.left() / 20.0f;
            pos.y = item->m_rect.top() / 20.0f;
            minX = std::min(minX, pos.x);
            minY = std::min(minY, pos.y);
            pEditProfile->beamPositions.append(pos);
        }
        for (CVXProfile::vxBeamPos& pos : pEditProfile->beamPositions) {
            pos.x -= minX;
            pos.y -= minY;
        }
        pEditProfile->UpdateBeamPosMax();
    }
    // Channels must not name beams the profile no longer has.
    const int nbBeams = std::max(1, int(pEditProfile->beamPositions.size()));
    for (CVXMode* mode : pEditProfile->modes)
        for (CVXChannel* channel : mode->channels)
            for (int i = channel->beams.size() - 1; i >= 0; i--)
                if (quint8(channel->beams[i]) >= nbBeams)
                    channel->beams.remove(i, 1);
}

// Derives the beam count from the channels of the current mode and spreads channels of the same
// type over the beams. It replaces earlier assignments for types that occur on coarse channels.
void CProfileTab::UpdateNbBeams()
{
    CVXMode* mode = pEditProfile ? pEditProfile->GetCurMode() : nullptr;
    if (!mode)
        return;
    int pans = 0, dimmers = 0, shutters = 0, colours = 0;
    for (CVXChannel const* channel : mode->channels) {
        // The fine half of a 16 bit pair belongs to its coarse channel and would count the same
        // beam twice.
        if (channel->lsb)
            continue;
        // The largest of the four tallies gives the beam count: one pan with four dimmers makes
        // four beams. Red and cyan share a tally, as do pan and roller X.
        switch (channel->type) {
        case vxChannelPan:
        case vxChannelRollerX:
            pans++;
            break;
        case vxChannelDimmer:
        case vxChannelColorDimmer:
            dimmers++;
            break;
        case vxChannelShutter:
            shutters++;
            break;
        case vxChannelRed:
        case vxChannelCyan:
            colours++;
            break;
        default:
            break;
        }
    }
    // The combo holds 128 beams: surplus channels share the last one.
    const int nbBeams = std::min(std::max({pans, dimmers, shutters, colours}), maxBeams);
    const int lastBeam = nbBeams - 1;
    // A copy of the list, so taking entries out of it leaves the mode alone. Each round removes
    // the channels of the first entry's type, that entry included, so the loop ends.
    QList<CVXChannel*> rest = mode->channels;
    while (!rest.isEmpty()) {
        const int type = rest.first()->type;
        QList<CVXChannel*> coarse, fine;
        for (auto it = rest.begin(); it != rest.end();) {
            if ((*it)->type != type) {
                ++it;
                continue;
            }
            ((*it)->lsb ? fine : coarse).append(*it);
            it = rest.erase(it);
        }
        // A type with a single coarse channel gets an empty beam list instead of a number.
        if (coarse.size() == 1) {
            coarse[0]->beams.clear();
            if (fine.size() == 1)
                fine[0]->beams.clear();
        } else if (coarse.size() >= 2) {
            int b = 0;
            for (int k = 0; k < coarse.size(); k++) {
                // The k-th coarse and k-th fine channel get the same beam. With four beams, six
                // channels of a type get 0, 1, 2, 3, 3, 3. If none of the counted types is
                // present, lastBeam is -1 and b stays 0.
                coarse[k]->beams = QByteArray(1, char(b));
                if (k < fine.size())
                    fine[k]->beams = QByteArray(1, char(b));
                if (b < lastBeam)
                    b++;
            }
        }
    }
    // The count is only raised, so a larger number chosen by the user remains. Changing the combo
    // also lays the beams out again through OnBeamNumberChanged.
    if (lastBeam >= 0 && lastBeam > m_pBeamCombo->currentIndex())
        m_pBeamCombo->setCurrentIndex(lastBeam);
}

void CProfileTab::OnAssignBeams()
{
    if (!pEditProfile)
        return;
    // The assignment changes channels: a patched profile moves to a copy first.
    m_pChannelsWnd->CheckProfile();
    // Fetched after the check above, which can replace pEditProfile.
    CVXMode* mode = pEditProfile->GetCurMode();
    if (!mode)
        return;
    UpdateChannelIndexes();
    // Taken before the stored beam count drops indexes past it, so that
    // Cancel gives back every list as it was.
    CVXMode undo(*mode);
    UpdateBeamPositions();
    CAssignBeamDlg dialog(pEditProfile, this);
    // execDialog, when set, runs in place of the modal loop and supplies the result.
    const int result = CAssignBeamDlg::execDialog ? CAssignBeamDlg::execDialog(dialog) : dialog.exec();
    // Lists are restored by position; the second bound keeps the loop inside the mode should it
    // have fewer channels than the copy.
    if (result != QDialog::Accepted)
        for (int i = 0; i < undo.channels.size() && i < mode->channels.size(); i++)
            mode->channels[i]->beams = undo.channels[i]->beams;
    for (CProfileChannelCtrl* column : m_pChannelsWnd->m_columns)
        column->m_pBeamCell->update();
    m_pChannelsWnd->update();
}

// ---------------------------------------------------------------- channels

void CProfileTab::UpdateNbChannels()
{
    // Refreshes everything that depends on the number and order of the channels: the count field,
    // the button for assigning beams, each channel's index and the index cells.
    CVXMode* mode = pEditProfile ? pEditProfile->GetCurMode() : nullptr;
    const int count = mode ? mode->channels.size() : 0;
    m_pNbChannelsEdit->setText(QStringLiteral("%1").arg(count));
    m_pAssignButton->setEnabled(count > 0);
    if (mode)
        for (int i = 0; i < count; i++)
            mode->channels[i]->index = i;
    for (CProfileChannelCtrl* column : m_pChannelsWnd->m_columns)
        column->m_pIndexCell->update();
}

void CProfileTab::EnsureChannelVisible(int index)
{
    // The strip must take its new size first, or the scroll range would not yet include columns
    // just added.
    m_pChannelsWnd->adjustSize();
    if (index < 0) {
        QScrollBar* bar = m_pChannelsScroll->horizontalScrollBar();
        bar->setValue(bar->maximum());
    } else {
        // Aims at the right edge of the column with a margin of 50 pixels: for index 3 that is x =
        // 448.
        m_pChannelsScroll->ensureVisible(index * columnWidth + columnWidth, 0, 50, 50);
    }
}

// Replacing a channel needs both a palette choice and a selected channel; adding needs the choice
// alone, since without a selection the channel goes to the end.
void CProfileTab::UpdateToolBar()
{
    m_pAddAction->setEnabled(m_paletteRow >= 0);
    m_pRemoveAction->setEnabled(m_selectedChannel >= 0);
    m_pCopyAction->setEnabled(m_selectedChannel >= 0);
    m_pUpdateAction->setEnabled(m_paletteRow >= 0 && m_selectedChannel >= 0);
    m_pPasteAction->setEnabled(m_pClipboard != nullptr);
}

void CProfileTab::OnChannelChanged(QListWidgetItem* item)
{
    if (!item)
        return;
    // A new choice starts from one piece, so a count set for the previous kind is not carried
    // over.
    m_pCountBox->setValue(1);
    m_paletteRow = m_pChannelsList->row(item);
    UpdateToolBar();
}

void CProfileTab::Add()
{
    QPixmap picture;
    int type = 0;
    if (!m_pChannelsList->GetCurrentParams(picture, type))
        return;
    // Behind the selected channel, or -1 for the end when none is selected. The copies all go in
    // at the same index, which is fine because they are alike.
    const int index = m_selectedChannel >= 0 ? m_selectedChannel + 1 : -1;
    for (int n = 0; n < m_pCountBox->value(); n++)
        m_pChannelsWnd->InsertDropChannels(index, type, picture);
    EnsureChannelVisible(index);
    // Runs before the channel count is refreshed and after all insertions, so that the beams are
    // spread once over the final set.
    UpdateNbBeams();
    UpdateNbChannels();
}

void CProfileTab::Remove()
{
    // The stored selection is checked against the columns that exist now, as it is used as an
    // index right below.
    if (m_selectedChannel < 0 || m_selectedChannel >= m_pChannelsWnd->m_columns.size())
        return;
    m_pChannelsWnd->DeleteChannel(m_pChannelsWnd->m_columns[m_selectedChannel]);
    m_selectedChannel = -1;
    m_pRemoveAction->setEnabled(false);
    m_pUpdateAction->setEnabled(false);
}

void CProfileTab::Update()
{
    QPixmap picture;
    int type = 0;
    if (m_pChannelsList->GetCurrentParams(picture, type))
        m_pChannelsWnd->UpdateCurrentChannel(m_selectedChannel, type, picture);
}

void CProfileTab::UpdateIcon()
{
    // sender() is null when the slot is called directly and not by a signal; there is then no type
    // to read.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const int type = action->data().toInt();
    m_pChannelsWnd->UpdateCurrentChannel(m_selectedChannel, type, QPixmap(GetChannelIconPath(type, channelsFolder)));
}

void CProfileTab::Copy()
{
    CVXMode* mode = pEditProfile ? pEditProfile->GetCurMode() : nullptr;
    CVXChannel* channel = mode ? mode->GetChannel(m_selectedChannel) : nullptr;
    if (!channel)
        return;
    // The old content goes only once there is a channel to replace it, so copying without one
    // leaves the clipboard as it was.
    delete m_pClipboard;
    m_pClipboard = new CVXChannel(*channel);
    // The clipboard outlives the channels it was copied beside: it keeps no
    // links to them, and a pasted channel stands alone.
    m_pClipboard->msb = m_pClipboard->lsb = false;
    m_pClipboard->channel16Bits = nullptr;
    m_pClipboard->index16Bits = -1;
    m_pClipboard->channel2Presets = nullptr;
    m_pPasteAction->setEnabled(true);
}

void CProfileTab::Paste()
{
    if (!pEditProfile || !m_pClipboard)
        return;
    // Comes first because a patched profile is exchanged for its copy here, and the channel has to
    // go into the profile edited from now on.
    m_pChannelsWnd->CheckProfile();
    if (!m_pChannelsWnd->m_pMode)
        m_pChannelsWnd->m_pMode = pEditProfile->GetCurMode();
    const int index = m_selectedChannel >= 0 ? m_selectedChannel + 1 : -1;
    // A fresh copy each time: the clipboard stays filled for further pastes and remains the tab's
    // to free.
    auto* channel = new CVXChannel(*m_pClipboard);
    auto* column =
        new CProfileChannelCtrl(channel, QPixmap(GetChannelIconPath(channel->type, channelsFolder)), m_pChannelsWnd);
    m_pChannelsWnd->InsertChannel(index, channel, column);
    // One more channel of a type can mean one more beam, so the beams are assigned again as in
    // Add.
    UpdateNbBeams();
    UpdateNbChannels();
}
