/*
 * Runs the download manager against a local HTTPS server whose certificate comes from a throwaway
 * CA, so saving, refusals, redirects and size limits can be tried on one machine. Certificates and
 * server are made once and shared by the tests, and the server keeps a reference to the
 * certificates, so it has to go first. Each transfer test works in its own temporary current
 * directory, where the saved file is expected. File names, speed texts and the progress window are
 * checked directly, without a transfer.
 */
#include "TestRegistry.h"
#include "download/DownloadManager.h"
#include "download/TextProgressBarWnd.h"
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// A CA and a server certificate for 127.0.0.1, made for this run only.
struct TestPki {
    QTemporaryDir dir;
    QSslCertificate ca;
    QSslCertificate server;
    QSslKey key;
    // Doubles as the success flag: initTestCase goes on only while this is empty, and otherwise
    // prints it as the reason.
    QString problem;

    TestPki()
    {
        const QString openssl = QStandardPaths::findExecutable("openssl");
        if (openssl.isEmpty()) {
            problem = "openssl not found";
            return;
        }
        auto run = [&](QStringList const& args) {
            QProcess process;
            process.setWorkingDirectory(dir.path());
            process.start(openssl, args);
            if (!process.waitForFinished(60000) || process.exitCode() != 0)
                problem = QString::fromLocal8Bit(process.readAllStandardError());
            return problem.isEmpty();
        };
        QFile ext(dir.filePath("server.ext"));
        ext.open(QIODevice::WriteOnly);
        ext.write("basicConstraints=CA:FALSE\nsubjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n");
        ext.close();
        const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        // Order matters: the self-signed CA first, then the server key with its signing request,
        // then the CA signing that request. The || chain stops at the first failing step. The
        // -nodes option in ec leaves the keys unencrypted, so openssl asks for no passphrase and
        // QSslKey needs none.
        if (!run(QStringList{"req", "-x509"} + ec + QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
                "-subj", "/CN=Tavrex test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                "-addext", "keyUsage=critical,keyCertSign,cRLSign"})
            || !run(QStringList{"req"} + ec + QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"})
            || !run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                "-out", "server.pem", "-days", "2", "-extfile", "server.ext"}))
            return;
        // value(0) yields a null certificate when nothing could be read, which the isNull() test
        // below turns into a problem text.
        ca = QSslCertificate::fromPath(dir.filePath("ca.pem")).value(0);
        server = QSslCertificate::fromPath(dir.filePath("server.pem")).value(0);
        QFile keyFile(dir.filePath("server.key"));
        keyFile.open(QIODevice::ReadOnly);
        key = QSslKey(keyFile.readAll(), QSsl::Ec);
        if (ca.isNull() || server.isNull() || key.isNull())
            problem = "the test certificates did not load";
    }
};

// HTTPS on 127.0.0.1 with a few fixed answers by path.
class TestServer : public QTcpServer {
public:
    explicit TestServer(TestPki const& pki) : pki(pki) {}
    QByteArray body = QByteArray(300000, 'x');
    int requests = 0;
    QString Url(QString const& path) const { return QString("https://127.0.0.1:%1%2").arg(serverPort()).arg(path); }

protected:
    // Certificate and key must be set before startServerEncryption(), which begins the handshake
    // with them. After that readyRead delivers decrypted bytes, so Serve() handles plain HTTP
    // text. A client that rejects the certificate sends no request, and the request counter stays
    // as it was. The socket deletes itself once disconnected.
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(pki.server);
        socket->setPrivateKey(pki.key);
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket] { Serve(socket); });
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        socket->startServerEncryption();
    }

private:
    void Serve(QSslSocket* socket)
    {
        // A request may arrive in several pieces, so the bytes are gathered per socket until the
        // blank line that ends the headers. Only then is it counted and answered.
        QByteArray& in = pending[socket];
        in += socket->readAll();
        if (!in.contains("\r\n\r\n"))
            return;
        ++requests;
        // The second word of the request line is the path: "GET /cut HTTP/1.1" gives "/cut".
        const QByteArray path = in.split(' ').value(1);
        in.clear();
        // The length is passed apart from the body, which lets an answer announce more than it
        // sends.
        auto head = [](QByteArray const& status, qint64 length, QByteArray const& extra = QByteArray()) {
            return "HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(length) + "\r\n" + extra
                + "Connection: close\r\n\r\n";
        };
        if (path.startsWith("/files/") || path == "/" || path.startsWith("/%2E")) {
            socket->write(head("200 OK", body.size()) + body);
        } else if (path == "/cut") {
            // Announces the full size, 300000 bytes by default, but sends only half, 150000,
            // before closing, so the client sees the body end early.
            socket->write(head("200 OK", body.size()) + body.left(body.size() / 2));
            socket->flush();
            socket->disconnectFromHost();
            return;
        } else if (path == "/to-http") {
            socket->write(head("302 Found", 0, "Location: http://127.0.0.1:" + QByteArray::number(serverPort()) + "/files/a.bin\r\n"));
        } else if (path == "/to-https") {
            // A relative Location keeps the scheme, host and port of the request, so this redirect
            // stays on https.
            socket->write(head("302 Found", 0, "Location: /files/moved.bin\r\n"));
        } else if (path == "/missing") {
            socket->write(head("404 Not Found", 4) + "gone");
        } else if (path == "/no-content") {
            socket->write(head("204 No Content", 0));
        }
        // Closing waits until the written bytes have gone out, so the answer is not cut short
        // here.
        socket->disconnectFromHost();
    }

    TestPki const& pki;
    QHash<QSslSocket*, QByteArray> pending;
};

// Makes a temporary folder the current directory for the length of a test. The old path is stored
// before the constructor body switches away, and the destructor switches back before dir removes
// the folder, since some platforms refuse to delete a current directory. Files() includes hidden
// and system files, so a leftover partial file would show up too.
struct WorkFolder {
    QTemporaryDir dir;
    QString old = QDir::currentPath();
    WorkFolder() { QDir::setCurrent(dir.path()); }
    ~WorkFolder() { QDir::setCurrent(old); }
    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
};

// Runs one download to its end; the count of finished() signals.
int Fetch(CDownloadManager& manager, QString const& url)
{
    // The spy is attached before execute() because a refused address may finish at once. In that
    // case the list is already filled and the wait, up to 20 seconds, is skipped. The short wait
    // afterwards gives a wrongly repeated signal time to arrive, so a result of 1 means finished
    // once.
    QSignalSpy done(&manager, &CDownloadManager::finished);
    manager.target = url;
    manager.execute();
    if (done.isEmpty())
        done.wait(20000);
    QTest::qWait(20);
    return done.size();
}
}

class TestDownload : public QObject {
    Q_OBJECT

    std::unique_ptr<TestPki> pki;
    std::unique_ptr<TestServer> server;

private slots:
    void initTestCase()
    {
        QVERIFY(QSslSocket::supportsSsl());
        pki.reset(new TestPki);
        QVERIFY2(pki->problem.isEmpty(), qPrintable(pki->problem));
        server.reset(new TestServer(*pki));
        QVERIFY(server->listen(QHostAddress::LocalHost));
    }

    void trustedServerSavesWholeFile()
    {
        WorkFolder folder;
        CDownloadManager manager;
        manager.extraCaCertificates << pki->ca;
        QCOMPARE(Fetch(manager, server->Url("/files/data.bin")), 1);
        QVERIFY2(manager.saved, qPrintable(manager.resultText));
        // target works both ways: Fetch() puts the address in, and after a successful save it
        // holds the file name.
        QCOMPARE(manager.target, QString("data.bin"));
        QCOMPARE(manager.resultText, QString("Download of %1 succeded (saved to data.bin)\n").arg(server->Url("/files/data.bin")));
        QCOMPARE(folder.Files(), QStringList{"data.bin"});
        QFile file("data.bin");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), server->body);
        // A downloaded file must not carry execute permission for owner, group or others.
        QVERIFY(!(file.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther)));
        QVERIFY(manager.idle);
        QVERIFY(!manager.progressWnd);

        // The same name again: a new file beside it.
        QCOMPARE(Fetch(manager, server->Url("/files/data.bin")), 1);
        QCOMPARE(manager.target, QString("data.1.bin"));
        QVERIFY(manager.saved);
        // A redirect within https is followed.
        QCOMPARE(Fetch(manager, server->Url("/to-https")), 1);
        QCOMPARE(manager.target, QString("moved.bin"));
    }

    void failuresLeaveNoFile_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("reason");
        // Tells whether the server should see a complete request. It is false where the
        // certificate or the scheme already ends the attempt.
        QTest::addColumn<bool>("requested");
        QTest::newRow("untrusted certificate") << "/files/a.bin" << false << "" << false;
        QTest::newRow("plain http") << "http://127.0.0.1:1/files/a.bin" << true << "only https" << false;
        QTest::newRow("file address") << "file:///etc/hostname" << true << "only https" << false;
        QTest::newRow("cut mid-body") << "/cut" << true << "" << true;
        QTest::newRow("redirect to http") << "/to-http" << true << "" << true;
        QTest::newRow("not found") << "/missing" << true << "" << true;
        QTest::newRow("status other than 200") << "/no-content" << true << "HTTP status 204" << true;
        QTest::newRow("announced size over the limit") << "/files/big.bin" << true << "larger than" << true;
    }
    void failuresLeaveNoFile()
    {
        QFETCH(QString, address);
        QFETCH(bool, trusted);
        QFETCH(QString, reason);
        QFETCH(bool, requested);
        WorkFolder folder;
        CDownloadManager manager;
        if (trusted)
            manager.extraCaCertificates << pki->ca;
        // One byte below the body, 299999 against 300000, so the smallest possible excess has to
        // be refused.
        if (QTest::currentDataTag() == QLatin1String("announced size over the limit"))
            manager.maxSize = server->body.size() - 1;
        // The server and its counter are shared by all rows, so only the change during this row
        // counts.
        const int before = server->requests;
        QCOMPARE(Fetch(manager, address.startsWith('/') ? server->Url(address) : address), 1);
        QVERIFY(!manager.saved);
        QVERIFY2(manager.resultText.startsWith("Download of ") && manager.resultText.contains(" failed: "), qPrintable(manager.resultText));
        QVERIFY2(manager.resultText.contains(reason), qPrintable(manager.resultText));
        QCOMPARE(folder.Files(), QStringList());
        QCOMPARE(server->requests > before, requested);
        QVERIFY(manager.idle);
    }

    // More data than the limit, with no size announced beforehand.
    void dataOverTheLimit()
    {
        WorkFolder folder;
        CDownloadManager manager;
        manager.extraCaCertificates << pki->ca;
        manager.maxSize = 1000;
        server->body = QByteArray(200000, 'y');
        QCOMPARE(Fetch(manager, server->Url("/files/x.bin")), 1);
        // Put back before the checks, because a failing check returns at once and would leave the
        // shared server with the short body.
        server->body = QByteArray(300000, 'x');
        QVERIFY(!manager.saved);
        QVERIFY2(manager.resultText.contains("larger than 1000 bytes"), qPrintable(manager.resultText));
        QCOMPARE(folder.Files(), QStringList());
    }

    void secondDownloadIgnored()
    {
        WorkFolder folder;
        CDownloadManager manager;
        manager.extraCaCertificates << pki->ca;
        QSignalSpy done(&manager, &CDownloadManager::finished);
        manager.DoDownload(QUrl(server->Url("/files/one.bin")));
        CTextProgressBarWnd* wnd = manager.progressWnd;
        QVERIFY(wnd && wnd->isVisible());
        QNetworkReply* reply = manager.currentReply;
        // No event loop runs between the two calls, so the first transfer is still open here. The
        // unchanged window and reply pointers show that the second call replaced neither.
        manager.DoDownload(QUrl(server->Url("/files/two.bin")));
        QCOMPARE(manager.progressWnd, wnd);
        QCOMPARE(manager.currentReply, reply);
        QVERIFY(done.wait(20000));
        // Leaves time for a second finished signal or a second file to appear before both are
        // ruled out.
        QTest::qWait(50);
        QCOMPARE(done.size(), 1);
        QCOMPARE(folder.Files(), QStringList{"one.bin"});
    }

    void saveFileNames_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "https://h/a/data.bin" << QStringList() << "data.bin";
        // The number goes before the suffix and counts up until a name is free: data.bin and
        // data.1.bin exist, so data.2.bin is next.
        QTest::newRow("taken twice") << "https://h/data.bin" << QStringList{"data.bin", "data.1.bin"} << "data.2.bin";
        QTest::newRow("folder address") << "https://h/dir/" << QStringList() << "download";
        QTest::newRow("folder address, taken") << "https://h/" << QStringList{"download"} << "download.1";
        QTest::newRow("last suffix only") << "https://h/a.tar.gz" << QStringList() << "a.tar.gz";
        // Decoded, this is x/../../evil.sh; only the part after the last separator may remain,
        // which keeps the file inside the current folder.
        QTest::newRow("encoded separators") << "https://h/x%2F..%2F..%2Fevil.sh" << QStringList() << "evil.sh";
        QTest::newRow("backslashes") << "https://h/..%5C..%5Cwin.txt" << QStringList() << "win.txt";
        QTest::newRow("leading dots") << "https://h/.bashrc" << QStringList() << "bashrc";
        // Once the leading dots are dropped nothing is left, so the fallback name "download"
        // applies.
        QTest::newRow("only dots") << "https://h/.." << QStringList() << "download";
        // The encoded line feed, tab and delete characters vanish from the name, while the letters
        // around them stay.
        QTest::newRow("control characters") << "https://h/a%0Ab%09c%7F.txt" << QStringList() << "abc.txt";
    }
    void saveFileNames()
    {
        QFETCH(QString, url);
        QFETCH(QStringList, existing);
        QFETCH(QString, name);
        WorkFolder folder;
        for (QString const& file : existing) {
            // Opening for writing creates an empty file, which is enough to make the name taken.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        CDownloadManager manager;
        QCOMPARE(manager.SaveFileName(QUrl(url)), name);
    }

    void speedTexts_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        // 10239 bytes in 10 seconds is 1023.9 per second, just below the 1024 at which the text
        // changes to kB.
        QTest::newRow("bytes") << qint64(10239) << qint64(10000) << "1023.9 bytes/sec";
        QTest::newRow("one kB") << qint64(1024) << qint64(1000) << "1.0 kB/s";
        QTest::newRow("MB") << qint64(3 * 1048576) << qint64(2000) << "1.5 MB/s";
        QTest::newRow("narrow") << qint64(5) << qint64(1000) << "5.0 bytes/sec";
        // Zero time must not divide by zero. The expected text matches counting it as 1 ms:
        // 2048000 bytes per second divided by 1048576 is about 1.95, shown as 2.0.
        QTest::newRow("no time yet") << qint64(2048) << qint64(0) << "2.0 MB/s";
    }
    void speedTexts()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(CDownloadManager::SpeedText(received, ms), text);
    }

    void progressWindow()
    {
        CTextProgressBarWnd wnd(nullptr);
        QCOMPARE(wnd.size(), QSize(300, 100));
        // Equal minimum and maximum sizes mean the user cannot resize the window.
        QCOMPARE(wnd.minimumSize(), wnd.maximumSize());
        // Masking out the window type bits leaves just the hints to compare.
        QCOMPARE(wnd.windowFlags() & ~Qt::WindowType_Mask, Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
        QCOMPARE(wnd.textLabel->text(), QString("..."));
        QCOMPARE(wnd.textLabel->alignment(), Qt::AlignHCenter | Qt::AlignBottom);
        QCOMPARE(wnd.progressBar->maximum(), 100);
        QCOMPARE(wnd.total, qint64(-1));
        // 50 of 200 bytes is 25 percent on a bar that runs to 100.
        wnd.SetStatus(50, 200, "1.0 kB/s");
        QCOMPARE(wnd.textLabel->text(), QString("1.0 kB/s"));
        QCOMPARE(wnd.progressBar->value(), 25);
        // Without a total the bar stays where it is.
        wnd.SetStatus(150, -1, "2.0 kB/s");
        QCOMPARE(wnd.progressBar->value(), 25);
        QCOMPARE(wnd.textLabel->text(), QString("2.0 kB/s"));
        // Clear() returns to the starting state, in which a total of -1 stands for an unknown
        // size.
        wnd.Clear();
        QCOMPARE(wnd.received, qint64(0));
        QCOMPARE(wnd.total, qint64(-1));
    }

    void cleanupTestCase()
    {
        // The server goes first because it holds a reference to the certificates in pki.
        server.reset();
        pki.reset();
    }
};

TAVREX_TEST(TestDownload)
#include "tst_download.moc"
