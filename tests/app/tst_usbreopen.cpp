#include "TestRegistry.h"
#include "WindowHelpers.h"
#include "SimInterface.h"
#include "SimUsbChip.h"
#include "base/IniFile.h"
#include "devices/DeviceManager.h"
#include <memory>
#include <vector>

namespace {
// The program's window on its own USB backend, with chips on the bus below.
struct ChipWindowFixture : WindowFixture {
    std::vector<std::unique_ptr<CSimInterface>> sims;
    CSimUsbLink link;
    CLibFtdi chips{&link};

    ChipWindowFixture() { Tavrex::startFtdi = &chips; }
    CSimChip& Plug(QByteArray const& serial)
    {
        sims.emplace_back(new CSimInterface(CIniFile().aesKeys[0]));
        sims.back()->SetModelName("Vextor 512");
        // Port A an output.
        sims.back()->defaultConfig[0] = 0x10;
        return link.AddChip(serial, sims.back().get(), 1);
    }
    static int Count(CSimInterface const& sim, int configCommand)
    {
        int n = 0;
        for (CSimRequest const& r : sim.requests)
            n += r.group == VXFrame::GroupConfig && r.configCommand == configCommand;
        return n;
    }
    static CUsbDevice* Find(CDeviceManager& m, QByteArray const& serial)
    {
        for (CUsbDevice* device : m.usbDevices)
            if (serial == device->serialNumber)
                return device;
        return nullptr;
    }
};

enum { Answers, AnswersLate, Silent };
}

class TestUsbReopen : public QObject {
    Q_OBJECT

private slots:
    // An interface unplugged and plugged in again is reopened from the
    // window's tick: whether its controller answers at once, a second late
    // or never, no tick is held past its period, and the other interface's
    // output goes on at every one. An answering interface comes back with
    // its ports written; a silent one is left to the firmware upload.
    void replugHoldsNoTick_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("answers") << int(Answers);
        QTest::newRow("answers 1 s late") << int(AnswersLate);
        QTest::newRow("silent") << int(Silent);
    }
    void replugHoldsNoTick()
    {
        QFETCH(int, kind);
        ChipWindowFixture f;
        CSimChip& replugged = f.Plug("A0000001");
        CSimChip& other = f.Plug("A0000002");
        OwnedWindow window(new Tavrex);
        // The ticks are the test's.
        window->pTimer->stop();
        CDeviceManager& m = window->deviceManager;
        CUsbDevice* device = f.Find(m, "A0000001");
        QVERIFY(device && f.Find(m, "A0000002"));
        QVERIFY(window->loop.dmxOn);
        CSimInterface& sim = *replugged.sim;
        CSimInterface& going = *other.sim;
        const int portWrites = ChipWindowFixture::Count(sim, CDeviceManager::CmdWriteInOut);

        replugged.Unplug();
        qint64 longest = 0;
        int ticks = 0;
        int frames = going.dmxFrames[0];
        int missed = 0;
        const auto tick = [&] {
            const qint64 start = f.clock.now;
            window->OnTimer();
            longest = qMax(longest, f.clock.now - start);
            f.clock.now = (f.clock.now / CMainLoop::TickMs + 1) * CMainLoop::TickMs;
            ++ticks;
            // The other interface's universe goes out at every tick.
            missed += going.dmxFrames[0] != ++frames;
            frames = going.dmxFrames[0];
        };
        for (int i = 0; i < CDeviceManager::UsbMaxFailures && device->failureCount >= 0; ++i)
            tick();
        QVERIFY(device->failureCount < 0);
        replugged.Replug();
        sim.faults.noReply = kind == Silent;
        sim.faults.lateMs = kind == AnswersLate ? 1000 : 0;
        // The count to the reopen, the settling, then four steps and the
        // port write, each answered within its time-out.
        const int most = CMainLoop::ReopenTicks + (CDeviceManager::UsbOpenSettleMs + 6 * CDeviceManager::ReplyTimeoutMs) / CMainLoop::TickMs;
        while (ticks < most && !(device->failureCount >= 0 && device->settleUntil < 0) && !device->inBootCode)
            tick();
        QVERIFY2(longest <= CMainLoop::TickMs, qPrintable(QString::number(longest)));
        QCOMPARE(missed, 0);
        QCOMPARE(replugged.opens, 2);
        if (kind == Silent) {
            QVERIFY(device->inBootCode);
            QVERIFY(device->failureCount < 0);
            // Left alone from then on.
            for (int i = 0; i < CMainLoop::ReopenTicks + 1; ++i)
                tick();
            QCOMPARE(replugged.opens, 2);
            QVERIFY(m.usbDevices.contains(device));
            QCOMPARE(missed, 0);
            return;
        }
        QCOMPARE(device->failureCount, 0);
        QCOMPARE(device->modelName, QString("Vextor 512"));
        QCOMPARE(ChipWindowFixture::Count(sim, CDeviceManager::CmdWriteInOut), portWrites + 1);
        // Its output goes on.
        const int frameCount = sim.dmxFrames[0];
        tick();
        QCOMPARE(sim.dmxFrames[0], frameCount + 1);
        QVERIFY2(longest <= CMainLoop::TickMs, qPrintable(QString::number(longest)));
        QCOMPARE(missed, 0);
    }

    // A chip on trial after a late spell may end it as its interface is
    // closed, telling that it answers on time again. The window's own
    // interfaces close after it has gone: that note reaches no window.
    void noteAtTheLastCloseReachesNoWindow()
    {
        ChipWindowFixture f;
        f.Plug("A0000001");
        f.Plug("A0000002");
        OwnedWindow window(new Tavrex);
        window->pTimer->stop();
        CDeviceManager& m = window->deviceManager;
        QStringList told;
        bool toldAfterGone = false;
        const auto own = m.statusNote;
        QVERIFY(own);
        m.statusNote = [&told, &toldAfterGone, own](QStringList const& notes) {
            if (!Tavrex::Instance()) {
                toldAfterGone = true;
                return;
            }
            told << notes.join(' ');
            own(notes);
        };
        // One reply on time short of the trial's end.
        const auto onTrial = [](CUsbDevice* device) {
            QVERIFY(device);
            device->fastTrial = true;
            device->onTimeReplies = CUsbDevice::FastAfterOnTime - 1;
        };
        // A close while the window lives tells the note.
        onTrial(ChipWindowFixture::Find(m, "A0000001"));
        m.CloseUsbDevice(ChipWindowFixture::Find(m, "A0000001"));
        QVERIFY2(told.join(' ').contains("A0000001"), qPrintable(told.join(" | ")));
        onTrial(ChipWindowFixture::Find(m, "A0000002"));
        window.reset();
        QVERIFY(!toldAfterGone);
    }
};

TAVREX_TEST(TestUsbReopen)
#include "tst_usbreopen.moc"
