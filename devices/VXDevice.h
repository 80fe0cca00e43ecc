#pragma once
#include <QDate>
#include <QHostAddress>
#include <QString>
#include <QTime>
#include <cstddef>

enum eDeviceCom { DeviceUsb = 0, DeviceWifi = 1 };
// 0 not identified yet, 1 first generation, 2 second generation (stand-alone capable).
enum eDeviceType { DeviceUnknown = 0, DeviceGen1 = 1, DeviceGen2 = 2 };
// Hardware generation chosen for a USB interface found in its boot loader.
enum eFirmwareVersion { FirmwareGen1 = 1, FirmwareGen1Sa = 2, FirmwareGen1Sa2014 = 3, FirmwareGen2 = 4 };
// Port modes are plain ints.
enum { PortNone = 0, PortInput = 1, PortOutput = 2 };

// Stand-alone configuration of one interface, saved with the show.
class CSaConfig {
public:
    explicit CSaConfig(bool hasPortB);
    CSaConfig(CSaConfig const&) = default;
    ~CSaConfig() {}

    void SetDefaultUniverses(int a, int b)
    {
        universeA = a;
        universeB = b;
    }
    void ResetNbSaChannels() { channelCountA = channelCountB = 0; }

    int portB;
    int universeA = -1;
    int universeB = -1;
    int channelCountA = 0;
    int channelCountB = 0;
    QTime clockTime;
    QDate clockDate;
};

// The record of one open interface. A plain class: holders of a CVXDevice*
// tell USB and WiFi apart by transport, and only the device manager deletes
// records, through their own type.
class CVXDevice {
public:
    CVXDevice(eDeviceCom transport, int keyIndex);
    ~CVXDevice();
    CVXDevice(CVXDevice const&) = delete;
    CVXDevice& operator=(CVXDevice const&) = delete;

    // Never reused within a run: windows keep it, not the record, and ask
    // the manager for the record when they act (FindDevice).
    const quint64 key;
    eDeviceCom transport;
    eDeviceType family = DeviceUnknown;
    bool hasPortB = false;
    bool standAlone = false;
    bool saTriggers = false;
    bool inBootCode = false;
    int keyIndex;
    int identityNumber = -1;
    int channelCount = 512;
    int universeA = -1;
    int universeB = -1;
    unsigned char configCode = 0;
    unsigned char firmwareVersion[4] = {0, 0, 0, 0};
    QString identityText;
    QString modelName;
    QString displayName;
    int portModeA = PortNone;
    int portModeB = PortNone;
    // When the tick's DMX exchanges first went unanswered (VX clock); -1
    // while the interface answers. Long enough silence marks it lost; it
    // counts only while replies are awaited (silentLast: the last request
    // left unanswered).
    qint64 silentSince = -1;
    qint64 silentLast = -1;
    // Owned; set only on a stand-alone interface.
    CSaConfig* saConfig = nullptr;
};

class CUsbDevice : public CVXDevice {
public:
    // USB interfaces use key index 0, test boards 2.
    CUsbDevice(int ftdiIndex, void* handle, unsigned long productId, int keyIndex = 0);

    int ftdiIndex;
    // 0..9 usable (consecutive failed writes), negative lost.
    int failureCount = 0;
    // A DMX reply was given up: what is left of it may still come.
    bool replyPending = false;
    // The chip's latency timer as read back at open (ms): the tick waits
    // longer for the replies of a chip that refused the short one.
    int latencyMs = 1;
    // Such a chip's replies to the tick's requests are taken in a later
    // tick: what is out (-1 nothing, 0 or 1 the read of that port,
    // StatusOut the write with status), when it went, and the port whose
    // read asked meanwhile, whose turn is next. The trigger inputs a status
    // reply brought wait for the next write with status.
    // CommandOut: a step of the reopen (below).
    enum { StatusOut = 2, CommandOut = 3 };
    int replyOut = -1;
    qint64 replyOutAt = -1;
    int readNext = -1;
    // Replies to the tick's requests that came too late for its wait, in a
    // row; from SlowAfterLate of them on, the chip is read as a slow one.
    // A hiccup is no verdict: FastTryMs after it went over, the fast path
    // is tried again (fastTrial) once the slow path's read is in; one reply
    // past the wait sends the chip back, its read kept for the slow path,
    // FastAfterOnTime replies within the wait in a row keep it there.
    // lateSince: when it last went over; a reopen clears it all.
    // onTimeToldAt: when the note of its return was told, which goes
    // OnTimeNoteMs later.
    enum { SlowAfterLate = 3, FastAfterOnTime = 40, FastTryMs = 2000, OnTimeNoteMs = 10000 };
    int lateReplies = 0;
    int onTimeReplies = 0;
    bool answersLate = false;
    bool fastTrial = false;
    qint64 lateSince = -1;
    qint64 onTimeToldAt = -1;
    // A reopened handle is used from then on (VX clock); -1: none settling.
    qint64 settleUntil = -1;
    // The reopen's next exchange, each sent on one call and its answer taken
    // on a later one: open-interface, the default configuration, the product
    // reference, the firmware version; then Identified: the record goes back
    // to the caller, whose port write (PortWrite) ends the reopen.
    enum { ReopenOpen, ReopenDefaultConfig, ReopenProductRef, ReopenFirmware, ReopenIdentified, ReopenPortWrite };
    int reopenStep = 0;
    // What came of a step's answer so far; the frame buffers serve the
    // other interfaces between two calls.
    enum { HeldSize = 560 };
    unsigned char held[HeldSize];
    std::size_t heldCount = 0;
    // The port, command and sequence bytes of the last request sent.
    unsigned char requestPort = 0;
    unsigned char requestGroup = 0;
    unsigned char requestCommand = 0;
    unsigned char requestSequence = 0;
    bool statusTaken = false;
    unsigned char statusBytes[3] = {0, 0, 0};
    // The driver handle; null once closed.
    void* handle;
    unsigned long productId;
    unsigned long ftdiId = 0;
    unsigned long ftdiType = 0;
    unsigned long locationId = 0;
    char serialNumber[16] = {};
    char description[64] = {};
};

class CWifiDevice : public CVXDevice {
public:
    // WiFi interfaces use key index 1.
    explicit CWifiDevice(QString const& ipAddress, int keyIndex = 1);

    // The open-interface handshake succeeded.
    bool interfaceOpen = false;
    // The tick's request still awaiting its reply: nothing else that wants a
    // reply goes to the interface meanwhile, since a reply tells only its
    // command and maybe its port, not which request. Kept as sent, for the resends; requestSince: when
    // first sent, -1 for none; requestPort: the port a read asks, else -1.
    qint64 requestSince = -1;
    qint64 requestSentAt = -1;
    int requestSends = 0;
    int requestPort = -1;
    // Its group byte, which a reply echoes.
    unsigned char requestGroup = 0;
    // Until then, replies are still taken for requestPort: the second reply
    // to a request sent twice.
    qint64 quietUntil = -1;
    int requestSize = 0;
    unsigned char request[560];
    // The port held back while the interface was busy goes first once it is
    // free, so that two input ports take turns; nextPortAt: when held back.
    int nextPort = -1;
    qint64 nextPortAt = -1;
    // What a late reply to a read brought, for that port's next read;
    // latePort -1: nothing.
    int latePort = -1;
    int lateCount = 0;
    // Ports (bit 0 A, bit 1 B) no longer read: their replies named a port
    // the interface does not have; strayReplies: such replies to the port's
    // reads since it last got one of its own.
    int mutedPorts = 0;
    int strayReplies[2] = {0, 0};
    unsigned char lateLevels[512];
    QString ipAddress;
    // ipAddress parsed once, so that a send allocates nothing; ipv4 in host
    // order, 0 when the text is no IPv4 address.
    QHostAddress hostAddress;
    quint32 ipv4 = 0;
};
