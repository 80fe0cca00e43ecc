#pragma once
#include <QList>
#include <QRect>
#include <QString>

class CFixture;
class CFixtureProfile;
class CMatrix;

// The channels of the profile's current mode; 0 without a profile or when the
// current mode index is out of range. The patch editor's channel count: the
// analysed count (nbChannels) of a fresh or edited profile is not yet made.
int PatchChannelCount(CFixtureProfile const* profile);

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
    bool overlap = false; // a move put it onto another record
    bool invertPan = false;
    bool invertTilt = false;
    CFixture* fixture = nullptr; // not owned; null for a new record
    CFixtureProfile* profile = nullptr; // not owned

    CDrawFixture(CFixtureProfile* profile, int universe, int address, int matrixId);
    // A new record of the source's profile and inversion at another place (Paste).
    CDrawFixture(CDrawFixture const& source, int universe, int address);
    CDrawFixture(CDrawFixture const&) = delete;
    CDrawFixture& operator=(CDrawFixture const&) = delete;

    // Binds the record to a show fixture: id, name, profile and inversion come from it.
    void SetFixture(CFixture* showFixture);
    // Another first channel in the same universe; the fixture never runs past
    // channel 511 (nor starts before 0).
    void SetAddress(int first);
    // The name without its ".id" suffix.
    QString GetBaseName() const;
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
    // The record of a show matrix, without members yet.
    explicit CDrawMatrix(CMatrix* showMatrix);
    ~CDrawMatrix();
    CDrawMatrix(CDrawMatrix const&) = delete;
    CDrawMatrix& operator=(CDrawMatrix const&) = delete;

    int GetMinId() const;
    int GetFixtIndex(CDrawFixture* record) const;
    // Place (first channel, universe) of the lowest or highest member; both
    // left unchanged without members.
    void GetFirstAddress(int& address, int& universe) const;
    void GetLastAddress(int& address, int& universe) const;
    // Drops (and deletes) every member that is not kept: out of the patch
    // list, its cell deleted; a show fixture among them goes to removed.
    void RemoveMissingFixtures(QList<CDrawFixture*> const& kept, QList<CDrawFixture*>& patch,
                               QList<CFixture*>& removed);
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
