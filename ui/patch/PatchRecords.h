#pragma once
#include <QList>
#include <QRect>
#include <QString>

class CFixture;
class CFixtureProfile;
class CMatrix;

// The patch editor's record of one fixture to patch: a new one, or an
// existing fixture of the show with its edited address, id and name.
class CDrawFixture {
public:
    QString name;
    int id = -1;
    int matrixId = -1;
    int address = 0; // first channel, 0-based
    int lastChannel = 0;
    int universe = 0;
    bool isNew = true;
    bool invertPan = false;
    bool invertTilt = false;
    CFixture* fixture = nullptr; // not owned; null for a new record
    CFixtureProfile* profile = nullptr; // not owned

    CDrawFixture(CFixtureProfile* profile, int universe, int address, int matrixId);
    CDrawFixture(CDrawFixture const&) = delete;
    CDrawFixture& operator=(CDrawFixture const&) = delete;

    // Binds the record to a show fixture: id, name, profile and inversion come from it.
    void SetFixture(CFixture* showFixture);
};

// The patch editor's record of one matrix: its fixture records and,
// parallel, one cell rectangle each (the cells owned).
class CDrawMatrix {
public:
    int id = -1;
    int columns = 0;
    int rows = 0;
    bool isNew = true;
    bool edited = false; // the matrix editor changed it
    CMatrix* matrix = nullptr; // not owned; null for a new record
    CFixtureProfile* profile = nullptr; // not owned
    QList<CDrawFixture*> fixtures; // not owned
    QList<QRect*> cells;           // owned

    CDrawMatrix(CFixtureProfile* profile, int id, int columns, int rows);
    ~CDrawMatrix();
    CDrawMatrix(CDrawMatrix const&) = delete;
    CDrawMatrix& operator=(CDrawMatrix const&) = delete;
};

// What the patch tab hands over on OK; it owns the records. The fixture
// records list every fixture, those of the matrices included, which are also
// in their matrix record.
struct CPatchLists {
    QList<CDrawFixture*> fixtures;
    QList<CDrawMatrix*> matrices;
    QList<CFixture*> removedFixtures;
    QList<CMatrix*> removedMatrices;
};
