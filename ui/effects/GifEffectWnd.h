#pragma once
#include "MatrixEffectEditor.h"

class CGifEffectsTab;
class CMatrixGifEffect;
class QTabWidget;

// Editor of an animated GIF on the bound matrix: the picture is chosen from
// the ready-made folders, shown as pages of playing thumbnails.
class CGifEffectWnd : public CMatrixEffectEditor {
    Q_OBJECT
public:
    CGifEffectWnd(CMatrixGifEffect* effect, CEffectGenerator* generator, CMatrix* matrix, CTimeWidget* timeWidget,
                  bool isEffectScene, QWidget* parent = nullptr);

    enum { PageCount = 5, SpeedTop = 10 };
    // Relative to the working folder.
    static const char* const folders[PageCount];

    CMatrixGifEffect* m_pEffect; // owned by the generator
    QGroupBox* m_pSlidersBox;
    QTabWidget* m_pTabWidget;
    CGifEffectsTab* m_pTabs[PageCount];

    void UpdateLanguage() override;
    void OnTimer(int ms) override;

private slots:
    void OnSelChanged(QString const& file);
};
