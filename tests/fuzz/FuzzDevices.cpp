/*
 * Lets fuzz input spoil a simulated interface's replies while the device manager runs a whole
 * session against it. ServeInterface makes the requests; each reaches Answer, which takes the
 * right reply from CSimInterface and then edits it by the bits of a control byte. Since an
 * exchange may drop the device, ServeInterface looks it up in the manager's list again before
 * touching it.
 */
#include "FuzzDevices.h"
#include "devices/DeviceManager.h"

// The device targets' application object, for the sockets and the waits.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitFuzzApplication(false);
    return 0;
}

CFuzzInterface::CFuzzInterface(QByteArray const& key, CFuzzInput& in) : CSimInterface(key), in(in)
{
    static const char* const models[] = {"Vextor 512", "VXSA 1024", "Tarn 1024", "VXSA WIFI",
                                         "VXSA TRIG", "Vextor 1024", "VX 1024 SA", "SKEIN32"};
    // The low three bits pick the model and the next two the firmware digit: 0x1A gives 26 % 8 =
    // 2, "Tarn 1024", and firmware 3.
    const uint8_t b = in.Byte();
    SetModelName(QString::fromLatin1(models[b % 8]));
    firmware[0] = char((b >> 3) & 3);
}

bool CFuzzInterface::Answer(CSimRequest const& request, QByteArray& headerTail, QByteArray& payload)
{
    // Faults last for one reply; without this reset the previous reply's would carry over.
    faults = Faults();
    const bool right = CSimInterface::Answer(request, headerTail, payload);
    if (in.AtEnd())
        return right;
    // Bits combine, and their operands are taken from the input in bit order, so reordering these
    // tests changes what a saved input means. Once bit 0 is clear the result is true, even for a
    // request the base class did not answer.
    const uint8_t c = in.Byte();
    if (c & 0x01)
        return false;
    if (c & 0x02)
        payload = in.Bytes(std::size_t(in.Byte()) * 3);
    // Overwrites the first 16 bytes, zero-padded when the input runs short.
    if (c & 0x04)
        headerTail.replace(0, 16, in.Bytes(16).leftJustified(16, '\0'));
    if (c & 0x08)
        faults.badChecksum = true;
    // Low byte first: 0x34 then 0x12 declares 0x1234, whatever the payload's real length.
    if (c & 0x10) {
        faults.declaredLength = in.Byte();
        faults.declaredLength |= in.Byte() << 8;
    }
    if (c & 0x20)
        faults.shortLength = in.Byte();
    if (c & 0x40)
        faults.strayBytes = in.Piece();
    if (c & 0x80) {
        // One byte sets three faults: 21 gives a wrong header, pieces of 10 and a delay of 42 ms.
        const uint8_t d = in.Byte();
        faults.wrongHeader = d & 1;
        faults.pieceSize = d >> 1;
        faults.lateMs = d * 2;
    }
    return true;
}

namespace {
bool Listed(CDeviceManager& manager, CVXDevice* device)
{
    // Compared, never read: a dropped record may be freed.
    return manager.devices.contains(device);
}
}

void ServeInterface(CDeviceManager& m, CVXDevice* device)
{
    if (!device || !m.IdentifyInterface(device) || !Listed(m, device))
        return;
    m.CheckDeviceConfig(device);
    m.inOutByte = CDeviceManager::InOutByte(device->portModeA, device->portModeB);
    m.WriteInOutCommand(device);
    unsigned char levels[512] = {};
    for (int tick = 0; tick < 6 && Listed(m, device); tick++) {
        m.WriteDmxUniverse(device, 0, tick % 2 == 1, levels);
        if (Listed(m, device))
            m.ReadDmxUniverse(device, tick % 2, levels);
    }
    if (!Listed(m, device))
        return;
    // A refused read goes on to the next, as the dialogs do; a dropped
    // interface ends it.
    QString name;
    m.ReadInOutCommand(device);
    if (!Listed(m, device))
        return;
    m.ReadSpeedConfig(device);
    if (!Listed(m, device))
        return;
    m.ReadProductRef(device, name);
    // The list is checked before standAlone is read, as the record may be gone by then. It is
    // checked again after opening, which is an exchange too.
    if (!Listed(m, device) || !device->standAlone || !m.OpenStandAlone(device) || !Listed(m, device))
        return;
    using Read = bool (CDeviceManager::*)(CVXDevice*);
    for (Read read : {&CDeviceManager::ReadStandAloneMemorySize, &CDeviceManager::ReadStandAloneMemoryStats,
                      &CDeviceManager::ReadStandAloneClock, &CDeviceManager::ReadStandAloneConfig,
                      &CDeviceManager::ReadStandAloneDimmer, &CDeviceManager::ReadStandAloneChannels,
                      &CDeviceManager::ReadStandAlone16Bits}) {
        (m.*read)(device);
        if (!Listed(m, device))
            return;
    }
    for (bool extended : {false, true}) {
        m.ReadStandAloneScene(device, extended);
        if (!Listed(m, device))
            return;
        m.ReadStandAloneTrigger(device, extended);
        if (!Listed(m, device))
            return;
    }
    for (int port = 0; port < 2; port++) {
        m.ReadStandAloneStep(device, port, levels);
        if (!Listed(m, device))
            return;
    }
    m.CloseStandAlone(device);
}
