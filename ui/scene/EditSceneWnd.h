#pragma once
#include "ui/live/LiveEditor.h"
#include <QListWidget>
#include <functional>

class CPage;
class CScene;
class CStep;
class CEffect;
class CTimeWidget;
class CVXTimeEdit;
class CTimeBoxDelegate;
class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QToolBar;
class QToolButton;

// The effect kinds a scene can take; nothing can be dropped on it.
class CEffectsList : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// Edits one scene of a page in place: its steps and their times, its
// properties, a short history of whole-scene copies, playing it, and the
// output of the edited levels.
class CEditSceneWnd : public CLiveEditor {
    Q_OBJECT
public:
    enum Button { AddBt, RemoveBt, TimeBt, CutBt, CopyBt, PasteBt, UndoBt, RedoBt, PlayBt, RecordBt, CopyLiveBt,
                  DmxBt, NbButtons };
    enum { MaxUndo = 15 };

    explicit CEditSceneWnd(QWidget* parent);
    ~CEditSceneWnd() override;

    void SetScene(CPage* page, CScene* scene, bool playing) override;
    void UpdateEnableDmx() override;
    void UpdateMasks() override {}
    void AddUndoPoint(int type, QString const& name) override;
    // The undo points and the opening state drop the fixtures as the page's
    // scenes do; a clipboard that holds any of them is emptied.
    void ForgetFixtures(QList<CFixture*> const& fixtures);
    void UpdateSteps(int row) override;
    void UpdateSceneLen() override;
    void UpdateSceneName() override;
    void UpdateSelection() override;
    void UpdateLanguage() override;
    void OnTimer(int ms) override;
    void KeyPressedEvent(int key, bool ctrl) override;

    void UpdateScene(bool releaseUndo);
    void UpdateCurStep(CScene* scene);
    void StartPlaying(bool startScene);
    void StopPlaying(bool stopScene);
    void StopRecording();
    void SelectStep(int row);
    void SelectAllSteps();
    void UpdateJumpList();
    void Apply();
    // Against the scene as it was opened: steps edited (in place), fields
    // on screen not yet taken.
    bool StepsChanged() const;
    bool FieldsChanged() const;
    void UpdateLastUndo();
    void UpdateUndoButton();
    // Deletes the undo points and the opening state.
    void ReleaseUndo();
    void ResetUndoType() { nLastUndoType = 0; }
    // Takes the selected steps out of the scene, deleting them when asked,
    // and refreshes the table and the length; records no undo point.
    void RemoveSteps(bool deleteSteps);
    void ReleaseCopySteps();
    // Closing: the clipboard goes and the scene is let go at once, as the
    // widgets go later, when the show may be another.
    void ReleaseClosing();
    CScene* Scene() const { return pScene; }
    bool IsPlaying() const { return bPlaying; }

    // The DMX recording dialog, run modally; null until it exists.
    static std::function<QDialog*()> createRecordDlg;
    // Whether an interface has a DMX input port, and whether it records now.
    static std::function<bool()> hasDmxInput;
    static std::function<bool()> isRecording;

    int nLastUndoType = 0;
    CPage* pPage = nullptr;
    CScene* pScene = nullptr;
    QList<CStep*> clipSteps;      // owned
    QList<CEffect*> clipEffects;  // owned
    QToolBar* pToolBar = nullptr;
    CTimeWidget* pClock = nullptr;
    QDialog* pRecordDlg = nullptr;
    QToolButton* pButtons[NbButtons] = {};
    QTableWidget* pStepTable = nullptr;
    QTableWidget* pUndoTable = nullptr;
    CEffectsList* pEffectsList = nullptr;
    QListWidgetItem* pEffectItems[8] = {};
    CTimeBoxDelegate* pFadeDelegate = nullptr;
    CTimeBoxDelegate* pHoldDelegate = nullptr;
    QLabel* pLabels[9] = {};
    QLineEdit* pName = nullptr;
    QLineEdit* pDuration = nullptr;
    CVXTimeEdit* pFadeIn = nullptr;
    CVXTimeEdit* pFadeOut = nullptr;
    QComboBox* pLoops = nullptr;
    QComboBox* pJump = nullptr;
    QComboBox* pPlayMode = nullptr;
    QPushButton* pPlayModeInfo = nullptr;
    QPushButton* pTriggers = nullptr;
    QPushButton* pMedias = nullptr;
    QCheckBox* pTabCheck = nullptr;
    bool bBusy = false;
    bool bPlaying = false;
    int nUndoIndex = -1;
    QString strHeaderOn;
    QString strHeaderOff;
    QList<CScene*> undoPoints; // owned
    // The scene as it was opened, kept apart from the bounded undo points so
    // that Cancel goes back to it however many points were dropped; owned.
    CScene* pOpening = nullptr;
    // The other scenes of the page, in the Jump field's order after "Stop" and "Next".
    QList<CScene*> jumpScenes;

public slots:
    // Step operations and the clipboard (EditSceneSteps.cpp).
    void AddStep();
    void DelSteps();
    void CopySteps();
    void CutSteps();
    void PasteSteps();
    void TimeSteps();
    void CopyLive();
    // Applies a mask to the selected steps; no control of the editor is
    // wired to it, as masks are not applied from the editor.
    void OnMaskChanged(int mask);
    void Undo();
    void Redo();
    void Play();
    void Record();
    void EnableDmx();
    void OnSelStepChanged();
    void OnSelStepClicked(QTableWidgetItem* item);
    void OnCelStepChanged(int row, int column);
    void OnCelStepDoubleClicked(int row, int column);
    void OnTimeFadeChanged(QTime const& time);
    void OnTimeWaitChanged(QTime const& time);
    void OnSelEffectChanged(QListWidgetItem* item);
    void EditEffect();
    void OnSelUndoChanged();
    void OnLoopsChanged(int index);
    // The release list, trigger and media dialogs (EditSceneDialogs.cpp).
    void OnPlayModeChanged(int index);
    void OnTriggers();
    void OnMedias();
    void OnPlayModeInfo();
    void OnOk();
    void OnCancel();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AddEffectItem(QString const& icon, QString const& name, eEffect kind);
    void EnableButtons();
    void SetStepTime(QTime const& time, bool fade);
    // The jump the field shows: entry 0 "Stop", 1 "Next", n >= 2 the
    // (n - 2)th other scene; null target for "Stop", "Next" and no entry.
    void JumpOf(bool& autoJump, CScene*& target) const;
    void ShowDmxIcon(bool on);
    // Copy Live and Apply Mask: the selected steps take the edit levels.
    void ReadEditLevels(QString const& undoName);
    // Runs one of the editor's dialogs modally, in front of any on-top window.
    int ExecDialog(QDialog& dialog);
};
