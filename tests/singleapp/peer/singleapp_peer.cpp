// The other process of the single-instance tests. Prints what it found, one
// "name=value" per line:
//   singleapp_peer send <key> <text>...    a later start handing texts over
//   singleapp_peer serve <key>             a first instance, until killed
//   singleapp_peer raw <path> <uid> <text>...
//                                          a bare client (as user uid when not
//                                          -1) writing its texts back to back
#include "Common/SingleApp/singleapplication.h"
#include <QCoreApplication>
#include <QLocalSocket>
#include <cstdio>
#include <unistd.h>

namespace {
void Say(QString const& name, QString const& value)
{
    printf("%s=%s\n", qPrintable(name), qPrintable(value));
    fflush(stdout);
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == "send") {
        SingleApplication single(args[2]);
        Say("running", QString::number(single.isRunning()));
        for (int i = 3; i < args.size(); i++)
            Say("sent", QString::number(single.sendMessage(args[i])));
        return 0;
    }
    if (args.size() == 3 && args[1] == "serve") {
        SingleApplication single(args[2]);
        Say("running", QString::number(single.isRunning()));
        return app.exec();
    }
    if (args.size() >= 5 && args[1] == "raw") {
        const int uid = args[3].toInt();
        if (uid >= 0 && (setgid(gid_t(uid)) != 0 || setuid(uid_t(uid)) != 0)) {
            Say("error", "setuid");
            return 1;
        }
        QLocalSocket socket;
        socket.connectToServer(args[2]);
        Say("connected", QString::number(socket.waitForConnected(1000)));
        bool complete = false;
        const QString greeting = readMessage(&socket, &complete, 1000);
        Say("greeting", complete ? greeting : QString("-"));
        // Written even without a greeting: the server must not take them.
        for (int i = 4; i < args.size(); i++)
            writeMessage(&socket, args[i], 1000);
        for (int i = 4; i < args.size(); i++) {
            const QString ack = readMessage(&socket, &complete, 1000);
            Say("ack", complete ? ack : QString("-"));
        }
        return 0;
    }
    fprintf(stderr, "usage: singleapp_peer send|serve|raw ...\n");
    return 2;
}
