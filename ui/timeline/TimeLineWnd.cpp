#include "TimeLineWnd.h"

CTimeLineWnd::CTimeLineWnd(QWidget* parent)
    : CPendingWnd("CTimeLineWnd", parent)
{
}
