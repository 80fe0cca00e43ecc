#pragma once
#include "ui/scene/ColorPresetCtrl.h"
#include "ui/scene/PresetsWnd.h"
#include <QPointer>
#include <QWidget>

class CColorPresetCtrl;
class CEffect;
class CEffectGenerator;
class CMatrix;
class CTimeWidget;

// One editor of one effect kind, shown inside the effect host. It edits a
// copy of the effect that it hands to the show's generator, recomputes it
// after each change, previews it and leaves committing to the host. The
// presets panel lends it its colour control.
class CEffectWnd : public QWidget, public CColorEditorLink {
    Q_OBJECT
public:
    using QWidget::QWidget;

    CEffectGenerator* m_pGenerator = nullptr; // the show's; owns the copy once handed over
    CTimeWidget* m_pTimeWidget = nullptr;     // the host's length display; may be null
    // The panel may delete its control on a rebuild: read as null then.
    QPointer<CColorPresetCtrl> m_pColorCtrl;
    bool m_bEffectScene = false;

    void SetColorCtrl(CColorPresetCtrl* ctrl) override { m_pColorCtrl = ctrl; }
    // The host's arguments; the copy (its matrix already set) takes the
    // selected fixtures it applies to and goes to the generator.
    void BindCopy(CEffect* copy, CEffectGenerator* generator, CColorPresetCtrl* colorCtrl, CTimeWidget* timeWidget,
                  bool isEffectScene);
    QObject* LinkObject() override { return this; }

public slots:
    void OnColorChanged(unsigned char, unsigned char, unsigned char, unsigned char) override {}
    virtual void UpdateLanguage() {}
    // matrix: the one the host binds, or null.
    virtual void UpdateSelection(CMatrix*) {}
    // The preview clock; an editor without one answers -1, so applying
    // starts playing copies from their beginning.
    virtual void SetCurStep(int /*step*/, int /*ms*/) {}
    virtual int GetCurStep() { return -1; }
    virtual int GetCurStepTime() { return -1; }
    // The tick, already scaled by the scene's speed.
    virtual void OnTimer(int /*ms*/) {}
};

// What the host drives of the pan/tilt editor through its tool bar.
class CPanTiltEditorOps {
public:
    virtual ~CPanTiltEditorOps() = default;
    virtual void Play() = 0;
    virtual bool IsPlaying() const = 0;
    virtual void SwitchDirection() = 0;
    virtual bool IsReversed() const = 0;
    // 0 default, 1 starting point, 2 move, 3 add, 4 remove.
    virtual void SetMode(int mode) = 0;
    // The figure waits to be computed until it plays.
    virtual bool NotComputed() const = 0;
};

// The curve and preset editors refresh the channel modes they show when the
// channel faders change universe.
class CChanModeEditorOps {
public:
    virtual ~CChanModeEditorOps() = default;
    virtual void UpdatePresetsChanMode() = 0;
};
