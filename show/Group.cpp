#include "Group.h"
#include "Fixture.h"
#include "Matrix.h"

CGroup::CGroup(QString const& groupName)
    : name(groupName)
{
}

CGroup::~CGroup()
{
    Release(false);
}

void CGroup::Release(bool deleteMembers)
{
    selectedFixtures.clear();
    selectedMatrices.clear();
    if (deleteMembers) {
        qDeleteAll(fixtures);
        qDeleteAll(matrices);
    }
    fixtures.clear();
    matrices.clear();
    qDeleteAll(savedBeams);
    savedBeams.clear();
    qDeleteAll(subGroups);
    subGroups.clear();
    for (auto& list : presetConfigs)
        qDeleteAll(list);
    presetConfigs.clear();
    presetProfiles.clear();
}

void CGroup::AddFixture(CFixture*) {}
CFixture* CGroup::AddFixture(int, int, int, int, QString const&, CFixtureProfile*, bool, bool, int, CFixtureItem*)
{
    return nullptr;
}
void CGroup::RemoveFixture(CFixture*, bool, bool) {}
CMatrix* CGroup::AddMatrix(CFixtureProfile*, int, int, int, int, CMatrixItem*) { return nullptr; }
void CGroup::AddMatrix(CMatrix*) {}
void CGroup::RemoveMatrix(CMatrix*, bool) {}
void CGroup::RemoveProfile(CFixtureProfile*) {}
void CGroup::SortFixtArray() {}
CFixture* CGroup::GetFixtureFromAddr(int, int) const { return nullptr; }
CFixture* CGroup::GetFixtureFromID(int) const { return nullptr; }
CMatrix* CGroup::GetMatrixFromID(int) const { return nullptr; }
int CGroup::GetMaxChannel(int) const { return 0; }
bool CGroup::Contains(CFixtureProfile*) const { return false; }
CPresetConfig* CGroup::GetPresetConfig(CFixtureProfile*, int, int) { return nullptr; }
bool CGroup::OnlyMatrixIsSelected() const { return false; }
bool CGroup::AllSelected() const { return false; }
bool CGroup::AllSelected(QList<CFixture*>&, QList<CSelectedBeam>&) const { return false; }
bool CGroup::AddSubGroup() { return false; }
bool CGroup::RemoveSubGroup(int) { return false; }
void CGroup::SaveState(int, int, int, QRect const&) {}
