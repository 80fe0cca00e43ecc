/*
 * Converts key, MIDI, DMX-input and stand-alone triggers between stored text and the fields used
 * at run time, and judges incoming levels against them. Reading passes each attribute found to its
 * setter, which parses the text, falls back to a blank part when it is malformed and, for MIDI and
 * DMX, rebuilds the display text. Writing goes the other way and leaves out parts that are not
 * set. Key names resolve through the global map, so InitKeyMap must run before a shortcut is set.
 * Both DMX evaluations share the lastValue kept in the trigger, so one level change gives a result
 * to only one call.
 */
#include "Trigger.h"
#include "files/VXFile.h"
#include <QVector>

QMap<QString, int> keyMap;
QStringList keyList;

void InitKeyMap()
{
    // The filled map doubles as the done flag, so a second call leaves both tables alone.
    if (!keyMap.isEmpty())
        return;
    keyList.clear();
    keyList.append(QString());
    auto add = [](QString const& name, int code) {
        keyMap.insert(name, code);
        keyList.append(name);
    };
    // Qt's codes for digits and capital letters equal their character codes, so the character
    // itself serves as the key code.
    for (char c = '0'; c <= '9'; c++)
        add(QString(QChar(c)), c);
    for (char c = 'A'; c <= 'Z'; c++)
        add(QString(QChar(c)), c);
    // Qt numbers the function keys consecutively: i = 4 gives "F5" and Qt::Key_F1 + 4, which is
    // Qt::Key_F5.
    for (int i = 0; i < 12; i++)
        add(QString("F%1").arg(i + 1), Qt::Key_F1 + i);
    add("Space", Qt::Key_Space);
}

namespace {
// Decimal fields of a trigger text joined by "|". A field that is not a
// number (or an empty one) makes the whole text unusable: a damaged file or
// settings entry must not turn into a trigger on channel or note 0.
bool SplitFields(QString const& text, QVector<int>& fields)
{
    fields.clear();
    const QStringList parts = text.split('|');
    for (QString const& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        // Numbers read so far stay in fields on failure, so callers must test the result and not
        // just the size.
        if (!ok)
            return false;
        fields.append(value);
    }
    return true;
}

// Common head of the DMX evaluations: the watched level when it changed.
bool ReadChangedInput(CDmxTrigger* t, int universe, unsigned char** inputs, int& level)
{
    // Calls for another universe return before lastValue is touched, so they do not disturb the
    // change detection.
    if (!t || !inputs || t->mode < 1 || t->universe != universe)
        return false;
    const unsigned char v = inputs[universe][t->channel];
    if (v == t->lastValue)
        return false;
    // Remembered before the caller judges the level: a change that it then rejects still counts as
    // seen.
    t->lastValue = v;
    level = v;
    return true;
}
}

void CVXTrigger::SetShortCut(QString const& name)
{
    const auto it = keyMap.constFind(name);
    if (it == keyMap.constEnd()) {
        // An unknown name removes the shortcut; GetStrTrigger and WriteTrigger take a negative
        // code as no key.
        keyCode = -1;
        shortCut.clear();
        return;
    }
    keyCode = it.value();
    shortCut = name;
}

void CVXTrigger::SetMidiTrigger(QString const& text)
{
    QVector<int> f;
    const bool ok = SplitFields(text, f);
    // "1|0|60|1|127" gives note 60 on channel 0 with the range 1 to 127.
    if (ok && f.size() == 5) {
        midi.type = f[0];
        midi.channel = (unsigned char)f[1];
        midi.number = (unsigned char)f[2];
        midi.min = (unsigned char)f[3];
        midi.max = (unsigned char)f[4];
    } else if (ok && f.size() == 4) {
        // Older form without a channel.
        midi.type = f[0];
        midi.channel = 0;
        midi.number = (unsigned char)f[1];
        midi.min = (unsigned char)f[2];
        midi.max = (unsigned char)f[3];
    } else {
        midi = CMidiTrigger();
    }
    UpdateStrMidiTrigger();
}

void CVXTrigger::SetDmxTrigger(QString const& text)
{
    QVector<int> f;
    if (SplitFields(text, f) && f.size() == 6) {
        dmx.mode = f[0];
        dmx.universe = (unsigned char)f[1];
        dmx.channel = (unsigned char)f[2];
        dmx.threshold = (unsigned char)f[3];
        dmx.min = (unsigned char)f[4];
        dmx.max = (unsigned char)f[5];
    } else {
        // The blank record also puts lastValue back to 0, while the branch above keeps the level
        // last seen.
        dmx = CDmxTrigger();
    }
    UpdateStrDmxTrigger();
}

void CVXTrigger::SetSaTrigger(QString const& text)
{
    QVector<int> f;
    // The three selectors are taken together or all cleared.
    const bool ok = SplitFields(text, f) && f.size() == 3;
    for (int i = 0; i < 3; i++)
        saInputs[i] = ok ? (unsigned char)f[i] : 0;
}

QString CVXTrigger::SaveMidiTrigger() const
{
    if (midi.type <= 0)
        return QString();
    return QString("%1|%2|%3|%4|%5").arg(midi.type).arg(midi.channel).arg(midi.number).arg(midi.min).arg(midi.max);
}

QString CVXTrigger::SaveDmxTrigger() const
{
    if (dmx.mode <= 0)
        return QString();
    return QString("%1|%2|%3|%4|%5|%6")
        .arg(dmx.mode)
        .arg(dmx.universe)
        .arg(dmx.channel)
        .arg(dmx.threshold)
        .arg(dmx.min)
        .arg(dmx.max);
}

QString CVXTrigger::SaveSaTrigger() const
{
    if (!saInputs[0] && !saInputs[1] && !saInputs[2])
        return QString();
    return QString("%1|%2|%3").arg(saInputs[0]).arg(saInputs[1]).arg(saInputs[2]);
}

void CVXTrigger::UpdateStrMidiTrigger()
{
    switch (midi.type) {
    case midiNote: midi.text = QString("N%1").arg(midi.number); break;
    case midiControl: midi.text = QString("C%1").arg(midi.number); break;
    case midiProgram: midi.text = QString("P%1").arg(midi.number); break;
    default: midi.text.clear(); break;
    }
}

void CVXTrigger::UpdateStrDmxTrigger()
{
    // Channels are stored from 0 and shown from 1: channel 0 with threshold 127 reads "C1-127",
    // with the range 10 to 20 "C1-(10-20)".
    if (dmx.mode == 1)
        dmx.text = QString("C%1-%2").arg(dmx.channel + 1).arg(dmx.threshold);
    else if (dmx.mode == 2)
        dmx.text = QString("C%1-(%2-%3)").arg(dmx.channel + 1).arg(dmx.min).arg(dmx.max);
    else
        dmx.text.clear();
}

QString CVXTrigger::GetStrTrigger() const
{
    QStringList parts;
    if (keyCode >= 0)
        parts.append(shortCut);
    if (midi.type > 0)
        parts.append(midi.text);
    if (dmx.mode > 0)
        parts.append(dmx.text);
    // Key A together with note 60 gives "[A/N60]"; stand-alone selectors do not show up here.
    if (parts.isEmpty())
        return "[...]";
    return "[" + parts.join('/') + "]";
}

bool CVXTrigger::MatchesMidi(int type, int channel, int number) const
{
    return midi.type == type && midi.channel == channel && midi.number == number;
}

bool CVXTrigger::MatchesSa(unsigned char const received[3]) const
{
    // Compared slot by slot: selector k is held only against received byte k, and 0 is skipped
    // because it means none.
    for (int k = 0; k < 3; k++)
        if (saInputs[k] != 0 && saInputs[k] == received[k])
            return true;
    return false;
}

void CVXTrigger::ReadTrigger(CVXFile& file)
{
    // A missing attribute leaves its part as it was.
    QString text;
    if (file.GetParam("VXShortCut", text))
        SetShortCut(text);
    if (file.GetParam("VXMidiTrigger", text))
        SetMidiTrigger(text);
    if (file.GetParam("VXDmxTrigger", text))
        SetDmxTrigger(text);
    if (file.GetParam("VXSATrigger", text))
        SetSaTrigger(text);
    file.GetParam("VXAutoRelease", autoRelease);
}

void CVXTrigger::WriteTrigger(CVXFile& file) const
{
    // Parts that are off write no attribute, and ReadTrigger keeps a part whose attribute is
    // missing, so a record should be blank before it is read into.
    if (keyCode >= 0)
        file.AddParam("VXShortCut", shortCut);
    if (midi.type > 0)
        file.AddParam("VXMidiTrigger", SaveMidiTrigger());
    if (dmx.mode > 0)
        file.AddParam("VXDmxTrigger", SaveDmxTrigger());
    if (saInputs[0] || saInputs[1] || saInputs[2])
        file.AddParam("VXSATrigger", SaveSaTrigger());
    file.AddParam("VXAutoRelease", autoRelease);
}

bool GetDmxTriggerState(CDmxTrigger* t, int universe, unsigned char** inputs, bool& on)
{
    int v;
    if (!ReadChangedInput(t, universe, inputs, v))
        return false;
    // With threshold 127, level 126 is off and 127 is on. The state is reported at each change of
    // level, not only when it crosses the limit.
    if (t->mode == 1)
        on = v >= t->threshold;
    else if (t->mode == 2)
        on = t->min <= v && v <= t->max;
    else
        return false;
    return true;
}

bool GetDmxTriggerValue(CDmxTrigger* t, int universe, unsigned char** inputs, int& percent)
{
    int v;
    if (!ReadChangedInput(t, universe, inputs, v))
        return false;
    // The span from threshold to 255 becomes 0 to 100: threshold 55 and level 155 give 100 * 100 /
    // 200 = 50. Lower levels give no result and leave percent untouched.
    if (t->mode == 1) {
        if (v < t->threshold)
            return false;
        // Threshold 255: the only level at or above it is full.
        percent = t->threshold == 255 ? 100 : (v - t->threshold) * 100 / (255 - t->threshold);
        return true;
    }
    if (t->mode == 2) {
        // The last test also keeps the divisor below above zero. With the range 50 to 150, level
        // 75 gives 25.
        if (v < t->min || v > t->max || t->max <= t->min)
            return false;
        percent = (v - t->min) * 100 / (t->max - t->min);
        return true;
    }
    return false;
}

bool GetMidiTriggerState(CMidiTrigger* t, int value, bool& on)
{
    if (t->type == midiNote)
        on = value == 1; // note-on arrives as 1, note-off as 0
    else if (t->type == midiControl)
        on = t->min <= value && value <= t->max;
    else
        return false;
    return true;
}

bool GetMidiTriggerValue(CMidiTrigger* t, int value, int& percent)
{
    // Only a control message carries a value to scale. A min above max reverses the direction:
    // with min 127 and max 0, value 127 gives 0 and value 0 gives 100.
    if (t->type != midiControl)
        return false;
    // An empty range (min = max) acts as a switch at that value.
    if (t->max == t->min)
        percent = value >= t->max ? 100 : 0;
    else
        percent = (value - t->min) * 100 / (t->max - t->min);
    return true;
}
