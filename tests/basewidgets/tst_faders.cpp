/*
 * Drives the vertical and horizontal faders with synthetic mouse and key events, and checks the
 * values they report and where their cursors come to rest. A typical test sizes a fader, since the
 * expected rows and columns depend on the size, attaches a spy to sliderMoved, sends events and
 * compares the recorded values with a list. Limits and values are written straight into the
 * fader's fields, and UpdateCurPos then brings the cursor in line with them. The last tests check
 * labels, background colours and the compiled-in pictures.
 */
#include "TestRegistry.h"
#include "base/IniFile.h"
#include "base/widgets/TavSlider.h"
#include <QSignalSpy>
#include <QTest>

namespace {
// Opens the faders' private state to the tests.
template <typename Fader> struct Open : Fader {
    // The accessors below reach the fader's members through this-> because the base class depends
    // on the template parameter, and an unqualified name would not be looked up there.
    Open(QString const& label, bool light)
        : Fader(label, light, nullptr)
    {
    }
    int pos() const { return this->m_nPos; }
    bool upPressed() const { return this->m_bUpPressed; }
    bool downPressed() const { return this->m_bDownPressed; }
    QString label() const { return this->m_strLabel; }
};
using Vertical = Open<CTavSlider>;
using Horizontal = Open<CHTavSlider>;

// Takes the first argument of each recorded signal in order of emission, so one comparison covers
// the values, their order and their number.
QList<int> Values(QSignalSpy const& spy)
{
    QList<int> values;
    for (auto const& args : spy)
        values << args.at(0).toInt();
    return values;
}

// Sends the move synchronously, so any signal it causes is in the spy on return. The event reports
// the left button as held whatever was pressed or released before. A fader that ignores such a
// move therefore does so from its own drag state, not from the button mask.
void Move(QWidget* w, QPoint const& point)
{
    QMouseEvent move(QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}

// Records the keys that reach it through its child.
struct KeyParent : QWidget {
    int keys = 0;
    void keyPressEvent(QKeyEvent*) override { keys++; }
};
}

class TestFaders : public QObject {
    Q_OBJECT

private slots:
    // A 300-pixel fader: bottom 274, top limit 41, span 234.
    void verticalPressMapsRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("pos");
        // Inside the track the expected value is (274 - row) * 255 / 234, cut to an integer, and
        // the cursor stays on the pressed row. Row 157 gives 117 * 255 / 234 = 127.5, so 127.
        QTest::newRow("below bottom") << 275 << 0 << 274;
        QTest::newRow("bottom") << 274 << 0 << 274;
        // The top limit itself does not reach the maximum: 233 * 255 / 234 is 253.9, cut to 253.
        // One row higher counts as past the end and gives the full 255, while the cursor is held
        // at 41.
        QTest::newRow("top limit") << 41 << 253 << 41;
        QTest::newRow("above top") << 40 << 255 << 41;
        QTest::newRow("middle") << 157 << 127 << 157;
        QTest::newRow("below value window") << 29 << 255 << 41;
    }
    void verticalPressMapsRows()
    {
        QFETCH(int, row);
        QFETCH(int, value);
        QFETCH(int, pos);
        Vertical s("Red", false);
        s.resize(34, 300);
        QSignalSpy spy(&s, &CTavSliderBase::sliderMoved);
        QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(17, row));
        // One press must report exactly one value, so a second emission fails here just as a wrong
        // value does.
        QCOMPARE(Values(spy), QList<int>{value});
        QCOMPARE(s.m_nValue, value);
        QCOMPARE(s.pos(), pos);
    }

    // Owner-set values: out of range at the nearest end, an empty range at the minimum.
    void verticalPositionFromValue_data()
    {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("pos");
        QTest::newRow("minimum") << 0 << 255 << 0 << 274;
        // The inverse mapping is 274 - 234 * (value - min) / (max - min). The maximum would land
        // on 40, one row above the track, and is held at 41.
        QTest::newRow("maximum") << 0 << 255 << 255 << 41;
        QTest::newRow("middle") << 0 << 100 << 50 << 157;
        QTest::newRow("above range") << 0 << 255 << 400 << 41;
        QTest::newRow("below range") << 10 << 255 << 0 << 274;
        // With equal limits the mapping would divide by zero, so the cursor has to be placed
        // without it.
        QTest::newRow("empty range") << 7 << 7 << 7 << 274;
    }
    void verticalPositionFromValue()
    {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, value);
        QFETCH(int, pos);
        Vertical s(QString(), true);
        s.resize(34, 300);
        QSignalSpy spy(&s, &CTavSliderBase::sliderMoved);
        s.m_nMin = min;
        s.m_nMax = max;
        s.m_nValue = value;
        // Assigning the fields does not move the cursor; this call does. It must stay silent, as
        // the spy count below checks, so that an owner setting a value gets no sliderMoved back.
        s.UpdateCurPos();
        QCOMPARE(s.pos(), pos);
        QCOMPARE(spy.count(), 0);
    }

    void emptyRangePressGivesTheMinimum()
    {
        Vertical v(QString(), false);
        v.resize(34, 300);
        Horizontal h(QString(), false);
        h.resize(200, 34);
        // In the track, then past the maximum's end.
        const std::tuple<CTavSliderBase*, QPoint, QPoint> presses[] = {{&v, QPoint(17, 157), QPoint(17, 35)},
                                                                       {&h, QPoint(100, 20), QPoint(180, 20)}};
        // Both faders go through their common base, so the same steps run on each. The second
        // press lies beyond the track, at row 35 above limit 41 and at column 180 right of limit
        // 177, where a normal range would give its maximum.
        for (auto const& [s, inside, beyond] : presses) {
            s->m_nMin = s->m_nMax = 7;
            QSignalSpy spy(s, &CTavSliderBase::sliderMoved);
            QTest::mousePress(s, Qt::LeftButton, {}, inside);
            QTest::mousePress(s, Qt::LeftButton, {}, beyond);
            QCOMPARE(Values(spy), QList<int>({7, 7}));
            // Recomputes the cursor from the value, so the checks below see the minimum's end, 274
            // and 22, and not the place of the last press.
            s->UpdateCurPos();
        }
        QCOMPARE(v.pos(), 274);
        QCOMPARE(h.pos(), 22);
    }

    // Only a press in the track zone drags; a press below the value window
    // but outside the zone still jumps once.
    void dragFollowsOnlyFromTheTrack()
    {
        Vertical s("Red", false);
        s.resize(34, 300);
        QSignalSpy spy(&s, &CTavSliderBase::sliderMoved);
        QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(17, 20)); // value window
        Move(&s, QPoint(17, 157));
        QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(17, 157));
        QCOMPARE(spy.count(), 0);
        // The press in the value window neither reported nor stored anything, and the move after
        // it did not start a drag.
        QCOMPARE(s.m_nValue, 0);

        QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(17, 30)); // above the zone
        Move(&s, QPoint(17, 157));
        QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(17, 157));
        // The jump to the maximum is the only report: the move to row 157 would have added 127 had
        // this press started a drag.
        QCOMPARE(Values(spy), QList<int>{255});

        spy.clear();
        QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(17, 157));
        // The column changes from 17 to 5 during the drag without effect, as only the row counts.
        // Row 41 gives 253, and row 290, below the track, gives the minimum.
        Move(&s, QPoint(5, 41));
        Move(&s, QPoint(5, 290));
        QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(5, 290));
        // Comes after the release and must add nothing, although the event still reports the left
        // button as held.
        Move(&s, QPoint(5, 157));
        QCOMPARE(Values(spy), QList<int>({127, 253, 0}));
    }

    void stepButtons()
    {
        Vertical s("X", false);
        s.resize(34, 300);
        QSignalSpy spy(&s, &CTavSliderBase::sliderMoved);
        s.m_nValue = 255;
        s.UpdateCurPos();
        // At the maximum the up button has nothing to add and stays silent, yet it still goes into
        // its pressed state, which lasts until the release.
        QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(17, 5));
        QCOMPARE(spy.count(), 0);
        QVERIFY(s.upPressed());
        Move(&s, QPoint(17, 157)); // a press on a button never drags
        QCOMPARE(spy.count(), 0);
        QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(17, 157));
        QVERIFY(!s.upPressed());

        s.m_nValue = 10;
        s.UpdateCurPos();
        QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(17, 295));
        QVERIFY(s.downPressed());
        QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(17, 295));
        QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(17, 0));
        QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(17, 0));
        // Starting from 10, the down button gives 9 and the two up presses give 10 and 11. The
        // silent press at 255 and the move after it left nothing in the spy.
        QCOMPARE(Values(spy), QList<int>({9, 10, 11}));
        // Integer division takes 234 * 11 / 255 to 10, so the cursor stands at 264.
        QCOMPARE(s.pos(), 274 - 234 * 11 / 255);
    }

    // Every key press emits, also when the range end holds the value.
    void keys_data()
    {
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QList<int>>("emitted");
        // The first Plus would go past 255 and is cut to it. The second cannot change the value
        // but reports 255 again.
        QTest::newRow("plus at 253") << false << 253 << QList<int>{Qt::Key_Plus, Qt::Key_Plus} << QList<int>{255, 255};
        QTest::newRow("minus at 3") << false << 3 << QList<int>{Qt::Key_Minus, Qt::Key_Down} << QList<int>{0, 0};
        // Arrow keys step by one, and Left and Right work on the vertical fader as well.
        QTest::newRow("arrows") << false << 100 << QList<int>{Qt::Key_Up, Qt::Key_Right, Qt::Key_Left}
                                << QList<int>{101, 102, 101};
        QTest::newRow("h 0..64 top") << true << 62 << QList<int>{Qt::Key_Plus, Qt::Key_Right} << QList<int>{64, 64};
        QTest::newRow("h 0..64 bottom") << true << 2 << QList<int>{Qt::Key_Minus, Qt::Key_Left} << QList<int>{0, 0};
    }
    void keys()
    {
        QFETCH(bool, horizontal);
        QFETCH(int, start);
        QFETCH(QList<int>, keys);
        QFETCH(QList<int>, emitted);
        Vertical v("Red", false);
        Horizontal h("dX", false);
        // The two faders are unrelated pointer types to the conditional operator, so one is cast
        // to the base and the other then converts to it.
        CTavSliderBase* s = horizontal ? static_cast<CTavSliderBase*>(&h) : &v;
        if (horizontal)
            h.m_nMax = 64;
        // The value is set without UpdateCurPos, so the expected lists hold only if keys count
        // from m_nValue and not from the cursor.
        s->m_nValue = start;
        QSignalSpy spy(s, &CTavSliderBase::sliderMoved);
        for (int key : keys)
            QTest::keyClick(s, Qt::Key(key));
        QCOMPARE(Values(spy), emitted);
        QCOMPARE(s->m_nValue, emitted.last());
    }

    void otherKeysAreConsumed()
    {
        KeyParent parent;
        // The parent owns the slider and deletes it, and the parent link is also the way an
        // ignored key would travel.
        auto* s = new CTavSlider("Red", false, &parent);
        QSignalSpy spy(s, &CTavSliderBase::sliderMoved);
        QTest::keyClick(s, Qt::Key_A);
        QTest::keyClick(s, Qt::Key_Space);
        QCOMPARE(parent.keys, 0);
        QCOMPARE(spy.count(), 0);
    }

    // 200 pixels wide: left limit 22, right limit 177, span 156.
    void horizontalPressMapsColumns_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("pos");
        QTest::newRow("left of limit") << 21 << 0 << 22;
        QTest::newRow("left limit") << 22 << 0 << 22;
        // With a range of 0 to 64 the expected value is (column - 22) * 64 / 156. Column 177 gives
        // 155 * 64 / 156 = 63.6, cut to 63, so only a press right of the limit reaches 64. Column
        // 100 gives exactly 32.
        QTest::newRow("right limit") << 177 << 63 << 177;
        QTest::newRow("right of limit") << 178 << 64 << 177;
        QTest::newRow("middle") << 100 << 32 << 100;
    }
    void horizontalPressMapsColumns()
    {
        QFETCH(int, column);
        QFETCH(int, value);
        QFETCH(int, pos);
        Horizontal s("dX", false);
        s.resize(200, 34);
        s.m_nMax = 64;
        QSignalSpy spy(&s, &CTavSliderBase::sliderMoved);
        QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(column, 20));
        // A press in the label band is ignored, so the list below still holds the single value of
        // the first press.
        QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(column, 14)); // in the label band
        QCOMPARE(Values(spy), QList<int>{value});
        QCOMPARE(s.pos(), pos);
        s.m_nValue = 64;
        s.UpdateCurPos();
        // The value 64 would map to 22 + 156 = 178 and is held at the right limit.
        QCOMPARE(s.pos(), 177);
    }

    void horizontalStepButtons()
    {
        Horizontal s(QString(), true);
        s.resize(200, 34);
        s.m_nMax = 64;
        QSignalSpy spy(&s, &CTavSliderBase::sliderMoved);
        QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(5, 20)); // down at the minimum
        QVERIFY(s.downPressed());
        QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(5, 20));
        QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(195, 20));
        QVERIFY(s.upPressed());
        // The down press at the minimum reported nothing, so the single entry is the up button's
        // step from 0 to 1.
        QCOMPARE(Values(spy), QList<int>{1});
    }

    void labelsAndBackground()
    {
        const QColor theme = pIniFile->themeColor;
        pIniFile->themeColor = QColor(90, 100, 110);
        Vertical dark("Red", false);
        Vertical light("Red", true);
        Horizontal h("dX", false);
        // The faders take the theme colour when constructed, so the shared setting can be put back
        // at once. Restoring it before the first check matters, because a failed QCOMPARE leaves
        // the function and would let the changed colour reach later tests.
        pIniFile->themeColor = theme;
        // The vertical fader turns its label to upper case, while the horizontal one keeps it as
        // given.
        QCOMPARE(dark.label(), QString("RED"));
        QCOMPARE(h.label(), QString("dX"));
        QCOMPARE(dark.m_clrBackground, QColor(90, 100, 110));
        for (Vertical* s : {&dark, &light}) {
            s->resize(34, 300);
            s->UpdateBackground();
        }
        QCOMPARE(dark.grab().toImage().pixelColor(33, 200), QColor(90, 100, 110));
        // The light fader was built under the same theme colour but paints its own fixed one.
        QCOMPARE(light.grab().toImage().pixelColor(33, 200), QColor(205, 205, 200));
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        const QSize level(34, 10);
        for (const char* name : {"SliderCenter", "Level", "RLevel", "GLevel", "BLevel", "CLevel", "MLevel", "YLevel",
                                 "WLevel"})
            QTest::newRow(name) << QString("Sliders/TavSlider/%1.png").arg(name) << level;
        QTest::newRow("top") << "Sliders/TavSlider/SliderTop.png" << QSize(34, 38);
        QTest::newRow("top sel") << "Sliders/TavSlider/SliderTopSel.png" << QSize(34, 38);
        QTest::newRow("bot") << "Sliders/TavSlider/SliderBot.png" << QSize(34, 24);
        QTest::newRow("bot sel") << "Sliders/TavSlider/SliderBotSel.png" << QSize(34, 24);
        QTest::newRow("cursor") << "Sliders/TavSlider/Cursor.png" << QSize(34, 20);
        QTest::newRow("h left") << "Sliders/TavSlider/HSliderLeft.png" << QSize(26, 34);
        QTest::newRow("h left sel") << "Sliders/TavSlider/HSliderLeftSel.png" << QSize(26, 34);
        QTest::newRow("h center") << "Sliders/TavSlider/HSliderCenter.png" << QSize(20, 34);
        QTest::newRow("h right") << "Sliders/TavSlider/HSliderRight.png" << QSize(46, 34);
        QTest::newRow("h right sel") << "Sliders/TavSlider/HSliderRightSel.png" << QSize(46, 34);
        QTest::newRow("h cursor") << "Sliders/TavSlider/HCursor.png" << QSize(20, 34);
        QTest::newRow("h level") << "Sliders/TavSlider/HLevel.png" << QSize(10, 34);
        QTest::newRow("plus") << "Icons/Plus.png" << QSize(16, 16);
        QTest::newRow("minus") << "Icons/Moins.png" << QSize(16, 16);
        QTest::newRow("xlr") << "Icons/XLR.png" << QSize(32, 32);
    }
    void pictures()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        // A picture missing from the resources loads as a null pixmap of size 0 x 0, so this also
        // checks that the file is there.
        QCOMPARE(QPixmap(":/Tavrex/Images/" + name).size(), size);
    }

    // The pressed pieces differ from the plain ones.
    void pressedPiecesShowPressed()
    {
        for (const char* piece : {"SliderTop", "SliderBot", "HSliderLeft", "HSliderRight"}) {
            const QString dir = ":/Tavrex/Images/Sliders/TavSlider/";
            // Two missing files would load as equal null images and fail here too; the message
            // names the piece.
            QVERIFY2(QImage(dir + piece + ".png") != QImage(dir + piece + "Sel.png"), piece);
        }
    }
};
TAVREX_TEST(TestFaders)
#include "tst_faders.moc"
