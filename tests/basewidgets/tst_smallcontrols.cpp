/*
 * Tests a set of small widgets one by one: the preset mode switch, the linked slider and spin box,
 * the menu bar, the drag handle, the tool button style and the scroll area. Behaviour is checked
 * through signal spies and public fields, and painting by grabbing a widget into an image and
 * reading pixels. Only the mode switch needs a show, as its answer to a click depends on whether a
 * scene is being edited or played.
 */
#include "TestRegistry.h"
#include "../show/SceneHelpers.h"
#include "../show/ShowFixture.h"
#include "base/widgets/SmallControls.h"
#include "show/Page.h"
#include <QApplication>
#include <QIcon>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

// Lets the enum be stored in a QVariant, which the test data columns and QFETCH rely on.
Q_DECLARE_METATYPE(eChanMode)

namespace {
// Brings each grab to one format without alpha, so that pixels can be compared by colour alone.
QImage Grab(QWidget& w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QPixmap Solid(QColor const& c)
{
    QPixmap pm(16, 16);
    pm.fill(c);
    return pm;
}

// Accepting the event ends its way up the parents, so each wheel turn is counted once.
struct WheelCounter : QWidget {
    int wheels = 0;
    void wheelEvent(QWheelEvent* e) override
    {
        wheels++;
        e->accept();
    }
};
}

class TestSmallControls : public QObject {
    Q_OBJECT

private slots:
    // (mode, edit state, button) -> (mode, signal: -1 none, 0 off, 1 on).
    // Edit state 3: no scene edited; 0: an idle scene edited; 1: the edited
    // scene plays on the current page.
    void modeSwitch_data()
    {
        QTest::addColumn<eChanMode>("mode");
        QTest::addColumn<int>("edit");
        QTest::addColumn<int>("button");
        QTest::addColumn<eChanMode>("after");
        QTest::addColumn<int>("signal");
        const int L = Qt::LeftButton, R = Qt::RightButton;
        // The rows come in groups by edit state. Live, a click switches between live and off;
        // editing an idle scene, between on and off; with the scene playing, a click can only
        // switch off. For a mixed channel the button decides in the first two groups: right goes
        // to off, another button to live or on.
        QTest::newRow("Fx ignores, live") << chanFx << 3 << L << chanFx << -1;
        QTest::newRow("Fx ignores, edited") << chanFx << 0 << R << chanFx << -1;
        QTest::newRow("live: off") << chanOff << 3 << L << chanLive << 1;
        QTest::newRow("live: on") << chanOn << 3 << L << chanLive << 1;
        QTest::newRow("live: live") << chanLive << 3 << L << chanOff << 0;
        QTest::newRow("live: mixed right") << chanMixed << 3 << R << chanOff << 0;
        QTest::newRow("live: mixed left") << chanMixed << 3 << L << chanLive << 1;
        QTest::newRow("edit: off") << chanOff << 0 << L << chanOn << 1;
        QTest::newRow("edit: on") << chanOn << 0 << R << chanOff << 0;
        QTest::newRow("edit: live") << chanLive << 0 << L << chanOn << 1;
        QTest::newRow("edit: mixed right") << chanMixed << 0 << R << chanOff << 0;
        QTest::newRow("edit: mixed middle") << chanMixed << 0 << int(Qt::MiddleButton) << chanOn << 1;
        QTest::newRow("playing: off stays") << chanOff << 1 << L << chanOff << -1;
        QTest::newRow("playing: on") << chanOn << 1 << L << chanOff << 0;
        QTest::newRow("playing: mixed") << chanMixed << 1 << R << chanOff << 0;
    }
    void modeSwitch()
    {
        QFETCH(eChanMode, mode);
        QFETCH(int, edit);
        QFETCH(int, button);
        QFETCH(eChanMode, after);
        QFETCH(int, signal);
        ShowFixture f;
        if (edit != 3) {
            CScene* scene = pShow->curPage->AddScene("A", false);
            AddVirtualStep(scene, 0, 1000, {{0, 100}});
            pShow->editScene = scene;
            // Only a scene playing on the current page gives state 1; without this step the edited
            // scene counts as idle and gives 0.
            if (edit == 1)
                QVERIFY(pShow->curPage->StartPlaying(scene, -1, -1, false, false));
        }
        // Confirms that the setup really produced the row's edit state, so a failure further down
        // is the control's and not the setup's.
        QCOMPARE(pShow->GetEditChanMode(), edit);

        CPresetModeCtrl ctrl;
        ctrl.m_nMode = mode;
        ctrl.resize(40, 22);
        ctrl.show();
        QSignalSpy spy(&ctrl, &CPresetModeCtrl::modeChanged);
        QTest::mouseClick(&ctrl, Qt::MouseButton(button));
        QCOMPARE(ctrl.m_nMode, after);
        // A signal of -1 stands for silence, so the count must be zero; otherwise there is one
        // report, whose argument is checked next.
        QCOMPARE(spy.count(), signal < 0 ? 0 : 1);
        if (signal >= 0)
            QCOMPARE(spy.at(0).at(0).toBool(), signal == 1);
        pShow->editScene = nullptr;
    }

    // One change of the spin box moves the slider and is reported twice.
    void sliderFollowsSpinBox()
    {
        CSliderCtrl ctrl("Red");
        QVERIFY(ctrl.m_pLabel);
        QVERIFY(!CSliderCtrl("").m_pLabel);
        QSignalSpy spy(&ctrl, &CSliderCtrl::valueChanged);
        // The spin box reports 128 and sets the slider, which reports 128 in turn. The slider then
        // sets the spin box to the value it already has, and Qt emits nothing for an unchanged
        // value, so the loop ends after two reports.
        ctrl.m_pSpinBox->setValue(128);
        QCOMPARE(ctrl.m_pSlider->value(), 128);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toInt(), 128);
        QCOMPARE(spy.at(1).at(0).toInt(), 128);
        spy.clear();
        // The link works the other way round too, again with two reports.
        ctrl.m_pSlider->setValue(7);
        QCOMPARE(ctrl.m_pSpinBox->value(), 7);
        QCOMPARE(spy.count(), 2);
    }

    void menuBarRightPressOnly()
    {
        CMenuBar bar;
        bar.resize(100, 24);
        bar.show();
        QSignalSpy spy(&bar, &CMenuBar::menuBar);
        QTest::mouseClick(&bar, Qt::LeftButton);
        QCOMPARE(spy.count(), 0);
        QTest::mouseClick(&bar, Qt::RightButton);
        // A click is a press and a release, so a count of one means that only one of the two is
        // reported.
        QCOMPARE(spy.count(), 1);
    }

    // Without a title the handle paints nothing, and still starts the drag.
    void dragHandleWithEmptyTitle()
    {
        // Compares each pixel with the top left one, so a single stroke of text or decoration
        // makes the image not uniform.
        auto uniform = [](QImage const& image) {
            for (int y = 0; y < image.height(); y++)
                for (int x = 0; x < image.width(); x++)
                    if (image.pixel(x, y) != image.pixel(0, 0))
                        return false;
            return true;
        };
        CToolBarDragDrop plain(7, "");
        CToolBarDragDrop titled(8, "Colour");
        plain.resize(120, 16);
        titled.resize(120, 16);
        QVERIFY(uniform(Grab(plain)));
        // The titled handle is the counter-check: it shows that the comparison does notice
        // painting.
        QVERIFY(!uniform(Grab(titled)));

        plain.show();
        QSignalSpy spy(&plain, &CToolBarDragDrop::startDrag);
        QTest::mouseClick(&plain, Qt::RightButton);
        QCOMPARE(spy.count(), 1);
        // The signal carries the number given to the constructor.
        QCOMPARE(spy.at(0).at(0).toInt(), 7);
    }

    // Checked: the on-state icon and the outline; disabled and unchecked:
    // the disabled icon and no outline.
    void toolButtonStyle_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QColor>("icon");
        QTest::addColumn<bool>("outline");
        QTest::newRow("checked") << true << true << QColor(Qt::green) << true;
        QTest::newRow("disabled") << false << false << QColor(Qt::blue) << false;
        QTest::newRow("plain") << false << true << QColor(Qt::red) << false;
    }
    void toolButtonStyle()
    {
        QFETCH(bool, checked);
        QFETCH(bool, enabled);
        QFETCH(QColor, icon);
        QFETCH(bool, outline);
        QIcon ic;
        // Each combination of mode and state has its own colour, so the colour at the button's
        // centre tells which picture the style chose. Yellow, for disabled and checked, is not
        // expected in any row.
        ic.addPixmap(Solid(Qt::red), QIcon::Normal, QIcon::Off);
        ic.addPixmap(Solid(Qt::green), QIcon::Normal, QIcon::On);
        ic.addPixmap(Solid(Qt::blue), QIcon::Disabled, QIcon::Off);
        ic.addPixmap(Solid(Qt::yellow), QIcon::Disabled, QIcon::On);
        // setStyle does not take ownership, so the style is declared before the button and is
        // destroyed after it.
        CTBToolButtonStyle style;
        QToolButton button;
        button.setStyle(&style);
        button.setIcon(ic);
        button.setIconSize(QSize(16, 16));
        button.setCheckable(true);
        button.setChecked(checked);
        button.setEnabled(enabled);
        button.setFixedSize(30, 30);
        const QImage image = Grab(button);
        // In a 30-pixel button a centred 16-pixel icon covers 7 to 22, so (15, 15) lies inside it,
        // while (1, 15) and (15, 1) lie outside, where the left and top outline run.
        QCOMPARE(image.pixelColor(15, 15), icon);
        QCOMPARE(image.pixelColor(1, 15) == QColor(50, 50, 50), outline);
        QCOMPARE(image.pixelColor(15, 1) == QColor(50, 50, 50), outline);
    }

    // A wheel turn over the area reaches its parent and scrolls nothing.
    void scrollAreaLeavesWheelToParent()
    {
        WheelCounter parent;
        auto* area = new CVXScrollArea(&parent);
        auto* content = new QWidget;
        // Far larger than the area, so there is room to scroll and a scroll bar still at 0 means
        // that the wheel was ignored, not that it had nowhere to go.
        content->setFixedSize(600, 600);
        area->setWidget(content);
        area->resize(100, 100);
        parent.resize(120, 120);
        parent.show();
        // One notch down, the direction that would move a scroll bar standing at 0.
        QWheelEvent wheel(QPointF(50, 50), area->viewport()->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // Only a spontaneous wheel event travels on to the parents, and
        // sendEvent would clear the mark: deliver it as QTest does.
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(area->viewport(), &wheel);
        QCOMPARE(parent.wheels, 1);
        QCOMPARE(area->verticalScrollBar()->value(), 0);
    }
};

TAVREX_TEST(TestSmallControls)
#include "tst_smallcontrols.moc"
