/*
 * Resizing centres the arrow's rectangle along the bar, painting draws from it, and a press only
 * emits a signal.
 */
#include "VXSplitBar.h"
#include <QPainter>

CVXSplitBar::CVXSplitBar(QWidget* parent)
    : QWidget(parent)
{
}

void CVXSplitBar::mousePressEvent(QMouseEvent*)
{
    // Sends the layout shown now, not the one wanted.
    emit vxSplitPressed(bVertical);
}

void CVXSplitBar::paintEvent(QPaintEvent*)
{
    static const QPixmap up(":/Tavrex/Images/Icons/SmallUp.png");
    static const QPixmap right(":/Tavrex/Images/Icons/SmallRight.png");
    QPainter p(this);
    if (bVertical)
        p.drawPixmap(arrowRect.left() - 4, arrowRect.top(), right);
    else
        p.drawPixmap(arrowRect.left(), arrowRect.top() - 3, up);
}

void CVXSplitBar::resizeEvent(QResizeEvent*)
{
    arrowRect = QRect(QPoint(0, 0), QPoint(width() - 1, height() - 1));
    // The arrow sits in the middle of the bar's length.
    if (bVertical) {
        // A bar 345 high gives top 168 and bottom 177, ten rows as QRect counts both ends.
        arrowRect.setTop((height() - 1 - 8) / 2);
        arrowRect.setBottom(arrowRect.top() + 9);
    } else {
        arrowRect.setLeft((width() - 1 - 8) / 2);
        arrowRect.setRight(arrowRect.left() + 9);
    }
}
