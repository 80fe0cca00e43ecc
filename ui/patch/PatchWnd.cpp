/*
 * Draws one universe of the pending patch as a grid of 32 by 16 channel cells and turns mouse work
 * on it into selections, moves and new fixtures. Records and selection live in the tab, shared by
 * its grids; a grid keeps its geometry, mouse state and drag preview. A press sets an anchor and a
 * state, 1 for a rubber band or 2 for moving fixtures, which later moves and the release act on. A
 * library drag places its preview in the selection, so it is drawn and moved like a patched
 * fixture until dropped. A second widget shows an address as ten switches.
 */
#include "PatchWnd.h"
#include "PatchTab.h"
#include "ProfilesList.h"
#include "base/IniFile.h"
#include "base/VXTranslate.h"
#include "base/widgets/ControlPaint.h"
#include "base/widgets/VXTabs.h"
#include "show/FixtureProfile.h"
#include "base/VXFonts.h"
#include <QAction>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainterPath>
#include <QTabBar>
#include <algorithm>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {
const QString patchImages = QStringLiteral(":/Tavrex/Images/Patch/");
// The least size of a fixture's name: that of the cells' channel numbers.
const int kSmallestName = 8;
const QColor fixtureFill(156, 156, 164), matrixFill(156, 204, 164), selectionFill(247, 182, 131);
const QColor overlapFill(240, 158, 159);
const QColor fixtureLine(60, 80, 120), selectionLine(120, 70, 40), overlapLine(220, 0, 0);

}

// When set, it stands in for QMenu::exec and just returns the chosen action; mousePressEvent then
// triggers that action itself.
std::function<QAction*(QMenu&, QPoint const&)> CPatchWnd::execMenu;

CPatchWnd::CPatchWnd(int gridUniverse, CPatchTab* owner, QWidget* parent)
    : QWidget(parent), universe(gridUniverse), tab(owner)
{
    setAcceptDrops(true);
}

CPatchWnd::~CPatchWnd()
{
    // A dropped record is not deleted here: dropEvent nulls dragRecord before handing the record
    // to the tab's list.
    delete dragRecord;
    delete background;
    delete margin;
}

// The pointer is nulled too, because dragEnterEvent reuses a non-null preview and the destructor
// deletes it.
void CPatchWnd::ReleaseDragFixture()
{
    delete dragRecord;
    dragRecord = nullptr;
}

// The grab keeps mouse moves coming to this grid after the pointer leaves it, which dragging onto
// a universe tab relies on. mouseMoveEvent does nothing while grabbed is false.
void CPatchWnd::Grab(bool on)
{
    grabbed = on;
    if (on) {
        setCursor(Qt::SizeAllCursor);
        grabMouse();
    } else {
        releaseMouse();
        setCursor(Qt::ArrowCursor);
    }
}

// Continues in this grid a drag begun in another. The anchor is copied unchanged, so offsets are
// still counted from the original press. The other grid's state is zeroed and its grab released
// before this one grabs, as Qt has one mouse grabber at a time.
void CPatchWnd::TakeOverDrag(CPatchWnd* from)
{
    if (!from)
        return;
    anchor = from->anchor;
    mouseState = from->mouseState;
    from->mouseState = 0;
    if (from->grabbed)
        from->Grab(false);
    Grab(true);
}

// ---------------------------------------------------------------- geometry

int CPatchWnd::GetIndexItem(QPoint const& point) const
{
    if (!HasCells())
        return 0;
    // Row times 32 plus column, 0-based. With cells of 20 by 20, a point 45 right of and 25 below
    // the origin gives 1 * 32 + 2 = 34. The division must come before the multiplication, so that
    // it drops the part of a row. Points left of or above the grid count as its first column or
    // row, but there is no upper limit: callers clamp or test the point first.
    return std::max(0, point.y() - origin.y()) / cellHeight * 32 + std::max(0, point.x() - origin.x()) / cellWidth;
}

void CPatchWnd::CheckPointInGrid(QPoint& clamped, QPoint const& point) const
{
    // The far limit lies inside the last cell: with cells 20 wide, gridWidth is 641 and the
    // largest offset 638, which is column 31. The inner std::max keeps the upper bound from
    // falling below the lower one in a tiny widget, which std::clamp does not allow.
    clamped.setX(std::clamp(point.x(), origin.x(), std::max(origin.x(), origin.x() + gridWidth - 3)));
    clamped.setY(std::clamp(point.y(), origin.y(), std::max(origin.y(), origin.y() + gridHeight - 3)));
}

// Relative to the grid's own corner, as the background picture needs it; GetRectItem adds the
// origin for drawing in the widget. Channel index 33 is column 1 of row 1.
QRect CPatchWnd::GetRectItemFromGrid(int channel) const
{
    return QRect(channel % 32 * cellWidth, channel / 32 * cellHeight, cellWidth, cellHeight);
}

QRect CPatchWnd::GetRectItem(int channel) const
{
    return GetRectItemFromGrid(channel).translated(origin);
}

void CPatchWnd::resizeEvent(QResizeEvent*)
{
    const int W = width(), H = height();
    // Cells have whole pixel sizes and what is left over becomes the margin. A width of 700 gives
    // cells of 21, a grid of 673 (the extra pixel is for the closing line) and an origin at x =
    // 13.
    cellWidth = (W - 2) / 32;
    cellHeight = (H - 2) / 16;
    gridWidth = 32 * cellWidth + 1;
    gridHeight = 16 * cellHeight + 1;
    origin = QPoint((W - gridWidth) / 2, (H - gridHeight) / 2);
    delete margin;
    margin = new QPainterPath;
    margin->addRect(0, 0, origin.x(), H);
    margin->addRect(origin.x() + gridWidth, 0, origin.x(), H);
    margin->addRect(origin.x(), 0, gridWidth, origin.y());
    margin->addRect(origin.x(), origin.y() + gridHeight, gridWidth, gridHeight);
    // Comes last because the picture is drawn from the sizes computed above.
    UpdateBackground();
}

// Keeps the empty grid as a picture, so that a repaint during a drag need not draw the lines and
// 512 numbers again. With no picture, paintEvent leaves the grid's background out.
void CPatchWnd::UpdateBackground()
{
    delete background;
    background = nullptr;
    if (gridWidth < 1 || gridHeight < 1)
        return;
    background = new QPixmap(ShownPictureSize(this, QSize(gridWidth, gridHeight)));
    background->fill(Qt::white);
    QPainter p(background);
    p.setPen(QColor(160, 160, 160));
    for (int i = 1; i <= 31; i++)
        p.drawLine(i * cellWidth, 0, i * cellWidth, gridHeight);
    for (int i = 1; i <= 15; i++)
        p.drawLine(0, i * cellHeight, gridWidth, i * cellHeight);
    p.drawRect(0, 0, gridWidth - 2, gridHeight - 2);
    // Narrower cells have no room for three digits, so the numbers appear from a widget width of
    // 514 (16 * 32 + 2). Indexes are 0-based, the numbers shown 1-based.
    if (cellWidth >= 16) {
        p.setFont(VXArial(8));
        p.setPen(QColor(60, 60, 60));
        for (int c = 0; c < 512; c++)
            p.drawText(GetRectItemFromGrid(c), Qt::AlignCenter, QString::number(c + 1));
    }
    p.end();
    update();
}

// ---------------------------------------------------------------- painting

void CPatchWnd::DrawRecord(QPainter& painter, CDrawFixture const* record)
{
    // Limits the drawing to the grid's 512 cells and keeps last from falling below first, so at
    // least one cell is drawn.
    const int first = std::clamp(record->address, 0, 511);
    const int last = std::clamp(record->lastChannel, first, 511);
    // Up to three rectangles: the end of the first row, whole rows, the start of the last.
    QList<QRect> parts;
    // The row holding most of the fixture's cells, for its name.
    QRect nameRow;
    // Walks row by row and joins a whole row to the whole rows above it. Indexes 30 to 100 give
    // the parts 30-31, 32-95 and 96-100: the row 64-95 extends the part begun at 32, while the
    // last row is not full and stays apart. Among rows of equal width the first one gets the name.
    int c = first;
    while (c <= last) {
        const int rowEnd = std::min(last, c / 32 * 32 + 31);
        const QRect row(GetRectItem(c).topLeft(), GetRectItem(rowEnd).bottomRight());
        if (row.width() > nameRow.width())
            nameRow = row;
        if (c % 32 == 0 && rowEnd == c + 31 && !parts.isEmpty() && parts.last().left() == origin.x()
            && parts.last().bottom() + 1 == GetRectItem(c).top())
            parts.last().setBottom(GetRectItem(rowEnd).bottom());
        else
            parts << row;
        c = rowEnd + 1;
    }
    // An outline drawn by drawRect reaches one pixel beyond the rectangle's width and height, so
    // each part is shrunk to stay within its cells.
    for (QRect const& part : parts)
        painter.drawRect(part.adjusted(0, 0, -1, -1));
    const QRect firstCell = GetRectItem(first), lastCell = GetRectItem(last);
    painter.drawText(firstCell.translated(2, 0), Qt::AlignLeft | Qt::AlignTop, QString::number(first + 1));
    if (last != first)
        painter.drawText(lastCell.translated(-2, 0), Qt::AlignRight | Qt::AlignTop, QString::number(last + 1));
    if (PatchChannelCount(record->profile) < 2)
        return;
    // Whole in one row, never cut at the grid's edges where the fixture
    // wraps. A name wider than its cells shrinks, as the fixture view's ids
    // do, down to the size of the channel numbers, and loses its end there.
    const QRect room = nameRow.adjusted(4, 0, -3, 0);
    // Restored after the name: the painter goes on to the next record, whose name would otherwise
    // start from this one's reduced size.
    const QFont font = painter.font();
    painter.setFont(VXArialToFit(record->name, room.width(), font.pixelSize(), kSmallestName));
    const QString name = painter.fontMetrics().elidedText(record->name, Qt::ElideRight, room.width());
    painter.drawText(room, Qt::AlignHCenter | Qt::AlignBottom, name);
    painter.setFont(font);
    // Loaded at the first drawing and then kept. They cannot be file-level constants, since a
    // QPixmap needs the application object to exist.
    static const QPixmap pan(patchImages + QStringLiteral("InvPan.png"));
    static const QPixmap tilt(patchImages + QStringLiteral("InvTilt.png"));
    // Pan goes left of the middle and tilt right of it, so both marks can show together.
    const int m = (room.left() + room.right()) / 2;
    if (record->invertPan)
        painter.drawPixmap(QRect(m - 12, room.top() + 2, 12, 12), pan);
    if (record->invertTilt)
        painter.drawPixmap(QRect(m, room.top() + 2, 12, 12), tilt);
}

void CPatchWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (background)
        painter.drawPixmap(origin, *background);
    painter.setFont(VXArial(11));
    if (HasCells()) {
        painter.setPen(fixtureLine);
        // Selected records are left to the second pass, which puts them on top of the others. That
        // pass also draws the drag preview, which is in the selection but not in the list.
        for (CDrawFixture const* record : tab->lists.fixtures) {
            if (record->universe != universe || record->overlap || tab->selection.contains(const_cast<CDrawFixture*>(record)))
                continue;
            painter.setBrush(record->matrixId < 0 ? fixtureFill : matrixFill);
            DrawRecord(painter, record);
        }
        for (CDrawFixture const* record : tab->selection) {
            painter.setPen(record->overlap ? overlapLine : selectionLine);
            painter.setBrush(record->overlap ? QBrush(overlapFill, Qt::DiagCrossPattern) : QBrush(selectionFill));
            DrawRecord(painter, record);
        }
    }
    if (mouseState == 1) {
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(anchor, bandEnd).normalized());
    }
    // Filled last, so it covers whatever was painted over the margin, such as a rubber band's
    // outline.
    if (margin)
        painter.fillPath(*margin, pIniFile ? pIniFile->themeColor : QColor(175, 175, 170));
}

// ---------------------------------------------------------------- the mouse

void CPatchWnd::mousePressEvent(QMouseEvent* event)
{
    if (!HasCells())
        return; // before the first resize there are no cells to point at
    const QPoint at = event->localPos().toPoint();
    mouseState = 0;
    anchor = at;
    // One pixel less than the grid's size leaves out the closing line: with cells 20 wide, offset
    // 640 would already count as column 32, the first cell of the next row.
    const QRect inGrid(origin, QSize(gridWidth - 1, gridHeight - 1));
    CDrawFixture* record = nullptr;
    // Outside the grid nothing is hit (the row would wrap into the next one).
    if (!(event->modifiers() & Qt::ShiftModifier) && inGrid.contains(at))
        record = tab->FixtureAt(universe, GetIndexItem(at));
    if (record) {
        mouseState = 2;
        tab->Select(record, event->modifiers() & Qt::ControlModifier, false, true);
        tab->UpdateToolBar();
        if (event->button() == Qt::RightButton) {
            // Painted at once rather than queued, so that the new selection is visible before the
            // menu opens and blocks this handler.
            repaint();
            QMenu menu(this);
            menu.addAction(tab->copyAction);
            menu.addAction(tab->renameAction);
            menu.addAction(tab->removeAction);
            menu.addAction(tab->importAction);
            menu.addAction(tab->updateAction);
            menu.addSeparator();
            menu.addAction(tab->editMatrixAction);
            menu.addSeparator();
            QAction* pan = menu.addAction(QIcon(patchImages + QStringLiteral("InvPan.png")), CVXTranslate::GetVXWord(263));
            // The check mark shows the clicked record's state. Choosing the entry flips it before
            // triggered is emitted, so the slot reads the new state and gives it to the whole
            // selection.
            pan->setCheckable(true);
            pan->setChecked(record->invertPan);
            connect(pan, &QAction::triggered, this, &CPatchWnd::OnInvPan);
            QAction* tilt = menu.addAction(QIcon(patchImages + QStringLiteral("InvTilt.png")), CVXTranslate::GetVXWord(264));
            tilt->setCheckable(true);
            tilt->setChecked(record->invertTilt);
            connect(tilt, &QAction::triggered, this, &CPatchWnd::OnInvTilt);
            const QPoint screen = event->globalPos();
            QAction* chosen = execMenu ? execMenu(menu, screen) : menu.exec(screen);
            // QMenu::exec triggers the chosen action by itself; doing so here in that case too
            // would run it twice.
            if (chosen && execMenu)
                chosen->trigger();
            return;
        }
        Grab(true);
        return;
    }
    mouseState = 1;
    bandEnd = at;
    update();
    // Grabbed directly instead of through Grab, which would show the move cursor during a rubber
    // band.
    grabMouse();
    grabbed = true;
}

void CPatchWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (!grabbed || !HasCells())
        return;
    const QPoint at = event->localPos().toPoint();
    // Starts 4 pixels inside the grid's edges, so the tab bar is tested and the point clamped
    // slightly before the pointer leaves the cells.
    const QRect inner(QPoint(origin.x() + 4, origin.y() + 4), QPoint(width() - 1 - 4 - origin.x(), height() - 1 - 4 - origin.y()));
    QPoint point = at;
    if (!inner.contains(at)) {
        if (mouseState == 2) {
            // The tab bar is the grid's cousin, not its child: map through the screen.
            QTabBar* bar = tab->universeTabs->tabBar();
            const QPoint onBar = bar->mapFromGlobal(mapToGlobal(at));
            for (int i = 0; i < bar->count(); i++)
                if (bar->tabRect(i).contains(onBar)) {
                    // Pointing at a tab while moving fixtures changes the universe in mid-drag.
                    // The handler returns because this position is on the tab bar and gives no
                    // cell to move to.
                    tab->SetCurrentUniverse(i);
                    return;
                }
        }
        CheckPointInGrid(point, at);
    }
    if (mouseState == 1)
        bandEnd = point;
    else if (mouseState == 2)
        tab->MoveSelectedFixtures(universe, GetIndexItem(point) - GetIndexItem(anchor));
    update();
}

void CPatchWnd::mouseReleaseEvent(QMouseEvent* event)
{
    grabbed = false;
    releaseMouse();
    // Without a move, bandEnd still equals the anchor and the band is a single pixel. A plain
    // click on an empty cell thus clears the selection, and a Shift click picks the fixture under
    // it.
    if (mouseState == 1) {
        SelectWithinRect(QRect(anchor, bandEnd).normalized(), event->modifiers() & Qt::ControlModifier,
                         event->modifiers() & Qt::ShiftModifier);
    } else if (mouseState == 2) {
        setCursor(Qt::ArrowCursor);
        bool overlap = false;
        // One overlapping record decides for the whole selection: either all the new places are
        // kept or none is.
        for (CDrawFixture const* record : tab->selection)
            overlap = overlap || record->overlap;
        if (overlap)
            tab->RestoreSelectedAdresses(universe);
        else
            tab->UpdateSelectedAdresses();
    }
    mouseState = 0;
    update();
}

void CPatchWnd::SelectWithinRect(QRect const& band, bool toggle, bool wholeMatrix)
{
    if (!toggle)
        tab->ClearSelection();
    bool met = false;
    // Runs over a copy of the list, so the loop does not depend on what Select does to the tab's
    // data.
    for (CDrawFixture* record : QList<CDrawFixture*>(tab->lists.fixtures)) {
        if (record->universe != universe)
            continue;
        // The channel range is cut to the grid's cells. The loop stops at the first cell met, so a
        // record is passed to Select once however many of its cells the band touches; a repeated
        // call would matter when toggling.
        for (int c = std::max(0, record->address); c <= std::min(511, record->lastChannel); c++)
            if (GetRectItem(c).intersects(band)) {
                tab->Select(record, toggle, wholeMatrix, false);
                met = true;
                break;
            }
    }
    // A band that meets no fixture clears the selection even with Ctrl held, where the clearing
    // above was skipped.
    if (!met)
        tab->ClearSelection();
    tab->UpdateToolBar();
}

void CPatchWnd::OnInvPan()
{
    auto* action = qobject_cast<QAction*>(sender());
    // The selected records all get the action's state, so a mixed selection becomes uniform
    // instead of each record being flipped.
    for (CDrawFixture* record : tab->selection)
        record->invertPan = action && action->isChecked();
    update();
}

void CPatchWnd::OnInvTilt()
{
    auto* action = qobject_cast<QAction*>(sender());
    for (CDrawFixture* record : tab->selection)
        record->invertTilt = action && action->isChecked();
    update();
}

// ---------------------------------------------------------------- library drops

void CPatchWnd::dragEnterEvent(QDragEnterEvent* event)
{
    // Only a list profile of 1 to 512 channels can be patched; the preview
    // is made of it, never of another current profile.
    const int n = PatchChannelCount(tab->listProfile);
    if (!event->mimeData()->hasFormat(profileMimeType) || !HasCells() || n < 1 || n > 512) {
        event->ignore();
        return;
    }
    // The preview starts at the cell under the anchor, and dragMoveEvent counts its offsets from
    // the same point; the two must agree or the preview would run apart from the pointer.
    CheckPointInGrid(anchor, event->pos());
    const int c = GetIndexItem(anchor);
    // A preview left from an earlier pass over this grid is reused unless the list now holds
    // another profile.
    if (dragRecord && dragRecord->profile != tab->listProfile)
        ReleaseDragFixture();
    if (dragRecord)
        dragRecord->SetAddress(c);
    else
        dragRecord = new CDrawFixture(tab->listProfile, universe, c, -1);
    tab->ClearSelection();
    // Being the whole selection, the preview is what MoveSelectedFixtures moves and paintEvent
    // draws. Its overlap is tested right away, so that a taken place shows before the first move.
    tab->Select(dragRecord, false, false, true);
    dragRecord->overlap = !tab->IsSpaceFree(universe, dragRecord);
    update();
    event->acceptProposedAction();
}

void CPatchWnd::dragMoveEvent(QDragMoveEvent* event)
{
    if (!event->mimeData()->hasFormat(profileMimeType) || !dragRecord) {
        event->ignore();
        return;
    }
    QPoint point;
    CheckPointInGrid(point, event->pos());
    tab->MoveSelectedFixtures(universe, GetIndexItem(point) - GetIndexItem(anchor));
    update();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CPatchWnd::dragLeaveEvent(QDragLeaveEvent* event)
{
    // Takes the preview out of the drawing but keeps the record for the next dragEnterEvent.
    tab->ClearSelection();
    update();
    event->accept();
}

void CPatchWnd::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasFormat(profileMimeType) || !dragRecord || !tab->listProfile) {
        event->ignore();
        return;
    }
    // Must come before the record is deleted or handed over, or the selection would still point to
    // it.
    tab->ClearSelection();
    QString name, path;
    ReadProfilePayload(event->mimeData()->data(profileMimeType), name, path);
    CDrawFixture* record = dragRecord;
    // From here the record belongs to this function: it is either deleted below or appended to the
    // tab's list, which then owns it.
    dragRecord = nullptr;
    // The place is tested again for the record as it will be patched.
    record->overlap = !tab->IsSpaceFree(universe, record);
    if (record->overlap || name.isEmpty()) {
        delete record;
    } else {
        // Makes the registered copy the current profile. The record is switched to it because the
        // list profile belongs to the tab's library list and is not the one to be patched. With
        // the profile changed, the address is set and the place tested once more before the record
        // is added.
        tab->AddNewListProfile();
        record->profile = tab->curProfile;
        record->SetAddress(record->address);
        if (tab->IsSpaceFree(universe, record)) {
            tab->SetFixtName(record, name);
            tab->lists.fixtures.append(record);
            // Runs after the append, so that the channel and count controls take the new fixture
            // into account.
            tab->Update1stChan(false);
            tab->UpdateNbFixt();
        } else {
            delete record;
        }
    }
    tab->UpdateToolBar();
    update();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

CDipSwitchCtrl::CDipSwitchCtrl(QWidget* parent) : QWidget(parent)
{
    // 88 pixels for the switch block and 30 for the mode picture beside it.
    setFixedSize(118, 32);
}

// Values above 512 are ignored and the former address stays; 0 is accepted and sets all the
// switches off.
void CDipSwitchCtrl::SetAddress(unsigned short value)
{
    if (value > 512)
        return;
    address = value;
    update();
}

void CDipSwitchCtrl::Set9BitMode(bool on)
{
    nineBitMode = on;
    update();
}

int CDipSwitchCtrl::SwitchValue() const
{
    if (address == 0)
        return 0;
    // In 9-bit mode the switches count from 0. Address 1 sets none of them and 512 gives 511, the
    // first nine on; in the other mode 1 sets the first switch and 512 the tenth alone.
    return nineBitMode ? address - 1 : address;
}

void CDipSwitchCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->localPos().toPoint();
    // The area of the mode picture, both corners included. Its upper 16 rows choose the 10-bit
    // mode, the rest the 9-bit mode.
    if (!QRect(QPoint(88, 0), QPoint(117, 29)).contains(at))
        return;
    Set9BitMode(at.y() >= 16);
}

void CDipSwitchCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The block's picture goes first, since the levers are painted over it.
    DrawBackGround(&painter, rect());
    DrawAddress(&painter, rect());
}

void CDipSwitchCtrl::DrawBackGround(QPainter* painter, QRect const& area)
{
    static const QString folder = QStringLiteral(":/Tavrex/Images/Patch/DipSwitch/");
    static const QPixmap block(folder + QStringLiteral("DipSwitch.png"));
    static const QPixmap tenBit(folder + QStringLiteral("10Bit.png"));
    static const QPixmap nineBit(folder + QStringLiteral("9Bit.png"));
    painter->drawPixmap(area.topLeft(), block);
    painter->drawPixmap(area.topLeft() + QPoint(88, 0), nineBitMode ? nineBit : tenBit);
}

void CDipSwitchCtrl::DrawAddress(QPainter* painter, QRect const& area)
{
    const int v = SwitchValue();
    // The lowest bit is the leftmost switch, and a lever that is on sits 7 pixels higher. Address
    // 6 in 10-bit mode is binary 110, so the levers at x = 23 and x = 30 are up. Ten bits are
    // enough for the largest value, 512.
    for (int i = 0; i < 10; i++) {
        const bool on = (v >> i) & 1;
        painter->fillRect(QRect(area.left() + 16 + 7 * i, area.top() + (on ? 5 : 12), 6, 5), Qt::black);
    }
}
