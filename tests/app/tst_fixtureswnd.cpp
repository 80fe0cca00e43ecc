#include "../show/PatchHelpers.h"
#include "TestRegistry.h"
#include "WindowHelpers.h"
#include "show/FixtureItems.h"
#include "ui/fixtures/FixturesView.h"
#include "ui/fixtures/FixturesWnd.h"
#include <QToolButton>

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
            CFixtureProfile* profile = MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue});
            profile->path = "Test/RGB.vxp";
            window.show.profiles.append(profile);
            for (int id : {1, 2})
                window.show.AddFixture(3 * id, 0, id, -1, QString("F%1").arg(id), profile, false, false, nullptr);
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
};
TAVREX_TEST(TestFixturesWndInWindow)
#include "tst_fixtureswnd.moc"
