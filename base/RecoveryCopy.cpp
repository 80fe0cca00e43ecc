#include "RecoveryCopy.h"
#include <QDir>
#include <QFile>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {
// Empty when the file is whole on disk; a partial one is removed.
QString WriteNew(QFile& file, QByteArray const& bytes)
{
    // fsync: a full disk may refuse the blocks only when they are flushed.
    if (file.write(bytes) == bytes.size() && file.flush() && ::fsync(file.handle()) == 0) {
        file.close();
        if (file.error() == QFileDevice::NoError)
            return QString();
    }
    const QString reason = file.errorString();
    file.close();
    file.remove();
    return reason;
}

// The path written in the folder, or empty with the folder's reason.
QString WriteInFolder(QDir const& dir, QString const& base, QString const& suffix, QByteArray const& bytes,
                      std::function<void(QString const&)> const& hook, QString& reason)
{
    if (hook)
        hook(dir.absolutePath());
    for (int n = 1; reason.isEmpty(); n++) {
        const QString tail = n == 1 ? QStringLiteral("-recovered") : QStringLiteral("-recovered-%1").arg(n);
        QFile file(dir.absoluteFilePath(base + tail + QLatin1Char('.') + suffix));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Taken: the next number. Anything else: the folder refuses.
            if (!file.exists())
                reason = file.errorString();
            continue;
        }
        reason = WriteNew(file, bytes);
        if (reason.isEmpty())
            return file.fileName();
    }
    return QString();
}

// One folder's attempt, on a thread of its own so that a folder whose disk
// does not answer is given up; the thread is left to the system then.
struct Attempt {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    QString path;
    QString reason;
};
}

int recoveryFolderWaitMs = 2000;
std::function<void(QString const& folder)> recoveryBeforeWrite;

QString WriteRecoveryCopy(QStringList const& folders, QString const& base, QString const& suffix,
                          QByteArray const& bytes, QString& error)
{
    QStringList reasons;
    for (QString const& folder : folders) {
        const QDir dir(folder);
        auto attempt = std::make_shared<Attempt>();
        std::thread([attempt, dir, base, suffix, bytes, hook = recoveryBeforeWrite] {
            QString reason;
            const QString path = WriteInFolder(dir, base, suffix, bytes, hook, reason);
            std::lock_guard<std::mutex> lock(attempt->mutex);
            attempt->path = path;
            attempt->reason = reason;
            attempt->done = true;
            attempt->ended.notify_all();
        }).detach();
        std::unique_lock<std::mutex> lock(attempt->mutex);
        if (!attempt->ended.wait_for(lock, std::chrono::milliseconds(recoveryFolderWaitMs),
                                     [&attempt] { return attempt->done; }))
            attempt->reason = QStringLiteral("The disk does not answer.");
        if (!attempt->path.isEmpty()) {
            error.clear();
            return attempt->path;
        }
        reasons << QDir::toNativeSeparators(dir.absolutePath()) + QStringLiteral(": ") + attempt->reason;
    }
    error = reasons.join(QStringLiteral("; "));
    return QString();
}

QStringList RecoveryFolders(QString const& own)
{
    QStringList folders;
    for (QString const& folder : {own, QStringLiteral("Projects"), QDir::homePath()})
        if (!folder.isEmpty() && !folders.contains(QDir(folder).absolutePath()))
            folders << QDir(folder).absolutePath();
    return folders;
}
