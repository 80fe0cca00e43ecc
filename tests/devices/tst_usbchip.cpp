#include "SimInterface.h"
#include "SimUsbChip.h"
#include "TestRegistry.h"
#include "VirtualClock.h"
#include "base/IniFile.h"
#include "base/VXTranslate.h"
#include "devices/DeviceManager.h"
#include <QTest>
#include <QVector>
#include <cstring>
#include <libusb.h>
#include <memory>
#include <vector>

// The manager on the program's USB backend, with chips below it on the bus.
namespace {
struct ChipFixture {
    CVirtualClock clock;
    CIniFile ini;
    CIniFile* oldIni = pIniFile;
    std::vector<std::unique_ptr<CSimInterface>> sims;
    CSimUsbLink link;
    std::unique_ptr<CLibFtdi> ftdi{new CLibFtdi(&link)};
    std::unique_ptr<CDeviceManager> manager;
    // The status notes last told.
    QStringList notes;

    ChipFixture()
    {
        // The status notes are from the text tables.
        CVXTranslate::SetResFolder(":/Tavrex/Resources/");
        CVXTranslate::SetLanguage(0);
        pIniFile = &ini;
        manager.reset(new CDeviceManager(ftdi.get()));
        manager->statusNote = [this](QStringList const& told) { notes = told; };
    }
    ~ChipFixture()
    {
        Quit();
        pIniFile = oldIni;
    }
    CDeviceManager& m() { return *manager; }
    // As the program ends: the manager closes its interfaces, then the backend goes.
    void Quit()
    {
        manager.reset();
        ftdi.reset();
    }

    // A chip whose interface answers the commands of our range; the two
    // ports' inputs hold different levels. keepsLatency: it refuses the
    // short latency timer.
    CSimChip& Plug(QByteArray const& serial, unsigned char latencyMs, bool keepsLatency = false)
    {
        sims.emplace_back(new CSimInterface(ini.aesKeys[0]));
        CSimInterface& sim = *sims.back();
        for (int i = 0; i < 512; ++i) {
            sim.inputUniverse[0][i] = char(i * 7 + 3);
            sim.inputUniverse[1][i] = char(255 - i * 5);
        }
        CSimChip& chip = link.AddChip(serial, &sim, latencyMs);
        chip.refuseLatency = keepsLatency;
        return chip;
    }
    CUsbDevice* Open(CSimChip& chip)
    {
        m().SetPid(chip.productId);
        const int n = m().usbDevices.size();
        return m().OpenUsbDevice(n, n, chip.productId);
    }
    static CSimInterface& Sim(CSimChip& chip) { return *chip.sim; }

    // Which port's levels a read gave: 0 A, 1 B, -1 nothing, -2 neither.
    static int Whose(CSimInterface const& sim, bool got, const unsigned char* levels)
    {
        if (!got)
            return -1;
        for (int port = 0; port < 2; ++port)
            if (std::memcmp(levels, sim.inputUniverse[port].constData(), 512) == 0)
                return port;
        return -2;
    }
    // One tick reading both ports, then on to the next 25 ms; counts what
    // each port got: right[port], wrong[port].
    void ReadTick(CUsbDevice* device, CSimInterface const& sim, int right[2], int wrong[2])
    {
        for (int port = 0; port < 2; ++port) {
            unsigned char levels[512] = {};
            const int whose = Whose(sim, m().ReadDmxUniverse(device, port, levels), levels);
            right[port] += whose == port;
            wrong[port] += whose != port && whose != -1;
        }
        clock.now = (clock.now / 25 + 1) * 25;
    }
};
}

class TestUsbChip : public QObject {
    Q_OBJECT

private slots:
    // Both ports read as inputs tick after tick, with the reply on time or
    // 5-10 ms late. A reply spans nine packets, each led by the chip's
    // status bytes; one transfer after another brings them. No port ever
    // takes the other's levels, and each gets its own: a chip whose replies
    // come after the tick's wait is read as a slow one, and the status bar
    // says so, as it does of a chip that keeps its long latency timer.
    void readsGiveEachPortItsOwnLevels_data()
    {
        QTest::addColumn<int>("latencyMs");
        QTest::addColumn<int>("lateMin");
        QTest::addColumn<int>("lateMax");
        QTest::addColumn<bool>("slow");
        QTest::newRow("1 ms chip, on time") << 1 << 0 << 0 << false;
        QTest::newRow("16 ms chip, on time") << 16 << 0 << 0 << true;
        QTest::newRow("1 ms chip, 5-10 ms late") << 1 << 5 << 10 << true;
        QTest::newRow("16 ms chip, 5-10 ms late") << 16 << 5 << 10 << true;
    }
    void readsGiveEachPortItsOwnLevels()
    {
        QFETCH(int, latencyMs);
        QFETCH(int, lateMin);
        QFETCH(int, lateMax);
        QFETCH(bool, slow);
        ChipFixture f;
        QString note;
        f.m().statusNote = [&note](QStringList const& told) { note = told.join(' '); };
        CSimChip& chip = f.Plug("A0000001", (unsigned char)latencyMs, latencyMs > 1);
        CUsbDevice* device = f.Open(chip);
        QVERIFY(device);
        CSimInterface& sim = f.Sim(chip);
        int right[2] = {0, 0};
        int wrong[2] = {0, 0};
        for (int tick = 0; tick < 80; ++tick) {
            sim.faults.lateMs = lateMin + tick % (lateMax - lateMin + 1);
            f.ReadTick(device, sim, right, wrong);
        }
        QCOMPARE(wrong[0], 0);
        QCOMPARE(wrong[1], 0);
        QVERIFY2(right[0] >= 10 && right[1] >= 10, qPrintable(QStringLiteral("%1 %2").arg(right[0]).arg(right[1])));
        QCOMPARE(CDeviceManager::IsSlowUsb(device), slow);
        QCOMPARE(note.contains("A0000001"), slow);
        QVERIFY2(!slow || note.contains(latencyMs > 1 ? "16 ms" : "answers late"), qPrintable(note));
        QVERIFY(device->failureCount >= 0);
        QCOMPARE(chip.opens, 1);
        // Each transfer went out again once taken.
        QVERIFY(chip.submits > 20);
    }

    // A 1 ms chip late now and then stays on the fast path while on-time
    // replies come between its late ones; one late for a spell goes over to
    // the slow path and comes back once it answers on time again, within a
    // few seconds, and the status bar says so, first that it is late, then
    // that it is back, each time; the news of its return goes after a while,
    // and only that note. Reads of both input ports are counted per
    // simulated second, the last two at full rate.
    void lateSpellsEnd_data()
    {
        QTest::addColumn<int>("lateEvery");   // a late tick every n ticks; 0: none after the spell
        QTest::addColumn<int>("spellMs");     // every tick late until then
        QTest::addColumn<int>("againMs");     // and for 0.5 s from then; 0: not again
        QTest::addColumn<bool>("goesOver");
        QTest::newRow("late one tick in three, on time between") << 3 << 0 << 0 << false;
        QTest::newRow("late for 0.5 s, then on time") << 0 << 500 << 0 << true;
        QTest::newRow("late for 2.5 s, then on time") << 0 << 2500 << 0 << true;
        QTest::newRow("late again once its return is old news") << 0 << 500 << 11500 << true;
    }
    void lateSpellsEnd()
    {
        QFETCH(int, lateEvery);
        QFETCH(int, spellMs);
        QFETCH(int, againMs);
        QFETCH(bool, goesOver);
        ChipFixture f;
        QStringList notes;
        // The chip's note each time the notes changed.
        QStringList told;
        f.m().statusNote = [&](QStringList const& now) {
            notes = now;
            told << now.join(' ');
        };
        const QString late = QStringLiteral("A0000001 answers late");
        const QString back = QStringLiteral("A0000001 answers on time again");
        CSimChip& chip = f.Plug("A0000001", 1);
        CUsbDevice* device = f.Open(chip);
        QVERIFY(device);
        CSimInterface& sim = f.Sim(chip);
        const int lastSpellMs = againMs > 0 ? againMs + 500 : spellMs;
        const int seconds = lastSpellMs / 1000 + 6;
        int right[2] = {0, 0};
        int wrong[2] = {0, 0};
        int lastTwo[2] = {0, 0};
        bool wentOver = false;
        qint64 backAt = -1;
        const qint64 start = f.clock.now;
        for (int tick = 0; tick < seconds * 40; ++tick) {
            const qint64 at = f.clock.now - start;
            const bool late = at < spellMs || (at >= againMs && at < lastSpellMs) || (lateEvery > 0 && tick % lateEvery == 0);
            sim.faults.lateMs = late ? 5 + tick % 6 : 0;
            const int before[2] = {right[0], right[1]};
            f.ReadTick(device, sim, right, wrong);
            if (CDeviceManager::IsSlowUsb(device))
                backAt = -1;
            else if (wentOver && backAt < 0)
                backAt = at;
            wentOver = wentOver || CDeviceManager::IsSlowUsb(device);
            if (tick >= (seconds - 2) * 40)
                for (int port = 0; port < 2; ++port)
                    lastTwo[port] += right[port] - before[port];
        }
        qInfo("%s: on the fast path again %lld ms after the spell; %.1f and %.1f reads a second in the last two",
            QTest::currentDataTag(), backAt - lastSpellMs, lastTwo[0] / 2.0, lastTwo[1] / 2.0);
        QCOMPARE(wrong[0] + wrong[1], 0);
        QCOMPARE(wentOver, goesOver);
        QVERIFY(!CDeviceManager::IsSlowUsb(device));
        QVERIFY(device->failureCount >= 0);
        if (!goesOver) {
            QVERIFY2(told.isEmpty(), qPrintable(told.join(" / ")));
            return;
        }
        // Late, then back, each told once a spell.
        const int spells = againMs > 0 ? 2 : 1;
        QVERIFY2(told.size() == 2 * spells, qPrintable(told.join(" / ")));
        for (int i = 0; i < told.size(); ++i)
            QVERIFY2(i % 2 ? told[i].contains(back) && !told[i].contains(late) : told[i].contains(late) && !told[i].contains(back),
                qPrintable(told.join(" / ")));
        QCOMPARE(notes, QStringList{told.last()});
        QVERIFY2(lastTwo[0] >= 2 * 37 && lastTwo[1] >= 2 * 37, qPrintable(QStringLiteral("%1 %2").arg(lastTwo[0]).arg(lastTwo[1])));
        // The news of its return is no lasting note.
        for (int tick = 0; tick < 10 * 40; ++tick)
            f.ReadTick(device, sim, right, wrong);
        QVERIFY2(notes.isEmpty(), qPrintable(notes.join(' ')));
        QCOMPARE(told.size(), 2 * spells + 1);
        QCOMPARE(wrong[0] + wrong[1], 0);
    }

    // A chip late for good (after 2 s of 5-10 ms, which take it over),
    // read on the slow path with its trial of the fast path every 2 s: each
    // port gets a fresh value every other reply (its turn after the other
    // port's, asked for as soon as that came), and a trial costs at most
    // the one tick it takes, never a read out. Counted per simulated second
    // from the third on.
    void lateForGoodKeepsReading_data()
    {
        QTest::addColumn<int>("lateMin");
        QTest::addColumn<int>("lateMax");
        QTest::addColumn<int>("rate"); // a second a port, trials aside
        QTest::newRow("5-10 ms late") << 5 << 10 << 20;
        QTest::newRow("10 ms late") << 10 << 10 << 20;
        QTest::newRow("20 ms late") << 20 << 20 << 20;
        QTest::newRow("30-45 ms late, a reply in two ticks") << 30 << 45 << 10;
    }
    void lateForGoodKeepsReading()
    {
        QFETCH(int, lateMin);
        QFETCH(int, lateMax);
        QFETCH(int, rate);
        ChipFixture f;
        CSimChip& chip = f.Plug("A0000001", 1);
        CUsbDevice* device = f.Open(chip);
        QVERIFY(device);
        CSimInterface& sim = f.Sim(chip);
        const int seconds = 20;
        int right[2] = {0, 0};
        int wrong[2] = {0, 0};
        int fewest = 40;
        int total[2] = {0, 0};
        QString perSecond;
        for (int second = 0; second < 2 + seconds; ++second) {
            const int before[2] = {right[0], right[1]};
            for (int tick = 0; tick < 40; ++tick) {
                sim.faults.lateMs = second < 2 ? 5 + tick % 6 : lateMin + tick % (lateMax - lateMin + 1);
                f.ReadTick(device, sim, right, wrong);
            }
            if (second < 2)
                continue;
            QVERIFY(CDeviceManager::IsSlowUsb(device));
            for (int port = 0; port < 2; ++port) {
                fewest = qMin(fewest, right[port] - before[port]);
                total[port] += right[port] - before[port];
            }
            perSecond += QStringLiteral(" %1/%2").arg(right[0] - before[0]).arg(right[1] - before[1]);
        }
        qInfo("%s: %.2f and %.2f fresh values a second, each second:%s", QTest::currentDataTag(),
            total[0] / double(seconds), total[1] / double(seconds), qPrintable(perSecond));
        QCOMPARE(wrong[0] + wrong[1], 0);
        QVERIFY2(fewest >= rate - 1, qPrintable(perSecond));
        // Less one a trial at the most.
        for (int port = 0; port < 2; ++port)
            QVERIFY2(total[port] >= seconds * rate - seconds / 2, qPrintable(perSecond));
        QCOMPARE(chip.opens, 1);
    }

    // A replug of a chip read slowly for its late replies: the reopened chip
    // is read on the fast path from its first tick, and the note goes.
    void reopenForgetsLateReplies()
    {
        ChipFixture f;
        QStringList& notes = f.notes;
        CSimChip& chip = f.Plug("A0000001", 1);
        CUsbDevice* device = f.Open(chip);
        QVERIFY(device);
        int right[2] = {0, 0};
        int wrong[2] = {0, 0};
        for (int tick = 0; tick < 20; ++tick) {
            f.Sim(chip).faults.lateMs = 5 + tick % 6;
            f.ReadTick(device, f.Sim(chip), right, wrong);
        }
        QVERIFY(CDeviceManager::IsSlowUsb(device));
        QVERIFY2(notes.join(' ').contains("answers late"), qPrintable(notes.join(' ')));
        chip.Unplug();
        for (int tick = 0; tick < 40 && device->failureCount >= 0; ++tick)
            f.ReadTick(device, f.Sim(chip), right, wrong);
        QVERIFY(device->failureCount < 0);
        chip.Replug();
        f.Sim(chip).faults.lateMs = 0;
        f.m().SetPid(device->productId);
        QVERIFY(f.m().OpenUsbDevice(0, device->ftdiIndex, device->productId));
        QVERIFY(!CDeviceManager::IsSlowUsb(device));
        QVERIFY(!device->answersLate && !device->fastTrial);
        QVERIFY2(notes.isEmpty(), qPrintable(notes.join(' ')));
        right[0] = right[1] = 0;
        for (int tick = 0; tick < 40; ++tick)
            f.ReadTick(device, f.Sim(chip), right, wrong);
        QCOMPARE(right[0], 40);
        QCOMPARE(right[1], 40);
        QCOMPARE(wrong[0] + wrong[1], 0);
    }

    // A read transfer that ends in an error leaves the input going within a
    // few ticks, on the same handle; a stall has its halt cleared. A device
    // gone, or errors that go on, lose the interface: its handle closes and
    // the reopen brings the input back.
    void transferErrors_data()
    {
        QTest::addColumn<QList<int>>("endings");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<int>("clearHalts");
        QTest::newRow("error") << QList<int>{LIBUSB_TRANSFER_ERROR} << false << 0;
        QTest::newRow("stall") << QList<int>{LIBUSB_TRANSFER_STALL} << false << 1;
        QTest::newRow("overflow") << QList<int>{LIBUSB_TRANSFER_OVERFLOW} << false << 0;
        QTest::newRow("errors and a stall") << QList<int>{LIBUSB_TRANSFER_ERROR, LIBUSB_TRANSFER_STALL,
            LIBUSB_TRANSFER_OVERFLOW} << false << 1;
        QTest::newRow("no device") << QList<int>{LIBUSB_TRANSFER_NO_DEVICE} << true << 0;
        QTest::newRow("errors that go on") << QVector<int>(CLibFtdi::ErrorsGone, LIBUSB_TRANSFER_ERROR).toList() << true << 0;
    }
    void transferErrors()
    {
        QFETCH(QList<int>, endings);
        QFETCH(bool, lost);
        QFETCH(int, clearHalts);
        ChipFixture f;
        CSimChip& chip = f.Plug("A0000001", 1);
        CUsbDevice* device = f.Open(chip);
        QVERIFY(device);
        CSimInterface& sim = f.Sim(chip);
        int right[2] = {0, 0};
        int wrong[2] = {0, 0};
        for (int tick = 0; tick < 4; ++tick)
            f.ReadTick(device, sim, right, wrong);
        QCOMPARE(right[0], 4);

        chip.endings = endings;
        // What the transfers carried is lost: a few ticks without input.
        for (int tick = 0; tick < 6 && device->failureCount >= 0; ++tick)
            f.ReadTick(device, sim, right, wrong);
        QVERIFY(chip.endings.isEmpty());
        QCOMPARE(device->failureCount < 0, lost);
        QCOMPARE(chip.clearHalts, clearHalts);
        QCOMPARE(chip.closes, lost ? 1 : 0);
        if (lost) {
            QVERIFY(!device->inBootCode);
            f.m().SetPid(device->productId);
            f.m().OpenUsbDevice(0, device->ftdiIndex, device->productId);
            QCOMPARE(device->failureCount, 0);
            QCOMPARE(chip.opens, 2);
        }
        right[0] = right[1] = 0;
        for (int tick = 0; tick < 4; ++tick)
            f.ReadTick(device, sim, right, wrong);
        QCOMPARE(right[0], 4);
        QCOMPARE(right[1], 4);
        QCOMPARE(wrong[0] + wrong[1], 0);
    }

    // Closing takes the read transfer back and frees it, whatever the cancel
    // answers: done already (the chip sent its timer's packet since the last
    // poll), or the device gone.
    void closeFreesTheReadTransfer_data()
    {
        QTest::addColumn<int>("latencyMs");
        QTest::addColumn<bool>("unplug");
        QTest::addColumn<bool>("closeFirst");
        QTest::newRow("quit, 1 ms chip") << 1 << false << false;
        QTest::newRow("quit, 16 ms chip") << 16 << false << false;
        QTest::newRow("close, 1 ms chip") << 1 << false << true;
        QTest::newRow("unplugged, then quit") << 1 << true << false;
    }
    void closeFreesTheReadTransfer()
    {
        QFETCH(int, latencyMs);
        QFETCH(bool, unplug);
        QFETCH(bool, closeFirst);
        ChipFixture f;
        std::vector<CSimChip*> chips;
        for (int i = 0; i < 3; ++i) {
            chips.push_back(&f.Plug(QByteArray("A000000") + char('1' + i), (unsigned char)latencyMs, latencyMs > 1));
            QVERIFY(f.Open(*chips.back()));
        }
        int right[2] = {0, 0};
        int wrong[2] = {0, 0};
        for (int tick = 0; tick < 10; ++tick)
            for (CUsbDevice* device : f.m().usbDevices)
                f.ReadTick(device, f.Sim(*chips[std::size_t(device->ftdiIndex)]), right, wrong);
        QVERIFY(right[0] + right[1] > 0);
        QCOMPARE(f.link.liveTransfers, 3);
        if (unplug)
            chips[1]->Unplug();
        f.clock.Advance(40);
        if (closeFirst)
            f.m().CloseUsbDevice(f.m().usbDevices.first());
        f.Quit();
        QCOMPARE(f.link.freedOut, 0);
        QCOMPARE(f.link.liveTransfers, 0);
        int notFound = 0;
        for (CSimChip* chip : chips) {
            notFound += chip->notFoundCancels;
            QVERIFY(!chip->IsOpen());
        }
        // The case of the cancel that finds its transfer done was met.
        QVERIFY(notFound > 0);
    }

    // A chip gone is opened again from the tick: it settles 2 s without
    // holding a tick, while another interface goes on being read; then the
    // open-interface command goes and its input follows.
    void reopenSettlesOutsideTheTick()
    {
        ChipFixture f;
        CSimChip& chip = f.Plug("A0000001", 1);
        CSimChip& other = f.Plug("A0000002", 1);
        CUsbDevice* device = f.Open(chip);
        CUsbDevice* going = f.Open(other);
        QVERIFY(device && going);
        chip.endings = {LIBUSB_TRANSFER_NO_DEVICE};
        int right[2] = {0, 0};
        int wrong[2] = {0, 0};
        for (int tick = 0; tick < 3 && device->failureCount >= 0; ++tick)
            f.ReadTick(device, f.Sim(chip), right, wrong);
        QVERIFY(device->failureCount < 0);
        const int index = f.m().usbDevices.indexOf(device);
        const qint64 lostAt = f.clock.now;
        int otherRight[2] = {0, 0};
        int otherWrong[2] = {0, 0};
        qint64 longest = 0;
        bool back = false;
        while (!back && f.clock.now - lostAt < 3000) {
            const qint64 start = f.clock.now;
            f.m().SetPid(device->productId);
            // The open-interface command and the identification: each
            // request on one tick, its answer taken on a later one.
            back = f.m().OpenUsbDevice(index, device->ftdiIndex, device->productId, false);
            longest = qMax(longest, f.clock.now - start);
            f.ReadTick(going, f.Sim(other), otherRight, otherWrong);
        }
        QVERIFY2(longest <= 25, qPrintable(QString::number(longest)));
        QVERIFY(back);
        QCOMPARE(device->failureCount, 0);
        QVERIFY(f.m().IdentifyInterface(device, false));
        QVERIFY(!device->modelName.isEmpty());
        QVERIFY(f.clock.now - lostAt >= CDeviceManager::UsbOpenSettleMs);
        // Four steps and the record's return, each two ticks and a pause at most.
        QVERIFY2(f.clock.now - lostAt <= CDeviceManager::UsbOpenSettleMs + 5 * (CDeviceManager::PauseMs + 2 * 25), qPrintable(QString::number(f.clock.now - lostAt)));
        QCOMPARE(chip.opens, 2);
        QVERIFY(otherRight[0] > 70 && otherRight[1] > 70);
        right[0] = right[1] = 0;
        for (int tick = 0; tick < 3; ++tick)
            f.ReadTick(device, f.Sim(chip), right, wrong);
        QCOMPARE(right[0], 3);
        QCOMPARE(wrong[0] + wrong[1], 0);
    }

    // A chip on its own timer has its replies taken in a later tick: each is
    // checked against the request awaited. The late answer to a read given
    // up, which comes after the next read, gives no levels; nor does a
    // reply naming the other port; nor does a read's late reply, come
    // after a status poll, or a reply of another command to the poll, give
    // trigger inputs.
    void requestChecks_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("read given up, answered after the next") << 0;
        QTest::newRow("read answered for the other port") << 1;
        QTest::newRow("status poll answered by a read's late reply") << 2;
        QTest::newRow("status poll answered as a read") << 3;
    }
    void requestChecks()
    {
        QFETCH(int, kind);
        ChipFixture f;
        CSimChip& chip = f.Plug("A0000001", 16, true);
        CUsbDevice* device = f.Open(chip);
        QVERIFY(device);
        CSimInterface& sim = f.Sim(chip);
        sim.stampReads = true;
        sim.triggers = QByteArray::fromHex("010080");
        // The sequence number of the last read of a port gone out.
        const auto lastRead = [&sim](int port) {
            for (int i = sim.requests.size() - 1; i >= 0; --i)
                if (sim.requests[i].direction == VXFrame::DirRead && sim.requests[i].port == port + 1)
                    return sim.requests[i].sequence;
            return -1;
        };
        int right[2] = {0, 0};
        int wrong[2] = {0, 0};
        int triggers = 0;
        for (int tick = 0; tick < 24; ++tick) {
            if (kind == 0 && tick == 0)
                sim.faults.lateEach = {150, 40};
            sim.faults.otherPort = kind == 1;
            if (kind == 2 && tick == 0)
                sim.faults.lateEach = {40, 60};
            sim.faults.asRead = kind == 3;
            unsigned char levels[512] = {};
            if (kind >= 2 && (tick == 1 || (tick > 6 && tick % 4 == 0)) && f.m().WriteDmxUniverse(device, 0, true, levels)) {
                QCOMPARE(QByteArray(reinterpret_cast<const char*>(f.m().saTriggerStatus), 3), sim.triggers);
                ++triggers;
            }
            const int port = kind >= 2 ? 1 : 0;
            const int asked = lastRead(port);
            std::memset(levels, 0, sizeof levels);
            if (f.m().ReadDmxUniverse(device, port, levels)) {
                // The levels of this port, from the interface's answer to
                // the read awaited.
                const bool own = std::memcmp(levels + 1, sim.inputUniverse[port].constData() + 1, 511) == 0;
                ++(own && levels[0] == asked ? right : wrong)[port];
            }
            f.clock.now = (f.clock.now / 25 + 1) * 25;
        }
        QCOMPARE(wrong[0] + wrong[1], 0);
        QVERIFY(device->failureCount >= 0);
        if (kind == 0)
            QVERIFY(right[0] >= 3);
        if (kind >= 2)
            QVERIFY(right[1] >= 3);
        QCOMPARE(triggers > 0, kind == 2);
    }

    // A purge takes the read transfer back within two of the chip's latency
    // periods, never more than ReapMostMs, even from a host slow to give it
    // back; what that transfer brings after the purge is not taken. A reply
    // to the next request comes whole.
    void purgeWaitsTwoLatencyPeriods_data()
    {
        QTest::addColumn<int>("latencyMs");
        QTest::addColumn<int>("lagMs");
        QTest::newRow("1 ms chip, callback 100 ms late") << 1 << 100;
        QTest::newRow("16 ms chip, callback 100 ms late") << 16 << 100;
        QTest::newRow("16 ms chip, callback 20 ms late") << 16 << 20;
        QTest::newRow("255 ms chip, callback 100 ms late") << 255 << 100;
    }
    void purgeWaitsTwoLatencyPeriods()
    {
        QFETCH(int, latencyMs);
        QFETCH(int, lagMs);
        ChipFixture f;
        CSimChip& chip = f.Plug("A0000001", (unsigned char)latencyMs, latencyMs > 1);
        CUsbDevice* device = f.Open(chip);
        QVERIFY(device);
        const unsigned long reply = VXFrame::Overhead + 512;
        const auto ask = [&f, device] {
            f.m().InitTransmitBuffer(1, VXFrame::PortOffset, VXFrame::GroupDmx, 0);
            f.m().txBuffer[VXFrame::DirectionOffset] = VXFrame::DirRead;
            f.m().EncryptPacket(device->keyIndex);
            f.m().SetTxChecksum();
            return f.m().SendUsbDataToHardware(device->handle);
        };
        unsigned long waiting = 0;
        QVERIFY(ask());
        // The transfer the chip's timer ended comes back, the next goes out
        // and takes the reply's whole packets; the last one waits for the
        // chip's timer.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(f.ftdi->Arrived(device->handle, waiting), CFtdi::Ok);
        QCOMPARE(waiting, 0ul);
        chip.callbackLagMs = lagMs;
        f.clock.Advance(2);
        const qint64 start = f.clock.now;
        QCOMPARE(f.ftdi->Purge(device->handle, CFtdi::PurgeRx), CFtdi::Ok);
        const qint64 took = f.clock.now - start;
        QVERIFY2(took <= qMin(2 * latencyMs, int(CLibFtdi::ReapMostMs)), qPrintable(QString::number(took)));
        f.clock.Advance(lagMs + 2 * latencyMs);
        QCOMPARE(f.ftdi->Arrived(device->handle, waiting), CFtdi::Ok);
        QCOMPARE(waiting, 0ul);

        QVERIFY(ask());
        for (int i = 0; i < 20 && waiting < reply; ++i) {
            f.clock.Advance(2 * latencyMs + lagMs);
            QCOMPARE(f.ftdi->Arrived(device->handle, waiting), CFtdi::Ok);
        }
        QCOMPARE(waiting, reply);
    }

    // A reply given up goes with the purge, also the packets of it a
    // transfer out holds already: the status reply after it is whole.
    void purgeTakesTheTransferOut()
    {
        ChipFixture f;
        CSimChip& chip = f.Plug("A0000001", 16, true);
        CUsbDevice* device = f.Open(chip);
        QVERIFY(device);
        CSimInterface& sim = f.Sim(chip);
        sim.triggers = QByteArray::fromHex("010080");
        unsigned char levels[512] = {};
        // The read goes out; its reply is on the bus, the last packet held
        // by the chip's timer when the write with status purges.
        f.m().ReadDmxUniverse(device, 0, levels);
        f.clock.Advance(2);
        QVERIFY(!f.m().WriteDmxUniverse(device, 0, true, levels));
        QCOMPARE(device->replyOut, int(CUsbDevice::StatusOut));
        f.clock.Advance(25);
        QVERIFY(f.m().WriteDmxUniverse(device, 0, true, levels));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(f.m().saTriggerStatus), 3), sim.triggers);
    }
};

TAVREX_TEST(TestUsbChip)
#include "tst_usbchip.moc"
