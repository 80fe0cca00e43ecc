/*
 * Keeps the records of the USB and WiFi interfaces and the transmit and receive buffers they
 * share. A command is built in txBuffer, goes out through SendReceiveData by the device's
 * transport, and its answer is tested in rxBuffer for sync bytes, length and checksum. Because the
 * buffers are shared, BeginExchange lets one exchange run at a time. Removed records leave the
 * lists at once, but while an exchange or a hold is active their deletion waits for EndExchange or
 * ReleaseRecords.
 */
#include "DeviceManager.h"
#include "base/IniFile.h"
#include "base/VXSleep.h"
#include <QUdpSocket>
#include <algorithm>
#include <cstring>
#include <utility>
#include <mbedtls/platform_util.h>

using namespace VXFrame;

const unsigned char VXFrame::syncBytes[SyncSize] = {0x55, 0xAA, 0x55, 0x11, 0x00, 0x55, 0xAA, 0xFF};

int VXFrame::PayloadLength(const unsigned char* frame)
{
    // The low byte comes first: 0xFB, 0x00 is 251. The cap keeps loops over the payload inside the
    // buffers whatever length a frame declares.
    return qMin(frame[LengthOffset] | (frame[LengthOffset + 1] << 8), int(MaxPayload));
}

namespace {
// The header tail, then every whole 16-byte block of the payload.
template <typename Crypt>
void ForEachCipherBlock(unsigned char* frame, Crypt crypt)
{
    crypt(frame + SequenceOffset);
    const int end = PayloadOffset + PayloadLength(frame);
    // Bytes after the last whole block are left as they are: of a 40-byte payload, two blocks go
    // through crypt and 8 bytes don't.
    for (int offset = PayloadOffset; offset + CAes128::BlockSize <= end; offset += CAes128::BlockSize)
        crypt(frame + offset);
}
}

const char* const CDeviceManager::ForeignBoardMaker = "foreign maker";

CDeviceManager::CDeviceManager(CFtdi* ftdi)
    : ownFtdi(ftdi ? nullptr : new CLibFtdi), ftdi(ftdi ? ftdi : ownFtdi.get())
{
    InitData();
}

CDeviceManager::~CDeviceManager()
{
    // Closing sends frames, so it comes before Disconnect aborts the socket. The pending lists go
    // last, as closing can still add to them.
    CloseAllUsbDevices();
    CloseAllWifiDevices();
    Disconnect();
    qDeleteAll(pendingUsbDeletes);
    qDeleteAll(pendingWifiDeletes);
    delete firmwareWnd;
}

void CDeviceManager::InitData()
{
    // The counter is raised before use, so the first frame carries 1.
    sequence = 0;
    txLength = 0;
    std::memset(txBuffer, 0, sizeof txBuffer);
    std::memset(rxBuffer, 0, sizeof rxBuffer);
    inOutByte = 0;
    std::memset(productRefBytes, 0, sizeof productRefBytes);
    std::memset(firmwareBytes, 0, sizeof firmwareBytes);
    std::memset(defaultConfig, 0, sizeof defaultConfig);
    std::memset(speedConfig, 0, sizeof speedConfig);
    std::memset(saTriggerStatus, 0, sizeof saTriggerStatus);
    InitSaData();
    InitKeys();
}

void CDeviceManager::InitKeys()
{
    for (int i = 0; i < NbKeys; ++i) {
        QByteArray const& key = pIniFile->aesKeys[i];
        unsigned char bytes[CAes128::KeySize] = {};
        // A longer key is cut at 16 bytes, and a shorter one is followed by zeros: 10 bytes of key
        // leave 6 zeros.
        std::memcpy(bytes, key.constData(), qMin(key.size(), int(CAes128::KeySize)));
        encryptKeys[i].SetEncryptKey(bytes);
        decryptKeys[i].SetDecryptKey(bytes);
        // A plain memset before the end of the scope could be optimised away; this call is not.
        mbedtls_platform_zeroize(bytes, sizeof bytes);
    }
}

// ---- Exchanges and record lifetime

bool CDeviceManager::BeginExchange()
{
    if (exchangeRunning)
        return false;
    exchangeRunning = true;
    return true;
}

void CDeviceManager::EndExchange()
{
    // The flag is cleared first; records still held are left for ReleaseRecords, so whichever of
    // the two ends last does the deleting.
    exchangeRunning = false;
    if (holdDepth == 0)
        DeletePending();
}

void CDeviceManager::ReleaseRecords()
{
    if (--holdDepth == 0 && !exchangeRunning)
        DeletePending();
}

void CDeviceManager::DeletePending()
{
    // The lists are taken over and emptied before anything is deleted, so the members no longer
    // name records that are being destroyed.
    const QList<CUsbDevice*> usb = std::move(pendingUsbDeletes);
    const QList<CWifiDevice*> wifi = std::move(pendingWifiDeletes);
    pendingUsbDeletes.clear();
    pendingWifiDeletes.clear();
    qDeleteAll(usb);
    qDeleteAll(wifi);
}

// Compares addresses without reading the record. It knows the records waiting for deletion, not
// those deleted already.
bool CDeviceManager::Removed(CVXDevice const* device) const
{
    const auto same = [device](CVXDevice const* other) { return other == device; };
    return std::any_of(pendingUsbDeletes.begin(), pendingUsbDeletes.end(), same)
        || std::any_of(pendingWifiDeletes.begin(), pendingWifiDeletes.end(), same);
}

// Looks a record up by key, which a caller can keep after the record itself is gone; the result is
// then null.
CVXDevice* CDeviceManager::FindDevice(quint64 key) const
{
    for (CVXDevice* device : devices)
        if (device->key == key)
            return device;
    return nullptr;
}

QList<quint64> CDeviceManager::DeviceKeys() const
{
    QList<quint64> keys;
    for (CVXDevice const* device : devices)
        keys.append(device->key);
    return keys;
}

void CDeviceManager::DeleteRecord(CUsbDevice* device)
{
    // Emitted while the record still exists, and at once even if the deletion has to wait.
    emit deviceRemoved(device->key);
    if (exchangeRunning || holdDepth > 0)
        pendingUsbDeletes.append(device);
    else
        delete device;
}

void CDeviceManager::DeleteRecord(CWifiDevice* device)
{
    emit deviceRemoved(device->key);
    if (exchangeRunning || holdDepth > 0)
        pendingWifiDeletes.append(device);
    else
        delete device;
}

// ---- Closing

void CDeviceManager::CloseAllDevices()
{
    CloseAllUsbDevices();
    CloseAllWifiDevices();
}

void CDeviceManager::CloseAllUsbDevices()
{
    // A copy is walked because DropUsbDevice takes records out of usbDevices. Lost interfaces are
    // sent no close command.
    const QList<CUsbDevice*> list = usbDevices;
    for (CUsbDevice* device : list) {
        if (device->failureCount >= 0)
            CloseInterface(device);
        DropUsbDevice(device);
    }
    usbDevices.clear();
}

void CDeviceManager::CloseAllWifiDevices()
{
    // The list is read afresh each time: a close that times out removes its
    // record itself, and a "RESET" handled during a close's wait removes
    // another one.
    while (!wifiDevices.isEmpty()) {
        CWifiDevice* device = wifiDevices.first();
        if (device->interfaceOpen)
            CloseInterface(device);
        // Does nothing if the close removed the record already; otherwise it shortens the list, so
        // the loop comes to an end.
        RemoveWifiDevice(device);
    }
}

void CDeviceManager::CloseUsbDevice(CUsbDevice* device)
{
    // The list search compares pointers only, so a record that is no longer listed is ignored
    // before any of its fields are read.
    if (!usbDevices.contains(device))
        return;
    // A lost interface keeps its record for the reopen.
    if (device->failureCount < 0) {
        CloseUsbComPort(device->handle);
        return;
    }
    CloseInterface(device);
    DropUsbDevice(device);
}

void CDeviceManager::DropUsbDevice(CUsbDevice* device)
{
    if (!usbDevices.contains(device))
        return;
    // The handle is taken before the record goes, and closed once.
    void* handle = device->handle;
    device->handle = nullptr;
    RemoveUsbDevice(device);
    CloseUsbComPort(handle);
}

void CDeviceManager::CloseWifiDevice(CWifiDevice* device)
{
    if (!wifiDevices.contains(device))
        return;
    if (device->interfaceOpen)
        CloseInterface(device);
    RemoveWifiDevice(device);
}

void CDeviceManager::CloseDevice(CVXDevice* device)
{
    // The transport decides the cast, so it has to agree with the type the record was created as.
    if (device->transport == DeviceWifi)
        CloseWifiDevice(static_cast<CWifiDevice*>(device));
    else if (device->transport == DeviceUsb)
        CloseUsbDevice(static_cast<CUsbDevice*>(device));
}

// Returns false so that a caller can close the interface and report the failure in one statement.
bool CDeviceManager::BadInterface(CVXDevice* device)
{
    CloseDevice(device);
    return false;
}

void CDeviceManager::Unlist(CVXDevice* device)
{
    devices.removeAll(device);
    // One never identified had no settings of its own: its place goes.
    if (device->family == DeviceUnknown)
        placeKeys.removeAll(device->key);
}

void CDeviceManager::RemoveUsbDevice(CUsbDevice* device)
{
    // removeOne also tells whether the record was listed, so a second removal neither signals nor
    // deletes again. After this method the pointer may be dead.
    if (!usbDevices.removeOne(device))
        return;
    Unlist(device);
    DeleteRecord(device);
}

void CDeviceManager::RemoveWifiDevice(CWifiDevice* device)
{
    if (!wifiDevices.removeOne(device))
        return;
    Unlist(device);
    DeleteRecord(device);
}

void CDeviceManager::RemoveAllDevices()
{
    devices.clear();
    placeKeys.clear();
    // std::exchange empties the list before the first signal goes out, so a receiver looking at it
    // finds none of the records being deleted.
    for (CUsbDevice* device : std::exchange(usbDevices, {}))
        DeleteRecord(device);
    for (CWifiDevice* device : std::exchange(wifiDevices, {}))
        DeleteRecord(device);
}

void CDeviceManager::Disconnect()
{
    if (!connected)
        return;
    if (udpSocket)
        udpSocket->abort();
    connected = false;
}

// ---- Frames

unsigned char CDeviceManager::SetGenericTransmitBuffer()
{
    ++sequence;
    std::memcpy(txBuffer, syncBytes, SyncSize);
    txBuffer[LengthOffset] = txBuffer[LengthOffset + 1] = 0;
    txBuffer[SequenceOffset] = sequence;
    std::memset(txBuffer + SequenceOffset + 1, 0, 24 - (SequenceOffset + 1));
    txBuffer[MarkerOffset] = Marker1;
    txBuffer[MarkerOffset + 1] = Marker2;
    return sequence;
}

// Prepares a write command whose command byte goes to the given position. The payload isn't
// cleared, so callers fill all of the length they declare. Returns the sequence number that
// RxForRequest can match against the reply.
unsigned char CDeviceManager::InitTransmitBuffer(unsigned char value, unsigned char position, unsigned char group, unsigned short length)
{
    SetGenericTransmitBuffer();
    // Nothing longer fits the buffers.
    txLength = qMin(length, (unsigned short)MaxPayload);
    // Low byte first, as PayloadLength reads it: 112 is sent as 0x70, 0x00.
    txBuffer[LengthOffset] = txLength & 0xFF;
    txBuffer[LengthOffset + 1] = txLength >> 8;
    txBuffer[DirectionOffset] = DirWrite;
    txBuffer[GroupOffset] = group;
    txBuffer[position] = value;
    return sequence;
}

void CDeviceManager::EncryptPacket(int keyIndex)
{
    // An index outside the key table leaves the frame unchanged.
    if (keyIndex < 0 || keyIndex >= NbKeys)
        return;
    CAes128 const& key = encryptKeys[keyIndex];
    ForEachCipherBlock(txBuffer, [&key](unsigned char* block) { key.Encrypt(block); });
}

// Called once the checksum has matched, since the sum is taken over the bytes as received.
void CDeviceManager::DecryptPacket(int keyIndex)
{
    if (keyIndex < 0 || keyIndex >= NbKeys)
        return;
    CAes128 const& key = decryptKeys[keyIndex];
    ForEachCipherBlock(rxBuffer, [&key](unsigned char* block) { key.Decrypt(block); });
}

unsigned long CDeviceManager::FrameSum(const unsigned char* frame, int length)
{
    unsigned long sum = 0;
    // Sums the header and the payload, but not the checksum that follows them.
    for (int i = 0; i < PayloadOffset + length; ++i)
        sum += frame[i];
    return sum;
}

void CDeviceManager::SetTxChecksum()
{
    const int length = PayloadLength(txBuffer);
    const unsigned long sum = FrameSum(txBuffer, length);
    unsigned char* out = txBuffer + PayloadOffset + length;
    // Three bytes, highest first, unlike the length: a sum of 74667 is 0x0123AB and is written as
    // 01 23 AB.
    out[0] = (sum >> 16) & 0xFF;
    out[1] = (sum >> 8) & 0xFF;
    out[2] = sum & 0xFF;
}

bool CDeviceManager::GetRxChecksum() const
{
    const int length = PayloadLength(rxBuffer);
    const unsigned long sum = FrameSum(rxBuffer, length);
    const unsigned char* in = rxBuffer + PayloadOffset + length;
    return in[0] == ((sum >> 16) & 0xFF) && in[1] == ((sum >> 8) & 0xFF) && in[2] == (sum & 0xFF);
}

// False means a wrong sum. True covers both a frame still incomplete and a correct one; rxComplete
// tells them apart.
bool CDeviceManager::TestCheckSum()
{
    if (rxCount < rxExpected)
        return true;
    if (!GetRxChecksum())
        return false;
    rxComplete = true;
    return true;
}

bool CDeviceManager::RxMarkersRight() const
{
    return rxBuffer[MarkerOffset] == Marker1 && rxBuffer[MarkerOffset + 1] == Marker2;
}

bool CDeviceManager::RxForPort(int port) const
{
    const int named = rxBuffer[PortOffset];
    // Zero on either side matches any port.
    return port == 0 || named == 0 || named == port;
}

void CDeviceManager::TellDeviceNotes()
{
    if (!statusNote)
        return;
    QStringList notes;
    for (ChipNote const& note : chipNotes)
        notes << note.text;
    statusNote(notes + deviceNotes);
}

// The command byte lies at a different offset for each group; groups other than these two give 0.
unsigned char CDeviceManager::CommandByte(const unsigned char* frame)
{
    switch (frame[GroupOffset]) {
    case GroupConfig: return frame[ConfigOffset];
    case GroupFirmware: return frame[FirmwareOffset];
    default: return 0;
    }
}

bool CDeviceManager::RxForRequest(unsigned char group, unsigned char command, unsigned char sequence) const
{
    // The sequence number tells this request's answer from a late one to an earlier frame with the
    // same command.
    return rxBuffer[GroupOffset] == group && CommandByte(rxBuffer) == command && rxBuffer[SequenceOffset] == sequence;
}

int CDeviceManager::RxLength() const
{
    // Not capped, unlike PayloadLength, so that TestSyncBytes can see and refuse an oversized
    // length.
    return rxBuffer[LengthOffset] | (rxBuffer[LengthOffset + 1] << 8);
}

// Looks for a frame header and moves it to the start of rxBuffer. whenShort is returned while
// there are too few bytes to decide: USB passes true to go on reading, a datagram passes false
// because no more will come. On success rxExpected becomes the size of the whole frame.
bool CDeviceManager::TestSyncBytes(bool whenShort)
{
    if (rxCount < MinHeaderBytes)
        return whenShort;
    if (rxBuffer[0] != syncBytes[0]) {
        // Searches for the first two sync bytes and drops what precedes them: 00 13 55 AA stops at
        // k = 1, and the data moves down by 2.
        std::size_t k = 0;
        while (k + 2 < rxCount && !(rxBuffer[k + 1] == syncBytes[0] && rxBuffer[k + 2] == syncBytes[1]))
            ++k;
        if (k + 2 < rxCount) {
            std::memmove(rxBuffer, rxBuffer + k + 1, rxCount - (k + 1));
            rxCount -= k + 1;
            // A reply read in pieces may not hold its whole header yet.
            if (rxCount < MinHeaderBytes)
                return whenShort;
        } else if (rxBuffer[rxCount - 1] == syncBytes[0]) {
            // The header may start with the last byte: keep it for the next piece.
            rxBuffer[0] = syncBytes[0];
            rxCount = 1;
            return whenShort;
        }
    }
    // A declared length beyond the buffers is no header of ours.
    if (std::memcmp(rxBuffer, syncBytes, SyncSize) == 0 && RxLength() <= MaxPayload) {
        rxHeaderFound = true;
        rxExpected = std::size_t(RxLength()) + Overhead;
        return true;
    }
    // Everything is discarded so that the next bytes are read as a new start.
    rxHeaderFound = false;
    rxCount = 0;
    bytesRead = 0;
    return false;
}

// ---- Receive paths

void CDeviceManager::ResetReceiveState()
{
    // Overhead is the size of a frame without payload, the least to expect until a header gives
    // the real length.
    rxExpected = Overhead;
    rxCount = 0;
    bytesRead = 0;
    rxHeaderFound = false;
    rxComplete = false;
}

int CDeviceManager::ReceiveUsbBytes(int keyIndex)
{
    // bytesRead is the size of the piece just added; the cap keeps the count within rxBuffer.
    rxCount = qMin(rxCount + bytesRead, sizeof rxBuffer);
    const int result = CheckUsbReply();
    if (result == Sent)
        DecryptPacket(keyIndex);
    return result;
}

int CDeviceManager::CheckUsbReply()
{
    if (!rxHeaderFound) {
        if (!TestSyncBytes(true))
            return NoReply;
        if (!rxHeaderFound)
            return NeedMore;
    }
    // After a wrong sum the search for a header starts again with an empty buffer.
    if (!TestCheckSum()) {
        rxHeaderFound = false;
        rxCount = 0;
        return NoReply;
    }
    return rxComplete ? int(Sent) : int(NeedMore);
}

// A datagram must hold a whole frame by itself, so nothing is kept from an earlier one and a short
// one is refused. The content is not decrypted here.
bool CDeviceManager::CheckDatagram(std::size_t size)
{
    bytesRead = rxCount = qMin(size, sizeof rxBuffer);
    rxExpected = Overhead;
    rxHeaderFound = rxComplete = false;
    if (!TestSyncBytes(false) || rxCount < rxExpected || !GetRxChecksum())
        return false;
    rxComplete = true;
    return true;
}

// ---- Send and wait

bool CDeviceManager::SendReceiveData(CVXDevice* device, bool wantReply, bool useTimeout, bool pause)
{
    // A device with another transport sends nothing and counts as success.
    int result = Sent;
    if (device->transport == DeviceUsb)
        result = SendReceiveUsbData(static_cast<CUsbDevice*>(device), wantReply, useTimeout);
    else if (device->transport == DeviceWifi)
        result = SendReceiveWifiData(static_cast<CWifiDevice*>(device), wantReply, useTimeout);
    if (result != Sent)
        return false;
    // Gives the interface time before the next frame.
    if (pause)
        VXSleep(PauseMs);
    return true;
}

// Returns the result code itself, not a bool, and makes no pause afterwards.
int CDeviceManager::SendReceiveDmx(CVXDevice* device, bool wantReply)
{
    if (device->transport == DeviceUsb) {
        auto* usb = static_cast<CUsbDevice*>(device);
        return ExchangeUsb(usb, wantReply, UsbReplyWaitMs(usb));
    }
    if (device->transport == DeviceWifi)
        return SendReceiveWifiDmx(static_cast<CWifiDevice*>(device), wantReply);
    return Sent;
}

// Tells whether a silent device may still be waited for. Silences no more than SilenceGapMs apart
// count as one: with a gap of 200, failures at 100 and 300 are both timed from 100. A longer gap
// starts the count again.
bool CDeviceManager::StillAnswering(CVXDevice* device, qint64 since)
{
    if (device->silentSince < 0 || since - device->silentLast > SilenceGapMs)
        device->silentSince = since;
    device->silentLast = since;
    return VXElapsed() - device->silentSince < ReplyTimeoutMs;
}

bool CDeviceManager::TransmitBuffer(CVXDevice* device, bool useTimeout)
{
    return SendReceiveData(device, true, useTimeout, true);
}

void CDeviceManager::ReadRequest(unsigned char value, unsigned char position, unsigned char group)
{
    InitTransmitBuffer(value, position, group, 0);
    // InitTransmitBuffer marks the frame as a write, so the direction is changed after it.
    txBuffer[DirectionOffset] = DirRead;
}

bool CDeviceManager::ReceiveBuffer(CVXDevice* device, unsigned char value, unsigned char position, unsigned char group, bool newHeader)
{
    if (newHeader) {
        ReadRequest(value, position, group);
    } else {
        // Without a new header the sequence number and other header bytes of the last frame are
        // reused; only length, direction, group and command change.
        txLength = 0;
        txBuffer[LengthOffset] = txBuffer[LengthOffset + 1] = 0;
        txBuffer[DirectionOffset] = DirRead;
        txBuffer[GroupOffset] = group;
        txBuffer[position] = value;
    }
    return SendReceiveData(device, true, true, true);
}

bool CDeviceManager::OpenInterface(CVXDevice* device)
{
    InitTransmitBuffer(CmdOpenInterface, ConfigOffset, GroupConfig, 0);
    return TransmitBuffer(device, true);
}

// A WiFi close that times out removes the record, so callers check the list before using the
// device again.
bool CDeviceManager::CloseInterface(CVXDevice* device)
{
    InitTransmitBuffer(CmdCloseInterface, ConfigOffset, GroupConfig, 0);
    return TransmitBuffer(device, true);
}
