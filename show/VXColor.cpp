#include "VXColor.h"
#include <QStringList>

CVXColor::CVXColor(QString const& text)
{
    const QStringList parts = text.split('|');
    if (parts.size() != 4)
        return;
    r = (unsigned char)(parts[0].toInt() & 0xFF);
    g = (unsigned char)(parts[1].toInt() & 0xFF);
    b = (unsigned char)(parts[2].toInt() & 0xFF);
    w = (unsigned char)(parts[3].toInt() & 0xFF);
}

QString CVXColor::GetStrColor() const
{
    return QString("%1|%2|%3|%4").arg(r).arg(g).arg(b).arg(w);
}
