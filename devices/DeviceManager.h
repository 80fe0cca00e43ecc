#pragma once
#include "Aes128.h"
#include "FirmwareStatus.h"
#include "Ftdi.h"
#include "VXDevice.h"
#include <QByteArray>
#include <QDate>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QRegularExpression>
#include <QStringList>
#include <QVector>
#include <cstddef>
#include <functional>
#include <memory>

class QUdpSocket;
class QWidget;

// Frame of the interface packet protocol: an 8-byte sync header, the payload
// length L (little-endian), a 16-byte enciphered header tail, the payload and
// a 3-byte checksum; L + 29 bytes in all.
namespace VXFrame {
enum {
    SyncSize = 8,
    LengthOffset = 8,
    SequenceOffset = 10,
    PortOffset = 12,
    DirectionOffset = 13,
    GroupOffset = 14,
    ConfigOffset = 15,
    ConfigDataOffset = 16,
    FirmwareOffset = 19,
    SaCommandOffset = 20,
    SaSceneOffset = 21,
    SaStepOffset = 22,
    // Two fixed bytes end the enciphered header of every frame.
    MarkerOffset = 24,
    PayloadOffset = 26,
    Overhead = 29,
    BufferSize = 560,
    MaxPayload = BufferSize - Overhead,   // 531
    // Fewer bytes than this are not yet a header with its length.
    MinHeaderBytes = 11,
};
enum { DirRead = 0x10, DirWrite = 0x20 };
enum { Marker1 = 0x02, Marker2 = 0x01 };
enum { GroupDmx = 0x10, GroupDmxStatus = 0x12, GroupConfig = 0x30, GroupFirmware = 0x40, GroupStandAlone = 0x50 };
enum { CmdOpenInterface = 0x80, CmdCloseInterface = 0x82, CmdDiscovery = 0x91 };
extern const unsigned char syncBytes[SyncSize];
// The payload length a frame declares, cut to what the buffers hold.
int PayloadLength(const unsigned char* frame);
}

// Owns the open interfaces, the frame buffers and the cipher state. Every
// operation is synchronous and runs on the GUI thread; only one exchange with
// an interface runs at a time (see BeginExchange).
class CDeviceManager : public QObject {
    Q_OBJECT
public:
    // Results of the two send-and-wait routines.
    enum { Sent = 0, NotSent = 2, NoReply = 3 };
    // ReceiveUsbBytes while the reply is not whole yet.
    enum { NeedMore = 1 };
    enum { NbKeys = 3, LocalPort = 8012, DevicePort = 8011, PauseMs = 40, ReplyTimeoutMs = 5000 };
    // USB interfaces of our range, listed in this order.
    enum : unsigned long { UsbProductId = 0x9320, UsbProductId2 = 0x9321 };
    enum {
        UsbDriverTimeoutMs = 2000,
        UsbTransferSize = 576,
        UsbOpenSettleMs = 2000,
        // The chip sends a reply's last partial packet after this: well
        // within the tick's wait. Its own until set, which a chip may refuse.
        UsbLatencyMs = 1,
        UsbChipLatencyMs = 16,
        // A reply is looked for this often while it is awaited.
        UsbPollMs = 1,
        // Consecutive failed writes that close the handle.
        UsbMaxFailures = 10,
    };
    // A test board whose description holds this (lower-cased) is not ours.
    static const char* const ForeignBoardMaker;

    // ftdi: the USB driver layer (not owned); null: libftdi1.
    explicit CDeviceManager(CFtdi* ftdi = nullptr);
    ~CDeviceManager() override;

    void InitData();
    // (Re)builds the three key schedules from the settings; the main window
    // calls it again once the settings are read.
    void InitKeys();

    void CloseAllDevices();
    void CloseAllUsbDevices();
    void CloseAllWifiDevices();
    void CloseUsbDevice(CUsbDevice* device);
    void CloseWifiDevice(CWifiDevice* device);
    void CloseDevice(CVXDevice* device);
    bool BadInterface(CVXDevice* device);
    void RemoveAllDevices();
    // Take a record out of the lists and delete it (see BeginExchange); a
    // record that is not listed is ignored.
    void RemoveUsbDevice(CUsbDevice* device);
    void RemoveWifiDevice(CWifiDevice* device);
    // Out of the interface list; its place stays once it was identified.
    void Unlist(CVXDevice* device);
    void Disconnect();
    // Places a new record in the interface list.
    void AddDevice(CVXDevice* device);

    // Frame building; both return the new sequence number.
    unsigned char SetGenericTransmitBuffer();
    unsigned char InitTransmitBuffer(unsigned char value, unsigned char position, unsigned char group, unsigned short length);

    void EncryptPacket(int keyIndex);
    void DecryptPacket(int keyIndex);
    void SetTxChecksum();
    bool TestCheckSum();
    bool GetRxChecksum() const;
    bool TestSyncBytes(bool whenShort);
    // The deciphered frame in rxBuffer carries the fixed header bytes: a
    // frame enciphered with another key does not.
    bool RxMarkersRight() const;
    // The deciphered frame in rxBuffer may answer a request of port byte
    // `port`: a reply naming the other port (an earlier request's, or a copy
    // of one taken already) never does. Nothing is told apart when either
    // byte is 0: a request naming no port, an interface that names none.
    bool RxForPort(int port) const;
    // The deciphered frame in rxBuffer echoes the request awaited: its
    // command bytes and its sequence number, which a resend keeps. A late
    // reply to an earlier request, of another command or of the same one,
    // or a discovery answer, is not this one's.
    bool RxForRequest(unsigned char group, unsigned char command, unsigned char sequence) const;
    // The sub-command byte of a frame's group (0 for the groups without one
    // that replies echo).
    static unsigned char CommandByte(const unsigned char* frame);
    // Payload length of the frame in rxBuffer, valid once its header was
    // found; commands check it before they copy a reply.
    int RxLength() const;

    // Receive paths of the transports. ResetReceiveState before a request.
    // USB: bytesRead new bytes were put at rxBuffer + rxCount (never more
    // than RxRoom()); gives NeedMore, Sent once a whole reply is deciphered,
    // or NoReply for a frame that is not one.
    void ResetReceiveState();
    std::size_t RxRoom() const { return sizeof rxBuffer - rxCount; }
    int ReceiveUsbBytes(int keyIndex);
    // WiFi: rxBuffer holds one datagram of size bytes (at most 560). True when
    // it is a whole frame with a good checksum (rxComplete); not deciphered.
    bool CheckDatagram(std::size_t size);

    // USB transport. Listing: SetPid for each product id (the filter
    // accumulates), then the count; OpenUsbDevice with a list index of
    // usbDevices reopens that lost record by its serial number.
    bool SetPid(unsigned long productId);
    int GetNumberOfConnectedUsbDevices();
    // A reopen waits UsbOpenSettleMs after the driver opens the device;
    // !waitHere: no call waits. Null meanwhile; then each call once
    // settleUntil has passed sends the next step's request or takes its
    // answer (ReplyTimeoutMs at most, on the clock), the pause after it on
    // settleUntil. The record comes back once, with what identifies it
    // read, for the caller's port write (WriteInOutCommand, !waitHere).
    CUsbDevice* OpenUsbDevice(int listIndex, int ftdiIndex, unsigned long productId, bool waitHere = true);
    CUsbDevice* OpenUsbTestDevice(int listIndex, int ftdiIndex, unsigned long productId);
    bool ReopenStep(CUsbDevice* device);
    // Opens by serial number when one is given, else by list index, and
    // configures the driver; null on failure. Does not wait. latencyMs: the
    // chip's latency timer as it reads back.
    CFtdi::Handle OpenUsbComPort(int ftdiIndex, const char* serialNumber, int* latencyMs = nullptr);
    // How long the tick waits for a USB interface's reply: DmxReplyWaitMs
    // with the short timer; a longer one holds the last partial packet that
    // much longer, and a poll that finds nothing lasts as long again.
    static qint64 UsbReplyWaitMs(CUsbDevice const* device);
    // A chip that kept a long latency timer holds a reply's last bytes that
    // long, and each poll of its queue as long again: waited for, one read
    // would hold the tick. So is read a chip whose replies come after the
    // tick's wait. Its read request goes in one tick and the reply
    // is taken in a later one, with one queue poll a tick; the input comes
    // a tick or two late and, with two input ports, the ports take turns.
    // The trigger inputs of a write with status come one poll later.
    static bool IsSlowUsb(CVXDevice const* device);
    // Closes a handle and nulls it; a null handle is left alone (false).
    bool CloseUsbComPort(CFtdi::Handle& handle);
    CFtdi::Status GetUsbDeviceInfos(CUsbDevice* device);
    bool FlushUsbBuffers(CVXDevice* device);
    // Writes the frame in txBuffer; fewer bytes than the frame is a failure.
    bool SendUsbDataToHardware(CFtdi::Handle handle);
    // Appends what waits in the driver to rxBuffer, never more than RxRoom();
    // ReadUsbBytes: the `waiting` bytes a queue poll just reported.
    bool ReadUsbData(CFtdi::Handle handle);
    bool ReadUsbBytes(CFtdi::Handle handle, unsigned long waiting);
    // One receive step; false for a driver failure or a frame that is not one.
    bool ReceiveUsbDataFromHardware(CFtdi::Handle handle);
    // One receive step: NoReply, NeedMore, or Sent with the reply deciphered.
    int GetUsbReply(CUsbDevice* device);
    int SendReceiveUsbData(CUsbDevice* device, bool wantReply, bool useTimeout);
    int SendReceiveWifiData(CWifiDevice* device, bool wantReply, bool useTimeout);
    bool SendReceiveData(CVXDevice* device, bool wantReply, bool useTimeout, bool pause);
    // The tick's exchange: a reply is waited for DmxReplyWaitMs at most, so
    // that one interface never holds the others' output. Only an interface
    // that leaves ReplyTimeoutMs of such exchanges unanswered is lost; a
    // request more than SilenceGapMs after the last unanswered one starts
    // the silence anew. A WiFi interface whose reply is late stays busy
    // until it comes (its request resent every TickResendMs): its other
    // port waits, and goes first after it within TurnKeptMs.
    // A second reply to a request sent again is waited for LateQuietMs at
    // most after the first.
    enum { DmxReplyWaitMs = 4, SilenceGapMs = 1000, TurnKeptMs = 100, TickResendMs = 50, LateQuietMs = 2 * TickResendMs };
    // Replies naming no port an interface has, in a row, that stop a port's reads.
    enum { StrayRepliesMuting = 3 };
    int SendReceiveDmx(CVXDevice* device, bool wantReply);
    bool TransmitBuffer(CVXDevice* device, bool useTimeout);
    bool ReceiveBuffer(CVXDevice* device, unsigned char value, unsigned char position, unsigned char group, bool newHeader);
    bool OpenInterface(CVXDevice* device);
    bool CloseInterface(CVXDevice* device);

    // WiFi transport. One UDP socket on localPort talks to every interface at
    // its address on devicePort; the waits process events but never user
    // input, which waits for the exchange's end; ReadWifiData takes the
    // replies.
    enum { WifiKeyIndex = 1, DiscoveryMs = 2000, DiscoveryResendMs = 200, WifiResendMs = 500, WifiPollMs = 1,
        HandshakeTimeoutMs = 10000,
        // A discovery keeps no more interfaces than universes exist, and
        // opening them all after it takes no longer than OpeningMs.
        MaxFoundInterfaces = 32, OpeningMs = 30000 };
    // One address of a host network interface, as GetIp walks them.
    struct CHostAddress {
        QString interfaceName;
        QString address;
    };
    // The first private host address, or with list one line
    // "name : address" per private address.
    QString GetIp(bool list);
    bool IsPrivateAddress(QString const& address) const;
    bool Connect(QString const& address, bool bindToAddress);
    // Where discovery goes: discoveryAddress, else localAddress with its last
    // number 255.
    QString BroadcastAddress() const;
    void SearchWifiDevices();
    int GetNumberOfConnectedWifiDevices();
    // Adds found entry n and takes it out of the found lists; null for an
    // interface in its boot loader (listed without a handshake) or a failure.
    CWifiDevice* OpenWifiDevice(int n);
    // The handshake, awaited limitMs at most (never more than
    // HandshakeTimeoutMs); without an answer, one close goes out and the
    // record is removed.
    bool OpenWifiInterface(CWifiDevice* device, qint64 limitMs = HandshakeTimeoutMs);
    void ReadWifiReply();
    // One universe out of or into a port (0 A, 1 B) of an interface; levels
    // holds 512 bytes. A write with status also brings back the stand-alone
    // trigger inputs into saTriggerStatus. A failed read leaves levels alone.
    // No pause; at most 512 levels move, whatever channelCount says.
    // Virtual so that the main loop's tests can record the exchanges.
    virtual bool WriteDmxUniverse(CVXDevice* device, int port, bool withStatus, unsigned char* levels);
    virtual bool ReadDmxUniverse(CVXDevice* device, int port, unsigned char* levels);

    // A WiFi wait processes events (timers, sockets; not user input), so the
    // tick could start a second exchange on the same buffers. BeginExchange
    // refuses while one runs (the exchange then gives NotSent), and the main
    // loop skips device I/O while ExchangeInProgress. Records removed meanwhile leave the lists
    // at once; they are deleted once the exchange and every command holding
    // records (HoldRecords) have returned, so no command in here reads a
    // freed record. Whether a record went is asked by its address alone.
    bool ExchangeInProgress() const { return exchangeRunning; }
    bool BeginExchange();
    void EndExchange();
    void HoldRecords() { ++holdDepth; }
    void ReleaseRecords();
    // Taken out of the lists during the present command; never dereferenced.
    bool Removed(CVXDevice const* device) const;
    // Holders outside the manager keep a record's key across anything that
    // may remove it (an exchange, a tick, an event loop) and look it up
    // again: null once the record left the lists. deviceRemoved tells them
    // at once.
    CVXDevice* FindDevice(quint64 key) const;
    QList<quint64> DeviceKeys() const;
    // An interface's place for the run: its index in the list as the
    // interfaces were opened, which the show's per-interface records follow.
    // One that goes keeps its place once identified, so that no later
    // interface takes its record. -1 for a record never listed.
    int Place(CVXDevice const* device) const { return placeKeys.indexOf(device->key); }
    // The keys by place; those of interfaces gone stay.
    QList<quint64> placeKeys;
    int PendingDeletes() const { return int(pendingUsbDeletes.size() + pendingWifiDeletes.size()); }

    // ---- Configuration commands. Each is one exchange with reply and
    // time-out and a 40 ms pause after success; a reply shorter than what a
    // command copies fails it and leaves its target alone.
    enum {
        CmdReadDefaultConfig = 0x11,
        CmdWriteSpeed = 0x50,
        CmdReadSpeed = 0x51,
        CmdWriteInOut = 0x60,
        CmdReadInOut = 0x61,
        CmdWriteProductRef = 0x70,
        CmdReadProductRef = 0x71,
        CmdWriteNetwork = 0xA0,
        CmdWriteAdHoc = 0xC0,
        CmdWriteRouter = 0xD0,
        // Group 0x40, at the firmware offset.
        CmdReadFirmware = 0x41,
    };
    enum { ProductRefSize = 16 };
    bool ReadFirmwareVersion(CVXDevice* device);
    bool IsFirmwareHigherOrEqual(unsigned char a, unsigned char b, unsigned char c, unsigned char d) const;
    bool IsStandAloneKV01() const;
    bool CanUpdateFirmware(CVXDevice* device);
    eDeviceType GetTypeOfDevice() const;
    bool ReadDefaultConfig(CVXDevice* device);
    bool ReadInOutCommand(CVXDevice* device);
    // !waitHere: the port write that ends a USB reopen, once OpenUsbDevice
    // gave the record back; its answer is taken by the next calls of
    // OpenUsbDevice, the record lost till then.
    bool WriteInOutCommand(CVXDevice* device, bool waitHere = true);
    bool ReadSpeedConfig(CVXDevice* device);
    bool WriteSpeedConfig(CVXDevice* device);
    bool ReadProductRef(CVXDevice* device, QString& name);
    bool WriteProductRef(CVXDevice* device);
    // The WiFi configurations restart the interface's network: on success
    // the record is closed and removed.
    bool WriteAdHocConfig(CWifiDevice* device, QString const& ssid, QString const& key);
    bool WriteRouterConfig(CWifiDevice* device, QString const& ssid, bool secured, QString const& key);
    bool WriteNetworkConfig(CWifiDevice* device, QString const& ssid, QString const& key, unsigned char securityType,
        unsigned char keyIndex, bool dhcp, QString const& ip, QString const& mask, QString const& gateway);
    // Port modes from the record's configuration code.
    void CheckDeviceConfig(CVXDevice* device);
    // Reads, checks and sets up an interface just opened; false when it was
    // closed and dropped (unreadable or not of our range).
    // !read: the reopen's steps have read what identifies it.
    bool IdentifyInterface(CVXDevice* device, bool read = true);
    // The port direction byte for two port modes.
    static unsigned char InOutByte(int portModeA, int portModeB);
    // The interfaces' own character code of product references.
    static void StrToHexa(QString const& text, unsigned char* bytes, int n);
    static QString HexaToStr(const unsigned char* bytes, int n);

    // ---- The interface list (the DMX exchange is declared above).
    void SortDevices();
    // Numbers the ports without a universe round the first universeCount
    // universes (taken as 1 when lower).
    void SetDefaultUniverses(int universeCount);
    int GetNbChannelMax() const;
    void AddStandAloneConfig(CVXDevice* device);
    bool IsStandAloneTrigger(CVXDevice* device) const;
    void ResetNbSaChannels();
    // A USB interface that is not lost, or a WiFi interface that is open.
    static bool IsUsable(CVXDevice const* device);

    // ---- Stand-alone memory. Each command moves one packet between a frame
    // and the staging area below; filling and reading the area is the
    // caller's business. Every command is one exchange with reply and
    // time-out (the erase waits without one) and pauses 40 ms after success;
    // a reply shorter than what a read copies fails it and leaves the area.
    enum {
        SaOpen = 0x10, SaClose = 0x80, SaErase = 0xC0, SaReadSize = 0xB0, SaReadStats = 0x90,
        SaReadClock = 0xA1, SaWriteClock = 0xA0, SaReadConfig = 0x21, SaWriteConfig = 0x20,
        SaReadDimmer = 0x31, SaWriteDimmer = 0x30, SaReadChannels = 0x33, SaWriteChannels = 0x32,
        SaRead16Bits = 0x41, SaWrite16Bits = 0x40, SaReadScene = 0x51, SaWriteScene = 0x50,
        SaReadTrigger = 0x61, SaWriteTrigger = 0x60, SaReadStep = 0x71, SaWriteStep = 0x70,
    };
    enum {
        SaSceneSize = 43, SaTriggerSize = 14, SaClockSize = 5, SaConfigSize = 5, SaDimmerSize = 64,
        SaChannelsSize = 512, Sa16BitsCount = 256, SaYears = 16, SaFirstYear = 2010, SaNameSize = 32,
        SaConfigWithDates = SaConfigSize + 4 * SaYears,
    };
    // The channel-count tables, indexed by the 4-bit code.
    static const unsigned short Nb_Full_Sa_Channels[16];
    static const unsigned short Nb_Sa_Channels[16];
    static const unsigned short Nb_Sa2_Channels[16];
    static const unsigned short* SaChannelTable(CVXDevice const* device);

    bool OpenStandAlone(CVXDevice* device);
    bool CloseStandAlone(CVXDevice* device);
    bool EraseStandAloneMemory(CVXDevice* device);
    bool ReadStandAloneMemorySize(CVXDevice* device);
    bool ReadStandAloneMemoryStats(CVXDevice* device);
    // Family 2 only; any other interface fails without sending.
    bool ReadStandAloneClock(CVXDevice* device);
    bool WriteStandAloneClock(CVXDevice* device);
    bool ReadStandAloneConfig(CVXDevice* device);
    bool WriteStandAloneConfig(CVXDevice* device);
    bool ReadStandAloneDimmer(CVXDevice* device);
    bool WriteStandAloneDimmer(CVXDevice* device);
    bool ReadStandAloneChannels(CVXDevice* device);
    bool WriteStandAloneChannels(CVXDevice* device);
    bool ReadStandAlone16Bits(CVXDevice* device);
    bool WriteStandAlone16Bits(CVXDevice* device);
    bool ReadStandAloneScene(CVXDevice* device, bool extended);
    bool WriteStandAloneScene(CVXDevice* device, bool extended);
    bool ReadStandAloneTrigger(CVXDevice* device, bool extended);
    bool WriteStandAloneTrigger(CVXDevice* device, bool extended);
    // Step saStepNumber of scene saScene on port 0 (A) or 1 (B); levels
    // holds the port's channel count (saChannelsA or saChannelsB) of bytes.
    // A count of 0 moves nothing and succeeds; more than 512 is refused.
    bool ReadStandAloneStep(CVXDevice* device, int port, unsigned char* levels);
    bool WriteStandAloneStep(CVXDevice* device, int port, unsigned char* levels);

    void EncodeClockPacket();
    void DecodeClockPacket();
    void EncodeSaConfigPacket(CVXDevice* device);
    void DecodeSaConfigPacket(CVXDevice* device);
    // Both give the packet's length.
    int EncodeScenePacket(bool isWifi, bool extended);
    int DecodeScenePacket(bool isWifi, bool extended);
    static int ScenePacketSize(bool isWifi, bool extended) { return isWifi ? SaSceneSize : extended ? 12 : 11; }
    int EncodeTriggerPacket(bool notTrig, bool extended);
    int DecodeTriggerPacket(bool notTrig, bool extended);

    // Value forms of the stand-alone memory.
    static unsigned short SetSaDate(QDate const& date);
    static QDate GetSaDate(unsigned short value);
    static unsigned short SetSaTime(QTime const& time);
    static QTime GetSaTime(unsigned short value);
    static unsigned short SetSaDmxIn(unsigned char first, unsigned char second);
    static void GetSaDmxIn(unsigned short value, unsigned char& first, unsigned char& second);
    static unsigned char SetSaDayOfWeek(int day);
    static unsigned char SetSaDayOfWeek(const bool days[7]);
    static unsigned short SetSaMonth(const bool months[12]);

    qint64 GetSaMemoryUsed(CVXDevice* device, int channelsA, int channelsB, QList<int>& stepsPerScene);
    void ChangeHourIfSummerTime(QDate& date, QTime& time, bool add);
    static void AddHour(QDate& date, QTime& time);
    static void RemoveHour(QDate& date, QTime& time);
    void SetDefaultSummerDates();
    // Clears the decoded scene and trigger fields.
    void InitSceneData();

    // The staging area.
    unsigned char saSceneData[SaSceneSize];
    unsigned char saTriggerData[SaTriggerSize];
    unsigned char saClockData[SaClockSize];
    unsigned char saConfigData[SaConfigSize];
    unsigned char saDimmer[SaDimmerSize];
    unsigned char saChannels[SaChannelsSize];
    unsigned short sa16Bits[Sa16BitsCount];
    unsigned short saSummerStartWords[SaYears];
    unsigned short saSummerEndWords[SaYears];
    unsigned short saChannelsA = 0;
    unsigned short saChannelsB = 0;
    unsigned char saCodeA = 13;
    unsigned char saCodeB = 13;
    unsigned short saClockWord1 = 0;
    unsigned short saClockWord2 = 0;
    unsigned char saClockByte = 0;
    unsigned char saConfigByte1 = 0;
    unsigned char saConfigByte2 = 1;
    unsigned char saMode = 0;
    unsigned char saOption1 = 0;
    unsigned char saOption2 = 0;
    unsigned char saOption3 = 0;
    unsigned char saOption4 = 0;
    unsigned char saOption5 = 0;
    unsigned char saOption6 = 0;
    unsigned char saSummerTime = 0;
    unsigned char saScene = 0;
    unsigned short saSceneWord1 = 0;
    unsigned char saSceneByte1 = 0;
    unsigned char saSceneByte2 = 0;
    unsigned char saSceneByte3 = 0;
    unsigned short saSceneWord2 = 0;
    unsigned short saSceneWord3 = 0;
    unsigned char saSceneByte4 = 0;
    unsigned short saSceneWord4 = 0;
    unsigned char saSceneByte5 = 0;
    QString saSceneName;
    unsigned char saTrigA = 0;
    unsigned char saTrigB = 0;
    unsigned short saTrigWord = 0;
    unsigned char saTrigByte = 0;
    unsigned short saTrigValue1 = 0;
    unsigned short saTrigValue2 = 0;
    unsigned short saTrigValue3 = 0;
    unsigned short saTrigValue4 = 0;
    unsigned char saTrigExtra1 = 0;
    unsigned char saTrigExtra2 = 0;
    unsigned short saStepNumber = 0;
    unsigned short saStepWord1 = 0;
    unsigned short saStepWord2 = 0;
    qint64 saMemoryStat1 = 0;
    qint64 saMemoryStat2 = 0;
    qint64 saMemorySize = 0;
    // Summer time of the years 2010 to 2025.
    QDate summerStart[SaYears];
    QDate summerEnd[SaYears];

    // ---- Firmware upload through the interfaces' serial boot loader. The
    // image is only read and sent. The status texts go to firmwareWnd, made
    // by makeFirmwareWnd (the program's dialog; tests record the texts).
    enum eBootAnswer { BootAck = 0xCC, BootNak = 0x33, BootStatusOk = 0x40 };
    enum { BootDownload = 0x21, BootGetStatus = 0x23, BootSendData = 0x24, BootReset = 0x25 };
    enum : unsigned long { UsbLoadAddress = 0x2800, WifiLoadAddress = 0x2C00 };
    enum { FirmwareChunk = 16, BootTries = 4, BootZeroReads = 65535, WifiBootReplyMs = 1000, WifiBootStepMs = 10,
        CmdEnterBootLoader = 0x10 };
    // The USB answer poll: at most this many polls, and never longer than
    // UsbDriverTimeoutMs (a driver poll may take a USB round trip here).
    unsigned long usbPollLimit = 1048575;
    // Largest image accepted.
    qint64 firmwareSizeLimit = 1 << 20;

    bool UpdateFirmware(CVXDevice* device, QString& error, QWidget* parent);
    bool UpdateUsbFirmware(CUsbDevice* device, QString& error, QWidget* parent);
    bool UpdateWifiFirmware(CWifiDevice* device, QString& error, QWidget* parent);
    // entered: set once the interface was put into (or found in) its boot loader.
    bool UpdateFlash(CVXDevice* device, QByteArray const& image, unsigned long address, unsigned int chunk,
        bool* entered = nullptr);
    bool PutInterfaceInBootCode(CVXDevice* device);
    bool SendPacket(CVXDevice* device, unsigned char* data, unsigned char n, unsigned long wantAck);
    bool GetPacket(CVXDevice* device, unsigned char* buffer, unsigned char* size);
    bool SendDownLoadCommand(CVXDevice* device, unsigned char* data, unsigned char n);
    bool SendCommand(CVXDevice* device, unsigned char* data, unsigned char n);
    bool WriteToPort(CVXDevice* device, const unsigned char* bytes, unsigned int count);
    // 0 read, 2 time-out, -1 error.
    int ReadFromPort(CVXDevice* device, unsigned char* buffer, unsigned int count);
    bool AckPacket(CVXDevice* device);
    bool NakPacket(CVXDevice* device);
    static unsigned char CheckSum(const unsigned char* data, unsigned char n);
    bool SetFirmwareVersion(CUsbDevice* device, eFirmwareVersion version);
    // The image file of an interface, empty when there is none; address:
    // where it loads.
    static QString FirmwareFile(CVXDevice const* device, unsigned long* address = nullptr);
    // Reads a whole image no larger than firmwareSizeLimit from a regular
    // file; error: the text for the caller.
    bool ReadFirmwareImage(QString const& name, QByteArray& image, QString& error) const;
    void ShowFirmwareWnd(QWidget* parent);
    void CloseFirmwareWnd();

    CFirmwareStatus* firmwareWnd = nullptr;
    std::function<CFirmwareStatus*(QWidget* parent)> makeFirmwareWnd;
    // The boot-loader packet being built, command byte first.
    unsigned char g_ucBuffer[20];

    CAes128 decryptKeys[NbKeys];
    CAes128 encryptKeys[NbKeys];
    std::size_t bytesRead = 0;
    std::size_t rxCount = 0;
    std::size_t rxExpected = VXFrame::Overhead;
    int localPort = LocalPort;
    int devicePort = DevicePort;
    bool rxHeaderFound = false;
    bool rxComplete = false;
    unsigned char sequence = 0;
    unsigned short txLength = 0;
    unsigned char txBuffer[VXFrame::BufferSize];
    unsigned char rxBuffer[VXFrame::BufferSize];

    // All open interfaces in list order (not owning), and the owning lists
    // per transport in opening order.
    QList<CVXDevice*> devices;
    QList<CUsbDevice*> usbDevices;
    QList<CWifiDevice*> wifiDevices;

    unsigned char inOutByte = 0;
    unsigned char productRefBytes[16];
    unsigned char firmwareBytes[4];
    unsigned char defaultConfig[3];
    unsigned char speedConfig[4];
    QString productRef;
    QString firmwareText;
    unsigned char saTriggerStatus[3];

    QUdpSocket* udpSocket = nullptr;
    bool searching = false;
    // When the opening after the last discovery must be done (VX clock); -1: none.
    qint64 openingUntil = -1;
    bool replyReceived = false;
    QStringList foundAddresses;
    QList<bool> foundReady;
    bool connected = false;
    QString localAddress;
    bool rawReplyMode = false;
    // Injected by tests; the defaults serve the program.
    QString discoveryAddress;
    QRegularExpression privateAddresses{QRegularExpression::anchoredPattern(
        QStringLiteral("((192|172|10)(\\.|$))(([0-2]?[0-9][0-9]?)(\\.|$)){3}"))};
    std::function<QList<CHostAddress>()> hostAddresses;
    // The lasting notes of the interfaces for the main window's status bar,
    // one a sentence or two, given all each time they change.
    std::function<void(QStringList const& notes)> statusNote;

signals:
    // A record left the lists; it may be deleted as soon as the command
    // running returns.
    void deviceRemoved(quint64 key);

private slots:
    void ReadWifiData();

private:
    static unsigned long FrameSum(const unsigned char* frame, int length);
    void CryptBlocks(unsigned char* frame, CAes128 const& key);
    // Checks the bytes in rxBuffer: NeedMore, NoReply, or Sent once whole.
    int CheckUsbReply();
    CUsbDevice* NewUsbDevice(int ftdiIndex, unsigned long productId, int keyIndex);
    // Tells the status note of a chip read slowly: once of a chip that
    // kept a longer latency timer than asked; of one whose replies come
    // after the tick's wait, each time it goes over.
    void NoteSlowChip(CUsbDevice const* device);
    // A reply given up in the tick came later: from SlowAfterLate of them
    // in a row on (one on trial), the chip is read as a slow one.
    void LateReply(CUsbDevice* device);
    // A reply within the tick's wait: the end of a trial once enough came.
    void OnTimeReply(CUsbDevice* device);
    // A chip read slowly for its late replies whose trial of the fast path
    // is due; StartFastTrial: it begins, nothing of the slow path out.
    static bool FastTrialDue(CUsbDevice const* device);
    void StartFastTrial(CUsbDevice* device);
    // A read of the fast path given up on a chip now read slowly: the slow
    // path awaits its reply instead of asking again.
    bool KeepGivenUpRead(CVXDevice* device, int port);
    // The plain read request of a port's levels, in txBuffer.
    void LevelsRequest(int port);
    // The read request in txBuffer goes out for the slow path.
    void SendSlowRead(CUsbDevice* device, int port);
    // The dispatch of the tick's exchanges: whether the slow path serves.
    bool ReadsSlowly(CVXDevice* device);
    // The marks of late replies go at a reopen, and so does their note.
    void ForgetLateReplies(CUsbDevice* device);
    void DropLateReply(CUsbDevice* device);
    // The status notes' lines in the text tables.
    enum { TextLongLatency = 499, TextLateReplies = 500, TextOnTimeAgain = 501 };
    // One note a chip, in the order first told; a note of late replies
    // (late) changes as the chip goes over and comes back.
    struct ChipNote {
        QString name;
        bool late;
        QString text;
    };
    QVector<ChipNote> chipNotes;
    // Sets the chip's note (an empty text takes it away) and tells the
    // notes when that changed them.
    void SetChipNote(QString const& name, bool late, QString const& text);
    int ChipNoteOf(QString const& name) const;
    static QString ChipName(CUsbDevice const* device);
    // The interfaces' other notes for the status bar, each told once.
    QStringList deviceNotes;
    void TellDeviceNotes();
    // A port byte naming no port an interface has (port B counts: a read
    // of it may be asked of any). Once the reads of a port got
    // StrayRepliesMuting replies naming none in a row (one may be a late
    // reply to the other port's read), that port is no longer read, and
    // the status bar says so.
    static bool NoSuchPort(int named) { return named > 2; }
    void StrayReply(CWifiDevice* device, int port);
    // Removes a listed record and closes its handle.
    void DropUsbDevice(CUsbDevice* device);
    void DeleteRecord(CUsbDevice* device);
    void DeleteRecord(CWifiDevice* device);
    bool SendWifiDatagram(QHostAddress const& to, const char* data, qint64 size);
    bool SendTxDatagram(QHostAddress const& to);
    // A frame to an interface, without allocating; SendTxToDevice: the one
    // in txBuffer.
    bool SendToDevice(CWifiDevice* device, const unsigned char* frame, std::size_t size);
    bool SendTxToDevice(CWifiDevice* device);
    // What a wait lets run: the sockets and timers, but no user input, so
    // that no dialog or menu opens inside an exchange.
    static void ProcessWaitEvents();
    // The tick's WiFi exchange, and its bounded wait; tick: that exchange.
    int SendReceiveWifiDmx(CWifiDevice* device, bool wantReply);
    // limitMs: how long a reply is awaited, -1 without limit.
    int ExchangeWifi(CWifiDevice* device, bool wantReply, bool tick, qint64 limitMs);
    // The time left for opening what the last discovery found; -1: no bound.
    qint64 OpeningLeft() const;
    int AwaitTickReply(CWifiDevice* device);
    // Reads what waits on the socket, without processing other events.
    void TakeWifiDatagrams();
    // An unanswered tick exchange: the interface is lost once silent long
    // enough. since: when this exchange's request went.
    bool StillAnswering(CVXDevice* device, qint64 since);
    // Whether a tick's request (for port) may go to the interface now: not
    // while an earlier one awaits its reply, which is resent when due, and
    // the interface is dropped once it is ReplyTimeoutMs unanswered.
    bool TakeTurn(CWifiDevice* device, int port);
    // The request in txBuffer (enciphered) went unanswered in the tick.
    void KeepRequest(CWifiDevice* device, int port, qint64 sentAt);
    // Before a command's exchange: the tick's request still awaited (or a
    // second reply to it) gets WifiResendMs to come, then is given up.
    void SettleRequest(CWifiDevice* device);
    // The interface whose tick request awaits a reply from sender; null: none.
    CWifiDevice* AwaitingFrom(QHostAddress const& sender) const;
    // The datagram read is the late reply to the device's request: true when
    // it was a frame. A read's levels are kept for that port's next read.
    bool TakeLateReply(CWifiDevice* device);
    bool TakeLateLevels(CVXDevice* device, int port, unsigned char* levels, int count);
    int ExchangeUsb(CUsbDevice* device, bool wantReply, qint64 limitMs);
    // Enciphers and writes the frame in txBuffer, counting failed writes.
    bool SendUsbRequest(CUsbDevice* device);
    // Before a request whose reply is awaited: what ties the reply to it.
    void NoteUsbRequest(CUsbDevice* device);
    // The device behind the handle is gone: lost and closed, as an unplug.
    bool LoseIfGone(CUsbDevice* device);
    // The deciphered frame in rxBuffer answers the record's last request.
    bool RxForUsbRequest(CUsbDevice const* device) const;
    // Drops the whole frame in rxBuffer; the bytes after it stay, for the next.
    void DropRxFrame();
    bool ReadSlowUsb(CUsbDevice* device, int port, unsigned char* levels, int count);
    // A read request out longer is given up: a few of the old waits.
    static qint64 SlowReadLimitMs(CUsbDevice const* device);
    // The write with status of such a chip: its reply is taken in a later
    // tick, and its inputs reach saTriggerStatus with the next one.
    bool WriteSlowUsbStatus(CUsbDevice* device);
    // The status reply out, when it has come: false while it has not.
    bool TakeStatusReply(CUsbDevice* device);
    // The reply out, of `count` payload bytes: Sent (deciphered in
    // rxBuffer), NeedMore (not whole yet; nothing taken), or NoReply (given
    // up).
    int CollectUsbReply(CUsbDevice* device, int count);
    // Runs the reader over what waits, with no reply expected.
    void DropWaitingDatagrams();
    int AwaitWifiReply(CWifiDevice* device, qint64 limitMs);
    // A discovery answer in rxBuffer, from sender.
    void TakeDiscoveryAnswer(QHostAddress const& sender);
    // A read request answered with at least `needed` payload bytes, by an
    // interface that is still listed.
    bool ReadReply(CVXDevice* device, unsigned char value, unsigned char position, unsigned char group, int needed);
    // A read request in txBuffer (plain), of a new sequence number.
    void ReadRequest(unsigned char value, unsigned char position, unsigned char group);
    // What the reads copy from their reply in rxBuffer; false when it is
    // too short, leaving the target alone.
    bool TakeDefaultConfig();
    bool TakeProductRef(QString& name);
    bool TakeFirmwareVersion(CVXDevice* device);
    // A reopen's step: the request for the step (false for a step that
    // sends none), and what its answer gives.
    bool ReopenRequest(CUsbDevice* device);
    bool TakeReopenReply(CUsbDevice* device);
    // The reopen failed: lost again, opened anew once the count has run;
    // one whose answer timed out is left to the firmware upload.
    void ReopenFailed(CUsbDevice* device);
    // Sends the request in txBuffer (plain) whose answer a later call takes
    // with CollectCommandReply.
    bool SendUsbCommand(CUsbDevice* device);
    // The answer to that request: Sent (deciphered in rxBuffer), NeedMore,
    // or NoReply (a broken frame, or none in ReplyTimeoutMs: then taken to
    // be in its boot loader). Frames answering another request are skipped.
    int CollectCommandReply(CUsbDevice* device);
    // The record may have gone during the command (a reply time-out, a
    // "RESET" datagram); only its address is compared.
    bool StillListed(CVXDevice const* device) const { return !Removed(device); }
    bool SendWifiConfig(CWifiDevice* device);

    // Stand-alone frames: the request header, then one exchange.
    void SaHeader(unsigned char command, unsigned short length);
    bool SaWrite(CVXDevice* device, unsigned char command, const unsigned char* payload, int length, bool withScene);
    bool SaRead(CVXDevice* device, unsigned char command, int needed, bool withScene);
    int SaStepCount(int port) const;
    void InitSaData();
    void FirmwareMessage(QString const& text);
    // A read of the boot-loader answer: 0 read, 2 time-out, -1 error.
    int ReadUsbBootBytes(CUsbDevice* device, unsigned char* buffer, unsigned int count);
    int ReadWifiBootBytes(unsigned char* buffer, unsigned int count);
    // Ends a failed update of an interface that went into its boot loader.
    void MarkInBootCode(CVXDevice* device);

    // Raw boot-loader answers of the interface at rawReplyFrom, oldest first.
    QHostAddress rawReplyFrom;
    QList<QByteArray> rawReplies;
    enum { MaxRawReplies = 16 };
    std::unique_ptr<CFtdi> ownFtdi;
    CFtdi* ftdi;
    bool exchangeRunning = false;
    int holdDepth = 0;
    void DeletePending();
    QList<CUsbDevice*> pendingUsbDeletes;
    QList<CWifiDevice*> pendingWifiDeletes;
    // Sender whose frame is the reply to the request waiting; null: none.
    QHostAddress replyFrom;
    // The port byte of that request, its command bytes and its sequence
    // number; strayPort: the port byte of a reply to it that named another
    // port (0: none).
    int replyPort = 0;
    int strayPort = 0;
    unsigned char replyGroup = 0;
    unsigned char replyCommand = 0;
    unsigned char replySequence = 0;
    // Notes the request in txBuffer (still plain) as the one awaited.
    void ExpectReplyTo();
    // The datagram being read.
    unsigned char datagram[VXFrame::BufferSize];
};
