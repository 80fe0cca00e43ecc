#pragma once
#include <QString>

class CArtNetManager;
class CDeviceManager;
class CScene;
class CShow;
class CStep;
class CVXDevice;

// What the tick needs of the windows and of the interface opening. The main
// window implements it; every call may do nothing while its window is absent.
class CMainLoopHost {
public:
    virtual ~CMainLoopHost() = default;

    virtual void TimeLineTick(int /*ms*/) {}
    // Forwarded to an open scene or effect editor.
    virtual void PagesTick(int /*ms*/) {}
    // The fixture view repaints the live levels at its own rate.
    virtual void FixturesTick(int /*ms*/) {}
    virtual void UpdateDmxLevelsWnd(bool /*liveChanged*/) {}
    virtual void EnableReleaseLive(bool /*enable*/) {}
    // Network 0 is the interfaces' network, 1 Art-Net.
    virtual void ShowNetworkError(int /*network*/, bool /*visible*/) {}
    virtual void SetNetworkIcon(int /*network*/, bool /*off*/) {}
    // A universe's input changed: the fixtures window, then the pages window.
    virtual void DmxTriggers(int /*universe*/) {}
    // Stand-alone inputs changed: the fixtures window, then the pages window.
    virtual void SaTriggers(unsigned char /*button*/, unsigned char /*remote*/, unsigned char /*contact*/) {}
    // A recording that ends by its limit resets the scene editor's record
    // controls, when the editor is still there.
    virtual void StopEditorRecording() {}
    // Reopens a lost USB interface: its index in the manager's USB list (-1
    // when absent), its first driver index and its product id. True when it
    // opened or was reported as not responding.
    virtual bool OpenUsbDevice(int /*index*/, int /*ftdiIndex*/, unsigned long /*productId*/, QString& /*report*/)
    {
        return false;
    }
};

// The 25 ms tick: advances the show, merges the universes and sends them to
// the interfaces and to Art-Net, reads the interface inputs and feeds the
// triggers. No widgets: the windows are reached through the host.
class CMainLoop {
public:
    enum { TickMs = 25, PollMs = 200, BlinkMs = 500, ReopenTicks = 199, PollTicks = PollMs / TickMs };
    enum { ArtNetDevicesOnly = 0, ArtNetOnly = 1, ArtNetAndDevices = 2 };

    CMainLoop(CShow& show, CDeviceManager& devices, CMainLoopHost& host, bool& liveChanged);

    // Restarts the elapsed-time measure (the VX clock: monotonic, or a test's).
    void StartClock();
    // One tick: measures the time since the previous one and runs Tick.
    void OnTimer();
    void Tick(int ms);

    void SendDmx(int ms);
    void WriteDeviceDmxLevels();
    void WriteArtNetDmxLevels();
    void CheckSaTriggers(unsigned char button, unsigned char remote, unsigned char contact);
    void CheckDmxTriggers(int universe);
    void NetworkError(int network, bool error);

    // DMX recording into the show's recording scene, with the settings'
    // recording fields. The sampler runs from SendDmx while recording.
    void StartRecording();
    void StopRecording();
    // Some usable interface has an input port.
    bool HasInputPort() const;
    void RecordDeviceDmxLevels(int ms);
    // True when the universe made a step (a first sample, or a change).
    bool AddRecordedLevels(CScene* scene, CStep* step, int universe);
    void AddRecordedStep(CScene* scene, CStep* step, int universe);

    // A long operation runs; ticks only blink the network icons.
    bool busy = false;
    bool dmxOn = false;
    bool editMode = false;
    bool recording = false;
    bool dmxLevelsOpen = false;
    bool networkError = false;
    bool netError[2] = {false, false};
    bool artNet = false;
    int artNetMode = ArtNetDevicesOnly;
    // Owned by the main window; null until Art-Net starts.
    CArtNetManager* artNetManager = nullptr;

    // State carried from tick to tick.
    int cptNetworkOff = 0;
    bool networkOff = true;
    int cptTrigger = 0;
    unsigned char memButton = 0;
    unsigned char memRemote = 0;
    unsigned char memContact = 0;

    // Recording: time counted since the clock started, time toward the next
    // sample, a first sample pending, the clock running, the step that
    // unchanged samples lengthen.
    int recordTime = 0;
    int recordAcc = 0;
    bool recordFirst = false;
    bool recordTiming = false;
    CStep* lastRecordStep = nullptr;

private:
    bool UniverseInRange(int universe) const;
    // False once the exchange took the record out of the list.
    bool ServePort(CVXDevice* device, int port, bool poll);
    bool Listed(CVXDevice* device) const;
    static bool Usable(CVXDevice* device);
    // Calls f(device, port, universe) for every input port of a usable
    // interface with its universe in range, port A before port B; stops
    // walking an interface that f took out of the list.
    template <typename F> void ForEachInputPort(F f);

    CShow& show;
    CDeviceManager& devices;
    CMainLoopHost& host;
    bool& liveChanged;
    qint64 lastTick = 0;
    // A WiFi exchange processes events, so a tick can start inside the
    // device pass of another one.
    bool devicePass = false;
};
