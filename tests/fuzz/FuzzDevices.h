#pragma once
// An interface whose replies the fuzz input writes, for the USB and WiFi
// targets, and what the program does with an interface once it is open.
#include "FuzzInput.h"
#include "SimInterface.h"
#include "VirtualClock.h"
#include "base/IniFile.h"

class CDeviceManager;
class CVXDevice;

// Answers as an interface of our range would, until the input says
// otherwise: per reply, one control byte keeps the right answer, gives
// none, or replaces the payload or the header, and spoils the frame the
// ways a line or a bad device does. The frame is enciphered and summed as
// a real reply, so that the exchange deciphers and checks what the input
// wrote. Past the end of the input every request is answered rightly.
class CFuzzInterface : public CSimInterface {
public:
    // One byte of the input picks the model the interface reports, and its
    // firmware generation.
    CFuzzInterface(QByteArray const& key, CFuzzInput& in);

protected:
    bool Answer(CSimRequest const& request, QByteArray& headerTail, QByteArray& payload) override;

private:
    CFuzzInput& in;
};

// What the device manager needs around it, for one input: virtual time
// (the waits of a silent interface pass at once) and its own settings with
// the built-in keys.
struct CDeviceWorld {
    CDeviceWorld() { pIniFile = &ini; }
    ~CDeviceWorld() { pIniFile = oldIni; }
    CDeviceWorld(CDeviceWorld const&) = delete;
    CDeviceWorld& operator=(CDeviceWorld const&) = delete;

    CVirtualClock clock;
    CIniFile ini;
    CIniFile* const oldIni = pIniFile;
};

// Identifies an opened interface and sets its ports as the main window
// does, then runs some ticks of output and input, the configuration reads
// and the stand-alone reads; it stops when the interface is dropped.
void ServeInterface(CDeviceManager& manager, CVXDevice* device);
