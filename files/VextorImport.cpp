// Scene import from an older player-format show into the open show.
#include "SectionParts.h"
#include "VextorFile.h"
#include "show/Group.h"
#include "show/MainHooks.h"
#include "show/Page.h"
#include "show/Show.h"
#include <QFileInfo>

namespace {
const int kErrorMessageMs = 4000;
}

void CShow::Import(QString const& path)
{
    QFileInfo info(path);
    if (info.suffix().toLower() != "kv3") {
        CVextorFile file;
        QString error;
        if (!file.Read(path, error) || !(error = ModelRefusal(file.root, nbUniverses)).isEmpty()) {
            if (error.isEmpty())
                error = QString("Cannot open '%1'.").arg(info.fileName());
            pMainWnd->ShowSplashMessage(error, kErrorMessageMs);
        } else if (ReadVextorShow(file, true)) {
            ImportScenes();
        } else {
            // The patch needs more universes: what it added goes again.
            RemoveFixtures(importFixtures, false);
        }
    }
    // Removing the imported fixtures destroyed them.
    importFixtures.clear();
    importScenes.clear();
}

void CShow::ImportScenes()
{
    // The scenes hold the file's levels by address from here on.
    RemoveFixtures(importFixtures, false);
    pMainWnd->RestoreSplashScreen();

    QList<bool> keep;
    bool newPage = false;
    if (!pMainWnd->RunImportDialog(keep, newPage)) {
        // Removing a scene drops it from importScenes: walk a copy.
        const QList<CScene*> scenes = importScenes;
        for (CScene* scene : scenes)
            firstPage->RemoveScene(scene);
        return;
    }
    for (int i = importScenes.size() - 1; i >= 0; i--)
        if (!keep.value(i, true))
            firstPage->RemoveScene(importScenes.takeAt(i));
    if (newPage) {
        CPage* page = AddPage("New");
        for (CScene* scene : importScenes) {
            firstPage->scenes.removeOne(scene);
            page->scenes.append(scene);
        }
        page->UpdateScenesIndexes();
    }
    firstPage->UpdateScenesIndexes();
    // Levels on the addresses of the open show's fixtures become theirs.
    QList<CFixture*> fixtures = globalGroup->fixtures;
    PatchFixturesOnFreeSpaces(fixtures);

    UpdateShow(true, false);
    pMainWnd->showModified = true;
    pMainWnd->UpdateShow();
    pMainWnd->RestoreSplashScreen();
}
