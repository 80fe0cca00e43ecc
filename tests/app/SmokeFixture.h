#pragma once
#include "../show/PatchHelpers.h"
#include "../show/SceneHelpers.h"
#include "PictureWatch.h"
#include "MediaFixtures.h"
#include "SizeWatch.h"
#include "TestRegistry.h"
#include "TextFits.h"
#include "WindowHelpers.h"
#include "app/ToolsWnd.h"
#include "app/VXSplitBar.h"
#include "show/FadingButton.h"
#include "show/Matrix.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/TimeLine.h"
#include "ui/effects/EditEffectWnd.h"
#include "ui/effects/EffectsWnd.h"
#include "ui/fixtures/AssignIdsDlg.h"
#include "ui/fixtures/FixturesView.h"
#include "ui/fixtures/FixturesWnd.h"
#include "ui/fixtures/GroupOptionsDlg.h"
#include "ui/fixtures/MatrixDimDlg.h"
#include "ui/live/FadingButtonsWnd.h"
#include "ui/live/FadingSceneList.h"
#include "ui/live/FadingWnd.h"
#include "ui/live/LiveCommandsWnd.h"
#include "ui/live/PageWnd.h"
#include "ui/live/PagesWnd.h"
#include "ui/live/TriggerDlg.h"
#include "ui/options/OptionsDlg.h"
#include "ui/scene/CursorsWnd.h"
#include "ui/scene/DMXLevelsDlg.h"
#include "ui/scene/EditMasksWnd.h"
#include "ui/scene/EditSceneWnd.h"
#include "ui/patch/AddFixturesDlg.h"
#include "ui/patch/PatchRecords.h"
#include "base/VXTranslate.h"
#include "base/widgets/SelUniverseCtrl.h"
#include "ui/timeline/ColorDlg.h"
#include "ui/timeline/FilterDlg.h"
#include "ui/timeline/TimeDlg.h"
#include "ui/timeline/TimeLineCtrl.h"
#include "ui/timeline/TimeLineWnd.h"
#include "ui/timeline/VideoDlg.h"
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMenu>
#include <QMutex>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScopedValueRollback>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <vector>

// What the offscreen platform says of itself; anything else is the program's.
inline const QStringList platformNotices = {
    "This plugin does not support propagateSizeHints()",
    "This plugin does not support setting window masks",
    "This plugin does not support raise()",
    "This plugin does not support grabbing the keyboard",
    "This plugin does not support grabbing the mouse",
};

// Every warning, critical message or failed check Qt reports while this
// lives, from any thread: the sound and video threads warn too.
class MessageWatch {
public:
    QStringList Messages() const
    {
        const QMutexLocker lock(&mutex);
        return messages;
    }
    void Remove(QString const& text)
    {
        const QMutexLocker lock(&mutex);
        messages.removeAll(text);
    }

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
        if (current && type != QtDebugMsg && type != QtInfoMsg && !platformNotices.contains(text)) {
            const QMutexLocker lock(&current->mutex);
            current->messages << text;
        }
        if (previous)
            previous(type, context, text);
    }
    mutable QMutex mutex;
    QStringList messages;
    static inline MessageWatch* current = nullptr;
    static inline QtMessageHandler previous = nullptr;
};

// No widget beyond 4096 pixels on a side, but the row of 512 channel
// faders, which its scroll area scrolls: as wide as its faders need
// (28,159 pixels), never beyond 30000. A widget stretched beyond its
// contents is a fault.
inline QSize Limit(QWidget const* widget)
{
    QSize limit(4096, 4096);
    if (qobject_cast<CDmxChannelsWnd const*>(widget))
        limit.setWidth(qBound(limit.width(), widget->minimumSizeHint().expandedTo(widget->minimumSize()).width(), 30000));
    return limit;
}

// A show as a user builds it: an RGB matrix and two moving heads patched,
// the ready-made effects taken, two scenes, and a time line with a block;
// the main window shown at a desktop's size. Every modal dialog is shown,
// laid out and painted, then answered at once; the file choosers cancel
// unless the test gives a name. Every picture the program asks for on the
// way must load.
struct SmokeFixture : WindowFixture, DialogRecorder {
    MessageWatch messages;
    SizeWatch sizes{Limit};
    PictureWatch pictures;
    TextFits::TextWatch texts;
    OwnedWindow window;
    // The dialogs run, by class, in order.
    QStringList dialogs;
    // Those larger than the screen.
    QStringList offScreen;
    // The dialogs answered OK; any other is cancelled.
    QStringList accepted{"CAddEffectsDlg", "CTimeDlg"};
    // The entries of the last context menu, and the entry the next one
    // triggers (none when empty).
    QStringList menu;
    QString menuPick;
    bool visiting = false;
    // Owns the pending answers: gone first, so that none outlives the fixture.
    QObject pendingAnswers;

    SmokeFixture()
    {
        Tavrex::execFrameDialog = [this](QDialog& dialog) { return Visit(dialog); };
        Tavrex::openManual = [](QString const&) {};
        CFixturesWnd::execAssignIdsDlg = [this](QDialog& dialog) { return Visit(dialog); };
        CGroupOptionsDlg::execDialog = [this](QDialog& dialog) { return Visit(dialog); };
        CFixturesView::execMatrixDimDlg = [this](QDialog& dialog) { return Visit(dialog); };
        CFadingWnd::execDialog = [this](QDialog& dialog) { return Visit(dialog); };
        CTimeDlg::execDialog = [this](QDialog& dialog) { return Visit(dialog); };
        CColorDlg::execDialog = [this](QDialog& dialog) { return Visit(dialog); };
        CTriggerDlg::execDialog = [this](QDialog& dialog) { return Visit(dialog); };
        CTimeLineCtrl::execMenu = [this](QMenu& menu, QPoint const&) { VisitMenu(menu); };
        CFadingButtonsWnd::execMenu = [this](QMenu& menu, QPoint const&) { VisitMenu(menu); };
        SetVXTextInput([](QWidget*, QString const&, QString const&, QString& text) {
            text = "Smoke";
            return true;
        });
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
        CFadingWnd::execDialog = {};
        CTimeDlg::execDialog = {};
        CColorDlg::execDialog = {};
        CTriggerDlg::execDialog = {};
        CTimeLineCtrl::execMenu = {};
        CFadingButtonsWnd::execMenu = {};
        SetVXTextInput({});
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
        const QScopedValueRollback<bool> busy(visiting, true);
        dialog.show();
        Settle();
        if (auto* options = qobject_cast<COptionsDlg*>(&dialog))
            for (int i = 0; i < options->pIconList->count(); i++) {
                options->pIconList->setCurrentRow(i);
                Settle();
            }
        // Within the screen, every button in reach whatever the content. The
        // test's screen is 800 x 600; the program is laid out for 1024 x 768
        // and more, which a dialog of fixed content may fill.
        const QSize room = dialog.screen()->availableGeometry().size().expandedTo(QSize(1024, 768));
        const QSize size = dialog.frameGeometry().size();
        if (size.width() > room.width() || size.height() > room.height())
            offScreen << QString("%1: %2 x %3 on a screen of %4 x %5")
                             .arg(dialog.metaObject()->className())
                             .arg(size.width())
                             .arg(size.height())
                             .arg(room.width())
                             .arg(room.height());
        dialog.grab();
        dialog.hide();
        return accepted.contains(dialog.metaObject()->className()) ? QDialog::Accepted : QDialog::Rejected;
    }
    // A dialog some window runs with exec() itself, with no seam: answered
    // from inside its own event loop by the next turn of that loop. Nothing
    // shown: nothing answered.
    void AnswerNextModal()
    {
        QTimer::singleShot(0, &pendingAnswers, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog && !visiting)
                dialog->done(Visit(*dialog));
        });
    }
    // Shows a context menu as exec() would and triggers the entry asked for.
    void VisitMenu(QMenu& shown)
    {
        shown.show();
        Settle();
        shown.grab();
        shown.hide();
        menu.clear();
        QAction* pick = nullptr;
        for (QAction* action : shown.actions()) {
            menu << (action->isSeparator() ? QString("-") : action->text());
            if (!menuPick.isEmpty() && action->text() == menuPick)
                pick = action;
        }
        if (pick)
            pick->trigger();
    }
    // Where a button takes a click: a check box only on its box and text.
    static QPoint ClickPoint(QAbstractButton* button)
    {
        auto* box = qobject_cast<QCheckBox*>(button);
        if (!box)
            return button->rect().center();
        QStyleOptionButton option;
        option.initFrom(box);
        return box->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, box).center();
    }
    // Each visible, enabled button among them clicked once, but those left out.
    template <typename Button>
    void ClickAll(QList<Button*> const& buttons, QList<QWidget*> const& leftOut = {})
    {
        for (Button* button : buttons) {
            if (!button->isVisible() || !button->isEnabled() || leftOut.contains(button))
                continue;
            AnswerNextModal();
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, ClickPoint(button));
            Settle();
        }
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
            records.back()->name = QString("RGB LED Par 18x3.%1").arg(k + 1);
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

    // As a user can: a disabled action is not reached.
    void TriggerAll(QList<QAction*> const& actions)
    {
        for (QAction* action : actions) {
            if (action->isSeparator() || action->menu() || !action->isEnabled() || action == window->pCloseAct
                || action == window->pNewAct)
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
        const QStringList warned = messages.Messages();
        QVERIFY2(warned.isEmpty(), qPrintable(warned.join('\n')));
        QVERIFY2(sizes.faults.isEmpty(), qPrintable(sizes.faults.join('\n')));
        const QStringList missing = pictures.Missing();
        QVERIFY2(missing.isEmpty(), qPrintable("pictures that do not load:\n" + missing.join('\n')));
        QVERIFY2(texts.cut.isEmpty(), qPrintable("Texts cut:\n" + texts.cut.join('\n')));
        QVERIFY2(offScreen.isEmpty(), qPrintable("Dialogs beyond the screen:\n" + offScreen.join('\n')));
    }
    // The main window closed from its menu, the show discarded: every window
    // it owns goes with it, and their teardown is checked too.
    void Close()
    {
        button = QMessageBox::Discard;
        window->pCloseAct->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window.get());
        CheckClean();
    }
};

// Stops the test at the first warning or oversized widget.
#define CHECK_CLEAN(fixture)                                                                                           \
    do {                                                                                                               \
        (fixture).CheckClean();                                                                                        \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

// Every effect kind the selection offers, through a new effect scene on the
// Effects tab: the matrix selected first, then a moving head. Each kind opens
// the host, which `visit` gets, and Parameters comes back to the effect-scene
// editor; that editor is cancelled at the end. Returns from the test on a
// failure.
inline void WalkEffectKinds(SmokeFixture& f, std::function<void(CEffectsWnd*)> const& visit)
{
    Tavrex* w = f.window;
    CPagesWnd* pages = w->pPagesWnd;
    pages->SetCurTab(0);
    f.Settle();
    CPageWnd* view = pages->ShownPageView();
    QVERIFY(view && view->effectMode);
    w->AddScene();
    f.Settle();
    const int last = w->show.effectScenes.size() - 1;
    QVERIFY(view->butRects.size() > last);
    CMatrix* matrix = w->show.globalGroup->GetMatrixFromID(1);
    CGroup* group = w->show.curGroup;
    group->selectedMatrices = {matrix};
    group->selectedFixtures = matrix->fixtures;
    for (CFixture* fixture : matrix->fixtures)
        std::fill(fixture->selectedBeams.begin(), fixture->selectedBeams.end(), true);
    w->show.UpdateFixturesSelection();
    w->UpdateSelection();
    QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, view->butRects[last].center());
    f.Settle();
    auto* editor = qobject_cast<CEditEffectWnd*>(pages->editors[CLiveEditor::EffectSceneEditor]);
    QVERIFY(editor);
    QSet<int> opened;
    for (CFixture* head : {w->show.globalGroup->GetFixtureFromID(1), static_cast<CFixture*>(nullptr)}) {
        for (int kind = 0; kind < CEditEffectWnd::NbKinds; kind++) {
            QListWidgetItem* item = editor->m_pKindItems[kind];
            if (item->isHidden() || opened.contains(kind))
                continue;
            editor->m_pKinds->scrollToItem(item);
            QTest::mouseClick(editor->m_pKinds->viewport(), Qt::LeftButton, Qt::NoModifier,
                              editor->m_pKinds->visualItemRect(item).center());
            f.Settle();
            auto* host = qobject_cast<CEffectsWnd*>(pages->editors[CLiveEditor::EffectEditor]);
            QVERIFY2(host && host->m_pEffectWnd, qPrintable(QString::number(kind)));
            opened << kind;
            visit(host);
            if (QTest::currentTestFailed())
                return;
            QTest::mouseClick(host->m_pButtons[CEffectsWnd::ParamsBt], Qt::LeftButton);
            f.Settle();
            QCOMPARE(pages->editors[CLiveEditor::EffectSceneEditor], editor);
            CHECK_CLEAN(f);
        }
        if (head)
            SelectFixture(w, head);
        f.Settle();
    }
    QCOMPARE(opened.size(), int(CEditEffectWnd::NbKinds));
    QTest::mouseClick(editor->m_pCancel, Qt::LeftButton);
    f.Settle();
    QCOMPARE(pages->nShownView, int(CLiveEditor::PageView));
}
