#include "../show/ShowFixture.h"
#include "TestRegistry.h"
#include "base/VXTranslate.h"
#include "show/Scene.h"
#include "base/widgets/SelUniverseCtrl.h"
#include "ui/scene/DMXLevelsDlg.h"
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

namespace {
const QRgb bar = qRgb(186, 166, 225);
const QRgb strip = qRgb(213, 223, 229);
const QRgb live = qRgb(255, 80, 120);
const QRgb scene = qRgb(80, 255, 120);

// The view alone at a size that gives 20 x 100 cells over 4 rows.
struct LevelsFixture : ShowFixture {
    CDMXLevelsWnd view{0, 4};

    LevelsFixture()
    {
        view.resize(32 * 20 + 1, 4 * 100 + 1);
        view.show();
    }
    QRgb At(QImage const& image, int x, int y) const { return image.pixel(x, y) | 0xff000000; }
    // A corner of a channel's number strip in the background, clear of its text.
    QRgb StripAt(int channel) const
    {
        const QRect r = view.GetGridChannelRect(channel);
        return view.background.toImage().pixel(r.left() + 1, r.top() + 1);
    }
};
} // namespace

class TestDmxLevels : public QObject {
    Q_OBJECT
private slots:
    // Layout by integer division, centred; numbers only in cells of 16 x 20
    // and more; bar heights from the copied levels, read from the screen.
    void layoutAndBars()
    {
        LevelsFixture f;
        QCOMPARE(f.view.nbChannels, 128);
        QCOMPARE(f.view.cellWidth, 20);
        QCOMPARE(f.view.cellHeight, 100);
        QVERIFY(f.view.showNumbers);
        QCOMPARE(f.view.GetRectItem(33), QRect(QPoint(21, 101), QPoint(39, 189)));

        unsigned char* out = f.show->finalLevels[0];
        out[0] = 255;
        out[1] = 128;
        out[127] = 1;
        out[128] = 255; // beyond the 4 rows shown
        f.view.UpdateLevels(false);
        QCOMPARE(int(f.view.levels[127]), 1);
        QCOMPARE(int(f.view.levels[128]), 0);
        QImage image = f.view.grab().toImage();
        // Full level: the whole bar area, from its first row.
        QRect area = f.view.GetRectItem(0);
        QCOMPARE(f.At(image, area.left(), area.top()), bar);
        QCOMPARE(f.At(image, area.left(), area.bottom()), bar);
        // Half: the drop is trunc((1 - L/255) x A), A = 89.
        area = f.view.GetRectItem(1);
        const int drop = int((1.0f - 128 / 255.0f) * 89.0f);
        QCOMPARE(drop, 44);
        QCOMPARE(f.At(image, area.left(), area.top() + drop), bar);
        QCOMPARE(f.At(image, area.left(), area.top() + drop - 1), qRgb(255, 255, 255));
        // Level 0: no bar.
        area = f.view.GetRectItem(2);
        QCOMPARE(f.At(image, area.left(), area.bottom()), qRgb(255, 255, 255));
        // Level 1 drops by trunc(88.65): one row of bar.
        area = f.view.GetRectItem(127);
        QCOMPARE(f.At(image, area.left(), area.bottom()), bar);
        QCOMPARE(f.At(image, area.left(), area.bottom() - 1), qRgb(255, 255, 255));
        QCOMPARE(f.StripAt(5), strip);

        // A window too small for numbers: the bars take whole cells.
        f.view.resize(32 * 15 + 1 + 6, 4 * 100 + 1);
        QCOMPARE(f.view.cellWidth, 15);
        QCOMPARE(f.view.xOffset, 3);
        QVERIFY(!f.view.showNumbers);
        image = f.view.grab().toImage();
        area = f.view.GetRectItem(0);
        QCOMPARE(area.bottom(), f.view.yOffset + 99);
        QCOMPARE(f.At(image, area.left(), area.bottom()), bar);
        f.view.resize(32 * 20 + 1, 4 * 100 + 1);
        QVERIFY(f.view.showNumbers);

        // Rows outside 1..16 are ignored.
        f.view.SetNbRows(0);
        f.view.SetNbRows(17);
        QCOMPARE(f.view.nbRows, 4);
        f.view.SetNbRows(16);
        QCOMPARE(f.view.nbChannels, 512);
        QCOMPARE(f.view.cellHeight, 25);
    }

    // The number strips take the mode colours only on a full update: live
    // channels without an edited scene, the edited scene's channels with one.
    void modeStrips()
    {
        LevelsFixture f;
        f.show->liveFlags[0][5] = 1;
        f.view.UpdateLevels(false);
        QCOMPARE(f.StripAt(5), strip);
        f.view.UpdateLevels(true);
        QCOMPARE(f.StripAt(5), live);
        f.show->liveFlags[0][5] = 0;
        f.view.UpdateLevels(true);
        QCOMPARE(f.StripAt(5), strip);

        CScene edited("E");
        edited.activChannels[0][9] = 1;
        f.show->liveFlags[0][5] = 1;
        f.show->editScene = &edited;
        f.view.UpdateLevels(true);
        QCOMPARE(f.StripAt(9), scene);
        QCOMPARE(f.StripAt(5), strip);
        // Another universe shows its own channels.
        f.view.SetUniverse(1);
        f.view.UpdateLevels(true);
        QCOMPARE(f.StripAt(9), strip);
        f.show->editScene = nullptr;
    }

    // The rows box wraps both ways and keeps the choice in the settings;
    // Escape closes the window and says so.
    void dialog()
    {
        ShowFixture s;
        CVXTranslate::SetResFolder(":/Tavrex/Resources/");
        CVXTranslate::SetLanguage(0);
        CDMXLevelsDlg dlg(16);
        QCOMPARE(dlg.windowTitle(), QString("DMX Levels"));
        QCOMPARE(dlg.pRowsLabel->text(), QString("Rows :  "));
        dlg.show();
        QCOMPARE(dlg.pRowsBox->value(), 16);
        dlg.pRowsBox->stepUp();
        QCOMPARE(dlg.pRowsBox->value(), 1);
        QCOMPARE(dlg.pLevelsWnd->nbRows, 1);
        QCOMPARE(s.ini.nbDmxRows, 1);
        dlg.pRowsBox->stepDown();
        QCOMPARE(s.ini.nbDmxRows, 16);
        dlg.pRowsBox->setValue(4);
        QCOMPARE(s.ini.nbDmxRows, 4);

        s.show->finalLevels[1][3] = 90;
        emit dlg.pSelUniverse->universeChanged(1);
        dlg.Update(false);
        QCOMPARE(int(dlg.pLevelsWnd->levels[3]), 90);

        QSignalSpy closed(&dlg, &CDMXLevelsDlg::closedWnd);
        QTest::keyClick(&dlg, Qt::Key_A);
        QVERIFY(dlg.isVisible());
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(closed.count(), 1);
    }
};
TAVREX_TEST(TestDmxLevels)
#include "tst_dmxlevels.moc"
