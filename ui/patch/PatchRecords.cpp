#include "PatchRecords.h"
#include "show/Fixture.h"
#include "show/FixtureProfile.h"

CDrawFixture::CDrawFixture(CFixtureProfile* fixtProfile, int fixtUniverse, int fixtAddress, int fixtMatrixId)
    : matrixId(fixtMatrixId), address(fixtAddress), universe(fixtUniverse), profile(fixtProfile)
{
    lastChannel = address + (profile ? profile->nbChannels : 1) - 1;
}

void CDrawFixture::SetFixture(CFixture* showFixture)
{
    fixture = showFixture;
    if (!fixture)
        return;
    isNew = false;
    id = fixture->id;
    name = fixture->name;
    profile = fixture->profile;
    invertPan = fixture->invertPan;
    invertTilt = fixture->invertTilt;
}

CDrawMatrix::CDrawMatrix(CFixtureProfile* matrixProfile, int matrixId, int matrixColumns, int matrixRows)
    : id(matrixId), columns(matrixColumns), rows(matrixRows), profile(matrixProfile)
{
}

CDrawMatrix::~CDrawMatrix()
{
    qDeleteAll(cells);
}
