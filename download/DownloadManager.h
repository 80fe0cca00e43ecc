#pragma once
#include <QElapsedTimer>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

class CTextProgressBarWnd;
class QIODevice;
class QNetworkReply;
class QTemporaryFile;
class QWidget;

// Fetches one https address into a file of the working folder, with a
// progress dialog. Set target and call execute(); finished() comes once per
// download, and resultText, saved and target (the file written) tell the
// outcome. TLS is verified, the size is capped, the data land in a
// temporary file renamed once whole, and nothing is ever run.
class CDownloadManager : public QObject {
    Q_OBJECT
public:
    CDownloadManager();
    ~CDownloadManager() override;

    void DoDownload(QUrl const& address);
    // A plain name of the working folder for an address, not taken yet.
    QString SaveFileName(QUrl const& address);
    // The data the device still holds, after those already received, as the
    // file name; false with resultText on failure.
    bool SaveToDisk(QString const& name, QIODevice* data);
    // "%1 %2": bytes per second in bytes/sec, kB/s or MB/s.
    static QString SpeedText(qint64 received, qint64 elapsedMs);

    QNetworkAccessManager networkManager;
    QNetworkReply* currentReply = nullptr;
    bool idle = true;
    bool notifyFinished = true;
    QString resultText;
    QString target;
    QElapsedTimer downloadClock;
    QWidget* progressParent = nullptr;
    CTextProgressBarWnd* progressWnd = nullptr;
    bool saved = false;

    // A larger announced size, or more data, aborts the download.
    qint64 maxSize = 64 * 1024 * 1024;
    // Trusted beside the system's authorities (tests add their own).
    QList<QSslCertificate> extraCaCertificates;

public slots:
    void execute();
    void downloadProgress(qint64 received, qint64 total);
    void downloadFinished();

signals:
    void finished();

private slots:
    void readData();

private:
    // Ends a download that never started.
    void Refuse(QUrl const& address, QString const& why);
    // Aborts the running download with a reason for resultText.
    void Abort(QString const& why);
    bool WriteData(QIODevice* data);
    void EndDownload();

    QTemporaryFile* partFile = nullptr;
    qint64 written = 0;
    QString failure;
};
