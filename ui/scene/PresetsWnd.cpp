#include "PresetsWnd.h"

CPresetsWnd::CPresetsWnd(QWidget* parent)
    : CPendingWnd("CPresetsWnd", parent)
{
}
