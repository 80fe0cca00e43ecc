/*
 * Drives the scene editor through its buttons, keys and methods, and checks what the scene, its
 * undo list and the editor's clipboard hold afterwards. A test builds a scene inside an
 * EditorFixture, opens the editor on it, performs the operations and compares the steps, written
 * as one line of text by Describe(). Where an operation runs a modal dialog, the answer is queued
 * with ModalAnswer before the call, because the call does not return until the dialog closes. The
 * first test class covers the step operations and the lifetime of copied effects and fixture
 * records; the second covers the dialogs for release list, trigger, media and times.
 */
#include "../show/PatchHelpers.h"
#include "SceneEditorHelpers.h"
#include "show/PictureLoader.h"
#include "TestRegistry.h"
#include "base/widgets/VXFileDialog.h"
#include "effects/CurveEffect.h"
#include "effects/EffectKinds.h"
#include "show/Mask.h"
#include "ui/live/PageWnd.h"
#include "ui/scene/SceneMediaDlg.h"
#include "ui/scene/ScenesListDlg.h"
#include "ui/scene/TimeStepDlg.h"
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace {
// Answers the next modal dialog from the event loop that runs it; counts
// the dialogs met. A call that opens nothing leaves the answer to drain().
struct ModalAnswer {
    // Goes up only when the timer finds a QDialog as the active modal widget, and keeps counting
    // over several Next() calls on one object.
    int seen = 0;
    void Next(std::function<void(QDialog*)> act)
    {
        // The zero timer fires in the nested event loop of the dialog opened next, so Next() has
        // to come before the blocking call. It holds a plain pointer to this object, which must
        // still exist when it fires.
        QTimer::singleShot(0, [this, act] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                seen++;
                act(dialog);
                // A failed check inside act must not leave the dialog waiting.
                if (dialog->isVisible())
                    dialog->reject();
            }
        });
    }
    // Lets an answer that met no dialog run out here with seen unchanged, so it cannot answer a
    // dialog that a later call opens.
    void Drain() { QCoreApplication::processEvents(); }
};

// Answers the time dialog with fade and hold in ms, or cancels it with -1.
std::function<void(QDialog*)> Times(int fade, int hold)
{
    // Both values are captured by copy because the function runs long after Times() has returned.
    return [fade, hold](QDialog* d) {
        auto* dialog = qobject_cast<CTimeStepDlg*>(d);
        // A negative fade alone means cancel, whatever the hold. A dialog of another type is
        // rejected too, so the test fails on its checks instead of hanging.
        if (!dialog || fade < 0) {
            d->reject();
            return;
        }
        // The time of day stands for a duration counted from midnight: 80 ms becomes 00:00:00.080.
        dialog->pFadeTime->setTime(QTime(0, 0).addMSecs(fade));
        dialog->pHoldTime->setTime(QTime(0, 0).addMSecs(hold));
        dialog->accept();
    };
}

// The steps as "level:fade/wait": a plain step by its channel 0 level (-1
// without a record), an effect step as "e" and its effect's index in the
// scene's effect list.
QString Describe(CScene* scene)
{
    // A step with level 20, fade 0 and wait 1000 reads "20:0/1000". An effect that is not in the
    // scene's list would read "e-1", since indexOf() finds nothing, so a wrong owner shows up in
    // the text as well.
    QStringList out;
    for (CStep* step : scene->steps) {
        const QString what = step->effect ? QString("e%1").arg(scene->effects.indexOf(step->effect))
                                          : QString::number(LevelOf(step, pShow->GetVirtualFixture(0, 0)));
        out << QString("%1:%2/%3").arg(what).arg(step->fade).arg(step->wait);
    }
    return out.join(' ');
}

// The scene operations() builds before each row of data, and what going back to the first undo
// point must give again. It has six steps but four display rows, as the three e0 steps share one
// row.
const QString kBase = "10:0/1000 20:0/1000 e0:40/400 e0:40/400 e0:40/400 30:0/1000";
}

// Each test makes its own EditorFixture, so no clipboard, undo point or hook flag of one editor
// carries over to the next test.
class TestStepOps : public QObject {
    Q_OBJECT
private slots:
    // Rows 0 and 1 plain, row 2 a run of three effect steps, row 3 plain.
    void operations_data()
    {
        // Columns: the display rows clicked in this order, the operations separated by spaces, the
        // expected steps, the expected current row, and the undo names expected after the opening
        // point.
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("ops");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("undo");

        const QStringList none;
        // Without a current row the new step goes to the front and gets level 0 on channel 0.
        QTest::newRow("add, no row") << QList<int>{} << QString("add")
                                     << QString("0:0/1000 ") + kBase << 0 << QStringList{"New Step"};
        // The new step goes behind the whole run, never between its steps. It has no record for
        // channel 0, hence the -1.
        QTest::newRow("add on an effect row")
            << QList<int>{2} << QString("add")
            << QString("10:0/1000 20:0/1000 e0:40/400 e0:40/400 e0:40/400 -1:0/1000 30:0/1000") << 3
            << QStringList{"New Step"};
        // On a plain row the new step repeats that row's levels, so 20 appears twice, and the new
        // row 2 becomes current.
        QTest::newRow("add on a plain row")
            << QList<int>{1} << QString("add")
            << QString("10:0/1000 20:0/1000 20:0/1000 e0:40/400 e0:40/400 e0:40/400 30:0/1000") << 2
            << QStringList{"New Step"};
        // A fade and hold of 0 come out as 0/40: the wait is raised to 40 ms. Row 0 was clicked
        // last, so it stays current.
        QTest::newRow("time 0/0") << QList<int>{1, 0} << QString("time0")
                                  << QString("10:0/40 20:0/40 e0:40/400 e0:40/400 e0:40/400 30:0/1000") << 0
                                  << QStringList{"Time Step(s)"};
        // The row clicked last decides: on an effect row no dialog opens, and the plain row
        // selected with it keeps its times too.
        QTest::newRow("time, effect row last") << QList<int>{0, 2} << QString("time") << kBase << 2 << none;
        // With a plain row clicked last the dialog does open, and its times reach all three steps
        // of the selected effect run as well.
        QTest::newRow("time, plain row last with an effect row")
            << QList<int>{2, 3} << QString("time")
            << QString("10:0/1000 20:0/1000 e0:80/2000 e0:80/2000 e0:80/2000 30:80/2000") << 0
            << QStringList{"Time Step(s)"};
        QTest::newRow("time cancelled") << QList<int>{0} << QString("timeCancel") << kBase << 0 << none;
        // Row 2 stands for three steps, so four steps go, under a single undo point.
        QTest::newRow("cut run and plain")
            << QList<int>{2, 3} << QString("cut") << QString("10:0/1000 20:0/1000") << 0 << QStringList{"Cut Step(s)"};
        // The cut leaves row 0 current, and the paste goes behind the current row: the run and the
        // 30 step land between 10 and 20.
        QTest::newRow("cut, paste")
            << QList<int>{2, 3} << QString("cut paste")
            << QString("10:0/1000 e0:40/400 e0:40/400 e0:40/400 30:0/1000 20:0/1000") << 0
            << QStringList{"Cut Step(s)", "Paste Step(s)"};
        // The current row stays on the original run, so the second paste lands directly behind it
        // and pushes the first one back. The first paste's effect is e1 in the scene's list and
        // the second's is e2, so e2 comes before e1. Copying adds no undo point.
        QTest::newRow("copy, paste twice")
            << QList<int>{2} << QString("copy paste paste")
            << QString("10:0/1000 20:0/1000 e0:40/400 e0:40/400 e0:40/400 e2:40/400 e2:40/400 e2:40/400 e1:40/400 e1:40/400 e1:40/400 30:0/1000")
            << 2 << QStringList{"Paste Step(s)", "Paste Step(s)"};
        // The scene's effect leaves with the cut, so the pasted run's effect is number 0 again and
        // the text equals the starting one.
        QTest::newRow("paste into an empty scene")
            << QList<int>{} << QString("all paste") << kBase
            << -1 << QStringList{"Cut Step(s)", "Paste Step(s)"};
        QTest::newRow("copy records nothing") << QList<int>{0} << QString("copy") << kBase << 0 << none;
        // The key records its undo point even though no step goes, and the current row moves from
        // none to 0.
        QTest::newRow("delete, nothing selected")
            << QList<int>{} << QString("del") << kBase << 0 << QStringList{"Remove Step(s)"};
        QTest::newRow("delete run and plain")
            << QList<int>{0, 2} << QString("del") << QString("20:0/1000 30:0/1000") << 0 << QStringList{"Remove Step(s)"};
    }
    void operations()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QString, ops);
        EditorFixture f;
        ModalAnswer answer;
        CScene* s = f.Scene("S");
        AddVirtualStep(s, 0, 1000, {{0, 10}});
        AddVirtualStep(s, 0, 1000, {{0, 20}});
        AddEffectRun(s, new CGradientEffect);
        AddVirtualStep(s, 0, 1000, {{0, 30}});
        f.Open(s);
        // The current index and the selection are separate states in a Qt view, so both are
        // cleared to get a true "no row" start.
        if (rows.isEmpty()) {
            f.Steps()->setCurrentIndex(QModelIndex());
            f.Steps()->clearSelection();
        }
        // The first click replaces the selection and the later ones add to it with Ctrl. The last
        // row clicked becomes the current one, which several data rows depend on.
        for (int i = 0; i < rows.size(); i++)
            f.ClickRow(rows[i], i ? Qt::ControlModifier : Qt::NoModifier);
        for (QString const& op : ops.split(' ')) {
            if (op == "add")
                f.Press(CEditSceneWnd::AddBt);
            else if (op == "del")
                f.editor->KeyPressedEvent(Qt::Key_Delete, false);
            else if (op == "cut")
                f.editor->KeyPressedEvent(Qt::Key_X, true);
            else if (op == "copy")
                f.Press(CEditSceneWnd::CopyBt);
            else if (op == "paste")
                f.editor->KeyPressedEvent(Qt::Key_V, true);
            else if (op == "all") {
                // Empties the scene into the clipboard, then drops the current row, so that the
                // paste that follows has no row to go behind.
                f.editor->KeyPressedEvent(Qt::Key_A, true);
                f.editor->CutSteps();
                f.Steps()->setCurrentIndex(QModelIndex());
                QCOMPARE(f.Steps()->currentRow(), -1);
                continue;
            } else if (op.startsWith("time")) {
                // The answer has to be queued first, as TimeSteps() blocks while its dialog is
                // open.
                answer.Next(op == "time0" ? Times(0, 0) : op == "time" ? Times(80, 2000) : Times(-1, 0));
                f.editor->TimeSteps();
                answer.Drain();
                // The condition groups as (op is "time" and the last row is 2) ? 0 : 1. Rows {0,
                // 2} therefore expect no dialog, while {2, 3} expect one.
                QCOMPARE(answer.seen, op == "time" && rows.last() == 2 ? 0 : 1);
            }
        }
        QTEST(Describe(s), "steps");
        QTEST(f.Steps()->currentRow(), "row");
        // The first name belongs to the point made on opening, so it is left out of the
        // comparison.
        QTEST(QStringList(f.UndoNames().mid(1)), "undo");
        // The table has to follow each operation. An effect run counts as one display row, so the
        // starting scene gives 4 for its 6 steps.
        QCOMPARE(f.Steps()->rowCount(), s->GetNbDisplaySteps());
        QCOMPARE(f.editor->pDuration->text(), s->GetStrLen());
        // Every effect a step points at is the scene's; the clipboard owns its own.
        for (CStep* step : s->steps)
            QVERIFY(!step->effect || s->effects.contains(step->effect));
        for (CStep* step : f.editor->clipSteps) {
            QVERIFY(!s->steps.contains(step));
            QVERIFY(!step->effect || f.editor->clipEffects.contains(step->effect));
        }
        for (CEffect* effect : f.editor->clipEffects)
            QVERIFY(!s->effects.contains(effect));
        // The Paste button must be enabled exactly when the clipboard holds steps, after a copy, a
        // cut or neither.
        QCOMPARE(f.Enabled(CEditSceneWnd::PasteBt), !f.editor->clipSteps.isEmpty());
        // The opening point brings every operation back.
        f.Undos()->selectRow(0);
        // Also holds for the rows that record no point, since the scene never left its opening
        // state there.
        QCOMPARE(Describe(s), kBase);
    }

    // Pasted runs are independent: a change to one effect copy reaches
    // neither the other copy nor the clipboard's.
    void pastedEffectsIndependent()
    {
        EditorFixture f;
        CScene* s = f.Scene("S");
        // The length is set before the copy, so the clipboard's effect and both pasted ones start
        // out with 1200.
        AddEffectRun(s, new CGradientEffect)->length = 1200;
        f.Open(s);
        f.Press(CEditSceneWnd::CopyBt);
        f.Press(CEditSceneWnd::PasteBt);
        f.Press(CEditSceneWnd::PasteBt);
        // The original and one new effect per paste. The clipboard holds a single effect, as the
        // steps of a run share theirs.
        QCOMPARE(s->effects.size(), 3);
        QCOMPARE(f.editor->clipEffects.size(), 1);
        // Had the copies shared one object, the 5000 would show up in one of the three reads
        // below.
        s->effects[1]->length = 5000;
        QCOMPARE(s->effects[2]->length, 1200);
        QCOMPARE(f.editor->clipEffects[0]->length, 1200);
        QCOMPARE(s->effects[0]->length, 1200);
    }

    // Cut twice, copy, then close: the clipboard is freed once (ASan).
    void clipboardLifetime()
    {
        EditorFixture f;
        CScene* s = f.Scene("S");
        AddEffectRun(s, new CGradientEffect);
        AddVirtualStep(s, 0, 1000, {{0, 10}});
        AddEffectRun(s, new CCurveEffect);
        f.Open(s);
        // No row is clicked between the cuts: each takes one row, first a run, then the plain step
        // in the middle, then the other run.
        f.editor->CutSteps();
        QCOMPARE(f.editor->clipEffects.size(), 1);
        f.editor->CutSteps();
        // A cut replaces the clipboard's content instead of adding to it: the run cut before and
        // its effect are gone from it.
        QCOMPARE(f.editor->clipSteps.size(), 1);
        QVERIFY(f.editor->clipEffects.isEmpty());
        f.editor->CutSteps();
        QCOMPARE(s->effects.size(), 0);
        QVERIFY(s->steps.isEmpty());
        // The pasted run belongs to the scene, so the copy that follows has to replace a clipboard
        // whose content was just pasted.
        f.editor->PasteSteps();
        f.editor->SelectAllSteps();
        f.editor->CopySteps();
        QCOMPARE(f.editor->clipEffects.size(), 1);
        // Destroys the editor while its clipboard still holds an effect and the scene holds
        // another copy of it.
        f.editor.reset();
    }

    // A fixture removed from the show while the editor is open leaves its
    // undo points, its opening state and its clipboard as it leaves the
    // page's scenes: what comes back by undo, cancel or paste writes only
    // fixtures the show still has (ASan), the levels kept on the freed
    // addresses.
    void removedFixtureLeavesCopies_data()
    {
        // path selects the way back: 0 undo, 1 cancel, 2 paste. levels are the values expected on
        // the three channels the fixture had.
        QTest::addColumn<int>("path");
        QTest::addColumn<QList<int>>("levels");
        QTest::newRow("undo") << 0 << QList<int>{100, 150, 200};
        QTest::newRow("cancel") << 1 << QList<int>{100, 150, 200};
        // Zeros, because the clipboard's step leaves with the fixture and the paste has nothing to
        // bring back.
        QTest::newRow("paste") << 2 << QList<int>{0, 0, 0};
    }
    void removedFixtureLeavesCopies()
    {
        QFETCH(int, path);
        QFETCH(QList<int>, levels);
        EditorFixture f;
        // Three channels from address 10 of universe 0, so the levels are read back below at
        // addresses 10, 11 and 12.
        CFixture* gone = Patch(*f.show, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}), 10);
        CScene* s = f.Scene("S");
        AddFixtureStep(s, gone, {100, 150, 200});
        f.Open(s);
        f.editor->SelectAllSteps();
        f.editor->CopySteps();
        // This point records the scene with the step still in it. After the cut the scene no
        // longer holds the step, and the fixture is named just by the copies: clipboard, undo
        // points and opening state.
        f.editor->AddUndoPoint(3, "Mark");
        f.editor->CutSteps();

        QList<CFixture*> list{gone};
        // The pointer gone must not be followed after this call; from here on the test works with
        // addresses alone.
        f.show->RemoveFixtures(list, false);
        QVERIFY(f.show->globalGroup->fixtures.isEmpty());
        if (path == 0) {
            f.editor->Undo();
        } else if (path == 1) {
            // Set before OnCancel(), which asks its question inside the call. With No the edits
            // are dropped and the opening state, with the step in it, comes back.
            f.answer = QMessageBox::No;
            f.editor->OnCancel();
        } else {
            f.editor->PasteSteps();
            QVERIFY(f.editor->clipSteps.isEmpty());
            QVERIFY(!f.Enabled(CEditSceneWnd::PasteBt));
        }
        // Starts from cleared levels, so whatever is read below was written by the records the
        // scene has now.
        f.show->ResetDmxLevels();
        // Writing goes through each record to its fixture, so a record still pointing at the
        // removed one would read freed memory here.
        for (CStep* kept : s->steps)
            for (CFixtureLevels* r : kept->fixtureLevels)
                r->WriteDmxLevels(f.show->showLevels, true);
        QList<int> out;
        for (int k = 0; k < 3; k++)
            out << f.show->showLevels[0][10 + k];
        QCOMPARE(out, levels);
    }

    // A new step with the channel faders shown takes the edited channels,
    // else the selected fixtures; the first step refreshes the channel modes.
    void addFromFaders()
    {
        EditorFixture f;
        CScene* s = f.Scene("S");
        f.Open(s);
        // The level counts as edited because its flag is set along with it.
        f.show->editLevels[0][7] = 77;
        f.show->editFlags[0][7] = 1;
        // Makes the page report the channel faders as shown. The hook is static and would outlive
        // this test, so it is cleared right after the press, before a failing check can leave the
        // function.
        CPageWnd::displayTab = [] { return 1; };
        // Cleared after opening, so that the check below sees what adding the first step does and
        // nothing earlier.
        f.hooks.liveChanged = false;
        f.Press(CEditSceneWnd::AddBt);
        CPageWnd::displayTab = nullptr;
        QCOMPARE(s->steps.size(), 1);
        QCOMPARE(f.StepLevel(s->steps[0], 7), 77);
        QVERIFY(f.hooks.liveChanged);
        // The scene now has a step, so the second add must leave the flag alone.
        f.hooks.liveChanged = false;
        f.Press(CEditSceneWnd::AddBt);
        QVERIFY(!f.hooks.liveChanged);
        QCOMPARE(f.Steps()->currentRow(), 1);
    }

    // Copy Live and a mask give the selected steps the edit levels of the
    // patched fixtures, with one point each; without a selection, or with
    // an unknown mask, nothing.
    void copyLiveAndMask()
    {
        EditorFixture f;
        f.show->curGroup = f.show->globalGroup;
        CFixture* fixture = Patch(*f.show, MakeProfile({vxChannelDimmer, vxChannelShutter}), 0);
        f.show->UpdateShow(false, false);
        CScene* s = f.Scene("S");
        // Built by hand so that the records belong to the patched fixture rather than to single
        // addresses. Channel 0 is 10 in the first step and 20 in the second.
        for (int level : {10, 20}) {
            auto* step = new CStep(s, false, false);
            auto* rec = new CFixtureLevels(fixture, s, false, true);
            rec->SetLevel(0, (unsigned char)level, true, false);
            step->fixtureLevels.append(rec);
            s->steps.append(step);
        }
        f.Open(s);
        // Level and flag together make this a live value for Copy Live to take.
        f.show->liveLevels[0][0] = 99;
        f.show->liveFlags[0][0] = 1;
        f.ClickRow(1);
        f.Press(CEditSceneWnd::CopyLiveBt);
        QCOMPARE(LevelOf(s->steps[1], fixture, 0), 99);
        // The first step was not selected, so it keeps its 10.
        QCOMPARE(LevelOf(s->steps[0], fixture, 0), 10);
        auto* mask = new CMask("M");
        // Universe 0, address 1, level 55. With the fixture at address 0 this is its second
        // channel, so the copied 99 on channel 0 is not in its way.
        mask->levels.append({0, 1, 55});
        f.show->masks.append(mask);
        // The show has one mask, at index 0, so index 1 names none and must change nothing.
        f.editor->OnMaskChanged(1);
        // Same undo type as Copy Live: a new point only after a new selection.
        f.editor->OnMaskChanged(0);
        QCOMPARE(f.Undos()->rowCount(), 2);
        // Clicking away and back makes a new selection, so the next mask gets an undo point of its
        // own.
        f.ClickRow(0);
        f.ClickRow(1);
        f.editor->OnMaskChanged(0);
        QCOMPARE(LevelOf(s->steps[1], fixture, 1), 55);
        QCOMPARE(f.UndoNames(), (QStringList{"Edit", "Copy Live", "Apply Mask"}));
        f.Steps()->clearSelection();
        f.editor->CopyLive();
        f.editor->OnMaskChanged(0);
        // With the selection cleared, neither call may add a fourth point.
        QCOMPARE(f.Undos()->rowCount(), 3);
    }
};

// The scene editor's property dialogs.
class TestSceneDialogs : public QObject {
    Q_OBJECT
private slots:
    // Ticking two scenes then Cancel keeps the list, empty or not; OK keeps
    // the ticks; "Release List" again opens nothing; an index out of range
    // is ignored.
    void releaseList()
    {
        EditorFixture f;
        CScene* a = f.Scene("A");
        CScene* b = f.Scene("B");
        CScene* c = f.Scene("C");
        CScene* d = f.Scene("D");
        ModalAnswer answer;
        // The first pass starts with an empty list, the second with C already in it. answer.seen
        // adds up over both passes, hence 1 and then 2.
        for (bool filled : {false, true}) {
            a->releaseList = filled ? QList<CScene*>{c} : QList<CScene*>{};
            f.Open(a);
            answer.Next([&](QDialog* dialog) {
                auto* list = qobject_cast<CScenesListDlg*>(dialog);
                QVERIFY(list);
                QCOMPARE(list->windowTitle(), QString("Release List"));
                QCOMPARE(list->size(), QSize(280, 200));
                // The edited scene is left out of its own list: the rows are B, C and D, so row 1
                // carries scene index 2.
                QCOMPARE(list->pTable->rowCount(), 3);
                QCOMPARE(list->pTable->item(2, 0)->text(), QString("D"));
                auto* boxC = qobject_cast<QCheckBox*>(list->pTable->cellWidget(1, 1));
                QCOMPARE(boxC->property("sceneindex").toInt(), 2);
                QCOMPARE(boxC->isChecked(), filled);
                qobject_cast<QCheckBox*>(list->pTable->cellWidget(0, 1))->setChecked(true);
                qobject_cast<QCheckBox*>(list->pTable->cellWidget(2, 1))->setChecked(true);
                // Ticks go into the scene's list at once, before OK: B and D, plus C when it was
                // there. Cancel therefore has to put the old list back.
                QCOMPARE(a->releaseList.size(), filled ? 3 : 2);
                dialog->reject();
            });
            f.editor->pPlayMode->setCurrentIndex(4);
            QCOMPARE(answer.seen, filled ? 2 : 1);
            QCOMPARE(a->releaseList, filled ? QList<CScene*>{c} : QList<CScene*>{});
            // Setting a combo box to the index it already has emits no change, so no second dialog
            // may open.
            f.editor->pPlayMode->setCurrentIndex(4);
            answer.Drain();
            QCOMPARE(answer.seen, filled ? 2 : 1);
        }
        // Leaves mode 4 so that choosing it again below counts as a change.
        f.editor->pPlayMode->setCurrentIndex(0);
        answer.Next([&](QDialog* dialog) {
            auto* list = qobject_cast<CScenesListDlg*>(dialog);
            auto* boxB = qobject_cast<QCheckBox*>(list->pTable->cellWidget(0, 1));
            auto* boxD = qobject_cast<QCheckBox*>(list->pTable->cellWidget(2, 1));
            // The show has scenes 0 to 3, so index 4 is just past the end and ticking this box
            // must add nothing.
            boxD->setProperty("sceneindex", 4);
            boxD->setChecked(true);
            boxB->setChecked(true);
            qobject_cast<QCheckBox*>(list->pTable->cellWidget(1, 1))->setChecked(false);
            dialog->accept();
        });
        f.editor->pPlayMode->setCurrentIndex(4);
        QCOMPARE(answer.seen, 3);
        // C was in the list from the second pass and is unticked, D's index is ignored, and B
        // remains.
        QCOMPARE(a->releaseList, QList<CScene*>{b});
        QVERIFY(f.hooks.showModified);
        Q_UNUSED(d);
    }

    // The help box by mode; none without a mode.
    void modeHelp()
    {
        EditorFixture f;
        QStringList texts;
        SetVXMessageBox([&](QMessageBox::Icon, QWidget*, QString const& title, QString const& text,
                            QMessageBox::StandardButtons) {
            texts << title + ": " + text;
            return int(QMessageBox::Ok);
        });
        f.Open(f.Scene("S"));
        f.editor->pPlayMode->setCurrentIndex(2);
        QTest::mouseClick(f.editor->pPlayModeInfo, Qt::LeftButton);
        // No mode is chosen now, so the call below must show nothing; the comparison expects the
        // one text from before.
        f.editor->pPlayMode->setCurrentIndex(-1);
        f.editor->OnPlayModeInfo();
        QCOMPARE(texts, QStringList{"Help: Release all the scenes with the same 'Release Mode' (Release Auto)"});
    }

    // The trigger button goes to the main window's trigger editor and shows
    // the summary of an accepted edit.
    void triggers()
    {
        // Stands in for the main window: it notes the two flags of each call and, when accept is
        // set, changes the trigger as a user would. It is declared ahead of the fixture and so is
        // destroyed after it.
        struct Hooks : EditorHooks {
            bool accept = false;
            QList<bool> flags;
            bool EditTrigger(CVXTrigger* trigger, bool noShortcut, bool autoRelease, QWidget*) override
            {
                flags << noShortcut << autoRelease;
                if (accept)
                    trigger->keyCode = Qt::Key_F5;
                return accept;
            }
        } hooks;
        EditorFixture f;
        CScene* s = f.Scene("S");
        f.Open(s);
        // The editor was opened with the fixture's hooks; these take over its editor and settings
        // before the global pointer moves to them.
        hooks.editor = f.editor.get();
        hooks.ini = &f.ini;
        pMainWnd = &hooks;
        const QString before = f.editor->pTriggers->text();
        QTest::mouseClick(f.editor->pTriggers, Qt::LeftButton);
        // The first edit is refused, so the button keeps its text.
        QCOMPARE(f.editor->pTriggers->text(), before);
        hooks.accept = true;
        QTest::mouseClick(f.editor->pTriggers, Qt::LeftButton);
        // Two values per call: both clicks pass noShortcut false and autoRelease true.
        QCOMPARE(hooks.flags, (QList<bool>{false, true, false, true}));
        QCOMPARE(f.editor->pTriggers->text(), s->trigger.GetStrTrigger());
        QVERIFY(f.editor->pTriggers->text() != before);
        // The editor goes while these hooks are still in place, and the global pointer returns to
        // the fixture's hooks before the local object ends.
        f.editor.reset();
        pMainWnd = &f.hooks;
    }

    // The media dialog: rows enabled by their boxes; OK with "Play"
    // unchecked keeps the path; browsing fills the path boxes; Return in a
    // path box accepts, Escape rejects.
    void media()
    {
        EditorFixture f;
        CScene* s = f.Scene("S");
        s->playSound = true;
        s->soundPath = "old.wav";
        QTemporaryDir dir;
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        const QString pic = dir.filePath("button.png");
        // A real file is needed, since the accepted path is loaded into a button picture further
        // down.
        QVERIFY(picture.save(pic));
        QStringList asked;
        SetVXFileDialog([&](bool, QWidget*, QString const& caption, QString const& folder, QString const& filter) {
            asked << caption + "|" + folder + "|" + filter;
            // An empty string stands for a cancelled file dialog, so the sound path has to stay as
            // it was while the picture path is filled.
            return caption == "Images" ? pic : QString();
        });
        f.Open(s);
        ModalAnswer answer;
        answer.Next([&](QDialog* dialog) {
            auto* media = qobject_cast<CSceneMediaDlg*>(dialog);
            QVERIFY(media);
            QCOMPARE(media->windowTitle(), QString("Sound/Picture"));
            QCOMPARE(media->size(), QSize(340, 240));
            // The scene plays a sound and uses the default picture, so just the sound row starts
            // out enabled.
            QVERIFY(media->pSoundPath->isEnabled());
            QVERIFY(!media->pPicPath->isEnabled());
            media->pPlaySound->click();
            QVERIFY(!media->pSoundPath->isEnabled() && !media->pBrowseSound->isEnabled());
            media->pDefaultPic->setChecked(false);
            QVERIFY(media->pPicPath->isEnabled() && media->pBrowsePic->isEnabled());
            // Called directly because the button was disabled by the click above.
            media->OnBrowseSound();
            QCOMPARE(media->pSoundPath->text(), QString("old.wav"));
            media->OnBrowseButtonPic();
            QCOMPARE(media->pPicPath->text(), pic);
            QTest::keyClick(media->pPicPath, Qt::Key_Return);
        });
        f.editor->OnMedias();
        QCOMPARE(answer.seen, 1);
        // The handler refers to local variables, so it is removed before the checks, any of which
        // may leave the function.
        SetVXFileDialog({});
        QCOMPARE(asked, (QStringList{"Sound||Sound files (*.mp3 *.wav *.wma *.cda *.ogg *.aac)",
                                     "Images||Images (*.jpg *.bmp *.png)"}));
        QVERIFY(!s->playSound);
        QCOMPARE(s->soundPath, QString("old.wav"));
        QVERIFY(!s->defaultButPic);
        QCOMPARE(s->butPicPath, pic);
        // Pictures load in the background; the button picture can be checked only once the loading
        // has finished.
        QVERIFY(ShowPictures::WaitForAll());
        QVERIFY(!s->useDefaultButPic);
        QCOMPARE(s->butPic.size(), QSize(CScene::ButtonPictureWidth, CScene::ButtonPictureHeight));
        QVERIFY(f.hooks.showModified);

        // Escape rejects; other keys do nothing; a default picture keeps its path.
        answer.Next([&](QDialog* dialog) {
            auto* media = qobject_cast<CSceneMediaDlg*>(dialog);
            media->pDefaultPic->setChecked(true);
            // A plain key must neither accept nor reject, so the dialog is still visible before
            // Escape is sent.
            QTest::keyClick(media, Qt::Key_A);
            QVERIFY(media->isVisible());
            QTest::keyClick(media->pSoundPath, Qt::Key_Escape);
        });
        f.editor->OnMedias();
        // The box was ticked before Escape, so this shows that the rejected change never reached
        // the scene.
        QVERIFY(!s->defaultButPic);
        answer.Next([&](QDialog* dialog) {
            qobject_cast<CSceneMediaDlg*>(dialog)->pDefaultPic->setChecked(true);
            QTest::keyClick(dialog, Qt::Key_Enter);
        });
        f.editor->OnMedias();
        QVERIFY(s->defaultButPic);
        QCOMPARE(s->butPicPath, pic);
        QVERIFY(s->useDefaultButPic);
    }

    // The time dialog shows the step's times.
    void timeDialog()
    {
        EditorFixture f;
        CScene* s = f.Scene("S");
        // 61040 ms is 1 min 1 s 40 ms and 2480 ms is 2 s 480 ms, values that exercise minutes,
        // seconds and milliseconds.
        CStep* step = AddVirtualStep(s, 61040, 2480, {{0, 1}});
        CTimeStepDlg dialog(step, nullptr);
        QCOMPARE(dialog.windowTitle(), QString("Time"));
        QCOMPARE(dialog.size(), QSize(260, 100));
        QCOMPARE(dialog.pFadeTime->time(), QTime(0, 1, 1, 40));
        QCOMPARE(dialog.pHoldTime->time(), QTime(0, 0, 2, 480));
    }
};

// Both classes are declared with Q_OBJECT in a source file, so the generated moc code is included
// at the end, after their definitions.
TAVREX_TEST(TestStepOps)
TAVREX_TEST(TestSceneDialogs)
#include "tst_stepops.moc"
