/*
 * Checks the stand-alone memory functions of the device manager: how values are packed, how much
 * memory a show needs, and how packets travel to a simulated interface and back. The manager keeps
 * one staging area of `sa` members, which the write calls send and the read calls fill. The round
 * trip tests therefore set the members, write, compare the raw payload, clear the members and read
 * them back. Without the clearing, a read that did nothing would still pass. Some calls also
 * depend on the current scene, the channel counts, the device family or the model name, so these
 * are set first.
 */
#include "TestRegistry.h"
#include "UsbFixture.h"
#include "WifiFixture.h"
#include <QTest>
#include <cstring>

namespace {
using namespace VXFrame;

// A stand-alone interface of the second family on the fake bus, opened.
struct SaFixture : InterfaceFixture {
    // Open has to come first, as the lines after it write to the device record. Family and
    // stand-alone flag are then forced, whatever the opening found.
    SaFixture()
    {
        Open();
        device->family = DeviceGen2;
        device->standAlone = true;
    }
    // Counts only the stand-alone group, so other traffic does not disturb the tests that compare
    // the number before and after a call.
    int SaRequests() const
    {
        int n = 0;
        for (CSimRequest const& r : sim.requests)
            n += r.group == GroupStandAlone;
        return n;
    }
};

// A braced list cannot be an operand of `<<`, so the rows build their QList through this helper.
QList<int> Steps(std::initializer_list<int> list)
{
    return QList<int>(list);
}
}

class TestStandAlone : public QObject {
    Q_OBJECT

private slots:
    void valueForms()
    {
        // The high byte holds years since 2010 in its upper four bits and the month less one in
        // its lower four; the low byte holds the day less one. 28 March 2010 gives 0, 2 and 27,
        // thus 0x021B.
        QCOMPARE(CDeviceManager::SetSaDate(QDate(2010, 3, 28)), quint16(0x021B));
        QCOMPARE(CDeviceManager::GetSaDate(0x021B), QDate(2010, 3, 28));
        // The last date that fits: year 15, month 11 and day 30 give 0xFB1E.
        QCOMPARE(CDeviceManager::SetSaDate(QDate(2025, 12, 31)), quint16(0xFB1E));
        QCOMPARE(CDeviceManager::GetSaDate(0xFB1E), QDate(2025, 12, 31));
        // Outside the four bits of year: 0, never a wrapped early year.
        QCOMPARE(CDeviceManager::SetSaDate(QDate(2009, 12, 31)), quint16(0));
        QCOMPARE(CDeviceManager::SetSaDate(QDate(2026, 1, 1)), quint16(0));
        QCOMPARE(CDeviceManager::SetSaDate(QDate()), quint16(0));
        // Hour in the high byte, minute in the low one. The seconds are not stored, so 13:05:59
        // comes back as 13:05:00.
        QCOMPARE(CDeviceManager::SetSaTime(QTime(13, 5, 59)), quint16(0x0D05));
        QCOMPARE(CDeviceManager::GetSaTime(0x0D05), QTime(13, 5, 0));
        QCOMPARE(CDeviceManager::SetSaDmxIn(0x12, 0x34), quint16(0x1234));
        unsigned char a = 0, b = 0;
        CDeviceManager::GetSaDmxIn(0xABCD, a, b);
        QCOMPARE(int(a), 0xAB);
        QCOMPARE(int(b), 0xCD);
        // Day n sets bit n - 1, with n from 1 to 7; a number outside that range gives 0 and not a
        // stray bit.
        QCOMPARE(int(CDeviceManager::SetSaDayOfWeek(1)), 0x01);
        QCOMPARE(int(CDeviceManager::SetSaDayOfWeek(7)), 0x40);
        QCOMPARE(int(CDeviceManager::SetSaDayOfWeek(0)), 0);
        QCOMPARE(int(CDeviceManager::SetSaDayOfWeek(8)), 0);
        // Entries 0, 2 and 6 are set: 1 + 4 + 64 = 0x45.
        const bool days[7] = {true, false, true, false, false, false, true};
        QCOMPARE(int(CDeviceManager::SetSaDayOfWeek(days)), 0x45);
        // Only the first entry is true and it sets bit 0. The top bit is set as well, and stays
        // set below when no month is chosen.
        bool months[12] = {true};
        QCOMPARE(CDeviceManager::SetSaMonth(months), quint16(0x8001));
        months[0] = false;
        QCOMPARE(CDeviceManager::SetSaMonth(months), quint16(0x8000));
    }

    void channelCodes_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("raised");
        // The count goes up to the next table entry, 100 to 128, and the code names that entry.
        QTest::newRow("family 2, 100") << 2 << 1 << 100 << 5 << 128;
        QTest::newRow("family 2, 512") << 2 << 1 << 512 << 13 << 512;
        // A count above the largest entry keeps its value but gets the code of 512, so decoding
        // returns 512 and not 600.
        QTest::newRow("family 2, 600 unchanged") << 2 << 1 << 600 << 13 << 600;
        // The same count and the same raised value give code 4 here and code 2 in the next row:
        // the table depends on the firmware's major version.
        QTest::newRow("family 1 major 2, 13") << 1 << 2 << 13 << 4 << 16;
        QTest::newRow("family 1 major 3, 13") << 1 << 3 << 13 << 2 << 16;
        QTest::newRow("family 1 major 2, 0") << 1 << 2 << 0 << 0 << 0;
    }
    // The count of port A is raised to its table entry and coded; the
    // decoded packet gives the entry back.
    void channelCodes()
    {
        QFETCH(int, family);
        QFETCH(int, major);
        QFETCH(int, count);
        QFETCH(int, code);
        QFETCH(int, raised);
        UsbFixture f;
        CUsbDevice device(0, nullptr, CDeviceManager::UsbProductId2);
        device.family = eDeviceType(family);
        device.firmwareVersion[0] = quint8(major);
        f.m().saChannelsA = quint16(count);
        // Port B shares the first config byte and takes its low four bits. With no channels it
        // leaves them 0, so the byte equals the code of port A shifted left by four.
        f.m().saChannelsB = 0;
        f.m().EncodeSaConfigPacket(&device);
        QCOMPARE(int(f.m().saCodeA), code);
        QCOMPARE(int(f.m().saChannelsA), raised);
        QCOMPARE(int(f.m().saConfigData[0]), code << 4);
        // Overwritten with a value that matches none of the rows, so the check below passes only
        // if the decoder sets it.
        f.m().saChannelsA = 1;
        f.m().DecodeSaConfigPacket(&device);
        QCOMPARE(int(f.m().saChannelsA), count > 512 ? 512 : raised);
    }

    void summerTime()
    {
        UsbFixture f;
        CDeviceManager& m = f.m();
        // The tables are indexed by year less 2010, so entry 7 is 2017.
        QCOMPARE(m.summerStart[7], QDate(2017, 3, 26));
        QCOMPARE(m.summerEnd[7], QDate(2017, 10, 29));
        // The start day counts as summer time. The added hour also crosses midnight, so the date
        // must move with the time, and the half second is dropped.
        QDate date(2014, 3, 30);
        QTime time(23, 30, 10, 500);
        m.ChangeHourIfSummerTime(date, time, true);
        QCOMPARE(date, QDate(2014, 3, 31));
        QCOMPARE(time, QTime(0, 30, 10));
        // With false the hour is taken off again, which brings back both the date and the time.
        m.ChangeHourIfSummerTime(date, time, false);
        QCOMPARE(date, QDate(2014, 3, 30));
        QCOMPARE(time, QTime(23, 30, 10));
        // The end day itself is winter time; outside the table 25 March and 25 October.
        date = QDate(2014, 10, 26);
        time = QTime(12, 0);
        m.ChangeHourIfSummerTime(date, time, true);
        QCOMPARE(time, QTime(12, 0));
        // The table ends with 2025, so the fixed dates apply in 2030. The start day counts here
        // too: 12:00, left over from the check above, becomes 13:00.
        date = QDate(2030, 3, 25);
        m.ChangeHourIfSummerTime(date, time, true);
        QCOMPARE(time, QTime(13, 0));
    }

    void memoryEstimate_data()
    {
        // `bytes` is the expected total, worked out by hand in the notes above the rows, where
        // up512 means rounding up to a multiple of 512.
        QTest::addColumn<int>("family");
        QTest::addColumn<bool>("standAlone");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<qint64>("bytes");
        // 4096 + up512(2*(100+4)+23) + up512(0+23)
        QTest::newRow("family 2") << 2 << true << 1 << 100 << 0 << Steps({2, 0}) << qint64(4096 + 512 + 512);
        // 4096 + up512(4096*8+23+4096*12)
        QTest::newRow("family 2, capped steps, port B") << 2 << true << 1 << 4 << 8 << Steps({5000})
                                                        << qint64(4096 + 82432);
        // 100+20 + (3*104+16) + (300*104+16) capped at 256 steps
        QTest::newRow("family 1 stand-alone") << 1 << true << 3 << 100 << 0 << Steps({3, 300})
                                              << qint64(120 + 328 + 256 * 104 + 16);
        // 4+20+12 + (1*(4+4)+16+1*12)
        QTest::newRow("family 1, port B") << 1 << true << 3 << 4 << 8 << Steps({1}) << qint64(36 + 36);
        // Without stand-alone memory the steps add nothing; what remains is 100 + 20 for port A
        // and 8 + 4 for port B.
        QTest::newRow("plain interface") << 1 << false << 1 << 100 << 8 << Steps({5}) << qint64(100 + 20 + 12);
    }
    void memoryEstimate()
    {
        QFETCH(int, family);
        QFETCH(bool, standAlone);
        QFETCH(int, major);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(QList<int>, steps);
        QFETCH(qint64, bytes);
        UsbFixture f;
        CUsbDevice device(0, nullptr, CDeviceManager::UsbProductId2);
        device.family = eDeviceType(family);
        device.standAlone = standAlone;
        device.firmwareVersion[0] = quint8(major);
        QCOMPARE(f.m().GetSaMemoryUsed(&device, a, b, steps), bytes);
    }
    // Only the first 64 scenes count on a family-1 interface of major 2.
    void memoryEstimateSceneCap()
    {
        UsbFixture f;
        CUsbDevice device(0, nullptr, CDeviceManager::UsbProductId2);
        device.family = DeviceGen1;
        device.standAlone = true;
        device.firmwareVersion[0] = 2;
        QList<int> steps;
        // 70 scenes of one step. With no channels each costs 4 + 16 = 20 bytes, and 64 of them
        // plus the leading 20 make 1300.
        for (int i = 0; i < 70; ++i)
            steps << 1;
        QCOMPARE(f.m().GetSaMemoryUsed(&device, 0, 0, steps), qint64(20 + 64 * 20));
    }

    // Each packet kind is written, cleared and read back from the memory.
    void packetsRoundTrip()
    {
        SaFixture f;
        CDeviceManager& m = f.m();
        CUsbDevice* d = f.device;
        // The three patterns differ from entry to entry, so a shifted or swapped packet shows up.
        // The largest values still fit: 63 * 3 = 189 in a byte, 255 * 251 + 1 = 64006 in a word.
        for (int i = 0; i < 64; ++i)
            m.saDimmer[i] = quint8(i * 3);
        for (int i = 0; i < 512; ++i)
            m.saChannels[i] = quint8(i ^ 0x5A);
        for (int i = 0; i < 256; ++i)
            m.sa16Bits[i] = quint16(i * 251 + 1);
        m.saClockWord1 = 0x1234;
        m.saClockByte = 0x56;
        m.saClockWord2 = 0x789A;
        QVERIFY(m.WriteStandAloneDimmer(d));
        QVERIFY(m.WriteStandAloneChannels(d));
        QVERIFY(m.WriteStandAlone16Bits(d));
        QVERIFY(m.WriteStandAloneClock(d));
        // Words go out high byte first and without padding: 1234, 56, 789a.
        QCOMPARE(f.sim.requests.last().payload, QByteArray::fromHex("123456789a"));
        // From here on, correct values can only come from the simulator's memory.
        std::memset(m.saDimmer, 0, sizeof m.saDimmer);
        std::memset(m.saChannels, 0, sizeof m.saChannels);
        std::memset(m.sa16Bits, 0, sizeof m.sa16Bits);
        m.saClockWord1 = m.saClockWord2 = m.saClockByte = 0;
        QVERIFY(m.ReadStandAloneDimmer(d));
        QVERIFY(m.ReadStandAloneChannels(d));
        QVERIFY(m.ReadStandAlone16Bits(d));
        QVERIFY(m.ReadStandAloneClock(d));
        QCOMPARE(int(m.saDimmer[63]), 189);
        // The channel entries are bytes, so 511 ^ 0x5A = 0x1A5 was stored as 0xA5.
        QCOMPARE(int(m.saChannels[511]), (511 ^ 0x5A) & 0xFF);
        QCOMPARE(int(m.sa16Bits[255]), 255 * 251 + 1);
        QCOMPARE(f.sim.requests.last().saCommand, int(CDeviceManager::SaReadClock));
        QCOMPARE(int(m.saClockWord1), 0x1234);
        QCOMPARE(int(m.saClockByte), 0x56);
        QCOMPARE(int(m.saClockWord2), 0x789A);

        // Scenes and triggers are kept per scene number.
        m.saScene = 7;
        m.saSceneWord1 = 0x0102;
        m.saSceneByte1 = 3;
        m.saSceneByte3 = 5;
        m.saSceneWord2 = 0x0607;
        m.saSceneWord4 = 0x0809;
        m.saSceneByte4 = 10;
        m.saSceneByte5 = 11;
        QVERIFY(m.WriteStandAloneScene(d, true));
        // The payload opens with the scene number. The fifth byte, between saSceneByte1 and
        // saSceneByte3, is 0, and the word after saSceneWord2 is saSceneWord4; saSceneWord3 reads
        // back as 0 below.
        QCOMPARE(f.sim.requests.last().payload, QByteArray::fromHex("070102030005060708090a0b"));
        QCOMPARE(f.sim.requests.last().saScene, 7);
        m.saTrigA = 0x3;
        m.saTrigB = 0x1C;
        m.saTrigWord = 0xAABB;
        m.saTrigValue1 = 1;
        m.saTrigValue2 = 2;
        m.saTrigValue3 = 3;
        m.saTrigValue4 = 4;
        m.saTrigExtra1 = 9;
        // The model name decides the trigger layout, so it must be set before the write and be the
        // same for the read.
        d->modelName = "VXSA 512";
        QVERIFY(m.WriteStandAloneTrigger(d, false));
        // The first byte packs saTrigA into the high four bits and the low four of saTrigB: 3 and
        // 0x1C give 0x3C. Value 3 travels ahead of value 2, and the packet ends after 12 bytes,
        // without saTrigExtra1.
        QCOMPARE(f.sim.requests.last().payload, QByteArray::fromHex("3caabb00000100030002000400000000").left(12));
        // Clears the scene fields but keeps saScene, which the reads below need to pick the stored
        // scene.
        m.InitSceneData();
        QCOMPARE(int(m.saScene), 7);
        QCOMPARE(int(m.saSceneWord1), 0);
        QVERIFY(m.ReadStandAloneScene(d, true));
        QCOMPARE(int(m.saSceneWord1), 0x0102);
        QCOMPARE(int(m.saSceneWord4), 0x0809);
        QCOMPARE(int(m.saSceneWord3), 0);
        QCOMPARE(int(m.saSceneByte5), 11);
        QVERIFY(m.ReadStandAloneTrigger(d, false));
        QCOMPARE(int(m.saTrigA), 3);
        // The fifth bit of 0x1C did not fit into the shared byte, so only 0xC comes back.
        QCOMPARE(int(m.saTrigB), 0xC);
        QCOMPARE(int(m.saTrigValue3), 3);
        QCOMPARE(int(m.saTrigExtra1), 0);
        // The trigger model keeps saTrigB whole and reads saTrigA as 0.
        d->modelName = "VXSA TRIG";
        m.saTrigB = 0x1C;
        m.saTrigExtra1 = 9;
        QVERIFY(m.WriteStandAloneTrigger(d, true));
        QCOMPARE(f.sim.requests.last().payload.left(1), QByteArray::fromHex("1c"));
        // This model's packet goes on past byte 12, with saTrigExtra1 first.
        QCOMPARE(f.sim.requests.last().payload.mid(12), QByteArray::fromHex("0900"));
        QVERIFY(m.ReadStandAloneTrigger(d, true));
        QCOMPARE(int(m.saTrigA), 0);
        QCOMPARE(int(m.saTrigB), 0x1C);

        m.saScene = 8;
        QVERIFY(!m.ReadStandAloneScene(d, true));   // nothing stored for scene 8
    }

    void configRoundTrip()
    {
        SaFixture f;
        CDeviceManager& m = f.m();
        m.saChannelsA = 100;
        m.saChannelsB = 16;
        m.saConfigByte1 = 0x11;
        m.saOption1 = m.saOption6 = 1;
        m.saSummerTime = 1;
        m.saMode = 2;
        m.saOption3 = 0x33;
        // Changed from the default date, so that the read back shows the table itself travels in
        // the packet.
        m.summerStart[0] = QDate(2010, 3, 21);
        QVERIFY(m.WriteStandAloneConfig(f.device));
        // A reference into the request list: use it before the next request, since adding to the
        // list can move its elements.
        const CSimRequest& written = f.sim.requests.last();
        // 5 bytes of settings plus 16 years with a start and an end date of two bytes each: 5 + 16
        // * 4 = 69.
        QCOMPARE(written.length, 69);
        // The first byte holds both channel codes: 100 is raised to 128 with code 5, 16 has code
        // 1, together 0x51.
        QCOMPARE(written.payload.left(5), QByteArray::fromHex("5111") + QByteArray(1, 1) + QByteArray::fromHex("a933"));
        QCOMPARE(written.payload.mid(5, 4), QByteArray::fromHex("0214091e"));   // 21 March, 31 October 2010
        // Resets the staging area, so the checks below see what the read brought back.
        m.InitData();
        QVERIFY(m.ReadStandAloneConfig(f.device));
        QCOMPARE(int(m.saChannelsA), 128);
        QCOMPARE(int(m.saChannelsB), 16);
        QCOMPARE(int(m.saMode), 2);
        QCOMPARE(int(m.saOption1), 1);
        QCOMPARE(int(m.saOption2), 0);
        QCOMPARE(int(m.saOption6), 1);
        QCOMPARE(m.summerStart[0], QDate(2010, 3, 21));
        QCOMPARE(m.summerEnd[15], QDate(2025, 10, 26));
    }

    // A step moves its two words and the port's channel count of levels.
    void steps()
    {
        SaFixture f;
        CDeviceManager& m = f.m();
        // Eight channels against nine filled levels: the ninth must neither be sent nor come back.
        m.saChannelsA = 8;
        m.saChannelsB = 0;
        m.saScene = 2;
        m.saStepNumber = 0x0102;
        m.saStepWord1 = 40;
        m.saStepWord2 = 80;
        unsigned char levels[512] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        QVERIFY(m.WriteStandAloneStep(f.device, 0, levels));
        const CSimRequest& written = f.sim.requests.last();
        // The call counts ports from 0, the request from 1.
        QCOMPARE(written.port, 1);
        QCOMPARE(written.saScene, 2);
        QCOMPARE(written.saStep, 0x0102);
        // The two step words, 40 as 0028 and 80 as 0050, come first, then one byte for each of the
        // eight channels.
        QCOMPARE(written.payload, QByteArray::fromHex("0028005001020304050607 08").replace(' ', ""));
        unsigned char back[512] = {};
        m.saStepWord1 = m.saStepWord2 = 0;
        QVERIFY(m.ReadStandAloneStep(f.device, 0, back));
        QCOMPARE(QByteArray(reinterpret_cast<char*>(back), 9), QByteArray::fromHex("010203040506070800"));
        QCOMPARE(int(m.saStepWord2), 80);

        // Port B without channels, and a count beyond one frame: nothing goes out.
        const int before = f.SaRequests();
        // No channels means nothing to do, which counts as success; 513 channels cannot be sent
        // and count as failure.
        QVERIFY(m.WriteStandAloneStep(f.device, 1, levels));
        QVERIFY(m.ReadStandAloneStep(f.device, 1, back));
        m.saChannelsA = 513;
        QVERIFY(!m.WriteStandAloneStep(f.device, 0, levels));
        QVERIFY(!m.ReadStandAloneStep(f.device, 0, back));
        QCOMPARE(f.SaRequests(), before);
    }

    // A reply shorter than the packet leaves the staging area alone.
    void shortRepliesRefused()
    {
        SaFixture f;
        CDeviceManager& m = f.m();
        m.saDimmer[0] = 9;
        QVERIFY(m.WriteStandAloneDimmer(f.device));
        // Set to something other than the stored 9, so that a refused reply can be told from one
        // that was copied.
        m.saDimmer[0] = 4;
        // One byte less than the 64 of the dimmer packet.
        f.sim.faults.shortLength = 63;
        QVERIFY(!m.ReadStandAloneDimmer(f.device));
        QCOMPARE(int(m.saDimmer[0]), 4);
        f.sim.faults.shortLength = 3;
        QVERIFY(!m.ReadStandAloneMemorySize(f.device));
        // -1 turns the fault off, so replies have their full length again.
        f.sim.faults.shortLength = -1;
        QVERIFY(m.ReadStandAloneMemorySize(f.device));
        QCOMPARE(m.saMemorySize, qint64(0x20000));
        QVERIFY(m.ReadStandAloneMemoryStats(f.device));
        QCOMPARE(m.saMemoryStat1, qint64(1024));
        // The stats are signed: a negative value must survive the widening to 64 bits.
        QCOMPARE(m.saMemoryStat2, qint64(-2));
    }

    void clockOnlyOnFamily2()
    {
        SaFixture f;
        f.device->family = DeviceGen1;
        // Taken after the fixture has opened the device. Both calls must refuse by family before
        // anything is sent.
        const int before = f.SaRequests();
        QVERIFY(!f.m().ReadStandAloneClock(f.device));
        QVERIFY(!f.m().WriteStandAloneClock(f.device));
        QCOMPARE(f.SaRequests(), before);
    }

    void erase()
    {
        SaFixture f;
        // Puts something into the memory first, so that finding it empty afterwards proves the
        // erase.
        QVERIFY(f.m().WriteStandAloneDimmer(f.device));
        QVERIFY(!f.sim.saMemory.isEmpty());
        const int before = f.sim.requests.size();
        QVERIFY(f.m().EraseStandAloneMemory(f.device));
        // Exactly three requests, in the order open, erase, close. The memory must not stay open
        // afterwards.
        QCOMPARE(f.sim.requests.size(), before + 3);
        QCOMPARE(f.sim.requests[before].saCommand, int(CDeviceManager::SaOpen));
        QCOMPARE(f.sim.requests[before + 1].saCommand, int(CDeviceManager::SaErase));
        QCOMPARE(f.sim.requests[before + 2].saCommand, int(CDeviceManager::SaClose));
        QVERIFY(f.sim.saMemory.isEmpty());
        QVERIFY(!f.sim.saOpen);
        f.sim.faults.noReply = true;
        QVERIFY(!f.m().EraseStandAloneMemory(f.device));
    }

    // WiFi scenes carry the name: whole when it fills the 32 bytes, cut
    // before a character that does not fit.
    void wifiSceneName()
    {
        WifiFixtureT<CSimInterface> f;
        QVERIFY(f.peerB);
        CWifiDevice* device = f.Open("127.0.0.1");
        QVERIFY(device);
        CDeviceManager& m = f.m();
        m.saScene = 3;
        // 32 characters of one byte each fill the field to the end, leaving no room for a
        // terminator, so the read must stop at the field's length.
        const QString full = QString(31, 'a') + '0';
        m.saSceneName = full;
        QVERIFY(m.WriteStandAloneScene(device, false));
        QCOMPARE(f.simA.requests.last().length, 43);
        m.saSceneName.clear();
        QVERIFY(m.ReadStandAloneScene(device, false));
        QCOMPARE(m.saSceneName, full);

        // 31 + 2 = 33 bytes is one too many. The last character is dropped whole, since half of it
        // would not decode.
        m.saSceneName = QString(31, 'b') + QChar(0x00E9);   // the last character takes two bytes
        QVERIFY(m.WriteStandAloneScene(device, false));
        QVERIFY(m.ReadStandAloneScene(device, false));
        QCOMPARE(m.saSceneName, QString(31, 'b'));
    }
};

TAVREX_TEST(TestStandAlone)
#include "tst_standalone.moc"
