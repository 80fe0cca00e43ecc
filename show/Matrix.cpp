/*
 * Maps the fixtures of a pixel matrix between three coordinate systems: layout units (20 per beam
 * position), paint cells, and a row-by-row index. Cell rectangles hold each fixture's place, and
 * the profile's beam positions refine that place to single beams. SortFixtArray puts the parallel
 * lists into grid order and stores the keys that GetBeamIndex reads for profiles with at most one
 * beam. FromPaintToolPos treats list positions as grid indexes, so it relies on that order and on
 * a grid without gaps. GetSelectedMatrix builds a smaller matrix from the same fixtures with its
 * own cells.
 */
#include "Matrix.h"
#include "Fixture.h"
#include "FixtureProfile.h"
#include <algorithm>
#include <climits>

namespace {
int BeamCount(CFixtureProfile const* profile)
{
    // A null profile counts as no beams, so the callers' checks on this count also guard their
    // access to the profile.
    return profile ? int(profile->beamPositions.size()) : 0;
}

// Layout units of one fixture cell: 20 per beam position.
int CellUnits(CFixtureProfile const* profile, bool x)
{
    if (BeamCount(profile) == 0)
        return 20;
    // beamXMax is the highest position, not a count: a maximum of 3 gives (3 + 1) * 20 = 80 units.
    return int(((x ? profile->beamXMax : profile->beamYMax) + 1.0f) * 20.0f);
}

// Offset of a beam's paint square inside its cell, in layout units.
int BeamOffset(float pos)
{
    return int(pos * 20.0f);
}
}

CMatrix::CMatrix(CFixtureProfile* matrixProfile, int matrixId, int nbColumns, int nbRows, CMatrixItem* matrixItem)
    : CMatrix(matrixProfile, matrixId, nbColumns, nbRows, eFixtDrawSymbol)
{
    item = matrixItem;
}

CMatrix::CMatrix(CFixtureProfile* matrixProfile, int matrixId, int nbColumns, int nbRows, eFixtDrawType type)
    : id(matrixId), columns(nbColumns), rows(nbRows), drawType(type), profile(matrixProfile)
{
    InitBeamInfos();
}

CMatrix::CMatrix(CMatrix* other)
    : id(other->id), columns(other->columns), rows(other->rows), paintWidth(other->paintWidth),
      paintHeight(other->paintHeight), temporary(other->temporary), drawType(other->drawType),
      profile(other->profile), fixtures(other->fixtures), keys(other->keys)
{
    // The cells are cloned because each matrix deletes its own; the fixture pointers are shared.
    item = other->item;
    for (QRect* cell : other->cells)
        cells.append(new QRect(*cell));
}

CMatrix::~CMatrix()
{
    qDeleteAll(cells);
}

void CMatrix::InitBeamInfos()
{
    // With fewer than two beams, a whole fixture is one paint cell.
    if (BeamCount(profile) >= 2) {
        // Two decimals of a fractional beam extent are kept.
        paintWidth = int((profile->beamXMax + 1.0f) * 100.0f) * columns / 100;
        paintHeight = int((profile->beamYMax + 1.0f) * 100.0f) * rows / 100;
    } else {
        paintWidth = columns;
        paintHeight = rows;
    }
}

// Grid index counted row by row: with 4 columns, an 80 x 20 cell at left 160, top 20 gives 2 + 4 *
// 20 / 20 = 6.
int CMatrix::GetFixtIndex(int i) const
{
    QRect const* cell = cells.value(i, nullptr);
    if (!cell || cell->width() <= 0 || cell->height() <= 0)
        return INT_MAX; // a cell taken out of the grid sorts last
    return cell->left() / cell->width() + (columns * cell->top()) / cell->height();
}

void CMatrix::SortFixtArray()
{
    if (fixtures.isEmpty())
        return;
    // The keys are computed before the swap below, because GetFixtIndex reads the cells that it
    // empties.
    QList<int> newKeys;
    for (int i = 0; i < fixtures.size(); i++)
        newKeys.append(GetFixtIndex(i));
    QList<CFixture*> oldFixtures;
    QList<QRect*> oldCells;
    oldFixtures.swap(fixtures);
    oldCells.swap(cells);
    keys.clear();
    for (int i = 0; i < oldFixtures.size(); i++) {
        int key = newKeys[i];
        // upper_bound inserts after equal keys, so fixtures sharing a grid index keep their
        // earlier order.
        int at = int(std::upper_bound(keys.begin(), keys.end(), key) - keys.begin());
        fixtures.insert(at, oldFixtures[i]);
        cells.insert(at, oldCells.value(i, nullptr));
        keys.insert(at, key);
    }
    // Cells without a fixture stay at the end.
    for (int i = oldFixtures.size(); i < oldCells.size(); i++)
        cells.append(oldCells[i]);
}

// Returns this matrix itself when it has an item and no fixture has an unselected beam; otherwise
// a new matrix that the caller must delete. Check temporary before deleting the result.
CMatrix* CMatrix::GetSelectedMatrix()
{
    bool all = item != nullptr;
    for (int i = 0; all && i < fixtures.size(); i++)
        all = !fixtures[i]->selectedBeams.contains(false);
    if (all)
        return this;

    int ux = CellUnits(profile, true);
    int uy = CellUnits(profile, false);
    int minX = columns * ux, minY = rows * uy, maxX = 0, maxY = 0;
    bool any = false;
    for (int i = 0; i < fixtures.size() && i < cells.size(); i++) {
        if (!fixtures[i]->selectedBeams.contains(true))
            continue;
        any = true;
        minX = std::min(minX, cells[i]->left());
        minY = std::min(minY, cells[i]->top());
        maxX = std::max(maxX, cells[i]->left());
        maxY = std::max(maxY, cells[i]->top());
    }
    // Nothing selected gives an empty matrix rather than negative sizes.
    int nbColumns = any ? (maxX - minX) / ux + 1 : 0;
    int nbRows = any ? (maxY - minY) / uy + 1 : 0;
    auto* selected = new CMatrix(profile, id, nbColumns, nbRows, eFixtDrawSymbol);
    selected->temporary = true;
    if (any) {
        // The box spans the cells' top-left corners, so unselected fixtures lying inside it are
        // taken along too.
        QRect region(QPoint(minX, minY), QPoint(maxX + 2, maxY + 2));
        for (int i = 0; i < fixtures.size() && i < cells.size(); i++) {
            if (!region.contains(cells[i]->topLeft()))
                continue;
            selected->fixtures.append(fixtures[i]);
            // Shifted so that the box starts at 0,0. With 80-unit cells, selected lefts of 80 and
            // 240 give 3 columns, and the cell at 240 moves to 160.
            selected->cells.append(new QRect(cells[i]->translated(-minX, -minY)));
        }
        // The keys must be rebuilt, as grid indexes depend on the new column count.
        selected->SortFixtArray();
    }
    return selected;
}

QPoint CMatrix::GetFixturePos(CFixture* fixture) const
{
    int i = fixtures.indexOf(fixture);
    QRect const* cell = cells.value(i, nullptr);
    // An unknown fixture gives 0,0, which is also a valid corner position.
    return i >= 0 && cell ? cell->topLeft() : QPoint(0, 0);
}

QPoint CMatrix::GetPaintToolPos(int fixture, int beam) const
{
    // The fixture index is not checked here and must be valid; a beam out of range falls back to
    // the cell's corner.
    QRect const* cell = cells[fixture];
    if (BeamCount(profile) < 2 || beam < 0 || beam >= BeamCount(profile))
        return QPoint(cell->left() / 20, cell->top() / 20);
    auto const& pos = profile->beamPositions[beam];
    return QPoint((cell->left() + BeamOffset(pos.x)) / 20, (cell->top() + BeamOffset(pos.y)) / 20);
}

// Reverse of GetPaintToolPos. Both results stay -1 when no fixture is hit; a hit between beam
// squares sets the fixture but leaves beam at -1.
void CMatrix::FromPaintToolPos(int& fixture, int& beam, int x, int y) const
{
    fixture = -1;
    beam = -1;
    int count = std::min(fixtures.size(), cells.size());
    if (BeamCount(profile) < 2) {
        int f = y * columns + x;
        if (f >= 0 && f < count) {
            fixture = f;
            beam = 0;
        }
        return;
    }
    int mx = 0, my = 0;
    for (auto const& pos : profile->beamPositions) {
        mx = std::max(mx, BeamOffset(pos.x));
        my = std::max(my, BeamOffset(pos.y));
    }
    int px = x * 20;
    int py = y * 20;
    // With beams at x 0 to 3, mx is 60: paint column 5 gives 100 / 80 = fixture column 1, and its
    // beam at position 1 covers units 100 to 119.
    int f = px / (mx + 20) + (py / (my + 20)) * columns;
    if (f < 0 || f >= count)
        return;
    fixture = f;
    QRect const* cell = cells[f];
    for (int b = 0; b < profile->beamPositions.size(); b++) {
        auto const& pos = profile->beamPositions[b];
        QRect square(cell->left() + BeamOffset(pos.x), cell->top() + BeamOffset(pos.y), 20, 20);
        if (square.contains(px, py)) {
            beam = b;
            return;
        }
    }
}

int CMatrix::GetBeamIndex(int fixture, CVXChannel* channel) const
{
    int nbBeams = BeamCount(profile);
    if (nbBeams <= 1)
        return keys.value(fixture, GetFixtIndex(fixture));
    int beam = 0;
    if (channel && !channel->beams.isEmpty()) {
        // Read as signed, so a byte of 255 becomes -1 and beam 0 is kept.
        int first = static_cast<signed char>(channel->beams[0]);
        if (first >= 0 && first < nbBeams)
            beam = first;
    }
    auto const& pos = profile->beamPositions[beam];
    QRect const* cell = cells[fixture];
    // Kept inside the paint grid: a cell on the grid's edge must not give an
    // index past the last beam.
    int col = std::clamp((cell->left() + BeamOffset(pos.x)) / 20, 0, std::max(0, paintWidth - 1));
    int row = std::clamp((cell->top() + BeamOffset(pos.y)) / 20, 0, std::max(0, paintHeight - 1));
    // With a paint width of 16, column 5 in row 1 gives 21.
    return col + row * paintWidth;
}

int CMatrix::GetBeamIndex(CFixture* fixture, CVXChannel* channel) const
{
    int i = fixtures.indexOf(fixture);
    return i < 0 ? -1 : GetBeamIndex(i, channel);
}

int CMatrix::GetMinID() const
{
    // Also the result for a matrix without fixtures.
    int min = 65535;
    for (CFixture const* fixture : fixtures)
        min = std::min(min, fixture->id);
    return min;
}
