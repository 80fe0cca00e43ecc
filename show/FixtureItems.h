#pragma once
#include "FixturePainter.h"
#include "VXColor.h"
#include <QList>
#include <QRect>
#include <QVector>

class CFixture;
class CFixtureProfile;
class CMatrix;
class CSelectedBeam;
class QPainter;

// Item of the fixture view for one fixture outside a matrix. The selection
// lives in the fixture's beam flags; `selected` summarises it for the view.
// A beam-flag list shorter than the beam count reads as unselected where it
// ends. Rect corners are inclusive, in unscaled view coordinates.
class CFixtureItem {
public:
    CFixture* fixture = nullptr; // not owned; for a matrix item its first fixture
    bool isMatrixItem = false;
    bool selected = false;
    QRect rect;
    QRect startRect; // rect when a move of the selection started
    CFixturePainter painter;

    CFixtureItem(CFixture* f, bool matrixItem);
    // Unbound: whoever creates the fixture binds it afterwards.
    CFixtureItem(CFixtureProfile* profile, bool matrixItem);
    CFixtureItem(vxShapeType shape, int number, bool matrixItem);
    virtual ~CFixtureItem() = default;

    // For an item whose painter was never initialised.
    void Init(vxShapeType shape, int number, CFixtureProfile* profile, bool matrixItem);

    virtual void ResetSelection();
    virtual void SelectAll();
    virtual void InvertSelection();
    // Alternating beam flags from first; answers the value the next beam
    // would take, so that the pattern runs on over the next item.
    virtual bool Select12(bool first);
    virtual bool SelectBeam(CFixture* f, int beam);
    virtual void SelectBeams(CSelectedBeam const& beams);
    virtual void DeSelectBeams(CSelectedBeam const& beams);
    virtual void Draw(QPainter* p, float zoom);
    // Click and rubber-band tests; a miss leaves `selected` as it was.
    virtual bool Contains(QPoint const& pt, bool toggle);
    virtual bool Intersects(QRect const& r, bool toggle);

    // The view repaints only what looks different from its last frame. It
    // sees an item as parts: the whole item, or a matrix's cells then its
    // frame. shownLooks holds the Look of each part as the view last
    // painted it whole, 0 where not known.
    QVector<quint64> shownLooks;
    virtual int NbParts() const { return 1; }
    // Scene rectangle of a part, inclusive corners.
    virtual QRect PartRect(int) const { return painter.wholeRect.translated(rect.topLeft()); }
    // Sets the painter's colours as drawing the part would, answers its Look.
    virtual quint64 PartLook(int part, float zoom, bool paintMode, CVXColor const& paintColor);
    // Draw, one part at a time, in part order.
    virtual void DrawPart(QPainter* p, int part, float zoom, bool paintMode, CVXColor const& paintColor);
    // DrawPart right after PartLook of the same part on the same levels: the
    // live colours that pass left are drawn, not worked out a second time.
    void DrawLookedPart(QPainter* p, int part, float zoom, bool paintMode, CVXColor const& paintColor);

protected:
    // The beam-flag pass of a rubber band over the beams of f at offset.
    static bool BandBeams(CFixture* f, CFixturePainter const& painter, QPoint const& offset, QRect const& r,
                          bool toggle, bool clearOutside, bool& anyOn);
    // Symbol colours from the beam flags, then the symbol.
    void DrawSymbol(QPainter* p, QPoint const& pos, float zoom, QList<bool> const& flags);
    void DrawByMode(QPainter* p, QPoint const& pos, float zoom, int drawType, QList<bool>& flags, int dimmer);
    // The colours the drawing of drawType sets, without drawing, and its Look.
    quint64 LookByMode(QPoint const& pos, float zoom, int drawType, QList<bool> const& flags, int dimmer);
};

// Item of the fixture view for a whole matrix: one painter drawing every
// cell, bound to each cell's fixture in turn.
class CMatrixItem : public CFixtureItem {
public:
    CMatrix* matrix = nullptr; // not owned
    // Per cell, per beam: covered by the shape the paint tool is drawing.
    QList<QList<bool>> shapeFlags;

    explicit CMatrixItem(CMatrix* m);
    // Unbound until the patch code calls InitMatrix.
    explicit CMatrixItem(CFixtureProfile* profile);

    // Binds the matrix and sizes the item over its cells.
    void InitMatrix(CMatrix* m);

    void ResetSelection() override;
    void SelectAll() override;
    void InvertSelection() override;
    bool Select12(bool first) override;
    bool SelectBeam(CFixture* f, int beam) override;
    using CFixtureItem::DeSelectBeams;
    using CFixtureItem::SelectBeams;
    virtual void SelectBeams(int cell, CSelectedBeam const& beams);
    virtual void DeSelectBeams(int cell, CSelectedBeam const& beams);

    using CFixtureItem::Contains;
    using CFixtureItem::Draw;
    using CFixtureItem::Intersects;
    void Draw(QPainter* p, float zoom, bool paintMode, CVXColor const& paintColor);
    bool Contains(QPoint const& pt, bool toggle, bool wholeMatrix);
    bool Intersects(QRect const& r, bool toggle, bool wholeMatrix);
    // First cell and beam under pt, each -1 when none.
    bool PaintToolContains(QPoint const& pt, int& cell, int& beam) const;

    int NbParts() const override { return NbCells() + 1; }
    QRect PartRect(int part) const override;
    quint64 PartLook(int part, float zoom, bool paintMode, CVXColor const& paintColor) override;
    void DrawPart(QPainter* p, int part, float zoom, bool paintMode, CVXColor const& paintColor) override;

private:
    int NbCells() const;
    bool AnySelected() const;
    void SetAll(bool on);
};
