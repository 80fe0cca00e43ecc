#include "SceneHelpers.h"
#include "ShowFixture.h"
#include "TestRegistry.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/VXTypes.h"
#include <QTest>

class TestEditChanMode : public QObject {
    Q_OBJECT

private slots:
    // Live without an edited scene; an edited scene playing on the current
    // page takes nothing (off), one playing on another page or idle takes
    // the levels (on); an effect scene without edited effect takes them.
    void modeByEditState()
    {
        ShowFixture f;
        CShow* show = f.show.get();
        QCOMPARE(show->GetEditChanMode(), int(chanLive));

        CPage* page = show->curPage;
        CScene* scene = page->AddScene("A", false);
        AddVirtualStep(scene, 0, 1000, {{0, 200}});
        show->editScene = scene;
        QCOMPARE(show->GetEditChanMode(), int(chanOn));

        QVERIFY(page->StartPlaying(scene, -1, -1, false, false));
        QCOMPARE(show->GetEditChanMode(), int(chanOff));

        // Still playing, but on a page that is no longer current.
        CPage* two = show->AddPage("Two");
        QCOMPARE(show->curPage, two);
        QCOMPARE(show->GetEditChanMode(), int(chanOn));
        show->curPage = page;
        QVERIFY(page->StopPlaying(scene, false, false, false, false));
        show->OnTimer(25);
        QVERIFY(!page->IsPlaying(scene));
        QCOMPARE(show->GetEditChanMode(), int(chanOn));

        CEffectScene effect("Fx");
        show->editScene = &effect;
        QCOMPARE(show->GetEditChanMode(), int(chanOn));
        show->editScene = nullptr;
    }
};

TAVREX_TEST(TestEditChanMode)
#include "tst_editchanmode.moc"
