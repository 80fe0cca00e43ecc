/*
 * Checks the plain data side of patching without opening the patch tab: how a record settles on a
 * channel range, how names and file extensions are split, how a matrix finds its outermost
 * members, and how a library entry is packed for a drag. Each test holds its profile in a
 * unique_ptr while records and matrices get the bare pointer, so the profile is declared first and
 * destroyed last. Tests with a _data twin run once per row, and QTEST compares with the row's
 * column of that name.
 */
#include "../show/PatchHelpers.h"
#include "TestRegistry.h"
#include "ui/patch/PatchRecords.h"
#include "ui/patch/ProfilesList.h"
#include <QtTest>
#include <memory>

namespace {
std::unique_ptr<CFixtureProfile> Channels(int n)
{
    // The kinds don't matter here, just their number, so every channel is undefined; n of 0 gives
    // an empty list.
    QList<int> kinds;
    for (int i = 0; i < n; i++)
        kinds << int(vxChannelUndef);
    return std::unique_ptr<CFixtureProfile>(MakeProfile(kinds));
}
}

// The patch records: their channel range, names and the matrix lookups, and
// the library's names and drag payload.
class TestPatchRecords : public QObject {
    Q_OBJECT
private slots:
    void clampAndNames_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        // Channels run from 0 to 511, so 16 of them can start no later than 512 - 16 = 496.
        QTest::newRow("16 at 500 moves back") << 16 << 500 << 496 << 511;
        QTest::newRow("16 at 496 fits") << 16 << 496 << 496 << 511;
        // With no channels the last is first - 1, an empty range, and 512 itself is a valid start.
        QTest::newRow("0 at 512") << 0 << 512 << 512 << 511;
        // 512 - 600 would be -88, so the start stops at 0 and the end runs past the universe to
        // 599.
        QTest::newRow("more than 512 never below 0") << 600 << 10 << 0 << 599;
    }
    void clampAndNames()
    {
        QFETCH(int, channels);
        QFETCH(int, requested);
        auto profile = Channels(channels);
        CDrawFixture record(profile.get(), 2, requested, -1);
        QTEST(record.address, "first");
        QTEST(record.lastChannel, "last");
        QCOMPARE(record.universe, 2);
        // The setter has to clamp the same way as the constructor.
        record.SetAddress(requested);
        QTEST(record.address, "first");
    }

    void modeOutOfRangeHasNoChannel()
    {
        auto profile = Channels(4);
        // A mode index the profile doesn't have counts as zero channels, like a null profile, so
        // the record at 100 ends at 99.
        profile->curMode = 3;
        QCOMPARE(PatchChannelCount(profile.get()), 0);
        QCOMPARE(PatchChannelCount(nullptr), 0);
        CDrawFixture record(profile.get(), 0, 100, -1);
        QCOMPARE(record.lastChannel, 99);
    }

    void baseNames()
    {
        CDrawFixture record(nullptr, 0, 0, -1);
        // Only the part from the last point on is cut; a name without a point stays whole.
        for (auto [name, base] : {std::pair<const char*, const char*>{"Spot.B.7", "Spot.B"}, {"Par.12", "Par"},
                                  {"Spot", "Spot"}}) {
            record.name = name;
            QCOMPARE(record.GetBaseName(), QString(base));
        }
    }

    // A pasted copy is new and unnamed but keeps the source's inversion.
    void copiedRecord()
    {
        auto profile = Channels(8);
        CFixture fixture(3, 0);
        fixture.id = 4;
        fixture.name = "Par.4";
        fixture.profile = profile.get();
        fixture.invertPan = true;
        CDrawFixture source(profile.get(), 0, 3, -1);
        // Ties the record to a fixture of the show, which ends its isNew state and brings over the
        // inversion that the copy must inherit.
        source.SetFixture(&fixture);
        QVERIFY(!source.isNew);
        CDrawFixture copy(source, 1, 508);
        QVERIFY(copy.isNew);
        QCOMPARE(copy.id, -1);
        QVERIFY(copy.name.isEmpty());
        QVERIFY(copy.invertPan);
        QVERIFY(!copy.invertTilt);
        QCOMPARE(copy.universe, 1);
        // 508 + 8 channels would pass the end, so the copy is clamped to 512 - 8 = 504.
        QCOMPARE(copy.address, 504);
    }

    void matrixLookups()
    {
        auto profile = Channels(8);
        CDrawMatrix matrix(profile.get(), 1, 3, 1);
        int address = -5, universe = -5;
        matrix.GetFirstAddress(address, universe);
        // An empty matrix leaves both outputs untouched, so callers must set them beforehand.
        QCOMPARE(address, -5);
        QCOMPARE(matrix.GetMinId(), 0);
        CFixture shown(0, 0);
        QList<CDrawFixture*> patch;
        // Deliberately out of order: the last place is in the middle, and universe counts before
        // channel, so (1, 0) comes after (0, 0).
        const QList<QPair<int, int>> places{{0, 0}, {1, 24}, {1, 0}};
        for (int k = 0; k < places.size(); k++) {
            auto* r = new CDrawFixture(profile.get(), places[k].first, places[k].second, 1);
            r->id = 7 - k;
            if (k == 1)
                r->SetFixture(&shown);
            patch << r;
            matrix.fixtures << r;
            matrix.cells << new QRect(k, 0, 1, 1);
        }
        matrix.GetLastAddress(address, universe);
        QCOMPARE(address, 24);
        QCOMPARE(universe, 1);
        matrix.GetFirstAddress(address, universe);
        QCOMPARE(address, 0);
        QCOMPARE(universe, 0);
        QCOMPARE(matrix.GetFixtIndex(patch[2]), 2);

        // Nothing kept: the matrix empties, only the show's fixture is listed.
        QList<CFixture*> removed;
        // The patch list and the removed list are both changed by the call; the two records
        // without a show fixture leave no entry in removed.
        matrix.RemoveMissingFixtures({}, patch, removed);
        QVERIFY(matrix.fixtures.isEmpty());
        QVERIFY(matrix.cells.isEmpty());
        QVERIFY(patch.isEmpty());
        QCOMPARE(removed, QList<CFixture*>{&shown});
    }

    void extensions_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("replaced");
        // Removal strips both endings, while replacement swaps just the last one.
        QTest::newRow("twice") << "Par.kvp.kvp" << "Par" << "Par.kvp_I1.kvp";
        QTest::newRow("no point") << "Spot" << "Spot" << "Spot_I1.kvp";
        QTest::newRow("folders keep their points") << "M.x/Spot.kvp" << "M.x/Spot" << "M.x/Spot_I1.kvp";
        QTest::newRow("folder point, bare name") << "M.x/Spot" << "Mx/Spot" << "M.x/Spot_I1.kvp";
        QTest::newRow("case") << "Spot.KVP" << "Spot" << "Spot_I1.kvp";
    }
    void extensions()
    {
        QFETCH(QString, path);
        QString removed = path;
        // Both functions change their argument in place, hence the copy.
        RemoveExtension(removed);
        QTEST(removed, "removed");
        ReplaceExtension(path, "_I1.kvp");
        QTEST(path, "replaced");
    }

    // Two big-endian QStrings; a payload cut short is refused.
    void payload()
    {
        const QByteArray data = ProfilePayload("RGB", "Profiles/Generic/RGB.kvp");
        // The length is in bytes: three UTF-16 characters make 6, then R and G follow.
        QCOMPARE(data.left(8), QByteArray::fromHex("0000000600520047"));
        QString name, path;
        QVERIFY(ReadProfilePayload(data, name, path));
        QCOMPARE(name, QString("RGB"));
        QCOMPARE(path, QString("Profiles/Generic/RGB.kvp"));
        QString kept = "kept";
        // The cut damages only the path, so an unchanged name shows that nothing is handed out
        // before both strings are read.
        QVERIFY(!ReadProfilePayload(data.left(data.size() - 3), kept, path));
        QCOMPARE(kept, QString("kept"));
    }
};

TAVREX_TEST(TestPatchRecords)
#include "tst_patchrecords.moc"
