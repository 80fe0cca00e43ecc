#include "TimeLineHeader.h"
#include "TimeLineCtrl.h"
#include "show/TimeLine.h"
#include <QPainter>

CTimeLineHeader::CTimeLineHeader(CTimeLineCtrl* blockArea, QWidget* parent) : QWidget(parent), ctrl(blockArea)
{
    setFixedWidth(200);
}

void CTimeLineHeader::UpdateRects()
{
    ctrl->UpdateLines();
    setMinimumHeight(ctrl->minimumHeight());
    update();
}

void CTimeLineHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(180, 180, 180));
    for (CTimeLine* line : ctrl->state.lines) {
        const QRect r(0, line->rect.top(), width(), line->rect.height());
        painter.setPen(QColor(50, 50, 50));
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawText(r.adjusted(8, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, line->name);
    }
}
