/*
 * Exercises the way levels travel between a scene's steps and the universe buffers, and then the
 * bookkeeping of groups. A step holds one CFixtureLevels record per fixture; writing the step puts
 * the records into a buffer at the fixture's address, with or without the scene's live options,
 * and a step can also be built from the edit buffers. The tests patch a fixture first, since its
 * address and profile decide where a record's levels land. The group tests check that lists which
 * run side by side stay in step when fixtures are sorted or removed.
 */
#include "PatchHelpers.h"
#include "ShowFixture.h"
#include "TestRegistry.h"
#include "show/Matrix.h"
#include "show/Scene.h"
#include "show/Step.h"
#include <QTest>

namespace {
// A record of the fixture in the scene that drives the given levels.
CFixtureLevels* Drive(CFixture* fixture, CScene& scene, QList<int> const& levels)
{
    // The caller takes over the record: it is either appended to a step or deleted by the test.
    // Level k belongs to the fixture's channel k, not to an address in the universe.
    auto* record = new CFixtureLevels(fixture, &scene, false, true);
    for (int k = 0; k < levels.size(); k++)
        record->SetLevel(k, (unsigned char)levels[k], true, false);
    return record;
}

// Copies a stretch of the show levels as integers, ready to compare with an expected list. There
// is no bounds check, so from + count must not exceed 512.
QList<int> Out(CShow& s, int universe, int from, int count)
{
    QList<int> values;
    for (int c = from; c < from + count; c++)
        values.append(s.showLevels[universe][c]);
    return values;
}
}

class TestSteps : public QObject {
    Q_OBJECT
private slots:
    void liveDimmer_data()
    {
        QTest::addColumn<int>("dimmer");
        QTest::addColumn<QList<int>>("levels"); // red, green, blue, dimmer
        QTest::addColumn<QList<int>>("expected");
        // A scene dimmer of 50 is the neutral point. Lower values scale by dimmer / 50, higher
        // ones move the levels towards 255.
        QTest::newRow("neutral") << 50 << QList<int>{200, 100, 0, 100} << QList<int>{200, 100, 0, 100};
        // 75 goes half of the way to 255: the dimmer channel 100 gains half of 155 and ends at
        // 177. Colours gain in proportion to the brightest one, which keeps the hue near: red 200
        // gains 27.5, green 100 gains half of 155 times 100/200, or 38.75, and ends at 138.
        // Fractions are dropped.
        QTest::newRow("75") << 75 << QList<int>{200, 100, 0, 100} << QList<int>{227, 138, 0, 177};
        QTest::newRow("25") << 25 << QList<int>{201, 100, 7, 0} << QList<int>{100, 50, 3, 0};
        // With one colour already at 255 the colour group is left as it is, so the 10 does not
        // rise. The dimmer channel is handled apart from it: 1 + 254 / 2 = 128.
        QTest::newRow("full component stays") << 75 << QList<int>{255, 10, 0, 1} << QList<int>{255, 10, 0, 128};
        QTest::newRow("100") << 100 << QList<int>{0, 0, 0, 100} << QList<int>{0, 0, 0, 255};
        // A channel at 0 is not raised by the dimmer, otherwise turning it up would light a
        // fixture the step keeps dark.
        QTest::newRow("black group stays black") << 75 << QList<int>{0, 0, 0, 0} << QList<int>{0, 0, 0, 0};
        QTest::newRow("0") << 0 << QList<int>{200, 100, 7, 100} << QList<int>{0, 0, 0, 0};
        // A dimmer read from a file outside 0..100 is clamped.
        QTest::newRow("above 100") << 300 << QList<int>{0, 0, 0, 100} << QList<int>{0, 0, 0, 255};
        QTest::newRow("below 0") << -40 << QList<int>{0, 0, 0, 100} << QList<int>{0, 0, 0, 0};
    }
    void liveDimmer()
    {
        QFETCH(int, dimmer);
        QFETCH(QList<int>, levels);
        QFETCH(QList<int>, expected);
        ShowFixture f;
        CShow& s = *f.show;
        CFixture* fx = Patch(s, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue, vxChannelDimmer}), 4);
        CScene scene("S");
        scene.dimmer = dimmer;
        CStep step(&scene, false, false);
        step.fixtureLevels.append(Drive(fx, scene, levels));
        step.WriteDmxLevels(s.showLevels, true);
        QCOMPARE(Out(s, 0, 4, 4), expected);
        // Without the live options the stored levels go out.
        step.WriteDmxLevels(s.showLevels, false);
        // This write goes over the dimmed output in the same buffer. Getting the original numbers
        // back shows that the dimmer works on the way out and does not alter the record.
        QCOMPARE(Out(s, 0, 4, 4), levels);
    }

    // Blackout and beam on act on their channels whether the scene drives
    // them or not, and snap them.
    void blackoutAndBeamOn()
    {
        ShowFixture f;
        CShow& s = *f.show;
        CFixtureProfile* profile =
            MakeProfile({vxChannelCyan, vxChannelMagenta, vxChannelYellow, vxChannelDimmer, vxChannelFocus});
        // Two presets are added to this channel, yet the one from 11 to 255 is addressed as index
        // 2: the list already holds an entry before them.
        CVXChannel* dimmer = profile->GetCurMode()->channels[3];
        dimmer->AddDimmerPreset(0, 10, false);
        dimmer->AddDimmerPreset(11, 255, true);
        dimmer->presets[2]->dmxDefault = 200;
        CFixture* fx = Patch(s, profile, 0);
        CScene scene("S");
        CStep step(&scene, false, false);
        step.fixtureLevels.append(Drive(fx, scene, {0, 0, 0, 0, 42}));
        // Channel 0 is marked as not driven by the scene, and blackout still has to write it.
        scene.activChannels[0][0] = 0;

        scene.blackOut = true;
        step.WriteDmxLevels(s.showLevels, true);
        // For cyan, magenta and yellow dark means 255, as they filter light out; the dimmer goes
        // to 0. Focus has no part in blackout, so it keeps 42 and is not snapped.
        QCOMPARE(Out(s, 0, 0, 5), QList<int>({255, 255, 255, 0, 42}));
        QCOMPARE(scene.snapChannels[0][0], (unsigned char)1);
        QCOMPARE(scene.snapChannels[0][4], (unsigned char)0);

        scene.blackOut = false;
        scene.beamOn = true;
        scene.liveColor = true;
        scene.color = CVXColor(255, 0, 0);
        step.WriteDmxLevels(s.showLevels, true);
        // Beam on wins over live colour: red alone would give 0, 255, 255 on the three filters,
        // but they open to 0. The dimmer takes 200 from the default of its default preset, not the
        // 0 stored in the record.
        QCOMPARE(Out(s, 0, 0, 5), QList<int>({0, 0, 0, 200, 42}));

        // Without a default preset the beam opens fully.
        dimmer->presets[2]->defaultPreset = false;
        step.WriteDmxLevels(s.showLevels, true);
        QCOMPARE(s.showLevels[0][3], (unsigned char)255);
    }

    void liveColorOnCMY()
    {
        ShowFixture f;
        CShow& s = *f.show;
        CFixture* fx = Patch(s, MakeProfile({vxChannelCyan, vxChannelMagenta, vxChannelYellow}), 0);
        CScene scene("S");
        CStep step(&scene, false, false);
        step.fixtureLevels.append(Drive(fx, scene, {7, 7, 7}));
        scene.liveColor = true;
        scene.color = CVXColor(255, 0, 0);
        step.WriteDmxLevels(s.showLevels, true);
        // The mix is subtractive, so each filter gets 255 minus its colour: red 255, 0, 0 turns
        // into 0, 255, 255 and replaces the stored 7s.
        QCOMPARE(Out(s, 0, 0, 3), QList<int>({0, 255, 255}));
        QCOMPARE(scene.snapChannels[0][1], (unsigned char)1);
    }

    // A record shorter than its fixture (as a file can hold) reads as 0
    // past its end.
    void shortRecord()
    {
        ShowFixture f;
        CShow& s = *f.show;
        CFixture* fx = Patch(s, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue, vxChannelDimmer}), 0);
        CScene scene("S");
        CFixtureLevels* record = Drive(fx, scene, {50, 60, 70, 80});
        // One level is left for four channels. The 9 placed on the last channel next must be
        // overwritten with 0, which shows that missing levels are written and not skipped. The
        // remaining level is dimmed as usual: 50 * 25 / 50 = 25.
        record->levels.truncate(1);
        s.showLevels[0][3] = 9;
        scene.dimmer = 25;
        record->WriteDmxLevels(s.showLevels, true);
        QCOMPARE(Out(s, 0, 0, 4), QList<int>({25, 0, 0, 0}));
        delete record;
    }

    // Records of few and of many channels keep their levels apart through
    // growth one level at a time, a copy and a cut, and write them out as a
    // plain byte array of the same levels would: zeros past the record's
    // end, nothing past the universe's last channel.
    void recordLevelsOfAnyWidth_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("address");
        for (int channels : {3, 8, 9, 40})
            QTest::addRow("%d channels", channels) << channels << 10;
        // Address 490 leaves room for 22 channels up to 511. The other 18 have no place in the
        // universe and must be dropped.
        QTest::newRow("40 channels across the universe's end") << 40 << 490;
    }
    void recordLevelsOfAnyWidth()
    {
        QFETCH(int, channels);
        QFETCH(int, address);
        ShowFixture f;
        CShow& s = *f.show;
        QList<int> kinds;
        for (int k = 0; k < channels; k++)
            kinds.append(vxChannelRed + k % 3);
        CFixture* fx = Patch(s, MakeProfile(kinds), address);
        CScene scene("S");
        QByteArray model;
        auto* record = new CFixtureLevels(fx, &scene, false, true);
        // Starting from an empty record makes each SetLevel below write just past the end, so the
        // record has to grow by one level per call.
        record->levels.clear();
        for (int k = 0; k < channels; k++) {
            model.append(char(100 + k));
            record->SetLevel(k, (unsigned char)(100 + k), true, false);
        }
        auto* copy = new CFixtureLevels(record, &scene);
        // The original is changed at its first and last level after copying. The copy must still
        // equal the model, so the two may not share storage.
        record->SetLevel(0, 1, false, false);
        record->levels[channels - 1] = char(2);
        QVERIFY(copy->levels == model);
        copy->levels.truncate(channels - 2);
        model.truncate(channels - 2);
        QCOMPARE(QByteArray(copy->levels), model);

        // The buffer is filled with 7 to tell a written 0 from a channel that was not touched.
        memset(s.showLevels[0], 7, 512);
        // The live options are asked for, but the scene is left at its defaults, which must pass
        // the levels through unchanged.
        copy->WriteDmxLevels(s.showLevels, true);
        for (int c = 0; c < 512; c++) {
            const int k = c - address;
            const bool driven = k >= 0 && k < channels;
            // Three cases: outside the fixture the 7 stays, inside the record its own byte is
            // expected, and the last two channels, cut from the copy, read as 0. The cast matters
            // because levels from 128 up are negative in a signed char.
            const int expected = !driven ? 7 : k < model.size() ? (unsigned char)model[k] : 0;
            QCOMPARE(int(s.showLevels[0][c]), expected);
        }
        delete record;
        delete copy;
    }

    // Reading edited levels: level 0 does not make a channel active; the
    // record of a selected fixture takes only its selected beams.
    void readEditLevels()
    {
        ShowFixture f;
        CShow& s = *f.show;
        CFixture* fx = Patch(s, MakeProfile({vxChannelDimmer, vxChannelShutter, vxChannelIris, vxChannelZoom}), 8);
        // The fixture covers addresses 8 to 11. Channel 9 is edited to level 0, channel 11 to 30,
        // and address 40 belongs to no patched fixture.
        s.editFlags[0][9] = 1;
        s.editLevels[0][9] = 0;
        s.editFlags[0][11] = 1;
        s.editLevels[0][11] = 30;
        s.editFlags[0][40] = 1;
        s.editLevels[0][40] = 5;
        CScene scene("S");
        CStep step(&scene, true, false);
        QCOMPARE(step.fixtureLevels.size(), 3); // the fixture, address 40 and the unused edited channel 9
        CFixtureLevels* record = step.GetFixtureLevels(fx);
        QVERIFY(record);
        QCOMPARE(int(record->GetLevel(3)), 30);
        QCOMPARE(scene.activChannels[0][11], (unsigned char)1);
        QCOMPARE(scene.activChannels[0][9], (unsigned char)0);
        QCOMPARE(scene.activChannels[0][40], (unsigned char)1);
        // An edited channel at level 0 inside a patched fixture still gets a record of its own,
        // held by the virtual fixture for that address.
        QCOMPARE(step.fixtureLevels[1]->fixture, s.GetVirtualFixture(0, 9));
    }

    // Every common channel is set and the fixture keeps one record.
    void commonChannelOneRecord()
    {
        ShowFixture f;
        CShow& s = *f.show;
        CFixtureProfile* profile = MakeProfile({vxChannelShutter, vxChannelDimmer, vxChannelShutter});
        CFixture* fx = Patch(s, profile, 0);
        s.curGroup->selectedFixtures.append(fx);
        CScene scene("S");
        CStep step(&scene, false, false);
        step.fixtureLevels.append(Drive(fx, scene, {0, 0, 0}));
        // The channel passed is the first shutter, and the second shutter counts as the same
        // common channel. Both become 99 while the dimmer between them stays at 0, and the second
        // match must reuse the existing record.
        step.SetCommonChannelDmxLevel(&scene, profile->GetCurMode()->channels[0], nullptr, 99, false, true);
        QCOMPARE(step.fixtureLevels.size(), 1);
        QCOMPARE(int(step.fixtureLevels[0]->GetLevel(0)), 99);
        QCOMPARE(int(step.fixtureLevels[0]->GetLevel(1)), 0);
        QCOMPARE(int(step.fixtureLevels[0]->GetLevel(2)), 99);
    }

    // A fixture edited into one step gets a record in every step of the scene.
    void editAddsRecordToEveryStep()
    {
        ShowFixture f;
        CShow& s = *f.show;
        CFixture* fx = Patch(s, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}), 0);
        s.curGroup->selectedFixtures.append(fx);
        CScene scene("S");
        scene.steps.append(new CStep(&scene, false, false));
        scene.steps.append(new CStep(&scene, false, false));
        s.editFlags[0][1] = 1;
        s.editLevels[0][1] = 80;
        scene.steps[0]->SetColorDmxLevels(&scene, 0, 80, 0, 0, false);
        QCOMPARE(int(scene.steps[0]->GetFixtureLevels(fx)->GetLevel(1)), 80);
        // The second step had no record for this fixture. It gets exactly one, so both steps cover
        // the same fixtures.
        QVERIFY(scene.steps[1]->GetFixtureLevels(fx));
        QCOMPARE(scene.steps[1]->fixtureLevels.size(), 1);
    }

    void stepTimesDropTheHour()
    {
        ShowFixture f;
        CScene scene("S");
        CStep step(&scene, false, false);
        QCOMPARE(step.wait, 1000);
        step.SetFadeTime(QTime(1, 2, 3, 40));
        // Minutes, seconds and milliseconds remain: 2 * 60000 + 3 * 1000 + 40 = 123040. With the
        // hour it would be 3723040.
        QCOMPARE(step.fade, 123040);
    }

    void usedUniverses()
    {
        ShowFixture f(6);
        CShow& s = *f.show;
        CFixtureProfile* profile = MakeProfile({vxChannelDimmer});
        Patch(s, profile, 0, 0, 1);
        Patch(s, profile, 100, 2, 2);
        Patch(s, profile, 0, 9, 3); // beyond the show's universes
        s.GetVirtualFixture(4, 7);
        // Nothing is patched in universe 1, so UpdateShow has to remove this mark. It rebuilds the
        // table from patched and virtual fixtures, here universes 0, 2 and 4, and leaves out
        // universe 9, which has no entry in it.
        s.usedUniverses[1] = 1;
        s.UpdateShow(false, false);
        QList<int> used;
        for (int u = 0; u < s.nbUniverses; u++)
            used.append(s.usedUniverses[u]);
        QCOMPARE(used, QList<int>({1, 0, 1, 0, 1, 0}));
        // IsAddrFree takes the universe first. The fixture there has a single channel, so address
        // 100 is taken and 101 is free.
        QVERIFY(!s.IsAddrFree(2, 100));
        QVERIFY(s.IsAddrFree(2, 101));
    }

    // Patching without a fixture view (no view item) must not crash.
    void addWithoutViewItem()
    {
        ShowFixture f;
        CShow& s = *f.show;
        CFixtureProfile* profile = MakeProfile({vxChannelDimmer});
        s.profiles.append(profile);
        CFixture* fixt = s.AddFixture(0, 0, 1, -1, "D", profile, false, false, nullptr);
        QVERIFY(fixt);
        QCOMPARE(s.globalGroup->fixtures.size(), 1);
        QVERIFY(s.AddMatrix(profile, 2, 2, 2, nullptr));
    }
};

TAVREX_TEST(TestSteps)

class TestGroups : public QObject {
    Q_OBJECT
private slots:
    void sortByUniverseThenAddress()
    {
        ShowFixture f;
        CShow& s = *f.show;
        CFixtureProfile* profile = MakeProfile({vxChannelDimmer});
        Patch(s, profile, 0, 1, 1);
        Patch(s, profile, 10, 0, 2);
        Patch(s, profile, 2, 0, 3);
        Patch(s, profile, 2, 0, 4);
        // savedBeams runs parallel to the group's fixtures. The mark belongs to fixture 1, which
        // moves from the first place to the last, so its saved beams must move to index 3 with it.
        s.globalGroup->fixtures[0]->selectedBeams[0] = true;
        s.globalGroup->savedBeams[0]->beams[0] = true;
        s.UpdateShow(true, false);
        QList<int> ids;
        for (CFixture* fx : s.globalGroup->fixtures)
            ids.append(fx->id);
        // Fixtures 3 and 4 share universe 0 and address 2, and keep the order in which they were
        // patched.
        QCOMPARE(ids, QList<int>({3, 4, 2, 1}));
        QCOMPARE(s.globalGroup->savedBeams[3]->beams, QList<bool>({true}));
    }

    void removeLastMatrixFixture()
    {
        ShowFixture f;
        CShow& s = *f.show;
        CFixtureProfile* profile = MakeProfile({vxChannelDimmer});
        s.profiles.append(profile);
        CMatrixItem matrixItem(profile);
        CMatrix* matrix = s.AddMatrix(profile, 5, 1, 1, &matrixItem);
        CFixtureItem item(profile, false);
        CFixture* fx = s.AddFixture(0, 0, 1, 5, "M.1", profile, false, true, &item);
        matrix->fixtures.append(fx);
        // The matrix is completed by hand with one cell for its one fixture, so that removing this
        // fixture leaves it empty.
        matrix->cells.append(new QRect(0, 0, 20, 20));
        QCOMPARE(s.invPanTiltFixtures, QList<CFixture*>({fx}));
        s.globalGroup->selectedFixtures.append(fx);
        QVERIFY(s.globalGroup->AddSubGroup());

        // With the second argument false the matrix stays in the group even without fixtures, but
        // the sub-group must lose both the fixture and its beams.
        s.globalGroup->RemoveFixture(fx, false, false);
        QCOMPARE(s.globalGroup->matrices.size(), 1);
        QVERIFY(s.globalGroup->subGroups[0]->fixtures.isEmpty());
        QVERIFY(s.globalGroup->subGroups[0]->beams.isEmpty());
        s.globalGroup->AddFixture(fx);
        // With the second argument true, taking out the last fixture removes the matrix as well.
        s.globalGroup->RemoveFixture(fx, true, false);
        QVERIFY(s.globalGroup->matrices.isEmpty());
        QVERIFY(s.globalGroup->fixtures.isEmpty());
        // Removing a fixture from the group does not free it, so the test does, and then empties
        // the list that could still point to it.
        delete fx;
        s.invPanTiltFixtures.clear();
    }

    void presetConfigs()
    {
        CGroup group("G");
        // A null profile is a valid key: the first request creates its entry, with -1 for unset
        // values, and a later one returns the same object.
        CPresetConfig* config = group.GetPresetConfig(nullptr, vxChannelDimmer, 0);
        QCOMPARE(group.presetProfiles, QList<CFixtureProfile*>({nullptr}));
        QCOMPARE(config->x, -1);
        QCOMPARE(config->presetDisplayType, -1);
        QCOMPARE(group.GetPresetConfig(nullptr, vxChannelDimmer, 0), config);
        CFixtureProfile profile;
        group.RemoveProfile(&profile);
        group.GetPresetConfig(&profile, vxChannelPan, 0);
        QCOMPARE(group.presetProfiles.size(), 2);
        group.RemoveProfile(&profile);
        // Removing the null profile has no effect, so its entry is the one that remains. An
        // unknown profile was likewise ignored above.
        group.RemoveProfile(nullptr);
        QCOMPARE(group.presetProfiles.size(), 1);
        // A sub-group is made from the selection, so a group without one refuses; removing a
        // sub-group that does not exist fails too.
        QVERIFY(!group.AddSubGroup());
        QVERIFY(!group.RemoveSubGroup(0));
    }
};

TAVREX_TEST(TestGroups)

#include "tst_steps.moc"
