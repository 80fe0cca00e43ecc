/*
 * Follows a colour from the presets panel through an open scene step to the Art-Net frame a node
 * receives. The scene starts as blue 200; a click on the fixed red and a drag on the colour wheel
 * each change the selected step, and two undos take them back in reverse order. After each change
 * the test reads a fresh frame with NextRgb, and LevelOf shows the step's stored level where an
 * exact value is known.
 */
#include "../show/PatchHelpers.h"
#include "../show/SceneHelpers.h"
#include "NodeFixture.h"
#include "TestRegistry.h"
#include "show/Group.h"
#include "show/Page.h"
#include "ui/live/PageWnd.h"
#include "ui/live/PagesWnd.h"
#include "ui/scene/ColorCircleCtrl.h"
#include "ui/scene/ColorPresetCtrl.h"
#include "ui/scene/EditSceneWnd.h"
#include "ui/scene/PresetsWnd.h"
#include <QAction>
#include <QMouseEvent>
#include <QNetworkDatagram>
#include <QToolButton>
#include <QTableWidget>
#include <QToolBar>
#include <QtTest>

namespace {
// Red, green and blue of universe 0's first channels in the frame the node
// gets for the next tick.
QList<int> NextRgb(NodeFixture& f, Tavrex* window)
{
    // Frames from earlier ticks may still be queued. They are dropped first, so that the one read
    // below belongs to this tick.
    while (f.node.hasPendingDatagrams())
        f.node.receiveDatagram();
    f.clock.Advance(25);
    window->OnTimer();
    const QByteArray frame = WaitDatagram(f.node);
    // A whole frame has 18 header bytes and 512 levels. Anything else gives an empty list, which
    // cannot equal the three expected values.
    if (frame.size() != 530)
        return {};
    return {(unsigned char)frame[18], (unsigned char)frame[19], (unsigned char)frame[20]};
}
} // namespace

class TestPresetsArtNet : public QObject {
    Q_OBJECT
private slots:
    // The presets panel in the running window: an RGB fixture selected shows
    // the colour control; in an open scene the red fixed colour goes into the
    // selected step and out on Art-Net, a wheel drag makes one undo row, and
    // Undo brings the step's colour back on the wire.
    void fixedColourAndUndo()
    {
        NodeFixture f;
        auto* window = new Tavrex;
        CShow& show = window->show;
        CFixture* fixture = Patch(show, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}), 0);
        show.UpdateShow(true, false);
        CScene* scene = show.firstPage->AddScene("Blue", false);
        auto* step = new CStep(scene, false, false);
        step->wait = 100000;
        auto* levels = new CFixtureLevels(fixture, scene, false, true);
        // Channel 2 of the profile is blue, hence the first expected frame of 0, 0, 200.
        levels->SetLevel(2, 200, true, false);
        step->fixtureLevels.append(levels);
        scene->steps.append(step);
        scene->UpdateLen();

        show.dmxOutputMode = 1;
        window->UpdateShow();
        f.Reply();
        // The node has to be known to the window before frames are read from it, so its reply is
        // waited for here.
        f.WaitNodes(window, 1);
        window->pPagesWnd->SetCurPage(0);
        window->resize(1200, 800);
        window->QWidget::show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        CPageWnd* view = window->pPagesWnd->ShownPageView();
        QVERIFY(view);
        QTRY_VERIFY(!view->butRects.isEmpty());

        // The selection is set in the show directly; the two updates after it bring the show's
        // state and then the window's panels in line.
        show.curGroup->selectedFixtures = {fixture};
        show.UpdateFixturesSelection();
        window->UpdateSelection();
        CColorPresetCtrl* colour = window->pPresetsWnd->ColorCtrl();
        QVERIFY(colour);
        QTRY_VERIFY(colour->isVisible());

        // A click with Ctrl held on the scene's button opens the scene in the editor.
        QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, view->butRects[0].center());
        auto* editor = qobject_cast<CEditSceneWnd*>(window->pPagesWnd->editors[CLiveEditor::SceneEditor]);
        QVERIFY(editor && editor->isVisible());
        QTableWidget* steps = editor->pStepTable;
        // The click selects the step, so that the colours chosen below go into it.
        QTest::mouseClick(steps->viewport(), Qt::LeftButton, Qt::NoModifier,
                          steps->visualItemRect(steps->item(0, 2)).center());
        QCOMPARE(NextRgb(f, window), QList<int>({0, 0, 200}));

        QWidget* red = colour->bottomBar->widgetForAction(colour->staticActs[0]);
        QVERIFY(red);
        QTest::mouseClick(red, Qt::LeftButton);
        QCOMPARE(LevelOf(scene->steps[0], fixture, 0), 255);
        QCOMPARE(LevelOf(scene->steps[0], fixture, 2), 0);
        QCOMPARE(NextRgb(f, window), QList<int>({255, 0, 0}));
        // Counted after the red click, so the drag alone must account for the one row added later.
        const int rows = editor->undoPoints.size();

        // A whole drag on the wheel is one undo row.
        editor->ResetUndoType();
        CColorCircleCtrl* wheel = colour->wheel;
        const QPoint c = wheel->centre;
        QTest::mousePress(wheel, Qt::LeftButton, Qt::NoModifier, c + QPoint(10, 0));
        for (int x = 20; x <= 60; x += 10) {
            // The moves are built by hand so that they carry the held left button. The five of
            // them run from (20, -10) to (60, -30) off the centre.
            QMouseEvent move(QEvent::MouseMove, QPointF(c + QPoint(x, -x / 2)), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(wheel, &move);
        }
        QTest::mouseRelease(wheel, Qt::LeftButton, Qt::NoModifier, c + QPoint(60, -30));
        QCOMPARE(editor->undoPoints.size(), rows + 1);
        QVERIFY(NextRgb(f, window) != QList<int>({255, 0, 0}));

        // The first undo takes back the whole drag and gives red again; the second takes back the
        // red click and gives blue 200.
        QTest::mouseClick(editor->pButtons[CEditSceneWnd::UndoBt], Qt::LeftButton);
        QCOMPARE(LevelOf(scene->steps[0], fixture, 0), 255);
        QCOMPARE(NextRgb(f, window), QList<int>({255, 0, 0}));
        QTest::mouseClick(editor->pButtons[CEditSceneWnd::UndoBt], Qt::LeftButton);
        QCOMPARE(LevelOf(scene->steps[0], fixture, 2), 200);
        QCOMPARE(NextRgb(f, window), QList<int>({0, 0, 200}));
        // The window goes before f, which holds the node's socket and the clock.
        delete window;
    }
};

TAVREX_TEST(TestPresetsArtNet)
#include "tst_presetsartnet.moc"
