#pragma once
#include <QColor>
#include <QPixmap>
#include <QWidget>

// The curve editor's display of one channel's curve (200 values of
// 0..65535) over a shaded background, with the preview's play cursor. The
// background picture is drawn only by UpdateBackground; a repaint copies it.
class CDrawCurveCtrl : public QWidget {
    Q_OBJECT
public:
    enum { kWidth = 200, kHeight = 82, kPoints = 200 };

    explicit CDrawCurveCtrl(QWidget* parent = nullptr);
    ~CDrawCurveCtrl() override;

    void UpdateBackground();
    void StartPlaying();
    void StopPlaying();
    void SetCurPos(int x);
    // The row a value is drawn on: inside the band, its top for values above it.
    int ValueRow(int value) const;

    int m_nMin = 0;
    int m_nMax = 65535;
    int m_nTop = 4;
    int m_nBottom = 78;
    int m_nNbPoints = kPoints; // segments the curve is drawn with
    int m_nCurPos = 0;
    float m_fScale;
    bool m_bPlaying = false;
    QPixmap* m_pBackground = nullptr;
    QColor m_clrMiddle{50, 50, 50};
    QColor m_clrEnds{100, 100, 100};
    QColor m_clrCurve{0, 255, 0};
    QColor m_clrLines{120, 120, 120};
    QColor m_clrCursor{160, 160, 160};
    // kPoints values set by the editor; not owned, null without a curve.
    int* m_pCurve = nullptr;

protected:
    void paintEvent(QPaintEvent*) override;
};
