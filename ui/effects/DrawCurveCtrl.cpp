/*
 * Paints a curve and its play cursor in two layers. UpdateBackground renders the shading, guide
 * lines and curve into a pixmap; paintEvent copies that and adds the cursor and frame, so moving
 * the cursor doesn't redraw the curve. After m_pCurve or m_nNbPoints changes, UpdateBackground has
 * to be called for the change to show.
 */
#include "DrawCurveCtrl.h"
#include <QLinearGradient>
#include <QPainter>

CDrawCurveCtrl::CDrawCurveCtrl(QWidget* parent)
    : QWidget(parent), m_fScale(float(m_nBottom - m_nTop) / float(m_nMax - m_nMin))
{
    setFixedSize(kWidth, kHeight);
}

CDrawCurveCtrl::~CDrawCurveCtrl()
{
    delete m_pBackground;
}

int CDrawCurveCtrl::ValueRow(int value) const
{
    // Larger values lie higher: with the default band, 0 gives row 78 and 16384 gives about 59.5,
    // cut to 59.
    const int y = int(float(m_nBottom) - float(value - m_nMin) * m_fScale);
    return y < m_nTop ? m_nTop : qMin(y, m_nBottom);
}

void CDrawCurveCtrl::UpdateBackground()
{
    const int w = width(), h = height();
    delete m_pBackground;
    m_pBackground = new QPixmap(w, h);
    QPainter p(m_pBackground);
    QLinearGradient shading(0, 0, 1, h - 1);
    shading.setColorAt(0.0, m_clrEnds);
    shading.setColorAt(0.5, m_clrMiddle);
    shading.setColorAt(1.0, m_clrEnds);
    p.fillRect(0, 0, w, h, shading);

    p.setPen(QPen(m_clrLines, 1, Qt::DashLine));
    p.drawLine(0, (h - 1) / 2, w - 1, (h - 1) / 2);
    p.setPen(QPen(m_clrLines, 1));
    p.drawLine(0, m_nTop, w - 1, m_nTop);
    p.drawLine(0, m_nBottom, w - 1, m_nBottom);

    const int n = m_nNbPoints;
    if (m_pCurve && n >= 1 && n <= kPoints) {
        p.setPen(QPen(m_clrCurve, 1));
        // With n = 4 the step is 50 and the segments run 0-50, 50-100, 100-150 and 150-199.
        const float s = float(kPoints) / float(n);
        float x = 0.0f;
        for (int k = 0; k < n; k++) {
            const int x0 = int(x);
            x += s;
            // The last segment closes on the row the curve began on.
            const int x1 = k < n - 1 ? int(x) : kPoints - 1;
            const int v1 = k < n - 1 ? m_pCurve[qMin(x1, kPoints - 1)] : m_pCurve[0];
            p.drawLine(x0, ValueRow(m_pCurve[x0]), x1, ValueRow(v1));
        }
    }
    p.end();
    update();
}

void CDrawCurveCtrl::StartPlaying()
{
    if (m_bPlaying)
        return;
    m_nCurPos = 0;
    m_bPlaying = true;
    update();
}

void CDrawCurveCtrl::StopPlaying()
{
    if (!m_bPlaying)
        return;
    m_bPlaying = false;
    update();
}

void CDrawCurveCtrl::SetCurPos(int x)
{
    // Positions are dropped while stopped; StartPlaying begins again at 0.
    if (!m_bPlaying || x == m_nCurPos)
        return;
    m_nCurPos = x;
    update();
}

void CDrawCurveCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_pBackground)
        p.drawPixmap(0, 0, *m_pBackground);
    if (m_bPlaying) {
        p.setPen(QPen(m_clrCursor, 1));
        p.drawLine(m_nCurPos, 0, m_nCurPos, height() - 1);
    }
    p.setPen(QPen(QColor(115, 115, 110), 1));
    p.setBrush(Qt::NoBrush);
    // The outline drawn is one pixel larger than the rectangle, so it ends on the widget's last
    // column and row.
    p.drawRect(QRect(QPoint(0, 0), QPoint(width() - 2, height() - 2)));
}
