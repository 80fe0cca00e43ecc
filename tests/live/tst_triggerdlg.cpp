/*
 * Drives the trigger dialog as an operator would and checks both what it displays and what it
 * writes to its record. For each data row, edits fills a CVXTrigger from saved strings, opens a
 * CTriggerDlg on it, plays the steps through Do and compares the form, flattened by Shown. It then
 * accepts the dialog and compares the record, flattened by Dump. Record and dialog are built anew
 * per row, so rows do not affect each other. listsAndCancel covers the list contents, rejection
 * and the value-only form.
 */
#include "../show/ShowFixture.h"
#include "TestRegistry.h"
#include "ui/live/TriggerDlg.h"
#include "base/VXTranslate.h"
#include <QLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QtTest>

namespace {
// Turns a disabled list into "x", so a row checks which lists are enabled as well as their texts.
// An enabled list without a selection gives an empty string, which leaves two spaces in a row or a
// bare K in the expected line.
QString Text(QComboBox* list)
{
    return list->isEnabled() ? list->currentText() : QString("x");
}

// Gives the index of the first ticked radio, or -1 if none is ticked. The count must match the
// array: 4 for MIDI, 3 for DMX.
int Checked(QRadioButton* const* radios, int count)
{
    for (int i = 0; i < count; i++)
        if (radios[i]->isChecked())
            return i;
    return -1;
}

// What the dialog shows: the MIDI kind with channel, value, min and max;
// the DMX mode with universe index, channel, value, min and max ("x" for a
// disabled list, "" without a selection); the key entry.
QString Shown(CTriggerDlg& d)
{
    QStringList parts;
    parts << QString("M%1").arg(Checked(d.pMidiRadios, 4));
    for (QComboBox* list : {d.pMidiChannel, d.pMidiValue, d.pMidiMin, d.pMidiMax})
        parts << Text(list);
    parts << QString("D%1").arg(Checked(d.pDmxRadios, 3));
    parts << (d.pDmxUniverse->isEnabled() ? QString::number(d.pDmxUniverse->currentIndex()) : QString("x"));
    for (QComboBox* list : {d.pDmxChannel, d.pDmxValue, d.pDmxMin, d.pDmxMax})
        parts << Text(list);
    parts << "K" + Text(d.pKeyList);
    return parts.join(' ');
}

// Every field of the record.
QString Dump(CVXTrigger const& t)
{
    const CMidiTrigger& m = t.midi;
    const CDmxTrigger& d = t.dmx;
    // The values keep the order of the saved MIDI and DMX strings, so a row's stored text can be
    // read against its inputs. lastValue is an extra seventh DMX value that the input strings do
    // not have.
    return QString("%1|%2|%3|%4|%5 ").arg(m.type).arg(m.channel).arg(m.number).arg(m.min).arg(m.max)
        + QString("%1|%2|%3|%4|%5|%6|%7 ").arg(d.mode).arg(d.universe).arg(d.channel).arg(d.threshold).arg(d.min)
              .arg(d.max).arg(d.lastValue)
        + QString("%1|%2|%3 k%4 a%5").arg(t.saInputs[0]).arg(t.saInputs[1]).arg(t.saInputs[2]).arg(t.keyCode)
              .arg(t.autoRelease);
}

// A click on the round mark, which takes clicks whatever the text.
void Click(QRadioButton* radio)
{
    QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, QPoint(6, radio->height() / 2));
}

const char* const kNoMidi = "0|0|68|1|127";
// Ends in a lastValue of 0 while edits starts from 33, so a row that expects this text also checks
// that OK reset the field.
const char* const kNoDmx = "0|0|0|127|127|255|0";

// One step of the operator: "midi N" / "dmx N" clicks a radio; "set LIST I"
// picks an entry (mmin, mmax, dmin); "note|ctrl|prog CH NUM" is a MIDI
// message; "key K" a key (keypad: "pad K").
void Do(CTriggerDlg& d, QString const& step)
{
    const QStringList w = step.split(' ');
    if (w[0] == "midi")
        Click(d.pMidiRadios[w[1].toInt()]);
    else if (w[0] == "dmx")
        Click(d.pDmxRadios[w[1].toInt()]);
    else if (w[0] == "set") {
        // Any name other than mmin or mmax selects the DMX minimum. The number is an index, not
        // the text: index 99 of mmin shows 100, while index 250 of dmin shows 250.
        QComboBox* list = w[1] == "mmin" ? d.pMidiMin : w[1] == "mmax" ? d.pMidiMax : d.pDmxMin;
        list->setCurrentIndex(w[2].toInt());
    } else if (w[0] == "note" || w[0] == "ctrl" || w[0] == "prog") {
        const eMidiCmdType kind = w[0] == "note" ? midiNote : w[0] == "ctrl" ? midiControl : midiProgram;
        d.MidiEvent(kind, w[1].toInt(), w[2].toInt(), 100);
    } else if (w[0] == "key")
        QTest::keyClick(&d, Qt::Key(w[1].toInt()));
    else if (w[0] == "pad")
        QTest::keyClick(&d, Qt::Key(w[1].toInt()), Qt::KeypadModifier);
}
}

// Qt Test runs the private slots as tests, and calls edits once for each row that edits_data adds.
class TestTriggerDlg : public QObject {
    Q_OBJECT
private slots:
    void edits_data()
    {
        QTest::addColumn<QString>("midi");
        // Fields are mode, universe, channel, threshold, min and max, with universe and channel
        // counted from 0.
        QTest::addColumn<QString>("dmx");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("valueOnly");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("shown");
        // Empty: OK is pressed (Return); else the record after OK.
        QTest::addColumn<QString>("stored");

        QTest::newRow("control change opens as stored")
            << "2|0|10|20|100" << "" << "" << false << QStringList() << "M2 0 10 20 100 D0 x x x x x K"
            << QString("2|0|10|20|100 %1 0|0|0 k-1 a0").arg(kNoDmx);
        // Index 99 shows 100 and index 19 shows 20, so the minimum lies above the maximum. The
        // form still shows M2, but OK stores the whole MIDI part as off instead of swapping the
        // two ends.
        QTest::newRow("control range upside down: no MIDI trigger")
            << "2|0|10|20|100" << "" << "" << false << QStringList{"set mmin 99", "set mmax 19"}
            << "M2 0 10 100 20 D0 x x x x x K" << QString("%1 %2 0|0|0 k-1 a0").arg(kNoMidi, kNoDmx);
        // The range lists are disabled for a note, yet the stored 5 and 50 must survive OK.
        QTest::newRow("note keeps its range")
            << "1|3|60|5|50" << "" << "" << false << QStringList() << "M1 3 60 x x D0 x x x x x K"
            << QString("1|3|60|5|50 %1 0|0|0 k-1 a0").arg(kNoDmx);
        // Channel 9 is shown as 10, because the list counts from 1. Level mode disables min and
        // max but keeps their stored 10 and 200.
        QTest::newRow("level keeps threshold 127")
            << "" << "1|1|9|127|10|200" << "" << false << QStringList() << "M0 x x x x D1 1 10 127 x x K"
            << QString("%1 1|1|9|127|10|200|33 0|0|0 k-1 a0").arg(kNoMidi);
        // Scale mode disables the threshold list, and OK replaces the stored 127 with 0.
        QTest::newRow("scale stores threshold 0")
            << "" << "2|1|9|127|10|200" << "" << false << QStringList() << "M0 x x x x D2 1 10 x 10 200 K"
            << QString("%1 2|1|9|0|10|200|33 0|0|0 k-1 a0").arg(kNoMidi);
        QTest::newRow("scale range upside down: no DMX trigger")
            << "" << "2|1|9|127|10|200" << "" << false << QStringList{"dmx 2", "set dmin 250"}
            << "M0 x x x x D2 1 10 x 250 200 K" << QString("%1 %2 0|0|0 k-1 a0").arg(kNoMidi, kNoDmx);
        // Index 39 would show 40. Switching to another kind and back drops that edit, and the
        // record's 20 returns.
        QTest::newRow("a press reloads from the record")
            << "2|0|10|20|100" << "" << "" << false << QStringList{"set mmin 39", "midi 1", "midi 2"}
            << "M2 0 10 20 100 D0 x x x x x K" << QString("2|0|10|20|100 %1 0|0|0 k-1 a0").arg(kNoDmx);
        QTest::newRow("note learnt")
            << "" << "" << "" << false << QStringList{"note 2 60"} << "M1 2 60 x x D0 x x x x x K"
            << QString("1|2|60|1|127 %1 0|0|0 k-1 a0").arg(kNoDmx);
        // The MIDI value list starts at 1, so program 0 has no entry and its text is empty. OK
        // must still store number 0.
        QTest::newRow("program 0 learnt")
            << "" << "" << "" << false << QStringList{"prog 0 0"} << "M3 0  x x D0 x x x x x K"
            << QString("3|0|0|1|127 %1 0|0|0 k-1 a0").arg(kNoDmx);
        QTest::newRow("key A")
            << "" << "" << "" << false << QStringList{QString("key %1").arg(Qt::Key_A)}
            << "M0 x x x x D0 x x x x x KA" << QString("%1 %2 0|0|0 k65 a0").arg(kNoMidi, kNoDmx);
        // A key without a name does not leave the old entry in place: B is cleared and -1 is
        // stored.
        QTest::newRow("comma has no name")
            << "" << "" << "B" << false << QStringList{QString("key %1").arg(Qt::Key_Comma)}
            << "M0 x x x x D0 x x x x x K" << QString("%1 %2 0|0|0 k-1 a0").arg(kNoMidi, kNoDmx);
        // The keypad key clears B and leaves the dialog open; Return then accepts it, so edits
        // skips its own OnOk.
        QTest::newRow("keypad Enter is a key, Return is OK")
            << "" << "" << "B" << false
            << QStringList{QString("pad %1").arg(Qt::Key_Enter), QString("key %1").arg(Qt::Key_Return)}
            << "M0 x x x x D0 x x x x x K" << QString("%1 %2 0|0|0 k-1 a0").arg(kNoMidi, kNoDmx);
        // This mode opens with the note and level triggers off and the key list disabled, and OK
        // then clears all three from the record.
        QTest::newRow("value only: notes, programs and keys change nothing")
            << "1|0|60|1|127" << "1|0|0|127|127|255" << "C" << true
            << QStringList{"note 1 61", "prog 1 5", QString("key %1").arg(Qt::Key_A)}
            << "M0 x x x x D0 x x x x x Kx" << QString("%1 %2 0|0|0 k-1 a0").arg(kNoMidi, kNoDmx);
        // Scale mode, unlike level, stays selected in the value-only form. The learnt control
        // change gets the default range 1 to 127.
        QTest::newRow("value only: control change learnt")
            << "" << "2|0|4|127|0|100" << "" << true << QStringList{"ctrl 1 7"}
            << "M2 1 7 1 127 D2 0 5 x 0 100 Kx" << QString("2|1|7|1|127 2|0|4|0|0|100|33 0|0|0 k-1 a0");
        // Index 6 has no entry among the four universes, so the selection is -1 and OK stores 0.
        QTest::newRow("universe beyond the show stores 0")
            << "" << "1|6|9|127|127|255" << "" << false << QStringList() << "M0 x x x x D1 -1 10 127 x x K"
            << QString("%1 1|0|9|127|127|255|33 0|0|0 k-1 a0").arg(kNoMidi);
        QTest::newRow("channel 256 is the last")
            << "" << "1|0|255|127|127|255" << "" << false << QStringList() << "M0 x x x x D1 0 256 127 x x K"
            << QString("%1 1|0|255|127|127|255|33 0|0|0 k-1 a0").arg(kNoMidi);
    }
    void edits()
    {
        QFETCH(QString, midi);
        QFETCH(QString, dmx);
        QFETCH(QString, key);
        QFETCH(bool, valueOnly);
        QFETCH(QStringList, steps);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        // Declared first so that it is destroyed last, after the dialog and the record the dialog
        // points to.
        ShowFixture f;
        CVXTrigger t;
        t.SetMidiTrigger(midi);
        t.SetDmxTrigger(dmx);
        t.SetShortCut(key);
        // A marker, set after SetDmxTrigger so that parsing cannot overwrite it. After OK it tells
        // a kept DMX part (33) from a reset one (0).
        t.dmx.lastValue = 33;
        CTriggerDlg d(&t, valueOnly, true, nullptr);
        d.show();
        // Lays the form out at once, because Click aims by the real height of the radio.
        d.layout()->activate();
        for (QString const& step : steps)
            Do(d, step);
        QCOMPARE(Shown(d), shown);
        if (d.result() != QDialog::Accepted) {
            // Nothing reaches the record before OK.
            QCOMPARE(t.dmx.lastValue, (unsigned char)33);
            QCOMPARE(t.shortCut, key);
            d.OnOk();
        }
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(Dump(t), stored);
    }

    // The lists and their texts: four universes, channels 1 to 256, the
    // stand-alone lists from an empty entry; a stand-alone list without a
    // selection (value-only form) stores 0; Escape and Cancel write nothing.
    void listsAndCancel()
    {
        ShowFixture f;
        CVXTrigger t;
        t.SetSaTrigger("10|3|15");
        // Starts as true so that the untick below would be noticed if Escape let it through.
        t.autoRelease = true;
        CTriggerDlg d(&t, false, true, nullptr);
        d.show();
        d.layout()->activate();
        QCOMPARE(d.windowTitle(), CVXTranslate::GetVXWord(208));
        QCOMPARE(d.pDmxUniverse->count(), 4);
        QCOMPARE(d.pDmxUniverse->itemText(3), CVXTranslate::GetVXWord(68) + " 4");
        QCOMPARE(d.pDmxChannel->count(), 256);
        QCOMPARE(d.pDmxChannel->itemText(255), QString("256"));
        QCOMPARE(d.pMidiChannel->itemText(0), QString("0"));
        QCOMPARE(d.pMidiValue->itemText(0), QString("1"));
        QCOMPARE(d.pKeyList->count(), keyList.size());
        QStringList sa;
        for (QComboBox* list : d.pSaLists)
            sa << QString("%1:%2:%3").arg(list->count()).arg(list->itemText(1)).arg(list->currentText());
        // Eleven entries are the empty one plus 01 to 10, so an index equals its value. The stored
        // 3 is shown padded as 03.
        QCOMPARE(sa, QStringList({"11:01:10", "11:01:03", "16:01:15"}));
        QVERIFY(d.pAutoRelease->isChecked());
        d.pAutoRelease->setChecked(false);
        d.pSaLists[0]->setCurrentIndex(2);
        Click(d.pMidiRadios[midiControl]);
        QTest::keyClick(&d, Qt::Key_Escape);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(t.SaveSaTrigger(), QString("10|3|15"));
        QVERIFY(t.autoRelease);
        QCOMPARE(t.midi.type, int(midiNone));

        // Auto release not offered: unticked, and OK stores false.
        CTriggerDlg page(&t, true, false, nullptr);
        QVERIFY(!page.pAutoRelease->isChecked() && !page.pAutoRelease->isEnabled());
        QCOMPARE(page.pSaLists[2]->currentIndex(), -1);
        page.OnOk();
        QVERIFY(!t.autoRelease);
        // Three zeros are saved as an empty string, not as "0|0|0".
        QCOMPARE(t.SaveSaTrigger(), QString());
    }
};

// The .moc include has to follow the class, since a Q_OBJECT class defined in a .cpp file needs
// its generated code in the same unit.
TAVREX_TEST(TestTriggerDlg)
#include "tst_triggerdlg.moc"
