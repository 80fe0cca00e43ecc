/*
 * Plays the interface at the far end of a USB or datagram connection. USB bytes collect in usbIn,
 * ParseUsb cuts them into frames, Reply has Answer read or change the simulated state and wraps
 * the result with BuildFrame, and usbOut holds it until it is due for ReadUsb. AnswerDatagram
 * takes one whole request and returns its answer directly, using the same state. A firmware
 * request with the right code switches both paths to the boot loader, where BootPacket handles a
 * different packet format until a reset command. The faults settings damage, delay or suppress
 * replies.
 */
#include "SimInterface.h"
#include "base/VXSleep.h"
#include "devices/DeviceManager.h"
#include <utility>

namespace {
// Wire format: sync(8) length(2, LE) tail(16, enciphered) payload(L) sum(3, BE).
const QByteArray sync = QByteArray::fromHex("55aa55110055aaff");
// These follow from the layout: 8 + 2 = 10, 10 + 16 = 26, and 26 + 3 = 29 bytes for a frame
// without payload.
const int tailStart = 10;
const int payloadStart = 26;
const int frameExtra = 29;
const int largestPayload = 531;

// Needs at least 10 bytes. The low byte comes first: 13 02 gives 0x0213, which is 531, the largest
// payload accepted.
int LengthField(QByteArray const& frame)
{
    return quint8(frame[8]) | (quint8(frame[9]) << 8);
}

// The tail and each whole 16-byte payload block, in place.
template <typename F>
void Blocks(QByteArray& frame, int length, F crypt)
{
    unsigned char* data = reinterpret_cast<unsigned char*>(frame.data());
    crypt(data + tailStart);
    // What is left over after the last whole block stays in clear: of 531 bytes, 33 blocks cover
    // 528 and 3 go as they are.
    for (int k = 0; k < length / 16; ++k)
        crypt(data + payloadStart + 16 * k);
}
}

CSimInterface::CSimInterface(QByteArray const& key)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(key.constData());
    encrypt.SetEncryptKey(bytes);
    decrypt.SetDecryptKey(bytes);
}

unsigned long CSimInterface::Sum(QByteArray const& bytes, int count)
{
    // Three bytes are enough for the largest frame accepted: 557 bytes of 255 add up to 142035, or
    // 0x022AD3.
    unsigned long sum = 0;
    for (int i = 0; i < count; ++i)
        sum += quint8(bytes[i]);
    return sum;
}

QByteArray CSimInterface::BuildFrame(QByteArray const& headerTail, QByteArray const& payload) const
{
    QByteArray frame = sync;
    frame.append(char(payload.size() & 0xFF)).append(char(payload.size() >> 8));
    // The tail is cut or zero-filled to exactly 16 bytes, or the payload would start at the wrong
    // offset.
    frame.append(headerTail.left(16).leftJustified(16, '\0'));
    frame.append(payload);
    Blocks(frame, payload.size(), [this](unsigned char* block) { encrypt.Encrypt(block); });
    // Taken over the enciphered bytes, so it must follow Blocks; DecodeFrame checks it before
    // deciphering.
    const unsigned long sum = Sum(frame, frame.size());
    frame.append(char(sum >> 16)).append(char(sum >> 8)).append(char(sum));
    return frame;
}

bool CSimInterface::DecodeFrame(QByteArray const& frame, CSimRequest& request) const
{
    // The size test guards the reads of the length bytes. Bytes after the end of the frame are
    // ignored.
    if (frame.size() < frameExtra || !frame.startsWith(sync))
        return false;
    const int length = LengthField(frame);
    if (length > largestPayload || frame.size() < length + frameExtra)
        return false;
    const unsigned long sum = Sum(frame, payloadStart + length);
    const int at = payloadStart + length;
    if (quint8(frame[at]) != ((sum >> 16) & 0xFF) || quint8(frame[at + 1]) != ((sum >> 8) & 0xFF)
        || quint8(frame[at + 2]) != (sum & 0xFF))
        return false;
    QByteArray plain = frame.left(length + frameExtra);
    Blocks(plain, length, [this](unsigned char* block) { decrypt.Decrypt(block); });
    auto byte = [&plain](int offset) { return int(quint8(plain[offset])); };
    // Holds the deciphered tail and payload, which lets Reply reuse the tail; the last three bytes
    // are still the sum of the enciphered form.
    request.frame = plain;
    request.length = length;
    request.sequence = byte(10);
    request.port = byte(12);
    request.direction = byte(13);
    request.group = byte(14);
    request.configCommand = byte(15);
    request.configData = plain.mid(16, 3);
    request.firmwareCommand = byte(19);
    request.saCommand = byte(20);
    request.saScene = byte(21);
    // High byte first, unlike the frame's length field.
    request.saStep = (byte(22) << 8) | byte(23);
    request.payload = plain.mid(payloadStart, length);
    return true;
}

QByteArray CSimInterface::EncodeModelName(QString const& name)
{
    QByteArray bytes(16, '\0');
    CDeviceManager::StrToHexa(name, reinterpret_cast<unsigned char*>(bytes.data()), 16);
    return bytes;
}

// Returns whether a reply is due; false means silence, though the request may still have changed
// the state. The header tail comes in as a copy of the request's, so what isn't changed here is
// echoed.
bool CSimInterface::Answer(CSimRequest const& request, QByteArray& headerTail, QByteArray& payload)
{
    payload.clear();
    // Header byte 16 and on, in the tail that starts at byte 10.
    const int configData = 16 - tailStart;
    const bool read = request.direction == 0x10;
    if (request.group == 0x40) {
        payload = request.firmwareCommand == 0x41 ? firmware : firmwareReads.value(request.firmwareCommand);
        return read && (request.firmwareCommand == 0x41 || firmwareReads.contains(request.firmwareCommand));
    }
    if (request.group == 0x10 || request.group == 0x12) {
        // Ports count from 1 on the wire and from 0 in the arrays.
        if (request.port < 1 || request.port > 2)
            return false;
        const int port = request.port - 1;
        // With asRead, a group 0x12 write is answered from the input universe, and its levels are
        // not stored.
        if (read || (faults.asRead && request.group == 0x12)) {
            payload = inputUniverse[faults.otherPort ? 1 - port : port];
            // The first byte then shows which request a reply belongs to.
            if (stampReads && !payload.isEmpty())
                payload[0] = char(request.sequence);
            return request.group == 0x10 || !read;
        }
        ++dmxFrames[port];
        dmxLevels[port] = request.payload;
        // A plain write wants no reply.
        payload = triggers;
        return request.group == 0x12;
    }
    if (request.group == 0x50) {
        switch (request.saCommand) {
        case 0x10: saOpen = true; return true;
        case 0x80: saOpen = false; return true;
        case 0xC0: saMemory.clear(); ++saErases; return true;
        case 0xB0: payload = saSizeReply; return read;
        case 0x90: payload = saStatsReply; return read;
        default: break;
        }
        // Bit 0 of the command marks a read and is masked out, so a read finds what the matching
        // write stored. Command 0x21 with port 1, scene 2 and step 3 gives 0x200100020003, the
        // same as command 0x20.
        const quint64 key = quint64(request.saCommand & 0xFE) << 40 | quint64(request.port) << 32
            | quint64(request.saScene) << 16 | quint64(request.saStep);
        if (request.saCommand & 1) {
            // A key that was not written before gives an empty payload, but still a reply.
            payload = saMemory.value(key);
            return read;
        }
        saMemory[key] = request.payload;
        return !read;
    }
    if (request.group != 0x30)
        return false;
    switch (request.configCommand) {
    case 0x11:
        // Exactly three bytes are put in, padded or cut, so the tail keeps its length.
        headerTail.replace(configData, 3, defaultConfig.leftJustified(3, '\0', true));
        return true;
    case 0x50:
        speed = request.payload.left(4);
        return true;
    case 0x51:
        payload = speed;
        return true;
    case 0x60:
        inOut = quint8(request.configData[0]);
        return true;
    case 0x61:
        headerTail[configData] = char(inOut);
        return true;
    case 0x70:
        productRef = request.payload.left(16);
        return true;
    case 0x71:
        payload = productRef;
        return true;
    // Open and close interface, and the WiFi configurations (recorded).
    case 0x80:
    case 0x82:
    case 0xA0:
    case 0xC0:
    case 0xD0:
        return true;
    default:
        return false;
    }
}

QByteArray CSimInterface::Reply(CSimRequest const& request)
{
    QByteArray tail = request.frame.mid(tailStart, 16);
    QByteArray payload;
    // With noReply set Answer isn't called, so the request leaves the simulated state unchanged.
    if (faults.noReply || !Answer(request, tail, payload))
        return QByteArray();
    // Faults up to BuildFrame alter the content and still get a matching sum; those after it
    // damage the finished frame. For otherPort, 3 - port swaps 1 and 2, in step with the universe
    // Answer picked.
    if (faults.noPort)
        tail[12 - tailStart] = 0;
    else if (faults.otherPort && request.group == 0x10 && request.direction == 0x10)
        tail[12 - tailStart] = char(3 - request.port);
    if (faults.asRead && request.group == 0x12) {
        tail[13 - tailStart] = 0x10;
        tail[14 - tailStart] = 0x10;
    }
    // A negative value switches this off; 0 is a real setting and empties the payload.
    if (faults.shortLength >= 0)
        payload.truncate(faults.shortLength);
    QByteArray frame = BuildFrame(tail, payload);
    if (faults.wrongHeader)
        frame[3] = char(frame[3] ^ 0xFF);
    if (faults.badChecksum)
        frame[frame.size() - 1] = char(frame[frame.size() - 1] ^ 0x01);
    // Written after the sum was taken, so a changed length also makes the sum wrong.
    if (faults.declaredLength >= 0) {
        frame[8] = char(faults.declaredLength & 0xFF);
        frame[9] = char(faults.declaredLength >> 8);
    }
    return faults.strayBytes + frame;
}

void CSimInterface::WriteUsb(QByteArray const& bytes)
{
    usbIn.append(bytes);
    ParseUsb();
}

bool CSimInterface::EntersBootLoader(CSimRequest const& request)
{
    if (request.group != 0x40 || request.direction != 0x20 || request.firmwareCommand != 0x10)
        return false;
    // The test for an empty code keeps a request without payload from matching a code that was not
    // set.
    if (request.payload != requestCode || requestCode.isEmpty())
        return false;
    bootLoader = true;
    return true;
}

// The packet must not be empty; both callers see to that. Byte 0 is the whole size, byte 1 the low
// 8 bits of the sum of the data, and the data starts with the command: a reset is 03 25 25.
QByteArray CSimInterface::BootPacket(QByteArray const& packet, bool usb)
{
    bootPackets.append(packet);
    const QByteArray ack = usb ? QByteArray::fromHex("00cc") : QByteArray::fromHex("cc");
    const QByteArray nak = usb ? QByteArray::fromHex("0033") : QByteArray::fromHex("33");
    const int size = quint8(packet[0]);
    const QByteArray data = packet.mid(2);
    // A size of at least 3 guarantees the command byte read below.
    if (size < 3 || size != packet.size() || quint8(Sum(data, data.size())) != quint8(packet[1]))
        return nak;
    // Each well-formed packet uses up one letter of the script; malformed ones don't. S and N
    // return before the command is carried out, and an empty script accepts.
    const char answer = bootScript.isEmpty() ? 'A' : bootScript[0];
    if (!bootScript.isEmpty())
        bootScript.remove(0, 1);
    if (answer == 'S')
        return QByteArray();
    if (answer == 'N')
        return nak;
    auto long32 = [&data](int at) {
        return quint32(quint8(data[at])) << 24 | quint32(quint8(data[at + 1])) << 16 | quint32(quint8(data[at + 2])) << 8
            | quint8(data[at + 3]);
    };
    switch (quint8(data[0])) {
    case 0x21:
        // The command byte and two 4-byte numbers, high byte first, make 9 bytes.
        if (data.size() < 9)
            return nak;
        bootAddress = long32(1);
        bootSize = long32(5);
        bootImage.clear();
        return ack;
    case 0x24:
        // Datagrams carry an extra byte before the image data; it is recorded for inspection, not
        // checked here.
        if (usb) {
            bootImage.append(data.mid(1));
        } else if (data.size() >= 2) {
            bootToggles.append(quint8(data[1]));
            bootImage.append(data.mid(2));
        }
        return ack;
    case 0x23:
        if (!usb)
            return ack;
        // The host acknowledges the status packet, and ParseBootUsb needs this count to tell that
        // single byte from the size byte of a new packet.
        ++awaitedAcks;
        // A raw status is sent once and then emptied, so the next query gets the regular one.
        if (!rawStatus.isEmpty())
            return ack + std::exchange(rawStatus, QByteArray());
        // Same layout as a command: size 3, then the sum, which for one data byte equals the byte
        // itself.
        return ack + QByteArray(1, 3) + char(bootStatus) + char(bootStatus);
    case 0x25:
        // The reset gets no answer; after it, incoming bytes are parsed as frames again.
        bootLoader = false;
        ++bootResets;
        return QByteArray();
    default:
        return nak;
    }
}

void CSimInterface::ParseBootUsb()
{
    // The mode is tested on each round because BootPacket may end it.
    while (bootLoader && !usbIn.isEmpty()) {
        const int first = quint8(usbIn[0]);
        // Without an awaited acknowledgement, 0xCC would be taken as the size of a 204-byte
        // packet.
        if (awaitedAcks > 0 && (first == 0xCC || first == 0x33)) {
            --awaitedAcks;
            ++(first == 0xCC ? hostAcks : hostNaks);
            usbIn.remove(0, 1);
            continue;
        }
        // A zero can't be a packet size, so it is skipped; otherwise an empty packet would reach
        // BootPacket.
        if (first == 0) {
            usbIn.remove(0, 1);
            continue;
        }
        if (usbIn.size() < first)
            return;
        const QByteArray answer = BootPacket(usbIn.left(first), true);
        usbIn.remove(0, first);
        if (!answer.isEmpty())
            usbOut.append({answer, VXElapsed() + faults.lateMs});
    }
}

void CSimInterface::ParseUsb()
{
    if (bootLoader) {
        ParseBootUsb();
        return;
    }
    for (;;) {
        const int at = usbIn.indexOf(sync);
        if (at < 0) {
            // Keep what may be the start of a header.
            usbIn = usbIn.right(sync.size() - 1);
            return;
        }
        // Drops stray bytes before the header, so the offsets below count from its start.
        usbIn.remove(0, at);
        if (usbIn.size() < 10)
            return;
        const int length = LengthField(usbIn);
        // Tested before waiting for the rest, or a garbled length of 65535 would hold up the
        // parser. Removing one byte breaks this header, and the search moves on to the next.
        if (length > largestPayload) {
            ++badFrames;
            usbIn.remove(0, 1);
            continue;
        }
        if (usbIn.size() < length + frameExtra)
            return;
        CSimRequest request;
        // Only one byte is dropped here too, so a good frame that starts inside the bad one is
        // still found.
        if (!DecodeFrame(usbIn.left(length + frameExtra), request)) {
            ++badFrames;
            usbIn.remove(0, 1);
            continue;
        }
        usbIn.remove(0, length + frameExtra);
        requests.append(request);
        // Bytes already received after this frame belong to the boot loader, so they go straight
        // to its parser.
        if (EntersBootLoader(request)) {
            ParseBootUsb();
            return;
        }
        const QByteArray reply = Reply(request);
        // Each reply takes one delay from lateEach until the list is used up; then lateMs applies.
        if (!reply.isEmpty())
            usbOut.append({reply, VXElapsed() + (faults.lateEach.isEmpty() ? faults.lateMs : faults.lateEach.takeFirst())});
    }
}

int CSimInterface::UsbBytesWaiting() const
{
    const qint64 now = VXElapsed();
    int count = 0;
    for (Pending const& p : usbOut) {
        // Stops at the first reply not yet due, even if a later one is, so replies can't overtake
        // each other.
        if (p.readyAt > now)
            break;
        count += p.bytes.size();
    }
    return faults.pieceSize > 0 ? qMin(count, faults.pieceSize) : count;
}

QByteArray CSimInterface::ReadUsb(int maxBytes)
{
    // Limited to the bytes that are due, so the loop can't take from a later reply ahead of time.
    // A reply read in part keeps its remainder at the front of the queue.
    int want = qMin(maxBytes, UsbBytesWaiting());
    QByteArray out;
    while (want > 0 && !usbOut.isEmpty()) {
        QByteArray& bytes = usbOut.first().bytes;
        const int take = qMin(want, bytes.size());
        out.append(bytes.left(take));
        bytes.remove(0, take);
        want -= take;
        if (bytes.isEmpty())
            usbOut.removeFirst();
    }
    return out;
}

QByteArray CSimInterface::AnswerDatagram(QByteArray const& datagram)
{
    CSimRequest request;
    const bool frame = DecodeFrame(datagram, request);
    const bool discovery = frame && request.group == 0x30 && request.configCommand == 0x91 && request.direction == 0x10;
    // Discovery is the one framed request still answered in this mode; other datagrams go to
    // BootPacket and are recorded there, not in requests.
    if (bootLoader && !discovery)
        return datagram.isEmpty() ? QByteArray() : BootPacket(datagram, false);
    if (!frame) {
        ++badFrames;
        return QByteArray();
    }
    requests.append(request);
    if (EntersBootLoader(request))
        return announceBootLoader ? QByteArray(1, char(bootStatus)) : QByteArray();
    if (request.group == 0x30 && request.configCommand == 0x91 && request.direction == 0x10) {
        // The boot loader answers discovery with plain text instead of a frame.
        if (bootLoader)
            return "BOOTLOADER";
        // Discovery doesn't go through Reply, so this fault has to be tested here as well.
        if (faults.noReply)
            return QByteArray();
        return BuildFrame(request.frame.mid(tailStart, 16), wifiAddress);
    }
    return bootLoader ? QByteArray() : Reply(request);
}
