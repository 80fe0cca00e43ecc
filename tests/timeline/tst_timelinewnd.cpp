/*
 * Drives the time-line window through its buttons, combo, keys, mouse and drops, and checks that
 * the controls, the ruler and the state in tl agree afterwards. PlayFixture supplies the window
 * with its show; MarkedPlay extends it to a play already running at 5000 with three markers.
 * Dialogs, the drag source and the player's clock are replaced through static hooks, which outlive
 * a test and so are set back to null before it ends. Markers added straight on the ruler need a
 * call of UpdateMarkers before the combo is used.
 */
#include "TestRegistry.h"
#include "TimeLineHelpers.h"
#include "base/widgets/VXTimeEdit.h"
#include "ui/timeline/TimeDlg.h"
#include "ui/timeline/VideoPlayer.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QMimeData>
#include <QToolButton>
#include <QtTest>

namespace {
// Gives the six option buttons as one text, 1 for pressed, in the order of the list: length, loop,
// play from, keep playing, lock markers, move marker. "111001" thus means the first three and the
// last are on. A new button in the list shifts the digits the tests expect.
QString Checks(CTimeLineWnd& w)
{
    QString s;
    for (QToolButton* b : {w.lenOptBtn, w.loopOptBtn, w.playFromOptBtn, w.keepPlayingBtn, w.lockMarkerBtn, w.moveMarkerBtn})
        s += b->isChecked() ? '1' : '0';
    return s;
}

// Playing with three markers and an endless scene over the whole line.
struct MarkedPlay : PlayFixture {
    MarkedPlay()
    {
        Block(Scene("A"), 0, -1);
        for (int t : {10000, 20000, 30000})
            wnd.pRuler->AddMarker(t);
        // Refills the combo from the markers just added; markerJumps picks a marker by its combo
        // index and would find no entries otherwise. It comes before Play, so the play starts with
        // the markers in place.
        wnd.UpdateMarkers();
        wnd.Play();
        TickTo(5000);
    }
};
}

class TestTimeLineWnd : public QObject {
    Q_OBJECT
private slots:
    void newWindowOptions()
    {
        PlayFixture f;
        QCOMPARE(Checks(f.wnd), QString("111001"));
        QVERIFY(!f.wnd.pauseBtn->isEnabled());
        QVERIFY(!f.wnd.stopBtn->isEnabled());
        QVERIFY(!f.wnd.removeMarkerBtn->isEnabled());
        QCOMPARE(f.tl.lines.size(), 1);
        QCOMPARE(f.tl.lines[0]->name, QString("Line 1"));
        // Pressing an option flips its flag and marks the show.
        QTest::mouseClick(f.wnd.loopOptBtn, Qt::LeftButton);
        QVERIFY(!f.tl.loop);
        QVERIFY(f.hooks.showModified);
        // Options read from a show come up on the buttons.
        f.tl.keepPlayingScenes = true;
        f.tl.lockMarkers = true;
        // Writing the flags into the state does not press the buttons; UpdateShow is the step that
        // carries them over, and it also freezes the ruler's markers.
        f.wnd.UpdateShow();
        QCOMPARE(Checks(f.wnd), QString("101111"));
        QVERIFY(f.wnd.pRuler->frozen);
    }

    // Refilling the combo selects nothing on the ruler.
    void comboGuard()
    {
        PlayFixture f;
        f.wnd.pRuler->AddMarker(1000);
        f.wnd.pRuler->AddMarker(2000);
        f.wnd.UpdateMarkers();
        QCOMPARE(f.wnd.markerCombo->count(), 2);
        QVERIFY(!f.wnd.pRuler->selMarker);
        // A QComboBox that gets its first item makes it current by itself and signals the change.
        // Index -1 here shows that the refill undoes this, and the empty selMarker that the signal
        // did not reach the ruler.
        QCOMPARE(f.wnd.markerCombo->currentIndex(), -1);
        f.wnd.markerCombo->setCurrentIndex(1);
        QCOMPARE(f.wnd.pRuler->selMarker, f.tl.markers[1]);
        QVERIFY(f.wnd.removeMarkerBtn->isEnabled());
        QCOMPARE(f.wnd.markerTimeEdit->time(), 2000);
        QTest::mouseClick(f.wnd.removeMarkerBtn, Qt::LeftButton);
        QCOMPARE(f.wnd.markerCombo->count(), 1);
        QVERIFY(!f.wnd.removeMarkerBtn->isEnabled());
    }

    // The selected marker's line is green in the block area's picture; a
    // new selection or none takes the old highlight away.
    void markerHighlight()
    {
        PlayFixture f;
        f.wnd.resize(1200, 300);
        f.wnd.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.wnd));
        f.wnd.pRuler->AddMarker(10000);
        f.wnd.pRuler->AddMarker(20000);
        f.wnd.UpdateMarkers();
        CTimeMarker* first = f.tl.markers[0];
        CTimeMarker* second = f.tl.markers[1];
        // The check below reads the picture's column at marker->x, so both markers must lie in
        // view and in different columns, or one highlight would pass for the other.
        QVERIFY(first->x >= 0 && second->x > first->x);
        auto green = [&](CTimeMarker* marker) {
            const QImage picture = f.wnd.pCtrl->background.picture.toImage();
            for (int y = 0; y < picture.height(); y++)
                if (picture.pixelColor(marker->x, y) == QColor(0, 255, 0))
                    return true;
            return false;
        };
        QVERIFY(!green(first) && !green(second));
        f.wnd.markerCombo->setCurrentIndex(0);
        QVERIFY(green(first) && !green(second));
        f.wnd.markerCombo->setCurrentIndex(1);
        QVERIFY(!green(first) && green(second));
        QTest::mouseClick(f.wnd.removeMarkerBtn, Qt::LeftButton);
        QVERIFY(!green(first));
    }

    void lengthEdit()
    {
        PlayFixture f;
        f.wnd.pRuler->SetZoom(40);
        f.wnd.pRuler->SetCurTime(5000);
        // Cleared after the ruler was set up, so that the check further down speaks of the length
        // change alone: it resets the cursor but does not mark the show.
        f.hooks.showModified = false;
        f.wnd.OnTimeLineLenChanged(60000);
        QCOMPARE(f.tl.length, 60000);
        QCOMPARE(f.wnd.pRuler->Z, 100);
        QCOMPARE(f.wnd.pRuler->GetCurTime(), 0);
        QVERIFY(!f.hooks.showModified);
        // A length of 0 holds at 1 ms.
        f.wnd.OnTimeLineLenChanged(0);
        QCOMPARE(f.tl.length, 1);
    }

    // A marker through the time dialog: the typed time is kept within the length.
    void addMarkerDialog()
    {
        PlayFixture f;
        f.tl.length = 60000;
        f.wnd.UpdateShow();
        int shown = -1;
        // Stands in for the modal run of the dialog, which would wait for a user. It notes the
        // time offered, which must be the cursor's 1200, types 42000 and answers Accepted; the
        // later Rejected version must add no marker.
        CTimeDlg::execDialog = [&](CTimeDlg& dialog) {
            shown = dialog.timeEdit->time();
            dialog.timeEdit->setTime(42000);
            return int(QDialog::Accepted);
        };
        f.wnd.pRuler->SetCurTime(1200);
        QTest::mouseClick(f.wnd.addMarkerBtn, Qt::LeftButton);
        QCOMPARE(shown, 1200);
        QCOMPARE(f.tl.markers.size(), 1);
        QCOMPARE(f.tl.markers[0]->time, 42000);
        QCOMPARE(f.wnd.markerCombo->itemText(0), QString("0h 0m 42s 0"));
        CTimeDlg::execDialog = [](CTimeDlg&) { return int(QDialog::Rejected); };
        f.wnd.AddMarker();
        QCOMPARE(f.tl.markers.size(), 1);
        CTimeDlg::execDialog = nullptr;
    }

    // The time dialog answers Ok with a typed time held to its range, whether
    // Return or the Ok button ends the entry.
    void timeDialogHoldsTypedTime_data()
    {
        QTest::addColumn<bool>("byReturn");
        QTest::newRow("Return") << true;
        QTest::newRow("Ok") << false;
    }
    void timeDialogHoldsTypedTime()
    {
        QFETCH(bool, byReturn);
        CTimeDlg dlg(40000, 11000, 60000);
        dlg.show();
        CVXSpinBox* seconds = dlg.timeEdit->findChildren<CVXSpinBox*>()[2];
        seconds->selectAll();
        QTest::keyClicks(seconds, "5");
        // Typing replaces the 40 in the third spin box, the seconds, and the edit reports 5000
        // although the dialog's range starts at 11000. The range is applied when the entry ends,
        // since a limit during typing would get in the way of "50".
        QCOMPARE(dlg.timeEdit->time(), 5000);
        if (byReturn)
            QTest::keyClick(seconds, Qt::Key_Return);
        else
            dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.timeEdit->time(), 11000);
    }

    // Taking the cursor pauses; letting go resumes only what the grab paused.
    void cursorGrab_data()
    {
        QTest::addColumn<bool>("pausedBefore");
        QTest::newRow("running") << false;
        QTest::newRow("paused") << true;
    }
    void cursorGrab()
    {
        QFETCH(bool, pausedBefore);
        MarkedPlay f;
        f.wnd.SetPause(pausedBefore);
        CTimeScaleCtrl* ruler = f.wnd.pRuler;
        QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(50, 30));
        QVERIFY(f.wnd.paused);
        // The move is sent by hand so that it carries the left button as held and counts as a
        // drag, not as plain hovering.
        QMouseEvent move(QEvent::MouseMove, QPoint(66, 30), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(ruler, &move);
        QCOMPARE(f.wnd.playTime, ruler->GetCurTime());
        QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(66, 30));
        QCOMPARE(f.wnd.paused, pausedBefore);
        QVERIFY(f.tl.playing);
    }

    // Marker jumps while playing keep the pause state.
    void markerJumps_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::newRow("running") << false;
        QTest::newRow("paused") << true;
    }
    void markerJumps()
    {
        QFETCH(bool, paused);
        MarkedPlay f;
        f.wnd.SetPause(paused);
        QVERIFY(f.wnd.markerCombo->isEnabled());
        QVERIFY(!f.wnd.addMarkerBtn->isEnabled());
        f.wnd.markerCombo->setCurrentIndex(1);
        QCOMPARE(f.wnd.playTime, 20000);
        QCOMPARE(f.wnd.paused, paused);
        // A press without a release is enough: the jump from 20000 to 30000 has to happen when the
        // button goes down.
        QTest::mousePress(f.wnd.nextMarkerBtn, Qt::LeftButton);
        QCOMPARE(f.wnd.playTime, 30000);
        QCOMPARE(f.wnd.markerCombo->currentIndex(), 2);
        QCOMPARE(f.wnd.paused, paused);
        // Markers cannot be removed while playing.
        f.wnd.RemoveMarker();
        QCOMPARE(f.tl.markers.size(), 3);
    }

    // Space plays and pauses; Return adds a marker at the play time.
    void keys()
    {
        PlayFixture f;
        f.Block(f.Scene("A"), 0, 5000);
        QVERIFY(!f.wnd.KeyPressedEvent(Qt::Key_A, false));
        QVERIFY(f.wnd.KeyPressedEvent(Qt::Key_Space, false));
        QVERIFY(f.tl.playing);
        f.TickTo(1010);
        QVERIFY(f.wnd.KeyPressedEvent(Qt::Key_Return, false));
        QCOMPARE(f.tl.markers.size(), 1);
        QCOMPARE(f.tl.markers[0]->time, 1000);
        QVERIFY(f.wnd.KeyPressedEvent(Qt::Key_Space, false));
        QVERIFY(f.wnd.paused);
        QVERIFY(f.wnd.pauseBtn->isChecked());
        f.wnd.Stop();
        QVERIFY(!f.wnd.paused);
        QVERIFY(!f.wnd.pauseBtn->isChecked());
        // Not playing, the mouse away from the block area: Return is not used.
        QCursor::setPos(-500, -500);
        QVERIFY(!f.wnd.KeyPressedEvent(Qt::Key_Return, false));
    }

    // Pauses taken between main-loop ticks: the play time counts exactly the
    // time played, as the video player's clock does, however many pairs pass.
    void pausesMidTick()
    {
        qint64 now = 0;
        CVideoPlayer::clock = [&now] { return now; };
        // A failed check returns from the test at once, and the clock would then keep a reference
        // to the dead local now. The guard resets it on every way out. It is declared before the
        // fixture, so the fixture is destroyed first, with the clock still in place.
        auto restore = qScopeGuard([] { CVideoPlayer::clock = nullptr; });
        PlayFixture f;
        f.Block(f.Scene("A"), 0, 60000);
        f.wnd.Play();
        const qint64 tickNs = 25000000;
        // Kept outside runTo, so ticks stay on the 25 ms grid across all calls while pauses and
        // resumes fall between them.
        qint64 nextTick = tickNs;
        auto runTo = [&](qint64 t) {
            for (; nextTick <= t; nextTick += tickNs) {
                now = nextTick;
                f.wnd.OnTimer(25);
            }
            now = t;
        };
        qint64 played = 0, resumedAt = 0;
        for (int i = 0; i < 40; i++) {
            const qint64 second = i * 1000000000LL;
            // The products modulo the tick spread the pauses over the tick. For i = 1 the pause
            // comes at 1307.3 ms and the resume at 1711.1 ms; with the previous resume at 700 ms,
            // 607.3 ms were played. Such parts of a millisecond must be carried along, as dropping
            // them 40 times would show in the sum.
            const qint64 pauseAt = second + 300000000 + i * 7300000 % tickNs;
            const qint64 resumeAt = second + 700000000 + i * 11100000 % tickNs;
            runTo(pauseAt);
            played += pauseAt - resumedAt;
            if (i % 2)
                f.wnd.SetPause(true);
            else
                f.wnd.KeyPressedEvent(Qt::Key_Space, false);
            QVERIFY(f.wnd.paused);
            runTo(resumeAt);
            resumedAt = resumeAt;
            f.wnd.Pause();
            QVERIFY(!f.wnd.paused);
        }
        // 40100 ms is 1604 ticks of 25 ms, so the run ends exactly on a tick and no time is left
        // uncounted when the play time is compared.
        runTo(40 * 1000000000LL + 100000000);
        played += now - resumedAt;
        QCOMPARE(f.wnd.playTime, int(played / 1000000));
    }

    // A show saved while playing plays again from its cursor once loaded.
    void resumeAfterLoad()
    {
        PlayFixture f;
        f.Block(f.Scene("A"), 0, 60000);
        f.tl.resume = true;
        f.tl.lastCurTime = 12000;
        f.wnd.UpdateShow();
        QVERIFY(f.tl.playing);
        // The flag is used up by the load, so a further UpdateShow does not start playing because
        // of it.
        QVERIFY(!f.tl.resume);
        QCOMPARE(f.wnd.playTime, 12000);
        QVERIFY(!f.wnd.playBtn->isEnabled());
        f.wnd.Release();
        QVERIFY(!f.tl.playing);
        QVERIFY(f.tl.lines.isEmpty());
    }

    // The page view's scene drag lands as a block on the line under it.
    void sceneDrop()
    {
        PlayFixture f;
        CScene* a = f.Scene("A");
        f.wnd.resize(1200, 300);
        f.wnd.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.wnd));
        // The drag's data names its kind and holds no bytes, so the block area has to ask this
        // hook which page and scene are being dragged. The hook refers to locals of the test and
        // must not outlive it.
        CTimeLineCtrl::dragSource = [&](CPage*& page, CScene*& scene) {
            page = f.show.firstPage;
            scene = a;
        };
        QMimeData data;
        data.setData("image/vx-sceneline", QByteArray());
        const QPoint at(f.wnd.pRuler->GetTimeAbscisse(60000), 10);
        QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(f.wnd.pCtrl, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(f.wnd.pCtrl, &drop);
        CTimeLineCtrl::dragSource = nullptr;
        QCOMPARE(f.line->blocks.size(), 1);
        QCOMPARE(f.line->blocks[0]->scene, a);
        // At this zoom one pixel covers hundreds of milliseconds, so the start worked out from the
        // drop's x can be near 60000 but not exact.
        QVERIFY(qAbs(f.line->blocks[0]->start - 60000) < 1000);
        QCOMPARE(f.line->blocks[0]->color, 0);
        // Another drag kind is not taken.
        QMimeData text;
        text.setText("x");
        QDragEnterEvent other(at, Qt::MoveAction, &text, Qt::LeftButton, {});
        // Starts the event as refused, so that it could come out accepted only if the block area
        // took it.
        other.ignore();
        QApplication::sendEvent(f.wnd.pCtrl, &other);
        QVERIFY(!other.isAccepted());
    }
};
TAVREX_TEST(TestTimeLineWnd)
#include "tst_timelinewnd.moc"
