/*
 * Drives a gradient control with synthetic mouse events and direct calls, then checks its pegs,
 * its time ruler and its exchange of data with an effect. Pegs live in parallel lists of
 * positions, colours and rectangles plus one selected index, so most checks ask whether these
 * still agree after an add, a drag, a removal or a load. The ruler checks set a length, let the
 * control derive its step and tick marks, and compare these with hand-computed pixels. The tests
 * read and write the control's members directly, so renaming or re-ordering those members breaks
 * them.
 */
#include "TestRegistry.h"
#include "effects/EffectKinds.h"
#include "ui/effects/GradientCtrl.h"
#include <QSignalSpy>
#include <QtTest>

namespace {
// The control at 300 x 90: the bar runs over columns 10..289 (280 pixels),
// the pegs' rectangles over rows 41..50.
constexpr int kX1 = 10, kX2 = 289, kPegY = 45;

// A shown control of a chosen width. The default 300 matches the pixel constants above; a test
// with another width cannot use them.
struct Ctrl {
    CGradientCtrl c;
    Ctrl(int width = 300)
    {
        c.resize(width, CGradientCtrl::kHeight);
        // Qt holds back a hidden widget's resize event until the widget is shown, so the geometry
        // should be read only after this call.
        c.show();
    }
    int X(double pos) const { return c.PegX(pos); }
};

// A move with the left button held, as a drag sends it.
void Drag(QWidget* w, QPoint pos)
{
    // The moved button is NoButton while the held buttons contain Left, which is how Qt describes
    // a move during a drag. sendEvent delivers at once, so the caller can check the result on its
    // next line.
    QMouseEvent move(QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// Texts of the labelled ticks in ruler order. A tick that GetRulerTicks leaves out for want of
// room is missing here too.
QStringList Labels(CGradientCtrl const& c)
{
    QList<CGradientCtrl::RulerTick> major;
    QList<int> minor;
    c.GetRulerTicks(major, minor);
    QStringList labels;
    for (auto const& t : major)
        labels << t.label;
    return labels;
}
}

// Qt Test runs the private slots one by one; a slot ending in _data is not a test itself but
// supplies the rows for the slot of the same name.
class TestGradientCtrl : public QObject {
    Q_OBJECT
private slots:
    void freshControl()
    {
        Ctrl f;
        // The extra parentheses keep the preprocessor from splitting the braced list at its comma
        // into further macro arguments.
        QCOMPARE(f.c.m_pegPositions, (QList<double>{0.0, 1.0}));
        QVERIFY(f.c.m_pegColors[0] == CVXColor(0, 0, 0, 0));
        QVERIFY(f.c.m_pegColors[1] == CVXColor(255, 255, 255, 0));
        QCOMPARE(f.c.m_nSelPeg, 0);
        // QRect built from two points includes both corners: columns 10 to 289 make 280, rows 52
        // to 79 make 28.
        QCOMPARE(f.c.m_rBar, QRect(QPoint(kX1, 52), QPoint(kX2, 79)));
        QCOMPARE(f.c.m_pegRects[0], QRect(QPoint(kX1 - 5, 41), QPoint(kX1 + 4, 50)));
        QCOMPARE(f.c.m_pegRects[1], QRect(QPoint(kX2 - 5, 41), QPoint(kX2 + 4, 50)));
        QCOMPARE(f.c.PegX(0.5), kX1 + 140);
        // 70 of the 280 columns is exactly a quarter, so the double can be compared without
        // rounding trouble.
        QCOMPARE(f.c.PosFromX(kX1 + 70), 0.25);
    }

    void pressSelectsAndClears()
    {
        Ctrl f;
        QSignalSpy changed(&f.c, &CGradientCtrl::pegChanged);
        QSignalSpy moved(&f.c, &CGradientCtrl::pegMoved);
        // The ends are selected (borders of the rectangle included) but never dragged.
        QTest::mousePress(&f.c, Qt::LeftButton, {}, QPoint(kX2 + 4, 50));
        // The press took the last column and row of the end peg's rectangle; this move of about 60
        // pixels must leave the position at 1.0 and send no pegMoved.
        Drag(&f.c, QPoint(kX2 - 60, 50));
        QTest::mouseRelease(&f.c, Qt::LeftButton, {}, QPoint(kX2 - 60, 50));
        QCOMPARE(f.c.m_nSelPeg, 1);
        QCOMPARE(f.c.m_pegPositions[1], 1.0);
        QCOMPARE(moved.count(), 0);
        QTest::mouseClick(&f.c, Qt::LeftButton, {}, QPoint(kX1 - 5, 41));
        QCOMPARE(f.c.m_nSelPeg, 0);
        // Beside every peg: cleared once, then nothing.
        QTest::mouseClick(&f.c, Qt::LeftButton, {}, QPoint(150, kPegY));
        QTest::mouseClick(&f.c, Qt::LeftButton, {}, QPoint(150, kPegY));
        QCOMPARE(f.c.m_nSelPeg, -1);
        QList<int> got;
        for (auto const& args : changed)
            got << args.at(0).toInt();
        // Four presses give three signals, because the second press beside the pegs finds the
        // selection already at -1.
        QCOMPARE(got, (QList<int>{1, 0, -1}));
    }

    void dragStopsElevenPixelsFromNeighbours()
    {
        Ctrl f;
        f.c.AddPeg(0.5, CVXColor(255, 0, 0));
        f.c.AddPeg(0.75, CVXColor(0, 255, 0));
        QSignalSpy moved(&f.c, &CGradientCtrl::pegMoved);
        const int x = f.X(0.5);
        QTest::mousePress(&f.c, Qt::LeftButton, {}, QPoint(x, kPegY));
        QCOMPARE(f.c.m_nSelPeg, 1);
        // Column 0 lies left of the bar, so the left neighbour sets the limit: the peg stops at
        // column 21, 11 to the right of the end peg at 10.
        Drag(&f.c, QPoint(0, kPegY));
        // A peg's rectangle starts 5 columns left of its centre, so left() + 5 gives the centre
        // back.
        QCOMPARE(f.c.m_pegRects[1].left() + 5, kX1 + 11);
        QCOMPARE(f.c.m_pegPositions[1], f.c.PosFromX(kX1 + 11));
        Drag(&f.c, QPoint(280, kPegY));
        QCOMPARE(f.c.m_pegRects[1].left() + 5, f.X(0.75) - 11);
        QTest::mouseRelease(&f.c, Qt::LeftButton, {}, QPoint(280, kPegY));
        QVERIFY(!f.c.m_bDragging);
        // One signal per drag move; neither the press nor the release sends pegMoved.
        QCOMPARE(moved.count(), 2);
        QCOMPARE(moved.at(0).at(0).toInt(), 1);
        // The pegs stay in order.
        QVERIFY(f.c.m_pegPositions[1] < f.c.m_pegPositions[2]);
    }

    void doubleClickAddsStrictlyInside()
    {
        Ctrl f;
        QSignalSpy changed(&f.c, &CGradientCtrl::pegChanged);
        // At a bar end (any height) nothing is added.
        QTest::mouseDClick(&f.c, Qt::LeftButton, {}, QPoint(kX1, 20));
        QTest::mouseDClick(&f.c, Qt::LeftButton, {}, QPoint(kX2, 60));
        QCOMPARE(f.c.m_pegRects.size(), 2);
        QTest::mouseDClick(&f.c, Qt::LeftButton, {}, QPoint(kX1 + 70, 65));
        QCOMPARE(f.c.m_pegPositions, (QList<double>{0.0, 0.25, 1.0}));
        // The new peg is plain white, not a blend: a quarter of the way from black to white would
        // be a dark grey.
        QVERIFY(f.c.m_pegColors[1] == CVXColor(255, 255, 255, 0));
        QCOMPARE(f.c.m_nSelPeg, 1);
        // The simulated double click begins with an ordinary press, which clears the selection and
        // sends -1 first, so only the last signal is compared.
        QCOMPARE(changed.last().at(0).toInt(), 1);
        // A peg at the position of an existing one goes after it.
        f.c.AddPeg(0.25, CVXColor(1, 2, 3));
        QCOMPARE(f.c.m_nSelPeg, 2);
        QVERIFY(f.c.m_pegColors[2] == CVXColor(1, 2, 3));
        // Never at or beyond 1.0.
        f.c.AddPeg(1.0, CVXColor(1, 2, 3));
        QCOMPARE(f.c.m_pegRects.size(), 4);
    }

    void removePegInnerOnly()
    {
        Ctrl f;
        f.c.AddPeg(0.5, CVXColor(255, 0, 0));
        QSignalSpy changed(&f.c, &CGradientCtrl::pegChanged);
        // 0 and 2 are the two ends of three pegs, -1 and 7 are out of range; all four calls must
        // leave the list alone.
        for (int index : {0, 2, -1, 7})
            f.c.RemovePeg(index);
        QCOMPARE(f.c.m_pegRects.size(), 3);
        f.c.RemovePeg(1);
        QCOMPARE(f.c.m_pegPositions, (QList<double>{0.0, 1.0}));
        QCOMPARE(f.c.m_pegColors.size(), 2);
        // AddPeg had selected peg 1, so removing it leaves nothing selected. RemovePeg sends no
        // pegChanged, and a caller that shows the selection has to refresh itself.
        QCOMPARE(f.c.m_nSelPeg, -1);
        QCOMPARE(changed.count(), 0);
        // The selection stays on its peg when one before it goes.
        f.c.AddPeg(0.3, CVXColor(1, 0, 0));
        f.c.AddPeg(0.6, CVXColor(2, 0, 0));
        f.c.m_nSelPeg = 3;
        f.c.RemovePeg(1);
        // Indices above the removed peg shift down by one: the end peg moves from 3 to 2, and the
        // selected index must follow it.
        QCOMPARE(f.c.m_nSelPeg, 2);
        QVERIFY(f.c.m_pegColors[2] == CVXColor(255, 255, 255, 0));
    }

    // Each row gives a length and step in milliseconds. The rows at 4 s and 5 s show the step
    // growing from 200 to 400; from 1000 upward the labels carry no fractions.
    void rulerScales_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("subdivisions");
        QTest::addColumn<QStringList>("firstLabels");
        QTest::newRow("4 s") << 4000 << 200 << 5 << QStringList{"0.2s", "0.4s", "0.6s"};
        QTest::newRow("5 s") << 5000 << 400 << 5 << QStringList{"0.4s", "0.8s", "1.2s"};
        QTest::newRow("10 s") << 10000 << 1000 << 5 << QStringList{"1s", "2s", "3s"};
        QTest::newRow("20 s") << 20000 << 5000 << 5 << QStringList{"5s", "10s", "15s"};
        QTest::newRow("2 min") << 120000 << 15000 << 5 << QStringList{"15s", "30s", "45s", "1m", "1m 15s"};
        QTest::newRow("10 min") << 600000 << 60000 << 6 << QStringList{"1m", "2m", "3m"};
        QTest::newRow("20 min") << 1200000 << 300000 << 5 << QStringList{"5m", "10m"};
        QTest::newRow("2 h") << 7200000 << 900000 << 5 << QStringList{"15m", "30m", "45m", "1h", "1h 15m"};
        QTest::newRow("6 h") << 21600000 << 3600000 << 6 << QStringList{"1h", "2h"};
    }
    void rulerScales()
    {
        QFETCH(int, length);
        QFETCH(int, step);
        QFETCH(int, subdivisions);
        QFETCH(QStringList, firstLabels);
        Ctrl f(1000);
        f.c.m_nLength = length;
        f.c.UpdateTimeRange();
        QCOMPARE(f.c.m_nTimeStep, step);
        QCOMPARE(f.c.m_nSubDiv, subdivisions);
        // At width 1000 the bar has 980 columns, 10 on each side being margin. For 4 s this gives
        // 980 x 200 / 4000 = 49 pixels a step.
        QCOMPARE(f.c.m_fPixPerStep, 980.0f * float(step) / float(length));
        QCOMPARE(Labels(f.c).mid(0, firstLabels.size()), firstLabels);
    }

    void labelsOnlyWhereTheyFitMinorTicksAlways()
    {
        // 10 s over a ruler of 280 columns: 28 pixels a second. The tick at 0
        // and the one at 10 s have no room for their label.
        Ctrl f;
        f.c.m_nLength = 10000;
        f.c.UpdateTimeRange();
        QList<CGradientCtrl::RulerTick> major;
        QList<int> minor;
        f.c.GetRulerTicks(major, minor);
        QCOMPARE(Labels(f.c), (QStringList{"1s", "2s", "3s", "4s", "5s", "6s", "7s", "8s", "9s"}));
        QCOMPARE(major.first().x, 28);
        // The label starts half a step, 14 pixels, before its tick at 28. The same offset from the
        // tick at 0 would give -14, outside the ruler.
        QCOMPARE(major.first().left, 14);
        // Four minor ticks in every interval, also before 1s and after 9s.
        QCOMPARE(minor.mid(0, 4), (QList<int>{5, 11, 16, 22}));
        QVERIFY(std::count_if(minor.begin(), minor.end(), [](int x) { return x > 9 * 28; }) == 4);
        // The picture is built at the first paint.
        f.c.grab();
        QVERIFY(f.c.m_pTimePix);
        QCOMPARE(f.c.m_pTimePix->size(), QSize(280, 21));
        f.c.RefreshTime();
        QVERIFY(!f.c.m_pTimePix);
    }

    void zeroLengthDrawsOnlyTheFrame()
    {
        Ctrl f;
        CGradientEffect effect(0);
        f.c.UpdateFromEffect(&effect);
        QList<CGradientCtrl::RulerTick> major;
        QList<int> minor;
        f.c.GetRulerTicks(major, minor);
        // With a length of 0 there is no scale to divide by, so both lists must come back empty.
        QVERIFY(major.isEmpty() && minor.isEmpty());
        f.c.grab();
        const QImage ruler = f.c.m_pTimePix->toImage();
        QCOMPARE(QColor(ruler.pixel(0, 10)), QColor(Qt::black));
        // A point inside the frame shows the plain background, so the picture is still built and
        // filled without ticks.
        QCOMPARE(QColor(ruler.pixel(100, 18)), QColor(200, 200, 200));
    }

    void formatTime_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("asFloat");
        QTest::addColumn<QString>("text");
        QTest::newRow("s") << 45.0 << false << "45s";
        QTest::newRow("m") << 120.0 << false << "2m";
        QTest::newRow("m s") << 75.0 << false << "1m 15s";
        QTest::newRow("h") << 7200.0 << false << "2h";
        QTest::newRow("h s") << 3605.0 << false << "1h 5s";
        QTest::newRow("h m") << 3660.0 << false << "1h 1m";
        QTest::newRow("h m s") << 3661.0 << false << "1h 1m 1s";
        QTest::newRow("0") << 0.0 << false << "0s";
        QTest::newRow("0.2") << 0.2 << true << "0.2s";
        QTest::newRow("1.2") << 1.2 << true << "1.2s";
        QTest::newRow("2") << 2.0 << true << "2s";
        // 0.2 * 3 is not exactly 0.6 in binary; the text must not show the tail.
        QTest::newRow("0.2 x 3") << 0.2 * 3 << true << "0.6s";
        QTest::newRow("m float") << 61.5 << true << "1m 1.5s";
        QTest::newRow("m float whole") << 120.0 << true << "2m";
        QTest::newRow("h float") << 3600.5 << true << "1h 0.5s";
    }
    void formatTime()
    {
        QFETCH(double, seconds);
        QFETCH(bool, asFloat);
        QFETCH(QString, text);
        QString got;
        // FormatTime is overloaded for float and int, and the cast picks the overload. Zero parts
        // are dropped, as in 3605 giving 1h 5s, but a plain 0 still gives 0s.
        if (asFloat)
            CGradientCtrl::FormatTime(got, float(seconds));
        else
            CGradientCtrl::FormatTime(got, int(seconds));
        QCOMPARE(got, text);
    }

    void effectRoundTrip()
    {
        Ctrl f;
        CGradientEffect effect(8000);
        effect.pegColors = {CVXColor(1, 1, 1), CVXColor(2, 2, 2), CVXColor(3, 3, 3)};
        effect.pegPositions = {0.0, 0.5, 1.0};
        // Index 2 does not exist yet in the fresh two-peg control. It survives the load because
        // the effect brings three pegs, so the index is checked against the new count.
        f.c.m_nSelPeg = 2;
        f.c.UpdateFromEffect(&effect);
        QCOMPARE(f.c.m_nSelPeg, 2);
        QCOMPARE(f.c.m_nLength, 8000);
        QCOMPARE(f.c.m_nTimeStep, 400);
        QCOMPARE(f.c.m_pegRects[1].left() + 5, f.c.PegX(0.5));
        f.c.m_pegColors[1] = CVXColor(9, 9, 9);
        CGradientEffect out(0);
        f.c.UpdateEffect(&out);
        QCOMPARE(out.pegPositions, effect.pegPositions);
        // Peg 1 was recoloured in the control after loading, so this value can only come from the
        // control's own list.
        QVERIFY(out.pegColors[1] == CVXColor(9, 9, 9));
    }

    void fewerThanTwoPegsFromAFile()
    {
        Ctrl f;
        CGradientEffect effect(1000);
        effect.pegColors = {CVXColor(10, 20, 30)};
        effect.pegPositions = {0.4};
        f.c.UpdateFromEffect(&effect);
        // A single peg at 0.4 loses its position: its colour is put at both ends, keeping the rule
        // that pegs stand at 0.0 and 1.0.
        QCOMPARE(f.c.m_pegPositions, (QList<double>{0.0, 1.0}));
        QVERIFY(f.c.m_pegColors[0] == CVXColor(10, 20, 30) && f.c.m_pegColors[1] == CVXColor(10, 20, 30));
        effect.pegColors.clear();
        effect.pegPositions.clear();
        f.c.m_nSelPeg = 1;
        f.c.UpdateFromEffect(&effect);
        // With no peg at all the control falls back to black at the start and white at the end.
        QVERIFY(f.c.m_pegColors[0] == CVXColor(0, 0, 0) && f.c.m_pegColors[1] == CVXColor(255, 255, 255));
        QCOMPARE(f.c.m_pegRects.size(), 2);
        // Three pegs selected, then a file of two: no stale index.
        effect.pegColors = {CVXColor(), CVXColor(), CVXColor()};
        effect.pegPositions = {0.0, 0.5, 1.0};
        f.c.UpdateFromEffect(&effect);
        f.c.m_nSelPeg = 2;
        effect.pegColors.removeLast();
        effect.pegPositions = {0.0, 1.0};
        f.c.UpdateFromEffect(&effect);
        QCOMPARE(f.c.m_nSelPeg, -1);
        // Painting once more exercises the drawing code with two pegs and no selection.
        f.c.grab();
    }
};

// The moc include below has to stay: a Q_OBJECT class defined in a .cpp file needs its generated
// code compiled in after the class.
TAVREX_TEST(TestGradientCtrl)
#include "tst_gradientctrl.moc"
