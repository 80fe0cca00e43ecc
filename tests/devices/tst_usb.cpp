#include "TestRegistry.h"
#include "UsbFixture.h"
#include <QTest>

using namespace VXFrame;

namespace {
// Answers every request with port A's input levels, in a frame of its own
// key whose header echoes the request's, with the fixed bytes.
class CAnyKeyInterface : public CSimInterface {
public:
    using CSimInterface::CSimInterface;

protected:
    bool Answer(CSimRequest const&, QByteArray& headerTail, QByteArray& payload) override
    {
        headerTail[MarkerOffset - SequenceOffset] = char(Marker1);
        headerTail[MarkerOffset - SequenceOffset + 1] = char(Marker2);
        payload = inputUniverse[0];
        return true;
    }
};
}

class TestUsb : public QObject {
    Q_OBJECT

private slots:
    // Start-up listing: one device per product id, the second pass going on
    // at index 1; another device of the vendor is never listed.
    void twoPassesOpenBothProductIds()
    {
        UsbFixture f;
        CFakeUsbDevice& b = f.Plug("B0000002", CDeviceManager::UsbProductId2, 1, "Interface B");
        CFakeUsbDevice& other = f.Plug("X0000009", 0x6001, 0);
        CFakeUsbDevice& a = f.Plug("A0000001", CDeviceManager::UsbProductId, 5, "Interface A");

        f.OpenPass(CDeviceManager::UsbProductId);
        QCOMPARE(f.m().usbDevices.size(), 1);
        // The settling, the open command's short reply (the chip's latency
        // timer) and the pause.
        QCOMPARE(f.clock.now, qint64(2000 + CDeviceManager::UsbLatencyMs + 40));
        f.OpenPass(CDeviceManager::UsbProductId2);
        QCOMPARE(f.m().GetNumberOfConnectedUsbDevices(), 2);
        QCOMPARE(f.m().usbDevices.size(), 2);
        QCOMPARE(f.m().devices.size(), 2);

        CUsbDevice* first = f.m().usbDevices[0];
        CUsbDevice* second = f.m().usbDevices[1];
        QCOMPARE(QByteArray(first->serialNumber), QByteArray("A0000001"));
        QCOMPARE(QByteArray(first->description), QByteArray("Interface A"));
        QCOMPARE(first->identityText, QString("A0000001"));
        QCOMPARE(first->productId, 0x9320ul);
        QCOMPARE(first->ftdiId, 0x04039320ul);
        QCOMPARE(first->keyIndex, 0);
        QCOMPARE(QByteArray(second->serialNumber), QByteArray("B0000002"));
        QCOMPARE(second->ftdiIndex, 1);
        QCOMPARE(second->productId, 0x9321ul);
        QCOMPARE(second->locationId, 1ul);
        for (CFakeUsbDevice* d : {&a, &b}) {
            QCOMPARE(UsbFixture::Count(*d->sim, CmdOpenInterface), 1);
            QCOMPARE(d->readTimeout, 2000ul);
            QCOMPARE(d->writeTimeout, 2000ul);
            QCOMPARE(d->inSize, 576ul);
            QCOMPARE(d->outSize, 576ul);
            QCOMPARE(d->purges, 1);
        }
        QCOMPARE(other.opens, 0);

        // A usable record is not opened again.
        QVERIFY(!f.m().OpenUsbDevice(0, 0, CDeviceManager::UsbProductId));
        QCOMPARE(a.opens, 1);
        QCOMPARE(first->failureCount, 0);

        // Closing everything sends the close command and closes each handle once.
        f.m().CloseAllDevices();
        QVERIFY(f.m().devices.isEmpty() && f.m().usbDevices.isEmpty());
        for (CFakeUsbDevice* d : {&a, &b}) {
            QCOMPARE(UsbFixture::Count(*d->sim, CmdCloseInterface), 1);
            QCOMPARE(d->closes, 1);
        }
        QCOMPARE(f.ftdi.badHandleCalls, 0);
    }

    // Failed writes count toward loss; a short write is a failed one; the
    // tenth closes the handle once; a lost record is only closed, once, and
    // gets no close command; the reopen makes it usable again.
    void writeFailuresLoseAndReopen()
    {
        UsbFixture f;
        CFakeUsbDevice& d = f.Plug("A0000001", CDeviceManager::UsbProductId, 0);
        CUsbDevice* device = f.OpenOne(d);
        QVERIFY(device);

        d.failingWrites = 8;
        d.shortWrites = 1;
        for (int i = 1; i <= 9; ++i) {
            QCOMPARE(f.WriteDmx(device), int(CDeviceManager::NotSent));
            QCOMPARE(device->failureCount, i);
        }
        QVERIFY(device->handle);
        QCOMPARE(f.WriteDmx(device), int(CDeviceManager::Sent));
        QCOMPARE(device->failureCount, 0);
        QCOMPARE(f.Sim(d).requests.last().payload.size(), 512);

        d.failingWrites = 10;
        for (int i = 1; i <= 9; ++i)
            f.WriteDmx(device);
        QCOMPARE(device->failureCount, 9);
        QCOMPARE(d.closes, 0);
        QCOMPARE(f.WriteDmx(device), int(CDeviceManager::NotSent));
        QCOMPARE(device->failureCount, -1);
        QCOMPARE(d.closes, 1);
        QVERIFY(!device->handle);

        // Lost: nothing reaches the driver.
        const int writes = d.writes;
        QCOMPARE(f.WriteDmx(device), int(CDeviceManager::NotSent));
        QCOMPARE(d.writes, writes);
        f.m().CloseUsbDevice(device);
        QCOMPARE(f.m().usbDevices.size(), 1);
        QCOMPARE(f.m().devices.size(), 1);
        QCOMPARE(d.closes, 1);
        QCOMPARE(f.ftdi.badHandleCalls, 0);

        // Reopened through its list index.
        QCOMPARE(f.m().OpenUsbDevice(0, 0, CDeviceManager::UsbProductId), device);
        QCOMPARE(device->failureCount, 0);
        QCOMPARE(f.WriteDmx(device), int(CDeviceManager::Sent));

        // Lost again, then everything closed: no close command, one close.
        d.failingWrites = 10;
        for (int i = 0; i < 10; ++i)
            f.WriteDmx(device);
        QCOMPARE(d.closes, 2);
        const int closeCommands = UsbFixture::Count(f.Sim(d), CmdCloseInterface);
        f.m().CloseAllUsbDevices();
        QVERIFY(f.m().usbDevices.isEmpty() && f.m().devices.isEmpty());
        QCOMPARE(UsbFixture::Count(f.Sim(d), CmdCloseInterface), closeCommands);
        QCOMPARE(d.closes, 2);
        QCOMPARE(f.ftdi.badHandleCalls, 0);
    }

    // A reply time-out: boot code, lost, handle kept. The device then moves
    // to another index and is found again by its serial number.
    void timeoutThenReopenAfterMove()
    {
        UsbFixture f;
        CFakeUsbDevice& d = f.Plug("A0000001", CDeviceManager::UsbProductId, 5, "Interface A");
        CUsbDevice* device = f.OpenOne(d);
        QVERIFY(device);

        f.Sim(d).faults.noReply = true;
        const qint64 start = f.clock.now;
        QCOMPARE(f.Ask(device), int(CDeviceManager::NoReply));
        QVERIFY(f.clock.now - start >= 5000);
        QVERIFY(f.clock.now - start < 5000 + 2 * qint64(f.ftdi.latencyMs));
        QVERIFY(device->inBootCode);
        QCOMPARE(device->failureCount, -1);
        QVERIFY(device->handle);
        QVERIFY(d.IsOpen());
        QCOMPARE(d.closes, 0);

        // Unplugged, the reopen fails and the record stays lost.
        d.plugged = false;
        QVERIFY(!f.m().OpenUsbDevice(0, 0, CDeviceManager::UsbProductId));
        QCOMPARE(device->failureCount, -1);
        QCOMPARE(f.m().usbDevices.size(), 1);

        // Back on another port, behind a new device that takes index 0.
        d.plugged = true;
        CFakeUsbDevice& newcomer = f.Plug("C0000003", CDeviceManager::UsbProductId, 1, "Interface C");
        f.Sim(d).faults.noReply = false;
        QCOMPARE(f.m().OpenUsbDevice(0, 0, CDeviceManager::UsbProductId), device);
        QCOMPARE(device->failureCount, 0);
        QCOMPARE(device->ftdiIndex, 0);
        QCOMPARE(QByteArray(device->serialNumber), QByteArray("A0000001"));
        QCOMPARE(QByteArray(device->description), QByteArray("Interface A"));
        QCOMPARE(newcomer.opens, 0);
        QCOMPARE(d.opens, 2);
        QCOMPARE(d.closes, 1);
        QCOMPARE(f.ftdi.OpenHandles(), 1);
        QCOMPARE(f.Ask(device), int(CDeviceManager::Sent));
        QCOMPARE(f.ftdi.badHandleCalls, 0);
    }

    // An interface that does not answer the open-interface command.
    void failedOpenCommand_data()
    {
        QTest::addColumn<bool>("reopen");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("bootCode");
        QTest::newRow("new, bad reply: removed and closed") << false << "badChecksum" << false << false;
        QTest::newRow("new, write fails: removed and closed") << false << "write" << false << false;
        QTest::newRow("reopened, bad reply: listed and lost") << true << "badChecksum" << true << false;
        QTest::newRow("new, no reply: listed in boot code") << false << "noReply" << true << true;
        QTest::newRow("reopened, no reply: listed in boot code") << true << "noReply" << true << true;
    }
    void failedOpenCommand()
    {
        QFETCH(bool, reopen);
        QFETCH(QString, fault);
        QFETCH(bool, listed);
        QFETCH(bool, bootCode);
        UsbFixture f;
        CFakeUsbDevice& d = f.Plug("A0000001", CDeviceManager::UsbProductId, 0);
        f.m().SetPid(CDeviceManager::UsbProductId);
        if (reopen) {
            CUsbDevice* device = f.OpenOne(d);
            QVERIFY(device);
            device->failureCount = -1;
        }
        f.Sim(d).faults.badChecksum = fault == "badChecksum";
        f.Sim(d).faults.noReply = fault == "noReply";
        d.failingWrites = fault == "write" ? 1 : 0;

        QVERIFY(!f.m().OpenUsbDevice(0, 0, CDeviceManager::UsbProductId));
        QCOMPARE(f.m().usbDevices.size(), listed ? 1 : 0);
        QCOMPARE(f.m().devices.size(), listed ? 1 : 0);
        QCOMPARE(d.IsOpen(), listed);
        if (listed) {
            CUsbDevice* device = f.m().usbDevices.first();
            QCOMPARE(device->failureCount, -1);
            QCOMPARE(device->inBootCode, bootCode);
        } else {
            QCOMPARE(d.closes, 1);
        }
        QCOMPARE(f.ftdi.badHandleCalls, 0);
    }

    // Driver failures while opening: nothing listed, nothing left open.
    void driverFailsOnOpen_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("closes");
        QTest::newRow("open") << "open" << 0;
        QTest::newRow("time-outs") << "timeouts" << 1;
        QTest::newRow("USB parameters") << "parameters" << 1;
        QTest::newRow("no such index") << "index" << 0;
    }
    void driverFailsOnOpen()
    {
        QFETCH(QString, fault);
        QFETCH(int, closes);
        UsbFixture f;
        CFakeUsbDevice& d = f.Plug("A0000001", CDeviceManager::UsbProductId, 0);
        d.failOpen = fault == "open";
        d.failTimeouts = fault == "timeouts";
        d.failUsbParameters = fault == "parameters";
        f.m().SetPid(CDeviceManager::UsbProductId);
        QVERIFY(!f.m().OpenUsbDevice(0, fault == "index" ? 1 : 0, CDeviceManager::UsbProductId));
        QVERIFY(f.m().usbDevices.isEmpty() && f.m().devices.isEmpty());
        QCOMPARE(d.closes, closes);
        QCOMPARE(f.ftdi.OpenHandles(), 0);
        QCOMPARE(f.clock.now, qint64(0));
        QCOMPARE(f.ftdi.badHandleCalls, 0);
    }

    // Replies read over USB in pieces, behind stray bytes; a bad one gives 3
    // and the interface goes on.
    void replyAssembly_data()
    {
        QTest::addColumn<QByteArray>("stray");
        QTest::addColumn<int>("piece");
        QTest::addColumn<int>("length");
        QTest::newRow("whole") << QByteArray() << 0 << 0;
        QTest::newRow("stray 00 12, pieces of 3") << QByteArray::fromHex("0012") << 3 << 20;
        QTest::newRow("byte by byte") << QByteArray::fromHex("0155") << 1 << 16;
        // More than rxBuffer holds waits at once: the rest stays queued.
        QTest::newRow("200 stray bytes before L 512") << QByteArray(200, '\x07') << 0 << 512;
    }
    void replyAssembly()
    {
        QFETCH(QByteArray, stray);
        QFETCH(int, piece);
        QFETCH(int, length);
        UsbFixture f;
        CFakeUsbDevice& d = f.Plug("A0000001", CDeviceManager::UsbProductId, 0);
        CUsbDevice* device = f.OpenOne(d);
        QVERIFY(device);
        f.Sim(d).faults.strayBytes = stray;
        f.Sim(d).faults.pieceSize = piece;
        QCOMPARE(f.Ask(device, length), int(CDeviceManager::Sent));
        QVERIFY(f.m().rxComplete);
        QCOMPARE(f.m().RxLength(), length);
        QCOMPARE(int(f.m().rxBuffer[ConfigOffset]), 0x11);
        for (int i = 0; i < length; ++i)
            QCOMPARE(int(f.m().rxBuffer[PayloadOffset + i]), i & 0xFF);
        QVERIFY(f.ftdi.largestRead <= sizeof f.m().rxBuffer);

        f.Sim(d).faults.badChecksum = true;
        QCOMPARE(f.Ask(device, length), int(CDeviceManager::NoReply));
        QCOMPARE(device->failureCount, 0);
        QVERIFY(!device->inBootCode);
        f.Sim(d).faults = {};
        f.m().FlushUsbBuffers(device);
        QCOMPARE(f.Ask(device, 4), int(CDeviceManager::Sent));
        QCOMPARE(f.m().RxLength(), 4);
    }

    // Test boards use the third key and get no open command; a board of the
    // outside maker is refused.
    void testBoards()
    {
        UsbFixture f;
        CFakeUsbDevice& ours = f.Plug("T0000001", CDeviceManager::UsbProductId, 0, "Test board");
        CFakeUsbDevice& theirs = f.Plug("T0000002", CDeviceManager::UsbProductId, 1,
            QByteArray("Board of ") + QByteArray(CDeviceManager::ForeignBoardMaker).toUpper());
        f.m().SetPid(CDeviceManager::UsbProductId);
        CUsbDevice* board = f.m().OpenUsbTestDevice(-1, 0, CDeviceManager::UsbProductId);
        QVERIFY(board);
        QCOMPARE(board->keyIndex, 2);
        QVERIFY(f.Sim(ours).requests.isEmpty());
        QVERIFY(!f.m().OpenUsbTestDevice(-1, 1, CDeviceManager::UsbProductId));
        QCOMPARE(theirs.closes, 1);
        QCOMPARE(f.m().usbDevices.size(), 1);

        // Purging reaches the driver for USB only.
        CWifiDevice wifi("127.0.0.1");
        QVERIFY(f.m().FlushUsbBuffers(&wifi));
        QVERIFY(f.m().FlushUsbBuffers(board));
        QCOMPARE(ours.purges, 2);
    }

    // A reply enciphered with another key has a right checksum but not the
    // header's fixed bytes once deciphered: no reply, and its bytes never
    // become input levels.
    void replyOfAnotherKey()
    {
        InterfaceFixture f;
        f.Open();
        QByteArray levels(512, char(0xEE));
        for (const bool sameKey : {true, false}) {
            auto* sim = new CAnyKeyInterface(sameKey ? f.ini.aesKeys[0] : QByteArray(16, 'k'));
            f.sims.emplace_back(sim);
            f.bus.sim = sim;
            sim->inputUniverse[0] = QByteArray(512, char(sameKey ? 0x55 : 0x77));
            QCOMPARE(f.m().ReadDmxUniverse(f.device, 0, reinterpret_cast<unsigned char*>(levels.data())), sameKey);
            QCOMPARE(levels, QByteArray(512, char(0x55)));
            QCOMPARE(sim->requests.size(), 1);
            QCOMPARE(f.device->failureCount, 0);
        }
    }

    // A read given up in the tick: what is left of its reply is dropped
    // before the next request, and never taken for that one's reply.
    void givenUpReplyPurged()
    {
        InterfaceFixture f;
        f.Open();
        QByteArray levels(512, '\0');
        auto* data = reinterpret_cast<unsigned char*>(levels.data());
        f.sim.inputUniverse[0] = QByteArray(512, char(1));
        f.sim.faults.lateMs = 10;
        QVERIFY(!f.m().ReadDmxUniverse(f.device, 0, data));
        QVERIFY(f.device->replyPending);
        f.clock.Advance(25);
        f.sim.faults.lateMs = 0;
        f.sim.inputUniverse[0] = QByteArray(512, char(2));
        QVERIFY(f.m().ReadDmxUniverse(f.device, 0, data));
        QCOMPARE(levels, f.sim.inputUniverse[0]);
        QVERIFY(!f.device->replyPending);
    }

    // The program's own backend answers on any machine; no interface, no
    // device.
    void libFtdiListing()
    {
        CLibFtdi ftdi;
        QCOMPARE(ftdi.SetVIDPID(0x1234, 0x9320), CFtdi::Status(CFtdi::InvalidParameter));
        QCOMPARE(ftdi.SetVIDPID(CFtdi::VendorId, 0x9320), CFtdi::Status(CFtdi::Ok));
        QCOMPARE(ftdi.SetVIDPID(CFtdi::VendorId, 0x9321), CFtdi::Status(CFtdi::Ok));
        QCOMPARE(ftdi.ProductIds(), (std::vector<unsigned long>{0x9320, 0x9321}));
        unsigned long count = 99, listed = 99;
        QCOMPARE(ftdi.ListDevices(count), CFtdi::Status(CFtdi::Ok));
        QCOMPARE(ftdi.CreateDeviceInfoList(listed), CFtdi::Status(CFtdi::Ok));
        QCOMPARE(listed, count);
        CFtdi::Handle handle = nullptr;
        QCOMPARE(ftdi.Open(int(count), handle), CFtdi::Status(CFtdi::DeviceNotFound));
        QVERIFY(!handle);
        unsigned long waiting = 0;
        QCOMPARE(ftdi.GetQueueStatus(nullptr, waiting), CFtdi::Status(CFtdi::InvalidHandle));
        QCOMPARE(ftdi.Close(nullptr), CFtdi::Status(CFtdi::InvalidHandle));
    }
};

TAVREX_TEST(TestUsb)
#include "tst_usb.moc"
