/*
 * Keeps the beam selection of the fixture view's items, tests clicks and rubber bands against
 * their beams, and draws them or computes the Look that tells the view whether a repaint is
 * needed. Selection state sits in each fixture's selectedBeams, and the selected flag sums it up
 * after a change. The Look pass and the drawing pass pick their colours by the same draw mode, and
 * DrawLookedPart lets the second reuse what the first left in the painter. A matrix shares one
 * painter between its cells, so it is bound to a cell's fixture before that cell is hashed or
 * drawn.
 */
#include "FixtureItems.h"
#include "Fixture.h"
#include "FixtureProfile.h"
#include "Matrix.h"
#include "Show.h"
#include "effects/Effect.h"
#include <QPainter>
#include <QPen>
#include <algorithm>

namespace {
const QColor selectedSymbol(247, 182, 131);
const QColor idleSymbol(156, 156, 164);

bool AnyFlag(QList<bool> const& flags)
{
    return std::find(flags.begin(), flags.end(), true) != flags.end();
}

// Percent of the colour effect being edited, divided out of the live colours
// in draw mode 3; -1 while no colour effect is being edited.
int EffectDimmer()
{
    // The -1 passes through to Undimmed, which then leaves the live colours as they are.
    if (!pShow || !pShow->effectWndShown)
        return -1;
    CEffect const* effect = pShow->effectGenerator.effect;
    if (!effect || !effect->IsColorEffect())
        return -1;
    return static_cast<CColorEffect const*>(effect)->intensity;
}

vxShapeType ShapeOf(CFixtureProfile const* profile)
{
    return vxShapeType(profile ? profile->shapeType : vxShapeRect);
}

// Sets (on) or clears the flags marked in beams, over the beams that the
// flag list, the item and the marks all have; answers whether any was marked.
bool MarkBeams(QList<bool>& flags, int nbBeams, CSelectedBeam const& beams, bool on)
{
    // The shortest list sets the range: with 4 flags, 6 beams and 5 marks, only beams 0 to 3 are
    // touched.
    const int n = std::min({int(flags.size()), nbBeams, int(beams.beams.size())});
    bool marked = false;
    for (int i = 0; i < n; i++)
        if (beams.beams[i]) {
            flags[i] = on;
            marked = true;
        }
    return marked;
}
}

// ---- CFixtureItem

CFixtureItem::CFixtureItem(CFixture* f, bool matrixItem)
    : fixture(f), isMatrixItem(matrixItem)
{
    CFixtureProfile* profile = f ? f->profile : nullptr;
    painter.Init(ShapeOf(profile), f ? f->id : 0, profile, 20, 20);
    rect = painter.wholeRect;
    // DrawLive and DrawPicture draw nothing until the painter has a fixture of its own; the item's
    // pointer alone is not enough.
    painter.fixture = f;
}

// Takes the beam layout from the profile now; binding later must set both fixture and
// painter.fixture, since selection uses the first and live colours the second.
CFixtureItem::CFixtureItem(CFixtureProfile* profile, bool matrixItem)
    : isMatrixItem(matrixItem)
{
    painter.Init(ShapeOf(profile), 0, profile, 20, 20);
    rect = painter.wholeRect;
}

CFixtureItem::CFixtureItem(vxShapeType shape, int number, bool matrixItem)
    : isMatrixItem(matrixItem)
{
    painter.Init(shape, number, nullptr, 20, 20);
    rect = painter.wholeRect;
}

// painter.Init appends to the beam lists without emptying them, which is why this may run only
// once per painter. The rect returns to the origin, so a position must be set afterwards, and the
// fixture pointer is left as it was.
void CFixtureItem::Init(vxShapeType shape, int number, CFixtureProfile* profile, bool matrixItem)
{
    isMatrixItem = matrixItem;
    selected = false;
    painter.Init(shape, number, profile, 20, 20);
    rect = painter.wholeRect;
}

void CFixtureItem::ResetSelection()
{
    if (fixture)
        std::fill(fixture->selectedBeams.begin(), fixture->selectedBeams.end(), false);
    selected = false;
}

void CFixtureItem::SelectAll()
{
    if (!fixture)
        return;
    std::fill(fixture->selectedBeams.begin(), fixture->selectedBeams.end(), true);
    selected = true;
}

void CFixtureItem::InvertSelection()
{
    if (!fixture)
        return;
    for (bool& flag : fixture->selectedBeams)
        flag = !flag;
    selected = AnyFlag(fixture->selectedBeams);
}

bool CFixtureItem::Select12(bool first)
{
    if (!fixture)
        return first;
    QList<bool>& flags = fixture->selectedBeams;
    // The value flips once per painter beam, even where the flag list has ended, so the pattern
    // keeps its step. Three beams starting with true get 1, 0, 1, and the next item starts with
    // false.
    for (int b = 0; b < painter.nbBeams; b++, first = !first)
        if (b < flags.size())
            flags[b] = first;
    selected = AnyFlag(flags);
    return first;
}

// The answer tells whether f belongs to this item, not whether a beam was selected: an
// out-of-range beam still gives true, so a caller searching by fixture can stop.
bool CFixtureItem::SelectBeam(CFixture* f, int beam)
{
    if (!fixture || f != fixture)
        return false;
    if (beam >= 0 && beam < painter.nbBeams && beam < f->selectedBeams.size()) {
        f->selectedBeams[beam] = true;
        selected = true;
    }
    return true;
}

void CFixtureItem::SelectBeams(CSelectedBeam const& beams)
{
    if (fixture && MarkBeams(fixture->selectedBeams, painter.nbBeams, beams, true))
        selected = true;
}

void CFixtureItem::DeSelectBeams(CSelectedBeam const& beams)
{
    if (fixture && MarkBeams(fixture->selectedBeams, painter.nbBeams, beams, false))
        selected = AnyFlag(fixture->selectedBeams);
}

void CFixtureItem::DrawSymbol(QPainter* p, QPoint const& pos, float zoom, QList<bool> const& flags)
{
    for (int i = 0; i < painter.nbBeams; i++)
        painter.beamColors[i] = flags.value(i) ? selectedSymbol : idleSymbol;
    painter.Draw(p, pos, zoom);
}

void CFixtureItem::DrawByMode(QPainter* p, QPoint const& pos, float zoom, int drawType, QList<bool>& flags,
                              int dimmer)
{
    switch (drawType) {
    case eFixtDrawPicture:
        painter.DrawPicture(p, pos, zoom, flags);
        break;
    case eFixtDrawColors:
        painter.DrawLive(p, pos, zoom, flags, -1);
        break;
    case eFixtDrawFullColors:
        painter.DrawLive(p, pos, zoom, flags, dimmer);
        break;
    default:
        DrawSymbol(p, pos, zoom, flags);
        break;
    }
}

// Must set the same colours as DrawByMode for each mode, since the Look is hashed from them: a
// difference between the two would leave a changed item unpainted or repaint an unchanged one.
quint64 CFixtureItem::LookByMode(QPoint const& pos, float zoom, int drawType, QList<bool> const& flags, int dimmer)
{
    switch (drawType) {
    case eFixtDrawPicture:
        break;
    case eFixtDrawColors:
    case eFixtDrawFullColors:
        // The result stays in the painter, where DrawLookedPart can use it for the drawing that
        // follows.
        if (painter.fixture)
            painter.ComputeLiveColors();
        break;
    default:
        drawType = eFixtDrawSymbol;
        for (int i = 0; i < painter.nbBeams; i++)
            painter.beamColors[i] = flags.value(i) ? selectedSymbol : idleSymbol;
        break;
    }
    // Only the full-colours mode divides the effect dimmer out, so in other modes a change of
    // intensity does not alter the Look.
    return painter.Look(pos, zoom, drawType, flags, drawType == eFixtDrawFullColors ? dimmer : -1);
}

quint64 CFixtureItem::PartLook(int, float zoom, bool, CVXColor const&)
{
    if (!fixture)
        return LookByMode(rect.topLeft(), zoom, eFixtDrawSymbol, {}, -1);
    const int mode = fixture->drawType;
    return LookByMode(rect.topLeft(), zoom, mode, fixture->selectedBeams,
                      mode == eFixtDrawFullColors ? EffectDimmer() : -1);
}

void CFixtureItem::DrawPart(QPainter* p, int, float zoom, bool, CVXColor const&)
{
    Draw(p, zoom);
}

void CFixtureItem::DrawLookedPart(QPainter* p, int part, float zoom, bool paintMode, CVXColor const& paintColor)
{
    // A pass that changed the fixture's kept colours may give other beam
    // colours when run again, as drawing always did.
    painter.liveReady = painter.LiveSettled();
    DrawPart(p, part, zoom, paintMode, paintColor);
    // DrawLive takes the flag down itself, but symbol and picture drawing never look at it; left
    // up, it would make a later DrawLive show old colours.
    painter.liveReady = false;
}

void CFixtureItem::Draw(QPainter* p, float zoom)
{
    if (!fixture) {
        DrawSymbol(p, rect.topLeft(), zoom, {});
        return;
    }
    const int mode = fixture->drawType;
    DrawByMode(p, rect.topLeft(), zoom, mode, fixture->selectedBeams,
               mode == eFixtDrawFullColors ? EffectDimmer() : -1);
}

bool CFixtureItem::Contains(QPoint const& pt, bool toggle)
{
    const bool was = selected;
    // Cleared first so that it can gather the answers of SelectBeam; was puts it back on a miss.
    selected = false;
    bool hit = false;
    if (fixture)
        for (int b = 0; b < painter.nbBeams; b++)
            if (painter.beamRects[b].translated(rect.topLeft()).contains(pt)) {
                hit = true;
                if (fixture->SelectBeam(b, toggle, true))
                    selected = true;
            }
    if (!hit) {
        selected = was;
        return false;
    }
    // A toggle may have turned the clicked beam off while others remain on, so all flags count.
    if (toggle)
        selected = AnyFlag(fixture->selectedBeams);
    return true;
}

// One pass serves both kinds of item: hit reports geometry alone, while anyOn gathers over calls,
// so the caller starts it at false. With clearOutside, beams outside the band lose their flag.
bool CFixtureItem::BandBeams(CFixture* f, CFixturePainter const& painter, QPoint const& offset, QRect const& r,
                             bool toggle, bool clearOutside, bool& anyOn)
{
    QList<bool>& flags = f->selectedBeams;
    bool hit = false;
    for (int b = 0; b < painter.nbBeams; b++) {
        const bool inside = painter.beamRects[b].translated(offset).intersects(r);
        hit = hit || inside;
        if (b >= flags.size())
            continue;
        if (inside) {
            flags[b] = toggle ? !flags[b] : true;
            anyOn = anyOn || flags[b];
        } else if (clearOutside) {
            flags[b] = false;
        }
    }
    return hit;
}

bool CFixtureItem::Intersects(QRect const& r, bool toggle)
{
    const bool was = selected;
    bool anyOn = false;
    if (!fixture || !BandBeams(fixture, painter, rect.topLeft(), r, toggle, false, anyOn)) {
        selected = was;
        return false;
    }
    // Without toggle, beams in the band were just set, so anyOn is enough; after a toggle, beams
    // outside may be the only ones left on.
    selected = toggle ? AnyFlag(fixture->selectedBeams) : anyOn;
    return true;
}

// ---- CMatrixItem

CMatrixItem::CMatrixItem(CMatrix* m)
    : CFixtureItem(m->fixtures.value(0), true)
{
    // The base has laid out the painter from the first fixture by now, which InitMatrix needs: it
    // sizes the shape flags by painter.nbBeams.
    InitMatrix(m);
}

CMatrixItem::CMatrixItem(CFixtureProfile* profile)
    : CFixtureItem(profile, true)
{
}

void CMatrixItem::InitMatrix(CMatrix* m)
{
    matrix = m;
    shapeFlags.clear();
    int w = 0, h = 0;
    for (QRect const* cell : m->cells) {
        QList<bool> flags;
        flags.reserve(painter.nbBeams);
        for (int b = 0; b < painter.nbBeams; b++)
            flags.append(false);
        shapeFlags.append(flags);
        w = std::max(w, cell->right());
        h = std::max(h, cell->bottom());
    }
    // The far corner stops one unit short of the furthest cell: cells reaching right 59 give left
    // + 58, and the frame's rectangle adds the unit back. With no cells the width is zero.
    rect.setRight(rect.left() + w - 1);
    rect.setBottom(rect.top() + h - 1);
}

int CMatrixItem::NbCells() const
{
    // Cells and fixtures are paired by index, so only indices both lists have count. An unbound
    // item answers 0, which keeps the loops bounded by it off the null matrix.
    return matrix ? std::min(matrix->cells.size(), matrix->fixtures.size()) : 0;
}

bool CMatrixItem::AnySelected() const
{
    for (int c = 0; c < NbCells(); c++)
        if (AnyFlag(matrix->fixtures[c]->selectedBeams))
            return true;
    return false;
}

void CMatrixItem::SetAll(bool on)
{
    for (int c = 0; c < NbCells(); c++) {
        QList<bool>& flags = matrix->fixtures[c]->selectedBeams;
        std::fill(flags.begin(), flags.end(), on);
    }
}

void CMatrixItem::ResetSelection()
{
    SetAll(false);
    selected = false;
}

void CMatrixItem::SelectAll()
{
    SetAll(true);
    selected = true;
}

void CMatrixItem::InvertSelection()
{
    for (int c = 0; c < NbCells(); c++)
        for (bool& flag : matrix->fixtures[c]->selectedBeams)
            flag = !flag;
    selected = AnySelected();
}

bool CMatrixItem::Select12(bool first)
{
    for (int c = 0; c < NbCells(); c++) {
        QList<bool>& flags = matrix->fixtures[c]->selectedBeams;
        // first is not reset per cell, so the pattern crosses cell borders: with three beams a
        // cell, 1, 0, 1 is followed by 0, 1, 0.
        for (int b = 0; b < painter.nbBeams; b++, first = !first)
            if (b < flags.size())
                flags[b] = first;
    }
    selected = AnySelected();
    return first;
}

bool CMatrixItem::SelectBeam(CFixture* f, int beam)
{
    const int cell = matrix ? matrix->fixtures.indexOf(f) : -1;
    if (cell < 0 || cell >= NbCells())
        return false;
    if (beam >= 0 && beam < painter.nbBeams && beam < f->selectedBeams.size()) {
        f->selectedBeams[beam] = true;
        selected = true;
    }
    return true;
}

void CMatrixItem::SelectBeams(int cell, CSelectedBeam const& beams)
{
    if (cell >= 0 && cell < NbCells()
        && MarkBeams(matrix->fixtures[cell]->selectedBeams, painter.nbBeams, beams, true))
        selected = true;
}

void CMatrixItem::DeSelectBeams(int cell, CSelectedBeam const& beams)
{
    if (cell >= 0 && cell < NbCells()
        && MarkBeams(matrix->fixtures[cell]->selectedBeams, painter.nbBeams, beams, false))
        selected = AnySelected();
}

void CMatrixItem::Draw(QPainter* p, float zoom, bool paintMode, CVXColor const& paintColor)
{
    for (int part = 0; part < NbParts(); part++)
        DrawPart(p, part, zoom, paintMode, paintColor);
}

QRect CMatrixItem::PartRect(int part) const
{
    if (part >= NbCells())
        return QRect(rect.topLeft(), rect.bottomRight() + QPoint(1, 1));
    return painter.wholeRect.translated(rect.topLeft() + matrix->cells[part]->topLeft());
}

quint64 CMatrixItem::PartLook(int part, float zoom, bool paintMode, CVXColor const& paintColor)
{
    if (part >= NbCells()) {
        // The frame: drawn over the cells while the matrix is selected.
        quint64 h = MixLook(0xcbf29ce484222325ull, selected && !paintMode ? 1 : 2);
        for (int v : {rect.left(), rect.top(), rect.right(), rect.bottom()})
            h = MixLook(h, quint32(v));
        return MixLook(h, ZoomLook(zoom)) | 1;
    }
    CFixture* f = matrix->fixtures[part];
    // The shared painter still points at the cell handled before, and would read that fixture's
    // levels.
    painter.fixture = f;
    const QPoint pos = rect.topLeft() + matrix->cells[part]->topLeft();
    if (!paintMode) {
        const int mode = matrix->drawType;
        return LookByMode(pos, zoom, mode, f->selectedBeams, mode == eFixtDrawFullColors ? EffectDimmer() : -1);
    }
    // The paint tool's preview: the live colours, the shape's beams over them.
    quint64 h = LookByMode(pos, zoom, eFixtDrawColors, f->selectedBeams, -1);
    h = MixLook(h, (quint64(paintColor.r) << 16) | (quint64(paintColor.g) << 8) | paintColor.b);
    for (bool shown : shapeFlags.value(part))
        h = MixLook(h, shown ? 3 : 4);
    // Mixing may have cleared the low bit that Look set; setting it again keeps the value from
    // being 0, which means not known.
    return h | 1;
}

void CMatrixItem::DrawPart(QPainter* p, int part, float zoom, bool paintMode, CVXColor const& paintColor)
{
    if (part >= NbCells()) {
        if (!selected || paintMode)
            return;
        static const QPen framePen(QBrush(QColor(229, 121, 72)), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        p->save();
        p->scale(zoom, zoom);
        p->setPen(framePen);
        p->setBrush(Qt::NoBrush);
        p->drawRect(QRect(rect.topLeft(), rect.bottomRight() + QPoint(1, 1)));
        p->restore();
        return;
    }
    CFixture* f = matrix->fixtures[part];
    painter.fixture = f;
    const QPoint pos = rect.topLeft() + matrix->cells[part]->topLeft();
    if (paintMode) {
        if (part < shapeFlags.size())
            painter.DrawShape(p, pos, zoom, shapeFlags[part], QColor(paintColor.r, paintColor.g, paintColor.b),
                              f->selectedBeams, -1);
        return;
    }
    const int mode = matrix->drawType;
    DrawByMode(p, pos, zoom, mode, f->selectedBeams, mode == eFixtDrawFullColors ? EffectDimmer() : -1);
}

bool CMatrixItem::Contains(QPoint const& pt, bool toggle, bool wholeMatrix)
{
    const bool was = selected;
    selected = false;
    bool hit = false;
    int keptCell = -1, keptBeam = -1;
    for (int c = 0; c < NbCells(); c++) {
        const QPoint offset = rect.topLeft() + matrix->cells[c]->topLeft();
        for (int b = 0; b < painter.nbBeams; b++) {
            if (!painter.beamRects[b].translated(offset).contains(pt))
                continue;
            if (wholeMatrix) {
                SelectAll();
                return true;
            }
            hit = true;
            // Overlapping cells can both be hit; the last beam that SelectBeam answers true for is
            // the one kept.
            if (matrix->fixtures[c]->SelectBeam(b, toggle, true)) {
                selected = true;
                keptCell = c;
                keptBeam = b;
            }
        }
    }
    if (!hit) {
        selected = was;
        return false;
    }
    // A plain click leaves at most one beam in the whole matrix: everything is cleared, including
    // what SelectBeam set, then the kept beam is turned on again.
    if (!toggle) {
        SetAll(false);
        if (keptCell >= 0)
            matrix->fixtures[keptCell]->selectedBeams[keptBeam] = true;
    } else if (!selected) {
        selected = AnySelected();
    }
    return true;
}

bool CMatrixItem::Intersects(QRect const& r, bool toggle, bool wholeMatrix)
{
    const bool was = selected;
    bool hit = false;
    // The hit test runs on its own first, because BandBeams with clearOutside would wipe the flags
    // of cells even when the band misses them all.
    for (int c = 0; c < NbCells() && !hit; c++) {
        const QPoint offset = rect.topLeft() + matrix->cells[c]->topLeft();
        for (int b = 0; b < painter.nbBeams && !hit; b++)
            hit = painter.beamRects[b].translated(offset).intersects(r);
    }
    if (!hit) {
        selected = was;
        return false;
    }
    if (wholeMatrix) {
        SelectAll();
        return true;
    }
    // clearOutside is !toggle: a plain band replaces the matrix's selection, a toggling one leaves
    // outside beams alone.
    bool anyOn = false;
    for (int c = 0; c < NbCells(); c++)
        BandBeams(matrix->fixtures[c], painter, rect.topLeft() + matrix->cells[c]->topLeft(), r, toggle, !toggle,
                  anyOn);
    selected = anyOn || (toggle && AnySelected());
    return true;
}

bool CMatrixItem::PaintToolContains(QPoint const& pt, int& cell, int& beam) const
{
    cell = beam = -1;
    // Scans in cell order and returns at the first match, so where cells overlap the lowest index
    // wins. The selection is not touched.
    for (int c = 0; c < NbCells(); c++) {
        const QPoint offset = rect.topLeft() + matrix->cells[c]->topLeft();
        for (int b = 0; b < painter.nbBeams; b++)
            if (painter.beamRects[b].translated(offset).contains(pt)) {
                cell = c;
                beam = b;
                return true;
            }
    }
    return false;
}
