/*
 * Keeps the DMX ranges of a preset list in order when a preset is inserted or a bound is edited.
 * Insertion between two presets looks for a free gap first and otherwise takes values from a
 * neighbour; editing stores the new bound and lets the pushing walks move the neighbours. Both
 * bounds are inclusive bytes, so width is one less than the number of values: 10 to 19 has width
 * 9.
 */
#include "PresetRanges.h"
#include "show/VXProfile.h"
#include <algorithm>

namespace {

void SetEnd(CVXPreset* p, int end)
{
    p->dmxEnd = static_cast<unsigned char>(end);
    p->SetDefaultValue();
}

void SetStart(CVXPreset* p, int start)
{
    p->dmxStart = static_cast<unsigned char>(start);
    p->SetDefaultValue();
}

// Appending after last: cuts last when it reaches 255.
bool PlaceAfter(CVXPreset* last, int width, int& start, int& end)
{
    if (last->dmxEnd == 255) {
        if (last->dmxStart == 255)
            return false;
        // With last at 0 to 255 and width 9 it is cut to 245, and the new range is 246 to 255;
        // without a width it is cut to 127.
        SetEnd(last, width >= 0 ? std::max<int>(last->dmxStart, 254 - width) : (last->dmxStart + 255) / 2);
    }
    start = last->dmxEnd + 1;
    end = width >= 0 ? std::min(255, start + width) : 255;
    return true;
}

} // namespace

bool PlacePresetRange(QList<CVXPreset*> const& presets, int& index, int width, CVXPreset* p)
{
    const int count = presets.size();
    if (index < 0 || index > count)
        index = count;
    CVXPreset* prev = index > 0 ? presets[index - 1] : nullptr;
    CVXPreset* next = index < count ? presets[index] : nullptr;
    int start = 0;
    int end = width >= 0 ? std::min(255, width) : 255;
    if (prev && next) {
        if (prev->dmxEnd < next->dmxStart - 1) {
            start = prev->dmxEnd + 1;
            end = next->dmxStart - 1;
        } else if (next->dmxEnd > next->dmxStart) {
            // Takes the lower part of next but leaves it at least its last value: 100 to 200 with
            // width 9 gives 100 to 109 and moves next to 110.
            const int s = width >= 0 ? std::min<int>(next->dmxEnd, next->dmxStart + width + 1)
                                     : std::max<int>(next->dmxStart + 1, (next->dmxStart + next->dmxEnd) / 2);
            start = next->dmxStart;
            end = s - 1;
            SetStart(next, s);
        } else if (prev->dmxEnd > prev->dmxStart) {
            // Next has a single value, so prev gives up its top: 0 to 99 with width 9 is cut to
            // 89, and the new range is 90 to 99.
            const int e = width >= 0 ? std::max<int>(prev->dmxStart, prev->dmxEnd - width - 1)
                                     : (prev->dmxStart + prev->dmxEnd) / 2;
            start = e + 1;
            end = prev->dmxEnd;
            SetEnd(prev, e);
        } else {
            return false;
        }
    } else if (prev) {
        if (!PlaceAfter(prev, width, start, end))
            return false;
    } else if (next) {
        if (next->dmxStart > 0) {
            end = next->dmxStart - 1;
        } else if (next->dmxEnd == 0) {
            return false;
        } else {
            // The new start is at least 1, so end cannot become -1 when next is 0 to 1 and the
            // half is 0.
            const int s = width >= 0 ? std::min<int>(next->dmxEnd, width + 1) : std::max(1, next->dmxEnd / 2);
            SetStart(next, s);
            end = s - 1;
        }
    }
    p->dmxStart = static_cast<unsigned char>(start);
    p->dmxEnd = static_cast<unsigned char>(end);
    p->SetDefaultValue();
    return true;
}

void PushPreviousPresets(QList<CVXPreset*> const& presets, int index)
{
    for (int k = std::min(index, int(presets.size()) - 1); k >= 1; k--) {
        CVXPreset* below = presets[k - 1];
        const int end = presets[k]->dmxStart - 1;
        // A start of 0 gives end -1, which the cast to a byte would turn into 255.
        if (below->dmxEnd != end)
            SetEnd(below, std::max(end, 0));
        // A neighbour that still holds a value ends the walk; otherwise it shrinks to one value
        // and pushes the one below it.
        if (below->dmxStart <= below->dmxEnd)
            break;
        below->dmxStart = below->dmxDefault = below->dmxEnd;
    }
}

void PushNextPresets(QList<CVXPreset*> const& presets, int index)
{
    for (int k = std::max(index + 1, 1); k < presets.size(); k++) {
        CVXPreset* above = presets[k];
        const int start = presets[k - 1]->dmxEnd + 1;
        if (above->dmxStart != start)
            SetStart(above, std::min(start, 255));
        if (above->dmxEnd >= above->dmxStart)
            break;
        above->dmxEnd = above->dmxDefault = above->dmxStart;
    }
}

int SetPresetStart(QList<CVXPreset*> const& presets, int i, int value)
{
    CVXPreset* p = presets[i];
    int start = std::clamp(value, 0, 255);
    if (start > p->dmxEnd)
        start = p->dmxEnd;
    if (i > 0 && start < i)
        start = i; // one value stays for each preset below
    // Stored before the push, because the walk reads this start to place the preset below.
    p->dmxStart = static_cast<unsigned char>(start);
    if (i > 0 && start < presets[i - 1]->dmxEnd)
        PushPreviousPresets(presets, i);
    p->SetDefaultValue();
    return p->dmxEnd - p->dmxStart;
}

int SetPresetEnd(QList<CVXPreset*> const& presets, int i, int value)
{
    CVXPreset* p = presets[i];
    const int count = presets.size();
    int end = std::clamp(value, 0, 255);
    if (end < p->dmxStart)
        end = p->dmxStart;
    // With five presets and i 2 the limit is 253, which keeps 254 and 255 for the two above.
    if (i < count - 1 && end > 256 - count + i)
        end = 256 - count + i; // one value stays for each preset above
    p->dmxEnd = static_cast<unsigned char>(end);
    if (i < count - 1 && end > presets[i + 1]->dmxStart)
        PushNextPresets(presets, i);
    p->SetDefaultValue();
    return p->dmxEnd - p->dmxStart;
}
