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

int MediaPosition(CMediaTimeBlock const* block, int t)
{
    const int offset = t - block->start;
    if (offset > block->mediaLen && block->loop)
        return block->mediaLen < 1 ? -1 : offset % block->mediaLen;
    return offset;
}

int MediaLength(qint64 fileLength)
{
    const qint64 length = std::min<qint64>(fileLength, kMaxLength);
    return length < 1 ? 10000 : int(length);
}

QVector<WaveBar> WaveBars(int n, int mediaLen, CTimeBlock const* block, bool loop, int first, int last, int areaWidth,
                          int columns)
{
    QVector<WaveBar> bars;
    if (n < 1 || mediaLen < 1 || last <= first || areaWidth < 1)
        return bars;
    int start = block->start;
    const int from = std::max(start, first);
    // A looping block seen from a later repetition is drawn as if it began there.
    if (loop && from - start >= mediaLen)
        start += (from - start) / mediaLen * mediaLen;
    int to = block->stop > 0 ? std::min(block->stop, last) : last;
    to = std::min(to, start + mediaLen);
    const int i0 = int(float(from - start) / float(mediaLen) * float(n));
    const int i1 = int(float(to - start) / float(mediaLen) * float(n));
    const int p = int(float(to - from) / float(last - first) * float(areaWidth));
    if (p <= 0)
        return bars;
    const float step = float(i1 - i0) / float(p);
    float f = float(i0);
    for (int x = 0; x < columns; x++) {
        bool restart = false;
        if (loop) {
            while (f >= float(n)) {
                f -= float(n);
                restart = true;
            }
        } else if (f >= float(i1)) {
            break;
        }
        bars.append({std::clamp(int(f), 0, n - 1), restart});
        f += step;
    }
    return bars;
}

}
