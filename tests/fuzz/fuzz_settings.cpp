// The settings file as the program reads it at start: every line, the
// colour and position preset tables, the live-command triggers built from
// their texts as the live window builds them. The settings are then written
// as at exit and read again, which must give the same file.
#include "FakeSecretStore.h"
#include "FuzzInput.h"
#include "base/IniFile.h"
#include "show/Trigger.h"
#include <QFile>
#include <cstdio>
#include <cstdlib>

namespace {
QByteArray ReadAll(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void BuildTriggers(CIniFile const& ini)
{
    for (int command = 0; command < NbLiveCommands; command++) {
        CVXTrigger t;
        t.SetShortCut(ini.liveShortCuts[command]);
        t.SetMidiTrigger(ini.liveMidiTriggers[command]);
        t.SetDmxTrigger(ini.liveDmxTriggers[command]);
        t.SetSaTrigger(ini.liveSaTriggers[command]);
        t.UpdateStrMidiTrigger();
        t.UpdateStrDmxTrigger();
        (void)t.GetStrTrigger();
        (void)t.SaveMidiTrigger();
        (void)t.SaveDmxTrigger();
        (void)t.SaveSaTrigger();
    }
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitFuzzApplication(false);
    InitKeyMap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = ScratchPath(QStringLiteral("Tavrex.ini"));
    WriteScratch(path, QByteArray(reinterpret_cast<const char*>(data), int(size)));
    CFakeSecretStore secrets;
    CIniFile first;
    first.secretStore = &secrets;
    first.filePath = path;
    first.isKeyName = [](QString const& name) { return keyMap.contains(name); };
    first.Read();
    BuildTriggers(first);
    first.Write();
    const QByteArray written = ReadAll(path);

    CIniFile second;
    second.secretStore = &secrets;
    second.filePath = path;
    second.isKeyName = first.isKeyName;
    second.Read();
    second.Write();
    const QByteArray again = ReadAll(path);
    if (again != written) {
        fprintf(stderr, "settings written again differently:\n%s\n----\n%s\n", written.constData(), again.constData());
        abort();
    }
    return 0;
}
