/*
 * Tests CVXFile, an XML document with a cursor, against raw bytes on disk, against hostile or odd
 * input and against its own documents. Tables are filled by the slots ending in _data, and Qt Test
 * runs the slot of the matching name once per row. The storage tests write and read through
 * temporary folders, while the parser tests pass hex straight to ReadBytes so that the exact bytes
 * reach the reader. The cursor, curElement, is the shared state throughout: AddNode moves it to
 * the new node, AddParam and GetParam act on the element it stands on, and Seek moves it by tag
 * and index.
 */
#include "FileSizeLimit.h"
#include "TestRegistry.h"
#include "files/VXFile.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QXmlStreamReader>
#include <functional>
#include <QScopeGuard>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

// An unreadable file and an empty one both give an empty array, so compare the result with
// non-empty bytes to prove that the file exists.
QByteArray Slurp(QString const& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failing check here returns from this helper only: the test is marked as failed but its body
// runs on. The QFile closes at the end of the scope, so the bytes are on disk when the caller goes
// on.
void Spit(QString const& path, QByteArray const& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

// A small document with nesting, repeated tags and text that needs escaping.
void BuildSample(CVXFile& f, int extra = 0)
{
    // Init leaves the cursor on the root, so the two parameters that follow become attributes of
    // the root.
    f.Init();
    f.AddParam("VXName", QString::fromUtf8("Bühne <A & B> \"1\""));
    // Every character the writer must escape.
    f.AddParam("VXText", QString::fromUtf8("a]]>b > c\n\td\re'f 舞台"));
    // The root is kept in a handle because AddNode moves the cursor: adding under f.curElement
    // would nest each scene in the one before.
    QDomElement root = f.curElement;
    // By default three scenes, with VXFade 0, -40 and -80; extra only makes the document longer.
    for (int i = 0; i < 3 + extra; i++) {
        f.AddNode(root, "VXScene");
        f.AddParam("VXId", i);
        QDomElement scene = f.curElement;
        f.AddNode(scene, "VXStep");
        f.AddParam("VXFade", -40 * i);
    }
}

} // namespace

// Each test makes its own CVXFile and its own folder, and the class has no fields, so the tests do
// not depend on their order.
class TestVXFile : public QObject {
    Q_OBJECT
private slots:
    // The suffix is compared without regard to case and is taken from the file name, not from a
    // dot in a folder: x.kv3/a.kvp is type 2. A name without a suffix falls to type 3, the
    // compressed form.
    void storageBySuffix_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::newRow("show") << "a.kv3" << 3;
        QTest::newRow("upper-case show") << "A.KV3" << 3;
        QTest::newRow("player show") << "a.kv2" << 3;
        QTest::newRow("no suffix") << "a" << 3;
        QTest::newRow("profile") << "a.kvp" << 2;
        QTest::newRow("old player show") << "a.Kv1" << 2;
        QTest::newRow("dotted folder, profile") << "x.kv3/a.kvp" << 2;
        QTest::newRow("offset show") << "a.vxs" << 1;
        QTest::newRow("offset profile") << "a.VXP" << 1;
    }
    // Every storage reads back what it wrote, with the bytes on disk in the
    // layout other readers of these files expect, and nothing of a longer
    // previous file left behind.
    void storageBySuffix()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QCOMPARE(CVXFile::GetTypeOfFile(name), type);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The row with a dotted folder needs x.kv3 to exist inside the new temporary folder before
        // a file can be put there.
        QDir(dir.path()).mkpath(QFileInfo(dir.filePath(name)).path());
        const QString path = dir.filePath(name);
        Spit(path, QByteArray(100000, 'x'));

        CVXFile out;
        BuildSample(out);
        QVERIFY(out.Write(path));
        // The text with an indent of 1 is what every storage wraps, so the raw bytes can be
        // checked against it.
        const QByteArray plain = out.doc.toByteArray(1);
        QVERIFY(!plain.startsWith("<?xml"));
        const QByteArray raw = Slurp(path);
        switch (type) {
        case 3:
            // The first four bytes are the plain length, high byte first: 300 bytes would be 12c,
            // padded to 0000012c, thus 00 00 01 2c.
            QCOMPARE(raw.left(4), QByteArray::fromHex(QByteArray::number(plain.size(), 16).rightJustified(8, '0')));
            // qCompress's form and level: zlib's default.
            QCOMPARE(raw, qCompress(plain));
            break;
        case 2:
            // Lower-case digits, two for each byte, with no separators or line breaks.
            QCOMPARE(raw, plain.toHex());
            break;
        case 1:
            // This storage changes bytes in place: the length stays the same, but the root's name
            // must no longer be readable.
            QCOMPARE(raw.size(), plain.size());
            QVERIFY(raw != plain);
            QVERIFY(!raw.contains("VXFile"));
            break;
        }

        CVXFile in;
        QString error;
        QVERIFY2(in.Read(path, error), qPrintable(error));
        QCOMPARE(in.doc.toString(1), out.doc.toString(1));
        // Read leaves the cursor on the root, which is why GetParam can fetch a root attribute
        // without a Seek.
        QCOMPARE(in.curElement.tagName(), QString("VXFile"));
        QString text;
        QVERIFY(in.GetParam("VXName", text));
        QCOMPARE(text, QString::fromUtf8("Bühne <A & B> \"1\""));
    }

    void readErrors_data()
    {
        const QByteArray xml = "<VXFile Version=\"2.0\">\n <VXScene/>\n</VXFile>\n";
        const QByteArray badXml = "<VXFile>\n <VXScene>\n</VXFile>\n";
        const QString bad = "Bad file format.";
        // The expected line and column come from running Qt's parser over the same text, not from
        // numbers set by hand. atEnd also becomes true on an error, so the loop stops there.
        QXmlStreamReader reader(badXml);
        while (!reader.atEnd())
            reader.readNext();
        // Pins the parser's wording, which the expected message below repeats as a literal.
        QCOMPARE(reader.errorString(), QString("Opening and ending tag mismatch."));
        const QString parseError = QString("Parse error at line %1, column %2:\nOpening and ending tag mismatch.")
                                       .arg(reader.lineNumber())
                                       .arg(reader.columnNumber());
        // Byte 3 is the lowest byte of the announced length: the 45 bytes of xml are now announced
        // as 46, with the stream itself intact.
        QByteArray lyingLength = qCompress(xml);
        lyingLength[3] = char(lyingLength[3] + 1);

        // A quote left open shifts every quote after it: the parser's
        // reason, not a name that only the shift makes long.
        const QByteArray openQuote = "<VXFile>\n <VXScene VXName=\"x/>\n <VXStep VXName=\"" + QByteArray(70, 'b')
            + "\"/>\n</VXFile>\n";
        reader.clear();
        reader.addData(openQuote);
        while (!reader.atEnd())
            reader.readNext();
        QString openQuoteMessage = reader.errorString();
        // The format below adds a full stop, so one that the parser already supplied is taken off
        // first.
        if (openQuoteMessage.endsWith('.'))
            openQuoteMessage.chop(1);
        const QString openQuoteError
            = QString("Parse error at line %1, column %2:\n%3.")
                  .arg(reader.lineNumber())
                  .arg(reader.columnNumber())
                  .arg(openQuoteMessage);

        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("error");
        QTest::newRow("parse error") << "a.kvp" << badXml.toHex() << parseError;
        QTest::newRow("quote left open") << "a.kvp" << openQuote.toHex() << openQuoteError;
        QTest::newRow("parse error, compressed") << "a.kv3" << qCompress(badXml) << parseError;
        QTest::newRow("other root") << "a.kvp" << QByteArray("<Patch3D Version=\"1.0\"/>").toHex() << bad;
        QTest::newRow("plain text in a compressed file") << "a.kv3" << xml << bad;
        // The size is given because the literal starts with zero bytes: 4 bytes of length and 15
        // of text make 19. The announced 32 bytes are plausible, so the refusal has to come from
        // the content.
        QTest::newRow("garbage in a compressed file") << "a.kv3" << QByteArray("\0\0\0\x20garbage garbage", 19)
                                                       << "Its compressed content is damaged and cannot be read.";
        // The cut takes the four-byte checksum at the end of the zlib stream and two bytes before
        // it; the announced length stays correct.
        QTest::newRow("truncated stream") << "a.kv3" << qCompress(xml).chopped(6)
                                          << "The file ends before its compressed content does: it is incomplete.";
        QTest::newRow("empty compressed") << "a.kv3" << QByteArray() << bad;
        QTest::newRow("empty hex") << "a.kvp" << QByteArray() << bad;
        QTest::newRow("empty offset") << "a.vxs" << QByteArray() << bad;
        // One digit short: 89 digits for 45 bytes leave half a byte over.
        QTest::newRow("odd hex") << "a.kvp" << xml.toHex().chopped(1) << bad;
        // Announces 67,108,865 bytes, one more than 64 MiB, before a sound stream, so only the
        // announcement can be the cause of the refusal.
        QTest::newRow("announced size over the ceiling") << "a.kv3"
                                                         << QByteArray::fromHex("04000001") + qCompress(xml).mid(4) << bad;
        // Past a bound, the reason is the bound's.
        QTest::newRow("UTF-8 declaring UTF-16")
            << "a.kvp" << ("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + xml).toHex()
            << "It declares the encoding UTF-16, which it is not written in.";
        QByteArray manyAttributes = "<VXFile";
        // The names run from a0 to a64 and are all different, so the count is the only thing wrong
        // with the tag.
        for (int i = 0; i < 65; i++)
            manyAttributes += " a" + QByteArray::number(i) + "=\"\"";
        QTest::newRow("65 attributes") << "a.kvp" << (manyAttributes + "/>").toHex()
                                       << "One of its elements has more than 64 attributes, more than can be opened.";
        // The length is only a hint: a wrong one still reads.
        QTest::newRow("wrong length, good stream") << "a.kv3" << lyingLength << QString();
        // The line break falls between two whole bytes, after ten digits, and the upper-case
        // suffix still selects hex.
        QTest::newRow("hex with line breaks") << "a.KVP" << xml.toHex().insert(10, "\r\n") << QString();
    }
    void readErrors()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, raw);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        Spit(path, raw);
        CVXFile f;
        // Starting from a marker shows that a successful read leaves the caller's text alone,
        // while a refused one replaces it with the reason.
        QString text = "untouched";
        QCOMPARE(f.Read(path, text), error.isEmpty());
        QCOMPARE(text, error.isEmpty() ? QString("untouched") : error);
    }

    // Both a missing file and a folder make Read return false without setting a reason, so callers
    // must go by the return value and not by an empty or changed text.
    void missingFileLeavesErrorText()
    {
        QTemporaryDir dir;
        CVXFile f;
        QString error = "untouched";
        QVERIFY(!f.Read(dir.filePath("none.kv3"), error));
        QVERIFY(!f.Read(dir.path(), error));
        QCOMPARE(error, QString("untouched"));
    }

    // Far more data than the announced length, beyond the document ceiling:
    // refused without inflating all of it.
    void decompressionBombRefused()
    {
        // Spaces compress to a tiny fraction of their size: the file stays below 1 MiB although it
        // unpacks to 4096 bytes more than the ceiling.
        QByteArray bomb = qCompress(QByteArray(CVXFile::MaxDocumentBytes + 4096, ' '));
        QVERIFY(bomb.size() < 1024 * 1024);
        // The announced length becomes 256, which passes any check of the prefix, so the ceiling
        // has to be enforced on the bytes as they come out.
        bomb.replace(0, 4, QByteArray::fromHex("00000100"));
        QTemporaryDir dir;
        Spit(dir.filePath("bomb.kv3"), bomb);
        CVXFile f;
        QString error;
        QVERIFY(!f.Read(dir.filePath("bomb.kv3"), error));
        QCOMPARE(error, QString("Bad file format."));

        QByteArray bytes;
        // The limit is inclusive: 1001 bytes against 1000 are refused with the output left empty,
        // and exactly 1000 are accepted.
        QVERIFY(!CVXFile::UncompressBytes(qCompress(QByteArray(1001, 'a')), 1000, bytes));
        QVERIFY(bytes.isEmpty());
        QVERIFY(CVXFile::UncompressBytes(qCompress(QByteArray(1000, 'a')), 1000, bytes));
        QCOMPARE(bytes, QByteArray(1000, 'a'));
    }

    // Tags are bounded before the parser's duplicate-attribute check, which
    // grows with their square; markup that is no tag is not counted.
    void tagBounds_data()
    {
        // Distinct names that start with a letter at any count: well-formed
        // but for the bound.
        auto attributes = [](int n, int nameLength = 4) {
            // This opening is 16 characters, 8 for the root's tag and 8 for the start of the
            // scene's. Rows below cut or insert at those offsets, so they depend on it.
            QByteArray xml = "<VXFile><VXScene";
            // Three attributes would be a000, a001 and a002. Padding never shortens a number, so
            // at 100,000 the names grow to a99999 and stay distinct.
            for (int i = 0; i < n; i++)
                xml += " a" + QByteArray::number(i).rightJustified(nameLength - 1, '0') + "=\"1\"";
            return xml + "/></VXFile>";
        };
        // The same document under a declaration of a one-byte encoding,
        // its text after the declaration in that encoding.
        auto declared = [](QByteArray const& encoding, QByteArray const& xml) {
            return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>"
                + QTextCodec::codecForName(encoding)->fromUnicode(QString::fromUtf8(xml));
        };
        auto utf16 = [](QByteArray const& xml) {
            const QString text = QString::fromUtf8(xml);
            // Two bytes per unit in the machine's own order, with no byte order mark. The bytes
            // are copied, since text ends with the lambda.
            return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        };
        // A declared entity is refused in whichever encoding it arrives, even one as harmless as a
        // single letter.
        const QByteArray entity = "<!DOCTYPE VXFile [<!ENTITY e \"x\">]><VXFile a=\"&e;\"/>";
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("64 attributes") << attributes(64) << true;
        QTest::newRow("65 attributes") << attributes(65) << false;
        QTest::newRow("100,000 attributes") << attributes(100000) << false;
        // The letter a and 63 zeros: exactly 64 characters, the longest name accepted.
        QTest::newRow("64-character name") << attributes(1, 64) << true;
        QTest::newRow("65-character attribute name") << attributes(1, 65) << false;
        QTest::newRow("65-character element name") << "<VXFile><" + QByteArray(65, 'a') + "/></VXFile>" << false;
        // The bounds are on the number of attributes and the length of names; a value of 1 MiB is
        // accepted.
        QTest::newRow("long value") << "<VXFile a=\"" + QByteArray(1 << 20, 'x') + "\"/>" << true;
        // A scan that did not skip quoted values would count 100 equals signs, above the bound of
        // 64, or end the tag at the quoted >. The apostrophe in double quotes must not open a
        // value either.
        QTest::newRow("= and > in values") << "<VXFile a='" + QByteArray(100, '=') + ">' b=\"'\"/>" << true;
        QTest::newRow("= in comment, text, CDATA, instruction")
            << "<?p " + QByteArray(100, '=') + "?><VXFile><!-- " + QByteArray(100, '=') + " -->"
                + QByteArray(100, '=') + "<![CDATA[<" + QByteArray(100, '=') + "]]></VXFile>"
            << true;
        // The bracket is inside a quoted identifier and must not be taken for the start of an
        // internal subset.
        QTest::newRow("document type") << QByteArray("<!DOCTYPE VXFile SYSTEM \"x[\"><VXFile/>") << true;
        // In these EBCDIC code pages the angle brackets, quotes and equals sign have other byte
        // values than in ASCII, so tags can only be counted in the decoded text.
        for (QByteArray encoding : {"IBM037", "IBM500", "cp1047"}) {
            QTest::addRow("64 attributes, %s", encoding.constData()) << declared(encoding, attributes(64)) << true;
            QTest::addRow("65 attributes, %s", encoding.constData()) << declared(encoding, attributes(65)) << false;
            QTest::addRow("declared entity, %s", encoding.constData()) << declared(encoding, entity) << false;
        }
        QTest::newRow("64 attributes, UTF-16") << utf16(attributes(64)) << true;
        // A character whose low byte is a quote, in a value ahead of the tag,
        // or '>', in a name of the tag.
        QTest::newRow("65 attributes after U+0922, UTF-16")
            << utf16("<VXFile a=\"\u0922\">" + attributes(65).mid(8)) << false;
        // U+3E41 consists of the bytes 3E and 41, and 3E alone is '>' in ASCII: a scan by bytes
        // would end the tag there. Inserted at offset 16, right after the scene's name, the extra
        // attribute makes 64 + 1 = 65.
        QTest::newRow("65 attributes after U+3E41, UTF-16")
            << utf16(attributes(64).insert(16, " b\u3e41=\"1\"")) << false;
        QTest::newRow("declared entity, UTF-16") << utf16(entity) << false;
        QTest::newRow("declared entity")
            << "<!DOCTYPE VXFile [<!ENTITY e \"&#60;a " + attributes(100).mid(17, 600) + "/>\">]><VXFile>&e;</VXFile>"
            << false;
    }
    void tagBounds()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, accepted);
        CVXFile f;
        QString error;
        // The hex form carries any byte, zeros included, unchanged to the reader. A reason must be
        // given exactly when the document is refused.
        QCOMPARE(f.ReadBytes(xml.toHex(), CVXFile::StorageHex, error), accepted);
        QCOMPARE(error.isEmpty(), accepted);
    }

    // A character XML cannot hold is saved as '?', what the reader makes of
    // it, and a file the older writer left with it as it was opens again.
    void charactersXmlCannotHold_data()
    {
        QTest::addColumn<QString>("character");
        QTest::newRow("control") << QString(QChar(1));
        // Built from a QChar, the string has length one and holds the NUL; an empty string would
        // test nothing.
        QTest::newRow("NUL") << QString(QChar(0));
        QTest::newRow("U+FFFE") << QString(QChar(0xfffe));
        QTest::newRow("U+FFFF") << QString(QChar(0xffff));
    }
    void charactersXmlCannotHold()
    {
        QFETCH(QString, character);
        const QString name = "a" + character + "b";
        CVXFile out;
        out.Init();
        out.AddParam("VXName", name);
        QTemporaryDir dir;
        QString error;
        QVERIFY2(out.Write(dir.filePath("a.kv3"), error), qPrintable(error));
        // The reader makes '?' of them whatever the file holds: the written
        // bytes show what the writer did.
        QByteArray written;
        QVERIFY(CVXFile::UncompressBytes(Slurp(dir.filePath("a.kv3")), CVXFile::MaxDocumentBytes, written));
        // The cast matters where char is signed: bytes from 0x80 up would be negative and fail the
        // comparison with 0x20. Tab, line feed and carriage return are the control characters XML
        // allows.
        for (char c : written)
            QVERIFY2(uchar(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r', written.toHex().constData());
        // The UTF-8 forms of U+FFFE and U+FFFF, whose single bytes all pass the loop above.
        QVERIFY(!written.contains("\xef\xbf\xbe") && !written.contains("\xef\xbf\xbf"));
        // Put together by hand because the present writer would replace the character before it
        // reached the file.
        const QByteArray older = "<VXFile VXName=\"" + name.toUtf8() + "\"/>";
        Spit(dir.filePath("older.kvp"), older.toHex());
        for (QString file : {"a.kv3", "older.kvp"}) {
            CVXFile in;
            QVERIFY2(in.Read(dir.filePath(file), error), qPrintable(file + ": " + error));
            QString read;
            QVERIFY(in.GetParam("VXName", read));
            QCOMPARE(read, QString("a?b"));
        }
    }

    // The text is decoded once, as the bytes and the declaration say, and
    // read as decoded; bytes that do not agree with the declaration are refused.
    void encodings_data()
    {
        // The two accented letters differ between the encodings below, so decoding with the wrong
        // one shows in the name.
        const QString name = QString::fromUtf8("Bühne é");
        const QString xml = "<VXFile VXName=\"" + name + "\"/>";
        auto utf16 = [](QString const& text, bool bigEndian, bool mark) {
            QByteArray out = mark ? QByteArray(bigEndian ? "\xfe\xff" : "\xff\xfe") : QByteArray();
            for (QChar c : text) {
                const char high = char(c.unicode() >> 8);
                const char low = char(c.unicode() & 0xff);
                // For ü, U+00FC, this gives 00 FC in big-endian order and FC 00 in little-endian.
                // The sized constructor keeps the zero byte, which a C string would lose.
                out += bigEndian ? QByteArray(1, high) + low : QByteArray(1, low) + high;
            }
            return out;
        };
        auto declared = [&xml](QByteArray const& encoding) {
            return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>"
                + QTextCodec::codecForName(encoding)->fromUnicode(xml);
        };
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("read"); // empty: refused
        QTest::newRow("UTF-8") << xml.toUtf8() << name;
        QTest::newRow("UTF-8, byte order mark") << "\xef\xbb\xbf" + xml.toUtf8() << name;
        QTest::newRow("UTF-16LE, byte order mark") << utf16(xml, false, true) << name;
        // With neither mark nor declaration, the byte order has to be told from the text itself,
        // which starts with 00 3C for '<'.
        QTest::newRow("UTF-16BE") << utf16(xml, true, false) << name;
        QTest::newRow("UTF-16, declared") << utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + xml, false, true)
                                          << name;
        QTest::newRow("Latin-1, declared") << declared("ISO-8859-1") << name;
        QTest::newRow("IBM037, declared") << declared("IBM037") << name;
        // The declaration can be read only as UTF-16 and yet names a one-byte encoding, so the two
        // contradict each other.
        QTest::newRow("UTF-16 declaring Latin-1")
            << utf16("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + xml, false, true) << QString();
        QTest::newRow("byte order mark of UTF-8 declaring Latin-1") << "\xef\xbb\xbf" + declared("ISO-8859-1")
                                                                   << QString();
    }
    void encodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, read);
        CVXFile f;
        QString error;
        QCOMPARE(f.ReadBytes(bytes.toHex(), CVXFile::StorageHex, error), !read.isEmpty());
        QString name;
        // After a refusal no VXName is found and name stays empty, which matches the empty
        // expectation of the row.
        f.GetParam("VXName", name);
        QCOMPARE(name, read);
    }

    // Names are taken as they stand: a prefix, declared or not, is part of
    // the name, and no element is looked up through the declarations in
    // scope (62 levels of 64 declarations each, then many elements).
    void namesTakenAsTheyStand()
    {
        // An empty declaration for p and an undeclared q would both be errors to a parser that
        // resolves namespaces; here they have to pass as plain names.
        QByteArray xml = "<VXFile xmlns=\"urn:v\" xmlns:p=\"\"><p:VXScene/><q:VXStep/>";
        const int levels = 62;
        // Each level has 64 declarations, the most one tag may have, so 62 * 64 = 3968 are in
        // scope for the 10,000 innermost elements. Looking through them for each would mean nearly
        // 40 million steps.
        for (int level = 0; level < levels; level++) {
            xml += "<n";
            for (int i = 0; i < 64; i++)
                xml += " xmlns:p" + QByteArray::number(i) + "=\"urn:" + QByteArray::number(level) + "\"";
            xml += ">";
        }
        xml += QByteArray("<e/>").repeated(10000) + QByteArray("</n>").repeated(levels) + "</VXFile>";
        CVXFile f;
        QString error;
        QVERIFY2(f.ReadBytes(xml.toHex(), CVXFile::StorageHex, error), qPrintable(error));
        QVERIFY(f.root.namespaceURI().isEmpty());
        // The default "none" tells an attribute that is present but empty from one that is
        // missing.
        QCOMPARE(f.root.attribute("xmlns:p", "none"), QString());
        QVERIFY(f.Seek("p:VXScene", 0) && f.Seek("..", -1) && f.Seek("q:VXStep", 0));
    }

    void versionFlag_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("old");
        // Only the exact text 1.0 marks an old file: 1.00 has the same numeric value but does not
        // count, and neither does a missing attribute.
        QTest::newRow("1.0") << QByteArray("<VXFile Version=\"1.0\"/>") << true;
        QTest::newRow("2.0") << QByteArray("<VXFile Version=\"2.0\"/>") << false;
        QTest::newRow("1.00") << QByteArray("<VXFile Version=\"1.00\"/>") << false;
        QTest::newRow("none") << QByteArray("<VXFile/>") << false;
    }
    void versionFlag()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, old);
        CVXFile f;
        QString error;
        QVERIFY(f.ReadBytes(xml.toHex(), CVXFile::StorageHex, error));
        QCOMPARE(f.oldVersion, old);
        // The version member holds 2.0 whatever the file said; oldVersion is where the difference
        // is kept.
        QCOMPARE(f.version, QString("2.0"));
    }

    // A write that fails, or a document the reader would refuse, keeps the old file.
    void failedWriteKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("show.kvp");
        CVXFile small;
        BuildSample(small);
        QVERIFY(small.Write(path));
        const QByteArray before = Slurp(path);

        CVXFile big;
        // 2003 scenes instead of 3, far more than the small file plus the 4096 bytes allowed
        // below.
        BuildSample(big, 2000);
        QString error;
        {
            FileSizeLimit limit(before.size() + 4096); // the disk "fills up" part-way
            QVERIFY(!big.Write(path, error));
        }
        // The system's own reason.
        QCOMPARE(error, QString::fromLocal8Bit(strerror(EFBIG)));
        QCOMPARE(Slurp(path), before);
        // Nothing but the show itself may remain: a temporary file left by the failed write would
        // appear in this list.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { "show.kvp" });

        // A disk that is full, where a file system of its own can be mounted.
        const QByteArray disk = QFile::encodeName(dir.filePath("disk"));
        QVERIFY(QDir().mkpath(dir.filePath("disk")));
        // Mounting needs privileges. Where it is refused, the full-disk part is passed over and
        // the test goes on with the rest.
        if (mount("tavrex-test", disk.constData(), "tmpfs", 0, "size=64k") == 0) {
            // Runs on an early return from a failed check too. Locals end in reverse order, so
            // filler is closed first, then the disk is unmounted, and only then does the temporary
            // folder remove itself.
            const auto unmount = qScopeGuard([&] { umount2(disk.constData(), MNT_DETACH); });
            const QString onDisk = dir.filePath("disk/show.kvp");
            QVERIFY(small.Write(onDisk));
            QFile filler(dir.filePath("disk/filler"));
            // Unbuffered, so that each write reaches the file system at once and the loop below
            // sees the first one that no longer fits.
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            while (filler.write(QByteArray(4096, 'x')) == 4096) {
            }
            error.clear();
            QVERIFY(!big.Write(onDisk, error));
            QCOMPARE(error, QString::fromLocal8Bit(strerror(ENOSPC)));
            QCOMPARE(Slurp(onDisk), before);
        }

        error.clear();
        QVERIFY(!big.Write(dir.path(), error)); // a folder is in the way
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo(dir.path()).isDir());

        // The save reads back what it wrote: what the reader would refuse
        // is not written.
        small.AddParam("two words", 1);
        // The document object accepts an attribute name with a space, but it is not well-formed
        // XML, so the mistake shows only when the output is parsed again.
        QVERIFY(!small.Write(path, error));
        QVERIFY2(error.startsWith("Parse error at line"), qPrintable(error));
        QCOMPARE(Slurp(path), before);
    }

    // A compressed show turned into plain text does not read; compressed
    // again by the other tool it does.
    void compressTools()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("show.kv3");
        CVXFile out;
        BuildSample(out);
        QVERIFY(out.Write(path));

        // The result goes to a new file beside the source, with _ucp added before the suffix;
        // Compress adds _cp in the same way, hence show_ucp_cp below.
        CVXFile::Uncompress(path);
        const QString plain = dir.filePath("show_ucp.kv3");
        QCOMPARE(Slurp(plain), out.doc.toByteArray(1));
        CVXFile f;
        QString error;
        // The suffix alone decides the storage, so plain text under .kv3 is taken for compressed
        // data and refused.
        QVERIFY(!f.Read(plain, error));

        CVXFile::Compress(plain);
        QCOMPARE(Slurp(dir.filePath("show_ucp_cp.kv3")), qCompress(Slurp(plain)));
        CVXFile back;
        QVERIFY2(back.Read(dir.filePath("show_ucp_cp.kv3"), error), qPrintable(error));
        QCOMPARE(back.doc.toString(1), out.doc.toString(1));

        // A missing source must produce no output; the count of files at the end confirms it.
        CVXFile::Compress(dir.filePath("none.kv3"));
        // A named pipe would block the tools' open for ever.
        const QString pipe = dir.filePath("pipe.kv3");
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        CVXFile::Compress(pipe);
        CVXFile::Uncompress(pipe);
        // The three are show, show_ucp and show_ucp_cp. The pipe is not among them, because QDir
        // lists such entries only when QDir::System is asked for.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);
    }

    void seek()
    {
        CVXFile f;
        f.Init();
        QDomElement root = f.root;
        // With i as the position in this list, the a elements hold 0, 2 and 4 and the b elements 1
        // and 3, so Seek("a", 1) must arrive at 2.
        const QStringList tags { "a", "b", "a", "b", "a" };
        for (int i = 0; i < tags.size(); i++) {
            f.AddNode(root, tags[i]);
            f.AddParam("i", i);
        }
        f.curElement = root;
        // There is nothing above the root: the call fails and the cursor stays where it was.
        QVERIFY(!f.Seek("..", 0));
        QCOMPARE(f.curElement, root);

        // Walk a tag by index the way readers do, twice over and backwards,
        // switching tags in between.
        auto walk = [&](QString const& tag, QList<int> const& order) {
            QList<int> seen;
            for (int n : order) {
                // Failures are recorded as values: -1 for an index not found, -2 for an element
                // without i, -3 for a failed way back to the parent.
                if (!f.Seek(tag, n))
                    return seen << -1;
                int i = -2;
                f.GetParam("i", i);
                seen << i;
                if (!f.Seek("..", -1))
                    return seen << -3;
            }
            return seen;
        };
        QCOMPARE(walk("a", { 0, 1, 2 }), (QList<int> { 0, 2, 4 }));
        QCOMPARE(walk("b", { 0, 1 }), (QList<int> { 1, 3 }));
        // Index -1 means the first match, so the third value is 0, the same as for index 0. The
        // order also goes backwards, which a cursor that only steps forward would get wrong.
        QCOMPARE(walk("a", { 2, 1, -1, 0, 1 }), (QList<int> { 4, 2, 0, 0, 2 }));
        QCOMPARE(walk("a", { 3 }), (QList<int> { -1 }));
        QCOMPARE(f.curElement, root);
        // Below -1 an index is refused, and tags are compared with regard to case; neither failure
        // moves the cursor.
        QVERIFY(!f.Seek("a", -2));
        QVERIFY(!f.Seek("A", 0));
        QCOMPARE(f.curElement, root);

        // A child appended after a walk is found at the next index.
        f.AddNode(root, "a");
        f.AddParam("i", 9);
        // AddNode left the cursor on the new child, and Seek looks among the children of the
        // element it stands on.
        f.curElement = root;
        // Index 3 failed in the walk above and now has to find the new element, so a remembered
        // end of the list must not outlive an append.
        QCOMPARE(walk("a", { 2, 3 }), (QList<int> { 4, 9 }));

        // No element has been remembered yet, so there is nowhere to go; once memElement is set,
        // the cursor moves to it.
        QVERIFY(!f.SeekMemory());
        f.memElement = root.firstChildElement("b");
        QVERIFY(f.SeekMemory());
        QCOMPARE(f.curElement, root.firstChildElement("b"));
    }

    // Readers walk nested lists by index, each child's own lists in between,
    // more levels deep than the cursor remembers places and one tag at every
    // level, lists of two and three: every index still names the right child.
    void nestedSeeks()
    {
        CVXFile f;
        f.Init();
        const int depth = 12;
        // Three children on even levels and two on odd ones, so a place remembered for the wrong
        // level gives a wrong index.
        auto count = [](int level) { return level % 2 ? 2 : 3; };
        QStringList expected;
        std::function<void(QDomElement, int)> build = [&](QDomElement parent, int level) {
            QDomElement second;
            // The level test sits in the loop condition and ends the recursion: at level 12 no
            // child is added.
            for (int i = 0; level < depth && i < count(level); i++) {
                f.AddNode(parent, "l");
                f.AddParam("i", 10 * level + i);
                QDomElement child = f.curElement;
                f.AddNode(child, "x");
                expected << QString::number(10 * level + i);
                // Only the second child gets a list of its own, so there is one chain of levels.
                // The order starts 0, 1, 10, 11, 20, 21 and ends with the leftover third children,
                // the last being 2.
                if (i == 1)
                    build(child, level + 1);
            }
        };
        build(f.root, 0);
        QStringList seen;
        std::function<void(int)> walk = [&](int level) {
            // The list ends when Seek fails, which leaves the cursor on the parent; the caller's
            // own ".." relies on that.
            for (int i = 0; f.Seek("l", i); i++) {
                int value = -1;
                f.GetParam("i", value);
                seen << QString::number(value);
                // Going into x and back between two indexes moves the cursor away from the list,
                // as real readers do, before the next index is asked for.
                QVERIFY(f.Seek("x", 0) && f.Seek("..", -1));
                walk(level + 1);
                QVERIFY(f.Seek("..", -1));
            }
        };
        f.curElement = f.root;
        walk(0);
        QCOMPARE(seen.join(' '), expected.join(' '));
    }

    // Readers walk lists by index, stepping into each child's own lists and
    // out again: every index costs one step, not a walk from the first
    // child, at every level of a show's nesting.
    void seekStepsOncePerChild()
    {
        CVXFile f;
        f.Init();
        const int pages = 3, scenes = 40, steps = 30;
        for (int p = 0; p < pages; p++) {
            f.AddNode(f.root, "page");
            QDomElement page = f.curElement;
            f.AddNode(page, "name");
            for (int s = 0; s < scenes; s++) {
                f.AddNode(page, "scene");
                QDomElement scene = f.curElement;
                for (int t = 0; t < steps; t++) {
                    f.AddNode(scene, "step");
                    QDomElement step = f.curElement;
                    f.AddNode(step, "levels");
                    f.AddNode(step, "effect");
                }
                f.AddNode(scene, "trigger");
            }
        }
        f.curElement = f.root;
        // Set to zero after building, so that only the walk below is counted.
        f.seekSteps = 0;
        int visited = 0;
        for (int p = 0; f.Seek("page", p); p++) {
            QVERIFY(f.Seek("name", -1) && f.Seek("..", 0));
            for (int s = 0; f.Seek("scene", s); s++) {
                for (int t = 0; f.Seek("step", t); t++) {
                    QVERIFY(f.Seek("levels", 0) && f.Seek("..", 0) && f.Seek("effect", 0) && f.Seek("..", 0));
                    QVERIFY(f.Seek("..", 0));
                    visited++;
                }
                QVERIFY(f.Seek("trigger", 0) && f.Seek("..", 0));
                QVERIFY(f.Seek("..", 0));
            }
            QVERIFY(f.Seek("..", 0));
        }
        QCOMPARE(visited, pages * scenes * steps);
        // Each Seek by tag, the failing ones ending each list included, and
        // one step per child found.
        const int seeks = pages * (2 + scenes * (2 + steps * 3 + 1)) + 1;
        // The limit comes to 11,167 + 11,046 = 22,213. Walking each list of 30 steps from its
        // first child would cost 1 + 2 + ... + 30 = 465 per scene, or 55,800 for the 120 scenes,
        // well above it.
        const int elements = pages * (2 + scenes * (2 + steps * 3));
        QVERIFY2(f.seekSteps <= seeks + elements, qPrintable(QString::number(f.seekSteps)));
    }

    void params()
    {
        CVXFile f;
        f.Init();
        f.AddParam("int", -5);
        f.AddParam("true", true);
        f.AddParam("false", false);
        f.AddParam("byte", (unsigned char)255);
        // In C++ a string literal converts to bool before it converts to QString, so the expected
        // text=plain shows that the value is not stored as 1.
        f.AddParam("text", "plain");
        f.AddParam("empty", QString());
        f.AddParam("blue", QColor(0, 0, 255));
        f.AddParam("white", QColor(Qt::white));
        // Colours are stored as one number with red in the lowest byte and blue in the highest of
        // three: pure blue is 255 * 65536 = 16711680.
        const QStringList expected { "int=-5", "true=1", "false=0", "byte=255", "text=plain", "empty=",
            "blue=16711680", "white=16777215" };
        for (const QString& pair : expected) {
            const QString key = pair.section('=', 0, 0);
            // The fallback "?" keeps a missing attribute from passing as an empty one.
            QCOMPARE(key + "=" + f.curElement.attribute(key, "?"), pair);
        }
        QString s = "x";
        // An empty attribute counts as present: the call succeeds and replaces the old value.
        QVERIFY(f.GetParam("empty", s));
        QCOMPARE(s, QString());
        QColor c;
        QVERIFY(f.GetParam("blue", c));
        // The stored number has no alpha, so the colour comes back fully opaque.
        QCOMPARE(c, QColor(0, 0, 255, 255));
    }

    void getParamConversion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("asInt");
        QTest::addColumn<int>("asByte");
        QTest::addColumn<bool>("asBool");
        QTest::newRow("1") << "1" << 1 << 1 << true;
        QTest::newRow("0") << "0" << 0 << 0 << false;
        // A byte keeps the low eight bits: 300 - 256 = 44, and -1 becomes 255. The flag is true
        // for any number but 0.
        QTest::newRow("300") << "300" << 300 << 44 << true;
        QTest::newRow("-1") << "-1" << -1 << 255 << true;
        QTest::newRow("abc") << "abc" << 0 << 0 << false;
        // Text is read as a decimal int, and what does not parse or does not fit counts as 0. The
        // word true therefore gives false.
        QTest::newRow("true") << "true" << 0 << 0 << false;
        QTest::newRow("hex") << "0x10" << 0 << 0 << false;
        QTest::newRow("too big") << "99999999999" << 0 << 0 << false;
    }
    void getParamConversion()
    {
        QFETCH(QString, text);
        QFETCH(int, asInt);
        QFETCH(int, asByte);
        QFETCH(bool, asBool);
        CVXFile f;
        f.Init();
        f.AddParam("v", text);
        // The starting values differ from every expected result in the table, so a call that
        // returned true without storing anything would be noticed.
        int i = 7;
        unsigned char b = 7;
        bool flag = !asBool;
        QVERIFY(f.GetParam("v", i));
        QVERIFY(f.GetParam("v", b));
        QVERIFY(f.GetParam("v", flag));
        QCOMPARE(i, asInt);
        QCOMPARE(int(b), asByte);
        QCOMPARE(flag, asBool);
        // A missing attribute leaves every kind of value as it was.
        QString s = "keep";
        QColor c(1, 2, 3);
        QVERIFY(!f.GetParam("w", i) && !f.GetParam("w", b) && !f.GetParam("w", flag) && !f.GetParam("w", s)
            && !f.GetParam("w", c));
        QCOMPARE(i, asInt);
        QCOMPARE(int(b), asByte);
        QCOMPARE(flag, asBool);
        QCOMPARE(s, QString("keep"));
        QCOMPARE(c, QColor(1, 2, 3));
    }
};

// The generated moc code is included after the class because a class with Q_OBJECT defined in a
// .cpp file has to be complete there; Qt finds the slots through it.
TAVREX_TEST(TestVXFile)
#include "tst_vxfile.moc"
