/*
 * Tests the editor for a colour dimmer's two end colours from the inside out: first the gradient
 * control alone, then the dialog that joins it to a colour picker, then the editing of a channel
 * up to the saved and reopened profile. Index 0 is the bottom end, here navy, and index 1 the top
 * end, orange, which is selected at the start.
 */
#include "TestRegistry.h"
#include "base/widgets/SmallControls.h"
#include "show/VXProfile.h"
#include "ui/profile/ColorDimmerDlg.h"
#include "ui/profile/ColorWidgets.h"
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QColor orange(255, 128, 0);
const QColor navy(0, 0, 128);

// Centre of slot k of a 16-slot colour row.
QPoint Slot(int k)
{
    // Slots are 26 pixels apart, eight to a row: slot 4 is at (119, 15), and slot 9, the second of
    // the lower row, at (41, 41).
    return QPoint(15 + (k % 8) * 26, 15 + (k / 8) * 26);
}
}

class TestColorDimmer : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test function. The hook is static and its lambda holds references to locals
    // of the test, so it must not outlive that test.
    void cleanup() { CColorDimmerDlg::execDialog = nullptr; }

    void gradientControl()
    {
        CGradientColorCtrl ctrl(navy, orange, nullptr);
        ctrl.resize(50, 300);
        ctrl.show();
        // The corners given are inclusive: each end is a square of 24 pixels, 10 from the edge of
        // the 300 pixel height, and 4 free rows separate it from the bar.
        QCOMPARE(ctrl.m_rcColors[1], QRect(QPoint(13, 10), QPoint(36, 33)));
        QCOMPARE(ctrl.m_rcColors[0], QRect(QPoint(13, 266), QPoint(36, 289)));
        QCOMPARE(ctrl.m_rcBar, QRect(QPoint(13, 38), QPoint(36, 261)));
        const QImage image = ctrl.grab().toImage();
        QCOMPARE(image.pixelColor(25, 20), orange);
        QCOMPARE(image.pixelColor(25, 277), navy);
        // The bar runs from the top colour down to the bottom one.
        QVERIFY(image.pixelColor(20, 45).red() > 200);
        // Red goes from 255 to 0 down the bar's 224 rows. This point is 6 rows above the end,
        // where an even blend leaves about 7, so the limit of 40 allows for rounding and drawing
        // differences.
        QVERIFY(image.pixelColor(30, 255).red() < 40);

        QCOMPARE(ctrl.m_nSelected, 1);
        QSignalSpy spy(&ctrl, &CGradientColorCtrl::selChanged);
        QTest::mouseClick(&ctrl, Qt::LeftButton, {}, QPoint(20, 20)); // already selected
        QTest::mouseClick(&ctrl, Qt::LeftButton, {}, QPoint(20, 150)); // the bar
        QVERIFY(spy.isEmpty());
        // The lowest left pixel of the bottom square, so its border must count as part of it.
        QTest::mouseClick(&ctrl, Qt::LeftButton, {}, QPoint(13, 289));
        QCOMPARE(ctrl.m_nSelected, 0);
        QCOMPARE(spy.size(), 1);
        // The signal carries the colour of the end just selected, which lets a listener show it.
        QCOMPARE(spy[0][0].value<QColor>(), navy);
        ctrl.SetSelectedColor(Qt::green);
        QCOMPARE(ctrl.m_colors[0], QColor(Qt::green));
        QCOMPARE(ctrl.m_colors[1], orange);
    }

    void dialog()
    {
        CColorDimmerDlg dlg(navy, orange, nullptr);
        QCOMPARE(dlg.windowTitle(), QString("Color Dimmer"));
        QCOMPARE(dlg.windowType(), Qt::Tool);
        QCOMPARE(dlg.minimumSize(), QSize(470, 346));
        QCOMPARE(dlg.maximumSize(), QSize(470, 346));
        CGradientColorCtrl* gradient = dlg.m_pGradientCtrl;
        CColorCircle* wheel = dlg.m_pColorPicker->m_pColorCircle;
        QCOMPARE(gradient->m_nSelected, 1);
        QCOMPARE(wheel->GetColor(), orange);
        QCOMPARE(dlg.m_pColorPicker->m_pRCtrl->m_pSpinBox->value(), 255);

        // Choosing the bottom end shows it without writing it back.
        QTest::mouseClick(gradient, Qt::LeftButton, {}, gradient->m_rcColors[0].center());
        QCOMPARE(wheel->GetColor(), navy);
        QCOMPARE(gradient->m_colors[0], navy);
        QCOMPARE(gradient->m_colors[1], orange);

        // A colour picked in the picker sets the selected end.
        QTest::mouseClick(dlg.m_pColorPicker->m_pStdPresets, Qt::LeftButton, {}, Slot(4));
        QCOMPARE(gradient->m_colors[0], QColor(0, 255, 0));
        // Changing one channel must keep the others: the green just picked gains blue 70 and
        // becomes (0, 255, 70).
        dlg.m_pColorPicker->m_pBCtrl->m_pSpinBox->setValue(70);
        QCOMPARE(gradient->m_colors[0], QColor(0, 255, 70));
        QCOMPARE(gradient->m_colors[1], orange);
    }

    // Ok keeps both colours in the channel and in the saved profile; Cancel
    // leaves the channel as it was.
    void editChannel_data()
    {
        QTest::addColumn<int>("result");
        QTest::newRow("Ok") << int(QDialog::Accepted);
        QTest::newRow("Cancel") << int(QDialog::Rejected);
    }
    void editChannel()
    {
        QFETCH(int, result);
        const bool ok = result == QDialog::Accepted;
        CVXProfile profile{"root/"};
        auto* channel = new CVXChannel;
        channel->type = vxChannelColorDimmer;
        channel->colorMin = navy;
        channel->colorMax = orange;
        profile.modes[0]->channels.append(channel);

        QColor shownFirst;
        // Takes the place of running the dialog: the lambda makes the edits on the live dialog,
        // and what it returns counts as the dialog's result.
        CColorDimmerDlg::execDialog = [&](CColorDimmerDlg& dlg) {
            shownFirst = dlg.m_pColorPicker->m_pColorCircle->GetColor();
            CGradientColorCtrl* gradient = dlg.m_pGradientCtrl;
            CColorPicker* picker = dlg.m_pColorPicker;
            // Must come before the click that selects the other end. It turns the top's (255, 128,
            // 0) into (10, 128, 0).
            picker->m_pRCtrl->m_pSpinBox->setValue(10); // the top end
            QTest::mouseClick(gradient, Qt::LeftButton, {}, gradient->m_rcColors[0].center());
            QTest::mouseClick(picker->m_pStdPresets, Qt::LeftButton, {}, Slot(0)); // red
            return result;
        };
        QCOMPARE(EditColorDimmer(channel, nullptr), ok);
        QCOMPARE(shownFirst, orange);
        // Both ends were edited in either row, so after Cancel the old colours show that the edits
        // never reached the channel.
        QCOMPARE(channel->colorMin, ok ? QColor(255, 0, 0) : navy);
        QCOMPARE(channel->colorMax, ok ? QColor(10, 128, 0) : orange);

        QTemporaryDir dir;
        const QString path = dir.filePath("Profiles/Maker/Dimmer.kvp");
        QDir().mkpath(QFileInfo(path).path());
        QVERIFY(profile.SaveAs(path));
        // A second profile object, so the colours compared come from the file and not from memory.
        // After Cancel this checks the unedited colours.
        CVXProfile back{"root/"};
        QVERIFY(back.Open(path, false));
        QCOMPARE(back.modes[0]->channels.size(), 1);
        QCOMPARE(back.modes[0]->channels[0]->colorMin, channel->colorMin);
        QCOMPARE(back.modes[0]->channels[0]->colorMax, channel->colorMax);
    }
};

TAVREX_TEST(TestColorDimmer)
#include "tst_colordimmer.moc"
