#include "TestRegistry.h"
#include "base/VXTranslate.h"
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Small tables in the stored form: UTF-16LE with a byte-order mark, CRLF
// between lines and none after the last.
static void WriteTable(QString const& path, QStringList const& lines)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QString text = QChar(QChar::ByteOrderMark) + lines.join("\r\n");
    for (QChar c : text) {
        const ushort u = c.unicode();
        file.putChar(char(u & 0xFF));
        file.putChar(char(u >> 8));
    }
}

class TestTranslate : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString Folder() const { return dir.path() + "/"; }

private slots:
    void init()
    {
        CVXTranslate::Release();
        CVXTranslate::SetResFolder(Folder());
        WriteTable(Folder() + "english.trad", {"Zero", "One", "Two", "Three", " Four "});
        WriteTable(Folder() + "french.trad", {"Zéro", "", "Deux"});
        QStringList titles;
        for (int i = 0; i < CVXTranslate::NbLanguages; ++i)
            titles << QString("L%1").arg(i);
        titles[9] = "简体中文";
        WriteTable(Folder() + "languages.trad", titles);
    }

    void cleanup()
    {
        CVXTranslate::Release();
        CVXTranslate::SetResFolder(QString());
        QFile::remove(Folder() + "german.trad");
    }

    void words_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("word");
        QTest::newRow("english") << 0 << 1 << "One";
        QTest::newRow("spaces kept") << 0 << 4 << " Four ";
        QTest::newRow("translated, not ASCII") << 1 << 0 << "Zéro";
        QTest::newRow("empty translated line") << 1 << 1 << "One";
        QTest::newRow("past the translation") << 1 << 3 << "Three";
        QTest::newRow("table missing") << 2 << 2 << "Two";
        QTest::newRow("past English") << 1 << 5 << "";
        QTest::newRow("negative") << 1 << -1 << "";
        QTest::newRow("past English, English") << 0 << 5 << "";
    }
    void words()
    {
        QFETCH(int, language);
        QFETCH(int, line);
        QFETCH(QString, word);
        CVXTranslate::SetLanguage(language);
        QCOMPARE(CVXTranslate::GetLanguage(), language);
        QCOMPARE(CVXTranslate::GetVXWord(line), word);
    }

    void noTextBeforeLanguageSet()
    {
        QCOMPARE(CVXTranslate::GetVXWord(1), QString());
    }

    // A table that failed to load is tried again at the next switch to it;
    // one that loaded stays loaded.
    void missingTableRetried()
    {
        CVXTranslate::SetLanguage(2);
        QCOMPARE(CVXTranslate::GetVXWord(0), QString("Zero"));
        WriteTable(Folder() + "german.trad", {"Null"});
        CVXTranslate::SetLanguage(0);
        CVXTranslate::SetLanguage(2);
        QCOMPARE(CVXTranslate::GetVXWord(0), QString("Null"));
        QFile::remove(Folder() + "english.trad");
        CVXTranslate::SetLanguage(0);
        QCOMPARE(CVXTranslate::GetVXWord(0), QString("Zero"));
    }

    void titles()
    {
        QCOMPARE(CVXTranslate::GetTitle(9), QString("简体中文"));
        QCOMPARE(CVXTranslate::GetTitle(12), QString("L12"));
        QCOMPARE(CVXTranslate::GetTitle(13), QString());
        QCOMPARE(CVXTranslate::GetTitle(-1), QString());
    }

    // The tables compiled into the program are found and decoded.
    void compiledTables()
    {
        CVXTranslate::Release();
        CVXTranslate::SetResFolder(":/Tavrex/Resources/");
        const QStringList names = {"English", "Français", "Deutsch", "Nederlands", "Español", "Italian",
            "Brasileiro", "Čeština", "Polish", "简体中文", "繁体中文", "한국 언어", "日本語"};
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(CVXTranslate::GetTitle(i), names[i]);
        CVXTranslate::SetLanguage(0);
        QCOMPARE(CVXTranslate::GetVXWord(351), QString("You must restart the software to apply the new configuration."));
        QVERIFY(!CVXTranslate::GetVXWord(496).isEmpty());
        QVERIFY(!CVXTranslate::GetVXWord(502).isEmpty());
        QCOMPARE(CVXTranslate::GetVXWord(503), QString());
        CVXTranslate::SetLanguage(1);
        QCOMPARE(CVXTranslate::GetVXWord(351), QString("Vous devez redémarrer le logiciel pour appliquer la nouvelle configuration."));
        QVERIFY(!CVXTranslate::GetVXWord(488).isEmpty());
    }
};

TAVREX_TEST(TestTranslate)
#include "tst_translate.moc"
