#include "FakeSecretStore.h"
#include "FileSizeLimit.h"
#include "OpenWatch.h"
#include "TestRegistry.h"
#include "base/IniFile.h"
#include "base/SecretStore.h"
#include "base/VXTranslate.h"
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QSemaphore>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <thread>
#include <vector>

namespace {
using FakeStore = CFakeSecretStore;

QString Repeat(QString const& item, int count, QString const& sep)
{
    return QStringList(QVector<QString>(count, item).toList()).join(sep);
}

// The file a fresh settings object writes, with the given language.
QString DefaultFile(int language)
{
    return QString("Language=%1\n").arg(language)
        + "NbUniverses=4\nNbDmxRows=16\nWChanAuto=0\nStayOnTop=0\nStartScenes=1\nLastShow=1|\n"
          "PTPrecision=8\n2DViewRender=2\nWindowParams=0|0|1\nLiveOptWnd=-1\nSendEditDmx=1\n"
          "SelectNI=0||0|\n"
          "NetworkConfig=1|ssid||ssid||1|1|1|192.168.0.2|255.255.255.0|192.168.0.1\n"
          "RecordConfig=40|1|0|0|60|0|100\n"
        + "ClrPresets=" + Repeat("16777215", 16, "|") + "\n"
        + "PosPresets=" + Repeat("32767;32767", 10, "|") + "\n"
        + "LiveShortCuts=" + Repeat("", 12, "|") + "\n"
        + "LiveMidiTriggers=" + Repeat("", 12, ";") + "\n"
        + "LiveDmxTriggers=" + Repeat("", 12, ";") + "\n"
        + "LiveSaTriggers=" + Repeat("", 12, ";") + "\n"
        + "LiveAutoReleases=" + Repeat("0", 12, "|") + "\n";
}
}

class TestIniFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    FakeStore store;

    QString Path() const { return dir.path() + "/Tavrex.ini"; }

    void Prepare(CIniFile& ini)
    {
        ini.filePath = Path();
        ini.secretStore = &store;
    }

    void WriteFile(QByteArray const& text)
    {
        QFile file(Path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QString FileText()
    {
        QFile file(Path());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QString WrittenValue(QString const& key)
    {
        for (QString const& line : FileText().split('\n'))
            if (line.startsWith(key + "="))
                return line.mid(key.size() + 1);
        return "<missing>";
    }

private slots:
    void init()
    {
        QFile::remove(Path());
        store = FakeStore();
    }

    void missingFileGivesDefaults()
    {
        CIniFile ini;
        Prepare(ini);
        ini.nbUniverses = 9;
        ini.Read();
        QCOMPARE(ini.nbUniverses, 9);
        QVERIFY(!ini.secretStoreDown);
        QCOMPARE(ini.adHocKey, QString("5937152864"));
        QCOMPARE(ini.routerKey, QString("qam"));
        CIniFile fresh;
        Prepare(fresh);
        fresh.Write();
        QCOMPARE(FileText(), DefaultFile(CVXTranslate::GetLanguage()));
    }

    // What a crashed write leaves (NUL bytes) is read up to a bound: a file
    // past it counts as no settings, one at it is read.
    void oversizedFileReadsAsNoSettings_data()
    {
        QTest::addColumn<int>("extra");
        QTest::addColumn<int>("universes");
        QTest::newRow("at the bound") << 0 << 8;
        QTest::newRow("past the bound") << 1 << 4;
    }
    void oversizedFileReadsAsNoSettings()
    {
        QFETCH(int, extra);
        QFETCH(int, universes);
        const QByteArray line = "\nNbUniverses=8\n";
        WriteFile(QByteArray(int(CIniFile::MaxFileBytes) - line.size() + extra, '\0') + line);
        CIniFile ini;
        Prepare(ini);
        ini.Read();
        QCOMPARE(ini.nbUniverses, universes);
    }

    void roundTripEveryKey()
    {
        CIniFile a;
        Prepare(a);
        CVXTranslate::SetLanguage(5);
        a.nbUniverses = 12;
        a.nbDmxRows = 3;
        a.wChanAuto = a.stayOnTop = true;
        a.startScenes = a.sendEditDmx = a.startLastShow = false;
        a.lastShow = "/shows/a=b|c.kv3";
        a.ptPrecision = 2;
        a.viewRender = 3;
        a.curPage = 2;
        a.curToolTab = 1;
        a.bVertLayout = false;
        a.splitterSizes = {300, 900};
        a.liveOptWnd = 250;
        a.selectNIDevices = true;
        a.niDevicesAddress = "10.0.0.5";
        a.niArtNetAddress = "2.0.0.1";
        a.netAdHoc = false;
        a.adHocSsid = "rig";
        a.adHocKey = "0123456789";
        a.routerSsid = "venue";
        a.routerKey = "p;a=s|s";
        a.routerSecurity = 2;
        a.routerKeyIndex = 3;
        a.dhcp = false;
        a.ipAddress = "192.168.1.9";
        a.netMask = "255.255.0.0";
        a.gateway = "192.168.1.1";
        a.recPeriod = 500;
        a.recFade = false;
        a.recAutoStart = a.recStopOnTime = a.recStopOnSteps = true;
        a.recTime = 30;
        a.recSteps = 7;
        a.clrPresets[0] = QColor(1, 2, 3);
        a.clrPresets[15] = QColor(255, 0, 128);
        a.posPresets[0] = QPoint(0, 65535);
        a.posPresets[9] = QPoint(100, 200);
        a.liveShortCuts[LiveBlackOut] = "F1";
        a.liveMidiTriggers[LiveBlackOut] = "1|0|60|1|127";
        a.liveDmxTriggers[LiveSpeed] = "2|1|9|0|10|20";
        a.liveSaTriggers[LiveCommonSpeed] = "1|2|3";
        a.liveAutoReleases[LivePause] = true;
        a.Write();

        QVERIFY(!FileText().contains("0123456789"));
        QVERIFY(!FileText().contains("p;a=s|s"));
        QCOMPARE(FileText().count('\n'), 22);
        QVERIFY(!FileText().contains('\r'));

        CVXTranslate::SetLanguage(0);
        CIniFile b;
        Prepare(b);
        b.Read();
        QCOMPARE(CVXTranslate::GetLanguage(), 5);
        QCOMPARE(b.nbUniverses, a.nbUniverses);
        QCOMPARE(b.nbDmxRows, a.nbDmxRows);
        QCOMPARE(b.wChanAuto, true);
        QCOMPARE(b.stayOnTop, true);
        QCOMPARE(b.startScenes, false);
        QCOMPARE(b.sendEditDmx, false);
        QCOMPARE(b.startLastShow, false);
        QCOMPARE(b.lastShow, a.lastShow);
        QCOMPARE(b.ptPrecision, a.ptPrecision);
        QCOMPARE(b.viewRender, a.viewRender);
        QCOMPARE(b.curPage, a.curPage);
        QCOMPARE(b.curToolTab, a.curToolTab);
        QCOMPARE(b.bVertLayout, false);
        QCOMPARE(b.splitterSizes, a.splitterSizes);
        QCOMPARE(b.liveOptWnd, a.liveOptWnd);
        QCOMPARE(b.selectNIDevices, true);
        QCOMPARE(b.selectNIArtNet, false);
        QCOMPARE(b.niDevicesAddress, a.niDevicesAddress);
        QCOMPARE(b.niArtNetAddress, a.niArtNetAddress);
        QCOMPARE(b.netAdHoc, false);
        QCOMPARE(b.adHocSsid, a.adHocSsid);
        QCOMPARE(b.adHocKey, a.adHocKey);
        QCOMPARE(b.routerSsid, a.routerSsid);
        QCOMPARE(b.routerKey, a.routerKey);
        QCOMPARE(b.routerSecurity, a.routerSecurity);
        QCOMPARE(b.routerKeyIndex, a.routerKeyIndex);
        QCOMPARE(b.dhcp, false);
        QCOMPARE(b.ipAddress, a.ipAddress);
        QCOMPARE(b.netMask, a.netMask);
        QCOMPARE(b.gateway, a.gateway);
        QCOMPARE(b.recPeriod, a.recPeriod);
        QCOMPARE(b.recFade, false);
        QCOMPARE(b.recAutoStart, true);
        QCOMPARE(b.recStopOnTime, true);
        QCOMPARE(b.recTime, a.recTime);
        QCOMPARE(b.recStopOnSteps, true);
        QCOMPARE(b.recSteps, a.recSteps);
        QVERIFY(b.clrPresets == a.clrPresets);
        QVERIFY(b.posPresets == a.posPresets);
        QVERIFY(b.liveShortCuts == a.liveShortCuts);
        QVERIFY(b.liveMidiTriggers == a.liveMidiTriggers);
        QVERIFY(b.liveDmxTriggers == a.liveDmxTriggers);
        QVERIFY(b.liveSaTriggers == a.liveSaTriggers);
        QVERIFY(b.liveAutoReleases == a.liveAutoReleases);
        CVXTranslate::SetLanguage(0);
    }

    // Each row: a file, then the value that reading it and writing it back
    // gives for one key.
    void readBack_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        const QString defNet = "1|ssid||ssid||1|1|1|192.168.0.2|255.255.255.0|192.168.0.1";
        const QString whites14 = Repeat("16777215", 14, "|");
        QTest::newRow("network, 10 fields") << QByteArray("NetworkConfig=0|a||b||2|3|0|1|2\n") << "NetworkConfig" << defNet;
        QTest::newRow("network, 12 fields") << QByteArray("NetworkConfig=0|a||b||2|3|0|1|2|3|4\n") << "NetworkConfig" << defNet;
        QTest::newRow("record, 6 fields") << QByteArray("RecordConfig=100|0|1|1|5|1\n") << "RecordConfig" << "40|1|0|0|60|0|100";
        QTest::newRow("select, 3 fields") << QByteArray("SelectNI=1|a|1\n") << "SelectNI" << "0||0|";
        QTest::newRow("releases, 11") << QByteArray("LiveAutoReleases=1|1|1|1|1|1|1|1|1|1|1\n") << "LiveAutoReleases" << Repeat("0", 12, "|");
        QTest::newRow("midi, 13") << QByteArray("LiveMidiTriggers=1|0|60|1|127;;;;;;;;;;;;\n") << "LiveMidiTriggers" << Repeat("", 12, ";");
        QTest::newRow("window params, 2") << QByteArray("WindowParams=3|4\n") << "WindowParams" << "0|0|1";
        QTest::newRow("window params, sizes") << QByteArray("WindowParams=3|4|0|10|x\n") << "WindowParams" << "3|4|0|10|0";
        QTest::newRow("colours, two") << QByteArray("ClrPresets=255|65280\n") << "ClrPresets" << "255|65280|" + whites14;
        QTest::newRow("positions, second bad")
            << QByteArray("PosPresets=100;200|300\n") << "PosPresets" << "100;200|" + Repeat("32767;32767", 9, "|");
        QTest::newRow("CRLF") << QByteArray("StayOnTop=1\r\nNbUniverses=7\r\n") << "NbUniverses" << "7";
        QTest::newRow("later line wins") << QByteArray("NbUniverses=7\nNbUniverses=8\n") << "NbUniverses" << "8";
        QTest::newRow("key case") << QByteArray("nbuniverses=7\n") << "NbUniverses" << "4";
        QTest::newRow("key not trimmed") << QByteArray("NbUniverses =7\n") << "NbUniverses" << "4";
        QTest::newRow("starts with =") << QByteArray("=NbUniverses=7\n") << "NbUniverses" << "4";
        QTest::newRow("not a number") << QByteArray("NbDmxRows=abc\n") << "NbDmxRows" << "1";
        QTest::newRow("flag 2 is off") << QByteArray("SendEditDmx=2\n") << "SendEditDmx" << "0";
        QTest::newRow("language 13") << QByteArray("Language=3\nLanguage=13\n") << "Language" << "3";
        QTest::newRow("language -1") << QByteArray("Language=4\nLanguage=-1\n") << "Language" << "4";
        QTest::newRow("language text") << QByteArray("Language=4\nLanguage=fr\n") << "Language" << "0";
        QTest::newRow("last show with |") << QByteArray("LastShow=0|/a|b.kv3\n") << "LastShow" << "0|/a|b.kv3";
        QTest::newRow("last show, 1 part") << QByteArray("LastShow=0\n") << "LastShow" << "1|";
        // Out-of-range values come back within what the options offer.
        QTest::newRow("universes high") << QByteArray("NbUniverses=2000000000\n") << "NbUniverses" << "32";
        QTest::newRow("universes low") << QByteArray("NbUniverses=-3\n") << "NbUniverses" << "1";
        QTest::newRow("render 9") << QByteArray("2DViewRender=9\n") << "2DViewRender" << "4";
        QTest::newRow("render 0") << QByteArray("2DViewRender=0\n") << "2DViewRender" << "1";
        QTest::newRow("rows 999") << QByteArray("NbDmxRows=999\n") << "NbDmxRows" << "16";
        QTest::newRow("precision 11") << QByteArray("PTPrecision=11\n") << "PTPrecision" << "10";
        QTest::newRow("live options -7") << QByteArray("LiveOptWnd=-7\n") << "LiveOptWnd" << "-1";
        QTest::newRow("record ranges") << QByteArray("RecordConfig=1|1|0|1|9999|1|-5\n") << "RecordConfig" << "40|1|0|1|600|1|0";
        QTest::newRow("network bytes") << QByteArray("NetworkConfig=0|a||b||300|0|0|1|2|3\n") << "NetworkConfig" << "0|a||b||2|1|0|1|2|3";
        QTest::newRow("positions range")
            << QByteArray("PosPresets=-5;70000\n") << "PosPresets" << "0;65535|" + Repeat("32767;32767", 9, "|");
        QTest::newRow("many splitter sizes")
            << QByteArray("WindowParams=0|0|1|" + Repeat("5", 1000, "|").toLatin1() + "\n") << "WindowParams" << "0|0|1|" + Repeat("5", 16, "|");
        // With the key map {A, F1}: an unknown key resets its whole trigger,
        // so it undoes an earlier MIDI line; a known one keeps it.
        QTest::newRow("unknown key after MIDI")
            << QByteArray("LiveMidiTriggers=1|0|60|1|127;;;;;;;;;;;\nLiveShortCuts=Q|||||||||||\n") << "LiveMidiTriggers" << Repeat("", 12, ";");
        QTest::newRow("known key after MIDI")
            << QByteArray("LiveMidiTriggers=1|0|60|1|127;;;;;;;;;;;\nLiveShortCuts=F1|||||||||||\n") << "LiveMidiTriggers" << "1|0|60|1|127" + Repeat("", 12, ";");
        QTest::newRow("unknown key dropped")
            << QByteArray("LiveShortCuts=|Q|A|||||||||\n") << "LiveShortCuts" << "||A" + Repeat("", 10, "|");
    }
    void readBack()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, key);
        QFETCH(QString, value);
        WriteFile(file);
        CVXTranslate::SetLanguage(0);
        CIniFile ini;
        Prepare(ini);
        ini.isKeyName = [](QString const& name) { return name == "A" || name == "F1"; };
        ini.Read();
        ini.Write();
        QCOMPARE(WrittenValue(key), value);
        CVXTranslate::SetLanguage(0);
    }

    // An older file holds the keys in the clear: they are taken from it,
    // then moved to the store and blanked in the file.
    void clearKeysMoveToStore()
    {
        store.values["NetworkConfig/RouterKey"] = "stored";
        WriteFile("NetworkConfig=1|ssid|9876543210|ssid||1|1|1|a|b|c\n");
        CIniFile ini;
        Prepare(ini);
        ini.Read();
        QCOMPARE(ini.adHocKey, QString("9876543210"));
        QCOMPARE(ini.routerKey, QString("stored"));
        ini.Write();
        QVERIFY(!FileText().contains("9876543210"));
        QCOMPARE(store.values.value("NetworkConfig/AdHocKey"), QString("9876543210"));
    }

    // Without an answering store the keys last for the session: nothing is
    // written in the clear, and the store is not asked again and again.
    void storeDownKeepsKeysForSession()
    {
        store.answers = false;
        CIniFile ini;
        Prepare(ini);
        ini.Read();
        QVERIFY(ini.secretStoreDown);
        QCOMPARE(ini.adHocKey, QString("5937152864"));
        ini.routerKey = "session-only";
        ini.Write();
        QCOMPARE(store.calls, 1);
        QCOMPARE(ini.routerKey, QString("session-only"));
        QVERIFY(!FileText().contains("session-only"));
        QVERIFY(!FileText().contains("5937152864"));

        CIniFile noStore;
        noStore.filePath = Path();
        noStore.Read();
        QVERIFY(noStore.secretStoreDown);
    }

    // A write that fails part way (here: the file size limit) keeps the old file.
    void failedWriteKeepsOldFile()
    {
        CIniFile ini;
        Prepare(ini);
        ini.Write();
        const QString before = FileText();
        QVERIFY(before.size() > 200);

        ini.nbUniverses = 8;
        {
            FileSizeLimit limit(100); // below the file's size, and within Qt's write buffer
            ini.Write();
        }
        QCOMPARE(FileText(), before);

        ini.Write();
        QCOMPARE(WrittenValue("NbUniverses"), QString("8"));
    }

    // Processes of one show started together and quitting one after the
    // other each keep the notes the others wrote: the next start names every
    // copy and what could not be kept, once. Notes a process was told at its
    // start go with its write; notes written after its start stay.
    void recoveryNotesOfProcessesQuittingTogether()
    {
        CIniFile told;
        Prepare(told);
        told.recovered = QStringList{"old.kv3"};
        told.Write();
        std::vector<std::unique_ptr<CIniFile>> processes;
        for (int i = 0; i < 4; i++) {
            processes.emplace_back(new CIniFile);
            Prepare(*processes.back());
            processes.back()->Read();
            QCOMPARE(processes.back()->recovered, QStringList{"old.kv3"});
            processes.back()->recovered.clear();
        }
        for (int i = 0; i < 4; i++) {
            processes[i]->recovered = QStringList{QString("show-recovered-%1.kv3").arg(i)};
            if (i == 2)
                processes[i]->notKept = QStringList{"Spot.kvp: disk full"};
            processes[i]->Write();
        }
        CIniFile next;
        Prepare(next);
        next.Read();
        QCOMPARE(next.recovered, QStringList({"show-recovered-0.kv3", "show-recovered-1.kv3", "show-recovered-2.kv3",
                                              "show-recovered-3.kv3"}));
        QCOMPARE(next.notKept, QStringList{"Spot.kvp: disk full"});
        next.recovered.clear();
        next.notKept.clear();
        next.Write();
        CIniFile after;
        Prepare(after);
        after.Read();
        QVERIFY(after.recovered.isEmpty() && after.notKept.isEmpty());
    }

    // Two processes quitting at once really overlap: the first is held at
    // its write, after it read the notes, until the second has tried the
    // lock twice (one failed try is a wait, not a give-up). The second must
    // not reach its own write meanwhile, and the next start names both.
    void recoveryNotesOfOverlappingWriters()
    {
        CIniFile told;
        Prepare(told);
        told.recovered = QStringList{"old.kv3"};
        told.Write();
        // A save writes into the settings' folder, maybe as a file without a name.
        const QByteArray folder = QFile::encodeName(dir.path());
        const QByteArray lock = QFile::encodeName(Path()) + ".lock";
        QSemaphore firstHeld;
        QSemaphore releaseFirst;
        enum { NotYet, Held, Released };
        std::atomic<int> first {NotYet};
        std::atomic<bool> overlap {false};
        // Which writer a thread is: 0 for the test's own.
        static thread_local int writer = 0;
        int secondTries = 0;
        OpenWatch watch([&](const char* path, int flags) {
            if ((flags & O_ACCMODE) == O_RDONLY || std::strncmp(path, folder.constData(), size_t(folder.size())) != 0)
                return;
            const bool isLock = lock == path;
            if (writer == 1 && !isLock && first == NotYet) {
                first = Held;
                firstHeld.release();
                releaseFirst.tryAcquire(1, 60000);
            } else if (writer == 2 && first == Held && (!isLock || ++secondTries == 2)) {
                overlap = !isLock;
                first = Released;
                releaseFirst.release();
            }
        });
        CFakeSecretStore stores[2];
        std::unique_ptr<CIniFile> writers[2];
        for (int i = 0; i < 2; i++) {
            writers[i].reset(new CIniFile);
            writers[i]->filePath = Path();
            writers[i]->secretStore = &stores[i];
            writers[i]->Read();
            writers[i]->recovered = QStringList{QString("show-recovered-%1.kv3").arg(i)};
        }
        std::thread a([&] {
            writer = 1;
            writers[0]->Write();
        });
        firstHeld.tryAcquire(1, 60000);
        std::thread b([&] {
            writer = 2;
            writers[1]->Write();
        });
        a.join();
        b.join();
        QVERIFY(first == Released);
        QVERIFY2(!overlap, "the second writer wrote while the first was writing");
        CIniFile next;
        Prepare(next);
        next.Read();
        QCOMPARE(next.recovered, QStringList({"show-recovered-0.kv3", "show-recovered-1.kv3"}));
    }
};

TAVREX_TEST(TestIniFile)
#include "tst_inifile.moc"
