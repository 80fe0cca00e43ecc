// MIDI input messages as the library hands them to the manager's callback:
// each piece of the input is one message, of any length.
#include "Common/Midi/MidiManager.h"
#include "FuzzInput.h"
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CMidiManager manager;
    CFuzzInput in(data, size);
    while (!in.AtEnd()) {
        const QByteArray piece = in.Bytes(std::size_t(in.Below(8)));
        std::vector<unsigned char> message(piece.begin(), piece.end());
        midiCallback(0.0, &message, &manager);
    }
    midiCallback(0.0, nullptr, &manager);
    return 0;
}
