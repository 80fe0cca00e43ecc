#include "../show/PatchHelpers.h"
#include "TestRegistry.h"
#include "WindowHelpers.h"
#include "show/FixtureItems.h"
#include "ui/fixtures/FixturesView.h"
#include "base/widgets/VXTabs.h"
#include "show/Page.h"
#include "ui/fixtures/FixturesWnd.h"
#include "ui/fixtures/GroupOptionsDlg.h"
#include "ui/live/PagesWnd.h"
#include "tests/files/OldShow.h"
#include <QTemporaryDir>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

namespace {
// Two RGB fixtures, ids 1 and 2, of a profile the show file can name.
void PatchTwo(CShow& show)
{
    CFixtureProfile* profile = MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue});
    profile->path = "Test/RGB.vxp";
    show.profiles.append(profile);
    for (int id : {1, 2})
        show.AddFixture(3 * id, 0, id, -1, QString("F%1").arg(id), profile, false, false, nullptr);
}
}

// The main window's fixtures window: the view of the open show, whose
// positions, zoom, draw modes and lock are kept in the show file.
class TestFixturesWndInWindow : public QObject {
    Q_OBJECT
private slots:
    void keptWithTheShow()
    {
        WindowFixture f;
        DialogRecorder dialogs;
        const QString path = f.Path("view.kv3");
        {
            Tavrex window;
            CFixturesWnd* wnd = window.pFixturesWnd;
            QCOMPARE(pFixtView, wnd->view);
            PatchTwo(window.show);
            window.UpdateShow();
            QCOMPARE(wnd->view->fixtureItems.size(), 2);
            wnd->view->fixtureItems[1]->rect.moveTo(120, 40);
            wnd->view->fixtureItems[0]->SelectAll();
            wnd->OnSelChanged();
            wnd->DrawType();
            wnd->DrawType(); // symbol, picture, live
            wnd->ZoomIn();
            wnd->Lock();
            QVERIFY(window.show.Save(path));
        }
        Tavrex window(path);
        CFixturesWnd* wnd = window.pFixturesWnd;
        QCOMPARE(wnd->view->fixtureItems.size(), 2);
        QCOMPARE(wnd->view->fixtureItems[1]->rect.topLeft(), QPoint(120, 40));
        QCOMPARE(wnd->view->fixtureItems[0]->fixture->drawType, eFixtDrawColors);
        QVERIFY(wnd->drawLive);
        QCOMPARE(wnd->view->zoom, 2.0f);
        QVERIFY(wnd->view->locked);
        QVERIFY(wnd->lockButton->isChecked());
    }

    // A group made from the selection with the add box, a sub-group and its
    // options come back with the show; its key and its note reach it through
    // the main window's routing, and it shows its page unless an editor
    // occupies the pages window.
    void groupsKeptAndTriggered()
    {
        WindowFixture f;
        DialogRecorder dialogs;
        const QString path = f.Path("groups.kv3");
        {
            Tavrex window;
            CFixturesWnd* wnd = window.pFixturesWnd;
            PatchTwo(window.show);
            window.show.AddPage("Second");
            window.UpdateShow();
            wnd->view->fixtureItems[1]->SelectAll();
            wnd->OnSelChanged();
            CHTabsWnd* tabs = wnd->tabs->m_pTabs;
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->AddRect().center());
            QTest::mouseClick(wnd->addSubButton, Qt::LeftButton);
            CGroupOptionsDlg::execDialog = [](CGroupOptionsDlg& d) {
                d.nameEdit->setText("Back");
                d.pageCombo->setCurrentIndex(2);
                d.OnOk();
                return d.result();
            };
            wnd->Options();
            CGroupOptionsDlg::execDialog = nullptr;
            QCOMPARE(tabs->TabText(1), QString("Back"));
            QVERIFY(window.show.Save(path));
        }
        Tavrex window(path);
        CFixturesWnd* wnd = window.pFixturesWnd;
        CHTabsWnd* tabs = wnd->tabs->m_pTabs;
        QCOMPARE(tabs->TabCount(), 2);
        QCOMPARE(tabs->TabText(1), QString("Back"));
        CGroup* back = window.show.groups[1];
        QCOMPARE(back->trigger.shortCut, QString("F2"));
        QCOMPARE(back->linkedPage, 1);
        QCOMPARE(back->subGroups.size(), 1);
        QCOMPARE(back->fixtures.size(), 1);
        QCOMPARE(back->fixtures[0]->id, 2);

        window.pPagesWnd->SetCurPage(0);
        window.router.KeyPress(Qt::Key_F2, false, false);
        QCOMPARE(window.show.curGroup, back);
        QCOMPARE(tabs->m_nCurTab, 1);
        QCOMPARE(wnd->subGroupButtons.size(), 1);
        QCOMPARE(window.pPagesWnd->nCurTab, 2);

        back->trigger.midi.type = midiNote;
        back->trigger.midi.channel = 3;
        back->trigger.midi.number = 64;
        wnd->SelectGroup(0);
        window.pPagesWnd->SetCurPage(0);
        window.pPagesWnd->nShownView = CLiveEditor::SceneEditor;
        window.router.NoteOn(3, 64, 90);
        window.pPagesWnd->nShownView = CLiveEditor::PageView;
        QCOMPARE(window.show.curGroup, back);
        QCOMPARE(window.pPagesWnd->nCurTab, 1);
    }

    // An import of scenes keeps the view's items only where making them
    // anew would give the same view: the saved selection and places come
    // back as before. change: 0 nothing since the last save, 1 a fixture
    // selected, 2 a fixture moved, 3 a fixture selected and saved.
    void importShowsTheViewAsRebuilt_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("kept");
        QTest::newRow("nothing changed") << 0 << true;
        QTest::newRow("selected since") << 1 << true;
        QTest::newRow("moved since") << 2 << false;
        QTest::newRow("selected and saved") << 3 << true;
    }
    void importShowsTheViewAsRebuilt()
    {
        QFETCH(int, change);
        QFETCH(bool, kept);
        WindowFixture f;
        DialogRecorder dialogs;
        Tavrex window;
        CFixturesWnd* wnd = window.pFixturesWnd;
        PatchTwo(window.show);
        window.UpdateShow();
        CFixturesView* view = wnd->view;
        if (change == 1 || change == 3) {
            view->fixtureItems[1]->SelectAll();
            wnd->OnSelChanged();
        }
        if (change == 2)
            view->fixtureItems[1]->rect.moveTo(120, 40);
        if (change == 3)
            window.SaveCurGroupState();
        const QList<CFixtureItem*> before = view->fixtureItems;

        QTemporaryDir dir;
        OldShow old;
        old.Fixture(old.Library({vxChannelRed}), 1, 0, 40);
        old.StepFixt(old.Step(old.Scene(false, "S")), 1, QByteArray(1, char(7)));
        ImportAccepted(window, old.Save(dir, "old.kv2"));
        QCOMPARE(window.show.pages.last()->scenes.size(), 1);

        auto shown = [view] {
            QStringList items;
            for (CFixtureItem* item : view->fixtureItems)
                items << QString("%1 %2,%3 %4%5")
                             .arg(item->fixture->id)
                             .arg(item->rect.x())
                             .arg(item->rect.y())
                             .arg(item->selected)
                             .arg(item->fixture->item == item);
            return items;
        };
        const QStringList imported = shown();
        const bool keptItems = view->fixtureItems == before;
        wnd->UpdateGroupSelection(true);
        QCOMPARE(imported, shown());
        QCOMPARE(keptItems, kept);
    }
};
TAVREX_TEST(TestFixturesWndInWindow)
#include "tst_fixtureswnd.moc"
