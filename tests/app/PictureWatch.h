#pragma once
#include <QImage>
#include <QMutex>
#include <QSet>
#include <QStringList>
#include <private/qabstractfileengine_p.h>

// Every picture of the program's resources that anything asks for while this
// lives, from any thread, found or not: the path as the program built it,
// folder and name joined, seen where Qt resolves it. It opens nothing itself.
class PictureWatch : public QAbstractFileEngineHandler {
public:
    QSet<QString> Asked() const
    {
        const QMutexLocker lock(&mutex);
        return asked;
    }
    // Those asked for that do not read as a picture, sorted.
    QStringList Missing() const
    {
        QStringList missing;
        for (QString const& path : Asked())
            if (QImage(path).isNull())
                missing << path;
        missing.sort();
        return missing;
    }

    QAbstractFileEngine* create(QString const& fileName) const override
    {
        // Files only, with one suffix: the reader's guesses at other
        // suffixes of a missing file are not names the program built. No
        // file name is resolved here, which would come back here.
        static const QString folder = QStringLiteral(":/Tavrex/Images/");
        if (fileName.startsWith(folder) && fileName.count('.') == 1
            && fileName.lastIndexOf('.') > fileName.lastIndexOf('/') + 1) {
            const QMutexLocker lock(&mutex);
            asked.insert(fileName);
        }
        return nullptr;
    }

private:
    mutable QMutex mutex;
    mutable QSet<QString> asked;
};
