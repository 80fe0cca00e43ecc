#pragma once
#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class CSecretStore;

// The global live commands, in the order of the live-trigger lists.
enum eLiveCommand {
    LiveBlackOut, LiveBeamOn, LiveNext, LivePause, LiveDimmer, LiveSpeed,
    LiveCommonBlackOut, LiveCommonBeamOn, LiveCommonNext, LiveCommonPause,
    LiveCommonDimmer, LiveCommonSpeed,
    NbLiveCommands
};

// The settings object, read once at start and written once at exit.
//
// The live-command triggers are kept as the trigger record's own text forms
// (key name, MIDI, DMX and stand-alone texts, auto-release flag), since the
// record itself belongs to the show model, which this library must not use.
// Whoever needs a trigger builds it with SetShortCut, SetMidiTrigger,
// SetDmxTrigger and SetSaTrigger from these texts and stores it back with the
// key name (or "" without key), SaveMidiTrigger, SaveDmxTrigger and SaveSaTrigger.
class CIniFile {
public:
    enum { MaxUniverses = 32, NbColorPresets = 16, NbPosPresets = 10, MaxSplitterSizes = 16 };
    enum { NbAesKeys = 3, AesKeySize = 16 };
    // Largest settings file that Read takes.
    static constexpr qint64 MaxFileBytes = 1024 * 1024;

    CIniFile();
    ~CIniFile();

    void Read();
    void Write();
    void InitLanguage();

    // One live-command trigger's key from a key name. An unknown or empty
    // name resets the whole trigger.
    void SetLiveShortCut(int command, QString const& name);
    void SetBlackOutShortCut(QString const& name) { SetLiveShortCut(LiveBlackOut, name); }
    void SetBeamOnShortCut(QString const& name) { SetLiveShortCut(LiveBeamOn, name); }
    void SetNextShortCut(QString const& name) { SetLiveShortCut(LiveNext, name); }
    void SetPauseShortCut(QString const& name) { SetLiveShortCut(LivePause, name); }
    void SetDimmerShortCut(QString const& name) { SetLiveShortCut(LiveDimmer, name); }
    void SetSpeedShortCut(QString const& name) { SetLiveShortCut(LiveSpeed, name); }
    void SetCommonBlackOutShortCut(QString const& name) { SetLiveShortCut(LiveCommonBlackOut, name); }
    void SetCommonBeamOnShortCut(QString const& name) { SetLiveShortCut(LiveCommonBeamOn, name); }
    void SetCommonNextShortCut(QString const& name) { SetLiveShortCut(LiveCommonNext, name); }
    void SetCommonPauseShortCut(QString const& name) { SetLiveShortCut(LiveCommonPause, name); }
    void SetCommonDimmerShortCut(QString const& name) { SetLiveShortCut(LiveCommonDimmer, name); }
    void SetCommonSpeedShortCut(QString const& name) { SetLiveShortCut(LiveCommonSpeed, name); }

    // "Tavrex.ini" in the executable's folder; empty without an application.
    QString filePath;

    bool wChanAuto = false;
    bool stayOnTop = false;
    bool startLastShow = true;
    bool startScenes = true;
    bool sendEditDmx = true;

    int nbUniverses = 4;
    int nbDmxRows = 16;
    int ptPrecision = 8;
    int viewRender = 2;         // "2DViewRender": fixture view repaint period / 40 ms
    int liveOptWnd = -1;        // height of the live options window, -1 none
    int curPage = 0;            // WindowParams field 1
    int curToolTab = 0;         // WindowParams field 2
    bool bVertLayout = true;    // WindowParams field 3
    QList<int> splitterSizes;   // WindowParams fields 4...

    QColor themeColor{175, 175, 170};
    // The open show; the main window sets it before Write.
    QString lastShow;
    // Files the last quit by signal wrote its unsaved work to, one a line.
    // Write adds them to those other processes wrote since this one read
    // the file, so that processes quitting together name all their copies.
    QStringList recovered;
    // Unsaved work that quit could not keep: the show or profile, then why.
    QStringList notKept;

    // SelectNI
    bool selectNIDevices = false;
    bool selectNIArtNet = false;
    QString niDevicesAddress;
    QString niArtNetAddress;

    // NetworkConfig. The two keys live in the credential store, never in the file.
    bool netAdHoc = true;
    QString adHocSsid = "ssid";
    QString adHocKey = "5937152864";
    QString routerSsid = "ssid";
    QString routerKey = "qam";
    unsigned char routerSecurity = 1;   // 0 None, 1 WEP, 2 WPA
    unsigned char routerKeyIndex = 1;   // 1..4
    bool dhcp = true;
    QString ipAddress = "192.168.0.2";
    QString netMask = "255.255.255.0";
    QString gateway = "192.168.0.1";

    // The packet cipher keys of the interfaces ("AES_Key_1..3": USB, WiFi, USB
    // test boards), 16 bytes each. Like the network keys they live in the
    // credential store, as 32 hex digits, never in the file; a stored value
    // of another form leaves the built-in one.
    std::array<QByteArray, NbAesKeys> aesKeys;
    // The 16-byte code that lets an interface start its boot loader
    // ("Interfaces/Firmware_Update_Request_Code"), kept like the cipher keys.
    QByteArray firmwareRequestCode;

    // RecordConfig
    int recPeriod = 40;
    bool recFade = true;
    bool recAutoStart = false;
    bool recStopOnTime = false;
    int recTime = 60;
    bool recStopOnSteps = false;
    int recSteps = 100;

    std::array<QColor, NbColorPresets> clrPresets;
    std::array<QPoint, NbPosPresets> posPresets;   // x pan, y tilt, 0..65535

    std::array<QString, NbLiveCommands> liveShortCuts;
    std::array<QString, NbLiveCommands> liveMidiTriggers;
    std::array<QString, NbLiveCommands> liveDmxTriggers;
    std::array<QString, NbLiveCommands> liveSaTriggers;
    std::array<bool, NbLiveCommands> liveAutoReleases{};

    // Tells whether a key name is one of the key map; the main window points
    // it at the key map. Unset, any non-empty name counts as a key.
    std::function<bool(QString const&)> isKeyName;

    // Holds the two network keys; null means no store. Not owned.
    CSecretStore* secretStore = nullptr;
    // Set when the store did not answer: the keys then last for this session
    // only, and the main window tells the user.
    bool secretStoreDown = false;

private:
    void ReadLine(QString const& line, bool& languageSet);
    void ClampValues();
    void ReadSecret(QString const& name, QString& value);
    void WriteSecret(QString const& name, QString const& value);
    void ReadAesKey(int index);
    // A stored value of 32 hex digits replaces value; anything else leaves it.
    void ReadHexSecret(QString const& name, QByteArray& value);

    // Keys that came in the clear from an older file: they are not looked up.
    bool adHocKeyFromFile = false;
    bool routerKeyFromFile = false;
    // The recovery notes as Read found them, one settings line each: told
    // at this start, so Write drops them while keeping the ones that other
    // processes wrote since.
    QStringList notesRead;
};

extern CIniFile* pIniFile;
