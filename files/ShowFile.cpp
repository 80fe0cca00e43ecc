// New, open and save of the whole show; the sections read and write
// themselves in their own files.
#include "SectionParts.h"
#include "TavrexFile.h"
#include "VextorFile.h"
#include "show/Group.h"
#include "show/MainHooks.h"
#include "show/Page.h"
#include "show/Show.h"
#include <QFileInfo>

namespace {
const int kDefaultTimeLineLength = 900000; // 15 minutes
const int kErrorMessageMs = 4000;

// The old show and whatever the windows hold of it go first.
void DropShow(CShow& show)
{
    show.Release();
    pMainWnd->ReleasePresets();
    pMainWnd->ReleaseTimeLine();
}

// The emptied show with its global group, which the readers fill.
void BeginRead(CShow& show)
{
    DropShow(show);
    show.globalGroup = new CGroup("General");
    show.groups.append(show.globalGroup);
    show.curGroup = show.globalGroup;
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
    return true;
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

QString ModelRefusal(QDomElement const& root, int universes)
{
    // A scene or page keeps a few level buffers per universe; a curve record
    // its 200-point curve; other records a few hundred bytes.
    const qint64 scene = 1024 + 3 * 512 * qint64(std::max(universes, 1));
    const std::pair<const char*, qint64> costs[] = {{"VXPage", scene}, {"VXScene", scene}, {"VXEffScene", scene}, {"VXStep", 256}, {"VXStepFixt", 256},
        {"VXECurveParam", 1200}, {"VXEFixt", 256}, {"VXEBeamFixt", 256}, {"VXFixture", 1024}, {"VXTimeBlock", 256},
        {"VXEPixmap", 256}};
    // Depth first without recursion, each element once.
    auto next = [&root](QDomElement e) {
        const QDomElement child = e.firstChildElement();
        if (!child.isNull())
            return child;
        for (; !e.isNull() && e != root; e = e.parentNode().toElement()) {
            const QDomElement sibling = e.nextSiblingElement();
            if (!sibling.isNull())
                return sibling;
        }
        return QDomElement();
    };
    qint64 total = 0;
    for (QDomElement e = root; !e.isNull(); e = next(e)) {
        const QString tag = e.tagName();
        for (auto const& [name, cost] : costs) {
            if (tag == QLatin1String(name)) {
                total += cost;
                break;
            }
        }
        if (total > CVXFile::limits.modelBytes)
            return QString("The show would take more than %1 MB, more than can be opened.")
                .arg(CVXFile::limits.modelBytes >> 20);
    }
    return QString();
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
    bool parsed = file.ReadAnyStorage(path, error);
    if (parsed) {
        error = ModelRefusal(file.root, nbUniverses);
        parsed = error.isEmpty();
    }
    const bool current = parsed && HoldsCurrentShow(file.root, currentSuffix);
    bool read = false;
    if (current) {
        read = LoadShow(file);
    } else if (parsed) {
        CVextorFile old;
        old.ShareDocument(file);
        BeginRead(*this);
        CreateFirstPage(*this);
        read = EndRead(*this, ReadVextorShow(old, false), false);
    }

    if (!parsed) {
        if (error.isEmpty())
            error = QString("Cannot open '%1'.").arg(info.fileName());
        pMainWnd->ShowSplashMessage(error, kErrorMessageMs);
        New();
    }
    if (!read)
        return false;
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
    return EndRead(*this, ReadShow(file), true);
}

bool CShow::ReadShow(CTavrexFile& file)
{
    file.InitShowNodes();
    ReadParams(file);
    // Later sections name fixtures of the patch; a refused patch ends the load.
    if (!ReadPatch(file))
        return false;
    ReadGroups(file);
    ReadPages(file);
    ReadEffects(file);
    ReadFadingButtons(file);
    ReadTimeLines(file);
    ReadMasks(file);
    return true;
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
    CTavrexFile file;
    file.Init();
    WriteShow(file);
    return file.DocumentBytes(xml, error);
}

void CShow::WriteShow(CTavrexFile& file)
{
    pMainWnd->SaveCurGroupState();
    // Pages number the pages and scenes that fading buttons and time lines name.
    WriteParams(file);
    WritePatch(file);
    WriteGroups(file);
    WritePages(file);
    WriteEffects(file);
    WriteFadingButtons(file);
    WriteTimeLines(file);
    WriteMasks(file);
}
