#include "../effects/EffectHelpers.h"
#include "LiveHelpers.h"
#include "MenuHelpers.h"
#include "TestRegistry.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXMessageBox.h"
#include "show/Step.h"
#include "show/TimeLine.h"
#include "ui/live/FadingSceneList.h"
#include <QAction>
#include <QMenu>
#include <QtTest>

namespace {
// The live hooks with a time line, the question of the live levels and the
// pages a moved scene is followed to.
struct MenuHooks : LiveHooks {
    CTimeLineState timeLines;
    bool liveAnswer = false;
    CTimeLineState* GetTimeLineState() override { return &timeLines; }
    bool AddLiveLevels() override
    {
        log << "live?";
        return liveAnswer;
    }
    void UpdateScenePage(CScene* scene, CPage* page) override { log << scene->name + " to " + page->name; }
};

// The menu as text: entries by "|", a submenu as "Title>[a,b]", a disabled
// entry with "(off)", a checkable one with [x] or [ ].
QString Entries(QMenu* menu)
{
    QStringList items;
    for (QAction* action : menu->actions()) {
        QString item = action->isSeparator() ? QString("-") : action->text();
        if (action->menu()) {
            QStringList children;
            for (QAction* child : action->menu()->actions())
                children << child->text();
            item += ">[" + children.join(',') + "]";
        }
        if (action->isCheckable())
            item += action->isChecked() ? "[x]" : "[ ]";
        if (!action->isEnabled())
            item += "(off)";
        items << item;
    }
    return items.join('|');
}

struct MenuFixture : LiveFixture {
    MenuHooks menuHooks;
    std::unique_ptr<QMenu> menu;
    int questions = 0;
    int answer = QMessageBox::No;
    QStringList warnings;

    MenuFixture()
    {
        CVXTranslate::SetResFolder(":/Tavrex/Resources/");
        CVXTranslate::SetLanguage(0);
        pMainWnd = &menuHooks;
        SetVXMessageBox([this](QMessageBox::Icon icon, QWidget*, QString const& title, QString const& text,
                               QMessageBox::StandardButtons) {
            if (icon != QMessageBox::Question)
                warnings << title + ": " + text;
            else
                questions++;
            return answer;
        });
        CPageWnd::addTimeLine = [this](int index) {
            menuHooks.timeLines.lines.insert(index, new CTimeLine("New line", sceneLine));
        };
        CPageWnd::dropOnTimeLine = [](CPage* page, CScene* scene, CTimeLine* line, int time) {
            auto* block = new CTimeBlock(page, scene);
            block->start = time;
            line->blocks.append(block);
        };
    }
    ~MenuFixture()
    {
        menu.reset();
        SetVXMessageBox({});
        CPageWnd::addTimeLine = nullptr;
        CPageWnd::dropOnTimeLine = nullptr;
        CPageWnd::fadeList = nullptr;
    }
    CPagesWnd& Open()
    {
        LiveFixture::Open();
        menuHooks.pages = pages.get();
        ChooseTab(1);
        return *pages;
    }
    // The operator right-clicks button i and picks the entry at path.
    bool Pick(int i, QStringList const& path)
    {
        menu.reset(View()->BuildSceneMenu(i));
        QAction* action = MenuEntry(menu.get(), path);
        if (!action)
            return false;
        action->trigger();
        return true;
    }
    QString Names(CPage* page) const
    {
        QStringList names;
        for (CScene* scene : page->scenes)
            names << scene->name;
        return names.join(',');
    }
    CTimeLine* Line(QString const& name, eLineType type = sceneLine)
    {
        auto* line = new CTimeLine(name, type);
        menuHooks.timeLines.lines.append(line);
        return line;
    }
    CTimeBlock* Block(CTimeLine* line, int start, int stop)
    {
        auto* block = new CTimeBlock(show->firstPage, show->firstPage->scenes.first());
        block->start = start;
        block->stop = stop;
        line->blocks.append(block);
        return block;
    }
};

QString W(int line)
{
    return CVXTranslate::GetVXWord(line);
}
}

class TestSceneMenu : public QObject {
    Q_OBJECT
private slots:
    void entries_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<int>("effect"); // 0 page mode, 1 gradient, 2 matrix effect
        QTest::addColumn<QString>("entries");
        const QString head = "Edit|Remove|Default Speed|Default Dimmer|-|";
        const QString tail = "Drop the scene into the fading window>[Fade Out,Fade In]|"
                             "Drop the scene to the timeline>[Line 1,Line 3,New]";
        QTest::newRow("one page") << 1 << false << 0 << head + "Duplicate|" + tail;
        QTest::newRow("three pages")
            << 3 << false << 0
            << head + "Duplicate|Duplicate to tab>[Page 2,Page 3]|Move to tab>[Page 2,Page 3]|" + tail;
        QTest::newRow("playing: no move") << 2 << true << 0 << head + "Duplicate|Duplicate to tab>[Page 2]|" + tail;
        QTest::newRow("effect") << 2 << false << 1 << head + "Duplicate|Generate into scene button in tab(off)";
        QTest::newRow("matrix effect playing")
            << 2 << true << 2
            << head + "Duplicate|Apply selected[x]|Generate into scene button in tab>[Scenes,Page 2]";
    }
    // Entries by mode and state; the time line offers its scene lines only.
    void entries()
    {
        QFETCH(int, pages);
        QFETCH(bool, playing);
        QFETCH(int, effect);
        QFETCH(QString, entries);
        MenuFixture f;
        f.Scene(pages - 1, "S");
        f.Scene(0, "A");
        f.Line("Line 1");
        f.Line("Music", musicLine);
        f.Line("Line 3");
        CEffectScene* fx = f.show->AddEffectScene();
        if (effect == 1) {
            fx->effects.append(new CGradientEffect(1000));
        } else if (effect == 2) {
            auto* matrixEffect = new CMatrixAnimEffect;
            matrixEffect->applyToSelection = true;
            fx->effects.append(matrixEffect);
        }
        f.Open();
        if (effect)
            f.ChooseTab(0);
        if (playing)
            f.View()->marks.append(0);
        f.menu.reset(f.View()->BuildSceneMenu(0));
        QCOMPARE(Entries(f.menu.get()), entries);
        QCOMPARE(f.View()->curItem, 0);
        QCOMPARE(f.menu->styleSheet(), QString("QMenu { background: rgb(195, 195, 190) }"));
    }

    // Remove asks with the scene's name; only Yes removes. Default speed
    // and dimmer go back to 50.
    void removeAndDefaults()
    {
        MenuFixture f;
        CScene* a = f.Scene(0, "A");
        f.Scene(0, "B");
        a->speed = 90;
        a->dimmer = 10;
        f.Open();
        QVERIFY(f.Pick(0, {W(385)}));
        QVERIFY(f.Pick(0, {W(386)}));
        QCOMPARE(a->speed, 50);
        QCOMPARE(a->dimmer, 50);
        QVERIFY(f.Pick(0, {W(42)}));
        QCOMPARE(f.questions, 1);
        QCOMPARE(f.Names(f.show->firstPage), QString("A,B"));
        f.answer = QMessageBox::Yes;
        QVERIFY(f.Pick(0, {W(42)}));
        QCOMPARE(f.Names(f.show->firstPage), QString("B"));
        QCOMPARE(f.View()->butRects.size(), 1);
        QVERIFY(f.menuHooks.showModified);
    }

    // Duplicate (-1) lands on the view's page, Duplicate to tab (n) on page
    // n. The copy of a ticked scene in both fade lists is in neither, with
    // no row; a copy on another page loses its jump into the old page.
    void duplicate()
    {
        MenuFixture f;
        CScene* a = f.Scene(0, "A");
        CScene* b = f.Scene(0, "B");
        f.Page(1);
        a->jumpScene = b;
        a->jump = 1;
        a->fadeOutList = a->fadeInList = a->checkOutList = a->checkInList = true;
        a->fadeOutId = 0;
        a->fadeInId = 2;
        f.Open();
        QVERIFY(f.Pick(0, {W(67)}));
        QVERIFY(f.Pick(0, {W(376), "Page 2"}));
        QCOMPARE(f.Names(f.show->pages[0]), QString("A,B,A"));
        QCOMPARE(f.Names(f.show->pages[1]), QString("A"));
        CScene* here = f.show->pages[0]->scenes[2];
        CScene* there = f.show->pages[1]->scenes[0];
        QCOMPARE(f.View()->butRects.size(), 3);
        QCOMPARE(here->position, 2);
        QCOMPARE(there->position, -1);
        for (CScene* copy : {here, there}) {
            QVERIFY(!copy->fadeOutList && !copy->fadeInList && !copy->checkOutList && !copy->checkInList);
            QCOMPARE(copy->fadeOutId, -1);
            QCOMPARE(copy->fadeInId, -1);
        }
        QCOMPARE(here->jumpScene, b);
        QVERIFY(!there->jumpScene);
        QCOMPARE(there->jump, -1);
        // The fade-out list rebuilt from the show keeps the original in its row.
        CFadingSceneList list(false, nullptr);
        list.UpdateShow(false);
        QCOMPARE(list.scenes, QList<CScene*>{a});
    }

    // A scene moved from between two playing scenes: the marks stay on
    // them, the scene and its links leave the page, the windows follow it.
    // Later removed, no scene of the old page jumps to it any more.
    void moveKeepsMarksAndLinks()
    {
        MenuFixture f;
        CScene* a = f.Scene(0, "A", 0);
        CScene* b = f.Scene(0, "B", 1);
        CScene* c = f.Scene(0, "C", 2);
        CScene* d = f.Scene(0, "D", 3);
        f.Page(1);
        a->jumpScene = b;
        a->jump = 1;
        b->jumpScene = d;
        b->jump = 3;
        a->releaseList = {b};
        b->releaseList = {d};
        f.Open();
        CPageWnd* view = f.View();
        view->StartPlayingScene(0);
        view->StartPlayingScene(2);
        QCOMPARE(view->marks, QList<int>({0, 2}));
        QVERIFY(!f.Pick(0, {W(377), "Page 2"}));
        QVERIFY(f.Pick(1, {W(377), "Page 2"}));
        QCOMPARE(f.Names(f.show->pages[0]), QString("A,C,D"));
        QCOMPARE(f.Names(f.show->pages[1]), QString("B"));
        QCOMPARE(view->marks, QList<int>({0, 1}));
        QCOMPARE(view->curItem, -1);
        QCOMPARE(b->position, -1);
        QVERIFY(!a->jumpScene && a->jump == -1 && a->releaseList.isEmpty());
        QVERIFY(!b->jumpScene && b->jump == -1 && b->releaseList.isEmpty());
        QVERIFY(f.menuHooks.log.contains("B to Page 2"));
        QCOMPARE(c->index, 1);
        QCOMPARE(f.Playing(), QString("A,C"));
        f.show->pages[1]->RemoveScene(b);
        f.show->OnTimer(25);
        QVERIFY(!a->jumpScene);
    }

    // Fade Out twice lists the scene once, ticked; Fade In adds it there.
    void fadeLists()
    {
        MenuFixture f;
        CScene* a = f.Scene(0, "A");
        CFadingSceneList out(false, nullptr);
        CFadingSceneList in(true, nullptr);
        CPageWnd::fadeList = [&](bool fadeIn) { return fadeIn ? &in : &out; };
        f.Open();
        QVERIFY(f.Pick(0, {W(378), W(326)}));
        QVERIFY(f.Pick(0, {W(378), W(326)}));
        QCOMPARE(out.scenes, QList<CScene*>{a});
        QVERIFY(a->fadeOutList && a->checkOutList);
        QVERIFY(in.scenes.isEmpty());
        QVERIFY(f.Pick(0, {W(378), W(325)}));
        QCOMPARE(in.scenes, QList<CScene*>{a});
    }

    // New adds a line even to an empty time line and starts at 0; a line
    // takes the block at the latest stop itself; a line whose last block
    // is open-ended or reaches the end gives the warning and no block.
    void timeLine()
    {
        MenuFixture f;
        f.Scene(0, "A");
        f.Open();
        QVERIFY(f.Pick(0, {W(379), W(5)}));
        CTimeLineState& state = f.menuHooks.timeLines;
        QCOMPARE(state.lines.size(), 1);
        QCOMPARE(state.lines[0]->blocks.size(), 1);
        QCOMPARE(state.lines[0]->blocks[0]->start, 0);

        CTimeLine* line = f.Line("L");
        f.Block(line, 0, 12345);
        f.Block(line, 20000, 30001);
        QVERIFY(f.Pick(0, {W(379), "L"}));
        QCOMPARE(line->blocks.size(), 3);
        QCOMPARE(line->blocks[2]->start, 30001);
        QVERIFY(f.warnings.isEmpty());

        line->blocks[2]->stop = state.length;
        QVERIFY(f.Pick(0, {W(379), "L"}));
        line->blocks[2]->stop = -1;
        QVERIFY(f.Pick(0, {W(379), "L"}));
        QCOMPARE(line->blocks.size(), 3);
        const QString warning = W(70) + ": " + W(363);
        QCOMPARE(f.warnings, QStringList({warning, warning}));
    }

    // Generate into scene: a copy of the effect playing for the selection
    // on the chosen page, with the live levels on the live-held channels
    // in every step when the answer is yes.
    void generate()
    {
        MenuFixture f;
        QList<CFixture*> fixtures = {PatchColorFixture(f, 0, 1), PatchColorFixture(f, 4, 2)};
        f.show->usedUniverses[0] = 1;
        f.show->curGroup->selectedFixtures = fixtures;
        for (CFixture* fixture : fixtures)
            std::fill(fixture->selectedBeams.begin(), fixture->selectedBeams.end(), true);
        f.show->UpdateFixturesSelection();
        CEffectScene* fx = f.show->AddEffectScene();
        auto* gradient = new CGradientEffect(1000);
        gradient->pegColors = {CVXColor(10, 10, 10, 0), CVXColor(20, 20, 20, 0)};
        gradient->pegPositions = {0.0, 1.0};
        fx->effects.append(gradient);
        f.Page(1);
        f.Open();
        f.ChooseTab(0);
        QVERIFY(f.show->StartPlayingEffect(0));
        f.show->OnTimer(25);
        f.View()->UpdateSelection(false);
        QCOMPARE(f.View()->marks, QList<int>{0});
        f.show->liveFlags[0][1] = 1;
        f.show->liveLevels[0][1] = 77;

        QVERIFY(f.Pick(0, {W(380), "Page 2"}));
        f.menuHooks.liveAnswer = true;
        QVERIFY(f.Pick(0, {W(380), "Scenes"}));
        QCOMPARE(f.menuHooks.log.count("live?"), 2);
        CScene* plain = f.show->pages[1]->scenes.value(0);
        CScene* live = f.show->pages[0]->scenes.value(0);
        QVERIFY(plain && live);
        QCOMPARE(plain->position, -1);
        QVERIFY(!live->steps.isEmpty());
        QCOMPARE(live->steps.size(), plain->steps.size());
        for (int i = 0; i < live->steps.size(); i++) {
            CFixtureLevels* withLive = live->steps[i]->GetFixtureLevels(fixtures[0]);
            CFixtureLevels* without = plain->steps[i]->GetFixtureLevels(fixtures[0]);
            QVERIFY(withLive && without);
            QCOMPARE(int(withLive->GetLevel(1)), 77);
            QVERIFY(int(without->GetLevel(1)) != 77);
            QCOMPARE(withLive->GetLevel(0), without->GetLevel(0));
        }

        // The effect stops while the menu is open: nothing.
        f.menu.reset(f.View()->BuildSceneMenu(0));
        f.show->ReleasePlayingEffects();
        f.show->OnTimer(25);
        MenuEntry(f.menu.get(), {W(380), "Page 2"})->trigger();
        QCOMPARE(f.show->pages[1]->scenes.size(), 1);
        QCOMPARE(f.menuHooks.log.count("live?"), 2);
    }

    // Effect mode: Duplicate appends a placed copy; Apply selected toggles.
    void effectEntries()
    {
        MenuFixture f;
        CEffectScene* fx = f.show->AddEffectScene();
        fx->effects.append(new CMatrixAnimEffect);
        f.Open();
        f.ChooseTab(0);
        QVERIFY(f.Pick(0, {W(384)}));
        QVERIFY(static_cast<CMatrixColorEffect*>(fx->effects.first())->applyToSelection);
        QVERIFY(f.Pick(0, {W(67)}));
        QCOMPARE(f.show->effectScenes.size(), 2);
        QCOMPARE(f.show->effectScenes[1]->position, 1);
        f.answer = QMessageBox::Yes;
        QVERIFY(f.Pick(1, {W(42)}));
        QCOMPARE(f.show->effectScenes, QList<CEffectScene*>{fx});
        QCOMPARE(f.View()->butRects.size(), 1);
    }
};

TAVREX_TEST(TestSceneMenu)
#include "tst_scenemenu.moc"
