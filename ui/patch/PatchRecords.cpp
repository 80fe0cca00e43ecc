/*
 * Keeps the patch's working records of fixtures and matrices: the DMX range each fixture occupies,
 * its link to a show fixture, and the fixtures and cells grouped under a matrix. Both fixture
 * constructors place their range through SetAddress, which depends on the profile already being
 * set. A matrix looks up its address bounds by scanning its fixtures, and pruning keeps its
 * fixture and cell lists in step by index.
 */
#include "PatchRecords.h"
#include "show/Fixture.h"
#include "show/FixtureProfile.h"
#include "show/Matrix.h"
#include <algorithm>

int PatchChannelCount(CFixtureProfile const* profile)
{
    CVXMode const* mode = profile ? profile->GetCurMode() : nullptr;
    return mode ? int(mode->channels.size()) : 0;
}

CDrawFixture::CDrawFixture(CFixtureProfile* fixtProfile, int fixtUniverse, int fixtAddress, int fixtMatrixId)
    : matrixId(fixtMatrixId), universe(fixtUniverse), profile(fixtProfile)
{
    SetAddress(fixtAddress);
}

// The matrix id, id and name are not taken from the source, while the show fixture pointer is
// shared with it.
CDrawFixture::CDrawFixture(CDrawFixture const& source, int fixtUniverse, int fixtAddress)
    : universe(fixtUniverse), overlap(source.overlap), invertPan(source.invertPan), invertTilt(source.invertTilt),
      fixture(source.fixture), profile(source.profile)
{
    SetAddress(fixtAddress);
}

void CDrawFixture::SetAddress(int first)
{
    // A range running past channel 511 slides back to end there: 12 channels asked for at 505
    // start at 500 and end at 511.
    const int n = PatchChannelCount(profile);
    if (n + first > 511)
        first = 512 - n;
    // A profile of more than 512 channels fits nowhere; it is never offered.
    address = std::max(0, first);
    lastChannel = address + n - 1;
}

void CDrawFixture::SetFixture(CFixture* showFixture)
{
    fixture = showFixture;
    // Null only drops the link; the other fields keep their values.
    if (!fixture)
        return;
    isNew = false;
    id = fixture->id;
    name = fixture->name;
    profile = fixture->profile;
    invertPan = fixture->invertPan;
    invertTilt = fixture->invertTilt;
}

QString CDrawFixture::GetBaseName() const
{
    // Cuts at the last point only, so "A.B.3" gives "A.B".
    const int point = name.lastIndexOf('.');
    return point < 0 ? name : name.left(point);
}

CDrawMatrix::CDrawMatrix(CFixtureProfile* matrixProfile, int matrixId, int matrixColumns, int matrixRows)
    : id(matrixId), columns(matrixColumns), rows(matrixRows), profile(matrixProfile)
{
}

CDrawMatrix::CDrawMatrix(CMatrix* showMatrix)
    : id(showMatrix->id), columns(showMatrix->columns), rows(showMatrix->rows), isNew(false), matrix(showMatrix),
      profile(showMatrix->profile)
{
}

CDrawMatrix::~CDrawMatrix()
{
    // Only the cells are deleted here, not the fixture records.
    qDeleteAll(cells);
}

int CDrawMatrix::GetMinId() const
{
    if (fixtures.isEmpty())
        return 0;
    int least = fixtures[0]->id;
    for (CDrawFixture const* record : fixtures)
        least = std::min(least, record->id);
    return least;
}

int CDrawMatrix::GetFixtIndex(CDrawFixture* record) const
{
    return fixtures.indexOf(record);
}

void CDrawMatrix::GetFirstAddress(int& address, int& universe) const
{
    // Universe outranks address, so universe 1 address 400 comes before universe 2 address 0.
    // Without fixtures both arguments stay untouched.
    CDrawFixture const* first = nullptr;
    for (CDrawFixture const* record : fixtures)
        if (!first || record->universe < first->universe
            || (record->universe == first->universe && record->address < first->address))
            first = record;
    if (first) {
        address = first->address;
        universe = first->universe;
    }
}

void CDrawMatrix::GetLastAddress(int& address, int& universe) const
{
    CDrawFixture const* last = nullptr;
    for (CDrawFixture const* record : fixtures)
        if (!last || record->universe > last->universe
            || (record->universe == last->universe && record->address > last->address))
            last = record;
    if (last) {
        address = last->address;
        universe = last->universe;
    }
}

void CDrawMatrix::RemoveMissingFixtures(QList<CDrawFixture*> const& kept, QList<CDrawFixture*>& patch,
                                        QList<CFixture*>& removed)
{
    // Runs backwards so that removing an entry does not shift the indices still to visit.
    for (int k = fixtures.size() - 1; k >= 0; k--) {
        CDrawFixture* record = fixtures[k];
        if (kept.contains(record))
            continue;
        // Show fixtures are handed to the caller, not deleted.
        if (!record->isNew && record->fixture)
            removed.append(record->fixture);
        // The patch must lose its pointer before the record is freed.
        patch.removeOne(record);
        delete record;
        fixtures.removeAt(k);
        // The cell list may be shorter than the fixture list.
        if (k < cells.size())
            delete cells.takeAt(k);
    }
}
