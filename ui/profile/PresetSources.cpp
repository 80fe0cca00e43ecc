/*
 * Builds the lists from which ready-made presets are dragged or added: colours, picture folders
 * and built-in system presets. A list item holds a full preset in its data roles, which both
 * GetCurrentParams and the drag read, so its icon is only for display. A tab points m_pCurrentList
 * at the list in use and announces clicks and page changes through selChanged. In the colour tab a
 * picked colour passes by signals from the swatch list to its squares and back, so both store it
 * under the same index. Picture folders are read into static caches that later tabs of the same
 * kind reuse.
 */
#include "PresetSources.h"
#include "ColorWidgets.h"
#include "PresetPayload.h"
#include "PresetsStrip.h"
#include "SystemPresets.h"
#include "base/IniFile.h"
#include "base/VXTranslate.h"
#include "base/widgets/SmallControls.h"
#include "show/PresetColors.h"
#include "show/VXTypes.h"
#include <QBoxLayout>
#include <QComboBox>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QTabWidget>
#include <QToolButton>

// ---------------------------------------------------------------- lists

CPresetsList::CPresetsList(int iconSize, QWidget* parent) : QListWidget(parent)
{
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setIconSize(QSize(iconSize, iconSize));
    setResizeMode(QListView::Adjust);
    setSpacing(5);
    // Static movement turns dragging off: set first, so the items still drag.
    setMovement(QListView::Static);
    setDragEnabled(true);
    setDropIndicatorShown(true);
    auto* delegate = new CVXListItemDelegate(this);
    delegate->m_bInsetFrame = true;
    setItemDelegate(delegate);
}

QListWidgetItem* CPresetsList::NewItem(QPixmap const& picture, int type, QString const& name, QString const& path,
                                       int param)
{
    // Constructing the item with the list as parent also appends it and gives the list ownership.
    auto* item = new QListWidgetItem(this);
    item->setData(presetRolePicture, picture);
    item->setData(presetRoleType, type);
    item->setData(presetRoleName, name);
    item->setData(presetRolePath, path);
    item->setData(presetRoleParam, param);
    // Colours start at 0, meaning unused; the half colour lists overwrite them after this call.
    for (int i = 0; i < 4; i++)
        item->setData(presetRoleColor1 + i, 0);
    item->setToolTip(name);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
    return item;
}

void CPresetsList::AddPreset(int type, QString const& name, QString const& path, int param)
{
    const QPixmap picture = LoadPresetPicture(path);
    // The icon may be shown scaled, while the picture role keeps the loaded size for the drag.
    NewItem(picture, type, name, path, param)->setIcon(QIcon(picture));
}

void CPresetsList::AddPreset(int type, QIcon& icon, QPixmap const& picture, QString const& name, QString const& path)
{
    // Takes an icon built earlier, so no picture is loaded here; the parameter of such presets is
    // 0.
    NewItem(picture, type, name, path, 0)->setIcon(icon);
}

bool CPresetsList::GetCurrentParams(QPixmap& picture, int& type, QString& name, QString& path, int& param,
                                    int& colour1, int& colour2, int& colour3, int& colour4) const
{
    // Without a current item the output arguments stay as the caller left them.
    QListWidgetItem* item = currentItem();
    if (!item)
        return false;
    picture = item->data(presetRolePicture).value<QPixmap>();
    type = item->data(presetRoleType).toInt();
    name = item->data(presetRoleName).toString();
    path = item->data(presetRolePath).toString();
    param = item->data(presetRoleParam).toInt();
    colour1 = item->data(presetRoleColor1).toInt();
    colour2 = item->data(presetRoleColor1 + 1).toInt();
    colour3 = item->data(presetRoleColor1 + 2).toInt();
    colour4 = item->data(presetRoleColor1 + 3).toInt();
    return true;
}

// Turns an item's roles into the form that is streamed into a drag; both startDrag versions build
// their payload here.
static CPresetPayload ItemPayload(QListWidgetItem* item)
{
    CPresetPayload p;
    p.picture = item->data(presetRolePicture).value<QPixmap>();
    p.type = item->data(presetRoleType).toInt();
    p.name = item->data(presetRoleName).toString();
    p.iconPath = item->data(presetRolePath).toString();
    p.effectType = item->data(presetRoleParam).toInt();
    for (int i = 0; i < 4; i++)
        p.colors[i] = item->data(presetRoleColor1 + i).toInt();
    return p;
}

// Replaces the drag of QListWidget, whose MIME data holds its own item format, and offers only a
// copy whatever actions the view supports.
void CPresetsList::startDrag(Qt::DropActions)
{
    QListWidgetItem* item = currentItem();
    if (!item)
        return;
    // The item stays current, so Add still works with it.
    clearSelection();
    const CPresetPayload payload = ItemPayload(item);
    // Only the picture under the cursor is scaled to 48 by 48; the payload keeps its own size, so
    // a 128 pixel picture arrives unscaled.
    QPixmap shown = payload.picture;
    if (!shown.isNull() && shown.size() != QSize(48, 48))
        shown = shown.scaled(48, 48, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    StartPresetDrag(this, payload, shown, QPoint(24, 24), Qt::CopyAction);
}

static void SetupColourList(CPresetsList* list)
{
    list->setFrameShape(QFrame::NoFrame);
    list->setFixedSize(80, 80);
    QPalette pal = list->palette();
    // The fixed grey is used when pIniFile is null and there is no theme colour to read.
    pal.setColor(QPalette::Base, pIniFile ? pIniFile->themeColor : QColor(175, 175, 170));
    list->setPalette(pal);
    list->setAutoFillBackground(true);
}

CMultiColorList::CMultiColorList(QWidget* parent) : CPresetsList(48, parent)
{
    SetupColourList(this);
    // The member initialisers have already set the count of 2 and the four swatch colours, so the
    // first picture can be drawn here.
    QPixmap picture(48, 48);
    DrawPixmap(picture);
    QListWidgetItem* item = NewItem(picture, vxPresetHalfColor, QStringLiteral("Half color"), QString(), m_nbColors);
    // All four colours are stored although two are shown, so raising the count needs no colour
    // update.
    for (int i = 0; i < 4; i++)
        item->setData(presetRoleColor1 + i, CPresetPayload::ToValue(m_colors[i]));
    item->setIcon(QIcon(picture));
    item->setToolTip(CVXTranslate::GetVXWord(100));
}

void CMultiColorList::DrawPixmap(QPixmap& picture)
{
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    // QRect built from two corners includes both, so 0 to 47 covers all 48 pixels.
    DrawPresetColors(&p, QRect(QPoint(0, 0), QPoint(47, 47)), m_nbColors, m_colors);
}

void CMultiColorList::Repaint()
{
    QListWidgetItem* it = item(0);
    if (!it)
        return;
    QPixmap picture(48, 48);
    DrawPixmap(picture);
    // Picture role and icon change together; otherwise the list would show one swatch and the drag
    // would carry another.
    it->setData(presetRolePicture, picture);
    it->setIcon(QIcon(picture));
}

void CMultiColorList::SetNbColors(int count)
{
    m_nbColors = count;
    Repaint();
    // The parameter role travels in the payload as the colour count, so it must follow m_nbColors.
    if (QListWidgetItem* it = item(0))
        it->setData(presetRoleParam, count);
}

void CMultiColorList::SetCurrentColor(QColor const& colour)
{
    // Changes nothing in this list itself: CMultiColorSelect puts the colour in its current square
    // and answers with colorChanged, which brings it back to OnColorChanged with the square's
    // index.
    emit currentColorChanged(colour);
}

void CMultiColorList::OnColorChanged(int index, QColor const& colour)
{
    // The index addresses both m_colors and the role after presetRoleColor1, so a value past 3
    // would write outside the array.
    if (index < 0 || index > 3)
        return;
    m_colors[index] = colour;
    Repaint();
    if (QListWidgetItem* it = item(0))
        it->setData(presetRoleColor1 + index, CPresetPayload::ToValue(colour));
}

void CMultiColorList::startDrag(Qt::DropActions)
{
    // The list holds a single swatch, so a drag works even before it was made current.
    QListWidgetItem* it = currentItem() ? currentItem() : item(0);
    if (!it)
        return;
    const CPresetPayload payload = ItemPayload(it);
    StartPresetDrag(this, payload, payload.picture,
                    QPoint(payload.picture.width() / 2, payload.picture.height() / 2), Qt::CopyAction);
}

CHalfColorAutoList::CHalfColorAutoList(QWidget* parent) : CPresetsList(48, parent)
{
    SetupColourList(this);
    const QPixmap picture(QStringLiteral(":/Tavrex/Images/Patch/HalfColor.png"));
    // The -2 tells that the neighbours supply the colours; the four whites below only fill the
    // roles.
    QListWidgetItem* item = NewItem(picture, vxPresetHalfColor, QStringLiteral("Half color"), QString(), -2);
    for (int i = 0; i < 4; i++)
        item->setData(presetRoleColor1 + i, CPresetPayload::ToValue(Qt::white));
    item->setIcon(QIcon(picture));
    item->setToolTip(CVXTranslate::GetVXWord(101));
}

// ---------------------------------------------------------------- swatch squares

CMultiColorSelect::CMultiColorSelect(QWidget* parent) : QWidget(parent)
{
    UpdateRects();
}

void CMultiColorSelect::UpdateRects()
{
    // For a width of 58, r is 57 and the right squares span 33 to 56; drawRect paints its outline
    // one pixel further, on the last column 57.
    const int r = width() - 1;
    const int b = height() - 1;
    m_rects[0] = QRect(QPoint(0, 0), QPoint(23, 23));
    m_rects[1] = QRect(QPoint(r - 24, 0), QPoint(r - 1, 23));
    m_rects[2] = QRect(QPoint(0, b - 24), QPoint(23, b - 1));
    m_rects[3] = QRect(QPoint(r - 24, b - 24), QPoint(r - 1, b - 1));
}

void CMultiColorSelect::resizeEvent(QResizeEvent*)
{
    UpdateRects();
}

void CMultiColorSelect::SetSelectedColor(QColor const& colour)
{
    // Sets the square without emitting colorChanged, so the swatch list does not hear of it.
    m_colors[m_current] = colour;
    update();
}

void CMultiColorSelect::OnCurrentColorChanged(QColor const& colour)
{
    m_colors[m_current] = colour;
    update();
    emit colorChanged(m_current, colour);
}

void CMultiColorSelect::mousePressEvent(QMouseEvent* event)
{
    // Only squares that are drawn can be chosen, which keeps m_current below m_nbColors.
    for (int i = 0; i < m_nbColors && i < 4; i++)
        if (m_rects[i].contains(event->pos())) {
            m_current = i;
            update();
            return;
        }
}

void CMultiColorSelect::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QColor(115, 115, 110));
    for (int i = 0; i < m_nbColors && i < 4; i++) {
        p.fillRect(m_rects[i], m_colors[i]);
        p.drawRect(m_rects[i]);
    }
    // Drawn after the squares, so the dashed mark lies over the plain outline of the current one.
    p.setPen(QPen(Qt::black, 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    p.drawRect(m_rects[m_current]);
}

static void PaintFrame(QWidget* w)
{
    QPainter p(w);
    p.setPen(QColor(115, 115, 110));
    p.drawRect(QRect(QPoint(0, 0), QPoint(w->width() - 1, w->height() - 1)));
}

CMultiColorCtrl::CMultiColorCtrl(QWidget* parent) : QWidget(parent)
{
    m_pList = new CMultiColorList(this);
    m_pCountCombo = new QComboBox(this);
    m_pCountCombo->addItems({QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    m_pCountCombo->setCurrentIndex(0);
    m_pSelect = new CMultiColorSelect(this);
    m_pSelect->setFixedSize(58, 58);
    // Connected after the combo is filled, so the slot stays quiet during construction; the
    // default of 2 colours already matches index 0.
    connect(m_pCountCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(OnNbColorsChanged(int)));
    connect(m_pSelect, SIGNAL(colorChanged(int, QColor const&)), m_pList, SLOT(OnColorChanged(int, QColor const&)));
    // With the connection above this forms a round trip for picked colours: list to squares with
    // the colour, squares to list with colour and index. It ends there, since OnColorChanged emits
    // nothing.
    connect(m_pList, SIGNAL(currentColorChanged(QColor const&)), m_pSelect,
            SLOT(OnCurrentColorChanged(QColor const&)));

    auto* stack = new QVBoxLayout;
    stack->setContentsMargins(0, 0, 0, 0);
    auto* listRow = new QHBoxLayout;
    listRow->addSpacing(16);
    listRow->addWidget(m_pList);
    stack->addLayout(listRow);
    stack->addWidget(m_pCountCombo);
    auto* squaresRow = new QHBoxLayout;
    squaresRow->addWidget(m_pSelect);
    stack->addLayout(squaresRow);
    auto* outer = new QHBoxLayout(this);
    outer->addLayout(stack);
}

void CMultiColorCtrl::OnNbColorsChanged(int index)
{
    if (index < 0)
        return;
    const int n = index + 2;
    m_pList->SetNbColors(n);
    m_pSelect->m_nbColors = n;
    // Going from 4 colours to 2 with square 3 current would leave a hidden square taking the
    // picked colours.
    if (m_pSelect->m_current >= n)
        m_pSelect->m_current = 0;
    m_pSelect->update();
}

void CMultiColorCtrl::paintEvent(QPaintEvent*)
{
    PaintFrame(this);
}

CHalfColorAutoCtrl::CHalfColorAutoCtrl(QWidget* parent) : QWidget(parent)
{
    m_pList = new CHalfColorAutoList(this);
    auto* column = new QVBoxLayout;
    column->addSpacing(16);
    column->addWidget(m_pList);
    column->addStretch();
    auto* row = new QHBoxLayout(this);
    row->addSpacing(16);
    row->addLayout(column);
    row->addStretch();
}

void CHalfColorAutoCtrl::paintEvent(QPaintEvent*)
{
    PaintFrame(this);
}

// ---------------------------------------------------------------- list window

CPresetsListWnd::CPresetsListWnd(QString const& title, bool largeZoom, QWidget* parent)
    : QWidget(parent), m_bLargeZoom(largeZoom)
{
    auto makeButton = [this](QString const& icon) {
        auto* b = new QToolButton(this);
        b->setFixedSize(22, 22);
        b->setIconSize(QSize(22, 22));
        b->setIcon(QIcon(QStringLiteral(":/Tavrex/Images/Patch/") + icon));
        return b;
    };
    QToolButton* zoomOut = makeButton(QStringLiteral("ZoomOutList.png"));
    QToolButton* zoomIn = makeButton(QStringLiteral("ZoomInList.png"));
    connect(zoomOut, SIGNAL(pressed()), this, SLOT(OnZoomOut()));
    connect(zoomIn, SIGNAL(pressed()), this, SLOT(OnZoomIn()));
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(zoomOut);
    // The stretch of 1 gives the title all spare width and keeps the buttons at the ends.
    top->addWidget(new CTitleWnd(title, this), 1);
    top->addWidget(zoomIn);
    m_pList = new CPresetsList(48, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(m_pList);
}

static QList<int> ZoomSteps(bool large)
{
    // Both lists contain the initial size 48, which the zoom slots need to find their place.
    return large ? QList<int>{24, 32, 48, 96, 128} : QList<int>{24, 32, 48};
}

void CPresetsListWnd::OnZoomIn()
{
    const QList<int> steps = ZoomSteps(m_bLargeZoom);
    const int i = steps.indexOf(m_iconSize);
    // An unknown size gives -1 and the largest has no next step; from 48 the large list goes on to
    // 96, the small one stops.
    if (i < 0 || i + 1 >= steps.size())
        return;
    m_iconSize = steps[i + 1];
    m_pList->setIconSize(QSize(m_iconSize, m_iconSize));
}

void CPresetsListWnd::OnZoomOut()
{
    const QList<int> steps = ZoomSteps(m_bLargeZoom);
    const int i = steps.indexOf(m_iconSize);
    // Covers both a size missing from the steps and the smallest one.
    if (i <= 0)
        return;
    m_iconSize = steps[i - 1];
    m_pList->setIconSize(QSize(m_iconSize, m_iconSize));
}

void CPresetsListWnd::LoadPresets(int type, QString const& folder, QStringList& names, QStringList& paths,
                                  QList<QIcon>& icons, QList<QPixmap>& pictures)
{
    // An empty name list means nothing was read yet; a filled one skips the disk. A folder without
    // pictures is therefore scanned again on each call.
    if (names.isEmpty()) {
        // Profiles store the path relative to the working folder, wherever
        // the program is installed.
        const QDir work = QDir::current();
        const QFileInfoList entries = QDir(work.filePath(folder))
                                          .entryInfoList({QStringLiteral("*.png")},
                                                         QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
        for (QFileInfo const& entry : entries) {
            QString name = entry.fileName();
            name.remove(QStringLiteral(".png"));
            const QString path = work.relativeFilePath(entry.absoluteFilePath());
            const QPixmap picture = LoadPresetPicture(path);
            // The four lists grow together, so one index finds the same picture in each.
            names.append(name);
            paths.append(path);
            icons.append(QIcon(picture));
            pictures.append(picture);
        }
    }
    // Runs for cached and fresh data alike, since each window has its own list to fill.
    for (int i = 0; i < names.size(); i++)
        m_pList->AddPreset(type, icons[i], pictures.value(i), names[i], paths.value(i));
}

// ---------------------------------------------------------------- tabs

CPresetTab::CPresetTab(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
}

CColorTab::CColorTab(QWidget* parent) : CPresetTab(parent)
{
    m_pColorPicker = new CColorPicker(true, this);
    m_pMultiColorCtrl = new CMultiColorCtrl(this);
    m_pHalfColorAutoCtrl = new CHalfColorAutoCtrl(this);
    auto column = [this](int text, QWidget* w) {
        auto* c = new QVBoxLayout;
        c->setContentsMargins(0, 0, 0, 0);
        c->setSpacing(0);
        c->addWidget(new CTitleWnd(CVXTranslate::GetVXWord(text), this));
        c->addWidget(w);
        return c;
    };
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addLayout(column(100, m_pMultiColorCtrl));
    row->addLayout(column(101, m_pHalfColorAutoCtrl));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_pColorPicker);
    layout->addLayout(row);
    layout->addStretch();
    connect(m_pMultiColorCtrl->m_pList, SIGNAL(itemClicked(QListWidgetItem*)), this,
            SLOT(OnHalfColorSelChanged(QListWidgetItem*)));
    connect(m_pHalfColorAutoCtrl->m_pList, SIGNAL(itemClicked(QListWidgetItem*)), this,
            SLOT(OnHalfColorAutoSelChanged(QListWidgetItem*)));
    connect(m_pColorPicker, SIGNAL(colorChanged(unsigned char, unsigned char, unsigned char)), this,
            SLOT(OnColorChanged(unsigned char, unsigned char, unsigned char)));
}

void CColorTab::OnHalfColorSelChanged(QListWidgetItem* item)
{
    // From here on picked colours reach the swatch, because OnColorChanged tests this pointer.
    m_pCurrentList = m_pMultiColorCtrl->m_pList;
    m_pHalfColorAutoCtrl->m_pList->clearSelection();
    emit selChanged(item != nullptr);
}

void CColorTab::OnHalfColorAutoSelChanged(QListWidgetItem* item)
{
    // Reaches the strip by dragging only: no Add or Update from it.
    m_pCurrentList = nullptr;
    m_pMultiColorCtrl->m_pList->clearSelection();
    emit selChanged(item != nullptr);
}

void CColorTab::OnColorChanged(unsigned char red, unsigned char green, unsigned char blue)
{
    // Before a click on the swatch, and after one on the automatic item, m_pCurrentList is null
    // and the picked colour is ignored here.
    if (m_pCurrentList == m_pMultiColorCtrl->m_pList)
        m_pMultiColorCtrl->m_pList->SetCurrentColor(QColor(red, green, blue, 255));
}

static QTabWidget* SideTabs(QWidget* tab)
{
    auto* tabs = new QTabWidget(tab);
    tabs->setTabPosition(QTabWidget::West);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs);
    return tabs;
}

// Static, so a second gobo tab takes names and pictures from memory; entry i belongs to
// folders[i].
CPresetCache CGoboTab::caches[5];

CGoboTab::CGoboTab(QWidget* parent) : CPresetTab(parent)
{
    static const char* const titles[5] = {"Generic", "Classic", "Color", "Filter", "Glass"};
    static const char* const folders[5] = {"System/Gobos", "System/Gobos/Classic", "System/Gobos/Color",
                                           "System/Gobos/Filter", "System/Gobos/Glass"};
    m_pTabs = SideTabs(this);
    for (int i = 0; i < 5; i++) {
        m_pLists[i] = new CPresetsListWnd(QString::fromLatin1(titles[i]), true, this);
        CPresetCache& c = caches[i];
        m_pLists[i]->LoadPresets(vxPresetGobo, QString::fromLatin1(folders[i]), c.names, c.paths, c.icons,
                                 c.pictures);
        // Pages are added in the order of m_pLists, so a page index is also a list index in
        // OnTabChanged.
        m_pTabs->addTab(m_pLists[i], QString::fromLatin1(titles[i]));
        connect(m_pLists[i]->m_pList, SIGNAL(itemClicked(QListWidgetItem*)), this,
                SLOT(OnSelChanged(QListWidgetItem*)));
    }
    // Set by hand because the first addTab already made page 0 current, before currentChanged was
    // connected.
    m_pCurrentList = m_pLists[0]->m_pList;
    connect(m_pTabs, SIGNAL(currentChanged(int)), this, SLOT(OnTabChanged(int)));
}

void CGoboTab::OnTabChanged(int index)
{
    if (index < 0 || index >= 5)
        return;
    m_pCurrentList = m_pLists[index]->m_pList;
    // Asks for the current item, not the selection, since a drag clears the selection but leaves
    // the item current.
    emit selChanged(m_pCurrentList->currentItem() != nullptr);
}

void CGoboTab::OnSelChanged(QListWidgetItem* item)
{
    emit selChanged(item != nullptr);
}

CPresetCache CPatternTab::cache;

CPatternTab::CPatternTab(QWidget* parent) : CPresetTab(parent)
{
    m_pListWnd = new CPresetsListWnd(QStringLiteral("Patterns"), true, this);
    m_pListWnd->LoadPresets(41, QStringLiteral("System/Patterns"), cache.names, cache.paths, cache.icons,
                            cache.pictures);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pListWnd);
    // This tab has one list and no pages, so the pointer is set once here and needs no page slot.
    m_pCurrentList = m_pListWnd->m_pList;
    connect(m_pCurrentList, SIGNAL(itemClicked(QListWidgetItem*)), this, SLOT(OnSelChanged(QListWidgetItem*)));
}

void CPatternTab::OnSelChanged(QListWidgetItem* item)
{
    emit selChanged(item != nullptr);
}

namespace {
// N is deduced from the table, so an added entry is picked up without a count to change.
template <size_t N> void AddSystemPresets(CPresetsList* list, SystemPreset const (&table)[N])
{
    for (SystemPreset const& p : table)
        list->AddPreset(p.type, QString::fromLatin1(p.name),
                        QStringLiteral("System/Presets/") + QString::fromLatin1(p.picture), p.param);
}

// The numbered pictures: "Colors/Color1.png" and on, "Auto/Auto1.png" and on.
void AddNumberedPresets(CPresetsList* list, QString const& name, QString const& picture)
{
    // Counts from 1 to match the file names: 3 gives "Undef Color #3" with "Colors/Color3.png".
    for (int i = 1; i <= 20; i++)
        list->AddPreset(0, name.arg(i), QStringLiteral("System/Presets/") + picture.arg(i), 0);
}
} // namespace

COtherTab::COtherTab(QWidget* parent) : CPresetTab(parent)
{
    static const int titles[5] = {232, 233, 234, 112, 231};
    m_pTabs = SideTabs(this);
    // The titles follow the order of the Page enum, which the calls below use as index into
    // m_pLists.
    for (int i = 0; i < 5; i++) {
        const QString title = CVXTranslate::GetVXWord(titles[i]);
        m_pLists[i] = new CPresetsListWnd(title, false, this);
        m_pTabs->addTab(m_pLists[i], title);
        connect(m_pLists[i]->m_pList, SIGNAL(itemClicked(QListWidgetItem*)), this,
                SLOT(OnSelChanged(QListWidgetItem*)));
    }
    AddSystemPresets(m_pLists[Beam]->m_pList, beamPresets);
    AddSystemPresets(m_pLists[Rotation]->m_pList, rotationPresets);
    AddSystemPresets(m_pLists[Prism]->m_pList, prismPresets);
    AddNumberedPresets(m_pLists[Colors]->m_pList, QStringLiteral("Undef Color #%1"),
                       QStringLiteral("Colors/Color%1.png"));
    AddSystemPresets(m_pLists[Other]->m_pList, otherPresets);
    // Follows the system presets on the same page, so the list shows those first, then the twenty
    // Auto entries, then Undef.
    AddNumberedPresets(m_pLists[Other]->m_pList, QStringLiteral("Auto #%1"), QStringLiteral("Auto/Auto%1.png"));
    m_pLists[Other]->m_pList->AddPreset(0, QStringLiteral("Undef"), QStringLiteral("System/Presets/Undef.png"), 0);
    m_pCurrentList = m_pLists[Beam]->m_pList;
    connect(m_pTabs, SIGNAL(currentChanged(int)), this, SLOT(OnTabChanged(int)));
}

void COtherTab::OnTabChanged(int index)
{
    if (index < 0 || index >= 5)
        return;
    m_pCurrentList = m_pLists[index]->m_pList;
    // Each page keeps its own current item, so returning to a page can report true without a new
    // click.
    emit selChanged(m_pCurrentList->currentItem() != nullptr);
}

void COtherTab::OnSelChanged(QListWidgetItem* item)
{
    emit selChanged(item != nullptr);
}
