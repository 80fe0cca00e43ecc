#include "CursorsWnd.h"

CCursorsWnd::CCursorsWnd(QWidget* parent)
    : CPendingWnd("CCursorsWnd", parent)
{
}
