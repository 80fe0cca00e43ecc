/*
 * Lets the first instance of a program listen on a local socket and later ones send it messages.
 * init looks for a server in this process, then for one in another process, and starts its own if
 * neither exists. The server serves each connection on its own thread: it first sends its key as a
 * greeting, then answers each message with the same text, so the greeting proves a live server and
 * also acknowledges. writeMessage and readMessage define the frame both sides use, a length
 * followed by a serialized string.
 */
#include "singleapplication.h"
#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QHash>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QReadWriteLock>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtEndian>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace {
// Bounds separately the connection, each wait for greeting data and the disconnection.
const int kConnectMs = 200;
const int kAckMs = 500;

// The servers of this process by full key; null where listening failed or
// the server went with the application object.
struct ServerCache {
    QReadWriteLock lock;
    QHash<QString, QPointer<ThreadedLocalServer>> servers;
};
Q_GLOBAL_STATIC(ServerCache, serverCache)

// A peer of another user may reach a socket whose folder or mode was opened
// up; it is refused all the same.
bool PeerIsThisUser(qintptr descriptor)
{
#if defined(Q_OS_LINUX)
    struct ucred cred {};
    socklen_t size = sizeof cred;
    // The kernel supplies these credentials, so the peer cannot choose them. A failed query counts
    // as a refusal.
    if (getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0)
        return false;
    return cred.uid == geteuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    return getpeereid(int(descriptor), &uid, &gid) == 0 && uid == geteuid();
#endif
}

// The user's runtime folder is the user's alone; without one, the temporary
// folder with the user id in the name.
QString SocketPath(QString const& fullKey)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return QDir(runtime).filePath(fullKey);
    return QDir(QDir::tempPath()).filePath(QString("%1_%2").arg(fullKey).arg(geteuid()));
}
}

class SingleApplicationPrivate {
public:
    explicit SingleApplicationPrivate(SingleApplication* owner) : owner(owner) {}

    void init(QString const& rawKey);
    bool connectToServer();

    SingleApplication* owner;
    QString key;
    QString fullKey;
    QString serverName;
    QLocalSocket* clientSocket = nullptr;
    bool running = false;
};

void SingleApplicationPrivate::init(QString const& rawKey)
{
    key = rawKey;
    // The key becomes part of a file name, so only ASCII letters and digits stay: "My App-1" gives
    // "MyApp1". Keys that differ only in other characters name the same instance.
    key.remove(QRegularExpression("[^A-Za-z0-9]"));
    if (key.isEmpty())
        key = "SADEFAULTKEY";
    fullKey = "_sa_" + key + "_" + QString::fromLatin1(QByteArray("kvlogin").toHex());
    serverName = SocketPath(fullKey);

    ServerCache* cache = serverCache();
    // Held for the whole of init, so two threads of this process cannot both start a server for
    // one key.
    QWriteLocker locker(&cache->lock);
    // A second object in the serving process only joins in receiving messages; running stays
    // false, since no other process was found.
    if (ThreadedLocalServer* server = cache->servers.value(fullKey)) {
        QObject::connect(server, &ThreadedLocalServer::messageReceived, owner, &SingleApplication::messageReceived,
            Qt::QueuedConnection);
        return;
    }
    // Two starts at once: the second waits until the first listens, then
    // finds it. A lock left by a crashed start is taken over.
    QLockFile startLock(serverName + ".lock");
    // The lock file is held until init returns, after listen, so a start waiting for it then meets
    // a listening server.
    startLock.tryLock(2000);
    // Only a live server greets; a socket file without one is what a crashed
    // instance left behind.
    if (connectToServer()) {
        running = true;
        return;
    }
    // Reached only when nobody greeted; a leftover socket file would make listen fail.
    QLocalServer::removeServer(serverName);
    // Owned by the application object and not by owner, so it goes on listening after this
    // SingleApplication is destroyed.
    auto* server = new ThreadedLocalServer(key, QCoreApplication::instance());
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(serverName)) {
        qWarning("QLocalServer::listen: %s (Used key is '%s')", qPrintable(server->errorString()), qPrintable(fullKey));
        delete server;
        server = nullptr;
    }
    // After a failed listen this stores null, which the lookup above treats as absent, so a later
    // init tries again.
    cache->servers.insert(fullKey, server);
    if (server)
        QObject::connect(server, &ThreadedLocalServer::messageReceived, owner, &SingleApplication::messageReceived,
            Qt::QueuedConnection);
}

// Reuses an open connection, so sendMessage can call it each time and reconnects only when the
// link is gone. A peer counts as the server only if its greeting equals the key.
bool SingleApplicationPrivate::connectToServer()
{
    if (clientSocket && clientSocket->state() == QLocalSocket::ConnectedState)
        return true;
    if (!clientSocket)
        clientSocket = new QLocalSocket(owner);
    clientSocket->connectToServer(serverName, QIODevice::ReadWrite);
    if (clientSocket->waitForConnected(kConnectMs)) {
        bool complete = false;
        const QString greeting = readMessage(clientSocket, &complete, kConnectMs);
        if (complete && greeting == key)
            return true;
        clientSocket->disconnectFromServer();
        if (clientSocket->state() != QLocalSocket::UnconnectedState)
            clientSocket->waitForDisconnected(kConnectMs);
    }
    // Back to the unconnected state, so that the next call can connect the same socket again.
    clientSocket->abort();
    return false;
}

SingleApplication::SingleApplication(QObject* parent) : SingleApplication(QCoreApplication::applicationName(), parent)
{
}

SingleApplication::SingleApplication(QString const& key, QObject* parent)
    : QObject(parent), d(new SingleApplicationPrivate(this))
{
    d->init(key);
}

SingleApplication::~SingleApplication()
{
    delete d;
}

QString SingleApplication::key() const
{
    return d->key;
}

QString SingleApplication::serverName() const
{
    return d->serverName;
}

bool SingleApplication::isRunning() const
{
    return d->running;
}

bool SingleApplication::isRunning(QString const& key)
{
    SingleApplication app(key);
    return app.isRunning();
}

bool SingleApplication::sendMessage(QString const& key, QString const& message, int timeout)
{
    SingleApplication app(key);
    return app.sendMessage(message, timeout);
}

bool SingleApplication::sendMessage(QString const& message, int timeout)
{
    if (!d->running || !d->connectToServer())
        return false;
    // The timeout covers the writing only; the wait for the answer uses readMessage's default
    // step.
    if (!writeMessage(d->clientSocket, message, timeout))
        return false;
    bool complete = false;
    const QString ack = readMessage(d->clientSocket, &complete);
    return complete && ack == d->key;
}

bool SingleApplication::sendMessage(QString const& message)
{
    return sendMessage(message, kAckMs);
}

bool writeMessage(QLocalSocket* socket, QString const& message, int timeout)
{
    if (!socket || socket->state() != QLocalSocket::ConnectedState)
        return false;
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    // Both sides fix the same stream version, so programs built with different Qt versions still
    // agree on the string format.
    out.setVersion(QDataStream::Qt_5_15);
    // The zero holds the place of the length, which is known only once the string is written.
    // "abc" takes 4 bytes of size and 6 of UTF-16, so the length becomes 10 and the block 14
    // bytes.
    out << qint32(0) << message;
    out.device()->seek(0);
    out << qint32(block.size() - 4);
    if (socket->write(block) != block.size())
        return false;
    // One deadline for the whole block, however many partial writes it takes.
    const QDeadlineTimer deadline(timeout);
    while (socket->bytesToWrite() > 0)
        if (!socket->waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    return true;
}

QString readMessage(QLocalSocket* socket, bool* complete, int stepMs)
{
    if (complete)
        *complete = false;
    if (!socket || socket->state() != QLocalSocket::ConnectedState)
        return QString();
    // stepMs limits each single wait, not the total, so a peer that keeps sending small pieces can
    // take longer.
    while (socket->bytesAvailable() < 4)
        if (!socket->waitForReadyRead(stepMs))
            return QString();
    char head[4];
    socket->read(head, 4);
    // QDataStream writes integers big-endian by default, which is what the length was written
    // with.
    const qint32 length = qFromBigEndian<qint32>(head);
    // The length is the peer's word: a file name is short.
    if (length < 0 || length > MaxMessageFrameBytes) {
        socket->abort();
        return QString();
    }
    while (socket->bytesAvailable() < length)
        if (!socket->waitForReadyRead(stepMs))
            break;
    // After a timeout this reads fewer bytes than announced, and the size check below rejects the
    // frame.
    const QByteArray data = socket->read(length);
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_5_15);
    QString text;
    in >> text;
    // The frame must hold exactly one string: a short, damaged or overlong one leaves complete
    // false.
    if (data.size() == length && in.status() == QDataStream::Ok && in.atEnd()) {
        if (complete)
            *complete = true;
    } else {
        // What follows a cut frame cannot be told from a frame start.
        socket->abort();
    }
    return text;
}

ThreadedLocalServer::ThreadedLocalServer(QString const& greeting, QObject* parent)
    : QLocalServer(parent), greeting(greeting)
{
}

ThreadedLocalServer::~ThreadedLocalServer()
{
    // A connection still served ends with its server.
    for (LocalThread* thread : findChildren<LocalThread*>()) {
        // quit ends the thread's event loop, and wait is needed because destroying a QThread that
        // still runs aborts the program.
        thread->quit();
        thread->wait();
    }
}

// QLocalServer calls this for each new connection. The thread deletes itself once finished, or
// goes with the server as its child.
void ThreadedLocalServer::incomingConnection(quintptr socketDescriptor)
{
    auto* thread = new LocalThread(socketDescriptor, greeting, this);
    connect(thread, &LocalThread::messageReceived, this, &ThreadedLocalServer::messageReceived);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
}

LocalThread::LocalThread(quintptr socketDescriptor, QString const& greeting, QObject* parent)
    : QThread(parent), socketDescriptor(socketDescriptor), greeting(greeting)
{
}

void LocalThread::run()
{
    // Local to run, so the socket is created and destroyed on the thread that uses it.
    QLocalSocket local;
    socket = &local;
    // The socket lives in this thread: its signals are handled here.
    connect(&local, SIGNAL(readyRead()), this, SLOT(readyRead()), Qt::DirectConnection);
    // The LocalThread object belongs to the thread that created it, so a queued connection would
    // run the slot over there.
    connect(&local, SIGNAL(disconnected()), this, SLOT(quit()), Qt::DirectConnection);
    if (local.setSocketDescriptor(qintptr(socketDescriptor), QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
        // Checked before the greeting, so a peer of another user receives nothing.
        if (!PeerIsThisUser(qintptr(socketDescriptor)))
            local.abort();
        else if (local.state() == QLocalSocket::ConnectedState && writeMessage(&local, greeting, kAckMs))
            exec();
    }
    // Destroying a connected socket can still emit disconnected, which must no longer reach this
    // object.
    disconnect(&local, nullptr, this, nullptr);
    socket = nullptr;
}

void LocalThread::readyRead()
{
    // Several frames may have arrived under one signal; each is read, acknowledged and passed on
    // in turn.
    while (socket->bytesAvailable() > 0) {
        bool complete = false;
        const QString message = readMessage(socket, &complete);
        if (!complete)
            break;
        // The acknowledgement goes out before the signal, so it tells the sender that the message
        // arrived, not that it was handled.
        writeMessage(socket, greeting, kAckMs);
        emit messageReceived(message);
    }
}
