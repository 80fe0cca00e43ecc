/*
 * Runs whole firmware updates over USB and WiFi against simulated boot loaders, and checks the
 * refusals and settings around them. Each upload fixture opens an interface, moves the working
 * folder to a temporary one where the test writes an image, and replaces the status window by a
 * recorder. Update then goes through the manager, and the test compares the recorded texts, the
 * packets the simulator kept and the state left in the device record. That state matters most
 * after a failure, since inBootCode, failureCount and the handle decide how the next try proceeds.
 */
#include "FakeSecretStore.h"
#include "TestRegistry.h"
#include "UsbFixture.h"
#include "WifiFixture.h"
#include "devices/widgets/FirmwareWnd.h"
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {
using namespace VXFrame;

// Records the status texts in place of the window.
struct RecordedStatus : CFirmwareStatus {
    // Borrowed, not owned: the manager deletes this object at the end of an update, and the texts
    // must still be readable afterwards.
    QStringList* texts;
    explicit RecordedStatus(QStringList* texts) : texts(texts) {}
    void ShowStatus() override { *texts << "<show>"; }
    void Message(QString const& text) override { *texts << text; }
    void CloseStatus() override { *texts << "<close>"; }
};

// Images are looked up in the working folder: a temporary one per test.
struct WorkFolder {
    QTemporaryDir dir;
    // Initialised before the constructor's body changes the folder, so it holds the path to go
    // back to.
    QString old = QDir::currentPath();
    WorkFolder() { QDir::setCurrent(dir.path()); }
    // Leaves the temporary folder before the dir member removes it; some platforms refuse to
    // delete the current folder.
    ~WorkFolder() { QDir::setCurrent(old); }
    static QByteArray Image(int size)
    {
        QByteArray image(size, '\0');
        for (int i = 0; i < size; ++i)
            image[i] = char(i * 7 + 1);
        return image;
    }
    // A bare name lands in the current folder, so a WorkFolder must be alive. Opening with
    // WriteOnly empties an existing file, which lets a test replace the fixture's image by a
    // second call. A failed open ends only this helper, not the calling test.
    static void Write(QString const& name, QByteArray const& bytes)
    {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

// The manager calls this factory for each update and gets a new recorder writing to the same list,
// so the texts of successive updates follow one another.
void Record(CDeviceManager& manager, QStringList& texts)
{
    manager.makeFirmwareWnd = [&texts](QWidget*) -> CFirmwareStatus* { return new RecordedStatus(&texts); };
}

// An opened USB interface ready for an update. The second family is set by hand, which makes
// KV02.aeb the image looked for, and the simulator shares the request code that the enter command
// carries.
struct UsbUpload : InterfaceFixture {
    WorkFolder folder;
    QStringList texts;
    QString error;
    UsbUpload()
    {
        Open();
        device->family = DeviceGen2;
        sim.requestCode = ini.firmwareRequestCode;
        Record(m(), texts);
    }
    bool Update() { return m().UpdateFirmware(device, error, nullptr); }
    // The boot-loader packets of one command.
    QList<QByteArray> Packets(int command) const
    {
        QList<QByteArray> list;
        // Byte 0 of a packet is its size, byte 1 the checksum and byte 2 the command, so anything
        // of two bytes or less has no command to compare.
        for (QByteArray const& p : sim.bootPackets)
            if (p.size() > 2 && quint8(p[2]) == command)
                list << p;
        return list;
    }
};

// The same for WiFi. The device stays null when the handshake fails, so each test checks it before
// going on.
struct WifiUpload : WifiFixtureT<CSimInterface> {
    WorkFolder folder;
    QStringList texts;
    QString error;
    CWifiDevice* device = nullptr;
    WifiUpload()
    {
        simA.requestCode = ini.firmwareRequestCode;
        Record(m(), texts);
        device = Open("127.0.0.1");
    }
    bool Update() { return m().UpdateFirmware(device, error, nullptr); }
};

// Cuts the count out of each progress text: it starts two characters after the colon and ends
// before the last character, so a text ending in ": 40" and one closing character gives "40".
QStringList Remaining(QStringList const& texts)
{
    QStringList list;
    for (QString const& text : texts)
        if (text.startsWith("Uploading..."))
            list << text.mid(text.indexOf(':') + 2).chopped(1);
    return list;
}
}

class TestFirmware : public QObject {
    Q_OBJECT

private slots:
    // 40 bytes in three packets of 16, 16 and 8 with a status check after
    // each, then the reset; the running record keeps its handle.
    void usbUpload()
    {
        UsbUpload f;
        f.folder.Write("KV02.aeb", WorkFolder::Image(40));
        QVERIFY(f.Update());
        QCOMPARE(f.texts.first(), QString("<show>"));
        QCOMPARE(f.texts.at(1), QString("Initializing Interface"));
        QVERIFY(f.texts.contains("Erasing Flash..."));
        // One text before the first packet and one after each: 40, 40 - 16 = 24, 24 - 16 = 8, and
        // 0.
        QCOMPARE(Remaining(f.texts), (QStringList{"40", "24", "8", "0"}));
        QCOMPARE(f.texts.mid(f.texts.size() - 2), (QStringList{"Successfully downloaded to device", "<close>"}));
        QVERIFY(!f.m().firmwareWnd);
        // The enter command is the last ordinary frame; whatever follows is boot-loader traffic,
        // kept in bootPackets instead.
        const CSimRequest& enter = f.sim.requests.last();
        QCOMPARE(enter.frame.size(), 45);
        QCOMPARE(enter.payload, f.ini.firmwareRequestCode);
        QCOMPARE(f.sim.bootImage, WorkFolder::Image(40));
        QCOMPARE(f.sim.bootAddress, quint32(0x2800));
        QCOMPARE(f.sim.bootSize, quint32(40));
        QCOMPARE(f.sim.bootResets, 1);
        const QList<QByteArray> data = f.Packets(CDeviceManager::BootSendData);
        QCOMPARE(data.size(), 3);
        // The size byte counts size, checksum and command as well: 16 + 3 = 19 for a full packet,
        // 8 + 3 = 11 for the rest.
        QCOMPARE(int(quint8(data[0][0])), 19);
        QCOMPARE(int(quint8(data[1][0])), 19);
        QCOMPARE(int(quint8(data[2][0])), 11);
        // One status for the download command and one for each of the three data packets, and the
        // host acknowledges each of the four.
        QCOMPARE(f.Packets(CDeviceManager::BootGetStatus).size(), 4);
        QCOMPARE(f.sim.hostAcks, 4);
        QVERIFY(f.device->handle);
        QVERIFY(!f.device->inBootCode);
        QCOMPARE(f.device->failureCount, 0);
    }

    void wifiUpload()
    {
        WifiUpload f;
        QVERIFY(f.device);
        f.folder.Write("KV02-W.aeb", WorkFolder::Image(40));
        QVERIFY(f.Update());
        QCOMPARE(Remaining(f.texts), (QStringList{"40", "24", "8", "0"}));
        QVERIFY(f.texts.contains("Successfully downloaded to device"));
        QCOMPARE(f.simA.bootImage, WorkFolder::Image(40));
        QCOMPARE(f.simA.bootAddress, quint32(0x2C00));
        // The toggle changes with each data packet, starting at 1, so three packets give 1, 0, 1.
        QCOMPARE(f.simA.bootToggles, (QList<int>{1, 0, 1}));
        QList<int> sizes;
        for (QByteArray const& p : f.simA.bootPackets)
            sizes << quint8(p[0]);
        // The download command has 11 bytes as over USB. Data packets carry four bytes besides the
        // image, one more than over USB: 16 + 4 = 20 twice and 8 + 4 = 12. No status request comes
        // between them, and the closing command has no payload, hence 3.
        QCOMPARE(sizes, (QList<int>{11, 20, 20, 12, 3}));
        QCOMPARE(f.simA.bootResets, 1);
        QVERIFY(!f.m().rawReplyMode);
    }

    // Pins the packet byte by byte: size 0x0b for 11 bytes, checksum, command 0x21, then address
    // 0x2800 and image size 1000 = 0x3e8, both four bytes with the highest first. The checksum
    // adds up the bytes after it and keeps the low eight bits: 0x21 + 0x28 + 0x03 + 0xe8 = 0x134,
    // so 0x34.
    void downloadCommand()
    {
        UsbUpload f;
        f.folder.Write("KV02.aeb", WorkFolder::Image(1000));
        QVERIFY(f.Update());
        QCOMPARE(f.sim.bootPackets.first().toHex(), QByteArray("0b342100002800000003e8"));
    }

    // The script has one letter for each answer: A acknowledges, S stays silent, N refuses. Once
    // it is used up the simulator answers normally, which is how "AAS" can succeed: the first of
    // three data packets is written twice, four writes in all.
    void acknowledgements_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("dataWrites");
        QTest::addColumn<int>("retries");
        // Download and its status acknowledged, then the first data packet.
        QTest::newRow("one lost ack") << QByteArray("AAS") << true << 4 << 1;
        // Each of the four writes of the first packet ends in a timeout and its own retry text, so
        // the later packets are never reached.
        QTest::newRow("four lost acks") << QByteArray("AASSSS") << false << 4 << 4;
        QTest::newRow("negative ack") << QByteArray("AAN") << false << 1 << 0;
    }
    // A lost answer is waited for and the packet written again, four writes
    // at most; a negative one fails at once. A failed update leaves the
    // interface in its boot loader, kept from the main loop, with its handle.
    void acknowledgements()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, result);
        QFETCH(int, dataWrites);
        QFETCH(int, retries);
        UsbUpload f;
        f.folder.Write("KV02.aeb", WorkFolder::Image(40));
        f.sim.bootScript = script;
        QCOMPARE(f.Update(), result);
        QCOMPARE(f.Packets(CDeviceManager::BootSendData).size(), dataWrites);
        QCOMPARE(f.texts.count("TimeOut Error - Retrying"), retries);
        if (result)
            return;
        QCOMPARE(f.error, QString("Failed to download device"));
        QVERIFY(f.texts.contains("Failed to Send Packet data"));
        QVERIFY(!f.texts.contains("Successfully downloaded to device"));
        QVERIFY(f.device->inBootCode);
        QCOMPARE(f.device->failureCount, -1);
        QVERIFY(f.device->handle);
        QVERIFY(!CDeviceManager::IsUsable(f.device));

        // The next try skips the enter command and ends the record's boot code.
        const int frames = f.sim.requests.size();
        // Without a script the simulator acknowledges again, so the second update can succeed.
        f.sim.bootScript.clear();
        QVERIFY(f.Update());
        // An unchanged number of ordinary frames shows that no enter command was sent, as
        // inBootCode was already set.
        QCOMPARE(f.sim.requests.size(), frames);
        QVERIFY(!f.device->inBootCode);
        QCOMPARE(f.device->failureCount, -1);
        QVERIFY(!f.device->handle);
        // This time the handle is closed, with failureCount left at -1, so the record has to be
        // opened anew; equal counts show that no handle leaked.
        QCOMPARE(f.bus.closes, f.bus.opens);
    }

    void badStatusPackets_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::newRow("size 2") << QByteArray::fromHex("0200");
        QTest::newRow("size 1") << QByteArray::fromHex("01");
        // Its checksum is right, 0x40 + 0x40 = 0x80, so it is refused only for announcing two data
        // bytes where one is expected.
        QTest::newRow("more data than room") << QByteArray::fromHex("04804040");
        // The single data byte 0x40 should give a checksum of 0x40, not 0x41.
        QTest::newRow("bad checksum") << QByteArray::fromHex("034140");
    }
    // The status after the download command is refused with a negative
    // acknowledgement; nothing beyond the room is written.
    void badStatusPackets()
    {
        QFETCH(QByteArray, status);
        UsbUpload f;
        f.folder.Write("KV02.aeb", WorkFolder::Image(40));
        f.sim.rawStatus = status;
        QVERIFY(!f.Update());
        QVERIFY(f.texts.contains("Failed to Send Download Command"));
        QCOMPARE(f.sim.hostNaks, 1);
        // The refusal replaces the acknowledgement; sending both would let the boot loader go on.
        QCOMPARE(f.sim.hostAcks, 0);
        QVERIFY(f.Packets(CDeviceManager::BootSendData).isEmpty());
    }

    void imageTable_data()
    {
        QTest::addColumn<int>("transport");
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("major");
        QTest::addColumn<QString>("file");
        QTest::newRow("USB family 2") << 0 << 2 << 1 << "KV02.aeb";
        QTest::newRow("USB family 1 major 1") << 0 << 1 << 1 << "KV01.aeb";
        QTest::newRow("USB family 1 major 2") << 0 << 1 << 2 << "KV01-SA.aeb";
        QTest::newRow("USB family 1 major 3") << 0 << 1 << 3 << "KV01-SA-2014.aeb";
        QTest::newRow("USB family 0") << 0 << 0 << 1 << "";
        // Over WiFi the transport alone picks the image; neither family nor version has been
        // filled in for this row.
        QTest::newRow("WiFi") << 1 << 0 << 0 << "KV02-W.aeb";
    }
    void imageTable()
    {
        QFETCH(int, transport);
        QFETCH(int, family);
        QFETCH(int, major);
        QFETCH(QString, file);
        CUsbDevice usb(0, nullptr, CDeviceManager::UsbProductId);
        CWifiDevice wifi("10.0.0.1");
        CVXDevice* device = transport ? static_cast<CVXDevice*>(&wifi) : &usb;
        device->family = eDeviceType(family);
        device->firmwareVersion[0] = quint8(major);
        unsigned long address = 0;
        QCOMPARE(CDeviceManager::FirmwareFile(device, &address), file);
        // The start address follows the transport, even for family 0, which has no image.
        QCOMPARE(address, transport ? 0x2C00ul : 0x2800ul);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("error");
        QTest::newRow("no file") << "none" << "Failed to open binary file";
        QTest::newRow("empty file") << "empty" << "Bad firmware file";
        QTest::newRow("over the limit") << "large" << "Bad firmware file";
        QTest::newRow("a folder") << "folder" << "Bad firmware file";
        QTest::newRow("unknown family") << "family" << "Unknown type of device";
        QTest::newRow("lost, not in boot code") << "lost" << "Device is not responding";
        QTest::newRow("handle gone for good") << "unplugged" << "Device is not responding";
    }
    // Nothing is sent, and no window shows.
    void refusals()
    {
        QFETCH(QString, setup);
        QFETCH(QString, error);
        UsbUpload f;
        // An image of exactly 64 bytes is allowed, so the fixture's file is valid and each row
        // spoils one thing only; "large" goes one byte over.
        f.m().firmwareSizeLimit = 64;
        f.folder.Write("KV02.aeb", WorkFolder::Image(64));
        if (setup == "none")
            QFile::remove("KV02.aeb");
        if (setup == "empty")
            f.folder.Write("KV02.aeb", QByteArray());
        if (setup == "large")
            f.folder.Write("KV02.aeb", WorkFolder::Image(65));
        // The name exists but is no file, which is reported as a bad file and not as one that
        // failed to open.
        if (setup == "folder") {
            QFile::remove("KV02.aeb");
            QDir().mkdir("KV02.aeb");
        }
        if (setup == "family")
            f.device->family = DeviceUnknown;
        if (setup == "lost")
            f.device->failureCount = -1;
        // A record in boot code with no handle would normally be opened again; with the interface
        // unplugged that attempt fails.
        if (setup == "unplugged") {
            f.device->inBootCode = true;
            f.m().CloseUsbComPort(f.device->handle);
            f.bus.plugged = false;
        }
        // Counted after the setup, since opening the interface has already written to the bus.
        const int writes = f.bus.writes;
        QVERIFY(!f.Update());
        QCOMPARE(f.error, error);
        QCOMPARE(f.bus.writes, writes);
        // Not even "<show>" is recorded, so these checks must stay ahead of showing the window.
        QVERIFY(f.texts.isEmpty());
        QVERIFY(f.sim.bootPackets.isEmpty());
    }

    // A record in boot code whose handle was closed is opened again by its
    // serial number, updated, and closed for the main loop to reopen.
    void bootCodeRecordReopened()
    {
        UsbUpload f;
        f.folder.Write("KV02.aeb", WorkFolder::Image(20));
        // Simulator and record must agree that the boot loader is running, or the update would be
        // talking to the wrong side.
        f.sim.bootLoader = true;
        f.device->inBootCode = true;
        f.device->failureCount = -1;
        f.m().CloseUsbComPort(f.device->handle);
        const int frames = f.sim.requests.size();
        QVERIFY(f.Update());
        QCOMPARE(f.sim.requests.size(), frames);
        QCOMPARE(f.sim.bootImage, WorkFolder::Image(20));
        QVERIFY(!f.device->inBootCode);
        QCOMPARE(f.device->failureCount, -1);
        QVERIFY(!f.device->handle);
        // The fixture's open and the one by serial number; the closes are the one made above and
        // the one ending the update.
        QCOMPARE(f.bus.opens, 2);
        QCOMPARE(f.bus.closes, 2);
    }

    // Answers from another address are not the boot loader's.
    void wifiAnswersOnlyFromInterface()
    {
        WifiUpload f;
        QVERIFY(f.device);
        f.folder.Write("KV02-W.aeb", WorkFolder::Image(40));
        // Silence for all four writes of the download command, so only the bytes from peerB could
        // pass for an answer.
        f.simA.bootScript = "SSSS";
        for (int i = 0; i < 4; ++i)
            f.peerB->Send(QByteArray(1, char(0xCC)), f.ManagerPort(), QHostAddress("127.0.0.1"));
        QVERIFY(!f.Update());
        QCOMPARE(f.error, QString("Failed to download device"));
        QVERIFY(f.texts.contains("Failed to Send Download Command"));
        // All four writes ran into their timeout; had a stray byte been accepted, there would be
        // fewer retries.
        QCOMPARE(f.texts.count("TimeOut Error - Retrying"), 4);
        QCOMPARE(f.simA.bootPackets.size(), 4);
        // Left in its boot loader: no DMX goes to it.
        QVERIFY(f.m().wifiDevices.contains(f.device));
        // The update failed before the first data packet, so the record stays in the list and can
        // be tried again.
        QVERIFY(f.device->inBootCode);
    }

    // A failed data packet drops the record; discovery finds it again.
    void wifiFailedDataRemovesRecord()
    {
        WifiUpload f;
        QVERIFY(f.device);
        f.folder.Write("KV02-W.aeb", WorkFolder::Image(40));
        // WiFi has no status check after the download, so the second letter already falls on the
        // first data packet; over USB the same case needs "AAN".
        f.simA.bootScript = "AN";
        QVERIFY(!f.Update());
        QVERIFY(f.texts.contains("Failed to Send Packet data"));
        QVERIFY(f.m().wifiDevices.isEmpty());
        QVERIFY(f.m().devices.isEmpty());
        // The record is not left queued for deletion either, so f.device must not be read from
        // here on.
        QCOMPARE(f.m().PendingDeletes(), 0);
    }

    void wifiBadOpenStatus()
    {
        WifiUpload f;
        QVERIFY(f.device);
        f.folder.Write("KV02-W.aeb", WorkFolder::Image(40));
        f.simA.bootStatus = 0x41;
        QVERIFY(!f.Update());
        QVERIFY(f.texts.contains("Bad Open Firmware Status"));
        // The status is checked before the download command, so a bad one stops the update with
        // nothing sent to the boot loader. The interface has already entered it, which inBootCode
        // must still say.
        QVERIFY(f.simA.bootPackets.isEmpty());
        QVERIFY(f.device->inBootCode);
    }

    void setFirmwareVersion()
    {
        UsbFixture f;
        CUsbDevice device(0, nullptr, CDeviceManager::UsbProductId);
        device.firmwareVersion[0] = 7;
        // Family, product id and standAlone change together. The second family leaves the major
        // version 7 alone, while the first sets it to 1, a value that also decides which image is
        // chosen.
        QVERIFY(f.m().SetFirmwareVersion(&device, FirmwareGen2));
        QCOMPARE(int(device.family), 2);
        QCOMPARE(device.productId, 0x9321ul);
        QVERIFY(device.standAlone);
        QCOMPARE(int(device.firmwareVersion[0]), 7);
        QVERIFY(f.m().SetFirmwareVersion(&device, FirmwareGen1));
        QCOMPARE(int(device.family), 1);
        QCOMPARE(device.productId, 0x9320ul);
        QVERIFY(!device.standAlone);
        QCOMPARE(int(device.firmwareVersion[0]), 1);
        // An unknown value is refused and the record keeps its family.
        QVERIFY(!f.m().SetFirmwareVersion(&device, eFirmwareVersion(5)));
        QCOMPARE(int(device.family), 1);
    }

    // Kept in the credential store like the cipher keys.
    void requestCodeSetting()
    {
        CFakeSecretStore store;
        CIniFile ini;
        ini.filePath.clear();
        ini.secretStore = &store;
        const QByteArray builtIn = ini.firmwareRequestCode;
        QCOMPARE(builtIn.size(), 16);
        // Text that is not hex must leave the built-in code in force, not an empty or shortened
        // one.
        store.values["Interfaces/Firmware_Update_Request_Code"] = "not hex";
        ini.Read();
        QCOMPARE(ini.firmwareRequestCode, builtIn);
        store.values["Interfaces/Firmware_Update_Request_Code"] = "00112233445566778899aabbccddeeff";
        ini.Read();
        QCOMPARE(ini.firmwareRequestCode, QByteArray::fromHex("00112233445566778899aabbccddeeff"));
        // Writing gives back the same lower-case hex, so a code survives being read and saved.
        ini.Write();
        QCOMPARE(store.values["Interfaces/Firmware_Update_Request_Code"], QString("00112233445566778899aabbccddeeff"));
    }

    void statusWindow()
    {
        QWidget parent;
        CFirmwareWnd wnd(&parent);
        QCOMPARE(wnd.size(), QSize(300, 100));
        // Equal limits mean the user cannot resize the window.
        QCOMPARE(wnd.minimumSize(), wnd.maximumSize());
        // Removes the bits for the window type, so that only the hints are compared.
        const Qt::WindowFlags hints = wnd.windowFlags() & ~Qt::WindowType_Mask;
        QCOMPARE(hints, Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
        QCOMPARE(wnd.label->text(), QString("..."));
        QCOMPARE(wnd.label->alignment(), Qt::AlignCenter);
        wnd.ShowStatus();
        QVERIFY(wnd.isVisible());
        wnd.Message("Erasing Flash...");
        QCOMPARE(wnd.label->text(), QString("Erasing Flash..."));
        wnd.CloseStatus();
        QVERIFY(!wnd.isVisible());

        // The manager makes it, shows it and deletes it round an update.
        QWidget owner;
        UsbUpload f;
        // Replaces the recorder that the fixture installed, so the manager makes a real window;
        // the cast below would give null otherwise.
        UseFirmwareWnd(f.m());
        f.m().ShowFirmwareWnd(&owner);
        auto* shown = dynamic_cast<CFirmwareWnd*>(f.m().firmwareWnd);
        QVERIFY(shown && shown->isVisible() && shown->parent() == &owner);
        f.m().CloseFirmwareWnd();
        QVERIFY(!f.m().firmwareWnd);
        // No event loop has run since, so the window must have been deleted at once; one waiting
        // for deleteLater would still be found here.
        QVERIFY(owner.findChildren<CFirmwareWnd*>().isEmpty());
    }
};

TAVREX_TEST(TestFirmware)
#include "tst_firmware.moc"
