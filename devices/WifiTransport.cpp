#include "DeviceManager.h"
#include "ExchangeScope.h"
#include "base/UdpSend.h"
#include "base/VXSleep.h"
#include <QCoreApplication>
#include <QNetworkInterface>
#include <QUdpSocket>
#include <algorithm>
#include <cstring>

using namespace VXFrame;

namespace {
const char bootLoaderText[] = "BOOTLOADER";
const char resetText[] = "RESET";
const int bootLoaderSize = sizeof bootLoaderText - 1;
const int resetSize = sizeof resetText - 1;
// The longest address text a discovery answer carries.
const int addressTextSize = 16;

QList<CDeviceManager::CHostAddress> AllHostAddresses()
{
    QList<CDeviceManager::CHostAddress> list;
    for (QNetworkInterface const& item : QNetworkInterface::allInterfaces())
        for (QNetworkAddressEntry const& entry : item.addressEntries())
            list.append({item.humanReadableName(), entry.ip().toString()});
    return list;
}

QString AddressText(QHostAddress const& address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}
}

// ---- Host addresses and the socket

bool CDeviceManager::IsPrivateAddress(QString const& address) const
{
    return privateAddresses.match(address).hasMatch();
}

QString CDeviceManager::GetIp(bool list)
{
    QString result;
    for (CHostAddress const& entry : hostAddresses ? hostAddresses() : AllHostAddresses()) {
        if (!IsPrivateAddress(entry.address))
            continue;
        if (!list)
            return entry.address;
        if (!result.isEmpty())
            result += '\n';
        result += entry.interfaceName + QStringLiteral(" : ") + entry.address;
    }
    return result;
}

bool CDeviceManager::Connect(QString const& address, bool bindToAddress)
{
    if (udpSocket) {
        udpSocket->abort();
        connected = false;
    } else {
        udpSocket = new QUdpSocket(this);
        connect(udpSocket, &QUdpSocket::readyRead, this, &CDeviceManager::ReadWifiData);
    }
    const QHostAddress local = bindToAddress ? QHostAddress(address) : QHostAddress(QHostAddress::AnyIPv4);
    if (!udpSocket->bind(local, quint16(localPort)))
        return false;
    localAddress = address;
    connected = true;
    return true;
}

bool CDeviceManager::SendWifiDatagram(QHostAddress const& to, const char* data, qint64 size)
{
    return connected && udpSocket && udpSocket->writeDatagram(data, size, to, quint16(devicePort)) == size;
}

bool CDeviceManager::SendToDevice(CWifiDevice* device, const unsigned char* frame, std::size_t size)
{
    // The tick's path: straight to the descriptor, which allocates nothing.
    if (connected && udpSocket && device->ipv4
        && SendUdpTo(udpSocket->socketDescriptor(), device->ipv4, quint16(devicePort), frame, size))
        return true;
    return SendWifiDatagram(device->hostAddress, reinterpret_cast<const char*>(frame), qint64(size));
}

bool CDeviceManager::SendTxToDevice(CWifiDevice* device)
{
    return SendToDevice(device, txBuffer, std::size_t(PayloadLength(txBuffer)) + Overhead);
}

bool CDeviceManager::SendTxDatagram(QHostAddress const& to)
{
    return SendWifiDatagram(to, reinterpret_cast<const char*>(txBuffer), PayloadLength(txBuffer) + Overhead);
}

// ---- Discovery

QString CDeviceManager::BroadcastAddress() const
{
    if (!discoveryAddress.isEmpty())
        return discoveryAddress;
    return localAddress.left(localAddress.lastIndexOf('.')) + QStringLiteral(".255");
}

void CDeviceManager::SearchWifiDevices()
{
    // The resends go out of txBuffer: nothing else may use it meanwhile.
    if (!connected || localAddress.isEmpty() || !BeginExchange())
        return;
    ExchangeScope scope{*this};
    const QHostAddress to(BroadcastAddress());
    const QByteArray text = localAddress.toLatin1();
    InitTransmitBuffer(CmdDiscovery, ConfigOffset, GroupConfig, (unsigned short)std::min(text.size(), int(MaxPayload)));
    txBuffer[DirectionOffset] = DirRead;
    std::memcpy(txBuffer + PayloadOffset, text.constData(), txLength);
    EncryptPacket(WifiKeyIndex);
    SetTxChecksum();

    searching = true;
    foundAddresses.clear();
    foundReady.clear();
    const qint64 start = VXElapsed();
    while (VXElapsed() - start < DiscoveryMs) {
        SendTxDatagram(to);
        VXSleep(DiscoveryResendMs);
        ProcessWaitEvents();
    }
    openingUntil = VXElapsed() + OpeningMs;
}

qint64 CDeviceManager::OpeningLeft() const
{
    return openingUntil < 0 ? -1 : qMax<qint64>(0, openingUntil - VXElapsed());
}

int CDeviceManager::GetNumberOfConnectedWifiDevices()
{
    searching = false;
    return foundAddresses.size();
}

void CDeviceManager::TakeDiscoveryAnswer(QHostAddress const& sender)
{
    DecryptPacket(WifiKeyIndex);
    // Enciphered with another key, or not from the interface it names.
    if (!RxMarkersRight() || foundAddresses.size() >= MaxFoundInterfaces)
        return;
    // The address text ends at a zero byte, and never beyond the payload.
    const char* text = reinterpret_cast<const char*>(rxBuffer + PayloadOffset);
    const int limit = std::min(RxLength(), addressTextSize);
    int size = 0;
    while (size < limit && text[size])
        ++size;
    const QString address = QString::fromLatin1(text, size);
    if (address == localAddress || !IsPrivateAddress(address) || foundAddresses.contains(address)
        || address != AddressText(sender))
        return;
    foundAddresses.append(address);
    foundReady.append(true);
}

// ---- Opening

CWifiDevice* CDeviceManager::OpenWifiDevice(int n)
{
    // Inside another exchange nothing can be sent: the entry stays for later.
    if (!connected || n < 0 || n >= foundAddresses.size() || ExchangeInProgress())
        return nullptr;
    auto* device = new CWifiDevice(foundAddresses[n], WifiKeyIndex);
    // The address orders the interface list.
    device->identityText = device->ipAddress;
    device->inBootCode = !foundReady[n];
    foundAddresses.removeAt(n);
    foundReady.removeAt(n);
    // Left to the firmware upload, which finds it in the lists.
    if (device->inBootCode) {
        wifiDevices.append(device);
        AddDevice(device);
        return nullptr;
    }
    // Each handshake gets its share of the opening's time left, so that
    // hosts that never answer keep none of the others closed.
    const qint64 left = OpeningLeft();
    if (left == 0 || !OpenWifiInterface(device, left < 0 ? qint64(HandshakeTimeoutMs) : left / (foundAddresses.size() + 1))) {
        delete device;
        return nullptr;
    }
    wifiDevices.append(device);
    AddDevice(device);
    return device;
}

bool CDeviceManager::OpenWifiInterface(CWifiDevice* device, qint64 limitMs)
{
    if (!BeginExchange())
        return false;
    int result = NotSent;
    {
        ExchangeScope scope{*this};
        InitTransmitBuffer(CmdOpenInterface, ConfigOffset, GroupConfig, 0);
        ExpectReplyTo();
        EncryptPacket(device->keyIndex);
        SetTxChecksum();
        DropWaitingDatagrams();
        result = AwaitWifiReply(device, qBound<qint64>(0, limitMs, HandshakeTimeoutMs));
    }
    if (result == Sent) {
        device->interfaceOpen = true;
        return true;
    }
    if (result == NotSent)
        return false;
    // One close, not awaited: a host that did not answer the open will not
    // answer it either. Marked open only so that it goes out.
    device->interfaceOpen = true;
    InitTransmitBuffer(CmdCloseInterface, ConfigOffset, GroupConfig, 0);
    SendReceiveWifiData(device, false, false);
    RemoveWifiDevice(device);
    return false;
}

// ---- Exchanges

void CDeviceManager::ProcessWaitEvents()
{
    // Input stays queued for the main loop: a dialog run from here would
    // hold the exchange, and every output with it, until it closed.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CDeviceManager::TakeWifiDatagrams()
{
    while (udpSocket && udpSocket->hasPendingDatagrams())
        ReadWifiData();
}

void CDeviceManager::DropWaitingDatagrams()
{
    replyFrom.clear();
    TakeWifiDatagrams();
}

int CDeviceManager::AwaitWifiReply(CWifiDevice* device, qint64 limitMs)
{
    QHostAddress const& to = device->hostAddress;
    // An open interface that sends "RESET" meanwhile is gone: no use waiting.
    const bool wasOpen = device->interfaceOpen;
    replyReceived = false;
    replyFrom = to;
    const qint64 start = VXElapsed();
    int result = NoReply;
    bool due = true;
    qint64 sentAt = start;
    for (;;) {
        if (due) {
            if (!SendTxDatagram(to)) {
                result = NotSent;
                break;
            }
            sentAt = VXElapsed();
        }
        // The reply is looked for in short steps: an answering interface
        // costs the tick a few milliseconds, not a whole resend period.
        VXSleep(WifiPollMs);
        ProcessWaitEvents();
        if (replyReceived) {
            result = Sent;
            break;
        }
        const qint64 now = VXElapsed();
        if ((limitMs >= 0 && now - start >= limitMs) || (wasOpen && !device->interfaceOpen))
            break;
        due = now - sentAt >= WifiResendMs;
    }
    replyFrom.clear();
    return result;
}

int CDeviceManager::SendReceiveWifiData(CWifiDevice* device, bool wantReply, bool useTimeout)
{
    return ExchangeWifi(device, wantReply, false, useTimeout ? qint64(ReplyTimeoutMs) : -1);
}

int CDeviceManager::SendReceiveWifiDmx(CWifiDevice* device, bool wantReply)
{
    return ExchangeWifi(device, wantReply, true, ReplyTimeoutMs);
}

int CDeviceManager::ExchangeWifi(CWifiDevice* device, bool wantReply, bool tick, qint64 limitMs)
{
    if (!device->interfaceOpen || !BeginExchange())
        return NotSent;
    ExchangeScope scope{*this};
    const int port = txBuffer[GroupOffset] == GroupDmx && txBuffer[DirectionOffset] == DirRead ? txBuffer[PortOffset] - 1 : -1;
    if (wantReply && tick && ((port >= 0 && (device->mutedPorts >> port & 1)) || !TakeTurn(device, port)))
        return NoReply;
    ExpectReplyTo();
    EncryptPacket(device->keyIndex);
    SetTxChecksum();
    if (!wantReply)
        return SendTxToDevice(device) ? Sent : NotSent;
    if (!tick)
        SettleRequest(device);
    // Late answers to an earlier request would pass for this one's.
    DropWaitingDatagrams();
    if (!device->interfaceOpen)
        return NotSent;
    const qint64 sentAt = VXElapsed();
    const int result = tick ? AwaitTickReply(device) : AwaitWifiReply(device, limitMs);
    if (result == NoReply && tick && port >= 0 && NoSuchPort(strayPort))
        StrayReply(device, port);
    if (result == Sent && port >= 0)
        device->strayReplies[port] = 0;
    // A port answered only for one the interface does not have is waited
    // for no more: that would drop the interface, its other port with it.
    const bool muted = port >= 0 && (device->mutedPorts >> port & 1);
    if (result == NoReply && tick && !muted) {
        // Its reply may still come: nothing else is asked until then.
        KeepRequest(device, port, sentAt);
    } else if (result == NoReply && !tick) {
        // Deleted once the outermost command returns.
        device->interfaceOpen = false;
        RemoveWifiDevice(device);
    }
    return result;
}

bool CDeviceManager::TakeTurn(CWifiDevice* device, int port)
{
    // A reply that came meanwhile frees the interface.
    TakeWifiDatagrams();
    const qint64 now = VXElapsed();
    // Nobody asked again for long: the request was given up, and its silence
    // does not count (the port may have turned output meanwhile).
    if (device->requestSince >= 0 && now - device->requestSentAt > SilenceGapMs)
        device->requestSince = -1;
    if (device->requestSince >= 0) {
        if (now - device->requestSince >= ReplyTimeoutMs) {
            device->interfaceOpen = false;
            RemoveWifiDevice(device);
            return false;
        }
        // Sent again when due (a datagram may be lost), with the tick's
        // wait for its reply: any reply is that port's.
        if (now - device->requestSentAt >= TickResendMs && SendToDevice(device, device->request, std::size_t(device->requestSize))) {
            device->requestSentAt = now;
            ++device->requestSends;
            while (device->requestSince >= 0 && device->interfaceOpen && VXElapsed() - now < DmxReplyWaitMs) {
                VXSleep(WifiPollMs);
                TakeWifiDatagrams();
            }
        }
    }
    if (device->requestSince >= 0 || device->quietUntil > now) {
        // The port kept waiting stays first while it keeps asking.
        if (port != device->requestPort && (device->nextPort < 0 || device->nextPort == port)) {
            device->nextPort = port;
            device->nextPortAt = now;
        }
        return false;
    }
    if (device->nextPort >= 0 && device->nextPort != port && now - device->nextPortAt < TurnKeptMs)
        return false;
    device->nextPort = -1;
    return true;
}

void CDeviceManager::ExpectReplyTo()
{
    replyPort = txBuffer[PortOffset];
    replyGroup = txBuffer[GroupOffset];
    replyCommand = CommandByte(txBuffer);
    replySequence = txBuffer[SequenceOffset];
}

void CDeviceManager::KeepRequest(CWifiDevice* device, int port, qint64 sentAt)
{
    device->requestSince = device->requestSentAt = sentAt;
    device->requestSends = 1;
    device->requestPort = port;
    device->requestGroup = replyGroup;
    device->requestSize = std::min(PayloadLength(txBuffer) + int(Overhead), int(sizeof device->request));
    std::memcpy(device->request, txBuffer, std::size_t(device->requestSize));
}

void CDeviceManager::SettleRequest(CWifiDevice* device)
{
    const qint64 start = VXElapsed();
    while ((device->requestSince >= 0 || device->quietUntil > VXElapsed()) && device->interfaceOpen
        && VXElapsed() - start < WifiResendMs) {
        VXSleep(WifiPollMs);
        TakeWifiDatagrams();
    }
    device->requestSince = device->quietUntil = -1;
}

CWifiDevice* CDeviceManager::AwaitingFrom(QHostAddress const& sender) const
{
    for (CWifiDevice* device : wifiDevices)
        if ((device->requestSince >= 0 || device->quietUntil > VXElapsed())
            && device->hostAddress.isEqual(sender, QHostAddress::TolerantConversion))
            return device;
    return nullptr;
}

void CDeviceManager::StrayReply(CWifiDevice* device, int port)
{
    if (port < 0 || port > 1 || (device->mutedPorts >> port & 1) || ++device->strayReplies[port] < StrayRepliesMuting)
        return;
    device->mutedPorts |= 1 << port;
    if (device->requestPort == port)
        device->requestSince = -1;
    deviceNotes << QStringLiteral("WiFi interface %1 answers the reads of port %2 for a port it does not have: "
                                  "port %2's input is no longer read.")
                       .arg(device->ipAddress, QChar('A' + port));
    TellDeviceNotes();
}

int CDeviceManager::AwaitTickReply(CWifiDevice* device)
{
    replyReceived = false;
    strayPort = 0;
    replyFrom = device->hostAddress;
    const qint64 sentAt = VXElapsed();
    int result = NotSent;
    if (SendTxToDevice(device)) {
        // Only the socket is read: nothing else runs inside the tick, and
        // the request is not resent.
        result = NoReply;
        while (device->interfaceOpen) {
            VXSleep(WifiPollMs);
            TakeWifiDatagrams();
            if (replyReceived) {
                result = Sent;
                break;
            }
            if (VXElapsed() - sentAt >= DmxReplyWaitMs)
                break;
        }
    }
    replyFrom.clear();
    return result;
}

// ---- Late read replies

bool CDeviceManager::TakeLateReply(CWifiDevice* device)
{
    // rxBuffer may hold a reply its command has not copied yet: it is put
    // back as it was.
    unsigned char kept[BufferSize];
    std::memcpy(kept, rxBuffer, sizeof kept);
    const std::size_t keptCount = rxCount, keptExpected = rxExpected, keptRead = bytesRead;
    const bool keptHeader = rxHeaderFound, keptComplete = rxComplete;
    std::memcpy(rxBuffer, datagram, bytesRead);
    const bool frame = CheckDatagram(bytesRead);
    if (frame) {
        DecryptPacket(WifiKeyIndex);
        const bool answers = RxMarkersRight() && rxBuffer[GroupOffset] == device->requestGroup;
        if (answers && device->requestPort >= 0 && device->requestSince >= 0 && NoSuchPort(rxBuffer[PortOffset])) {
            StrayReply(device, device->requestPort);
        } else if (answers && RxForPort(device->requestPort + 1)) {
            if (device->requestPort >= 0)
                device->strayReplies[device->requestPort] = 0;
            // A request sent again may bring a second reply, about as late
            // as this one: it is taken for the same port meanwhile. Not
            // for long though: after a silence this reply answers one of
            // the latest sends, not the first, and the input would stay
            // frozen about as long again.
            const qint64 now = VXElapsed();
            if (device->requestSince >= 0 && device->requestSends > 1)
                device->quietUntil = std::min(device->requestSentAt + (now - device->requestSince) + TickResendMs,
                    now + LateQuietMs);
            device->requestSince = -1;
            device->latePort = device->requestPort;
            device->lateCount = std::min(RxLength(), int(sizeof device->lateLevels));
            std::memcpy(device->lateLevels, rxBuffer + PayloadOffset, std::size_t(device->lateCount));
        }
    }
    std::memcpy(rxBuffer, kept, sizeof kept);
    rxCount = keptCount;
    rxExpected = keptExpected;
    bytesRead = keptRead;
    rxHeaderFound = keptHeader;
    rxComplete = keptComplete;
    return frame;
}

// ---- Reception

void CDeviceManager::ReadWifiData()
{
    while (udpSocket && udpSocket->hasPendingDatagrams()) {
        QHostAddress sender;
        const qint64 size = udpSocket->readDatagram(reinterpret_cast<char*>(datagram), sizeof datagram, &sender);
        if (size < 0)
            return;
        if (size == 0)
            continue;
        bytesRead = std::size_t(size);
        if (rawReplyMode) {
            // Only the interface being updated answers for its boot loader.
            if (rawReplyFrom.isNull() || !rawReplyFrom.isEqual(sender, QHostAddress::TolerantConversion))
                continue;
            if (rawReplies.size() < MaxRawReplies)
                rawReplies.append(QByteArray(reinterpret_cast<const char*>(datagram), int(bytesRead)));
            replyReceived = true;
            continue;
        }
        // Only a datagram that may be the awaited reply, or a discovery
        // answer, goes to rxBuffer: a reply taken earlier stays there for its
        // command, whatever arrives after it.
        if (searching || (!replyFrom.isNull() && replyFrom.isEqual(sender, QHostAddress::TolerantConversion))) {
            std::memcpy(rxBuffer, datagram, bytesRead);
            if (CheckDatagram(bytesRead)) {
                if (searching) {
                    TakeDiscoveryAnswer(sender);
                } else {
                    DecryptPacket(WifiKeyIndex);
                    // Enciphered with another key: not a reply, however
                    // right its checksum. Nor is the late second reply to
                    // an earlier request that was sent again, or a late
                    // discovery answer: replies echo their request's header.
                    if (RxMarkersRight() && RxForRequest(replyGroup, replyCommand, replySequence)) {
                        if (RxForPort(replyPort)) {
                            replyFrom.clear();
                            replyReceived = true;
                        } else {
                            strayPort = rxBuffer[PortOffset];
                        }
                    }
                }
                continue;
            }
            // A frame cut short or with a bad checksum.
            if (rxHeaderFound)
                continue;
        } else if (CWifiDevice* awaiting = AwaitingFrom(sender)) {
            if (TakeLateReply(awaiting))
                continue;
        }
        if (searching) {
            const QString address = AddressText(sender);
            if (bytesRead >= std::size_t(bootLoaderSize) && std::memcmp(datagram, bootLoaderText, bootLoaderSize) == 0
                && !foundAddresses.contains(address) && foundAddresses.size() < MaxFoundInterfaces) {
                foundAddresses.append(address);
                foundReady.append(false);
            }
            continue;
        }
        if (bytesRead < std::size_t(resetSize) || std::memcmp(datagram, resetText, resetSize) != 0)
            continue;
        for (CWifiDevice* device : wifiDevices) {
            if (!device->hostAddress.isEqual(sender, QHostAddress::TolerantConversion))
                continue;
            SendWifiDatagram(sender, resetText, resetSize);
            device->interfaceOpen = false;
            RemoveWifiDevice(device);
            return;
        }
    }
}

void CDeviceManager::ReadWifiReply()
{
    DecryptPacket(WifiKeyIndex);
    replyReceived = true;
}
