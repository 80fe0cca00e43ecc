#include "Fixture.h"

CFixture::CFixture(int fixtAddress, int fixtUniverse)
    : address(fixtAddress), universe(fixtUniverse)
{
}
