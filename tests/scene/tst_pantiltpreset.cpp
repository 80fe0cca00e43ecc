/*
 * Drives a pan/tilt control and its pad through simulated mouse events, fader signals and direct
 * calls, then compares the stored position, the pad cursor and the arguments of the last
 * posChanged signal. Pan and tilt are 16-bit values that the signal splits into coarse and fine
 * bytes. The control, its pad and the settings share state, so most tests first set a position and
 * then check how one input moves it. Press, move and release have to come in that order, since a
 * drag is measured from its press.
 */
#include "PresetCtrlHelpers.h"
#include "TestRegistry.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/TavSlider.h"
#include "ui/scene/PanTiltGridCtrl.h"
#include "ui/scene/PanTiltPresetCtrl.h"
#include <QSignalSpy>
#include <QtTest>

namespace {
// A big (256 x 256) pad inside its control.
struct PadFixture : CtrlFixture {
    CPanTiltPresetCtrl ctrl;
    // Points at the grid inside ctrl and owns nothing. ctrl must stay declared above it, because
    // members are initialised in declaration order and pad is read from ctrl.grid.
    CPanTiltGridCtrl* pad;

    explicit PadFixture(bool sixteenBit = true) : ctrl(sixteenBit, false, &panel), pad(ctrl.grid)
    {
        pad->precision = 0.1f;
    }
};

// Gives the last emission as coarse pan, coarse tilt, fine pan, fine tilt, pan spread, tilt
// spread. The spy must hold at least one emission, as last() is not valid on an empty list.
QList<int> Args(QSignalSpy const& spy)
{
    QList<int> v;
    for (QVariant const& a : spy.last())
        v << a.toInt();
    return v;
}
} // namespace

class TestPanTiltPreset : public QObject {
    Q_OBJECT
private slots:
    void padPresses()
    {
        PadFixture f;
        QSignalSpy spy(&f.ctrl, &CPanTiltPresetCtrl::posChanged);
        f.ctrl.SetPanTilt(25600, 25600, true);
        // Setting a position from code emits nothing, even when forced; the signal is left to user
        // input.
        QCOMPARE(spy.size(), 0);
        QCOMPARE(f.pad->cursor, QPoint(100, 155));
        // A left press without a move continues from the cursor + (1, 1);
        // tilt's cursor row was truncated, so the extra row gives it back.
        SendMouse(f.pad, QEvent::MouseButtonPress, QPoint(30, 40));
        // A pad column x gives pan x * 256 - 1 and a row y gives tilt (256 - y) * 256. The press
        // continues from (101, 156), so pan is 25855 and tilt is 100 * 256 = 25600.
        QCOMPARE(f.pad->pan, 25855);
        QCOMPARE(f.pad->tilt, 25600);
        QCOMPARE(Args(spy), QList<int>({100, 100, 255, 0, 0, 0}));
        // Ten pointer pixels at precision 0.1 make one pad pixel.
        SendMouse(f.pad, QEvent::MouseMove, QPoint(40, 40));
        // One column further is 102 * 256 - 1 = 26111, which divided by 256 and truncated puts the
        // cursor at 101.
        QCOMPARE(f.pad->pan, 26111);
        QCOMPARE(f.pad->cursor.x(), 101);
        SendMouse(f.pad, QEvent::MouseButtonRelease, QPoint(40, 40));
        QVERIFY(!f.pad->tracking);
        QVERIFY(!QApplication::overrideCursor());
        // A right press jumps to the pointer.
        SendMouse(f.pad, QEvent::MouseButtonPress, QPoint(64, 192), Qt::RightButton);
        QCOMPARE(f.pad->pan, 16383);
        QCOMPARE(f.pad->tilt, 16384);
        // Pan 16383 is 63 * 256 + 255, hence coarse 63 with fine 255, while tilt 16384 is exactly
        // 64 * 256.
        QCOMPARE(Args(spy), QList<int>({63, 64, 255, 0, 0, 0}));
        SendMouse(f.pad, QEvent::MouseButtonRelease, QPoint(64, 192), Qt::RightButton);
    }

    // The rectangle is 256 wide and high, so a wrap shifts pointer and origin by the same 256 and
    // their distance stays: 0 - 10 before, 256 - 266 after. Tilt grows upwards, so the top edge is
    // checked against its maximum and the bottom edge against 0. At a limit nothing shifts, yet
    // the call still returns true.
    void wrap_data()
    {
        QTest::addColumn<int>("pan");
        QTest::addColumn<int>("tilt");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QPoint>("wrapped");
        QTest::addColumn<QPoint>("origin");
        QTest::addColumn<bool>("applied");
        // Pointer rectangle (0, 0)-(255, 255), origin (10, 20) before.
        QTest::newRow("inside") << 100 << 100 << QPoint(100, 100) << QPoint(100, 100) << QPoint(10, 20) << false;
        QTest::newRow("left, pan above 0") << 100 << 100 << QPoint(0, 100) << QPoint(256, 100) << QPoint(266, 20) << true;
        QTest::newRow("left, pan 0") << 0 << 100 << QPoint(-3, 100) << QPoint(-3, 100) << QPoint(10, 20) << true;
        QTest::newRow("right, pan below max") << 100 << 100 << QPoint(255, 100) << QPoint(-1, 100) << QPoint(-246, 20) << true;
        QTest::newRow("right, pan max") << 65535 << 100 << QPoint(260, 100) << QPoint(260, 100) << QPoint(10, 20) << true;
        QTest::newRow("top, tilt below max") << 100 << 100 << QPoint(100, 0) << QPoint(100, 256) << QPoint(10, 276) << true;
        QTest::newRow("top, tilt max") << 100 << 65535 << QPoint(100, 0) << QPoint(100, 0) << QPoint(10, 20) << true;
        QTest::newRow("bottom, tilt above 0") << 100 << 100 << QPoint(100, 255) << QPoint(100, -1) << QPoint(10, -236) << true;
        QTest::newRow("bottom, tilt 0") << 100 << 0 << QPoint(100, 300) << QPoint(100, 300) << QPoint(10, 20) << true;
        QTest::newRow("corner") << 100 << 100 << QPoint(0, 255) << QPoint(256, -1) << QPoint(266, -236) << true;
    }

    void wrap()
    {
        QFETCH(int, pan);
        QFETCH(int, tilt);
        QFETCH(QPoint, pointer);
        QFETCH(QPoint, wrapped);
        QFETCH(QPoint, origin);
        QFETCH(bool, applied);
        PadFixture f;
        // The fields are written directly so that OffsetCursor sees exactly these values, without
        // a press setting up its own rectangle and origin.
        f.pad->pan = pan;
        f.pad->tilt = tilt;
        f.pad->pointerRect = QRect(QPoint(0, 0), QPoint(255, 255));
        f.pad->origin = QPoint(10, 20);
        int x = pointer.x(), y = pointer.y();
        QCOMPARE(f.pad->OffsetCursor(x, y), applied);
        QCOMPARE(QPoint(x, y), wrapped);
        QCOMPARE(f.pad->origin, origin);
        QCOMPARE(f.pad->skipNextMove, applied);
    }

    void wrappedDragKeepsGoing()
    {
        PadFixture f;
        f.pad->precision = 1;
        f.ctrl.SetPanTilt(5 * 256, 32768, true);
        SendMouse(f.pad, QEvent::MouseButtonPress, QPoint(50, 50), Qt::RightButton);
        // Read after the press, because the right press has already replaced the starting pan with
        // the one under the pointer.
        const int before = f.pad->pan;
        // Against the left edge: the pointer wraps to the right and pan keeps falling.
        SendMouse(f.pad, QEvent::MouseMove, QPoint(0, 50));
        QVERIFY(f.pad->pan < before);
        QVERIFY(f.pad->skipNextMove);
        SendMouse(f.pad, QEvent::MouseMove, QPoint(0, 50)); // the jump's own move
        SendMouse(f.pad, QEvent::MouseMove, QPoint(250, 50));
        // Measured from an origin that had stayed put, x = 250 would be 200 pixels right of the
        // press and raise pan. Ending at 0 shows that the origin moved along with the pointer.
        QCOMPARE(f.pad->pan, 0);
        SendMouse(f.pad, QEvent::MouseButtonRelease, QPoint(250, 50));
    }

    void lockedTilt()
    {
        PadFixture f;
        f.ctrl.SetPanTilt(32768, 32768, true);
        f.ctrl.SetChannelEffectMode(vxChannelTilt);
        // Giving tilt to an effect clears its value as well as disabling both faders, so the 32768
        // set above is gone.
        QCOMPARE(f.pad->tilt, 0);
        QVERIFY(!f.ctrl.tiltFader->isEnabled());
        QVERIFY(!f.ctrl.fineTiltFader->isEnabled());
        QCOMPARE(int(f.ctrl.tiltMode->m_nMode), int(chanFx));
        QSignalSpy spy(&f.ctrl, &CPanTiltPresetCtrl::posChanged);
        Drag(f.pad, {QPoint(64, 64), QPoint(70, 20)}, Qt::RightButton);
        QCOMPARE(f.pad->tilt, 0);
        // Row 256 is the one that stands for tilt 0, as (256 - 256) * 256 = 0; the upward drag
        // must not lift the cursor from it.
        QCOMPARE(f.pad->cursor.y(), 256);
        QCOMPARE(Args(spy).mid(1, 3), QList<int>({0, f.pad->GetMPan(), 0}));
        // An unforced change away from 4 is ignored; a forced one unlocks.
        f.ctrl.SetChanMode(chanOn, chanOn, false);
        QVERIFY(f.ctrl.tiltLocked);
        f.ctrl.SetChanMode(chanOn, chanOn, true);
        QVERIFY(!f.ctrl.tiltLocked);
        QVERIFY(f.ctrl.tiltFader->isEnabled());
        // Control and pad each hold a lock flag, and both have to be cleared or the pad would go
        // on holding tilt at 0.
        QVERIFY(!f.pad->tiltLocked);
    }

    void eightBitFineBytes()
    {
        PadFixture f(false);
        QSignalSpy spy(&f.ctrl, &CPanTiltPresetCtrl::posChanged);
        SendMouse(f.pad, QEvent::MouseButtonPress, QPoint(64, 192), Qt::RightButton);
        SendMouse(f.pad, QEvent::MouseButtonRelease, QPoint(64, 192), Qt::RightButton);
        // The pad sends its fine byte 255 even without 16-bit mode, but the control does not keep
        // it: finePan stays 0, and the fader move below therefore sends 0 as fine pan.
        QCOMPARE(Args(spy), QList<int>({63, 64, 255, 0, 0, 0}));
        QCOMPARE(int(f.ctrl.finePan), 0);
        emit f.ctrl.panFader->sliderMoved(100);
        QCOMPARE(Args(spy), QList<int>({100, 64, 0, 0, 0, 0}));
    }

    void spreadReportsWithoutModeChange()
    {
        PadFixture f;
        f.ctrl.SetPanTilt(0x1234, 0x5678, true);
        QSignalSpy spy(&f.ctrl, &CPanTiltPresetCtrl::posChanged);
        f.ctrl.quiet = true; // also while levels are shown
        emit f.ctrl.panOffset->sliderMoved(10);
        f.ctrl.quiet = false;
        QCOMPARE(Args(spy), QList<int>({0x12, 0x56, 0x34, 0x78, 10, 0}));
        QCOMPARE(int(f.ctrl.panMode->m_nMode), int(chanOff));
        // Emitting the signal by hand skips the slider's own mouse handling, so its stored value
        // is set first to agree with the argument.
        f.ctrl.tiltOffset->m_nValue = 3;
        emit f.ctrl.tiltOffset->sliderMoved(3);
        QCOMPARE(Args(spy).mid(4), QList<int>({f.ctrl.panOffset->m_nValue, 3}));
        // A coarse fader reports with the edit mode.
        emit f.ctrl.tiltFader->sliderMoved(200);
        QCOMPARE(Args(spy).mid(0, 4), QList<int>({0x12, 200, 0x34, 0x78}));
        // Moving the tilt fader switches the pan mode to live too, unlike the spread sliders
        // above, which left it off.
        QCOMPARE(int(f.ctrl.panMode->m_nMode), int(chanLive));
    }

    void precisionReadsBack()
    {
        PadFixture f;
        for (int v = 1; v <= 10; v++) {
            f.ctrl.SetPrecision(v);
            QCOMPARE(f.ctrl.GetPrecision(), v);
            QCOMPARE(f.ini.ptPrecision, v);
            // The slider runs opposite to the factor: 1 gives 1.0 and 10 gives 0.1. Each step is
            // tried because tenths are not exact as floats, and a truncating conversion back could
            // come out one too low.
            QCOMPARE(f.pad->precision, float(11 - v) / 10.0f);
            CPanTiltPresetCtrl fresh(true, false, &f.panel);
            QCOMPARE(fresh.GetPrecision(), v);
            QCOMPARE(fresh.precisionSlider->value(), v);
        }
        f.ctrl.precisionSlider->setValue(3);
        QCOMPARE(f.ini.ptPrecision, 3);
    }

    void savedPositions()
    {
        PadFixture f;
        // A preset packs 16-bit pan into x and tilt into y: 0x4000 splits into 0x40 and 0, 0xC0FF
        // into 0xC0 and 0xFF.
        f.ini.posPresets[1] = QPoint(0x4000, 0xC0FF);
        CPanTiltPresetCtrl ctrl(true, false, &f.panel);
        QSignalSpy spy(&ctrl, &CPanTiltPresetCtrl::posChanged);
        ctrl.posActs[1]->trigger();
        QCOMPARE(Args(spy).mid(0, 4), QList<int>({0x40, 0xC0, 0, 0xFF}));
        // This overload takes both coarse bytes first and then both fine bytes, the same order as
        // the signal.
        ctrl.SetPanTilt(100, 200, 3, 4, true);
        ctrl.OnMenuBar(); // nothing hovered: no menu
        ctrl.posActs[4]->hover();
        QCOMPARE(ctrl.hoveredPos, 4);
        // Saving through the menu's action.
        QAction save("Save");
        save.setData(4);
        QObject::connect(&save, SIGNAL(triggered()), &ctrl, SLOT(OnSavePos()));
        save.trigger();
        // Coarse and fine are joined again for storage: pan 100 * 256 + 3 = 25603, tilt 200 * 256
        // + 4 = 51204.
        QCOMPARE(f.ini.posPresets[4], QPoint(100 * 256 + 3, 200 * 256 + 4));
    }
};

TAVREX_TEST(TestPanTiltPreset)
#include "tst_pantiltpreset.moc"
