#pragma once
#include <QCoreApplication>
#include <QMap>
#include <QStringList>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

// The other process (singleapp_peer beside the test program). The event
// loop runs while it does, so that a first instance in this process serves.
struct PeerProcess {
    QProcess process;

    PeerProcess() { qRegisterMetaType<QProcess::ExitStatus>(); }

    static QString Program() { return QCoreApplication::applicationDirPath() + "/singleapp_peer"; }
    void Start(QStringList const& args)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(Program(), args);
        QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
    }
    // The next "name=value" line it prints.
    QString ReadLine()
    {
        while (!process.canReadLine())
            if (!QSignalSpy(&process, &QProcess::readyReadStandardOutput).wait(20000))
                return QString();
        return QString::fromLocal8Bit(process.readLine()).trimmed();
    }
    // Runs to the end; every value by name, in order.
    QMap<QString, QStringList> Run(QStringList const& args)
    {
        Start(args);
        if (process.state() != QProcess::NotRunning)
            QSignalSpy(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished)).wait(20000);
        QMap<QString, QStringList> values;
        for (QByteArray const& line : process.readAllStandardOutput().split('\n')) {
            const int eq = line.indexOf('=');
            if (eq > 0)
                values[QString::fromLocal8Bit(line.left(eq))] << QString::fromLocal8Bit(line.mid(eq + 1));
        }
        return values;
    }
    ~PeerProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
};

// A key of this test run alone, so that runs side by side never meet.
inline QString TestKey(QString const& name)
{
    return QString("%1%2").arg(name).arg(QCoreApplication::applicationPid());
}
