#pragma once
#include <QString>

class CFixtureProfile;

// One patched fixture, or the one-channel virtual fixture of an unpatched address.
class CFixture {
public:
    int id = -1;
    int matrixId = -1;
    int address = 0;
    int universe = 0;
    bool invertPan = false;
    bool invertTilt = false;
    QString name;
    CFixtureProfile* profile = nullptr;

    CFixture(int address, int universe);
    CFixture(CFixture const&) = delete;
    CFixture& operator=(CFixture const&) = delete;
};
