#pragma once
#include "EffectWnd.h"
#include "effects/CurveEffect.h"
#include <vector>

class CDrawCurveCtrl;
class CFixture;
class CFixtureProfile;
class CFullDirectionCtrl;
class CSliderCtrl;
class CVXChannel;
class CVXTimeEdit;
class QComboBox;
class QGroupBox;
class QTableWidget;
class QTime;
struct CEffectFixture;

// Editor of a curve effect: one waveform per ticked channel of the selected
// fixtures, shifted from fixture to fixture or run across a bound matrix.
// The selected row's curve is shown and edited; ticked rows play into the
// edit levels, and unticking gives each channel its level from before.
class CCurveEffectWnd : public CEffectWnd, public CChanModeEditorOps {
    Q_OBJECT
public:
    CCurveEffectWnd(CCurveEffect* effect, CEffectGenerator* generator, CMatrix* matrix, CTimeWidget* timeWidget,
                    bool isEffectScene, QWidget* parent = nullptr);

    CCurveEffect* m_pEffect; // owned by the generator
    QComboBox* m_pCurveCombo;
    CVXTimeEdit* m_pTimeEdit;
    QTableWidget* m_pTable = nullptr;
    CDrawCurveCtrl* m_pDrawCurve;
    CFullDirectionCtrl* m_pDirection;
    CSliderCtrl* m_pPhi;
    CSliderCtrl* m_pOffset2;
    CSliderCtrl* m_pPrec;
    CSliderCtrl* m_pAmpli;
    CSliderCtrl* m_pPhase;
    CSliderCtrl* m_pRatio;
    CSliderCtrl* m_pOffset;
    QGroupBox* m_pCurveBox;
    QGroupBox* m_pTimeBox;
    QGroupBox* m_pPhasingBox;
    // Preview clock: points into the 200 steps, position in steps, ms spent
    // in the current point.
    int m_nFromPoint = 0;
    int m_nToPoint = 1;
    float m_fPos = 0.0f;
    float m_fTime = 0.0f;
    int m_nRows = 0;
    // Set while the editor sets its own controls, and until the first row
    // selection has been shown.
    bool m_bBusy = true;
    // Set while the table is rebuilt; row selections are ignored.
    bool m_bRefill = false;
    // Per universe 512 edit levels as they were before the effect held the
    // channel, and whether it holds it: a channel is saved only as it
    // becomes held, so the preview's values are never taken for the
    // operator's.
    int m_nUniverses = 0;
    std::vector<unsigned char> m_savedLevels;
    std::vector<unsigned char> m_held;

    void UpdateLanguage() override;
    void UpdateSelection(CMatrix* matrix) override;
    void SetCurStep(int step, int ms) override;
    int GetCurStep() override;
    int GetCurStepTime() override;
    void OnTimer(int ms) override;
    void UpdatePresetsChanMode() override;

    void CreateTable();
    void FillTable();
    void AddChannel(int row, CVXChannel* channel);
    void ActivateFixtures(int row, unsigned char number, bool on);
    void ActivateFixture(CFixture* fixture, CVXChannel* channel, bool on);
    void UpdateActiveFixtures();
    void UpdateEffect(bool restart);
    void UpdateAllEffect(bool restart);
    void InitPlayPos();
    void SetDmxLevels(float frac, CEffectFixture* record, CVXChannel* channel);

private slots:
    void OnSelChanged();
    void OnCurveChanged(int index);
    void OnPhiChanged(int value);
    void OnOffset2Changed(int value);
    void OnPrecChanged(int value);
    void OnAmpliChanged(int value);
    void OnPhaseChanged(int value);
    void OnRatioChanged(int value);
    void OnOffsetChanged(int value);
    void OnTimeChanged(QTime const& time);
    void OnDirectionChanged(eFullDirection direction);
    void OnCheckCurve(int state);

private:
    // The selected row's parameters; null without rows.
    curveEffectParam* CurParam();
    bool IsActive(int row) const;
    // A slot's write into the selected row's parameters, then the update
    // sequence; nothing while busy or without rows.
    template <class F> void ChangeParam(F write);
    // Points the display at the selected row's curve and redraws it.
    void DrawCurve();
    void ShowMatrixConfig();
    // The copy bound to the matrix (or none) and to the selected fixtures.
    void BindSelection(CMatrix* matrix);
    QString PhasingTitle() const;
    // The profile channels a row of kind `type` numbered `number` drives.
    template <class F> static void ForRowChannels(CFixtureProfile* profile, int type, int number, F f);
    void HoldLevel(int universe, int address, bool on);
};
