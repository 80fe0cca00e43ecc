/*
 * Carries datagrams between a UDP socket and the simulated interface. Read passes each one on and
 * sends the answer at once, or puts it in held, sorted by due time, or in parked. SendDue empties
 * held as the clock moves on, and Release moves answers from parked to held.
 */
#include "SimWifiPeer.h"
#include "base/VXSleep.h"
#include <QNetworkDatagram>

CSimWifiPeer::CSimWifiPeer(CSimInterface& sim, QString const& address)
    : sim(sim), address(address)
{
    QObject::connect(&socket, &QUdpSocket::readyRead, [this] { Read(); });
    // Runs at every event processing: the answers follow the VX clock.
    due.setInterval(0);
    QObject::connect(&due, &QTimer::timeout, [this] { SendDue(); });
}

void CSimWifiPeer::SendDue()
{
    const qint64 now = VXElapsed();
    // The list is sorted, so the first answer not yet due ends the search.
    while (!held.isEmpty() && held.first().readyAt <= now) {
        Held const h = held.takeFirst();
        socket.writeDatagram(h.bytes, h.to, h.port);
    }
    if (held.isEmpty())
        due.stop();
}

void CSimWifiPeer::Hold(QByteArray const& bytes, QHostAddress const& to, quint16 port, qint64 readyAt)
{
    // Kept in the order they fall due; equal times in the order they came.
    auto at = held.end();
    while (at != held.begin() && (at - 1)->readyAt > readyAt)
        --at;
    held.insert(at, {bytes, to, port, readyAt});
    due.start();
}

void CSimWifiPeer::Release(qint64 afterMs, int count)
{
    for (; count > 0 && !parked.isEmpty(); --count) {
        Held const h = parked.takeFirst();
        // All answers released in one call normally fall due together, and Hold then keeps their
        // parked order.
        Hold(h.bytes, h.to, h.port, VXElapsed() + afterMs);
    }
}

bool CSimWifiPeer::Bind(quint16 port)
{
    return socket.bind(address, port);
}

void CSimWifiPeer::Send(QByteArray const& bytes, quint16 port, QHostAddress const& to)
{
    socket.writeDatagram(bytes, to, port);
}

void CSimWifiPeer::Read()
{
    while (socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket.receiveDatagram();
        const QByteArray data = datagram.data();
        const QHostAddress from = datagram.senderAddress();
        const quint16 port = quint16(datagram.senderPort());
        const qint64 now = VXElapsed();
        // Answers already due leave before this datagram's own answer can.
        SendDue();
        if (data == "RESET") {
            ++resets;
            continue;
        }
        CSimRequest request;
        // A datagram that does not decode is still answered, but then lateMs rules it, not copies.
        const bool decoded = (onRequest || copies) && sim.DecodeFrame(data, request);
        if (decoded && onRequest)
            onRequest(request);
        const QByteArray reply = sim.AnswerDatagram(data);
        if (reply.isEmpty())
            continue;
        if (decoded && copies) {
            // A list of {0, 40} sends the answer now and again 40 ms later.
            for (qint64 delay : copies(request)) {
                if (delay == Parked)
                    parked.append({reply, from, port, 0});
                else
                    Hold(reply, from, port, now + delay);
            }
            SendDue();
        } else if (sim.faults.lateMs > 0) {
            Hold(reply, from, port, now + sim.faults.lateMs);
        } else
            socket.writeDatagram(reply, from, port);
    }
}
