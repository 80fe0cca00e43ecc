/*
 * Reads and writes the settings of an interface and identifies its model. A read goes through
 * ReadReply, and its answer is moved from rxBuffer into manager members such as productRef and
 * firmwareBytes. A write calls InitTransmitBuffer first, since that clears the header, then fills
 * in its data and sends. The members hold what was read or assigned last, whichever device it came
 * from, so a comparison or a write depends on the step made just before it. IdentifyInterface
 * chains three reads and turns the product reference into a family and port modes.
 */
#include "DeviceManager.h"
#include "ExchangeScope.h"
#include "base/VXSleep.h"
#include <QByteArray>
#include <cstring>

using namespace VXFrame;

namespace {
// Models of our range, compared case-sensitively.
struct Model {
    const char* name;
    eDeviceType family;
    // True when the model has a second port; IdentifyInterface then sets hasPortB and starts port
    // B as an output.
    bool portB;
};
const Model models[] = {
    {"Rondel DMX", DeviceGen1, true},
    {"Tavrex", DeviceGen1, false},
    {"Vextor 512", DeviceGen1, false},
    {"Vextor 1024", DeviceGen1, true},
    {"VX 128", DeviceGen1, false},
    {"VXSA TRIG", DeviceGen2, false},
    {"VXSA 512", DeviceGen2, false},
    {"VXSA 1024", DeviceGen2, true},
    {"Tarn 512", DeviceGen2, false},
    {"Tarn 1024", DeviceGen2, true},
    {"SKEIN16", DeviceGen1, true},
    {"SKEIN32", DeviceGen1, true},
    {"TAVREX 128", DeviceGen1, false},
    {"VXSA WIFI", DeviceGen2, false},
};
// Sold as a family of its own: no generation to report.
const char* const wifiModel = "VXSA WIFI";

// Returns a pointer into the static table, which stays valid for the whole run, or null for an
// unknown name. Case counts: "Tavrex" is found, "TAVREX" is not.
const Model* FindModel(QString const& name)
{
    for (Model const& model : models)
        if (name == QLatin1String(model.name))
            return &model;
    return nullptr;
}

// Older interfaces report these names.
const char* const renames[][2] = {
    {"VX 512 TRIG", "VXSA TRIG"},
    {"VX 512 SA", "VXSA 512"},
    {"VX 1024 SA", "VXSA 1024"},
    {"VXSA-WIFI", "VXSA WIFI"},
};

// The product-reference code: byte b stands for productRefChars[b - 1].
// Stored product references use it, so it never changes.
const char16_t productRefChars[] = u" 0123456789"
                                   u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                   u"abcdefghijklmnopqrstuvwxyz"
                                   u"-._/()+&',:!?#*=@%"
                                   u"\u00E0\u00E7\u00E8\u00E9";
// The terminating zero is left out: 11 + 52 + 18 + 4 gives 85 characters.
const int productRefCharCount = int(sizeof productRefChars / sizeof productRefChars[0]) - 1;
// Character codes reach the table through a signed byte plus 32: codes 0 to
// 125 and 224 to 255.
const int productRefIndexes = 158;

// Byte of each table index, 0 where the code has no character.
struct ProductRefCode {
    unsigned char byteOf[productRefIndexes] = {};
    ProductRefCode()
    {
        // Codes from 224 up turn negative as signed bytes: 0xE9 is -23 and lands at index 9, while
        // 'A' is 65 and lands at index 97.
        for (int b = 1; b <= productRefCharCount; ++b)
            byteOf[int(static_cast<signed char>(productRefChars[b - 1])) + 32] = quint8(b);
    }
};

const unsigned char wifiImage[4] = {1, 1, 0, 8};
const unsigned char gen2Image[4] = {1, 1, 5, 0};
// Indexed by major version in CanUpdateFirmware: 1, 2, then everything else.
const unsigned char gen1Images[3][4] = {{1, 0, 0, 6}, {2, 0, 2, 0}, {3, 0, 0, 0}};

// A text as UTF-8, cut at the field; the field is zero already.
void PutText(unsigned char* field, int size, QString const& text)
{
    const QByteArray bytes = text.toUtf8();
    // The cut counts bytes, not characters, so a long text can end inside a multi-byte character.
    // No terminator is added when the text fills the field.
    std::memcpy(field, bytes.constData(), qMin(size, bytes.size()));
}

enum { SsidSize = 99, ShortKeySize = 10, LongKeySize = 99, AddressSize = 16 };
const char* const dhcpAddress = "000.000.000.000";
}

// Encodes a text as product-reference bytes. The result is n bytes long whatever the text: a
// shorter text is padded with zeros, a longer one is cut. "A1" with n = 4 gives 12, 3, 0, 0.
void CDeviceManager::StrToHexa(QString const& text, unsigned char* bytes, int n)
{
    static const ProductRefCode code;
    std::memset(bytes, 0, std::size_t(qMax(n, 0)));
    for (int i = 0; i < n && i < text.size(); ++i) {
        const ushort unicode = text[i].unicode();
        // Characters above 255 are treated as code 0, which has no byte in the table and so
        // encodes as 0.
        const int index = int(static_cast<signed char>(unicode > 255 ? 0 : unicode)) + 32;
        if (index >= 0 && index < productRefIndexes)
            bytes[i] = code.byteOf[index];
    }
}

QString CDeviceManager::HexaToStr(const unsigned char* bytes, int n)
{
    QString text;
    for (int i = 0; i < n; ++i) {
        const int b = bytes[i];
        // Zeros and bytes beyond the table are skipped rather than ending the text, so characters
        // after a gap are still taken.
        if (b != 0 && b <= productRefCharCount)
            text += QChar(productRefChars[b - 1]);
    }
    return text;
}

// Sends a read request and tells whether rxBuffer now holds a usable answer. The device may be
// dropped during the wait; the hold delays its deletion, and the last test makes the read fail if
// it is no longer listed.
bool CDeviceManager::ReadReply(CVXDevice* device, unsigned char value, unsigned char position, unsigned char group, int needed)
{
    const RecordHold hold(*this);
    return ReceiveBuffer(device, value, position, group, true) && RxLength() >= needed && StillListed(device);
}

// On failure only the text is reset; firmwareBytes still hold the version taken last.
bool CDeviceManager::ReadFirmwareVersion(CVXDevice* device)
{
    if (ReadReply(device, CmdReadFirmware, FirmwareOffset, GroupFirmware, 0) && TakeFirmwareVersion(device))
        return true;
    firmwareText = QStringLiteral("?.?.?.?");
    return false;
}

bool CDeviceManager::TakeFirmwareVersion(CVXDevice* device)
{
    if (RxLength() < int(sizeof firmwareBytes))
        return false;
    std::memcpy(firmwareBytes, rxBuffer + PayloadOffset, sizeof firmwareBytes);
    // The device keeps its own copy because firmwareBytes are overwritten by the next interface
    // read.
    std::memcpy(device->firmwareVersion, firmwareBytes, sizeof firmwareBytes);
    firmwareText = QStringLiteral("%1.%2.%3.%4").arg(firmwareBytes[0]).arg(firmwareBytes[1]).arg(firmwareBytes[2]).arg(firmwareBytes[3]);
    return true;
}

bool CDeviceManager::IsFirmwareHigherOrEqual(unsigned char a, unsigned char b, unsigned char c, unsigned char d) const
{
    const unsigned char version[4] = {a, b, c, d};
    return std::memcmp(firmwareBytes, version, sizeof version) >= 0;
}

bool CDeviceManager::IsStandAloneKV01() const
{
    return firmwareBytes[0] > 1;
}

bool CDeviceManager::CanUpdateFirmware(CVXDevice* device)
{
    const RecordHold hold(*this);
    if (!ReadFirmwareVersion(device))
        return false;
    const unsigned char* image = nullptr;
    // The transport is tested before the family because the WiFi model is also listed as
    // DeviceGen2.
    if (device->transport == DeviceWifi)
        image = wifiImage;
    else if (device->family == DeviceGen2)
        image = gen2Image;
    else if (device->family == DeviceGen1)
        image = gen1Images[device->firmwareVersion[0] == 1 ? 0 : device->firmwareVersion[0] == 2 ? 1 : 2];
    // Without a known family there is no image, and the answer is false.
    return image && std::memcmp(firmwareBytes, image, sizeof firmwareBytes) < 0;
}

// Works from the product reference read or assigned last, not from a device record.
eDeviceType CDeviceManager::GetTypeOfDevice() const
{
    const Model* model = FindModel(productRef);
    return model && productRef != QLatin1String(wifiModel) ? model->family : DeviceUnknown;
}

bool CDeviceManager::ReadDefaultConfig(CVXDevice* device)
{
    return ReadReply(device, CmdReadDefaultConfig, ConfigOffset, GroupConfig, 0) && TakeDefaultConfig();
}

bool CDeviceManager::TakeDefaultConfig()
{
    std::memcpy(defaultConfig, rxBuffer + ConfigDataOffset, sizeof defaultConfig);
    return true;
}

bool CDeviceManager::ReadInOutCommand(CVXDevice* device)
{
    // No payload length is asked for: the byte is taken from ConfigDataOffset, the place
    // WriteInOutCommand puts it in a frame declared with length 0.
    if (!ReadReply(device, CmdReadInOut, ConfigOffset, GroupConfig, 0))
        return false;
    inOutByte = rxBuffer[ConfigDataOffset];
    return true;
}

// Sends inOutByte, which must be set beforehand. WiFi devices, and callers asking to wait, get the
// ordinary exchange with its reply. Otherwise a USB frame is sent and the method returns at once,
// so true then means sent, not answered.
bool CDeviceManager::WriteInOutCommand(CVXDevice* device, bool waitHere)
{
    InitTransmitBuffer(CmdWriteInOut, ConfigOffset, GroupConfig, 0);
    txBuffer[ConfigDataOffset] = inOutByte;
    if (waitHere || device->transport != DeviceUsb)
        return TransmitBuffer(device, true);
    auto* usb = static_cast<CUsbDevice*>(device);
    // A negative failureCount marks a lost interface. BeginExchange comes last in the test, so it
    // isn't left begun when the device is refused.
    if (usb->failureCount < 0 || !BeginExchange())
        return false;
    ExchangeScope scope{*this};
    if (!SendUsbCommand(usb))
        return false;
    // Lost till the answer: the main loop's next ticks take it through
    // OpenUsbDevice.
    usb->reopenStep = CUsbDevice::ReopenPortWrite;
    usb->failureCount = -1;
    usb->settleUntil = VXElapsed();
    return true;
}

bool CDeviceManager::ReadSpeedConfig(CVXDevice* device)
{
    if (!ReadReply(device, CmdReadSpeed, ConfigOffset, GroupConfig, int(sizeof speedConfig)))
        return false;
    std::memcpy(speedConfig, rxBuffer + PayloadOffset, sizeof speedConfig);
    // Shorter marks after break than this are below what DMX receivers take.
    if (speedConfig[1] <= 0x54)
        speedConfig[1] = 0x55;
    return true;
}

bool CDeviceManager::WriteSpeedConfig(CVXDevice* device)
{
    InitTransmitBuffer(CmdWriteSpeed, ConfigOffset, GroupConfig, 16);
    // The payload is longer than speedConfig may fill, and InitTransmitBuffer doesn't clear it, so
    // the rest would carry bytes of an earlier frame.
    std::memset(txBuffer + PayloadOffset, 0, 16);
    std::memcpy(txBuffer + PayloadOffset, speedConfig, sizeof speedConfig);
    return TransmitBuffer(device, true);
}

bool CDeviceManager::ReadProductRef(CVXDevice* device, QString& name)
{
    return ReadReply(device, CmdReadProductRef, ConfigOffset, GroupConfig, 0) && TakeProductRef(name);
}

// Decodes the reference and replaces an older name by its current one, so "VX 512 SA" becomes
// "VXSA 512" and FindModel can match it. productRefBytes keep the bytes as received.
bool CDeviceManager::TakeProductRef(QString& name)
{
    if (RxLength() < ProductRefSize)
        return false;
    std::memcpy(productRefBytes, rxBuffer + PayloadOffset, sizeof productRefBytes);
    QString text = HexaToStr(productRefBytes, ProductRefSize);
    for (auto const& rename : renames)
        if (text == QLatin1String(rename[0]))
            text = QLatin1String(rename[1]);
    productRef = name = text;
    return true;
}

bool CDeviceManager::WriteProductRef(CVXDevice* device)
{
    // Encodes again from productRef, so a caller changes the text and not the bytes.
    StrToHexa(productRef, productRefBytes, ProductRefSize);
    InitTransmitBuffer(CmdWriteProductRef, ConfigOffset, GroupConfig, ProductRefSize);
    std::memcpy(txBuffer + PayloadOffset, productRefBytes, sizeof productRefBytes);
    return TransmitBuffer(device, true);
}

// Sends the prepared frame and, once it is answered, removes the device. Unless an exchange or a
// hold is active, the record is deleted here, so callers must not use the pointer after true.
bool CDeviceManager::SendWifiConfig(CWifiDevice* device)
{
    if (!TransmitBuffer(device, true))
        return false;
    if (wifiDevices.contains(device)) {
        device->interfaceOpen = false;
        RemoveWifiDevice(device);
    }
    return true;
}

bool CDeviceManager::WriteAdHocConfig(CWifiDevice* device, QString const& ssid, QString const& key)
{
    InitTransmitBuffer(CmdWriteAdHoc, ConfigOffset, GroupConfig, 111);
    unsigned char* payload = txBuffer + PayloadOffset;
    std::memset(payload, 0, 111);
    PutText(payload, SsidSize, ssid);
    // The key field starts at byte 100 and ends at 109; byte 110 stays zero.
    PutText(payload + 100, ShortKeySize, key);
    return SendWifiConfig(device);
}

bool CDeviceManager::WriteRouterConfig(CWifiDevice* device, QString const& ssid, bool secured, QString const& key)
{
    InitTransmitBuffer(CmdWriteRouter, ConfigOffset, GroupConfig, 112);
    unsigned char* payload = txBuffer + PayloadOffset;
    std::memset(payload, 0, 112);
    PutText(payload, SsidSize, ssid);
    if (secured)
        PutText(payload + 100, ShortKeySize, key);
    // The flag is the character '0' or '1', not the number, and is the last of the 112 bytes.
    payload[111] = secured ? '1' : '0';
    return SendWifiConfig(device);
}

bool CDeviceManager::WriteNetworkConfig(CWifiDevice* device, QString const& ssid, QString const& key, unsigned char securityType,
    unsigned char keyIndex, bool dhcp, QString const& ip, QString const& mask, QString const& gateway)
{
    InitTransmitBuffer(CmdWriteNetwork, ConfigOffset, GroupConfig, 251);
    unsigned char* payload = txBuffer + PayloadOffset;
    std::memset(payload, 0, 251);
    PutText(payload, SsidSize, ssid);
    if (securityType != 0)
        PutText(payload + 100, LongKeySize, key);
    payload[200] = securityType;
    // Key indexes travel as one digit character, so 3 becomes '3'; a number of several digits
    // would lose all but the first. Security types other than 1 send '0'.
    payload[201] = securityType == 1 ? quint8(QByteArray::number(keyIndex)[0]) : quint8('0');
    payload[202] = dhcp ? '1' : '0';
    const QString addresses[3] = {ip, mask, gateway};
    // Three fields of 16 bytes from 203 on end at 251, the declared length. With DHCP the
    // 15-character zero address fills each field but its last byte.
    for (int i = 0; i < 3; ++i)
        PutText(payload + 203 + AddressSize * i, AddressSize, dhcp ? QString::fromLatin1(dhcpAddress) : addresses[i]);
    return SendWifiConfig(device);
}

// Turns configCode into port modes. Codes without a case leave both modes alone, so
// IdentifyInterface sets its defaults before calling this.
void CDeviceManager::CheckDeviceConfig(CVXDevice* device)
{
    switch (device->configCode) {
    case 0x00:
        device->portModeA = device->portModeB = PortNone;
        break;
    case 0x10:
        device->portModeA = PortOutput;
        device->portModeB = PortNone;
        break;
    // Only port B is set here; port A keeps the mode it had.
    case 0x11:
        device->portModeB = PortNone;
        break;
    case 0x20:
        device->portModeA = device->portModeB = PortOutput;
        break;
    case 0x22:
        device->portModeA = PortInput;
        device->portModeB = PortOutput;
        break;
    case 0x23:
        device->portModeA = PortOutput;
        device->portModeB = PortInput;
        break;
    case 0x24:
        device->portModeA = device->portModeB = PortInput;
        break;
    default:
        break;
    }
}

// Builds the byte for WriteInOutCommand from two port modes. Any mode of A other than PortInput
// counts as output: output with input gives 0x41, input with output gives 0x42, and output with no
// port B gives 0x30.
unsigned char CDeviceManager::InOutByte(int portModeA, int portModeB)
{
    if (portModeA == PortInput)
        return portModeB == PortOutput ? 0x42 : portModeB == PortInput ? 0x43 : 0x31;
    return portModeB == PortOutput ? 0x40 : portModeB == PortInput ? 0x41 : 0x30;
}

// Fills in the record of an interface, or closes and drops it when it can't be read or its model
// is unknown. With read false, the model name, configuration code and firmware version already in
// the record are used.
bool CDeviceManager::IdentifyInterface(CVXDevice* device, bool read)
{
    const RecordHold hold(*this);
    QString name;
    if (read && (!ReadDefaultConfig(device) || !ReadProductRef(device, name) || !ReadFirmwareVersion(device))) {
        // A WiFi record whose reply timed out was dropped already.
        if (StillListed(device))
            BadInterface(device);
        return false;
    }
    if (read) {
        device->configCode = defaultConfig[0];
        device->modelName = productRef;
    }
    device->displayName = device->modelName + QLatin1Char(' ') + device->identityText;
    const Model* model = FindModel(device->modelName);
    if (!model)
        return BadInterface(device);
    device->family = model->family;
    // Defaults from the model come first, and CheckDeviceConfig then overrides them where the
    // configuration code says so.
    device->portModeA = PortOutput;
    if (model->portB) {
        device->hasPortB = true;
        device->portModeB = PortOutput;
    }
    CheckDeviceConfig(device);
    if (device->family == DeviceGen2 || (device->family == DeviceGen1 && device->firmwareVersion[0] >= 2))
        AddStandAloneConfig(device);
    return true;
}
