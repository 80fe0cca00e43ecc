#pragma once
#include "base/IniFile.h"
#include "show/Trigger.h"
#include <QWidget>
#include <functional>

class COptionsHost;
class QDialog;
class QGroupBox;
class QLabel;
class QPushButton;

// The triggers of the twelve live commands of the settings, each edited in
// the trigger editor and stored at once.
class CCommandsPage : public QWidget {
    Q_OBJECT
public:
    explicit CCommandsPage(COptionsHost& host, QWidget* parent = nullptr);

    void Apply() {}
    void UpdateLanguage();
    // Runs the main window's trigger editor on one command's record
    // (noKeyNoteProg: only a control change or a DMX range; allowAutoRelease:
    // whether auto release can be chosen); on OK the record goes into the
    // settings and the button shows it.
    void SetTrigger(int command, bool noKeyNoteProg, bool allowAutoRelease, QPushButton* button);

    QGroupBox* pScenesBox = nullptr;
    QGroupBox* pLiveBox = nullptr;
    QGroupBox* pFadingBox = nullptr;
    QGroupBox* pTimeLineBox = nullptr;
    QLabel* pLabels[NbLiveCommands] = {};
    QPushButton* pButtons[NbLiveCommands] = {};
    // The records as the settings hold them, in live-command order.
    CVXTrigger triggers[NbLiveCommands];

private slots:
    void OnTrigBlackOut() { OnTrig(LiveBlackOut); }
    void OnTrigBeamOn() { OnTrig(LiveBeamOn); }
    void OnTrigNext() { OnTrig(LiveNext); }
    void OnTrigPause() { OnTrig(LivePause); }
    void OnTrigDimmer() { OnTrig(LiveDimmer); }
    void OnTrigSpeed() { OnTrig(LiveSpeed); }
    void OnTrigCommonBlackOut() { OnTrig(LiveCommonBlackOut); }
    void OnTrigCommonBeamOn() { OnTrig(LiveCommonBeamOn); }
    void OnTrigCommonNext() { OnTrig(LiveCommonNext); }
    void OnTrigCommonPause() { OnTrig(LiveCommonPause); }
    void OnTrigCommonDimmer() { OnTrig(LiveCommonDimmer); }
    void OnTrigCommonSpeed() { OnTrig(LiveCommonSpeed); }

private:
    void OnTrig(int command);

    COptionsHost& host;
};
