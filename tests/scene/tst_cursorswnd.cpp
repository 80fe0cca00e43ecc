#include "../show/PatchHelpers.h"
#include "SceneEditorHelpers.h"
#include "TestRegistry.h"
#include "base/widgets/SelUniverseCtrl.h"
#include "base/widgets/SmallControls.h"
#include "ui/scene/CursorsWnd.h"
#include "ui/scene/DmxSlider.h"
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>
#include <memory>

namespace {
const QColor violet(190, 180, 220);
const QColor green(180, 230, 30);
const QColor grey(205, 205, 200);

// The row of 512 strips over the show, shown so that its faders have a height.
struct ChannelsFixture {
    std::unique_ptr<CDmxChannelsWnd> wnd{new CDmxChannelsWnd(0)};

    ChannelsFixture()
    {
        wnd->resize(wnd->sizeHint().width(), 300);
        wnd->show();
    }
    CDmxSliderCtrl* Strip(int c) const { return wnd->strips[c]; }
    // A click on a strip's fader; y 0 is full level.
    void PressFader(int c, int y)
    {
        CDmxSlider* s = Strip(c)->pSlider;
        QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, QPoint(20, y));
        QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, QPoint(20, y));
    }
    void ClickMode(int c) { QTest::mouseClick(Strip(c)->pModeCtrl, Qt::LeftButton); }
    void Full(int c) { QTest::mousePress(Strip(c)->pFullBtn, Qt::LeftButton); }
    int Box(int c) const { return Strip(c)->pValueBox->value(); }
    int Mode(int c) const { return Strip(c)->pModeCtrl->m_nMode; }
};
} // namespace

class TestCursorsWnd : public QObject {
    Q_OBJECT
private slots:
    // Position to value at height 300, both ends and the middle; every press,
    // drag step and key reports, also unchanged values; keys stop at the ends.
    void faderTable()
    {
        QCOMPARE(CDmxSlider::KnobY(255, 300), 21);
        QCOMPARE(CDmxSlider::KnobY(0, 300), 280);
        QCOMPARE(CDmxSlider::KnobY(128, 300), 150);
        CDmxSlider fader(0);
        fader.resize(40, 300);
        fader.show();
        QSignalSpy spy(&fader, &CDmxSlider::valueChanged);
        const struct {
            int y, value;
        } presses[] = {{0, 255}, {21, 255}, {22, 254}, {150, 127}, {279, 0}, {280, 0}, {299, 0}, {299, 0}};
        for (auto const& p : presses) {
            QTest::mousePress(&fader, Qt::LeftButton, Qt::NoModifier, QPoint(20, p.y));
            QTest::mouseRelease(&fader, Qt::LeftButton, Qt::NoModifier, QPoint(20, p.y));
            QCOMPARE(spy.takeLast().at(0).toInt(), p.value);
        }
        QVERIFY(spy.isEmpty());
        // A move reports only while dragging.
        QTest::mouseMove(&fader, QPoint(20, 100));
        QVERIFY(spy.isEmpty());
        QTest::mousePress(&fader, Qt::LeftButton, Qt::NoModifier, QPoint(20, 280));
        QVERIFY(fader.hasFocus());
        QMouseEvent move(QEvent::MouseMove, QPointF(20, 150), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&fader, &move);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.last().at(0).toInt(), 127);
        QTest::mouseRelease(&fader, Qt::LeftButton, Qt::NoModifier, QPoint(20, 150));
        spy.clear();

        const struct {
            int from;
            Qt::Key key;
            int value;
        } keys[] = {{255, Qt::Key_Up, 255},   {255, Qt::Key_Right, 255}, {0, Qt::Key_Down, 0},
                    {0, Qt::Key_Left, 0},     {10, Qt::Key_Up, 11},      {10, Qt::Key_Left, 9},
                    {252, Qt::Key_Plus, 255}, {3, Qt::Key_Minus, 0},     {100, Qt::Key_Plus, 105}};
        for (auto const& k : keys) {
            fader.value = k.from;
            QTest::keyClick(&fader, k.key);
            QCOMPARE(spy.count(), 1);
            QCOMPARE(spy.takeFirst().at(0).toInt(), k.value);
            QCOMPARE(fader.value, k.value);
        }
        // Other keys are taken without effect.
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(&fader, &other);
        QVERIFY(other.isAccepted());
        QVERIFY(spy.isEmpty());
    }

    // With no scene open a fader holds its channel live; "100%" sends 255
    // even when the box shows it; the switch releases the channel and zeroes
    // the box.
    void liveWithoutScene()
    {
        ShowFixture s;
        ChannelsFixture f;
        f.wnd->UpdateShow();
        f.PressFader(5, 0);
        QCOMPARE(f.Box(5), 255);
        QCOMPARE(int(s.show->liveFlags[0][5]), 1);
        QCOMPARE(int(s.show->liveLevels[0][5]), 255);
        QCOMPARE(int(s.show->finalLevels[0][5]), 255);
        QCOMPARE(f.Mode(5), int(chanLive));
        QVERIFY(pMainWnd->liveChanged);

        s.show->liveLevels[0][5] = 7;
        f.Full(5);
        QCOMPARE(int(s.show->liveLevels[0][5]), 255);

        f.ClickMode(5);
        QCOMPARE(f.Mode(5), int(chanOff));
        QCOMPARE(f.Box(5), 0);
        QCOMPARE(int(s.show->liveFlags[0][5]), 0);
        QCOMPARE(int(s.show->finalLevels[0][5]), 0);

        // Typed into the box; the switch back to live sends the box's level.
        f.Strip(6)->pValueBox->setValue(40);
        QCOMPARE(f.Strip(6)->pSlider->value, 40);
        QCOMPARE(int(s.show->liveLevels[0][6]), 40);
        f.ClickMode(6);
        QCOMPARE(int(s.show->liveFlags[0][6]), 0);
        f.Strip(6)->ShowValue(30);
        f.ClickMode(6);
        QCOMPARE(f.Mode(6), int(chanLive));
        QCOMPARE(int(s.show->liveLevels[0][6]), 30);

        // The refresh from the show: live channels read the output.
        s.show->finalLevels[0][6] = 77;
        s.show->finalLevels[0][7] = 88;
        f.wnd->UpdateDmxLevels();
        QCOMPARE(f.Box(6), 77);
        QCOMPARE(f.Box(7), 0);
        QCOMPARE(int(s.show->liveLevels[0][6]), 30);
    }

    // With the scene editor open a fader writes the selected step; a run on
    // one channel makes one "DMX Level" undo row, another channel a second.
    void sceneEditorSteps()
    {
        EditorFixture e;
        CScene* scene = e.Scene("S");
        AddVirtualStep(scene, 0, 1000, {{0, 10}, {1, 10}});
        e.Open(scene);
        ChannelsFixture f;
        f.wnd->UpdateShow();
        QCOMPARE(f.Mode(0), int(chanOn));
        QCOMPARE(f.Mode(2), int(chanOff));
        CDmxSlider* s = f.Strip(0)->pSlider;
        QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, QPoint(20, s->height() - 20));
        for (int y : {200, 150, 100}) {
            QMouseEvent move(QEvent::MouseMove, QPointF(20, y), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(s, &move);
        }
        QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, QPoint(20, 100));
        const int level = CDmxSlider::ValueFromY(100, s->height());
        QCOMPARE(e.StepLevel(scene->steps[0], 0), level);
        QCOMPARE(int(e.show->editLevels[0][0]), level);
        QCOMPARE(e.UndoNames(), (QStringList{"Edit", "DMX Level"}));
        f.Full(1);
        QCOMPARE(e.StepLevel(scene->steps[0], 1), 255);
        QCOMPARE(e.UndoNames(), (QStringList{"Edit", "DMX Level", "DMX Level"}));
        QCOMPARE(f.Mode(1), int(chanOn));
        // Off takes the channel out of the edited scene.
        f.ClickMode(1);
        QCOMPARE(f.Mode(1), int(chanOff));
        QCOMPARE(int(e.show->editFlags[0][1]), 0);
        QCOMPARE(int(scene->activChannels[0][1]), 0);
    }

    // Colouring by fixture in the global group's list order, not by address;
    // a fixture ending on channel 512 is coloured, one running past is not;
    // fixtures of another universe leave the alternation alone.
    void colouring()
    {
        ShowFixture s;
        CFixtureProfile* two = MakeProfile({vxChannelDimmer, vxChannelRed});
        CFixture* a = Patch(*s.show, two, 20, 0, 1);
        Patch(*s.show, two, 30, 1, 2);
        CFixture* b = Patch(*s.show, two, 10, 0, 3);
        CFixture* c = Patch(*s.show, two, 12, 0, 4);
        CFixture* last = Patch(*s.show, two, 510, 0, 5);
        CFixture* past = Patch(*s.show, MakeProfile({vxChannelDimmer, vxChannelRed, vxChannelGreen}), 500, 0, 6);
        past->address = 510;
        ChannelsFixture f;
        f.wnd->UpdateShow();
        QCOMPARE(f.Strip(20)->light, violet);
        QCOMPARE(f.Strip(21)->fixture, a);
        QCOMPARE(f.Strip(10)->light, green);
        QCOMPARE(f.Strip(11)->fixtureChannel, b->profile->GetCurMode()->channels[1]);
        QCOMPARE(f.Strip(12)->light, violet);
        QCOMPARE(f.Strip(12)->fixture, c);
        QCOMPARE(f.Strip(511)->fixture, last);
        QCOMPARE(f.Strip(511)->light, green);
        QCOMPARE(f.Strip(14)->light, grey);
        QVERIFY(!f.Strip(14)->fixture);

        // Another universe shows its own fixtures; a level there goes to it.
        f.wnd->UpdateUniverse(1);
        QCOMPARE(f.Strip(30)->light, violet);
        QVERIFY(!f.Strip(20)->fixture);
        f.PressFader(40, 0);
        QCOMPARE(int(s.show->liveLevels[1][40]), 255);
        QCOMPARE(int(s.show->liveLevels[0][40]), 0);
        f.wnd->UpdateUniverse(-1);
        QCOMPARE(f.wnd->universe, 1);
        QCOMPARE(f.Box(40), 255);
    }

    // "Fx" zeroes and disables the strips of the edited effect's channels;
    // the refreshes keep it, RestoreEffectMode ends it.
    void effectMode()
    {
        ShowFixture s;
        CFixture* rgb = Patch(*s.show, MakeProfile({vxChannelDimmer, vxChannelRed, vxChannelGreen}), 0);
        ChannelsFixture f;
        f.wnd->UpdateShow();
        f.PressFader(1, 0);
        QCOMPARE(f.Box(1), 255);
        f.wnd->SetTrichroEffectMode();
        QCOMPARE(f.Mode(1), int(chanFx));
        QCOMPARE(f.Box(1), 0);
        QVERIFY(!f.Strip(1)->isEnabled() && !f.Strip(2)->isEnabled());
        QVERIFY(f.Strip(0)->isEnabled());
        QCOMPARE(int(s.show->liveLevels[0][1]), 255); // zeroed only on the strip
        f.wnd->UpdateActivChannels();
        f.wnd->UpdateDmxLevels();
        QCOMPARE(f.Mode(1), int(chanFx));
        QCOMPARE(f.Box(1), 0);

        // Kind effects need a selected beam of the fixture.
        f.wnd->SetChannelEffectMode(vxChannelDimmer);
        QCOMPARE(f.Mode(0), int(chanOff));
        rgb->selectedBeams = {true};
        f.wnd->SetChannelEffectMode(vxChannelDimmer);
        QCOMPARE(f.Mode(0), int(chanFx));

        f.wnd->RestoreEffectMode();
        for (int c : {0, 1, 2}) {
            QCOMPARE(f.Mode(c), int(chanOff));
            QVERIFY(f.Strip(c)->isEnabled());
        }
        f.wnd->UpdateActivChannels();
        QCOMPARE(f.Mode(1), int(chanLive));
    }

    // The tab: selector for the show's universes, options from its button.
    void cursorsTab()
    {
        ShowFixture s(2);
        int options = 0;
        CCursorsWnd::openOptions = [&] { options++; };
        CCursorsWnd tab;
        tab.resize(800, 300);
        tab.show();
        emit tab.pSelUniverse->buttonPressed();
        QCOMPARE(options, 1);
        // A universe change lets an open effect editor mark its channels again.
        int remarks = 0;
        CDmxChannelsWnd::updateEffectChannels = [&] { remarks++; };
        emit tab.pSelUniverse->universeChanged(1);
        QCOMPARE(remarks, 1);
        CDmxChannelsWnd::updateEffectChannels = nullptr;
        QCOMPARE(tab.pChannelsWnd->universe, 1);
        QCOMPARE(tab.pChannelsWnd->strips[511]->universe, 1);
        tab.SetScrollPos(500);
        QCOMPARE(tab.GetScrollPos(), 500);
        CCursorsWnd::openOptions = nullptr;
    }
};
TAVREX_TEST(TestCursorsWnd)
#include "tst_cursorswnd.moc"
