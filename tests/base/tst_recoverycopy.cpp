#include "OpenWatch.h"
#include "TestRegistry.h"
#include "base/RecoveryCopy.h"
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {
QByteArray Read(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
}
}

class TestRecoveryCopy : public QObject {
    Q_OBJECT
private slots:
    // A folder that refuses passes the copy to the next; a name taken, by a
    // file or a folder, is left as it is for the next number.
    void foldersAndNamesInTurn()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("b/show-recovered-2.kv3");
        QFile older(dir.filePath("b/show-recovered.kv3"));
        QVERIFY(older.open(QIODevice::WriteOnly) && older.write("older") == 5);
        older.close();
        QString error;
        const QString path = WriteRecoveryCopy({dir.filePath("missing"), dir.filePath("b")}, "show", "kv3", "new", error);
        QCOMPARE(path, dir.filePath("b/show-recovered-3.kv3"));
        QVERIFY(error.isEmpty());
        QCOMPARE(Read(path), QByteArray("new"));
        QCOMPARE(Read(older.fileName()), QByteArray("older"));

        // Every folder refuses: each one's reason, and nothing written.
        QVERIFY(WriteRecoveryCopy({dir.filePath("missing"), dir.filePath("gone")}, "show", "kv3", "x", error).isEmpty());
        QVERIFY2(error.contains(QDir::toNativeSeparators(dir.filePath("missing")) + ": ")
                     && error.contains(QDir::toNativeSeparators(dir.filePath("gone")) + ": "),
                 qPrintable(error));
    }

    // A folder whose disk does not answer is given up for the next one;
    // its write, once the disk answers, is left to go on.
    void stalledFolderGivenUp()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("a");
        QDir(dir.path()).mkpath("b");
        QSemaphore release;
        QSemaphore done;
        const QString stalled = QDir(dir.filePath("a")).absolutePath();
        recoveryBeforeWrite = [&](QString const& folder) {
            if (folder == stalled) {
                release.acquire();
                done.release();
            }
        };
        // The program's own wait: the folder that answers must be written
        // within it however slow the machine is, so it is not shortened.
        const auto restore = qScopeGuard([] { recoveryBeforeWrite = nullptr; });
        QString error;
        const QString path = WriteRecoveryCopy({dir.filePath("a"), dir.filePath("b")}, "show", "kv3", "new", error);
        QCOMPARE(path, dir.filePath("b/show-recovered.kv3"));
        QCOMPARE(Read(path), QByteArray("new"));
        release.release();
        QVERIFY(done.tryAcquire(1, 10000));
        QTRY_COMPARE(Read(dir.filePath("a/show-recovered.kv3")), QByteArray("new"));
    }

    // A name is claimed only by creating its file new: a link under it,
    // pointing nowhere yet, is a name taken, never written through; also
    // one made at the open itself, after any look the code took first.
    void linkUnderTheNameIsNotFollowed_data()
    {
        QTest::addColumn<bool>("atTheOpen");
        QTest::newRow("left before") << false;
        QTest::newRow("made at the open") << true;
    }
    void linkUnderTheNameIsNotFollowed()
    {
        QFETCH(bool, atTheOpen);
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("shows");
        const QString target = dir.filePath("elsewhere.kv3");
        const QString name = dir.filePath("shows/show-recovered.kv3");
        const QByteArray nameBytes = QFile::encodeName(name);
        int opens = 0;
        std::unique_ptr<OpenWatch> watch;
        if (atTheOpen) {
            watch.reset(new OpenWatch([&](const char* path, int) {
                if (nameBytes == path && opens++ == 0)
                    QFile::link(target, name);
            }));
        } else {
            QVERIFY(QFile::link(target, name));
        }
        QString error;
        const QString path = WriteRecoveryCopy({dir.filePath("shows"), dir.path()}, "show", "kv3", "new", error);
        watch.reset();
        QVERIFY(!atTheOpen || opens > 0);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(path != name);
        QCOMPARE(Read(path), QByteArray("new"));
    }

    // Processes quitting together over the same show: every copy gets a name
    // of its own, none written over another.
    void processesNeverShareAName()
    {
        QTemporaryDir dir;
        const QString start = dir.filePath("start");
        const int peers = 4;
        const int copies = 15;
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int p = 0; p < peers; p++) {
            processes.emplace_back(new QProcess);
            processes.back()->start(QCoreApplication::applicationDirPath() + "/recovery_peer",
                                    {dir.path(), QString("peer%1").arg(p), QString::number(copies), start});
            QVERIFY(processes.back()->waitForStarted());
        }
        QFile(start).open(QIODevice::WriteOnly);
        QStringList printed;
        for (auto& process : processes) {
            QVERIFY(process->waitForFinished(60000));
            QCOMPARE(process->exitCode(), 0);
            printed << QString::fromUtf8(process->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        }
        QCOMPARE(printed.size(), peers * copies);
        QCOMPARE(QSet<QString>(printed.begin(), printed.end()).size(), peers * copies);
        QSet<QByteArray> found;
        for (QString const& file : QDir(dir.path()).entryList({"show-recovered*"}, QDir::Files))
            found << Read(dir.filePath(file)).trimmed();
        QCOMPARE(found.size(), peers * copies);
        for (int p = 0; p < peers; p++)
            for (int n = 0; n < copies; n++)
                QVERIFY(found.contains(QString("peer%1 %2").arg(p).arg(n).toUtf8()));
    }
};
TAVREX_TEST(TestRecoveryCopy)
#include "tst_recoverycopy.moc"
