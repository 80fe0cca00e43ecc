#pragma once
#include <QWidget>

class CEffectGenerator;
class CPanTiltGrid;
class CSliderCtrl;
class CVXSlider;

// The right-hand panel of the pan/tilt editor: the figure grid, the current
// control point as coarse and fine pan and tilt, the drag precision, and the
// preview. The preview's own step clock walks the computed steps,
// interpolates between them, writes every beam's pan and tilt into the
// show's edit levels and moves the grid's play cursor.
class CPanTiltWnd : public QWidget {
    Q_OBJECT
public:
    enum { kWidth = 392 };

    CPanTiltWnd(CEffectGenerator* generator, bool is16Bits, QWidget* parent = nullptr);

    void SetPos(unsigned char pan, unsigned char tilt, unsigned char finePan, unsigned char fineTilt);
    void SetPosNoSignal(unsigned char pan, unsigned char tilt, unsigned char finePan, unsigned char fineTilt);
    void SetPanTilt(unsigned char pan, unsigned char tilt, unsigned char finePan, unsigned char fineTilt,
                    bool updating);
    void SetPanTilt(int pan, int tilt, bool updating);
    void SetPrecision(int value);
    int GetPrecision() const;
    void Set16BitsMode(bool on);
    void InitShape();
    void UpdateShape(bool resetClock);
    void StartPlaying(bool resetClock);
    void StopPlaying();
    void SetCurStep(int step, int ms);
    void OnTimer(bool writeLevels, int ms);
    // Both steps of the clock lie among the computed ones.
    bool ClockInFigure() const;

    CEffectGenerator* m_pGenerator;
    CPanTiltGrid* m_pGrid;
    int m_nCurStep = 0;
    int m_nNextStep = 1;
    int m_nStepTime;    // ms; the editor keeps it equal to the effect's
    int m_nCurTime = 0; // ms into the current step
    bool m_bRunning = false;
    bool m_b16Bits;
    bool m_bUpdating = false;
    unsigned char m_nFinePan = 0;
    unsigned char m_nFineTilt = 0;
    CSliderCtrl* m_pPan;
    CSliderCtrl* m_pMPan;
    CSliderCtrl* m_pTilt;
    CSliderCtrl* m_pMTilt;
    CVXSlider* m_pPrecision;

signals:
    void posChanged(unsigned char pan, unsigned char tilt, unsigned char finePan, unsigned char fineTilt);

public slots:
    void OnPanValueChanged(int value);
    void OnMPanValueChanged(int value);
    void OnTiltValueChanged(int value);
    void OnMTiltValueChanged(int value);
    void OnPrecValueChanged(int value);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void ResetClock();
    void WriteLevels(float f);
    void MovePlayCursor(float f);
};
