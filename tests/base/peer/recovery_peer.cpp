// The other processes of the recovery copy tests:
//   recovery_peer <folder> <tag> <copies> <start file>
// waits for the start file, then writes <copies> recovery copies of "show"
// into the folder, each "<tag> <n>" padded to 256 KiB, and prints their paths.
#include "base/RecoveryCopy.h"
#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    while (!QFile::exists(args[4]))
        QThread::usleep(200);
    for (int n = 0; n < args[3].toInt(); n++) {
        QByteArray bytes = (args[2] + QStringLiteral(" %1").arg(n)).toUtf8();
        bytes.append(QByteArray(256 * 1024 - bytes.size(), ' '));
        QString error;
        const QString path = WriteRecoveryCopy({args[1]}, QStringLiteral("show"), QStringLiteral("kv3"), bytes, error);
        if (path.isEmpty())
            return 1;
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
