#pragma once
#include "show/Trigger.h"
#include <QDialog>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QRadioButton;

// Edits one trigger record: shortcut, MIDI, DMX input, stand-alone inputs and
// auto release. Learns a key pressed in it and a MIDI message received while
// it runs. OK writes the record; Cancel, Escape and closing leave it alone.
// valueOnly: for commands that take a value, only a MIDI control change and
// a DMX scale trigger are offered.
class CTriggerDlg : public QDialog {
    Q_OBJECT
public:
    CTriggerDlg(CVXTrigger* trigger, bool valueOnly, bool allowAutoRelease, QWidget* parent);

    // Runs the dialog modally; tests answer it without a user. Unset: exec.
    static std::function<int(CTriggerDlg&)> execDialog;
    static int Run(CTriggerDlg& dialog) { return execDialog ? execDialog(dialog) : dialog.exec(); }

    // MIDI learn; value is not used.
    void MidiEvent(eMidiCmdType kind, int channel, int number, int value);

    CVXTrigger* trigger;
    const bool valueOnly;
    const bool allowAutoRelease;
    // The MIDI kind and DMX mode being edited.
    int midiKind = midiNone;
    int dmxMode = 0;

    QComboBox* pKeyList;
    QRadioButton* pMidiRadios[4];
    QComboBox* pMidiChannel;
    QComboBox* pMidiValue;
    QComboBox* pMidiMin;
    QComboBox* pMidiMax;
    QRadioButton* pDmxRadios[3];
    QComboBox* pDmxUniverse;
    QComboBox* pDmxChannel;
    QComboBox* pDmxValue;
    QComboBox* pDmxMin;
    QComboBox* pDmxMax;
    QComboBox* pSaLists[3];
    QCheckBox* pAutoRelease;

public slots:
    void OnRadioMidiNone();
    void OnRadioMidiNote();
    void OnRadioMidiCtrl();
    void OnRadioMidiProg();
    void OnRadioDmxNone();
    void OnRadioDmxLevel();
    void OnRadioDmxScale();
    void OnOk();
    void OnCancel();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The MIDI lists from the record: those in use set and enabled, the
    // others cleared and disabled; likewise the DMX lists.
    void LoadMidi(int kind, bool withNumber, bool withRange);
    void LoadDmx(int mode, bool withThreshold, bool withRange);
    // Selects the radio of a kind and runs its handler, as a press does.
    void PressMidiRadio(int kind);
    void PressDmxRadio(int mode);
};
