/*
 * Keeps the program's settings in public fields and saves them as Key=Value lines in a UTF-8 text
 * file, while the network keys, cipher keys and firmware code go to a credential store. Read
 * passes each line to ReadLine, which fills the fields unchecked; ClampValues then bounds the
 * numbers, and the store is asked for the keys last. Write clamps again, builds the whole text
 * anew from the fields, replaces the file and hands the keys to the store. Both share
 * secretStoreDown, which stops further store calls once set. The members secretStore and isKeyName
 * have to be set before Read to have an effect on it.
 */
#include "IniFile.h"
#include "SecretStore.h"
#include "VXTranslate.h"
#include "UserFile.h"
#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

// Built during static initialization, normally before an application object exists, so its
// filePath stays empty and Write then skips the file.
static CIniFile defaultIniFile;
// Points at built-in defaults until the main window installs its own.
CIniFile* pIniFile = &defaultIniFile;

namespace {
// Read and Write find a key in the store by these names; a changed name leaves the value stored
// under the old one unread.
const char* const adHocKeyName = "NetworkConfig/AdHocKey";
const char* const routerKeyName = "NetworkConfig/RouterKey";

QString AesKeyName(int index)
{
    // The index counts from 0, the stored name from 1: index 0 gives "Interfaces/AES_Key_1".
    return QString("Interfaces/AES_Key_%1").arg(index + 1);
}

// Built-in packet cipher keys, used until the credential store holds others.
const unsigned char defaultAesKeys[CIniFile::NbAesKeys][CIniFile::AesKeySize] = {
    {0x3c, 0x91, 0x5e, 0x07, 0xa8, 0x42, 0xd6, 0x1b, 0x6f, 0xe3, 0x25, 0x98, 0x0c, 0x7a, 0xb4, 0x53},
    {0x84, 0x1f, 0xc2, 0x69, 0x3d, 0xe0, 0x57, 0xab, 0x12, 0x9c, 0x76, 0x4e, 0xf1, 0x08, 0x2b, 0xd5},
    {0x5a, 0xe7, 0x30, 0x9b, 0x64, 0x0d, 0xc8, 0x21, 0xb6, 0x4f, 0x83, 0x1c, 0x7e, 0xd9, 0x02, 0x65},
};

const char* const firmwareRequestCodeName = "Interfaces/Firmware_Update_Request_Code";
// Stays in force until ReadHexSecret finds a stored value of the right form.
const unsigned char defaultFirmwareRequestCode[CIniFile::AesKeySize] = {
    0x9e, 0x27, 0xc4, 0x5b, 0x01, 0xf8, 0x6d, 0xa3, 0x4c, 0xb0, 0x17, 0x82, 0xe5, 0x3a, 0xd6, 0x69,
};

// Numbers read with QString::toInt: a value that is not a decimal integer counts as 0.
bool ToFlag(QString const& text)
{
    // Only the number 1 switches a flag on; "2", "true" and an empty text all read as off.
    return text.toInt() == 1;
}

QString FromFlag(bool flag)
{
    return flag ? "1" : "0";
}

template <typename T, std::size_t N>
QStringList ToTexts(std::array<T, N> const& values)
{
    QStringList texts;
    for (T const& value : values) {
        // Settled at compile time: flags are turned into "1" or "0", while the text lists are
        // appended as they are.
        if constexpr (std::is_same_v<T, bool>)
            texts << FromFlag(value);
        else
            texts << value;
    }
    return texts;
}
}

CIniFile::CIniFile()
{
    // Without an application object Qt returns an empty folder, and the path would become
    // "/Tavrex.ini" in the root folder.
    if (QCoreApplication::instance())
        filePath = QCoreApplication::applicationDirPath() + "/Tavrex.ini";
    clrPresets.fill(QColor(255, 255, 255));
    // The middle of the 0..65535 range for both pan and tilt.
    posPresets.fill(QPoint(32767, 32767));
    // The size is passed so that all 16 bytes are copied; taken as a C string, a key would end at
    // its first zero byte.
    for (int i = 0; i < NbAesKeys; ++i)
        aesKeys[i] = QByteArray(reinterpret_cast<const char*>(defaultAesKeys[i]), AesKeySize);
    firmwareRequestCode = QByteArray(reinterpret_cast<const char*>(defaultFirmwareRequestCode), AesKeySize);
}

CIniFile::~CIniFile() = default;

void CIniFile::InitLanguage()
{
    // Stays 0 for a system language not listed below, such as English.
    int language = 0;
    switch (QLocale::system().language()) {
    case QLocale::Chinese: language = 9; break;
    case QLocale::Dutch: language = 3; break;
    case QLocale::French: language = 1; break;
    case QLocale::German: language = 2; break;
    case QLocale::Italian: language = 5; break;
    case QLocale::Japanese: language = 12; break;
    case QLocale::Korean: language = 11; break;
    case QLocale::Spanish: language = 4; break;
    default: break;
    }
    CVXTranslate::SetLanguage(language);
}

void CIniFile::SetLiveShortCut(int command, QString const& name)
{
    if (command < 0 || command >= NbLiveCommands)
        return;
    // Lines of the settings file come through here too, so isKeyName must be in place before Read
    // if names from the file are to be checked.
    const bool known = isKeyName ? isKeyName(name) : !name.isEmpty();
    if (known) {
        // A known name changes the key alone; the MIDI, DMX and stand-alone texts and the release
        // flag stay.
        liveShortCuts[command] = name;
        return;
    }
    liveShortCuts[command].clear();
    liveMidiTriggers[command].clear();
    liveDmxTriggers[command].clear();
    liveSaTriggers[command].clear();
    liveAutoReleases[command] = false;
}

// A setting without a line in the file keeps the value it had, so a missing file leaves a new
// object at its defaults.
void CIniFile::Read()
{
    bool languageSet = false;
    // ReadLine only sets these flags and only appends to the lists, so a second Read would
    // otherwise keep the findings of the first.
    adHocKeyFromFile = routerKeyFromFile = false;
    recovered.clear();
    notKept.clear();
    notesRead.clear();
    QByteArray text;
    // Settings take a few kilobytes; a larger file is what a crashed write
    // left, read as no settings rather than into gigabytes.
    if (UserFile::Read(filePath, MaxFileBytes, text) == UserFile::Fits) {
        QTextStream in(&text, QIODevice::ReadOnly);
        // Write encodes the text as UTF-8; any other codec here would garble paths and names
        // outside ASCII.
        in.setCodec("UTF-8");
        while (!in.atEnd())
            ReadLine(in.readLine(), languageSet);
    }
    // Covers a missing file as well as a Language number out of range.
    if (!languageSet)
        InitLanguage();
    // Put back into the full form of the file line, because Write compares whole lines.
    for (QString const& path : recovered)
        notesRead << "Recovered=" + path;
    for (QString const& line : notKept)
        notesRead << "NotKept=" + line;
    ClampValues();
    // A key taken from the file wins; looking it up here would overwrite it with the stored one.
    if (!adHocKeyFromFile)
        ReadSecret(adHocKeyName, adHocKey);
    if (!routerKeyFromFile)
        ReadSecret(routerKeyName, routerKey);
    for (int i = 0; i < NbAesKeys; ++i)
        ReadAesKey(i);
    ReadHexSecret(firmwareRequestCodeName, firmwareRequestCode);
}

void CIniFile::ReadAesKey(int index)
{
    ReadHexSecret(AesKeyName(index), aesKeys[index]);
}

void CIniFile::ReadHexSecret(QString const& name, QByteArray& value)
{
    // 32 digits make the 16 bytes of a key. If the store has no entry or does not answer, text
    // stays empty, fails the match, and value keeps what it had.
    static const QRegularExpression hexKey("^[0-9A-Fa-f]{32}$");
    QString text;
    ReadSecret(name, text);
    if (hexKey.match(text).hasMatch())
        value = QByteArray::fromHex(text.toLatin1());
}

// A key without a branch here is ignored, and because Write builds the file from its own list,
// such a line is gone after the next Write.
void CIniFile::ReadLine(QString const& line, bool& languageSet)
{
    const int eq = line.indexOf('=');
    // Drops lines without "=" (-1) and lines with nothing before it (0).
    if (eq < 1)
        return;
    const QString key = line.left(eq);
    const QString value = line.mid(eq + 1);
    const QStringList parts = value.split('|');
    const int n = parts.size();

    if (key == "Language") {
        const int language = value.toInt();
        if (language >= 0 && language < CVXTranslate::NbLanguages) {
            CVXTranslate::SetLanguage(language);
            languageSet = true;
        }
    } else if (key == "NbUniverses") {
        // Taken as it stands and bounded later by ClampValues: "NbUniverses=abc" gives 0 here and
        // ends as 1.
        nbUniverses = value.toInt();
    } else if (key == "NbDmxRows") {
        nbDmxRows = value.toInt();
    } else if (key == "WChanAuto") {
        wChanAuto = ToFlag(value);
    } else if (key == "StayOnTop") {
        stayOnTop = ToFlag(value);
    } else if (key == "StartScenes") {
        startScenes = ToFlag(value);
    } else if (key == "LastShow") {
        // The path is everything after the flag, so a path holding "|" survives.
        if (n >= 2) {
            startLastShow = ToFlag(parts[0]);
            // For "1|/a|b" the flag is one character long, so the path starts at position 2 and is
            // "/a|b".
            lastShow = value.mid(parts[0].size() + 1);
        }
    } else if (key == "Recovered") {
        // This key and NotKept may occur on several lines; each adds one entry.
        recovered << value;
    } else if (key == "NotKept") {
        notKept << value;
    } else if (key == "PTPrecision") {
        ptPrecision = value.toInt();
    } else if (key == "2DViewRender") {
        viewRender = value.toInt();
    } else if (key == "WindowParams") {
        // Three fixed fields come first, then any number of splitter sizes, of which those beyond
        // MaxSplitterSizes are dropped.
        if (n >= 3) {
            curPage = parts[0].toInt();
            curToolTab = parts[1].toInt();
            bVertLayout = ToFlag(parts[2]);
            splitterSizes.clear();
            for (int i = 3; i < n && splitterSizes.size() < MaxSplitterSizes; ++i)
                splitterSizes.append(parts[i].toInt());
        }
    } else if (key == "LiveOptWnd") {
        liveOptWnd = value.toInt();
    } else if (key == "SendEditDmx") {
        sendEditDmx = ToFlag(value);
    } else if (key == "SelectNI") {
        // The fields are told apart by position alone, so a line with another count is ignored as
        // a whole. An empty address still counts as a field.
        if (n == 4) {
            selectNIDevices = ToFlag(parts[0]);
            niDevicesAddress = parts[1];
            selectNIArtNet = ToFlag(parts[2]);
            niArtNetAddress = parts[3];
        }
    } else if (key == "NetworkConfig") {
        // The count includes the two key fields, which Write leaves empty but still puts in.
        if (n == 11) {
            netAdHoc = ToFlag(parts[0]);
            adHocSsid = parts[1];
            // Older files hold the keys in the clear; the next Write moves them.
            if (!parts[2].isEmpty()) {
                adHocKey = parts[2];
                adHocKeyFromFile = true;
            }
            routerSsid = parts[3];
            if (!parts[4].isEmpty()) {
                routerKey = parts[4];
                routerKeyFromFile = true;
            }
            // Bounded before the cast, not in ClampValues: 256 becomes 2 here, while the cast
            // alone would wrap it to 0.
            routerSecurity = (unsigned char)qBound(0, parts[5].toInt(), 2);
            routerKeyIndex = (unsigned char)qBound(1, parts[6].toInt(), 4);
            dhcp = ToFlag(parts[7]);
            ipAddress = parts[8];
            netMask = parts[9];
            gateway = parts[10];
        }
    } else if (key == "RecordConfig") {
        if (n == 7) {
            recPeriod = parts[0].toInt();
            recFade = ToFlag(parts[1]);
            recAutoStart = ToFlag(parts[2]);
            recStopOnTime = ToFlag(parts[3]);
            recTime = parts[4].toInt();
            recStopOnSteps = ToFlag(parts[5]);
            recSteps = parts[6].toInt();
        }
    } else if (key == "ClrPresets") {
        // A shorter list leaves the remaining presets as they were.
        for (int i = 0; i < n && i < NbColorPresets; ++i) {
            const int v = parts[i].toInt();
            // Red sits in the lowest byte: 33023 is 255 + 128 * 256, so red 255, green 128, blue
            // 0.
            clrPresets[i] = QColor(v & 255, (v >> 8) & 255, (v >> 16) & 255);
        }
    } else if (key == "PosPresets") {
        for (int i = 0; i < n && i < NbPosPresets; ++i) {
            const int sep = parts[i].indexOf(';');
            // An entry without ";" or with nothing before it leaves its preset unchanged.
            if (sep >= 1)
                posPresets[i] = QPoint(parts[i].left(sep).toInt(), parts[i].mid(sep + 1).toInt());
        }
    } else if (key == "LiveShortCuts") {
        if (n == NbLiveCommands)
            for (int i = 0; i < n; ++i)
                SetLiveShortCut(i, parts[i]);
    } else if (key == "LiveMidiTriggers" || key == "LiveDmxTriggers" || key == "LiveSaTriggers") {
        // Each entry holds "|" itself, so these lists are joined by ";".
        const QStringList entries = value.split(';');
        if (entries.size() == NbLiveCommands) {
            auto& list = key == "LiveMidiTriggers" ? liveMidiTriggers
                : key == "LiveDmxTriggers"         ? liveDmxTriggers
                                                   : liveSaTriggers;
            // The size check above makes the copy fill the array exactly.
            std::copy(entries.begin(), entries.end(), list.begin());
        }
    } else if (key == "LiveAutoReleases") {
        if (n == NbLiveCommands)
            for (int i = 0; i < n; ++i)
                liveAutoReleases[i] = ToFlag(parts[i]);
    }
}

// Keeps every number within what its control offers, so that a damaged or
// hand-edited file can never make the program allocate without bound or
// index outside its buffers.
void CIniFile::ClampValues()
{
    // The cast gives qBound three arguments of one type, which its template needs.
    nbUniverses = qBound(1, nbUniverses, int(MaxUniverses));
    nbDmxRows = qBound(1, nbDmxRows, 16);
    ptPrecision = qBound(1, ptPrecision, 10);
    viewRender = qBound(1, viewRender, 4);
    // 0 and -5 both become -1, meaning no window; 20000 becomes 16384.
    liveOptWnd = liveOptWnd < 1 ? -1 : qMin(liveOptWnd, 16384);
    // ReadLine already stops at this limit; the list is public, so Write cuts it again.
    while (splitterSizes.size() > MaxSplitterSizes)
        splitterSizes.removeLast();
    for (int& size : splitterSizes)
        size = qBound(0, size, 65535);
    recPeriod = qBound(40, recPeriod, 60000);
    recTime = qBound(0, recTime, 600);
    recSteps = qBound(0, recSteps, 1000);
    for (QPoint& pos : posPresets)
        pos = QPoint(qBound(0, pos.x(), 65535), qBound(0, pos.y(), 65535));
}

void CIniFile::ReadSecret(QString const& name, QString& value)
{
    // A missing store counts as one that is down. After one failure the remaining names are not
    // asked for, and their values stay as they are.
    if (!secretStore || secretStoreDown) {
        secretStoreDown = true;
        return;
    }
    QString stored;
    switch (secretStore->Read(name, stored)) {
    case CSecretStore::Found: value = stored; break;
    // No entry yet is a normal answer: the value stays and the store remains in use.
    case CSecretStore::NotFound: break;
    case CSecretStore::NoAnswer: secretStoreDown = true; break;
    }
}

void CIniFile::WriteSecret(QString const& name, QString const& value)
{
    // The flag is tested before the call, so a store that failed during Read is not written:
    // built-in keys then cannot replace stored ones that could not be read.
    if (!secretStore || secretStoreDown || !secretStore->Write(name, value))
        secretStoreDown = true;
}

void CIniFile::Write()
{
    ClampValues();

    // The order of the fields is the one ReadLine expects; the sizes must stay last, since their
    // number varies.
    QStringList windowParams{QString::number(curPage), QString::number(curToolTab), FromFlag(bVertLayout)};
    for (int size : splitterSizes)
        windowParams << QString::number(size);
    QStringList colors;
    for (QColor const& c : clrPresets)
        colors << QString::number(c.red() + c.green() * 256 + c.blue() * 65536);
    QStringList positions;
    for (QPoint const& p : posPresets)
        positions << QString("%1;%2").arg(p.x()).arg(p.y());

    // ReadLine applies the lines in this order. A new setting needs an entry here and a branch
    // there.
    const QList<QPair<const char*, QString>> lines = {
        {"Language", QString::number(CVXTranslate::GetLanguage())},
        {"NbUniverses", QString::number(nbUniverses)},
        {"NbDmxRows", QString::number(nbDmxRows)},
        {"WChanAuto", FromFlag(wChanAuto)},
        {"StayOnTop", FromFlag(stayOnTop)},
        {"StartScenes", FromFlag(startScenes)},
        {"LastShow", FromFlag(startLastShow) + "|" + lastShow},
        {"PTPrecision", QString::number(ptPrecision)},
        {"2DViewRender", QString::number(viewRender)},
        {"WindowParams", windowParams.join('|')},
        {"LiveOptWnd", QString::number(liveOptWnd)},
        {"SendEditDmx", FromFlag(sendEditDmx)},
        {"SelectNI", QStringList{FromFlag(selectNIDevices), niDevicesAddress, FromFlag(selectNIArtNet), niArtNetAddress}.join('|')},
        // The two keys go to the credential store; their fields stay empty.
        {"NetworkConfig", QStringList{FromFlag(netAdHoc), adHocSsid, QString(), routerSsid, QString(),
                              QString::number(routerSecurity), QString::number(routerKeyIndex), FromFlag(dhcp),
                              ipAddress, netMask, gateway}.join('|')},
        {"RecordConfig", QStringList{QString::number(recPeriod), FromFlag(recFade), FromFlag(recAutoStart),
                             FromFlag(recStopOnTime), QString::number(recTime), FromFlag(recStopOnSteps),
                             QString::number(recSteps)}.join('|')},
        {"ClrPresets", colors.join('|')},
        {"PosPresets", positions.join('|')},
        // Key names first: on reading, an unknown key resets its whole trigger.
        {"LiveShortCuts", ToTexts(liveShortCuts).join('|')},
        {"LiveMidiTriggers", ToTexts(liveMidiTriggers).join(';')},
        {"LiveDmxTriggers", ToTexts(liveDmxTriggers).join(';')},
        {"LiveSaTriggers", ToTexts(liveSaTriggers).join(';')},
        {"LiveAutoReleases", ToTexts(liveAutoReleases).join('|')},
    };
    // Collected as bytes, so that the count returned by the file write can be compared with its
    // size.
    QByteArray text;
    for (auto const& [key, value] : lines)
        text += QByteArray(key) + '=' + value.toUtf8() + '\n';
    QStringList own;
    for (QString const& path : recovered)
        own << "Recovered=" + path;
    for (QString const& line : notKept)
        own << "NotKept=" + line;

    // Written aside and renamed over the old file, so a failed write keeps it.
    if (!filePath.isEmpty()) {
        // Processes of one show quitting together each write the file:
        // one at a time, each keeping the notes the others wrote since it
        // read the file and not yet told.
        QLockFile lock(filePath + QStringLiteral(".lock"));
        // Waits at most 10 seconds for another process; the write goes on even without the lock.
        // The lock is released at the end of this block, before the keys are stored.
        lock.tryLock(10000);
        QByteArray current;
        QStringList notes;
        if (UserFile::Read(filePath, MaxFileBytes, current) == UserFile::Fits) {
            for (QString const& line : QString::fromUtf8(current).split(QLatin1Char('\n'))) {
                const bool note = line.startsWith(QLatin1String("Recovered=")) || line.startsWith(QLatin1String("NotKept="));
                // A note that was there at Read is dropped unless it is still in recovered or
                // notKept, whose lines are added below anyway. What remains was written by another
                // process in the meantime.
                if (note && !notesRead.contains(line) && !own.contains(line))
                    notes << line;
            }
        }
        for (QString const& line : notes + own)
            text += line.toUtf8() + '\n';
        // If the block ends without commit, the temporary file is discarded and the old settings
        // stay.
        QSaveFile file(filePath);
        // The explicit flush: a buffered write that fails only when the file
        // is closed would otherwise still be committed.
        if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.flush())
            file.commit();
    }
    // Runs whether or not the file was written, even with an empty filePath.
    WriteSecret(adHocKeyName, adHocKey);
    WriteSecret(routerKeyName, routerKey);
    // Hex turns arbitrary bytes into plain text of the form ReadHexSecret accepts. A key that is
    // not 16 bytes long would be stored but refused at the next Read.
    for (int i = 0; i < NbAesKeys; ++i)
        WriteSecret(AesKeyName(i), QString::fromLatin1(aesKeys[i].toHex()));
    WriteSecret(firmwareRequestCodeName, QString::fromLatin1(firmwareRequestCode.toHex()));
}
