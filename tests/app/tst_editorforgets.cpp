#include "../show/PatchHelpers.h"
#include "../show/SceneHelpers.h"
#include "NodeFixture.h"
#include "TestRegistry.h"
#include "show/Page.h"
#include "ui/live/PagesWnd.h"
#include "ui/scene/EditSceneWnd.h"
#include <QtTest>

class TestEditorForgets : public QObject {
    Q_OBJECT
private slots:
    // A fixture leaves the show in the running window while the scene
    // editor keeps it in its undo points and its clipboard: the main window
    // passes the removal on to the editor.
    void removalReachesEditor()
    {
        NodeFixture f;
        auto* window = new Tavrex;
        CShow& show = window->show;
        CFixture* gone = Patch(show, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}), 10, 0, 1);
        CScene* scene = show.firstPage->AddScene("S", false);
        AddFixtureStep(scene, gone, {100, 150, 200});
        show.UpdateShow(true, false);
        f.ShowWindow(window);
        if (QTest::currentTestFailed())
            return;

        window->pPagesWnd->OnEditScene(0);
        auto* editor = qobject_cast<CEditSceneWnd*>(window->pPagesWnd->editors[CLiveEditor::SceneEditor]);
        QVERIFY(editor && editor->isVisible());
        editor->SelectAllSteps();
        editor->CopySteps();
        QVERIFY(!editor->clipSteps.isEmpty());
        QList<CFixture*> list{gone};
        show.RemoveFixtures(list, false);
        QVERIFY(editor->clipSteps.isEmpty());
        QList<CScene*> copies = editor->undoPoints;
        copies << editor->pOpening;
        for (CScene* copy : copies)
            for (CStep* step : copy ? copy->steps : QList<CStep*>())
                for (CFixtureLevels* rec : step->fixtureLevels)
                    QVERIFY(rec->fixture != gone);
        delete window;
    }
};

TAVREX_TEST(TestEditorForgets)
#include "tst_editorforgets.moc"
