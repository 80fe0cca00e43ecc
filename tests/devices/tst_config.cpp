/*
 * Tests how the device manager identifies an interface, judges its firmware, reads and writes its
 * settings and builds WiFi payloads, against a simulated interface on a fake USB bus. A test that
 * needs a manager makes its own fixture, so no state passes from one row to the next. It sets what
 * the simulator answers, calls the command, then compares what the manager stored with what the
 * simulator recorded and the bus counted. Open only opens the interface; identification is a
 * separate call. The WiFi test reads the plain frame left in txBuffer instead, and the direction
 * byte and the character code are checked through static calls.
 */
#include "TestRegistry.h"
#include "UsbFixture.h"
#include <QTest>
#include <cstring>

using namespace VXFrame;

class TestConfigCommands : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs identify once for each row. The firmware is four bytes in hex, one per version
    // part, and model is the name expected after identification, which may differ from the one the
    // interface reports.
    void identify_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("configCode");
        QTest::addColumn<QByteArray>("firmware");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("family");
        QTest::addColumn<bool>("portB");
        QTest::addColumn<int>("modeA");
        QTest::addColumn<int>("modeB");
        QTest::addColumn<bool>("standAlone");
        QTest::addColumn<bool>("triggers");
        QTest::newRow("renamed, two ports, stand-alone") << "VX 1024 SA" << 0x20 << QByteArray("01010200") << true << "VXSA 1024" << 2 << true << 2 << 2 << true << true;
        // Port B still exists here: hasPortB stays true and only its mode drops to 0.
        QTest::newRow("0x11 takes port B off") << "Vextor 1024" << 0x11 << QByteArray("01000006") << true << "Vextor 1024" << 1 << true << 2 << 0 << false << false;
        QTest::newRow("0x21 changes nothing") << "Rondel DMX" << 0x21 << QByteArray("01000006") << true << "Rondel DMX" << 1 << true << 2 << 2 << false << false;
        QTest::newRow("0x23 B input") << "SKEIN32" << 0x23 << QByteArray("01000006") << true << "SKEIN32" << 1 << true << 2 << 1 << false << false;
        QTest::newRow("first generation, stand-alone firmware") << "Vextor 512" << 0x10 << QByteArray("02000100") << true << "Vextor 512" << 1 << false << 2 << 0 << true << false;
        QTest::newRow("second generation, older firmware") << "Tarn 512" << 0x10 << QByteArray("01010109") << true << "Tarn 512" << 2 << false << 2 << 0 << true << false;
        // For a refused interface the columns after kept are only fillers, since identify returns
        // before it fetches them.
        QTest::newRow("unknown model") << "Vextor 2048" << 0x10 << QByteArray("01000006") << false << "" << 0 << false << 0 << 0 << false << false;
        QTest::newRow("names are case-sensitive") << "vextor 512" << 0x10 << QByteArray("01000006") << false << "" << 0 << false << 0 << 0 << false << false;
    }
    void identify()
    {
        QFETCH(QString, name);
        QFETCH(int, configCode);
        QFETCH(QByteArray, firmware);
        QFETCH(bool, kept);
        InterfaceFixture f;
        f.sim.SetModelName(name);
        // Three bytes: the config code under test and two arbitrary ones, which show that the
        // manager copies the whole reply and not just the code.
        f.sim.defaultConfig = QByteArray(1, char(configCode)) + QByteArray("\x07\x09", 2);
        f.sim.firmware = QByteArray::fromHex(firmware);
        f.Open();

        QCOMPARE(f.m().IdentifyInterface(f.device), kept);
        QCOMPARE(f.m().firmwareText, QString("%1.%2.%3.%4").arg(int(f.sim.firmware[0])).arg(int(f.sim.firmware[1])).arg(int(f.sim.firmware[2])).arg(int(f.sim.firmware[3])));
        QCOMPARE(f.Bytes(f.m().defaultConfig, 3), f.sim.defaultConfig);
        // A refused interface is told to close, its handle is released and it leaves both lists.
        // The checks therefore go through the manager, the simulator and the bus, not through
        // f.device.
        if (!kept) {
            QVERIFY(f.m().devices.isEmpty());
            QVERIFY(f.m().usbDevices.isEmpty());
            QCOMPARE(UsbFixture::Count(f.sim, CmdCloseInterface), 1);
            QCOMPARE(f.ftdi.OpenHandles(), 0);
            return;
        }
        QFETCH(QString, model);
        QFETCH(int, family);
        QFETCH(bool, portB);
        QFETCH(int, modeA);
        QFETCH(int, modeB);
        QFETCH(bool, standAlone);
        QFETCH(bool, triggers);
        CUsbDevice* d = f.device;
        QCOMPARE(f.m().devices, QList<CVXDevice*>{d});
        QCOMPARE(f.m().productRef, model);
        QCOMPARE(d->modelName, model);
        QCOMPARE(d->displayName, model + " A0000001");
        QCOMPARE(int(d->configCode), configCode);
        QCOMPARE(f.Bytes(d->firmwareVersion, 4), f.sim.firmware);
        QCOMPARE(int(d->family), family);
        QCOMPARE(d->hasPortB, portB);
        QCOMPARE(d->portModeA, modeA);
        QCOMPARE(d->portModeB, modeB);
        QCOMPARE(d->standAlone, standAlone);
        // The stand-alone record exists exactly when the interface is stand-alone, so code that
        // uses saConfig must test it first.
        QCOMPARE(d->saConfig != nullptr, standAlone);
        if (d->saConfig)
            QCOMPARE(d->saConfig->portB, portB ? 1 : 0);
        QCOMPARE(d->saTriggers, triggers);

        // A reopened interface is identified again; its stand-alone record
        // is replaced, not leaked.
        QVERIFY(f.m().IdentifyInterface(d));
        QCOMPARE(d->saConfig != nullptr, standAlone);
    }

    // A reply shorter than what the command copies fails the identification
    // and copies nothing; no reply at all leaves the interface lost.
    void identifyReadFailures_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("short product reference") << "shortRef";
        QTest::newRow("short version") << "shortVersion";
        QTest::newRow("no reply") << "noReply";
    }
    void identifyReadFailures()
    {
        QFETCH(QString, fault);
        InterfaceFixture f;
        f.Open();
        // One byte less than the 16 of a product reference. The version below is likewise three
        // bytes in place of four.
        if (fault == "shortRef")
            f.sim.faults.shortLength = 15;
        else if (fault == "shortVersion")
            f.sim.firmware = QByteArray::fromHex("020001");
        else
            f.sim.faults.noReply = true;

        QVERIFY(!f.m().IdentifyInterface(f.device));
        QCOMPARE(f.Bytes(f.m().firmwareBytes, 4), QByteArray(4, '\0'));
        // A version reply that is too short puts question marks in the text; the other two faults
        // leave it empty.
        QCOMPARE(f.m().firmwareText, fault == "shortVersion" ? QString("?.?.?.?") : QString());
        QCOMPARE(f.ftdi.OpenHandles(), 0);
        if (fault == "shortRef")
            QCOMPARE(f.Bytes(f.m().productRefBytes, 16), QByteArray(16, '\0'));
        if (fault == "noReply") {
            // Kept for the reopen, its handle closed once.
            QCOMPARE(f.m().usbDevices.size(), 1);
            // A lost interface is marked by a count of -1 together with inBootCode, unlike the 0
            // that working commands leave.
            QCOMPARE(f.device->failureCount, -1);
            QVERIFY(f.device->inBootCode);
            QCOMPARE(f.bus.closes, 1);
            // No call may use the handle after it was closed.
            QCOMPARE(f.ftdi.badHandleCalls, 0);
        } else {
            // A short reply comes from an interface that is still there, so it is treated like an
            // unknown model: told to close and dropped, not kept for a reopen.
            QVERIFY(f.m().usbDevices.isEmpty());
            QVERIFY(f.m().devices.isEmpty());
            QCOMPARE(UsbFixture::Count(f.sim, CmdCloseInterface), 1);
        }
    }

    void canUpdateFirmware_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<QByteArray>("firmware");
        QTest::addColumn<bool>("update");
        QTest::newRow("gen 2 at its image") << 2 << QByteArray("01010500") << false;
        QTest::newRow("gen 2 just below") << 2 << QByteArray("01010409") << true;
        QTest::newRow("gen 1, major 1, below 1.0.0.6") << 1 << QByteArray("01000005") << true;
        QTest::newRow("gen 1, major 1, at 1.0.0.6") << 1 << QByteArray("01000006") << false;
        QTest::newRow("gen 1, major 2, below 2.0.2.0") << 1 << QByteArray("02000109") << true;
        QTest::newRow("gen 1, major 3") << 1 << QByteArray("03000000") << false;
        QTest::newRow("gen 1, major 0 below 3.0.0.0") << 1 << QByteArray("00090000") << true;
        QTest::newRow("not identified") << 0 << QByteArray("00000000") << false;
        // Only three bytes come back. With no version to compare, no update may be offered.
        QTest::newRow("version unreadable") << 2 << QByteArray("010100") << false;
    }
    void canUpdateFirmware()
    {
        QFETCH(int, family);
        QFETCH(QByteArray, firmware);
        QFETCH(bool, update);
        InterfaceFixture f;
        f.Open();
        // The interface is open but not identified, so the family is set by hand. The version is
        // given to the simulator only now, so CanUpdateFirmware has to ask the interface for it.
        f.device->family = eDeviceType(family);
        f.sim.firmware = QByteArray::fromHex(firmware);
        QCOMPARE(f.m().CanUpdateFirmware(f.device), update);
    }

    void typeOfDevice()
    {
        InterfaceFixture f;
        const QList<QPair<QString, int>> cases{{"VXSA WIFI", 0}, {"VXSA 512", 2}, {"TAVREX 128", 1}, {"Other", 0}};
        for (auto const& c : cases) {
            // The type comes from the manager's productRef alone, so no interface is opened. "VXSA
            // WIFI" must give 0 although "VXSA 512" gives 2.
            f.m().productRef = c.first;
            QCOMPARE(int(f.m().GetTypeOfDevice()), c.second);
        }
    }

    // Commands go out with their sub-command, pause 40 ms after success, and
    // what the interface answers is stored.
    void speedAndDirections()
    {
        InterfaceFixture f;
        f.Open();
        // The second byte is too low on purpose: 0x20 is stored as 0x55, while the 0x56 read
        // further down is kept as it is.
        f.sim.speed = QByteArray::fromHex("0a201e28");
        // In virtual time the waits add up exactly, so the elapsed time can be compared for
        // equality.
        const qint64 before = f.clock.now;
        QVERIFY(f.m().ReadSpeedConfig(f.device));
        // The short reply comes when the chip's latency timer runs out.
        QCOMPARE(f.clock.now - before, qint64(CDeviceManager::UsbLatencyMs + 40));
        QCOMPARE(f.Bytes(f.m().speedConfig, 4), QByteArray::fromHex("0a551e28"));
        f.sim.speed = QByteArray::fromHex("0a551e28");
        f.sim.speed[1] = char(0x56);
        QVERIFY(f.m().ReadSpeedConfig(f.device));
        QCOMPARE(int(f.m().speedConfig[1]), 0x56);

        // A short reply changes nothing.
        f.sim.speed = QByteArray::fromHex("010203");
        QVERIFY(!f.m().ReadSpeedConfig(f.device));
        // Still the values of the last good read, with its 0x56.
        QCOMPARE(f.Bytes(f.m().speedConfig, 4), QByteArray::fromHex("0a561e28"));

        std::memcpy(f.m().speedConfig, "\x11\x66\x22\x33", 4);
        QVERIFY(f.m().WriteSpeedConfig(f.device));
        // The reference points into the simulator's list, so it is used up before the next command
        // adds a request.
        CSimRequest const& speed = f.sim.requests.last();
        QCOMPARE(speed.configCommand, int(CDeviceManager::CmdWriteSpeed));
        // The four values travel in a payload of 16 bytes, the rest zero.
        QCOMPARE(speed.payload, QByteArray::fromHex("11662233") + QByteArray(12, '\0'));
        QCOMPARE(f.sim.speed, QByteArray::fromHex("11662233"));

        f.m().inOutByte = CDeviceManager::InOutByte(PortOutput, PortInput);
        QCOMPARE(int(f.m().inOutByte), 0x41);
        QVERIFY(f.m().WriteInOutCommand(f.device));
        // The direction byte goes out in the config data of the header, not in the payload.
        QCOMPARE(f.sim.requests.last().configData, QByteArray("\x41\0\0", 3));
        QCOMPARE(int(f.sim.inOut), 0x41);
        f.sim.inOut = CDeviceManager::InOutByte(PortInput, PortNone);
        QVERIFY(f.m().ReadInOutCommand(f.device));
        QCOMPARE(int(f.m().inOutByte), 0x31);

        // The write takes its text from productRef; the read returns it through the argument
        // instead.
        f.m().productRef = "Tarn 1024";
        QVERIFY(f.m().WriteProductRef(f.device));
        QCOMPARE(f.sim.productRef, CSimInterface::EncodeModelName("Tarn 1024"));
        QString name;
        QVERIFY(f.m().ReadProductRef(f.device, name));
        QCOMPARE(name, QString("Tarn 1024"));
        // The short reply refused above leaves no count behind once later commands have succeeded.
        QCOMPARE(f.device->failureCount, 0);
    }

    void directionByte()
    {
        // Each case is port A, port B and the byte. With B off the byte is 0x30, plus 1 if A is an
        // input. With B on it is 0x40, plus 1 if B is an input and 2 if A is: A in and B out give
        // 0x42. A port A that is off counts as an output.
        const int none = PortNone, in = PortInput, out = PortOutput;
        const int cases[][3] = {{in, out, 0x42}, {in, in, 0x43}, {in, none, 0x31}, {out, out, 0x40}, {none, out, 0x40},
            {out, in, 0x41}, {none, in, 0x41}, {out, none, 0x30}, {none, none, 0x30}};
        for (auto const& c : cases)
            QCOMPARE(int(CDeviceManager::InOutByte(c[0], c[1])), c[2]);
    }

    void productRefCode()
    {
        unsigned char bytes[16];
        unsigned char again[16];
        // Twenty letters into 16 bytes: the text is cut, so both calls must give the same bytes.
        CDeviceManager::StrToHexa("ABCDEFGHIJKLMNOPQRST", bytes, 16);
        CDeviceManager::StrToHexa("ABCDEFGHIJKLMNOP", again, 16);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(bytes), 16), QByteArray(reinterpret_cast<char*>(again), 16));
        QCOMPARE(CDeviceManager::HexaToStr(bytes, 16), QString("ABCDEFGHIJKLMNOP"));

        // The code of the stored references: fixed bytes, each below 152.
        CDeviceManager::StrToHexa("Ab 9-", bytes, 16);
        // Five characters give five bytes, and the other eleven are filled with zeros, 32 hex
        // digits in all.
        QCOMPARE(QByteArray(reinterpret_cast<char*>(bytes), 16).toHex(), QByteArray("0c27010b40").leftJustified(32, '0'));
        QCOMPARE(CDeviceManager::HexaToStr(bytes, 16), QString("Ab 9-"));

        // Every covered character has its own byte, and comes back.
        const QString covered = QString::fromUtf8("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -._/()+&',:!?#*=@%\u00e0\u00e7\u00e8\u00e9");
        QSet<int> seen;
        for (QChar c : covered) {
            CDeviceManager::StrToHexa(QString(c), bytes, 1);
            // Zero is left out because it stands for no character.
            QVERIFY2(bytes[0] > 0 && bytes[0] < 152, qPrintable(QString(c)));
            seen.insert(bytes[0]);
            QCOMPARE(CDeviceManager::HexaToStr(bytes, 1), QString(c));
        }
        // The text has no character twice, so a smaller set would mean that two characters share a
        // byte.
        QCOMPARE(seen.size(), covered.size());

        // Outside the code: no byte, and no character back.
        CDeviceManager::StrToHexa(QString::fromUtf8("~\u00fc\u20ac\u00b0\x7f"), bytes, 16);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(bytes), 16), QByteArray(16, '\0'));
        const unsigned char foreign[] = {0, 152, 200, 255, 151, 0x0c};
        // Bytes without a character are skipped and do not end the text: the A of 0x0c is still
        // read after the leading zero. 151 has no character either, though it is below 152.
        QCOMPARE(CDeviceManager::HexaToStr(foreign, 6), QString("A"));
    }

    // Built with the record closed, so the plain frame stays in txBuffer.
    void wifiPayloads()
    {
        InterfaceFixture f;
        // This device is made by hand and never opened, so the writes below return false, but only
        // after the frame was built.
        CWifiDevice wifi("192.168.1.20");
        CDeviceManager& m = f.m();
        const QString longSsid = QString(120, 'S');

        QVERIFY(!m.WriteAdHocConfig(&wifi, longSsid, "0123456789ABCDEF"));
        QCOMPARE(int(m.txBuffer[ConfigOffset]), int(CDeviceManager::CmdWriteAdHoc));
        QCOMPARE(int(m.txBuffer[GroupOffset]), int(GroupConfig));
        QCOMPARE(int(m.txBuffer[DirectionOffset]), int(DirWrite));
        // Fixed fields that keep room for a closing zero: 120 letters are cut to 99 plus the zero,
        // and the 16 of the key to 10 plus the zero.
        QCOMPARE(f.TxPayload(), QByteArray(99, 'S') + QByteArray(1, '\0') + QByteArray("0123456789") + QByteArray(1, '\0'));

        QVERIFY(!m.WriteRouterConfig(&wifi, QString::fromUtf8("Caf\u00e9"), false, "secret"));
        QCOMPARE(int(m.txBuffer[ConfigOffset]), int(CDeviceManager::CmdWriteRouter));
        // Without a key its 11 bytes stay empty even though "secret" was passed, and the last
        // character is "0". The name is sent as UTF-8, so the accented letter takes two bytes.
        QCOMPARE(f.TxPayload(), QByteArray("Caf\xc3\xa9").leftJustified(111, '\0') + "0");
        QVERIFY(!m.WriteRouterConfig(&wifi, "Net", true, "secret"));
        QCOMPARE(f.TxPayload(), QByteArray("Net").leftJustified(100, '\0') + QByteArray("secret").leftJustified(11, '\0') + "1");

        QVERIFY(!m.WriteNetworkConfig(&wifi, "Net", "key", 0, 1, true, "10.0.0.2", "255.0.0.0", "10.0.0.1"));
        QCOMPARE(int(m.txBuffer[ConfigOffset]), int(CDeviceManager::CmdWriteNetwork));
        const QByteArray zeros = QByteArray(15, '0').replace(3, 1, ".").replace(7, 1, ".").replace(11, 1, ".");
        QCOMPARE(zeros, QByteArray("000.000.000.000"));
        // With type 0 the key is dropped and the index is sent as "0". The literal is split
        // because the digits would otherwise be read as part of the hex escape.
        QByteArray expected = QByteArray("Net").leftJustified(200, '\0') + QByteArray("\x00" "01", 3);
        // With the flag set, the addresses passed in are replaced by zeros, each 15 characters and
        // a closing zero.
        for (int i = 0; i < 3; ++i)
            expected += QByteArray(zeros).leftJustified(16, '\0');
        QCOMPARE(f.TxPayload(), expected);

        QVERIFY(!m.WriteNetworkConfig(&wifi, "Net", "wepkey", 1, 3, false, "192.168.1.20", "255.255.255.0", "192.168.001.001.9"));
        // Type 1 sends both the key and its index 3, and the cleared flag lets the real addresses
        // through. The last one has 17 characters and is cut to 16, which fills its field with no
        // closing zero.
        expected = QByteArray("Net").leftJustified(100, '\0') + QByteArray("wepkey").leftJustified(100, '\0') + QByteArray("\x01" "30", 3)
            + QByteArray("192.168.1.20").leftJustified(16, '\0') + QByteArray("255.255.255.0").leftJustified(16, '\0') + QByteArray("192.168.001.001.");
        QCOMPARE(f.TxPayload(), expected);
        QVERIFY(!m.WriteNetworkConfig(&wifi, "Net", "wpakey", 2, 3, true, "", "", ""));
        QCOMPARE(f.TxPayload().mid(100, 7), QByteArray("wpakey\0", 7));
        // Type 2 sends the key, but the index 3 goes out as "0", as it does for type 0.
        QCOMPARE(f.TxPayload().mid(200, 3), QByteArray("\x02" "01", 3));
    }
};

// Registers the class before main runs, under the name that the test program accepts as its first
// argument.
TAVREX_TEST(TestConfigCommands)
#include "tst_config.moc"
