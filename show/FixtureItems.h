#pragma once
#include <QRect>

class CFixture;
class CMatrix;

// View items of the fixture view. The model only reads and moves their
// rectangle (inclusive corners, view coordinates); the view owns them.
class CFixtureItem {
public:
    CFixture* fixture = nullptr;
    QRect rect;

    CFixtureItem() = default;
    CFixtureItem(CFixture* f, QRect const& r) : fixture(f), rect(r) {}
};

// One item per matrix, shared by all the matrix's fixtures.
class CMatrixItem {
public:
    CMatrix* matrix = nullptr;
    QRect rect;

    CMatrixItem() = default;
    CMatrixItem(CMatrix* m, QRect const& r) : matrix(m), rect(r) {}
};
