// Scene import from an older player-format show into the open show.
#include "SectionParts.h"
#include "VextorFile.h"
#include "show/Group.h"
#include "show/MainHooks.h"
#include "show/Page.h"
#include "show/PictureLoader.h"
#include "show/Show.h"
#include "show/Scene.h"
#include "show/Step.h"
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QThreadPool>
#include <exception>
#include <memory>
#include <new>

namespace {
const int kErrorMessageMs = 4000;

// An import changes the records of its own scenes and fixtures that no other
// scene holds, and the steps its merge drops the images of: the other
// scenes' step images made at count `made` still hold. Stale, every playing
// scene would make its image again on the next tick. Only over stretches
// that run no event loop, where nothing else can change.
void KeepOtherImages(CShow& show, unsigned long long made)
{
    const QSet<CScene*> imported(show.importScenes.begin(), show.importScenes.end());
    for (CPage* page : show.pages)
        for (CScene* scene : page->scenes) {
            if (imported.contains(scene))
                continue;
            for (CStep* step : scene->steps)
                step->CarryImage(made);
            if (scene->fadeOutStep)
                scene->fadeOutStep->CarryImage(made);
        }
}

// The output goes on while the chooser is open, and a trigger may start a
// scene of the file then. One that goes or moves to another page stops
// first: its fixtures' playing counts come down, and no page plays a scene
// of another.
void StopImported(CPage* page, CScene* scene)
{
    if (page->IsPlaying(scene)) {
        // Before the stop frees its fade-out step, which the page may
        // still have to write.
        page->DropStopScene(scene);
        page->StopScene(scene, true);
    }
}

void DropImported(CPage* page, CScene* scene)
{
    StopImported(page, scene);
    page->RemoveScene(scene);
}

// Freeing a large file's tree takes as long as the merge, and the output
// waits for the GUI thread: nothing reads the tree any more, so it goes
// beside it.
void FreeApart(std::unique_ptr<CVextorFile> read)
{
    CVextorFile* file = read.release();
    QThreadPool::globalInstance()->start([file] { delete file; });
}
}

void CShow::Import(QString const& path)
{
    // The show's pictures still to come wait for the import's read.
    ShowPictures::Stop();
    const auto resume = qScopeGuard([] { ShowPictures::Resume(); });
    QFileInfo info(path);
    if (info.suffix().toLower() != "kv3") {
        auto read = std::make_unique<CVextorFile>();
        CVextorFile& file = *read;
        QString error;
        // The file's bytes into a tree beside the output: that is most of
        // the time before the chooser, and it touches nothing of the show.
        bool parsed = false;
        try {
            pMainWnd->RunBesideOutput([&] { parsed = file.Read(path, error); });
        } catch (std::exception const& failure) {
            // Said with the file's name: the user sees why, not only that.
            parsed = false;
            error = QString("Cannot open '%1': %2.")
                        .arg(info.fileName(), dynamic_cast<std::bad_alloc const*>(&failure)
                                                  ? QStringLiteral("not enough memory")
                                                  : QString::fromLocal8Bit(failure.what()));
        }
        // The ticks meanwhile may have recorded into a step.
        const unsigned long long made = CStepChanges::Count();
        if (!parsed) {
            if (error.isEmpty())
                error = QString("Cannot open '%1'.").arg(info.fileName());
            pMainWnd->ShowSplashMessage(error, kErrorMessageMs);
        } else if (ReadVextorShow(file, true) && ChargeFadeOutRooms(file, importScenes)) {
            ImportScenes(made);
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
        FreeApart(std::move(read));
    }
    // Removing the imported fixtures destroyed them.
    importFixtures.clear();
    importScenes.clear();
}

void CShow::ImportScenes(unsigned long long made)
{
    // The scenes hold the file's levels by address from here on; they alone
    // may have held the file's fixtures.
    RemoveFixtures(importFixtures, false, &importScenes);
    KeepOtherImages(*this, made);
    pMainWnd->RestoreSplashScreen();

    QList<bool> keep;
    bool newPage = false;
    if (!pMainWnd->RunImportDialog(keep, newPage)) {
        // Removing a scene drops it from importScenes: walk a copy.
        const QList<CScene*> scenes = importScenes;
        for (CScene* scene : scenes)
            DropImported(firstPage, scene);
        return;
    }
    // The dialog's event loop is over: from here on only the merge changes records.
    made = CStepChanges::Count();
    for (int i = importScenes.size() - 1; i >= 0; i--)
        if (!keep.value(i, true))
            DropImported(firstPage, importScenes.takeAt(i));
    if (newPage) {
        CPage* page = AddPage("New");
        for (CScene* scene : importScenes) {
            StopImported(firstPage, scene);
            firstPage->scenes.removeOne(scene);
            page->scenes.append(scene);
        }
        page->UpdateScenesIndexes();
    }
    firstPage->UpdateScenesIndexes();
    // Levels on the addresses of the open show's fixtures become theirs, in
    // every scene not playing: a scene playing at a patch change, or a
    // stored one, may hold some too. Scenes without levels by address are
    // passed by; a step merged drops its image.
    QList<CFixture*> fixtures = globalGroup->fixtures;
    PatchFixturesOnFreeSpaces(fixtures);

    UpdateShow(true, false);
    // Room for the new scenes' fade-out copies, as an open makes: its records
    // leave the other scenes' images.
    ReserveFadeOutRecords(importScenes);
    KeepOtherImages(*this, made);
    pMainWnd->showModified = true;
    pMainWnd->UpdateShow();
    pMainWnd->RestoreSplashScreen();
}
