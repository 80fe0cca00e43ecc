#pragma once
#include "FixtureItems.h"
#include "ViewPlaced.h"
#include <QList>
#include <QPoint>
#include <QRect>

class CFixture;
class CFixtureProfile;
class CVXChannel;

// A pixel matrix: fixtures of one profile in columns and rows, with one
// paint cell per beam. Fixtures, cells and keys are parallel lists; the
// matrix owns the cells, not the fixtures.
class CMatrix : public CViewPlaced<CMatrixItem> {
public:
    int id = -1;
    int columns = 0;
    int rows = 0;
    int paintWidth = 0;
    int paintHeight = 0;
    bool temporary = false; // built by GetSelectedMatrix, owned by whoever asked
    eFixtDrawType drawType = eFixtDrawSymbol;
    CFixtureProfile* profile = nullptr; // not owned
    QList<CFixture*> fixtures;
    QList<QRect*> cells; // layout units, 20 per beam position
    QList<int> keys;     // grid index of each fixture, rebuilt by SortFixtArray

    CMatrix(CFixtureProfile* profile, int id, int columns, int rows, CMatrixItem* item);
    CMatrix(CFixtureProfile* profile, int id, int columns, int rows, eFixtDrawType drawType);
    explicit CMatrix(CMatrix* other);
    ~CMatrix();
    CMatrix(CMatrix const&) = delete;
    CMatrix& operator=(CMatrix const&) = delete;

    void InitBeamInfos();
    void SortFixtArray();
    int GetFixtIndex(int i) const;
    CMatrix* GetSelectedMatrix();
    QPoint GetFixturePos(CFixture* fixture) const;
    QPoint GetPaintToolPos(int fixture, int beam) const;
    void FromPaintToolPos(int& fixture, int& beam, int x, int y) const;
    int GetBeamIndex(int fixture, CVXChannel* channel) const;
    int GetBeamIndex(CFixture* fixture, CVXChannel* channel) const;
    int GetMinID() const;
};
