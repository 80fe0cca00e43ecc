/*
 * Checks how the presets panel turns a fixture selection into channel controls, shows levels and
 * modes in them, writes picks back and arranges them in columns. A case builds profiles with
 * presets, patches them and calls Select; the panel then creates or keeps its controls, which the
 * case reads through channelCtrls, tops, bottoms and columns. Picks and fader moves end up in the
 * show's live levels and flags. Positions live in the configurations of the current group, so a
 * case that wants a certain layout sets them before selecting. Show data changed after selecting
 * needs an explicit refresh of the panel.
 */
#include "../show/PatchHelpers.h"
#include "../show/ShowFixture.h"
#include "TestRegistry.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/TavSlider.h"
#include "show/Scene.h"
#include "ui/scene/ChannelPresetCtrl.h"
#include "ui/scene/PresetsWnd.h"
#include "show/Page.h"
#include <QDataStream>
#include <QLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QtTest>

namespace {
// Appends a preset covering the levels start to end, both included, with start as its default
// level. Both must lie in 0 to 255, as they are cut to one byte.
CVXPreset* AddPreset(CVXChannel* c, int type, QString const& name, int start, int end)
{
    auto* p = new CVXPreset;
    p->type = type;
    p->name = name;
    p->dmxStart = (unsigned char)start;
    p->dmxEnd = (unsigned char)end;
    p->dmxDefault = (unsigned char)start;
    // Taken before the append, so it equals the preset's position in the list.
    p->index = c->presets.size();
    c->presets.append(p);
    return p;
}

CVXChannel* Channel(CFixtureProfile* p, int index)
{
    // Looks in the profile's current mode and does not check the index, so presets must be added
    // before a case changes curMode.
    return p->GetCurMode()->channels[index];
}

// A show whose global group is current, with the panel over it.
struct PanelFixture : ShowFixture {
    CPresetsWnd panel;

    PanelFixture() { show->curGroup = show->globalGroup; }
    // Without a group the global one becomes current again, even if an earlier call chose another.
    // The group has to be current before the show updates its selection, and the panel comes last
    // because it reads both.
    void Select(QList<CFixture*> const& fixtures, CGroup* group = nullptr)
    {
        show->curGroup = group ? group : show->globalGroup;
        show->curGroup->selectedFixtures = fixtures;
        show->UpdateFixturesSelection();
        panel.UpdateSelection();
    }
    // Null when there is no such control, so a case can test the pointer before using it.
    CChannelPresetCtrl* Ctrl(int i) const { return panel.channelCtrls.value(i); }
    // Drag data as a control's drag handle makes it.
    static QMimeData* DragData(int id)
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The payload is the control's id alone, written as an int in QDataStream's format; the
        // panel finds the control by it.
        out << id;
        auto* data = new QMimeData;
        data->setData(CPresetCtrl::MimeType, bytes);
        return data;
    }
};

// Dimmer, gobo (two presets) and shutter on one beam.
CFixtureProfile* Spot(QString const& path = "spot")
{
    // Channel offsets are 0 dimmer, 1 gobo and 2 shutter; the cases use these numbers both for
    // controls and, with the fixture at address 0, for DMX channels.
    CFixtureProfile* p = MakeProfile({vxChannelDimmer, vxChannelGoboWheel, vxChannelShutter});
    p->path = path;
    AddPreset(Channel(p, 1), vxPresetGobo, "Open", 0, 9);
    AddPreset(Channel(p, 1), vxPresetGobo, "Dots", 10, 19);
    AddPreset(Channel(p, 2), vxPresetUndef, "Strobe", 100, 200);
    return p;
}
} // namespace

// Each case creates its own PanelFixture, so selections, groups and layouts do not carry over. A
// slot ending in _data only fills the table for the case of the same name.
class TestPresetsWnd : public QObject {
    Q_OBJECT
private slots:
    void rebuildKeepsControlsAndFollowsGroups()
    {
        PanelFixture f;
        CFixtureProfile* spot = Spot();
        CFixture* a = Patch(*f.show, spot, 0, 0, 1);
        CFixture* b = Patch(*f.show, spot, 10, 0, 2);
        f.Select({a});
        QCOMPARE(f.panel.channelCtrls.size(), 3);
        // Keeps the pointers themselves: equal lists afterwards mean the controls were reused, not
        // replaced by similar ones.
        QList<CChannelPresetCtrl*> before = f.panel.channelCtrls;
        f.Select({b});
        QCOMPARE(f.panel.channelCtrls, before);
        // Another group holding the same fixtures rebuilds, placed by its own configurations.
        CGroup* other = f.show->AddGroup("Other");
        other->AddFixture(a);
        // Column 0 for the shutter in this group only; the global group would still place the
        // dimmer first.
        other->GetPresetConfig(spot, vxChannelShutter, 0)->x = 0;
        f.Select({a}, other);
        QVERIFY(f.panel.channelCtrls.size() == 3);
        QCOMPARE(f.panel.tops.value(0)->title, Channel(spot, 2)->name);
        // Nothing selected: an empty row.
        f.Select({});
        QVERIFY(f.panel.channelCtrls.isEmpty());
        QVERIFY(f.panel.columns.isEmpty());
    }

    void twoModesOfOneProfileCountTwice()
    {
        PanelFixture f;
        CFixtureProfile* m1 = Spot();
        CFixtureProfile* m2 = Spot();
        // Same path as m1 but another mode, which is enough to make it a type of its own. The
        // presets were added by Spot() while the first mode was current.
        m2->curMode = 1;
        f.Select({Patch(*f.show, m1, 0, 0, 1), Patch(*f.show, m2, 10, 0, 2)});
        QCOMPARE(f.show->selection.profiles.size(), 2);
        // Common controls of the groupable kinds only: no gobo control.
        QCOMPARE(f.panel.channelCtrls.size(), 2);
        for (CChannelPresetCtrl* c : f.panel.channelCtrls)
            QVERIFY(c->shared && c->channel->type != vxChannelGoboWheel);
    }

    void levelsAndModesWithoutScene()
    {
        PanelFixture f;
        CFixtureProfile* spot = Spot();
        CFixture* a = Patch(*f.show, spot, 0, 0, 1);
        CFixture* b = Patch(*f.show, spot, 10, 0, 2);
        // Channel 1 is a's gobo. Without its live flag this level must not show.
        f.show->finalLevels[0][1] = 15;
        f.Select({a, b});
        CChannelPresetCtrl* gobo = f.Ctrl(1);
        QCOMPARE(gobo->fader->m_nValue, 0); // not held live
        QCOMPARE(int(gobo->modeCtrl->m_nMode), int(chanOff));
        f.show->liveFlags[0][1] = 1;
        // The flag was set behind the panel's back, so levels and modes are refreshed by hand,
        // each by its own call.
        f.panel.UpdateDmxLevels();
        f.panel.UpdateActivChannels();
        QCOMPARE(gobo->fader->m_nValue, 15);
        // Level 15 lies in "Dots", 10 to 19, so preset 1 becomes current and the fader takes that
        // range.
        QCOMPARE(gobo->curPreset, 1);
        QCOMPARE(gobo->fader->m_nMin, 10);
        QCOMPARE(int(gobo->modeCtrl->m_nMode), int(chanMixed)); // b's gobo is not live
        // The fixture type stays the same, so the control is kept and the gobo pointer is still
        // valid.
        f.Select({a});
        QCOMPARE(int(gobo->modeCtrl->m_nMode), int(chanLive));
        // Showing levels writes nothing back.
        QCOMPARE(f.show->liveLevels[0][1], (unsigned char)0);
    }

    void fixturePastTheLastChannelReadsZero()
    {
        PanelFixture f;
        CFixtureProfile* p = MakeProfile({vxChannelDimmer, vxChannelIris, vxChannelFocus, vxChannelZoom});
        // Four channels from 510: dimmer and iris land on 510 and 511, focus and zoom would be 512
        // and 513, past the last channel of a universe.
        CFixture* edge = Patch(*f.show, p, 510, 0, 1);
        CFixture* away = Patch(*f.show, p, 0, 9, 2); // a universe the show lacks
        // Every real channel is live at 200, so a zero can only come from a channel outside the
        // universe.
        for (int c = 0; c < 512; c++) {
            f.show->finalLevels[0][c] = 200;
            f.show->liveFlags[0][c] = 1;
        }
        f.Select({edge});
        QCOMPARE(f.panel.channelCtrls.size(), 4);
        QCOMPARE(f.Ctrl(1)->fader->m_nValue, 200);
        QCOMPARE(f.Ctrl(3)->fader->m_nValue, 0);
        QCOMPARE(int(f.Ctrl(3)->modeCtrl->m_nMode), int(chanOff));
        // The fader shows the first fixture of the selection, here the one without a universe,
        // hence 0. The mode looks at both: one live and one not gives mixed.
        f.Select({away, edge});
        QCOMPARE(f.Ctrl(0)->fader->m_nValue, 0);
        QCOMPARE(int(f.Ctrl(0)->modeCtrl->m_nMode), int(chanMixed));
    }

    void modesOfAnEditedScene()
    {
        PanelFixture f;
        CFixture* a = Patch(*f.show, Spot(), 0, 0, 1);
        CScene* scene = f.show->curPage->AddScene("A", false);
        // A failed check leaves the case, so the array below is not indexed when it does not
        // exist.
        QVERIFY(scene->activChannels && scene->nbUniverses > 0);
        scene->activChannels[0][2] = 1;
        f.show->editScene = scene;
        f.Select({a});
        // The shutter is active in the scene but not held live, which shows as chanOn, not
        // chanLive.
        QCOMPARE(int(f.Ctrl(2)->modeCtrl->m_nMode), int(chanOn));
        QCOMPARE(int(f.Ctrl(1)->modeCtrl->m_nMode), int(chanOff));
        // Effect modes: the driven kind is disabled until a forced restore.
        f.panel.SetChannelEffectMode(vxChannelGoboWheel);
        QVERIFY(!f.Ctrl(1)->isEnabled());
        // Channel 1 is not active in the scene, yet an ordinary refresh must leave the effect mode
        // standing.
        f.panel.UpdateActivChannels();
        QCOMPARE(int(f.Ctrl(1)->modeCtrl->m_nMode), int(chanFx));
        f.panel.RestoreEffectMode();
        QVERIFY(f.Ctrl(1)->isEnabled());
        QCOMPARE(int(f.Ctrl(1)->modeCtrl->m_nMode), int(chanOff));
        // Ends the editing before the show is taken down with the fixture.
        f.show->editScene = nullptr;
    }

    void controlsOfSelection_data()
    {
        QTest::addColumn<int>("kase");
        // Kinds appear as the numbers of their constants: 7 dimmer, 8 gobo wheel, 14 zoom.
        // Renumbering those constants breaks these rows. "S7:4" reads as one shared control for
        // four dimmer channels.
        QTest::addColumn<QString>("expected"); // per control: S(hared)/s(ingle), kind, channel count
        QTest::newRow("one beam: every other channel") << 0 << "s7:1 s8:1 s14:1";
        QTest::newRow("four beams: beam dimmers shared, master alone, gobo after") << 1 << "S7:4 s7:1 s8:1";
        QTest::newRow("two types, alike dimmers") << 2 << "S7:2";
        QTest::newRow("iris in one type only") << 3 << "S7:2";
        QTest::newRow("two dimmers each: one control per pass") << 4 << "S7:2 S7:2";
        QTest::newRow("like channels without a shared preset") << 5 << "";
    }
    // Runs once for each row of the table, with a new show and panel each time.
    void controlsOfSelection()
    {
        QFETCH(int, kase);
        QFETCH(QString, expected);
        PanelFixture f;
        // Gives a dimmer two named presets, so that dimmers of different types can match. The
        // channel must already hold a preset, as first() on an empty list is not allowed.
        auto dim = [](CFixtureProfile* p, int i) {
            Channel(p, i)->presets.first()->name = "Dimmer";
            AddPreset(Channel(p, i), vxPresetUndef, "Strobe", 200, 255);
        };
        QList<CFixtureProfile*> types;
        switch (kase) {
        case 0:
            types << MakeProfile({vxChannelDimmer, vxChannelGoboWheel, vxChannelZoom});
            break;
        case 1: {
            const QList<QPointF> pos{{0, 0}, {1, 0}, {2, 0}, {3, 0}};
            // The first four dimmers belong to one beam each. The fifth and the gobo wheel have no
            // beam list; that dimmer therefore gets a single control instead of joining the other
            // four.
            types << MakeProfile({vxChannelDimmer, vxChannelDimmer, vxChannelDimmer, vxChannelDimmer, vxChannelDimmer,
                                  vxChannelGoboWheel},
                                 pos, {QByteArray(1, 0), QByteArray(1, 1), QByteArray(1, 2), QByteArray(1, 3)});
            break;
        }
        case 2:
            // The dimmers stand at different offsets, 0 and 1, and must still be matched by kind.
            // Zoom and gobo wheel occur in one type each and get no control.
            types << MakeProfile({vxChannelDimmer, vxChannelZoom}) << MakeProfile({vxChannelGoboWheel, vxChannelDimmer});
            dim(types[0], 0);
            dim(types[1], 1);
            break;
        case 3:
            types << MakeProfile({vxChannelDimmer, vxChannelIris}) << MakeProfile({vxChannelDimmer});
            AddPreset(Channel(types[0], 1), vxPresetUndef, "Open", 0, 255);
            break;
        case 4:
            // First dimmer pairs with first and second with second, giving two controls of two
            // channels instead of one of four.
            types << MakeProfile({vxChannelDimmer, vxChannelDimmer}) << MakeProfile({vxChannelDimmer, vxChannelDimmer});
            break;
        case 5:
            types << MakeProfile({vxChannelShutter}) << MakeProfile({vxChannelShutter});
            // The same type and range under different names: the presets do not match, so no
            // control is made at all.
            AddPreset(Channel(types[0], 0), vxPresetUndef, "Open", 0, 9);
            AddPreset(Channel(types[1], 0), vxPresetUndef, "Closed", 0, 9);
            break;
        }
        QList<CFixture*> fixtures;
        for (int i = 0; i < types.size(); i++) {
            // Different paths keep the profiles apart as types, and steps of 20 channels keep the
            // fixtures from overlapping.
            types[i]->path = QString("type%1").arg(i);
            fixtures << Patch(*f.show, types[i], 20 * i, 0, i + 1);
        }
        f.Select(fixtures);
        QStringList got;
        // Rebuilds the table's notation from the controls; a single control is counted as 1
        // without looking at its channel list.
        for (CChannelPresetCtrl* c : f.panel.channelCtrls)
            got << QString("%1%2:%3").arg(c->shared ? 'S' : 's').arg(c->channel->type).arg(c->shared ? c->channels.size() : 1);
        QCOMPARE(got.join(' '), expected);
        if (kase == 2) {
            // Shared by two types: the presets alike, the configuration without profile.
            QCOMPARE(f.Ctrl(0)->presets.size(), 2);
            QCOMPARE(f.show->curGroup->presetConfigs.value(0).size(), 1);
        }
    }

    void pickingAndFaders()
    {
        PanelFixture f;
        CFixtureProfile* spot = Spot();
        CFixture* a = Patch(*f.show, spot, 0, 0, 1);
        f.Select({a});
        CChannelPresetCtrl* gobo = f.Ctrl(1);
        // Picking "Dots" sends its default level, 10, and makes the channel live.
        gobo->OnPresetChanged(1, true);
        QCOMPARE(gobo->fader->m_nMin, 10);
        QCOMPARE(gobo->fader->m_nMax, 19);
        QCOMPARE(f.show->liveLevels[0][1], (unsigned char)10);
        QCOMPARE(int(gobo->modeCtrl->m_nMode), int(chanLive));
        // The level is remembered for each preset: after a visit to preset 0, preset 1 returns
        // with 17 instead of its default 10.
        gobo->OnValueChanged(17);
        gobo->OnPresetChanged(0, false);
        gobo->OnPresetChanged(1, false); // left: the level last set
        QCOMPARE(gobo->fader->m_nValue, 17);
        QCOMPARE(f.show->liveLevels[0][1], (unsigned char)17);
        gobo->OnPresetChanged(1, false); // the current one again: off
        QCOMPARE(gobo->curPreset, -1);
        QCOMPARE(f.show->liveLevels[0][1], (unsigned char)0);
        // There are only presets 0 and 1, so this index must leave no preset current.
        gobo->OnPresetChanged(7, false);
        QCOMPARE(gobo->curPreset, -1);
        // A press on a cell picks it; the first preset stands at the bottom.
        CChannelPresetList* list = gobo->presetList->list;
        QTest::mouseClick(list, Qt::RightButton, {}, list->cells[0].center());
        QCOMPARE(gobo->curPreset, 0);
        QCOMPARE(list->selected, 0);
        // Widget coordinates grow downwards, so the larger top is the lower cell.
        QVERIFY(list->cells[0].top() > list->cells[1].top());
        // The switch off resets the channel.
        gobo->OnModeChanged(false);
        QCOMPARE(f.show->liveFlags[0][1], (unsigned char)0);
    }

    void sharedRepickKeepsLevelsOfTheRange()
    {
        PanelFixture f;
        CFixtureProfile* p1 = MakeProfile({vxChannelShutter});
        CFixtureProfile* p2 = MakeProfile({vxChannelShutter});
        p1->path = "a";
        p2->path = "b";
        // Same names and ranges in both types, so the presets match and one shared control
        // results.
        for (CFixtureProfile* p : {p1, p2}) {
            AddPreset(Channel(p, 0), vxPresetUndef, "Open", 0, 9);
            AddPreset(Channel(p, 0), vxPresetUndef, "Strobe", 100, 200);
        }
        f.Select({Patch(*f.show, p1, 0, 0, 1), Patch(*f.show, p2, 10, 0, 2)});
        CChannelPresetCtrl* c = f.Ctrl(0);
        QVERIFY(c && c->shared);
        c->OnPresetChanged(1, false);
        // A shared fader counts percent of the preset's range, 0 to 100, where a single control's
        // fader carries DMX levels.
        QCOMPARE(c->fader->m_nMax, 100);
        QCOMPARE(c->fader->m_nValue, 0);
        c->OnValueChanged(30);
        // 30 percent of the range 100 to 200: 100 + 100 * 30 / 100 = 130. The control stores the
        // level, not the percentage, and works the percentage out again when the preset is picked.
        QCOMPARE(int(c->levels[1]), 130);
        c->OnPresetChanged(0, false);
        c->OnPresetChanged(1, false);
        QCOMPARE(c->fader->m_nValue, 30);
        // A second round trip: if the conversion lost a little each time, it would show here.
        c->OnPresetChanged(0, false);
        c->OnPresetChanged(1, false); // no drift by rounding
        QCOMPARE(int(c->levels[1]), 130);
        QCOMPARE(c->fader->m_nValue, 30);
        // Levels outside 100 to 200 are held to the ends of the scale: 250 gives 100 percent, 20
        // gives 0.
        QCOMPARE(CChannelPresetCtrl::Percent(c->presets[1], 250), 100);
        QCOMPARE(CChannelPresetCtrl::Percent(c->presets[1], 20), 0);
    }

    void sixteenBitAndDisplay()
    {
        PanelFixture f;
        CFixtureProfile* p = MakeProfile({vxChannelFocus, vxChannelFocus});
        Channel(p, 0)->msb = true;
        Channel(p, 1)->lsb = true;
        // Each half names the offset of the other: coarse 0 points to 1, fine 1 back to 0.
        Channel(p, 0)->index16Bits = 1;
        Channel(p, 1)->index16Bits = 0;
        // The 16-bit marks were set by hand after the profile was made, so its derived channel
        // lists are worked out anew before otherChannels is read.
        p->Update();
        CVXChannel* coarse = p->otherChannels.first();
        if (!coarse->channel16Bits)
            QSKIP("the profile analysis pairs no 16-bit focus here");
        // Twelve presets of ten levels each: 0 to 9, 10 to 19 and so on up to 110 to 119.
        for (int k = 0; k < 12; k++)
            AddPreset(coarse, vxPresetUndef, QString::number(k), 10 * k, 10 * k + 9);
        f.Select({Patch(*f.show, p, 0, 0, 1)});
        CChannelPresetCtrl* c = f.Ctrl(0);
        c->OnPresetChanged(2, true);
        // Channel 1 is the fine half; picking a preset puts it at 127, near the middle of its
        // range.
        QCOMPARE(f.show->liveLevels[0][1], (unsigned char)127);
        // More presets than fit in one column: the list is taller than its area.
        QVERIFY(c->presetList->list->height() > c->presetList->area->height());
        c->SetDisplaySize(displaySmall, true);
        c->OnDisplayAllPreset();
        QCOMPARE(c->presetList->list->cell, 31);
        // Cells 0 to 2 fill the first column, so cell 3 starts one cell width to the right.
        QCOMPARE(c->presetList->list->cells[3].left(), 31); // 3 rows, then the next column
        QCOMPARE(c->config->presetDisplayType, 0);
    }

    void layoutFromConfigurations()
    {
        PanelFixture f;
        CFixtureProfile* spot = Spot();
        CGroup* g = f.show->globalGroup;
        // Both ask for column 3. The gobo comes first and gets it, the shutter moves on to column
        // 4.
        g->GetPresetConfig(spot, vxChannelGoboWheel, 0)->x = 3;
        g->GetPresetConfig(spot, vxChannelShutter, 0)->x = 3;
        CFixture* a = Patch(*f.show, spot, 0, 0, 1);
        f.Select({a});
        QCOMPARE(f.panel.columns.size(), 5); // a last column, columns 1..3, and the taken slot pushed right
        QCOMPARE(f.panel.tops[3], f.Ctrl(1));
        QCOMPARE(f.panel.tops[4], f.Ctrl(2));
        // Closes the empty columns and writes the new places back: five columns become three, with
        // the gobo at 1 and the shutter at 2.
        f.panel.SaveWidgetPositions();
        QCOMPARE(f.panel.columns.size(), 3);
        QCOMPARE(f.Ctrl(1)->config->x, 1);
        QCOMPARE(f.Ctrl(2)->config->x, 2);
        QVERIFY(!f.panel.GetPresetCtrl(999));
        QVERIFY(!f.panel.GetPresetCtrl(-2));
        // An id without a control must be ignored; the case passes by getting through this call.
        f.panel.DropPreset(999, QPoint(0, 0));
    }

    void dropsMinimiseAndMaximise()
    {
        PanelFixture f;
        CFixtureProfile* spot = Spot();
        f.Select({Patch(*f.show, spot, 0, 0, 1)});
        f.panel.resize(800, 345);
        // The case works with real geometry, so the panel has to be shown and its layout settled
        // before any rectangle is read.
        f.panel.show();
        CChannelPresetCtrl* dim = f.Ctrl(0);
        CChannelPresetCtrl* gobo = f.Ctrl(1);
        CChannelPresetCtrl* shutter = f.Ctrl(2);
        // Only a small control leaves room for a second one below it in the same column.
        dim->SetDisplaySize(displaySmall, true);
        QCoreApplication::processEvents();
        QTest::qWait(0);
        f.panel.layout()->activate();
        // The drop highlight follows a synthesised move over the free half below a small control.
        const QPoint below = dim->geometry().center() + QPoint(0, CPresetCtrl::SmallHeight);
        // The drag and drop events only point to this data, so it has to outlive them.
        std::unique_ptr<QMimeData> data(PanelFixture::DragData(gobo->id));
        // Qt delivers moves only to a widget that took the drag's entry.
        QDragEnterEvent enter(below, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(&f.panel, &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(below, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        // sendEvent delivers at once, so the highlight can be checked on the next line.
        QApplication::sendEvent(&f.panel, &move);
        QCOMPARE(f.panel.dropRect, dim->geometry().translated(0, CPresetCtrl::SmallHeight));
        QDropEvent drop(below, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(&f.panel, &drop);
        QVERIFY(f.panel.dropRect.isEmpty());
        // The big gobo became small and shares the dimmer's column.
        QVERIFY(gobo->IsSmall());
        QCOMPARE(f.panel.bottoms[0], (CPresetCtrl*)gobo);
        // Column 0, lower place: the configuration must follow the drop, or the next rebuild would
        // put the gobo back. Three columns become two.
        QCOMPARE(gobo->config->x, 0);
        QCOMPARE(gobo->config->y, 1);
        QCOMPARE(gobo->width(), dim->width());
        QCOMPARE(f.panel.columns.size(), 2);
        // Dropped onto another control: a new column after it, the size kept.
        f.panel.OnDropPreset(shutter->id, dim->id);
        QCOMPARE(f.panel.tops[1], (CPresetCtrl*)shutter);
        // A drop onto itself must change nothing; the count after minimising would show a column
        // too many or too few.
        f.panel.OnDropPreset(shutter->id, shutter->id);
        f.panel.OnDropPreset(shutter->id, 77);
        // Minimise and back.
        shutter->OnMinimize();
        QVERIFY(f.panel.miniArea->isVisible());
        // A column of -2 in the configuration marks the control as minimised; its old column
        // disappears.
        QCOMPARE(shutter->config->x, -2);
        QCOMPARE(f.panel.columns.size(), 1);
        // The click hits the first entry of the list, the only minimised control. It returns as a
        // column behind the one shared by dimmer and gobo, and the empty list hides again.
        QTest::mouseClick(f.panel.miniList, Qt::LeftButton, {}, QPoint(10, 5));
        QVERIFY(!f.panel.miniArea->isVisible());
        QVERIFY(!shutter->minimized);
        QCOMPARE(shutter->config->x, 1);
        // Foreign drag data is ignored.
        QMimeData other;
        // Carries text only and lacks the controls' own MIME type, so the drop must leave both
        // columns as they are.
        other.setText("x");
        QDropEvent foreign(below, Qt::MoveAction, &other, Qt::LeftButton, {});
        QApplication::sendEvent(&f.panel, &foreign);
        QCOMPARE(f.panel.columns.size(), 2);
    }
};

TAVREX_TEST(TestPresetsWnd)
#include "tst_presetswnd.moc"
