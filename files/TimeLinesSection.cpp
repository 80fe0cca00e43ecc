// Time lines section (VXTimeLines): the time line's options, lines, blocks
// and markers.
#include "SectionParts.h"
#include "TavrexFile.h"
#include "show/MainHooks.h"
#include "show/Show.h"
#include "show/TimeLine.h"
#include <QStringList>
#include <algorithm>
#include <limits>

namespace {
// One attribute list per record serves writing and reading; reading leaves a
// field alone when its attribute is absent.
void Options(CTavrexFile& file, bool reading, CTimeLineState& state)
{
    file.ExchangeParam(reading, "VXTLPlayLen", state.stopAtLastBlock);
    file.ExchangeParam(reading, "VXTLLoop", state.loop);
    file.ExchangeParam(reading, "VXTLPlayFrom", state.playFromCursor);
    file.ExchangeParam(reading, "VXTLKeepPlaying", state.keepPlayingScenes);
    file.ExchangeParam(reading, "VXTLLockMarker", state.lockMarkers);
    file.ExchangeParam(reading, "VXTLMoveMarker", state.moveBlocksWithMarkers);
}

// Times of a block, after its scene or file.
void BlockTimes(CTavrexFile& file, bool reading, CTimeBlock& block)
{
    file.ExchangeParam(reading, "VXTBStart", block.start);
    file.ExchangeParam(reading, "VXTBStop", block.stop);
    file.ExchangeParam(reading, "VXTBLen", block.len);
}

// The caller handles VXTBFile itself, because a block is constructed from its path and so the path
// must be known before this runs.
void MediaBlock(CTavrexFile& file, bool reading, CMediaTimeBlock& block)
{
    file.ExchangeParam(reading, "VXTBMediaLen", block.mediaLen);
    file.ExchangeParam(reading, "VXTBMediaLoop", block.loop);
    BlockTimes(file, reading, block);
    file.ExchangeParam(reading, "VXTBStereo", block.stereo);
    file.ExchangeParam(reading, "VXTBFilter", block.filter);
    file.ExchangeParam(reading, "VXTBFc", block.fc);
    file.ExchangeParam(reading, "VXTBFz", block.fz);
}

// Settings of a media line; the video window's only on the video line.
void MediaLine(CTavrexFile& file, bool reading, CMediaTimeLine& line)
{
    file.ExchangeParam(reading, "VXTLSound", line.sound);
    file.ExchangeParam(reading, "VXTLWave", line.wave);
    file.ExchangeParam(reading, "VXTLDisplay", line.display);
    // When reading, the type was already given to the line's constructor by ReadMediaLine, so this
    // test does not wait for an attribute.
    if (line.type != videoLine)
        return;
    file.ExchangeParam(reading, "VXTLVisible", line.visible);
    file.ExchangeParam(reading, "VXTLOnTop", line.onTop);
    file.ExchangeParam(reading, "VXTLMaximized", line.maximized);
}

// Saturates instead of wrapping: left 2147483647 with width 10 gives a right edge of 2147483656,
// which becomes 2147483647.
int ClampToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// "left|top|width|height" of a rectangle with inclusive corners.
QString RectText(QRect const& rect)
{
    // QRect's right and bottom are the last pixel inside, hence the + 1: left 10 and right 109
    // give width 100. The difference is taken in 64 bits so that far-apart corners cannot
    // overflow. A default QRect (0, 0 to -1, -1) gives "0|0|0|0", which ReadRect turns back into
    // the same corners.
    return QString("%1|%2|%3|%4")
        .arg(rect.left())
        .arg(rect.top())
        .arg(qint64(rect.right()) - rect.left() + 1)
        .arg(qint64(rect.bottom()) - rect.top() + 1);
}

// Anything but four numbers leaves the rectangle as it was (empty on a new
// line). Corners are kept inside int, whatever the file says.
void ReadRect(QString const& text, QRect& rect)
{
    const QStringList parts = text.split('|');
    // Only the number of parts is tested here; toInt gives 0 for a part that it cannot parse.
    if (parts.size() != 4)
        return;
    const int left = parts[0].toInt(nullptr, 10);
    const int top = parts[1].toInt(nullptr, 10);
    const qint64 width = parts[2].toInt(nullptr, 10);
    const qint64 height = parts[3].toInt(nullptr, 10);
    // Width and height are 64-bit, so the sums are too, and they are clamped only afterwards.
    // "10|20|100|50" gives the corners 10, 20 and 109, 69.
    rect = QRect(QPoint(left, top), QPoint(ClampToInt(left + width - 1), ClampToInt(top + height - 1)));
}

void WriteMediaLine(CTavrexFile& file, CTimeLine* line)
{
    // A media line made without its settings is written with the defaults.
    CMediaTimeLine defaults(QString(), line->type);
    auto* media = dynamic_cast<CMediaTimeLine*>(line);
    if (!media)
        media = &defaults;
    // rcVideo holds the video window's geometry, stored by SaveVideoPos before
    // the lines are written.
    MediaLine(file, false, *media);
    if (media->type == videoLine)
        file.AddParam("VXTLRcVideo", RectText(media->rcVideo));

    // Blocks come from line, not from media, which may be the local defaults. They are collected
    // first because the list's element is created with its count, which must leave out blocks of
    // another kind.
    QList<CMediaTimeBlock*> blocks;
    for (CTimeBlock* block : line->blocks)
        if (auto* mediaBlock = dynamic_cast<CMediaTimeBlock*>(block))
            blocks.append(mediaBlock);
    if (blocks.isEmpty())
        return;
    file.InsertTimeLineBlocks(blocks.size());
    for (CMediaTimeBlock* block : blocks) {
        // A media block is identified by its file, not by a scene, so both places are -1;
        // ReadMediaLine does not read them.
        file.InsertTimeLineBlock(-1, -1);
        file.AddParam("VXTBFile", block->file);
        MediaBlock(file, false, *block);
    }
}

// Expects the cursor on the line's element and leaves it there: each successful Seek down is
// matched by a Seek to "..". The caller takes over the new line.
CMediaTimeLine* ReadMediaLine(CTavrexFile& file, QString const& name, eLineType type)
{
    auto* line = new CMediaTimeLine(name, type);
    MediaLine(file, true, *line);
    QString rect;
    if (type == videoLine && file.GetParam("VXTLRcVideo", rect))
        ReadRect(rect, line->rcVideo);
    // Seek treats -1 as index 0, the first child with that tag.
    if (file.Seek("VXTimeBlocks", -1)) {
        // Ends when there is no k-th block or when the model budget is used up. In the second case
        // SeekCharged has already stepped back out of the block, so the cursor is on VXTimeBlocks
        // either way. The charge is made before the block is allocated.
        for (int k = 0; file.SeekCharged("VXTimeBlock", k, ModelCost::Object); k++) {
            QString path;
            if (file.GetParam("VXTBFile", path)) {
                auto* block = new CMediaTimeBlock(path);
                MediaBlock(file, true, *block);
                line->blocks.append(block);
            }
            // Needed for a block without a path too: from inside it, the next search would find no
            // sibling and end the loop early.
            file.Seek("..", -1);
        }
        file.Seek("..", -1);
    }
    return line;
}
}

void CShow::WriteTimeLines(CTavrexFile& file)
{
    CTimeLineState* state = pMainWnd->GetTimeLineState();
    if (!state)
        return;
    pMainWnd->SaveVideoPos();
    file.InsertTimeLines(state->length, state->lines.size());
    // Position and playing state come from playingAtSave, not from the time line state;
    // ReadTimeLines puts them into lastCurTime and resume. These attributes must be added before
    // the first InsertTimeLine makes another element current.
    file.AddParam("VXTLCurTime", playingAtSave.timeLineTime);
    file.AddParam("VXTLPlaying", playingAtSave.timeLinePlaying);
    Options(file, false, *state);

    for (CTimeLine* line : state->lines) {
        // A line gets its element even when it has no blocks to write, so the count given to
        // InsertTimeLines holds.
        file.InsertTimeLine(line->name, line->type);
        if (line->type != sceneLine) {
            WriteMediaLine(file, line);
            continue;
        }
        // Scenes by the numbers the pages writer has just given them; a
        // block whose scene left the show is not written.
        QList<CTimeBlock*> blocks;
        // Runs parallel to blocks: entry i of both belongs to the same block. With three blocks of
        // which the middle one has no place, both lists hold two entries and the count written is
        // 2.
        QList<QPair<int, int>> places;
        for (CTimeBlock* block : line->blocks) {
            int page = -1;
            int scene = -1;
            if (GetScenePlace(block->page, block->scene, page, scene)) {
                blocks.append(block);
                places.append({page, scene});
            }
        }
        if (blocks.isEmpty())
            continue;
        file.InsertTimeLineBlocks(blocks.size());
        for (int i = 0; i < blocks.size(); i++) {
            file.InsertTimeLineBlock(places[i].first, places[i].second);
            BlockTimes(file, false, *blocks[i]);
            file.AddParam("VXTBColor", blocks[i]->color);
        }
    }

    if (state->markers.isEmpty())
        return;
    file.InsertTimeMarkers(state->markers.size());
    for (CTimeMarker* marker : state->markers)
        file.InsertTimeMarker(marker->time, false);
}

void CShow::ReadTimeLines(CTavrexFile& file)
{
    CTimeLineState* state = pMainWnd->GetTimeLineState();
    // A failed SeekTimeLines has not moved the cursor, so this return needs no step back up.
    // InitShowNodes must have located the sections before.
    if (!state || !file.SeekTimeLines())
        return;
    // GetParam writes its target only when the attribute exists, so an absent one keeps the value
    // the state already had.
    file.GetParam("VXTLen", state->length);
    file.GetParam("VXTLCurTime", state->lastCurTime);
    file.GetParam("VXTLPlaying", state->resume);
    Options(file, true, *state);

    // Seek can go on from the previous hit when the index grows by one under the same parent,
    // which spares a scan from the first line. That depends on each pass returning to the section
    // element.
    for (int i = 0; file.SeekCharged("VXTimeLine", i, ModelCost::Object); i++) {
        QString name;
        int type = 0;
        if (!file.GetParam("VXName", name) || !file.GetParam("Type", type)) {
            // The step up at the end of the loop is not reached by continue, so it is made here.
            file.Seek("..", -1);
            continue;
        }
        CTimeLine* line = nullptr;
        if (type == sceneLine) {
            line = new CTimeLine(name, sceneLine);
            if (file.Seek("VXTimeBlocks", -1)) {
                for (int k = 0; file.SeekCharged("VXTimeBlock", k, ModelCost::Object); k++) {
                    CPage* page = nullptr;
                    CScene* scene = nullptr;
                    // A block whose page and scene cannot be resolved is dropped, and reading goes
                    // on with the next one.
                    if (ReadScenePlace(file, "VXTBPage", "VXTBScene", page, scene)) {
                        auto* block = new CTimeBlock(page, scene);
                        BlockTimes(file, true, *block);
                        file.GetParam("VXTBColor", block->color);
                        line->blocks.append(block);
                    }
                    file.Seek("..", -1);
                }
                file.Seek("..", -1);
            }
        } else {
            // Any type other than sceneLine is read as a media line, whatever its number.
            CMediaTimeLine* media = ReadMediaLine(file, name, eLineType(type));
            // A later line of the same kind takes the place; the earlier stays listed.
            if (type == musicLine)
                state->musicLine = media;
            else if (type == videoLine)
                state->videoLine = media;
            line = media;
        }
        state->lines.append(line);
        file.Seek("..", -1);
    }

    // The markers' list is a sibling of the lines, so it is found only because the loop above left
    // the cursor on the section element.
    if (file.Seek("VXTimeMarkers", -1)) {
        for (int i = 0; file.SeekCharged("VXTimeMarker", i, ModelCost::Object); i++) {
            int time = 0;
            if (file.GetParam("VXTMTime", time))
                state->markers.append(new CTimeMarker(time, -1));
            file.Seek("..", -1);
        }
        file.Seek("..", -1);
    }
    // Leaves the section for its parent element.
    file.Seek("..", -1);
}
