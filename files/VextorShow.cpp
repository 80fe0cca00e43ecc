// Reading an older player-format show: into the emptied show when opening,
// beside the open show's patch when importing.
#include "SectionParts.h"
#include "VextorFile.h"
#include "show/Fixture.h"
#include "show/FixtureProfile.h"
#include "show/Group.h"
#include "show/Matrix.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/Show.h"
#include "show/Step.h"
#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <climits>

namespace {
const int kImportIdOffset = 50000;

// The older player flagged no channel of a scene; every channel that one of
// its steps holds a level for is the scene's.
void FlagLevelChannels(CScene* scene)
{
    for (CStep* step : scene->steps)
        for (CFixtureLevels* record : step->fixtureLevels) {
            CFixture const* fixture = record->fixture;
            const int u = fixture->universe;
            if (u < 0 || u >= scene->nbUniverses)
                continue;
            for (int c = 0; c < record->nbChannels; c++) {
                const int channel = fixture->address + c;
                if (channel >= 0 && channel < CVXFile::UniverseChannels)
                    scene->activChannels[u][channel] = 1;
            }
        }
}
}

bool RaiseImportId(int& id)
{
    if (id > INT_MAX - kImportIdOffset || id == -1 - kImportIdOffset)
        return false;
    id += kImportIdOffset;
    return true;
}

bool CShow::ReadVextorShow(CVextorFile& file, bool import)
{
    file.InitShowNodes();
    if (!import)
        ReadVextorParams(file);
    // Scenes name the fixtures of the patch; a refused patch ends the read.
    if (!ReadVextorPatch(file, import))
        return false;
    IndexFixtureIds();
    const auto forget = qScopeGuard([this] { ForgetFixtureIds(); });
    ReadVextorScenes(file, false, import);
    if (!file.OverBudget())
        ReadVextorScenes(file, true, import);
    firstPage->NumberScenes();
    return true;
}

void CShow::ReadVextorParams(CVextorFile& file)
{
    if (!file.SeekParams())
        return;
    globalGroup->sceneRect = ReadSceneRect(file);
    ReadGroupLook(file, globalGroup);
    ReadSharedParams(file, true);
}

bool CShow::ReadVextorPatch(CVextorFile& file, bool import)
{
    if (!file.SeekPatch())
        return true;
    int maxUniverse = 0;
    // Matrix ids taken so far: an entry checks its own against them.
    QSet<int> matrixIds;
    for (int i = 0; file.SeekCharged("VXFixtures", i, ModelCost::Fixture); i++) {
        file.memElement = file.curElement;
        if (!file.Seek("VXLibrary", -1)) {
            file.Seek("..", -1);
            continue;
        }
        int matrixId = -1;
        int columns = 0;
        int rows = 0;
        QPoint matrixPos;
        file.GetParam("VXMatrixId", matrixId);
        if (matrixId >= 0 && file.Seek("VXMatrix", -1)) {
            file.GetParam("VXMatrixSizeX", columns);
            file.GetParam("VXMatrixSizeY", rows);
            file.GetParam("VXMatrixPosX", matrixPos.rx());
            file.GetParam("VXMatrixPosY", matrixPos.ry());
            file.Seek("..", -1);
        }
        // Every entry has a profile of its own, from the file alone; a
        // missing or broken one stays empty and its fixtures still load.
        CFixtureProfile* profile = new CFixtureProfile();
        file.ReadProfile(profile);
        profile->Update();
        profiles.append(profile);
        file.SeekMemory();

        // An import keeps the file's fixtures apart, so it builds no matrix;
        // a second matrix of one id would make the id ambiguous.
        CMatrix* matrix = nullptr;
        if (!import && matrixId >= 0 && ValidMatrixSize(columns, rows) && !matrixIds.contains(matrixId)
            && file.Charge(ModelCost::Matrix(columns, rows))) {
            matrix = new CMatrix(profile, matrixId, columns, rows, eFixtDrawSymbol);
            matrix->AddIniPos(matrixPos);
        }
        int read = 0;
        for (int j = 0; file.SeekCharged("VXFixture", j, ModelCost::Fixture); j++) {
            int id = 0;
            file.GetParam("VXId", id);
            if (import && !RaiseImportId(id)) {
                file.Seek("..", -1);
                continue;
            }
            CFixture* fixture = ReadVextorFixture(file, profile);
            file.Seek("..", -1);
            read++;
            maxUniverse = qMax(maxUniverse, fixture->universe);
            if (import) {
                fixture->id = id;
                importFixtures.append(fixture);
            }
            AddPatchFixture(*this, fixture, matrix);
        }
        file.Seek("..", -1); // back to VXPatch
        EndPatchEntry(*this, profile, matrix, read);
        if (matrix && read > 0)
            matrixIds.insert(matrixId);
    }
    // Imported fixtures keep their raised ids: a substitute could be what a
    // later step names.
    if (!import)
        MakeIdsUnique(globalGroup->fixtures);
    return !file.OverBudget() && CheckPatchUniverses(maxUniverse);
}

CFixture* CShow::ReadVextorFixture(CVextorFile& file, CFixtureProfile* profile)
{
    CFixture* fixture = NewFixture(file, profile, eFixtDrawSymbol);
    int x = 0;
    int y = 0;
    file.GetParam("VXPosX", x);
    file.GetParam("VXPosY", y);
    fixture->AddIniPos(x, y);
    return fixture;
}

void CShow::ReadVextorScenes(CVextorFile& file, bool programs, bool import)
{
    if (!file.SeekScenes(programs))
        return;
    QList<CScene*> read;
    const int before = firstPage->scenes.size();
    for (int i = 0; file.SeekCharged("VXScene", i, ModelCost::Scene(nbUniverses)); i++) {
        QString name;
        file.GetParam("VXName", name);
        CScene* scene = new CScene(name);
        file.GetParam("VXFade", scene->fadeInTime);
        int loops = 0;
        if (file.GetParam("VXLoop", loops))
            scene->nbLoops = short(quint16(loops)); // the model keeps 16 bits
        scene->trigger.ReadTrigger(file);
        file.GetParam("VXDefaultButPic", scene->defaultButPic);
        file.GetParam("VXButPic", scene->butPicPath);
        if (programs) {
            ReadActiveChannels(file, scene, nbUniverses);
        } else {
            file.GetParam("VXJump", scene->jump);
            if (scene->jump < 0)
                file.GetParam("VXAutoJump", scene->autoJump);
            file.GetParam("VXPlaySound", scene->playSound);
            file.GetParam("VXSound", scene->soundPath);
        }

        if (file.Seek("VXSteps", -1)) {
            bool firstStep = true;
            for (int k = 0; file.SeekCharged("VXStep", k, ModelCost::Object); k++) {
                CStep* step = new CStep(scene, false, true);
                ReadVextorStep(file, scene, step, firstStep, import);
                scene->steps.append(step);
                file.Seek("..", -1);
            }
            file.Seek("..", -1);
        }
        // Programs keep the channels they stored.
        if (!programs)
            FlagLevelChannels(scene);

        scene->UpdateLen();
        scene->UpdateButtonPic();
        firstPage->scenes.append(scene);
        read.append(scene);
        if (import) {
            importScenes.append(scene);
            // The file's fixtures go again: the scene holds its levels by address.
            scene->RemoveFixtures(importFixtures);
        }
        file.Seek("..", -1);
    }
    if (programs)
        return;
    // Jumps count within the section, whatever the page held before.
    for (CScene* scene : read) {
        const int j = scene->jump;
        scene->jumpScene = j >= 0 && j < read.size() ? read[j] : nullptr;
        // The scenes read are the page's scenes from before on.
        scene->jump = scene->jumpScene ? before + j : -1;
    }
}

void CShow::ReadVextorStep(CVextorFile& file, CScene* scene, CStep* step, bool& firstStep, bool import)
{
    if (ReadStepData(file, scene, step, firstStep, import) || !file.Seek("VXStepFixts", -1))
        return;
    for (int k = 0; file.Seek("VXStepFixt", k); k++) {
        int id = 0;
        QString text;
        CFixture* fixture = nullptr;
        if (file.GetParam("VXId", id) && file.GetParam("VXDmxBuffer", text)) {
            if (id == -1) {
                int universe = -1;
                int channel = -1;
                // Only an address of the configured universes has a virtual fixture.
                if (file.GetParam("VXUniverse", universe) && file.GetParam("VXAddress", channel)
                    && IsValidAddress(universe, channel))
                    fixture = GetVirtualFixture(universe, channel);
            } else if (!import || RaiseImportId(id)) {
                fixture = ReadFixtureId(id);
            }
        }
        if (fixture) {
            QByteArray levels;
            CVXFile::ReadDmxBuffer(levels, text);
            if (!file.Charge(ModelCost::Record(std::max(levels.size(), fixture->GetNbChannels())))) {
                file.Seek("..", -1);
                break;
            }
            step->fixtureLevels.append(NewLevelRecord(fixture, scene, levels));
        }
        file.Seek("..", -1);
    }
    file.Seek("..", -1);
}
