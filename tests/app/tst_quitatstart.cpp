#include "TestRegistry.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
// Whether SIGTERM is in one of the signal sets of the process's status file
// ("SigCgt:" caught, "SigBlk:" blocked).
bool TermIn(qint64 pid, const char* set)
{
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (QByteArray const& line : status.readAll().split('\n'))
        if (line.startsWith(set))
            return line.mid(int(strlen(set))).trimmed().toULongLong(nullptr, 16) & (1ull << (SIGTERM - 1));
    return false;
}

bool CatchesTerm(qint64 pid) { return TermIn(pid, "SigCgt:"); }

// Whether the launcher has begun loading the program: the quit signals
// blocked, or (were they not) the program's library mapped.
bool LoadsProgram(qint64 pid)
{
    if (TermIn(pid, "SigBlk:"))
        return true;
    QFile maps(QString("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libTavrexProgram");
}

// Waits for ready() in steps of 1 ms, bounded, and no longer than the
// program runs.
template <typename Ready>
bool WaitFor(QProcess& child, Ready ready)
{
    for (int i = 0; i < 120000; i++) {
        if (ready())
            return true;
        if (child.waitForFinished(1))
            return false;
    }
    return false;
}

// Files the start reads, named by the environment: given as a pipe, the
// start waits in its read until the pipe is written. The logging rules are
// read with the first message logged, here the plugin loader's as the
// application object is built; the fonts configuration (the system's own
// included) as the window draws its first text.
struct HeldFile {
    const char* variable;
    QByteArray content;
    const char* logs; // a variable set to 1, or null
};
const HeldFile kLoggingRules{"QT_LOGGING_CONF", "[Rules]\n", "QT_DEBUG_PLUGINS"};
const HeldFile kFontsConf{"FONTCONFIG_FILE",
                          "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\"><fontconfig>"
                          "<include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include></fontconfig>",
                          nullptr};
}

// SIGTERM at any moment of the program's start, from main's first line on,
// ends it with status 0, through the window's own close (its settings
// written), as once it runs.
class TestQuitAtStart : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QString program;

private slots:
    // The program in a folder of its own with the shipped data: it works
    // and writes its settings where it lies.
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        program = folder.filePath("Tavrex");
        if (::link(TAVREX_PROGRAM, QFile::encodeName(program).constData()) != 0)
            QVERIFY(QFile::copy(TAVREX_PROGRAM, program));
        const QDir data(QStringLiteral(TAVREX_SOURCE_DIR "/data"));
        QDirIterator it(data.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString to = folder.filePath(data.relativeFilePath(from));
            QVERIFY(QDir().mkpath(QFileInfo(to).path()));
            QVERIFY(QFile::copy(from, to));
        }
    }

    void sigtermDuringTheStart_data()
    {
        QTest::addColumn<int>("afterMs"); // after the program catches it
        QTest::addColumn<int>("held");    // -1, or the file held
        QTest::newRow("as main begins") << 0 << -1;
        QTest::newRow("20 ms in") << 20 << -1;
        QTest::newRow("200 ms in") << 200 << -1;
        QTest::newRow("1 s in") << 1000 << -1;
        QTest::newRow("while the application object is built") << 0 << 0;
        QTest::newRow("while the window is built") << 0 << 1;
    }
    void sigtermDuringTheStart()
    {
        QFETCH(int, afterMs);
        QFETCH(int, held);
        const bool inRead = held >= 0;
        const HeldFile hold = held == 1 ? kFontsConf : kLoggingRules;
        const QString settings = folder.filePath("Tavrex.ini");
        QFile::remove(settings);
        const QString path = folder.filePath("held.conf");
        QFile::remove(path);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        if (inRead) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            env.insert(hold.variable, path);
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        if (inRead && hold.logs) {
            env.insert(hold.logs, "1");
            child.setStandardErrorFile(QProcess::nullDevice());
        }
        child.setProcessEnvironment(env);
        child.start(program, QStringList());
        QVERIFY(child.waitForStarted());
        const qint64 pid = child.processId();
        int pipe = -1;
        if (inRead)
            QVERIFY(WaitFor(child, [&] {
                pipe = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                return pipe >= 0;
            }));
        else
            QVERIFY(WaitFor(child, [pid] { return CatchesTerm(pid); }));
        if (inRead) {
            // The program may read the file again later: a plain one by
            // then, while its first read waits on the pipe it opened.
            QFile conf(path + ".plain");
            QVERIFY(conf.open(QIODevice::WriteOnly));
            QCOMPARE(conf.write(hold.content), qint64(hold.content.size()));
            conf.close();
            QCOMPARE(::rename(QFile::encodeName(conf.fileName()).constData(), QFile::encodeName(path).constData()), 0);
        }
        if (afterMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
        if (inRead) {
            const ssize_t written = ::write(pipe, hold.content.constData(), size_t(hold.content.size()));
            ::close(pipe);
            QCOMPARE(written, ssize_t(hold.content.size()));
        }
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QVERIFY(QFile::exists(settings));
    }

    // Before any of the program's code runs: its libraries load for 10 ms
    // to over a second. From the launcher's first line a quit waits for the
    // program to catch it. (Before that line lies only the loading of libc.)
    void sigtermWhileTheLibrariesLoad_data()
    {
        QTest::addColumn<int>("afterMs"); // after the loading begins
        for (int ms : {0, 1, 3, 10, 30, 100})
            QTest::addRow("%d ms into the loading", ms) << ms;
    }
    void sigtermWhileTheLibrariesLoad()
    {
        QFETCH(int, afterMs);
        const QString settings = folder.filePath("Tavrex.ini");
        QFile::remove(settings);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        child.start(program, QStringList());
        QVERIFY(child.waitForStarted());
        const qint64 pid = child.processId();
        QVERIFY(WaitFor(child, [pid] { return LoadsProgram(pid); }));
        if (afterMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QVERIFY(QFile::exists(settings));
    }
};

TAVREX_TEST(TestQuitAtStart)
#include "tst_quitatstart.moc"
