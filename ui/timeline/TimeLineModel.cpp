#include "TimeLineModel.h"
#include "show/MainHooks.h"
#include "show/Page.h"
#include "show/Scene.h"
#include <algorithm>

namespace TimeLineModel {

int NaturalLen(CTimeLine const* line, CTimeBlock const* block)
{
    if (line->type == sceneLine)
        return block->scene ? block->scene->GetFullLen() : -1;
    auto const* media = dynamic_cast<CMediaTimeBlock const*>(block);
    return media ? media->mediaLen : -1;
}

void UpdateStops(CTimeLine* line)
{
    for (CTimeBlock* block : line->blocks) {
        if (block->len >= 1) {
            block->stop = block->start + block->len;
        } else {
            const int natural = NaturalLen(line, block);
            block->stop = natural >= 1 ? block->start + natural : -1;
        }
    }
    for (CTimeBlock* a : line->blocks)
        for (CTimeBlock* b : line->blocks) {
            if (a == b)
                continue;
            if (a->start > b->start && (b->stop <= 0 || a->start < b->stop))
                b->stop = a->start;
            if (a->start < b->start && (a->stop <= 0 || a->stop > b->start))
                a->stop = b->start;
        }
}

int AllBlocksMaxTime(CTimeLineState const& state)
{
    int latest = 0;
    for (CTimeLine const* line : state.lines)
        for (CTimeBlock const* block : line->blocks) {
            if (block->stop <= 0)
                return state.length;
            latest = std::max(latest, block->stop);
        }
    return std::min(latest, state.length);
}

int StartTimeMin(CTimeLine const* line, CTimeBlock const* block)
{
    int bound = 0;
    if (!line || !block)
        return bound;
    for (CTimeBlock const* other : line->blocks)
        if (other != block && other->start < block->start && other->start + kMinBlockLen > bound)
            bound = other->start + kMinBlockLen;
    return bound;
}

int StartTimeMax(CTimeBlock const* block, int length)
{
    if (!block)
        return length;
    return block->stop >= 1 ? block->stop - kMinBlockLen : length;
}

int StopTimeMax(CTimeLine const* line, CTimeBlock const* block, int length)
{
    if (!line || !block)
        return length;
    int bound = -1;
    for (CTimeBlock const* other : line->blocks)
        if (other != block && other->start > block->start && (bound < 0 || other->start < bound))
            bound = other->start;
    return bound < 0 ? length : bound;
}

bool SceneRestart(CTimeLineState const& state, CTimeBlock const* block, int t)
{
    for (CTimeLine const* line : state.lines) {
        if (line->type != sceneLine)
            continue;
        for (CTimeBlock const* other : line->blocks)
            if (other != block && other->scene == block->scene && IsInside(other, t))
                return true;
    }
    return false;
}

void PlayScenes(CTimeLineState& state, int t)
{
    for (CTimeLine* line : state.lines) {
        if (line->type != sceneLine)
            continue;
        for (CTimeBlock* block : line->blocks) {
            const bool inside = IsInside(block, t);
            if (block->playing && !inside) {
                if (block->page && block->scene && !SceneRestart(state, block, t)) {
                    block->page->ShortCut(block->scene, false, true, true);
                    pMainWnd->StopPlayingScene(block->page, block->scene);
                }
                block->playing = false;
            } else if (!block->playing && inside) {
                // A scene stopped by hand stays stopped while its block lasts.
                if (block->page && block->scene && block->page->ShortCut(block->scene, true, false, true))
                    pMainWnd->StartPlayingScene(block->page, block->scene);
                block->playing = true;
            }
        }
    }
}

void DropMarkerLinks(CTimeLineState& state, CTimeMarker const* marker)
{
    for (CTimeLine* line : state.lines)
        for (CTimeBlock* block : line->blocks)
            if (block->marker == marker)
                block->marker = nullptr;
}

}
