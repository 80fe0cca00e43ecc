// Groups section (VXGroups): group 0 and the further groups with their views,
// sub-groups and preset configurations.
#include "SectionParts.h"
#include "TavrexFile.h"
#include "show/FixtureProfile.h"
#include "show/Group.h"
#include "show/Matrix.h"
#include "show/Show.h"
#include "show/VXTypes.h"
#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>

namespace {
// The fixture view's zoom steps run from 0.1 to 3; anything else in a file is damage.
const float kMinZoom = 0.1f;
const float kMaxZoom = 3.0f;

template <typename T> QString IdList(QList<T*> const& items)
{
    QStringList ids;
    for (T const* item : items)
        ids << QString::number(item->id);
    return ids.join('|');
}

// "id;f1;f2..." with one 1 or 0 per beam flag.
QString BeamEntry(CFixture const* fixture, QList<bool> const& flags)
{
    QString text = QString::number(fixture->id);
    for (bool flag : flags)
        text += flag ? ";1" : ";0";
    return text;
}

// Entries of a selection or beam text: the id, then the flags as text.
QList<QStringList> BeamEntries(QString const& text)
{
    QList<QStringList> entries;
    for (QString const& entry : text.split('|'))
        entries << entry.split(';');
    return entries;
}

QString GroupSelection(CGroup const* group)
{
    QStringList entries;
    for (int i = 0; i < group->fixtures.size(); i++) {
        CSelectedBeam const* flags = group->savedBeams.value(i);
        if (flags && flags->beams.contains(true))
            entries << BeamEntry(group->fixtures[i], flags->beams);
    }
    return entries.join('|');
}

// A group's fixtures by id (the first of an id, as GetFixtureFromID finds
// it) with the place of each fixture's first entry: the selection and the
// sub-groups name fixtures by the hundred thousand.
struct GroupIndex {
    QHash<int, CFixture*> byId;
    QHash<CFixture*, int> place;

    explicit GroupIndex(CGroup const* group)
    {
        for (int i = 0; i < group->fixtures.size(); i++) {
            CFixture* fixture = group->fixtures[i];
            if (!byId.contains(fixture->id))
                byId.insert(fixture->id, fixture);
            if (!place.contains(fixture))
                place.insert(fixture, i);
        }
    }
};

// Flags of a selection entry must match the beams the group keeps for the
// fixture; only "1" selects.
void ReadGroupSelection(CGroup* group, GroupIndex const& index, QString const& text)
{
    QSet<CFixture*> selected(group->selectedFixtures.begin(), group->selectedFixtures.end());
    QSet<CMatrix*> selectedMatrices(group->selectedMatrices.begin(), group->selectedMatrices.end());
    QHash<int, CMatrix*> matrices;
    for (CMatrix* matrix : group->matrices)
        if (!matrices.contains(matrix->id))
            matrices.insert(matrix->id, matrix);
    for (QStringList const& parts : BeamEntries(text)) {
        CFixture* fixture = index.byId.value(parts[0].toInt());
        CSelectedBeam* flags = fixture ? group->savedBeams.value(index.place.value(fixture, -1)) : nullptr;
        if (!fixture || !flags || flags->beams.size() != parts.size() - 1)
            continue;
        for (int b = 0; b < flags->beams.size(); b++)
            flags->beams[b] = parts[b + 1].toInt() == 1;
        if (!selected.contains(fixture)) {
            selected.insert(fixture);
            group->selectedFixtures.append(fixture);
        }
        CMatrix* matrix = fixture->matrixId >= 0 ? matrices.value(fixture->matrixId) : nullptr;
        if (matrix && !selectedMatrices.contains(matrix)) {
            selectedMatrices.insert(matrix);
            group->selectedMatrices.append(matrix);
        }
    }
}

// What GetPresetConfig finds or makes, by hash: a group's panel may hold a
// configuration for every control of every profile.
class PresetConfigIndex {
public:
    explicit PresetConfigIndex(CGroup* configGroup) : group(configGroup)
    {
        for (int e = 0; e < group->presetProfiles.size(); e++) {
            if (!entries.contains(group->presetProfiles[e]))
                entries.insert(group->presetProfiles[e], e);
            for (CPresetConfig* config : group->presetConfigs.value(e))
                if (!configs.contains(Key(e, config->type, config->index)))
                    configs.insert(Key(e, config->type, config->index), config);
        }
    }

    CPresetConfig* Get(CFixtureProfile* profile, int type, int index)
    {
        if (group->presetProfiles.isEmpty()) {
            group->presetProfiles.append(nullptr);
            group->presetConfigs.append(QList<CPresetConfig*>());
            entries.insert(nullptr, 0);
        }
        int entry = profile ? entries.value(profile, -1) : 0;
        if (entry < 0) {
            entry = group->presetProfiles.size();
            group->presetProfiles.append(profile);
            group->presetConfigs.append(QList<CPresetConfig*>());
            entries.insert(profile, entry);
        }
        CPresetConfig*& config = configs[Key(entry, type, index)];
        if (!config) {
            config = new CPresetConfig(type, index);
            group->presetConfigs[entry].append(config);
        }
        return config;
    }

private:
    using KeyType = QPair<int, quint64>;
    static KeyType Key(int entry, int type, int index) { return {entry, quint64(quint32(type)) << 32 | quint32(index)}; }
    CGroup* group;
    QHash<CFixtureProfile*, int> entries;
    QHash<KeyType, CPresetConfig*> configs;
};

// The view attributes stored as they stand.
void ExchangeLook(CVXFile& file, bool reading, CGroup* group)
{
    file.ExchangeParam(reading, "VXSceneDrawGrid", group->drawGrid);
    file.ExchangeParam(reading, "VXSceneMagnetGrid", group->magnetGrid);
    file.ExchangeParam(reading, "VXSceneColorBack", group->backColor);
    file.ExchangeParam(reading, "VXSceneDrawImageBack", group->drawBackImage);
    file.ExchangeParam(reading, "VXSceneImageBack", group->backImage);
    file.ExchangeParam(reading, "VXSceneImageMode", group->imageMode);
}

void ExchangeView(CVXFile& file, bool reading, CGroup* group)
{
    file.ExchangeParam(reading, "VXScrollX", group->scrollX);
    file.ExchangeParam(reading, "VXScrollY", group->scrollY);
    ExchangeLook(file, reading, group);
}

// The layout values of a preset control (its keys are written by the builder).
void ExchangeLayout(CVXFile& file, bool reading, CPresetConfig* config)
{
    file.ExchangeParam(reading, "VXPosX", config->x);
    file.ExchangeParam(reading, "VXPosY", config->y);
    file.ExchangeParam(reading, "VXDisplayType", config->displayType);
    file.ExchangeParam(reading, "VXDisplaySize", config->displaySize);
    file.ExchangeParam(reading, "VXPrDisplayType", config->presetDisplayType);
}

// Crop text "left;top;width;height"; false when it is not four parts or
// its corners do not fit an integer.
bool ParseCrop(QString const& text, QRect& rect)
{
    const QStringList parts = text.split(';');
    if (parts.size() != 4)
        return false;
    const qint64 left = parts[0].toInt();
    const qint64 top = parts[1].toInt();
    const qint64 right = left + parts[2].toInt() - 1;
    const qint64 bottom = top + parts[3].toInt() - 1;
    if (right < INT_MIN || right > INT_MAX || bottom < INT_MIN || bottom > INT_MAX)
        return false;
    rect = QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom)));
    return true;
}
}

void ReadGroupLook(CVXFile& file, CGroup* group)
{
    ExchangeLook(file, true, group);
    if (group->backImage.isEmpty())
        group->drawBackImage = false;
    // Decoded beside the show, arriving after its open.
    if (group->drawBackImage)
        group->BackPicture();
}

QRect ReadSceneRect(CVXFile& file)
{
    int width = 0;
    int height = 0;
    file.GetParam("VXSceneRectX", width);
    file.GetParam("VXSceneRectY", height);
    // Larger than the size boxes allow is damage; the view would be unusable.
    return width > 0 && height > 0
               ? QRect(0, 0, std::min(width, kMaxSceneSize), std::min(height, kMaxSceneSize))
               : QRect();
}

void CShow::WriteViewParams(CTavrexFile& file, CGroup* group)
{
    ExchangeView(file, false, group);
    file.AddParam("VXZoom", int(group->zoom * 100.0f));
    if (group == globalGroup) {
        const QRect& r = group->sceneRect;
        file.AddParam("VXSceneRectX", r.right() - r.left() + 1);
        file.AddParam("VXSceneRectY", r.bottom() - r.top() + 1);
    } else {
        file.AddParam("VXCommonPos", group->commonPositions);
        const QRect& r = group->cropRect;
        if (r.left() <= r.right() && r.top() <= r.bottom())
            file.AddParam("VXCropRect", QString("%1;%2;%3;%4")
                                            .arg(r.left())
                                            .arg(r.top())
                                            .arg(r.right() - r.left() + 1)
                                            .arg(r.bottom() - r.top() + 1));
    }
    const QString selection = GroupSelection(group);
    if (!selection.isEmpty())
        file.AddParam("VXGrpSel", selection);
}

void CShow::ReadViewParams(CTavrexFile& file, CGroup* group)
{
    file.GetParam("VXScrollX", group->scrollX);
    file.GetParam("VXScrollY", group->scrollY);
    ReadGroupLook(file, group);
    int zoom = 0;
    if (file.GetParam("VXZoom", zoom))
        group->zoom = qBound(kMinZoom, float(zoom) / 100.0f, kMaxZoom);
    if (group == globalGroup) {
        group->sceneRect = ReadSceneRect(file);
    } else {
        file.GetParam("VXCommonPos", group->commonPositions);
        QString crop;
        if (file.GetParam("VXCropRect", crop))
            ParseCrop(crop, group->cropRect);
    }
    QString selection;
    if (file.GetParam("VXGrpSel", selection))
        ReadGroupSelection(group, GroupIndex(group), selection);
}

void CShow::WriteSubGroups(CTavrexFile& file, CGroup* group)
{
    if (group->subGroups.isEmpty())
        return;
    file.InsertSubGroups(group->subGroups.size());
    for (CSubGroup const* sub : group->subGroups) {
        QStringList entries;
        for (int i = 0; i < sub->fixtures.size(); i++)
            entries << BeamEntry(sub->fixtures[i], sub->beams.value(i).beams);
        file.InsertSubGroup(entries.join('|'));
    }
}

void CShow::ReadSubGroups(CTavrexFile& file, CGroup* group)
{
    if (!file.Seek("VXSubGroups", -1))
        return;
    const GroupIndex index(group);
    for (int i = 0; file.SeekCharged("VXSubGroup", i, ModelCost::Object); i++) {
        QString text;
        if (file.GetParam("VXBeams", text)) {
            CSubGroup* sub = new CSubGroup;
            for (QStringList const& parts : BeamEntries(text)) {
                CFixture* fixture = parts.size() >= 2 ? index.byId.value(parts[0].toInt()) : nullptr;
                if (!fixture || !file.Charge(ModelCost::Entry * parts.size()))
                    continue;
                QList<bool> flags;
                for (int b = 1; b < parts.size(); b++)
                    flags << (parts[b].toInt() != 0);
                sub->fixtures.append(fixture);
                sub->beams.append(CSelectedBeam(flags));
            }
            if (sub->fixtures.isEmpty())
                delete sub;
            else
                group->subGroups.append(sub);
        }
        file.Seek("..", -1);
    }
    file.Seek("..", -1);
}

void CShow::WritePresetConfigs(CTavrexFile& file, CGroup* group)
{
    file.InsertPresetConfigs();
    for (int p = 0; p < group->presetProfiles.size(); p++) {
        CFixtureProfile const* profile = group->presetProfiles[p];
        file.InsertProfileConfig(profile ? profile->path : QString());
        for (CPresetConfig* config : group->presetConfigs.value(p)) {
            file.InsertPresetConfig(config->type, config->index);
            ExchangeLayout(file, false, config);
        }
    }
}

void CShow::ReadPresetConfigs(CTavrexFile& file, CGroup* group)
{
    if (!file.Seek("VXPresetConfigs", -1))
        return;
    // The first profile of a path, as a walk of the list finds it.
    QHash<QString, CFixtureProfile*> byPath;
    for (CFixtureProfile* profile : profiles)
        if (!byPath.contains(profile->path))
            byPath.insert(profile->path, profile);
    // The group's configurations by profile, type and index, as
    // GetPresetConfig finds or makes them.
    PresetConfigIndex configs(group);
    for (int i = 0; file.SeekCharged("VXProfileConfig", i, ModelCost::Object); i++) {
        QString path;
        if (file.GetParam("VXFixtPath", path)) {
            // The empty path marks the entry without profile (colour and
            // pan/tilt controls); an unknown path falls back to it as well.
            CFixtureProfile* profile = path.isEmpty() ? nullptr : byPath.value(path);
            for (int j = 0; file.SeekCharged("VXPresetConfig", j, ModelCost::Object); j++) {
                int type = 0;
                int index = 0;
                // A channel type outside the known kinds names no control.
                if (file.GetParam("VXChannel", type) && file.GetParam("VXChanIndType", index) && type >= 0
                    && type < vxChannelTypeCount) {
                    ExchangeLayout(file, true, configs.Get(profile, type, index));
                }
                file.Seek("..", -1);
            }
        }
        file.Seek("..", -1);
    }
    file.Seek("..", -1);
}

void CShow::WriteGroups(CTavrexFile& file)
{
    if (!globalGroup)
        return;
    file.InsertGroups(groups.size());
    // Group 0 first, then the others in list order: each keeps its index,
    // which is its slot in the positions of the patch section.
    QList<CGroup*> ordered{globalGroup};
    for (CGroup* group : groups)
        if (group != globalGroup)
            ordered << group;
    for (CGroup* group : ordered) {
        file.Breathe();
        if (group == globalGroup) {
            file.InsertGlobalGroup(group->name);
        } else {
            file.InsertGroup(group->name);
            if (!group->fixtures.isEmpty())
                file.AddParam("VXFixtures", IdList(group->fixtures));
            if (!group->matrices.isEmpty())
                file.AddParam("VXMatrix", IdList(group->matrices));
        }
        file.AddParam("VXPage", group->linkedPage);
        group->trigger.WriteTrigger(file);
        WriteViewParams(file, group);
        WriteSubGroups(file, group);
        WritePresetConfigs(file, group);
    }
}

void CShow::ReadGroup(CTavrexFile& file, CGroup* group)
{
    file.GetParam("VXPage", group->linkedPage);
    group->trigger.ReadTrigger(file);
    ReadViewParams(file, group);
    ReadSubGroups(file, group);
    ReadPresetConfigs(file, group);
}

void CShow::ReadGroups(CTavrexFile& file)
{
    if (!file.SeekGroups())
        return;
    if (file.Seek("VXGlobalGroup", -1)) {
        file.GetParam("VXName", globalGroup->name);
        ReadGroup(file, globalGroup);
        file.Seek("..", -1);
    }
    QHash<int, CMatrix*> matrices;
    for (CMatrix* matrix : globalGroup->matrices)
        if (!matrices.contains(matrix->id))
            matrices.insert(matrix->id, matrix);
    for (int i = 0; file.SeekCharged("VXGroup", i, ModelCost::Object); i++) {
        QString name = QString("Group %1").arg(groups.size());
        file.GetParam("VXName", name);
        CGroup* group = new CGroup(name);
        // A fixture joins with a copy of its beam flags.
        QString ids;
        if (file.GetParam("VXFixtures", ids))
            for (QStringRef const& id : ids.splitRef('|'))
                if (CFixture* fixture = ReadFixtureId(id.toInt())) {
                    if (!file.Charge(ModelCost::Entry * (3 + fixture->selectedBeams.size())))
                        break;
                    group->AddFixture(fixture);
                }
        if (file.GetParam("VXMatrix", ids))
            for (QStringRef const& id : ids.splitRef('|'))
                if (CMatrix* matrix = matrices.value(id.toInt())) {
                    if (!file.Charge(ModelCost::Entry))
                        break;
                    group->matrices.append(matrix);
                }
        ReadGroup(file, group);
        groups.append(group);
        file.Seek("..", -1);
    }
    // UpdateShow may change group 0's selection while it restarts scenes;
    // it puts this one back afterwards.
    loadedSelFixtures = globalGroup->selectedFixtures;
    loadedSelMatrices = globalGroup->selectedMatrices;
}
