/*
 * Draws a header button above a four-column grid of numbered cells and turns mouse presses into a
 * selected universe index. The constructor computes the cell rectangles once, and both painting
 * and hit testing read them, so a cell is clicked exactly where it is drawn. The mouse handlers
 * change the state, ask for a repaint and then report to the owner by signal.
 */
#include "SelUniverseCtrl.h"
#include "base/IniFile.h"
#include "base/VXTranslate.h"
#include "base/VXFonts.h"
#include <QMouseEvent>
#include <QPainter>

namespace {
const QColor highlight(229, 121, 72);
const QColor frame(115, 115, 110);

// Read again at each paint, so a new theme colour shows at the next repaint. Without a settings
// object a plain grey stands in.
QColor Theme()
{
    return pIniFile ? pIniFile->themeColor : QColor(175, 175, 170);
}
}

CSelUniverseCtrl::CSelUniverseCtrl(int universes, QWidget* parent)
    : QWidget(parent)
    , m_nNbUniverses(qBound(0, universes, int(MaxUniverses)))
    , m_strTitle(CVXTranslate::GetVXWord(68))
{
    // All 32 rectangles are set, since the cells past the available count are drawn too, only
    // dimmed. Cells are 24 pixels on a 26-pixel pitch: cell 5 is column 1, row 1, at (29, 68).
    for (int i = 0; i < MaxUniverses; i++)
        m_cellRects[i] = QRect(3 + 26 * (i % 4), 42 + 26 * (i / 4), 24, 24);
    setFixedWidth(108);
}

void CSelUniverseCtrl::paintEvent(QPaintEvent*)
{
    static const QPixmap xlr(QStringLiteral(":/Tavrex/Images/Icons/XLR.png"));
    QPainter p(this);
    p.fillRect(rect(), Theme());

    QLinearGradient header(m_headerRect.topLeft(), m_headerRect.bottomLeft());
    header.setColorAt(0, QColor(225, 225, 220));
    header.setColorAt(1, Theme());
    p.fillRect(m_headerRect, header);
    p.setPen(m_bBtnPressed ? highlight : QColor(Qt::black));
    p.drawText(QRect(QPoint(m_headerRect.left(), 20), m_headerRect.bottomRight()), Qt::AlignCenter, m_strTitle);
    const int centre = (m_headerRect.left() + m_headerRect.right()) / 2;
    p.drawPixmap(QRect(centre - 8, 4, 16, 16), xlr);

    p.setPen(frame);
    // drawRect's outline reaches one pixel past the rectangle's size, so the corner is taken two
    // pixels in to keep the right and bottom lines visible.
    p.drawRect(QRect(QPoint(0, 0), QPoint(width() - 2, height() - 2)));
    p.drawRect(QRect(QPoint(0, 0), QPoint(106, 38)));

    p.setFont(VXArial(8));
    for (int i = 0; i < MaxUniverses; i++) {
        QRect const& cell = m_cellRects[i];
        const QString text = QStringLiteral("#%1").arg(i + 1);
        // The outline runs from the top-left corner to one pixel inside the bottom-right one.
        const QRect outline(cell.topLeft(), cell.bottomRight() - QPoint(1, 1));
        if (i < m_nNbUniverses) {
            QLinearGradient fill(cell.topLeft(), cell.bottomRight());
            fill.setColorAt(0, QColor(243, 243, 243));
            fill.setColorAt(1, QColor(188, 189, 192));
            p.fillRect(cell, fill);
            const bool current = i == m_nCurUniverse;
            p.setPen(current ? highlight : QColor(50, 50, 50));
            p.drawText(cell, Qt::AlignCenter, text);
            p.setPen(current ? highlight : frame);
            p.drawRect(outline);
        } else {
            p.setPen(QColor(135, 135, 130));
            p.drawText(cell, Qt::AlignCenter, text);
            p.drawRect(outline);
        }
    }
}

void CSelUniverseCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->pos();
    if (m_headerRect.contains(point)) {
        m_bBtnPressed = true;
        update();
        return;
    }
    // Stops at the available count, so dimmed cells take no press. Pressing the current cell again
    // emits nothing.
    for (int i = 0; i < m_nNbUniverses; i++) {
        if (m_cellRects[i].contains(point)) {
            if (i != m_nCurUniverse) {
                m_nCurUniverse = i;
                update();
                emit universeChanged(i);
            }
            return;
        }
    }
}

void CSelUniverseCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_bBtnPressed) {
        m_bBtnPressed = false;
        update();
    }
    // Emitted last, when the pressed look is already cleared, so a slot finds the header back in
    // its idle state.
    if (m_headerRect.contains(event->pos()))
        emit buttonPressed();
}
