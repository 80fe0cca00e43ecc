// Patch section (VXPatch): the profiles in use with their fixtures and matrices.
#include "SectionParts.h"
#include "TavrexFile.h"
#include "base/IniFile.h"
#include "base/VXTranslate.h"
#include "show/FixtureProfile.h"
#include "show/Group.h"
#include "show/MainHooks.h"
#include "show/Matrix.h"
#include "show/Show.h"
#include <QSet>
#include <QStringList>
#include <cmath>

namespace {
const int kChannels = CVXFile::UniverseChannels;
// No show can hold more fixtures than one per channel of every universe;
// a matrix claiming more cells is damage, not a layout.
const qint64 kMaxMatrixCells = qint64(CIniFile::MaxUniverses) * kChannels;
const int kCellUnits = 20; // layout units of one beam cell

template <typename T> void WritePositions(CTavrexFile& file, T const* placed)
{
    QString text;
    for (QPoint const& p : placed->iniPositions)
        text += QString(text.isEmpty() ? "%1;%2" : "|%1;%2").arg(p.x()).arg(p.y());
    file.AddParam("VXPosition", text.isEmpty() ? QString("0;0") : text);
}

// Parts without ";" or starting with it are skipped; coordinates that are
// not integers read as 0.
template <typename T> void ReadPositions(CTavrexFile& file, T* placed)
{
    QString text;
    if (!file.GetParam("VXPosition", text))
        return;
    for (QString const& part : text.split('|')) {
        const int sep = part.indexOf(';');
        if (sep < 1)
            continue;
        placed->AddIniPos(part.left(sep).toInt(), part.mid(sep + 1).toInt());
    }
}

eFixtDrawType ReadDrawType(CTavrexFile& file)
{
    int type = 0;
    file.GetParam("VXDrawType", type);
    return (type >= eFixtDrawSymbol && type <= eFixtDrawFullColors) ? eFixtDrawType(type) : eFixtDrawSymbol;
}

int ChannelCount(CFixtureProfile const* profile)
{
    CVXMode const* mode = profile ? profile->GetCurMode() : nullptr;
    return mode ? int(mode->channels.size()) : 0;
}

// Same profile and same mode: such fixtures share one library entry. A
// profile read from a show holds its saved mode at index 0 whatever mode it
// was, so equal path and index alone could merge fixtures of two modes and
// change the mode of some of them; the mode's channels must match too.
bool SameProfileMode(CFixtureProfile const* a, CFixtureProfile const* b)
{
    if (a == b)
        return true;
    if (!a || !b || a->path != b->path || a->curMode != b->curMode)
        return false;
    CVXMode const* ma = a->GetCurMode();
    CVXMode const* mb = b->GetCurMode();
    if (!ma || !mb)
        return ma == mb;
    if (ma->channels.size() != mb->channels.size())
        return false;
    for (int i = 0; i < ma->channels.size(); i++) {
        CVXChannel const* ca = ma->channels[i];
        CVXChannel const* cb = mb->channels[i];
        if (ca->type != cb->type || ca->typeIndex != cb->typeIndex || ca->name != cb->name)
            return false;
    }
    return true;
}

// Side of a fixture's cell inside its matrix along one axis, from the
// profile's largest beam coordinate. Bounded, so a damaged profile cannot
// make the conversion overflow.
int CellSize(float beamMax, bool beams)
{
    if (!beams)
        return kCellUnits;
    const float size = (beamMax + 1.0f) * kCellUnits;
    if (!(size >= 1.0f)) // also NaN
        return 1;
    return size > float(kMaxMatrixCells * kCellUnits) ? int(kMaxMatrixCells * kCellUnits) : int(size);
}
}

bool ValidMatrixSize(int columns, int rows)
{
    return columns > 0 && rows > 0 && qint64(columns) * rows <= kMaxMatrixCells;
}

QRect MatrixCell(CFixtureProfile const* profile, QPoint const& corner)
{
    const bool beams = profile->beamPositions.size() >= 2;
    return QRect(corner.x(), corner.y(), CellSize(profile->beamXMax, beams), CellSize(profile->beamYMax, beams));
}

// Steps and groups name fixtures by id, and -1 names a channel without
// fixture. A fixture that repeats an earlier id, or has -1, takes the
// smallest free id from 1: what names the id keeps meaning the first
// fixture, also after a save, which may write the fixtures in another order.
void MakeIdsUnique(QList<CFixture*> const& fixtures)
{
    QSet<int> used;
    QList<CFixture*> renumber;
    for (CFixture* f : fixtures) {
        if (f->id == -1 || used.contains(f->id))
            renumber << f;
        else
            used.insert(f->id);
    }
    int next = 1;
    for (CFixture* f : renumber) {
        while (used.contains(next))
            next++;
        f->id = next;
        used.insert(next);
    }
}

void AddPatchFixture(CShow& show, CFixture* fixture, CMatrix* matrix)
{
    show.globalGroup->AddFixture(fixture);
    // Fixtures beyond the matrix's cells stay plain fixtures.
    if (matrix && matrix->fixtures.size() < matrix->columns * matrix->rows) {
        fixture->matrixId = matrix->id;
        matrix->fixtures.append(fixture);
        matrix->cells.append(new QRect(MatrixCell(matrix->profile, fixture->GetIniPos(0))));
    }
}

void EndPatchEntry(CShow& show, CFixtureProfile* profile, CMatrix* matrix, int fixtures)
{
    // The patch is written fixture by fixture: an entry without fixtures
    // would vanish at the next save, and what names its profile or matrix
    // would then change meaning. It goes now.
    if (fixtures == 0) {
        delete matrix;
        // The entry's profile is the last one read.
        if (!show.profiles.isEmpty() && show.profiles.last() == profile)
            show.profiles.removeLast();
        else
            show.profiles.removeOne(profile);
        delete profile;
        return;
    }
    if (matrix) {
        matrix->SortFixtArray();
        show.globalGroup->matrices.append(matrix);
    }
}

void CShow::WriteFixture(CTavrexFile& file, CFixture* fixture)
{
    file.InsertFixture(fixture->name);
    file.AddParam("VXAddress", fixture->address);
    file.AddParam("VXUniverse", fixture->universe);
    file.AddParam("VXId", fixture->id);
    file.AddParam("VXInvPan", fixture->invertPan);
    file.AddParam("VXInvTilt", fixture->invertTilt);
    file.AddParam("VXDrawType", int(fixture->drawType));
    WritePositions(file, fixture);
}

void CShow::WritePatch(CTavrexFile& file)
{
    if (!globalGroup || globalGroup->fixtures.isEmpty())
        return;
    file.InsertPatch(globalGroup->fixtures.size());
    // Every pass writes one library entry and takes its fixtures out of the
    // work list; the first fixture always goes, so the loop ends.
    QList<CFixture*> work = globalGroup->fixtures;
    while (!work.isEmpty()) {
        CFixture* first = work.first();
        CFixtureProfile* profile = first->profile;
        // A matrix id naming no matrix is written as a plain fixture.
        CMatrix* matrix = first->matrixId >= 0 ? globalGroup->GetMatrixFromID(first->matrixId) : nullptr;
        file.InsertLibrary(profile ? profile->path : QString(), matrix ? first->matrixId : -1);
        if (profile)
            file.WriteProfile(profile, false);
        if (matrix) {
            file.WriteMatrix(matrix->columns, matrix->rows);
            file.AddParam("VXDrawType", int(matrix->drawType));
            WritePositions(file, matrix);
        }
        for (int i = 0; i < work.size();) {
            CFixture* f = work[i];
            bool take;
            if (matrix)
                take = f->matrixId == first->matrixId;
            else
                take = f == first
                    || ((f->matrixId < 0 || !globalGroup->GetMatrixFromID(f->matrixId))
                        && SameProfileMode(f->profile, profile));
            if (!take) {
                i++;
                continue;
            }
            work.removeAt(i);
            // The file keeps a matrix fixture's place as its cell's corner.
            if (matrix)
                f->SetIniPos(0, matrix->GetFixturePos(f));
            WriteFixture(file, f);
            file.Breathe();
        }
    }
}

CFixture* CShow::ReadFixture(CTavrexFile& file, CFixtureProfile* profile)
{
    CFixture* fixture = NewFixture(file, profile, ReadDrawType(file));
    ReadPositions(file, fixture);
    return fixture;
}

CFixture* CShow::NewFixture(CVXFile& file, CFixtureProfile* profile, eFixtDrawType drawType)
{
    QString name;
    int address = 0;
    int universe = 0;
    int id = 0;
    bool invertPan = false;
    bool invertTilt = false;
    file.GetParam("VXName", name);
    file.GetParam("VXAddress", address);
    file.GetParam("VXUniverse", universe);
    file.GetParam("VXId", id);
    file.GetParam("VXInvPan", invertPan);
    file.GetParam("VXInvTilt", invertTilt);

    // Every channel of a fixture must lie inside its universe's 512-channel
    // buffers: a damaged address is moved in rather than the fixture dropped,
    // so the steps that name it keep their levels. A universe beyond the
    // configured ones is left for the universe check of the patch.
    if (universe < 0)
        universe = 0;
    const int count = qMax(1, ChannelCount(profile));
    address = qBound(0, address, count <= kChannels ? kChannels - count : 0);

    CFixture* fixture = new CFixture(address, universe, id, -1, name, profile, invertPan, invertTilt, drawType);
    if (invertPan || invertTilt) {
        invPanTiltFixtures.append(fixture);
        hasInvPanTilt = true;
    }
    return fixture;
}

// False refuses the whole file (a fixture beyond the configured universes).
bool CShow::ReadPatch(CTavrexFile& file)
{
    if (!file.SeekPatch())
        return true;
    int maxUniverse = 0;
    // Matrix ids taken so far: an entry checks its own against them.
    QSet<int> matrixIds;
    for (int i = 0; file.SeekCharged("VXFixtures", i, ModelCost::Fixture); i++) {
        if (!file.Seek("VXLibrary", -1)) {
            file.Seek("..", -1);
            continue;
        }
        // An entry without its matrix id, or without a usable matrix, is an
        // entry of plain fixtures.
        int matrixId = -1;
        file.GetParam("VXMatrixId", matrixId);
        int columns = 0;
        int rows = 0;
        eFixtDrawType matrixDraw = eFixtDrawSymbol;
        CMatrix* matrix = nullptr;
        CFixtureProfile* profile = new CFixtureProfile();
        // A missing or broken profile leaves the empty one; its fixtures still load.
        file.ReadProfile(profile);
        profile->Update();
        profiles.append(profile);
        // Matrix ids must stay unique: a second matrix of one id is read as plain fixtures.
        if (matrixId >= 0 && !matrixIds.contains(matrixId) && file.Seek("VXMatrix", -1)) {
            file.GetParam("VXMatrixSizeX", columns);
            file.GetParam("VXMatrixSizeY", rows);
            matrixDraw = ReadDrawType(file);
            if (ValidMatrixSize(columns, rows) && file.Charge(ModelCost::Matrix(columns, rows))) {
                matrix = new CMatrix(profile, matrixId, columns, rows, matrixDraw);
                ReadPositions(file, matrix);
            }
            file.Seek("..", -1);
        }
        file.Seek("..", -1); // back to VXFixtures

        int j = 0;
        for (; file.SeekCharged("VXFixture", j, ModelCost::Fixture); j++) {
            CFixture* fixture = ReadFixture(file, profile);
            file.Seek("..", -1);
            maxUniverse = qMax(maxUniverse, fixture->universe);
            AddPatchFixture(*this, fixture, matrix);
        }
        file.Seek("..", -1); // back to VXPatch
        EndPatchEntry(*this, profile, matrix, j);
        if (matrix && j > 0)
            matrixIds.insert(matrixId);
    }

    MakeIdsUnique(globalGroup->fixtures);
    return !file.OverBudget() && CheckPatchUniverses(maxUniverse);
}

bool CShow::CheckPatchUniverses(int maxUniverse)
{
    if (maxUniverse < nbUniverses)
        return true;
    // The buffers are sized at start from the settings: the show can only
    // load after a restart with more universes, and never with more than
    // the program supports.
    pMainWnd->RestoreSplashScreen();
    const qint64 needed = qint64(maxUniverse) + 1;
    if (needed <= CIniFile::MaxUniverses) {
        if (pMainWnd->AskQuestion(CVXTranslate::GetVXWord(70),
                                  CVXTranslate::GetVXWord(350) + "\n" + CVXTranslate::GetVXWord(351)))
            pIniFile->nbUniverses = int(needed);
    } else {
        pMainWnd->Warning(CVXTranslate::GetVXWord(70),
                          QString("The show needs %1 DMX universes; the software supports at most %2.")
                              .arg(needed)
                              .arg(int(CIniFile::MaxUniverses)));
    }
    return false;
}
