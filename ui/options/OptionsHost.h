#pragma once
#include <QString>

class CArtNetManager;
class CDeviceManager;
class CMidiManager;
class QDialog;
class QObject;
class QPalette;

// What the options pages need of the main window. The main window implements
// it; the pages reach the settings and the show through pIniFile and pShow.
class COptionsHost {
public:
    virtual ~COptionsHost() = default;

    virtual QPalette const& OptionsPalette() const = 0;
    virtual CDeviceManager& OptionsDevices() = 0;
    virtual CMidiManager& OptionsMidi() = 0;
    // Null until Art-Net was first started.
    virtual CArtNetManager* OptionsArtNet() = 0;
    // Emits artNodeDetected() after each change of the Art-Net node list.
    virtual QObject* ArtNetNotifier() = 0;

    // One line per private host address, or "Undefined...".
    virtual QString GetIp() = 0;
    // An address chosen by the user; empty when cancelled or there is none.
    virtual QString SelectNetworkInterface(bool artNet) = 0;
    virtual void StartArtNetServer(bool force) = 0;

    // Every window of the main window in the current language.
    virtual void UpdateLanguage() = 0;
    // The fixture view takes its repaint period from the settings.
    virtual void UpdateFrameRate() = 0;

    // DMX output: 0 interfaces only, 1 Art-Net only, 2 both. Setting it marks
    // the show modified, since the show stores it.
    virtual int GetOutputMode() const = 0;
    virtual void SetOutputMode(int mode) = 0;

    // Commands to an interface run inside an output pause: DMX output off,
    // and a node discovery meanwhile only remembered; the end gives output
    // back as it was.
    virtual void BeginOutputPause() = 0;
    virtual void EndOutputPause() = 0;
    // The interfaces' port configuration into the show, and whether DMX
    // recording is possible.
    virtual void SaveDmxConfig() = 0;
    virtual void UpdateRecordState() = 0;
    virtual void SetShowModified() = 0;
};
