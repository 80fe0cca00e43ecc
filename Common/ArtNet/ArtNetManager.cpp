/*
 * Finds lighting nodes by Art-Net polling and sends them 512-byte DMX frames over UDP. Connect
 * binds one or two sockets; DetectNodes sends the poll, and the replies come back through
 * ReadNodeData to analysePacket, which filters them by sender and adds or refreshes a node in the
 * list. SendDmx picks its target by node and port index in that same list and fills in a packet
 * whose fixed header the constructor wrote once. Ports and nodes also convert to and from
 * delimited text for saving.
 */
#include "ArtNetManager.h"
#include <QLoggingCategory>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include "base/UdpSend.h"
#include <QUdpSocket>
#include <cstring>

Q_LOGGING_CATEGORY(lcArtNet, "tavrex.artnet")

namespace {
constexpr char ArtNetId[8] = {'A', 'r', 't', '-', 'N', 'e', 't', 0};
constexpr unsigned char OpPollReplyLo = 0x00, OpPollReplyHi = 0x21;
constexpr int DmxHeaderSize = 18;
constexpr int DmxSize = 512;

// Keeps the divisor of the universe modulo above zero.
int SafeUniverses(int nbUniverses)
{
    return nbUniverses < 1 ? 1 : nbUniverses;
}

// Only the low four bits count: 0x1a gives "a".
QString HexDigit(int value)
{
    return QString::number(value & 0x0f, 16);
}

// Bytes missing at the end of a short datagram count as zero.
unsigned char ByteAt(QByteArray const& data, int offset)
{
    return offset < data.size() ? static_cast<unsigned char>(data[offset]) : 0;
}

// A zero-terminated text field, cut where the datagram ends.
QString TextAt(QByteArray const& data, int offset, int length)
{
    if (offset >= data.size())
        return QString();
    const QByteArray field = data.mid(offset, length);
    const int end = field.indexOf('\0');
    return QString::fromLatin1(end < 0 ? field : field.left(end));
}
}

// Subnet "1" and universe "2", both read as hexadecimal, give address 2 + 16 * 1 = 18; with 4
// universes the index is 18 % 4 = 2 and the text is "0x02". Text that is not hexadecimal counts as
// zero.
CArtNetPort::CArtNetPort(QString const& subnet, QString const& universe, int nbUniverses)
    : address(universe.toInt(nullptr, 16) + 16 * subnet.toInt(nullptr, 16)),
      universeIndex(address % SafeUniverses(nbUniverses)), universeText("0x0" + universe)
{
}

CArtNetPort::CArtNetPort(int address, QString const& universe, int nbUniverses)
    : address(address), universeIndex(address % SafeUniverses(nbUniverses)), universeText("0x0" + universe)
{
}

CArtNetPort::CArtNetPort(QString const& text) : universeText("0x00")
{
    const QStringList parts = text.split(';');
    if (parts.size() == 3) {
        address = parts[0].toInt();
        universeIndex = parts[1].toInt();
        universeText = parts[2];
    }
}

QString CArtNetPort::SavePort() const
{
    return QString("%1;%2;%3").arg(address).arg(universeIndex).arg(universeText);
}

CArtNetNode::CArtNetNode(QString const& ip, QString const& subnet, QString const& shortName,
    QString const& longName, bool isVirtual)
    : ipAddress(ip), subnetText("0x0" + subnet), shortName(shortName), longName(longName), isVirtual(isVirtual),
      host(ip)
{
}

CArtNetNode::CArtNetNode(QString const& text)
{
    const QStringList parts = text.split('|');
    if (parts.size() >= 6) {
        ipAddress = parts[0];
        subnetText = parts[1];
        shortName = parts[2];
        longName = parts[3];
        isVirtual = parts[4].toInt() == 1;
        for (int i = 5; i < parts.size(); ++i)
            ports.append(CArtNetPort(parts[i]));
    } else {
        ipAddress = "2.0.0.11";
        subnetText = "0x00";
        shortName = "Node";
        longName = "Virtual Node";
        isVirtual = true;
        ports.append(CArtNetPort(QString()));
    }
    // Both branches set only the text; the parsed address that SendDmx uses is derived from it
    // here.
    host = QHostAddress(ipAddress);
}

QString CArtNetNode::SaveNode() const
{
    // The five-argument form replaces all markers in one pass, so a "%1" inside a name stays as it
    // is. The bind index is not saved; a rebuilt node has the default 1.
    QString text = QString("%1|%2|%3|%4|%5").arg(ipAddress, subnetText, shortName, longName, isVirtual ? "1" : "0");
    for (CArtNetPort const& p : ports)
        text += QString("|%1").arg(p.SavePort());
    return text;
}

CArtNetManager::CArtNetManager(int nbUniverses, quint16 port, QHostAddress const& pollAddress)
    : nbUniverses(SafeUniverses(nbUniverses)), port(port), pollAddress(pollAddress)
{
    // Header shared by the three packets: ID, OpCode (low byte first), ProtVer
    // 14 (high byte first).
    std::memcpy(pollPacket, ArtNetId, 8);
    pollPacket[8] = 0x00;
    pollPacket[9] = 0x20;
    pollPacket[10] = 0x00;
    pollPacket[11] = 0x0e;
    pollPacket[12] = 0x06;
    pollPacket[13] = 0x00;

    std::memset(dmxPacket, 0, sizeof dmxPacket);
    std::memcpy(dmxPacket, ArtNetId, 8);
    dmxPacket[8] = 0x00;
    dmxPacket[9] = 0x50;
    dmxPacket[10] = 0x00;
    dmxPacket[11] = 0x0e;
    // The length goes high byte first: 512 gives 2, then 0. Bytes 12 to 15 differ per frame and
    // are filled by SendDmx.
    dmxPacket[16] = DmxSize >> 8;
    dmxPacket[17] = DmxSize & 0xff;

    // Not Art-Net: the sync format of an outside product.
    std::memcpy(syncPacket, "MadrixN", 8);
    syncPacket[8] = 0x01;
    syncPacket[9] = 0x51;
    syncPacket[10] = 0x00;
    syncPacket[11] = 0x0e;
    // Matches the starting value of sequence; IncreaseDmxSeqNumber rewrites this byte on each
    // sync.
    syncPacket[12] = 0x00;
}

CArtNetManager::~CArtNetManager()
{
    if (connected)
        AbortSockets();
}

// The socket objects and their signal connections are kept, so a later Connect only has to bind
// them again.
void CArtNetManager::AbortSockets()
{
    if (udpSocket)
        udpSocket->abort();
    if (broadcastSocket)
        broadcastSocket->abort();
    connected = false;
}

bool CArtNetManager::Connect(QString const& address, bool bindToAddress)
{
    if (connected) {
        AbortSockets();
    } else if (!udpSocket) {
        udpSocket = new QUdpSocket(this);
        connect(udpSocket, &QUdpSocket::readyRead, this, &CArtNetManager::ReadNodeData);
    }
    // With a chosen address two sockets hold the same port at once, which needs address sharing on
    // both.
    const auto mode = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;
    // A prefix of -1 turns the network filter of AcceptSender off; it stays so when no interface
    // carries the chosen address.
    localNetwork = qMakePair(QHostAddress(), -1);
    if (!bindToAddress) {
        if (!udpSocket->bind(QHostAddress::AnyIPv4, port, mode))
            return false;
        localAddress = address;
        connected = true;
        return true;
    }

    const QHostAddress local(address);
    if (!udpSocket->bind(local, port, mode))
        return false;
    if (!broadcastSocket) {
        broadcastSocket = new QUdpSocket(this);
        connect(broadcastSocket, &QUdpSocket::readyRead, this, &CArtNetManager::ReadNodeData);
    }
    if (!broadcastSocket->bind(QHostAddress::AnyIPv4, port, mode)) {
        // Undoes the first bind, so that a failed Connect leaves no half-open pair behind.
        udpSocket->abort();
        return false;
    }
    for (QNetworkInterface const& itf : QNetworkInterface::allInterfaces())
        for (QNetworkAddressEntry const& entry : itf.addressEntries())
            if (entry.ip().isEqual(local, QHostAddress::ConvertV4MappedToIPv4))
                localNetwork = qMakePair(entry.ip(), entry.prefixLength());
    localAddress = address;
    connected = true;
    return true;
}

void CArtNetManager::Disconnect()
{
    if (connected)
        AbortSockets();
}

// Returns at once; the replies arrive later through readyRead.
void CArtNetManager::DetectNodes()
{
    if (connected)
        udpSocket->writeDatagram(pollPacket, sizeof pollPacket, pollAddress, port);
}

void CArtNetManager::ReadNodeData()
{
    // Both sockets are drained until empty, whichever one signalled, because unread datagrams
    // would hold back further readyRead signals.
    for (QUdpSocket* socket : {udpSocket, broadcastSocket}) {
        while (socket && socket->hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket->receiveDatagram();
            if (!datagram.data().isEmpty())
                analysePacket(datagram.data(), datagram.senderAddress());
        }
    }
}

bool CArtNetManager::AcceptSender(QHostAddress const& sender) const
{
    bool isV4 = false;
    const quint32 ip = sender.toIPv4Address(&isV4);
    if (!isV4 || ip == 0 || ip == 0xffffffffu || (ip >> 28) == 0xe)
        return false;
    if (localNetwork.second < 0)
        return true;
    const int prefix = localNetwork.second;
    // Prefix 24 gives (1 << 8) - 1 = 0xff, inverted 0xffffff00. Prefix 0 is taken apart because
    // shifting a 32-bit value by 32 is undefined.
    const quint32 mask = prefix <= 0 ? 0 : prefix >= 32 ? 0xffffffffu : ~((1u << (32 - prefix)) - 1);
    const quint32 net = localNetwork.first.toIPv4Address();
    // In the network, and not its broadcast address.
    return (ip & mask) == (net & mask) && (mask == 0xffffffffu || (ip | mask) != 0xffffffffu);
}

void CArtNetManager::analysePacket(QByteArray const& datagram, QHostAddress const& sender)
{
    if (datagram.size() < 10 || std::memcmp(datagram.constData(), ArtNetId, 8) != 0
        || ByteAt(datagram, 8) != OpPollReplyLo || ByteAt(datagram, 9) != OpPollReplyHi)
        return;
    if (!AcceptSender(sender))
        return;
    // A reply too short to reach this byte reads as zero ports and is dropped here.
    const int nbPorts = ByteAt(datagram, 173);
    if (nbPorts < 1)
        return;
    const QString subnet = HexDigit(ByteAt(datagram, 19));
    // Rebuilt from the IPv4 number, so an IPv4-mapped IPv6 sender gives the same text as a plain
    // one and matches the known node below.
    const QString ip = QHostAddress(sender.toIPv4Address()).toString();
    CArtNetNode node(ip, subnet, TextAt(datagram, 26, 18), TextAt(datagram, 44, 64), false);
    const int bindIndex = ByteAt(datagram, 211);
    // Zero, or a reply that ends before byte 211, means the first group, the same as the member's
    // default.
    node.bindIndex = bindIndex == 0 ? 1 : bindIndex;
    // The reply has four output slots, bytes 190 to 193, so a larger port count is cut to 4.
    for (int i = 0; i < qMin(nbPorts, 4); ++i)
        node.ports.append(CArtNetPort(subnet, HexDigit(ByteAt(datagram, 190 + i)), nbUniverses));

    // A node answering again is refreshed where it stands.
    int polled = 0;
    for (CArtNetNode& known : nodes) {
        if (known.isVirtual)
            continue;
        // Address and bind index together identify a node. Its position in the list stays the
        // same, but its port list is replaced, so pointers taken from GetPort earlier do not
        // survive.
        if (known.ipAddress == node.ipAddress && known.bindIndex == node.bindIndex) {
            known = node;
            emit nodeDetected();
            return;
        }
        ++polled;
    }
    // The limit holds for new polled nodes only: virtual ones are not counted, and known ones were
    // already refreshed above.
    if (polled >= MaxPolledNodes)
        return;
    nodes.append(node);
    qCDebug(lcArtNet).noquote() << "Art-Net Node added : [IP : " + ip + QString("] [Nb Ports : %1]").arg(node.ports.size());
    emit nodeDetected();
}

int CArtNetManager::GetNbVirtualNodes() const
{
    int count = 0;
    for (CArtNetNode const& node : nodes)
        count += node.isVirtual ? 1 : 0;
    return count;
}

void CArtNetManager::ClearNodes()
{
    // Runs backwards so that a removal does not shift entries still to be visited. No signal is
    // emitted here, unlike in RemoveAll.
    for (int i = nodes.size() - 1; i >= 0; --i)
        if (!nodes[i].isVirtual)
            nodes.removeAt(i);
}

void CArtNetManager::RemoveAll()
{
    nodes.clear();
    emit nodeDetected();
}

void CArtNetManager::RemoveNode(int i)
{
    if (i < 0 || i >= nodes.size())
        return;
    nodes.removeAt(i);
    emit nodeDetected();
}

void CArtNetManager::AddVirtualNode(CArtNetNode const& node)
{
    nodes.append(node);
    emit nodeDetected();
}

// Both indexes must be in range, since at() does not accept others. All frames sent between two
// calls of IncreaseDmxSeqNumber carry the same sequence number.
void CArtNetManager::SendDmx(int node, int port, unsigned char* levels)
{
    if (!udpSocket)
        return;
    CArtNetNode const& target = nodes.at(node);
    const int address = target.ports.at(port).address;
    dmxPacket[12] = char(sequence & 0xff);
    dmxPacket[13] = char(port);
    // The address goes low byte first: 0x0123 is sent as 0x23, then 0x01.
    dmxPacket[14] = char(address & 0xff);
    dmxPacket[15] = char((address >> 8) & 0xff);
    // The 18 header bytes and 512 levels fill the 530-byte packet exactly.
    std::memcpy(dmxPacket + DmxHeaderSize, levels, DmxSize);
    // Straight to the socket: QUdpSocket::writeDatagram allocates on every call.
    bool isV4 = false;
    const quint32 ip = target.host.toIPv4Address(&isV4);
    // If the host is not IPv4 or the direct send returns false, the same packet goes out through
    // Qt.
    if (!isV4 || !SendUdpTo(udpSocket->socketDescriptor(), ip, this->port, dmxPacket, sizeof dmxPacket))
        udpSocket->writeDatagram(dmxPacket, sizeof dmxPacket, target.host, this->port);
}

// With sync, one packet goes out before the step with the number stored at the previous sync, and
// one after it with the new number. The counter runs from 0 to 255 and wraps to 0.
void CArtNetManager::IncreaseDmxSeqNumber(bool sync)
{
    if (sync && udpSocket)
        udpSocket->writeDatagram(syncPacket, sizeof syncPacket, pollAddress, port);
    sequence = (sequence + 1) % 256;
    if (sync) {
        syncPacket[12] = char(sequence);
        if (udpSocket)
            udpSocket->writeDatagram(syncPacket, sizeof syncPacket, pollAddress, port);
    }
}
