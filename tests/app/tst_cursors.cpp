#include "../show/PatchHelpers.h"
#include "../show/SceneHelpers.h"
#include "NodeFixture.h"
#include "TestRegistry.h"
#include "base/widgets/SelUniverseCtrl.h"
#include "base/widgets/SmallControls.h"
#include "show/Page.h"
#include "ui/live/PagesWnd.h"
#include "ui/scene/CursorsWnd.h"
#include "ui/scene/DMXLevelsDlg.h"
#include "ui/scene/DmxSlider.h"
#include "ui/scene/EditSceneWnd.h"
#include <QAction>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

namespace {
int NextLevel(NodeFixture& f, Tavrex* window, int channel)
{
    const QByteArray levels = f.NextLevels(window);
    return levels.isEmpty() ? -1 : (unsigned char)levels[channel];
}

void ClickFaderTop(CDmxSliderCtrl* strip)
{
    QTest::mouseClick(strip->pSlider, Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
}
} // namespace

class TestCursors : public QObject {
    Q_OBJECT
private slots:
    // The Cursors tab of the running window, as an operator uses it: strips
    // coloured by fixture; a fader holds its channel live on the Art-Net
    // output and its switch lets it go; with the scene editor open a fader
    // sets the selected step and Undo brings the output back; the selector
    // changes the universe; the DMX levels monitor follows the output and
    // its rows are kept across a restart.
    void fadersToArtNet()
    {
        NodeFixture f;
        auto* window = new Tavrex;
        CShow& show = window->show;
        Patch(show, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}), 0, 0, 1);
        Patch(show, MakeProfile({vxChannelDimmer}), 3, 0, 2);
        CScene* scene = show.firstPage->AddScene("S", false);
        AddVirtualStep(scene, 0, 100000, {{10, 100}});
        show.UpdateShow(true, false);
        f.ShowWindow(window);
        if (QTest::currentTestFailed())
            return;

        window->OnCursors();
        CCursorsWnd* tab = window->pCursorsWnd;
        QVERIFY(tab->isVisible());
        CDmxChannelsWnd* channels = tab->pChannelsWnd;
        QCOMPARE(channels->strips[2]->light, QColor(190, 180, 220));
        QCOMPARE(channels->strips[3]->light, QColor(180, 230, 30));
        QCOMPARE(channels->strips[4]->light, QColor(205, 205, 200));

        QCOMPARE(NextLevel(f, window, 1), 0);
        ClickFaderTop(channels->strips[1]);
        QCOMPARE(channels->strips[1]->pModeCtrl->m_nMode, chanLive);
        QCOMPARE(NextLevel(f, window, 1), 255);
        QVERIFY(window->pReleaseLiveAct->isEnabled());
        QTest::mouseClick(channels->strips[1]->pModeCtrl, Qt::LeftButton);
        QCOMPARE(NextLevel(f, window, 1), 0);
        QCOMPARE(channels->strips[1]->pValueBox->value(), 0);

        // The scene editor: the fader writes its first step, Undo takes it back.
        window->pPagesWnd->OnEditScene(0);
        auto* editor = qobject_cast<CEditSceneWnd*>(window->pPagesWnd->editors[CLiveEditor::SceneEditor]);
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(NextLevel(f, window, 10), 100);
        QCOMPARE(channels->strips[10]->pModeCtrl->m_nMode, chanOn);
        ClickFaderTop(channels->strips[10]);
        QCOMPARE(NextLevel(f, window, 10), 255);
        QCOMPARE(LevelOf(scene->steps[0], show.GetVirtualFixture(0, 10)), 255);
        QTest::mouseClick(editor->pButtons[CEditSceneWnd::UndoBt], Qt::LeftButton);
        QCOMPARE(NextLevel(f, window, 10), 100);

        // The monitor shows universe 0's output.
        window->pDmxLevelsAct->trigger();
        CDMXLevelsDlg* monitor = window->pDmxLevelsDlg;
        QVERIFY(monitor && monitor->isVisible());
        NextLevel(f, window, 0);
        QCOMPARE(int(monitor->pLevelsWnd->levels[10]), 100);
        monitor->pRowsBox->setValue(4);
        QTest::keyClick(monitor, Qt::Key_Escape);
        QVERIFY(!monitor->isVisible());
        QVERIFY(!window->pDmxLevelsAct->isChecked());
        QVERIFY(!window->loop.dmxLevelsOpen);

        // Universe 2 from the selector.
        QTest::mouseClick(tab->pSelUniverse, Qt::LeftButton, Qt::NoModifier, QPoint(3 + 26 + 12, 42 + 12));
        QCOMPARE(channels->universe, 1);
        QCOMPARE(channels->strips[2]->light, QColor(205, 205, 200));
        delete window;

        auto* again = new Tavrex;
        QCOMPARE(again->iniFile.nbDmxRows, 4);
        again->pDmxLevelsAct->trigger();
        QCOMPARE(again->pDmxLevelsDlg->pLevelsWnd->nbRows, 4);
        delete again;
    }
};
TAVREX_TEST(TestCursors)
#include "tst_cursors.moc"
