#include "VXApplicationFont.h"
#include "base/VXFonts.h"
#include <QApplication>

void VXSetApplicationFont()
{
    // The widgets' call: it also drops the fonts set per widget class.
    QApplication::setFont(VXApplicationFont());
}
