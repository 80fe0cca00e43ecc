/*
 * Fetches one address at a time into a temporary file and renames it once the reply has proved
 * good. After execute() the reply's signals drive the work: arriving data is appended and counted,
 * progress goes to the dialog, and the end of the reply picks the outcome text and cleans up. idle
 * is false from the start of the request to the cleanup, and a second start in between does
 * nothing. A non-empty failure marks the download as given up: no more data is taken, and it
 * outranks the reply's own error.
 */
#include "DownloadManager.h"
#include "TextProgressBarWnd.h"
#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTemporaryFile>
#include <utility>

namespace {
// A name that cannot leave the working folder, hide or carry control codes.
QString PlainName(QString const& path)
{
    QString name = path.mid(path.lastIndexOf('/') + 1);
    QString plain;
    for (QChar c : name)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F && c != '\\' && c.category() != QChar::Other_Format)
            plain += c;
    // Leading dots go last, when no dropped character can still stand before them: "..\x.bin"
    // becomes "..x.bin", then "x.bin".
    int dots = 0;
    while (dots < plain.size() && plain[dots] == '.')
        ++dots;
    return plain.mid(dots);
}
}

CDownloadManager::CDownloadManager() = default;

CDownloadManager::~CDownloadManager()
{
    if (currentReply) {
        // Disconnected first: abort() emits finished(), which would run downloadFinished() on an
        // object being destroyed.
        currentReply->disconnect(this);
        currentReply->abort();
    }
    delete progressWnd;
    delete partFile;
}

void CDownloadManager::execute()
{
    DoDownload(QUrl(target, QUrl::TolerantMode));
}

void CDownloadManager::Refuse(QUrl const& address, QString const& why)
{
    resultText = QStringLiteral("Download of %1 failed: %2\n").arg(QString::fromLatin1(address.toEncoded()), why);
    emit finished();
}

void CDownloadManager::DoDownload(QUrl const& address)
{
    if (!idle)
        return;
    saved = false;
    failure.clear();
    written = 0;
    if (!address.isValid() || address.scheme() != QLatin1String("https") || address.host().isEmpty()) {
        // idle is still true here, and finished() is emitted inside this call, so listeners must
        // be connected before execute().
        Refuse(address, QStringLiteral("only https addresses are fetched"));
        return;
    }
    // Made in the working folder, where the final file goes too, so the last step is a rename
    // within one folder.
    partFile = new QTemporaryFile(QDir::current().filePath(QStringLiteral("download-XXXXXX.part")));
    if (!partFile->open()) {
        const QString why = partFile->errorString();
        delete std::exchange(partFile, nullptr);
        resultText = QStringLiteral("Could not open %1 for writing: %2\n").arg(QDir::currentPath(), why);
        emit finished();
        return;
    }
    idle = false;
    notifyFinished = true;
    if (!progressWnd)
        progressWnd = new CTextProgressBarWnd(progressParent);
    progressWnd->show();

    QNetworkRequest request(address);
    // Never to plain http, and TLS checked on every hop.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!extraCaCertificates.isEmpty())
        tls.addCaCertificates(extraCaCertificates);
    request.setSslConfiguration(tls);
    currentReply = networkManager.get(request);
    connect(currentReply, &QNetworkReply::downloadProgress, this, &CDownloadManager::downloadProgress);
    connect(currentReply, &QNetworkReply::readyRead, this, &CDownloadManager::readData);
    connect(currentReply, &QNetworkReply::finished, this, &CDownloadManager::downloadFinished);
    downloadClock.start();
}

QString CDownloadManager::SpeedText(qint64 received, qint64 elapsedMs)
{
    // At least 1 ms, so a report at time zero does not divide by zero. 3072 bytes in 2000 ms give
    // 1536 a second, shown as "1.5 kB/s".
    double speed = received * 1000.0 / double(qMax<qint64>(elapsedMs, 1));
    QString unit;
    if (speed < 1024) {
        unit = QStringLiteral("bytes/sec");
    } else if (speed < 1024 * 1024) {
        speed /= 1024;
        unit = QStringLiteral("kB/s");
    } else {
        speed /= 1024 * 1024;
        unit = QStringLiteral("MB/s");
    }
    return QStringLiteral("%1 %2").arg(speed, 3, 'f', 1).arg(unit);
}

void CDownloadManager::downloadProgress(qint64 received, qint64 total)
{
    // An unknown total arrives as -1 and passes; the received count still applies.
    if (total > maxSize || received > maxSize) {
        Abort(QStringLiteral("larger than %1 bytes").arg(maxSize));
        return;
    }
    // SetStatus() processes events, so downloadFinished() may run inside it and drop the dialog
    // and the reply: use neither afterwards.
    if (progressWnd)
        progressWnd->SetStatus(received, total, SpeedText(received, downloadClock.elapsed()));
}

void CDownloadManager::Abort(QString const& why)
{
    if (!currentReply || !failure.isEmpty())
        return;
    // Set before abort(), which emits finished() and so may run downloadFinished() and
    // EndDownload() before it returns. The first reason is kept.
    failure = why;
    currentReply->abort();
}

bool CDownloadManager::WriteData(QIODevice* data)
{
    // Asks for one byte more than is still allowed, so an excess shows: with maxSize 10 and 8
    // written, up to 3 bytes are read, and 3 would make 11, which aborts.
    const QByteArray bytes = data->read(maxSize - written + 1);
    if (written + bytes.size() > maxSize) {
        Abort(QStringLiteral("larger than %1 bytes").arg(maxSize));
        return false;
    }
    if (!partFile || partFile->write(bytes) != bytes.size()) {
        Abort(QStringLiteral("could not write %1: %2").arg(partFile ? partFile->fileName() : QString(),
                                                             partFile ? partFile->errorString() : QString()));
        return false;
    }
    written += bytes.size();
    return true;
}

void CDownloadManager::readData()
{
    if (currentReply && failure.isEmpty()) {
        // The announced size is known once the headers are in.
        const QVariant length = currentReply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxSize) {
            Abort(QStringLiteral("larger than %1 bytes").arg(maxSize));
            return;
        }
        while (failure.isEmpty() && currentReply && currentReply->bytesAvailable() > 0)
            if (!WriteData(currentReply))
                return;
    }
}

QString CDownloadManager::SaveFileName(QUrl const& address)
{
    const QFileInfo info(PlainName(address.path(QUrl::FullyDecoded)));
    // "fw.tar.gz" splits into "fw.tar" and "gz"; if taken, "fw.tar.1.gz" is tried, then
    // "fw.tar.2.gz". An address without a file name gives "download".
    QString base = info.completeBaseName();
    const QString suffix = info.suffix();
    if (base.isEmpty())
        base = QStringLiteral("download");
    const QString extension = suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix;
    const QDir folder = QDir::current();
    QString name = base + extension;
    if (folder.exists(name)) {
        base += '.';
        for (int i = 1; folder.exists(name = base + QString::number(i) + extension); ++i) {
        }
    }
    return name;
}

bool CDownloadManager::SaveToDisk(QString const& name, QIODevice* data)
{
    if (data && !WriteData(data)) {
        resultText = QStringLiteral("Could not open %1 for writing: %2\n").arg(name, failure);
        return false;
    }
    // Renaming never replaces a file that appeared meanwhile.
    if (!partFile || !partFile->flush() || !partFile->rename(QDir::current().filePath(name))) {
        resultText = QStringLiteral("Could not open %1 for writing: %2\n")
                         .arg(name, partFile ? partFile->errorString() : QStringLiteral("no data"));
        return false;
    }
    // Comes after the rename: until here deleting partFile removes the file, and from here on
    // EndDownload() must leave the finished one in place.
    partFile->setAutoRemove(false);
    partFile->close();
    return true;
}

void CDownloadManager::downloadFinished()
{
    QNetworkReply* reply = currentReply;
    if (!reply)
        return;
    if (progressWnd)
        progressWnd->Clear();
    const QString address = QString::fromLatin1(reply->url().toEncoded());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Bytes may still wait in the reply when it ends. Draining them can set failure, so that test
    // comes after.
    if (failure.isEmpty() && reply->error() == QNetworkReply::NoError)
        readData();
    if (!failure.isEmpty()) {
        resultText = QStringLiteral("Download of %1 failed: %2\n").arg(address, failure);
    } else if (reply->error() != QNetworkReply::NoError) {
        resultText = QStringLiteral("Download of %1 failed: %2\n").arg(address, reply->errorString());
    } else if (status.toInt() != 200) {
        resultText = QStringLiteral("Download of %1 failed: HTTP status %2\n").arg(address).arg(status.toInt());
    } else if (reply->url().scheme() != QLatin1String("https")) {
        resultText = QStringLiteral("Download of %1 failed: only https addresses are fetched\n").arg(address);
    } else {
        // target turns into the file name here, so it needs a new address before the next
        // execute(). The name comes from the address reached after redirects.
        target = SaveFileName(reply->url());
        if (SaveToDisk(target, reply)) {
            resultText = QStringLiteral("Download of %1 succeded (saved to %2)\n").arg(address, target);
            saved = true;
        }
    }
    EndDownload();
}

void CDownloadManager::EndDownload()
{
    // A file not renamed is removed with its object.
    delete std::exchange(partFile, nullptr);
    if (currentReply) {
        currentReply->disconnect(this);
        // The reply may be the sender of the signal being handled, so it must outlive this call.
        currentReply->deleteLater();
        currentReply = nullptr;
    }
    if (progressWnd) {
        if (progressWnd->isVisible())
            progressWnd->close();
        // Later: the dialog may be inside its own event processing.
        progressWnd->deleteLater();
        progressWnd = nullptr;
    }
    // State is reset before the signal, so a slot of finished() can start the next download at
    // once.
    idle = true;
    if (notifyFinished) {
        notifyFinished = false;
        emit finished();
    }
}
