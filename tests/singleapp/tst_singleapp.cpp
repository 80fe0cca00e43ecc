#include "Common/SingleApp/singleapplication.h"
#include "PeerProcess.h"
#include "TestRegistry.h"
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A plain server and a connected client in this process, for the frames.
struct SocketPair {
    QTemporaryDir dir;
    QLocalServer server;
    QLocalSocket client;
    QLocalSocket* far = nullptr;

    SocketPair()
    {
        QVERIFY(server.listen(dir.filePath("s")));
        client.connectToServer(server.fullServerName());
        QVERIFY(client.waitForConnected(1000));
        QVERIFY(server.waitForNewConnection(1000));
        far = server.nextPendingConnection();
    }
    QByteArray ReadAll(int size)
    {
        while (far->bytesAvailable() < size)
            if (!far->waitForReadyRead(1000))
                break;
        return far->readAll();
    }
};

int Mode(QString const& path)
{
    struct stat st {};
    return stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}
}

class TestSingleApp : public QObject {
    Q_OBJECT
    // The sockets of this run live in a runtime folder of its own.
    QTemporaryDir runtime;

private slots:
    void initTestCase()
    {
        QVERIFY(runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }

    void keyCleaning_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("letters and digits") << "Tavrex2" << "Tavrex2";
        QTest::newRow("blanks and punctuation") << "Ta v-rex_2!" << "Tavrex2";
        QTest::newRow("punctuation only") << " .-!" << "SADEFAULTKEY";
        QTest::newRow("non-ASCII letters") << "Été" << "t";
    }
    void keyCleaning()
    {
        QFETCH(QString, key);
        QFETCH(QString, cleaned);
        SingleApplication single(key);
        QCOMPARE(single.key(), cleaned);
        QCOMPARE(QFileInfo(single.serverName()).fileName(), "_sa_" + cleaned + "_6b766c6f67696e");
        QCOMPARE(QFileInfo(single.serverName()).path(), runtime.path());
    }

    // The data-stream form of the text after the size of what follows.
    void frames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QString("") << QByteArray::fromHex("0000000400000000");
        QTest::newRow("null") << QString() << QByteArray::fromHex("00000004ffffffff");
        QTest::newRow("file name") << QString("a\u00e9") << QByteArray::fromHex("00000008000000040061 00e9");
    }
    void frames()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        SocketPair pair;
        QVERIFY(writeMessage(&pair.client, text, 1000));
        QCOMPARE(pair.ReadAll(bytes.size()).toHex(), bytes.toHex());
        pair.far->write(bytes);
        pair.far->flush();
        bool complete = false;
        QCOMPARE(readMessage(&pair.client, &complete), text);
        QVERIFY(complete);
    }

    // Texts back to back in one write each come out whole, in order.
    void framesBackToBack()
    {
        SocketPair pair;
        pair.far->write(QByteArray::fromHex("0000000400000000" "0000000600000002" "0041"));
        pair.far->flush();
        bool complete = false;
        QCOMPARE(readMessage(&pair.client, &complete), QString(""));
        QVERIFY(complete);
        QCOMPARE(readMessage(&pair.client, &complete), QString("A"));
        QVERIFY(complete);
        QVERIFY(!writeMessage(nullptr, "x", 100));
    }

    // A length the peer cannot mean, or a frame cut short, drops the connection.
    void badFrames_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("negative length") << QByteArray::fromHex("ffffffff00000000");
        QTest::newRow("over 64 KiB") << QByteArray::fromHex("0001000100000000");
        QTest::newRow("cut short") << QByteArray::fromHex("0000000a000000060041");
        QTest::newRow("text longer than the frame") << QByteArray::fromHex("00000006000000080041");
    }
    void badFrames()
    {
        QFETCH(QByteArray, bytes);
        SocketPair pair;
        pair.far->write(bytes);
        pair.far->flush();
        bool complete = true;
        readMessage(&pair.client, &complete, 100);
        QVERIFY(!complete);
        QCOMPARE(pair.client.state(), QLocalSocket::UnconnectedState);
    }

    // A second process finds the first, hands texts over one by one and back
    // to back, and each is acknowledged and received in order.
    void handOver()
    {
        const QString key = TestKey("handOver");
        SingleApplication first(key);
        QVERIFY(!first.isRunning());
        QVERIFY(!first.sendMessage("self"));
        // The socket is the user's alone.
        QCOMPARE(Mode(first.serverName()) & 077, 0);
        QSignalSpy received(&first, &SingleApplication::messageReceived);
        // A second object in this process shares the server and is not a later start.
        SingleApplication again(key);
        QVERIFY(!again.isRunning());

        PeerProcess peer;
        const auto out = peer.Run({"send", key, "/shows/Stage.kv3", "", "b"});
        QCOMPARE(out.value("running"), QStringList{"1"});
        QCOMPARE(out.value("sent"), QStringList({"1", "1", "1"}));
        QTRY_COMPARE(received.count(), 3);
        QCOMPARE(received[0][0].toString(), QString("/shows/Stage.kv3"));
        QCOMPARE(received[1][0].toString(), QString(""));
        QCOMPARE(received[2][0].toString(), QString("b"));

        PeerProcess raw;
        const auto acks = raw.Run({"raw", first.serverName(), "-1", "x", "y", "z"});
        QCOMPARE(acks.value("greeting"), QStringList{key});
        QCOMPARE(acks.value("ack"), QStringList({key, key, key}));
        QTRY_COMPARE(received.count(), 6);
        QCOMPARE(received[3][0].toString() + received[4][0].toString() + received[5][0].toString(), QString("xyz"));
    }

    // A first instance killed leaves its socket file; the next start takes
    // the key over and serves.
    void staleSocket()
    {
        const QString key = TestKey("stale");
        QString path;
        {
            PeerProcess killed;
            killed.Start({"serve", key});
            QCOMPARE(killed.ReadLine(), QString("running=0"));
            killed.process.kill();
            QVERIFY(killed.process.waitForFinished());
            path = SingleApplication(TestKey("other")).serverName().replace(TestKey("other"), key);
        }
        QVERIFY(QFileInfo::exists(path));
        SingleApplication next(key);
        QCOMPARE(next.serverName(), path);
        QVERIFY(!next.isRunning());
        QSignalSpy received(&next, &SingleApplication::messageReceived);
        PeerProcess peer;
        QCOMPARE(peer.Run({"send", key, "hello"}).value("sent"), QStringList{"1"});
        QTRY_COMPARE(received.count(), 1);
    }

    // Another user who reaches the socket gets no greeting and no
    // acknowledgement, and hands nothing over.
    void otherUserRefused()
    {
        if (geteuid() != 0)
            QSKIP("needs root to run the other process as another user");
        const QString key = TestKey("otherUser");
        SingleApplication first(key);
        QSignalSpy received(&first, &SingleApplication::messageReceived);
        // Opened up as a careless setup might leave them.
        QVERIFY(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther));
        QCOMPARE(chmod(QFile::encodeName(first.serverName()).constData(), 0777), 0);
        PeerProcess stranger;
        const auto out = stranger.Run({"raw", first.serverName(), "65534", "/tmp/evil.kv3"});
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(out.value("connected"), QStringList{"1"});
        QCOMPARE(out.value("greeting"), QStringList{"-"});
        QCOMPARE(out.value("ack"), QStringList{"-"});
        // The user's own text comes after anything the stranger could have sent.
        PeerProcess own;
        QCOMPARE(own.Run({"send", key, "ok"}).value("sent"), QStringList{"1"});
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received[0][0].toString(), QString("ok"));
    }
};
TAVREX_TEST(TestSingleApp)
#include "tst_singleapp.moc"
