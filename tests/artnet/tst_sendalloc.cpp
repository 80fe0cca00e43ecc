/*
 * Checks that SendDmx makes no heap allocation, by counting allocations over twenty sends to a
 * virtual node on loopback.
 */
#include "AllocCounter.h"
#include "ArtNetHelpers.h"
#include "Common/ArtNet/ArtNetManager.h"
#include "TestRegistry.h"
#include <QTest>

// Sending runs for every node port on every tick.
class TestArtNetSendAlloc : public QObject {
    Q_OBJECT

private slots:
    void sendDmxAllocatesNothing()
    {
        if (!TAVREX_COUNT_ALLOCATIONS)
            QSKIP("allocations are counted in the build without sanitizers");
        const quint16 port = FreeUdpPort();
        QUdpSocket node;
        QVERIFY(BindNode(node, "127.0.0.2", port));
        CArtNetManager manager(4, port, QHostAddress("127.0.0.2"));
        QVERIFY(manager.Connect("127.0.0.1", true));
        CArtNetNode target("127.0.0.2", "0", "N", "Node", true);
        target.ports = {CArtNetPort(0, "0", 4), CArtNetPort(1, "1", 4)};
        manager.AddVirtualNode(target);
        unsigned char levels[512] = {7};
        // Counting covers the loop alone, since the setup above and the checks below may allocate.
        counting = true;
        for (int i = 0; i < 20; ++i)
            manager.SendDmx(0, i % 2, levels);
        counting = false;
        QCOMPARE(allocations, 0);
        // Shows that a full ArtDmx packet really went out; a SendDmx that returned early would
        // also count zero.
        QCOMPARE(WaitDatagram(node).size(), 530);
    }
};

TAVREX_TEST(TestArtNetSendAlloc)
#include "tst_sendalloc.moc"
