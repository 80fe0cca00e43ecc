#pragma once
#include "EffectWnd.h"

class CGifEffectsTab;
class CMatrix;
class CMatrixGifEffect;
class CMatrixPreviewWnd;
class CSliderCtrl;
class QGroupBox;
class QScrollArea;
class QTabWidget;

// Editor of an animated GIF on the bound matrix: the picture is chosen from
// the ready-made folders, shown as pages of playing thumbnails.
class CGifEffectWnd : public CEffectWnd {
    Q_OBJECT
public:
    CGifEffectWnd(CMatrixGifEffect* effect, CEffectGenerator* generator, CMatrix* matrix, CTimeWidget* timeWidget,
                  bool isEffectScene, QWidget* parent = nullptr);

    enum { PageCount = 5 };
    // Relative to the working folder.
    static const char* const folders[PageCount];

    CMatrixGifEffect* m_pEffect; // owned by the generator
    CMatrix* m_pMatrix;
    CMatrixPreviewWnd* m_pPreview;
    QScrollArea* m_pPreviewArea;
    QGroupBox* m_pPreviewBox;
    QGroupBox* m_pSlidersBox;
    QTabWidget* m_pTabWidget;
    CGifEffectsTab* m_pTabs[PageCount];
    CSliderCtrl* m_pSpeed;
    CSliderCtrl* m_pIntensity;
    CSliderCtrl* m_pSaturation;

    void UpdateLanguage() override;
    void UpdateSelection(CMatrix* matrix) override;
    void SetCurStep(int step, int ms) override;
    int GetCurStep() override;
    int GetCurStepTime() override;
    void OnTimer(int ms) override;

    // The speed slider's value for a frame time, and back.
    static int SpeedOf(int frameTime) { return 11 - frameTime / 40; }
    static int FrameTimeOf(int speed) { return (10 - speed) * 40 + 40; }

private slots:
    void OnSpeedValueChanged(int value);
    void OnIntensityChanged(int value);
    void OnSaturationChanged(int value);
    void OnSelChanged(QString const& file);

private:
    void ShowLength();
    // Re-applies intensity and saturation; the preview keeps its place.
    void UpdateIntensity();
};
