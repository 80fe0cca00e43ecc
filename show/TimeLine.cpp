/*
 * Builds, titles, sorts and clears the blocks of a show's time lines. A block ties either a page
 * and scene or a media file to a start and a stop; a media block passes null for both page and
 * scene, so code that matches blocks by scene has to keep null out. The state deletes its lines
 * and markers on release, and deletes single blocks when their scene goes.
 */
#include "TimeLine.h"
#include "MainHooks.h"
#include "Page.h"
#include "Scene.h"
#include <QDir>
#include <QFileInfo>
#include <algorithm>

CTimeBlock::CTimeBlock(CPage* blockPage, CScene* blockScene)
    : page(blockPage), scene(blockScene)
{
    CTimeBlock::UpdateTitle();
}

CTimeBlock::CTimeBlock(CTimeBlock* src)
    : page(src->page), scene(src->scene), start(src->start), stop(src->stop), len(src->len), color(src->color)
{
    CTimeBlock::UpdateTitle();
}

void CTimeBlock::UpdateTitle()
{
    // With page or scene null the title keeps its former text.
    if (page && scene)
        title = page->name + " - " + scene->name;
}

CMediaTimeBlock::CMediaTimeBlock(QString const& mediaFile)
    : CTimeBlock(nullptr, nullptr), file(mediaFile)
{
    CMediaTimeBlock::UpdateTitle();
}

CMediaTimeBlock::CMediaTimeBlock(CMediaTimeBlock* src)
    : CTimeBlock(src), file(src->file), loop(src->loop), mediaLen(src->mediaLen), waveScaleL(src->waveScaleL),
      waveScaleR(src->waveScaleR), filterScaleL(src->filterScaleL), filterScaleR(src->filterScaleR),
      waveL(src->waveL), waveR(src->waveR), shownL(src->shownL), shownR(src->shownR), stereo(src->stereo),
      filter(src->filter), fc(src->fc), fz(src->fz)
{
    CMediaTimeBlock::UpdateTitle();
}

void CMediaTimeBlock::UpdateTitle()
{
    title = file;
}

bool CMediaTimeBlock::IsValidMedia()
{
    if (QFileInfo(file).isFile())
        return true;
    const QFileInfo info(file);
    // Falls back on the bare file name: D:/old/intro.v2.mp3 is looked for as Media/intro.v2.mp3
    // under the current directory.
    const QString candidate =
        QDir::currentPath() + QString("/Media/%1.%2").arg(info.completeBaseName(), info.suffix());
    if (!QFileInfo(candidate).isFile())
        return false;
    // The block keeps the path that was found, so the show now differs from what was loaded and is
    // marked modified.
    file = candidate;
    UpdateTitle();
    pMainWnd->showModified = true;
    return true;
}

void CTimeLine::SortBlocks()
{
    if (blocks.size() < 2)
        return;
    // Stable insertion by start: equal starts keep their order.
    QList<CTimeBlock*> sorted;
    for (CTimeBlock* block : blocks) {
        int i = 0;
        // Passing equal starts keeps the order stable: starts 5, 2, 5 become 2, 5, 5 with the
        // earlier 5 still first.
        while (i < sorted.size() && sorted[i]->start <= block->start)
            i++;
        sorted.insert(i, block);
    }
    blocks = sorted;
}

void CTimeLineState::Release()
{
    playing = false;
    qDeleteAll(lines);
    lines.clear();
    // These two are reset without a delete of their own, after the lines are gone.
    musicLine = videoLine = nullptr;
    qDeleteAll(markers);
    markers.clear();
}

void CTimeLineState::RemoveScene(CScene* scene)
{
    // A null scene would match every media block and delete them all.
    if (!scene)
        return;
    // Runs from the last block down, so that a removal shifts only blocks already checked.
    for (CTimeLine* line : lines)
        for (int i = line->blocks.size() - 1; i >= 0; i--)
            if (line->blocks[i]->scene == scene)
                delete line->blocks.takeAt(i);
}

void CTimeLineState::UpdateScene(CScene* oldScene, CScene* newScene)
{
    // Null would match the media blocks and give them a scene.
    if (!oldScene)
        return;
    for (CTimeLine* line : lines)
        for (CTimeBlock* block : line->blocks)
            if (block->scene == oldScene) {
                block->scene = newScene;
                block->UpdateTitle();
            }
}

int CTimeLineState::LastBlockEnd(CTimeLine const* line) const
{
    int latest = 0;
    for (CTimeBlock* block : line->blocks) {
        // One block with no stop above 0, or reaching the length, decides for the whole line: with
        // length 1000, stops 300 and 700 give 700, but 300 and 1000 give -1. An empty line gives
        // 0.
        if (block->stop <= 0 || block->stop >= length)
            return -1;
        latest = std::max(latest, block->stop);
    }
    return latest;
}
