#include "TestRegistry.h"
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QtTest>

// Every picture the program's sources name by a whole resource path is in
// the resources and reads as a picture: a missing one leaves an icon-only
// tool button blank. Paths joined from a folder and a name are checked as
// the program builds them, by the smoke test.
class TestPictures : public QObject {
    Q_OBJECT
private slots:
    void namedPicturesExist()
    {
        const QRegularExpression named(QStringLiteral("\":/Tavrex/Images/([^\"\\\\%]+\\.png)"));
        QStringList missing;
        int seen = 0;
        for (const char* folder : {"Common", "app", "base", "devices", "download", "effects", "files", "show", "ui"}) {
            QDirIterator it(QStringLiteral(TAVREX_SOURCE_DIR "/") + folder, {"*.cpp", "*.h"}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile source(it.next());
                QVERIFY(source.open(QIODevice::ReadOnly | QIODevice::Text));
                const QString text = QString::fromUtf8(source.readAll());
                for (auto match = named.globalMatch(text); match.hasNext();) {
                    const QString path = ":/Tavrex/Images/" + match.next().captured(1);
                    seen++;
                    if (QImage(path).isNull())
                        missing << path;
                }
            }
        }
        QVERIFY(seen > 50);
        missing.removeDuplicates();
        QCOMPARE(missing, QStringList());
    }
};

TAVREX_TEST(TestPictures)
#include "tst_pictures.moc"
