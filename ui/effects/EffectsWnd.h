#pragma once
#include "effects/Effect.h"
#include "show/Mask.h"
#include "ui/live/LiveEditor.h"
#include <QList>
#include <functional>

class CColorPresetCtrl;
class CEffectGenerator;
class CEffectWnd;
class CMatrix;
class CScene;
class CTimeWidget;
class QAction;
class QPushButton;
class QScrollArea;
class QToolBar;

// The window around one effect editor, shown by the pages window in place of
// the page view: the tool bar with the length display, the editor, and the
// buttons that commit the edited effect to the scene or drop it. It feeds
// the editor the main tick at the pace of the playing scene.
class CEffectsWnd : public CLiveEditor {
    Q_OBJECT
public:
    enum Action { CopyLiveAct, ApplySelectedAct, PlayAct, DirectionAct, DefaultAct, StartAct, MoveAct, AddAct,
                  RemoveAct, DmxAct, NbActions };
    enum Button { ParamsBt, OkBt, ApplySelectedBt, ApplyAllBt, CancelBt, NbButtons };

    CEffectsWnd(CEffectGenerator* generator, QWidget* parent = nullptr);
    ~CEffectsWnd() override;

    CEffectWnd* m_pEffectWnd = nullptr; // owned
    CEffectGenerator* m_pGenerator;
    QToolBar* m_pToolBar;
    QAction* m_pActions[NbActions] = {};
    CTimeWidget* m_pTimeWidget;
    QScrollArea* m_pScrollArea;
    QPushButton* m_pButtons[NbButtons] = {};
    CMatrix* m_pMatrix = nullptr;
    CScene* m_pScene = nullptr;
    eEffect m_nKind = effectNone;
    // The effect scene's static levels at opening, for Cancel.
    QList<CEffectLevels> m_savedProfileLevels;
    QList<channelLevel> m_savedStaticLevels;
    bool m_bEditExisting = false;
    int m_nSpeed = 50;

    // The presets panel's part, set by the main window: a colour control is
    // shown for the edit (made when the panel had none), the one shown, and
    // the made one given back.
    static std::function<void()> displayColorPicker;
    static std::function<CColorPresetCtrl*()> colorPicker;
    static std::function<void()> releaseColorPicker;
    // The fixture view selects the fixtures of an effect of a plain scene.
    static std::function<void(CEffect*)> selectEffectFixtures;
    // Builds the editor of a kind; the ones that exist are made by default.
    static CEffectWnd* CreateEditor(eEffect kind, CEffect* effect, CEffectGenerator* generator, CMatrix* matrix,
                                    CColorPresetCtrl* colorCtrl, CTimeWidget* timeWidget, bool isEffectScene,
                                    QWidget* parent);

    void SetEffect(CScene* scene, eEffect kind, bool editExisting) override;
    bool EffectFlag() const override { return m_bEditExisting; }
    void UpdateSelection() override;
    void UpdateEditChannels(bool refreshChannelModes) override;
    void UpdateLanguage() override;
    void UpdateEnableDmx() override;
    void KeyPressedEvent(int key, bool ctrl) override;
    void OnTimer(int ms) override;
    void ApplyEffect(int mode);
    void Release(bool full);
    void ShowPanTiltActions();
    void ShowMatrixActions();
    void HidePanTiltActions();
    void HideMatrixActions();
    void UpdateButtons();

    // The tick the editor sees at a speed of 0..100.
    static int ScaleTime(int speed, int ms);
    // The program's one blink state of the output icon.
    static int blinkMs;
    static bool blinkOn;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void CopyLive();
    void ApplySelected();
    void EnableDmx();
    void Play();
    void SwitchDirection();
    void DefaultMode() { PanTiltMode(0); }
    void StartMode() { PanTiltMode(1); }
    void MoveMode() { PanTiltMode(2); }
    void AddMode() { PanTiltMode(3); }
    void RemoveMode() { PanTiltMode(4); }
    void OnParams();
    void OnOk() { Close(-1); }
    void OnApplySelected() { Close(0); }
    void OnApplyAll() { Close(1); }
    void OnCancel();

private:
    void PanTiltMode(int mode);
    // Commits by mode, then closes as applied.
    void Close(int mode);
    void ShowPlayIcon();
    void ShowDirectionIcon();
    bool IsMatrixKind() const;
    // The effect generator holds a pan/tilt figure not computed yet.
    bool PanTiltNotComputed() const;
};
