/*
 * Sends twenty DMX universe writes to an open WiFi device and requires that none of them raises
 * the allocation counter, then lets the simulated peer drain to confirm that they arrived.
 */
#include "AllocCounter.h"
#include "TestRegistry.h"
#include "WifiFixture.h"
#include <QTest>

// A universe write to a WiFi interface runs for every port on every tick.
class TestWifiSendAlloc : public QObject {
    Q_OBJECT

private slots:
    void dmxWriteAllocatesNothing()
    {
        if (!TAVREX_COUNT_ALLOCATIONS)
            QSKIP("allocations are counted in the build without sanitizers");
        WifiFixture f;
        QVERIFY(f.peerB);
        CWifiDevice* device = f.Open("127.0.0.2");
        QVERIFY(device);
        unsigned char levels[512] = {9, 8, 7};
        levels[511] = 42;
        // Counting covers the write loop alone, so setup and the checks afterwards may allocate
        // freely.
        counting = true;
        bool sent = true;
        // Universes alternate 0, 1; the last, i = 19, is 1, received as port 2.
        for (int i = 0; i < 20; ++i)
            sent = f.m().WriteDmxUniverse(device, i % 2, false, levels) && sent;
        counting = false;
        QVERIFY(sent);
        QCOMPARE(allocations, 0);
        for (int i = 0; i < 20 && f.simB.requests.size() < 21; ++i)
            WifiFixture::Settle();
        QCOMPARE(f.simB.requests.size(), 21);   // the open, then the writes
        QCOMPARE(f.simB.requests.last().port, 2);
        QCOMPARE(quint8(f.simB.requests.last().payload[511]), quint8(42));
    }
};

TAVREX_TEST(TestWifiSendAlloc)
#include "tst_wifialloc.moc"
