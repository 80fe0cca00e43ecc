#pragma once
#include "show/VXColor.h"
#include <QColor>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QWidget>

class CGradientEffect;

// The gradient editor's strip: a time ruler over the effect's length, the
// colour pegs and the bar that blends them. The first and last pegs stay at
// the bar's ends; inner pegs are dragged between their neighbours and added
// by a double-click. The control only reports; the editor copies the pegs
// into the effect.
class CGradientCtrl : public QWidget {
    Q_OBJECT
public:
    enum { kHeight = 90, kMinWidth = 80, kMargin = 10 };

    // A labelled major tick of the ruler as DrawTime lays it out: its column,
    // the left column of its label's box and the label.
    struct RulerTick {
        int x;
        int left;
        QString label;
    };

    explicit CGradientCtrl(QWidget* parent = nullptr);
    ~CGradientCtrl() override;

    void UpdateFromEffect(CGradientEffect* effect);
    void UpdateEffect(CGradientEffect* effect) const;
    void AddPeg(double pos, CVXColor const& colour);
    // Inner pegs only; no signal.
    void RemovePeg(int index);
    void UpdateTimeRange();
    void RefreshTime();
    void DrawTime();

    // The ruler's layout in the ruler picture's coordinates: the major ticks
    // whose label fits, and the columns of every minor tick. Empty for a
    // length <= 0.
    void GetRulerTicks(QList<RulerTick>& major, QList<int>& minor) const;
    QString GetTickLabel(int k) const;

    static void FormatTime(QString& text, int seconds);
    static void FormatTime(QString& text, float seconds);

    int PegX(double pos) const;
    double PosFromX(int x) const;

    int m_nSelPeg = 0;
    int m_nLength = 60000; // ms
    int m_nTimeStep = 200; // ms per major tick
    int m_nSubDiv = 5;
    float m_fPixPerStep = 5.0f;
    float m_fPixPerSubStep = 1.0f;
    bool m_bDragging = false;
    int m_nMinX = -1;
    int m_nMaxX = -1;
    QRect m_rTime, m_rPegs, m_rBar;
    QPixmap* m_pTimePix = nullptr;
    QList<QRect> m_pegRects;
    QList<CVXColor> m_pegColors;
    QList<double> m_pegPositions;
    QColor m_clrBackground;

signals:
    void pegChanged(int index);
    void pegMoved(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QRect PegRect(int x) const;
    void DropTimePix();
};
