#include "Matrix.h"

CMatrix::CMatrix(CFixtureProfile* matrixProfile, int matrixId, int nbColumns, int nbRows, CMatrixItem* matrixItem)
    : id(matrixId), columns(nbColumns), rows(nbRows), profile(matrixProfile)
{
    item = matrixItem;
}

CMatrix::CMatrix(CFixtureProfile* matrixProfile, int matrixId, int nbColumns, int nbRows, eFixtDrawType type)
    : id(matrixId), columns(nbColumns), rows(nbRows), drawType(type), profile(matrixProfile)
{
}

CMatrix::CMatrix(CMatrix* other)
    : id(other->id), columns(other->columns), rows(other->rows), profile(other->profile)
{
}

CMatrix::~CMatrix()
{
    qDeleteAll(cells);
}

void CMatrix::InitBeamInfos() {}
void CMatrix::SortFixtArray() {}
int CMatrix::GetFixtIndex(int) const { return 0; }
CMatrix* CMatrix::GetSelectedMatrix() { return this; }
QPoint CMatrix::GetFixturePos(CFixture*) const { return QPoint(0, 0); }
QPoint CMatrix::GetPaintToolPos(int, int) const { return QPoint(0, 0); }
void CMatrix::FromPaintToolPos(int& fixture, int& beam, int, int) const { fixture = beam = -1; }
int CMatrix::GetBeamIndex(int, CVXChannel*) const { return 0; }
int CMatrix::GetBeamIndex(CFixture*, CVXChannel*) const { return -1; }
int CMatrix::GetMinID() const { return 65535; }
