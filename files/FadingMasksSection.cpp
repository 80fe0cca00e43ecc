// Fading buttons (VXFadingButs) and masks (VXMasks) sections.
#include "SectionParts.h"
#include "TavrexFile.h"
#include "show/FadingButton.h"
#include "show/Mask.h"
#include "show/Show.h"
#include <QPair>

namespace {
// Writes one side of a button; a side without scenes has no element.
// A scene that left the show since the button was made is not written.
void WriteFadingSide(CShow const& show, CTavrexFile& file, QList<CPage*> const& pages,
                     QList<CScene*> const& scenes, bool in)
{
    QList<QPair<int, int>> places;
    for (int i = 0; i < scenes.size(); i++) {
        int page = -1;
        int scene = -1;
        if (show.GetScenePlace(pages.value(i), scenes[i], page, scene))
            places.append({page, scene});
    }
    if (places.isEmpty())
        return;
    if (in)
        file.InsertFadingScenesIn(places.size());
    else
        file.InsertFadingScenesOut(places.size());
    for (auto const& place : places) {
        if (in)
            file.InsertFadingSceneIn(place.first, place.second);
        else
            file.InsertFadingSceneOut(place.first, place.second);
    }
}

// Reads one side of the current VXFadingBut; references outside the pages
// and scenes read are dropped.
void ReadFadingSide(CShow const& show, CTavrexFile& file, QString const& listTag, QString const& entryTag,
                    QList<CPage*>& pages, QList<CScene*>& scenes)
{
    if (!file.Seek(listTag, -1))
        return;
    for (int i = 0; file.SeekCharged(entryTag, i, 2 * ModelCost::Entry); i++) {
        CPage* page = nullptr;
        CScene* scene = nullptr;
        if (show.ReadScenePlace(file, "VXFBScPage", "VXFBScScene", page, scene)) {
            pages.append(page);
            scenes.append(scene);
        }
        file.Seek("..", -1);
    }
    file.Seek("..", -1);
}
}

void CShow::WriteFadingButtons(CTavrexFile& file)
{
    file.InsertFadingButtons(fadingButtons.size());
    for (CFadingButton* button : fadingButtons) {
        file.InsertFadingButton(button->name, button->pos);
        WriteFadingSide(*this, file, button->outPages, button->outScenes, false);
        WriteFadingSide(*this, file, button->inPages, button->inScenes, true);
    }
}

void CShow::ReadFadingButtons(CTavrexFile& file)
{
    if (!file.SeekFadingButtons())
        return;
    for (int i = 0; file.SeekCharged("VXFadingBut", i, ModelCost::Object); i++) {
        QString name;
        if (file.GetParam("VXName", name)) {
            auto* button = new CFadingButton(name);
            file.GetParam("VXFBPos", button->pos);
            ReadFadingSide(*this, file, "VXFBScenesOut", "VXFBSceneOut", button->outPages, button->outScenes);
            ReadFadingSide(*this, file, "VXFBScenesIn", "VXFBSceneIn", button->inPages, button->inScenes);
            fadingButtons.append(button);
        }
        file.Seek("..", -1);
    }
}

void CShow::WriteMasks(CTavrexFile& file)
{
    if (masks.isEmpty())
        return;
    file.InsertMasks(masks.size());
    for (CMask* mask : masks) {
        file.InsertMask(mask->name);
        for (channelLevel const& entry : mask->levels)
            file.InsertMaskLevel(entry.universe, entry.channel, entry.level);
    }
}

void CShow::ReadMasks(CTavrexFile& file)
{
    if (!file.SeekMasks())
        return;
    for (int i = 0; file.SeekCharged("VXMask", i, ModelCost::Object); i++) {
        // The writer always names a mask; one without a name reads as "".
        QString name;
        file.GetParam("VXName", name);
        auto* mask = new CMask(name);
        // Entries outside the buffers are kept, so the file keeps them too;
        // applying a mask skips them.
        for (int k = 0; file.SeekCharged("VXMaskLevel", k, ModelCost::Entry); k++) {
            channelLevel entry;
            if (file.GetParam("VXUniverse", entry.universe) && file.GetParam("VXChannel", entry.channel)
                && file.GetParam("VXLevel", entry.level))
                mask->levels.append(entry);
            file.Seek("..", -1);
        }
        masks.append(mask);
        file.Seek("..", -1);
    }
}
