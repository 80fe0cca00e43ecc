/*
 * Checks the text forms in which CVXFile keeps flags, integer lists and DMX levels. Flags, lists
 * and three-digit level groups go through static calls, while compressed levels are read through a
 * CVXFile object, because the version it has loaded decides how the text is decoded. The tests
 * compare the exact text written, then read good and damaged texts into buffers that already hold
 * something, so leftovers show up.
 */
#include "TestRegistry.h"
#include "files/VXFile.h"
#include <QTest>

class TestValueEncodings : public QObject {
    Q_OBJECT
private slots:
    void flags()
    {
        bool flags[512] = {};
        flags[0] = flags[511] = true;
        QString text;
        CVXFile::WriteBoolBuffer(flags, text, 512);
        QCOMPARE(text, "1" + QString(510, '0') + "1");

        // The buffer starts at 7, so a 0 or 1 found afterwards was really written by the read.
        unsigned char bytes[512];
        memset(bytes, 7, sizeof bytes);
        CVXFile::ReadBoolBuffer(bytes, text);
        QCOMPARE(int(bytes[0]), 1);
        QCOMPARE(int(bytes[1]), 0);
        QCOMPARE(int(bytes[511]), 1);

        // A short text changes only its own flags; a long one stops at 512;
        // anything but "1" is off.
        bool all[513];
        std::fill(all, all + 513, true);
        CVXFile::ReadBoolBuffer(all, "1x0");
        QCOMPARE(all[0], true);
        QCOMPARE(all[1], false);
        QCOMPARE(all[2], false);
        QCOMPARE(all[3], true);
        CVXFile::ReadBoolBuffer(all, QString(600, '0'));
        QCOMPARE(all[511], false);
        QCOMPARE(all[512], true);
    }

    void intList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("values");
        QTest::newRow("three") << "1|2|3" << QList<int> { 1, 2, 3 };
        QTest::newRow("virtual fixture") << "-1|3|511" << QList<int> { -1, 3, 511 };
        QTest::newRow("empty part") << "4||5" << QList<int> { 4, 0, 5 };
        QTest::newRow("not a number") << "4|x|5" << QList<int> { 4, 0, 5 };
        // Empty text is one part that is not a number, hence one 0; an empty list written as ""
        // therefore does not come back empty.
        QTest::newRow("empty") << "" << QList<int> { 0 };
    }
    void intList()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, values);
        // The 99 must vanish: reading replaces the list instead of appending to it.
        QList<int> read { 99 };
        CVXFile::ReadIntBuffer(read, text);
        QCOMPARE(read, values);
        QString written = "old";
        CVXFile::WriteIntBuffer({ 1, 2, 3 }, written);
        QCOMPARE(written, QString("1|2|3"));
        CVXFile::WriteIntBuffer({}, written);
        QCOMPARE(written, QString());
    }

    void levelGroups()
    {
        QString text;
        CVXFile::WriteDmxBuffer(QByteArray::fromHex("0007ff"), text);
        QCOMPARE(text, QString("000007255"));
        QByteArray bytes;
        CVXFile::ReadDmxBuffer(bytes, text);
        QCOMPARE(bytes, QByteArray::fromHex("0007ff"));
        // Leftover characters are ignored, 300 keeps its low byte, junk is 0.
        CVXFile::ReadDmxBuffer(bytes, "30012");
        QCOMPARE(bytes, QByteArray::fromHex("2c"));
        CVXFile::ReadDmxBuffer(bytes, "abc001");
        QCOMPARE(bytes, QByteArray::fromHex("0001"));
    }

    void compressedLevels()
    {
        CVXFile f;
        QString text;
        CVXFile::WriteCompressedDmxBuffer(QByteArray(), text);
        // With no data, qCompress's form is just its four length bytes, here zero.
        QCOMPARE(text, QString("00000000"));
        QByteArray bytes = "x";
        f.ReadCompressedDmxBuffer(bytes, text);
        QVERIFY(bytes.isEmpty());

        QByteArray levels(512, '\0');
        for (int i = 0; i < levels.size(); i++)
            levels[i] = char(i * 7);
        CVXFile::WriteCompressedDmxBuffer(levels, text);
        // qCompress's form (length, then a zlib stream), at the default level.
        QCOMPARE(QByteArray::fromHex(text.toLatin1()), qCompress(levels));
        f.ReadCompressedDmxBuffer(bytes, text.toUpper());
        QCOMPARE(bytes, levels);

        // Broken, odd-length or oversized data reads as no levels.
        const QStringList broken { text.left(text.size() - 1), text.left(text.size() - 2), "zz", "" };
        // The two shortened texts lose half a byte and a whole byte of the zlib stream. The buffer
        // is refilled on each pass, so one left untouched would fail.
        for (const QString& t : broken) {
            bytes = "x";
            f.ReadCompressedDmxBuffer(bytes, t);
            QVERIFY2(bytes.isEmpty(), qPrintable(t));
        }
        // One byte more than the limit passed to the read is refused, yet the same text is
        // accepted with the default limit.
        CVXFile::WriteCompressedDmxBuffer(QByteArray(CVXFile::MaxLevelBytes(4) + 1, '\0'), text);
        f.ReadCompressedDmxBuffer(bytes, text, CVXFile::MaxLevelBytes(4));
        QVERIFY(bytes.isEmpty());
        f.ReadCompressedDmxBuffer(bytes, text);
        QCOMPARE(bytes.size(), CVXFile::MaxLevelBytes(4) + 1);
    }

    // Files of version 1.0 keep the compressed bytes as UTF-16 code units.
    void compressedLevelsOfOldFiles()
    {
        const QByteArray levels = QByteArray::fromHex("00ff10203040");
        QByteArray packed = qCompress(levels);
        // A code unit takes two bytes, so an odd length is padded with a zero that the read has to
        // tolerate.
        if (packed.size() % 2)
            packed.append('\0');
        QString units;
        // The first byte of a pair is the low half: the length 00 00 00 06 becomes the units
        // 0x0000 and 0x0600.
        for (int i = 0; i < packed.size(); i += 2)
            units += QChar(ushort(uchar(packed[i]) | uchar(packed[i + 1]) << 8));

        CVXFile f;
        QString error;
        // Loading a 1.0 root element is what switches f to code units; hex text then no longer
        // yields the levels, while a fresh CVXFile reads it.
        QVERIFY(f.ReadBytes(QByteArray("<VXFile Version=\"1.0\"/>").toHex(), CVXFile::StorageHex, error));
        QByteArray bytes;
        f.ReadCompressedDmxBuffer(bytes, units);
        QCOMPARE(bytes, levels);
        QString hex;
        CVXFile::WriteCompressedDmxBuffer(levels, hex);
        f.ReadCompressedDmxBuffer(bytes, hex);
        QVERIFY(bytes != levels);

        CVXFile current;
        current.ReadCompressedDmxBuffer(bytes, hex);
        QCOMPARE(bytes, levels);
    }
};

TAVREX_TEST(TestValueEncodings)
#include "tst_encodings.moc"
