#include "../show/PatchHelpers.h"
#include "../show/SceneHelpers.h"
#include "NodeFixture.h"
#include "TestRegistry.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/Step.h"
#include "base/widgets/SmallControls.h"
#include "ui/live/LiveCommandsWnd.h"
#include "ui/live/LiveOptWnd.h"
#include "ui/live/PageWnd.h"
#include "ui/live/PagesWnd.h"
#include "ui/scene/EditSceneWnd.h"
#include <QTableWidget>
#include <QToolButton>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QtTest>

namespace {
// A step holding the fixture's red level for 100 s.
void AddRedStep(CScene* scene, CFixture* fixture, int level)
{
    auto* step = new CStep(scene, false, false);
    step->fade = 0;
    step->wait = 100000;
    auto* levels = new CFixtureLevels(fixture, scene, false, true);
    levels->SetLevel(0, (unsigned char)level, true, false);
    step->fixtureLevels.append(levels);
    scene->steps.append(step);
    scene->UpdateLen();
}

// A scene of the first page holding the fixture's red channel at a level.
CScene* RedScene(CShow& show, CFixture* fixture, QString const& name, int red)
{
    CScene* scene = show.firstPage->AddScene(name, false);
    AddRedStep(scene, fixture, red);
    return scene;
}

// The red level of universe 0 in the frame the node gets for the next tick.
int NextRed(NodeFixture& f, Tavrex* window)
{
    const QByteArray levels = f.NextLevels(window);
    return levels.isEmpty() ? -1 : (unsigned char)levels[0];
}

// Art-Net output to the fixture's node, and the window shown on page 0 with
// its buttons laid out.
void ShowLive(NodeFixture& f, Tavrex* window, CPageWnd*& view)
{
    f.ShowWindow(window);
    if (QTest::currentTestFailed())
        return;
    view = window->pPagesWnd->ShownPageView();
    QVERIFY(view);
    QTRY_VERIFY(!view->butRects.isEmpty());
}
}

class TestLive : public QObject {
    Q_OBJECT
private slots:
    // Played live in the shown main window: a click on the scene's button
    // brings the red level up on the Art-Net node, a second click fades it
    // out, a scene started on the same channel releases it; the scene's key
    // does the same.
    void clickAndKeyReachArtNet()
    {
        NodeFixture f;
        OwnedWindow window(new Tavrex);
        CShow& show = window->show;
        CFixture* fixture = Patch(show, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}), 0);
        show.UpdateShow(true, false);
        // Two scenes on the red channel, so that starting one releases the other.
        CScene* scenes[2];
        for (int i = 0; i < 2; i++) {
            CScene* scene = scenes[i] = show.firstPage->AddScene(i ? "Half" : "Red", false);
            AddRedStep(scene, fixture, i ? 100 : 255);
            scene->fadeOutTime = 100;
        }
        scenes[0]->trigger.SetShortCut("R");
        CPageWnd* view = nullptr;
        ShowLive(f, window, view);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(NextRed(f, window), 0);

        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->butRects[0].center());
        QCOMPARE(view->marks, QList<int>{0});
        QCOMPARE(NextRed(f, window), 255);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->butRects[0].center());
        const int fading = NextRed(f, window);
        QVERIFY2(fading > 0 && fading < 255, qPrintable(QString::number(fading)));
        for (int i = 0; i < 8; i++)
            NextRed(f, window);
        QCOMPARE(NextRed(f, window), 0);
        QVERIFY(view->marks.isEmpty());

        // Another scene on the same channel releases the first with its fade-out.
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->butRects[0].center());
        QCOMPARE(NextRed(f, window), 255);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->butRects[1].center());
        for (int i = 0; i < 8; i++)
            NextRed(f, window);
        QCOMPARE(NextRed(f, window), 100);
        QCOMPARE(view->marks, QList<int>{1});
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->butRects[1].center());
        for (int i = 0; i < 8; i++)
            NextRed(f, window);
        QCOMPARE(NextRed(f, window), 0);

        QTest::keyClick(window, Qt::Key_R);
        QCOMPARE(NextRed(f, window), 255);
        QCOMPARE(view->marks, QList<int>{0});
        QTest::keyClick(window, Qt::Key_R);
        for (int i = 0; i < 8; i++)
            NextRed(f, window);
        QCOMPARE(NextRed(f, window), 0);
        QVERIFY(view->marks.isEmpty());
    }

    // Editing from the running window: Control-click opens the scene editor;
    // the clicked step's level goes out, then a fader's change to it, and
    // Undo brings the step's level back on the wire.
    void sceneEditorToArtNet()
    {
        NodeFixture f;
        OwnedWindow window(new Tavrex);
        CShow& show = window->show;
        CFixture* fixture = Patch(show, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}), 0);
        show.UpdateShow(true, false);
        CScene* scene = show.firstPage->AddScene("Red", false);
        for (int level : {255, 100})
            AddRedStep(scene, fixture, level);
        CPageWnd* view = nullptr;
        ShowLive(f, window, view);
        if (QTest::currentTestFailed())
            return;

        QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, view->butRects[0].center());
        auto* editor = qobject_cast<CEditSceneWnd*>(window->pPagesWnd->editors[CLiveEditor::SceneEditor]);
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(show.editScene, scene);
        QVERIFY(window->iniFile.sendEditDmx);
        QCOMPARE(NextRed(f, window), 255);

        QTableWidget* steps = editor->pStepTable;
        QTest::mouseClick(steps->viewport(), Qt::LeftButton, Qt::NoModifier,
                          steps->visualItemRect(steps->item(1, 2)).center());
        QCOMPARE(NextRed(f, window), 100);
        show.UpdateCursorChannelLevel(fixture, fixture->profile->redChannels[0], 42);
        QCOMPARE(NextRed(f, window), 42);
        QCOMPARE(LevelOf(scene->steps[1], fixture), 42);
        QTest::mouseClick(editor->pButtons[CEditSceneWnd::UndoBt], Qt::LeftButton);
        QCOMPARE(LevelOf(scene->steps[1], fixture), 100);
        QCOMPARE(NextRed(f, window), 255);
        QTest::mouseClick(steps->viewport(), Qt::LeftButton, Qt::NoModifier,
                          steps->visualItemRect(steps->item(1, 2)).center());
        QCOMPARE(NextRed(f, window), 100);
    }

    // The Commands tab of the main window: Blackout darkens the playing
    // scene in the final levels of the next tick and a second press brings
    // it back; then the scene's live options popup, dropped by File New.
    void commandsAndPopup()
    {
        WindowFixture f;
        OwnedWindow window(new Tavrex);
        CShow& show = window->show;
        CFixture* fixture = Patch(show, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}), 0);
        show.UpdateShow(true, false);
        CScene* scene = RedScene(show, fixture, "Red", 255);
        window->UpdateShow();
        window->pPagesWnd->SetCurPage(0);
        window->resize(1200, 800);
        window->QWidget::show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->OnCommands();
        CLiveCommandsWnd* commands = window->pLiveCommandsWnd;
        QTRY_VERIFY(commands->isVisible());
        for (int i = 0; i < 4; i++)
            QVERIFY(commands->m_pTitles[i]->isVisible());
        CPageWnd* view = window->pPagesWnd->ShownPageView();
        QVERIFY(view);
        QTRY_VERIFY(!view->butRects.isEmpty());
        const auto red = [&] {
            f.clock.Advance(25);
            window->OnTimer();
            return int(show.finalLevels[0][0]);
        };
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->butRects[0].center());
        QCOMPARE(red(), 255);
        QPushButton* blackOut = commands->m_pButtonsWnd->m_pBlackOut;
        QTest::mouseClick(blackOut, Qt::LeftButton);
        QCOMPARE(red(), 0);
        QTest::mouseClick(blackOut, Qt::LeftButton);
        QCOMPARE(red(), 255);

        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, view->iconRects[0].center());
        CLiveOptWnd* popup = view->liveOptWnd;
        QVERIFY(popup && popup->isVisible());
        QCOMPARE(popup->GetScene(), scene);
        window->showModified = false;
        window->New();
        QVERIFY(!popup->isVisible());
        QVERIFY(!popup->GetScene());
    }
};
TAVREX_TEST(TestLive)
#include "tst_live.moc"
