#pragma once
#include "EffectWnd.h"
#include "show/VXColor.h"
#include <QList>

class CColorChooser;
class CMatrixColorEffect;
class CMatrixPreviewWnd;
class CSliderCtrl;
class QGroupBox;

// What the editors of the matrix kinds share: the copy bound to the matrix
// and handed to the generator, the grid preview, the recompute-and-replay
// sequence, speed and intensity, the colour wheel echo and the selection.
class CMatrixEffectEditor : public CEffectWnd {
    Q_OBJECT
public:
    CMatrixPreviewWnd* m_pPreview = nullptr;
    CColorChooser* m_pChooser = nullptr;
    QGroupBox* m_pPreviewBox = nullptr;
    // Set while the editor shows a colour in the wheel itself, so that the
    // colour is not taken back as a change.
    bool m_bColorPush = false;

    // Every selected shown swatch takes the colour from the colour control.
    void OnColorChanged(unsigned char r, unsigned char g, unsigned char b, unsigned char w) override;
    void UpdateSelection(CMatrix* matrix) override;
    void SetCurStep(int step, int ms) override;
    int GetCurStep() override;
    int GetCurStepTime() override;
    void OnTimer(int ms) override;

    // Speed slider over 1..top and frame time, 40 ms apart, 40 ms at the top.
    static int SpeedOf(int frameTime, int top) { return top + 1 - frameTime / 40; }
    static int FrameTimeOf(int speed, int top) { return (top - speed) * 40 + 40; }

public slots:
    // A chosen swatch shows its colour in the wheel; the effect stays.
    void OnSelColorChanged(int index);

protected:
    CMatrixEffectEditor(CEffectGenerator* generator, CColorPresetCtrl* colorCtrl, CTimeWidget* timeWidget,
                        bool isEffectScene, QWidget* parent);

    // Binds the copy to the matrix and the selected fixtures; the generator
    // owns it from here.
    void Adopt(CMatrixColorEffect* effect, CMatrix* matrix);
    // The titled box holding the preview in a centring scroll area.
    void MakePreview();
    // Computes anew, replays from the start or from where it stood, marks the
    // effect changed and shows its length.
    void Recompute(bool restart);
    void ShowLength();
    // The frame count stays: the length follows the new frame time without
    // a computation.
    void SetFrameTime(int ms);
    // Rescales the computed colours only.
    void SetIntensity(int value);
    // The wheel shows the colour without reporting it back.
    void ShowInWheel(CVXColor const& colour);
    void ConnectColorCtrl(CVXColor const& shown);
    // Swatch index's colour into the effect.
    virtual void StoreColor(int index, CVXColor const& colour) = 0;

    static CSliderCtrl* NewSlider(QString const& label, int minimum, int maximum, int value, QWidget* parent);
    static void SetRange(CSliderCtrl* ctrl, int minimum, int maximum);

private:
    CMatrixColorEffect* m_pMatrixEffect = nullptr;
};
