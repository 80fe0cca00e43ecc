/*
 * Turns the stand-alone settings held in the sa members into the packets an interface exchanges,
 * and back. Those members are one staging area shared by the methods here: a write encodes them
 * and sends the result, a read decodes the reply into them, so callers fill them before a write
 * and look at them after a read. Scene, trigger and step commands address their record through
 * saScene, and steps through saStepNumber as well. Step packets take their length from the channel
 * counts, so the configuration has to be staged, read or written before steps are exchanged.
 */
#include "DeviceManager.h"
#include "ExchangeScope.h"
#include "base/VXSleep.h"
#include <QByteArray>
#include <cstring>

using namespace VXFrame;

namespace {
// The high byte goes first whatever the host's own order: 0x1234 is stored as 12 34.
void PutWord(unsigned char* at, unsigned short value)
{
    at[0] = quint8(value >> 8);
    at[1] = quint8(value);
}

unsigned short Word(const unsigned char* at)
{
    return (unsigned short)((at[0] << 8) | at[1]);
}

qint64 Long(const unsigned char* at)
{
    // Each shifted byte is widened to unsigned first, so a top byte of 0x80 or more does not
    // overflow a signed int. The sum then passes through a signed 32-bit type: FF FF FF FF reads
    // as -1.
    return qint32(quint32(at[0]) << 24 | quint32(at[1]) << 16 | quint32(at[2]) << 8 | at[3]);
}

// The smallest multiple of 512 that is not below x.
qint64 Up512(qint64 x)
{
    // The integer division drops the remainder: 512 stays 512, while 513 gives 1024 / 512 * 512 =
    // 1024. Meant for values of 0 and up.
    return (x + 511) / 512 * 512;
}

// The step frames carry one universe at most.
enum { MaxStepChannels = 512 };
}

// Channel counts by four-bit code. The encoder takes the first entry that is large enough, so the
// entries must never decrease; here a count of 512 gets code 13, and 14 and 15 are only met when
// decoding.
const unsigned short CDeviceManager::Nb_Full_Sa_Channels[16] = {0, 16, 32, 64, 96, 128, 150, 192, 224, 256, 320, 384, 448, 512, 512, 512};
const unsigned short CDeviceManager::Nb_Sa_Channels[16] = {0, 4, 8, 12, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 124, 132};
const unsigned short CDeviceManager::Nb_Sa2_Channels[16] = {0, 8, 16, 24, 32, 48, 64, 80, 96, 112, 128, 144, 160, 192, 224, 256};

// One code means different counts on different devices: code 5 is 128, 24 or 48 channels in the
// three tables. A code is therefore only meaningful together with its device.
const unsigned short* CDeviceManager::SaChannelTable(CVXDevice const* device)
{
    if (device->family == DeviceGen2)
        return Nb_Full_Sa_Channels;
    if (device->family == DeviceGen1 && device->firmwareVersion[0] == 2)
        return Nb_Sa_Channels;
    return Nb_Sa2_Channels;
}

// ---- Value forms

unsigned short CDeviceManager::SetSaDate(QDate const& date)
{
    // Four bits of year: nothing outside 2010..2025 can be told apart.
    if (!date.isValid() || date.year() < SaFirstYear || date.year() >= SaFirstYear + SaYears)
        return 0;
    // Year offset in the top four bits, month less one in the next four, day less one in the low
    // byte: 15 March 2024 is 14, 2, 14, or 0xE20E. The 0 returned for a refused date is also the
    // code of 1 January of the first year.
    return (unsigned short)(((date.year() - SaFirstYear) << 12) | ((date.month() - 1) << 8) | (date.day() - 1));
}

// A word without a real calendar day gives an invalid QDate: 0x011F asks for 32 February.
// SetSaDate turns such a date into 0.
QDate CDeviceManager::GetSaDate(unsigned short value)
{
    return QDate(SaFirstYear + (value >> 12), ((value >> 8) & 0x0F) + 1, (value & 0xFF) + 1);
}

unsigned short CDeviceManager::SetSaTime(QTime const& time)
{
    // Hour in the high byte, minute in the low one: 14:30 becomes 0x0E1E. Seconds are lost, and
    // GetSaTime sets them to 0.
    return (unsigned short)(time.hour() * 256 + time.minute());
}

QTime CDeviceManager::GetSaTime(unsigned short value)
{
    return QTime(value >> 8, value & 0xFF, 0);
}

unsigned short CDeviceManager::SetSaDmxIn(unsigned char first, unsigned char second)
{
    return (unsigned short)(first * 256 + second);
}

void CDeviceManager::GetSaDmxIn(unsigned short value, unsigned char& first, unsigned char& second)
{
    first = quint8(value >> 8);
    second = quint8(value);
}

unsigned char CDeviceManager::SetSaDayOfWeek(int day)
{
    // Day 1 is bit 0 and day 7 is bit 6, so day 3 gives 4. A number outside 1 to 7 selects no day.
    return day >= 1 && day <= 7 ? quint8(1 << (day - 1)) : 0;
}

unsigned char CDeviceManager::SetSaDayOfWeek(const bool days[7])
{
    // Index 0 is bit 0, which matches day 1 of the other overload; all seven days give 0x7F.
    unsigned char bits = 0;
    for (int i = 0; i < 7; ++i)
        bits |= days[i] ? quint8(1 << i) : 0;
    return bits;
}

unsigned short CDeviceManager::SetSaMonth(const bool months[12])
{
    // The top bit is set whatever the months are: none chosen gives 0x8000, all twelve 0x8FFF.
    unsigned short bits = 0x8000;
    for (int i = 0; i < 12; ++i)
        bits |= months[i] ? (unsigned short)(1 << i) : 0;
    return bits;
}

// ---- Summer time

void CDeviceManager::SetDefaultSummerDates()
{
    auto lastSunday = [](int year, int month) {
        // Steps back from the month's last day. Qt numbers Sunday 7, and the remainder makes that
        // 0, so a month ending on a Sunday keeps its last day: 31 March 2024 stays, while Thursday
        // 31 October 2024 goes back four days to the 27th.
        QDate date(year, month, QDate(year, month, 1).daysInMonth());
        return date.addDays(-(date.dayOfWeek() % 7));
    };
    for (int k = 0; k < SaYears; ++k) {
        summerStart[k] = lastSunday(SaFirstYear + k, 3);
        summerEnd[k] = lastSunday(SaFirstYear + k, 10);
    }
}

void CDeviceManager::ChangeHourIfSummerTime(QDate& date, QTime& time, bool add)
{
    // Years outside the table fall back to 25 March and 25 October. The period is looked up with
    // the date as passed in, before the hour is shifted.
    const int k = date.year() - SaFirstYear;
    const bool inTable = k >= 0 && k < SaYears;
    const QDate start = inTable ? summerStart[k] : QDate(date.year(), 3, 25);
    const QDate end = inTable ? summerEnd[k] : QDate(date.year(), 10, 25);
    const int month = date.month();
    // Whole days are compared, the start day counting as summer and the end day not: with 31 March
    // and 27 October, 31 March is shifted and 27 October is not. The start month must come before
    // the end month.
    const bool summer = (month > start.month() && month < end.month()) || (month == start.month() && date.day() >= start.day())
        || (month == end.month() && date.day() < end.day());
    if (!summer)
        return;
    if (add)
        AddHour(date, time);
    else
        RemoveHour(date, time);
}

void CDeviceManager::AddHour(QDate& date, QTime& time)
{
    // The date is moved while the old hour is still there to test: 23:30 on 31 December becomes
    // 00:30 on 1 January.
    if (time.hour() == 23)
        date = date.addDays(1);
    time = QTime((time.hour() + 1) % 24, time.minute(), time.second());
}

void CDeviceManager::RemoveHour(QDate& date, QTime& time)
{
    if (time.hour() == 0)
        date = date.addDays(-1);
    // Adding 23 instead of subtracting 1 keeps the remainder from going negative: hour 0 gives 23,
    // where -1 % 24 would stay -1 and make the time invalid.
    time = QTime((time.hour() + 23) % 24, time.minute(), time.second());
}

// ---- The staging area

void CDeviceManager::InitSceneData()
{
    // Clears the scene and trigger values but neither saScene nor the scene's name; InitSaData
    // resets those itself.
    saSceneWord1 = saSceneWord2 = saSceneWord3 = saSceneWord4 = 0;
    saSceneByte1 = saSceneByte2 = saSceneByte3 = saSceneByte4 = saSceneByte5 = 0;
    saTrigA = saTrigB = saTrigByte = saTrigExtra1 = saTrigExtra2 = 0;
    saTrigWord = saTrigValue1 = saTrigValue2 = saTrigValue3 = saTrigValue4 = 0;
}

void CDeviceManager::InitSaData()
{
    std::memset(saSceneData, 0, sizeof saSceneData);
    std::memset(saTriggerData, 0, sizeof saTriggerData);
    std::memset(saClockData, 0, sizeof saClockData);
    std::memset(saConfigData, 0, sizeof saConfigData);
    std::memset(saDimmer, 0, sizeof saDimmer);
    std::memset(saChannels, 0, sizeof saChannels);
    std::memset(sa16Bits, 0, sizeof sa16Bits);
    std::memset(saSummerStartWords, 0, sizeof saSummerStartWords);
    std::memset(saSummerEndWords, 0, sizeof saSummerEndWords);
    saChannelsA = saChannelsB = 0;
    // These codes only last until the next EncodeSaConfigPacket, which derives them from the
    // counts; a count of 0 gives code 0.
    saCodeA = saCodeB = 13;
    saClockWord1 = saClockWord2 = 0;
    saClockByte = saConfigByte1 = 0;
    saConfigByte2 = 1;
    saMode = saOption1 = saOption2 = saOption3 = saOption4 = saOption5 = saOption6 = saSummerTime = 0;
    saScene = 0;
    saSceneName.clear();
    InitSceneData();
    saStepNumber = saStepWord1 = saStepWord2 = 0;
    saMemoryStat1 = saMemoryStat2 = saMemorySize = 0;
    // The dates get usable defaults rather than zeros, because decoding a configuration leaves
    // them alone for other families than DeviceGen2 and when summer time is off.
    SetDefaultSummerDates();
}

// ---- Packets

void CDeviceManager::EncodeClockPacket()
{
    // Five bytes: a word, a byte, a word. The second word sits at an odd offset, which the
    // bytewise PutWord does not mind.
    PutWord(saClockData, saClockWord1);
    saClockData[2] = saClockByte;
    PutWord(saClockData + 3, saClockWord2);
}

void CDeviceManager::DecodeClockPacket()
{
    saClockWord1 = Word(saClockData);
    saClockByte = saClockData[2];
    saClockWord2 = Word(saClockData + 3);
}

// Besides filling the packet this changes the staged counts: each is raised to the table's next
// entry, so with the full table 100 channels become code 5 and 128. Steps exchanged afterwards use
// the raised count. A count above the last entry matches nothing and keeps its former code.
void CDeviceManager::EncodeSaConfigPacket(CVXDevice* device)
{
    const unsigned short* table = SaChannelTable(device);
    auto code = [table](unsigned short& count, unsigned char& code) {
        for (int i = 0; i < 16; ++i) {
            if (table[i] >= count) {
                code = quint8(i);
                count = table[i];
                return;
            }
        }
    };
    code(saChannelsA, saCodeA);
    code(saChannelsB, saCodeB);
    saConfigData[0] = quint8((saCodeA << 4) | (saCodeB & 0x0F));
    saConfigData[1] = saConfigByte1;
    saConfigData[2] = saConfigByte2;
    // The option numbers do not follow the bit order, so this line and DecodeSaConfigPacket must
    // change together. Mode takes the top two bits: mode 2 with summer time on and no options
    // gives 0xA0.
    saConfigData[3] = quint8((saOption6 & 1) | (saOption5 & 1) << 1 | (saOption4 & 1) << 2 | (saOption1 & 1) << 3
        | (saOption2 & 1) << 4 | (saSummerTime & 1) << 5 | (saMode & 3) << 6);
    saConfigData[4] = saOption3;
    if (device->family != DeviceGen2)
        return;
    for (int k = 0; k < SaYears; ++k) {
        saSummerStartWords[k] = SetSaDate(summerStart[k]);
        saSummerEndWords[k] = SetSaDate(summerEnd[k]);
    }
}

// Reads the staged date words as well as saConfigData, so both must be filled before the call.
void CDeviceManager::DecodeSaConfigPacket(CVXDevice* device)
{
    const unsigned short* table = SaChannelTable(device);
    saCodeA = saConfigData[0] >> 4;
    saCodeB = saConfigData[0] & 0x0F;
    // A four-bit code cannot exceed 15, so it always falls inside the 16 entries.
    saChannelsA = table[saCodeA];
    saChannelsB = table[saCodeB];
    saConfigByte1 = saConfigData[1];
    saConfigByte2 = saConfigData[2];
    const unsigned char bits = saConfigData[3];
    saOption6 = bits & 1;
    saOption5 = (bits >> 1) & 1;
    saOption4 = (bits >> 2) & 1;
    saOption1 = (bits >> 3) & 1;
    saOption2 = (bits >> 4) & 1;
    saSummerTime = (bits >> 5) & 1;
    saMode = (bits >> 6) & 3;
    saOption3 = saConfigData[4];
    // With summer time off the date words are not decoded, and the staged dates stay as they were.
    if (device->family != DeviceGen2 || !saSummerTime)
        return;
    for (int k = 0; k < SaYears; ++k) {
        summerStart[k] = GetSaDate(saSummerStartWords[k]);
        summerEnd[k] = GetSaDate(saSummerEndWords[k]);
    }
}

int CDeviceManager::EncodeScenePacket(bool isWifi, bool extended)
{
    // Clearing first pads a short name with zeros and leaves no bytes of an earlier scene behind.
    std::memset(saSceneData, 0, sizeof saSceneData);
    saSceneData[0] = saScene;
    PutWord(saSceneData + 1, saSceneWord1);
    saSceneData[3] = saSceneByte1;
    saSceneData[4] = saSceneByte2;
    saSceneData[5] = saSceneByte3;
    PutWord(saSceneData + 6, saSceneWord2);
    // The two forms share these bytes: the extended one carries word 4 here, the plain one word 3.
    // The reader must be given the same flag.
    PutWord(saSceneData + 8, extended ? saSceneWord4 : saSceneWord3);
    saSceneData[10] = saSceneByte4;
    if (isWifi) {
        // Cut at a character boundary: a name never ends in half a character.
        const QByteArray name = saSceneName.toUtf8();
        int size = qMin(name.size(), int(SaNameSize));
        // Looks at the first byte left out. If it is a UTF-8 continuation byte (binary 10xxxxxx),
        // the cut moves back until it stands before the character's lead byte. A name that fits is
        // not touched, and the size test keeps the index inside the array.
        while (size > 0 && size < name.size() && (quint8(name[size]) & 0xC0) == 0x80)
            --size;
        std::memcpy(saSceneData + 11, name.constData(), std::size_t(size));
    } else if (extended) {
        // The name starts at this same offset, so in the Wi-Fi form byte 5 is not sent, even when
        // extended.
        saSceneData[11] = saSceneByte5;
    }
    return ScenePacketSize(isWifi, extended);
}

int CDeviceManager::DecodeScenePacket(bool isWifi, bool extended)
{
    saScene = saSceneData[0];
    saSceneWord1 = Word(saSceneData + 1);
    saSceneByte1 = saSceneData[3];
    saSceneByte2 = saSceneData[4];
    saSceneByte3 = saSceneData[5];
    saSceneWord2 = Word(saSceneData + 6);
    (extended ? saSceneWord4 : saSceneWord3) = Word(saSceneData + 8);
    saSceneByte4 = saSceneData[10];
    if (isWifi) {
        const char* name = reinterpret_cast<const char*>(saSceneData + 11);
        // A name that fills its field has no closing zero, so the search for one stops at the
        // field's end.
        saSceneName = QString::fromUtf8(name, int(strnlen(name, SaNameSize)));
    } else if (extended) {
        saSceneByte5 = saSceneData[11];
    }
    return ScenePacketSize(isWifi, extended);
}

int CDeviceManager::EncodeTriggerPacket(bool notTrig, bool extended)
{
    // With notTrig the first byte holds two four-bit halves: A = 3 and B = 5 give 0x35. Otherwise
    // saTrigB takes the whole byte and saTrigA is not sent.
    saTriggerData[0] = notTrig ? quint8((saTrigA << 4) | (saTrigB & 0x0F)) : saTrigB;
    PutWord(saTriggerData + 1, saTrigWord);
    saTriggerData[3] = saTrigByte;
    PutWord(saTriggerData + 4, saTrigValue1);
    // Value 3 goes before value 2; DecodeTriggerPacket reads them in the same order.
    PutWord(saTriggerData + 6, saTrigValue3);
    PutWord(saTriggerData + 8, saTrigValue2);
    PutWord(saTriggerData + 10, saTrigValue4);
    saTriggerData[12] = extended ? saTrigExtra1 : 0;
    saTriggerData[13] = extended ? saTrigExtra2 : 0;
    return extended ? 14 : 12;
}

int CDeviceManager::DecodeTriggerPacket(bool notTrig, bool extended)
{
    saTrigA = notTrig ? saTriggerData[0] >> 4 : 0;
    saTrigB = notTrig ? saTriggerData[0] & 0x0F : saTriggerData[0];
    saTrigWord = Word(saTriggerData + 1);
    saTrigByte = saTriggerData[3];
    saTrigValue1 = Word(saTriggerData + 4);
    saTrigValue3 = Word(saTriggerData + 6);
    saTrigValue2 = Word(saTriggerData + 8);
    saTrigValue4 = Word(saTriggerData + 10);
    // The short form has no extra bytes, and the staged extras keep their values.
    if (extended) {
        saTrigExtra1 = saTriggerData[12];
        saTrigExtra2 = saTriggerData[13];
    }
    return extended ? 14 : 12;
}

// Adds a fixed part and one block per scene. On DeviceGen2 with 512 and 0 channels, one scene of
// 10 steps takes 10 * 516 + 23 = 5183 bytes, rounded up to 5632, plus 4096: 9728. On a stand-alone
// DeviceGen1 with 16 and 0 channels, one scene of 2 steps takes 36 + 2 * 20 + 16 = 92.
qint64 CDeviceManager::GetSaMemoryUsed(CVXDevice* device, int channelsA, int channelsB, QList<int>& stepsPerScene)
{
    const qint64 a = channelsA;
    const qint64 b = channelsB;
    const bool family2 = device->family == DeviceGen2;
    const bool family1 = device->family == DeviceGen1 && device->standAlone;
    const int cap = family2 ? 4096 : 256;
    // List entries past this limit are ignored. Where it is 0, only the fixed part is returned.
    const int scenes = family2 ? 255 : family1 ? (device->firmwareVersion[0] == 2 ? 64 : 128) : 0;
    const qint64 b0 = b > 0 ? b + 4 : 0;
    qint64 total = family2 ? 4096 : a + 20 + b0;
    for (int i = 0; i < qMin(scenes, stepsPerScene.size()); ++i) {
        // Negative step counts are taken as 0, yet an empty scene still costs its overhead: 16
        // bytes, or 512 on DeviceGen2, where 23 is rounded up.
        const qint64 k = qBound(0, stepsPerScene[i], cap);
        const qint64 bi = b > 0 ? k * (b + 4) : 0;
        total += family2 ? Up512(k * (a + 4) + 23 + bi) : k * (a + 4) + 16 + bi;
    }
    return total;
}

// ---- Commands

void CDeviceManager::SaHeader(unsigned char command, unsigned short length)
{
    InitTransmitBuffer(command, SaCommandOffset, GroupStandAlone, length);
}

// The payload may be null only when the length is 0. With withScene the staged scene number goes
// into the header, outside the payload and its length.
bool CDeviceManager::SaWrite(CVXDevice* device, unsigned char command, const unsigned char* payload, int length, bool withScene)
{
    SaHeader(command, quint16(length));
    if (withScene)
        txBuffer[SaSceneOffset] = saScene;
    if (length > 0)
        std::memcpy(txBuffer + PayloadOffset, payload, std::size_t(length));
    return TransmitBuffer(device, true);
}

bool CDeviceManager::SaRead(CVXDevice* device, unsigned char command, int needed, bool withScene)
{
    const RecordHold hold(*this);
    SetGenericTransmitBuffer();
    if (withScene)
        txBuffer[SaSceneOffset] = saScene;
    // The length test lets callers decode the needed bytes without checks of their own, and
    // nothing staged has changed when this fails. The device is looked up last because it may have
    // left the list during the exchange, and callers go on using the pointer.
    return ReceiveBuffer(device, command, SaCommandOffset, GroupStandAlone, false) && RxLength() >= needed && StillListed(device);
}

bool CDeviceManager::OpenStandAlone(CVXDevice* device)
{
    return SaWrite(device, SaOpen, nullptr, 0, false);
}

bool CDeviceManager::CloseStandAlone(CVXDevice* device)
{
    return SaWrite(device, SaClose, nullptr, 0, false);
}

bool CDeviceManager::EraseStandAloneMemory(CVXDevice* device)
{
    // One hold spans the open, the erase, the pause and the close, where SaRead holds for a single
    // exchange.
    const RecordHold hold(*this);
    if (!OpenStandAlone(device))
        return false;
    // The interface answers once the erase is done, however long it takes.
    SaHeader(SaErase, 0);
    if (!SendReceiveData(device, true, false, false) || !StillListed(device))
        return false;
    VXSleep(PauseMs);
    return CloseStandAlone(device);
}

bool CDeviceManager::ReadStandAloneMemorySize(CVXDevice* device)
{
    if (!SaRead(device, SaReadSize, 4, false))
        return false;
    saMemorySize = Long(rxBuffer + PayloadOffset);
    return true;
}

bool CDeviceManager::ReadStandAloneMemoryStats(CVXDevice* device)
{
    if (!SaRead(device, SaReadStats, 8, false))
        return false;
    saMemoryStat1 = Long(rxBuffer + PayloadOffset);
    saMemoryStat2 = Long(rxBuffer + PayloadOffset + 4);
    return true;
}

bool CDeviceManager::ReadStandAloneClock(CVXDevice* device)
{
    // Other families are refused before anything is sent.
    if (device->family != DeviceGen2 || !SaRead(device, SaReadClock, SaClockSize, false))
        return false;
    std::memcpy(saClockData, rxBuffer + PayloadOffset, SaClockSize);
    DecodeClockPacket();
    return true;
}

bool CDeviceManager::WriteStandAloneClock(CVXDevice* device)
{
    if (device->family != DeviceGen2)
        return false;
    EncodeClockPacket();
    return SaWrite(device, SaWriteClock, saClockData, SaClockSize, false);
}

bool CDeviceManager::ReadStandAloneConfig(CVXDevice* device)
{
    const bool dates = device->family == DeviceGen2;
    // Only DeviceGen2 has to answer with the date words; from the others the fixed part is enough.
    if (!SaRead(device, SaReadConfig, dates ? SaConfigWithDates : SaConfigSize, false))
        return false;
    const unsigned char* in = rxBuffer + PayloadOffset;
    std::memcpy(saConfigData, in, SaConfigSize);
    if (dates) {
        // Four bytes a year, start word then end word: year 2 is at offsets 8 and 10 after the
        // fixed part. This comes before DecodeSaConfigPacket, which turns the words into dates.
        for (int k = 0; k < SaYears; ++k) {
            saSummerStartWords[k] = Word(in + SaConfigSize + 4 * k);
            saSummerEndWords[k] = Word(in + SaConfigSize + 4 * k + 2);
        }
    }
    DecodeSaConfigPacket(device);
    return true;
}

bool CDeviceManager::WriteStandAloneConfig(CVXDevice* device)
{
    // The encoder may raise the staged channel counts, so steps for this configuration are to be
    // written after it.
    EncodeSaConfigPacket(device);
    unsigned char packet[SaConfigWithDates];
    std::memcpy(packet, saConfigData, SaConfigSize);
    // The date words go out for all families; for other than DeviceGen2 they are whatever is
    // staged, zeros after InitSaData.
    for (int k = 0; k < SaYears; ++k) {
        PutWord(packet + SaConfigSize + 4 * k, saSummerStartWords[k]);
        PutWord(packet + SaConfigSize + 4 * k + 2, saSummerEndWords[k]);
    }
    return SaWrite(device, SaWriteConfig, packet, SaConfigWithDates, false);
}

bool CDeviceManager::ReadStandAloneDimmer(CVXDevice* device)
{
    if (!SaRead(device, SaReadDimmer, SaDimmerSize, false))
        return false;
    std::memcpy(saDimmer, rxBuffer + PayloadOffset, SaDimmerSize);
    return true;
}

bool CDeviceManager::WriteStandAloneDimmer(CVXDevice* device)
{
    return SaWrite(device, SaWriteDimmer, saDimmer, SaDimmerSize, false);
}

bool CDeviceManager::ReadStandAloneChannels(CVXDevice* device)
{
    if (!SaRead(device, SaReadChannels, SaChannelsSize, false))
        return false;
    std::memcpy(saChannels, rxBuffer + PayloadOffset, SaChannelsSize);
    return true;
}

bool CDeviceManager::WriteStandAloneChannels(CVXDevice* device)
{
    return SaWrite(device, SaWriteChannels, saChannels, SaChannelsSize, false);
}

bool CDeviceManager::ReadStandAlone16Bits(CVXDevice* device)
{
    if (!SaRead(device, SaRead16Bits, 2 * Sa16BitsCount, false))
        return false;
    // Converted word by word, since the bytes arrive high byte first and the host may order them
    // differently.
    for (int i = 0; i < Sa16BitsCount; ++i)
        sa16Bits[i] = Word(rxBuffer + PayloadOffset + 2 * i);
    return true;
}

bool CDeviceManager::WriteStandAlone16Bits(CVXDevice* device)
{
    unsigned char packet[2 * Sa16BitsCount];
    for (int i = 0; i < Sa16BitsCount; ++i)
        PutWord(packet + 2 * i, sa16Bits[i]);
    return SaWrite(device, SaWrite16Bits, packet, int(sizeof packet), false);
}

bool CDeviceManager::ReadStandAloneScene(CVXDevice* device, bool extended)
{
    const bool isWifi = device->transport == DeviceWifi;
    const int size = ScenePacketSize(isWifi, extended);
    if (!SaRead(device, SaReadScene, size, true))
        return false;
    std::memcpy(saSceneData, rxBuffer + PayloadOffset, std::size_t(size));
    // This also replaces saScene, used for the request, with the number found in the reply.
    DecodeScenePacket(isWifi, extended);
    return true;
}

bool CDeviceManager::WriteStandAloneScene(CVXDevice* device, bool extended)
{
    const int size = EncodeScenePacket(device->transport == DeviceWifi, extended);
    return SaWrite(device, SaWriteScene, saSceneData, size, true);
}

bool CDeviceManager::ReadStandAloneTrigger(CVXDevice* device, bool extended)
{
    const int size = extended ? 14 : 12;
    if (!SaRead(device, SaReadTrigger, size, true))
        return false;
    std::memcpy(saTriggerData, rxBuffer + PayloadOffset, std::size_t(size));
    // Only this model name selects the form whose first byte is not split; WriteStandAloneTrigger
    // makes the same test, so both directions agree.
    DecodeTriggerPacket(device->modelName != QLatin1String("VXSA TRIG"), extended);
    return true;
}

bool CDeviceManager::WriteStandAloneTrigger(CVXDevice* device, bool extended)
{
    const int size = EncodeTriggerPacket(device->modelName != QLatin1String("VXSA TRIG"), extended);
    return SaWrite(device, SaWriteTrigger, saTriggerData, size, true);
}

int CDeviceManager::SaStepCount(int port) const
{
    // Port 0 takes the first count, any other number the second.
    return port == 0 ? saChannelsA : saChannelsB;
}

// The caller's buffer must have room for the port's staged channel count. A port without channels
// succeeds with nothing sent, and the step words and levels stay as they were.
bool CDeviceManager::ReadStandAloneStep(CVXDevice* device, int port, unsigned char* levels)
{
    const RecordHold hold(*this);
    const int count = SaStepCount(port);
    if (count > MaxStepChannels)
        return false;
    if (count == 0)
        return true;
    SetGenericTransmitBuffer();
    // Ports count from 0 here and from 1 in the packet.
    txBuffer[PortOffset] = quint8(port + 1);
    txBuffer[SaSceneOffset] = saScene;
    PutWord(txBuffer + SaStepOffset, saStepNumber);
    // Two words come before the levels: 512 channels need a reply of 516 bytes.
    if (!ReceiveBuffer(device, SaReadStep, SaCommandOffset, GroupStandAlone, false) || RxLength() < count + 4
        || !StillListed(device))
        return false;
    const unsigned char* in = rxBuffer + PayloadOffset;
    saStepWord1 = Word(in);
    saStepWord2 = Word(in + 2);
    std::memcpy(levels, in + 4, std::size_t(count));
    return true;
}

bool CDeviceManager::WriteStandAloneStep(CVXDevice* device, int port, unsigned char* levels)
{
    const int count = SaStepCount(port);
    // Checked before the transmit buffer is touched, as the count sets how many bytes are copied
    // into it.
    if (count > MaxStepChannels)
        return false;
    if (count == 0)
        return true;
    SaHeader(SaWriteStep, quint16(count + 4));
    txBuffer[PortOffset] = quint8(port + 1);
    txBuffer[SaSceneOffset] = saScene;
    PutWord(txBuffer + SaStepOffset, saStepNumber);
    unsigned char* out = txBuffer + PayloadOffset;
    PutWord(out, saStepWord1);
    PutWord(out + 2, saStepWord2);
    std::memcpy(out + 4, levels, std::size_t(count));
    return TransmitBuffer(device, true);
}
