#include "ArtNetHelpers.h"
#include "Common/ArtNet/ArtNetManager.h"
#include "TestRegistry.h"
#include <QTest>
#include <cstdlib>

// Counts heap allocations of this executable while `counting` is set (glibc).
// The sanitizers own malloc, so the count is left to the plain build there.
#if defined(__SANITIZE_ADDRESS__)
#define TAVREX_COUNT_ALLOCATIONS 0
#else
#define TAVREX_COUNT_ALLOCATIONS 1
#endif
namespace {
thread_local bool counting = false;
thread_local int allocations = 0;
}
#if TAVREX_COUNT_ALLOCATIONS
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* malloc(size_t n)
{
    allocations += counting ? 1 : 0;
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t size)
{
    allocations += counting ? 1 : 0;
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t n)
{
    allocations += counting ? 1 : 0;
    return __libc_realloc(p, n);
}
#endif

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
        counting = true;
        for (int i = 0; i < 20; ++i)
            manager.SendDmx(0, i % 2, levels);
        counting = false;
        QCOMPARE(allocations, 0);
        QCOMPARE(WaitDatagram(node).size(), 530);
    }
};

TAVREX_TEST(TestArtNetSendAlloc)
#include "tst_sendalloc.moc"
