/*
 * Checks how a trigger is set from text, saved back to text or to a CVXFile, and evaluated against
 * DMX and MIDI input. Its shortcut, MIDI, DMX and stand-alone parts are set separately, and a bad
 * text resets just the part it was meant for. The evaluation functions report whether there is a
 * result at all and hand the result back through a reference. For DMX the trigger remembers the
 * level last seen, so what a call returns depends on the calls before it; MIDI evaluation takes
 * the value as an argument.
 */
#include "TestRegistry.h"
#include "files/VXFile.h"
#include "show/Trigger.h"
#include <QTest>
#include <cstring>

class TestTrigger : public QObject {
    Q_OBJECT

    // One universe of DMX input for the evaluation tests.
    unsigned char levels[2][512];
    // The evaluation functions take one pointer per universe, which a two-dimensional array does
    // not convert to, hence this table. The second universe stays at 0 in these tests.
    unsigned char* inputs[2] = {levels[0], levels[1]};

private slots:
    void initTestCase() { InitKeyMap(); }
    // Qt Test calls this before each test function and each data row, so a level left by one row
    // cannot look like input to the next.
    void init() { memset(levels, 0, sizeof(levels)); }

    void keyMapTable()
    {
        InitKeyMap(); // a second call changes nothing
        QCOMPARE(keyMap.size(), 49);
        // The list has one entry more than the map, an empty first one for no shortcut. After it
        // come ten digits at 1 to 10, the letters at 11 to 36, F1 to F12 at 37 to 48 and Space at
        // 49.
        QCOMPARE(keyList.size(), 50);
        QCOMPARE(keyList.first(), QString());
        QCOMPARE(keyList.mid(1, 3), QStringList({"0", "1", "2"}));
        QCOMPARE(keyList.mid(10, 2), QStringList({"9", "A"}));
        QCOMPARE(keyList.mid(36, 2), QStringList({"Z", "F1"}));
        QCOMPARE(keyList.last(), QString("Space"));
        // The codes are Qt key codes. Digits, letters and Space equal their character codes, while
        // function keys lie in Qt's own range, with F12 eleven above F1.
        QCOMPARE(keyMap.value("0"), 48);
        QCOMPARE(keyMap.value("Z"), 90);
        QCOMPARE(keyMap.value("F1"), 16777264);
        QCOMPARE(keyMap.value("Space"), 32);
    }

    void shortCut_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("code");
        QTest::newRow("F12") << "F12" << 16777275;
        QTest::newRow("letter") << "A" << 65;
        // Names are matched with their case, so a lower-case one counts as unknown.
        QTest::newRow("lower case") << "f12" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void shortCut()
    {
        QFETCH(QString, name);
        QFETCH(int, code);
        CVXTrigger t;
        // A valid shortcut is set first, so that an unknown or empty name has to clear both the
        // name and the key code, not just leave them.
        t.SetShortCut("B");
        t.SetShortCut(name);
        QCOMPARE(t.keyCode, code);
        QCOMPARE(t.shortCut, code >= 0 ? name : QString());
    }

    void midiText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("saved");
        // The fields are type, channel, number, min and max. The display text is a letter for the
        // type, N for 1, C for 2 and P for 3, followed by the number.
        QTest::newRow("control change") << "2|3|7|0|127" << 2 << 3 << 7 << 0 << 127 << "C7" << "2|3|7|0|127";
        // Four fields are the form without a channel: it is read as channel 0, and saving writes
        // the form with five.
        QTest::newRow("older form") << "1|60|1|127" << 1 << 0 << 60 << 1 << 127 << "N60" << "1|0|60|1|127";
        QTest::newRow("program") << "3|15|5|1|127" << 3 << 15 << 5 << 1 << 127 << "P5" << "3|15|5|1|127";
        // The channel is kept in one byte, so 259 becomes 259 - 256 = 3, and that is also what
        // gets saved.
        QTest::newRow("byte width") << "2|259|7|0|127" << 2 << 3 << 7 << 0 << 127 << "C7" << "2|3|7|0|127";
        // From here on the text is refused as a whole. The trigger falls back to type 0 with
        // number 68 and range 1 to 127, and saves as an empty text.
        QTest::newRow("no separator") << "12" << 0 << 0 << 68 << 1 << 127 << "" << "";
        QTest::newRow("empty") << "" << 0 << 0 << 68 << 1 << 127 << "" << "";
        QTest::newRow("three fields") << "2|3|7" << 0 << 0 << 68 << 1 << 127 << "" << "";
        QTest::newRow("six fields") << "2|3|7|0|127|1" << 0 << 0 << 68 << 1 << 127 << "" << "";
        QTest::newRow("not a number") << "2|3|x|0|127" << 0 << 0 << 68 << 1 << 127 << "" << "";
        QTest::newRow("empty field") << "2|3||0|127" << 0 << 0 << 68 << 1 << 127 << "" << "";
    }
    void midiText()
    {
        QFETCH(QString, text);
        QFETCH(int, type);
        QFETCH(int, channel);
        QFETCH(int, number);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(QString, display);
        QFETCH(QString, saved);
        CVXTrigger t;
        t.SetMidiTrigger("1|9|99|9|99"); // a previous trigger must not survive a bad text
        t.SetMidiTrigger(text);
        QCOMPARE(t.midi.type, type);
        QCOMPARE(int(t.midi.channel), channel);
        QCOMPARE(int(t.midi.number), number);
        QCOMPARE(int(t.midi.min), min);
        QCOMPARE(int(t.midi.max), max);
        QCOMPARE(t.midi.text, display);
        QCOMPARE(t.SaveMidiTrigger(), saved);
    }

    void dmxText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("universe");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("display");
        // The fields are mode, universe, channel, threshold, min and max. The channel counts from
        // 0 in the text and from 1 on display, so 9 shows as C10. Mode 1 shows the threshold, mode
        // 2 the range.
        QTest::newRow("threshold") << "1|0|9|200|127|255" << 1 << 0 << 9 << 200 << 127 << 255 << "C10-200";
        QTest::newRow("range") << "2|1|9|0|10|20" << 2 << 1 << 9 << 0 << 10 << 20 << "C10-(10-20)";
        // Unlike the MIDI text, this one has no shorter form: one field too few resets the whole
        // part.
        QTest::newRow("five fields") << "1|0|9|200|127" << 0 << 0 << 0 << 127 << 127 << 255 << "";
        QTest::newRow("not a number") << "1|0|9|high|127|255" << 0 << 0 << 0 << 127 << 127 << 255 << "";
        QTest::newRow("empty") << "" << 0 << 0 << 0 << 127 << 127 << 255 << "";
    }
    void dmxText()
    {
        QFETCH(QString, text);
        QFETCH(int, mode);
        QFETCH(int, universe);
        QFETCH(int, channel);
        QFETCH(int, threshold);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(QString, display);
        CVXTrigger t;
        // Each field differs from its reset value, so a refused text that left one of them behind
        // would be noticed.
        t.SetDmxTrigger("2|3|4|5|6|7");
        t.dmx.lastValue = 42;
        t.SetDmxTrigger(text);
        QCOMPARE(t.dmx.mode, mode);
        QCOMPARE(int(t.dmx.universe), universe);
        QCOMPARE(int(t.dmx.channel), channel);
        QCOMPARE(int(t.dmx.threshold), threshold);
        QCOMPARE(int(t.dmx.min), min);
        QCOMPARE(int(t.dmx.max), max);
        QCOMPARE(t.dmx.text, display);
        // A valid text keeps the level last seen; a reset starts again from 0.
        QCOMPARE(int(t.dmx.lastValue), mode ? 42 : 0);
        QCOMPARE(t.SaveDmxTrigger(), mode ? text : QString());
    }

    void standAloneText()
    {
        CVXTrigger t;
        t.SetMidiTrigger("1|0|60|1|127");
        t.SetDmxTrigger("1|0|9|200|127|255");
        t.SetSaTrigger("3|0|12");
        QCOMPARE(t.SaveSaTrigger(), QString("3|0|12"));
        // Two fields instead of three clear the stand-alone inputs. The MIDI and DMX parts set
        // before must survive this.
        t.SetSaTrigger("3|4");
        QCOMPARE(t.saInputs[0] + t.saInputs[1] + t.saInputs[2], 0);
        QCOMPARE(t.SaveSaTrigger(), QString());
        QCOMPARE(t.SaveMidiTrigger(), QString("1|0|60|1|127"));
        QCOMPARE(t.SaveDmxTrigger(), QString("1|0|9|200|127|255"));
    }

    void typeZeroSavesNothing()
    {
        CVXTrigger t;
        t.SetMidiTrigger("2|3|7|0|127");
        // The other fields still hold a valid trigger, so this shows that the type alone decides
        // whether anything is saved.
        t.midi.type = 0;
        QCOMPARE(t.SaveMidiTrigger(), QString());
        t.SetDmxTrigger("2|0|9|0|10|20");
        t.dmx.mode = 0;
        QCOMPARE(t.SaveDmxTrigger(), QString());
    }

    void fileAttributes()
    {
        CVXTrigger t;
        t.SetShortCut("F5");
        t.SetMidiTrigger("2|3|7|0|127");
        t.SetDmxTrigger("1|0|9|200|127|255");
        t.SetSaTrigger("1|0|2");
        t.autoRelease = true;
        CVXFile file;
        file.Init();
        t.WriteTrigger(file);
        QString text;
        QVERIFY(file.GetParam("VXMidiTrigger", text));
        QCOMPARE(text, QString("2|3|7|0|127"));

        CVXTrigger back;
        back.ReadTrigger(file);
        QCOMPARE(back.keyCode, t.keyCode);
        // The summary lists key, MIDI and DMX in this order. Stand-alone inputs and auto release
        // do not show in it, so they are compared separately below.
        QCOMPARE(back.GetStrTrigger(), QString("[F5/C7/C10-200]"));
        QCOMPARE(back.SaveMidiTrigger(), t.SaveMidiTrigger());
        QCOMPARE(back.SaveDmxTrigger(), t.SaveDmxTrigger());
        QCOMPARE(back.SaveSaTrigger(), t.SaveSaTrigger());
        QVERIFY(back.autoRelease);
    }

    // Unset parts write no attribute, and missing attributes keep what the
    // record held.
    void fileAttributesOnlyForSetParts()
    {
        CVXTrigger t;
        t.SetMidiTrigger("2|3|7|0|127");
        t.midi.type = 0;
        CVXFile file;
        file.Init();
        t.WriteTrigger(file);
        QString text;
        for (const char* key : {"VXShortCut", "VXMidiTrigger", "VXDmxTrigger", "VXSATrigger"})
            QVERIFY2(!file.GetParam(key, text), key);
        // Starting from true proves that the value was read from the file: auto release is written
        // even when it is off, unlike the other parts.
        bool autoRelease = true;
        QVERIFY(file.GetParam("VXAutoRelease", autoRelease));
        QVERIFY(!autoRelease);

        CVXTrigger kept;
        kept.SetShortCut("A");
        kept.SetMidiTrigger("1|0|60|1|127");
        // The file holds neither a shortcut nor a MIDI trigger, so reading it must leave both as
        // they were and not reset them.
        kept.ReadTrigger(file);
        QCOMPARE(kept.GetStrTrigger(), QString("[A/N60]"));
    }

    void summary_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("midi");
        QTest::addColumn<QString>("dmx");
        QTest::addColumn<QString>("summary");
        QTest::newRow("key and note") << "F1" << "1|0|60|1|127" << "" << "[F1/N60]";
        QTest::newRow("all three") << "A" << "2|0|7|0|127" << "1|0|9|200|127|255" << "[A/C7/C10-200]";
        QTest::newRow("dmx only") << "" << "" << "2|0|0|0|10|20" << "[C1-(10-20)]";
        // With no part set the summary is a placeholder, not a pair of empty brackets.
        QTest::newRow("nothing") << "" << "" << "" << "[...]";
    }
    void summary()
    {
        QFETCH(QString, key);
        QFETCH(QString, midi);
        QFETCH(QString, dmx);
        QFETCH(QString, summary);
        CVXTrigger t;
        t.SetShortCut(key);
        t.SetMidiTrigger(midi);
        t.SetDmxTrigger(dmx);
        t.SetSaTrigger("1|2|3"); // stand-alone inputs are not shown
        t.autoRelease = true;
        QCOMPARE(t.GetStrTrigger(), summary);
    }

    // Each row feeds levels one after the other; "-" is no result.
    void dmxState_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QList<int>>("feed");
        QTest::addColumn<QString>("results");
        // Level 100 is below the threshold and gives 0, its repeat gives nothing, 130 gives 1, its
        // repeat nothing, and 90 gives 0 again.
        QTest::newRow("threshold 127") << "1|0|5|127|0|0" << QList<int>{100, 100, 130, 130, 90} << "0-1-0";
        // Both ends belong to the range. The step from 50 to 150 reports on a second time, so a
        // result follows each change of level, not each change of state.
        QTest::newRow("range 50..150") << "2|0|5|0|50|150" << QList<int>{50, 150, 151, 151, 49} << "110-0";
        // The level last seen starts at 0, so a first level of 0 is no change; 200 then counts as
        // one.
        QTest::newRow("first level 0 is no change") << "1|0|5|127|0|0" << QList<int>{0, 200} << "-1";
        QTest::newRow("switched off") << "0|0|5|127|0|0" << QList<int>{200} << "-";
        // The trigger listens to universe 1 while the test evaluates universe 0, so the level on
        // the matching channel number is ignored.
        QTest::newRow("other universe") << "1|1|5|127|0|0" << QList<int>{200} << "-";
    }
    void dmxState()
    {
        QFETCH(QString, trigger);
        QFETCH(QList<int>, feed);
        QFETCH(QString, results);
        CVXTrigger t;
        t.SetDmxTrigger(trigger);
        QString got;
        for (int level : feed) {
            levels[0][5] = (unsigned char)level;
            bool on = false;
            got += GetDmxTriggerState(&t.dmx, 0, inputs, on) ? (on ? "1" : "0") : "-";
        }
        QCOMPARE(got, results);
    }

    void dmxValue_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("percent"); // -1: no result
        // The result is the position within the range in percent: (100 - 50) * 100 / (150 - 50) =
        // 50.
        QTest::newRow("range middle") << "2|0|5|0|50|150" << 100 << 50;
        QTest::newRow("range top") << "2|0|5|0|50|150" << 150 << 100;
        QTest::newRow("above range") << "2|0|5|0|50|150" << 151 << -1;
        QTest::newRow("below range") << "2|0|5|0|50|150" << 49 << -1;
        // Equal limits leave no span to divide by, so there is no result even at the level itself.
        QTest::newRow("empty range") << "2|0|5|0|80|80" << 80 << -1;
        // In threshold mode the span runs from the threshold to 255: 191 is 64 of the 128 steps
        // above 127, which is 50 percent.
        QTest::newRow("threshold truncates") << "1|0|5|127|0|0" << 191 << 50;
        QTest::newRow("below threshold") << "1|0|5|127|0|0" << 126 << -1;
        // The span is zero here as well, but reaching a threshold of 255 must count as 100
        // percent.
        QTest::newRow("threshold 255") << "1|0|5|255|0|0" << 255 << 100;
        QTest::newRow("threshold 0") << "1|0|5|0|0|0" << 51 << 20;
    }
    void dmxValue()
    {
        QFETCH(QString, trigger);
        QFETCH(int, level);
        QFETCH(int, percent);
        CVXTrigger t;
        t.SetDmxTrigger(trigger);
        levels[0][5] = (unsigned char)level;
        int got = -1;
        QCOMPARE(GetDmxTriggerValue(&t.dmx, 0, inputs, got), percent >= 0);
        // The value is compared only when the call reported a result; otherwise the return value
        // is the whole answer.
        if (percent >= 0)
            QCOMPARE(got, percent);
        // The same level again gives no further result.
        QVERIFY(!GetDmxTriggerValue(&t.dmx, 0, inputs, got));
    }

    void midiState_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("state"); // -1 no result, 0 off, 1 on
        // A note is on when its value lies within min and max. With a range from 1 to 127, the
        // value 0 means off.
        QTest::newRow("note on") << "1|0|60|1|127" << 1 << 1;
        QTest::newRow("note off") << "1|0|60|1|127" << 0 << 0;
        QTest::newRow("cc below") << "2|0|7|10|20" << 9 << 0;
        QTest::newRow("cc low end") << "2|0|7|10|20" << 10 << 1;
        QTest::newRow("cc high end") << "2|0|7|10|20" << 20 << 1;
        QTest::newRow("cc above") << "2|0|7|10|20" << 21 << 0;
        // A program change has no on or off, so it yields no state, just like a trigger without a
        // type.
        QTest::newRow("program") << "3|0|7|1|127" << 0 << -1;
        QTest::newRow("none") << "" << 1 << -1;
    }
    void midiState()
    {
        QFETCH(QString, trigger);
        QFETCH(int, value);
        QFETCH(int, state);
        CVXTrigger t;
        t.SetMidiTrigger(trigger);
        bool on = false;
        const bool result = GetMidiTriggerState(&t.midi, value, on);
        QCOMPARE(result ? int(on) : -1, state);
    }

    void midiValue_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("percent"); // -1000: no result
        QTest::newRow("full range top") << "2|0|7|0|127" << 127 << 100;
        // 64 * 100 / 127 is 50.4, and integer division drops the fraction.
        QTest::newRow("full range middle") << "2|0|7|0|127" << 64 << 50;
        // (0 - 1) * 100 / 126 is about -0.8. C++ integer division cuts towards zero, so the result
        // is 0 and not -1.
        QTest::newRow("below min truncates toward 0") << "2|0|7|1|127" << 0 << 0;
        // The percentage is not limited to 0 to 100: (0 - 20) * 100 / (30 - 20) = -200, and 40
        // gives 200 in the next row. Callers have to expect such values.
        QTest::newRow("far below min") << "2|0|7|20|30" << 0 << -200;
        QTest::newRow("above max") << "2|0|7|20|30" << 40 << 200;
        // Equal limits make the value act as a switch, 100 when it is reached and 0 below it,
        // unlike an empty DMX range, which gives no result.
        QTest::newRow("min = max at value") << "2|0|7|64|64" << 64 << 100;
        QTest::newRow("min = max below") << "2|0|7|64|64" << 63 << 0;
        QTest::newRow("note") << "1|0|7|0|127" << 1 << -1000;
    }
    void midiValue()
    {
        QFETCH(QString, trigger);
        QFETCH(int, value);
        QFETCH(int, percent);
        CVXTrigger t;
        t.SetMidiTrigger(trigger);
        // Negative percentages are real results, so the marker for no result lies far below those
        // in the table. It also shows that the function leaves the variable alone when it reports
        // nothing.
        int got = -1000;
        QCOMPARE(GetMidiTriggerValue(&t.midi, value, got), percent != -1000);
        QCOMPARE(got, percent);
    }
};

TAVREX_TEST(TestTrigger)
#include "tst_trigger.moc"
