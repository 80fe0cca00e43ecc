#include "LiveHelpers.h"
#include "TestRegistry.h"
#include "effects/EffectKinds.h"
#include "show/Group.h"
#include "ui/live/PageOptionsDlg.h"
#include <QLineEdit>
#include <QScrollArea>
#include <QtTest>

namespace {
// An editor that logs what the pages window asks of it.
class FakeEditor : public CLiveEditor {
public:
    FakeEditor(int view, QStringList& log, QWidget* parent) : CLiveEditor(parent), view(view), log(log) {}
    int view;
    QStringList& log;
    bool flag = false;

    QString Name() const { return QString("editor%1").arg(view); }
    void SetScene(CPage*, CScene* scene, bool playing) override
    {
        log << QString("%1 scene %2 %3").arg(Name(), scene->name).arg(playing);
    }
    void SetEffectScene(CEffectScene* scene, bool f) override
    {
        log << QString("%1 effectscene %2 %3").arg(Name(), scene->name).arg(f);
    }
    void SetEffect(CScene* scene, eEffect kind, bool f) override
    {
        flag = f;
        log << QString("%1 effect %2 %3 %4").arg(Name(), scene->name).arg(int(kind)).arg(f);
    }
    bool EffectFlag() const override { return flag; }
    void AddUndoPoint(int kind, QString const& name) override { log << QString("%1 undo %2 %3").arg(Name()).arg(kind).arg(name); }
    void UpdateSteps(int step) override { log << QString("%1 steps %2").arg(Name()).arg(step); }
    void KeyPressedEvent(int key, bool ctrl) override { log << QString("%1 key %2 %3").arg(Name()).arg(key).arg(ctrl); }
    void OnTimer(int ms) override { log << QString("%1 tick %2").arg(Name()).arg(ms); }
    void Close() { emit closeWnd(); }
    void Close(bool close, bool second) { emit closeWnd(close, second); }
    void AskEffect(eEffect kind, bool f) { emit editEffect(kind, f); }
};

// The pages window with fake editors.
struct EditorFixture : LiveFixture {
    QStringList log;
    EditorFixture()
    {
        CPagesWnd::createEditor = [this](int view, QWidget* parent) { return new FakeEditor(view, log, parent); };
    }
    ~EditorFixture()
    {
        CPagesWnd::createEditor = nullptr;
        CPagesWnd::editLocked = nullptr;
    }
    FakeEditor* Editor(int view) { return static_cast<FakeEditor*>(pages->editors[view]); }
    QString Shown() const
    {
        QWidget* w = pages->pScrollArea->widget();
        return QString("%1 %2 %3").arg(pages->nShownView).arg(w == pages->pPageWnd ? "view" : "editor").arg(pages->minimumWidth());
    }
    QStringList Take() { return std::exchange(log, {}); }
};
}

class TestPagesWnd : public QObject {
    Q_OBJECT
private slots:
    // Scene editor: Control-click opens it; keys go to it and trigger nothing;
    // an effect asked from it comes back with an undo point unless cancelled.
    void sceneEditor()
    {
        EditorFixture f;
        f.Scene(0, "S0");
        f.Scene(0, "S1")->trigger.SetShortCut("A");
        f.Open();
        f.ChooseTab(1);
        QTest::mouseClick(f.View(), Qt::LeftButton, Qt::ControlModifier, f.View()->butRects[1].center());
        QCOMPARE(f.Shown(), QString("1 editor 820"));
        QCOMPARE(f.show->editScene, f.show->firstPage->scenes[1]);
        QCOMPARE(f.Take(), QStringList{"editor1 scene S1 0"});
        QVERIFY(f.hooks.log.contains("edit 1 1"));
        f.pages->KeyPressedEvent('A', true);
        f.pages->KeyReleaseEvent('A');
        f.pages->OnTimer(25);
        QCOMPARE(f.Take(), (QStringList{"editor1 key 65 1", "editor1 tick 25"}));
        QCOMPARE(f.Playing(), QString());

        f.Editor(1)->AskEffect(effectGradient, true);
        QCOMPARE(f.Shown(), QString("3 editor 600"));
        QVERIFY(f.show->effectWndShown);
        QCOMPARE(f.Take(), QStringList{"editor3 effect S1 1 1"});
        f.Editor(3)->Close(true, false);
        QCOMPARE(f.Shown(), QString("1 editor 820"));
        QVERIFY(!f.show->effectWndShown);
        QCOMPARE(f.Take(), (QStringList{"editor1 undo 2 New Effect", "editor1 steps -1"}));
        // Back on the row of the first selected step: after the scene's one
        // step, an effect run's three steps share row 1, so the step after
        // it, index 4, is row 2.
        CScene* s1 = f.show->firstPage->scenes[1];
        QCOMPARE(s1->steps.size(), 1);
        AddEffectRun(s1, new CGradientEffect);
        CStep* after = AddVirtualStep(s1, 0, 1000, {{0, 20}});
        s1->selectedSteps = {after, s1->steps[1]};
        f.Editor(1)->AskEffect(effectCurve, false);
        f.Editor(3)->Close(true, true);
        QCOMPARE(f.Take(), (QStringList{"editor3 effect S1 3 0", "editor1 steps 2"}));

        // Masks over the scene editor return to it.
        f.pages->EditMasks();
        QCOMPARE(f.Shown(), QString("4 editor 400"));
        f.pages->EditMasks();
        QCOMPARE(f.pages->nShownView, 4);
        f.Editor(4)->Close();
        QCOMPARE(f.Shown(), QString("1 editor 820"));

        f.hooks.log.clear();
        f.Editor(1)->Close();
        QCOMPARE(f.Shown(), QString("0 view 282"));
        QVERIFY(f.hooks.log.contains("edit 0 1"));
        QVERIFY(!f.View()->effectMode);
        f.pages->KeyPressedEvent('A', false);
        QCOMPARE(f.Playing(), QString("S1"));
    }

    // An effect scene with an effect opens its first effect directly; its
    // parameters lead to the effect-scene editor, whose close returns to the
    // page view. One without effects opens the effect-scene editor.
    void effectScenes()
    {
        EditorFixture f;
        CEffectScene* empty = f.show->AddEffectScene();
        CEffectScene* full = f.show->AddEffectScene();
        full->effects.append(new CPresetEffect);
        f.Open();
        QTest::mouseClick(f.View(), Qt::LeftButton, Qt::ControlModifier, f.View()->butRects[1].center());
        QCOMPARE(f.Shown(), QString("3 editor 600"));
        QCOMPARE(f.pages->nReturnView, 0);
        QCOMPARE(f.Take(), QStringList{"editor3 effect Effect 2 5 1"});
        f.pages->EditMasks();
        QCOMPARE(f.pages->nShownView, 3);
        f.Editor(3)->Close(false, true);
        QCOMPARE(f.Shown(), QString("2 editor 400"));
        QCOMPARE(f.Take(), QStringList{"editor2 effectscene Effect 2 1"});
        f.Editor(2)->Close();
        QCOMPARE(f.Shown(), QString("0 view 282"));
        QVERIFY(f.View()->effectMode);

        QTest::mouseClick(f.View(), Qt::LeftButton, Qt::ControlModifier, f.View()->butRects[0].center());
        QCOMPARE(f.show->editScene, empty);
        QCOMPARE(f.Take(), QStringList{"editor2 effectscene Effect 1 1"});
        f.Editor(2)->AskEffect(effectGradient, true);
        QCOMPARE(f.pages->nReturnView, 2);
        f.Editor(3)->Close(true, false);
        QCOMPARE(f.Shown(), QString("0 view 282"));
        QVERIFY(!f.Editor(2));
        // Out of range, or while a cross-fade runs: nothing opens.
        f.pages->OnEditEffectScene(2);
        CPagesWnd::editLocked = [] { return true; };
        f.ChooseTab(1);
        f.pages->OnEditScene(0);
        QCOMPARE(f.Shown(), QString("0 view 282"));
    }

    // Without editors an edit request leaves the page view.
    void noEditors()
    {
        LiveFixture f;
        f.Scene(0, "S");
        f.Open();
        f.ChooseTab(1);
        QTest::mouseClick(f.View(), Qt::LeftButton, Qt::ControlModifier, f.View()->butRects[0].center());
        f.pages->EditMasks();
        QCOMPARE(f.pages->nShownView, 0);
        QCOMPARE(f.pages->pScrollArea->widget(), f.View());
    }

    // Pages and tabs: adding, closing (with the groups' links following),
    // a refused close, renaming, and page indexes from outside.
    void tabs()
    {
        LiveFixture f;
        f.Page(2);
        CScene* playing = f.Scene(3, "P");
        CGroup* toRemoved = f.show->AddGroup("G1");
        CGroup* toLater = f.show->AddGroup("G2");
        CGroup* toEarlier = f.show->AddGroup("G3");
        toRemoved->linkedPage = 1;
        toLater->linkedPage = 3;
        toEarlier->linkedPage = 0;
        f.Open();
        CHTabsWnd* bar = f.pages->pTabsWnd->m_pTabs;
        QCOMPARE(bar->TabCount(), 5);
        QCOMPARE(bar->TabText(0), QString("Effects"));

        f.pages->SetCurPage(7);
        f.pages->SetCurPage(-1);
        QCOMPARE(f.pages->nCurTab, 0);
        f.pages->SetCurPage(3);
        QCOMPARE(f.pages->nCurTab, 4);
        QVERIFY(f.show->pages[3]->StartPlaying(playing, -1, -1, false, false));
        // The tab bar removed tab 4 and moved its current tab; the show refuses.
        bar->m_nCurTab = 3;
        f.pages->OnTabClosed(4);
        QCOMPARE(bar->TabCount(), 5);
        QCOMPARE(f.pages->nCurTab, 4);
        QCOMPARE(bar->m_nCurTab, 4);
        QCOMPARE(f.show->curPage, f.show->pages[3]);
        QVERIFY(!f.View()->effectMode);

        // Closing page 2 (tab 2) while tab 4 is current.
        bar->m_nCurTab = 3;
        f.pages->OnTabClosed(2);
        QCOMPARE(f.show->pages.size(), 3);
        QCOMPARE(f.pages->nCurTab, 3);
        QCOMPARE(f.show->curPage, f.show->pages[2]);
        QCOMPARE(toRemoved->linkedPage, -1);
        QCOMPARE(toLater->linkedPage, 2);
        QCOMPARE(toEarlier->linkedPage, 0);

        // The add button.
        f.pages->OnTabAdded();
        QCOMPARE(f.show->pages.last()->name, QString("New"));
        QCOMPARE(f.View()->page, f.show->pages.last());

        // Renaming, the empty name included.
        CPageOptionsDlg::execDialog = [](CPageOptionsDlg& dialog) {
            dialog.pNameEdit->setText(QString());
            QTest::keyClick(&dialog, Qt::Key_Return);
            return dialog.result();
        };
        bar->Update({"Effects", "a", "b", "c", "d"});
        f.pages->OnDoubleClicked(2);
        QCOMPARE(f.show->pages[1]->name, QString());
        QCOMPARE(bar->TabText(2), QString());
        CPageOptionsDlg::execDialog = [](CPageOptionsDlg& dialog) {
            dialog.pNameEdit->setText("X");
            QTest::keyClick(&dialog, Qt::Key_Escape);
            return dialog.result();
        };
        f.pages->OnDoubleClicked(3);
        QCOMPARE(f.show->pages[2]->name, QString("Page 4"));
        CPageOptionsDlg::execDialog = nullptr;
    }
};
TAVREX_TEST(TestPagesWnd)
#include "tst_pageswnd.moc"
