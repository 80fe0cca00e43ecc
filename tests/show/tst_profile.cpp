/*
 * Tests the data model of fixture profiles from the bottom up: presets, the channels that hold
 * them, and profiles whose modes hold the channels. Channels refer to each other twice, by stored
 * index and by pointer; the index is the lasting form, and UpdateChannelsPtrs derives the pointers
 * from it. The later tests therefore check that copies own new objects and that their pointers
 * lead into the copy. Most tests build their objects directly, with no show and no profile file on
 * disk.
 */
#include "TestRegistry.h"
#include "show/FixtureProfile.h"
#include "show/VXProfile.h"
#include <QFile>
#include <QTest>

namespace {
// The channel keeps the preset in its list, and the returned pointer is only for further changes
// by the test. Start and end are narrowed to a byte, so they have to lie within 0 to 255.
CVXPreset* AddPreset(CVXChannel& channel, int type, int start, int end)
{
    auto* preset = new CVXPreset;
    preset->type = type;
    preset->dmxStart = (unsigned char)start;
    preset->dmxEnd = (unsigned char)end;
    channel.presets.append(preset);
    return preset;
}

CVXChannel* AddChannel(CVXMode* mode, int type)
{
    auto* channel = new CVXChannel;
    channel->type = type;
    // Read before the append, so the index equals the position the channel is about to get. The
    // 16-bit, two-presets and target indices used below are positions in the same list.
    channel->index = mode->channels.size();
    mode->channels.append(channel);
    return channel;
}
}

class TestProfileModel : public QObject {
    Q_OBJECT
private slots:
    // Only kinds that can stand as a channel's default keep the flag through
    // a copy; plain assignment copies it unchecked.
    void presetCopyDefaultFlag_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("kept");
        QTest::newRow("undef") << 0 << true;
        QTest::newRow("color") << 1 << false;
        QTest::newRow("dimmer") << 4 << true;
        QTest::newRow("gobo") << 7 << false;
        QTest::newRow("shutter closed") << 20 << true;
        QTest::newRow("frost 27") << 27 << true;
        QTest::newRow("speed 28") << 28 << false;
        QTest::newRow("outside table") << 99 << false;
    }
    void presetCopyDefaultFlag()
    {
        QFETCH(int, type);
        QFETCH(bool, kept);
        CVXPreset source;
        source.type = type;
        source.defaultPreset = true;
        source.name = "P";
        CVXPreset copy(source);
        QCOMPARE(copy.defaultPreset, kept);
        QCOMPARE(copy.name, QString("P"));
        // Declaration and assignment must stay two statements: written as one, this would call the
        // copy constructor, which filters the flag, instead of the assignment operator.
        CVXPreset assigned;
        assigned = source;
        QVERIFY(assigned.defaultPreset);
    }

    // Some kinds rest at the end of their range and others in the middle. The middle is truncated:
    // (10 + 21) / 2 gives 15 and (0 + 255) / 2 gives 127. The two dimmer kinds differ, as 4 takes
    // the end and 5 the middle.
    void setDefaultValue_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("expected");
        QTest::newRow("zoom takes end") << 15 << 10 << 200 << 200;
        QTest::newRow("dimmer takes end") << 4 << 0 << 255 << 255;
        QTest::newRow("iris takes end") << 12 << 3 << 9 << 9;
        QTest::newRow("gobo middle") << 7 << 10 << 21 << 15;
        QTest::newRow("second dimmer middle") << 5 << 10 << 21 << 15;
        QTest::newRow("full range middle") << 0 << 0 << 255 << 127;
    }
    void setDefaultValue()
    {
        QFETCH(int, type);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, expected);
        CVXPreset preset;
        preset.type = type;
        preset.dmxStart = (unsigned char)start;
        preset.dmxEnd = (unsigned char)end;
        preset.SetDefaultValue();
        QCOMPARE(int(preset.dmxDefault), expected);
    }

    // Starting from min 1, max 99, show dimmer off: what each kind changes.
    void updateParams_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("showDimmer");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::newRow("zoom 16 keeps max") << 16 << false << 8 << 99;
        QTest::newRow("zoom 15") << 15 << true << 0 << 16;
        QTest::newRow("rotation") << 8 << true << 0 << 100;
        QTest::newRow("gobo index") << 9 << true << 0 << 720;
        QTest::newRow("flash") << 22 << true << 0 << 250;
        QTest::newRow("filter 34") << 34 << true << 1 << 22;
        QTest::newRow("filter 35") << 35 << false << 7 << 99;
        QTest::newRow("smoke 38") << 38 << false << 50 << 99;
        QTest::newRow("lamp off") << 18 << false << 10 << 10;
        QTest::newRow("color") << 1 << false << 0 << 100;
        QTest::newRow("zoom pulse") << 40 << false << 0 << 100;
    }
    void updateParams()
    {
        QFETCH(int, type);
        QFETCH(bool, showDimmer);
        QFETCH(int, min);
        QFETCH(int, max);
        CVXPreset preset;
        preset.type = type;
        preset.paramMin = 1;
        preset.paramMax = 99;
        // The argument returns as the maximum in the zoom 15 row; the other rows expect fixed
        // limits.
        preset.UpdateParams(16);
        QCOMPARE(preset.showDimmer, showDimmer);
        QCOMPARE(preset.paramMin, min);
        QCOMPARE(preset.paramMax, max);
    }

    void isSamePreset()
    {
        CVXPreset a, b;
        a.type = b.type = vxPresetColor;
        a.name = "Red";
        b.name = "Other";
        a.colors[0] = b.colors[0] = Qt::red;
        QVERIFY(a.IsSamePreset(&b)); // colours decide, not names
        b.colors[0] = Qt::blue;
        QVERIFY(!a.IsSamePreset(&b));
        QVERIFY(!a.IsSamePreset(nullptr));

        a.type = b.type = vxPresetHalfColor;
        // With a count of 2 the second colours are compared as well, and b's green differs from
        // a's unset one. With a count of 1 they no longer matter. The count is taken from a, since
        // b's is left unset here.
        a.effectType = 2;
        b.colors[0] = Qt::red;
        b.colors[1] = Qt::green;
        QVERIFY(!a.IsSamePreset(&b));
        a.effectType = 1;
        QVERIFY(a.IsSamePreset(&b));
        // A stored colour count beyond the four colours compares the four.
        a.effectType = 9;
        b.colors[1] = a.colors[1];
        QVERIFY(a.IsSamePreset(&b));

        a.type = b.type = vxPresetGobo;
        a.name = b.name = "Star";
        // For gobos the picture decides: the same name with another icon is another preset.
        a.icon = "System/Gobos/a.png";
        b.icon = "System/Gobos/b.png";
        QVERIFY(!a.IsSamePreset(&b));

        // Two prisms with equal effectType are the same, but a prism and a rotating prism are not,
        // even when all else is equal.
        a.type = b.type = vxPresetPrism;
        a.effectType = b.effectType = 3;
        QVERIFY(a.IsSamePreset(&b));
        b.type = vxPresetPrismRot;
        QVERIFY(!a.IsSamePreset(&b));
    }

    // Both ends of a range belong to it. The ranges below leave a gap from 20 to 24, where the
    // answer is null, and two of them overlap from 30 to 35, where the earlier preset in the list
    // is found.
    void getPresetFromDmx_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("expected"); // preset position, -1 none
        QTest::newRow("first start") << 0 << 0;
        QTest::newRow("first end") << 9 << 0;
        QTest::newRow("second start") << 10 << 1;
        QTest::newRow("second end") << 19 << 1;
        QTest::newRow("past the ranges") << 20 << -1;
        QTest::newRow("overlap: list order wins") << 30 << 2;
        QTest::newRow("top level") << 255 << 3;
    }
    void getPresetFromDmx()
    {
        QFETCH(int, level);
        QFETCH(int, expected);
        CVXChannel channel;
        AddPreset(channel, 0, 0, 9);
        AddPreset(channel, 0, 10, 19);
        AddPreset(channel, 0, 25, 35);
        AddPreset(channel, 0, 30, 255);
        // QList::value gives a null pointer for the position -1, so the rows without a match need
        // no case of their own.
        QCOMPARE(channel.GetPresetFromDmx((unsigned char)level), channel.presets.value(expected));
        QVERIFY(!CVXChannel().GetPresetFromDmx((unsigned char)level));
    }

    // The second level chooses the preset list and the first is then looked up in it. Inside one
    // of the ranges 0 to 10 and 200 to 255 the channel's own presets apply; outside them those of
    // presets2 do.
    void get2RangePresetFromDmx()
    {
        CVXChannel channel;
        CVXPreset* first = AddPreset(channel, 0, 0, 127);
        channel.twoPresets = true;
        channel.presets2 = new CVXChannel;
        CVXPreset* second = AddPreset(*channel.presets2, 0, 0, 255);
        channel.nbRanges = 2;
        // The length is given because the first byte is zero, at which a plain string literal
        // would end. 0xc8 is 200 and 0xff is 255; read as signed chars they would be negative and
        // the level 230 would not match.
        channel.rangeMins = QByteArray("\x00\xc8", 2);
        channel.rangeMaxes = QByteArray("\x0a\xff", 2);
        QCOMPARE(channel.Get2RangePresetFromDmx(5, 10), first);
        QCOMPARE(channel.Get2RangePresetFromDmx(5, 230), first); // levels above 127 compare unsigned
        QCOMPARE(channel.Get2RangePresetFromDmx(5, 11), second);
        // 10 selects the channel's own list, whose only preset ends at 127, so level 200 finds
        // nothing there. presets2 would cover it but is not asked.
        QCOMPARE(channel.Get2RangePresetFromDmx(200, 10), nullptr); // a matching range never falls back
        // A range count larger than the stored ranges tests only those there are.
        channel.nbRanges = 7;
        QCOMPARE(channel.Get2RangePresetFromDmx(5, 230), first);
        QCOMPARE(channel.Get2RangePresetFromDmx(5, 100), second);
        delete channel.presets2;
        // The pointer has to be cleared along with the delete, because the next lookup matches no
        // range and turns to presets2.
        channel.presets2 = nullptr;
        QCOMPARE(channel.Get2RangePresetFromDmx(5, 100), nullptr);
    }

    // An empty beam list means that the channel drives every beam. On a fixture with several beams
    // such a channel, or one with two beams, is a master, and one with exactly one beam is a beam
    // channel. A fixture with a single beam has neither.
    void masterAndBeamChannels_data()
    {
        QTest::addColumn<QList<int>>("beams");
        QTest::addColumn<int>("nbBeams");
        QTest::addColumn<bool>("master");
        QTest::addColumn<bool>("beam");
        QTest::newRow("every beam, single-beam fixture") << QList<int>{} << 1 << false << false;
        QTest::newRow("every beam, four beams") << QList<int>{} << 4 << true << false;
        QTest::newRow("one beam of four") << QList<int>{2} << 4 << false << true;
        QTest::newRow("one beam, single-beam fixture") << QList<int>{2} << 1 << false << false;
        QTest::newRow("two beams") << QList<int>{0, 1} << 4 << true << false;
    }
    void masterAndBeamChannels()
    {
        QFETCH(QList<int>, beams);
        QFETCH(int, nbBeams);
        QFETCH(bool, master);
        QFETCH(bool, beam);
        CVXChannel channel;
        for (int b : beams)
            channel.beams.append(char(b));
        QCOMPARE(channel.IsMasterChannel(nbBeams), master);
        QCOMPARE(channel.IsBeamChannel(nbBeams), beam);
    }

    void channelKindTests()
    {
        CVXChannel c;
        const QList<int> colour{25, 26, 27, 28, 29, 30, 31};
        const QList<int> panTilt{1, 2, 3};
        // Runs one past the table at both ends. Kinds -1 and 35 are neither colour nor pan and
        // tilt, yet they count as able to have presets. Kind 32 is the odd one: it is not a colour
        // channel but has no presets either.
        for (int type = -1; type <= 35; type++) {
            c.type = type;
            QCOMPARE(c.IsColorChannel(), colour.contains(type));
            QCOMPARE(c.IsPanTiltChannel(), panTilt.contains(type));
            QCOMPARE(c.CanHavePresets(), !panTilt.contains(type) && !colour.contains(type) && type != 32);
        }
    }

    void isCommonChannel()
    {
        CVXChannel a, b;
        a.type = b.type = vxChannelDimmer;
        a.typeIndex = 0;
        b.typeIndex = 1;
        // Channels of one kind but different typeIndex match only if the second argument allows
        // it, and then only if a is not a master for that number of beams. With one beam, or with
        // a limited to a single beam, they match.
        QVERIFY(!a.IsCommonChannel(&b, false, 4));
        QVERIFY(!a.IsCommonChannel(&b, true, 4)); // a drives every beam
        QVERIFY(a.IsCommonChannel(&b, true, 1));
        // A list with the single beam 3: one byte of value 3.
        a.beams = QByteArray(1, 3);
        QVERIFY(a.IsCommonChannel(&b, true, 4));
        b.typeIndex = 0;
        QVERIFY(a.IsCommonChannel(&b, false, 4));
        // Once the master flags differ, equal kind and equal typeIndex are not enough.
        b.master = true;
        QVERIFY(!a.IsCommonChannel(&b, true, 1));
        QVERIFY(!a.IsCommonChannel(nullptr, true, 1));
    }

    void addDimmerPreset()
    {
        CVXChannel channel;
        // The default comes out as 250, the upper end passed in, in line with the rule that a
        // dimmer rests at its end.
        channel.AddDimmerPreset(5, 250, true);
        QCOMPARE(channel.presets.size(), 1);
        CVXPreset* p = channel.presets[0];
        QCOMPARE(p->type, int(vxPresetDimmer));
        QCOMPARE(p->name, QString("Dimmer"));
        QCOMPARE(p->icon, QString("System/Presets/Dimmer/Dimmer.png"));
        QCOMPARE(int(p->dmxStart), 5);
        QCOMPARE(int(p->dmxDefault), 250);
        QVERIFY(p->defaultPreset && p->showDimmer);
        QCOMPARE(p->paramMax, 100);
    }

    // A path is cut after the last Profiles folder in it, so a library inside a folder of the same
    // name still gives Moving/Spot.kvp. Without such a folder the whole path is kept. The name
    // loses only its last suffix, so Wash.v2.kvp becomes Wash.v2.
    void setPathAndName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("name");
        QTest::newRow("last library folder") << "/a/Profiles/x/Profiles/Moving/Spot.kvp" << "Moving/Spot.kvp" << "Spot";
        QTest::newRow("outside the library") << "/tmp/Wash.v2.kvp" << "/tmp/Wash.v2.kvp" << "Wash.v2";
        QTest::newRow("case matters") << "/a/profiles/Par.kvp" << "/a/profiles/Par.kvp" << "Par";
        QTest::newRow("folder only") << "/a/Profiles/" << "" << "";
    }
    void setPathAndName()
    {
        QFETCH(QString, path);
        QFETCH(QString, stored);
        QFETCH(QString, name);
        // The braces matter: with round brackets this line would declare a function and not create
        // a profile.
        CVXProfile profile{QString()};
        profile.SetPath(path);
        QCOMPARE(profile.GetPath(), stored);
        QCOMPARE(profile.GetName(), name);
    }

    // The file number is pictureIndex + 1, so index 4 leads to MH5.png. Types outside the known
    // categories, negative ones included, use the OTHER pictures.
    void picturePath_data()
    {
        QTest::addColumn<int>("fixtureType");
        QTest::addColumn<int>("pictureIndex");
        QTest::addColumn<QString>("file");
        QTest::newRow("moving head") << 3 << 4 << "MH/MH5.png";
        QTest::newRow("led") << 0 << 6 << "LED/LED7.png";
        QTest::newRow("laser") << 4 << 0 << "OTHER/LASER1.png";
        QTest::newRow("beyond the categories") << 7 << 4 << "OTHER/OTHER5.png";
        QTest::newRow("negative type") << -1 << 0 << "OTHER/OTHER1.png";
    }
    void picturePath()
    {
        QFETCH(int, fixtureType);
        QFETCH(int, pictureIndex);
        QFETCH(QString, file);
        CFixtureProfile profile;
        profile.fixtureType = fixtureType;
        profile.pictureIndex = pictureIndex;
        profile.UpdateProfilePicturePath();
        QCOMPARE(profile.picturePath, ":/Tavrex/Images/Fixtures/" + file);
        // The path points into the compiled resources, so this also proves that each picture named
        // by a row is part of the program.
        QVERIFY(QFile::exists(profile.picturePath));
    }

    void beamPosMax()
    {
        CVXProfile profile{QString()};
        profile.beamXMax = 7;
        profile.beamYMax = 8;
        // A single beam position is not enough to derive an extent, so the 7 and 8 set before must
        // survive the call.
        profile.beamPositions = {{0, 2}};
        profile.UpdateBeamPosMax();
        QCOMPARE(profile.beamXMax, 7.0f);
        QCOMPARE(profile.beamYMax, 8.0f);
        // The largest value is taken for each axis on its own: x from 0, 3, 1 gives 3 and y from
        // 2, 1, 0 gives 2, although no single beam lies at 3, 2.
        profile.beamPositions = {{0, 2}, {3, 1}, {1, 0}};
        profile.UpdateBeamPosMax();
        QCOMPARE(profile.beamXMax, 3.0f);
        QCOMPARE(profile.beamYMax, 2.0f);
    }

    // Construction, release, and Open and SaveAs on files that cannot be read or written.
    void lifecycle()
    {
        CVXProfile profile{"root/"};
        QCOMPARE(profile.modes.size(), 1);
        QVERIFY(profile.modes[0]->channels.isEmpty());
        QCOMPARE(profile.beamOpening, 16);
        QCOMPARE(profile.panAmplitude, 360);
        QCOMPARE(profile.tiltAmplitude, 220);
        QCOMPARE(int(profile.panCenter), 127);
        QCOMPARE(profile.GetCurMode(), profile.modes[0]);
        // The current mode is a stored position that may point past the list, so callers of
        // GetCurMode have to expect null.
        profile.curMode = 3;
        QCOMPARE(profile.GetCurMode(), nullptr);
        profile.Release();
        QVERIFY(profile.modes.isEmpty());
        QCOMPARE(profile.curMode, 0);

        // Fills the profile with values unlike the defaults, so that the failed Open below shows
        // what it resets. It ends with one empty mode and default values and not with the old
        // content; only the picture root stays.
        profile.beamOpening = 30;
        profile.beamPositions = {{1, 1}, {2, 2}};
        profile.picturePath = "x.png";
        profile.modes.append(new CVXMode);
        AddChannel(profile.modes[0], vxChannelPan);
        QVERIFY(!profile.Open("/nowhere/Profiles/Missing.kvp", false));
        QCOMPARE(profile.modes.size(), 1);
        QVERIFY(profile.modes[0]->channels.isEmpty());
        QCOMPARE(profile.beamOpening, 16);
        QVERIFY(profile.beamPositions.isEmpty());
        QVERIFY(profile.picturePath.isEmpty() && profile.path.isEmpty());
        QCOMPARE(profile.pictureRoot, QString("root/"));

        CVXProfile opened("/nowhere/Missing.kvp", "root/", true);
        QCOMPARE(opened.modes.size(), 1);
        QVERIFY(!opened.SaveAs("/nowhere/Profiles/Out/New.kvp"));
        QCOMPARE(opened.GetPath(), QString("Out/New.kvp")); // the path changes in any case
    }

    // A whole-profile copy links into its own channels; stored indices
    // outside the mode leave the links alone.
    void copyRelinks()
    {
        CVXProfile source{"root/"};
        source.path = "Moving/Spot.kvp";
        source.beamPositions = {{0, 0}, {1, 0}};
        // Position 1 is set before the second mode is appended further down; both must be in place
        // when the profile is copied.
        source.curMode = 1;
        CVXMode* mode = source.modes[0];
        for (int i = 0; i < 5; i++)
            AddChannel(mode, vxChannelDimmer);
        // Channels 2 and 3 form a 16-bit pair and name each other by position. For the preset
        // lists only channel 0 names its partner 4; the link back from 4 to 0 has to come from the
        // relinking.
        CVXChannel* coarse = mode->channels[2];
        coarse->msb = true;
        coarse->index16Bits = 3;
        mode->channels[3]->lsb = true;
        mode->channels[3]->index16Bits = 2;
        CVXPreset* rotation = AddPreset(*coarse, vxPresetGoboRot, 0, 255);
        rotation->target = 1;
        CVXPreset* stray = AddPreset(*coarse, vxPresetColor, 0, 255);
        // Only positions 0 to 4 exist, so this target cannot be resolved and its pointer must stay
        // null in the copy.
        stray->target = 9;
        stray->defaultPreset = true;
        CVXChannel* pairA = mode->channels[0];
        pairA->twoPresets = true;
        pairA->index2Presets = 4;
        pairA->presets2 = new CVXChannel;
        AddPreset(*pairA->presets2, vxPresetGobo, 0, 127);
        // Holds both kinds of index just outside the list, 5 at the top and -1 at the bottom.
        // Neither may be used to reach into the channels.
        CVXChannel* bad = mode->channels[1];
        bad->msb = true;
        bad->index16Bits = 5; // one past the end
        bad->twoPresets = true;
        bad->index2Presets = -1;
        source.modes.append(new CVXMode);
        AddChannel(source.modes[1], vxChannelPan);
        // Indices and lists were filled by hand, so until this call the pointers do not reflect
        // them.
        source.UpdateChannelsPtrs();
        QCOMPARE(coarse->channel16Bits, mode->channels[3]);
        QCOMPARE(mode->channels[4]->channel2Presets, pairA);

        CVXProfile copy(source);
        QCOMPARE(copy.modes.size(), 2);
        QCOMPARE(copy.curMode, 1);
        QCOMPARE(copy.path, source.path);
        QCOMPARE(copy.beamPositions.size(), 2);
        CVXMode* m = copy.modes[0];
        QCOMPARE(m->channels.size(), 5);
        CVXChannel* c2 = m->channels[2];
        QVERIFY(c2 != coarse);
        // Compared with the channels of the copy: a pointer taken over from the source would still
        // lead into the source's channels and dangle once that profile is gone.
        QCOMPARE(c2->channel16Bits, m->channels[3]);
        QCOMPARE(m->channels[3]->channel16Bits, c2);
        QCOMPARE(c2->presets[0]->fineChannel, m->channels[3]);
        QCOMPARE(c2->presets[0]->targetChannel, m->channels[1]);
        // The fine channel is linked for every preset of a coarse channel, even for one whose
        // target cannot be resolved.
        QCOMPARE(c2->presets[1]->fineChannel, m->channels[3]);
        QCOMPARE(c2->presets[1]->targetChannel, nullptr);
        QVERIFY(!c2->presets[1]->defaultPreset); // a Color preset cannot be a default
        QCOMPARE(m->channels[0]->channel2Presets, m->channels[4]);
        QCOMPARE(m->channels[4]->channel2Presets, m->channels[0]);
        // The second preset list is a separate object with its own preset, so changes in the copy
        // do not reach the source.
        QVERIFY(m->channels[0]->presets2 && m->channels[0]->presets2 != pairA->presets2);
        QCOMPARE(m->channels[0]->presets2->presets.size(), 1);
        QCOMPARE(m->channels[1]->channel16Bits, nullptr);
        QCOMPARE(m->channels[1]->channel2Presets, nullptr);

        // Assignment replaces, and assigning a profile to itself keeps it.
        CVXProfile other{QString()};
        other = copy;
        QCOMPARE(other.modes.size(), 2);
        QCOMPARE(other.modes[0]->channels[2]->channel16Bits, other.modes[0]->channels[3]);
        CVXProfile& same = other;
        // The reference makes this a self-assignment. An operator that released its old modes
        // before reading the source would end up with an empty profile.
        other = same;
        QCOMPARE(other.modes.size(), 2);
        QCOMPARE(other.modes[0]->channels.size(), 5);
    }

    // A single channel copy keeps the source's links until the profile relinks.
    void channelCopy()
    {
        CVXChannel partner;
        CVXChannel source;
        source.name = "Gobo";
        source.msb = true;
        source.channel16Bits = &partner;
        source.beams = QByteArray(1, 2);
        source.nbRanges = 1;
        source.rangeMins = QByteArray(1, 0);
        source.rangeMaxes = QByteArray(1, 100);
        // A dimmer is among the kinds that keep the default flag when copied, so the flag can be
        // expected in the channel copy as well.
        AddPreset(source, vxPresetDimmer, 0, 255)->defaultPreset = true;
        source.presets2 = new CVXChannel; // ignored without the two-presets flag
        CVXChannel copy(source);
        // Alone, a channel cannot know the list its partner belongs to, so the pointer is taken
        // over unchanged and still refers to the local partner object.
        QCOMPARE(copy.channel16Bits, &partner);
        QCOMPARE(copy.beams, source.beams);
        QCOMPARE(copy.rangeMaxes, source.rangeMaxes);
        QCOMPARE(copy.presets.size(), 1);
        // The presets themselves are new objects, unlike the link above.
        QVERIFY(copy.presets[0] != source.presets[0]);
        QVERIFY(copy.presets[0]->defaultPreset);
        QCOMPARE(copy.presets2, nullptr);

        // A channel assigned to itself must keep its presets; clearing the list first would lose
        // them.
        copy = copy;
        QCOMPARE(copy.presets.size(), 1);
        copy.InitChannel();
        QVERIFY(copy.presets.isEmpty() && copy.beams.isEmpty() && copy.name.isEmpty());
        QCOMPARE(copy.colorMin, QColor(0, 0, 0));
        // After the reset -1 stands for no 16-bit partner; 0 would be a valid position.
        QCOMPARE(copy.index16Bits, -1);
    }
};

TAVREX_TEST(TestProfileModel)
#include "tst_profile.moc"
