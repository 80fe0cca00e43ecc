/*
 * Checks how CFixtureProfile sorts the channels of a mode into colour groups, pan/tilt pairs,
 * dimmers and remaining channels. A test adds channels in a chosen order, runs the analysis, then
 * compares counts, flags and lists of channel indices. The expected numbers are therefore
 * positions in the order of adding, and -1 stands for a null entry. Inserting a channel into a
 * test shifts the numbers expected after it.
 */
#include "TestRegistry.h"
#include "show/FixtureProfile.h"
#include <QTest>
#include <memory>

namespace {
// Keeping these short names in one enum gives braced lists such as {R, G, B} a single element
// type, which the range-for loops below need to deduce the list.
enum : int {
    Pan = vxChannelPan, Tilt = vxChannelTilt, Dim = vxChannelDimmer, Prism = vxChannelPrism,
    R = vxChannelRed, G = vxChannelGreen, B = vxChannelBlue, C = vxChannelCyan, M = vxChannelMagenta,
    Y = vxChannelYellow, W = vxChannelWhite, CDim = vxChannelColorDimmer, Shutter = vxChannelShutter
};

// A fresh show profile whose current mode is built channel by channel.
struct ProfileFixture {
    // The fixture owns the profile, so references from Analyse() and pointers from at() must not
    // outlive it. The helpers use modes[0] unchecked and rely on a new profile already having one
    // mode.
    std::unique_ptr<CFixtureProfile> profile{new CFixtureProfile};

    explicit ProfileFixture(int nbBeams = 0)
    {
        // The number of entries is what sets the beam count; with nbBeams at 0 the list stays as
        // the profile created it.
        for (int i = 0; i < nbBeams; i++)
            profile->beamPositions.append({float(i), 0});
    }
    // Empty beams means the channel is not tied to particular beams. The index is not set here, so
    // it is meaningful after Analyse(). The returned pointer lets a caller add presets before
    // that.
    CVXChannel* Add(int type, QByteArray beams = {})
    {
        auto* c = new CVXChannel;
        c->type = type;
        c->beams = beams;
        profile->modes[0]->channels.append(c);
        return c;
    }
    // A coarse channel followed by its fine partner.
    CVXChannel* Add16(int type)
    {
        // k is read before either channel is appended, so it is the coarse position and k + 1 the
        // fine one. Each half stores the position of the other: after one earlier pair k is 2, the
        // coarse channel gets 3 and the fine one gets 2.
        const int k = profile->modes[0]->channels.size();
        CVXChannel* coarse = Add(type);
        coarse->msb = true;
        coarse->index16Bits = k + 1;
        CVXChannel* fine = Add(type);
        fine->lsb = true;
        fine->index16Bits = k;
        return coarse;
    }
    CVXChannel* at(int k) const { return profile->modes[0]->channels[k]; }
    // Call this after the last Add; the lists and counts the tests read are filled by this step.
    CFixtureProfile& Analyse()
    {
        profile->Update();
        return *profile;
    }
};

QList<int> Indices(QList<CVXChannel*> const& list)
{
    QList<int> out;
    // Null entries are kept as -1 rather than skipped, so a group without a white channel still
    // holds its place in the result.
    for (CVXChannel* c : list)
        out.append(c ? c->index : -1);
    return out;
}
}

// Qt Test runs the private slots as tests, while a slot ending in _data supplies rows to the slot
// of the same name. The class has Q_OBJECT inside a .cpp file, which is why the moc output is
// included at the end.
class TestFixtureProfile : public QObject {
    Q_OBJECT
private slots:
    void rgbwGroup()
    {
        ProfileFixture f;
        for (int type : {R, G, B, W})
            f.Add(type);
        CFixtureProfile& p = f.Analyse();
        QCOMPARE(p.nbChannels, 4);
        QCOMPARE(p.nbColors, 1);
        QVERIFY(p.hasColor && p.hasW && !p.isCMY && !p.hasMasterColor);
        // whiteChannels has one entry per colour group, so the single group here yields the single
        // index 3.
        QCOMPARE(Indices(p.whiteChannels), QList<int>({3}));
        QCOMPARE(p.nbOthers, 0);
        QVERIFY(p.otherChannels.isEmpty());
    }

    void colorChannels_data()
    {
        QTest::addColumn<int>("channel");
        // The expected values are the other members of the group in red, green, blue, white order,
        // with the queried channel left out: asking for green at 1 gives 1 without itself, so red
        // 1, blue 3 and white 4 for the channel at 2.
        QTest::addColumn<QList<int>>("others");
        QTest::newRow("red") << 1 << QList<int>{2, 3, 4};
        QTest::newRow("green") << 2 << QList<int>{1, 3, 4};
        QTest::newRow("blue") << 3 << QList<int>{1, 2, 4};
        QTest::newRow("white") << 4 << QList<int>{1, 2, 3};
        QTest::newRow("dimmer") << 0 << QList<int>{-1, -1, -1};
        QTest::newRow("lone red, in no group") << 5 << QList<int>{-1, -1, -1};
    }
    void colorChannels()
    {
        QFETCH(int, channel);
        QFETCH(QList<int>, others);
        ProfileFixture f;
        for (int type : {Dim, R, G, B, W, R})
            f.Add(type);
        CFixtureProfile& p = f.Analyse();
        // These start uninitialised, so GetColorChannels has to write all three even when the
        // channel belongs to no group; the rows expecting -1 depend on it.
        int a, b, c;
        p.GetColorChannels(f.at(channel), a, b, c);
        QCOMPARE(QList<int>({a, b, c}), others);
    }

    void colorChannelsWithoutWhite()
    {
        ProfileFixture f;
        for (int type : {C, M, Y})
            f.Add(type);
        CFixtureProfile& p = f.Analyse();
        int a, b, c;
        p.GetColorChannels(f.at(1), a, b, c);
        // Magenta at 1 leaves cyan 0 and yellow 2, and the absent white fills the last place with
        // -1.
        QCOMPARE(QList<int>({a, b, c}), QList<int>({0, 2, -1}));
    }

    void cmyAndDimmers()
    {
        ProfileFixture f;
        for (int type : {C, M, Y})
            f.Add(type);
        f.Add(Dim)->AddDimmerPreset(0, 255, true);
        f.Add(Dim); // no Dimmer preset: an ordinary channel only
        f.Add(Shutter);
        CFixtureProfile& p = f.Analyse();
        QVERIFY(p.isCMY && p.hasColor);
        QCOMPARE(p.nbColors, 1);
        // A dimmer with a preset appears twice, here and in dimmerChannels, so the two lists are
        // not exclusive.
        QCOMPARE(Indices(p.otherChannels), QList<int>({3, 4, 5}));
        QCOMPARE(Indices(p.dimmerChannels), QList<int>({3}));
        // dimmerPresets runs parallel to dimmerChannels. value(0) yields a default value on an
        // empty list, so a failed analysis shows up as a failed comparison instead of an
        // out-of-range access.
        QCOMPARE(p.dimmerPresets.value(0), f.at(3)->presets[0]);
        QCOMPARE(p.nbDimmers, 1);
        QVERIFY(p.hasDimmer && !p.hasMasterDimmer);
        // Type indices count per kind.
        QCOMPARE(f.at(3)->typeIndex, 0);
        QCOMPARE(f.at(4)->typeIndex, 1);
        QCOMPARE(f.at(5)->typeIndex, 0);
    }

    void rgbAndCmyNotMixed()
    {
        ProfileFixture f;
        for (int type : {R, G, B, C, M, Y})
            f.Add(type);
        CFixtureProfile& p = f.Analyse();
        QCOMPARE(p.nbColors, 1);
        QVERIFY(!p.isCMY);
        QCOMPARE(Indices(p.redChannels), QList<int>({0}));
        // The unused cyan, magenta and yellow channels are not passed on to the other channels
        // either.
        QVERIFY(p.otherChannels.isEmpty());
    }

    void whiteCandidates_data()
    {
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QList<int>>("whites"); // per ordinary group
        QTest::addColumn<bool>("hasW");
        // Two whites for one group leave the choice open, so the group gets none. With two groups
        // they are matched in order, 3 to the first and 7 to the second, and the last row shows
        // that a white may precede its group.
        QTest::newRow("two whites, one group") << QList<int>{R, G, B, W, W} << QList<int>{-1} << false;
        QTest::newRow("two groups, two whites") << QList<int>{R, G, B, W, R, G, B, W} << QList<int>{3, 7} << true;
        QTest::newRow("white before the group") << QList<int>{W, R, G, B} << QList<int>{0} << true;
    }
    void whiteCandidates()
    {
        QFETCH(QList<int>, types);
        QFETCH(QList<int>, whites);
        QFETCH(bool, hasW);
        ProfileFixture f;
        for (int type : types)
            f.Add(type);
        CFixtureProfile& p = f.Analyse();
        QCOMPARE(Indices(p.whiteChannels), whites);
        QCOMPARE(p.hasW, hasW);
    }

    void panTilt16Bit()
    {
        ProfileFixture f;
        f.Add16(Pan);
        f.Add16(Tilt);
        CFixtureProfile& p = f.Analyse();
        QCOMPARE(p.nbPanTilts, 1);
        QCOMPARE(Indices(p.panChannels), QList<int>({0}));
        QCOMPARE(Indices(p.panFineChannels), QList<int>({1}));
        QCOMPARE(Indices(p.tiltChannels), QList<int>({2}));
        QCOMPARE(Indices(p.tiltFineChannels), QList<int>({3}));
        QVERIFY(p.is16BitPanTilt && p.hasPanTilt);
        QCOMPARE(p.nbOthers, 0);
    }

    void panTiltPairing_data()
    {
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QList<int>>("pans");
        QTest::addColumn<QList<int>>("tilts");
        // Neither the order of pan and tilt nor a channel between them prevents pairing, whereas a
        // pan without a tilt produces no entry at all.
        QTest::newRow("tilt first") << QList<int>{Tilt, Dim, Pan} << QList<int>{2} << QList<int>{0};
        QTest::newRow("two pairs") << QList<int>{Pan, Tilt, Pan, Tilt} << QList<int>{0, 2} << QList<int>{1, 3};
        QTest::newRow("pan alone") << QList<int>{Pan, Dim} << QList<int>{} << QList<int>{};
    }
    void panTiltPairing()
    {
        QFETCH(QList<int>, types);
        QFETCH(QList<int>, pans);
        QFETCH(QList<int>, tilts);
        ProfileFixture f;
        for (int type : types)
            f.Add(type);
        CFixtureProfile& p = f.Analyse();
        QCOMPARE(Indices(p.panChannels), pans);
        QCOMPARE(Indices(p.tiltChannels), tilts);
        QCOMPARE(p.nbPanTilts, pans.size());
        QVERIFY(!p.is16BitPanTilt);
    }

    // Four beams: master channels drive all or several beams, the others one.
    void multiBeam()
    {
        // Indices run as follows: pan 0 and 1, tilt 2 and 3, dimmer 4, master colours 5 to 7,
        // white 8, beam 0 colours 9 to 11, beam 1 colours 12 to 14, dimmer 15, colour dimmer 16.
        ProfileFixture f(4);
        f.Add16(Pan);
        f.Add16(Tilt);
        f.Add(Dim)->AddDimmerPreset(0, 255, true);
        for (int type : {R, G, B})
            f.Add(type);
        f.Add(W);
        for (int beam = 0; beam < 2; beam++) {
            for (int type : {R, G, B})
                f.Add(type, QByteArray(1, char(beam)));
        }
        f.Add(Dim, QByteArray(1, 0))->AddDimmerPreset(0, 255, true);
        // The explicit length is required because the data begins with a zero byte, which would
        // end a plain C string at once.
        f.Add(CDim, QByteArray("\x00\x07\xC8", 3)); // beam 7 is dropped, 200 reads as -56 and stays
        CFixtureProfile& p = f.Analyse();
        QCOMPARE(p.nbMasterPanTilts, 1);
        QCOMPARE(p.nbPanTilts, 0);
        QVERIFY(p.is16BitPanTilt);
        QCOMPARE(p.nbMasterColors, 1);
        QCOMPARE(p.nbColors, 2);
        QCOMPARE(Indices(p.masterWhiteChannels), QList<int>({8}));
        // The white at 8 drives every beam and goes to the master group, so both single-beam
        // groups hold null; hasW is still true through the master group alone.
        QCOMPARE(Indices(p.whiteChannels), QList<int>({-1, -1}));
        QVERIFY(p.hasW);
        QCOMPARE(Indices(p.masterDimmerChannels), QList<int>({4}));
        QCOMPARE(Indices(p.dimmerChannels), QList<int>({15}));
        QVERIFY(f.at(4)->master && !f.at(15)->master);
        QCOMPARE(f.at(16)->beams, QByteArray("\x00\xC8", 2));
        QCOMPARE(Indices(p.colorDimmerChannels), QList<int>({16}));
        QVERIFY(p.hasColorDimmer);
    }

    void masterWhiteMustDriveTheGroupsBeams()
    {
        ProfileFixture f(4);
        for (int type : {R, G, B})
            f.Add(type, QByteArray("\x00\x01", 2));
        // Both sets have two beams but share just beam 0, so an equal beam count is not enough to
        // attach the white.
        f.Add(W, QByteArray("\x00\x02", 2));
        CFixtureProfile& p = f.Analyse();
        QCOMPARE(p.nbMasterColors, 1);
        QCOMPARE(Indices(p.masterWhiteChannels), QList<int>({-1}));
        QVERIFY(!p.hasW);
    }

    // Master pairs pass, then the ordinary pairs decide.
    void sixteenBitJudgedByOrdinaryPairs()
    {
        ProfileFixture f(2);
        f.Add16(Pan);
        f.Add16(Tilt);
        // This pair, at 4 and 5, drives one beam and has no fine channels. It turns the flag false
        // although the master pair at 0 to 3 is 16 bit.
        f.Add(Pan, QByteArray(1, 0));
        f.Add(Tilt, QByteArray(1, 0));
        CFixtureProfile& p = f.Analyse();
        QCOMPARE(p.nbMasterPanTilts, 1);
        QCOMPARE(p.nbPanTilts, 1);
        QVERIFY(!p.is16BitPanTilt);
    }

    void hasChannelWalksOneKind()
    {
        ProfileFixture f;
        for (int type : {Dim, Dim, R, G, Prism, Shutter, Dim, Dim, Dim, Prism})
            f.Add(type);
        CFixtureProfile& p = f.Analyse();
        // n is both the occurrence to look for, counted from 0, and the place to resume. With
        // prisms at 4 and 9, starting at 1 finds channel 9 and moves n to 2; the next call finds
        // nothing and leaves n alone.
        unsigned char n = 1;
        QCOMPARE(p.HasChannel(vxChannelPrism, n), f.at(9));
        QCOMPARE(int(n), 2);
        QCOMPARE(p.HasChannel(vxChannelPrism, n), nullptr);
        QCOMPARE(int(n), 2);
        n = 0;
        QCOMPARE(p.HasChannel(vxChannelPrism, n), f.at(4));
    }

    void isSelected_data()
    {
        QTest::addColumn<QByteArray>("beams");
        QTest::addColumn<QList<bool>>("flags");
        QTest::addColumn<bool>("selected");
        QTest::newRow("all beams, one selected") << QByteArray() << QList<bool>{false, true} << true;
        QTest::newRow("all beams, none selected") << QByteArray() << QList<bool>{false, false} << false;
        QTest::newRow("its beam selected") << QByteArray(1, 1) << QList<bool>{false, true} << true;
        QTest::newRow("other beam selected") << QByteArray(1, 0) << QList<bool>{false, true} << false;
        // Beam 5 has no entry among two flags, so it counts as not selected.
        QTest::newRow("beam past the flags") << QByteArray(1, 5) << QList<bool>{true, true} << false;
        // 0x81 is -127 as a signed byte and cannot be an index; the search must go on to beam 1
        // instead of stopping there.
        QTest::newRow("byte above 127 skipped") << QByteArray("\x81\x01", 2) << QList<bool>{false, true} << true;
    }
    void isSelected()
    {
        QFETCH(QByteArray, beams);
        QFETCH(QList<bool>, flags);
        QFETCH(bool, selected);
        CVXChannel c;
        c.beams = beams;
        QCOMPARE(CFixtureProfile::IsSelected(&c, flags), selected);
    }

    void copyNeedsNewAnalysis()
    {
        ProfileFixture f;
        for (int type : {R, G, B, Dim})
            f.Add(type);
        f.Analyse();
        CFixtureProfile copy(*f.profile);
        QCOMPARE(copy.pictureRoot, QString(":/Tavrex/Images/Fixtures/"));
        QCOMPARE(copy.modes[0]->channels.size(), 4);
        // The copy has the four channels but none of the analysis results, so InitChannels must
        // run on it before its groups are used. The list rebuilt below then refers to the copy's
        // own mode.
        QCOMPARE(copy.nbColors, 0);
        QVERIFY(copy.otherChannels.isEmpty());
        copy.InitChannels();
        QCOMPARE(copy.redChannels.value(0), copy.modes[0]->channels[0]);
    }

    void emptyAndMissingMode()
    {
        ProfileFixture f;
        QCOMPARE(f.Analyse().nbChannels, 0);
        ProfileFixture g;
        g.Add(Dim);
        // The dimmer sits in mode 0 while curMode names index 3, so the analysis must come out
        // empty rather than fall back to the first mode.
        g.profile->curMode = 3;
        QCOMPARE(g.Analyse().nbChannels, 0);
        QVERIFY(g.profile->otherChannels.isEmpty());
    }

    // A kind outside the table (set by an editor in memory) is an ordinary
    // channel without a type count.
    void unknownKindIsSafe()
    {
        ProfileFixture f;
        // One value lies past the end of the kinds and the next below zero, which covers both ends
        // of the range.
        f.Add(vxChannelTypeCount + 5);
        f.Add(-1);
        CFixtureProfile& p = f.Analyse();
        QCOMPARE(p.nbOthers, 2);
        QCOMPARE(f.at(0)->typeIndex, 0);
    }
};

TAVREX_TEST(TestFixtureProfile)
#include "tst_fixtureprofile.moc"
