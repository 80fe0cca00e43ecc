// New, open and save of the whole show; the sections read and write
// themselves in their own files.
#include "SectionParts.h"
#include "TavrexFile.h"
#include "VextorFile.h"
#include "show/Fixture.h"
#include "show/Group.h"
#include "show/MainHooks.h"
#include "show/Page.h"
#include "show/PictureLoader.h"
#include "show/Scene.h"
#include "show/Show.h"
#include "show/Step.h"
#include <QFileInfo>
#include <QScopeGuard>

namespace {
const int kDefaultTimeLineLength = 900000; // 15 minutes
const int kErrorMessageMs = 4000;

// The old show and whatever the windows hold of it go first, its pictures
// still to be decoded too.
void DropShow(CShow& show)
{
    ShowPictures::Stop();
    show.Release();
    pMainWnd->ReleasePresets();
    pMainWnd->ReleaseTimeLine();
    pMainWnd->ReleaseBackground();
}

// The emptied show with its global group, which the readers fill.
void BeginRead(CShow& show)
{
    DropShow(show);
    show.globalGroup = new CGroup("General");
    show.groups.append(show.globalGroup);
    show.curGroup = show.globalGroup;
    ShowPictures::BeginBatch();
}

// Never a half-loaded show: a refused file gives the empty show, which is
// untitled, so a plain Save cannot write it over the file that was not read.
bool EndRead(CShow& show, bool read, bool startScenes)
{
    if (!read) {
        show.New();
        return false;
    }
    show.UpdateShow(true, startScenes);
    pMainWnd->UpdateShow();
    // The pictures it did not show are told once they have all arrived.
    ShowPictures::EndBatch();
    return true;
}

QList<CScene*> PageScenes(CShow const& show)
{
    QList<CScene*> scenes;
    for (CPage* page : show.pages)
        scenes.append(page->scenes);
    return scenes;
}

void CreateFirstPage(CShow& show)
{
    show.firstPage = new CPage("Scenes");
    show.pages.append(show.firstPage);
    show.curPage = show.firstPage;
}

// A show of the current format whatever the file is called: the sections
// that only one of the two formats puts under the root tell them apart; a
// document without any of them goes by its suffix.
bool HoldsCurrentShow(QDomElement const& root, bool currentSuffix)
{
    for (char const* tag : {"VXPages", "VXEffScenes", "VXFadingButs", "VXTimeLines", "VXMasks"})
        if (!root.firstChildElement(tag).isNull())
            return true;
    for (char const* tag : {"VXScenes", "VXPrograms"})
        if (!root.firstChildElement(tag).isNull())
            return false;
    return currentSuffix;
}
}

qint64 ModelCost::Scene(int universes)
{
    return 1024 + 3 * CVXFile::UniverseChannels * qint64(std::max(universes, 1));
}

qint64 ModelCost::Matrix(int columns, int rows)
{
    return Object + Entry * qint64(columns) * rows;
}

qint64 ModelCost::Record(int channels)
{
    // Up to CLevelBytes::Local levels live in the record itself.
    return qint64(sizeof(CFixtureLevels)) + Entry + (channels > CLevelBytes::Local ? channels + 16 : 0);
}

bool ChargeFadeOutRooms(CVXFile& file, QList<CScene*> const& scenes)
{
    for (CScene* scene : scenes) {
        CStep const* step = scene->FadeOutRoomFor();
        if (!step)
            continue;
        qint64 bytes = ModelCost::Object;
        for (CFixtureLevels const* rec : step->fixtureLevels)
            bytes += ModelCost::Record(rec->levels.size());
        if (!file.Charge(bytes))
            return false;
    }
    return !file.OverBudget();
}

void CShow::SetFileName(QString const& path)
{
    untitled = path.isEmpty();
    pMainWnd->showModified = false;
    if (untitled) {
        fileName = QString("project%1.kv3").arg(untitledNumber++);
        return;
    }
    QFileInfo info(path);
    if (info.exists()) {
        fileName = info.canonicalFilePath();
    } else {
        // A name not yet written (an older show's new name) is unsaved work.
        fileName = path;
        pMainWnd->showModified = true;
    }
}

void CShow::New()
{
    DropShow(*this);
    pMainWnd->SetTimeLineLength(kDefaultTimeLineLength);
    Init(-1);
    UpdateShow(true, false);
    pMainWnd->UpdateShow();
    SetFileName(QString());
}

bool CShow::Open(QString const& path)
{
    QFileInfo info(path);
    const bool currentSuffix = info.suffix().toLower() == "kv3";
    QString error;
    CTavrexFile file;
    // A renamed file is read for what it holds, never as less than it is.
    const bool parsed = file.ReadAnyStorage(path, error);
    const bool current = parsed && HoldsCurrentShow(file.root, currentSuffix);
    bool read = false;
    bool overBudget = false;
    if (current) {
        read = LoadShow(file);
        overBudget = file.OverBudget();
    } else if (parsed) {
        CVextorFile old;
        old.ShareDocument(file);
        BeginRead(*this);
        CreateFirstPage(*this);
        read = EndRead(*this, ReadVextorShow(old, false) && ChargeFadeOutRooms(old, PageScenes(*this)), false);
        overBudget = old.OverBudget();
    }
    // An open's pictures are told once they have arrived; nothing of the
    // show before is.
    if (!read)
        pMainWnd->ShowPictureStatus(QString());

    // A read stopped by a quit says nothing: the message would hold the quit.
    if (overBudget && !CVXFile::quitting)
        pMainWnd->ShowSplashMessage(CVXFile::BudgetRefusal(), kErrorMessageMs);
    if (!parsed) {
        if (error.isEmpty())
            error = QString("Cannot open '%1'.").arg(info.fileName());
        if (!CVXFile::quitting)
            pMainWnd->ShowSplashMessage(error, kErrorMessageMs);
        New();
    }
    if (!read)
        return false;
    ReserveFadeOutRecords();
    if (current && currentSuffix) {
        SetFileName(path);
        return true;
    }
    // Any other file is saved under the current suffix, which Open lists;
    // the original stays untouched.
    const QString name = info.suffix().isEmpty() ? path + ".kv3"
                                                 : path.left(path.size() - info.suffix().size()) + "kv3";
    SetFileName(name);
    // A file of that name that was never opened must not go by a plain Save:
    // the first save asks where to write.
    if (QFileInfo::exists(name)) {
        untitled = true;
        pMainWnd->showModified = true;
    }
    return true;
}

bool CShow::LoadShow(CTavrexFile& file)
{
    BeginRead(*this);
    const bool read = ReadShow(file);
    return EndRead(*this, read && ChargeFadeOutRooms(file, PageScenes(*this)), true);
}

CFixture* CShow::ReadFixtureId(int id) const
{
    return readIdsBuilt ? readIds.value(id) : globalGroup->GetFixtureFromID(id);
}

void CShow::IndexFixtureIds()
{
    readIds.clear();
    readIds.reserve(globalGroup->fixtures.size());
    for (CFixture* fixture : globalGroup->fixtures)
        if (!readIds.contains(fixture->id))
            readIds.insert(fixture->id, fixture);
    readIdsBuilt = true;
}

void CShow::ForgetFixtureIds()
{
    readIds.clear();
    readIdsBuilt = false;
}

bool CShow::ReadShow(CTavrexFile& file)
{
    file.InitShowNodes();
    ReadParams(file);
    // Later sections name fixtures of the patch; a refused patch ends the load.
    if (!ReadPatch(file))
        return false;
    IndexFixtureIds();
    const auto forget = qScopeGuard([this] { ForgetFixtureIds(); });
    // Each section stops where the budget ends, and the load with it.
    for (auto read : {&CShow::ReadGroups, &CShow::ReadPages, &CShow::ReadEffects, &CShow::ReadFadingButtons,
             &CShow::ReadTimeLines, &CShow::ReadMasks}) {
        if (file.OverBudget())
            return false;
        (this->*read)(file);
    }
    return !file.OverBudget();
}

bool CShow::Save(QString const& path, QString* error)
{
    // On failure the file on disk stays as it was and the name is kept.
    if (!SaveCopy(path, error))
        return false;
    SetFileName(path);
    return true;
}

bool CShow::SaveCopy(QString const& path, QString* error)
{
    QByteArray xml;
    QString reason;
    if (!ShowBytes(xml, reason) || !CVXFile::WriteDocumentBytes(path, xml, reason)) {
        if (error)
            *error = reason;
        return false;
    }
    return true;
}

bool CShow::ShowBytes(QByteArray& xml, QString& error)
{
    return CVXFile::DocumentBytes(ShowDocument(), xml, error);
}

CVXDocument CShow::ShowDocument(std::function<void()> pause, int sliceMs)
{
    // The file and its cursors into the tree end here: the caller alone
    // holds the tree and may hand it to another thread.
    CTavrexFile file;
    file.Init();
    if (pause)
        file.SetPause(std::move(pause), sliceMs);
    WriteShow(file);
    return file.TakeDocument();
}

void CShow::WriteShow(CTavrexFile& file)
{
    pMainWnd->SaveCurGroupState();
    TakePlayingAtSave();
    // Pages number the pages and scenes that fading buttons and time lines name.
    WriteParams(file);
    WritePatch(file);
    WriteGroups(file);
    WritePages(file);
    WriteEffects(file);
    WriteFadingButtons(file);
    WriteTimeLines(file);
    WriteMasks(file);
    playingAtSave = PlayingAtSave();
}
