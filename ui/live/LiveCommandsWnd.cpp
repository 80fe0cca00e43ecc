#include "LiveCommandsWnd.h"

CLiveCommandsWnd::CLiveCommandsWnd(QWidget* parent)
    : CPendingWnd("CLiveCommandsWnd", parent)
{
}
