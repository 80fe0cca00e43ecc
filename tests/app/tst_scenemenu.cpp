/*
 * Runs one long user session through a real main window: a page's trigger is learnt from a MIDI
 * note, scenes are copied, moved, put in the fade-in list and appended to time lines, then the
 * show is saved and reopened. Dialogs and menus run through static hooks that the test fills with
 * lambdas, so each is answered in code. The steps build on each other: the scene order left by the
 * copy and move decides which button, block and list entry the later checks refer to.
 */
#include "../live/MenuHelpers.h"
#include "../show/SceneHelpers.h"
#include "TestRegistry.h"
#include "WindowHelpers.h"
#include "base/VXTranslate.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "ui/live/FadingSceneList.h"
#include "ui/live/FadingWnd.h"
#include "ui/live/PageOptionsDlg.h"
#include "ui/live/PageWnd.h"
#include "ui/live/PagesWnd.h"
#include "ui/live/TriggerDlg.h"
#include "ui/timeline/TimeLineCtrl.h"
#include "ui/timeline/TimeLineWnd.h"
#include "ui/timeline/TimeScaleCtrl.h"
#include <QAction>
#include <QComboBox>
#include <QRadioButton>
#include <QMenu>
#include <QPushButton>

namespace {
QString W(int line)
{
    return CVXTranslate::GetVXWord(line);
}

// Picks the entry at a path of texts of a menu that the page view runs.
struct MenuPicker {
    QStringList path;
    bool picked = false;
    MenuPicker()
    {
        // The hook is static and captures this, so one picker at a time can serve it, and the
        // destructor has to clear it.
        CPageWnd::execMenu = [this](QMenu& menu, QPoint const&) {
            QAction* found = MenuEntry(&menu, path);
            picked = found != nullptr;
            if (found)
                found->trigger();
        };
    }
    ~MenuPicker() { CPageWnd::execMenu = nullptr; }
    bool RightClick(CPageWnd* view, int button, QStringList const& entry)
    {
        path = entry;
        // Reset first, so a press that opens no menu returns false instead of the previous result.
        picked = false;
        QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, view->butRects[button].center());
        return picked;
    }
};

QStringList Names(CPage* page)
{
    QStringList names;
    for (CScene* scene : page->scenes)
        names << scene->name;
    return names;
}
}

class TestSceneMenuWindow : public QObject {
    Q_OBJECT
private slots:
    // As a new user: the Trigger button of a page's options opens the
    // editor, a MIDI note played meanwhile is learnt, OK stores it and the
    // note then selects the page. The scene menu duplicates and moves
    // scenes to a tab, puts one in the fade-in list and on time lines; a
    // block appended on a zoomed-out ruler starts exactly where the last
    // one stops. All of it survives save and reopen.
    void newUser()
    {
        WindowFixture f;
        DialogRecorder boxes;
        MenuPicker menu;
        auto* window = new Tavrex;
        CShow& show = window->show;
        show.AddPage("Two");
        for (QString name : {"A", "B"})
            AddVirtualStep(show.firstPage->AddScene(name, false), 0, 1000, {{0, 255}});
        window->UpdateShow();
        window->pPagesWnd->SetCurPage(0);
        window->resize(1200, 800);
        window->QWidget::show();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        bool learnt = false;
        CTriggerDlg::execDialog = [&](CTriggerDlg& editor) {
            // Played while the editor is open; the radio button and value are read right after, so
            // learning must happen within this call.
            window->OnNoteOn(1, 60, 100);
            learnt = editor.pMidiRadios[midiNote]->isChecked() && editor.pMidiValue->currentText() == "60";
            editor.OnOk();
            return editor.result();
        };
        QString buttonText;
        CPageOptionsDlg::execDialog = [&](CPageOptionsDlg& dialog) {
            QTest::mousePress(dialog.pTriggerButton, Qt::LeftButton);
            buttonText = dialog.pTriggerButton->text();
            // The options dialog is rejected, yet the trigger must stay: the editor's OK has
            // already stored it.
            dialog.reject();
            return dialog.result();
        };
        window->pPagesWnd->OnDoubleClicked(2);
        CTriggerDlg::execDialog = nullptr;
        CPageOptionsDlg::execDialog = nullptr;
        QVERIFY(learnt);
        QVERIFY(!window->pTriggerDlg);
        QCOMPARE(show.pages[1]->trigger.SaveMidiTrigger(), QString("1|1|60|1|127"));
        QCOMPARE(buttonText, show.pages[1]->trigger.GetStrTrigger());
        // The same note that was learnt now selects the page, as the editor is closed. Tab 2
        // stands for pages[1].
        window->OnNoteOn(1, 60, 100);
        QCOMPARE(window->pPagesWnd->nCurTab, 2);
        window->pPagesWnd->SetCurPage(0);

        CPageWnd* view = window->pPagesWnd->ShownPageView();
        QVERIFY(view && view->butRects.size() == 2);
        QVERIFY(menu.RightClick(view, 0, {W(376), "Two"}));
        // Button 1 is still B, because the copy of A went to the other page. Moving B leaves A
        // here and A, B there.
        QVERIFY(menu.RightClick(view, 1, {W(377), "Two"}));
        QCOMPARE(Names(show.pages[0]), QStringList{"A"});
        QCOMPARE(Names(show.pages[1]), QStringList({"A", "B"}));
        QVERIFY(menu.RightClick(view, 0, {W(378), W(325)}));
        QCOMPARE(window->pFadingWnd->inList->scenes, QList<CScene*>{show.firstPage->scenes[0]});

        CTimeLineWnd* timeLine = window->pTimeLineWnd;
        timeLine->OnTimeLineLenChanged(86400000);
        timeLine->pRuler->SetZoom(100);
        int x = timeLine->pRuler->GetTimeAbscisse(12345);
        // Shows that 12345 does not survive the trip through pixels at this zoom, so a block start
        // taken from the ruler position would miss the exact value checked below.
        QVERIFY(timeLine->pRuler->GetTimeValue(x) != 12345);
        // The old count is also the index of the line added next, used again after reopening.
        const int lines = window->timeLines.lines.size();
        QVERIFY(menu.RightClick(view, 0, {W(379), W(5)}));
        QCOMPARE(window->timeLines.lines.size(), lines + 1);
        CTimeLine* line = window->timeLines.lines.last();
        QCOMPARE(line->blocks.size(), 1);
        QCOMPARE(line->blocks[0]->start, 0);
        line->blocks[0]->len = 12345;
        // Derives stop from start and length: 0 + 12345 = 12345.
        timeLine->pCtrl->UpdateLineBlocks(line, true);
        QCOMPARE(line->blocks[0]->stop, 12345);
        QVERIFY(menu.RightClick(view, 0, {W(379), line->name}));
        QCOMPARE(line->blocks.size(), 2);
        QCOMPARE(line->blocks[1]->start, 12345);
        QVERIFY(boxes.boxes.isEmpty());

        QVERIFY(window->SaveFile(f.Path("menu.kv3")));
        // Frees the show, view and line used so far; whatever is checked next is fetched from the
        // new window.
        delete window;
        window = new Tavrex(f.Path("menu.kv3"));
        CShow& reopened = window->show;
        QCOMPARE(Names(reopened.pages[0]), QStringList{"A"});
        QCOMPARE(Names(reopened.pages[1]), QStringList({"A", "B"}));
        QCOMPARE(reopened.pages[1]->trigger.SaveMidiTrigger(), QString("1|1|60|1|127"));
        QVERIFY(reopened.pages[0]->scenes[0]->fadeInList);
        // The copy was made before A joined the fade-in list, so it stays out of it.
        QVERIFY(!reopened.pages[1]->scenes[0]->fadeInList);
        // value() gives a null pointer when the index is out of range, which the next check
        // catches.
        line = window->timeLines.lines.value(lines);
        QVERIFY(line && line->blocks.size() == 2);
        QCOMPARE(line->blocks[1]->start, 12345);
        // Two scenes are named A; the block must point to the one on the first page, not its copy.
        QCOMPARE(line->blocks[1]->scene, reopened.pages[0]->scenes[0]);
        delete window;
    }
};

TAVREX_TEST(TestSceneMenuWindow)
#include "tst_scenemenu.moc"
