/*
 * Opens the MIDI input ports and turns their channel messages into Qt signals. InitMidi lists the
 * ports and opens one input object per port; from then on the library calls midiCallback on its
 * own thread, which decodes the status byte and calls the manager method that emits the matching
 * signal. The lists of inputs and names share the port number as index, and a null input means a
 * closed port. Release closes everything and runs both before a new InitMidi and on destruction.
 */
#include "MidiManager.h"
#include <QLoggingCategory>
#include <memory>

Q_LOGGING_CATEGORY(lcMidi, "tavrex.midi")

namespace {
const char* const ClientName = "RtMidi Input Client";
const char* const InputPortName = "RtMidi Input";
constexpr unsigned int QueueLimit = 100;
}

void midiCallback(double, std::vector<unsigned char>* message, void* userData)
{
    if (!message || message->empty())
        return;
    auto* manager = static_cast<CMidiManager*>(userData);
    std::vector<unsigned char> const& m = *message;
    // The high half of the status byte is the message kind, the low half the channel: 0x93 is a
    // note-on (9) on channel 3, counted from 0.
    const unsigned char kind = m[0] >> 4;
    const unsigned char channel = m[0] & 0x0f;
    // Two-byte messages; the rest with a status byte need three. System
    // messages and data bytes without a status (running status) are ignored.
    const size_t needed = (kind == 0xc || kind == 0xd) ? 2 : 3;
    if (kind < 0x8 || kind == 0xf || m.size() < needed)
        return;
    switch (kind) {
    case 0x8:
        manager->NoteOff(channel, m[1], m[2]);
        break;
    case 0x9:
        // By the MIDI standard, a note-on with velocity 0 means note-off.
        if (m[2] != 0)
            manager->NoteOn(channel, m[1], m[2]);
        else
            manager->NoteOff(channel, m[1], 0);
        break;
    case 0xa:
        manager->PolyKeyPress(channel, m[1], m[2]);
        break;
    case 0xb:
        manager->ControlChange(channel, m[1], m[2]);
        break;
    case 0xc:
        manager->ProgramChange(channel, m[1]);
        break;
    case 0xd:
        manager->ChannelKeyPress(channel, m[1]);
        break;
    case 0xe:
        manager->PitchWheel(channel, static_cast<unsigned char>((m[2] * 128 + m[1]) % 256));
        break;
    }
}

CMidiManager::CMidiManager(QObject* parent) : QObject(parent), backend(&RtMidiBackend())
{
}

CMidiManager::~CMidiManager()
{
    Release();
}

void CMidiManager::SetBackend(CMidiBackend* b)
{
    // Null restores the RtMidi backend, so the pointer is never null.
    backend = b ? b : &RtMidiBackend();
}

void CMidiManager::SetErrorSink(ErrorSink sink)
{
    errorSink = std::move(sink);
}

void CMidiManager::ReportError(RtMidiError const& error)
{
    const QString text = QString::fromStdString(error.getMessage());
    if (errorSink)
        errorSink("Error. Aborting", text);
    else
        qCWarning(lcMidi).noquote() << "MIDI:" << text;
}

CMidiInput* CMidiManager::CreateInput()
{
    return backend->CreateInput(ClientName, QueueLimit);
}

void CMidiManager::InitMidi()
{
    Release();
    // Used only to count and name the ports; each opened port gets an input object of its own.
    std::unique_ptr<CMidiInput> lister;
    try {
        lister.reset(CreateInput());
    } catch (RtMidiError const& e) {
        // No MIDI system on this computer (no sequencer): the program runs
        // without MIDI and shows nothing; the library has logged why.
        if (e.getType() != RtMidiError::DRIVER_ERROR)
            ReportError(e);
        return;
    }
    try {
        const unsigned int count = lister->GetPortCount();
        if (count == 0)
            return;
        for (unsigned int i = 0; i < count; ++i) {
            // The entry must exist before the open, because OpenPortOrThrow ignores a port number
            // outside the list.
            inputs.append(nullptr);
            portNames.append(QString::fromStdString(lister->GetPortName(i)));
            OpenPortOrThrow(int(i));
        }
    } catch (RtMidiError const& e) {
        // Ports listed so far stay listed; initDone stays false.
        ReportError(e);
        return;
    }
    initDone = true;
}

// Does nothing for a port that is already open. Until release() the unique_ptr owns the object, so
// an exception or a port that did not open destroys it and leaves the entry null.
void CMidiManager::OpenPortOrThrow(int port)
{
    if (port < 0 || port >= inputs.size() || inputs[port])
        return;
    std::unique_ptr<CMidiInput> input(CreateInput());
    input->IgnoreTypes(true, true, true);
    input->OpenPort(unsigned(port), InputPortName);
    if (!input->IsPortOpen())
        return;
    // Set only once the port is open; the manager passed here comes back to midiCallback as
    // userData.
    input->SetCallback(midiCallback, this);
    inputs[port] = input.release();
}

void CMidiManager::OpenPort(int port)
{
    try {
        OpenPortOrThrow(port);
    } catch (RtMidiError const& e) {
        ReportError(e);
    }
}

// The port number must be in range; Release and SetPortState see to that. A port already closed is
// left alone.
void CMidiManager::ClosePort(int port)
{
    CMidiInput* input = inputs[port];
    if (!input)
        return;
    // Cleared first, so the list no longer refers to an object about to be deleted.
    inputs[port] = nullptr;
    // Each step on its own: the callback is cancelled before the object goes,
    // whatever else fails.
    try {
        input->CancelCallback();
    } catch (RtMidiError const& e) {
        qCWarning(lcMidi).noquote() << "MIDI:" << QString::fromStdString(e.getMessage());
    }
    try {
        input->ClosePort();
    } catch (RtMidiError const& e) {
        qCWarning(lcMidi).noquote() << "MIDI:" << QString::fromStdString(e.getMessage());
    }
    delete input;
}

void CMidiManager::Release()
{
    for (int i = 0; i < inputs.size(); ++i)
        ClosePort(i);
    inputs.clear();
    portNames.clear();
    initDone = false;
}

QString CMidiManager::GetPortName(int port) const
{
    return port >= 0 && port < portNames.size() ? portNames[port] : QString();
}

void CMidiManager::SetPortState(int port, bool open)
{
    // Requests are ignored until InitMidi has gone through all ports without an error.
    if (!initDone || port < 0 || port >= inputs.size())
        return;
    if (open)
        OpenPort(port);
    else
        ClosePort(port);
}

bool CMidiManager::GetPortState(int port) const
{
    return port >= 0 && port < inputs.size() && inputs[port];
}

// These run on the library's thread when called from midiCallback, so they touch no member and
// only emit.
void CMidiManager::NoteOn(unsigned char c, unsigned char n, unsigned char v) { emit noteOn(c, n, v); }
void CMidiManager::NoteOff(unsigned char c, unsigned char n, unsigned char v) { emit noteOff(c, n, v); }
void CMidiManager::PolyKeyPress(unsigned char c, unsigned char n, unsigned char p) { emit polyKeyPress(c, n, p); }
void CMidiManager::ControlChange(unsigned char c, unsigned char n, unsigned char v) { emit controlChange(c, n, v); }
void CMidiManager::ProgramChange(unsigned char c, unsigned char p) { emit programChange(c, p); }
void CMidiManager::ChannelKeyPress(unsigned char c, unsigned char p) { emit channelKeyPress(c, p); }
void CMidiManager::PitchWheel(unsigned char c, unsigned char v) { emit pitchWheel(c, v); }
