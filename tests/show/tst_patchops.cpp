/*
 * Changes the patch of a show and checks that whatever referred to the changed part follows. The
 * helpers fill a new show with profiles, fixtures, matrices and effect beams; a test then adds or
 * removes groups, fixtures or matrices, or moves addresses. Afterwards it goes through the places
 * that held pointers, slots or channel numbers: groups and subgroups, the selection, pages'
 * scenes, effect scenes, restart effects and the effect generator. Since removing can delete
 * objects, pointers to them are only compared afterwards, not followed.
 */
#include "PatchHelpers.h"
#include "ShowFixture.h"
#include "TestRegistry.h"
#include "effects/EffectKinds.h"
#include "show/Matrix.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/Step.h"
#include <QTest>

namespace {
// Puts the profile into the show's list and returns the same pointer, so that a call can wrap
// MakeProfile(). The show may drop the profile when its last fixture is removed.
CFixtureProfile* Owned(CShow& s, CFixtureProfile* profile)
{
    s.profiles.append(profile);
    return profile;
}

// Patches into universe 0, with no matrix (-1) and no item in the view.
CFixture* AddStandAlone(CShow& s, CFixtureProfile* profile, int address, int id)
{
    return s.AddFixture(address, 0, id, -1, QString("F%1").arg(id), profile, false, false, nullptr);
}

// A patched matrix of count one-beam fixtures, in the global group.
CMatrix* AddPatchedMatrix(CShow& s, CFixtureProfile* profile, int id, int count, int address)
{
    // The matrix is count wide and one high, so fixture k is also cell k.
    CMatrix* matrix = s.AddMatrix(profile, id, count, 1, nullptr);
    // Fixtures are 3 addresses apart, so the profile may have at most three channels: two fixtures
    // from address 10 sit at 10 and 13. Ids start at 100 to stay clear of the small ids given to
    // stand-alone fixtures. The matrix id links each fixture to the matrix, and the append gives
    // the link in the other direction.
    for (int k = 0; k < count; k++)
        matrix->fixtures.append(
            s.AddFixture(address + 3 * k, 0, 100 + k, id, QString("M%1").arg(k), profile, false, false, nullptr));
    return matrix;
}

// Adds the fixture with its beam 0 to an effect. The two fixture lists run in parallel, as do the
// three beam lists, so all of them must grow together; an entry missing in one would shift the
// meaning of the others.
void AddBeam(CEffect& effect, CFixture* fixture)
{
    effect.fixtures.append(fixture);
    effect.fixtureFlags.append(true);
    effect.beamIndexes.append(0);
    effect.beamFixtures.append(fixture);
    effect.beamFlags.append(true);
}
}

// Each slot starts from a new ShowFixture, so ids, addresses and group names can repeat from test
// to test.
class TestPatchOps : public QObject {
    Q_OBJECT
private slots:
    // Group slots, shortcuts and membership.
    void addGroupShortcut()
    {
        ShowFixture f;
        CShow& s = *f.show;
        // The global group has index 0 and F1, so the group at index n gets F(n+1): index 1 gives
        // F2 and index 11 gives F12.
        QCOMPARE(s.AddGroup("G1")->trigger.shortCut, QString("F2"));
        // Adds G2 to G11, which makes twelve groups with G1 and the global one.
        for (int n = 2; n < 12; n++)
            s.AddGroup(QString("G%1").arg(n));
        QCOMPARE(s.groups.size(), 12);
        QCOMPARE(s.groups.last()->trigger.shortCut, QString("F12"));
        // The key wraps to F1, which the global group holds.
        CGroup* thirteenth = s.AddGroup("G12");
        QVERIFY(thirteenth->trigger.shortCut.isEmpty());
        // A new group becomes the current one even if no key was left for it.
        QCOMPARE(s.curGroup, thirteenth);
    }

    void addGroupFromSelection()
    {
        ShowFixture f;
        CShow& s = *f.show;
        CFixtureProfile* rgb = Owned(s, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}));
        CFixture* lone = AddStandAlone(s, rgb, 0, 1);
        lone->SetIniPos(0, QPoint(10, 20));
        CMatrix* matrix = AddPatchedMatrix(s, rgb, 7, 4, 30);
        matrix->SetIniPos(0, QPoint(5, 6));
        // Only one cell is selected as a fixture, but the matrix is selected as well, which brings
        // all four cells into the new group.
        s.globalGroup->selectedFixtures = {matrix->fixtures[2], lone};
        s.globalGroup->selectedMatrices = {matrix};

        CGroup* group = s.AddGroup("G");
        // The cells come in matrix order and the stand-alone fixture after them, not in the order
        // of the selection.
        QCOMPARE(group->fixtures, (QList<CFixture*>{matrix->fixtures[0], matrix->fixtures[1], matrix->fixtures[2],
                                                    matrix->fixtures[3], lone}));
        // One entry for each of the five fixtures, which have one beam each.
        QCOMPARE(group->savedBeams.size(), 5);
        QCOMPARE(group->matrices, QList<CMatrix*>{matrix});
        // The selection is taken over as it was, two fixtures, and not widened to the five
        // members.
        QCOMPARE(group->selectedFixtures, s.globalGroup->selectedFixtures);
        // The index in iniPositions is the index of the group. Slot 1, for the new group, starts
        // as a copy of slot 0, the global one.
        QCOMPARE(lone->iniPositions, (QList<QPoint>{QPoint(10, 20), QPoint(10, 20)}));
        QCOMPARE(matrix->iniPositions, (QList<QPoint>{QPoint(5, 6), QPoint(5, 6)}));
        // Matrix fixtures are placed by their matrix: no slot of their own.
        QCOMPARE(matrix->fixtures[0]->iniPositions.size(), 1);

        // Adding to the global group does nothing; members already there stay
        // where they are and only the new ones are selected.
        s.curGroup = s.globalGroup;
        CFixture* other = AddStandAlone(s, rgb, 60, 2);
        s.AddSelectedToGroup(0);
        QCOMPARE(s.curGroup, s.globalGroup);
        // AddGroup had made the new group current, so the global one was set back above: the
        // selection to add is read from the current group.
        s.globalGroup->selectedFixtures = {lone, other};
        s.globalGroup->selectedMatrices.clear();
        other->SetIniPos(0, QPoint(1, 2));
        s.AddSelectedToGroup(1);
        QCOMPARE(s.curGroup, group);
        // Only the second fixture is new, so five members become six, and the first keeps its
        // index 4.
        QCOMPARE(group->fixtures.size(), 6);
        QCOMPARE(group->fixtures.indexOf(lone), 4);
        QCOMPARE(group->selectedFixtures, QList<CFixture*>{other});
        // The position in the group's slot is again copied from slot 0.
        QCOMPARE(other->GetIniPos(1), QPoint(1, 2));
    }

    void removeGroupShiftsSlots()
    {
        ShowFixture f;
        CShow& s = *f.show;
        CFixtureProfile* rgb = Owned(s, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}));
        CFixture* lone = AddStandAlone(s, rgb, 0, 1);
        CMatrix* matrix = AddPatchedMatrix(s, rgb, 3, 2, 10);
        for (int g = 1; g < 4; g++) {
            // AddGroup switches to the group it makes; going back lets each group start from the
            // global one.
            s.curGroup = s.globalGroup;
            s.AddGroup(QString("G%1").arg(g));
        }
        // Every position carries its slot number, so the values left after a removal show which
        // slot was taken out.
        for (int slot = 0; slot < 4; slot++) {
            lone->SetIniPos(slot, QPoint(slot, 0));
            matrix->SetIniPos(slot, QPoint(0, slot));
        }
        CGroup* third = s.groups[3];
        // Group 3 moves down to index 2 and stays current. Slot 2 must go from fixtures and
        // matrices alike, leaving 0, 1, 3; otherwise the moved group would show the positions of
        // the removed one.
        s.RemoveGroup(2);
        QCOMPARE(s.groups.size(), 3);
        QCOMPARE(s.groups[2], third);
        QCOMPARE(s.curGroup, third);
        QCOMPARE(lone->iniPositions, (QList<QPoint>{QPoint(0, 0), QPoint(1, 0), QPoint(3, 0)}));
        QCOMPARE(matrix->iniPositions, (QList<QPoint>{QPoint(0, 0), QPoint(0, 1), QPoint(0, 3)}));
        // The current group going makes the global one current; 0 and out of
        // range are ignored.
        s.RemoveGroup(2);
        QCOMPARE(s.curGroup, s.globalGroup);
        s.RemoveGroup(0);
        s.RemoveGroup(5);
        QCOMPARE(s.groups.size(), 2);
    }

    void freeProfilePath()
    {
        ShowFixture f;
        CShow& s = *f.show;
        QCOMPARE(s.GetFreeProfilePath(), QString("Untitled1.kvp"));
        // The names are given in the order 2, 1 on purpose. A single pass starting at 1 would skip
        // 2, meet 1, move on to 2 and end there, although 2 is taken.
        for (int n : {2, 1}) {
            CFixtureProfile* profile = Owned(s, MakeProfile({vxChannelDimmer}));
            profile->path = QString("Untitled%1.kvp").arg(n);
        }
        QCOMPARE(s.GetFreeProfilePath(), QString("Untitled3.kvp"));
    }

    // A profile goes with its last fixture, its preset layouts and its place
    // in the edited profiles and the selection summary.
    void removeFixturesDropsUnusedProfile()
    {
        ShowFixture f;
        CShow& s = *f.show;
        CFixtureProfile* rgb = Owned(s, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}));
        CFixtureProfile* dim = Owned(s, MakeProfile({vxChannelDimmer}));
        rgb->path = "rgb.kvp";
        dim->path = "dim.kvp";
        CFixture* a = AddStandAlone(s, rgb, 0, 1);
        CFixture* b = AddStandAlone(s, rgb, 3, 2);
        CFixture* d = AddStandAlone(s, dim, 6, 3);
        a->invertPan = true;
        s.invPanTiltFixtures = {a};
        s.hasInvPanTilt = true;
        s.globalGroup->selectedFixtures = {a, b, d};
        CGroup* group = s.AddGroup("G");
        // Made while all three fixtures are selected, so the subgroup also has members to lose.
        group->AddSubGroup();
        s.editedProfiles = {rgb};
        // Fills the selection summary, so that there is an rgb entry to drop later.
        s.UpdateFixturesSelection();
        for (CGroup* g : s.groups) {
            // Called for the entry it leaves in presetProfiles; the returned layout is not needed
            // here.
            g->GetPresetConfig(rgb, vxChannelRed, 0);
            g->GetPresetConfig(dim, vxChannelDimmer, 0);
        }

        QList<CFixture*> one{a};
        s.RemoveFixtures(one, false);
        // The second fixture still uses this profile, so it has to stay, along with its preset
        // layouts.
        QVERIFY(s.profiles.contains(rgb));
        QVERIFY(group->presetProfiles.contains(rgb));
        QCOMPARE(group->fixtures, (QList<CFixture*>{b, d}));
        QCOMPARE(group->savedBeams.size(), 2);
        QCOMPARE(group->selectedFixtures, (QList<CFixture*>{b, d}));
        QCOMPARE(group->subGroups[0]->fixtures, (QList<CFixture*>{b, d}));
        QVERIFY(s.invPanTiltFixtures.isEmpty());
        // The flag falls because the removed fixture was the only one in the inverted list.
        QVERIFY(!s.hasInvPanTilt);

        QList<CFixture*> last{b};
        s.RemoveFixtures(last, false);
        // The last user of rgb is gone and the profile with it. From here on the pointer is only
        // compared, not read.
        QCOMPARE(s.profiles, QList<CFixtureProfile*>{dim});
        QVERIFY(s.editedProfiles.isEmpty());
        QCOMPARE(s.selection.profiles, QList<CFixtureProfile*>{dim});
        for (CGroup* g : s.groups) {
            QVERIFY(!g->presetProfiles.contains(rgb));
            QVERIFY(g->presetProfiles.contains(dim));
        }
        QCOMPARE(s.globalGroup->fixtures, QList<CFixture*>{d});
    }

    // The last fixture of a matrix takes the matrix with it: no group and no
    // effect may keep pointing to it, and effects outside the pages' scenes
    // forget the fixtures (ASan reads the copies made afterwards).
    void removeLastMatrixFixtureLeavesNoPointer()
    {
        ShowFixture f;
        CShow& s = *f.show;
        CFixtureProfile* rgb = Owned(s, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}));
        CMatrix* matrix = AddPatchedMatrix(s, rgb, 4, 2, 0);
        // A copy of the list, because the matrix that holds the original is deleted during the
        // removal.
        QList<CFixture*> cells = matrix->fixtures;
        s.globalGroup->selectedFixtures = cells;
        s.globalGroup->selectedMatrices = {matrix};
        CGroup* g1 = s.AddGroup("G1");
        // The second group must also take its fixtures and matrix from the global selection.
        s.curGroup = s.globalGroup;
        CGroup* g2 = s.AddGroup("G2");
        QVERIFY(g1->matrices.contains(matrix) && g2->selectedMatrices.contains(matrix));

        CScene* scene = s.curPage->AddScene("S", false);
        scene->effects.append(new CMatrixAnimEffect(matrix, 40));
        // The same kind of effect is placed outside the pages in three ways: in an effect scene,
        // as a restart effect and in the effect generator. Each is a separate copy with pointers
        // of its own to clear.
        auto* effectScene = new CEffectScene("E");
        auto* sceneEffect = new CMatrixAnimEffect(matrix, 40);
        for (CFixture* cell : cells)
            AddBeam(*sceneEffect, cell);
        effectScene->effects.append(sceneEffect);
        s.effectScenes.append(effectScene);
        CEffect* restart = CopyEffect(sceneEffect);
        s.restartEffects.append(restart);
        s.effectGenerator.SetEffect(CopyEffect(sceneEffect));
        // Confirms that the generator has picked up both cells; otherwise the empty list checked
        // after the removal would prove nothing.
        QCOMPARE(s.effectGenerator.colorFixtures.size(), 2);

        s.RemoveFixtures(cells, true);
        QVERIFY(s.globalGroup->matrices.isEmpty());
        for (CGroup* g : {g1, g2}) {
            QVERIFY(g->matrices.isEmpty());
            QVERIFY(g->selectedMatrices.isEmpty());
            QVERIFY(g->fixtures.isEmpty());
        }
        QList<CEffect*> effects{scene->effects[0], sceneEffect, restart, s.effectGenerator.effect};
        for (CEffect* effect : effects) {
            QVERIFY(!effect->matrix);
            QVERIFY(effect->fixtures.isEmpty());
            QVERIFY(effect->beamFixtures.isEmpty());
            delete CopyEffect(effect);
        }
        QVERIFY(s.effectGenerator.colorFixtures.isEmpty());
        // Taken off the show's list before it is deleted, so that the show does not keep a dead
        // pointer.
        s.restartEffects.clear();
        delete restart;
    }

    // A matrix removed on its own leaves the groups and the effects too;
    // its fixtures stay for the caller to remove.
    void removeMatrix()
    {
        ShowFixture f;
        CShow& s = *f.show;
        CFixtureProfile* rgb = Owned(s, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}));
        CMatrix* matrix = AddPatchedMatrix(s, rgb, 4, 2, 0);
        // Copied first, since the matrix cannot be asked for its fixtures once it is removed.
        QList<CFixture*> cells = matrix->fixtures;
        s.globalGroup->selectedMatrices = {matrix};
        CGroup* group = s.AddGroup("G");
        CScene* scene = s.curPage->AddScene("S", false);
        scene->effects.append(new CMatrixAnimEffect(matrix, 40));
        s.RemoveMatrix(matrix);
        QVERIFY(s.globalGroup->matrices.isEmpty() && group->matrices.isEmpty() && group->selectedMatrices.isEmpty());
        QVERIFY(!scene->effects[0]->matrix);
        QCOMPARE(s.globalGroup->fixtures, cells);
        s.RemoveFixtures(cells, false);
        // Once the fixtures are removed too, nothing uses the profile and it is dropped.
        QVERIFY(s.profiles.isEmpty());
    }

    // A playing effect copy refuses like a playing scene.
    void canRemoveFixturesOfPlayingCopy()
    {
        ShowFixture f;
        CShow& s = *f.show;
        CFixtureProfile* rgb = Owned(s, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}));
        CFixture* a = AddStandAlone(s, rgb, 0, 1);
        CFixture* b = AddStandAlone(s, rgb, 3, 2);
        auto* copy = new CEffectScene("E");
        auto* effect = new CGradientEffect(1000);
        AddBeam(*effect, a);
        copy->effects.append(effect);
        // The step refers to the effect, which the copy also keeps in its own list.
        copy->steps.append(new CStep(copy, 0, 1000, effect));
        s.playingEffects.append(copy);
        QList<CFixture*> driven{a};
        QList<CFixture*> free{b};
        // The first fixture is driven by the playing copy and is refused. The second is in the
        // same show but not in the effect, so it may go.
        QVERIFY(!s.CanRemoveFixtures(driven));
        QVERIFY(s.CanRemoveFixtures(free));
    }

    void removeInvPanTiltAndUpdateAddresses()
    {
        ShowFixture f;
        CShow& s = *f.show;
        CFixtureProfile* pt = Owned(s, MakeProfile({vxChannelPan, vxChannelTilt}));
        CFixture* a = s.AddFixture(0, 0, 1, -1, "A", pt, true, false, nullptr);
        CFixture* b = s.AddFixture(2, 0, 2, -1, "B", pt, false, true, nullptr);
        // Inverting either pan or tilt is enough to be listed: one fixture has the first flag set,
        // the other the second.
        QCOMPARE(s.invPanTiltFixtures, (QList<CFixture*>{a, b}));
        s.RemoveInvPanTiltFixture(a);
        // The flag belongs to the whole list and stays set as long as one fixture is left in it.
        QVERIFY(s.hasInvPanTilt);
        s.RemoveInvPanTiltFixture(b);
        QVERIFY(!s.hasInvPanTilt);

        CScene* scene = s.curPage->AddScene("S", false);
        auto* effectScene = new CEffectScene("E");
        s.effectScenes.append(effectScene);
        for (CScene* sc : {scene, static_cast<CScene*>(effectScene)})
            sc->activChannels[0][0] = sc->activChannels[0][1] = 1;
        // The lists run in parallel, one entry per moved fixture: two channels go from universe 0,
        // address 0 to universe 1, address 10.
        QList<int> oldU{0}, oldA{0}, newU{1}, newA{10}, counts{2}, none;
        // Without a new address to match the other lists, the call must change nothing.
        s.UpdateAddresses(oldU, oldA, newU, none, counts);
        QCOMPARE(int(scene->activChannels[0][0]), 1);
        // A copy's play channels follow the moved fixture.
        auto* copy = new CEffectScene("C");
        s.playingEffects.append(copy);
        // Channel 1 lies in the moved range 0 to 1 and becomes 10 + 1 = 11 in universe 1. Channel
        // 5 lies outside it and stays in universe 0.
        copy->AddPlayChan(0, 1);
        copy->AddPlayChan(0, 5);
        s.UpdateAddresses(oldU, oldA, newU, newA, counts);
        QCOMPARE(copy->playChannels.value(0), QList<int>{5});
        QCOMPARE(copy->playChannels.value(1), QList<int>{11});
        for (CScene* sc : {scene, static_cast<CScene*>(effectScene)}) {
            // The old place is cleared as well as the new one set, in the page's scene and in the
            // effect scene alike.
            QCOMPARE(int(sc->activChannels[0][0]), 0);
            QCOMPARE(int(sc->activChannels[1][10]), 1);
            QCOMPARE(int(sc->activChannels[1][11]), 1);
        }
    }
};

// Needs the moc include below it, as the Q_OBJECT class is defined in this source file.
TAVREX_TEST(TestPatchOps)
#include "tst_patchops.moc"
