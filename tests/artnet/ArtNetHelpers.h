#pragma once
#include <QByteArray>
#include <QUdpSocket>
#include <QVector>

// An ArtPollReply as a node sends it (239 bytes), cut to `size` bytes when
// given. bindIndex < 0 leaves byte 211 zero.
inline QByteArray PollReply(int subSwitch, int nbPorts, QVector<int> swOut, QByteArray shortName = "Node",
    QByteArray longName = "Test node", int bindIndex = -1, int size = 239)
{
    QByteArray d(239, '\0');
    d.replace(0, 8, QByteArray("Art-Net\0", 8));
    d[8] = 0x00;
    d[9] = 0x21;
    d[19] = char(subSwitch);
    d.replace(26, shortName.size(), shortName);
    d.replace(44, longName.size(), longName);
    d[173] = char(nbPorts);
    for (int i = 0; i < swOut.size(); ++i)
        d[190 + i] = char(swOut[i]);
    if (bindIndex >= 0)
        d[211] = char(bindIndex);
    return d.left(size);
}

// A UDP port that nothing on this machine holds right now.
inline quint16 FreeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    return probe.localPort();
}

// Binds a simulated node's socket at address; the manager under test may
// hold the same port.
inline bool BindNode(QUdpSocket& node, char const* address, quint16 port)
{
    return node.bind(QHostAddress(address), port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
}

inline QByteArray WaitDatagram(QUdpSocket& socket)
{
    if (!socket.hasPendingDatagrams())
        socket.waitForReadyRead(5000);
    QByteArray data(int(qMax<qint64>(socket.pendingDatagramSize(), 0)), '\0');
    socket.readDatagram(data.data(), data.size());
    return data;
}
