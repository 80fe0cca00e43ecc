/*
 * Runs device manager commands and firmware uploads against a simulated WiFi interface that stops
 * answering partway, and checks that they fail cleanly. The data functions supply the rows: a
 * command with the request at which silence starts, or a boot loader script. The test functions
 * build a fresh fixture for each row, so no silence or leftover record carries over to the next.
 * After the call they look at the manager's device lists and pending deletes, not only at the
 * returned result.
 */
#include "TestRegistry.h"
#include "WifiFixture.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace {
using namespace VXFrame;
using Command = std::function<bool(CDeviceManager&, CWifiDevice*)>;

// The interface goes silent for good at its request number `from` (0: the
// first) of the command.
struct SilentFixture : WifiFixtureT<CSimInterface> {
    // Stays null until Open succeeds. After a failed command the record may already be freed, so
    // the pointer may then be compared but not followed.
    CWifiDevice* device = nullptr;
    // Counts requests from the moment the hook is installed, including those that come after the
    // silence began.
    int seen = 0;
    explicit SilentFixture(int from)
    {
        // Opened before the hook is installed, so the requests of opening are not counted and
        // request 0 is the first one of the command.
        device = Open("127.0.0.1");
        simA.SetModelName("VXSA 1024");
        peerA->onRequest = [this, from](CSimRequest const&) {
            // With `from` at 2, requests 0 and 1 are answered, the third switches replies off and
            // leaves `seen` at 3. Nothing switches them on again.
            if (seen++ == from)
                simA.faults.noReply = true;
        };
    }
};
}
// QTest columns hold their values as QVariant, so the function type must be declared to the meta
// type system, and that has to happen outside the namespace.
Q_DECLARE_METATYPE(Command)

class TestRecords : public QObject {
    Q_OBJECT

private slots:
    void silentAtEachStep_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<int>("silentFrom");
        // The values must be streamed in the order of the addColumn calls, command first, although
        // the helper takes the number first to keep the rows readable.
        auto row = [](const char* name, int silentFrom, Command command) {
            QTest::newRow(name) << command << silentFrom;
        };
        const Command identify = [](CDeviceManager& m, CWifiDevice* d) { return m.IdentifyInterface(d); };
        row("identification", 0, identify);
        row("identification: product reference", 1, identify);
        row("identification: firmware version", 2, identify);
        row("default configuration", 0, [](CDeviceManager& m, CWifiDevice* d) { return m.ReadDefaultConfig(d); });
        row("product reference", 0, [](CDeviceManager& m, CWifiDevice* d) {
            QString name;
            return m.ReadProductRef(d, name);
        });
        row("firmware version", 0, [](CDeviceManager& m, CWifiDevice* d) { return m.ReadFirmwareVersion(d); });
        row("firmware check", 0, [](CDeviceManager& m, CWifiDevice* d) { return m.CanUpdateFirmware(d); });
        row("read in/out", 0, [](CDeviceManager& m, CWifiDevice* d) { return m.ReadInOutCommand(d); });
        row("write in/out", 0, [](CDeviceManager& m, CWifiDevice* d) { return m.WriteInOutCommand(d); });
        row("read speed", 0, [](CDeviceManager& m, CWifiDevice* d) { return m.ReadSpeedConfig(d); });
        row("write speed", 0, [](CDeviceManager& m, CWifiDevice* d) { return m.WriteSpeedConfig(d); });
        row("write product reference", 0, [](CDeviceManager& m, CWifiDevice* d) { return m.WriteProductRef(d); });
        row("ad hoc network", 0, [](CDeviceManager& m, CWifiDevice* d) { return m.WriteAdHocConfig(d, "net", "key"); });
        row("router network", 0,
            [](CDeviceManager& m, CWifiDevice* d) { return m.WriteRouterConfig(d, "net", true, "key"); });
        row("network", 0, [](CDeviceManager& m, CWifiDevice* d) {
            return m.WriteNetworkConfig(d, "net", "key", 2, 0, true, "", "", "");
        });
        const Command erase = [](CDeviceManager& m, CWifiDevice* d) { return m.EraseStandAloneMemory(d); };
        row("erase: open", 0, erase);
        // An erase sends open, erase and close, so request 2 is the close: the command must fail
        // even though the erase itself was answered.
        row("erase: close", 2, erase);
        row("memory size", 0, [](CDeviceManager& m, CWifiDevice* d) { return m.ReadStandAloneMemorySize(d); });
        row("memory stats", 0, [](CDeviceManager& m, CWifiDevice* d) { return m.ReadStandAloneMemoryStats(d); });
        row("stand-alone config", 0, [](CDeviceManager& m, CWifiDevice* d) { return m.ReadStandAloneConfig(d); });
        row("dimmer", 0, [](CDeviceManager& m, CWifiDevice* d) { return m.ReadStandAloneDimmer(d); });
        row("channels", 0, [](CDeviceManager& m, CWifiDevice* d) { return m.ReadStandAloneChannels(d); });
        row("16 bits", 0, [](CDeviceManager& m, CWifiDevice* d) { return m.ReadStandAlone16Bits(d); });
        row("scene", 0, [](CDeviceManager& m, CWifiDevice* d) { return m.ReadStandAloneScene(d, false); });
        row("trigger", 0, [](CDeviceManager& m, CWifiDevice* d) { return m.ReadStandAloneTrigger(d, false); });
        row("write scene", 0, [](CDeviceManager& m, CWifiDevice* d) { return m.WriteStandAloneScene(d, false); });
        row("step", 0, [](CDeviceManager& m, CWifiDevice* d) {
            unsigned char levels[512] = {};
            // A port without channels makes the step call succeed with no request sent. The 16
            // channels force a real exchange that can go unanswered.
            m.saChannelsA = 16;
            return m.ReadStandAloneStep(d, 0, levels);
        });
        row("write step", 0, [](CDeviceManager& m, CWifiDevice* d) {
            unsigned char levels[512] = {};
            m.saChannelsA = 16;
            return m.WriteStandAloneStep(d, 0, levels);
        });
        // The tick's exchanges, as the main loop makes them every 25 ms
        // until the record goes.
        row("DMX read", 0, [](CDeviceManager& m, CWifiDevice* d) {
            unsigned char levels[512] = {};
            bool any = false;
            // Bounded to 400 passes of 25 ms, about 10 seconds of waiting plus the exchanges. The
            // contains test comes before each call, so a dropped record is not passed in again.
            for (int i = 0; i < 400 && m.devices.contains(d); ++i) {
                // The read stands left of the `||`, so it still runs after an earlier success. A
                // single success makes the row return true, which the test counts as a failure.
                any = m.ReadDmxUniverse(d, 0, levels) || any;
                VXSleep(25);
            }
            return any;
        });
        row("DMX write with status", 0, [](CDeviceManager& m, CWifiDevice* d) {
            unsigned char levels[512] = {};
            bool any = false;
            for (int i = 0; i < 400 && m.devices.contains(d); ++i) {
                any = m.WriteDmxUniverse(d, 0, true, levels) || any;
                VXSleep(25);
            }
            return any;
        });
    }
    // Whatever step goes unanswered, the command fails, the record goes,
    // and nothing reads it once freed (seen by the address sanitizer).
    void silentAtEachStep()
    {
        QFETCH(Command, command);
        QFETCH(int, silentFrom);
        SilentFixture f(silentFrom);
        QVERIFY(f.device);
        QVERIFY(!command(f.m(), f.device));
        // Proves that the silent step was really reached. Without it, a command that failed early
        // for another reason would pass unnoticed.
        QVERIFY(f.seen > silentFrom);
        QVERIFY(!f.m().devices.contains(f.device));
        QVERIFY(f.m().wifiDevices.isEmpty());
        // A record taken off the lists must also be freed by now, not left waiting for deletion.
        QCOMPARE(f.m().PendingDeletes(), 0);
    }

    void uploadSilentAtEachStep_data()
    {
        QTest::addColumn<bool>("announce");
        QTest::addColumn<QByteArray>("script");
        QTest::newRow("boot loader never answers") << false << QByteArray();
        // Every packet from the step on is lost, the tries included.
        const QByteArray silent(16, 'S');
        // Each script character settles one boot loader packet: `A` lets it through, `S` loses it.
        // So "AA" followed by the silent run answers two packets and fails from the third on.
        QTest::newRow("download command") << true << silent;
        QTest::newRow("status after the download") << true << "A" + silent;
        QTest::newRow("first data packet") << true << "AA" + silent;
        QTest::newRow("status after the data") << true << "AAA" + silent;
    }
    void uploadSilentAtEachStep()
    {
        QFETCH(bool, announce);
        QFETCH(QByteArray, script);
        QTemporaryDir dir;
        const QString old = QDir::currentPath();
        // The firmware file below is created by a relative name, so the working directory is moved
        // to a temporary one that is removed with its contents.
        QDir::setCurrent(dir.path());
        {
            // The inner block destroys the fixture while the temporary directory is still current.
            // The old directory comes back afterwards, before QTemporaryDir removes its own.
            WifiFixtureT<CSimInterface> f;
            f.simA.requestCode = f.ini.firmwareRequestCode;
            // The factory returns null, so the update has to run without a status window.
            f.m().makeFirmwareWnd = [](QWidget*) -> CFirmwareStatus* { return nullptr; };
            CWifiDevice* device = f.Open("127.0.0.1");
            QVERIFY(device);
            QFile file("KV02-W.aeb");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(40, '\x11'));
            file.close();
            f.simA.announceBootLoader = announce;
            f.simA.bootScript = script;
            QString error;
            QVERIFY(!f.m().UpdateFirmware(device, error, nullptr));
            QVERIFY(!error.isEmpty());
            // Holds in both outcomes allowed below: a dropped record is already freed, and a kept
            // one is not queued for deletion.
            QCOMPARE(f.m().PendingDeletes(), 0);
            // Either dropped, or kept in its boot loader for the next try.
            for (CWifiDevice* listed : f.m().wifiDevices)
                QVERIFY(listed->inBootCode);
        }
        QDir::setCurrent(old);
    }
};

// The moc output is included after the class because a Q_OBJECT class defined in a .cpp file needs
// its generated code in the same file.
TAVREX_TEST(TestRecords)
#include "tst_records.moc"
