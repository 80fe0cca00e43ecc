#pragma once
#include "EffectWnd.h"
#include "effects/PanTiltEffect.h"
#include <functional>

class CPanTiltScaleDlg;
class CPanTiltWnd;
class CSliderCtrl;
class CVXTimeEdit;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTime;

// Editor of a pan/tilt figure: the shape and its control points, the step
// time, phasing, points per control point and fan-out offsets, with the
// figure grid and a preview that moves the selected heads along the figure.
class CPanTiltEffectWnd : public CEffectWnd, public CPanTiltEditorOps {
    Q_OBJECT
public:
    enum { kShapes = 7 };

    CPanTiltEffectWnd(CPanTiltEffect* effect, CEffectGenerator* generator, CTimeWidget* timeWidget,
                      bool isEffectScene, QWidget* parent = nullptr);

    // Asks a control-point count (OK gives true); tests answer in place of the dialog.
    static std::function<bool(QWidget* parent, QString const& title, QString const& label, int value, int minimum,
                              int maximum, int& result)>
        getInt;
    // Runs the scale dialog; tests answer in place of exec().
    static std::function<int(CPanTiltScaleDlg&)> execScaleDialog;

    CPanTiltEffect* m_pEffect; // owned by the generator
    CPanTiltWnd* m_pPanTiltWnd;
    QRadioButton* m_pShapes[kShapes]; // in the order of the row
    CVXTimeEdit* m_pTimeEdit;
    CSliderCtrl* m_pPhi;
    CSliderCtrl* m_pPrec;
    CSliderCtrl* m_pOffsetX;
    CSliderCtrl* m_pOffsetY;
    QGroupBox* m_pTimeBox;
    QGroupBox* m_pParamsBox;
    QPushButton* m_pScale;
    bool m_bPlaying = false;
    bool m_bNotComputed = true;
    bool m_bReshaping = false; // the editor rebuilds the figure itself

    void UpdateLanguage() override;
    void UpdateSelection(CMatrix* matrix) override;
    void SetCurStep(int step, int ms) override;
    int GetCurStep() override;
    int GetCurStepTime() override;
    void OnTimer(int ms) override;

    void Play() override;
    bool IsPlaying() const override { return m_bPlaying; }
    void SwitchDirection() override;
    bool IsReversed() const override;
    void SetMode(int mode) override;
    bool NotComputed() const override { return m_bNotComputed; }
    void DefaultMode() { SetMode(0); }
    void StartMode() { SetMode(1); }
    void MoveMode() { SetMode(2); }
    void AddMode() { SetMode(3); }
    void RemoveMode() { SetMode(4); }

    void UpdateEffect();
    void UpdateTimeTotal();
    void UpdateShape(bool resetClock);
    // Asks the count for the effect's shape and builds its figure; false when cancelled.
    bool InitShape();
    // Scales the control points about the figure's centre by percent and
    // shifts them by DMX coarse steps (tilt up), kept inside the plane.
    void ScaleFigure(int widthPercent, int heightPercent, int offsetX, int offsetY);

public slots:
    void OnClickedLines(bool);
    void OnClickedCircle(bool);
    void OnClickedRandom(bool);
    void OnClickedStar(bool);
    void OnClickedCross(bool);
    void OnClickedFlower(bool);
    void OnClickedVortex(bool);
    void OnPhiSliderMoved(int value);
    void OnPrecValueChanged(int value);
    void OnOffsetXChanged(int value);
    void OnOffsetYChanged(int value);
    void OnTimeChanged(QTime const& time);
    void OnPanTiltChanged(unsigned char, unsigned char, unsigned char, unsigned char);
    void OnScale();

private:
    // The shape clicked: asks its count, or puts back the previous shape.
    void ChooseShape(int shape);
    void CheckShape();
    // The clock back to step 0 when the new figure is shorter than it.
    void KeepClockInFigure();
};
