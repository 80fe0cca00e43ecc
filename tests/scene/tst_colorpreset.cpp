/*
 * Drives a colour control through its wheel, brightness bar, faders, mode switches and paint
 * tools, and compares the state and signals that follow. A colour chosen in one part travels to
 * the wheel and the faders, and leaves either as a colorChanged report or, while a paint tool is
 * active, as the paint colour of the fixture view. That view is reached through a global pointer
 * which the fixture sets, so a test keeps one fixture alive at a time. Pixel expectations depend
 * on the wheel size fixed in the fixture.
 */
#include "PresetCtrlHelpers.h"
#include "TestRegistry.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/TavSlider.h"
#include "ui/scene/ColorCircleCtrl.h"
#include "ui/scene/ColorPresetCtrl.h"
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {
// A colour control whose wheel is 230 x 180: centre (100, 90), R 80, control
// area (20, 10)-(209, 169), swatch (184, 10)-(213, 39), bar (189, 49)-(208, 168).
struct WheelFixture : CtrlFixture {
    // Takes a pointer to the base's panel, which is built earlier and destroyed later than this
    // member.
    CColorPresetCtrl ctrl;
    // Must stay declared after ctrl, because its initialiser reads ctrl.wheel and members are
    // initialised in declaration order.
    CColorCircleCtrl* wheel;

    explicit WheelFixture(bool cmy = false, bool rgbw = false, bool master = false)
        : ctrl(cmy, rgbw, master, &panel), wheel(ctrl.wheel)
    {
        wheel->setFixedSize(230, 180);
        // Qt holds back the resize event of a widget that isn't shown, so the rectangles are
        // recomputed by hand.
        wheel->UpdateRects();
    }
    // Values in fader order. Callers that care only about the three colour components cut the list
    // with mid(0, 3).
    QList<int> Faders() const
    {
        QList<int> v;
        for (CTavSlider* f : ctrl.faders)
            v << f->m_nValue;
        return v;
    }
};

// Arguments of one recorded emission as ints; a negative i means the latest one. The spy must hold
// at least one emission then, since at() needs a valid index. For colorChanged the list reads red,
// green, blue, white.
QList<int> Args(QSignalSpy const& spy, int i = -1)
{
    QList<int> v;
    for (QVariant const& a : spy.at(i < 0 ? spy.size() - 1 : i))
        v << a.toInt();
    return v;
}
} // namespace

class TestColorPreset : public QObject {
    Q_OBJECT
private slots:
    void wheelGeometry()
    {
        WheelFixture f;
        QCOMPARE(f.wheel->centre, QPoint(100, 90));
        QCOMPARE(f.wheel->area, QRect(QPoint(20, 10), QPoint(209, 169)));
        QCOMPARE(f.wheel->bar, QRect(QPoint(189, 49), QPoint(208, 168)));
        // The small size pulls each edge of the area in by 30 pixels: left 20 to 50, top 10 to 40,
        // right 209 to 179, bottom 169 to 139.
        f.wheel->SetSize(true);
        QCOMPARE(f.wheel->area, QRect(QPoint(50, 40), QPoint(179, 139)));
    }

    void wheelPress_data()
    {
        QTest::addColumn<QPoint>("point");
        // What the press takes hold of: 0 nothing, 1 the wheel, 2 the bar.
        QTest::addColumn<int>("track");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("s");
        QTest::addColumn<int>("v");
        // Starting from white: h 0, s 0, v 255.
        QTest::newRow("rim right: red") << QPoint(180, 90) << 1 << 0 << 255 << 255;
        // Screen y grows downwards, yet hue runs counter-clockwise, so a point above the centre is
        // 90 and one below it 270.
        QTest::newRow("top") << QPoint(100, 10) << 1 << 90 << 255 << 255;
        QTest::newRow("left") << QPoint(20, 90) << 1 << 180 << 255 << 255;
        // 79 of 80 pixels from the centre: 79 * 255 / 80 = 251.8, truncated to 251.
        QTest::newRow("bottom row of the area") << QPoint(100, 169) << 1 << 270 << 251 << 255;
        // Exactly 80 pixels from the centre, but the area's last row is 169, so the rectangle
        // decides before the circle.
        QTest::newRow("below the area, still in the circle") << QPoint(100, 170) << 0 << 0 << 0 << 255;
        // 40 right and 1 up is an angle of 1.43 degrees, cut to 1; the distance of 40.01 gives a
        // saturation of 127.5, cut to 127.
        QTest::newRow("hue truncated") << QPoint(140, 89) << 1 << 1 << 127 << 255;
        // The angle is -1.43 here. Cutting towards zero gives -1 and so 359; rounding down would
        // give 358.
        QTest::newRow("negative hue truncated, + 360") << QPoint(140, 91) << 1 << 359 << 127 << 255;
        QTest::newRow("centre") << QPoint(100, 90) << 1 << 0 << 0 << 255;
        // The swatch overlaps the area's top right corner and wins there.
        QTest::newRow("swatch") << QPoint(200, 20) << 0 << 0 << 0 << 255;
        // Column 209 still belongs to the area, while the bar ends at 208.
        QTest::newRow("margin beside the bar") << QPoint(209, 100) << 0 << 0 << 0 << 255;
        QTest::newRow("outside the area") << QPoint(220, 100) << 0 << 0 << 0 << 255;
        // Row 49 is 119 rows above the bar's last one, and the bar is 120 high: 119 * 255 / 120 =
        // 252.9, cut to 252. A press inside the bar therefore stays below 255.
        QTest::newRow("bar top") << QPoint(195, 49) << 2 << 0 << 0 << 252;
        QTest::newRow("bar bottom") << QPoint(195, 168) << 2 << 0 << 0 << 0;
    }

    void wheelPress()
    {
        QFETCH(QPoint, point);
        QFETCH(int, track);
        QFETCH(int, h);
        QFETCH(int, s);
        QFETCH(int, v);
        WheelFixture f;
        QSignalSpy spy(&f.ctrl, &CColorPresetCtrl::colorChanged);
        SendMouse(f.wheel, QEvent::MouseButtonPress, point);
        QCOMPARE(f.wheel->track, track);
        QCOMPARE(f.wheel->hsv, HSVColor(h, s, v));
        // Tracking alone decides the report: the centre row leaves the colour white and still
        // counts one.
        QCOMPARE(spy.size(), f.wheel->track ? 1 : 0);
        SendMouse(f.wheel, QEvent::MouseButtonRelease, point);
    }

    void wheelDrags()
    {
        WheelFixture f;
        QSignalSpy spy(&f.ctrl, &CColorPresetCtrl::colorChanged);
        // Far outside the circle: the pointer's direction at full saturation.
        Drag(f.wheel, {QPoint(140, 90), QPoint(100, -300)});
        // The last point is 390 pixels straight above the centre, so the saturation is capped at
        // 255 instead of growing with the distance.
        QCOMPARE(f.wheel->hsv, HSVColor(90, 255, 255));
        // From the swatch nothing is tracked, also right after a wheel drag.
        const int reports = spy.size();
        // The press decides what a drag controls. This one starts on the swatch, so crossing the
        // wheel and the bar afterwards must change nothing.
        Drag(f.wheel, {QPoint(200, 20), QPoint(140, 90), QPoint(195, 100)});
        QCOMPARE(spy.size(), reports);
        QCOMPARE(f.wheel->hsv, HSVColor(90, 255, 255));
        // The bar: above its top 255, below its bottom 0.
        Drag(f.wheel, {QPoint(195, 100), QPoint(195, 0)});
        QCOMPARE(f.wheel->hsv.v, 255);
        Drag(f.wheel, {QPoint(195, 100), QPoint(195, 175)});
        QCOMPARE(f.wheel->hsv.v, 0);
        // The pointer ended at row 175, but the marker stops at the bar's last row, 168, with its
        // lower edge 4 pixels below that.
        QCOMPARE(f.wheel->marker.bottom(), 168 + 4);
        // A hue picked at value 0 comes at full brightness.
        Drag(f.wheel, {QPoint(180, 90)});
        QCOMPARE(f.wheel->hsv, HSVColor(0, 255, 255));
        QCOMPARE(Args(spy), QList<int>({255, 0, 0, 0}));
    }

    void quietSetsAndReentry()
    {
        WheelFixture f;
        QSignalSpy spy(&f.ctrl, &CColorPresetCtrl::colorChanged);
        // The second argument suppresses the report, not the update: the faders and the wheel
        // still take the new colour. The white part, 40, is kept even though this control was
        // built without a white channel.
        f.wheel->SetVXColor(CVXColor(10, 20, 30, 40), true);
        QCOMPARE(spy.size(), 0);
        QCOMPARE(f.Faders().mid(0, 3), QList<int>({10, 20, 30}));
        QCOMPARE(f.wheel->GetVXColor(), CVXColor(10, 20, 30, 40));
        // A quiet set is no paint colour either.
        f.view.paintColor = CVXColor(1, 1, 1, 1);
        // The marker colour is set again after this call, so that whatever selecting the tool does
        // to the paint colour can't spoil the check below.
        f.ctrl.SelectPaintTool(paintToolPen);
        f.view.paintColor = CVXColor(1, 1, 1, 1);
        f.wheel->SetVXColor(CVXColor(50, 60, 70, 0), true);
        QCOMPARE(f.view.paintColor, CVXColor(1, 1, 1, 1));
        // Selecting the active tool a second time switches it off. With the pen still active, the
        // last set of this test would go to the paint colour and the spy would stay empty.
        f.ctrl.SelectPaintTool(paintToolPen);
        // A report that sets the colour back is ignored while quiet; SetVXColor is not guarded.
        f.wheel->quiet = true;
        f.wheel->SetColor(Qt::red, false);
        QCOMPARE(f.wheel->GetColor(), QColor(50, 60, 70));
        f.wheel->SetVXColor(CVXColor(1, 2, 3, 0), false);
        QCOMPARE(f.wheel->GetColor(), QColor(1, 2, 3));
        // The spy has watched the whole test, so this also proves that none of the earlier sets
        // reported.
        QCOMPARE(spy.size(), 1);
    }

    void cmyFadersReportRgb()
    {
        WheelFixture f(true);
        QSignalSpy spy(&f.ctrl, &CColorPresetCtrl::colorChanged);
        f.ctrl.staticActs[0]->trigger();
        // CMY faders show the complement, 255 minus each component, so red (255, 0, 0) stands at
        // 0, 255, 255. The signal keeps carrying RGB.
        QCOMPARE(f.Faders().mid(0, 3), QList<int>({0, 255, 255}));
        QCOMPARE(Args(spy), QList<int>({255, 0, 0, 0}));
        // A cyan fader at 55 is red 200.
        emit f.ctrl.faders[0]->sliderMoved(55);
        QCOMPARE(Args(spy), QList<int>({200, 0, 0, 0}));
        // The way back, 255 - 200, must land on 55 again, or the fader would jump while being
        // moved.
        QCOMPARE(f.ctrl.faders[0]->m_nValue, 55);
    }

    void whiteAuto()
    {
        WheelFixture plain(false, true);
        QVERIFY(plain.ctrl.faders[3]->isEnabled());
        QSignalSpy spy(&plain.ctrl, &CColorPresetCtrl::colorChanged);
        plain.ctrl.wAutoCheck->setChecked(true);
        // The checkbox writes the shared setting, not just its own state.
        QVERIFY(plain.ini.wChanAuto);
        QVERIFY(!plain.ctrl.faders[3]->isEnabled());
        QCOMPARE(spy.size(), 1); // the colour re-applied is reported
        plain.ctrl.staticActs[6]->trigger(); // white
        // In automatic mode white follows the colour: 255 for pure white, 0 for pure red.
        QCOMPARE(Args(spy), QList<int>({255, 255, 255, 255}));
        plain.ctrl.staticActs[0]->trigger(); // red
        QCOMPARE(Args(spy), QList<int>({255, 0, 0, 0}));
        QCOMPARE(plain.ctrl.faders[3]->m_nValue, 0);
        // Hand-set white without the automatic mode.
        plain.ctrl.wAutoCheck->setChecked(false);
        // Red is still set from the step before, so just the fourth value changes.
        emit plain.ctrl.faders[3]->sliderMoved(77);
        QCOMPARE(Args(spy), QList<int>({255, 0, 0, 77}));
    }

    void modesAndLocks()
    {
        WheelFixture f(false, true);
        // Effect mode through SetChanMode only shows on the switches.
        f.ctrl.SetChanMode(chanFx, chanFx, chanFx, chanFx, false);
        QVERIFY(f.wheel->isEnabled());
        QVERIFY(f.ctrl.faders[2]->isEnabled());
        // The common switch shows a mode when the single switches agree on it, and chanMixed when
        // they differ.
        QCOMPARE(int(f.ctrl.trichroMode->m_nMode), int(chanFx));
        f.ctrl.SetChanMode(chanOff, chanOff, chanOff, chanOff, true);
        // Its own effect mode locks blue at 0.
        f.ctrl.staticActs[6]->trigger();
        f.ctrl.SetChannelEffectMode(vxChannelBlue);
        // White with blue forced to 0 is yellow.
        QCOMPARE(f.wheel->GetColor(), QColor(255, 255, 0));
        QVERIFY(!f.ctrl.faders[2]->isEnabled());
        QVERIFY(!f.wheel->isEnabled());
        // With a lock in place the wheel is parked instead of showing the yellow: cursor at the
        // centre, marker at the foot of the bar.
        QCOMPARE(f.wheel->cursor, f.wheel->centre);
        QCOMPARE(f.wheel->marker.bottom(), f.wheel->bar.bottom() + 4);
        QCOMPARE(int(f.ctrl.trichroMode->m_nMode), int(chanMixed));
        // The complementary channel names address the same components: magenta locks index 1,
        // green.
        f.ctrl.SetChannelEffectMode(vxChannelMagenta); // green
        // An unforced mode change leaves a switch in effect mode alone.
        f.ctrl.SetChanMode(chanOn, chanOn, chanOn, chanOn, false);
        QVERIFY(f.wheel->locks[2]);
        QCOMPARE(int(f.ctrl.modes[2]->m_nMode), int(chanFx));
        // Forced: blue unlocks, the wheel stays off while green is locked.
        f.ctrl.SetChanMode(chanOn, chanFx, chanOn, chanOn, true);
        // Arguments go in the order red, green, blue, white, so chanFx in second place keeps green
        // locked while blue is released. One lock is enough to disable the wheel.
        QVERIFY(!f.wheel->locks[2]);
        QVERIFY(f.ctrl.faders[2]->isEnabled());
        QVERIFY(!f.wheel->isEnabled());
        f.ctrl.SetChanMode(chanOn, chanOn, chanOn, chanOn, true);
        QVERIFY(f.wheel->isEnabled());
        QVERIFY(f.ctrl.faders[1]->isEnabled());
        QCOMPARE(int(f.ctrl.trichroMode->m_nMode), int(chanOn));
        // A locked component reports 0 whatever is picked.
        f.ctrl.SetChannelEffectMode(vxChannelRed);
        QSignalSpy spy(&f.ctrl, &CColorPresetCtrl::colorChanged);
        f.ctrl.staticActs[6]->trigger();
        // White was picked and red is locked, so 255, 255, 255 is reported as 0, 255, 255.
        QCOMPARE(Args(spy).mid(0, 3), QList<int>({0, 255, 255}));
    }

    void switchesReport()
    {
        WheelFixture f;
        QSignalSpy spy(&f.ctrl, &CColorPresetCtrl::modeChanged);
        // Without an edited scene a switch goes between off and live.
        SendMouse(f.ctrl.modes[1], QEvent::MouseButtonPress, QPoint(2, 2));
        // The first value is the index of the switch, the second its new mode.
        QCOMPARE(Args(spy), QList<int>({1, 1}));
        QCOMPARE(int(f.ctrl.trichroMode->m_nMode), int(chanMixed));
        SendMouse(f.ctrl.trichroMode, QEvent::MouseButtonPress, QPoint(2, 2));
        // The common switch reports index -1. Pressed while mixed, it takes all three channels to
        // live instead of switching the live one off.
        QCOMPARE(Args(spy), QList<int>({-1, 1}));
        for (int i = 0; i < 3; i++)
            QCOMPARE(int(f.ctrl.modes[i]->m_nMode), int(chanLive));
    }

    void paintTools()
    {
        WheelFixture f;
        QSignalSpy spy(&f.ctrl, &CColorPresetCtrl::colorChanged);
        QToolButton* pen = f.ctrl.toolButtons[paintToolPen];
        QTest::mouseClick(pen, Qt::LeftButton);
        QCOMPARE(f.view.paintTool, int(paintToolPen));
        QVERIFY(pen->isChecked());
        // With a tool the colour becomes the paint colour, not a report.
        f.ctrl.staticActs[2]->trigger();
        // Blue goes to the view instead of the signal, which is why the spy stays empty.
        QCOMPARE(f.view.paintColor, CVXColor(0, 0, 255, 0));
        QCOMPARE(spy.size(), 0);
        QTest::mouseClick(pen, Qt::LeftButton);
        QCOMPARE(f.view.paintTool, int(paintToolNone));
        QVERIFY(!pen->isChecked());
        // A pick returns to the tool used before it, quietly.
        QTest::mouseClick(pen, Qt::LeftButton);
        QTest::mouseClick(f.ctrl.toolButtons[paintToolPick], Qt::LeftButton);
        QCOMPARE(f.view.paintTool, int(paintToolPick));
        QVERIFY(!pen->isChecked());
        // The colour must be in the view before the signal is emitted, since the control fetches
        // it from there.
        f.view.paintColor = CVXColor(9, 8, 7, 0);
        emit f.view.colorPicked();
        QCOMPARE(f.view.paintTool, int(paintToolPen));
        QVERIFY(pen->isChecked());
        QVERIFY(!f.ctrl.toolButtons[paintToolPick]->isChecked());
        QCOMPARE(f.wheel->GetColor(), QColor(9, 8, 7));
        QCOMPARE(spy.size(), 0);
        // The view gives the tool up.
        f.panel.fixedCtrls[1] = &f.ctrl;
        // The panel reaches the control through its fixedCtrls slot, so the control is entered
        // there by hand first.
        f.panel.ResetPaintTool();
        // The panel outlives the control in this fixture; left in place, the slot would point to a
        // destroyed object.
        f.panel.fixedCtrls[1] = nullptr;
        QCOMPARE(f.view.paintTool, int(paintToolNone));
        QVERIFY(!pen->isChecked());
        // Import needs colour fixtures and exactly one selected matrix.
        f.ctrl.UpdatePaintToolSelection();
        QVERIFY(!f.ctrl.toolButtons[0]->isEnabled());
    }

    void masterHasNoTools()
    {
        WheelFixture f(false, false, true);
        QVERIFY(!f.ctrl.toolGroup);
        QCOMPARE(f.ctrl.id, -2);
        // A master control has no tool group, so these three calls must cope with the null pointer
        // and leave both the control and the view without a tool.
        f.ctrl.SelectPaintTool(paintToolPen);
        f.ctrl.ResetPaintTool();
        f.ctrl.UpdatePaintToolSelection();
        QCOMPARE(f.ctrl.paintTool, 0);
        QCOMPARE(f.view.paintTool, int(paintToolNone));
    }

    void savedColourByMenu()
    {
        WheelFixture f;
        // No menu before a saved colour was hovered.
        SendMouse(f.ctrl.topBar, QEvent::MouseButtonPress, QPoint(150, 5), Qt::RightButton);
        QVERIFY(!QApplication::activePopupWidget());
        f.ctrl.staticActs[4]->trigger(); // green
        // Hovering marks the saved colour that the menu will act on, here slot 2; the menu itself
        // opens on the bar, not on the action.
        f.ctrl.dynamicActs[2]->hover();
        bool saved = false;
        // Armed before the press, because the open menu runs its own event loop and the press
        // returns only once it is closed. The lambda runs inside that loop. If no menu appears,
        // saved stays false and the check after the press fails.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            QCOMPARE(menu->actions().value(0)->text(), QString("Save"));
            menu->actions().value(0)->trigger();
            menu->close();
            saved = true;
        });
        SendMouse(f.ctrl.topBar, QEvent::MouseButtonPress, QPoint(150, 5), Qt::RightButton);
        QVERIFY(saved);
        QCOMPARE(f.ini.clrPresets[2], QColor(0, 255, 0));
        QSignalSpy spy(&f.ctrl, &CColorPresetCtrl::colorChanged);
        // Red comes in between, so that the green reported last can only stem from the saved slot.
        f.ctrl.staticActs[0]->trigger();
        f.ctrl.dynamicActs[2]->trigger();
        QCOMPARE(Args(spy), QList<int>({0, 255, 0, 0}));
    }

    void displayTypes()
    {
        WheelFixture f(false, true);
        f.ctrl.SetDisplayType(displayCursor, false);
        QCOMPARE(f.ctrl.maximumWidth(), 118 + 36);
        QVERIFY(f.wheel->isHidden());
        f.ctrl.SetDisplaySize(displaySmall, true);
        f.ctrl.SetDisplayType(displayPreset, false);
        QCOMPARE(f.ctrl.maximumSize(), QSize(160 + 36, 164));
        // Half of the 100 pixel height that the small area has in wheelGeometry, against 80 at the
        // normal size.
        QCOMPARE(f.wheel->radius, 50);
        QVERIFY(f.ctrl.faders[0]->isHidden());
        QVERIFY(f.ctrl.dynamicActs[1]->isVisible());
        // The small layout offers fewer saved colours: the slot at index 1 remains, the one at
        // index 2 is hidden.
        QVERIFY(!f.ctrl.dynamicActs[2]->isVisible());
        QVERIFY(f.ctrl.toolGroup->isHidden());
        // Both choices also have to reach the config object, not just the widgets.
        QCOMPARE(f.ctrl.config->displayType, int(displayPreset));
        QCOMPARE(f.ctrl.config->displaySize, int(displaySmall));
    }
};

TAVREX_TEST(TestColorPreset)
#include "tst_colorpreset.moc"
