#include "../show/PatchHelpers.h"
#include "TestRegistry.h"
#include "WindowHelpers.h"
#include "effects/EffectGenerator.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/Step.h"
#include "ui/effects/EditEffectWnd.h"
#include "ui/effects/EffectsWnd.h"
#include "ui/effects/TrichroEffectWnd.h"
#include "ui/live/PageWnd.h"
#include "ui/live/PagesWnd.h"
#include "ui/live/TriggerDlg.h"
#include "ui/scene/ColorPresetCtrl.h"
#include "ui/scene/EditSceneWnd.h"
#include "ui/scene/PresetsWnd.h"
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <algorithm>

class TestEffectEditor : public QObject {
    Q_OBJECT
private slots:
    // The scene editor asks for a colour sequence: the host shows its editor
    // with the panel's colour control, the preview drives the selected
    // fixture's edit levels, and Return bakes the sequence into the scene,
    // renamed, with the scene editor showing the new name.
    void sequenceFromTheSceneEditor()
    {
        WindowFixture f;
        OwnedWindow window(new Tavrex);
        CShow& show = window->show;
        CFixture* fixture = Patch(show, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}), 0);
        show.UpdateShow(true, false);
        CScene* scene = show.firstPage->AddScene("Effect 1", true);
        window->UpdateShow();
        window->pPagesWnd->SetCurPage(0);
        window->resize(1200, 800);
        window->QWidget::show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        SelectFixture(window, fixture);

        CPagesWnd* pages = window->pPagesWnd;
        pages->OnEditScene(0);
        auto* sceneEditor = qobject_cast<CEditSceneWnd*>(pages->editors[CLiveEditor::SceneEditor]);
        QVERIFY(sceneEditor);
        emit sceneEditor->editEffect(effectTrichro, false);
        auto* host = qobject_cast<CEffectsWnd*>(pages->editors[CLiveEditor::EffectEditor]);
        QVERIFY(host);
        QCOMPARE(pages->nShownView, int(CLiveEditor::EffectEditor));
        auto* editor = qobject_cast<CTrichroEffectWnd*>(host->m_pEffectWnd);
        QVERIFY(editor);
        QVERIFY(window->pPresetsWnd->ColorCtrl());
        QCOMPARE(editor->m_pColorCtrl.data(), window->pPresetsWnd->ColorCtrl());
        QVERIFY(show.colorFxEdit);

        pages->OnTimer(25);
        const int lit = show.editLevels[0][0] + show.editLevels[0][1] + show.editLevels[0][2];
        QVERIFY(lit > 0);

        // A colour picked in the panel reaches the sequence.
        emit window->pPresetsWnd->ColorCtrl()->colorChanged(1, 2, 3, 0);
        QCOMPARE(editor->m_pEffect->colors[0], CVXColor(1, 2, 3, 0));

        host->KeyPressedEvent(Qt::Key_Return, false);
        QCOMPARE(pages->nShownView, int(CLiveEditor::SceneEditor));
        QVERIFY(!show.colorFxEdit);
        QCOMPARE(scene->name, QString("Rainbow"));
        QCOMPARE(sceneEditor->pName->text(), QString("Rainbow"));
        QVERIFY(scene->steps.size() > 1);
        QVERIFY(scene->steps.last()->effect);
        QVERIFY(!show.effectGenerator.effect);
    }

    // Add Scene on the Effects tab and a Control-click open the effect-scene
    // editor; its trigger editor is the main window's while it runs; a kind
    // opens the host, Parameters comes back with the effect pending, and
    // Apply selected stores it and starts the scene on the selection.
    void effectSceneFromTheEffectsTab()
    {
        WindowFixture f;
        OwnedWindow window(new Tavrex);
        CShow& show = window->show;
        CFixture* fixture = Patch(show, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}), 0);
        show.UpdateShow(true, false);
        window->UpdateShow();
        window->resize(1200, 800);
        window->QWidget::show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        SelectFixture(window, fixture);

        CPagesWnd* pages = window->pPagesWnd;
        CPageWnd* view = pages->ShownPageView();
        QVERIFY(view && view->effectMode);
        window->AddScene();
        QCOMPARE(show.effectScenes.size(), 1);
        CEffectScene* scene = show.effectScenes.first();
        QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, view->butRects[0].center());
        auto* editor = qobject_cast<CEditEffectWnd*>(pages->editors[CLiveEditor::EffectSceneEditor]);
        QVERIFY(editor);
        QCOMPARE(pages->nShownView, int(CLiveEditor::EffectSceneEditor));
        QCOMPARE(show.editScene, scene);

        bool registered = false;
        CTriggerDlg::execDialog = [&](CTriggerDlg& dialog) {
            registered = window->pTriggerDlg == &dialog;
            return int(QDialog::Rejected);
        };
        emit editor->m_pTriggers->pressed();
        CTriggerDlg::execDialog = nullptr;
        QVERIFY(registered);
        QVERIFY(!window->pTriggerDlg);

        editor->m_pName->setText("Chase");
        QVERIFY(!editor->m_pKindItems[1]->isHidden());
        emit editor->m_pKinds->itemClicked(editor->m_pKindItems[1]);
        QCOMPARE(scene->name, QString("Chase"));
        auto* host = qobject_cast<CEffectsWnd*>(pages->editors[CLiveEditor::EffectEditor]);
        QVERIFY(host && qobject_cast<CTrichroEffectWnd*>(host->m_pEffectWnd));
        emit host->m_pButtons[CEffectsWnd::ParamsBt]->pressed();
        QCOMPARE(pages->nShownView, int(CLiveEditor::EffectSceneEditor));
        QCOMPARE(pages->editors[CLiveEditor::EffectSceneEditor], editor);
        QVERIFY(show.effectGenerator.effect);

        emit editor->m_pApplySelected->pressed();
        QCOMPARE(pages->nShownView, int(CLiveEditor::PageView));
        QCOMPARE(scene->effects.size(), 1);
        QCOMPARE(scene->effects.first()->kind, effectTrichro);
        QVERIFY(!show.effectGenerator.effect);
        // A copy for the selection waits to join the playing effects.
        QCOMPARE(show.firstPage->stopScenes.size(), 1);
        auto* copy = static_cast<CEffectScene*>(show.firstPage->stopScenes.first());
        QVERIFY(copy->IsEffect() && copy->pending);
        QCOMPARE(copy->sourceScene, scene);
    }
};

TAVREX_TEST(TestEffectEditor)

#include "tst_effecteditor.moc"
