/*
 * Tests the direction pads, their pictures and the curve control by driving real widgets and
 * reading back members, signals and pixels. The pads get mouse clicks at given points. The curve
 * tests point m_pCurve at their data, call UpdateBackground and look for green in m_pBackground,
 * in that order, since the picture is drawn by that call. The curve's band runs from row 4 for
 * 65535 down to row 78 for 0.
 */
#include "TestRegistry.h"
#include "ui/effects/DirectionCtrl.h"
#include "ui/effects/DrawCurveCtrl.h"
#include <QSignalSpy>
#include <QtTest>

namespace {
const QColor kGreen(0, 255, 0);

// QColor drops the alpha of the pixel value, so comparisons see only red, green and blue.
QColor At(QPixmap const* picture, int x, int y)
{
    return QColor(picture->toImage().pixel(x, y));
}
}

class TestDirectionPads : public QObject {
    Q_OBJECT
private slots:
    // A direction of -1 marks a press that must change nothing, whether outside the areas or on
    // the current direction. Other rows pin which area wins: (95, 45) must give right-up, though
    // it is level with the centre press at (45, 45).
    void pressesPickByTableOrder_data()
    {
        QTest::addColumn<bool>("nineWay");
        QTest::addColumn<int>("start");
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<int>("direction");
        QTest::newRow("9 corner outside") << true << int(fullDirDown) << QPoint(5, 5) << -1;
        QTest::newRow("9 centre") << true << int(fullDirDown) << QPoint(45, 45) << int(fullDirCenter);
        QTest::newRow("9 up") << true << int(fullDirDown) << QPoint(45, 20) << int(fullDirUp);
        QTest::newRow("9 left") << true << int(fullDirDown) << QPoint(20, 45) << int(fullDirLeft);
        QTest::newRow("9 left-up") << true << int(fullDirDown) << QPoint(20, 20) << int(fullDirLeftUp);
        QTest::newRow("9 right-down") << true << int(fullDirDown) << QPoint(95, 95) << int(fullDirRightDown);
        QTest::newRow("9 right-up past right") << true << int(fullDirDown) << QPoint(95, 45) << int(fullDirRightUp);
        QTest::newRow("9 left-down") << true << int(fullDirDown) << QPoint(20, 90) << int(fullDirLeftDown);
        QTest::newRow("9 current") << true << int(fullDirDown) << QPoint(50, 70) << -1;
        // On the five-way pad, column 35 is the last of left and 36 the first of centre.
        QTest::newRow("5 left edge") << false << int(dirUp) << QPoint(35, 50) << int(dirLeft);
        QTest::newRow("5 centre edge") << false << int(dirUp) << QPoint(36, 50) << int(dirCenter);
        QTest::newRow("5 right") << false << int(dirUp) << QPoint(87, 63) << int(dirRight);
        QTest::newRow("5 down") << false << int(dirUp) << QPoint(34, 87) << int(dirDown);
        QTest::newRow("5 current") << false << int(dirUp) << QPoint(50, 12) << -1;
        QTest::newRow("5 outside") << false << int(dirUp) << QPoint(88, 50) << -1;
    }
    void pressesPickByTableOrder()
    {
        QFETCH(bool, nineWay);
        QFETCH(int, start);
        QFETCH(QPoint, press);
        QFETCH(int, direction);
        // Declared before the spy, so the spy goes first, while its widget still exists.
        std::unique_ptr<CDirectionPad> pad;
        std::unique_ptr<QSignalSpy> spy;
        // The casts are unchecked, so nineWay must agree with the class created below; a mismatch
        // would be undefined behaviour.
        auto current = [&]() -> int {
            return nineWay ? int(static_cast<CFullDirectionCtrl*>(pad.get())->m_nDirection)
                           : int(static_cast<CDirectionCtrl*>(pad.get())->m_nDirection);
        };
        if (nineWay) {
            auto* p = new CFullDirectionCtrl(eFullDirection(start));
            pad.reset(p);
            spy.reset(new QSignalSpy(p, &CFullDirectionCtrl::dirChanged));
        } else {
            auto* p = new CDirectionCtrl(eDirection(start));
            pad.reset(p);
            spy.reset(new QSignalSpy(p, &CDirectionCtrl::dirChanged));
        }
        QCOMPARE(pad->size(), QSize(100, 100));
        QTest::mouseClick(pad.get(), Qt::RightButton, {}, press);
        if (direction < 0) {
            QCOMPARE(current(), start);
            QCOMPARE(spy->count(), 0);
        } else {
            QCOMPARE(current(), direction);
            // A click is a press and a release, so one signal also shows that the release adds
            // none.
            QCOMPARE(spy->count(), 1);
            QCOMPARE(nineWay ? int(spy->at(0).at(0).value<eFullDirection>()) : int(spy->at(0).at(0).value<eDirection>()),
                     direction);
        }
    }

    // Each picture lights the part of the pad that chooses its direction.
    void picturesLightTheirHitArea_data()
    {
        // Up and FullDown have no row, because they serve as the counter-examples and would be
        // compared with themselves.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QPoint>("inside");
        QTest::newRow("Left") << "Left" << QPoint(14, 38);
        QTest::newRow("Center") << "Center" << QPoint(38, 38);
        QTest::newRow("Down") << "Down" << QPoint(63, 85);
        QTest::newRow("FullLeftUp") << "FullLeftUp" << QPoint(16, 16);
        QTest::newRow("FullRightDown") << "FullRightDown" << QPoint(95, 62);
        QTest::newRow("FullUp") << "FullUp" << QPoint(42, 14);
        QTest::newRow("FullCenter") << "FullCenter" << QPoint(42, 42);
    }
    void picturesLightTheirHitArea()
    {
        QFETCH(QString, file);
        QFETCH(QPoint, inside);
        const QImage image(":/Tavrex/Images/Directions/" + file + ".png");
        QCOMPARE(image.size(), QSize(100, 100));
        QCOMPARE(QColor(image.pixel(inside)), QColor(255, 170, 40));
        // A picture lit all over would pass the check above; this one needs the point unlit for
        // another direction.
        const QImage other(":/Tavrex/Images/Directions/" + QString(file.startsWith("Full") ? "FullDown" : "Up") + ".png");
        QVERIFY(QColor(other.pixel(inside)) != QColor(255, 170, 40));
    }

    void flatCurvesOnTheBandEdges_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("row");
        QTest::newRow("0") << 0 << 78;
        QTest::newRow("max") << 65535 << 4;
    }
    void flatCurvesOnTheBandEdges()
    {
        QFETCH(int, value);
        QFETCH(int, row);
        CDrawCurveCtrl c;
        QVector<int> curve(200, value);
        c.m_pCurve = curve.data();
        c.UpdateBackground();
        for (int x : {0, 57, 199}) {
            QCOMPARE(At(c.m_pBackground, x, row), kGreen);
            QVERIFY(At(c.m_pBackground, x, row == 78 ? 77 : 5) != kGreen);
        }
    }

    void rowsCappedIntoTheBand()
    {
        CDrawCurveCtrl c;
        QCOMPARE(c.ValueRow(0), 78);
        QCOMPARE(c.ValueRow(65535), 4);
        // The band is 74 rows high: 32767 * 74 / 65535 is 36.9994, and 78 less that is 41.0006, so
        // 41. Truncating the quotient first would give 42.
        QCOMPARE(c.ValueRow(32767), 41);
        QCOMPARE(c.ValueRow(-5000), 78);
        QCOMPARE(c.ValueRow(100000), 4);
    }

    void segmentsSampleEveryEighthValueAt25Points()
    {
        CDrawCurveCtrl c;
        QVector<int> curve(200);
        // Samples fall by 2400 a step, about 2.7 rows, from 65535 to 7935 at index 192, so each
        // has a row of its own.
        for (int i = 0; i < 200; i++)
            curve[i] = i % 8 == 0 ? 65535 - i * 300 : 0;
        c.m_pCurve = curve.data();
        c.m_nNbPoints = 25;
        c.UpdateBackground();
        // Only the sampled values are drawn; the zeros between them never are.
        for (int k = 0; k < 25; k++)
            QCOMPARE(At(c.m_pBackground, 8 * k, c.ValueRow(curve[8 * k])), kGreen);
        QVERIFY(At(c.m_pBackground, 4, 78) != kGreen);
        // The last segment closes at column 199 on the row of value 0.
        QCOMPARE(At(c.m_pBackground, 199, 4), kGreen);
    }

    // SetCurPos counts only while playing. A second StartPlaying during play keeps the position,
    // but one after StopPlaying sets it back to 0.
    void cursorOnlyWhilePlaying()
    {
        CDrawCurveCtrl c;
        c.UpdateBackground();
        QPixmap* background = c.m_pBackground;
        c.SetCurPos(50);
        QCOMPARE(c.m_nCurPos, 0);
        c.StartPlaying();
        c.SetCurPos(50);
        QCOMPARE(c.m_nCurPos, 50);
        // A cursor move only copies the picture.
        c.grab();
        QCOMPARE(c.m_pBackground, background);
        // Row 40 lies clear of the guide lines on rows 4 and 78, so this grey is the cursor's.
        QCOMPARE(QColor(c.grab().toImage().pixel(50, 40)), QColor(160, 160, 160));
        c.StartPlaying();
        QCOMPARE(c.m_nCurPos, 50);
        c.StopPlaying();
        c.StartPlaying();
        QCOMPARE(c.m_nCurPos, 0);
        // Without a curve: shading and guide lines only.
        QCOMPARE(At(c.m_pBackground, 10, 4), QColor(120, 120, 120));
        QCOMPARE(At(c.m_pBackground, 10, 78), QColor(120, 120, 120));
    }
};

TAVREX_TEST(TestDirectionPads)
#include "tst_directionpads.moc"
