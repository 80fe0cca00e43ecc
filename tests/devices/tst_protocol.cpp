/*
 * Checks how the device manager builds, enciphers, sums and receives frames, and how it guards an
 * exchange that is under way. A frame is laid out in txBuffer, enciphered and summed there, and
 * written to a simulated interface holding a key; the reply is then fed through rxBuffer to the
 * USB receive path or the datagram check. The manager takes its keys from the settings object
 * behind the global pIniFile, which the fixture replaces for its own lifetime. The receive state
 * has to be reset before each USB reply is fed in. Other tests cover the AES class against a fixed
 * vector, keys read from the credential store, and waiting in virtual time.
 */
#include "FakeSecretStore.h"
#include "SimInterface.h"
#include "TestRegistry.h"
#include "VirtualClock.h"
#include "base/IniFile.h"
#include "devices/DeviceManager.h"
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <memory>

namespace {
using namespace VXFrame;

// The cipher works on 16 bytes at a time. QByteArray::mid gives fewer when the array ends sooner,
// so callers pass offsets of whole blocks only.
QByteArray Block(QByteArray const& bytes, int offset)
{
    return bytes.mid(offset, 16);
}

// The manager with the settings' keys, installed as pIniFile meanwhile.
struct ManagerFixture {
    CIniFile ini;
    // Initialised before the constructor body runs, so it holds the previous pointer and not this
    // fixture's ini.
    CIniFile* oldIni = pIniFile;
    std::unique_ptr<CDeviceManager> manager;

    ManagerFixture()
    {
        // Set before the manager is made, so that whatever its constructor reads through pIniFile
        // comes from this fixture's settings.
        pIniFile = &ini;
        manager.reset(new CDeviceManager);
    }
    ~ManagerFixture()
    {
        // The manager goes first, while pIniFile still points to a live ini; only then is the old
        // pointer put back.
        manager.reset();
        pIniFile = oldIni;
    }
    CDeviceManager& m() { return *manager; }

    // Enciphers and sums the frame in txBuffer and hands it out as sent.
    QByteArray Send(int keyIndex)
    {
        // Ciphering comes first because the sum covers the bytes as sent. Both work in place, so a
        // test that needs the plain frame must copy txBuffer before calling Send.
        m().EncryptPacket(keyIndex);
        m().SetTxChecksum();
        // The length is stored low byte first in bytes 8 and 9, which stay clear: 512 is 00 02,
        // read back as 0 | 2 << 8. Overhead adds the 26 bytes before the payload and the 3 of the
        // sum.
        const int length = m().txBuffer[8] | (m().txBuffer[9] << 8);
        return QByteArray(reinterpret_cast<const char*>(m().txBuffer), length + Overhead);
    }

    // Feeds bytes as USB reads of at most `piece` bytes (0: all at once)
    // until the receive path decides.
    int Deliver(QByteArray const& bytes, int keyIndex, int piece = 0)
    {
        // Empty input never enters the loop and so returns NeedMore. Bytes left over once the
        // receive path has decided are not fed.
        int result = CDeviceManager::NeedMore;
        for (int at = 0; result == CDeviceManager::NeedMore && at < bytes.size();) {
            const int n = std::min({piece > 0 ? piece : int(bytes.size()), int(bytes.size()) - at, int(m().RxRoom())});
            // Only a full rxBuffer gives 0 here; without the break the loop would never advance.
            if (n == 0)
                break;
            // New bytes go behind those already held. Their number is passed in bytesRead, and
            // rxCount is left to the receive path.
            std::memcpy(m().rxBuffer + m().rxCount, bytes.constData() + at, n);
            m().bytesRead = n;
            at += n;
            result = m().ReceiveUsbBytes(keyIndex);
        }
        return result;
    }
};
}

class TestProtocol : public QObject {
    Q_OBJECT

private slots:
    // A fixed ciphertext is compared as well as the round trip, because a wrong cipher that undoes
    // itself would pass the round trip alone. Each object is given the key for one direction only.
    void aesKnownAnswer()
    {
        const QByteArray key = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
        const QByteArray plain = QByteArray::fromHex("00112233445566778899aabbccddeeff");
        const QByteArray cipher = QByteArray::fromHex("69c4e0d86a7b0430d8cdb78070b4c55a");
        CAes128 enc, dec;
        enc.SetEncryptKey(reinterpret_cast<const unsigned char*>(key.constData()));
        dec.SetDecryptKey(reinterpret_cast<const unsigned char*>(key.constData()));
        QByteArray block = plain;
        enc.Encrypt(reinterpret_cast<unsigned char*>(block.data()));
        QCOMPARE(block.toHex(), cipher.toHex());
        dec.Decrypt(reinterpret_cast<unsigned char*>(block.data()));
        QCOMPARE(block.toHex(), plain.toHex());
    }

    // The manager builds a frame; the interface decodes it and echoes it;
    // the reply passes the manager's receive path.
    void framesAgree_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("keyIndex");
        // The lengths cover no payload block, one whole block with a clear tail of 4 bytes, and 32
        // whole blocks with no tail.
        QTest::newRow("L 0, USB key") << 0 << 0;
        QTest::newRow("L 20, WiFi key") << 20 << 1;
        QTest::newRow("L 512, test-board key") << 512 << 2;
    }
    void framesAgree()
    {
        QFETCH(int, length);
        QFETCH(int, keyIndex);
        ManagerFixture f;
        // The simulated interface gets this same key, so a manager ciphering with another index
        // would fail the comparison below.
        const QByteArray key = f.ini.aesKeys[keyIndex];
        f.m().InitTransmitBuffer(1, PortOffset, GroupDmx, length);
        for (int i = 0; i < length; ++i)
            f.m().txBuffer[PayloadOffset + i] = quint8(i * 7 + 3);
        // Copied before Send, which overwrites txBuffer with the enciphered frame.
        const QByteArray plain(reinterpret_cast<const char*>(f.m().txBuffer), length + Overhead);
        const QByteArray sent = f.Send(keyIndex);
        QCOMPARE(sent.size(), length + 29);

        // Enciphered: bytes 10..25 and each whole payload block; the rest is clear.
        CAes128 aes;
        aes.SetEncryptKey(reinterpret_cast<const unsigned char*>(key.constData()));
        // For length 20 the blocks start at 10 and 26, as 20 / 16 is 1; payload bytes 42 to 45 are
        // left clear.
        QList<int> blocks{10};
        for (int k = 0; k < length / 16; ++k)
            blocks << 26 + 16 * k;
        QByteArray expected = plain;
        for (int offset : blocks) {
            QByteArray block = Block(plain, offset);
            aes.Encrypt(reinterpret_cast<unsigned char*>(block.data()));
            QVERIFY(block != Block(plain, offset));
            expected.replace(offset, 16, block);
        }
        const int clearTail = length % 16;
        QCOMPARE(sent.left(length + 26).toHex(), expected.left(length + 26).toHex());
        QCOMPARE(sent.mid(26 + length - clearTail, clearTail), plain.mid(26 + length - clearTail, clearTail));
        const unsigned long sum = CSimInterface::Sum(sent, length + 26);
        // The sum is sent high byte first. Padding to six digits keeps leading zeros, so a sum of
        // 0x1234 is compared as 00 12 34.
        QCOMPARE(sent.right(3).toHex(), QByteArray::fromHex(QByteArray::number(qulonglong(sum), 16).rightJustified(6, '0')).toHex());

        CEchoInterface sim(key);
        sim.WriteUsb(sent);
        QCOMPARE(sim.requests.size(), 1);
        CSimRequest const& request = sim.requests.first();
        QCOMPARE(request.sequence, 1);
        QCOMPARE(request.port, 1);
        QCOMPARE(request.direction, int(DirWrite));
        QCOMPARE(request.group, int(GroupDmx));
        QCOMPARE(request.payload, plain.mid(26, length));

        f.m().ResetReceiveState();
        QCOMPARE(f.Deliver(sim.ReadUsb(1000), keyIndex), int(CDeviceManager::Sent));
        QVERIFY(f.m().rxComplete);
        QCOMPARE(f.m().RxLength(), length);
        // The receive path deciphers in place, so rxBuffer now matches the plain frame. The last
        // three bytes are left out because plain was copied before its sum was set.
        const QByteArray received(reinterpret_cast<const char*>(f.m().rxBuffer), length + 26);
        QCOMPARE(received.toHex(), plain.left(length + 26).toHex());

        // The same reply as one datagram.
        const QByteArray datagram = sim.AnswerDatagram(sent);
        std::memcpy(f.m().rxBuffer, datagram.constData(), datagram.size());
        QVERIFY(f.m().CheckDatagram(datagram.size()));
    }

    void checksumBytes()
    {
        ManagerFixture f;
        CDeviceManager& m = f.m();
        // With 512 payload bytes the summed part is 26 + 512 = 538 bytes, and the sum takes 538 to
        // 540. Nothing is enciphered here, so the sum is that of the bytes as filled in.
        m.InitTransmitBuffer(0, PortOffset, GroupDmx, 512);
        // Bytes 0..537 summing to 0x012345.
        long rest = 0x012345;
        for (int i = 0; i < 10; ++i)
            rest -= m.txBuffer[i];
        // The first ten bytes keep their values and are already subtracted. The rest take 255 each
        // until less is left, then the remainder, then zeros; 528 bytes can hold 134640, more than
        // the 74565 wanted.
        for (int i = 10; i < 538; ++i) {
            const int v = int(qMin<long>(rest, 255));
            m.txBuffer[i] = quint8(v);
            rest -= v;
        }
        QCOMPARE(rest, 0L);
        m.SetTxChecksum();
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(m.txBuffer + 538), 3).toHex(), QByteArray("012345"));
        std::memcpy(m.rxBuffer, m.txBuffer, 541);
        QVERIFY(m.GetRxChecksum());
        // Flipping the lowest bit moves the sum by exactly one, so the stored sum can no longer
        // match.
        m.rxBuffer[300] ^= 1;
        QVERIFY(!m.GetRxChecksum());
    }

    void sequenceWraps()
    {
        ManagerFixture f;
        QList<int> seen;
        for (int frame = 1; frame <= 257; ++frame) {
            // Odd and even frames use different builders, which shows that both draw on one
            // counter.
            const int sequence = frame % 2 ? f.m().SetGenericTransmitBuffer() : f.m().InitTransmitBuffer(0x80, ConfigOffset, GroupConfig, 0);
            QCOMPARE(int(f.m().txBuffer[SequenceOffset]), sequence);
            seen << sequence;
        }
        QCOMPARE(seen[0], 1);
        // The number is a single byte: frame 255 carries 255, frame 256 carries 0 and frame 257
        // carries 1.
        QCOMPARE(seen[255], 0);
        QCOMPARE(seen[256], 1);
    }

    // A reply to an open request, spoilt by the interface's fault switches,
    // read over USB in pieces or taken as one datagram.
    void resync_data()
    {
        QTest::addColumn<QByteArray>("stray");
        QTest::addColumn<int>("piece");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("usbResult");
        QTest::addColumn<bool>("datagramOk");
        // Sent means a whole frame was accepted, NoReply that it was refused, and NeedMore that
        // the bytes ran out before a decision.
        const int ok = CDeviceManager::Sent, bad = CDeviceManager::NoReply, more = CDeviceManager::NeedMore;
        QTest::newRow("clean") << QByteArray() << 0 << "" << ok << true;
        QTest::newRow("clean, byte by byte") << QByteArray() << 1 << "" << ok << true;
        QTest::newRow("stray 00 12") << QByteArray::fromHex("0012") << 0 << "" << ok << true;
        // The first piece holds stray bytes only, so the header has to be found in a later read.
        QTest::newRow("stray bytes, pieces of 5") << QByteArray::fromHex("0012345601") << 5 << "" << ok << true;
        // Nine stray bytes and a piece of 11 put just two bytes of the reply into the first read.
        QTest::newRow("header start in the first piece") << QByteArray(9, '\x01') << 11 << "" << ok << true;
        QTest::newRow("stray ending in 55, pieces of 3") << QByteArray::fromHex("000155") << 3 << "" << ok << true;
        QTest::newRow("stray 55 then a header") << QByteArray::fromHex("55") << 0 << "" << bad << false;
        QTest::newRow("55 with a wrong header") << QByteArray() << 0 << "wrongHeader" << bad << false;
        QTest::newRow("fewer than 11 bytes") << QByteArray() << 0 << "tenBytes" << more << false;
        QTest::newRow("L above 531") << QByteArray() << 0 << "L600" << bad << false;
        // A length of 531 is still accepted, so the receive path waits for 531 + 29 = 560 bytes. A
        // length of 600 is refused without waiting.
        QTest::newRow("L 531 declared, 29 bytes") << QByteArray() << 0 << "L531" << more << false;
        QTest::newRow("bad checksum") << QByteArray() << 0 << "badChecksum" << bad << false;
        // The declared frame would be 40 + 29 = 69 bytes, so the 50 given leave it waiting.
        QTest::newRow("L 40 declared, 50 bytes") << QByteArray() << 0 << "L40" << more << false;
    }
    void resync()
    {
        QFETCH(QByteArray, stray);
        QFETCH(int, piece);
        QFETCH(QString, fault);
        QFETCH(int, usbResult);
        QFETCH(bool, datagramOk);
        ManagerFixture f;
        CSimInterface sim(f.ini.aesKeys[0]);
        sim.faults.strayBytes = stray;
        sim.faults.wrongHeader = fault == "wrongHeader";
        sim.faults.badChecksum = fault == "badChecksum";
        if (fault.startsWith('L'))
            sim.faults.declaredLength = fault.mid(1).toInt();
        f.m().InitTransmitBuffer(CmdOpenInterface, ConfigOffset, GroupConfig, 0);
        const QByteArray request = f.Send(0);
        sim.WriteUsb(request);
        QCOMPARE(sim.requests.size(), 1);
        QCOMPARE(sim.requests[0].configCommand, int(CmdOpenInterface));
        QByteArray reply = sim.ReadUsb(1000);
        if (fault == "tenBytes")
            reply.truncate(10);
        if (fault == "L40")
            reply = reply.leftJustified(50, '\0');

        f.m().ResetReceiveState();
        QCOMPARE(f.Deliver(reply, 0, piece), usbResult);
        // Must hold for every row, including those that declare more bytes than arrive.
        QVERIFY(f.m().rxCount <= sizeof f.m().rxBuffer);
        if (usbResult == CDeviceManager::Sent) {
            // The stray bytes have been dropped and the frame starts at rxBuffer[0]; the fixed
            // offsets read next depend on that.
            QCOMPARE(int(f.m().rxCount), reply.size() - stray.size());
            QCOMPARE(int(f.m().rxBuffer[SequenceOffset]), 1);
            QCOMPARE(int(f.m().rxBuffer[ConfigOffset]), int(CmdOpenInterface));
        }
        // After a refusal the header flag is down again, so the search starts afresh with the next
        // bytes.
        if (usbResult == CDeviceManager::NoReply)
            QVERIFY(!f.m().rxHeaderFound);

        // The raw reply, stray bytes included, replaces what the USB run left in rxBuffer.
        std::memcpy(f.m().rxBuffer, reply.constData(), reply.size());
        QCOMPARE(f.m().CheckDatagram(reply.size()), datagramOk);
    }

    // A short reply still passes the frame checks; its length is what
    // commands read before they copy.
    void shortAndLateReplies()
    {
        CVirtualClock clock;
        ManagerFixture f;
        CEchoInterface sim(f.ini.aesKeys[0]);
        // The request carries 64 bytes but the echo only 4, making a valid frame of 4 + 29 = 33
        // bytes.
        sim.faults.shortLength = 4;
        sim.faults.lateMs = 300;
        f.m().InitTransmitBuffer(0, PortOffset, GroupDmx, 64);
        sim.WriteUsb(f.Send(0));
        QCOMPARE(sim.UsbBytesWaiting(), 0);
        // The reply is absent at 299 ms and there at exactly 300.
        clock.Sleep(299);
        QCOMPARE(sim.UsbBytesWaiting(), 0);
        clock.Sleep(1);
        QCOMPARE(sim.UsbBytesWaiting(), 4 + 29);
        f.m().ResetReceiveState();
        QCOMPARE(f.Deliver(sim.ReadUsb(1000), 0), int(CDeviceManager::Sent));
        QCOMPARE(f.m().RxLength(), 4);

        // Clears the delay and the short length too, so the empty queue below comes from noReply
        // alone.
        sim.faults = {};
        sim.faults.noReply = true;
        sim.WriteUsb(f.Send(0));
        // The second request did arrive, so the silence is not that of a request lost on the way.
        QCOMPARE(sim.requests.size(), 2);
        QCOMPARE(sim.UsbBytesWaiting(), 0);
    }

    // A key from the credential store is the one the manager ciphers with,
    // and neither it nor the built-in one reaches the settings file.
    void keysFromStore_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("taken");
        QTest::newRow("32 hex digits") << "00112233445566778899AABBCCDDEEFF" << true;
        QTest::newRow("lower case") << "ffeeddccbbaa99887766554433221100" << true;
        QTest::newRow("31 digits") << "0011223344556677889900aabbccddf" << false;
        QTest::newRow("33 digits") << "00112233445566778899aabbccddeeff0" << false;
        QTest::newRow("not hex") << "0011223344556677889900aabbccddzz" << false;
        // A space and 31 digits make 32 characters, so a length check alone would accept it, and
        // QByteArray::fromHex skips characters that are not hex digits.
        QTest::newRow("spaces") << " 0112233445566778899aabbccddeeff" << false;
    }
    void keysFromStore()
    {
        QFETCH(QString, stored);
        QFETCH(bool, taken);
        QTemporaryDir dir;
        CFakeSecretStore store;
        // The names in the store count from 1 and the array from 0, so AES_Key_2 is aesKeys[1].
        store.values["Interfaces/AES_Key_2"] = stored;
        ManagerFixture f;
        // Taken before Read, which may replace it with the stored key.
        const QByteArray builtIn = f.ini.aesKeys[1];
        f.ini.filePath = dir.path() + "/Tavrex.ini";
        f.ini.secretStore = &store;
        f.ini.Read();
        // The manager was made before the settings were read, so its keys are set up again from
        // the new values.
        f.m().InitKeys();
        const QByteArray key = taken ? QByteArray::fromHex(stored.toLatin1()) : builtIn;
        QCOMPARE(f.ini.aesKeys[1].toHex(), key.toHex());
        QCOMPARE(f.ini.aesKeys[0].size(), 16);

        f.m().InitTransmitBuffer(0x80, ConfigOffset, GroupConfig, 16);
        const QByteArray sent = f.Send(1);
        CSimInterface right(key), wrong(taken ? builtIn : QByteArray(16, '\x01'));
        right.WriteUsb(sent);
        wrong.WriteUsb(sent);
        QCOMPARE(right.requests.size(), 1);
        QCOMPARE(right.requests[0].configCommand, 0x80);
        // The sum covers enciphered bytes, so it can hold even under the wrong key. Either no
        // request is recorded or its command deciphers to something else.
        QVERIFY(wrong.requests.isEmpty() || wrong.requests[0].configCommand != 0x80);

        f.ini.Write();
        QFile file(f.ini.filePath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll().toLower();
        // An empty or barely written file would pass the searches below without proving anything.
        QVERIFY(text.size() > 100);
        for (QByteArray const& k : f.ini.aesKeys)
            QVERIFY(!text.contains(k.toHex()));
        QVERIFY(!text.contains(stored.toLatin1().toLower()));
        // The store ends up with the key in use, in lower case: an accepted key is normalised, and
        // a refused value is replaced by the built-in key.
        QCOMPARE(store.values.value("Interfaces/AES_Key_2"), QString::fromLatin1(key.toHex()));
    }

    // An exchange started while one waits is refused, and records removed
    // meanwhile leave the lists at once but live until the exchange ends.
    void exchangeGuard()
    {
        ManagerFixture f;
        CDeviceManager& m = f.m();
        auto* usb = new CUsbDevice(0, nullptr, 0x9320);
        auto* lost = new CUsbDevice(1, nullptr, 0x9321);
        // A failureCount of -1 marks the interface as lost.
        lost->failureCount = -1;
        auto* wifi = new CWifiDevice("127.0.0.1");
        wifi->interfaceOpen = true;
        // Each record stands in the list of its type and in the common one. The manager owns them
        // from here; the test deletes none.
        m.usbDevices << usb << lost;
        m.wifiDevices << wifi;
        m.devices << usb << wifi << lost;

        // A lost interface is only closed: its record stays for the reopen.
        m.CloseUsbDevice(lost);
        QCOMPARE(m.devices.size(), 3);

        QVERIFY(m.BeginExchange());
        QVERIFY(m.ExchangeInProgress());
        QVERIFY(!m.BeginExchange());
        // Refused with NotSent at once, because the exchange begun above is still open.
        QCOMPARE(m.SendReceiveWifiData(wifi, true, true), int(CDeviceManager::NotSent));
        m.RemoveWifiDevice(wifi);
        QVERIFY(!m.devices.contains(wifi));
        QVERIFY(m.wifiDevices.isEmpty());
        QCOMPARE(m.PendingDeletes(), 1);
        // Reading the record through the old pointer relies on its deletion having been put off.
        QCOMPARE(wifi->ipAddress, QString("127.0.0.1"));
        m.CloseAllDevices();
        QVERIFY(m.devices.isEmpty() && m.usbDevices.isEmpty() && m.wifiDevices.isEmpty());
        // The two USB records join the WiFi one. Here the lost interface leaves the lists as well,
        // unlike with CloseUsbDevice above.
        QCOMPARE(m.PendingDeletes(), 3);
        QVERIFY(m.ExchangeInProgress());
        // Ending the exchange frees the waiting records, so usb, lost and wifi must not be used
        // after this.
        m.EndExchange();
        QVERIFY(!m.ExchangeInProgress());
        QCOMPARE(m.PendingDeletes(), 0);

        m.usbDevices << new CUsbDevice(2, nullptr, 0x9320);
        m.devices << m.usbDevices.first();
        // With no exchange open, no deletion is put off and the pending count stays 0.
        m.RemoveAllDevices();
        QVERIFY(m.devices.isEmpty() && m.usbDevices.isEmpty());
        QCOMPARE(m.PendingDeletes(), 0);
    }

    // Waits run in virtual time: a sleep moves the clock and runs events.
    void virtualSleep()
    {
        // Still in real time, as no virtual clock exists yet; the bound is wide so that a busy
        // machine does not fail it.
        const qint64 before = VXElapsed();
        VXSleep(0);
        QVERIFY(VXElapsed() - before < 1000);
        // From here on time is virtual and starts at 0, so the ten-second sleep can be compared
        // exactly.
        CVirtualClock clock;
        bool ran = false;
        // A zero timer fires only when events are processed, so ran turns true only if the sleep
        // itself runs them.
        QTimer::singleShot(0, [&ran] { ran = true; });
        VXSleep(10000);
        QCOMPARE(VXElapsed(), qint64(10000));
        QVERIFY(ran);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in a source file and not
// in a header.
TAVREX_TEST(TestProtocol)
#include "tst_protocol.moc"
