#include "SceneEditorHelpers.h"
#include "TestRegistry.h"
#include "ui/live/PagesWnd.h"
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>

namespace {
// The scene editor as the pages window opens and closes it.
struct PagesFixture : EditorFixture {
    std::unique_ptr<CPagesWnd> pages;

    PagesFixture()
    {
        CPagesWnd::createEditor = [](int view, QWidget* parent) -> CLiveEditor* {
            return view == CLiveEditor::SceneEditor ? new CEditSceneWnd(parent) : nullptr;
        };
        pages.reset(new CPagesWnd);
        pages->resize(900, 600);
        pages->show();
        // One widget a slice, so that every slice shows.
        CPagesWnd::teardownSliceMs = 0;
    }
    ~PagesFixture()
    {
        pages.reset();
        CPagesWnd::createEditor = nullptr;
        CPagesWnd::teardownSliceMs = 4;
        hooks.editor = nullptr;
    }
    CEditSceneWnd* Edit(int index)
    {
        show->curPage = Page();
        pages->OnEditScene(index);
        hooks.editor = qobject_cast<CEditSceneWnd*>(pages->editors[CLiveEditor::SceneEditor]);
        return hooks.editor;
    }
    void Close(CEditSceneWnd* editor, bool ok)
    {
        auto* box = editor->findChild<QDialogButtonBox*>();
        box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        hooks.editor = nullptr;
    }
    // The fixture's own clicks, on an editor of the pages window.
    static void ClickRow(CEditSceneWnd* editor, int row)
    {
        QTableWidget* steps = editor->pStepTable;
        QTest::mouseClick(steps->viewport(), Qt::LeftButton, Qt::NoModifier,
                          steps->visualItemRect(steps->item(row, 2)).center());
    }
    static void Press(CEditSceneWnd* editor, int button) { QTest::mouseClick(editor->pButtons[button], Qt::LeftButton); }
    // One turn of the event loop, deferred deletions included.
    static void Turn()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static int Controls(QWidget* editor)
    {
        return editor->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size();
    }
    static bool Gone(QList<QPointer<CEditSceneWnd>> const& editors)
    {
        for (int turn = 0; turn < 1000; turn++) {
            if (std::none_of(editors.begin(), editors.end(), [](auto const& e) { return bool(e); }))
                return true;
            Turn();
        }
        return false;
    }
    CScene* TwoSteps(QString const& name, int level)
    {
        CScene* scene = Scene(name);
        AddVirtualStep(scene, 400, 600, {{0, level}});
        AddVirtualStep(scene, 400, 600, {{1, level}});
        return scene;
    }
    // What the editor may have touched of a scene.
    QString Describe(CScene* scene) const
    {
        QStringList parts{scene->name, QString::number(scene->nbLoops), QString::number(scene->fadeInTime)};
        for (CStep* step : scene->steps)
            parts << QString("%1/%2:%3,%4").arg(step->fade).arg(step->wait).arg(StepLevel(step, 0)).arg(StepLevel(step, 1));
        return parts.join(' ');
    }
};
}

class TestEditorClose : public QObject {
    Q_OBJECT
private slots:
    // Cancel and OK hide the editor at once and show the page view; its
    // widgets then go one slice at a time, each after a turn of the event
    // loop, and the editor last; the scene is as it was.
    void closesInSlices_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("Cancel") << false;
        QTest::newRow("OK") << true;
    }
    void closesInSlices()
    {
        QFETCH(bool, ok);
        PagesFixture f;
        CScene* scene = f.TwoSteps("A", 200);
        const QString before = f.Describe(scene);
        QPointer<CEditSceneWnd> editor = f.Edit(0);
        QVERIFY(editor && editor->isVisible());
        const int controls = f.Controls(editor);
        f.Close(editor, ok);
        QCOMPARE(f.pages->nShownView, int(CLiveEditor::PageView));
        QVERIFY(!f.pages->editors[CLiveEditor::SceneEditor]);
        QVERIFY(editor && editor->isHidden());
        QCOMPARE(f.closed, 0);
        f.Turn();
        QVERIFY(editor);
        QCOMPARE(f.Controls(editor), controls - 1);
        f.Turn();
        QVERIFY(editor);
        QCOMPARE(f.Controls(editor), controls - 2);
        QVERIFY(f.Gone({editor}));
        QCOMPARE(f.Describe(scene), before);
        QCOMPARE(f.questions, 0);
    }

    // The editor opened again (on another scene) while the last one still
    // goes: each is its own, the new one works, both go in the end.
    void reopenWhileTheLastGoes()
    {
        PagesFixture f;
        CScene* a = f.TwoSteps("A", 200);
        CScene* b = f.TwoSteps("B", 100);
        const QString beforeA = f.Describe(a);
        QPointer<CEditSceneWnd> first = f.Edit(0);
        f.Close(first, false);
        f.Turn();
        QVERIFY(first);
        QPointer<CEditSceneWnd> second = f.Edit(1);
        QVERIFY(second && second != first);
        QCOMPARE(f.pages->nShownView, int(CLiveEditor::SceneEditor));
        QCOMPARE(second->Scene(), b);
        QCOMPARE(second->pStepTable->rowCount(), 2);
        // An edit through the new editor, then Cancel answered No.
        f.ClickRow(second, 0);
        f.Press(second, CEditSceneWnd::RemoveBt);
        QCOMPARE(b->steps.size(), 1);
        f.Turn();
        f.answer = QMessageBox::No;
        f.Close(second, false);
        QCOMPARE(f.questions, 1);
        QCOMPARE(b->steps.size(), 2);
        QVERIFY(f.Gone({first, second}));
        QCOMPARE(f.Describe(a), beforeA);
    }

    // The show replaced (or emptied) while a closed editor still goes, its
    // clipboard holding steps of the old show's fixtures: nothing of the
    // editor touches the old show any more.
    void showReplacedWhileTheEditorGoes_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("Cancel") << false;
        QTest::newRow("OK") << true;
    }
    void showReplacedWhileTheEditorGoes()
    {
        QFETCH(bool, ok);
        PagesFixture f;
        f.TwoSteps("A", 200);
        f.TwoSteps("B", 100);
        QPointer<CEditSceneWnd> editor = f.Edit(0);
        f.ClickRow(editor, 1);
        f.Press(editor, CEditSceneWnd::CopyBt);
        QCOMPARE(editor->clipSteps.size(), 1);
        f.Close(editor, ok);
        f.Turn();
        QVERIFY(editor);
        QVERIFY(editor->clipSteps.isEmpty());
        QVERIFY(!editor->Scene());
        f.show->New();
        f.pages->UpdateShow();
        QVERIFY(f.Gone({editor}));
        // The window goes on with the new show.
        f.TwoSteps("C", 50);
        QPointer<CEditSceneWnd> next = f.Edit(0);
        QVERIFY(next);
        QCOMPARE(next->Scene()->name, QString("C"));
        f.Close(next, false);
        QVERIFY(f.Gone({next}));
    }
};

TAVREX_TEST(TestEditorClose)
#include "tst_editorclose.moc"
