/*
 * Supplies the edition's fixed name and version text, and rewrites model names inside a caller's
 * string from a constant table.
 */
#include "Product.h"

const char* const kProductName = "Marlo DMX 1024";

QString GetSoftwareVersion()
{
    return QString("Version %1.%2.%3").arg(1).arg(2).arg(2);
}

void SetProductRef(QString& text)
{
    static const char* const names[][2] = {
        {"Rondel DMX", "Marlo DMX 1024"},
        {"Vextor 512", "Quorra Desk 512"},
        {"Vextor 1024", "Quorra Desk 1024"},
        {"VX 128", "Quorra Desk 128"},
        {"VXSA TRIG", "Quorra Desk 128"},
        {"VXSA 512", "Quorra Solo 512"},
        {"VXSA 1024", "Quorra Solo 1024"},
        {"SKEIN16", "Quorra Desk Artnet/DMX"},
        {"SKEIN32", "Quorra Desk Artnet/DMX"},
        {"VXSA WIFI", "Quorra Solo WIFI"},
    };
    // Each row rescans the text already changed, so a replacement containing a later row's old
    // name would be replaced again.
    for (auto const& row : names)
        text.replace(QLatin1String(row[0]), QLatin1String(row[1]), Qt::CaseSensitive);
}
