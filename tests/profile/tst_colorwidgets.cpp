/*
 * Checks the colour picker, its wheel, level controls and preset rows by sending synthetic mouse
 * input and reading the widgets' members directly. A typical test shows a picker through Picker,
 * sets a starting colour silently, attaches a signal spy, acts, and then compares the wheel's
 * colour with the spin boxes and the last reported signal. Drags and context menus, which would
 * block, go through replaceable hooks. Those hooks and the preset colours in pIniFile outlive a
 * single test, so they are put back afterwards.
 */
#include "TestRegistry.h"
#include "base/IniFile.h"
#include "base/VXTranslate.h"
#include "base/widgets/SmallControls.h"
#include "show/VXColor.h"
#include "ui/profile/ColorWidgets.h"
#include "ui/profile/PresetPayload.h"
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

// QCOMPARE finds this overload by argument-dependent lookup when it prints HSVColor values, so it
// stays outside the unnamed namespace below. The buffer is allocated by QTest::toString and freed
// by the test library.
char* toString(HSVColor const& c)
{
    return QTest::toString(QString("(%1, %2, %3)").arg(c.h).arg(c.s).arg(c.v));
}

namespace {
using Rgb = std::array<int, 3>;

Rgb Spins(CColorPicker const& picker)
{
    return {picker.m_pRCtrl->m_pSpinBox->value(), picker.m_pGCtrl->m_pSpinBox->value(),
            picker.m_pBCtrl->m_pSpinBox->value()};
}

Rgb Of(QColor const& c)
{
    return {c.red(), c.green(), c.blue()};
}

// A picker whose wheel measures 200 x 200: centre (85, 100), brightness bar
// (174, 59) to (193, 178).
struct Picker {
    CColorPicker picker;
    CColorCircle* wheel;
    explicit Picker(bool drag = true) : picker(drag, nullptr), wheel(picker.m_pColorCircle)
    {
        // show() can lay out the children and give the wheel another size, so the fixed 200 x 200
        // is set last. The pixel coordinates in the tests hold for this size only.
        picker.resize(420, 320);
        picker.show();
        wheel->resize(200, 200);
    }
};

// The drags started while it lives, without waiting for a drop.
struct DragRecorder {
    // Copies of what the tests need, taken while the hook runs, because the QDrag need not outlive
    // that call.
    struct Drag {
        CPresetPayload payload;
        QSize picture;
        QPoint hotSpot;
        Qt::DropActions actions;
    };
    QList<Drag> drags;
    DragRecorder()
    {
        // The lambda keeps this, so a recorder must stay where it was built. IgnoreAction tells
        // the widget that nobody accepted the drag.
        execPresetDrag = [this](QDrag& drag, Qt::DropActions actions) {
            Drag d;
            d.payload.Read(drag.mimeData());
            d.picture = drag.pixmap().size();
            d.hotSpot = drag.hotSpot();
            d.actions = actions;
            drags << d;
            return Qt::IgnoreAction;
        };
    }
    // Clears the hook before the captured pointer dangles. An earlier hook is not restored, so
    // recorders cannot be nested.
    ~DragRecorder() { execPresetDrag = nullptr; }
};

// A move with the left button held; QTest moves only the cursor.
void Move(QWidget* w, QPoint const& point)
{
    // A move changes no button, hence NoButton, while the held left button is given in the buttons
    // state. sendEvent delivers at once, so the event may live on the stack.
    QMouseEvent move(QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}

QPoint Slot(int k)
{
    return QPoint(5 + (k % 8) * 26 + 10, 5 + (k / 8) * 26 + 10);
}
}

// Qt Test runs the private slots as tests and takes their rows from the slots ending in _data.
// init and cleanup run around each row, initTestCase once.
class TestColorWidgets : public QObject {
    Q_OBJECT
private:
    // The settings' preset colours from before the current test. A failed QCOMPARE leaves the test
    // early, but cleanup still runs and writes them back.
    std::array<QColor, CIniFile::NbColorPresets> savedPresets;

private slots:
    void initTestCase()
    {
        // Texts come from this folder in language 0; saveUserColour compares the menu entry "Save"
        // with them.
        CVXTranslate::SetResFolder(":/Tavrex/Resources/");
        CVXTranslate::SetLanguage(0);
    }
    void init() { savedPresets = pIniFile->clrPresets; }
    void cleanup()
    {
        pIniFile->clrPresets = savedPresets;
        // Menu hooks set in the tests capture locals by reference, so one left in place would
        // refer to dead variables.
        CColorPresetBar::execMenu = nullptr;
    }

    void wheelGeometry()
    {
        Picker p;
        CColorCircle* w = p.wheel;
        // The 160-pixel disc starts at (5, 20), so its centre is (5 + 80, 20 + 80). A QRect built
        // from two points includes both corners: the bar has 193 - 174 + 1 = 20 columns and 178 -
        // 59 + 1 = 120 rows.
        QCOMPARE(w->m_ptCentre, QPoint(85, 100));
        QCOMPARE(w->m_rcWhole, QRect(QPoint(5, 20), QPoint(194, 179)));
        QCOMPARE(w->m_rcColor, QRect(QPoint(169, 20), QPoint(198, 49)));
        QCOMPARE(w->m_rcBright, QRect(QPoint(174, 59), QPoint(193, 178)));
        // White: value 255 puts the 8-pixel marker at the bar's top.
        QCOMPARE(w->m_rcBrightMarker, QRect(QPoint(174, 55), QPoint(193, 62)));
        QCOMPARE(w->m_ptWheel, w->m_ptCentre);
    }

    // Press (and an optional drag) on a wheel that starts at the given colour.
    void wheelPointer_data()
    {
        QTest::addColumn<QColor>("start");
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("hue");
        QTest::addColumn<int>("saturation");
        QTest::addColumn<int>("value");
        // Marks a row without a drag. wheelPointer tests x alone, since a real target may have a
        // negative y, as in "beyond the rim".
        const QPoint none(-1, -1);
        const QColor black(0, 0, 0);
        const QColor white(255, 255, 255);
        // Black has value 0, at which any hue would still be black, so a pick on the disc has to
        // raise the value to 255.
        QTest::newRow("centre of black: white") << black << QPoint(85, 100) << none << white << 0 << 0 << 255;
        QTest::newRow("rim right of black: red") << black << QPoint(165, 100) << none << QColor(255, 0, 0) << 0 << 255 << 255;
        // Hue runs counter-clockwise from the right, so straight up is 90. The target is 120
        // pixels from the centre, past the radius of 80, and saturation stops at 255.
        QTest::newRow("beyond the rim") << white << QPoint(85, 60) << QPoint(85, -20) << QColor(127, 255, 0) << 90 << 255 << 255;
        // Straight down is hue 270, and 40 of 80 pixels give 40 * 255 / 80 = 127 after truncation.
        QTest::newRow("below centre, half way") << white << QPoint(85, 140) << none << QColor(191, 128, 255) << 270 << 127 << 255;
        QTest::newRow("bar bottom row") << white << QPoint(180, 178) << none << black << 0 << 0 << 0;
        // The bar counts up from 0 at y = 178. Its top row is 119 rows higher, 119 * 255 / 120 =
        // 252, so a click there falls short of the 255 that the drag above the bar reaches.
        QTest::newRow("bar top row") << white << QPoint(180, 59) << none << QColor(252, 252, 252) << 0 << 0 << 252;
        QTest::newRow("bar dragged above") << black << QPoint(180, 120) << QPoint(180, 20) << white << 0 << 0 << 255;
        QTest::newRow("bar dragged below") << white << QPoint(180, 120) << QPoint(180, 199) << black << 0 << 0 << 0;
        // y = 179 is one row past the bar. A press that starts there has no effect, even when the
        // pointer then moves onto the bar.
        QTest::newRow("just below the bar") << QColor(10, 20, 30) << QPoint(180, 179) << QPoint(180, 120)
                                            << QColor(10, 20, 30) << 210 << 170 << 30;
        QTest::newRow("just above the bar") << QColor(10, 20, 30) << QPoint(180, 58) << QPoint(180, 120)
                                            << QColor(10, 20, 30) << 210 << 170 << 30;
        QTest::newRow("outside the area") << QColor(10, 20, 30) << QPoint(2, 100) << QPoint(85, 100)
                                          << QColor(10, 20, 30) << 210 << 170 << 30;
    }
    void wheelPointer()
    {
        QFETCH(QColor, start);
        QFETCH(QPoint, press);
        QFETCH(QPoint, move);
        QFETCH(QColor, colour);
        QFETCH(int, hue);
        QFETCH(int, saturation);
        QFETCH(int, value);
        Picker p;
        // Silent, and done before the spy exists, so the signals counted below come from the
        // pointer.
        p.wheel->SetColor(start, true);
        QSignalSpy spy(&p.picker, &CColorPicker::colorChanged);
        QTest::mousePress(p.wheel, Qt::LeftButton, {}, press);
        if (move.x() >= 0)
            Move(p.wheel, move);
        QTest::mouseRelease(p.wheel, Qt::LeftButton, {}, move.x() >= 0 ? move : press);
        QCOMPARE(p.wheel->GetColor(), colour);
        QCOMPARE(p.wheel->m_hsv, HSVColor(hue, saturation, value));
        QCOMPARE(Spins(p.picker), Of(colour));
        // A signal is due exactly when the final colour differs from the start. A drag may also
        // report colours on the way, so the last one is compared.
        QCOMPARE(spy.isEmpty(), colour == start);
        if (!spy.isEmpty())
            QCOMPARE(spy.last(), QVariantList({colour.red(), colour.green(), colour.blue()}));
        // The marker is pulled back to the rim: 80 pixels straight above (85, 100) is (85, 20).
        if (QTest::currentDataTag() == QByteArray("beyond the rim"))
            QCOMPARE(p.wheel->m_ptWheel, QPoint(85, 20));
    }

    // What a press on the wheel picks is the picture's colour under the pointer.
    void wheelPictureShowsThePick()
    {
        const QImage picture(":/Tavrex/Images/Patch/ColorPicker/ColorPicker.png");
        QCOMPARE(picture.size(), QSize(160, 160));
        QCOMPARE(picture.pixelColor(0, 0).alpha(), 0);
        Picker p;
        const QPoint corner = p.wheel->m_rcWhole.topLeft();
        for (QPoint at : {QPoint(80, 80), QPoint(159, 80), QPoint(80, 1), QPoint(20, 50), QPoint(100, 150), QPoint(130, 120)}) {
            // Adding the corner (5, 20) turns picture into widget coordinates, so (80, 80) lands
            // on the centre (85, 100). The picker starts white, at value 255, so the picks have
            // the picture's full brightness.
            QTest::mouseClick(p.wheel, Qt::LeftButton, {}, corner + at);
            QCOMPARE(picture.pixelColor(at), p.wheel->GetColor());
        }
    }

    void levelControls()
    {
        Picker p;
        p.wheel->SetColor(Qt::black, true);
        QSignalSpy spy(&p.picker, &CColorPicker::colorChanged);
        p.picker.m_pRCtrl->m_pSpinBox->setValue(200);
        QCOMPARE(p.wheel->GetColor(), QColor(200, 0, 0));
        QCOMPARE(p.wheel->m_hsv, HSVColor(0, 255, 200));
        // One change gives one report, although spin box and wheel update each other.
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0], QVariantList({200, 0, 0}));

        // While the wheel's button is down, the wheel sets the levels, not the reverse.
        QTest::mousePress(p.wheel, Qt::LeftButton, {}, QPoint(300, 300));
        // (300, 300) is outside the 200 x 200 wheel, so the press above picks no colour and leaves
        // just the held button.
        p.picker.m_pGCtrl->m_pSpinBox->setValue(90);
        QCOMPARE(p.wheel->GetColor(), QColor(200, 0, 0));
        QTest::mouseRelease(p.wheel, Qt::LeftButton, {}, QPoint(300, 300));
        p.picker.m_pBCtrl->m_pSlider->setValue(40);
        // Green is still 0: the 90 entered during the press does not come back with the blue
        // change.
        QCOMPARE(p.wheel->GetColor(), QColor(200, 0, 40));
    }

    // A grey from outside: hue and saturation 0, the point on the centre;
    // silent, the picker shows it and reports nothing.
    void colourFromOutside_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("reported") << false;
        QTest::newRow("silent") << true;
    }
    void colourFromOutside()
    {
        QFETCH(bool, silent);
        Picker p;
        p.wheel->SetColor(QColor(10, 200, 30), true);
        QSignalSpy spy(&p.picker, &CColorPicker::colorChanged);
        p.wheel->SetColor(QColor(128, 128, 128), silent);
        // QColor gives hue -1 for a grey; the wheel stores 0 instead.
        QCOMPARE(p.wheel->m_hsv, HSVColor(0, 0, 128));
        QCOMPARE(p.wheel->m_ptWheel, p.wheel->m_ptCentre);
        QCOMPARE(Spins(p.picker), Rgb({128, 128, 128}));
        QCOMPARE(spy.isEmpty(), silent);
        for (QVariantList const& args : spy)
            QCOMPARE(args, QVariantList({128, 128, 128}));
        // The flag must be down again after the call, or later picks would go unreported.
        QVERIFY(!p.wheel->m_bSilentUpdate);
    }

    void rowGeometry_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QRect>("rect");
        // Slots are 21 pixels wide with gaps and margin of 5. Sixteen make two lines of eight: 5 +
        // 8 * 26 = 213 by 5 + 2 * 26 = 57. Three shrink the row to 5 + 3 * 26 = 83.
        QTest::newRow("16, first") << 16 << QSize(213, 57) << 0 << QRect(5, 5, 21, 21);
        QTest::newRow("16, end of row") << 16 << QSize(213, 57) << 7 << QRect(187, 5, 21, 21);
        QTest::newRow("16, second row") << 16 << QSize(213, 57) << 8 << QRect(5, 31, 21, 21);
        QTest::newRow("16, last") << 16 << QSize(213, 57) << 15 << QRect(187, 31, 21, 21);
        QTest::newRow("3") << 3 << QSize(83, 31) << 2 << QRect(57, 5, 21, 21);
        QTest::newRow("10, remainder row") << 10 << QSize(213, 57) << 9 << QRect(31, 31, 21, 21);
    }
    void rowGeometry()
    {
        QFETCH(int, count);
        QFETCH(QSize, size);
        QFETCH(int, slot);
        QFETCH(QRect, rect);
        CColorPicker picker(false, nullptr);
        CColorPresetBar row(count, false, false, &picker);
        QCOMPARE(row.size(), size);
        QCOMPARE(row.m_rects[slot], rect);
    }

    void rowsSetThePicker()
    {
        Picker p;
        QCOMPARE(p.picker.m_pStdPresets->m_colors[2], QColor(0, 0, 255));
        QCOMPARE(p.picker.m_pStdPresets->m_colors[14], QColor(160, 160, 164));
        int menus = 0;
        CColorPresetBar::execMenu = [&](QMenu&, QPoint const&) { menus++; };
        QSignalSpy spy(&p.picker, &CColorPicker::colorChanged);
        QTest::mouseClick(p.picker.m_pStdPresets, Qt::LeftButton, {}, Slot(2));
        QCOMPARE(p.wheel->GetColor(), QColor(0, 0, 255));
        QCOMPARE(spy.last(), QVariantList({0, 0, 255}));
        // A right click on the standard row picks too, without a menu.
        QTest::mouseClick(p.picker.m_pStdPresets, Qt::RightButton, {}, Slot(9));
        QCOMPARE(p.wheel->GetColor(), QColor(128, 0, 128));
        QCOMPARE(spy.last(), QVariantList({128, 0, 128}));
        // The gap between two slots picks nothing.
        const int count = spy.size();
        // Slot 0 ends at x = 25 and slot 1 starts at 31, so x = 28 hits neither. -1 in m_nPressed
        // means no slot.
        QTest::mouseClick(p.picker.m_pStdPresets, Qt::LeftButton, {}, QPoint(28, 15));
        QCOMPARE(spy.size(), count);
        QCOMPARE(p.picker.m_pStdPresets->m_nPressed, -1);
        QCOMPARE(menus, 0);
    }

    void saveUserColour()
    {
        // Comes before the Picker, whose user row takes its colours from the settings when built.
        pIniFile->clrPresets[6] = Qt::white;
        Picker p;
        p.wheel->SetColor(QColor(10, 20, 30), true);
        QStringList offered;
        CColorPresetBar::execMenu = [&](QMenu& menu, QPoint const&) {
            for (QAction* a : menu.actions())
                offered << a->text();
            menu.actions().first()->trigger();
        };
        QSignalSpy spy(&p.picker, &CColorPicker::colorChanged);
        QTest::mouseClick(p.picker.m_pUserPresets, Qt::RightButton, {}, Slot(6));
        QCOMPARE(offered, QStringList{"Save"});
        QCOMPARE(p.picker.m_pUserPresets->m_colors[6], QColor(10, 20, 30));
        QCOMPARE(pIniFile->clrPresets[6], QColor(10, 20, 30));
        QVERIFY(spy.isEmpty());

        // A second picker reads the settings afresh, which shows that the save went beyond the
        // first row.
        CColorPicker later(false, nullptr);
        QCOMPARE(later.m_pUserPresets->m_colors[6], QColor(10, 20, 30));
        QCOMPARE(later.m_pUserPresets->m_colors[5], pIniFile->clrPresets[5]);

        // A left click on the user row picks its colour.
        QTest::mouseClick(later.m_pUserPresets, Qt::LeftButton, {}, Slot(6));
        QCOMPARE(later.m_pColorCircle->GetColor(), QColor(10, 20, 30));

        // Slots past the settings' 16 are kept by the row alone.
        CColorPresetBar wide(20, true, false, &p.picker);
        const auto before = pIniFile->clrPresets;
        const auto positions = pIniFile->posPresets;
        // OnSaveColor stores into the pressed slot, set by hand here. Index 17 is past the 16
        // stored colours, so both settings arrays are compared whole to catch a stray write.
        wide.m_nPressed = 17;
        wide.OnSaveColor();
        QCOMPARE(wide.m_colors[17], QColor(10, 20, 30));
        QVERIFY(pIniFile->clrPresets == before);
        QVERIFY(pIniFile->posPresets == positions);
    }

    void colourDrags()
    {
        DragRecorder rec;
        Picker p;
        p.wheel->SetColor(QColor(255, 0, 0), true);
        // (180, 30) is inside the colour square, x 169 to 198 and y 20 to 49. The drag starts on
        // the press; no move is needed.
        QTest::mousePress(p.wheel, Qt::LeftButton, {}, QPoint(180, 30));
        QTest::mouseRelease(p.wheel, Qt::LeftButton, {}, QPoint(180, 30));
        QCOMPARE(rec.drags.size(), 1);
        // Refers into the list, which the next drag extends, so it is read before then.
        DragRecorder::Drag const& d = rec.drags[0];
        QCOMPARE(d.payload.type, 1);
        QCOMPARE(d.payload.name, QString("Color"));
        QCOMPARE(d.payload.iconPath, QString());
        QCOMPARE(d.payload.effectType, 0);
        // Colours travel as 32-bit ARGB, so opaque red is negative as a qint32. The OR below
        // checks in one go that the other three are 0.
        QCOMPARE(d.payload.colors[0], qint32(0xFFFF0000u));
        QCOMPARE(d.payload.colors[1] | d.payload.colors[2] | d.payload.colors[3], 0);
        QCOMPARE(d.payload.picture.size(), QSize(48, 48));
        QCOMPARE(d.payload.picture.toImage().pixelColor(47, 47), QColor(255, 0, 0));
        QCOMPARE(d.picture, QSize(48, 48));
        QCOMPARE(d.hotSpot, QPoint(24, 24));
        QCOMPARE(d.actions, Qt::DropActions(Qt::MoveAction));

        // A pressed slot drags once; the drag clears the pressed slot.
        CColorPresetBar* row = p.picker.m_pStdPresets;
        QTest::mousePress(row, Qt::LeftButton, {}, Slot(3));
        Move(row, Slot(3) + QPoint(5, 0));
        Move(row, Slot(3) + QPoint(8, 0));
        QTest::mouseRelease(row, Qt::LeftButton, {}, Slot(3) + QPoint(8, 0));
        QCOMPARE(rec.drags.size(), 2);
        QCOMPARE(CPresetPayload::FromValue(rec.drags[1].payload.colors[0]), QColor(0, 255, 255));
        QCOMPARE(row->m_nPressed, -1);

        // A press between slots after a click on a slot drags nothing.
        QTest::mouseClick(row, Qt::LeftButton, {}, Slot(4));
        // Slot 4 was clicked last. If it were still remembered, the move would drag its colour.
        QTest::mousePress(row, Qt::LeftButton, {}, QPoint(28, 15));
        Move(row, QPoint(40, 15));
        QCOMPARE(rec.drags.size(), 2);
    }

    void noDragWhenDraggingIsOff()
    {
        DragRecorder rec;
        Picker p(false);
        QSignalSpy spy(&p.picker, &CColorPicker::colorChanged);
        QTest::mousePress(p.wheel, Qt::LeftButton, {}, QPoint(180, 30));
        Move(p.wheel, QPoint(185, 35));
        QTest::mouseRelease(p.wheel, Qt::LeftButton, {}, QPoint(185, 35));
        // No release follows: the press on a slot already picks its colour and gives the one
        // signal counted below.
        QTest::mousePress(p.picker.m_pUserPresets, Qt::LeftButton, {}, Slot(1));
        Move(p.picker.m_pUserPresets, Slot(1) + QPoint(6, 0));
        QVERIFY(rec.drags.isEmpty());
        QCOMPARE(spy.size(), 1); // the slot's click, not the swatch
    }
};

TAVREX_TEST(TestColorWidgets)
#include "tst_colorwidgets.moc"
