/*
 * Keeps a group's fixtures and matrices, its selection, its saved selections and its preset
 * layouts. Several lists run in parallel by index: savedBeams with fixtures, presetConfigs with
 * presetProfiles, and beams with fixtures inside a saved selection, so a change to one must be
 * made to its partner. The group does not record whether it owns its members; the caller decides
 * through the delete flags, while saved beams, saved selections and preset layouts are freed here
 * in either case.
 */
#include "Group.h"
#include "Fixture.h"
#include "FixtureProfile.h"
#include "Matrix.h"
#include <algorithm>
#include <numeric>

CGroup::CGroup(QString const& groupName)
    : name(groupName)
{
}

CGroup::~CGroup()
{
    // Members outlive the group here, so a group that owns them needs Release(true) before it is
    // destroyed.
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
    for (auto& configs : presetConfigs)
        qDeleteAll(configs);
    presetConfigs.clear();
    presetProfiles.clear();
}

// Members

void CGroup::AddFixture(CFixture* fixture)
{
    fixtures.append(fixture);
    // Appended in the same call, so that the new entry has the fixture's index.
    savedBeams.append(new CSelectedBeam(fixture->selectedBeams));
}

CFixture* CGroup::AddFixture(int address, int universe, int id, int matrixId, QString const& fixtName,
                             CFixtureProfile* profile, bool invertPan, bool invertTilt, int groupCount,
                             CFixtureItem* item)
{
    auto* fixture = new CFixture(address, universe, id, matrixId, fixtName, profile, invertPan, invertTilt, item);
    // Without a view item (no fixture view yet) the fixture starts at the origin.
    QPoint pos = item ? item->rect.topLeft() : QPoint();
    // A matrix fixture is placed by its matrix: one slot is enough.
    int slotCount = matrixId < 0 ? groupCount : 1;
    // With groupCount 3, a free fixture (matrixId -1) gets three positions and one with matrixId 5
    // gets one.
    for (int i = 0; i < slotCount; i++)
        fixture->AddIniPos(pos);
    AddFixture(fixture);
    return fixture;
}

// Does nothing if the fixture is not in this group. The fixture also leaves the selection and each
// saved selection, so that no pointer to it remains there when deleteIt frees it.
void CGroup::RemoveFixture(CFixture* fixture, bool fromMatrix, bool deleteIt)
{
    int index = fixtures.indexOf(fixture);
    if (index < 0)
        return;
    if (fromMatrix && fixture->matrixId >= 0) {
        for (int m = 0; m < matrices.size(); m++) {
            CMatrix* matrix = matrices[m];
            if (matrix->id != fixture->matrixId || !matrix->fixtures.contains(fixture))
                continue;
            matrix->fixtures.removeOne(fixture);
            // A matrix goes with its last fixture, whatever deleteIt says. The break below ends
            // the loop, so the shifted indices do no harm.
            if (matrix->fixtures.isEmpty()) {
                selectedMatrices.removeAll(matrix);
                delete matrix;
                matrices.removeAt(m);
            }
            break;
        }
    }
    selectedFixtures.removeAll(fixture);
    for (CSubGroup* sub : subGroups) {
        int k = sub->fixtures.indexOf(fixture);
        if (k < 0)
            continue;
        // The beam flags leave at the same index, or later fixtures would be paired with their
        // neighbour's flags. A saved selection that becomes empty stays in the list.
        sub->fixtures.removeAt(k);
        if (k < sub->beams.size())
            sub->beams.removeAt(k);
    }
    if (deleteIt)
        delete fixture;
    // Removal goes by the index found at the start, as the fixture may already be freed.
    fixtures.removeAt(index);
    if (index < savedBeams.size())
        delete savedBeams.takeAt(index);
}

CMatrix* CGroup::AddMatrix(CFixtureProfile* profile, int id, int columns, int rows, int groupCount,
                           CMatrixItem* item)
{
    auto* matrix = new CMatrix(profile, id, columns, rows, item);
    // Without a view item (no fixture view yet) the fixture starts at the origin.
    QPoint pos = item ? item->rect.topLeft() : QPoint();
    for (int i = 0; i < groupCount; i++)
        matrix->AddIniPos(pos);
    matrices.append(matrix);
    return matrix;
}

void CGroup::AddMatrix(CMatrix* matrix)
{
    matrices.append(matrix);
}

void CGroup::RemoveMatrix(CMatrix* matrix, bool deleteIt)
{
    if (!matrices.contains(matrix))
        return;
    matrices.removeOne(matrix);
    selectedMatrices.removeAll(matrix);
    if (deleteIt)
        delete matrix;
}

// Frees the profile's layouts, so pointers that GetPresetConfig returned for it become invalid.
void CGroup::RemoveProfile(CFixtureProfile* profile)
{
    int index = presetProfiles.indexOf(profile);
    if (index <= 0) // entry 0, the common layout, stays
        return;
    qDeleteAll(presetConfigs[index]);
    presetConfigs.removeAt(index);
    presetProfiles.removeAt(index);
}

void CGroup::SortFixtArray()
{
    if (fixtures.isEmpty())
        return;
    // By universe and address; fixtures on one address keep their order.
    // Sorted once rather than placed one by one: a patch holds 100,000.
    QVector<int> order(fixtures.size());
    // Indices are sorted instead of fixtures, so that one order can rearrange both lists.
    // Addresses 20, 5, 12 in one universe give the order 1, 2, 0.
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        CFixture const* x = fixtures[a];
        CFixture const* y = fixtures[b];
        return x->universe < y->universe || (x->universe == y->universe && x->address < y->address);
    });
    QList<CFixture*> oldFixtures;
    QList<CSelectedBeam*> oldBeams;
    oldFixtures.swap(fixtures);
    oldBeams.swap(savedBeams);
    fixtures.reserve(oldFixtures.size());
    savedBeams.reserve(oldFixtures.size());
    for (int i : order) {
        CFixture* fixture = oldFixtures[i];
        fixtures.append(fixture);
        // A fixture without a saved entry gets one from its current beams, which makes the lists
        // equally long again.
        savedBeams.append(oldBeams.value(i, nullptr) ? oldBeams[i] : new CSelectedBeam(fixture->selectedBeams));
    }
}

// Look-ups

CFixture* CGroup::GetFixtureFromAddr(int universe, int channel) const
{
    // The range is half open: address 10 with 4 channels matches 10 to 13. Where fixtures overlap,
    // the first in the list wins.
    for (CFixture* fixture : fixtures)
        if (fixture->universe == universe && channel >= fixture->address
            && channel < fixture->address + fixture->GetNbChannels())
            return fixture;
    return nullptr;
}

CFixture* CGroup::GetFixtureFromID(int id) const
{
    for (CFixture* fixture : fixtures)
        if (fixture->id == id)
            return fixture;
    return nullptr;
}

CMatrix* CGroup::GetMatrixFromID(int id) const
{
    for (CMatrix* matrix : matrices)
        if (matrix->id == id)
            return matrix;
    return nullptr;
}

// Returns one past the highest channel in use: a last fixture at address 10 with 4 channels gives
// 14. A universe without fixtures gives 0.
int CGroup::GetMaxChannel(int universe) const
{
    int max = 0;
    for (CFixture* fixture : fixtures)
        if (fixture->universe == universe)
            max = std::max(max, fixture->address + fixture->GetNbChannels());
    return max;
}

bool CGroup::Contains(CFixtureProfile* profile) const
{
    return std::any_of(fixtures.begin(), fixtures.end(),
                       [profile](CFixture const* fixture) { return fixture->profile == profile; });
}

// Finds the layout or creates it, so the result is never null. The group keeps ownership.
CPresetConfig* CGroup::GetPresetConfig(CFixtureProfile* profile, int channelType, int index)
{
    if (presetProfiles.isEmpty()) {
        presetProfiles.append(nullptr);
        presetConfigs.append(QList<CPresetConfig*>());
    }
    int entry = profile ? presetProfiles.indexOf(profile) : 0;
    if (entry < 0) {
        entry = presetProfiles.size();
        presetProfiles.append(profile);
        presetConfigs.append(QList<CPresetConfig*>());
    }
    // Taken only after the appends above, which may move the lists and leave an earlier reference
    // dangling.
    QList<CPresetConfig*>& configs = presetConfigs[entry];
    for (CPresetConfig* config : configs)
        if (config->type == channelType && config->index == index)
            return config;
    configs.append(new CPresetConfig(channelType, index));
    return configs.last();
}

// Selection

bool CGroup::OnlyMatrixIsSelected() const
{
    if (selectedMatrices.isEmpty())
        return false;
    // Also true when no fixture is selected, since all_of accepts an empty list.
    return std::all_of(selectedFixtures.begin(), selectedFixtures.end(),
                       [](CFixture const* fixture) { return fixture->matrixId >= 0; });
}

bool CGroup::AllSelected() const
{
    // Tested first, because all_of would call an empty group fully selected.
    if (selectedFixtures.isEmpty())
        return false;
    return std::all_of(fixtures.begin(), fixtures.end(),
                       [this](CFixture* fixture) { return selectedFixtures.contains(fixture); });
}

// Tells whether a saved selection is contained in the current one; further selected fixtures do
// not matter.
bool CGroup::AllSelected(QList<CFixture*>& subFixtures, QList<CSelectedBeam>& beams) const
{
    if (selectedFixtures.isEmpty())
        return false;
    for (int k = 0; k < subFixtures.size(); k++) {
        CFixture* fixture = subFixtures[k];
        if (!selectedFixtures.contains(fixture))
            return false;
        QList<bool> const& saved = k < beams.size() ? beams[k].beams : QList<bool>();
        // Only the flags both lists have are compared, so a fixture without saved flags passes on
        // being selected alone.
        int count = std::min(fixture->selectedBeams.size(), saved.size());
        for (int b = 0; b < count; b++)
            if (fixture->selectedBeams[b] != saved[b])
                return false;
    }
    return true;
}

bool CGroup::AddSubGroup()
{
    if (selectedFixtures.isEmpty())
        return false;
    auto* sub = new CSubGroup;
    sub->fixtures = selectedFixtures;
    for (CFixture* fixture : selectedFixtures)
        sub->beams.append(CSelectedBeam(fixture->selectedBeams));
    subGroups.append(sub);
    return true;
}

bool CGroup::RemoveSubGroup(int index)
{
    if (index < 0 || index >= subGroups.size())
        return false;
    delete subGroups.takeAt(index);
    return true;
}

void CGroup::SaveState(int groupIndex, int x, int y, QRect const& crop)
{
    scrollX = x;
    scrollY = y;
    cropRect = crop;
    // With commonPositions, group 3 writes to slot 0, otherwise to slot 3.
    int slot = groupIndex > 0 && commonPositions ? 0 : groupIndex;
    for (int i = 0; i < fixtures.size(); i++) {
        CFixture* fixture = fixtures[i];
        if (i < savedBeams.size())
            savedBeams[i]->beams = fixture->selectedBeams;
        // Fixtures of a matrix are skipped because the matrix holds their position. Without a view
        // item the stored position stays.
        if (fixture->matrixId < 0 && fixture->item)
            fixture->SetIniPos(slot, fixture->GetPos());
    }
    for (CMatrix* matrix : matrices)
        if (matrix->item)
            matrix->SetIniPos(slot, matrix->GetPos());
}

QImage const& CGroup::BackPicture()
{
    // The old picture goes before the next is decoded.
    ShowPictures::Picture picture;
    // backWaiter's callback is BackPicture itself, so running it repeats this request and replaces
    // the member the returned reference points to.
    ShowPictures::Want(ShowPictures::Kind::Background, backImage, backWaiter, picture);
    backPicture = picture.image;
    return backPicture;
}
