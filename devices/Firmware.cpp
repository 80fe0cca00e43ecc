/*
 * Replaces the firmware of a USB or WiFi interface through its boot loader and shows the progress
 * in a status window. An update reads the image, claims the exchange, asks the interface to enter
 * its boot loader, announces address and size, sends the image in chunks and finally sends a
 * reset. Each step goes through the packet methods, which add size and checksum and wait for
 * acknowledgements, and these use the raw port methods, where USB and WiFi part ways. Outgoing
 * packets share txBuffer, so the steps must run one after another inside one exchange. An
 * interface left in its boot loader is marked, so that the next try skips the entry request.
 */
#include "DeviceManager.h"
#include "ExchangeScope.h"
#include "base/IniFile.h"
#include "base/UserFile.h"
#include "base/VXSleep.h"
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstring>

using namespace VXFrame;

namespace {
enum { SettleMs = 2000, WifiSettleMs = 1000, RequestCodeSize = 16 };
// A finished packet in the layout of SendPacket: size 3 counts itself, the checksum and one
// command byte, and the checksum of a single byte is that byte. It is written raw, so no
// acknowledgement is awaited.
const unsigned char resetPacket[3] = {3, CDeviceManager::BootReset, CDeviceManager::BootReset};
}

// ---- Status window

void CDeviceManager::ShowFirmwareWnd(QWidget* parent)
{
    // The window is made on first use. Without a maker there is none, and the update runs on with
    // its messages dropped.
    if (!firmwareWnd && makeFirmwareWnd)
        firmwareWnd = makeFirmwareWnd(parent);
    if (firmwareWnd)
        firmwareWnd->ShowStatus();
}

void CDeviceManager::CloseFirmwareWnd()
{
    if (!firmwareWnd)
        return;
    firmwareWnd->CloseStatus();
    // The manager owns the window; clearing the pointer lets the next update make a new one.
    delete firmwareWnd;
    firmwareWnd = nullptr;
}

void CDeviceManager::FirmwareMessage(QString const& text)
{
    if (firmwareWnd)
        firmwareWnd->Message(text);
}

// ---- Images

QString CDeviceManager::FirmwareFile(CVXDevice const* device, unsigned long* address)
{
    // The address is filled in even when no file name is found, so callers must test the name.
    if (address)
        *address = device->transport == DeviceWifi ? WifiLoadAddress : UsbLoadAddress;
    if (device->transport == DeviceWifi)
        return QStringLiteral("KV02-W.aeb");
    if (device->transport != DeviceUsb)
        return QString();
    if (device->family == DeviceGen2)
        return QStringLiteral("KV02.aeb");
    if (device->family != DeviceGen1)
        return QString();
    // Any first version number other than 1 or 2, 0 included, selects the last image.
    switch (device->firmwareVersion[0]) {
    case 1: return QStringLiteral("KV01.aeb");
    case 2: return QStringLiteral("KV01-SA.aeb");
    default: return QStringLiteral("KV01-SA-2014.aeb");
    }
}

bool CDeviceManager::ReadFirmwareImage(QString const& name, QByteArray& image, QString& error) const
{
    image.clear();
    if (!QFileInfo::exists(name)) {
        error = QStringLiteral("Failed to open binary file");
        return false;
    }
    // An empty image would erase the interface and leave it nothing to run;
    // a device or pipe is never read.
    error = QStringLiteral("Bad firmware file");
    // The error text is set before this test and cleared only on success, so a file that is too
    // large, unreadable or empty leaves the same message.
    if (UserFile::Read(name, firmwareSizeLimit, image) != UserFile::Fits || image.isEmpty())
        return false;
    error.clear();
    return true;
}

// Sets the fields from which FirmwareFile later picks the image. For the first generation the
// enumerator itself becomes the first version number; for the second the version numbers stay as
// they were. An unknown value changes nothing and returns false.
bool CDeviceManager::SetFirmwareVersion(CUsbDevice* device, eFirmwareVersion version)
{
    switch (version) {
    case FirmwareGen1:
    case FirmwareGen1Sa:
    case FirmwareGen1Sa2014:
        device->family = DeviceGen1;
        device->productId = version == FirmwareGen1 ? UsbProductId : UsbProductId2;
        device->standAlone = version != FirmwareGen1;
        device->firmwareVersion[0] = quint8(version);
        return true;
    case FirmwareGen2:
        device->family = DeviceGen2;
        device->productId = UsbProductId2;
        device->standAlone = true;
        return true;
    }
    return false;
}

// ---- Updates

bool CDeviceManager::UpdateFirmware(CVXDevice* device, QString& error, QWidget* parent)
{
    // A failed data packet removes a WiFi record in the middle of the update, while the code after
    // it still compares and passes the pointer.
    const RecordHold hold(*this);
    if (device->transport == DeviceUsb)
        return UpdateUsbFirmware(static_cast<CUsbDevice*>(device), error, parent);
    if (device->transport == DeviceWifi)
        return UpdateWifiFirmware(static_cast<CWifiDevice*>(device), error, parent);
    return false;
}

void CDeviceManager::MarkInBootCode(CVXDevice* device)
{
    // The main loop must not send DMX into the boot loader; the handle stays
    // for the next try.
    device->inBootCode = true;
    // The negative count makes IsUsable false, and inBootCode is what still lets UpdateUsbFirmware
    // accept the interface.
    if (device->transport == DeviceUsb)
        static_cast<CUsbDevice*>(device)->failureCount = -1;
}

bool CDeviceManager::UpdateUsbFirmware(CUsbDevice* device, QString& error, QWidget* parent)
{
    // A negative count normally means that the interface is out of reach, but MarkInBootCode sets
    // it too, and such an interface must remain open to another upload.
    if (device->failureCount < 0 && !device->inBootCode) {
        error = QStringLiteral("Device is not responding");
        return false;
    }
    unsigned long address = 0;
    const QString name = FirmwareFile(device, &address);
    if (name.isEmpty()) {
        error = QStringLiteral("Unknown type of device");
        return false;
    }
    QByteArray image;
    // The image is read before the port is opened or the exchange begun, so a bad file leaves the
    // interface untouched.
    if (!ReadFirmwareImage(name, image, error))
        return false;
    // A handle closed after failed writes or a failed identification is
    // opened again for the upload.
    if (!device->handle)
        device->handle = OpenUsbComPort(device->ftdiIndex, device->serialNumber[0] ? device->serialNumber : nullptr,
            &device->latencyMs);
    // BeginExchange is tried only with an open handle; once it succeeds, the scope below has to
    // end the exchange on every path.
    if (!device->handle || !BeginExchange()) {
        error = QStringLiteral("Device is not responding");
        return false;
    }
    // Taken before the upload, because MarkInBootCode may set the flag during it.
    const bool startedInBootCode = device->inBootCode;
    bool result = false;
    {
        ExchangeScope scope{*this};
        ShowFirmwareWnd(parent);
        bool entered = false;
        const bool flashed = UpdateFlash(device, image, address, FirmwareChunk, &entered);
        VXSleep(SettleMs);
        if (!flashed) {
            error = QStringLiteral("Failed to download device");
            // A failure before the entry request was written leaves the normal firmware running,
            // so the interface is marked only when entered is set.
            if (entered && !startedInBootCode)
                MarkInBootCode(device);
        } else if (!WriteToPort(device, resetPacket, sizeof resetPacket)) {
            FirmwareMessage(QStringLiteral("Failed to send Reset command"));
            if (!startedInBootCode)
                MarkInBootCode(device);
        } else {
            FirmwareMessage(QStringLiteral("Successfully downloaded to device"));
            result = true;
        }
        VXSleep(SettleMs);
        CloseFirmwareWnd();
    }
    // Restarted from its boot loader: the main loop opens it afresh.
    if (startedInBootCode) {
        device->failureCount = -1;
        device->inBootCode = false;
        CloseUsbDevice(device);
    }
    return result;
}

bool CDeviceManager::UpdateWifiFirmware(CWifiDevice* device, QString& error, QWidget* parent)
{
    unsigned long address = 0;
    const QString name = FirmwareFile(device, &address);
    QByteArray image;
    if (!ReadFirmwareImage(name, image, error))
        return false;
    if (!BeginExchange()) {
        error = QStringLiteral("Device is not responding");
        return false;
    }
    bool result = false;
    {
        ExchangeScope scope{*this};
        ShowFirmwareWnd(parent);
        // ReadWifiBootBytes takes replies in order of arrival, so one left over from earlier would
        // pass for the first answer of the boot loader.
        rawReplies.clear();
        rawReplyFrom = device->hostAddress;
        rawReplyMode = true;
        const bool startedInBootCode = device->inBootCode;
        bool entered = false;
        const bool flashed = UpdateFlash(device, image, address, FirmwareChunk, &entered);
        // A failed data packet removed the record: it is deleted when this
        // exchange ends, and not touched before.
        const bool listed = wifiDevices.contains(device);
        VXSleep(SettleMs);
        if (!flashed) {
            error = QStringLiteral("Failed to download device");
            if (entered && !startedInBootCode && listed)
                MarkInBootCode(device);
        } else if (!WriteToPort(device, resetPacket, sizeof resetPacket)) {
            FirmwareMessage(QStringLiteral("Failed to send Reset command"));
            if (!startedInBootCode && listed)
                MarkInBootCode(device);
        } else {
            FirmwareMessage(QStringLiteral("Successfully downloaded to device"));
            result = true;
        }
        // Raw mode ends before the last pause, since no boot-loader answer is read after the
        // reset.
        rawReplyMode = false;
        rawReplyFrom.clear();
        rawReplies.clear();
        VXSleep(SettleMs);
        CloseFirmwareWnd();
    }
    return result;
}

// Uploads the image and leaves the reset to the caller. The value behind entered becomes true once
// the entry request is written or was not needed, so a caller can tell a failure before the boot
// loader from one inside it.
bool CDeviceManager::UpdateFlash(CVXDevice* device, QByteArray const& image, unsigned long address, unsigned int chunk, bool* entered)
{
    if (entered)
        *entered = false;
    // Two bytes of the buffer are kept for the command and the toggle that precede the chunk.
    if (image.isEmpty() || chunk == 0 || chunk > sizeof g_ucBuffer - 2)
        return false;
    const bool usb = device->transport == DeviceUsb;
    FirmwareMessage(QStringLiteral("Initializing Interface"));
    if (!PutInterfaceInBootCode(device)) {
        FirmwareMessage(QStringLiteral("Failed to Put Interface into Boot Code"));
        return false;
    }
    if (entered)
        *entered = true;
    const bool wasInBootCode = device->inBootCode;
    if (usb) {
        VXSleep(SettleMs);
        if (!FlushUsbBuffers(device)) {
            FirmwareMessage(QStringLiteral("Failed to Flush Buffers"));
            return false;
        }
    } else {
        VXSleep(WifiSettleMs);
        // Only an entry requested just now is followed by an opening status byte; for an interface
        // already in the boot loader the upload starts without one.
        if (!wasInBootCode) {
            unsigned char status = 0;
            unsigned char size = 1;
            if (!GetPacket(device, &status, &size)) {
                FirmwareMessage(QStringLiteral("Failed to Get Packet"));
                return false;
            }
            if (status != BootStatusOk) {
                FirmwareMessage(QStringLiteral("Bad Open Firmware Status"));
                return false;
            }
        }
    }
    FirmwareMessage(QStringLiteral("Erasing Flash..."));
    const quint32 size = quint32(image.size());
    g_ucBuffer[0] = BootDownload;
    // Address and size go out with the highest byte first. A size of 70000, or 0x11170, becomes 0,
    // 1, 0x11, 0x70.
    for (int i = 0; i < 4; ++i) {
        g_ucBuffer[1 + i] = quint8(address >> (24 - 8 * i));
        g_ucBuffer[5 + i] = quint8(size >> (24 - 8 * i));
    }
    // Nine bytes: the command, four of address and four of size.
    if (!SendDownLoadCommand(device, g_ucBuffer, 9)) {
        FirmwareMessage(QStringLiteral("Failed to Send Download Command"));
        return false;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(image.constData());
    quint32 sent = 0;
    unsigned char toggle = 0;
    // With 150 bytes and a chunk of 64, the packets carry 64, 64 and 22 bytes, and the messages
    // count 150, 86, 22 and, after the loop, 0.
    while (sent < size) {
        const unsigned int remaining = size - sent;
        const unsigned int n = qMin(remaining, chunk);
        FirmwareMessage(QStringLiteral("Uploading... (Remaining Bytes: %1)").arg(remaining));
        int at = 0;
        g_ucBuffer[at++] = BootSendData;
        // WiFi packets carry a toggle that runs 1, 0, 1 and so on. It changes per chunk and not
        // per attempt, so a packet resent by SendPacket keeps its value.
        if (!usb) {
            toggle ^= 1;
            g_ucBuffer[at++] = toggle;
        }
        std::memcpy(g_ucBuffer + at, data + sent, n);
        bool ok = SendPacket(device, g_ucBuffer, quint8(at + int(n)), 1);
        // Over USB the acknowledgement is not enough: the status is asked after every chunk, and
        // anything but BootStatusOk ends the upload.
        if (ok && usb) {
            unsigned char command = BootGetStatus;
            unsigned char status = 0;
            unsigned char room = 1;
            ok = SendPacket(device, &command, 1, 1) && GetPacket(device, &status, &room) && status == BootStatusOk;
        }
        if (!ok) {
            // A WiFi interface that fails here is closed and taken off the list; a USB record
            // stays for another try.
            if (!usb) {
                auto* wifi = static_cast<CWifiDevice*>(device);
                wifi->interfaceOpen = false;
                RemoveWifiDevice(wifi);
            }
            FirmwareMessage(QStringLiteral("Failed to Send Packet data"));
            return false;
        }
        sent += n;
    }
    FirmwareMessage(QStringLiteral("Uploading... (Remaining Bytes: 0)"));
    return true;
}

// True means that the request was written, or that the interface is in its boot loader already; no
// answer is awaited here.
bool CDeviceManager::PutInterfaceInBootCode(CVXDevice* device)
{
    if (device->inBootCode)
        return true;
    InitTransmitBuffer(CmdEnterBootLoader, FirmwareOffset, GroupFirmware, RequestCodeSize);
    QByteArray const& code = pIniFile->firmwareRequestCode;
    std::memset(txBuffer + PayloadOffset, 0, RequestCodeSize);
    // The code fills a fixed field: a shorter one is followed by zeros, a longer one is cut.
    std::memcpy(txBuffer + PayloadOffset, code.constData(), std::size_t(qMin(code.size(), int(RequestCodeSize))));
    // The payload has to be complete before it is encrypted, and the checksum is set last.
    EncryptPacket(device->keyIndex);
    SetTxChecksum();
    return WriteToPort(device, txBuffer, PayloadOffset + RequestCodeSize + 3);
}

// ---- Boot-loader packets

unsigned char CDeviceManager::CheckSum(const unsigned char* data, unsigned char n)
{
    // The sum wraps at 256: 200 and 100 give 44.
    unsigned char sum = 0;
    for (int i = 0; i < n; ++i)
        sum = quint8(sum + data[i]);
    return sum;
}

// Frames the data in txBuffer and, if wantAck is set, repeats it until it is acknowledged or the
// tries run out. The frame must stay in txBuffer meanwhile, because each repeat is sent from
// there.
bool CDeviceManager::SendPacket(CVXDevice* device, unsigned char* data, unsigned char n, unsigned long wantAck)
{
    // The size byte counts itself and the checksum.
    if (n > 253)
        return false;
    txBuffer[0] = quint8(n + 2);
    txBuffer[1] = CheckSum(data, n);
    std::memcpy(txBuffer + 2, data, n);
    const unsigned int length = n + 2u;
    if (!WriteToPort(device, txBuffer, length))
        return false;
    if (!wantAck)
        return true;
    const bool usb = device->transport == DeviceUsb;
    // USB answers with two bytes and WiFi with one; the last byte decides.
    const unsigned int answerSize = usb ? 2 : 1;
    // The first write counts as a try: if BootTries were 3, the packet would go out three times at
    // most. Only silence leads to a repeat; a read error or an answer other than zero and BootAck
    // fails at once.
    for (int tries = BootTries;;) {
        int result = 2;
        for (int reads = 0; reads < BootZeroReads; ++reads) {
            unsigned char answer[2] = {0, 0};
            result = ReadFromPort(device, answer, answerSize);
            if (result != 0)
                break;
            const unsigned char byte = answer[answerSize - 1];
            if (byte == BootAck)
                return true;
            if (byte != 0)
                return false;
            // A zero byte means no answer yet. If all the reads give zeros, this value makes it
            // count as a timeout.
            result = 2;
        }
        if (result < 0)
            return false;
        FirmwareMessage(QStringLiteral("TimeOut Error - Retrying"));
        if (--tries == 0)
            return false;
        // Bytes still queued from the failed attempt would otherwise be read as the answer to the
        // next one.
        if (usb && !FlushUsbBuffers(device)) {
            FirmwareMessage(QStringLiteral("Failed to Flush Buffers"));
            return false;
        }
        if (!WriteToPort(device, txBuffer, length))
            return false;
    }
}

// On entry size is the caller's room, on success the number of bytes delivered. USB packets are
// unframed, checked and acknowledged; a WiFi reply has no frame and must hold at least as many
// bytes as the room.
bool CDeviceManager::GetPacket(CVXDevice* device, unsigned char* buffer, unsigned char* size)
{
    const unsigned char room = *size;
    *size = 0;
    if (device->transport == DeviceWifi) {
        if (ReadFromPort(device, buffer, room) != 0)
            return false;
        *size = room;
        return true;
    }
    if (device->transport != DeviceUsb)
        return true;
    unsigned char s = 0;
    // Zero bytes ahead of the size are skipped, for at most BootZeroReads reads.
    for (int reads = 0; s == 0; ++reads)
        if (reads == BootZeroReads || ReadFromPort(device, &s, 1) != 0)
            return false;
    unsigned char checksum = 0;
    if (s >= 2 && ReadFromPort(device, &checksum, 1) != 0)
        return false;
    // The whole packet is read, so the next one starts in step; what does
    // not fit the caller's room, or a size below the packet's own two bytes,
    // is refused.
    unsigned char data[256];
    // A size of 3 stands for one data byte, such as a status. The largest size, 255, gives 253
    // bytes, which fit the array.
    const int n = s >= 2 ? s - 2 : 0;
    if (n > 0 && ReadFromPort(device, data, unsigned(n)) != 0)
        return false;
    if (s < 3 || n > room) {
        NakPacket(device);
        return false;
    }
    // A damaged status must not pass for a good one.
    if (CheckSum(data, quint8(n)) != checksum) {
        NakPacket(device);
        return false;
    }
    std::memcpy(buffer, data, std::size_t(n));
    *size = quint8(n);
    // The data is already in the caller's buffer here, but a failed acknowledgement still makes
    // the call fail.
    return AckPacket(device);
}

bool CDeviceManager::SendDownLoadCommand(CVXDevice* device, unsigned char* data, unsigned char n)
{
    if (!SendPacket(device, data, n, 1))
        return false;
    // The boot loader erases the flash meanwhile.
    VXSleep(SettleMs);
    // The acknowledgement shows that the packet arrived; over USB the status, asked after the
    // pause, tells whether the command succeeded.
    if (device->transport != DeviceUsb)
        return true;
    unsigned char command = BootGetStatus;
    unsigned char status = 0;
    unsigned char room = 1;
    return SendPacket(device, &command, 1, 1) && GetPacket(device, &status, &room) && status == BootStatusOk;
}

// The same sequence as SendDownLoadCommand without the pause, for commands that need no time
// before the status is asked.
bool CDeviceManager::SendCommand(CVXDevice* device, unsigned char* data, unsigned char n)
{
    if (!SendPacket(device, data, n, 1))
        return false;
    if (device->transport != DeviceUsb)
        return true;
    unsigned char command = BootGetStatus;
    unsigned char status = 0;
    unsigned char room = 1;
    return SendPacket(device, &command, 1, 1) && GetPacket(device, &status, &room) && status == BootStatusOk;
}

// Only USB packets are acknowledged; for other transports nothing is written and the call
// succeeds.
bool CDeviceManager::AckPacket(CVXDevice* device)
{
    const unsigned char ack = BootAck;
    return device->transport != DeviceUsb || WriteToPort(device, &ack, 1);
}

bool CDeviceManager::NakPacket(CVXDevice* device)
{
    const unsigned char nak = BootNak;
    return device->transport != DeviceUsb || WriteToPort(device, &nak, 1);
}

// ---- Raw port access

bool CDeviceManager::WriteToPort(CVXDevice* device, const unsigned char* bytes, unsigned int count)
{
    if (device->transport == DeviceUsb) {
        CFtdi::Handle handle = static_cast<CUsbDevice*>(device)->handle;
        unsigned long written = 0;
        // A partial write counts as a failure, since the boot loader would be left with a broken
        // packet.
        return handle && ftdi->Write(handle, bytes, count, written) == CFtdi::Ok && written == count;
    }
    if (device->transport == DeviceWifi)
        return SendWifiDatagram(static_cast<CWifiDevice*>(device)->hostAddress, reinterpret_cast<const char*>(bytes), count);
    return false;
}

// Returns 0 when count bytes were read, 2 when the time ran out and a negative value on an error;
// SendPacket repeats only after a 2.
int CDeviceManager::ReadFromPort(CVXDevice* device, unsigned char* buffer, unsigned int count)
{
    if (device->transport == DeviceUsb)
        return ReadUsbBootBytes(static_cast<CUsbDevice*>(device), buffer, count);
    if (device->transport == DeviceWifi)
        return ReadWifiBootBytes(buffer, count);
    return 0;
}

int CDeviceManager::ReadUsbBootBytes(CUsbDevice* device, unsigned char* buffer, unsigned int count)
{
    CFtdi::Handle handle = device->handle;
    if (!handle)
        return -1;
    unsigned int got = 0;
    const qint64 start = VXElapsed();
    // The bytes may come in pieces, so they are gathered over several polls. The clock covers the
    // whole read and is looked at only while the queue is empty; the poll limit ends the loop in
    // any case.
    for (unsigned long polls = 0; polls < usbPollLimit; ++polls) {
        unsigned long waiting = 0;
        if (ftdi->GetQueueStatus(handle, waiting) != CFtdi::Ok)
            return -1;
        if (waiting > 0) {
            unsigned long read = 0;
            // Never more than is still missing, so the buffer cannot overflow and later bytes stay
            // queued for the next read.
            const unsigned long want = qMin<unsigned long>(waiting, count - got);
            if (ftdi->Read(handle, buffer + got, want, read) != CFtdi::Ok)
                return -1;
            got += unsigned(qMin(read, want));
            if (got == count)
                return 0;
        } else if (VXElapsed() - start >= UsbDriverTimeoutMs) {
            break;
        }
    }
    return 2;
}

int CDeviceManager::ReadWifiBootBytes(unsigned char* buffer, unsigned int count)
{
    // Answers that came in before this read count as the next ones.
    const qint64 start = VXElapsed();
    while (rawReplies.isEmpty()) {
        if (VXElapsed() - start >= WifiBootReplyMs)
            return 2;
        VXSleep(WifiBootStepMs);
        // Replies are received during event processing, so without this call the wait could only
        // time out.
        ProcessWaitEvents();
    }
    replyReceived = false;
    // Each read uses up one whole reply: bytes beyond count are dropped, and a reply that is too
    // short is an error, not a timeout.
    const QByteArray reply = rawReplies.takeFirst();
    if (reply.size() < int(count))
        return -1;
    std::memcpy(buffer, reply.constData(), count);
    return 0;
}
