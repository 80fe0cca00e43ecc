/*
 * Stands in for the application's windows so that the calls made to them can be compared as plain
 * text. Most overrides append one line to a shared log, in call order, starting with a word for
 * the call. The public fields are set beforehand to decide what the queries answer, and Take hands
 * over the lines gathered so far.
 */
#pragma once
#include "app/MainRouter.h"
#include "show/Scene.h"
#include <QSet>
#include <QStringList>

// Windows that log every call the main window makes to them, one line each.
struct CWindowsLog : CMainWindows {
    QStringList log;
    QSet<int> shown;
    // Windows whose KeyPressed uses the key.
    QSet<int> usesKeys;
    bool effectMode = false;

    static QString Name(Wnd w)
    {
        // Indexed by the enumerator's value, so the order must follow Wnd and a value above 9
        // would read past the end: value 2 gives "pages".
        static const char* const names[] = {"trigger", "fixtures", "pages", "pageview", "editor",
                                            "presets", "channels", "commands", "fading", "timeline"};
        return names[w];
    }
    // The two state queries answer from the fields and leave no line in the log.
    bool Shown(Wnd w) const override { return shown.contains(w); }
    bool PageViewEffectMode() const override { return effectMode; }
    void UpdateShow(Wnd w) override { log << "show " + Name(w); }
    void UpdateSelection(Wnd w) override { log << "selection " + Name(w); }
    void UpdateDmxLevels(Wnd w) override { log << "levels " + Name(w); }
    void UpdateActivChannels(Wnd w) override { log << "activ " + Name(w); }
    // A bool is formatted as a number, so switching on ends the line with 1 and off with 0.
    void SetEditMode(Wnd w, bool edit) override { log << QString("edit %1 %2").arg(Name(w)).arg(edit); }
    void StartPlaying(Wnd w) override { log << "start " + Name(w); }
    void StopPlaying(Wnd w) override { log << "stop " + Name(w); }
    void UpdatePlayingScene(Wnd w, CScene* scene, bool playing) override
    {
        log << QString("playing %1 %2 %3").arg(Name(w), scene->name).arg(playing);
    }
    void Repaint(Wnd w) override { log << "repaint " + Name(w); }
    bool KeyPressed(Wnd w, int key, bool ctrl) override
    {
        log << QString("key %1 %2 %3").arg(Name(w)).arg(key).arg(ctrl);
        // The answer depends on the window alone, whatever the key, and the call is logged even
        // when it is refused.
        return usesKeys.contains(w);
    }
    void KeyReleased(Wnd w, int key) override { log << QString("release %1 %2").arg(Name(w)).arg(key); }
    void MidiEvent(Wnd w, int kind, int channel, int number, int value) override
    {
        log << QString("midi %1 %2 %3 %4 %5").arg(Name(w)).arg(kind).arg(channel).arg(number).arg(value);
    }
    void CheckDmxTriggers(Wnd w, int universe) override { log << QString("dmx %1 %2").arg(Name(w)).arg(universe); }
    void CheckSaTriggers(Wnd w, unsigned char b, unsigned char r, unsigned char c) override
    {
        log << QString("sa %1 %2 %3 %4").arg(Name(w)).arg(b).arg(r).arg(c);
    }
    void DeleteSelected(int area) override { log << QString("delete %1").arg(area); }
    void ResetUndoType() override { log << "undotype"; }
    void UpdateCurStep(CScene* scene) override { log << "curstep " + scene->name; }
    // The text is filled in last, so percent signs in it stay as they are.
    void AddUndoPoint(int type, QString const& text) override { log << QString("undo %1 %2").arg(type).arg(text); }
    void EnableAction(Action action, bool enable) override
    {
        // Indexed by Action's value, so reordering that enum means reordering these names.
        static const char* const names[] = {"new", "open", "import", "releasescenes", "releaseeffects"};
        log << QString("action %1 %2").arg(names[action]).arg(enable);
    }

    // Empties the log as it returns it, so each call yields only the lines added since the
    // previous one.
    QStringList Take() { return std::exchange(log, {}); }
};
