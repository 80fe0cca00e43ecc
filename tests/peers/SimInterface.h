#pragma once
#include "devices/Aes128.h"
#include <QByteArray>
#include <QList>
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
        int pieceSize = 0;          // > 0: a read hands out at most this many bytes
        QByteArray strayBytes;      // sent before each reply
        bool wrongHeader = false;   // first byte right, the rest of the header not
        bool badChecksum = false;
        int declaredLength = -1;    // >= 0: the length field claims this
        int shortLength = -1;       // >= 0: the reply payload is cut to this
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

protected:
    // Fills the reply to a request; false: no answer. Knows open and close,
    // the configuration commands and DMX.
    virtual bool Answer(CSimRequest const& request, QByteArray& headerTail, QByteArray& payload);

private:
    QByteArray Reply(CSimRequest const& request);
    void ParseUsb();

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
