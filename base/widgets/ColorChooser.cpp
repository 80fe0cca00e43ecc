/*
 * Draws a row of colour swatches and turns mouse presses into a selection of indices. Painting and
 * hit testing share the rectangles UpdateRects computes, so these are redone on a resize; swatches
 * past the visible count are neither filled nor pressable. selChanged reports a pressed swatch
 * once the selection holds it, and index 0 when hiding swatches empties the selection.
 */
#include "ColorChooser.h"
#include <QMouseEvent>
#include <QPainter>

CColorChooser::CColorChooser(int count, int visible, QWidget* parent)
    : QWidget(parent)
    , m_nCount(qMax(0, count))
    , m_nVisible(qBound(0, visible, m_nCount))
{
    for (int i = 0; i < m_nCount; i++)
        m_colors.append(CVXColor(255, 255, 255, 0));
    // This width makes the gap come out at 5: for 3 swatches it is 68, and (68 - 48) / 4 = 5 puts
    // the left edges at 5, 26 and 47.
    setFixedSize(m_nCount * 21 + 5, 33);
    UpdateRects();
}

void CColorChooser::UpdateRects()
{
    const int gap = (width() - 16 * m_nCount) / (m_nCount + 1);
    const int top = (height() - 21) / 2;
    m_rects.clear();
    for (int i = 0; i < m_nCount; i++)
        m_rects.append(QRect(gap + i * (gap + 16), top, 16, 21));
}

void CColorChooser::SetVisibleColors(int n)
{
    m_nVisible = qBound(0, n, m_nCount);
    // Backwards, so that a removal shifts only entries already looked at.
    for (int i = m_selection.size() - 1; i >= 0; i--)
        if (m_selection[i] >= m_nVisible)
            m_selection.removeAt(i);
    if (m_selection.isEmpty()) {
        m_selection.append(0);
        emit selChanged(0);
    }
    update();
}

void CColorChooser::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QColor(115, 115, 110));
    for (int i = 0; i < m_nVisible && i < m_rects.size() && i < m_colors.size(); i++) {
        CVXColor const& c = m_colors[i];
        p.fillRect(m_rects[i], QColor(c.r, c.g, c.b));
        p.drawRect(m_rects[i]);
    }
    p.setPen(QPen(Qt::black, 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    for (int index : m_selection)
        if (index >= 0 && index < m_rects.size())
            p.drawRect(m_rects[index]);
}

void CColorChooser::mousePressEvent(QMouseEvent* event)
{
    for (int i = 0; i < m_nVisible && i < m_rects.size(); i++) {
        if (!m_rects[i].contains(event->pos()))
            continue;
        if (!(event->modifiers() & Qt::ControlModifier))
            m_selection.clear();
        m_selection.append(i);
        emit selChanged(i);
        update();
        return;
    }
}

void CColorChooser::resizeEvent(QResizeEvent*)
{
    UpdateRects();
}
