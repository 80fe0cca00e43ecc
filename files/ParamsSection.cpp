// Show parameters section (VXParams): fixture view lock, interface port
// configuration and DMX output mode.
#include "SectionParts.h"
#include "TavrexFile.h"
#include "show/MainHooks.h"
#include "show/Show.h"
#include <QStringList>

namespace {
const int kConfigFields = 6;

QString ConfigText(DeviceConfig const& c)
{
    return QString("%1;%2;%3;%4;%5;%6")
        .arg(c.portAMode)
        .arg(c.portBMode)
        .arg(c.portAUniverse)
        .arg(c.portBUniverse)
        .arg(c.standAloneUniverseA)
        .arg(c.standAloneUniverseB);
}
}

bool ParseDeviceConfig(QString const& text, DeviceConfig& c)
{
    const QStringList f = text.split(';');
    if (f.size() != kConfigFields)
        return false;
    c.portAMode = f[0].toInt();
    c.portBMode = f[1].toInt();
    c.portAUniverse = f[2].toInt();
    c.portBUniverse = f[3].toInt();
    c.standAloneUniverseA = f[4].toInt();
    c.standAloneUniverseB = f[5].toInt();
    return true;
}

void CShow::WriteParams(CTavrexFile& file)
{
    file.InsertParams();
    bool locked = false;
    if (pMainWnd->GetViewLock(locked))
        file.AddParam("VXSceneMoveLocked", locked);
    // Records beyond the open interfaces (loaded, or of an interface gone
    // since) are kept and written again.
    pMainWnd->SaveDmxConfig();
    if (!dmxConfigs.isEmpty()) {
        QStringList records;
        for (DeviceConfig const& c : dmxConfigs)
            records << ConfigText(c);
        file.AddParam("VXDmxConfig", records.join('|'));
    }
    file.AddParam("VXDmxMode", pMainWnd->GetDmxOutputMode());
}

void CShow::ReadParams(CTavrexFile& file)
{
    if (file.SeekParams())
        ReadSharedParams(file, false);
}

void CShow::ReadSharedParams(CVXFile& file, bool olderFormat)
{
    bool dummy = false;
    int locked = 0;
    if (pMainWnd->GetViewLock(dummy) && file.GetParam("VXSceneMoveLocked", locked))
        pMainWnd->SetViewLock(locked != 0);

    QString text;
    if (file.GetParam("VXDmxConfig", text)) {
        for (QString const& part : text.split('|')) {
            DeviceConfig c;
            if (!ParseDeviceConfig(part, c))
                continue;
            // The older player kept universes beyond ours; the last one we have stands in.
            if (olderFormat)
                for (int* u : {&c.portAUniverse, &c.portBUniverse, &c.standAloneUniverseA, &c.standAloneUniverseB})
                    *u = qMin(*u, nbUniverses - 1);
            dmxConfigs.append(c);
        }
    }
    // Records are applied to the interfaces by the main window, which checks
    // their universes against the configured ones.
    int mode = 0;
    if (file.GetParam("VXDmxMode", mode))
        dmxOutputMode = (mode >= 0 && mode <= 2) ? mode : 0; // an unknown mode means interfaces only
}
