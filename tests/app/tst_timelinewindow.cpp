#include "TestRegistry.h"
#include "WindowHelpers.h"
#include "../show/SceneHelpers.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "ui/timeline/TimeLineCtrl.h"
#include "ui/timeline/TimeLineWnd.h"
#include "ui/timeline/TimeScaleCtrl.h"
#include <QAction>
#include <QComboBox>
#include <QToolButton>
#include <QtTest>

class TestTimeLineWindow : public QObject {
    Q_OBJECT
private slots:
    // A show holding a scene block, saved and opened again: its time line
    // keeps length and options, and the main tick plays the block, the
    // level rising at its start and falling at its end.
    void playsSavedShow()
    {
        WindowFixture f;
        OwnedWindow window(new Tavrex);
        CScene* scene = window->show.firstPage->AddScene("A", false);
        AddVirtualStep(scene, 0, 100000, {{0, 200}});
        auto* block = new CTimeBlock(window->show.firstPage, scene);
        block->start = 1000;
        block->len = 1000;
        window->timeLines.lines.first()->blocks.append(block);
        window->pTimeLineWnd->pCtrl->UpdateLineBlocks(window->timeLines.lines.first(), true);
        window->pTimeLineWnd->OnTimeLineLenChanged(20000);
        window->pTimeLineWnd->OnTimeLineLoopOpt();
        window->pTimeLineWnd->pRuler->AddMarker(5000);
        QVERIFY(window->SaveFile(f.Path("line.kv3")));
        window.Renew(f.Path("line.kv3"));
        CTimeLineWnd* wnd = window->pTimeLineWnd;
        QCOMPARE(window->timeLines.length, 20000);
        QVERIFY(!wnd->loopOptBtn->isChecked());
        QVERIFY(wnd->lenOptBtn->isChecked());
        QCOMPARE(wnd->markerCombo->count(), 1);
        QCOMPARE(window->timeLines.lines.first()->blocks.size(), 1);
        window->show.usedUniverses[0] = 1;
        QTest::mousePress(wnd->playBtn, Qt::LeftButton);
        QVERIFY(window->timeLines.playing);
        QList<int> levels;
        for (int t = 25; t <= 2500; t += 25) {
            f.clock.Advance(25);
            window->OnTimer();
            if (t % 500 == 250)
                levels << window->show.finalLevels[0][0];
        }
        QCOMPARE(levels, QList<int>({0, 0, 200, 200, 0}));
        QVERIFY(!window->timeLines.playing);
    }

    // Delete on the time-line tab removes the selected marker.
    void deleteKeyRemovesMarker()
    {
        WindowFixture f;
        OwnedWindow window(new Tavrex);
        window->pTabActs[TabTimeLine]->trigger();
        window->pTimeLineWnd->pRuler->AddMarker(5000);
        window->pTimeLineWnd->pRuler->SetSelMarker(0);
        QCOMPARE(lastSelectedArea, 2);
        QTest::keyClick(window, Qt::Key_Delete);
        QVERIFY(window->timeLines.markers.isEmpty());
    }
};
TAVREX_TEST(TestTimeLineWindow)
#include "tst_timelinewindow.moc"
