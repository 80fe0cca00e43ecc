/*
 * Drives the time editors, the time widget and two table delegates with synthetic input, then
 * checks the time shown and the times reported. A test sets the range and start time, attaches a
 * signal spy, acts on child widgets and compares the recorded signals. Child fields and buttons
 * are reached by their index in findChildren, so the tests depend on the order in which the
 * editors create them. Focus and wheel events are sent straight to a widget and handled before the
 * helper returns, so no window has to be active.
 */
#include "TestRegistry.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXDelegates.h"
#include "base/widgets/VXTimeEdit.h"
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>

namespace {
// Takes the first argument of each recorded signal, oldest first. Comparing the whole list checks
// the number of reports and their values at once.
QList<int> Ints(QSignalSpy const& spy)
{
    QList<int> values;
    for (auto const& args : spy)
        values << args.at(0).toInt();
    return values;
}

// An angle delta of 120 is one notch of a common wheel, and a positive one turns upwards.
void Wheel(QWidget* w, int steps)
{
    QWheelEvent wheel(QPointF(5, 5), w->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &wheel);
}

// Runs the widget's focus handler without moving the real keyboard focus, so two calls in a row
// both arrive.
void FocusIn(QWidget* w)
{
    QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(w, &focus);
}

// A one-cell table edited through the fade delegate.
struct FadeTable {
    // Declared before the table and so destroyed after it: a view does not own its delegate, which
    // must outlive it.
    CComboFadeDelegate delegate{nullptr};
    QTableWidget table{1, 1};
    QComboBox* combo = nullptr;

    explicit FadeTable(QString const& text)
    {
        table.setItem(0, 0, new QTableWidgetItem(text));
        table.setItemDelegate(&delegate);
        table.show();
    }
    // The combo box exists once the cell is being edited, so it is looked up afterwards. It stays
    // null if no editor opened, which the tests check before using it.
    void Edit()
    {
        table.edit(table.model()->index(0, 0));
        combo = table.findChild<QComboBox*>();
    }
};

// Lengths in milliseconds. 59 * M + 59 * S + 960 is 3599960, one 40 ms step short of H.
constexpr int H = 3600000, M = 60000, S = 1000;
}

// Qt Test runs each private slot as a test. A slot ending in _data fills the rows for the slot of
// the same name, which then runs once per row.
class TestTimeEdits : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test, so all widgets here are made with the folder and language
    // already set.
    void initTestCase()
    {
        CVXTranslate::SetResFolder(":/Tavrex/Resources/");
        CVXTranslate::SetLanguage(0);
    }

    // The milliseconds field reports on the 40 ms grid and snaps to it when
    // editing finishes.
    void typedMillisecondsReportOnTheGrid()
    {
        // The flag changes the range of the first field: up to 43 here, up to 59 with false in the
        // wheel test.
        CVXTimeEdit edit(nullptr, true);
        const auto fields = edit.findChildren<QSpinBox*>();
        QCOMPARE(fields.size(), 3);
        QCOMPARE(fields[0]->maximum(), 43);
        QSpinBox* ms = fields[2];
        fields[1]->setValue(5);
        QSignalSpy spy(&edit, &CVXTimeEdit::timeChanged);
        // With the old text selected, the typed digits replace it instead of being added to it.
        ms->selectAll();
        QTest::keyClicks(ms, "950");
        QCOMPARE(ms->value(), 950);
        // 950 / 40 is 23.75, and 23 whole steps make 920: the report rounds down, while time()
        // still gives what was typed.
        QCOMPARE(spy.last().at(0).toTime(), QTime(0, 0, 5, 920));
        QCOMPARE(edit.time(), QTime(0, 0, 5, 950));
        // Leaves just the reports caused by Return for the loop below.
        spy.clear();
        QTest::keyClick(ms, Qt::Key_Return);
        QCOMPARE(ms->value(), 920);
        // Return itself re-reports the typed value before the field snaps.
        QVERIFY(!spy.isEmpty());
        for (auto const& args : spy)
            QCOMPARE(args.at(0).toTime(), QTime(0, 0, 5, 920));
        // End drops any selection and puts the cursor behind 920, so the 9 would make 9209, which
        // the field refuses.
        QTest::keyClick(ms, Qt::Key_End);
        QTest::keyClicks(ms, "9");
        QCOMPARE(ms->value(), 920); // no value above 960
    }

    void wheelOnMillisecondsWraps()
    {
        CVXTimeEdit edit(nullptr, false);
        const auto fields = edit.findChildren<QSpinBox*>();
        QCOMPARE(fields[0]->maximum(), 59);
        edit.setTime(QTime(0, 2, 7, 960));
        QSignalSpy spy(&edit, &CVXTimeEdit::timeChanged);
        // 960 is the last value on the grid. One notch up goes round to 0 and, unlike the plus
        // button of the full editor, carries nothing into the seconds.
        Wheel(fields[2], 1);
        QCOMPARE(fields[2]->value(), 0);
        QCOMPARE(fields[1]->value(), 7);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.last().at(0).toTime(), QTime(0, 2, 7, 0));
    }

    // Start time, range, focused field (-2 none), action, then the time shown
    // and the one report.
    void fullEditor_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("max");
        // 0 to 2 are field indexes and -1 stands for field 3, the milliseconds.
        QTest::addColumn<int>("focus");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("reported");
        const int day = 24 * H;
        // 3599960 + 40 is 3600000, so the one step carries through seconds and minutes.
        QTest::newRow("ms carry to hours") << 59 * M + 59 * S + 960 << day << -1 << "up" << H << H;
        QTest::newRow("nothing focused carries") << 59 * M + 59 * S + 960 << day << -2 << "up" << H << H;
        QTest::newRow("above a day") << day << day << -2 << "up" << day << day;
        QTest::newRow("hours wrap restores") << day << day << 0 << "up" << day << day;
        // 24:30 lies past the end of the range, so the whole time falls back to 24:00 and not just
        // the minutes.
        QTest::newRow("minutes past a day") << day << day << -2 << "min30" << day << day;
        // 9960 + 40 lands exactly on the upper bound, which still belongs to the range.
        QTest::newRow("range end") << 9 * S + 960 << 10000 << -2 << "up" << 10000 << 10000;
        // A step that is undone still reports once, with the unchanged time.
        QTest::newRow("minus wraps, restores") << 0 << 10000 << -2 << "down" << 0 << 0;
        QTest::newRow("minutes focused") << 59 * M << day << 1 << "up" << H << H;
        // 3600000 - 1000 is 3599000: the seconds borrow from the minutes and these from the hours.
        QTest::newRow("seconds down carry") << H << day << 2 << "down" << 59 * M + 59 * S << 59 * M + 59 * S;
        QTest::newRow("hours down") << 2 * H + 5 * S << day << 0 << "down" << H + 5 * S << H + 5 * S;
        // 950 is no multiple of 40, so the time shown and the time reported differ.
        QTest::newRow("typed 950") << 3 * S << day << -2 << "ms950" << 3 * S + 950 << 3 * S + 920;
    }
    void fullEditor()
    {
        QFETCH(int, start);
        QFETCH(int, max);
        QFETCH(int, focus);
        QFETCH(QString, action);
        QFETCH(int, shown);
        QFETCH(int, reported);
        CVXFullTimeEdit edit(nullptr);
        const auto fields = edit.findChildren<CVXSpinBox*>();
        const auto buttons = edit.findChildren<QPushButton*>();
        QCOMPARE(fields.size(), 4);
        QCOMPARE(buttons.size(), 2);
        edit.setRange(0, max);
        QSignalSpy spy(&edit, &CVXFullTimeEdit::timeChanged);
        // Focused before setTime as well, so that setTime has a focused field to forget. The
        // action sees the second event.
        if (focus > -2)
            FocusIn(fields[focus < 0 ? 3 : focus]);
        edit.setTime(start);
        if (focus > -2)
            FocusIn(fields[focus < 0 ? 3 : focus]); // setTime forgets the focused field
        // Neither the focus events nor setTime may report, so the single report expected at the
        // end belongs to the action.
        QCOMPARE(spy.size(), 0);
        QCOMPARE(edit.time(), start);
        if (action == "up")
            buttons[0]->click();
        else if (action == "down")
            buttons[1]->click();
        else if (action == "min30")
            fields[1]->setValue(30);
        else
            fields[3]->setValue(950);
        QCOMPARE(edit.time(), shown);
        QCOMPARE(Ints(spy), QList<int>{reported});
    }

    // A correction clears the focused field: the next plus steps the milliseconds.
    void correctionForgetsTheFocusedField()
    {
        CVXFullTimeEdit edit(nullptr);
        const auto fields = edit.findChildren<CVXSpinBox*>();
        edit.setRange(0, 2 * H);
        edit.setTime(2 * H);
        FocusIn(fields[1]);
        edit.OnTimeUp();
        QCOMPARE(edit.time(), 2 * H);
        // The wider range gives the next plus room. Under the old bound it would be held at 2 * H
        // whichever field it stepped.
        edit.setRange(0, 3 * H);
        edit.OnTimeUp();
        // A remembered minutes field would have added 60000 instead of 40.
        QCOMPARE(edit.time(), 2 * H + 40);
    }

    // A typed value is held to the range only when its entry ends, so that a
    // value may be typed through one outside it; nothing outside is reported.
    void typedEntry_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("shown");
        // After the first key the time is 2 s, below the bound of 11 s. Correcting it there would
        // spoil the entry before the 0 arrives.
        QTest::newRow("20 through 2") << 40 * S << 11 * S << M << 2 << "20" << "return" << 20 * S << 20 * S;
        QTest::newRow("below, Return") << 40 * S << 11 * S << M << 2 << "5" << "return" << 5 * S << 11 * S;
        QTest::newRow("below, focus out") << 40 * S << 11 * S << M << 2 << "5" << "focus" << 5 * S << 11 * S;
        QTest::newRow("above, focus out") << 10 * S << 0 << 30 * S << 2 << "45" << "focus" << 45 * S << 30 * S;
        // 2 min 40 s is 160000, above the bound of 60000, so hiding the editor leaves exactly one
        // minute.
        QTest::newRow("minutes above, hidden") << 40 * S << 11 * S << M << 1 << "2" << "hide" << 2 * M + 40 * S << M;
        QTest::newRow("milliseconds on the grid") << 11 * S + 40 << 11 * S + 40 << M << 3 << "30" << "return"
                                                  << 11 * S + 30 << 11 * S + 40;
        // The buttons step from the bound time, the correction forgetting the field.
        QTest::newRow("plus") << 40 * S << 11 * S << M << 2 << "5" << "plus" << 5 * S << 11 * S + 40;
    }
    void typedEntry()
    {
        QFETCH(int, start);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, field);
        QFETCH(QString, keys);
        QFETCH(QString, end);
        QFETCH(int, typed);
        QFETCH(int, shown);
        CVXFullTimeEdit edit(nullptr);
        // A widget that was never shown gets no hide event, which the "hide" row needs.
        edit.show();
        const auto fields = edit.findChildren<CVXSpinBox*>();
        CVXSpinBox* typedField = fields[field];
        edit.setRange(min, max);
        edit.setTime(start);
        QSignalSpy spy(&edit, &CVXFullTimeEdit::timeChanged);
        FocusIn(typedField);
        typedField->selectAll();
        QTest::keyClicks(typedField, keys);
        // The entry is still open here, so the time may lie outside the range.
        QCOMPARE(edit.time(), typed);
        if (end == "return") {
            QTest::keyClick(typedField, Qt::Key_Return);
        } else if (end == "focus") {
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QCoreApplication::sendEvent(typedField, &out);
        } else if (end == "hide") {
            edit.hide();
        } else {
            // click() does not move the focus, so no focus event ends the entry first: the button
            // itself has to bring the typed value into range.
            edit.findChildren<QPushButton*>()[0]->click();
        }
        QCOMPARE(edit.time(), shown);
        // Without a report the loop below would pass unseen, and last() needs at least one entry.
        QVERIFY(!spy.isEmpty());
        for (int t : Ints(spy))
            QVERIFY2(t >= min && t <= max, qPrintable(QString::number(t)));
        QCOMPARE(Ints(spy).last(), shown);
    }

    // Arrow keys step the field and are held to the range at once, also from
    // a typed value that is still outside.
    void arrowsBoundAtOnce()
    {
        CVXFullTimeEdit edit(nullptr);
        CVXSpinBox* seconds = edit.findChildren<CVXSpinBox*>()[2];
        edit.setRange(11 * S, M);
        edit.setTime(11 * S);
        QSignalSpy spy(&edit, &CVXFullTimeEdit::timeChanged);
        FocusIn(seconds);
        // 10 s is under the bound, so the time returns to 11 s, and this is reported although it
        // did not change.
        QTest::keyClick(seconds, Qt::Key_Down);
        QCOMPARE(edit.time(), 11 * S);
        QCOMPARE(Ints(spy), QList<int>{11 * S});
        seconds->selectAll();
        QTest::keyClicks(seconds, "5");
        // The typed 5 s is out of range, so no report is added.
        QCOMPARE(Ints(spy), QList<int>{11 * S});
        // From 5 the step gives 6 s, still too low, and the bound of 11 s is taken at once.
        QTest::keyClick(seconds, Qt::Key_Up);
        QCOMPARE(edit.time(), 11 * S);
        QCOMPARE(Ints(spy), (QList<int>{11 * S, 11 * S}));
        QTest::keyClick(seconds, Qt::Key_Up);
        QCOMPARE(edit.time(), 12 * S);
        QCOMPARE(Ints(spy).last(), 12 * S);
    }

    void timeWidget_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << "00:00:00";
        // 61990 is 1 min, 1 s and 990 ms. The last part counts hundredths, hence 99.
        QTest::newRow("hundredths") << 61990 << "01:01:99";
        // 6000000 is 100 minutes: they are not turned into hours, and the field grows to three
        // digits.
        QTest::newRow("past 99 minutes") << 6000000 << "100:00:00";
    }
    void timeWidget()
    {
        QFETCH(int, ms);
        QFETCH(QString, text);
        CTimeWidget w(ms, nullptr);
        QCOMPARE(w.Text(), text);
        // Going through zero makes the second update a real change, so the constructor and
        // UpdateTime are both checked for the same text.
        w.UpdateTime(0);
        w.UpdateTime(ms);
        QCOMPARE(w.Text(), text);
    }

    void timeDelegateInATable()
    {
        QTableWidget table(2, 1);
        table.setItem(0, 0, new QTableWidgetItem("01m 05s 480"));
        table.setItem(1, 0, new QTableWidgetItem("later"));
        CTimeBoxDelegate delegate(nullptr);
        table.setItemDelegate(&delegate);
        QSignalSpy spy(&delegate, &CTimeBoxDelegate::timeChanged);

        table.openPersistentEditor(table.item(1, 0));
        // The cast gives null if the delegate opened some other kind of editor. "later" is no
        // time, and the editor starts at zero.
        auto* other = qobject_cast<CVXTimeEdit*>(table.indexWidget(table.model()->index(1, 0)));
        QVERIFY(other);
        QCOMPARE(other->time(), QTime(0, 0, 0, 0));

        table.openPersistentEditor(table.item(0, 0));
        auto* edit = qobject_cast<CVXTimeEdit*>(table.indexWidget(table.model()->index(0, 0)));
        QVERIFY(edit);
        QCOMPARE(edit->time(), QTime(0, 1, 5, 480));
        // Opening an editor and loading the cell into it must not count as a change by the user.
        QCOMPARE(spy.size(), 0);
        edit->setTime(QTime(0, 2, 5, 480));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.last().at(0).toTime(), QTime(0, 2, 5, 480));
        // Sent by hand in place of the end of an edit: the view answers it by having the delegate
        // write the editor's time into the cell.
        emit delegate.commitData(edit);
        QCOMPARE(table.item(0, 0)->text(), QString("02m 05s 480"));
        // The cell change loads the editor again; it still reports once.
        spy.clear();
        // A load that connected the editor once more would show up here as two reports.
        edit->setTime(QTime(0, 3, 5, 480));
        QCOMPARE(spy.size(), 1);
    }

    void fadeDelegateReportsBeforeTheCellChanges()
    {
        FadeTable t("Static");
        QStringList seen;
        // The slot reads the cell while the signal is being sent, so each entry pairs the new
        // index with the text the cell holds at that moment.
        connect(&t.delegate, &CComboBoxDelegate::comboChanged, this,
                [&](int i) { seen << QString("%1 %2").arg(i).arg(t.table.item(0, 0)->text()); });
        t.Edit();
        QVERIFY(t.combo);
        QCOMPARE(t.combo->count(), 2);
        QCOMPARE(t.combo->itemText(0), QString("Static"));
        QCOMPARE(t.combo->itemText(1), QString("Dynamic"));
        QCOMPARE(t.combo->currentIndex(), 0);
        t.combo->setCurrentIndex(1);
        QCOMPARE(seen, QStringList{"1 Static"});
        QCOMPARE(t.table.item(0, 0)->text(), QString("Dynamic"));
    }

    void comboCellTextMatchesExactly()
    {
        FadeTable t("static");
        t.Edit();
        QVERIFY(t.combo);
        // "static" differs from the entry "Static" in case alone, and that is enough to leave
        // nothing selected.
        QCOMPARE(t.combo->currentIndex(), -1);
    }
};
TAVREX_TEST(TestTimeEdits)
#include "tst_timeedits.moc"
