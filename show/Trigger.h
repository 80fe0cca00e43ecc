#pragma once
#include <QMap>
#include <QString>
#include <QStringList>

class CVXFile;

// Key name to key code, and the key names offered by the trigger dialog
// (an empty entry first). Filled once at start-up by InitKeyMap().
extern QMap<QString, int> keyMap;
extern QStringList keyList;
void InitKeyMap();

enum eMidiCmdType { midiNone = 0, midiNote = 1, midiControl = 2, midiProgram = 3 };

// MIDI part of a trigger; type 0 means no MIDI trigger.
class CMidiTrigger {
public:
    unsigned char channel = 0;
    unsigned char number = 68;
    unsigned char min = 1;
    unsigned char max = 127;
    int type = midiNone;
    QString text;
};

// DMX-input part of a trigger; mode 0 none, 1 threshold, 2 range.
class CDmxTrigger {
public:
    unsigned char universe = 0;
    unsigned char channel = 0;
    unsigned char threshold = 127;
    unsigned char min = 127;
    unsigned char max = 255;
    unsigned char lastValue = 0; // input level at the previous evaluation
    int mode = 0;
    QString text;
};

// Trigger record of pages, scenes, groups and the live commands, held by value.
class CVXTrigger {
public:
    int keyCode = -1;
    QString shortCut; // key name as in keyMap
    CMidiTrigger midi;
    CDmxTrigger dmx;
    unsigned char saInputs[3] = {0, 0, 0}; // stand-alone input selectors, 0 = none
    bool autoRelease = false;

    CVXTrigger() = default;
    ~CVXTrigger() = default;

    void SetShortCut(QString const& name);
    void SetMidiTrigger(QString const& text);
    void SetDmxTrigger(QString const& text);
    void SetSaTrigger(QString const& text);
    QString SaveMidiTrigger() const;
    QString SaveDmxTrigger() const;
    QString SaveSaTrigger() const;
    void UpdateStrMidiTrigger();
    void UpdateStrDmxTrigger();
    QString GetStrTrigger() const;
    // The MIDI message this trigger listens to (its state aside).
    bool MatchesMidi(int type, int channel, int number) const;
    // Any of the three stand-alone inputs set here equals the one received.
    bool MatchesSa(unsigned char const received[3]) const;

    // Attributes of the current element of a show file.
    void ReadTrigger(CVXFile& file);
    void WriteTrigger(CVXFile& file) const;
};

// Evaluation of an incoming DMX input level or MIDI value against a trigger.
// A result is reported only when the watched level changed (DMX) or the type
// is handled; false means no result.
bool GetDmxTriggerState(CDmxTrigger* t, int universe, unsigned char** inputs, bool& on);
bool GetDmxTriggerValue(CDmxTrigger* t, int universe, unsigned char** inputs, int& percent);
bool GetMidiTriggerState(CMidiTrigger* t, int value, bool& on);
bool GetMidiTriggerValue(CMidiTrigger* t, int value, int& percent);
