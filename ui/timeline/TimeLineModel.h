#pragma once
#include "show/TimeLine.h"

// The time line's block model without widgets: the stop-time rule, the
// bounds of a block on its line and the scene step of playback. The block
// area and the window call these; tests and benchmarks call them directly.
namespace TimeLineModel {

// The longest time line: 24 hours.
const int kMaxLength = 86400000;
// The shortest block a bound lets through.
const int kMinBlockLen = 1000;

// A block is inside at t from its start until its stop; without a stop
// (0 or less) it never ends.
inline bool IsInside(CTimeBlock const* block, int t)
{
    return block->start <= t && (block->stop <= 0 || block->stop > t);
}

// The first block of a line, in list order, that is inside at t; null when none.
inline CTimeBlock* FirstInside(CTimeLine const* line, int t)
{
    for (CTimeBlock* block : line->blocks)
        if (IsInside(block, t))
            return block;
    return nullptr;
}

// The natural length of a block: its scene's full length, or its medium's.
int NaturalLen(CTimeLine const* line, CTimeBlock const* block);

// Stops from lengths, then every earlier block ends where a later one
// starts; blocks with equal starts are not cut.
void UpdateStops(CTimeLine* line);

// The latest stop over all blocks, at most the length; the length as soon
// as a block has no stop; 0 without blocks.
int AllBlocksMaxTime(CTimeLineState const& state);

// Bounds of a block on its line, for the editors and the marker moves.
int StartTimeMin(CTimeLine const* line, CTimeBlock const* block);
int StartTimeMax(CTimeBlock const* block, int length);
int StopTimeMax(CTimeLine const* line, CTimeBlock const* block, int length);

// Another block of a scene line plays the same scene and is inside at t: the
// scene passes from one block to the other without a stop.
bool SceneRestart(CTimeLineState const& state, CTimeBlock const* block, int t);

// One scene step at t: blocks that the time left stop their scenes, blocks
// it entered start theirs.
void PlayScenes(CTimeLineState& state, int t);

// Every block linked to the marker forgets it, before the marker goes.
void DropMarkerLinks(CTimeLineState& state, CTimeMarker const* marker);

// Where a media block's player goes at t: the offset into the block, wrapped
// by the media length once a looping block has run past it; -1 leaves the
// player where it is (a looping block whose media length is unknown).
int MediaPosition(CMediaTimeBlock const* block, int t);

// A media length read from a file: at most the longest time line; one that
// cannot be read (below 1) counts 10 seconds.
int MediaLength(qint64 fileLength);

// One bar of a wave form: the wave value it shows and whether the media
// starts again in its column.
struct WaveBar {
    int index;
    bool restart;
};
// The bars of one channel over the pixel columns of a block: n wave values
// for mediaLen ms, the ruler showing first..last over areaWidth pixels, the
// block drawn over columns pixels. Every index lies inside the wave; a
// looping block whose visible part begins one or more media lengths after
// its start is drawn from that repetition.
QVector<WaveBar> WaveBars(int n, int mediaLen, CTimeBlock const* block, bool loop, int first, int last, int areaWidth,
                          int columns);

}
