/*
 * Feeds keys, DMX levels, MIDI messages and stand-alone codes to the page window and checks which
 * tab is shown and which scenes or effects play afterwards. Small factories wrap an input in a
 * closure, so a test case is a table row that does nothing until a loop runs it on its own
 * fixture. Triggers are set first, then the fixture is opened, then the inputs run in order.
 * Levels, tab and playing scenes carry over between steps, so an expected result depends on the
 * whole sequence before it.
 */
#include "../effects/EffectHelpers.h"
#include "LiveHelpers.h"
#include "TestRegistry.h"
#include <QtTest>
#include <functional>

namespace {
// One input and what the show and the window hold after it.
struct Step {
    std::function<void(LiveFixture&)> input;
    int tab;         // the window's current tab
    QString playing; // the scenes that play
};

// setup runs before the fixture is opened and steps run after it, all on one fixture. Inserting or
// removing a step can change what the later ones must expect.
struct Case {
    const char* name;
    std::function<void(LiveFixture&)> setup;
    QList<Step> steps;
};

// Key codes of the key map: capitals are their character codes.
const int A = 'A', B = 'B';

std::function<void(LiveFixture&)> Press(int key)
{
    // The closure runs long after Press() has returned, so the key is captured by value; a
    // reference to the parameter would dangle.
    return [=](LiveFixture& f) { f.pages->KeyPressedEvent(key, false); };
}
std::function<void(LiveFixture&)> Release(int key)
{
    return [=](LiveFixture& f) { f.pages->KeyReleaseEvent(key); };
}
// Sets input levels of universe 0 (channel, level pairs), then one read.
std::function<void(LiveFixture&)> Dmx(QList<QPair<int, int>> const& levels)
{
    // Capturing by value copies the list itself although levels is a reference, so the step still
    // has its pairs when the temporary it was built from is gone.
    return [=](LiveFixture& f) {
        // Channels left out keep the level of an earlier step, as nothing clears them. Dmx({})
        // writes nothing and is simply one more read of the same levels.
        for (auto const& l : levels)
            f.show->inputLevels[0][l.first] = (unsigned char)l.second;
        // Reading once after all levels are stored lets two channels change in the same read,
        // which the case with two pages on relies on.
        f.pages->CheckDmxTriggers(0);
    };
}
std::function<void(LiveFixture&)> Midi(eMidiCmdType type, int number, int value)
{
    // In the cases below a trigger string begins with 1 for a note, 2 for a controller and 3 for a
    // program change. The number stands third, followed for notes and controllers by the lowest
    // and highest value that count as on.
    return [=](LiveFixture& f) { f.pages->MidiEvent(type, 0, number, value); };
}
std::function<void(LiveFixture&)> Sa(int b, int r, int c)
{
    // The casts keep only the low eight bits, so codes must stay within 0 to 255. The numbers
    // stand in the same order as in the SetSaTrigger strings: Sa(4, 0, 0) answers to "4|0|0".
    return [=](LiveFixture& f) { f.pages->CheckSaTriggers((unsigned char)b, (unsigned char)r, (unsigned char)c); };
}
std::function<void(LiveFixture&)> Tab(int tab)
{
    return [=](LiveFixture& f) { f.ChooseTab(tab); };
}

// Puts the channel into a mode string after its first field. Channel 5 with mode "1|127|127|255"
// gives "1|0|5|127|127|255", where the fixed 0 matches the universe that Dmx() writes to.
void DmxTrigger(CVXTrigger& t, int channel, QString const& mode)
{
    t.SetDmxTrigger(QString("%1|0|%2").arg(mode.section('|', 0, 0)).arg(channel) + "|" + mode.section('|', 1));
}
}

class TestDispatcher : public QObject {
    Q_OBJECT
private slots:
    // The dispatcher's rules, each case a sequence of inputs through the five
    // entry points with the tab and the playing scenes after each.
    void dispatch()
    {
        // Tabs run one ahead of the page index: tab 0 is the Effects tab, so Page(1) is shown by
        // tab 2. Cases with a scene on page 0 get to tab 1 before they expect it to play.
        const QList<Case> cases = {
            {"shared key: page 2 is selected and its scene toggles",
             [](LiveFixture& f) {
                 f.Page(1)->trigger.SetShortCut("A");
                 // The scene has no any-tab flag, so its start at the first press requires that
                 // the page is selected before the scene is tried. The second press finds the page
                 // already shown and only stops the scene.
                 f.Scene(1, "S")->trigger.SetShortCut("A");
             },
             {{Press(A), 2, "S"}, {Press(A), 2, ""}}},
            {"two pages with one key: the first is selected",
             [](LiveFixture& f) {
                 f.Page(1)->trigger.SetShortCut("A");
                 // Both pages match the key, yet the tab becomes 2 and not 3: one press selects
                 // one page.
                 f.Page(2)->trigger.SetShortCut("A");
             },
             {{Press(A), 2, ""}}},
            {"page DMX threshold: every change above selects, below does nothing",
             [](LiveFixture& f) { DmxTrigger(f.Page(1)->trigger, 5, "1|127|127|255"); },
             {{Dmx({{5, 100}}), 0, ""},
              {Dmx({{5, 200}}), 2, ""},
              {Tab(1), 1, ""},
              {Dmx({{5, 210}}), 2, ""},
              {Tab(1), 1, ""},
              {Dmx({{5, 50}}), 1, ""}}},
            {"two pages on in one read: the later one follows at the next read",
             [](LiveFixture& f) {
                 DmxTrigger(f.Page(1)->trigger, 5, "1|127|127|255");
                 // Both channels rise above 127 in the same read, which selects tab 2 only. The
                 // next read sees the same levels and still moves to tab 3, so the change on
                 // channel 6 must stay pending when the first read ends.
                 DmxTrigger(f.Page(2)->trigger, 6, "1|127|127|255");
             },
             {{Dmx({{5, 200}, {6, 200}}), 2, ""}, {Dmx({}), 3, ""}}},
            {"a scene of another tab starts on the first change after its tab is shown",
             [](LiveFixture& f) { DmxTrigger(f.Scene(1, "S")->trigger, 7, "1|127|127|255"); },
             {{Tab(1), 1, ""},
              {Dmx({{7, 200}}), 1, ""},
              {Tab(2), 2, ""},
              {Dmx({}), 2, ""},
              {Dmx({{7, 220}}), 2, "S"},
              {Dmx({{7, 10}}), 2, ""}}},
            {"a scene with the any-tab flag plays from another tab",
             [](LiveFixture& f) {
                 CScene* s = f.Scene(1, "S");
                 s->trigger.SetShortCut("A");
                 // The scene belongs to tab 2 while tab 1 is shown, so the key reaches it only
                 // through this flag. Starting it does not change the tab.
                 s->playInAllPages = true;
             },
             {{Tab(1), 1, ""}, {Press(A), 1, "S"}}},
            {"auto release plays from press to release; a second press changes nothing",
             [](LiveFixture& f) {
                 CScene* s = f.Scene(0, "S");
                 s->trigger.SetShortCut("A");
                 // Auto release turns the toggle into hold-to-play: a second press with no release
                 // in between must not stop the scene.
                 s->trigger.autoRelease = true;
             },
             {{Tab(1), 1, ""}, {Press(A), 1, "S"}, {Press(A), 1, "S"}, {Release(A), 1, ""}}},
            {"a key release without auto release does nothing",
             [](LiveFixture& f) { f.Scene(0, "S")->trigger.SetShortCut("A"); },
             {{Tab(1), 1, ""}, {Press(A), 1, "S"}, {Release(A), 1, "S"}}},
            {"note without auto release: note-on toggles, note-off does nothing",
             [](LiveFixture& f) { f.Scene(0, "S")->trigger.SetMidiTrigger("1|0|60|1|127"); },
             {{Tab(1), 1, ""},
              {Midi(midiNote, 60, 1), 1, "S"},
              {Midi(midiNote, 60, 0), 1, "S"},
              {Midi(midiNote, 60, 1), 1, ""}}},
            {"note with auto release: on starts, off stops",
             [](LiveFixture& f) {
                 CScene* s = f.Scene(0, "S");
                 s->trigger.SetMidiTrigger("1|0|60|1|127");
                 // The range 1 to 127 leaves out value 0, so a note-off falls outside it and, with
                 // auto release set, stops the scene.
                 s->trigger.autoRelease = true;
             },
             {{Tab(1), 1, ""}, {Midi(midiNote, 60, 1), 1, "S"}, {Midi(midiNote, 60, 0), 1, ""}}},
            {"controller 64..127: 100 starts, 120 keeps, 30 stops",
             [](LiveFixture& f) { f.Scene(0, "S")->trigger.SetMidiTrigger("2|0|7|64|127"); },
             {{Tab(1), 1, ""},
              {Midi(midiControl, 7, 100), 1, "S"},
              {Midi(midiControl, 7, 120), 1, "S"},
              {Midi(midiControl, 7, 30), 1, ""}}},
            {"program change toggles a scene and never selects a page",
             [](LiveFixture& f) {
                 f.Page(1)->trigger.SetMidiTrigger("3|0|5|1|127");
                 // The message carries the value -1, outside 1 to 127, and still toggles the
                 // scene, so the range plays no part for program changes. The page holds the same
                 // trigger, yet the tab stays 1.
                 f.Scene(0, "S")->trigger.SetMidiTrigger("3|0|5|1|127");
             },
             {{Tab(1), 1, ""}, {Midi(midiProgram, 5, -1), 1, "S"}, {Midi(midiProgram, 5, -1), 1, ""}}},
            {"effect mode: page scenes are out of reach; a page key leaves it",
             [](LiveFixture& f) {
                 // No tab is chosen first, so the case starts on tab 0. There B finds no page
                 // scene to start; A moves to tab 1, and the same B then starts S.
                 f.Scene(0, "S")->trigger.SetShortCut("B");
                 f.Page(0)->trigger.SetShortCut("A");
             },
             {{Press(B), 0, ""}, {Press(A), 1, ""}, {Press(B), 1, "S"}}},
            {"Remote 3 toggles again whenever Buttons shows a new code",
             [](LiveFixture& f) { f.Scene(0, "S")->trigger.SetSaTrigger("0|3|0"); },
             {{Tab(1), 1, ""}, {Sa(0, 3, 0), 1, "S"}, {Sa(1, 3, 0), 1, ""}, {Sa(2, 3, 0), 1, "S"}}},
            {"a page's stand-alone code selects it",
             [](LiveFixture& f) { f.Page(1)->trigger.SetSaTrigger("4|0|0"); },
             {{Sa(4, 0, 0), 2, ""}}},
            {"a page's note selects it at note-on only",
             [](LiveFixture& f) { f.Page(1)->trigger.SetMidiTrigger("1|0|61|1|127"); },
             {{Midi(midiNote, 61, 0), 0, ""}, {Midi(midiNote, 61, 1), 2, ""}}},
        };
        // A new fixture for each case keeps the levels, tab and playing scenes of one case out of
        // the next.
        for (Case const& c : cases) {
            LiveFixture f;
            c.setup(f);
            f.Open();
            for (int i = 0; i < c.steps.size(); i++) {
                c.steps[i].input(f);
                const QString where = QString("%1, step %2").arg(c.name).arg(i + 1);
                // A failing QVERIFY2 leaves the whole test function, so the cases after the first
                // failure do not run. The message therefore names the case and the step, counted
                // from 1.
                QVERIFY2(f.pages->nCurTab == c.steps[i].tab,
                         qPrintable(where + QString(": tab %1").arg(f.pages->nCurTab)));
                const QString playing = f.Playing();
                QVERIFY2(playing == c.steps[i].playing, qPrintable(where + ": playing " + playing));
            }
        }
    }

    // Effect-scene triggers: each case's inputs with whether the effect scene
    // plays after each while the Effects tab is shown; on a page's tab the
    // same inputs start nothing.
    void effectScenes()
    {
        struct EffectStep {
            std::function<void(LiveFixture&)> input;
            bool playing;
        };
        struct EffectCase {
            const char* name;
            // The fixture is passed beside the effect's trigger because one case also gives a page
            // the key.
            std::function<void(LiveFixture&, CVXTrigger&)> setup;
            QList<EffectStep> steps;
        };
        const QList<EffectCase> cases = {
            {"key toggles; its release does nothing",
             [](LiveFixture&, CVXTrigger& t) { t.SetShortCut("A"); },
             {{Press(A), true}, {Release(A), true}, {Press(A), false}}},
            {"key with auto release: plays from press to release",
             [](LiveFixture&, CVXTrigger& t) {
                 t.SetShortCut("A");
                 t.autoRelease = true;
             },
             {{Press(A), true}, {Press(A), true}, {Release(A), false}}},
            {"a key that selects a page leaves effect mode first",
             [](LiveFixture& f, CVXTrigger& t) {
                 t.SetShortCut("A");
                 // Page and effect share the key. Selecting the page comes first and leaves the
                 // Effects tab, so the same press no longer reaches the effect.
                 f.Page(0)->trigger.SetShortCut("A");
             },
             {{Press(A), false}}},
            {"DMX threshold: on starts, a change above keeps, below stops",
             [](LiveFixture&, CVXTrigger& t) { DmxTrigger(t, 5, "1|127|127|255"); },
             {{Dmx({{5, 200}}), true}, {Dmx({{5, 210}}), true}, {Dmx({{5, 50}}), false}}},
            {"note without auto release: note-on toggles, note-off does nothing",
             [](LiveFixture&, CVXTrigger& t) { t.SetMidiTrigger("1|0|60|1|127"); },
             {{Midi(midiNote, 60, 1), true}, {Midi(midiNote, 60, 0), true}, {Midi(midiNote, 60, 1), false}}},
            {"controller 64..127: inside starts, outside stops",
             [](LiveFixture&, CVXTrigger& t) { t.SetMidiTrigger("2|0|7|64|127"); },
             {{Midi(midiControl, 7, 100), true}, {Midi(midiControl, 7, 30), false}}},
            {"program change toggles",
             [](LiveFixture&, CVXTrigger& t) { t.SetMidiTrigger("3|0|5|1|127"); },
             {{Midi(midiProgram, 5, -1), true}, {Midi(midiProgram, 5, -1), false}}},
            {"stand-alone Remote 3 toggles on every new code",
             [](LiveFixture&, CVXTrigger& t) { t.SetSaTrigger("0|3|0"); },
             {{Sa(0, 3, 0), true}, {Sa(1, 3, 0), false}, {Sa(2, 3, 0), true}}},
        };
        for (EffectCase const& c : cases) {
            for (const bool shown : {true, false}) {
                LiveFixture f;
                // One selected colour fixture and a gradient to play on it.
                SelectFixtures(f, {PatchColorFixture(f, 0, 1)});
                f.show->usedUniverses[0] = 1;
                // The effect scene has to exist before setup runs, as setup writes to its trigger.
                CEffectScene* effect = GradientScene(f);
                c.setup(f, effect->trigger);
                f.Open();
                f.ChooseTab(shown ? 0 : 1);
                for (int i = 0; i < c.steps.size(); i++) {
                    c.steps[i].input(f);
                    // The main window marks the playing effects after a tick.
                    f.show->OnTimer(25);
                    f.View()->UpdateSelection(false);
                    // With a page's tab shown the table value is overruled: each step must leave
                    // the effect stopped, even one listed as true.
                    const bool expected = shown && c.steps[i].playing;
                    QVERIFY2(f.show->IsEffectPlaying(effect) == expected,
                             qPrintable(QString("%1, %2, step %3").arg(c.name, shown ? "shown" : "hidden").arg(i + 1)));
                }
            }
        }
    }

    // The page view marks what the triggers start and stop on its page.
    void marksFollowTriggers()
    {
        LiveFixture f;
        // S0 takes index 0 on the page, so the mark expected for S1 is 1.
        f.Scene(0, "S0");
        f.Scene(0, "S1")->trigger.SetShortCut("A");
        f.Open();
        f.ChooseTab(1);
        f.pages->KeyPressedEvent(A, false);
        QCOMPARE(f.View()->marks, QList<int>{1});
        // The start is also reported through the hooks, so the log is checked beside the view's
        // own marks.
        QVERIFY(f.hooks.log.contains("playing S1 1"));
        f.pages->KeyPressedEvent(A, false);
        QVERIFY(f.View()->marks.isEmpty());
    }

    // After a new show the window's tab is the Effects tab the bar shows, so
    // that a page trigger to the former tab still switches.
    void updateShowResetsTab()
    {
        LiveFixture f;
        f.Page(1)->trigger.SetShortCut("A");
        f.Open();
        f.pages->KeyPressedEvent(A, false);
        QCOMPARE(f.pages->nCurTab, 2);
        f.pages->UpdateShow();
        QCOMPARE(f.pages->nCurTab, 0);
        QVERIFY(f.View()->effectMode);
        f.pages->KeyPressedEvent(A, false);
        QCOMPARE(f.pages->nCurTab, 2);
        QVERIFY(!f.View()->effectMode);
        // The window's tab, the view's mode and the show's current page are separate values, so
        // all three are compared after the switch.
        QCOMPARE(f.show->curPage, f.show->pages[1]);
    }

    // A universe outside the show's reads nothing.
    void dmxUniverseOutOfRange()
    {
        LiveFixture f;
        DmxTrigger(f.Page(1)->trigger, 5, "1|127|127|255");
        f.Open();
        // nbUniverses is one past the last index and -1 one before the first, so the two calls
        // cover both ends of the range.
        f.pages->CheckDmxTriggers(f.show->nbUniverses);
        f.pages->CheckDmxTriggers(-1);
        QCOMPARE(f.pages->nCurTab, 0);
    }
};
TAVREX_TEST(TestDispatcher)
#include "tst_dispatcher.moc"
