/*
 * Drives a real colour picker with synthetic mouse events and spin box changes, then checks that
 * the wheel's colour, the level controls and the colorChanged reports agree. Each test builds its
 * own PickerFixture, which settles the wheel's geometry first and attaches the signal spy last, so
 * pixel positions and report counts start from a known state. The preset test also redirects the
 * static menu hook and the settings pointer, and both have to be put back before the objects they
 * refer to are gone.
 */
#include "TestRegistry.h"
#include "../show/ShowFixture.h"
#include "base/VXTranslate.h"
#include "base/widgets/SmallControls.h"
#include "ui/live/LiveColorPicker.h"
#include <QCheckBox>
#include <QMenu>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {
// A live colour picker whose wheel widget is 200 x 200.
struct PickerFixture : ShowFixture {
    std::unique_ptr<CLiveColorPicker> picker;
    CColorCircle* wheel;
    std::unique_ptr<QSignalSpy> colours;

    PickerFixture()
    {
        picker.reset(new CLiveColorPicker(nullptr));
        wheel = picker->m_pColorCircle;
        wheel->resize(200, 200);
        // The fixture never shows the picker, and Qt holds back the resize event of a hidden
        // widget, so the rectangles are computed by an explicit call. Without it the presses could
        // miss the zones they aim at.
        wheel->UpdateRects();
        colours.reset(new QSignalSpy(picker.get(), SIGNAL(colorChanged(unsigned char, unsigned char, unsigned char))));
    }
    // The hook is static, and presetBars stores a lambda in it that refers to its own locals.
    // Clearing it here also covers a test that returns early from a failed check.
    ~PickerFixture() { CColorPresetBar::execMenu = nullptr; }
    QColor Colour() const { return wheel->GetColor(); }
    QColor Controls() const
    {
        return QColor(picker->m_pRCtrl->m_pSpinBox->value(), picker->m_pGCtrl->m_pSpinBox->value(),
                      picker->m_pBCtrl->m_pSpinBox->value());
    }
    void Press(QPoint const& p, Qt::MouseButton button = Qt::LeftButton) { QTest::mousePress(wheel, button, Qt::NoModifier, p); }
    void Release(QPoint const& p) { QTest::mouseRelease(wheel, Qt::LeftButton, Qt::NoModifier, p); }
    void Move(QPoint const& p)
    {
        // A move has no button of its own; the held-buttons argument is what marks it as a drag
        // with the left button down.
        QMouseEvent move(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(wheel, &move);
    }
};
}

class TestLiveColor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        CVXTranslate::SetResFolder(":/Tavrex/Resources/");
        CVXTranslate::SetLanguage(0);
    }

    void startsWhiteAndQuiet()
    {
        PickerFixture f;
        QCOMPARE(f.Controls(), QColor(255, 255, 255));
        QCOMPARE(f.picker->m_pWCtrl->m_pSpinBox->value(), 0);
        QVERIFY(!f.picker->m_pCheckColor->isChecked());
        QCOMPARE(f.colours->count(), 0);
        QCOMPARE(f.picker->m_pCheckColor->text(), QString("Live color"));
    }

    void geometry()
    {
        PickerFixture f;
        QCOMPARE(f.wheel->m_ptCentre, QPoint(85, 100));
        // The corners are inclusive: x 5 to 194 is 190 pixels, y 20 to 179 is 160. The wheel has
        // radius 80 around (85, 100), so full saturation at hue 0 puts the marker at 85 + 80 =
        // 165.
        QCOMPARE(f.wheel->m_rcWhole, QRect(QPoint(5, 20), QPoint(194, 179)));
        QCOMPARE(f.wheel->m_rcColor, QRect(QPoint(169, 20), QPoint(198, 49)));
        QCOMPARE(f.wheel->m_rcBright, QRect(QPoint(174, 59), QPoint(193, 178)));
        // Red on the level controls: hue 0 at the rim to the right.
        f.picker->m_pGCtrl->m_pSpinBox->setValue(0);
        f.picker->m_pBCtrl->m_pSpinBox->setValue(0);
        QCOMPARE(f.wheel->m_hsv.h, 0);
        QCOMPARE(f.wheel->m_hsv.s, 255);
        QCOMPARE(f.wheel->m_hsv.v, 255);
        QCOMPARE(f.wheel->m_ptWheel, QPoint(165, 100));
        QCOMPARE(f.colours->last().at(0).value<unsigned char>(), (unsigned char)255);
        QCOMPARE(f.colours->last().at(1).value<unsigned char>(), (unsigned char)0);
        QVERIFY(f.picker->m_pCheckColor->isChecked());
    }

    // Presses in each part of the wheel widget: the zone taken, the colour
    // shown and reported once per tracked point.
    void presses()
    {
        // The bar has 120 rows, 59 to 178. The bottom row gives 0; the top row is 119 rows higher,
        // and 119 * 255 / 120 cut to a whole number is 252, so it falls short of 255.
        const struct {
            const char* name;
            QPoint at;
            int zone;
            int value; // -1: colour unchanged
            int reports;
        } cases[] = {
            {"wheel rim at the right: red", QPoint(165, 100), 1, 255, 1},
            {"bar bottom row", QPoint(180, 178), 2, 0, 1},
            {"bar top row", QPoint(180, 59), 2, 252, 1},
            {"sample", QPoint(185, 30), 3, -1, 0},
            {"between wheel, bar and sample", QPoint(180, 53), 0, -1, 0},
        };
        for (auto const& c : cases) {
            // A new picker per case, so each starts white with no reports and no zone left from
            // the case before.
            PickerFixture f;
            f.Press(c.at);
            QVERIFY2(f.wheel->m_nZone == c.zone, c.name);
            QVERIFY2(f.colours->count() == c.reports, c.name);
            if (c.value >= 0)
                QVERIFY2(f.wheel->m_hsv.v == c.value, c.name);
            else
                QVERIFY2(f.Colour() == QColor(255, 255, 255), c.name);
            QVERIFY2(f.Controls() == f.Colour(), c.name);
            f.Release(c.at);
        }
        PickerFixture f;
        f.Press(QPoint(165, 100));
        QCOMPARE(f.Colour(), QColor(255, 0, 0));
        f.Release(QPoint(165, 100));
        // Zone 0 drags nothing.
        f.Press(QPoint(180, 53));
        // This point is the wheel's centre, so a tracked drag would have changed the red.
        f.Move(QPoint(85, 100));
        QCOMPARE(f.Colour(), QColor(255, 0, 0));
        f.Release(QPoint(85, 100));
        // Outside the area the zone stays: a drag from there tracks the bar.
        f.Press(QPoint(180, 59));
        f.Release(QPoint(180, 59));
        f.Press(QPoint(199, 199));
        // The 2 comes from the bar press before; neither its release nor this press cleared it.
        QCOMPARE(f.wheel->m_nZone, 2);
        f.Move(QPoint(180, 178));
        QCOMPARE(f.wheel->m_hsv.v, 0);
        QCOMPARE(f.Colour(), QColor(0, 0, 0));
    }

    void hueOnBlackGivesFullValue()
    {
        PickerFixture f;
        f.wheel->SetColor(Qt::black, true);
        QCOMPARE(f.Controls(), QColor(0, 0, 0));
        // The rim 80 pixels above the centre; hue runs from 0 at the right to 90 at the top. Black
        // has value 0, so a new hue alone would still be black, which is why the value has to rise
        // to 255.
        f.Press(QPoint(85, 20)); // top of the wheel: hue 90
        QCOMPARE(f.wheel->m_hsv.h, 90);
        QCOMPARE(f.wheel->m_hsv.v, 255);
        QVERIFY(f.Colour() != QColor(0, 0, 0));
        QCOMPARE(f.Controls(), f.Colour());
    }

    void presetBars()
    {
        PickerFixture f;
        int menus = 0;
        // The hook triggers no action, so the test calls OnSaveColor itself later. A failed
        // QCOMPARE in here leaves only the lambda, and the test body runs on.
        CColorPresetBar::execMenu = [&](QMenu& menu, QPoint const&) {
            menus++;
            QCOMPARE(menu.actions().size(), 1);
            QCOMPARE(menu.actions()[0]->text(), QString("Save"));
        };
        CColorPresetBar* fixed = f.picker->m_pStdPresets;
        CColorPresetBar* saved = f.picker->m_pUserPresets;
        QCOMPARE(fixed->size(), QSize(213, 57));
        // A right click on the fixed bar applies the colour like a left one.
        QTest::mousePress(fixed, Qt::RightButton, Qt::NoModifier, fixed->m_rects[2].center());
        QCOMPARE(f.Colour(), QColor(0, 0, 255));
        QVERIFY(f.picker->m_pCheckColor->isChecked());
        QCOMPARE(menus, 0);
        // On the saved bar it applies nothing and offers Save.
        QTest::mousePress(saved, Qt::RightButton, Qt::NoModifier, saved->m_rects[5].center());
        QCOMPARE(menus, 1);
        QCOMPARE(f.Colour(), QColor(0, 0, 255));
        // OnSaveColor takes no slot: it stores the current colour in the one last right-clicked,
        // here 5, both in the bar and in the settings.
        saved->OnSaveColor();
        QCOMPARE(saved->m_colors[5], QColor(0, 0, 255));
        QCOMPARE(f.ini.clrPresets[5], QColor(0, 0, 255));

        // Kept in the settings file; a new picker reads it.
        QTemporaryDir dir;
        f.ini.filePath = dir.filePath("Tavrex.ini");
        f.ini.Write();
        CIniFile again;
        again.filePath = f.ini.filePath;
        again.Read();
        QCOMPARE(again.clrPresets[5], QColor(0, 0, 255));
        pIniFile = &again;
        CLiveColorPicker second(nullptr);
        QCOMPARE(second.m_pUserPresets->m_colors[5], QColor(0, 0, 255));
        // Must happen before the end of the test, where again is destroyed while f still lives.
        pIniFile = &f.ini;
    }

    // While the wheel is pressed the level controls do not feed it back.
    void levelsIgnoredWhileTheWheelIsPressed()
    {
        PickerFixture f;
        f.Press(QPoint(165, 100));
        f.picker->m_pGCtrl->m_pSpinBox->setValue(100);
        QCOMPARE(f.Colour(), QColor(255, 0, 0));
        f.Release(QPoint(165, 100));
        // Not 100 again: a spin box signals only when its value changes, so repeating the number
        // would send nothing to the wheel.
        f.picker->m_pGCtrl->m_pSpinBox->setValue(90);
        QCOMPARE(f.Colour(), QColor(255, 90, 0));
    }
};

TAVREX_TEST(TestLiveColor)
#include "tst_livecolor.moc"
