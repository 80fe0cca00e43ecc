#include "PagesWnd.h"

CPagesWnd::CPagesWnd(QWidget* parent)
    : CPendingWnd("CPagesWnd", parent)
{
}
