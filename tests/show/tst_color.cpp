/*
 * Checks colour text parsing, the conversions between RGB and HSV, the white value taken from a
 * colour, and some point and angle arithmetic. QTest runs a slot once per row of the slot with the
 * same name plus _data, and QFETCH reads that row by column name. The tables pin truncation as
 * well as plain cases, so conversions that began to round would fail here. Two tests have no
 * table: one walks all 360 hues, the other compares literal points.
 */
#include "TestRegistry.h"
#include "show/VXColor.h"
#include <QColor>
#include <QTest>
#include <cmath>
#include <memory>

// addColumn and QFETCH look column types up in Qt's meta-type system, so both colour types must be
// declared before the tables use them.
Q_DECLARE_METATYPE(RGBColor)
Q_DECLARE_METATYPE(HSVColor)

namespace {
// The caller owns the returned array and must free it with delete[]; QCOMPARE does that itself for
// the strings it requests.
char* Text(int a, int b, int c) { return QTest::toString(QString("(%1, %2, %3)").arg(a).arg(b).arg(c)); }
}
// These overloads stay outside the unnamed namespace so that QCOMPARE can find them by
// argument-dependent lookup and print the components of a mismatch.
char* toString(RGBColor const& c) { return Text(c.r, c.g, c.b); }
char* toString(HSVColor const& c) { return Text(c.h, c.s, c.v); }

class TestColor : public QObject {
    Q_OBJECT
private slots:
    void textForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("g");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("w");
        QTest::addColumn<bool>("writesBack");
        QTest::newRow("four parts") << "255|128|0|10" << 255 << 128 << 0 << 10 << true;
        // Any count other than four parts gives all zeros, not a partly filled colour.
        QTest::newRow("three parts") << "1|2|3" << 0 << 0 << 0 << 0 << false;
        QTest::newRow("five parts") << "1|2|3|4|5" << 0 << 0 << 0 << 0 << false;
        QTest::newRow("empty") << "" << 0 << 0 << 0 << 0 << false;
        // 300 keeps its low byte, 300 - 256 = 44, and x reads as 0.
        QTest::newRow("low byte, not a number") << "300|x|7|0" << 44 << 0 << 7 << 0 << false;
    }
    void textForm()
    {
        QFETCH(QString, text);
        QFETCH(int, r);
        QFETCH(int, g);
        QFETCH(int, b);
        QFETCH(int, w);
        QFETCH(bool, writesBack);
        const CVXColor c(text);
        QCOMPARE(c, CVXColor(r, g, b, w));
        // Only text that survives parsing unchanged can be compared; the last row would come back
        // with 44 and 0 in place of 300 and x.
        if (writesBack)
            QCOMPARE(c.GetStrColor(), text);
    }

    void hsvToRgb_data()
    {
        QTest::addColumn<HSVColor>("hsv");
        QTest::addColumn<RGBColor>("rgb");
        QTest::newRow("red") << HSVColor(0, 255, 255) << RGBColor(255, 0, 0);
        QTest::newRow("yellow at 60") << HSVColor(60, 255, 255) << RGBColor(255, 255, 0);
        // One degree into the sector red should be 255 * 59 / 60 = 250.75, which truncates to 250.
        QTest::newRow("61") << HSVColor(61, 255, 255) << RGBColor(250, 255, 0);
        QTest::newRow("green") << HSVColor(120, 255, 255) << RGBColor(0, 255, 0);
        QTest::newRow("cyan") << HSVColor(180, 255, 255) << RGBColor(0, 255, 255);
        QTest::newRow("blue") << HSVColor(240, 255, 255) << RGBColor(0, 0, 255);
        QTest::newRow("magenta at 300") << HSVColor(300, 255, 255) << RGBColor(255, 0, 255);
        QTest::newRow("359") << HSVColor(359, 255, 255) << RGBColor(255, 0, 4);
        // Halfway from yellow to green, red is half of the value: 128 / 2 = 64.
        QTest::newRow("half sector, half value") << HSVColor(90, 255, 128) << RGBColor(64, 128, 0);
        QTest::newRow("grey ignores hue") << HSVColor(200, 0, 77) << RGBColor(77, 77, 77);
        QTest::newRow("black") << HSVColor(30, 255, 0) << RGBColor(0, 0, 0);
    }
    void hsvToRgb()
    {
        QFETCH(HSVColor, hsv);
        QFETCH(RGBColor, rgb);
        QCOMPARE(hsv.toRGB(), rgb);
    }

    void rgbToHsv_data()
    {
        QTest::addColumn<RGBColor>("rgb");
        QTest::addColumn<HSVColor>("hsv");
        QTest::newRow("red") << RGBColor(255, 0, 0) << HSVColor(0, 255, 255);
        QTest::newRow("black") << RGBColor(0, 0, 0) << HSVColor(0, 0, 0);
        QTest::newRow("white") << RGBColor(255, 255, 255) << HSVColor(0, 0, 255);
        QTest::newRow("magenta") << RGBColor(255, 0, 255) << HSVColor(300, 255, 255);
        QTest::newRow("yellow, red tested first") << RGBColor(255, 255, 0) << HSVColor(60, 255, 255);
        QTest::newRow("cyan, green before blue") << RGBColor(0, 255, 255) << HSVColor(180, 255, 255);
        // The raw hue is 60 * (0 - 1) / 255, about -0.24; adding 360 gives 359.76, cut to 359.
        QTest::newRow("negative hue wraps") << RGBColor(255, 0, 1) << HSVColor(359, 255, 255);
        // 255 * (200 - 100) / 200 = 127.5, cut to 127.
        QTest::newRow("saturation truncates") << RGBColor(200, 100, 100) << HSVColor(0, 127, 200);
    }
    void rgbToHsv()
    {
        QFETCH(RGBColor, rgb);
        QFETCH(HSVColor, hsv);
        QCOMPARE(rgb.toHSV(), hsv);
    }

    // Primaries, secondaries and greys come back exactly; in between the
    // whole-degree hue may lose a step, never more.
    void roundTrip_data()
    {
        QTest::addColumn<RGBColor>("rgb");
        // toString hands over a new array for each row name, so the unique_ptr frees it once
        // newRow returns.
        for (RGBColor c : {RGBColor(255, 0, 0), RGBColor(255, 255, 0), RGBColor(0, 255, 0), RGBColor(0, 255, 255),
                 RGBColor(0, 0, 255), RGBColor(255, 0, 255), RGBColor(128, 128, 128), RGBColor(0, 0, 0),
                 RGBColor(255, 255, 255), RGBColor(0, 100, 0)})
            QTest::newRow(std::unique_ptr<char[]>(toString(c)).get()) << c; // the row copies its name
    }
    void roundTrip()
    {
        QFETCH(RGBColor, rgb);
        QCOMPARE(rgb.toHSV().toRGB(), rgb);
    }

    void everyHueRoundTrip()
    {
        for (int h = 0; h < 360; h++) {
            const HSVColor back = HSVColor(h, 255, 255).toRGB().toHSV();
            // Whole-number components cost up to a degree: hue 1 needs green 4.25, and with 4 it
            // works out at 0.94 degrees, hence the h - 1 allowance.
            QVERIFY2(back.s == 255 && back.v == 255 && (back.h == h || back.h == h - 1 || (h == 0 && back.h == 359)),
                qPrintable(QString("hue %1 came back as %2").arg(h).arg(back.h)));
        }
    }

    void whiteValue_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("white");
        for (int mode = 0; mode <= 3; mode++) {
            QTest::addRow("white, mode %d", mode) << QColor(255, 255, 255) << mode << 255;
            QTest::addRow("red, mode %d", mode) << QColor(255, 0, 0) << mode << 0;
            QTest::addRow("black, mode %d", mode) << QColor(0, 0, 0) << mode << 0;
        }
        QTest::newRow("grey, by hand") << QColor(128, 128, 128) << 0 << 128;
        QTest::newRow("grey, linear") << QColor(128, 128, 128) << 1 << 128;
        // The results of mode 2 fit twice the grey level minus 255, floored at 0: 128 gives 1,
        // while 100 gives -55 and so 0.
        QTest::newRow("grey, upper half") << QColor(128, 128, 128) << 2 << 1;
        QTest::newRow("grey, exponential") << QColor(128, 128, 128) << 3 << 12;
        QTest::newRow("dark grey, upper half") << QColor(100, 100, 100) << 2 << 0;
        // Linear mode follows the smallest component, here 200.
        QTest::newRow("pastel, linear") << QColor(255, 200, 200) << 1 << 200;
    }
    void whiteValue()
    {
        QFETCH(QColor, color);
        QFETCH(int, mode);
        QFETCH(int, white);
        QCOMPARE(int(GetWValue(color, eWChanMode(mode))), white);
        // The overload taking separate components must agree with the QColor one.
        QCOMPARE(int(GetWValue(color.red(), color.green(), color.blue(), eWChanMode(mode))), white);
    }

    void geometry()
    {
        const QPoint c(50, 50);
        QCOMPARE(Distance(QPoint(0, 0), QPoint(3, 4)), 5);
        QCOMPARE(Distance(QPoint(0, 0), QPoint(1, 1)), 1);
        QCOMPARE(AngleFromPoint(c, c), 0.0);
        // Screen y grows downwards, so a point above the centre has a positive angle, in radians.
        QCOMPARE(AngleFromPoint(QPoint(50, 10), c), M_PI / 2);
        QCOMPARE(AngleFromPoint(QPoint(10, 50), c), M_PI);
        QCOMPARE(AngleFromPoint(QPoint(50, 90), c), -M_PI / 2);
        // PtFromAngle takes degrees, and its second argument scales the radius: 255 gives the full
        // 100, 0 stays at the centre.
        QCOMPARE(PtFromAngle(90, 255, 100, c), QPoint(50, -50));
        QCOMPARE(PtFromAngle(90, 0, 100, c), c);
        // 100 * cos 45 is 70.7; both coordinates are cut towards zero.
        QCOMPARE(PtFromAngle(45, 255, 100, QPoint(0, 0)), QPoint(70, -70));
        QCOMPARE(PtFromAngle(180, 255, 100, QPoint(0, 0)), QPoint(-100, 0));
    }
};

TAVREX_TEST(TestColor)
#include "tst_color.moc"
