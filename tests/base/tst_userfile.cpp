#include "BlankPng.h"
#include "TestRegistry.h"
#include "base/UserFile.h"
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

class TestUserFile : public QObject {
    Q_OBJECT
private slots:
    // Only plain files, within the reader's size, read to what they hold: a
    // named pipe or a folder is refused before any open.
    void verdicts()
    {
        QTemporaryDir dir;
        const QString plain = dir.filePath("plain.bin");
        QFile file(plain);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("0123456789");
        file.close();
        const QString pipe = dir.filePath("pipe.bin");
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

        const struct {
            QString path;
            qint64 max;
            UserFile::Verdict verdict;
            QByteArray bytes;
        } cases[] = {
            {plain, -1, UserFile::Fits, "0123456789"},
            {plain, 10, UserFile::Fits, "0123456789"},
            // A show file's bound: the reader must not take it all for ten bytes.
            {plain, 128 << 20, UserFile::Fits, "0123456789"},
            {plain, 9, UserFile::TooLarge, {}},
            {pipe, -1, UserFile::Refused, {}},
            {dir.path(), -1, UserFile::Refused, {}},
            {dir.filePath("none"), -1, UserFile::Refused, {}},
            {QString(), -1, UserFile::Refused, {}},
        };
        for (auto const& c : cases) {
            QCOMPARE(UserFile::Check(c.path, c.max), c.verdict);
            QByteArray bytes = "old";
            QCOMPARE(UserFile::Read(c.path, c.max, bytes), c.verdict);
            QCOMPARE(bytes, c.bytes);
            // A large bound allocates no more than the file holds.
            QVERIFY(bytes.capacity() <= 16);
        }
        QCOMPARE(UserFile::ReadPicture(pipe, 100).isNull(), true);
        QCOMPARE(UserFile::PictureFits(pipe, 100), false);
    }

    // The header's size decides before anything is decoded.
    void pictureBounds()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("p.png");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(BlankPng(300, 200));
        file.close();
        QCOMPARE(UserFile::ReadPicture(path, 60000).size(), QSize(300, 200));
        QVERIFY(UserFile::ReadPicture(path, 59999).isNull());
        QVERIFY(UserFile::PictureFits(path, 60000));
        QVERIFY(!UserFile::PictureFits(path, 59999));
        QCOMPARE(UserFile::DecodePicture(BlankPng(300, 200), 60000).size(), QSize(300, 200));
        QVERIFY(UserFile::DecodePicture(BlankPng(300, 200), 59999).isNull());
        QVERIFY(UserFile::DecodePicture("no picture", 60000).isNull());
    }
};

TAVREX_TEST(TestUserFile)
#include "tst_userfile.moc"
