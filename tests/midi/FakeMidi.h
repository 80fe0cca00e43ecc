#pragma once
#include "Common/Midi/MidiBackend.h"
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

// A MIDI system with named input ports whose messages arrive from another
// thread, like the library's. Failures are set per port.
class CFakeMidiBackend : public CMidiBackend {
public:
    std::vector<std::string> ports;
    int createError = -1;         // RtMidiError type thrown by every CreateInput
    std::set<int> neverOpens;     // opening succeeds but the port reports closed
    std::set<int> openThrows;     // opening throws
    bool closeThrows = false;     // cancelling and closing throw
    int alive = 0;                // input objects not yet deleted
    std::map<int, std::pair<RtMidiIn::RtMidiCallback, void*>> callbacks;

    CMidiInput* CreateInput(std::string const& clientName, unsigned int queueLimit) override;

    // Delivers each message to the port's callback on a thread of its own.
    void Deliver(int port, std::vector<std::vector<unsigned char>> messages)
    {
        auto const cb = callbacks.at(port);
        std::thread driver([&] {
            for (auto& m : messages)
                cb.first(0.0, &m, cb.second);
        });
        driver.join();
    }
};

class CFakeMidiInput : public CMidiInput {
public:
    explicit CFakeMidiInput(CFakeMidiBackend& b) : backend(b) { ++backend.alive; }
    ~CFakeMidiInput() override
    {
        if (port >= 0)
            backend.callbacks.erase(port);
        --backend.alive;
    }
    unsigned int GetPortCount() override { return unsigned(backend.ports.size()); }
    std::string GetPortName(unsigned int p) override { return backend.ports.at(p); }
    void IgnoreTypes(bool sysex, bool timing, bool sensing) override { ignoresAll = sysex && timing && sensing; }
    void OpenPort(unsigned int p, std::string const& name) override
    {
        if (backend.openThrows.count(int(p)))
            throw RtMidiError("cannot open port " + std::to_string(p), RtMidiError::DRIVER_ERROR);
        if (!backend.neverOpens.count(int(p)) && ignoresAll && name == "RtMidi Input")
            port = int(p);
    }
    bool IsPortOpen() const override { return port >= 0; }
    void SetCallback(RtMidiIn::RtMidiCallback cb, void* userData) override { backend.callbacks[port] = {cb, userData}; }
    void CancelCallback() override
    {
        if (backend.closeThrows)
            throw RtMidiError("cancel failed", RtMidiError::WARNING);
        backend.callbacks.erase(port);
    }
    void ClosePort() override
    {
        if (backend.closeThrows)
            throw RtMidiError("close failed", RtMidiError::DRIVER_ERROR);
        port = -1;
    }

private:
    CFakeMidiBackend& backend;
    int port = -1;
    bool ignoresAll = false;
};

inline CMidiInput* CFakeMidiBackend::CreateInput(std::string const& clientName, unsigned int queueLimit)
{
    if (createError >= 0)
        throw RtMidiError("cannot create client", RtMidiError::Type(createError));
    if (clientName != "RtMidi Input Client" || queueLimit != 100)
        throw RtMidiError("unexpected set-up", RtMidiError::INVALID_PARAMETER);
    return new CFakeMidiInput(*this);
}
