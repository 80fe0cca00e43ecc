/*
 * Operates the live commands window over a show with real scenes and checks where each command
 * lands: in the show's own fields, in the scenes playing at that moment and, after a timer step,
 * in the output levels. The first tests pin down the pixel arithmetic of the fader alone, and the
 * later ones rely on it when they press a fader in the window. Scenes get a command only while
 * they play, so the tests start them first, and start B late to see that it keeps its own values.
 */
#include "LiveHelpers.h"
#include "TestRegistry.h"
#include "base/VXTranslate.h"
#include "show/PlayScene.h"
#include "ui/live/LiveColorPicker.h"
#include "ui/live/LiveCommandsWnd.h"
#include "base/widgets/SmallControls.h"
#include <QCheckBox>
#include <QSpinBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Whether a button shows the given picture of the live folder.
bool Shows(QPushButton* button, QString const& name)
{
    // QIcon has no comparison, so both icons are rendered at the same size and compared as images.
    // The selected and plain pictures of a button must therefore differ in their pixels.
    const QImage shown = button->icon().pixmap(48, 48).toImage();
    return shown == QIcon(":/Tavrex/Images/Live/" + name).pixmap(48, 48).toImage();
}

void Press(QWidget* widget, int y)
{
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, QPoint(30, y));
}

void Move(QWidget* widget, int y)
{
    // The left button is marked as held in every such move, even after a release, so whether the
    // fader follows depends on what it remembers of the press.
    QMouseEvent move(QEvent::MouseMove, QPointF(30, y), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// The commands window over a show with scenes A (channel 0) and B
// (channel 1) on the first page.
struct CommandsFixture : LiveFixture {
    std::unique_ptr<CLiveCommandsWnd> wnd;
    CScene* a;
    CScene* b;

    CommandsFixture()
    {
        a = Scene(0, "A", 0);
        b = Scene(0, "B", 1);
        Open();
        wnd.reset(new CLiveCommandsWnd);
        // Shown so that the layout gives the faders their real height, which fadersReachTheShow
        // uses to aim its press.
        wnd->show();
    }
    // The lock hook is static and nextScene's lambda refers to a local variable, so it must not
    // outlive the test.
    ~CommandsFixture() { CLiveCommandsWnd::nextLocked = nullptr; }
    bool Start(CScene* scene) { return show->firstPage->StartPlaying(scene, -1, -1, false, false); }
    int Level(int channel)
    {
        // Levels are recomputed by the timer step; without it the array would still hold the state
        // before the last command. Each call therefore also moves the show on by 25.
        show->OnTimer(25);
        return show->showLevels[0][channel];
    }
    void Click(QPushButton* button) { QTest::mousePress(button, Qt::LeftButton); QTest::mouseRelease(button, Qt::LeftButton); }
};
}

class TestLiveCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        CVXTranslate::SetResFolder(":/Tavrex/Resources/");
        CVXTranslate::SetLanguage(0);
    }

    // A 200-pixel fader: value and cursor from presses and drags, cursor from values.
    void faderGeometry()
    {
        ShowFixture f;
        CLiveSlider slider(nullptr);
        slider.resize(60, 200);
        slider.show();
        QSignalSpy moved(&slider, SIGNAL(sliderMoved(int)));
        QSignalSpy pressed(&slider, SIGNAL(sliderPressed()));
        QSignalSpy released(&slider, SIGNAL(sliderReleased()));
        // The cursor stays within 20 to 179 and the value is (179 - y) * 100 / 160, cut to a whole
        // number and limited to 0 to 100. At y 99 that is 50, at y 20 it is 99, and only a press
        // above the travel, such as y 5, reaches 100.
        const struct { int y, value, cursor; } presses[] = {
            {5, 100, 20}, {20, 99, 20}, {99, 50, 99}, {179, 0, 179}, {190, 0, 179}};
        for (auto const& c : presses) {
            Press(&slider, c.y);
            QCOMPARE(slider.m_nValue, c.value);
            QCOMPARE(slider.m_nCurPos, c.cursor);
            QCOMPARE(moved.last().at(0).toInt(), c.value);
            QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(30, c.y));
        }
        QCOMPARE(pressed.count(), 5);
        QCOMPARE(released.count(), 5);

        // A drag emits on every move, even when the value stays.
        moved.clear();
        Press(&slider, 99);
        Move(&slider, 99);
        Move(&slider, 99);
        Move(&slider, 150);
        // One report from the press and one from each of the three moves, though the first three
        // all carry 50.
        QCOMPARE(moved.count(), 4);
        QCOMPARE(moved.at(2).at(0).toInt(), 50);
        QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(30, 150));
        // The button was released before, so this move must add no report.
        Move(&slider, 20);
        QCOMPARE(moved.count(), 4);

        // The way back is 179 - value * 160 / 100: 50 gives 99, and 100 gives 19, which is held at
        // 20. The value -1 is a case of its own and puts the cursor on the last row, 199, below
        // the travel.
        const struct { int value, cursor; } values[] = {{50, 99}, {100, 20}, {0, 179}, {-1, 199}};
        for (auto const& c : values) {
            slider.m_nValue = c.value;
            slider.UpdateCurPos();
            QCOMPARE(slider.m_nCurPos, c.cursor);
        }
    }

    // A fader without travel takes no mouse input and divides by nothing.
    void shortFaderIgnoresTheMouse()
    {
        ShowFixture f;
        CLiveSlider slider(nullptr);
        // 20 pixels are kept at each end, so a height of 40 leaves a travel of 0, the divisor when
        // a position is turned into a value.
        slider.resize(60, 40);
        slider.show();
        slider.m_nValue = 30;
        slider.UpdateCurPos();
        QCOMPARE(slider.m_nCurPos, 20);
        QSignalSpy moved(&slider, SIGNAL(sliderMoved(int)));
        Press(&slider, 10);
        Move(&slider, 30);
        QCOMPARE(moved.count(), 0);
        QCOMPARE(slider.m_nValue, 30);
    }

    void startsNeutralAndSendsNothing()
    {
        CommandsFixture f;
        // A number other than the faders' 50, so a window that sent its own start value would be
        // noticed.
        f.show->speed = 70;
        QCOMPARE(f.wnd->m_pSpeedWnd->m_pSlider->m_nValue, 50);
        QCOMPARE(f.wnd->m_pDimmerWnd->m_pSlider->m_nValue, 50);
        QCOMPARE(f.show->speed, 70);
        QVERIFY(!f.wnd->m_pColorWnd->m_pColorPicker->m_pCheckColor->isChecked());
        QVERIFY(!f.show->liveColor);
        QCOMPARE(f.wnd->m_pTitles[3]->m_strText, QString("Commands"));
        QVERIFY(!f.wnd->KeyPressedEvent(Qt::Key_A, false));
    }

    // Faders and default buttons reach the show and the scenes playing.
    void fadersReachTheShow()
    {
        CommandsFixture f;
        QVERIFY(f.Start(f.a));
        CLiveSlider* speed = f.wnd->m_pSpeedWnd->m_pSlider;
        // The lowest row of the travel at whatever height the layout chose: for 200 pixels it is
        // 179, which gives 0.
        Press(speed, speed->height() - 21);
        QCOMPARE(f.show->speed, 0);
        QCOMPARE(f.a->speed, 0);
        // Both are moved off 50 by hand, so that the default button has something to change
        // although the fader itself already stands at 50.
        f.show->speed = 70;
        f.a->speed = 70;
        // Already at 50 or not, the default sends 50.
        speed->m_nValue = 50;
        QTest::mousePress(f.wnd->m_pSpeedWnd->m_pDefault, Qt::LeftButton);
        QCOMPARE(f.show->speed, 50);
        QCOMPARE(f.a->speed, 50);

        CLiveSlider* dimmer = f.wnd->m_pDimmerWnd->m_pSlider;
        Press(dimmer, 10);
        QCOMPARE(f.show->dimmer, 100);
        QCOMPARE(f.a->dimmer, 100);
        QTest::mousePress(f.wnd->m_pDimmerWnd->m_pDefault, Qt::LeftButton);
        QCOMPARE(dimmer->m_nValue, 50);
        QCOMPARE(f.show->dimmer, 50);
        // A scene started later keeps its own value.
        f.show->SetDimmer(20);
        QVERIFY(f.Start(f.b));
        QCOMPARE(f.b->dimmer, 50);
    }

    void blackOutAndBeamOnExcludeEachOther()
    {
        CommandsFixture f;
        CLiveButtonsWnd* buttons = f.wnd->m_pButtonsWnd;
        QVERIFY(f.Start(f.a));
        QCOMPARE(f.Level(0), 255);
        // Acts on press, before any release.
        QTest::mousePress(buttons->m_pBeamOn, Qt::LeftButton);
        QVERIFY(f.show->beamOn && f.a->beamOn);
        QVERIFY(Shows(buttons->m_pBeamOn, "BeamOnSel.png"));
        QTest::mouseRelease(buttons->m_pBeamOn, Qt::LeftButton);

        f.Click(buttons->m_pBlackOut);
        QVERIFY(f.show->blackOut && f.a->blackOut);
        QVERIFY(!f.show->beamOn && !f.a->beamOn);
        QVERIFY(Shows(buttons->m_pBlackOut, "BlackOutSel.png"));
        QVERIFY(Shows(buttons->m_pBeamOn, "BeamOn.png"));
        QCOMPARE(f.Level(0), 0);

        // A scene started now plays with its own options.
        QVERIFY(f.Start(f.b));
        QVERIFY(!f.b->blackOut);
        // The show's blackout flag is still set here, yet B is at full level: the output follows
        // each scene's own flag, not the show's.
        QCOMPARE(f.Level(1), 255);
        QVERIFY(Shows(buttons->m_pBlackOut, "BlackOutSel.png"));

        // Beam on again ends blackout; beam on off leaves blackout off.
        f.Click(buttons->m_pBeamOn);
        QVERIFY(f.show->beamOn && !f.show->blackOut && !f.a->blackOut);
        QVERIFY(Shows(buttons->m_pBlackOut, "BlackOut.png"));
        f.Click(buttons->m_pBeamOn);
        QVERIFY(!f.show->beamOn && !f.show->blackOut);
        // A is lit again because beam on had already cleared its blackout; switching beam on off
        // did not bring it back.
        QCOMPARE(f.Level(0), 255);

        // Blackout off leaves beam on off.
        f.Click(buttons->m_pBlackOut);
        f.Click(buttons->m_pBlackOut);
        QVERIFY(!f.show->blackOut && !f.show->beamOn);

        f.Click(buttons->m_pPause);
        QVERIFY(f.show->pause && f.a->pause);
        QVERIFY(Shows(buttons->m_pPause, "PauseSel.png"));
    }

    // The window keeps no state: after a new show the icons stay as they
    // were and a press toggles the new show's own flag.
    void togglesFromTheShowAfterANewShow()
    {
        CommandsFixture f;
        f.Click(f.wnd->m_pButtonsWnd->m_pBlackOut);
        QVERIFY(f.show->blackOut);
        // What a new show brings: its flags all off.
        f.show->blackOut = false;
        f.wnd->UpdateShow();
        QVERIFY(Shows(f.wnd->m_pButtonsWnd->m_pBlackOut, "BlackOutSel.png"));
        // The flag is off while the icon still shows it on. A window that toggled from its icon
        // would switch blackout off here instead of on.
        f.Click(f.wnd->m_pButtonsWnd->m_pBlackOut);
        QVERIFY(f.show->blackOut);
    }

    void nextScene()
    {
        CommandsFixture f;
        QPushButton* next = f.wnd->m_pButtonsWnd->m_pNext;
        // Nothing plays: nothing happens.
        f.Click(next);
        QCOMPARE(f.Playing(), QString());
        QVERIFY(f.Start(f.a));
        bool locked = true;
        // The lambda reads the variable by reference, so changing it later is enough to lift the
        // lock.
        CLiveCommandsWnd::nextLocked = [&] { return locked; };
        f.Click(next);
        QCOMPARE(f.Playing(), QString("A"));
        locked = false;
        f.Click(next);
        QCOMPARE(f.Playing(), QString("B"));
        // B is the last scene of the page, so next wraps round to A.
        f.Click(next);
        QCOMPARE(f.Playing(), QString("A"));
    }

    void liveColour()
    {
        CommandsFixture f;
        CLiveColorPicker* picker = f.wnd->m_pColorWnd->m_pColorPicker;
        QVERIFY(f.Start(f.a));
        picker->m_pRCtrl->m_pSpinBox->setValue(0);
        QVERIFY(picker->m_pCheckColor->isChecked());
        QVERIFY(f.show->liveColor && f.a->liveColor);
        QCOMPARE(int(f.a->color.r), 0);
        // Green is still the 255 of the white start colour: changing one level sends the whole
        // colour.
        QCOMPARE(int(f.a->color.g), 255);
        picker->m_pWCtrl->m_pSpinBox->setValue(40);
        QCOMPARE(int(f.a->color.w), 40);
        picker->m_pCheckColor->setChecked(false);
        QVERIFY(!f.show->liveColor);
        // Has to differ from the 40 set before, since a spin box stays silent when its value does
        // not change and the box would then not be ticked again.
        picker->m_pWCtrl->m_pSpinBox->setValue(80);
        QVERIFY(picker->m_pCheckColor->isChecked());
        QVERIFY(f.show->liveColor);
    }
};

TAVREX_TEST(TestLiveCommands)
#include "tst_livecommands.moc"
