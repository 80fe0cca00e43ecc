/*
 * Drives the effect-scene editor, first alone and then inside the pages window together with the
 * effect host. The fixtures build a show and answer message boxes; the tests change the editor's
 * controls, emit its buttons' signals and compare what reached the scene. In the pages tests an
 * effect made in the host waits in the show's effectGenerator while the scene editor is shown,
 * until Ok stores it or Cancel drops it. Closed editors are deleted later, so those tests flush
 * the deletions before they look at the result.
 */
#include "TestRegistry.h"
#include "tests/effects/EffectHelpers.h"
#include "tests/live/LiveHelpers.h"
#include "base/VXTranslate.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/VXMessageBox.h"
#include "base/widgets/VXTimeEdit.h"
#include "effects/EffectGenerator.h"
#include "show/Group.h"
#include "ui/effects/EditEffectWnd.h"
#include "ui/effects/EffectsWnd.h"
#include "ui/effects/TrichroEffectWnd.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QtTest>

namespace {
// The main window's part: the trigger editor sets a shortcut when it runs.
struct EditHooks : LiveHooks {
    int triggerEdits = 0;
    // Writes straight into the trigger passed in, so the change stands even when the editor is
    // then cancelled.
    bool EditTrigger(CVXTrigger* trigger, bool, bool, QWidget*) override
    {
        triggerEdits++;
        trigger->SetShortCut("B");
        return true;
    }
};

// Message boxes answer `answer` and are counted; the generator is emptied
// before the show goes.
struct Answers {
    int answer = QMessageBox::No;
    int questions = 0;
    // The handler captures this, so the object must stay at its address until the destructor
    // removes the handler.
    Answers()
    {
        SetVXMessageBox([this](QMessageBox::Icon, QWidget*, QString const&, QString const&,
                               QMessageBox::StandardButtons) {
            questions++;
            return answer;
        });
    }
    // The fixtures list this struct after the base that holds the show. Bases are destroyed in
    // reverse order, so pShow still exists here.
    ~Answers()
    {
        pShow->effectGenerator.Release(true);
        SetVXMessageBox(nullptr);
    }
};

// The selection is kept twice, as the group's list and as a flag per beam. Both are set, and the
// flags of the other fixtures cleared, before UpdateFixturesSelection is called.
void Select(CShow& show, QList<CFixture*> const& fixtures)
{
    show.curGroup->selectedFixtures = fixtures;
    for (CFixture* f : show.globalGroup->fixtures)
        std::fill(f->selectedBeams.begin(), f->selectedBeams.end(), fixtures.contains(f));
    show.UpdateFixturesSelection();
}

CFixture* PatchRgb(CShow& show, int address, int id)
{
    return Patch(show, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}), address, 0, id);
}

// A show with an RGB fixture, a moving head (pan/tilt only), a dimmer and a
// two-beam bar whose colour is only in master channels, and effect scenes.
struct EditFixture : ShowFixture, Answers {
    EditHooks hooks;
    CFixture* rgb;
    CFixture* head;
    CFixture* dimmer;
    CFixture* bar;

    EditFixture()
    {
        // hooks lives in this fixture, so an editor has to be declared after the fixture and be
        // destroyed before it.
        pMainWnd = &hooks;
        rgb = PatchRgb(*show, 0, 1);
        head = Patch(*show, MakeProfile({vxChannelPan, vxChannelTilt}), 10, 0, 2);
        dimmer = Patch(*show, MakeProfile({vxChannelDimmer}), 20, 0, 3);
        bar = Patch(*show, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}, {{0, 0}, {1, 0}}), 30, 0, 4);
    }
    // The :: is needed because this member hides the free function of the same name.
    void Select(QList<CFixture*> const& fixtures) { ::Select(*show, fixtures); }
    CEffectScene* Scene(QString const& name)
    {
        CEffectScene* scene = show->AddEffectScene();
        scene->name = name;
        return scene;
    }
};

// Joins the kind numbers of the items not hidden in list order, such as "3 5", so one comparison
// checks both which kinds are offered and their order.
QString Shown(CEditEffectWnd const& w)
{
    QStringList kinds;
    for (QListWidgetItem* item : w.m_pKindItems)
        if (!item->isHidden())
            kinds << QString::number(item->data(Qt::UserRole).toInt());
    return kinds.join(' ');
}
}

class TestEditEffect : public QObject {
    Q_OBJECT
private slots:
    // The blink state is static and outlives each window. Without this reset, time counted by one
    // test would make the icon flip too early in the next.
    void init() { CEditEffectWnd::blinkMs = 0, CEditEffectWnd::blinkOn = true; }

    // The kinds the selection can take, and Apply selected with a selection.
    void kindsBySelection_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("kinds");
        QTest::newRow("nothing") << "" << "";
        QTest::newRow("rgb") << "rgb" << "1 2 3 5";
        QTest::newRow("moving head") << "head" << "3 4 5";
        QTest::newRow("dimmer") << "dimmer" << "3 5";
        QTest::newRow("master colour only") << "bar" << "3 5";
        QTest::newRow("rgb matrix") << "rgb matrix" << "1 2 3 5 10 11 12 13";
        QTest::newRow("dimmer matrix") << "dimmer matrix" << "3 5";
        // Here rgb is the matrix's cell and the dimmer is not, so kinds 10 to 13 must go although
        // a matrix is selected.
        QTest::newRow("rgb and a matrix") << "rgb dimmer matrix" << "1 2 3 5";
    }
    void kindsBySelection()
    {
        QFETCH(QString, selection);
        QFETCH(QString, kinds);
        EditFixture f;
        // Fixtures are added in the fixed order of the checks below, whatever the order of the
        // words. A row with "matrix" must also name a fixture, since first() needs one.
        const QStringList names = selection.split(' ', Qt::SkipEmptyParts);
        QList<CFixture*> selected;
        if (names.contains("rgb"))
            selected << f.rgb;
        if (names.contains("head"))
            selected << f.head;
        if (names.contains("dimmer"))
            selected << f.dimmer;
        if (names.contains("bar"))
            selected << f.bar;
        if (names.contains("matrix")) {
            CMatrix* m = MakeMatrix(f, 2, 1, false);
            f.show->curGroup->selectedMatrices = {m};
            // The first selected fixture is the matrix's cell; any other is not.
            selected.first()->matrixId = m->id;
        }
        f.Select(selected);
        CEditEffectWnd w;
        f.show->effectGenerator.Release(true);
        w.SetEffectScene(f.Scene("E"), false);
        QCOMPARE(Shown(w), kinds);
        QCOMPARE(w.m_pApplySelected->isEnabled(), !selected.isEmpty());
        QVERIFY(!w.m_pApplyAll->isEnabled());
        // Clicked, never selected.
        for (QListWidgetItem* item : w.m_pKindItems)
            QCOMPARE(item->flags(), Qt::ItemFlags(Qt::ItemIsEnabled));
    }

    // "Always loop", then 1 to 255; a count the box cannot show (only from a
    // file) stays unless another entry is chosen.
    void loopsBox()
    {
        EditFixture f;
        CEffectScene* scene = f.Scene("E");
        scene->nbLoops = 255;
        CEditEffectWnd w;
        w.SetEffectScene(scene, false);
        // The index is the loop count itself: 0 for the endless loop, then 1 to 255, which makes
        // 256 entries.
        QCOMPARE(w.m_pLoops->count(), 256);
        QCOMPARE(w.m_pLoops->itemText(0), CVXTranslate::GetVXWord(186));
        QCOMPARE(w.m_pLoops->itemText(3), QString("3 %1").arg(CVXTranslate::GetVXWord(1)));
        QCOMPARE(w.m_pLoops->currentIndex(), 255);

        scene->nbLoops = 300;
        w.UpdateScene();
        // 300 has no entry, so the box shows its last one. Apply must see that the box was not
        // touched; writing the index back would cut the scene to 255 loops.
        QCOMPARE(w.m_pLoops->currentIndex(), 255);
        w.Apply();
        QCOMPARE(int(scene->nbLoops), 300);
        w.m_pLoops->setCurrentIndex(3);
        w.Apply();
        QCOMPARE(int(scene->nbLoops), 3);
        w.m_pLoops->setCurrentIndex(0);
        w.KeyPressedEvent(Qt::Key_Return, false);
        QCOMPARE(int(scene->nbLoops), 0);
    }

    // Cancel asks only after a change of the name, a fade or the loops (not
    // of the trigger, which the dialog already wrote); No keeps the scene,
    // Yes stores as Ok. Every end closes once.
    void cancelRules_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("stored");
        QTest::newRow("nothing") << "" << int(QMessageBox::Yes) << 0 << false;
        QTest::newRow("trigger") << "trigger" << int(QMessageBox::Yes) << 0 << false;
        QTest::newRow("name, no") << "name" << int(QMessageBox::No) << 1 << false;
        QTest::newRow("name, yes") << "name" << int(QMessageBox::Yes) << 1 << true;
        QTest::newRow("fade in") << "fade in" << int(QMessageBox::Yes) << 1 << true;
        QTest::newRow("fade out") << "fade out" << int(QMessageBox::No) << 1 << false;
        QTest::newRow("loops") << "loops" << int(QMessageBox::Yes) << 1 << true;
    }
    void cancelRules()
    {
        QFETCH(QString, change);
        QFETCH(int, answer);
        QFETCH(int, questions);
        QFETCH(bool, stored);
        EditFixture f;
        f.answer = answer;
        CEffectScene* scene = f.Scene("E");
        // With a start value other than 0, the "nothing" row also shows that loading a fade does
        // not count as a change.
        scene->fadeInTime = 1000;
        CEditEffectWnd w;
        // closeWnd also has a form with two bools; the string form names the one without
        // arguments.
        QSignalSpy closed(&w, SIGNAL(closeWnd()));
        w.SetEffectScene(scene, false);
        if (change == "trigger")
            emit w.m_pTriggers->pressed();
        else if (change == "name")
            w.m_pName->setText("Strobe");
        else if (change == "fade in")
            w.m_pFadeIn->setTime(QTime(0, 0, 2));
        else if (change == "fade out")
            w.m_pFadeOut->setTime(QTime(0, 1, 0));
        else if (change == "loops")
            w.m_pLoops->setCurrentIndex(4);
        emit w.m_pCancel->pressed();
        QCOMPARE(f.questions, questions);
        QCOMPARE(closed.count(), 1);
        if (change == "trigger") {
            QCOMPARE(f.hooks.triggerEdits, 1);
            // The button's text must follow the new trigger, even though Cancel stores nothing.
            QCOMPARE(w.m_pTriggers->text(), scene->trigger.GetStrTrigger());
            CVXTrigger b;
            b.SetShortCut("B");
            QCOMPARE(scene->trigger.GetStrTrigger(), b.GetStrTrigger());
        }
        // Compared with the values the scene had at opening. One difference is enough, so the rows
        // that expect nothing stored cover all four fields at once.
        const bool changed = scene->name != "E" || scene->fadeInTime != 1000 || scene->fadeOutTime != 0
            || scene->nbLoops != 0;
        QCOMPARE(changed, stored);

        // Escape is Cancel.
        CEditEffectWnd again;
        QSignalSpy closedAgain(&again, SIGNAL(closeWnd()));
        // This window starts from whatever the first one left in the scene, so Escape finds no
        // change to ask about.
        again.SetEffectScene(scene, false);
        QTest::keyClick(&again, Qt::Key_Escape);
        QCOMPARE(closedAgain.count(), 1);
    }

    // A kind clicked stores what was typed at once and asks for the host,
    // telling whether the scene holds an effect.
    void kindClickStoresParameters()
    {
        EditFixture f;
        f.Select({f.rgb});
        CEffectScene* scene = f.Scene("E");
        CEditEffectWnd w;
        QList<QPair<int, bool>> asked;
        connect(&w, &CLiveEditor::editEffect, [&](eEffect kind, bool has) { asked << qMakePair(int(kind), has); });
        w.SetEffectScene(scene, false);
        w.m_pName->setText("Chase");
        w.m_pFadeOut->setTime(QTime(0, 0, 1, 500));
        // The scene has no effect at this click, hence false in the list below; the one appended
        // before the second click turns it to true.
        emit w.m_pKinds->itemClicked(w.m_pKindItems[1]);
        QCOMPARE(scene->name, QString("Chase"));
        QCOMPARE(scene->fadeOutTime, 1500);
        scene->effects.append(new CTrichroEffect(100));
        emit w.m_pKinds->itemClicked(w.m_pKindItems[0]);
        // A null item must ask for nothing, so the list still holds two entries.
        w.OnSelEffectChanged(nullptr);
        QCOMPARE(asked, (QList<QPair<int, bool>>{{effectTrichro, false}, {effectGradient, true}}));
    }

    // Off, the output icon alternates every 500 ms of tick time, on a clock
    // of its own; the title turns red.
    void outputBlink()
    {
        EditFixture f;
        f.ini.sendEditDmx = false;
        CEditEffectWnd w;
        w.SetEffectScene(f.Scene("E"), false);
        QCOMPARE(w.m_pTitle->Color(), QColor(255, 0, 0));
        // The key differs once another icon is set, which tells the icons apart without reading
        // pixels.
        const qint64 cross = w.m_pDmxAct->icon().cacheKey();
        CEffectsWnd::blinkMs = 0;
        // 19 ticks of 25 ms make 475 ms, just short of 500, so the icon must not have changed yet.
        // The twentieth tick reaches 500 and flips it.
        for (int i = 0; i < 19; i++)
            w.OnTimer(25);
        QCOMPARE(w.m_pDmxAct->icon().cacheKey(), cross);
        w.OnTimer(25);
        QVERIFY(!CEditEffectWnd::blinkOn);
        QVERIFY(w.m_pDmxAct->icon().cacheKey() != cross);
        QCOMPARE(CEffectsWnd::blinkMs, 0);
        f.ini.sendEditDmx = true;
        w.UpdateEnableDmx();
        QCOMPARE(w.m_pTitle->Color(), QColor(80, 80, 80));
    }
};

// The pages window with the real effect-scene editor and effect host.
class TestEditEffectPages : public QObject {
    Q_OBJECT

    struct PagesFixture : LiveFixture, Answers {
        PagesFixture()
        {
            // The factory is static and outlasts the fixture, so it is set before a test calls
            // Open and cleared in the destructor. Other views get null.
            CPagesWnd::createEditor = [](int view, QWidget* parent) -> CLiveEditor* {
                if (view == CLiveEditor::EffectSceneEditor)
                    return new CEditEffectWnd(parent);
                if (view == CLiveEditor::EffectEditor)
                    return new CEffectsWnd(&pShow->effectGenerator, parent);
                return nullptr;
            };
        }
        ~PagesFixture()
        {
            // The pages go first, while the show and the message box handler still exist; both
            // belong to bases, which are destroyed after this body.
            pages.reset();
            CPagesWnd::createEditor = nullptr;
        }
        CEditEffectWnd* SceneEditor() const
        {
            // qobject_cast passes null through, so a null result tells the tests that the editor
            // is closed.
            return qobject_cast<CEditEffectWnd*>(pages->editors[CLiveEditor::EffectSceneEditor]);
        }
        CEffectsWnd* Host() const { return qobject_cast<CEffectsWnd*>(pages->editors[CLiveEditor::EffectEditor]); }
        // Opens the sequence editor from the effect-scene editor of scene
        // `index`, changes it and comes back with Parameters.
        void EditSequence(int index)
        {
            // A failed check in here returns from this helper alone; the calling test goes on.
            pages->OnEditEffectScene(index);
            QVERIFY(SceneEditor());
            QCOMPARE(pages->nShownView, int(CLiveEditor::EffectSceneEditor));
            emit SceneEditor()->m_pKinds->itemClicked(SceneEditor()->m_pKindItems[1]);
            QCOMPARE(pages->nShownView, int(CLiveEditor::EffectEditor));
            auto* editor = qobject_cast<CTrichroEffectWnd*>(Host()->m_pEffectWnd);
            QVERIFY(editor);
            // Flipped rather than set, so the edit is a change whatever the box showed at first.
            editor->m_pFade->setChecked(!editor->m_pFade->isChecked());
            emit Host()->m_pButtons[CEffectsWnd::ParamsBt]->pressed();
            // Deferred deletions wait for an event loop, and none runs here, so they are delivered
            // by hand.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(pages->nShownView, int(CLiveEditor::EffectSceneEditor));
            QVERIFY(show->effectGenerator.effect);
        }
    };

private slots:
    // Parameters brings the edit back with its effect pending; Ok stores it
    // in the scene, named after the effect.
    void parametersThenOk()
    {
        PagesFixture f;
        Select(*f.show, {PatchRgb(*f.show, 0, 1)});
        CEffectScene* scene = f.show->AddEffectScene();
        f.Open();
        f.EditSequence(0);
        // isHidden looks at the editor's own state, so the check holds even if a parent window is
        // not shown.
        QVERIFY(!f.SceneEditor()->isHidden());
        emit f.SceneEditor()->m_pOk->pressed();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(scene->effects.size(), 1);
        QCOMPARE(scene->effects.first()->kind, effectTrichro);
        // Storing also empties the generator; an effect left there could end up in the next scene
        // committed.
        QVERIFY(!f.show->effectGenerator.effect);
        QCOMPARE(f.pages->nShownView, int(CLiveEditor::PageView));
        QVERIFY(!f.SceneEditor());

        // Now with an effect, the scene opens the host directly.
        f.pages->OnEditEffectScene(0);
        QCOMPARE(f.pages->nShownView, int(CLiveEditor::EffectEditor));
        QVERIFY(f.Host()->m_pEffectWnd);
        emit f.Host()->m_pButtons[CEffectsWnd::CancelBt]->pressed();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(f.pages->nShownView, int(CLiveEditor::PageView));
    }

    // An effect left pending by Parameters and then cancelled, by the button
    // or by Escape, never reaches the next effect scene committed.
    void cancelDropsPendingEffect_data()
    {
        QTest::addColumn<bool>("key");
        QTest::newRow("cancel") << false;
        QTest::newRow("escape") << true;
    }
    void cancelDropsPendingEffect()
    {
        QFETCH(bool, key);
        PagesFixture f;
        Select(*f.show, {PatchRgb(*f.show, 0, 1)});
        CEffectScene* first = f.show->AddEffectScene();
        CEffectScene* blank = f.show->AddEffectScene();
        f.Open();
        f.EditSequence(0);
        if (key)
            f.pages->KeyPressedEvent(Qt::Key_Escape, false);
        else
            emit f.SceneEditor()->m_pCancel->pressed();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Name, fades and loops were not touched, so the pending effect alone makes Cancel ask.
        // The default answer, No, then drops it.
        QCOMPARE(f.questions, 1);
        QCOMPARE(f.pages->nShownView, int(CLiveEditor::PageView));
        QVERIFY(first->effects.isEmpty());

        // Ok on the second scene is the real proof: had the generator kept the effect, this would
        // store it in the wrong scene.
        f.pages->OnEditEffectScene(1);
        QVERIFY(f.SceneEditor());
        emit f.SceneEditor()->m_pOk->pressed();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(blank->effects.isEmpty());
        QVERIFY(first->effects.isEmpty());
        QVERIFY(!f.show->effectGenerator.effect);
    }
};

TAVREX_TEST(TestEditEffect)
TAVREX_TEST(TestEditEffectPages)

#include "tst_editeffect.moc"
