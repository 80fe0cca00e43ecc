#pragma once
#include "SwatchEditor.h"

class CMatrixColorEffect;
class CMatrixPreviewWnd;
class CSliderCtrl;
class QGroupBox;

// What the editors of the matrix kinds share: the copy bound to the matrix
// and handed to the generator, the grid preview, the recompute-and-replay
// sequence, speed, intensity and saturation and the selection.
class CMatrixEffectEditor : public CSwatchEditor {
    Q_OBJECT
public:
    CMatrixPreviewWnd* m_pPreview = nullptr;
    QGroupBox* m_pPreviewBox = nullptr;
    CSliderCtrl* m_pSpeed = nullptr;
    CSliderCtrl* m_pIntensity = nullptr;
    // Only the kinds showing a picture have it.
    CSliderCtrl* m_pSaturation = nullptr;

    void UpdateSelection(CMatrix* matrix) override;
    void SetCurStep(int step, int ms) override;
    int GetCurStep() override;
    int GetCurStepTime() override;
    void OnTimer(int ms) override;

    // Speed slider over 1..top and frame time, 40 ms apart, 40 ms at the top.
    static int SpeedOf(int frameTime, int top) { return top + 1 - frameTime / 40; }
    static int FrameTimeOf(int speed, int top) { return (top - speed) * 40 + 40; }

public slots:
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
    // Marks the effect changed and shows its length too.
    void Recompute(bool restart) override;
    void ShowLength();
    // The frame count stays: the length follows the new frame time without
    // a computation.
    void SetFrameTime(int ms);

private:
    const int m_nSpeedTop;
    CMatrixColorEffect* m_pMatrixEffect = nullptr;

    // Intensity or saturation: the computed colours are rescaled only.
    void SetLevel(int& field, int value);
};
