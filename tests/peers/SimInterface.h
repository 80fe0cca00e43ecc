#pragma once
#include "devices/Aes128.h"
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// One request as the simulated interface decoded it (deciphered).
struct CSimRequest {
    QByteArray frame;   // the whole frame, deciphered, checksum included
    int length = 0;
    int sequence = 0;
    int port = 0;
    int direction = 0;
    int group = 0;
    int configCommand = 0;
    QByteArray configData;   // 3 bytes
    int firmwareCommand = 0;
    int saCommand = 0;
    int saScene = 0;
    int saStep = 0;
    QByteArray payload;
};

// An interface of our range, written from the wire format alone: it takes a
// USB byte stream in any pieces, or one datagram, decodes and records every
// request, and answers with enciphered frames. Fault switches spoil the
// replies the way a real line or a bad device would.
class CSimInterface {
public:
    struct Faults {
        bool noReply = false;
        qint64 lateMs = 0;          // a reply is held back this long (VX clock)
        QList<qint64> lateEach;     // the next replies held back these, one each, in order
        int pieceSize = 0;          // > 0: a read hands out at most this many bytes
        QByteArray strayBytes;      // sent before each reply
        bool wrongHeader = false;   // first byte right, the rest of the header not
        bool badChecksum = false;
        int declaredLength = -1;    // >= 0: the length field claims this
        int shortLength = -1;       // >= 0: the reply payload is cut to this
        bool noPort = false;        // the reply's port byte left 0, not the request's
        bool otherPort = false;     // a read's reply names the other port, with its levels
        bool asRead = false;        // a DMX write wanting a reply is answered as a read of its port
    };

    // key: the 16 bytes this interface's frames are enciphered with.
    explicit CSimInterface(QByteArray const& key);
    virtual ~CSimInterface() = default;

    // USB side.
    void WriteUsb(QByteArray const& bytes);
    int UsbBytesWaiting() const;
    QByteArray ReadUsb(int maxBytes);

    // WiFi side: one datagram in, the reply datagram out (empty: none). A
    // discovery request is answered with wifiAddress, or from the boot loader
    // with "BOOTLOADER", which answers nothing else.
    QByteArray AnswerDatagram(QByteArray const& datagram);
    QByteArray wifiAddress;
    bool bootLoader = false;

    // A frame of ours: header bytes 10..25 (16 bytes) and the payload, plain.
    QByteArray BuildFrame(QByteArray const& headerTail, QByteArray const& payload) const;
    // Deciphers a whole frame with a good checksum; false for anything else.
    bool DecodeFrame(QByteArray const& frame, CSimRequest& request) const;

    static unsigned long Sum(QByteArray const& bytes, int count);

    Faults faults;
    QList<CSimRequest> requests;
    int badFrames = 0;   // frames dropped for a bad length or checksum

    // What the configuration commands answer, and what their writes set.
    QByteArray defaultConfig = QByteArray(3, '\0');
    QByteArray firmware = QByteArray::fromHex("01000006");
    // What the reads of other firmware sub-commands answer.
    QMap<int, QByteArray> firmwareReads;
    unsigned char inOut = 0x30;
    QByteArray speed = QByteArray::fromHex("58605a00");   // break, mark, period, delay
    // The model name as the interface stores it, in the product-reference code.
    QByteArray productRef = EncodeModelName(QStringLiteral("Vextor 512"));
    void SetModelName(QString const& name) { productRef = EncodeModelName(name); }
    static QByteArray EncodeModelName(QString const& name);

    // DMX: frames written and their last levels per port (A, B); the
    // universe a read of each port answers; the trigger inputs (button,
    // remote, contact) a write with status answers.
    int dmxFrames[2] = {0, 0};
    QByteArray dmxLevels[2];
    QByteArray inputUniverse[2] = {QByteArray(512, '\0'), QByteArray(512, '\0')};
    QByteArray triggers = QByteArray(3, '\0');
    // A read's reply carries the request's sequence number as its first level.
    bool stampReads = false;

    // Stand-alone memory: a write keeps its payload under its kind, port,
    // scene and step, and the read of the same kind returns it (nothing when
    // never written); the erase empties it.
    QMap<quint64, QByteArray> saMemory;
    QByteArray saSizeReply = QByteArray::fromHex("00020000");
    QByteArray saStatsReply = QByteArray::fromHex("00000400fffffffe");
    bool saOpen = false;
    int saErases = 0;

    // Boot loader. The enter-boot-loader frame carrying requestCode starts
    // it (on UDP it then sends its status, unless announceBootLoader is
    // off); it takes packets of size, checksum and data. Each packet is
    // answered by the next letter of bootScript: 'A' ACK, 'N' NAK, 'S'
    // nothing (the packet is lost); past the script, ACK. A reset leaves it.
    QByteArray requestCode;
    QByteArray bootScript;
    bool announceBootLoader = true;
    unsigned char bootStatus = 0x40;
    QList<QByteArray> bootPackets;   // every packet received, whole
    QList<int> bootToggles;          // UDP data packets
    QByteArray bootImage;
    quint32 bootAddress = 0;
    quint32 bootSize = 0;
    int bootResets = 0;
    int hostAcks = 0;                // acknowledgements of our status packets
    int hostNaks = 0;
    // USB: sent after the ACK of the next get-status packet in place of a
    // well-formed status packet.
    QByteArray rawStatus;

protected:
    // Fills the reply to a request; false: no answer. Knows open and close,
    // the configuration commands and DMX.
    virtual bool Answer(CSimRequest const& request, QByteArray& headerTail, QByteArray& payload);

private:
    QByteArray Reply(CSimRequest const& request);
    void ParseUsb();
    void ParseBootUsb();
    // True when the frame enters the boot loader.
    bool EntersBootLoader(CSimRequest const& request);
    // One boot-loader packet; gives the answer (the bytes for the wire).
    QByteArray BootPacket(QByteArray const& packet, bool usb);
    int awaitedAcks = 0;

    CAes128 encrypt;
    CAes128 decrypt;
    QByteArray usbIn;
    struct Pending {
        QByteArray bytes;
        qint64 readyAt;
    };
    QList<Pending> usbOut;
};

// Answers every request with its own payload, so replies of any length can
// be made.
class CEchoInterface : public CSimInterface {
public:
    using CSimInterface::CSimInterface;

protected:
    bool Answer(CSimRequest const& request, QByteArray&, QByteArray& payload) override
    {
        payload = request.payload;
        return true;
    }
};
