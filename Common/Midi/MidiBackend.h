#pragma once
#include <RtMidi.h>
#include <string>

// What the MIDI manager needs of one library input object. Every operation
// may throw RtMidiError, as the library does.
class CMidiInput {
public:
    virtual ~CMidiInput() = default;
    virtual unsigned int GetPortCount() = 0;
    virtual std::string GetPortName(unsigned int port) = 0;
    virtual void IgnoreTypes(bool sysex, bool timing, bool sensing) = 0;
    virtual void OpenPort(unsigned int port, std::string const& name) = 0;
    virtual bool IsPortOpen() const = 0;
    // The callback runs on the library's own thread.
    virtual void SetCallback(RtMidiIn::RtMidiCallback callback, void* userData) = 0;
    virtual void CancelCallback() = 0;
    virtual void ClosePort() = 0;
};

// Creates input objects, each with its own MIDI client. The constructor of
// the library object throws RtMidiError (DRIVER_ERROR) where no MIDI system
// answers.
class CMidiBackend {
public:
    virtual ~CMidiBackend() = default;
    virtual CMidiInput* CreateInput(std::string const& clientName, unsigned int queueLimit) = 0;
};

// The ALSA sequencer through RtMidi. ALSA is asked for by name: the library's
// own choice can fall to JACK.
CMidiBackend& RtMidiBackend();
