#include "FadingWnd.h"

CFadingWnd::CFadingWnd(QWidget* parent)
    : CPendingWnd("CFadingWnd", parent)
{
}
