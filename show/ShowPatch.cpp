#include "Show.h"
#include "Fixture.h"
#include "Group.h"
#include "Matrix.h"

bool CShow::IsAddrFree(int, int) const { return true; }
void CShow::UpdateShow(bool, bool) {}
void CShow::UpdateFixturesSelection() {}
CFixture* CShow::AddFixture(int, int, int, int, QString const&, CFixtureProfile*, bool, bool, CFixtureItem*)
{
    return nullptr;
}
CMatrix* CShow::AddMatrix(CFixtureProfile*, int, int, int, CMatrixItem*) { return nullptr; }
