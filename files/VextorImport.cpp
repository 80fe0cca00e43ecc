// Scene import from an older player-format show into the open show.
#include "SectionParts.h"
#include "VextorFile.h"
#include "show/Group.h"
#include "show/MainHooks.h"
#include "show/Page.h"
#include "show/Show.h"
#include "show/Scene.h"
#include <QFileInfo>
#include <QSet>

namespace {
const int kErrorMessageMs = 4000;
}

void CShow::Import(QString const& path)
{
    QFileInfo info(path);
    if (info.suffix().toLower() != "kv3") {
        CVextorFile file;
        QString error;
        if (!file.Read(path, error)) {
            if (error.isEmpty())
                error = QString("Cannot open '%1'.").arg(info.fileName());
            pMainWnd->ShowSplashMessage(error, kErrorMessageMs);
        } else if (ReadVextorShow(file, true) && !file.OverBudget()) {
            ImportScenes();
        } else {
            // The patch needs more universes, or the file more memory than
            // a show may take: what it added goes again. Nothing but the
            // first page holds the scenes read yet, so they go at once.
            const QSet<CScene*> read(importScenes.begin(), importScenes.end());
            QList<CScene*> kept;
            for (CScene* scene : firstPage->scenes)
                if (!read.contains(scene))
                    kept.append(scene);
            firstPage->scenes = kept;
            firstPage->NumberScenes();
            qDeleteAll(read);
            // No scene of the show held the file's fixtures.
            const QList<CScene*> none;
            RemoveFixtures(importFixtures, false, &none);
            if (file.OverBudget())
                pMainWnd->ShowSplashMessage(CVXFile::BudgetRefusal(), kErrorMessageMs);
        }
    }
    // Removing the imported fixtures destroyed them.
    importFixtures.clear();
    importScenes.clear();
}

void CShow::ImportScenes()
{
    // The scenes hold the file's levels by address from here on; they alone
    // may have held the file's fixtures.
    RemoveFixtures(importFixtures, false, &importScenes);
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
    // Levels on the addresses of the open show's fixtures become theirs. The
    // show's own scenes were merged as their fixtures were patched: only
    // what the import adds is looked at.
    QList<CFixture*> fixtures = globalGroup->fixtures;
    for (CScene* scene : importScenes)
        scene->PatchFixturesOnFreeSpaces(fixtures);

    UpdateShow(true, false);
    pMainWnd->showModified = true;
    pMainWnd->UpdateShow();
    pMainWnd->RestoreSplashScreen();
}
