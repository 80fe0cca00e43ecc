#include "RecoveryCopy.h"
#include <QDir>

QString FreeRecoveryPath(QString const& folder, QString const& base, QString const& suffix)
{
    const QDir dir(folder);
    for (int n = 1;; n++) {
        const QString tail = n == 1 ? QStringLiteral("-recovered") : QStringLiteral("-recovered-%1").arg(n);
        const QString name = base + tail + QLatin1Char('.') + suffix;
        if (!dir.exists(name))
            return dir.absoluteFilePath(name);
    }
}
