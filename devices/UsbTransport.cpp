#include "DeviceManager.h"
#include "ExchangeScope.h"
#include "base/VXSleep.h"
#include "base/VXTranslate.h"
#include <QByteArray>
#include <algorithm>
#include <cstring>

using namespace VXFrame;

namespace {
template <std::size_t N>
void CopyText(char (&to)[N], const char* from)
{
    const std::size_t length = strnlen(from, N - 1);
    std::memcpy(to, from, length);
    to[length] = 0;
}
}

bool CDeviceManager::SetPid(unsigned long productId)
{
    return ftdi->SetVIDPID(CFtdi::VendorId, productId) == CFtdi::Ok;
}

int CDeviceManager::GetNumberOfConnectedUsbDevices()
{
    unsigned long count = 0;
    return ftdi->ListDevices(count) == CFtdi::Ok ? int(count) : 0;
}

CFtdi::Handle CDeviceManager::OpenUsbComPort(int ftdiIndex, const char* serialNumber, int* latencyMs)
{
    CFtdi::Handle handle = nullptr;
    const CFtdi::Status opened = serialNumber ? ftdi->OpenBySerialNumber(serialNumber, handle) : ftdi->Open(ftdiIndex, handle);
    if (opened != CFtdi::Ok)
        return nullptr;
    if (ftdi->SetTimeouts(handle, UsbDriverTimeoutMs, UsbDriverTimeoutMs) != CFtdi::Ok
        || ftdi->SetUSBParameters(handle, UsbTransferSize, UsbTransferSize) != CFtdi::Ok) {
        CloseUsbComPort(handle);
        return nullptr;
    }
    // A chip that refuses the setting still serves, only slower: what it
    // keeps is read back.
    const bool set = ftdi->SetLatencyTimer(handle, UsbLatencyMs) == CFtdi::Ok;
    unsigned char timer = 0;
    if (ftdi->GetLatencyTimer(handle, timer) != CFtdi::Ok || timer == 0)
        timer = set ? UsbLatencyMs : UsbChipLatencyMs;
    if (latencyMs)
        *latencyMs = timer;
    ftdi->Purge(handle, CFtdi::PurgeRx | CFtdi::PurgeTx);
    return handle;
}

qint64 CDeviceManager::UsbReplyWaitMs(CUsbDevice const* device)
{
    return DmxReplyWaitMs + 2 * qMax(0, device->latencyMs - int(UsbLatencyMs));
}

QString CDeviceManager::ChipName(CUsbDevice const* device)
{
    return device->serialNumber[0] ? QString::fromLatin1(device->serialNumber)
                                   : QStringLiteral("#%1").arg(device->ftdiIndex + 1);
}

int CDeviceManager::ChipNoteOf(QString const& name) const
{
    for (int i = 0; i < chipNotes.size(); ++i)
        if (chipNotes[i].name == name)
            return i;
    return -1;
}

void CDeviceManager::SetChipNote(QString const& name, bool late, QString const& text)
{
    const int at = ChipNoteOf(name);
    if (at < 0) {
        if (text.isEmpty())
            return;
        chipNotes.append(ChipNote{name, late, text});
    } else if (text.isEmpty()) {
        chipNotes.remove(at);
    } else {
        if (chipNotes[at].text == text)
            return;
        chipNotes[at].late = late;
        chipNotes[at].text = text;
    }
    TellDeviceNotes();
}

void CDeviceManager::NoteSlowChip(CUsbDevice const* device)
{
    if (!IsSlowUsb(device))
        return;
    const QString name = ChipName(device);
    const int at = ChipNoteOf(name);
    if (device->latencyMs <= UsbLatencyMs)
        SetChipNote(name, true, CVXTranslate::GetVXWord(TextLateReplies).arg(name));
    else if (at < 0 || chipNotes[at].late)
        SetChipNote(name, false, CVXTranslate::GetVXWord(TextLongLatency).arg(name).arg(device->latencyMs).arg(int(UsbLatencyMs)));
}

void CDeviceManager::LateReply(CUsbDevice* device)
{
    device->onTimeReplies = 0;
    if (device->fastTrial) {
        // Not over yet: back to the slow path, still told as late.
        device->fastTrial = false;
        device->answersLate = true;
        device->lateSince = VXElapsed();
        return;
    }
    if (++device->lateReplies < CUsbDevice::SlowAfterLate || device->answersLate)
        return;
    device->answersLate = true;
    device->lateSince = VXElapsed();
    // Its note now says it is late, which stays.
    device->onTimeToldAt = -1;
    NoteSlowChip(device);
}

void CDeviceManager::OnTimeReply(CUsbDevice* device)
{
    device->lateReplies = 0;
    // The news of its return is old news after a while.
    if (device->onTimeToldAt >= 0 && VXElapsed() - device->onTimeToldAt >= CUsbDevice::OnTimeNoteMs) {
        device->onTimeToldAt = -1;
        const QString name = ChipName(device);
        const int at = ChipNoteOf(name);
        if (at >= 0 && chipNotes[at].late)
            SetChipNote(name, true, QString());
    }
    if (!device->fastTrial || ++device->onTimeReplies < CUsbDevice::FastAfterOnTime)
        return;
    device->fastTrial = false;
    device->onTimeReplies = 0;
    device->onTimeToldAt = VXElapsed();
    const QString name = ChipName(device);
    SetChipNote(name, true, CVXTranslate::GetVXWord(TextOnTimeAgain).arg(name));
}

bool CDeviceManager::FastTrialDue(CUsbDevice const* device)
{
    return device->answersLate && device->latencyMs <= int(UsbLatencyMs)
           && VXElapsed() - device->lateSince >= CUsbDevice::FastTryMs;
}

void CDeviceManager::StartFastTrial(CUsbDevice* device)
{
    device->answersLate = false;
    device->fastTrial = true;
    device->lateReplies = device->onTimeReplies = 0;
    device->readNext = -1;
    // Trigger inputs kept for the next poll would come after the fast
    // path's own.
    device->statusTaken = false;
}

bool CDeviceManager::ReadsSlowly(CVXDevice* device)
{
    if (!IsSlowUsb(device))
        return false;
    auto* usb = static_cast<CUsbDevice*>(device);
    // A read or poll out is taken first: the slow path sends no other once
    // the trial is due.
    if (!FastTrialDue(usb) || usb->replyOut >= 0)
        return true;
    StartFastTrial(usb);
    return IsSlowUsb(usb);
}

bool CDeviceManager::KeepGivenUpRead(CVXDevice* device, int port)
{
    if (device->transport != DeviceUsb)
        return false;
    auto* usb = static_cast<CUsbDevice*>(device);
    // Some of an answer in hand would be lost to the slow path's read: the
    // purge takes the rest.
    if (!usb->answersLate || !usb->replyPending || usb->failureCount < 0 || rxCount > 0)
        return false;
    usb->replyPending = false;
    usb->replyOut = port;
    usb->readNext = -1;
    return true;
}

void CDeviceManager::ForgetLateReplies(CUsbDevice* device)
{
    device->answersLate = device->fastTrial = false;
    device->lateReplies = device->onTimeReplies = 0;
    device->lateSince = device->onTimeToldAt = -1;
    const QString name = ChipName(device);
    const int at = ChipNoteOf(name);
    if (at >= 0 && chipNotes[at].late)
        SetChipNote(name, true, QString());
}

bool CDeviceManager::CloseUsbComPort(CFtdi::Handle& handle)
{
    if (!handle)
        return false;
    const CFtdi::Status status = ftdi->Close(handle);
    handle = nullptr;
    return status == CFtdi::Ok;
}

CFtdi::Status CDeviceManager::GetUsbDeviceInfos(CUsbDevice* device)
{
    unsigned long count = 0;
    CFtdi::Status status = ftdi->CreateDeviceInfoList(count);
    if (status != CFtdi::Ok || count == 0)
        return status;
    CFtdi::DeviceInfo info;
    status = ftdi->GetDeviceInfoDetail(device->ftdiIndex, info);
    if (status != CFtdi::Ok)
        return status;
    // The index is the one of the first opening: a device that has moved
    // leaves another one there, whose details are not this record's.
    if (device->serialNumber[0] && std::strncmp(device->serialNumber, info.serialNumber, sizeof device->serialNumber) != 0)
        return CFtdi::DeviceNotFound;
    device->ftdiType = info.type;
    device->ftdiId = info.id;
    device->locationId = info.locationId;
    CopyText(device->serialNumber, info.serialNumber);
    CopyText(device->description, info.description);
    // The serial number orders the list, so the order survives a reopen.
    device->identityText = QString::fromLatin1(device->serialNumber);
    return CFtdi::Ok;
}

CUsbDevice* CDeviceManager::NewUsbDevice(int ftdiIndex, unsigned long productId, int keyIndex)
{
    int latencyMs = UsbLatencyMs;
    CFtdi::Handle handle = OpenUsbComPort(ftdiIndex, nullptr, &latencyMs);
    if (!handle)
        return nullptr;
    VXSleep(UsbOpenSettleMs);
    auto* device = new CUsbDevice(ftdiIndex, handle, productId, keyIndex);
    device->latencyMs = latencyMs;
    usbDevices.append(device);
    // Placed in the list once its serial number is known.
    GetUsbDeviceInfos(device);
    AddDevice(device);
    NoteSlowChip(device);
    return device;
}

CUsbDevice* CDeviceManager::OpenUsbDevice(int listIndex, int ftdiIndex, unsigned long productId, bool waitHere)
{
    const bool reopen = listIndex >= 0 && listIndex < usbDevices.size();
    CUsbDevice* device = nullptr;
    if (reopen) {
        device = usbDevices[listIndex];
        if (device->failureCount >= 0)
            return nullptr;
        if (device->settleUntil < 0) {
            // A reply time-out keeps the handle open; the device would not
            // open again beside it, and the handle would be lost.
            CloseUsbComPort(device->handle);
            CFtdi::Handle handle = OpenUsbComPort(device->ftdiIndex, device->serialNumber, &device->latencyMs);
            if (!handle) {
                device->failureCount = -1;
                return nullptr;
            }
            device->handle = handle;
            // Nothing is out on the new handle, and what the old one did
            // late says nothing of the new one.
            device->replyOut = device->readNext = -1;
            device->replyPending = device->statusTaken = false;
            ForgetLateReplies(device);
            device->reopenStep = CUsbDevice::ReopenOpen;
            device->settleUntil = VXElapsed() + UsbOpenSettleMs;
            // Still lost while it settles: nothing goes to it meanwhile.
            device->failureCount = -1;
        }
        if (waitHere) {
            const qint64 left = device->settleUntil - VXElapsed();
            if (left > 0)
                VXSleep(quint64(left));
        } else {
            if (VXElapsed() < device->settleUntil)
                return nullptr;
            return ReopenStep(device) ? device : nullptr;
        }
        device->settleUntil = -1;
        device->reopenStep = CUsbDevice::ReopenOpen;
        device->failureCount = 0;
        GetUsbDeviceInfos(device);
        NoteSlowChip(device);
    } else {
        device = NewUsbDevice(ftdiIndex, productId, 0);
        if (!device)
            return nullptr;
    }
    if (OpenInterface(device))
        return device;
    // In its boot loader: kept for the firmware upload.
    if (device->inBootCode)
        return nullptr;
    if (reopen)
        device->failureCount = -1;
    else
        DropUsbDevice(device);
    return nullptr;
}

bool CDeviceManager::ReopenStep(CUsbDevice* device)
{
    if (!device->handle) {
        ReopenFailed(device);
        return false;
    }
    if (!BeginExchange())
        return false;
    ExchangeScope scope{*this};
    if (device->replyOut == CUsbDevice::CommandOut) {
        const int result = CollectCommandReply(device);
        if (result == NeedMore)
            return false;
        device->replyOut = -1;
        if (result != Sent || !TakeReopenReply(device)) {
            ReopenFailed(device);
            return false;
        }
        // The next step after the pause.
        device->settleUntil = VXElapsed() + PauseMs;
        if (device->reopenStep == CUsbDevice::ReopenPortWrite) {
            device->reopenStep = CUsbDevice::ReopenOpen;
            device->failureCount = 0;
            device->silentSince = -1;
        } else {
            ++device->reopenStep;
        }
        return false;
    }
    if (device->reopenStep == CUsbDevice::ReopenIdentified) {
        // Usable as it is, should the caller not write its ports.
        device->reopenStep = CUsbDevice::ReopenOpen;
        device->settleUntil = -1;
        device->failureCount = 0;
        return true;
    }
    if (!ReopenRequest(device) || !SendUsbCommand(device))
        ReopenFailed(device);
    return false;
}

bool CDeviceManager::ReopenRequest(CUsbDevice* device)
{
    switch (device->reopenStep) {
    case CUsbDevice::ReopenOpen:
        GetUsbDeviceInfos(device);
        NoteSlowChip(device);
        InitTransmitBuffer(CmdOpenInterface, ConfigOffset, GroupConfig, 0);
        return true;
    case CUsbDevice::ReopenDefaultConfig:
        ReadRequest(CmdReadDefaultConfig, ConfigOffset, GroupConfig);
        return true;
    case CUsbDevice::ReopenProductRef:
        ReadRequest(CmdReadProductRef, ConfigOffset, GroupConfig);
        return true;
    case CUsbDevice::ReopenFirmware:
        ReadRequest(CmdReadFirmware, FirmwareOffset, GroupFirmware);
        return true;
    default:
        return false;
    }
}

bool CDeviceManager::TakeReopenReply(CUsbDevice* device)
{
    QString name;
    switch (device->reopenStep) {
    case CUsbDevice::ReopenDefaultConfig:
        if (!TakeDefaultConfig())
            return false;
        device->configCode = defaultConfig[0];
        return true;
    case CUsbDevice::ReopenProductRef:
        if (!TakeProductRef(name))
            return false;
        device->modelName = productRef;
        return true;
    case CUsbDevice::ReopenFirmware:
        return TakeFirmwareVersion(device);
    default:
        return true;
    }
}

void CDeviceManager::ReopenFailed(CUsbDevice* device)
{
    device->reopenStep = CUsbDevice::ReopenOpen;
    device->replyOut = -1;
    device->settleUntil = -1;
    device->failureCount = -1;
}

bool CDeviceManager::SendUsbCommand(CUsbDevice* device)
{
    NoteUsbRequest(device);
    device->heldCount = 0;
    if (!SendUsbRequest(device))
        return false;
    device->replyOut = CUsbDevice::CommandOut;
    device->replyOutAt = VXElapsed();
    return true;
}

int CDeviceManager::CollectCommandReply(CUsbDevice* device)
{
    unsigned long waiting = 0;
    if (ftdi->Arrived(device->handle, waiting) != CFtdi::Ok) {
        LoseIfGone(device);
        return NoReply;
    }
    // What came before, then what came since.
    ResetReceiveState();
    std::memcpy(rxBuffer, device->held, device->heldCount);
    rxCount = device->heldCount;
    device->heldCount = 0;
    if (!ReadUsbBytes(device->handle, waiting))
        return NoReply;
    for (;;) {
        const int result = CheckUsbReply();
        if (result == NoReply)
            return NoReply;
        if (result == NeedMore)
            break;
        DecryptPacket(device->keyIndex);
        // Enciphered with another key: a broken reply.
        if (!RxMarkersRight())
            return NoReply;
        if (RxForUsbRequest(device))
            return Sent;
        // A late or repeated answer to an earlier request.
        DropRxFrame();
    }
    std::memcpy(device->held, rxBuffer, rxCount);
    device->heldCount = rxCount;
    if (VXElapsed() - device->replyOutAt > ReplyTimeoutMs - 1) {
        // No answer: taken to be in its boot loader; the handle stays.
        device->inBootCode = true;
        device->failureCount = -1;
        return NoReply;
    }
    return NeedMore;
}

CUsbDevice* CDeviceManager::OpenUsbTestDevice(int /*listIndex*/, int ftdiIndex, unsigned long productId)
{
    // Test boards use the third key and get no open-interface command.
    CUsbDevice* device = NewUsbDevice(ftdiIndex, productId, 2);
    if (device && QByteArray(device->description).toLower().contains(ForeignBoardMaker)) {
        DropUsbDevice(device);
        return nullptr;
    }
    return device;
}

bool CDeviceManager::FlushUsbBuffers(CVXDevice* device)
{
    if (device->transport != DeviceUsb)
        return true;
    auto* usb = static_cast<CUsbDevice*>(device);
    // The answer to a read out goes with the purge.
    usb->replyOut = -1;
    return usb->handle && ftdi->Purge(usb->handle, CFtdi::PurgeRx | CFtdi::PurgeTx) == CFtdi::Ok;
}

bool CDeviceManager::SendUsbDataToHardware(CFtdi::Handle handle)
{
    if (!handle)
        return false;
    const unsigned long length = PayloadLength(txBuffer) + Overhead;
    unsigned long written = 0;
    return ftdi->Write(handle, txBuffer, length, written) == CFtdi::Ok && written == length;
}

bool CDeviceManager::ReadUsbData(CFtdi::Handle handle)
{
    bytesRead = 0;
    if (!handle)
        return false;
    // Only what came: the wait for more is the caller's, never the driver's.
    unsigned long waiting = 0;
    if (ftdi->Arrived(handle, waiting) != CFtdi::Ok)
        return false;
    return ReadUsbBytes(handle, waiting);
}

bool CDeviceManager::ReadUsbBytes(CFtdi::Handle handle, unsigned long waiting)
{
    bytesRead = 0;
    // What does not fit stays in the driver's queue.
    const unsigned long want = std::min<unsigned long>(waiting, RxRoom());
    if (want == 0)
        return true;
    unsigned long read = 0;
    if (ftdi->Read(handle, rxBuffer + rxCount, want, read) != CFtdi::Ok)
        return false;
    bytesRead = std::min(read, want);
    rxCount += bytesRead;
    return true;
}

bool CDeviceManager::ReceiveUsbDataFromHardware(CFtdi::Handle handle)
{
    return ReadUsbData(handle) && CheckUsbReply() != NoReply;
}

int CDeviceManager::GetUsbReply(CUsbDevice* device)
{
    if (!ReceiveUsbDataFromHardware(device->handle))
        return NoReply;
    if (!rxComplete)
        return NeedMore;
    DecryptPacket(device->keyIndex);
    return Sent;
}

int CDeviceManager::SendReceiveUsbData(CUsbDevice* device, bool wantReply, bool useTimeout)
{
    return ExchangeUsb(device, wantReply, useTimeout ? qint64(ReplyTimeoutMs) : -1);
}

int CDeviceManager::ExchangeUsb(CUsbDevice* device, bool wantReply, qint64 limitMs)
{
    // Nothing goes to a lost interface.
    if (device->failureCount < 0 || !BeginExchange())
        return NotSent;
    ExchangeScope scope{*this};
    // The rest of a reply given up would pass for this one's; a read taken
    // in a later tick goes on beside a plain write. A command first lets
    // the read out be answered, so that the purge takes the answer too.
    if (device->replyPending || (wantReply && device->replyOut >= 0)) {
        if (device->replyOut >= 0 && (limitMs < 0 || limitMs >= ReplyTimeoutMs)) {
            const qint64 left = device->replyOutAt + UsbReplyWaitMs(device) - VXElapsed();
            if (left > 0)
                VXSleep(quint64(left));
        }
        // The reply given up came after all: too late for the tick's wait.
        unsigned long late = 0;
        if (device->replyPending && ftdi->Arrived(device->handle, late) == CFtdi::Ok && late > 0)
            LateReply(device);
        ftdi->Purge(device->handle, CFtdi::PurgeRx);
        device->replyPending = false;
        device->replyOut = -1;
    }
    if (wantReply)
        NoteUsbRequest(device);
    if (!SendUsbRequest(device))
        return NotSent;
    if (wantReply) {
        ResetReceiveState();
        const qint64 start = VXElapsed();
        while (!rxComplete) {
            // A broken reply leaves the interface usable.
            if (!ReceiveUsbDataFromHardware(device->handle)) {
                if (LoseIfGone(device))
                    return NotSent;
                device->failureCount = 0;
                return NoReply;
            }
            if (!rxComplete && limitMs >= 0 && VXElapsed() - start > limitMs - 1) {
                // A tick's wait: asked again on the next one.
                if (limitMs < ReplyTimeoutMs) {
                    device->replyPending = true;
                    device->replyOutAt = start;
                    // A trial ends at its first reply past the wait.
                    if (device->fastTrial)
                        LateReply(device);
                    if (StillAnswering(device, start))
                        return NoReply;
                }
                // No answer: taken to be in its boot loader; the handle stays.
                device->inBootCode = true;
                device->failureCount = -1;
                return NoReply;
            }
            if (!rxComplete) {
                if (bytesRead == 0)
                    VXSleep(UsbPollMs);
                continue;
            }
            DecryptPacket(device->keyIndex);
            // Enciphered with another key: a broken reply.
            if (!RxMarkersRight()) {
                device->failureCount = 0;
                return NoReply;
            }
            if (RxForUsbRequest(device))
                break;
            // The late reply to a request given up (of the other port, say)
            // is no answer to this one; the interface still answers though.
            device->silentSince = -1;
            DropRxFrame();
        }
    }
    device->failureCount = 0;
    device->silentSince = -1;
    if (wantReply)
        OnTimeReply(device);
    return Sent;
}

bool CDeviceManager::LoseIfGone(CUsbDevice* device)
{
    if (!device->handle || !ftdi->Gone(device->handle))
        return false;
    // As an unplug: the main loop opens it again by its serial number.
    device->failureCount = -1;
    CloseUsbComPort(device->handle);
    return true;
}

void CDeviceManager::NoteUsbRequest(CUsbDevice* device)
{
    device->requestPort = txBuffer[PortOffset];
    device->requestGroup = txBuffer[GroupOffset];
    device->requestCommand = CommandByte(txBuffer);
    device->requestSequence = txBuffer[SequenceOffset];
}

bool CDeviceManager::SendUsbRequest(CUsbDevice* device)
{
    EncryptPacket(device->keyIndex);
    SetTxChecksum();
    if (SendUsbDataToHardware(device->handle))
        return true;
    if (LoseIfGone(device))
        return false;
    if (++device->failureCount >= UsbMaxFailures) {
        device->failureCount = -1;
        CloseUsbComPort(device->handle);
    }
    return false;
}

bool CDeviceManager::RxForUsbRequest(CUsbDevice const* device) const
{
    return RxForRequest(device->requestGroup, device->requestCommand, device->requestSequence) && RxForPort(device->requestPort);
}

void CDeviceManager::DropRxFrame()
{
    const std::size_t rest = rxCount > rxExpected ? rxCount - rxExpected : 0;
    std::memmove(rxBuffer, rxBuffer + rxExpected, rest);
    ResetReceiveState();
    rxCount = rest;
}

qint64 CDeviceManager::SlowReadLimitMs(CUsbDevice const* device)
{
    // One whose replies come late gets what a chip on its own timer gets.
    const qint64 chipWait = DmxReplyWaitMs + 2 * (UsbChipLatencyMs - UsbLatencyMs);
    return 3 * (device->answersLate ? qMax(UsbReplyWaitMs(device), chipWait) : UsbReplyWaitMs(device));
}

bool CDeviceManager::IsSlowUsb(CVXDevice const* device)
{
    if (device->transport != DeviceUsb)
        return false;
    auto const* usb = static_cast<CUsbDevice const*>(device);
    return usb->latencyMs > int(UsbLatencyMs) || usb->answersLate;
}

void CDeviceManager::DropLateReply(CUsbDevice* device)
{
    // The fast path's reply given up, when the chip went over to this one.
    if (!device->replyPending)
        return;
    ftdi->Purge(device->handle, CFtdi::PurgeRx);
    device->replyPending = false;
}

bool CDeviceManager::ReadSlowUsb(CUsbDevice* device, int port, unsigned char* levels, int count)
{
    if (device->failureCount < 0 || !device->handle || !BeginExchange())
        return false;
    ExchangeScope scope{*this};
    DropLateReply(device);
    if (device->replyOut == CUsbDevice::StatusOut) {
        // One queue poll a tick: the port whose turn it is takes the reply.
        if (device->readNext >= 0 && device->readNext != port)
            return false;
        if (!TakeStatusReply(device)) {
            device->readNext = port;
            return false;
        }
        if (device->failureCount < 0)
            return false;
    }
    bool got = false;
    if (device->replyOut >= 0 && device->replyOut != port) {
        if (VXElapsed() - device->replyOutAt < SlowReadLimitMs(device)) {
            device->readNext = port;
            return false;
        }
        // A port no longer read leaves its request: given up.
        ftdi->Purge(device->handle, CFtdi::PurgeRx);
        device->replyOut = -1;
    }
    if (device->replyOut >= 0) {
        const int result = CollectUsbReply(device, count);
        if (result == NeedMore)
            return false;
        device->replyOut = -1;
        if (result == Sent && RxForUsbRequest(device) && RxLength() >= count) {
            std::memcpy(levels, rxBuffer + PayloadOffset, std::size_t(count));
            got = true;
        }
        if (device->failureCount < 0)
            return got;
        // The other port asked meanwhile: its request goes now, not on its
        // next call, and this one's turn comes after it.
        if (device->readNext >= 0 && device->readNext != port) {
            const int next = device->readNext;
            device->readNext = -1;
            if (!FastTrialDue(device)) {
                LevelsRequest(next);
                SendSlowRead(device, next);
                device->readNext = port;
            }
            return got;
        }
    }
    device->readNext = -1;
    // Nothing goes out when the fast path is tried next.
    if (!FastTrialDue(device))
        SendSlowRead(device, port); // txBuffer holds the plain request.
    return got;
}

void CDeviceManager::SendSlowRead(CUsbDevice* device, int port)
{
    NoteUsbRequest(device);
    if (SendUsbRequest(device)) {
        device->replyOut = port;
        device->replyOutAt = VXElapsed();
    }
}

bool CDeviceManager::WriteSlowUsbStatus(CUsbDevice* device)
{
    if (device->failureCount < 0 || !device->handle || !BeginExchange())
        return false;
    ExchangeScope scope{*this};
    DropLateReply(device);
    // The last status reply has had a poll period to come.
    if (device->replyOut == CUsbDevice::StatusOut && TakeStatusReply(device) && device->failureCount < 0)
        return false;
    if (device->replyOut >= 0 && device->replyOut != CUsbDevice::StatusOut) {
        // A read out gives way; its reply goes with the purge.
        ftdi->Purge(device->handle, CFtdi::PurgeRx);
        device->replyOut = -1;
    }
    // Still out, or the fast path tried next: the levels go in a plain
    // write, and the inputs wait.
    const bool status = device->replyOut < 0 && !FastTrialDue(device);
    if (!status)
        txBuffer[GroupOffset] = GroupDmx;
    else
        NoteUsbRequest(device);
    if (!SendUsbRequest(device))
        return false;
    if (status) {
        device->replyOut = CUsbDevice::StatusOut;
        device->replyOutAt = VXElapsed();
    }
    if (!device->statusTaken)
        return false;
    std::memcpy(saTriggerStatus, device->statusBytes, sizeof saTriggerStatus);
    device->statusTaken = false;
    return true;
}

bool CDeviceManager::TakeStatusReply(CUsbDevice* device)
{
    const int result = CollectUsbReply(device, int(sizeof device->statusBytes));
    if (result == NeedMore)
        return false;
    device->replyOut = -1;
    if (result == Sent && RxForUsbRequest(device) && RxLength() >= int(sizeof device->statusBytes)) {
        std::memcpy(device->statusBytes, rxBuffer + PayloadOffset, sizeof device->statusBytes);
        device->statusTaken = true;
    }
    return true;
}

int CDeviceManager::CollectUsbReply(CUsbDevice* device, int count)
{
    unsigned long waiting = 0;
    // A chip on the short timer sends what it holds within a period of it,
    // which is waited for: one poll a tick sees the reply whole.
    const bool shortTimer = device->latencyMs <= int(UsbLatencyMs);
    if ((shortTimer ? ftdi->GetQueueStatus(device->handle, waiting) : ftdi->Arrived(device->handle, waiting)) != CFtdi::Ok) {
        LoseIfGone(device);
        return NoReply;
    }
    const bool due = VXElapsed() - device->replyOutAt >= SlowReadLimitMs(device);
    if (waiting < static_cast<unsigned long>(count + Overhead) && !due)
        return NeedMore;
    ResetReceiveState();
    int result = waiting > 0 && ReadUsbBytes(device->handle, waiting) ? CheckUsbReply() : int(NoReply);
    if (result == Sent) {
        DecryptPacket(device->keyIndex);
        // Enciphered with another key: a broken reply.
        if (!RxMarkersRight())
            result = NoReply;
    }
    // What is left answers no request out.
    if (result != Sent || waiting > bytesRead)
        ftdi->Purge(device->handle, CFtdi::PurgeRx);
    if (result == Sent) {
        device->failureCount = 0;
        device->silentSince = -1;
        return Sent;
    }
    // Unanswered long enough: taken to be in its boot loader, as a reply
    // time-out would; the handle stays.
    if (!StillAnswering(device, device->replyOutAt)) {
        device->inBootCode = true;
        device->failureCount = -1;
    }
    return NoReply;
}
