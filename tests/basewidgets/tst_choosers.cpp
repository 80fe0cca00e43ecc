/*
 * Drives a universe selector and a colour chooser with synthetic mouse events and checks the
 * signals, selections and painted pixels that result. The universe tests place clicks with Cell
 * and Click and read one ordered event list from a Recorder, which must be watching before the
 * first click. The chooser tests inspect the widget's own fields and count selChanged with a
 * QSignalSpy. Each test builds its own widget, so no selection carries over.
 */
#include "TestRegistry.h"
#include "base/IniFile.h"
#include "base/widgets/ColorChooser.h"
#include "base/widgets/SelUniverseCtrl.h"
#include <QSignalSpy>
#include <QTest>

namespace {
// Centre of universe cell i.
QPoint Cell(int i)
{
    // Four cells to a row at a 26 pixel pitch, starting at (3, 42): cell 5 is column 1, row 1, so
    // its centre is (41, 80).
    return QPoint(3 + 26 * (i % 4) + 12, 42 + 26 * (i / 4) + 12);
}

// Both signals go into one list, so that tests can check their order relative to each other.
struct Recorder {
    QStringList events;
    void Watch(CSelUniverseCtrl* ctrl)
    {
        // The lambdas hold this object's address, so it must stay in place while the control can
        // still emit.
        QObject::connect(ctrl, &CSelUniverseCtrl::universeChanged, [this](int u) { events << QString("u%1").arg(u); });
        QObject::connect(ctrl, &CSelUniverseCtrl::buttonPressed, [this] { events << "button"; });
    }
};

void Click(QWidget* w, QPoint const& point, Qt::KeyboardModifiers modifiers = {})
{
    // Both halves matter: cells answer to the press, the header button to the release.
    QTest::mousePress(w, Qt::LeftButton, modifiers, point);
    QTest::mouseRelease(w, Qt::LeftButton, modifiers, point);
}
}

class TestChoosers : public QObject {
    Q_OBJECT

private slots:
    // Available cells are filled with the light gradient, the others show the theme.
    void universeCellsByCount_data()
    {
        QTest::addColumn<int>("universes");
        QTest::addColumn<int>("offered");
        QTest::newRow("4") << 4 << 4;
        QTest::newRow("40") << 40 << 32;
        QTest::newRow("none") << 0 << 0;
    }
    void universeCellsByCount()
    {
        QFETCH(int, universes);
        QFETCH(int, offered);
        CSelUniverseCtrl ctrl(universes, nullptr);
        ctrl.resize(108, 260);
        QCOMPARE(ctrl.width(), 108);
        // Grabbed before the first click, so the pixels show the initial state.
        const QImage image = ctrl.grab().toImage();
        Recorder rec;
        rec.Watch(&ctrl);
        QStringList expected;
        // From the last cell back, so that every offered cell changes the current one.
        for (int i = 31; i >= 0; i--) {
            // Two pixels inside the cell's top left corner, (5, 44) for cell 0.
            const QPoint corner = Cell(i) - QPoint(10, 10);
            if (i < offered)
                QVERIFY2(image.pixelColor(corner).lightness() > 220, qPrintable(QString::number(i)));
            else
                QCOMPARE(image.pixelColor(corner), pIniFile->themeColor);
            // With 4 universes this yields u3, u2, u1, u0; with 40 it starts at u31, because the
            // grid ends at 32 cells.
            Click(&ctrl, Cell(i));
            if (i < offered)
                expected << QString("u%1").arg(i);
        }
        QCOMPARE(rec.events, expected);
    }

    void universePressesOutsideCellsDoNothing()
    {
        CSelUniverseCtrl ctrl(8, nullptr);
        ctrl.resize(108, 260);
        Recorder rec;
        rec.Watch(&ctrl);
        // Between columns, between the header and the first row, the cell's
        // far edges (inside) and the current cell.
        for (QPoint p : {QPoint(27, 50), QPoint(28, 50), QPoint(20, 40), QPoint(20, 41), QPoint(26, 65), Cell(0)})
            Click(&ctrl, p);
        QCOMPARE(rec.events, QStringList());
        // The first pixel of cell 1; cell 0 ends at x 26, which leaves 27 and 28 as the gap.
        Click(&ctrl, QPoint(29, 42));
        QCOMPARE(rec.events, QStringList({"u1"}));
    }

    // The button reports on a release over the header, wherever the press was.
    void universeHeaderButton()
    {
        CSelUniverseCtrl ctrl(4, nullptr);
        ctrl.resize(108, 260);
        Recorder rec;
        rec.Watch(&ctrl);
        QTest::mousePress(&ctrl, Qt::LeftButton, {}, Cell(2));
        QTest::mouseRelease(&ctrl, Qt::LeftButton, {}, QPoint(50, 20));
        QCOMPARE(rec.events, QStringList({"u2", "button"}));
        rec.events.clear();
        QTest::mousePress(&ctrl, Qt::LeftButton, {}, QPoint(50, 20));
        QTest::mouseRelease(&ctrl, Qt::LeftButton, {}, Cell(1));
        QCOMPARE(rec.events, QStringList());
        // Row 39 still belongs to the header, while row 40 is already dead space.
        Click(&ctrl, QPoint(107, 39));
        QCOMPARE(rec.events, QStringList({"button"}));
    }

    void chooserLayout()
    {
        CColorChooser chooser(10, 3, nullptr);
        // The width covers all ten swatches, 5 + 21 * 10, although only three are visible.
        QCOMPARE(chooser.size(), QSize(215, 33));
        QCOMPARE(chooser.m_rects.size(), 10);
        for (int i = 0; i < 10; i++)
            QCOMPARE(chooser.m_rects[i], QRect(5 + 21 * i, 6, 16, 21));
        QCOMPARE(chooser.m_colors.size(), 10);
        QVERIFY(chooser.m_colors[9] == CVXColor(255, 255, 255, 0));
        QCOMPARE(chooser.m_selection, QList<int>{0});
        // The visible count is capped at the number of colours.
        QCOMPARE(CColorChooser(2, 5, nullptr).m_nVisible, 2);
    }

    void chooserPresses()
    {
        CColorChooser chooser(10, 4, nullptr);
        QSignalSpy spy(&chooser, &CColorChooser::selChanged);
        Click(&chooser, QPoint(26 + 8, 16));
        QCOMPARE(chooser.m_selection, QList<int>{1});
        // Ctrl appends without toggling, so the second click leaves 3 in the list twice. The x of
        // 68 is 5 + 21 * 3, the left edge of swatch 3.
        Click(&chooser, QPoint(68, 16), Qt::ControlModifier);
        Click(&chooser, QPoint(68, 16), Qt::ControlModifier);
        QCOMPARE(chooser.m_selection, QList<int>({1, 3, 3}));
        // A hidden swatch, a gap and the band above the swatches do nothing.
        Click(&chooser, QPoint(89 + 8, 16));
        Click(&chooser, QPoint(23, 16));
        Click(&chooser, QPoint(30, 3));
        QCOMPARE(chooser.m_selection, QList<int>({1, 3, 3}));
        // One signal per effective click, the repeated one included.
        QCOMPARE(spy.size(), 3);
        QCOMPARE(spy.last().at(0).toInt(), 3);
    }

    void setVisibleColors_data()
    {
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<int>("visible");
        QTest::addColumn<QList<int>>("left");
        QTest::addColumn<bool>("emitted");
        QTest::newRow("keeps the visible") << QList<int>{2, 5} << 4 << QList<int>{2} << false;
        QTest::newRow("falls back to 0") << QList<int>{5} << 4 << QList<int>{0} << true;
        QTest::newRow("repeated entries") << QList<int>{5, 1, 5, 1} << 4 << QList<int>{1, 1} << false;
        QTest::newRow("above the count") << QList<int>{9} << 40 << QList<int>{9} << false;
    }
    void setVisibleColors()
    {
        QFETCH(QList<int>, selection);
        QFETCH(int, visible);
        QFETCH(QList<int>, left);
        QFETCH(bool, emitted);
        CColorChooser chooser(10, 10, nullptr);
        // Written directly, so that the order and repeats are exact and no signal is sent.
        chooser.m_selection = selection;
        QSignalSpy spy(&chooser, &CColorChooser::selChanged);
        chooser.SetVisibleColors(visible);
        QCOMPARE(chooser.m_nVisible, qMin(visible, 10));
        QCOMPARE(chooser.m_selection, left);
        // Dropping hidden entries is silent; only the fallback to 0 emits.
        QCOMPARE(spy.size(), emitted ? 1 : 0);
        if (emitted)
            QCOMPARE(spy.last().at(0).toInt(), 0);
    }
};
TAVREX_TEST(TestChoosers)
#include "tst_choosers.moc"
