/*
 * Edits a grid of fixtures, each with a number, a universe and a channel. A cell is an index into
 * parallel lists (rects, numbers, channels, universes, pictures, records), and an invalid
 * rectangle marks it as removed while its other entries stay. Init lays out the cells and deals
 * addresses from FirstSequenceAddress and NextSequenceAddress; dragging, adding and SetOrder then
 * rearrange them. Painting puts the changing parts over a kept background, so code that alters
 * cells must call UpdateBackground. Test play walks playOrder and writes levels straight into the
 * show.
 */
#include "MatrixWnd.h"
#include "PatchRecords.h"
#include "base/widgets/VXMessageBox.h"
#include "show/FixtureProfile.h"
#include "show/Show.h"
#include "base/VXFonts.h"
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {
// Only the presence of this format is checked. The data is empty, as the dragged cell is
// remembered in dragSource.
const char* kMatrixMime = "image/vx-matrix";
// The negative size makes isValid() false, which is how the code marks a removed cell.
const QRect kNull(0, 0, -1, -1);
const QColor kSel(247, 182, 131);
const QColor kLight(178, 208, 255);
const QColor kOff(100, 100, 100);
const QColor kPlay(255, 255, 255);
const QColor kGrid(200, 200, 200);
}

QColor MatrixUniverseColor(int i)
{
    static const QColor colors[6] = {QColor(138, 168, 228), QColor(154, 191, 180), QColor(76, 254, 121),
                                     QColor(191, 255, 127), QColor(255, 197, 25), QColor(255, 255, 0)};
    // The double modulo keeps negative values in range: -1 gives (-1 + 6) % 6 = 5, where a plain %
    // would index before the array.
    return colors[((i % 6) + 6) % 6];
}

C2DFixtureWnd::C2DFixtureWnd(CFixtureProfile* profile, QWidget* parent) : QWidget(parent)
{
    painter.Init(vxShapeType(profile ? profile->shapeType : 0), 0, profile, 30, 30);
    setFixedSize(painter.wholeRect.width() + 1, painter.wholeRect.height() + 1);
}

C2DFixtureWnd::~C2DFixtureWnd() = default;

void C2DFixtureWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    painter.Draw(&p, QPoint(0, 0), 1.0f);
}

// Sets sizes and default addressing only. The cell lists stay empty until Init runs, which is why
// many loops also test rects.size().
CMatrixWnd::CMatrixWnd(CFixtureProfile* fixtProfile, int firstUniv, int firstChan, int endAddr, int columns, int rws,
                       QWidget* parent)
    : QWidget(parent), nbItems(columns * rws), nbX(columns), nbY(rws), profile(fixtProfile)
{
    setAcceptDrops(true);
    nbBeams = profile ? profile->GetNbBeams() : 1;
    if (profile && !profile->beamPositions.isEmpty())
        symbolRect = QRect(0, 0, int((profile->beamXMax + 1) * 20), int((profile->beamYMax + 1) * 20)).adjusted(0, 0, -1, -1);
    else
        symbolRect = QRect(0, 0, 20, 20);
    painter.Init(vxShapeType(profile ? profile->shapeType : 0), 0, profile, 20, 20);
    nbChannels = std::max(1, PatchChannelCount(profile));
    firstUniverse = firstUniv;
    firstChannel = firstChan;
    endAddress = endAddr;
    // As many whole fixtures as fit in 512 channels: with 10 channels 51 fixtures, and lastChannel
    // is 509, counted from 0.
    nbFixtPerUniv = 512 / nbChannels;
    lastChannel = nbChannels * nbFixtPerUniv - 1;
    if (pShow)
        nbUniverses = pShow->nbUniverses;
    prevNbX = nbX;
    prevNbY = nbY;
    prevNbItems = nbItems;
    // Inside the dialog's scroll area the editor is never squeezed below
    // its grid: a large matrix scrolls instead.
    gridWidth = cellWidth * nbX;
    gridHeight = cellHeight * nbY;
    setMinimumSize(gridWidth, gridHeight);
}

CMatrixWnd::~CMatrixWnd() = default;

// Stores the addressing without touching the cells; the caller must run Init for them to follow.
// Start channel 100 with 5 fixtures of 10 channels gives lastChannel 149.
void CMatrixWnd::SetAddressing(int startChan, int fixtPerUniv)
{
    startChannel = startChan;
    nbFixtPerUniv = fixtPerUniv;
    lastChannel = startChannel + nbFixtPerUniv * nbChannels - 1;
}

void CMatrixWnd::SetSize(int columns, int rws)
{
    if (playing)
        return;
    prevNbX = nbX;
    prevNbY = nbY;
    prevNbItems = nbItems;
    nbX = columns;
    nbY = rws;
    nbItems = nbX * nbY;
    Init(true);
}

// Result counts from channel 0 of firstUniverse, so 512 and above means a later universe. The
// start channel is used if it is not below the first free channel, else the first free channel,
// else the next universe. With start 0, 10 channels and lastChannel 509, a first free channel of
// 100 gives 100 and one of 505 gives 512.
int CMatrixWnd::FirstSequenceAddress() const
{
    const int n = nbChannels, s = startChannel, f = firstChannel, L = lastChannel;
    if (s >= f && s + n <= L)
        return s;
    if (f + n <= L)
        return f;
    return 512 + s;
}

// A fixture that would end past the last channel starts the next universe,
// so a first channel out of step with the start channel never crosses 511.
int CMatrixWnd::NextSequenceAddress(int address) const
{
    const int n = nbChannels;
    const int c = address % 512;
    // Asks whether the fixture after this one still ends by lastChannel. With 10 channels and
    // lastChannel 509, 490 is followed by 500 (500 + 9 = 509), and 500 by the start channel of the
    // next universe.
    if (c + 2 * n - 1 <= lastChannel)
        return address + n;
    return (address / 512 + 1) * 512 + startChannel;
}

int CMatrixWnd::LiveCount() const
{
    int count = 0;
    for (int i = 0; i < nbItems && i < rects.size(); i++)
        if (rects[i].isValid())
            count++;
    return count;
}

// Rebuilds the grid and numbers the cells row by row from 1, so an earlier wiring order is lost.
// With keep, squares that were empty in the previous grid stay empty and only new ones are filled;
// without it every cell is filled. The first call must pass false: the constructor has already set
// the grid size, so with keep the cells would all look removed.
void CMatrixWnd::Init(bool keep)
{
    // Read before gridWidth and gridHeight change, since it must describe the grid that prevRects
    // belongs to.
    const QRect prevArea(0, 0, gridWidth, gridHeight);
    const QList<QRect> prevRects = rects;
    gridWidth = cellWidth * nbX;
    gridHeight = cellHeight * nbY;
    if (keep) {
        numbers.clear();
        channels.clear();
        universes.clear();
        rects.clear();
        pictures.clear();
        selection.clear();
    }
    // Without keep the lists are appended to, never shortened: entries
    // beyond the cell count are unused and their patch records stay.
    for (int k = 0; k < nbItems; k++) {
        pictures << QPixmap(cellWidth, cellHeight);
        numbers << 0;
        channels << 0;
        universes << 0;
        rects << kNull;
        if (!keep)
            records << nullptr;
    }
    // With keep the records were not cleared, so the list is only extended to the new cell count.
    while (records.size() < nbItems)
        records << nullptr;
    int number = 1;
    int address = FirstSequenceAddress();
    for (int row = 0; row < nbY; row++) {
        for (int col = 0; col < nbX; col++) {
            const int k = row * nbX + col;
            const QRect square(col * cellWidth, row * cellHeight, cellWidth, cellHeight);
            // Inside the old grid but matching no old cell means the user removed it. Growing 4
            // columns to 5 keeps such a hole and fills the fifth column. Skipped cells use up
            // neither a number nor an address.
            if (keep && prevArea.contains(square) && !prevRects.contains(square)) {
                rects[k] = kNull;
                continue;
            }
            rects[k] = square;
            pictures[k] = QPixmap(cellWidth, cellHeight);
            numbers[k] = number++;
            universes[k] = firstUniverse + address / 512;
            channels[k] = address % 512;
            UpdateItemDraw(k);
            address = NextSequenceAddress(address);
        }
    }
    setMinimumSize(gridWidth, gridHeight);
    UpdateBackground();
}

// Loads a stored matrix into the grid. Init must have sized the lists first, as entries are
// assigned by index. Cells without a stored fixture end up removed.
void CMatrixWnd::InitFromMatrix(CDrawMatrix* matrix)
{
    for (QRect& r : rects)
        r = kNull;
    const int minId = matrix->fixtures.isEmpty() ? 0 : matrix->GetMinId();
    const int sw = std::max(1, symbolRect.width()), sh = std::max(1, symbolRect.height());
    for (int i = 0; i < matrix->fixtures.size() && i < matrix->cells.size(); i++) {
        CDrawFixture* record = matrix->fixtures[i];
        const QRect r = *matrix->cells[i];
        // Stored rectangles are not trusted: an empty one or one naming no
        // cell is skipped.
        if (r.width() <= 0 || r.height() <= 0 || r.left() < 0 || r.top() < 0)
            continue;
        // Stored rectangles use symbol sizes, not screen cells. With 4 columns and 20 x 20
        // symbols, one at (40, 20) gives 80 / 20 + 40 / 20 = 6, the third cell of the second row.
        const int index = (nbX * r.top()) / r.height() + r.left() / r.width();
        if (index < 0 || index >= nbItems || index >= rects.size())
            continue;
        records[index] = record;
        rects[index] = QRect(r.left() * cellWidth / sw, r.top() * cellHeight / sh, cellWidth, cellHeight);
        // Ids are turned into numbers from 1: with a smallest id of 7, id 9 becomes number 3.
        numbers[index] = record->id + 1 - minId;
        channels[index] = record->address;
        universes[index] = record->universe;
        UpdateItemDraw(index);
    }
    UpdateBackground();
}

// Reverse of the scaling in InitFromMatrix: the rectangle is given in symbol units, whatever the
// zoom. For a removed cell it returns false and leaves rect untouched.
bool CMatrixWnd::GetItemRect(int index, QRect& rect) const
{
    if (!IsLive(index))
        return false;
    const QRect& r = rects[index];
    rect = QRect(r.left() * symbolRect.width() / cellWidth, r.top() * symbolRect.height() / cellHeight,
                 symbolRect.width(), symbolRect.height());
    return true;
}

// The selection is cleared without selChanged, so the caller has to update whatever depends on it.
void CMatrixWnd::SetMode(eMatrixMode newMode)
{
    mode = newMode;
    selection.clear();
    update();
}

void CMatrixWnd::SetZoom(eZoomMode newZoom)
{
    const int oldW = cellWidth, oldH = cellHeight;
    zoom = newZoom;
    const QRect sym = painter.wholeRect.isValid() ? painter.wholeRect : symbolRect;
    if (zoom == zmCells) {
        cellWidth = cellHeight = 30;
    } else if (zoom == zmSymbols) {
        cellWidth = sym.width() + 1;
        cellHeight = sym.height() + 1;
    } else {
        cellWidth = sym.width() / 2 + 1;
        cellHeight = sym.height() / 2 + 1;
    }
    gridWidth = cellWidth * nbX;
    gridHeight = cellHeight * nbY;
    for (int i = 0; i < nbItems && i < rects.size(); i++) {
        if (!rects[i].isValid())
            continue;
        // Left and top are multiples of the old cell size, so the division leaves no remainder:
        // column 3 at 90 with 30 pixel cells moves to 123 with 41 pixel cells.
        rects[i] = QRect(rects[i].left() * cellWidth / oldW, rects[i].top() * cellHeight / oldH, cellWidth, cellHeight);
        pictures[i] = QPixmap(cellWidth, cellHeight);
        UpdateItemDraw(i);
    }
    setMinimumSize(gridWidth, gridHeight);
    UpdateBackground();
}

// Removed cells keep their number and address in the lists, so readers must test the rectangle
// first. The grid never becomes empty: when the last cell goes, cell 0 returns at the top left.
void CMatrixWnd::Remove()
{
    if (!selection.isEmpty()) {
        for (int i : selection)
            rects[i] = kNull;
        selection.clear();
    }
    if (LiveCount() == 0 && !rects.isEmpty())
        rects[0] = QRect(0, 0, cellWidth, cellHeight);
    UpdateBackground();
}

void CMatrixWnd::AddNewItem(QPoint const& topLeft)
{
    int k = -1;
    // Takes the first removed index, which need not be the one belonging to the clicked square.
    // Index and position can therefore differ, and code looking for a position has to go through
    // the rectangles.
    for (int i = 0; i < nbItems && i < rects.size(); i++)
        if (!rects[i].isValid()) {
            k = i;
            break;
        }
    if (k < 0)
        return;
    int number = 1;
    int address = FirstSequenceAddress();
    // Repeats until a full pass finds neither number nor address in use, because raising one can
    // make it collide with a cell already passed. With numbers 2, 1, 3 the first pass ends at 2,
    // the second at 4, and the third changes nothing.
    for (bool changed = true; changed;) {
        changed = false;
        for (int i = 0; i < nbItems; i++) {
            if (!rects[i].isValid())
                continue;
            if (numbers[i] == number) {
                number++;
                changed = true;
            }
            if (universes[i] == firstUniverse + address / 512 && channels[i] == address % 512) {
                // Never stops on a universe's last fixture slot.
                const int c = address % 512;
                address = c + 2 * nbChannels <= lastChannel ? address + nbChannels
                                                            : (address / 512 + 1) * 512 + startChannel;
                changed = true;
            }
        }
    }
    const int universe = firstUniverse + address / 512;
    const int channel = address % 512;
    // The end address is the first one not free: the fixture must start
    // below it, end inside its universe and land on a universe the show has.
    if (channel + nbChannels <= 512 && universe * 512 + channel < endAddress && universe < nbUniverses) {
        rects[k] = QRect(topLeft, QSize(cellWidth, cellHeight));
        pictures[k] = QPixmap(cellWidth, cellHeight);
        numbers[k] = number;
        channels[k] = channel;
        universes[k] = universe;
        UpdateItemDraw(k);
        UpdateBackground();
        return;
    }
    VXInformation(this, QStringLiteral("Warning"), QStringLiteral("No more free address available."));
}

// Exchanges what two cells contain while rectangles and records stay with their index. The
// pictures move along, so no redraw is needed.
void CMatrixWnd::SwitchItems(int a, int b)
{
    std::swap(numbers[a], numbers[b]);
    std::swap(channels[a], channels[b]);
    std::swap(universes[a], universes[b]);
    std::swap(pictures[a], pictures[b]);
}

QRect CMatrixWnd::TargetSquare(QPoint const& pt) const
{
    // Integer division rounds towards zero, so without this test a point just left of the grid
    // would fall into column 0.
    const int col = pt.x() < 0 ? -1 : pt.x() / cellWidth;
    const int row = pt.y() < 0 ? -1 : pt.y() / cellHeight;
    return QRect(col * cellWidth, row * cellHeight, cellWidth, cellHeight);
}

// Needs an exact match, so squares must come from TargetSquare or use the same cell size.
int CMatrixWnd::FindItem(QRect const& square) const
{
    for (int i = 0; i < nbItems && i < rects.size(); i++)
        if (rects[i].isValid() && rects[i] == square)
            return i;
    return -1;
}

// Moves the dragged cell to a square, or swaps contents when the square is taken. Returns false
// when nothing moves, with the source back in its place.
bool CMatrixWnd::DropOn(QRect const& square)
{
    if (dragSource < 0 || dragSource >= rects.size())
        return false;
    rects[dragSource] = savedSourceRect;
    if (rects[dragSource] == square)
        return false;
    const int target = FindItem(square);
    if (target >= 0) {
        SwitchItems(target, dragSource);
        return true;
    }
    // A square outside the grid (the widget can be larger) takes no drop.
    if (!QRect(0, 0, gridWidth, gridHeight).contains(square))
        return false;
    const int k = nbX * (square.top() / cellHeight) + square.left() / cellWidth;
    if (k < 0 || k >= nbItems)
        return false;
    // Usually the square's own index is free and the content moves there. AddNewItem may have used
    // that index for a cell elsewhere; then the dragged cell keeps its index and only its
    // rectangle moves.
    if (!rects[k].isValid()) {
        rects[k] = square;
        rects[dragSource] = kNull;
        SwitchItems(k, dragSource);
    } else {
        rects[dragSource] = square;
    }
    return true;
}

// True when cell c is wired before cell d. Rows are compared first for the H orders and columns
// for the V orders; within the same line the second key decides.
bool CMatrixWnd::Precedes(eMatrixOrder order, int c, int d) const
{
    const int xc = rects[c].left(), yc = rects[c].top(), xd = rects[d].left(), yd = rects[d].top();
    const bool rOdd = (yc / cellHeight) % 2 != 0;
    const bool qOdd = (xc / cellWidth) % 2 != 0;
    const bool vertical = order >= moV1;
    const int pc = vertical ? xc : yc, pd = vertical ? xd : yd; // primary key
    const int sc = vertical ? yc : xc, sd = vertical ? yd : xd; // secondary key
    // Primary: ascending for H1 H3 H5 H7 and V1 V2 V5 V6.
    static const bool primaryUp[16] = {true, false, true, false, true, false, true, false,
                                       true, true, false, false, true, true, false, false};
    if (pc != pd)
        return primaryUp[order] ? pc < pd : pc > pd;
    // Both cells are in the same line here, so the parity taken from c holds for d too. In the
    // zigzag orders it reverses every other line: H5 runs left to right in row 0 and right to left
    // in row 1.
    const bool odd = vertical ? qOdd : rOdd;
    bool up;
    switch (order) {
    case moH1: case moH2: case moV1: case moV3: up = true; break;
    case moH3: case moH4: case moV2: case moV4: up = false; break;
    case moH5: case moH8: case moV5: case moV8: up = !odd; break;
    default: up = odd; break; // H6 H7 V6 V7
    }
    return up ? sc < sd : sc > sd;
}

// Collects the addresses of the cells concerned, sorts them, sorts the cells by the wiring order
// and pairs the two lists. Without a selection it covers all live cells and starts from a fresh
// address sequence. With one, the selected cells share out the addresses they have, first made
// consecutive if followingAddresses is set.
void CMatrixWnd::SetOrder(eMatrixOrder order, bool followingAddresses)
{
    const bool temporary = selection.isEmpty();
    const int n = nbChannels;
    if (temporary) {
        int number = 1;
        int address = FirstSequenceAddress();
        for (int i = 0; i < nbItems; i++) {
            if (!rects[i].isValid())
                continue;
            selection << i;
            numbers[i] = number++;
            universes[i] = firstUniverse + address / 512;
            channels[i] = address % 512;
            address = NextSequenceAddress(address);
        }
    } else if (followingAddresses) {
        // Finds the lowest address in the selection, from which the consecutive run starts.
        int eu = universes[selection[0]], ec = channels[selection[0]];
        for (int i : selection)
            if (universes[i] < eu || (universes[i] == eu && channels[i] < ec)) {
                eu = universes[i];
                ec = channels[i];
            }
        for (int i : selection) {
            // When a selected cell does not hold the next expected address, it swaps contents with
            // the cell that does. With 10 channels, a selection at 0, 30 and 40 becomes 0, 10 and
            // 20, and the cells that had 10 and 20 receive 30 and 40.
            if (universes[i] != eu || channels[i] != ec) {
                for (int j = 0; j < nbItems; j++)
                    if (universes[j] == eu && channels[j] == ec) {
                        SwitchItems(j, i);
                        break;
                    }
            }
            ec += n;
            if (ec > lastChannel) {
                eu++;
                ec = startChannel;
            }
        }
    }
    struct Triple {
        int number, channel, universe;
    };
    QList<Triple> pool;
    QList<int> cells;
    for (int i : selection) {
        const Triple t{numbers[i], channels[i], universes[i]};
        int at = 0;
        while (at < pool.size() && !(pool[at].universe > t.universe ||
                                     (pool[at].universe == t.universe && pool[at].channel > t.channel)))
            at++;
        // Insertion keeps pool sorted by universe, then channel, and cells below sorted by
        // Precedes. Both get one entry per selected cell, so they can be paired by position.
        pool.insert(at, t);
        int pos = 0;
        while (pos < cells.size() && !Precedes(order, i, cells[pos]))
            pos++;
        cells.insert(pos, i);
    }
    for (int k = 0; k < cells.size(); k++) {
        const int i = cells[k];
        numbers[i] = pool[k].number;
        channels[i] = pool[k].channel;
        universes[i] = pool[k].universe;
        UpdateItemDraw(i);
    }
    // The selection was filled only to drive the steps above, so the user must not see it
    // afterwards.
    if (temporary)
        selection.clear();
    if (playing)
        UpdateItemsOrder();
    UpdateBackground();
}

// Lists the live cells by rising number, equal numbers by index. Positions in this list are what
// playPos refers to.
void CMatrixWnd::UpdateItemsOrder()
{
    playOrder.clear();
    for (int i = 0; i < nbItems; i++) {
        int at = 0;
        while (at < playOrder.size() && numbers[playOrder[at]] <= numbers[i])
            at++;
        playOrder.insert(at, i);
    }
    for (int k = playOrder.size() - 1; k >= 0; k--)
        if (!rects[playOrder[k]].isValid())
            playOrder.removeAt(k);
}

// Counts the fixtures that the address sequence can place before endAddress. With 10 channels,
// start and first channel 0, 51 per universe, first universe 0 and end address 1024 it counts 51
// in each of two universes, 102 in all.
int CMatrixWnd::GetNbFixtMax() const
{
    const int n = nbChannels, f = firstChannel, s = startChannel, p = nbFixtPerUniv, L = lastChannel;
    const int E = endAddress;
    int first = 0;
    if (s >= f && s + n <= L)
        first = p;
    else if (f + n <= L)
        first = (L - f) / n;
    // The first universe is bounded by the end address like the others.
    int fit = 0;
    for (int a = FirstSequenceAddress(); a < 512 && firstUniverse * 512 + a + n < E; a = NextSequenceAddress(a))
        fit++;
    int count = std::min(first, fit);
    // From here addresses are absolute, universe * 512 + channel, like endAddress.
    int a = (firstUniverse + 1) * 512 + s;
    while (a + n < E) {
        count++;
        if ((a % 512) + 2 * n - 1 <= L)
            a += n;
        else
            a = (a / 512 + 1) * 512 + s;
    }
    return count;
}

// Prepares the test without lighting anything: curItem stays -1 until the first tick or slider
// move.
void CMatrixWnd::StartPlaying()
{
    if (playing)
        return;
    playPos = 0;
    curBeam = 0;
    curItem = -1;
    nbLiveItems = LiveCount();
    // In the cell view a step is a whole fixture, in the symbol views a single beam: 12 fixtures
    // with 4 beams make 12 or 48 steps.
    nbSteps = zoom == zmCells ? nbLiveItems : nbLiveItems * nbBeams;
    // Set before the redraw, because DrawBackground shows the cells unlit and without grid lines
    // during play.
    playing = true;
    UpdateItemsOrder();
    UpdateBackground();
}

void CMatrixWnd::StopPlaying()
{
    if (!playing)
        return;
    playing = false;
    ClearDmxLevels();
    UpdateBackground();
}

// Advances one step and wraps at the end. In the symbol views the beam moves first, and the next
// fixture follows when the beam count returns to 0.
void CMatrixWnd::OnTimer()
{
    if (!playing || playOrder.isEmpty())
        return;
    const int count = playOrder.size();
    if (zoom == zmCells) {
        playPos = (playPos + 1) % count;
        curItem = playOrder[playPos];
        UpdateDmxLevels();
    } else {
        curBeam = (curBeam + 1) % nbBeams;
        if (curBeam == 0) {
            playPos = (playPos + 1) % count;
            curItem = playOrder[playPos];
        }
        // On the first tick of a fixture with several beams curBeam goes to 1 and no item has been
        // chosen yet.
        if (curItem < 0)
            curItem = playOrder[playPos];
        UpdateZoomDmxLevels();
    }
    update();
}

// Jumps to a step and lights it at once. With 4 beams, step 9 is beam 1 of the third fixture (9 /
// 4 = 2, 9 % 4 = 1).
void CMatrixWnd::SetCurrentItem(int step)
{
    if (playOrder.isEmpty())
        return;
    if (zoom == zmCells) {
        playPos = qBound(0, step, playOrder.size() - 1);
        curItem = playOrder[playPos];
        UpdateDmxLevels();
    } else {
        playPos = qBound(0, step / nbBeams, playOrder.size() - 1);
        curBeam = step % nbBeams;
        curItem = playOrder[playPos];
        UpdateZoomDmxLevels();
    }
    update();
}

void CMatrixWnd::UpdateCurrentItem()
{
    if (playPos >= 0 && playPos < playOrder.size())
        curItem = playOrder[playPos];
}

// Sets back only the channels recorded by LightChannels. The list is emptied even when there is no
// show to write to.
void CMatrixWnd::ClearDmxLevels()
{
    if (pShow && pShow->showLevels)
        for (int a : litAddresses) {
            const int u = a / 512;
            if (u < pShow->nbUniverses && pShow->showLevels[u])
                pShow->showLevels[u][a % 512] = 0;
        }
    litAddresses.clear();
}

// Sets every channel of every universe to 0, then the chosen channels of one cell to 255. A null
// lit means all channels of the fixture. Each lit address is recorded so that ClearDmxLevels can
// undo it.
void CMatrixWnd::LightChannels(int index, QList<bool> const* lit)
{
    if (!pShow || !pShow->showLevels)
        return;
    for (int u = 0; u < pShow->nbUniverses; u++)
        if (pShow->showLevels[u])
            std::fill(pShow->showLevels[u], pShow->showLevels[u] + 512, (unsigned char)0);
    litAddresses.clear();
    const int u = universes[index];
    // Reached after the levels were cleared, so a cell on a universe the show does not have leaves
    // everything dark.
    if (u < 0 || u >= pShow->nbUniverses || !pShow->showLevels[u])
        return;
    for (int i = 0; i < nbChannels; i++) {
        const int c = channels[index] + i;
        if (c >= 512)
            break;
        if (lit && !lit->value(i))
            continue;
        pShow->showLevels[u][c] = 255;
        litAddresses << u * 512 + c;
    }
}

void CMatrixWnd::UpdateDmxLevels()
{
    if (curItem >= 0)
        LightChannels(curItem, nullptr);
}

void CMatrixWnd::UpdateZoomDmxLevels()
{
    if (curItem < 0)
        return;
    QList<bool> lit;
    CVXMode* m = profile ? profile->GetCurMode() : nullptr;
    for (int i = 0; i < nbChannels; i++) {
        CVXChannel* ch = m ? m->GetChannel(i) : nullptr;
        // A channel tied to no particular beam is lit at each step; one with a beam list only when
        // the list holds the current beam.
        lit << (!ch || ch->beams.isEmpty() || ch->beams.contains(char(curBeam)));
    }
    LightChannels(curItem, &lit);
}

// Renews the cached picture and must run after a change of number, address or cell size. The fill
// is needed because a new QPixmap has undefined contents.
void CMatrixWnd::UpdateItemDraw(int index)
{
    QPixmap& pm = pictures[index];
    if (pm.size() != QSize(cellWidth, cellHeight))
        pm = QPixmap(cellWidth, cellHeight);
    pm.fill(Qt::white);
    QPainter p(&pm);
    DrawItem(&p, index, isNormal);
}

void CMatrixWnd::DrawItem(QPainter* p, int index, eItemState state)
{
    if (zoom == zmCells)
        DrawStandardItem(p, index, state);
    else
        DrawZoomItem(p, index, state, zoom == zmSymbols ? 1.0f : 0.5f);
}

// In the normal state it draws at the origin, into the cell's picture; in the other states
// straight at the cell's place in the widget.
void CMatrixWnd::DrawStandardItem(QPainter* p, int index, eItemState state)
{
    p->setPen(Qt::black);
    p->setFont(VXArial(7));
    QRect r;
    if (state == isNormal) {
        // One pixel less each way, because drawRect's outline extends one pixel beyond the given
        // size and would be cut off at the picture's edge.
        r = QRect(0, 0, cellWidth - 1, cellHeight - 1);
        const int d = universes[index] - firstUniverse;
        // A loaded fixture can lie on a universe below firstUniverse; it is drawn white instead of
        // taking a legend colour.
        p->setBrush(d < 0 ? kPlay : MatrixUniverseColor(d));
    } else {
        r = rects[index].adjusted(0, 0, -1, -1);
        static const QColor brushes[5] = {QColor(), kSel, kLight, kOff, kPlay};
        p->setBrush(brushes[state]);
    }
    p->drawRect(r);
    const QRect upper(r.left(), r.top(), r.width(), r.height() / 2);
    const QRect lower(r.left(), r.top() + r.height() / 2, r.width(), r.height() - r.height() / 2);
    p->drawText(upper, Qt::AlignCenter, QStringLiteral("#%1").arg(numbers[index]));
    p->drawText(lower, Qt::AlignCenter, QStringLiteral("@%1").arg(channels[index] + 1));
}

// One painter serves the cells in turn, so the number and, for the coloured states, the beam
// colours are set before each draw.
void CMatrixWnd::DrawZoomItem(QPainter* p, int index, eItemState state, float scale)
{
    painter.number = numbers[index];
    QPoint at = state == isNormal ? QPoint(0, 0) : rects[index].topLeft();
    if (scale < 1.0f && state != isNormal)
        at *= 2;
    if (state == isOff) {
        painter.DrawBeamOff(p, at, scale);
        return;
    }
    if (state == isPlaying) {
        painter.DrawBeamOn(p, at, scale, curBeam);
        return;
    }
    const QColor c = state == isSelected ? kSel
                     : state == isDropTarget ? kLight
                                             : QColor(156, 156, 164);
    for (QColor& bc : painter.beamColors)
        bc = c;
    painter.Draw(p, at, scale);
}

void CMatrixWnd::UpdateBackground()
{
    // A large matrix makes the grid far larger than its scroll area shows.
    background.Update(this, [this](QPainter& p, QRect const& area) { DrawBackground(p, area); });
    update();
}

// Draws only cells that touch the given area. While editing it copies the cached pictures; during
// play it draws each cell in its off state.
void CMatrixWnd::DrawBackground(QPainter& p, QRect const& area)
{
    p.fillRect(area, Qt::white);
    if (!playing) {
        p.setPen(QPen(kGrid, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        for (int i = 1; i < nbX; i++)
            p.drawLine(cellWidth * i, 0, cellWidth * i, gridHeight);
        for (int j = 1; j < nbY; j++)
            p.drawLine(0, cellHeight * j, gridWidth, cellHeight * j);
    }
    for (int i = 0; i < nbItems && i < rects.size(); i++) {
        if (!rects[i].isValid() || !rects[i].intersects(area))
            continue;
        if (!playing)
            p.drawPixmap(rects[i].topLeft(), pictures[i]);
        else
            DrawItem(&p, i, isOff);
    }
}

// Selection, rubber band, drop target and the playing cell are drawn over the background on each
// paint. A change to one of them therefore needs only update().
void CMatrixWnd::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    background.Paint(p, this, event->rect(), [this](QPainter& q, QRect const& area) { DrawBackground(q, area); });
    if (!playing) {
        if (mode == mmSelect) {
            for (int i : selection)
                DrawItem(&p, i, isSelected);
            if (rubberBandActive && !rubberBand.isEmpty()) {
                p.setPen(QColor(229, 121, 72));
                p.setBrush(Qt::NoBrush);
                p.drawRect(rubberBand);
            }
        } else if (dropTarget >= 0) {
            // An occupied target is redrawn highlighted; otherwise the empty square under the
            // pointer is tinted.
            DrawItem(&p, dropTarget, isDropTarget);
        } else if (!dropTargetRect.isEmpty()) {
            p.fillRect(dropTargetRect, kLight);
        }
    } else if (curItem >= 0) {
        DrawItem(&p, curItem, isPlaying);
    }
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, gridWidth - 1, gridHeight - 1);
}

void CMatrixWnd::mousePressEvent(QMouseEvent* event)
{
    if (playing)
        return;
    const QPoint pt = event->pos();
    const QRect square = TargetSquare(pt);
    if (mode == mmDefault) {
        dragSource = FindItem(square);
        if (dragSource < 0)
            return;
        savedSourceRect = rects[dragSource];
        update(square);
        auto* mime = new QMimeData;
        mime->setData(kMatrixMime, QByteArray());
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->setPixmap(pictures[dragSource]);
        drag->setHotSpot(pt - square.topLeft());
        UpdateBackground();
        // exec() runs its own event loop, so dropEvent and DropOn have already worked on the cells
        // when it returns. runDrag, if set, replaces it; the drag object must then be deleted
        // here, as Qt does that only after exec().
        const Qt::DropAction result = runDrag ? runDrag(drag) : drag->exec(Qt::MoveAction);
        // A drag not ended as a move puts the source back. The index is tested again because
        // events handled during the drag may have changed the lists.
        if (result != Qt::MoveAction && dragSource >= 0 && dragSource < rects.size()) {
            rects[dragSource] = savedSourceRect;
            UpdateBackground();
        }
        if (runDrag)
            drag->deleteLater();
    } else if (mode == mmAddRemove) {
        for (int i = 0; i < nbItems; i++)
            if (rects[i].isValid() && rects[i].contains(pt)) {
                // Remove() works on the selection, so the clicked cell is passed to it that way.
                selection << i;
                Remove();
                return;
            }
        // A square outside the grid (the widget can be larger) takes no cell.
        if (QRect(0, 0, gridWidth, gridHeight).contains(square))
            AddNewItem(square.topLeft());
    } else {
        rubberBandActive = true;
        pressPoint = pt;
        rubberBand = QRect();
        // With Ctrl held the old selection stays, so that the release can add to it or take from
        // it.
        if (!(event->modifiers() & Qt::ControlModifier))
            selection.clear();
    }
}

void CMatrixWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (!rubberBandActive)
        return;
    const QPoint pt = event->pos();
    // Built from the smaller coordinates, so that dragging up or to the left also gives a positive
    // size.
    rubberBand = QRect(std::min(pressPoint.x(), pt.x()), std::min(pressPoint.y(), pt.y()),
                       std::abs(pressPoint.x() - pt.x()), std::abs(pressPoint.y() - pt.y()));
    update();
}

void CMatrixWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (mode != mmSelect)
        return;
    rubberBandActive = false;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // A press without a real drag leaves the band empty and counts as a click on one cell. With
    // Ctrl both ways toggle cells: a selected one is dropped, another is added.
    if (!rubberBand.isEmpty()) {
        for (int i = 0; i < nbItems; i++) {
            if (!rects[i].isValid() || !rects[i].intersects(rubberBand))
                continue;
            if (ctrl && selection.contains(i))
                selection.removeAll(i);
            else if (!selection.contains(i))
                selection << i;
        }
    } else {
        for (int i = 0; i < nbItems; i++)
            if (rects[i].isValid() && rects[i].contains(event->pos())) {
                if (ctrl && selection.contains(i))
                    selection.removeAll(i);
                else if (!selection.contains(i))
                    selection << i;
                break;
            }
    }
    update();
    // Sent even when the selection stayed the same, so receivers should read the selection and not
    // assume a change.
    emit selChanged();
}

void CMatrixWnd::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(kMatrixMime))
        event->accept();
    else
        event->ignore();
}

void CMatrixWnd::dragMoveEvent(QDragMoveEvent* event)
{
    if (!event->mimeData()->hasFormat(kMatrixMime)) {
        dropTarget = -1;
        dropTargetRect = kNull;
        event->ignore();
        update();
        return;
    }
    const QRect square = TargetSquare(event->pos());
    // Stays -1 over an empty square; paintEvent then falls back to dropTargetRect.
    dropTarget = FindItem(square);
    dropTargetRect = square;
    event->setDropAction(Qt::MoveAction);
    event->accept();
    update();
}

void CMatrixWnd::dragLeaveEvent(QDragLeaveEvent* event)
{
    // Both are reset, or the last square would stay highlighted after the drag has left.
    dropTarget = -1;
    dropTargetRect = kNull;
    update();
    event->accept();
}

void CMatrixWnd::dropEvent(QDropEvent* event)
{
    dropTarget = -1;
    dropTargetRect = kNull;
    if (!event->mimeData()->hasFormat(kMatrixMime)) {
        event->ignore();
        return;
    }
    DropOn(TargetSquare(event->pos()));
    UpdateBackground();
    // Accepted as a move even if DropOn refused, which does no harm to the source: DropOn has then
    // already restored its rectangle.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}
