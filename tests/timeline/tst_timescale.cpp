/*
 * Checks the ruler's layout numbers, labels, markers, cursor and header by calling it directly and
 * by sending it mouse events. RulerFixture gives it a state of its own without a window, by
 * default 1000 pixels wide for 900000 ms; on that scale 66 pixels span 60000 ms, which the mouse
 * positions in the tests rely on. The last test uses PlayFixture instead, since links between
 * blocks and markers need the block area as well.
 */
#include "TestRegistry.h"
#include "TimeLineHelpers.h"
#include <QSignalSpy>
#include <QtTest>

namespace {
// A ruler of its own state, laid out at a width.
struct RulerFixture {
    CTimeLineState state;
    // Built from state and working on it, so it has to be declared after it; tests read the
    // markers back from state.
    CTimeScaleCtrl ruler{state};

    explicit RulerFixture(int width = 1000, int length = 900000)
    {
        state.length = length;
        ruler.UpdateShow();
        ruler.resize(width, CTimeScaleCtrl::kHeight);
        // Offscreen widgets get their resize event when shown.
        ruler.show();
    }
    // Puts the whole layout into one text, so a test can compare all of it at once or show that an
    // action moved nothing.
    QString Grid() const
    {
        auto const& r = ruler;
        return QString("sx=%1..%2 D=%3 S=%4 n=%5 P=%6 p=%7 F=%8 i0=%9 X0=%10")
            .arg(r.sx1).arg(r.sx2).arg(r.D).arg(r.S).arg(r.n).arg(r.P).arg(r.p).arg(r.F).arg(r.i0).arg(r.X0);
    }
    QList<int> Times() const
    {
        QList<int> times;
        for (CTimeMarker* m : state.markers)
            times << m->time;
        return times;
    }
    void Press(int x, int y) { QTest::mousePress(&ruler, Qt::LeftButton, {}, QPoint(x, y)); }
    void Drag(int x, int y)
    {
        // Sent by hand with the left button held, which makes the move a drag; the tests call
        // Press before it and Release after it.
        QMouseEvent move(QEvent::MouseMove, QPoint(x, y), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(&ruler, &move);
    }
    void Release(int x, int y) { QTest::mouseRelease(&ruler, Qt::LeftButton, {}, QPoint(x, y)); }
};
}

class TestTimeScale : public QObject {
    Q_OBJECT
private slots:
    void workedRulers()
    {
        RulerFixture f;
        QCOMPARE(f.Grid(), QString("sx=-1..999 D=895212 S=60000 n=6 P=66 p=11 F=0 i0=1 X0=66"));
        QCOMPARE(f.ruler.GetTimeAbscisse(30000), 33);
        int x = 100;
        // The argument is both read and changed. x 100 is 100 * 60000 / 66 = 90909 ms, held down
        // to the 40 ms grid as 90880; that time lies at 99.97, so x comes back as 99. The right
        // edge, 999, gives 908181 and so 908160 below.
        QCOMPARE(f.ruler.GetTimeValue(x), 90880);
        QCOMPARE(x, 99);
        QCOMPARE(f.ruler.GetLastTime(), 908160);
        QString label;
        f.ruler.FormatTime(label, f.ruler.i0);
        QCOMPARE(label, QString("1m"));

        f.ruler.SetZoom(50);
        QCOMPARE(f.Grid(), QString("sx=-1..529 D=450957 S=60000 n=6 P=132 p=22 F=0 i0=1 X0=132"));
        f.ruler.NextPage();
        QCOMPARE(f.Grid(), QString("sx=422..952 D=450957 S=60000 n=6 P=132 p=22 F=400000 i0=7 X0=44"));
        QCOMPARE(f.ruler.Z, 50);
    }

    // Narrow rulers and empty time lines never divide by zero.
    void degenerateRulers_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("length");
        for (int w = 60; w <= 65; w++)
            QTest::newRow(qPrintable(QString("width %1").arg(w))) << w << 900000;
        QTest::newRow("length 0") << 1000 << 0;
        QTest::newRow("length 0, narrow") << 62 << 0;
    }
    void degenerateRulers()
    {
        QFETCH(int, width);
        QFETCH(int, length);
        RulerFixture f(width, length);
        QVERIFY(f.ruler.D >= 1);
        QVERIFY(f.ruler.P >= f.ruler.n);
        QVERIFY(f.ruler.p >= 1);
        QVERIFY(f.state.length >= 1);
        int x = width / 2;
        QVERIFY(f.ruler.GetTimeValue(x) >= 0);
        QVERIFY(f.ruler.GetLastTime() >= f.ruler.GetFirstTime());
        f.ruler.SetZoom(0);
        f.ruler.NextPage();
        f.ruler.AddMarker(1000);
        // Renders the widget into a picture, so the painting code runs on these sizes as well,
        // after the lowest zoom and a page step.
        f.ruler.grab();
        QVERIFY(f.ruler.D >= 1);
    }

    void labels_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("label");
        QTest::newRow("59s") << 1000 << 59 << "59s";
        QTest::newRow("1m") << 1000 << 60 << "1m";
        QTest::newRow("1m 1s") << 1000 << 61 << "1m 1s";
        QTest::newRow("1h 1s") << 1000 << 3601 << "1h 1s";
        QTest::newRow("1h 1m 1s") << 1000 << 3661 << "1h 1m 1s";
        QTest::newRow("2h 5m") << 300000 << 25 << "2h 5m";
        QTest::newRow("24h") << 3600000 << 24 << "24h";
        QTest::newRow("past 24h") << 3600000 << 25 << "";
        QTest::newRow("24h and a second") << 1000 << 86401 << "";
    }
    void labels()
    {
        QFETCH(int, step);
        QFETCH(int, index);
        QFETCH(QString, label);
        RulerFixture f;
        f.ruler.S = step;
        // Starts with some text, so that the rows past 24 hours prove the label is emptied and not
        // just left alone.
        QString text = "x";
        f.ruler.FormatTime(text, index);
        QCOMPARE(text, label);
    }

    void markerTexts()
    {
        // 3723004 is 3600000 + 120000 + 3000 + 4. Unlike the ruler's labels, this text keeps parts
        // that are 0, writes milliseconds without leading zeros and goes on past 24 hours.
        QCOMPARE(CTimeMarker(3723004, -1).GetStrTime(), QString("1h 2m 3s 4"));
        QCOMPARE(CTimeMarker(83500, -1).GetStrTime(), QString("0h 1m 23s 500"));
        QCOMPARE(CTimeMarker(90000000, -1).GetStrTime(), QString("25h 0m 0s 0"));
    }

    // Added at the mouse: appended; by time: sorted in, equal times in order.
    void addMarkers()
    {
        RulerFixture f;
        f.ruler.AddMarker(300000);
        f.ruler.AddMarker(QPoint(66, 30));
        QCOMPARE(f.Times(), QList<int>({300000, 60000}));
        f.ruler.AddMarker(100000);
        f.ruler.AddMarker(60000);
        QCOMPARE(f.Times(), QList<int>({60000, 60000, 100000, 300000}));
        CTimeMarker* first = f.state.markers[0];
        // Next from the cursor picks the first of two at the same time.
        f.ruler.NextMarker();
        QCOMPARE(f.ruler.selMarker, first);
        // With a marker selected the step goes to a different time: it passes over the second
        // marker at 60000 and lands on 100000. Going back likewise ends on the first of the two.
        f.ruler.NextMarker();
        QCOMPARE(f.ruler.selMarker->time, 100000);
        f.ruler.PrevMarker();
        QCOMPARE(f.ruler.selMarker, first);
        QSignalSpy sel(&f.ruler, SIGNAL(selChanged(bool)));
        f.ruler.RemoveSelected();
        QCOMPARE(sel.count(), 1);
        QCOMPARE(sel[0][0].toBool(), false);
        QVERIFY(!f.ruler.selMarker);
        QCOMPARE(f.Times(), QList<int>({60000, 100000, 300000}));
        f.ruler.RemoveSelected();
        QCOMPARE(f.Times().size(), 3);
        f.ruler.SetCurTime(200000);
        f.ruler.PrevMarker();
        QCOMPARE(f.ruler.selMarker->time, 100000);
        // An index past the three markers leaves the selection as it was.
        f.ruler.SetSelMarker(7);
        QCOMPARE(f.ruler.selMarker->time, 100000);
    }

    // Dragging with the mouse: below 1 ms and while locked the marker stays.
    void dragMarkers()
    {
        RulerFixture f;
        f.ruler.AddMarker(120000); // x 132
        CTimeMarker* m = f.state.markers[0];
        QSignalSpy ended(&f.ruler, SIGNAL(endMarkerChanged()));
        f.Press(132, 30);
        QCOMPARE(f.ruler.selMarker, m);
        QCOMPARE(lastSelectedArea, 2);
        f.Drag(198, 30);
        QCOMPARE(m->time, 180000);
        // x 0 would be time 0, below the smallest time a marker may have, so the move is dropped
        // and not held at the limit: the marker keeps 180000.
        f.Drag(0, 30);
        QCOMPARE(m->time, 180000);
        f.Release(0, 30);
        QCOMPARE(ended.count(), 1);
    }

    void lockedMarkerSelectsButStays()
    {
        RulerFixture f;
        f.ruler.AddMarker(120000);
        CTimeMarker* m = f.state.markers[0];
        // Each call flips the lock: this one sets it, and the same call further down takes it off
        // again.
        f.ruler.LockMarkers();
        f.Press(132, 30);
        QCOMPARE(f.ruler.selMarker, m);
        f.Drag(198, 30);
        QCOMPARE(m->time, 120000);
        f.Release(198, 30);
        // Playback freezes markers while unlocked, and unfreezes them after.
        f.ruler.LockMarkers();
        f.ruler.EnableMarkers(false);
        QVERIFY(f.ruler.frozen);
        f.ruler.EnableMarkers(true);
        QVERIFY(!f.ruler.frozen);
    }

    // A press below the band moves the cursor on the 40 ms grid and clears a selection.
    void cursorBySlider()
    {
        RulerFixture f;
        f.ruler.AddMarker(600000);
        f.ruler.SetSelMarker(0);
        QSignalSpy lock(&f.ruler, SIGNAL(posLock()));
        QSignalSpy unlock(&f.ruler, SIGNAL(posUnlock()));
        QSignalSpy sel(&f.ruler, SIGNAL(selChanged(bool)));
        f.Press(100, 30);
        QCOMPARE(f.ruler.GetCurTime(), 90880);
        QCOMPARE(f.ruler.CX, 99);
        QVERIFY(!f.ruler.selMarker);
        QCOMPARE(sel.count(), 1);
        f.Drag(-20, 30);
        QCOMPARE(f.ruler.GetCurTime(), 0);
        f.Release(-20, 30);
        QCOMPARE(lock.count(), 1);
        QCOMPARE(unlock.count(), 1);
        // Outside the slider in the band nothing happens.
        f.ruler.SetZoom(50);
        const QString before = f.Grid();
        f.Press(800, 5);
        f.Drag(900, 5);
        f.Release(900, 5);
        QCOMPARE(f.Grid(), before);
    }

    void ensureVisible()
    {
        RulerFixture f;
        f.ruler.SetZoom(50);
        f.ruler.NextPage();
        const QString before = f.Grid();
        f.ruler.EnsureVisible(600000);
        // 600000 is already on this page, so nothing may scroll. 100000 lies before it, and the
        // view must go back far enough to show it without leaving the line's range.
        QCOMPARE(f.Grid(), before);
        f.ruler.EnsureVisible(100000);
        QVERIFY(f.ruler.F >= 0);
        QVERIFY(f.ruler.GetFirstTime() < 100000);
        QVERIFY(f.ruler.F + f.ruler.D <= f.state.length);
    }

    void zoomHeader()
    {
        RulerFixture f;
        CTimeScaleHeader header(&f.ruler);
        header.show();
        QSignalSpy zoom(&header, SIGNAL(zoomChanged(int)));
        // The header turns the x of a click into a zoom from 0 to 100: clicks towards the two ends
        // give exactly these limits, the one at 99 gives 49.
        QTest::mouseClick(&header, Qt::LeftButton, {}, QPoint(180, 20));
        f.ruler.SetZoom(0);
        QTest::mouseClick(&header, Qt::LeftButton, {}, QPoint(10, 20));
        QTest::mouseClick(&header, Qt::LeftButton, {}, QPoint(99, 20));
        QCOMPARE(zoom.count(), 3);
        QCOMPARE(zoom[0][0].toInt(), 100);
        QCOMPARE(zoom[1][0].toInt(), 0);
        QCOMPARE(zoom[2][0].toInt(), 49);
    }

    // A removed marker leaves no block pointing at it; a new marker at its
    // address drags nothing.
    void removedMarkerUnlinks()
    {
        PlayFixture f;
        CScene* a = f.Scene("A");
        CTimeBlock* block = f.Block(a, 60000, 2000);
        f.wnd.pRuler->AddMarker(60000);
        f.wnd.pCtrl->UpdateMarkers();
        // UpdateMarkers links a block to a marker at the block's start time; both are at 60000
        // here.
        QVERIFY(block->marker);
        f.wnd.pRuler->SetSelMarker(0);
        f.wnd.pRuler->RemoveSelected();
        QVERIFY(!block->marker);
        f.wnd.pRuler->AddMarker(30000);
        f.wnd.pRuler->SetSelMarker(0);
        // Moving a marker takes its linked blocks along. Had the block kept the removed marker's
        // address and the new marker been allocated there, the block would move to 40000 with it;
        // its start must stay 60000.
        f.wnd.pRuler->SetSelMarkerTime(40000);
        QCOMPARE(block->start, 60000);
        f.wnd.pRuler->AddMarker(60000);
        f.wnd.pCtrl->UpdateMarkers();
        f.wnd.pRuler->Release();
        QVERIFY(!block->marker);
    }
};
TAVREX_TEST(TestTimeScale)
#include "tst_timescale.moc"
