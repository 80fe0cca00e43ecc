#include "Fixture.h"

CFixture::CFixture(int fixtAddress, int fixtUniverse, int fixtId, int fixtMatrixId, QString const& fixtName,
                   CFixtureProfile* fixtProfile, bool pan, bool tilt, CFixtureItem* fixtItem)
    : id(fixtId), matrixId(fixtMatrixId), address(fixtAddress), universe(fixtUniverse), invertPan(pan),
      invertTilt(tilt), name(fixtName), profile(fixtProfile)
{
    item = fixtItem;
}

CFixture::CFixture(int fixtAddress, int fixtUniverse, int fixtId, int fixtMatrixId, QString const& fixtName,
                   CFixtureProfile* fixtProfile, bool pan, bool tilt, eFixtDrawType type)
    : id(fixtId), matrixId(fixtMatrixId), address(fixtAddress), universe(fixtUniverse), invertPan(pan),
      invertTilt(tilt), name(fixtName), drawType(type), profile(fixtProfile)
{
}

CFixture::CFixture(int fixtAddress, int fixtUniverse)
    : address(fixtAddress), universe(fixtUniverse)
{
}

void CFixture::InitMasterTrichroData() {}
void CFixture::AddPlayingScene(CScene*) {}
void CFixture::RemovePlayingScene(CScene*) {}
void CFixture::UpdatePlayingColor() {}
bool CFixture::SelectBeam(int, bool, bool) { return false; }
bool CFixture::IsSelectedChannel(CVXChannel*) const { return true; }
int CFixture::GetFirstSelectedTrichroChannel(bool) const { return 0; }
int CFixture::GetFirstSelectedPanTiltChannel(bool) const { return 0; }
int CFixture::GetFirstSelectedDimmerChannel(bool) const { return 0; }
QString CFixture::GetBaseName() const { return name; }
int CFixture::GetChannelsInUniverse(int) const { return 0; }
void CFixture::SetShowColor(int, unsigned char, unsigned char, unsigned char, unsigned char, bool) {}
void CFixture::SetShowColorLevels(unsigned char, unsigned char, unsigned char, unsigned char, bool, bool) {}
void CFixture::SetShowPanTiltLevels(unsigned char, unsigned char, unsigned char, unsigned char, bool, bool) {}
void CFixture::SetShowChannelLevel(CVXChannel*, unsigned char, bool) {}
void CFixture::SetStepColorLevels(CFixtureLevels*, unsigned char, unsigned char, unsigned char, unsigned char,
                                  bool, bool) {}
bool CFixture::SetStepColorLevel(CFixtureLevels*, int, unsigned char, unsigned char, unsigned char, unsigned char)
{
    return false;
}
void CFixture::SetStepPanTiltLevels(CFixtureLevels*, unsigned char, unsigned char, unsigned char, unsigned char,
                                    bool, bool) {}
bool CFixture::SetStepPanTiltLevel(CFixtureLevels*, int, unsigned char, unsigned char, unsigned char,
                                   unsigned char)
{
    return false;
}
void CFixture::SetStepChannelLevel(CFixtureLevels*, CVXChannel*, unsigned char, bool) {}
void CFixture::SetStepDimmerLevels(CFixtureLevels*, unsigned char) {}
bool CFixture::SetStepDimmerLevel(CFixtureLevels*, int, unsigned char) { return false; }
void CFixture::SetStepPresetLevels(CFixtureLevels*, int, unsigned char, bool) {}
