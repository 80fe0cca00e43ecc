#include "../show/PatchHelpers.h"
#include "../show/SceneHelpers.h"
#include "SizeWatch.h"
#include "TestRegistry.h"
#include "WindowHelpers.h"
#include "app/ToolsWnd.h"
#include "app/VXSplitBar.h"
#include "show/Matrix.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/TimeLine.h"
#include "ui/fixtures/AssignIdsDlg.h"
#include "ui/fixtures/FixturesView.h"
#include "ui/fixtures/FixturesWnd.h"
#include "ui/fixtures/GroupOptionsDlg.h"
#include "ui/fixtures/MatrixDimDlg.h"
#include "ui/live/PageWnd.h"
#include "ui/live/PagesWnd.h"
#include "ui/options/OptionsDlg.h"
#include "ui/scene/DMXLevelsDlg.h"
#include "ui/patch/AddFixturesDlg.h"
#include "ui/patch/PatchRecords.h"
#include "ui/timeline/TimeLineCtrl.h"
#include "ui/timeline/TimeLineWnd.h"
#include <QAbstractScrollArea>
#include <QAction>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <memory>
#include <vector>

namespace {
// What the offscreen platform says of itself; anything else is the program's.
const QStringList platformNotices = {
    "This plugin does not support propagateSizeHints()",
    "This plugin does not support setting window masks",
    "This plugin does not support raise()",
};

// Every warning, critical message or failed check Qt reports while this lives.
class MessageWatch {
public:
    QStringList messages;

    MessageWatch()
    {
        current = this;
        previous = qInstallMessageHandler(Handle);
    }
    ~MessageWatch()
    {
        qInstallMessageHandler(previous);
        current = nullptr;
    }
    MessageWatch(MessageWatch const&) = delete;
    MessageWatch& operator=(MessageWatch const&) = delete;

private:
    static void Handle(QtMsgType type, QMessageLogContext const& context, QString const& text)
    {
        if (current && type != QtDebugMsg && type != QtInfoMsg && !platformNotices.contains(text))
            current->messages << text;
        if (previous)
            previous(type, context, text);
    }
    static MessageWatch* current;
    static QtMessageHandler previous;
};
MessageWatch* MessageWatch::current = nullptr;
QtMessageHandler MessageWatch::previous = nullptr;

// No widget beyond 4096 pixels on a side, but for the content of a scroll
// area on a side its contents need (the row of 512 channel faders): there
// the area scrolls. A widget stretched beyond its contents is a fault.
QSize Limit(QWidget const* widget)
{
    QSize limit(4096, 4096);
    QWidget const* viewport = widget->parentWidget();
    auto const* area = qobject_cast<QAbstractScrollArea const*>(viewport ? viewport->parentWidget() : nullptr);
    if (area && area->viewport() == viewport)
        limit = limit.expandedTo(widget->minimumSizeHint().expandedTo(widget->minimumSize()));
    return limit;
}

// A show as a user builds it: an RGB matrix and two moving heads patched,
// the ready-made effects taken, two scenes, and a time line with a block;
// the main window shown at a desktop's size. Every modal dialog is shown,
// laid out and painted, then answered at once; the file choosers cancel
// unless the test gives a name.
struct SmokeFixture : WindowFixture, DialogRecorder {
    MessageWatch messages;
    SizeWatch sizes{Limit};
    OwnedWindow window;
    // The dialogs run, by class, in order.
    QStringList dialogs;

    SmokeFixture()
    {
        Tavrex::execFrameDialog = [this](QDialog& dialog) { return Visit(dialog); };
        Tavrex::openManual = [](QString const&) {};
        CFixturesWnd::execAssignIdsDlg = [this](QDialog& dialog) { return Visit(dialog); };
        CGroupOptionsDlg::execDialog = [this](QDialog& dialog) { return Visit(dialog); };
        CFixturesView::execMatrixDimDlg = [this](QDialog& dialog) { return Visit(dialog); };
        window.Renew();
        window->resize(1900, 1040);
        window->QWidget::show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        Settle();
    }
    ~SmokeFixture()
    {
        window.reset();
        Tavrex::execFrameDialog = {};
        Tavrex::openManual = {};
        CFixturesWnd::execAssignIdsDlg = {};
        CGroupOptionsDlg::execDialog = {};
        CFixturesView::execMatrixDimDlg = {};
    }
    static void Settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Shows the dialog as exec() would, walks the options' pages, and
    // answers: the ready-made effects are taken, anything else cancelled.
    int Visit(QDialog& dialog)
    {
        dialogs << dialog.metaObject()->className();
        dialog.show();
        Settle();
        if (auto* options = qobject_cast<COptionsDlg*>(&dialog))
            for (int i = 0; i < options->pIconList->count(); i++) {
                options->pIconList->setCurrentRow(i);
                Settle();
            }
        dialog.grab();
        dialog.hide();
        return QString(dialog.metaObject()->className()) == "CAddEffectsDlg" ? QDialog::Accepted : QDialog::Rejected;
    }

    void BuildShow()
    {
        CShow& show = window->show;
        CFixtureProfile* rgb = MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue});
        CFixtureProfile* head = MakeProfile({vxChannelPan, vxChannelTilt, vxChannelDimmer, vxChannelRed,
                                             vxChannelGreen, vxChannelBlue});
        show.profiles << rgb << head;
        CPatchLists lists;
        CDrawMatrix matrix(rgb, 1, 8, 4);
        std::vector<std::unique_ptr<CDrawFixture>> records;
        for (int k = 0; k < 32; k++) {
            records.emplace_back(new CDrawFixture(rgb, 0, 3 * k, 1));
            records.back()->id = 100 + k;
            records.back()->name = QString("Cell.%1").arg(k + 1);
            matrix.fixtures << records.back().get();
            matrix.cells << new QRect((k % 8) * 20, (k / 8) * 20, 20, 20);
            lists.fixtures << records.back().get();
        }
        lists.matrices << &matrix;
        for (int k = 0; k < 2; k++) {
            records.emplace_back(new CDrawFixture(head, 1, 6 * k, -1));
            records.back()->id = 1 + k;
            records.back()->name = QString("Head.%1").arg(k + 1);
            lists.fixtures << records.back().get();
        }
        window->pFixturesWnd->ApplyPatch(lists);

        CFixture* cell = show.globalGroup->GetFixtureFromID(100);
        for (QString name : {"Red", "Blue"}) {
            CScene* scene = show.firstPage->AddScene(name, false);
            auto* step = new CStep(scene, false, false);
            step->fade = 0;
            step->wait = 100000;
            auto* levels = new CFixtureLevels(cell, scene, false, true);
            levels->SetLevel(name == QString("Red") ? 0 : 2, 255, true, false);
            step->fixtureLevels.append(levels);
            scene->steps.append(step);
            scene->UpdateLen();
        }
        auto* block = new CTimeBlock(show.firstPage, show.firstPage->scenes.first());
        block->start = 1000;
        block->len = 4000;
        window->timeLines.lines.first()->blocks.append(block);
        window->pTimeLineWnd->pCtrl->UpdateLineBlocks(window->timeLines.lines.first(), true);
        window->UpdateShow();
        Settle();
    }

    void TriggerAll(QList<QAction*> const& actions)
    {
        for (QAction* action : actions) {
            if (action->isSeparator() || action->menu() || action == window->pCloseAct || action == window->pNewAct)
                continue;
            action->trigger();
            Settle();
        }
    }
    void SwitchAllTabs()
    {
        for (int from = 0; from < NbDisplayTabs; from++)
            for (int to = 0; to < NbDisplayTabs; to++)
                if (to != from) {
                    window->pTabActs[from]->trigger();
                    window->pTabActs[to]->trigger();
                    Settle();
                }
    }
    void CheckClean()
    {
        sizes.CheckAll();
        QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.messages.join('\n')));
        QVERIFY2(sizes.faults.isEmpty(), qPrintable(sizes.faults.join('\n')));
    }
};
}

// Stops the test at the first warning or oversized widget.
#define CHECK_CLEAN(fixture)                                                                                           \
    do {                                                                                                               \
        (fixture).CheckClean();                                                                                        \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

// The whole program as a user walks through it: every window and dialog its
// menus, tool bar, tool tabs and fixture tool bar reach, both layouts, a
// scene played and stopped; no Qt warning and no widget beyond 4096 pixels.
class TestSmoke : public QObject {
    Q_OBJECT
private slots:
    void wholeProgram()
    {
        SmokeFixture f;
        Tavrex* w = f.window;
        f.BuildShow();
        QVERIFY(w->show.globalGroup->GetMatrixFromID(1));
        QVERIFY(!w->show.effectScenes.isEmpty());

        // Saved and opened again through the file commands.
        f.answers << f.Path("Smoke.kv3");
        w->pSaveAct->trigger();
        QVERIFY(QFileInfo::exists(f.Path("Smoke.kv3")));
        f.answers << f.Path("Smoke.kv3");
        w->pOpenAct->trigger();
        f.Settle();
        QCOMPARE(w->show.firstPage->scenes.size(), 2);
        CHECK_CLEAN(f);

        // Menus and tool bar: the tool bar closes the DMX levels window the
        // menu opened, and turns the sound off.
        for (QMenu* menu : {w->pFileMenu, w->pToolsMenu, w->pHelpMenu})
            f.TriggerAll(menu->actions());
        QVERIFY(w->pDmxLevelsDlg && w->pDmxLevelsDlg->isVisible());
        f.TriggerAll(w->pToolBar->actions());
        QVERIFY(!w->pDmxLevelsDlg->isVisible());
        QVERIFY(!w->bSoundOn);
        for (char const* name : {"COptionsDlg", "CAboutDlg"})
            QVERIFY2(f.dialogs.contains(name), qPrintable(f.dialogs.join(' ')));
        // The temporary folder holds no manuals.
        QCOMPARE(f.boxes.count("Info: There is no manual..."), int(Tavrex::NbManuals));
        CHECK_CLEAN(f);

        // The fixture view's tool bar, everything selected (the lock, which
        // disables the placing buttons, last); the patch dialog is
        // modeless: its tabs are visited and it is cancelled.
        CFixturesWnd* fixtures = w->pFixturesWnd;
        fixtures->SelectAll();
        QList<QToolButton*> buttons = fixtures->toolBar->findChildren<QToolButton*>();
        buttons.removeOne(fixtures->lockButton);
        buttons << fixtures->lockButton << fixtures->lockButton;
        for (QToolButton* button : buttons) {
            if (!button->isVisible() || !button->isEnabled())
                continue;
            QTest::mouseClick(button, Qt::LeftButton);
            f.Settle();
            if (CAddFixturesDlg* patch = fixtures->addFixturesDlg) {
                for (int i = 0; i < patch->tabs->count(); i++) {
                    patch->tabs->setCurrentIndex(i);
                    f.Settle();
                }
                patch->reject();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                f.dialogs << "CAddFixturesDlg";
            }
        }
        for (char const* name : {"CAddFixturesDlg", "CAssignIdsDlg", "CGroupOptionsDlg", "CMatrixDimDlg"})
            QVERIFY2(f.dialogs.contains(name), qPrintable(f.dialogs.join(' ')));
        CHECK_CLEAN(f);

        // Every tool tab from every other, in both layouts.
        for (int layout = 0; layout < 2; layout++) {
            f.SwitchAllTabs();
            QTest::mouseClick(w->pSplitBar, Qt::LeftButton);
            f.Settle();
        }
        QVERIFY(w->iniFile.bVertLayout);
        CHECK_CLEAN(f);

        // A scene played from its button reaches the output, and stops. The
        // tool bar's default levels held the cell live: released first.
        w->pPagesWnd->SetCurPage(0);
        f.Settle();
        CPageWnd* view = w->pPagesWnd->ShownPageView();
        QVERIFY(view && !view->butRects.isEmpty());
        CFixture* cell = w->show.globalGroup->GetFixtureFromID(100);
        QVERIFY(cell);
        w->ReleaseLive();
        w->ReleaseEffects();
        f.clock.Advance(25);
        w->OnTimer();
        QCOMPARE(int(w->show.finalLevels[cell->universe][cell->address]), 0);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->butRects[0].center());
        f.clock.Advance(25);
        w->OnTimer();
        QCOMPARE(view->marks, QList<int>{0});
        QCOMPARE(int(w->show.finalLevels[cell->universe][cell->address]), 255);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->butRects[0].center());
        for (int i = 0; i < 40; i++) {
            f.clock.Advance(25);
            w->OnTimer();
        }
        QVERIFY(view->marks.isEmpty());
        QCOMPARE(int(w->show.finalLevels[cell->universe][cell->address]), 0);
        CHECK_CLEAN(f);

        // A new show, then the window closes.
        f.button = QMessageBox::Discard;
        w->pNewAct->trigger();
        f.Settle();
        w->pCloseAct->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!f.window.get());
        CHECK_CLEAN(f);
    }
};
TAVREX_TEST(TestSmoke)
#include "tst_smoke.moc"
