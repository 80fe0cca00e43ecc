#include "LoopHelpers.h"
#include "RoutingHelpers.h"
#include "TestRegistry.h"
#include "WindowHelpers.h"
#include "../midi/FakeMidi.h"
#include "../show/SceneHelpers.h"
#include "base/widgets/VXMessageBox.h"
#include "show/Page.h"
#include <QAction>
#include <QtTest>

namespace {
// The switchboard over a show and a loop, reaching logging windows.
struct RouterFixture : LoopFixture {
    CWindowsLog windows;
    bool modified = false;
    CMainRouter router{show, loop, windows, liveChanged, modified};
};

// The real window on a fake MIDI system of one port, its windows logged.
struct MidiWindowFixture : WindowFixture {
    CFakeMidiBackend midi;
    CWindowsLog windows;
    Tavrex* window = nullptr;

    MidiWindowFixture()
    {
        midi.ports = {"Keys"};
        Tavrex::startMidi = &midi;
        window = new Tavrex;
        window->router.windows = &windows;
    }
    ~MidiWindowFixture()
    {
        delete window;
        Tavrex::startMidi = nullptr;
    }
    // Sent from the MIDI thread; what reached the windows once the queued
    // slots ran.
    QStringList Send(std::vector<std::vector<unsigned char>> messages)
    {
        windows.log.clear();
        midi.Deliver(0, std::move(messages));
        QCoreApplication::processEvents();
        return windows.Take();
    }
};

using Lines = QStringList;
}

class TestRouting : public QObject {
    Q_OBJECT
private slots:
    // Keys: the tool window of the tab first, then the fixtures window and
    // the pages window; Delete by the last selected area and its tab, never
    // further; in edit mode the pages window alone.
    void keys_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("toolUses");
        QTest::addColumn<Lines>("expected");
        const int a = Qt::Key_A, del = Qt::Key_Delete;
        const Lines both{"key fixtures 65 0", "key pages 65 0"};
        QTest::newRow("presets tab") << false << 0 << 0 << a << false << both;
        QTest::newRow("cursors tab") << false << 1 << 0 << a << false << both;
        QTest::newRow("commands tab passes") << false << 2 << 0 << a << false << (Lines{"key commands 65 0"} + both);
        QTest::newRow("fading tab uses") << false << 3 << 0 << a << true << Lines{"key fading 65 0"};
        QTest::newRow("time line tab passes") << false << 4 << 0 << a << false << (Lines{"key timeline 65 0"} + both);
        QTest::newRow("edit mode") << true << 3 << 0 << a << true << Lines{"key pages 65 0"};
        QTest::newRow("delete in edit mode") << true << 0 << 0 << del << false
                                             << Lines{QString("key pages %1 0").arg(del)};
        QTest::newRow("delete fixtures") << false << 3 << 0 << del << false << Lines{"delete 0"};
        QTest::newRow("delete blocks, time line tab") << false << 4 << 1 << del << false << Lines{"delete 1"};
        QTest::newRow("delete blocks, fading tab") << false << 3 << 1 << del << false << Lines{};
        QTest::newRow("delete markers, time line tab") << false << 4 << 2 << del << false << Lines{"delete 2"};
        QTest::newRow("delete fade-out, fading tab") << false << 3 << 3 << del << false << Lines{"delete 3"};
        QTest::newRow("delete fade-in, fading tab") << false << 3 << 4 << del << false << Lines{"delete 4"};
        QTest::newRow("delete fade-in, time line tab") << false << 4 << 4 << del << false << Lines{};
        QTest::newRow("delete, unknown area") << false << 3 << 7 << del << false << Lines{};
    }
    void keys()
    {
        QFETCH(bool, edit);
        QFETCH(int, tab);
        QFETCH(int, area);
        QFETCH(int, key);
        QFETCH(bool, toolUses);
        QFETCH(Lines, expected);
        RouterFixture f;
        f.loop.editMode = edit;
        f.router.curTab = tab;
        lastSelectedArea = area;
        if (toolUses)
            f.windows.usesKeys = {CMainWindows::Fading};
        f.router.KeyPress(key, false, false);
        lastSelectedArea = 0;
        QCOMPARE(f.windows.Take(), expected);
    }

    // A held key, however its repeats come, passes one press and one
    // release; keys pressed apart pass each, in their order. An event is
    // "+" press or "-" release, the key, "@" the window system's time, and
    // "r" when flagged as auto-repeated; "~n" lets the event loop run n ms
    // before the next event.
    void heldKeys_data()
    {
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("expected");
        QTest::newRow("held, flagged pairs") << "+A@1000 -A@1500r +A@1500r -A@1540r +A@1540r -A@3500" << "+A -A";
        QTest::newRow("held, unflagged pairs") << "+A@1000 -A@1500 +A@1500 -A@1540 +A@1541 -A@1580r +A@1580r -A@3500"
                                               << "+A -A";
        QTest::newRow("two taps") << "+A@1000 -A@1100 +A@1200 -A@1300" << "+A -A +A -A";
        QTest::newRow("another key next") << "+A@1000 -A@1100 +B@1101 -B@1200" << "+A -A +B -B";
        QTest::newRow("another key while held") << "+A@1000 -A@1500 +A@1500 +B@1600 -B@1700 -A@1800"
                                                << "+A +B -B -A";
        QTest::newRow("time wraps") << "+A@4294967000 -A@4294967295 +A@3 -A@500" << "+A -A";
        QTest::newRow("made by the program") << "+A@0 -A@0 +A@0 -A@0" << "+A -A +A -A";
        QTest::newRow("press a moment later") << "+A@1000 -A@1500 ~5 +A@1505 -A@3500" << "+A -A";
    }
    void heldKeys()
    {
        QFETCH(QString, events);
        QFETCH(QString, expected);
        RouterFixture f;
        const QStringList list = events.split(' ');
        bool done = false;
        std::function<void(int)> run = [&](int from) {
            for (int i = from; i < list.size(); i++) {
                QString const& event = list[i];
                if (event[0] == '~') {
                    QTimer::singleShot(event.mid(1).toInt(), [&run, i] { run(i + 1); });
                    return;
                }
                const int key = event[1].unicode();
                const bool repeat = event.endsWith('r');
                const unsigned long time = event.mid(3, event.size() - 3 - int(repeat)).toULong();
                if (event[0] == '+')
                    f.router.KeyPress(key, false, repeat, time);
                else
                    f.router.KeyRelease(key, repeat, time);
            }
            done = true;
        };
        run(0);
        QTRY_VERIFY(done);
        const auto passed = [&f] {
            QStringList keys;
            for (QString const& line : f.windows.log) {
                const QStringList words = line.split(' ');
                if (words[1] == "pages")
                    keys << QString(words[0] == "key" ? "+" : "-") + QChar(words[2].toInt());
            }
            return keys.join(' ');
        };
        QTRY_COMPARE(passed(), expected);
    }

    // DMX and stand-alone triggers: the fixtures window, then the pages window.
    void triggers()
    {
        RouterFixture f;
        f.router.DmxTriggers(2);
        f.router.SaTriggers(1, 2, 3);
        QCOMPARE(f.windows.Take(), Lines({"dmx fixtures 2", "dmx pages 2", "sa fixtures 1 2 3", "sa pages 1 2 3"}));
    }

    // The switch into and out of edit mode.
    void editMode()
    {
        RouterFixture f;
        CScene scene("Edited");
        f.show.editScene = &scene;
        pIniFile->sendEditDmx = false;
        f.router.SetEditMode(true, false);
        QCOMPARE(f.windows.Take(), Lines({"action new 0", "action open 0", "action import 0", "edit fading 1",
                                          "edit timeline 1"}));
        QVERIFY(f.loop.editMode);
        QVERIFY(pIniFile->sendEditDmx); // nothing plays: edited levels may go out
        QVERIFY(!f.liveChanged);
        f.router.SetEditMode(true, true);
        QVERIFY(f.windows.Take().isEmpty());
        QVERIFY(!f.modified);

        f.router.curTab = CMainRouter::CursorsTab;
        f.router.SetEditMode(false, false);
        QCOMPARE(f.windows.Take(), Lines({"action new 1", "action open 1", "action import 1", "edit fading 0",
                                          "edit timeline 0", "activ channels"}));
        QVERIFY(!f.show.editScene);
        QVERIFY(f.liveChanged && f.modified);

        // An effect scene's editor leaves the cross-fades and the time line;
        // release refreshes the channel modes of the tab.
        CEffectScene effect("Effect");
        f.show.editScene = &effect;
        f.liveChanged = false;
        f.router.curTab = CMainRouter::PresetsTab;
        f.show.effectGenerator.SetEffect(new CGradientEffect);
        f.router.SetEditMode(true, true);
        QVERIFY(!f.show.effectGenerator.effect); // released with the edited channels
        QCOMPARE(f.windows.Take(), Lines({"action new 0", "action open 0", "action import 0", "activ presets"}));
        QVERIFY(f.liveChanged);
        f.show.editScene = nullptr;
    }

    // The refresh hooks, each with the windows it reaches and its conditions.
    void hooks()
    {
        RouterFixture f;
        f.router.UpdateShow();
        QCOMPARE(f.windows.Take(), Lines({"show pages", "show presets", "show channels", "show commands",
                                          "show fading", "show timeline", "show fixtures"}));
        // Scene editor not shown: no undo reset, no undo point, no step.
        CScene scene("S");
        f.router.UpdateSelection();
        f.router.AddUndoPoint(2, "Level");
        f.router.UpdateCurStep(&scene);
        QCOMPARE(f.windows.Take(), Lines({"selection presets", "selection pages"}));
        f.windows.shown = {CMainWindows::SceneEditor};
        f.router.curTab = CMainRouter::FadingTab;
        f.router.UpdateSelection();
        f.router.AddUndoPoint(2, "Level");
        f.router.UpdateCurStep(&scene);
        QCOMPARE(f.windows.Take(), Lines({"undotype", "selection pages", "undo 2 Level", "curstep S"}));

        f.router.UpdateActivChannels();
        f.router.UpdateDmxLevels();
        QCOMPARE(f.windows.Take(), Lines({"levels fixtures"}));
        QVERIFY(f.liveChanged);

        // Release Scenes: forced, or a plain scene playing anywhere.
        f.router.UpdatePlayingScene(&scene, true);
        f.router.UpdateReleaseScenes(false);
        CScene* playing = f.show.firstPage->AddScene("A", false);
        AddVirtualStep(playing, 0, 100000, {{0, 10}});
        f.show.usedUniverses[0] = 1;
        f.show.firstPage->StartPlaying(playing, -1, -1, false, false);
        f.router.UpdateReleaseScenes(false);
        QCOMPARE(f.windows.Take(), Lines({"action releasescenes 1", "playing fading S 1", "action releasescenes 0",
                                          "action releasescenes 1"}));

        f.router.StartPlaying();
        f.windows.shown = {CMainWindows::PageView};
        f.router.StartPlaying();
        f.router.StopPlaying();
        QCOMPARE(f.windows.Take(), Lines({"action releaseeffects 0", "start fixtures", "selection pageview",
                                          "action releaseeffects 0", "start fixtures", "action releaseeffects 0",
                                          "stop fixtures"}));
        f.liveChanged = false;
        f.router.OnStopPlayingScene();
        f.windows.effectMode = true;
        f.router.OnStopPlayingScene();
        QCOMPARE(f.windows.Take(), Lines({"selection pages"}));
        QVERIFY(f.liveChanged);

        // The edited levels' output flips; the view repaints unless playing.
        const bool before = pIniFile->sendEditDmx;
        f.show.playing = true;
        f.router.EnableEditDmx();
        QCOMPARE(pIniFile->sendEditDmx, !before);
        QVERIFY(f.windows.Take().isEmpty());
        f.show.ReleasePlayingScenes();
        f.show.playing = false;
        f.router.EnableEditDmx();
        QCOMPARE(pIniFile->sendEditDmx, before);
        QCOMPARE(f.windows.Take(), Lines({"repaint fixtures"}));
    }

    // MIDI from the MIDI thread reaches the windows in the GUI thread:
    // notes as on/off, program changes with -1, pressures and pitch bend
    // nowhere; an open trigger editor alone learns notes and controllers.
    void midi_data()
    {
        using Bytes = std::vector<std::vector<unsigned char>>;
        QTest::addColumn<bool>("triggerDlg");
        QTest::addColumn<Bytes>("messages");
        QTest::addColumn<Lines>("expected");
        QTest::newRow("velocities 100 and 1")
            << false << Bytes{{0x90, 60, 100}, {0x90, 60, 1}}
            << Lines{"midi fixtures 1 0 60 1", "midi pages 1 0 60 1", "midi fixtures 1 0 60 1", "midi pages 1 0 60 1"};
        QTest::newRow("velocity 0 is off") << false << Bytes{{0x93, 61, 0}}
                                           << Lines{"midi fixtures 1 3 61 0", "midi pages 1 3 61 0"};
        QTest::newRow("note off") << false << Bytes{{0x83, 61, 64}}
                                  << Lines{"midi fixtures 1 3 61 0", "midi pages 1 3 61 0"};
        QTest::newRow("control") << false << Bytes{{0xB1, 7, 90}}
                                 << Lines{"midi fixtures 2 1 7 90", "midi pages 2 1 7 90"};
        QTest::newRow("program 5 on channel 2") << false << Bytes{{0xC2, 5}}
                                                << Lines{"midi fixtures 3 2 5 -1", "midi pages 3 2 5 -1"};
        QTest::newRow("pressures and bend") << false << Bytes{{0xA0, 60, 9}, {0xD0, 9}, {0xE0, 1, 64}} << Lines{};
        QTest::newRow("trigger editor, pressures and bend")
            << true << Bytes{{0xA0, 60, 9}, {0xD0, 9}, {0xE0, 1, 64}} << Lines{};
        QTest::newRow("trigger editor learns a note") << true << Bytes{{0x90, 60, 100}}
                                                      << Lines{"midi trigger 1 0 60 1"};
        QTest::newRow("trigger editor learns a controller") << true << Bytes{{0xB0, 1, 2}}
                                                            << Lines{"midi trigger 2 0 1 2"};
    }
    void midi()
    {
        using Bytes = std::vector<std::vector<unsigned char>>;
        QFETCH(bool, triggerDlg);
        QFETCH(Bytes, messages);
        QFETCH(Lines, expected);
        MidiWindowFixture f;
        QVERIFY(f.window->midiManager.IsInitDone());
        if (triggerDlg)
            f.windows.shown = {CMainWindows::TriggerDlg};
        QCOMPARE(f.Send(messages), expected);
    }

    // A MIDI system that fails at start is reported; the program goes on.
    void midiFailureDoesNotStop()
    {
        QStringList boxes;
        SetVXMessageBox([&](QMessageBox::Icon, QWidget*, QString const& title, QString const&,
                            QMessageBox::StandardButtons) {
            boxes << title;
            return int(QMessageBox::Ok);
        });
        WindowFixture f;
        CFakeMidiBackend midi;
        midi.ports = {"Broken"};
        midi.openThrows = {0};
        Tavrex::startMidi = &midi;
        OwnedWindow window(new Tavrex);
        Tavrex::startMidi = nullptr;
        SetVXMessageBox({});
        QCOMPARE(boxes, QStringList({"Error. Aborting"}));
        QVERIFY(!window->midiManager.IsInitDone());
        QVERIFY(window->pTimer->isActive());
    }

    // Keys by the window: a held key passes one press and one release, its
    // repeats flagged or not; Delete in edit mode reaches the pages window;
    // Control is passed on.
    void windowKeys()
    {
        MidiWindowFixture f;
        Tavrex* w = f.window;
        const auto send = [w](QEvent::Type type, bool repeat, unsigned long time) {
            QKeyEvent event(type, Qt::Key_B, Qt::NoModifier, "b", repeat);
            event.setTimestamp(time);
            QApplication::sendEvent(w, &event);
        };
        for (bool flagged : {true, false}) {
            send(QEvent::KeyPress, false, 1000);
            for (unsigned long time = 1500; time < 1700; time += 40) {
                send(QEvent::KeyRelease, flagged, time);
                send(QEvent::KeyPress, flagged, time);
            }
            send(QEvent::KeyRelease, false, 3500);
            QTRY_COMPARE(f.windows.log, Lines({"key fixtures 66 0", "key pages 66 0", "release pages 66"}));
            f.windows.log.clear();
        }
        // The repeat's press a few milliseconds after its release, through
        // the event loop.
        send(QEvent::KeyPress, false, 1000);
        send(QEvent::KeyRelease, false, 1500);
        bool pressed = false;
        QTimer::singleShot(5, w, [&] {
            send(QEvent::KeyPress, false, 1505);
            pressed = true;
        });
        QTRY_VERIFY(pressed);
        send(QEvent::KeyRelease, false, 3500);
        QTRY_COMPARE(f.windows.log, Lines({"key fixtures 66 0", "key pages 66 0", "release pages 66"}));
        f.windows.log.clear();

        // The Control key itself is a key like any other.
        QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(f.windows.Take().filter(QRegularExpression(" 67( |$)")),
                 Lines({"key fixtures 67 1", "key pages 67 1", "release pages 67"}));

        f.window->router.curTab = CMainRouter::FadingTab;
        lastSelectedArea = 1;
        QTest::keyPress(w, Qt::Key_Delete);
        QVERIFY(f.windows.Take().isEmpty());
        f.window->SetEditMode(true, false);
        f.windows.log.clear();
        QTest::keyPress(w, Qt::Key_Delete);
        lastSelectedArea = 0;
        QCOMPARE(f.windows.Take(), Lines({QString("key pages %1 0").arg(int(Qt::Key_Delete))}));
    }

    // Through the window's own hooks: the file actions follow edit mode,
    // leaving it marks the show modified, twice in a row changes nothing.
    void windowEditMode()
    {
        WindowFixture f;
        OwnedWindow w(new Tavrex);
        pMainWnd->SetEditMode(true, false);
        QVERIFY(w->loop.editMode);
        QVERIFY(!w->pNewAct->isEnabled() && !w->pOpenAct->isEnabled() && !w->pImportAct->isEnabled());
        w->showModified = false;
        pMainWnd->SetEditMode(true, false);
        QVERIFY(!w->showModified);
        pMainWnd->SetEditMode(false, false);
        QVERIFY(w->pNewAct->isEnabled() && w->pOpenAct->isEnabled() && w->pImportAct->isEnabled());
        QVERIFY(w->showModified);
        QVERIFY(!w->AddLiveLevels());
    }
};

TAVREX_TEST(TestRouting)
#include "tst_routing.moc"
