#pragma once
#include <QDialog>
#include <functional>

class CScene;
class CTimeWidget;
class QAction;
class QCheckBox;
class QComboBox;
class QRadioButton;
class QSpinBox;
class QToolBar;

// Records the DMX input into the show's record scene, "DMX Record", through
// the main window's recording, and plays it back. The settings are the
// settings file's recording fields: read at opening, written at Record and OK.
class CRecordDmxDlg : public QDialog {
    Q_OBJECT
public:
    enum { NbPeriods = 10 };

    explicit CRecordDmxDlg(QWidget* parent);
    ~CRecordDmxDlg() override;

    // The recording ended (by its limit or stopped): the Play action shows
    // Play again, Record is enabled, the time shows 0.
    void StopRecording();
    void GetRecordingParameters();
    int GetRecordingFrequency() const;
    // While playing, the record scene's playing time; else, while
    // recording, the recording's elapsed time.
    void UpdateCurrentTime();
    // The record scene that OK took from the show, for the caller to keep
    // its steps; the caller owns it. Null when none or already taken.
    CScene* TakeRecording();

    // Index of the period box for a period in ms (0 for any unknown one),
    // and the period of an index (40 ms for any unknown one).
    static int PeriodIndex(int ms);
    static int PeriodMs(int index);

    // The main window's recording: stopping it and its elapsed time in ms.
    // Starting it goes through the main hooks; whether it runs is the scene
    // editor's question.
    static std::function<void()> stopMainRecording;
    static std::function<int()> recordingTime;

    bool playing = false;
    QAction* pPlayAction = nullptr;
    QAction* pRecordAction = nullptr;
    QToolBar* pToolBar = nullptr;
    CTimeWidget* pTime = nullptr;
    QComboBox* pPeriod = nullptr;
    QRadioButton* pFade = nullptr;
    QRadioButton* pHold = nullptr;
    QCheckBox* pAutoStart = nullptr;
    QCheckBox* pMaxLen = nullptr;
    QSpinBox* pLen = nullptr;
    QCheckBox* pMaxSteps = nullptr;
    QSpinBox* pSteps = nullptr;

public slots:
    void Record();
    void Play();
    void OnCheckMaxLen(int state);
    void OnCheckMaxSteps(int state);
    void OnOk();
    void OnCancel();
    // Escape and closing the window cancel as the Cancel button does.
    void reject() override;

private:
    static bool Recording();
    // Stops a recording or this dialog's playback, starting nothing.
    void StopAll();
    void ShowIdle();
    // Takes the record scene out of the show's slot and out of every page's
    // playing and stopping lists, which would otherwise read it on the next
    // tick.
    CScene* DetachRecordScene();

    CScene* recorded = nullptr; // owned, until taken
};
