/*
 * Wraps RtMidi's input class behind an abstract interface and passes each call straight through,
 * so library exceptions reach the caller unchanged. The backend is a factory: each CreateInput
 * call makes a wrapper holding its own RtMidiIn, which the caller owns and must delete.
 */
#include "MidiBackend.h"

namespace {
class CRtMidiInput : public CMidiInput {
public:
    CRtMidiInput(std::string const& clientName, unsigned int queueLimit)
        : input(RtMidi::LINUX_ALSA, clientName, queueLimit)
    {
    }
    unsigned int GetPortCount() override { return input.getPortCount(); }
    std::string GetPortName(unsigned int port) override { return input.getPortName(port); }
    void IgnoreTypes(bool sysex, bool timing, bool sensing) override { input.ignoreTypes(sysex, timing, sensing); }
    void OpenPort(unsigned int port, std::string const& name) override { input.openPort(port, name); }
    bool IsPortOpen() const override { return input.isPortOpen(); }
    void SetCallback(RtMidiIn::RtMidiCallback callback, void* userData) override
    {
        input.setCallback(callback, userData);
    }
    void CancelCallback() override { input.cancelCallback(); }
    void ClosePort() override { input.closePort(); }

private:
    RtMidiIn input;
};

class CRtMidiBackend : public CMidiBackend {
public:
    CMidiInput* CreateInput(std::string const& clientName, unsigned int queueLimit) override
    {
        return new CRtMidiInput(clientName, queueLimit);
    }
};
}

CMidiBackend& RtMidiBackend()
{
    // Built on the first call and shared by all later ones; callers must not delete it.
    static CRtMidiBackend backend;
    return backend;
}
