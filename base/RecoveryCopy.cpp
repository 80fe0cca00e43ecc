#include "RecoveryCopy.h"
#include <QDir>
#include <QFile>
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
}

QString WriteRecoveryCopy(QStringList const& folders, QString const& base, QString const& suffix,
                          QByteArray const& bytes, QString& error)
{
    QStringList reasons;
    for (QString const& folder : folders) {
        const QDir dir(folder);
        QString reason;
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
            if (reason.isEmpty()) {
                error.clear();
                return file.fileName();
            }
        }
        reasons << QDir::toNativeSeparators(dir.absolutePath()) + QStringLiteral(": ") + reason;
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
