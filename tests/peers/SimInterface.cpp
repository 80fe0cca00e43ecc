#include "SimInterface.h"
#include "base/VXSleep.h"
#include "devices/DeviceManager.h"

namespace {
// Wire format: sync(8) length(2, LE) tail(16, enciphered) payload(L) sum(3, BE).
const QByteArray sync = QByteArray::fromHex("55aa55110055aaff");
const int tailStart = 10;
const int payloadStart = 26;
const int frameExtra = 29;
const int largestPayload = 531;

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
    unsigned long sum = 0;
    for (int i = 0; i < count; ++i)
        sum += quint8(bytes[i]);
    return sum;
}

QByteArray CSimInterface::BuildFrame(QByteArray const& headerTail, QByteArray const& payload) const
{
    QByteArray frame = sync;
    frame.append(char(payload.size() & 0xFF)).append(char(payload.size() >> 8));
    frame.append(headerTail.left(16).leftJustified(16, '\0'));
    frame.append(payload);
    Blocks(frame, payload.size(), [this](unsigned char* block) { encrypt.Encrypt(block); });
    const unsigned long sum = Sum(frame, frame.size());
    frame.append(char(sum >> 16)).append(char(sum >> 8)).append(char(sum));
    return frame;
}

bool CSimInterface::DecodeFrame(QByteArray const& frame, CSimRequest& request) const
{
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

bool CSimInterface::Answer(CSimRequest const& request, QByteArray& headerTail, QByteArray& payload)
{
    payload.clear();
    // Header byte 16 and on, in the tail that starts at byte 10.
    const int configData = 16 - tailStart;
    const bool read = request.direction == 0x10;
    if (request.group == 0x40) {
        payload = firmware;
        return read && request.firmwareCommand == 0x41;
    }
    if (request.group == 0x10 || request.group == 0x12) {
        if (request.port < 1 || request.port > 2)
            return false;
        const int port = request.port - 1;
        if (read) {
            payload = inputUniverse[port];
            return request.group == 0x10;
        }
        ++dmxFrames[port];
        dmxLevels[port] = request.payload;
        // A plain write wants no reply.
        payload = triggers;
        return request.group == 0x12;
    }
    if (request.group != 0x30)
        return false;
    switch (request.configCommand) {
    case 0x11:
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
    if (faults.noReply || !Answer(request, tail, payload))
        return QByteArray();
    if (faults.shortLength >= 0)
        payload.truncate(faults.shortLength);
    QByteArray frame = BuildFrame(tail, payload);
    if (faults.wrongHeader)
        frame[3] = char(frame[3] ^ 0xFF);
    if (faults.badChecksum)
        frame[frame.size() - 1] = char(frame[frame.size() - 1] ^ 0x01);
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

void CSimInterface::ParseUsb()
{
    for (;;) {
        const int at = usbIn.indexOf(sync);
        if (at < 0) {
            // Keep what may be the start of a header.
            usbIn = usbIn.right(sync.size() - 1);
            return;
        }
        usbIn.remove(0, at);
        if (usbIn.size() < 10)
            return;
        const int length = LengthField(usbIn);
        if (length > largestPayload) {
            ++badFrames;
            usbIn.remove(0, 1);
            continue;
        }
        if (usbIn.size() < length + frameExtra)
            return;
        CSimRequest request;
        if (!DecodeFrame(usbIn.left(length + frameExtra), request)) {
            ++badFrames;
            usbIn.remove(0, 1);
            continue;
        }
        usbIn.remove(0, length + frameExtra);
        requests.append(request);
        const QByteArray reply = Reply(request);
        if (!reply.isEmpty())
            usbOut.append({reply, VXElapsed() + faults.lateMs});
    }
}

int CSimInterface::UsbBytesWaiting() const
{
    const qint64 now = VXElapsed();
    int count = 0;
    for (Pending const& p : usbOut) {
        if (p.readyAt > now)
            break;
        count += p.bytes.size();
    }
    return faults.pieceSize > 0 ? qMin(count, faults.pieceSize) : count;
}

QByteArray CSimInterface::ReadUsb(int maxBytes)
{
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
    if (!DecodeFrame(datagram, request)) {
        ++badFrames;
        return QByteArray();
    }
    requests.append(request);
    if (request.group == 0x30 && request.configCommand == 0x91 && request.direction == 0x10) {
        if (bootLoader)
            return "BOOTLOADER";
        if (faults.noReply)
            return QByteArray();
        return BuildFrame(request.frame.mid(tailStart, 16), wifiAddress);
    }
    return bootLoader ? QByteArray() : Reply(request);
}
