/*
 * Table tests for the functions that give DMX ranges to a channel's presets. Ranges turns a text
 * such as "0-10 11-20" into a preset list and back, so a row states the list before and after a
 * call. The place slot has a new preset fitted in by PlacePresetRange and inserts it itself; the
 * typed slot moves one end of an existing preset and looks at what its neighbours give up.
 */
#include "TestRegistry.h"
#include "show/VXProfile.h"
#include "ui/profile/PresetRanges.h"
#include <QTest>

namespace {
// "0-10 11-20" <-> a preset list, lowest range first.
struct Ranges {
    // Owned here, including a preset that a test inserts later; after the insertion the test must
    // not delete it.
    QList<CVXPreset*> presets;
    explicit Ranges(QString const& text)
    {
        for (QString const& r : text.split(' ', Qt::SkipEmptyParts)) {
            auto* p = new CVXPreset;
            p->dmxStart = static_cast<unsigned char>(r.section('-', 0, 0).toInt());
            p->dmxEnd = static_cast<unsigned char>(r.section('-', 1, 1).toInt());
            p->SetDefaultValue();
            presets << p;
        }
    }
    ~Ranges() { qDeleteAll(presets); }
    QString Text() const
    {
        QStringList out;
        for (CVXPreset* p : presets)
            out << QString("%1-%2").arg(p->dmxStart).arg(p->dmxEnd);
        return out.join(' ');
    }
};
}

class TestPresetRanges : public QObject {
    Q_OBJECT
private slots:
    void place_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("index");
        // Last value minus first, so 19 covers twenty values; -1 leaves the size to the function.
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("after"); // the list with the new preset in, or "none"
        QTest::newRow("first, width unset") << "" << -1 << -1 << "0-255";
        QTest::newRow("first, width 19") << "" << -1 << 19 << "0-19";
        // The last preset is halved and the new one takes the upper part: 0-255 becomes 0-127 and
        // 128-255.
        QTest::newRow("second on top splits") << "0-255" << -1 << -1 << "0-127 128-255";
        QTest::newRow("third on top") << "0-127 128-255" << -1 << -1 << "0-127 128-191 192-255";
        QTest::newRow("append after typed end") << "0-19" << -1 << 19 << "0-19 20-39";
        QTest::newRow("and again") << "0-19 20-39" << -1 << 19 << "0-19 20-39 40-59";
        QTest::newRow("append cuts by width") << "0-255" << -1 << 19 << "0-235 236-255";
        QTest::newRow("append at 255..255") << "0-254 255-255" << -1 << -1 << "none";
        QTest::newRow("gap between") << "0-10 20-30" << 1 << -1 << "0-10 11-19 20-30";
        // With no gap the following preset gives way: 11-30 is cut at 20, and the new one takes
        // the lower part, 11-19, so the list stays in order.
        QTest::newRow("split next") << "0-10 11-30" << 1 << -1 << "0-10 11-19 20-30";
        QTest::newRow("split next by width") << "0-10 11-30" << 1 << 4 << "0-10 11-15 16-30";
        // The following preset holds the single value 11 and has nothing to give, so the previous
        // one is cut and gives 6-10.
        QTest::newRow("split prev") << "0-10 11-11" << 1 << -1 << "0-5 6-10 11-11";
        QTest::newRow("split prev by width") << "0-10 11-11" << 1 << 2 << "0-7 8-10 11-11";
        QTest::newRow("both one value") << "10-10 11-11" << 1 << -1 << "none";
        QTest::newRow("before 0..1") << "0-1" << 0 << -1 << "0-0 1-1";
        QTest::newRow("before 0..0") << "0-0 1-255" << 0 << -1 << "none";
        QTest::newRow("before a gap at 0") << "10-20" << 0 << -1 << "0-9 10-20";
        QTest::newRow("before first by width") << "0-255" << 0 << 9 << "0-9 10-255";
        QTest::newRow("fills a deleted middle") << "0-84 170-255" << 1 << -1 << "0-84 85-169 170-255";
    }
    void place()
    {
        QFETCH(QString, before);
        QFETCH(int, index);
        QFETCH(int, width);
        QFETCH(QString, after);
        Ranges r(before);
        auto* p = new CVXPreset;
        // The index goes in and out: -1 must come back as the place at the end of the list.
        const int wanted = index < 0 ? r.presets.size() : index;
        const bool placed = PlacePresetRange(r.presets, index, width, p);
        if (after == "none") {
            QVERIFY(!placed);
            QCOMPARE(r.Text(), before); // nothing changed
            // A refused preset was not taken over and still belongs to the caller.
            delete p;
            return;
        }
        QVERIFY(placed);
        QCOMPARE(index, wanted);
        // The call has set p's range and shrunk a neighbour where needed, but the insertion is
        // left to the caller.
        r.presets.insert(index, p);
        QCOMPARE(r.Text(), after);
        QCOMPARE(int(p->dmxDefault), (p->dmxStart + p->dmxEnd) / 2);
    }

    void typed_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("preset");
        QTest::addColumn<bool>("isEnd");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("width");
        const QString three = "0-10 11-20 21-255";
        // Two presets follow and keep one value each, so 255 is cut to 253 and they end up on 254
        // and 255.
        QTest::newRow("end 255 of the first") << three << 0 << true << 255 << "0-253 254-254 255-255" << 253;
        QTest::newRow("start 0 of the third") << three << 2 << false << 0 << "0-0 1-1 2-255" << 253;
        // An end equal to the next start pushes nothing and the value is shared. Going past it
        // does push: in the last row, 60 moves a start of 51 to 61.
        QTest::newRow("end equal to next start shares") << three << 0 << true << 11 << "0-11 11-20 21-255" << 11;
        QTest::newRow("start equal to prev end shares") << three << 2 << false << 20 << "0-10 11-20 20-255" << 235;
        QTest::newRow("end pulled back leaves a gap") << three << 0 << true << 5 << "0-5 11-20 21-255" << 5;
        QTest::newRow("end below start") << three << 1 << true << 3 << "0-10 11-11 21-255" << 0;
        QTest::newRow("start above end") << three << 1 << false << 99 << "0-10 20-20 21-255" << 0;
        QTest::newRow("end clamped to 255") << "0-255" << 0 << true << 999 << "0-255" << 255;
        QTest::newRow("end of the only preset") << "0-255" << 0 << true << 19 << "0-19" << 19;
        QTest::newRow("start clamped to 0") << "5-20" << 0 << false << -4 << "0-20" << 20;
        QTest::newRow("push stops at room") << "0-50 51-100 101-255" << 0 << true << 60 << "0-60 61-100 101-255" << 60;
    }
    void typed()
    {
        QFETCH(QString, before);
        QFETCH(int, preset);
        QFETCH(bool, isEnd);
        QFETCH(int, value);
        QFETCH(QString, after);
        QFETCH(int, width);
        Ranges r(before);
        const int w = isEnd ? SetPresetEnd(r.presets, preset, value) : SetPresetStart(r.presets, preset, value);
        QCOMPARE(r.Text(), after);
        QCOMPARE(w, width);
        // A pushed preset needs its default moved along: one that went from 11-20 to 254-254 can't
        // keep a value between 11 and 20.
        for (CVXPreset* p : r.presets)
            QVERIFY(p->dmxDefault >= p->dmxStart && p->dmxDefault <= p->dmxEnd);
    }
};

TAVREX_TEST(TestPresetRanges)
#include "tst_presetranges.moc"
