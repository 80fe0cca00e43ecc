/*
 * Checks that a key pressed while the device manager awaits an interface's answer reaches a text
 * field only after that exchange. Each data row supplies one wait as a function, which arms the
 * test just before the request of interest. The simulated peer's request hook then queues the key,
 * and the field's change handler notes whether an exchange was still running.
 */
#include "TestRegistry.h"
#include "WifiFixture.h"
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <qpa/qwindowsysteminterface.h>

namespace {
using namespace VXFrame;
// Runs a wait; arm: the key comes with the next request, answered late.
using Wait = std::function<void(WifiFixtureT<CSimInterface>&, std::function<void()> const& arm)>;
}
// Lets QVariant hold a Wait, as the test's data column needs; the macro must stand outside any
// namespace.
Q_DECLARE_METATYPE(Wait)

// The longer waits let sockets and timers run but keep user input queued:
// a key pressed meanwhile reaches its field once the exchange is over.
class TestWaitInput : public QObject {
    Q_OBJECT

private slots:
    void inputWaitsForTheExchange_data()
    {
        QTest::addColumn<Wait>("wait");
        using F = WifiFixtureT<CSimInterface>;
        using Arm = std::function<void()>;
        QTest::newRow("handshake") << Wait([](F& f, Arm const& arm) {
            arm();
            QVERIFY(f.Open("127.0.0.1"));
        });
        QTest::newRow("discovery") << Wait([](F& f, Arm const& arm) {
            arm();
            f.m().discoveryAddress = "127.0.0.1";
            f.m().SearchWifiDevices();
        });
        QTest::newRow("command reply") << Wait([](F& f, Arm const& arm) {
            CWifiDevice* device = f.Open("127.0.0.1");
            QVERIFY(device);
            // Armed only after opening, so the handshake's requests cannot queue the key.
            arm();
            QVERIFY(f.m().ReadFirmwareVersion(device));
        });
    }
    void inputWaitsForTheExchange()
    {
        QFETCH(Wait, wait);
        WifiFixtureT<CSimInterface> f;
        QLineEdit field;
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QApplication::setActiveWindow(&field);
        field.setFocus();
        QTRY_VERIFY(field.hasFocus());
        int typed = 0;
        bool typedInside = false;
        QObject::connect(&field, &QLineEdit::textChanged, [&] {
            ++typed;
            typedInside = typedInside || f.m().ExchangeInProgress();
        });
        // The wait lasts a while: the key comes at its start.
        bool armed = false, queued = false;
        f.peerA->onRequest = [&](CSimRequest const&) {
            // Resends call this too; queued keeps it to one key.
            if (!armed || queued || !f.m().ExchangeInProgress())
                return;
            queued = true;
            QWindow* handle = field.windowHandle();
            // Goes through Qt's window system queue like real input, whereas QTest::keyClick would
            // deliver directly to the widget.
            QWindowSystemInterface::handleKeyEvent(handle, QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
            QWindowSystemInterface::handleKeyEvent(handle, QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, "x");
        };
        wait(f, [&] {
            armed = true;
            f.simA.faults.lateMs = 300;
        });
        // The hook captures locals destroyed before f.
        f.peerA->onRequest = nullptr;
        // Without a queued key the next check would pass for nothing.
        QVERIFY(queued);
        QVERIFY(!typedInside);
        QTRY_COMPARE(field.text(), QString("x"));
        QCOMPARE(typed, 1);
    }
};

TAVREX_TEST(TestWaitInput)
#include "tst_waitinput.moc"
