#include "Step.h"
#include "Fixture.h"

CFixtureLevels::CFixtureLevels(CFixture* levelsFixture, CScene* levelsScene, bool, bool)
    : fixture(levelsFixture), scene(levelsScene), levels(nbChannels, 0)
{
}

CFixtureLevels::CFixtureLevels(CFixtureLevels* other, CScene* levelsScene)
    : nbChannels(other->nbChannels), fixture(other->fixture), profile(other->profile), scene(levelsScene),
      levels(other->levels)
{
}

bool CFixtureLevels::ReadDmxLevels(bool) { return false; }
void CFixtureLevels::UpdateActivChannels(int, bool) {}
void CFixtureLevels::WriteDmxLevels(unsigned char**, bool) {}
void CFixtureLevels::SetLevel(int, unsigned char, bool, bool) {}
void CFixtureLevels::SetColorLevels(int, unsigned char, unsigned char, unsigned char, unsigned char, bool) {}
void CFixtureLevels::SetMasterColorLevels(int, unsigned char, unsigned char, unsigned char, unsigned char, bool) {}
void CFixtureLevels::SetPanTiltLevels(int, unsigned char, unsigned char, unsigned char, unsigned char, bool) {}
void CFixtureLevels::SetMasterPanTiltLevels(int, unsigned char, unsigned char, unsigned char, unsigned char,
                                            bool) {}

CStep::CStep(CScene*, bool, bool) {}
CStep::CStep(CScene*, int stepFade, int stepWait, CEffect* stepEffect)
    : fade(stepFade), wait(stepWait), effect(stepEffect)
{
}
CStep::CStep(CScene*, int stepFade, int stepWait, int)
    : fade(stepFade), wait(stepWait)
{
}
CStep::CStep(CScene* scene, CStep* other, CEffect* stepEffect)
    : fade(other->fade), wait(other->wait), effect(stepEffect)
{
    for (CFixtureLevels* levels : other->fixtureLevels)
        fixtureLevels.append(new CFixtureLevels(levels, scene));
}

CStep::~CStep()
{
    qDeleteAll(fixtureLevels);
}

void CStep::SetFadeTime(QTime const&) {}
void CStep::SetWaitTime(QTime const&) {}
CFixtureLevels* CStep::GetFixtureLevels(CFixture* fixture) const
{
    for (CFixtureLevels* levels : fixtureLevels)
        if (levels->fixture == fixture)
            return levels;
    return nullptr;
}
void CStep::ResetDmxLevels() {}
void CStep::RecordDmxLevels(CScene*, int) {}
void CStep::AddFixtureLevels(CFixture*, CScene*, bool, bool) {}
void CStep::ReadDmxLevels(CScene*, bool) {}
void CStep::ReadFixtureDmxLevels(CScene*, CFixture*) {}
void CStep::WriteDmxLevels(unsigned char** out, bool applyLive)
{
    for (CFixtureLevels* levels : fixtureLevels)
        levels->WriteDmxLevels(out, applyLive);
}
void CStep::SetCursorDmxLevel(CScene*, CFixture*, CVXChannel*, unsigned char, bool) {}
void CStep::SetChannelDmxLevel(CScene*, CVXChannel*, unsigned char, bool) {}
void CStep::SetCommonChannelDmxLevel(CScene*, CVXChannel*, CVXPreset*, unsigned char, bool, bool) {}
void CStep::SetColor(CScene*, CFixture*, int, unsigned char, unsigned char, unsigned char, unsigned char) {}
void CStep::SetColorDmxLevels(CScene*, unsigned char, unsigned char, unsigned char, unsigned char, bool) {}
void CStep::SetPanTiltDmxLevels(CScene*, unsigned char, unsigned char, unsigned char, unsigned char, bool) {}
void CStep::SetPanTiltDmxLevel(CScene*, CFixture*, unsigned char, unsigned char, unsigned char, unsigned char,
                               bool) {}
