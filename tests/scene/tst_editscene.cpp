#include "SceneEditorHelpers.h"
#include "TestRegistry.h"
#include "effects/EffectKinds.h"
#include "tests/effects/EffectHelpers.h"
#include "ui/live/LiveEditor.h"
#include <QLineEdit>
#include <QListWidget>

namespace {
QString T(int ms)
{
    return QTime(0, 0).addMSecs(ms).toString("mm'm' ss's' zzz");
}
}

class TestEditScene : public QObject {
    Q_OBJECT
private slots:
    // Rows, times and the Total column: the first row's fade is left out; an
    // effect run is one 40-pixel row; a kind without an entry shows nothing.
    void stepTable()
    {
        EditorFixture f;
        CScene* s = f.Scene("S");
        AddVirtualStep(s, 2000, 1000, {{0, 10}});
        AddVirtualStep(s, 1000, 1000, {{0, 20}});
        AddEffectRun(s, new CGradientEffect);
        f.Open(s);
        QCOMPARE(f.Steps()->rowCount(), 3);
        QCOMPARE(f.Cell(0, 2), T(1000));
        QCOMPARE(f.Cell(1, 2), T(3000));
        QCOMPARE(f.Cell(2, 1), T(1320));
        QCOMPARE(f.Cell(2, 2), T(4320));
        QCOMPARE(f.Steps()->rowHeight(2), 40);
        QCOMPARE(f.Steps()->item(2, 0)->background().color(), QColor(175, 175, 205));
        QVERIFY(!(f.Steps()->item(2, 2)->flags() & Qt::ItemIsEditable));

        // As row 0 the run leaves out its first fade; a preset run has no name.
        CScene* fx = f.Scene("Fx");
        AddEffectRun(fx, new CPresetEffect);
        f.Open(fx);
        QCOMPARE(f.Cell(0, 2), T(1280));
        QCOMPARE(f.Cell(0, 0), QString());
        QVERIFY(f.Steps()->item(0, 0)->icon().isNull());

        CScene* empty = f.Scene("Empty");
        f.Open(empty);
        QCOMPARE(f.Steps()->rowCount(), 0);
        for (int b : {CEditSceneWnd::RemoveBt, CEditSceneWnd::TimeBt, CEditSceneWnd::CutBt, CEditSceneWnd::CopyBt,
                      CEditSceneWnd::CopyLiveBt, CEditSceneWnd::PlayBt})
            QVERIFY(!f.Enabled(b));
        QCOMPARE(f.UndoNames(), QStringList{"Edit"});
        QVERIFY(!f.Enabled(CEditSceneWnd::UndoBt));
        QVERIFY(!f.Enabled(CEditSceneWnd::RedoBt));
    }

    // Clicking rows selects steps in the table's order and outputs the
    // current step; an effect row selects its whole run.
    void selection()
    {
        EditorFixture f;
        CScene* s = f.Scene("S");
        AddVirtualStep(s, 0, 1000, {{0, 10}});
        AddVirtualStep(s, 0, 1000, {{0, 20}});
        AddEffectRun(s, new CGradientEffect);
        f.Open(s);
        QCOMPARE(s->curStep, s->steps[0]);
        QCOMPARE(int(f.show->editLevels[0][0]), 10);
        f.ClickRow(1);
        QCOMPARE(s->curStep, s->steps[1]);
        QCOMPARE(int(f.show->editLevels[0][0]), 20);
        f.ClickRow(2);
        QCOMPARE(s->selectedSteps.size(), 3);
        QCOMPARE(s->curStep, s->steps[2]);
        QCOMPARE(int(f.show->editLevels[0][5]), 100);
        f.ClickRow(0, Qt::ControlModifier);
        QCOMPARE(s->selectedSteps.size(), 4);
        QVERIFY(f.Enabled(CEditSceneWnd::RemoveBt));
    }

    // A delegate edit changes the current plain step only; both times 0
    // gives a 40 ms hold; the commit records one "Time Step(s)" and the
    // Total and Duration follow.
    void timeEdit()
    {
        EditorFixture f;
        CScene* s = f.Scene("S");
        AddVirtualStep(s, 1000, 0, {{0, 10}});
        AddVirtualStep(s, 0, 1000, {{0, 20}});
        f.Open(s);
        f.ClickRow(1);
        f.ClickRow(0, Qt::ControlModifier);
        QCOMPARE(s->selectedSteps.size(), 2);
        QCOMPARE(s->curStep, s->steps[0]);
        QTableWidgetItem* cell = f.Steps()->item(0, 0);
        f.Steps()->editItem(cell);
        auto* edit = f.Steps()->findChild<CVXTimeEdit*>();
        QVERIFY(edit);
        edit->setTime(QTime(0, 0));
        QCOMPARE(s->steps[0]->fade, 0);
        QCOMPARE(s->steps[0]->wait, 40);
        QCOMPARE(s->steps[1]->fade, 0);
        QCOMPARE(f.editor->pDuration->text(), s->GetStrLen());
        QMetaObject::invokeMethod(f.editor->pFadeDelegate, "commitData", Q_ARG(QWidget*, static_cast<QWidget*>(edit)));
        QCOMPARE(f.UndoNames(), (QStringList{"Edit", "Time Step(s)"}));
        QCOMPARE(f.Cell(0, 1), T(40));
        QCOMPARE(f.Cell(1, 2), T(1040));
        // The effect run's cells are not edited.
        AddEffectRun(s, new CGradientEffect);
        f.editor->UpdateSteps(2);
        QVERIFY(!(f.Steps()->item(2, 0)->flags() & Qt::ItemIsEditable));
        f.editor->OnTimeFadeChanged(QTime(0, 0, 5));
        QCOMPARE(s->steps[2]->fade, 40);
    }

    // Fader moves merge into one point per channel; the point holds the run's
    // last level once another point comes; type 3 never merges; after an
    // undo the next move records a new point.
    void undoMerging()
    {
        EditorFixture f;
        CScene* s = f.Scene("S");
        AddVirtualStep(s, 0, 1000, {{0, 10}, {1, 10}});
        f.Open(s);
        for (int level : {50, 60, 70})
            f.Fader(0, level);
        QCOMPARE(f.UndoNames(), (QStringList{"Edit", "DMX Level"}));
        f.Fader(1, 90);
        QCOMPARE(f.UndoNames(), (QStringList{"Edit", "DMX Level", "DMX Level"}));
        QCOMPARE(f.StepLevel(f.editor->undoPoints[1]->steps[0], 0), 70);
        QCOMPARE(f.StepLevel(f.editor->undoPoints[1]->steps[0], 1), 10);
        QVERIFY(f.Enabled(CEditSceneWnd::UndoBt));
        QVERIFY(!f.Enabled(CEditSceneWnd::RedoBt));

        // Undo from the newest state shows the second newest point.
        f.Press(CEditSceneWnd::UndoBt);
        QCOMPARE(f.editor->nUndoIndex, 1);
        QCOMPARE(f.StepLevel(s->steps[0], 0), 70);
        QCOMPARE(f.StepLevel(s->steps[0], 1), 10);
        QCOMPARE(int(f.show->editLevels[0][1]), 10);
        QVERIFY(f.Enabled(CEditSceneWnd::RedoBt));
        f.Press(CEditSceneWnd::RedoBt);
        QCOMPARE(f.StepLevel(s->steps[0], 1), 90);
        f.Press(CEditSceneWnd::UndoBt);
        f.Press(CEditSceneWnd::UndoBt);
        QCOMPARE(f.editor->nUndoIndex, 0);
        QCOMPARE(f.StepLevel(s->steps[0], 0), 10);
        QVERIFY(!f.Enabled(CEditSceneWnd::UndoBt));
        f.Press(CEditSceneWnd::UndoBt);
        QCOMPARE(f.editor->nUndoIndex, 0);

        // A change after stepping back cuts off the later points, same type or not.
        f.ClickRow(0);
        f.Fader(1, 33);
        QCOMPARE(f.UndoNames(), (QStringList{"Edit", "DMX Level"}));
        QCOMPARE(f.editor->nUndoIndex, -1);
        QVERIFY(!f.Enabled(CEditSceneWnd::RedoBt));

        for (int i = 0; i < 3; i++)
            f.editor->AddUndoPoint(3, "New Step");
        QCOMPARE(f.UndoNames().count("New Step"), 3);
        // The cap drops the oldest, the opening state first.
        for (int i = 0; i < 11; i++)
            f.editor->AddUndoPoint(3, QString("Op %1").arg(i));
        QCOMPARE(f.Undos()->rowCount(), 15);
        QCOMPARE(f.editor->undoPoints.size(), 15);
        QCOMPARE(f.UndoNames().first(), QString("DMX Level"));
        QCOMPARE(f.UndoNames().last(), QString("Op 10"));
        QCOMPARE(f.Undos()->item(14, 0)->data(Qt::UserRole).toInt(), 3);
    }

    // While the scene plays from the editor: undo rows, keys and effect
    // clicks do nothing, the panels are off; OK leaves it playing.
    void playing()
    {
        EditorFixture f;
        CScene* s = f.Scene("S");
        AddVirtualStep(s, 0, 1000, {{0, 10}});
        AddVirtualStep(s, 0, 1000, {{0, 20}});
        f.Open(s);
        f.Fader(0, 99);
        f.Press(CEditSceneWnd::PlayBt);
        QVERIFY(f.Page()->IsPlaying(s));
        QVERIFY(!f.hooks.panels);
        QVERIFY(!f.Steps()->isEnabled());
        f.Undos()->selectRow(0);
        QCOMPARE(f.editor->nUndoIndex, -1);
        QCOMPARE(f.StepLevel(s->steps[0], 0), 99);
        f.editor->OnSelEffectChanged(f.editor->pEffectItems[2]);
        QCOMPARE(f.asked, QStringList());
        for (int key : {int(Qt::Key_Escape), int(Qt::Key_Return), int(Qt::Key_Delete)})
            f.editor->KeyPressedEvent(key, false);
        f.editor->KeyPressedEvent(Qt::Key_A, true);
        QCOMPARE(f.closed, 0);
        QCOMPARE(f.Steps()->selectedItems().size(), 0 + 3);

        // The table follows the played step.
        for (int i = 0; i < 45; i++)
            f.show->OnTimer(25);
        f.editor->UpdateCurStep(s);
        QCOMPARE(f.Steps()->currentRow(), 1);

        f.Press(CEditSceneWnd::PlayBt);
        f.show->OnTimer(25);
        QVERIFY(!f.Page()->IsPlaying(s));
        QVERIFY(f.hooks.panels);
        f.Press(CEditSceneWnd::PlayBt);
        f.editor->OnOk();
        QCOMPARE(f.closed, 1);
        QVERIFY(f.Page()->IsPlaying(s));
        QCOMPARE(f.questions, 0);

        // Opening on a playing scene shows the play state at once.
        f.Open(s);
        QVERIFY(f.editor->IsPlaying());
        QVERIFY(!f.Enabled(CEditSceneWnd::AddBt));
    }

    // With the output off the button blinks every 500 ms of ticks and the
    // row numbers turn red; the button switches it.
    void output()
    {
        EditorFixture f;
        CScene* s = f.Scene("S");
        f.ini.sendEditDmx = true;
        f.Open(s);
        QCOMPARE(f.Steps()->verticalHeader()->styleSheet(), f.editor->strHeaderOn);
        f.Press(CEditSceneWnd::DmxBt);
        QVERIFY(!f.ini.sendEditDmx);
        QCOMPARE(f.Steps()->verticalHeader()->styleSheet(), f.editor->strHeaderOff);
        const qint64 off = f.editor->pButtons[CEditSceneWnd::DmxBt]->icon().cacheKey();
        f.editor->OnTimer(475);
        QCOMPARE(f.editor->pButtons[CEditSceneWnd::DmxBt]->icon().cacheKey(), off);
        f.editor->OnTimer(25);
        QVERIFY(f.editor->pButtons[CEditSceneWnd::DmxBt]->icon().cacheKey() != off);
    }

    // Loops and Jump: "Always loop" disables Jump on "Stop"; a finite count
    // enables it again; entries map by position, whatever the names.
    void jumpList()
    {
        EditorFixture f;
        CScene* a = f.Scene("A");
        CScene* stop = f.Scene("Stop");
        CScene* next = f.Scene("Next");
        CScene* x1 = f.Scene("X");
        CScene* x2 = f.Scene("X");
        a->nbLoops = 1;
        a->jumpScene = x2;
        f.Open(a);
        QComboBox* jump = f.editor->pJump;
        QCOMPARE(jump->count(), 6);
        QCOMPARE(jump->currentIndex(), 5);
        QCOMPARE(f.editor->pLoops->count(), 256);
        QCOMPARE(f.editor->pLoops->itemText(3), QString("3 Loops"));

        f.editor->pLoops->setCurrentIndex(0);
        QVERIFY(!jump->isEnabled());
        QCOMPARE(jump->currentIndex(), 0);
        f.editor->pLoops->setCurrentIndex(3);
        QVERIFY(jump->isEnabled());
        QCOMPARE(a->nbLoops, short(3));

        struct Case {
            int entry;
            bool autoJump;
            CScene* target;
        };
        for (Case c : {Case{0, false, nullptr}, Case{1, true, nullptr}, Case{2, false, stop}, Case{3, false, next},
                       Case{4, false, x1}, Case{5, false, x2}}) {
            jump->setCurrentIndex(c.entry);
            f.editor->Apply();
            QCOMPARE(a->autoJump, c.autoJump);
            QCOMPARE(a->jumpScene, c.target);
            f.editor->UpdateJumpList();
            QCOMPARE(jump->currentIndex(), c.entry);
        }
    }

    // OK without a change keeps what the scene's button draws its marks from
    // (fades, jump, loops), whatever the jump: a target after the scene or
    // before it, auto jump, none. The scenes' index fields are as a read show
    // leaves them, not yet numbered.
    void okKeepsMarks()
    {
        EditorFixture f;
        CScene* before = f.Scene("Before");
        CScene* s = f.Scene("S");
        CScene* after = f.Scene("After");
        s->fadeInTime = 1000;
        s->fadeOutTime = 2000;
        s->nbLoops = 2;
        auto marks = [s] {
            return QVariantList{s->fadeInTime, s->fadeOutTime, s->autoJump, s->jump, s->nbLoops};
        };
        struct Case {
            bool autoJump;
            CScene* target;
            int jump;
        };
        for (Case c : {Case{false, after, 2}, Case{false, before, 0}, Case{true, nullptr, -1},
                       Case{false, nullptr, -1}}) {
            s->autoJump = c.autoJump;
            s->jumpScene = c.target;
            s->jump = c.jump;
            const QVariantList opened = marks();
            f.Open(s);
            f.editor->OnOk();
            QCOMPARE(marks(), opened);
            QCOMPARE(s->jumpScene, c.target);
        }
        QCOMPARE(f.questions, 0);
    }

    // Cancel: nothing changed closes at once; a rename or a loop count asks,
    // No brings it back, Yes keeps it.
    void cancelProperties()
    {
        EditorFixture f;
        CScene* s = f.Scene("S");
        s->nbLoops = 2;
        f.Open(s);
        f.editor->OnCancel();
        QCOMPARE(f.questions, 0);
        QCOMPARE(f.closed, 1);

        f.Open(s);
        f.editor->pName->setText("T");
        f.editor->KeyPressedEvent(Qt::Key_Escape, false);
        QCOMPARE(f.questions, 1);
        QCOMPARE(s->name, QString("S"));
        QCOMPARE(f.closed, 2);

        f.Open(s);
        f.editor->pLoops->setCurrentIndex(5);
        f.editor->OnCancel();
        QCOMPARE(f.questions, 2);
        QCOMPARE(s->nbLoops, short(2));

        // With an undo point as well, No restores the whole opening state;
        // the old name was never passed on, so nothing is passed back.
        f.Open(s);
        f.editor->pName->setText("T");
        f.editor->AddUndoPoint(3, "New Step");
        f.editor->OnCancel();
        QCOMPARE(f.questions, 3);
        QCOMPARE(s->name, QString("S"));
        QVERIFY(f.hooks.renamed.isEmpty());

        // An effect applied meanwhile renames the scene and passes the new
        // name on: No passes the old one back, so that the fade lists and
        // the time line show it again.
        f.Open(s);
        s->name = "Gradient";
        pMainWnd->UpdateSceneName(s);
        f.editor->UpdateSceneName();
        f.editor->AddUndoPoint(2, "New Effect");
        f.editor->OnCancel();
        QCOMPARE(f.questions, 4);
        QCOMPARE(s->name, QString("S"));
        QCOMPARE(f.hooks.renamed, (QStringList{"Gradient", "S"}));
        f.hooks.renamed.clear();

        f.Open(s);
        f.editor->pName->setText("T");
        f.editor->pTabCheck->setChecked(false);
        f.answer = QMessageBox::Yes;
        f.editor->OnCancel();
        QCOMPARE(s->name, QString("T"));
        QVERIFY(s->playInAllPages);
        QCOMPARE(f.hooks.renamed, QStringList{"T"});
    }

    // Cancel's question unanswered (the box closed, or it could not show):
    // the editor stays open with the new steps and a new name; No then
    // drops them.
    void cancelUnanswered()
    {
        EditorFixture f;
        CScene* s = f.Scene("S");
        AddVirtualStep(s, 0, 1000, {{0, 10}});
        f.Open(s);
        f.ClickRow(0);
        f.Press(CEditSceneWnd::AddBt);
        f.Press(CEditSceneWnd::AddBt);
        f.editor->pName->setText("T");
        f.answer = QMessageBox::NoButton;
        f.editor->OnCancel();
        f.editor->KeyPressedEvent(Qt::Key_Escape, false);
        QCOMPARE(f.questions, 2);
        QCOMPARE(f.closed, 0);
        QCOMPARE(s->steps.size(), 3);
        QCOMPARE(f.editor->pName->text(), QString("T"));
        f.answer = QMessageBox::No;
        f.editor->OnCancel();
        QCOMPARE(f.closed, 1);
        QCOMPARE(s->steps.size(), 1);
        QCOMPARE(s->name, QString("S"));
    }

    // More edits than the list holds: the list drops "Edit", yet Cancel
    // answered No still brings back the scene as it was opened.
    void cancelAfterMoreEditsThanPoints()
    {
        EditorFixture f;
        CScene* s = f.Scene("S");
        AddVirtualStep(s, 0, 1000, {{0, 10}});
        f.Open(s);
        f.ClickRow(0);
        f.Fader(0, 99);
        for (int i = 0; i < 22; i++)
            f.Press(CEditSceneWnd::AddBt);
        QCOMPARE(s->steps.size(), 23);
        QCOMPARE(f.Undos()->rowCount(), int(CEditSceneWnd::MaxUndo));
        QVERIFY(!f.UndoNames().contains("Edit"));
        f.editor->OnCancel();
        QCOMPARE(f.questions, 1);
        QCOMPARE(f.closed, 1);
        QCOMPARE(s->steps.size(), 1);
        QCOMPARE(f.StepLevel(s->steps[0], 0), 10);
    }

    // Restoring a point or the opening state keeps the scene object: other
    // scenes' jumps and release lists, a jump to itself and its own release
    // list stay valid, and a playing scene goes on from the restored steps.
    void restoreKeepsReferences()
    {
        EditorFixture f;
        CScene* a = f.Scene("A");
        CScene* b = f.Scene("B");
        CScene* c = f.Scene("C");
        AddVirtualStep(a, 0, 1000, {{0, 10}});
        AddVirtualStep(b, 0, 1000, {{1, 10}});
        AddVirtualStep(c, 0, 1000, {{2, 10}});
        AddVirtualStep(a, 0, 1000, {{0, 20}});
        b->nbLoops = 1;
        b->jumpScene = a;
        c->releaseList << a;
        a->nbLoops = 1;
        a->jumpScene = a;
        a->releaseList << b;
        a->position = 7;
        QVERIFY(f.Page()->StartPlaying(a, -1, -1, false, false));
        f.Open(a);
        QVERIFY(f.editor->IsPlaying());
        f.Press(CEditSceneWnd::PlayBt);
        f.show->OnTimer(25);
        f.ClickRow(1);
        f.Fader(0, 200);
        f.editor->AddUndoPoint(3, "New Step");
        // Started meanwhile by its trigger: the editor is not in its play state.
        QVERIFY(f.Page()->StartPlaying(a, 1, 0, false, false));
        f.editor->bPlaying = false;
        f.Press(CEditSceneWnd::UndoBt);
        QCOMPARE(f.Page()->scenes[0], a);
        QCOMPARE(f.StepLevel(a->steps[1], 0), 200);
        f.Undos()->selectRow(0);
        QCOMPARE(f.StepLevel(a->steps[1], 0), 20);
        // The playing scene runs on through the restored steps.
        QVERIFY(a->curStep == nullptr || a->steps.contains(a->curStep));
        for (int i = 0; i < 100; i++)
            f.show->OnTimer(25);

        f.ClickRow(0);
        f.Fader(0, 111);
        f.editor->OnCancel();
        QCOMPARE(f.questions, 1);
        QCOMPARE(f.StepLevel(a->steps[0], 0), 10);
        for (int i = 0; i < 100; i++)
            f.show->OnTimer(25);
        QCOMPARE(b->jumpScene, a);
        QCOMPARE(c->releaseList, QList<CScene*>{a});
        QCOMPARE(a->jumpScene, a);
        QCOMPARE(a->releaseList, QList<CScene*>{b});
        QCOMPARE(a->position, 7);
        QCOMPARE(f.show->editScene, a);
    }

    // The matrix kinds need exactly one selected matrix and nothing else.
    void matrixKinds_data()
    {
        QTest::addColumn<int>("matrices");
        QTest::addColumn<bool>("loose");
        QTest::addColumn<QString>("kinds");
        QTest::newRow("one matrix") << 1 << false << "1 2 3 10 11 12 13";
        QTest::newRow("two matrices") << 2 << false << "1 2 3";
        QTest::newRow("a matrix and a fixture") << 1 << true << "1 2 3";
    }
    void matrixKinds()
    {
        QFETCH(int, matrices);
        QFETCH(bool, loose);
        QFETCH(QString, kinds);
        EditorFixture f;
        QList<CFixture*> selected;
        for (int i = 0; i < matrices; i++) {
            CMatrix* m = MakeMatrix(f, 1, 1, false);
            m->id = i + 1;
            CFixture* cell = PatchColorFixture(f, i * 4, i + 1);
            cell->matrixId = m->id;
            selected << cell;
            f.show->curGroup->selectedMatrices << m;
        }
        if (loose)
            selected << PatchColorFixture(f, 40, 9);
        f.show->curGroup->selectedFixtures = selected;
        f.show->UpdateFixturesSelection();
        f.Open(f.Scene("S"));
        QStringList shown;
        for (QListWidgetItem* item : f.editor->pEffectItems)
            if (!item->isHidden())
                shown << QString::number(item->data(Qt::UserRole).toInt());
        QCOMPARE(shown.join(' '), kinds);
    }

    // Effect kinds: clicking an item asks for a new effect of its kind; a
    // double click on an effect row asks for that effect.
    void effects()
    {
        EditorFixture f;
        CScene* s = f.Scene("S");
        AddVirtualStep(s, 0, 1000, {{0, 10}});
        AddEffectRun(s, new CGradientEffect);
        f.Open(s);
        QListWidgetItem* curve = f.editor->pEffectItems[2];
        QCOMPARE(curve->data(Qt::UserRole).toInt(), int(effectCurve));
        QVERIFY(!(curve->flags() & Qt::ItemIsSelectable));
        f.editor->OnSelEffectChanged(curve);
        f.ClickRow(1);
        QRect r = f.Steps()->visualItemRect(f.Steps()->item(1, 2));
        QTest::mouseDClick(f.Steps()->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QCOMPARE(f.asked, (QStringList{"3 0", "1 1"}));
    }
};

TAVREX_TEST(TestEditScene)
#include "tst_editscene.moc"
