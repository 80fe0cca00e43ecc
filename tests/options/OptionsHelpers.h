#pragma once
#include "../app/WindowHelpers.h"
#include "../midi/FakeMidi.h"
#include "base/VXTranslate.h"
#include "ui/options/OptionsDlg.h"
#include <functional>

// The real main window whose interface chooser answers from the test and
// which counts Art-Net restarts; passOn false keeps a restart from binding.
struct OptionsWindow : Tavrex {
    QStringList chooser;   // the next answers, then "" (cancelled)
    QList<bool> asked;     // artNet flag of each chooser run
    QList<bool> restarts;  // force flag of each Art-Net start
    bool passOn = true;

    QString SelectNetworkInterface(bool artNet) override
    {
        asked << artNet;
        return chooser.isEmpty() ? QString() : chooser.takeFirst();
    }
    void StartArtNetServer(bool force) override
    {
        restarts << force;
        if (passOn)
            Tavrex::StartArtNetServer(force);
    }
};

// A window on a fake MIDI system, its settings edited before it starts, and
// the message boxes recorded.
struct OptionsFixture : WindowFixture {
    CFakeMidiBackend midi;
    DialogRecorder boxes;
    OptionsWindow* window = nullptr;

    explicit OptionsFixture(std::vector<std::string> ports = {}) { midi.ports = std::move(ports); }
    ~OptionsFixture()
    {
        delete window;
        Tavrex::startMidi = nullptr;
        Tavrex::execFrameDialog = nullptr;
        CVXTranslate::SetLanguage(0);
    }
    OptionsWindow& Start()
    {
        Tavrex::startMidi = &midi;
        window = new OptionsWindow;
        return *window;
    }
};
