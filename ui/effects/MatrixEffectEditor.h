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
// sequence, speed, intensity and saturation, the colour wheel echo and the
// selection.
class CMatrixEffectEditor : public CEffectWnd {
    Q_OBJECT
public:
    CMatrixPreviewWnd* m_pPreview = nullptr;
    // Null for the kinds without colour swatches.
    CColorChooser* m_pChooser = nullptr;
    QGroupBox* m_pPreviewBox = nullptr;
    CSliderCtrl* m_pSpeed = nullptr;
    CSliderCtrl* m_pIntensity = nullptr;
    // Only the kinds showing a picture have it.
    CSliderCtrl* m_pSaturation = nullptr;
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
    void OnSpeedValueChanged(int value);
    void OnIntensityChanged(int value);
    void OnSaturationChanged(int value);

protected:
    // speedTop: the top of the speed slider.
    CMatrixEffectEditor(int speedTop, CEffectGenerator* generator, CColorPresetCtrl* colorCtrl,
                        CTimeWidget* timeWidget, bool isEffectScene, QWidget* parent);

    // A preview stopped by the editor itself (nothing computed yet) stays
    // stopped through level and selection changes; otherwise they resume it.
    bool m_bResumeOnlyPlaying = false;

    // Binds the copy to the matrix and the selected fixtures; the generator
    // owns it from here.
    void Adopt(CMatrixColorEffect* effect, CMatrix* matrix);
    // The titled box holding the preview in a centring scroll area.
    void MakePreview();
    // Speed, intensity and saturation side by side in a box of fixed height,
    // showing the effect's values and connected to their slots.
    QGroupBox* MakeLevelsBox();
    // That box's title and the speed label in the current language.
    void ShowLevelsTexts(QGroupBox* box);
    // Computes anew, replays from the start or from where it stood, marks the
    // effect changed and shows its length.
    void Recompute(bool restart);
    void ShowLength();
    // The frame count stays: the length follows the new frame time without
    // a computation.
    void SetFrameTime(int ms);
    // The wheel shows the colour without reporting it back.
    void ShowInWheel(CVXColor const& colour);
    void ConnectColorCtrl(CVXColor const& shown);
    // Swatch index's colour into the effect; only kinds with swatches are
    // asked.
    virtual void StoreColor(int /*index*/, CVXColor const& /*colour*/) {}

private:
    const int m_nSpeedTop;
    CMatrixColorEffect* m_pMatrixEffect = nullptr;

    // Intensity or saturation: the computed colours are rescaled only.
    void SetLevel(int& field, int value);
};
