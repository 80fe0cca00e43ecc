#pragma once
#include "SimInterface.h"
#include <QHostAddress>
#include <QList>
#include <QTimer>
#include <QUdpSocket>
#include <functional>

// The UDP side of a simulated interface: a socket of its own on a loopback
// address, one frame per datagram. Every datagram but "RESET" goes to the
// interface, and its answer back to the sender, held back by the interface's
// lateMs (VX clock), or as `copies` says: each goes once due, at the next
// event processing, in the order they fall due.
class CSimWifiPeer {
public:
    CSimWifiPeer(CSimInterface& sim, QString const& address);
    // port 0: any free one. False when it is taken.
    bool Bind(quint16 port);
    quint16 Port() const { return socket.localPort(); }
    QString Address() const { return address.toString(); }

    void Send(QByteArray const& bytes, quint16 port, QHostAddress const& to = QHostAddress::LocalHost);
    void SendReset(quint16 port) { Send("RESET", port); }

    CSimInterface& sim;
    int resets = 0;        // "RESET" datagrams received
    // Runs for each request decoded, before it is answered.
    std::function<void(CSimRequest const&)> onRequest;
    // When the answer to a request decoded goes, in ms after it came, once
    // per copy: empty, it is lost; several, the network repeats it. Parked:
    // it stays on its way until Release.
    std::function<QList<qint64>(CSimRequest const&)> copies;
    enum : qint64 { Parked = -1 };
    // The oldest `count` parked answers go `afterMs` from now, before the
    // answers held for the same time that come after this call.
    void Release(qint64 afterMs, int count);

private:
    void Read();
    // Sends the held answers that are due.
    void SendDue();
    void Hold(QByteArray const& bytes, QHostAddress const& to, quint16 port, qint64 readyAt);

    QHostAddress address;
    QUdpSocket socket;
    struct Held {
        QByteArray bytes;
        QHostAddress to;
        quint16 port;
        qint64 readyAt;
    };
    QList<Held> held;
    QList<Held> parked;
    QTimer due;
};
