// Replies and discovery answers of WiFi interfaces through the exchange
// that receives them: a simulated interface on 127.0.0.1 answers the
// discovery with the address text the input gives and every other request
// as the input says, and may send "RESET" before any reply. What is found
// is opened, identified and served as the main window does.
#include "FakeFtdi.h"
#include "FuzzDevices.h"
#include "SimWifiPeer.h"
#include "devices/DeviceManager.h"
#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzInput in(data, size);
    CDeviceWorld world;
    CFakeFtdi ftdi;
    CDeviceManager m(&ftdi);
    CFuzzInterface sim(world.ini.aesKeys[1], in);
    sim.wifiAddress = "127.0.0.1";
    CSimWifiPeer peer(sim, QStringLiteral("127.0.0.1"));
    if (peer.Bind(0)) {
        m.privateAddresses = QRegularExpression(QRegularExpression::anchoredPattern("127\\.0\\.0\\.[0-9]+"));
        m.localPort = 0;
        m.devicePort = peer.Port();
        m.discoveryAddress = QStringLiteral("127.0.0.1");
        m.Connect(QStringLiteral("10.9.9.9"), false);
        const quint16 managerPort = m.udpSocket->localPort();
        peer.onRequest = [&](CSimRequest const& request) {
            if (in.AtEnd())
                return;
            const uint8_t c = in.Byte();
            if (request.group == 0x30 && request.configCommand == 0x91)
                sim.wifiAddress = c & 1 ? in.Piece() : QByteArray("127.0.0.") + QByteArray::number(c >> 1);
            else if (c & 1)
                peer.SendReset(managerPort);
        };
        m.SearchWifiDevices();
        // The last one first keeps the lower indices valid.
        for (int i = m.GetNumberOfConnectedWifiDevices() - 1; i >= 0; i--)
            ServeInterface(m, m.OpenWifiDevice(i));
        peer.onRequest = nullptr;
        m.CloseAllDevices();
    }
    return 0;
}
