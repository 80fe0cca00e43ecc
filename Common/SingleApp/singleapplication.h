#pragma once
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QThread>

class QLocalSocket;
class SingleApplicationPrivate;

// Frames on the local socket: a big-endian qint32 with the size of what
// follows, then the text in data-stream form (quint32 byte length, UTF-16).
// A frame longer than this is refused and its connection dropped.
enum { MaxMessageFrameBytes = 64 * 1024 };
// False when the socket is missing or not connected, or not every byte was
// written within timeout ms.
bool writeMessage(QLocalSocket* socket, QString const& message, int timeout);
// One frame; complete is false when none came within the steps of stepMs, or
// it was cut short or malformed (then the connection is dropped).
QString readMessage(QLocalSocket* socket, bool* complete, int stepMs = 250);

// Finds out whether this user already runs an instance under the key and,
// if so, hands it texts; the first instance receives them as a signal.
// The first instance is the one whose server greets a later start.
class SingleApplication : public QObject {
    Q_OBJECT
public:
    // The key is the application name.
    explicit SingleApplication(QObject* parent = nullptr);
    SingleApplication(QString const& key, QObject* parent = nullptr);
    ~SingleApplication() override;

    // The key reduced to A-Z, a-z and 0-9 ("SADEFAULTKEY" when nothing is left).
    QString key() const;
    // The local socket's path: in the user's runtime folder.
    QString serverName() const;
    // Another instance answered with the key when this object was made.
    bool isRunning() const;
    // Through a temporary object, which claims the key when nobody holds it.
    static bool isRunning(QString const& key);
    static bool sendMessage(QString const& key, QString const& message, int timeout);

public slots:
    // True when the running instance acknowledged the text; false at once on
    // the first instance.
    bool sendMessage(QString const& message, int timeout);
    bool sendMessage(QString const& message);

signals:
    void messageReceived(QString const& message);

private:
    SingleApplicationPrivate* d;
};

// The first instance's server: one thread per connection.
class ThreadedLocalServer : public QLocalServer {
    Q_OBJECT
public:
    ThreadedLocalServer(QString const& greeting, QObject* parent);
    ~ThreadedLocalServer() override;

    QString greeting;

signals:
    void messageReceived(QString const& message);

protected:
    void incomingConnection(quintptr socketDescriptor) override;
};

// Serves one connection: greets, then acknowledges and passes on each text
// until the peer goes. A peer of another user gets nothing.
class LocalThread : public QThread {
    Q_OBJECT
public:
    LocalThread(quintptr socketDescriptor, QString const& greeting, QObject* parent);

    quintptr socketDescriptor;
    QString greeting;
    QLocalSocket* socket = nullptr;

signals:
    void messageReceived(QString const& message);

protected:
    void run() override;

private slots:
    void readyRead();
};
