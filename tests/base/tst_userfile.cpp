#include "AllocCounter.h"
#include "EncodedPictures.h"
#include "HostilePictures.h"
#include "OpenWatch.h"
#include "PeakMemory.h"
#include "TestRegistry.h"
#include "base/PictureCodecs.h"
#include "base/UserFile.h"
#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <tiffio.h>

// A w x h grey TIFF of one uncompressed strip of `pixels` (half grey by
// default), its entries after the given ones; an entry of the same tag is
// left out unless `repeat`. The given `values` come first after the
// directory (TiffTail), then the pixels.
QByteArray GreyWith(QVector<TiffEntry> entries, int w, int h, bool repeat = false, QByteArray const& values = {},
    QByteArray pixels = {})
{
    if (pixels.isEmpty())
        pixels = QByteArray(w * h, '\x80');
    const QVector<TiffEntry> standard = {{256, 4, 1, quint32(w)}, {257, 4, 1, quint32(h)}, {258, 3, 1, 8},
        {259, 3, 1, 1}, {262, 3, 1, 1}, {273, 4, 1, 0}, {277, 3, 1, 1}, {279, 4, 1, quint32(pixels.size())}};
    const int given = entries.size();
    for (TiffEntry const& e : standard) {
        const auto same = [&e](TiffEntry const& g) { return g.tag == e.tag; };
        if (repeat || std::none_of(entries.begin(), entries.begin() + given, same))
            entries += e;
    }
    for (TiffEntry& e : entries)
        if (e.tag == 273)
            e.value = TiffTail(entries.size()) + quint32(values.size());
    return TiffOfEntries(entries, values + pixels);
}

// A w x h YCbCr TIFF of one-row uncompressed strips, a pixel's Y, Cb and Cr
// side by side (no subsampling), every pixel grey.
QByteArray YCbCrStrips(quint32 w, quint32 h)
{
    const quint32 lists = TiffTail(10), pixels = lists + 8 * h, row = 3 * w;
    QByteArray tail;
    QDataStream out(&tail, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    for (quint32 i = 0; i < h; i++)
        out << quint32(pixels + i * row);
    for (quint32 i = 0; i < h; i++)
        out << row;
    return TiffOfEntries({{256, 4, 1, w}, {257, 4, 1, h}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 6},
                             {273, 4, h, lists}, {277, 3, 1, 3}, {278, 4, 1, 1}, {279, 4, h, lists + 4 * h},
                             {530, 3, 2, 1 | 1 << 16}},
        tail + QByteArray(int(row * h), '\x80'));
}

QByteArray Saved(QImage image, const char* format)
{
    image.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A 1 x height grey TIFF of one-row uncompressed strips, its offsets LONG,
// its counts SHORT, as many as its rows: six bytes of lists a row, which
// libtiff holds at sixteen.
QByteArray ShortCountsTiff(quint32 height)
{
    const quint32 lists = TiffTail(9), pixels = lists + 6 * height;
    QByteArray tail;
    for (quint32 i = 0; i < height; i++)
        AppendLe32(tail, pixels + i);
    for (quint32 i = 0; i < height; i++)
        AppendLe16(tail, 1);
    return TiffOfEntries({{256, 4, 1, 1}, {257, 4, 1, height}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 1},
                             {273, 4, height, lists}, {277, 3, 1, 1}, {278, 4, 1, 1}, {279, 3, height, lists + 4 * height}},
        tail + QByteArray(int(height), '\x80'));
}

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
    }

    // A plain file looked at, then swapped for a named pipe as it is opened:
    // what was opened is refused, and the open does not wait for a writer.
    // A writer comes all the same (through a second name of the pipe), so
    // that a reader that does wait gets the pipe's bytes instead of hanging.
    void nameSwappedForPipeAtTheOpen()
    {
        for (bool picture : {false, true}) {
            QTemporaryDir dir;
            const QString plain = WriteBytes(dir.filePath("plain.png"), BlankPng(4, 4));
            QVERIFY(!plain.isEmpty());
            // Its writer may find the pipe open and write after the reader
            // closed it: the swap ignores the broken pipe.
            PipeSwap swap(plain, PipeSwap::FeedReaders, BlankPng(4, 4));
            if (picture) {
                QVERIFY(UserFile::ReadPicture(plain, 100).isNull());
            } else {
                QByteArray bytes;
                QCOMPARE(UserFile::Read(plain, -1, bytes), UserFile::Refused);
                QCOMPARE(bytes, QByteArray());
            }
            QVERIFY(swap.Swapped());
        }
    }

    // A name that is no plain file is refused before any open: opening a
    // device acts on it (a serial port's open raises its modem lines), and a
    // pipe's could wait for a writer.
    void noPlainFileIsOpened()
    {
        QTemporaryDir dir;
        const QString pipe = dir.filePath("pipe");
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const QString link = dir.filePath("link");
        QVERIFY(QFile::link(pipe, link));
        for (QString const& path : {pipe, link, QString("/dev/null"), dir.path()}) {
            QStringList opened;
            OpenWatch watch([&](const char* name, int) { opened << QFile::decodeName(name); });
            QCOMPARE(UserFile::Open(path), -1);
            QByteArray bytes;
            QCOMPARE(UserFile::Read(path, -1, bytes), UserFile::Refused);
            QCOMPARE(opened, QStringList());
        }
    }

    // A terminal swapped in for a plain file's name as it is opened, in a
    // process without a controlling terminal (a program started from the
    // desktop): it is refused and does not become the controlling one.
    void terminalSwappedInAtTheOpen()
    {
        QTemporaryDir dir;
        const QByteArray plain = QFile::encodeName(WriteBytes(dir.filePath("plain"), "bytes"));
        QVERIFY(!plain.isEmpty());
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0);
        const auto closed = qScopeGuard([master] { close(master); });
        QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
        const QByteArray terminal = QFile::encodeName(dir.filePath("terminal"));
        QCOMPARE(symlink(ptsname(master), terminal.constData()), 0);
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            setsid();
            int answer = 0;
            {
                OpenWatch watch([&](const char* path, int) {
                    if (plain == path)
                        rename(terminal.constData(), plain.constData());
                });
                QByteArray bytes;
                answer |= UserFile::Read(QFile::decodeName(plain), -1, bytes) == UserFile::Refused ? 0 : 1;
            }
            const int tty = open("/dev/tty", O_RDWR | O_NOCTTY);
            answer |= tty < 0 ? 0 : 2;
            _exit(answer);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        // 1: the terminal was read; 2: it became the controlling one.
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    // What the decoder allocates decides before anything is decoded: the
    // whole screen of a GIF whose frames are small, the PNG inside an icon
    // whose directory says 16 x 16. From a file and from bytes alike. What
    // a picture carries beside its pixels is skipped, whatever its size,
    // and costs the decoder no more than reading past it; the scans of a
    // JPEG are bounded by the blocks they visit. Every picture comes at
    // four bytes a pixel at most, what it is charged.
    void pictureBounds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("maxPixels");
        QTest::addColumn<QSize>("decoded"); // invalid: refused
        QTest::newRow("png") << BlankPng(300, 200) << qint64(60000) << QSize(300, 200);
        QTest::newRow("png, a pixel past") << BlankPng(300, 200) << qint64(59999) << QSize();
        QTest::newRow("gif screen") << ScreenGif(4000, 3000, 1) << qint64(12000000) << QSize(4000, 3000);
        QTest::newRow("gif screen past, frame within") << ScreenGif(4000, 3000, 1) << qint64(11999999) << QSize();
        QTest::newRow("icon's png") << IconHolding(BlankPng(2000, 1500)) << qint64(3000000) << QSize(2000, 1500);
        QTest::newRow("icon's png past, entry within") << IconHolding(BlankPng(2000, 1500)) << qint64(2999999)
                                                       << QSize();
        QTest::newRow("not a picture") << QByteArray("no picture") << qint64(60000) << QSize();
        // Sides whose product passes 2^63; the decoder refuses sides past 2^31 - 1.
        QByteArray overflow = BlankPng(1, 1);
        overflow.replace(16, 8, QByteArray(8, '\xc0'));
        QTest::newRow("png sides past 2^31") << overflow << qint64(60000) << QSize();
        QTest::newRow("png, cut in its rows") << BlankPng(300, 200).left(70) << qint64(60000) << QSize();
        // Texts are skipped unread, however much they inflate to.
        QTest::newRow("png, texts") << TextPng(4, 4000) << qint64(1) << QSize(1, 1);
        QTest::newRow("png, texts of 8 MB") << TextPng(20, 7999000) << qint64(1) << QSize(1, 1);
        QTest::newRow("icon's png, texts of 8 MB") << IconHolding(TextPng(20, 7999000)) << qint64(1) << QSize(1, 1);
        // The decode ends at the last row, never inflating what follows.
        QTest::newRow("png, a gigabyte packed past the last row")
            << RgbaPng(1, 1, 8, qint64(1) << 30) << qint64(4096 * 4096) << QSize(1, 1);
        QTest::newRow("png, 64 MB packed past the last row of 1024 x 1024")
            << RgbaPng(1024, 1024, 8, 64 << 20) << qint64(1 << 20) << QSize(1024, 1024);
        // 16-bit channels come at 8 bits.
        QTest::newRow("png, 16-bit") << RgbaPng(1024, 1024, 16) << qint64(1 << 20) << QSize(1024, 1024);
        // What real pictures carry, at the size editors and encoders write.
        QTest::newRow("png, 228 KB metadata packet")
            << PngWith(BlankPng(1920, 1440),
                   PngChunk("iTXt", QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22) + QByteArray(228 << 10, ' ')))
            << qint64(1920 * 1440) << QSize(1920, 1440);
        QTest::newRow("png, animated, as its first picture")
            << AnimatedPng(64, 10, 12 << 10) << qint64(4096) << QSize(64, 64);
        QByteArray profile(187 << 10, '\0');
        for (int i = 0; i < profile.size(); i++)
            profile[i] = char((i * 7919) >> 3);
        QTest::newRow("png, 187 KB colour profile")
            << PngWith(BlankPng(64, 64), PngChunk("iCCP", QByteArray("icc\0\0", 5) + qCompress(profile, 0).mid(4)))
            << qint64(4096) << QSize(64, 64);
        QTest::newRow("png, 70 KB of EXIF")
            << PngWith(BlankPng(64, 64), PngChunk("eXIf", "MM\0*" + QByteArray(70 << 10, '\0'))) << qint64(4096)
            << QSize(64, 64);
        // Each scan of a progressive JPEG is decoded over the whole picture.
        QTest::newRow("jpeg") << WrittenJpeg(256, false) << qint64(65536) << QSize(256, 256);
        QTest::newRow("jpeg, progressive") << WrittenJpeg(256, true) << qint64(65536) << QSize(256, 256);
        QTest::newRow("jpeg, a scan repeated") << WrittenJpeg(256, true, 3) << qint64(65536) << QSize(256, 256);
        // Each Huffman-coded scan counts 16 coefficients of its blocks.
        QTest::newRow("jpeg, a scan repeated 100 times") << WrittenJpeg(256, true, 100) << qint64(65536) << QSize();
        QTest::newRow("jpeg, a scan repeated thousands of times")
            << WrittenJpeg(256, true, 5000) << qint64(65536) << QSize();
        QTest::newRow("jpeg, arithmetic progressive")
            << LibJpeg(256, LibJpegKind::ArithmeticProgressive) << qint64(65536) << QSize(256, 256);
        QTest::newRow("jpeg, arithmetic progressive, 32 scans, 22 of them empty")
            << LibJpeg(1024, LibJpegKind::ArithmeticProgressive, 22) << qint64(1 << 20) << QSize();
        // An arithmetic-coded scan walks every coefficient of its band in
        // each block, past the end of its data too; libjpeg's progression
        // walks 191 of each block's 64, in four channels as in one.
        QTest::newRow("jpeg, arithmetic progressive CMYK")
            << LibJpeg(256, LibJpegKind::ArithmeticProgressiveCmyk) << qint64(65536) << QSize(256, 256);
        QTest::newRow("jpeg, arithmetic, 5 empty refinements of every coefficient")
            << ArithmeticRefinements(256, 1, 5) << qint64(65536) << QSize();
        QTest::newRow("jpeg, arithmetic CMYK, 5 empty refinements of every coefficient of each channel")
            << ArithmeticRefinements(256, 4, 20) << qint64(65536) << QSize();
        // Within the visits its blocks allow, past what any arithmetic-coded
        // picture may walk.
        QTest::newRow("jpeg, arithmetic CMYK of 2048 x 2048, 10 empty refinements")
            << ArithmeticRefinements(2048, 4, 10) << qint64(2048 * 2048) << QSize();
        QTest::newRow("jpeg, progressive CMYK") << LibJpeg(256, LibJpegKind::ProgressiveCmyk) << qint64(65536)
                                                << QSize(256, 256);
        // Its coefficients, held whole, would take more than a 4096 x 4096
        // picture's.
        QTest::newRow("jpeg, progressive CMYK past the decoder's memory")
            << LibJpeg(4600, LibJpegKind::ProgressiveCmyk) << qint64(8192 * 8192) << QSize();
        // TIFF by its library, after its first directory is looked at.
        QTest::newRow("tiff, by hand") << GreyTiff(64, 64, 1, 4, 16) << qint64(4096) << QSize(64, 64);
        QTest::newRow("tiff, a pixel past") << GreyTiff(64, 64, 1, 4, 16) << qint64(4095) << QSize();
        // libtiff reads the strips the picture needs, whatever the list holds.
        QTest::newRow("tiff, 100,000 strips for 64 rows") << GreyTiff(64, 64, 1, 100000, 16) << qint64(4096)
                                                           << QSize(64, 64);
        QTest::newRow("tiff, JPEG-compressed") << GreyTiff(64, 64, 7, 1, 64) << qint64(4096) << QSize();
        // Markers are skipped as they are read, none kept.
        QTest::newRow("jpeg, comments") << WrittenJpeg(16, false, 0, 1, 60000) << qint64(256) << QSize(16, 16);
        QTest::newRow("jpeg, comments of 80 KB") << WrittenJpeg(16, false, 0, 2, 40000) << qint64(256) << QSize(16, 16);
        QTest::newRow("jpeg, 32,000 empty comments")
            << JpegWithMarkers(WrittenJpeg(64, false), 32000, 2, "\xfe") << qint64(4096) << QSize(64, 64);
        QTest::newRow("jpeg, 32,000 empty APP1 and APP2 markers")
            << JpegWithMarkers(WrittenJpeg(64, false), 32000) << qint64(4096) << QSize(64, 64);
        QTest::newRow("jpeg, 20,000 APP1 and APP2 markers of 420 bytes")
            << JpegWithMarkers(WrittenJpeg(256, false), 20000, 420) << qint64(4096 * 4096) << QSize(256, 256);
        QTest::newRow("jpeg, 65 MB of APP1 and APP2 markers")
            << JpegWithMarkers(WrittenJpeg(16, false), 1000, 65535) << qint64(4096 * 4096) << QSize(16, 16);
    }

    void pictureBounds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, maxPixels);
        QFETCH(QSize, decoded);
        QTemporaryDir dir;
        const QString path = WriteBytes(dir.filePath("picture"), bytes);
        QVERIFY(!path.isEmpty());
        QString why;
        for (const QImage& picture :
            {UserFile::ReadPicture(path, maxPixels, QSize(), &why), UserFile::DecodePicture(bytes, maxPixels)}) {
            QCOMPARE(picture.size(), decoded.isValid() ? decoded : QSize(0, 0));
            QVERIFY(picture.sizeInBytes() <= 4 * qint64(picture.width()) * picture.height());
        }
        // A refusal says why.
        QCOMPARE(why.isEmpty(), decoded.isValid());
    }

    // A JPEG's decoder walks every block its header declares, past the end
    // of its data too and at any scale: a few bytes declaring 16384 x 16384
    // cost what the blocks do (of its three components, the colours' at
    // half the resolution each way), as its bytes do a picture of real
    // data; a progressive one's, in every scan.
    void jpegWork()
    {
        QByteArray declared = WrittenJpeg(16, false);
        const int frame = declared.indexOf("\xff\xc0");
        QVERIFY(frame > 0);
        declared.replace(frame + 5, 4, QByteArray("\x40\x00\x40\x00", 4));
        QCOMPARE(UserFile::PictureWork(declared), qint64(16384) * 16384 / 64 * 3 / 2);
        const QByteArray empty = EmptyScansJpeg(2048, 16);
        QCOMPARE(UserFile::PictureWork(empty, QSize(140, 60)), qint64(16) * 256 * 256);
        QVERIFY(!UserFile::DecodePicture(empty, UserFile::MaxPicturePixels, QSize(140, 60)).isNull());
        const QByteArray real = WrittenJpeg(16, false);
        QCOMPARE(UserFile::PictureWork(real), qint64(real.size()));
        // An arithmetic-coded one walks what its scans visit, its bytes
        // holding them or not: a few KB of empty refinements walk 29
        // million coefficients, as many as any may.
        QCOMPARE(UserFile::PictureWork(ArithmeticRefinements(2048, 4, 7)),
            PictureCodecs::MaxArithmeticVisits / UserFile::ArithmeticVisitsPerByte);
        // A photo decoded at an eighth of each side from one Huffman scan
        // costs a share of its bytes; progressive, or decoded whole, all.
        const QSize button(140, 60);
        const QByteArray photo = GrainyPhotoJpeg(8 * button.width(), 8 * button.height());
        QCOMPARE(UserFile::PictureWork(photo, button), qint64(photo.size() / UserFile::ScaledJpegShare));
        QCOMPARE(UserFile::PictureWork(photo), qint64(photo.size()));
        QCOMPARE(UserFile::PictureWork(photo, button * 2), qint64(photo.size()));
        const QByteArray progressive = GrainyPhotoJpeg(8 * button.width(), 8 * button.height(), true);
        QCOMPARE(UserFile::PictureWork(progressive, button), qint64(progressive.size()));
        // A camera's photo carries a thumbnail, a JPEG of its own, in its
        // EXIF segment: the photo is still one scan.
        const QByteArray camera = WithExif(photo, 1, GrainyPhotoJpeg(160, 120));
        QCOMPARE(UserFile::PictureWork(camera, button), qint64(camera.size() / UserFile::ScaledJpegShare));
        QVERIFY(UserFile::TakesScaledShare(camera.left(camera.size() / 2), button));
        QVERIFY(!UserFile::TakesScaledShare(camera.left(100), button));
        // One scan that holds one component of three: libjpeg keeps every
        // coefficient, as for a progressive picture.
        const QByteArray scans = ScanPerComponentJpeg(8 * button.width(), 8 * button.height());
        QCOMPARE(UserFile::PictureWork(scans, button), qint64(scans.size()));
        QVERIFY(!UserFile::TakesScaledShare(scans, button));
    }

    // An icon's bitmap whose header declares more colours than a byte
    // indexes (2^24 in 120 bytes) is refused before a decoder sizes a
    // table for them.
    void iconColourTable()
    {
        QByteArray bitmap(98, '\0');
        const auto put = [&](int at, quint32 v, int bytes) {
            for (int k = 0; k < bytes; k++)
                bitmap[at + k] = char(v >> (8 * k) & 0xff);
        };
        put(0, 40, 4);
        put(4, 16, 4);
        put(8, 32, 4);
        put(12, 1, 2);
        put(14, 8, 2);
        put(32, 1u << 24, 4);
        QString why;
        QVERIFY(UserFile::DecodePicture(IconHolding(bitmap), 65536, QSize(), &why).isNull());
        QCOMPARE(why, QString("an icon of 16777216 colours"));
    }

    // A JPEG comes as its EXIF orientation says it is seen, whole and at a
    // size: decoded at that size turned, then turned and mirrored. Stored,
    // its quadrants are red, green / blue, white.
    void jpegOrientation_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QList<QRgb>>("quadrants"); // as seen: top left, top right, bottom left, bottom right
        const QRgb r = qRgb(255, 0, 0), g = qRgb(0, 255, 0), b = qRgb(0, 0, 255), w = qRgb(255, 255, 255);
        QTest::newRow("1, as stored") << 1 << QList<QRgb>{r, g, b, w};
        QTest::newRow("2, mirrored") << 2 << QList<QRgb>{g, r, w, b};
        QTest::newRow("3, half a turn") << 3 << QList<QRgb>{w, b, g, r};
        QTest::newRow("4, upside down") << 4 << QList<QRgb>{b, w, r, g};
        QTest::newRow("5, transposed") << 5 << QList<QRgb>{r, b, g, w};
        QTest::newRow("6, a phone held upright") << 6 << QList<QRgb>{b, r, w, g};
        QTest::newRow("7, transversed") << 7 << QList<QRgb>{w, g, b, r};
        QTest::newRow("8, a quarter turn back") << 8 << QList<QRgb>{g, w, r, b};
        QTest::newRow("9, none such") << 9 << QList<QRgb>{r, g, b, w};
    }
    void jpegOrientation()
    {
        QFETCH(int, orientation);
        QFETCH(QList<QRgb>, quadrants);
        // Stored wide: turned, it is tall.
        const QByteArray bytes = WithExif(QuadrantsJpeg(2048, 512), orientation, GrainyPhotoJpeg(64, 48));
        const bool swapped = orientation >= 5 && orientation <= 8;
        const QSize seen = swapped ? QSize(512, 2048) : QSize(2048, 512);
        const QSize button(140, 60);
        // At button size it decodes near the button turned: 1024 x 256
        // stored, where the button's own box would take 256 x 64.
        const qint64 near = swapped ? 1024 * 256 : 256 * 64;
        QString why;
        QVERIFY(UserFile::DecodePicture(bytes, near - 1, button, &why).isNull());
        QVERIFY(PictureCodecs::DecodeJpeg(bytes, near - 1, button, why).isNull());
        const QImage scaled = UserFile::DecodePicture(bytes, near, button, &why);
        QVERIFY2(!scaled.isNull(), qPrintable(why));
        QCOMPARE(scaled.size(), button);
        const QImage whole = UserFile::DecodePicture(bytes, 2048 * 512);
        QCOMPARE(whole.size(), seen);
        for (const QImage& picture : {whole, scaled}) {
            const int x = picture.width() / 4, y = picture.height() / 4;
            const QPoint at[4] = {{x, y}, {3 * x, y}, {x, 3 * y}, {3 * x, 3 * y}};
            for (int i = 0; i < 4; i++) {
                const QRgb got = picture.pixel(at[i]);
                QVERIFY2(qAbs(qRed(got) - qRed(quadrants[i])) < 40 && qAbs(qGreen(got) - qGreen(quadrants[i])) < 40
                        && qAbs(qBlue(got) - qBlue(quadrants[i])) < 40,
                    qPrintable(QString("quadrant %1 of %2 x %3: %4").arg(i).arg(picture.width()).arg(picture.height())
                                   .arg(got, 8, 16)));
            }
        }
    }

    // TIFFs of each kind read come at 8 bits a channel, in their colours;
    // the ones not read say what they are.
    void tiffKinds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QRgb>("pixel"); // 0: refused
        QTest::addColumn<QString>("why");
        const QRgb half = qRgb(0x80, 0x80, 0x80), halfSeen = qRgba(0x80, 0x80, 0x80, 0x80);
        // CMYK: no ink but half the black.
        const QRgb cmyk = qRgb(0x3f, 0x3f, 0x3f);
        QTest::newRow("8-bit RGB, LZW") << LibTiff(64, 48, PHOTOMETRIC_RGB, 3, 8, COMPRESSION_LZW) << half << "";
        QTest::newRow("16-bit RGBA, deflate") << LibTiff(64, 48, PHOTOMETRIC_RGB, 4, 16, COMPRESSION_ADOBE_DEFLATE)
                                              << halfSeen << "";
        QTest::newRow("16-bit RGB, deflate, one strip")
            << LibTiff(64, 48, PHOTOMETRIC_RGB, 3, 16, COMPRESSION_ADOBE_DEFLATE, 48) << half << "";
        QTest::newRow("16-bit grey and alpha, PackBits")
            << LibTiff(64, 48, PHOTOMETRIC_MINISBLACK, 2, 16, COMPRESSION_PACKBITS) << halfSeen << "";
        QTest::newRow("16-bit CMYK, deflate") << LibTiff(64, 48, PHOTOMETRIC_SEPARATED, 4, 16, COMPRESSION_ADOBE_DEFLATE)
                                              << cmyk << "";
        QTest::newRow("16-bit RGBA, tiles") << LibTiff(64, 48, PHOTOMETRIC_RGB, 4, 16, COMPRESSION_ADOBE_DEFLATE, 0, 32)
                                            << halfSeen << "";
        QTest::newRow("16-bit RGBA, separate planes")
            << LibTiff(64, 48, PHOTOMETRIC_RGB, 4, 16, COMPRESSION_ADOBE_DEFLATE, 16, 0, true) << halfSeen << "";
        QTest::newRow("16-bit CMYK, tiles of separate planes")
            << LibTiff(64, 48, PHOTOMETRIC_SEPARATED, 4, 16, COMPRESSION_LZW, 0, 16, true) << cmyk << "";
        QTest::newRow("1-bit grey") << LibTiff(64, 48, PHOTOMETRIC_MINISBLACK, 1, 1, COMPRESSION_NONE)
                                    << qRgb(255, 255, 255) << "";
        QTest::newRow("JPEG") << GreyTiff(64, 64, 7, 1, 64) << QRgb(0)
                              << "a TIFF compression this program does not read: JPEG";
        QTest::newRow("BigTIFF") << QByteArray("II+\0\x08\0\0\0", 8) + GreyTiff(64, 64, 1, 1, 64).mid(4) << QRgb(0)
                                 << "a BigTIFF, which this program does not read";
    }
    void tiffKinds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QRgb, pixel);
        QFETCH(QString, why);
        QVERIFY(!bytes.isEmpty());
        QString reason;
        const QImage picture = UserFile::DecodePicture(bytes, 4096, QSize(), &reason);
        QCOMPARE(reason, why);
        QCOMPARE(picture.isNull(), pixel == 0);
        if (pixel) {
            QCOMPARE(picture.depth(), 32);
            // Within one step of each channel: alpha comes premultiplied.
            for (QRgb got : {picture.pixelColor(0, 0).rgba(),
                     picture.pixelColor(picture.width() - 1, picture.height() - 1).rgba()})
                for (int shift : {0, 8, 16, 24})
                    QVERIFY2(qAbs(int(got >> shift & 0xff) - int(pixel >> shift & 0xff)) <= 1,
                        qPrintable(QString::number(got, 16)));
        }
    }

    // A 16-bit TIFF takes about what it is charged while it decodes, four
    // bytes a pixel, as a background and as a button or frame: no picture
    // of eight bytes a pixel and no copy. The decode is measured in the
    // process's peak resident memory.
    void tiffMemory_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("photometric");
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("rowsPerStrip");
        QTest::newRow("RGBA 8192") << 8192 << int(PHOTOMETRIC_RGB) << 4 << 1;
        QTest::newRow("RGBA 4096") << 4096 << int(PHOTOMETRIC_RGB) << 4 << 1;
        QTest::newRow("RGB 4096, one strip") << 4096 << int(PHOTOMETRIC_RGB) << 3 << 4096;
        QTest::newRow("grey and alpha 4096") << 4096 << int(PHOTOMETRIC_MINISBLACK) << 2 << 1;
        QTest::newRow("CMYK 4096") << 4096 << int(PHOTOMETRIC_SEPARATED) << 4 << 16;
    }
    void tiffMemory()
    {
        QFETCH(int, side);
        QFETCH(int, photometric);
        QFETCH(int, samples);
        QFETCH(int, rowsPerStrip);
        const QByteArray bytes =
            LibTiff(side, side, photometric, samples, 16, COMPRESSION_ADOBE_DEFLATE, rowsPerStrip);
        QVERIFY(!bytes.isEmpty());
        const qint64 charged = 4 * qint64(side) * side;
        ResetPeak();
        const long before = PeakKb();
        QImage picture = UserFile::DecodePicture(bytes, qint64(side) * side);
        const qint64 peak = 1024 * qint64(PeakKb() - before);
        QCOMPARE(picture.size(), QSize(side, side));
        QVERIFY2(peak <= charged * 3 / 2, qPrintable(QString("%1 MB").arg(peak >> 20)));
    }

    // A picture stored turned takes about what it is charged while it
    // decodes: turned as it is decoded, not copied.
    void turnedMemory_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("JPEG") << WithExif(GradientJpeg(4096, 2048), 6);
        QTest::newRow("TIFF") << TurnedRgbTiff(4096, 2048, 6);
        QTest::newRow("TIFF of tiles") << TurnedRgbTiff(4096, 2048, 8, 256);
    }
    void turnedMemory()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!bytes.isEmpty());
        const qint64 charged = 4 * 4096 * 2048;
        ResetPeak();
        const long before = PeakKb();
        const QImage picture = UserFile::DecodePicture(bytes, 4096 * 2048);
        const qint64 peak = 1024 * qint64(PeakKb() - before);
        QCOMPARE(picture.size(), QSize(2048, 4096));
        QVERIFY2(peak <= charged * 3 / 2, qPrintable(QString("%1 MB").arg(peak >> 20)));
    }

    // A TIFF is measured by libtiff's own reading of its directory, before
    // which the directory's entries and what they declare are bounded: what
    // is charged and refused is what is decoded.
    void tiffDirectories_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("decoded"); // invalid: refused
        QTest::addColumn<QString>("why"); // how the reason starts
        const auto le64 = [](quint64 v) {
            QByteArray b;
            for (int k = 0; k < 8; k++)
                b.append(char(v >> (8 * k) & 0xff));
            return b;
        };
        const QSize grey(16, 16);
        QTest::newRow("width written twice: the first") << GreyWith({{256, 4, 1, 16}}, 4096, 16, true) << grey << "";
        QTest::newRow("compression written twice: the first")
            << GreyWith({{259, 3, 1, 7}}, 16, 16, true) << QSize()
            << "a TIFF compression this program does not read: JPEG";
        // Its value's offset is the code of PackBits.
        QTest::newRow("compression as a LONG8")
            << GreyWith({{259, 16, 1, 32773}}, 16, 16, false, QByteArray(32773 - TiffTail(8), '\0') + le64(7))
            << QSize() << "a TIFF compression this program does not read: JPEG";
        QTest::newRow("orientation") << GreyWith({{274, 3, 1, 6}}, 16, 16) << grey << "";
        QTest::newRow("no rows a strip") << GreyWith({{278, 4, 1, 0}}, 16, 16) << QSize()
                                         << "the file is damaged (Bad value 0 for \"RowsPerStrip\" tag)";
        QTest::newRow("floating-point") << GreyWith({{258, 3, 1, 32}, {339, 3, 1, 3}}, 16, 16) << QSize()
                                        << "a TIFF of floating-point samples, which this program does not read";
        QTest::newRow("signed") << GreyWith({{339, 3, 1, 2}}, 16, 16) << QSize()
                                << "a TIFF of signed samples, which this program does not read";
        QTest::newRow("one sample of 3 bits") << GreyWith({{258, 3, 1, 3}}, 16, 16) << QSize()
                                              << "a TIFF of 1 sample of 3 bits, which this program does not read";
        // YCbCr by libtiff's conversion, a block of 2 x 2 pixels in 6 bytes:
        // four Y, Cb, Cr.
        QTest::newRow("YCbCr") << GreyWith({{262, 3, 1, 6}, {277, 3, 1, 3}}, 16, 16, false, {},
                                      QByteArray("\x80\x80\x80\x80\x80\xff").repeated(64))
                               << grey << "";
        QTest::newRow("YCbCr of 16 bits")
            << GreyWith({{258, 3, 1, 16}, {262, 3, 1, 6}, {277, 3, 1, 3}}, 16, 16) << QSize()
            << "a TIFF of YCbCr colours in 3 samples of 16 bits, which this program does not read";
        QTest::newRow("YCbCr cut short")
            << GreyWith({{262, 3, 1, 6}, {277, 3, 1, 3}}, 16, 16, false, {}, QByteArray(300, '\x80')) << QSize()
            << "the file is damaged (";
        // Past what a piece may take, read a row of blocks at a time, where
        // the rows make whole blocks: not here, of 2 x 2 pixels.
        QTest::newRow("YCbCr in a strip past what a piece may take, rows of half blocks")
            << GreyWith({{259, 3, 1, 5}, {262, 3, 1, 6}, {277, 3, 1, 3}}, 2400, 1201, false, {}, QByteArray(16, '\x80'))
            << QSize() << "a YCbCr TIFF of 2400 x 1201 pixels stored in parts too large for this program";
        // Luma of no green: refused as libtiff's own conversion refuses it.
        QByteArray luma;
        for (quint32 v : {299u, 1000u, 0u, 1u, 114u, 1000u})
            luma += QByteArray(1, char(v & 0xff)) + char(v >> 8 & 0xff) + char(0) + char(0);
        QTest::newRow("YCbCr read by rows, of no green")
            << GreyWith({{259, 3, 1, 5}, {262, 3, 1, 6}, {277, 3, 1, 3}, {529, 5, 3, TiffTail(9)}}, 2400, 1200, false,
                   luma, QByteArray(16, '\x80'))
            << QSize() << "the file is damaged (Invalid values for YCbCrCoefficients tag)";
        // A list of 600,000 strips takes libtiff 4.8 MB: past the bound, not damaged.
        QTest::newRow("strips past what libtiff allocates") << GreyTiff(1, 600000, 1, 600000, 1) << QSize()
                                                              << "past this program's bound";
        QTest::newRow("damaged deflate") << GreyWith({{259, 3, 1, 8}}, 16, 16) << QSize() << "the file is damaged (";
        QVector<TiffEntry> unknown;
        for (unsigned i = 0; i < 300; i++)
            unknown += {40000 + i, 3, 1, 0};
        QTest::newRow("300 entries") << GreyWith(unknown, 16, 16) << QSize()
                                     << "a TIFF directory of 308 entries, more than a picture has";
        // 20 tags of 1 MB, all at the same bytes.
        const quint32 values = TiffTail(28);
        unknown.clear();
        for (unsigned i = 0; i < 20; i++)
            unknown += {40000 + i, 1, 1 << 20, values};
        QTest::newRow("values past the file")
            << GreyWith(unknown, 16, 16, false, QByteArray(1 << 20, 'v')) << QSize()
            << "a TIFF directory whose values take 20971520 bytes, more than its file holds";
        // libtiff leaves out a tag past what it allocates at once: its
        // values, past the file, are not counted.
        QTest::newRow("a tag past what libtiff allocates") << GreyWith({{40000, 1, 4500000, TiffTail(9)}}, 16, 16)
                                                           << grey << "";
        // libtiff holds a directory's offset (IFD) at 8 bytes: 16 tags of
        // 16384 of them, each in 64 KB of its own, hold 2 MB.
        unknown.clear();
        for (unsigned i = 0; i < 16; i++)
            unknown += {40000 + i, 13, 16384, TiffTail(24) + (i << 16)};
        QTest::newRow("offsets of directories at 8 bytes")
            << GreyWith(unknown, 16, 16, false, QByteArray(16 << 16, 'v')) << QSize()
            << "a TIFF directory whose values take 2097152 bytes, more than its file holds";
        // libtiff reads a directory at byte 7 (its count 256 times the byte
        // after the header), or at 3.
        QTest::newRow("a directory inside the header") << InsideHeaderTiff(512, 64 << 10) << QSize()
                                                       << "the file is damaged (its first directory at byte 7, inside its header)";
        QTest::newRow("a big-endian directory inside the header")
            << QByteArray("MM\0*\0\0\0\x03", 8) + GreyWith({}, 16, 16).mid(8) << QSize()
            << "the file is damaged (its first directory at byte 3, inside its header)";
        // Every strip at one run of 1000 PackBits no-ops: walked again a strip.
        QTest::newRow("strips that overlap") << OverlappingStripsTiff(64, 1000) << QSize()
                                             << "a TIFF whose strips take more than the 1636 bytes its file holds";
        // A strip of 16-bit grey, larger than a fourth of the picture, is
        // read a row at a time: a call a row.
        QTest::newRow("tall")
            << GreyWith({{258, 3, 1, 16}, {259, 3, 1, 8}}, 1, 200000, false, {},
                   qCompress(QByteArray(2 * 200000, '\x80')).mid(4))
            << QSize() << "a TIFF of strips of 200000 rows 1 pixel wide, a shape no picture has";
        QTest::newRow("tall, rows of 16")
            << GreyWith({{258, 3, 1, 16}, {259, 3, 1, 8}}, 16, 200000, false, {},
                   qCompress(QByteArray(2 * 16 * 200000, '\x80')).mid(4))
            << QSize() << "a TIFF of strips of 200000 rows 16 pixels wide, a shape no picture has";
        QTest::newRow("tall and wide enough")
            << GreyWith({{258, 3, 1, 16}, {259, 3, 1, 8}}, 32, 100000, false, {},
                   qCompress(QByteArray(2 * 32 * 100000, '\x80')).mid(4))
            << QSize(32, 100000) << "";
    }
    void tiffDirectories()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, decoded);
        QFETCH(QString, why);
        QString reason;
        const QImage picture = UserFile::DecodePicture(bytes, 4096 * 4096, QSize(), &reason);
        QVERIFY2(why.isEmpty() ? reason.isEmpty() : reason.startsWith(why), qPrintable(reason));
        QCOMPARE(picture.size(), decoded.isValid() ? decoded : QSize(0, 0));
        // Measured as decoded; refused before any strip unless damaged in one.
        if (!picture.isNull() || !why.startsWith("the file is damaged"))
            QCOMPARE(UserFile::PicturePixels(bytes), qint64(picture.width()) * picture.height());
        // Half grey; the YCbCr one, red at half light.
        const bool red = QTest::currentDataTag() == QLatin1String("YCbCr");
        const QRgb pixel = red ? qRgb(255, 37, 128) : qRgb(0x80, 0x80, 0x80);
        if (!picture.isNull()) {
            const QRgb got = picture.pixel(0, picture.height() - 1);
            for (int shift : {0, 8, 16, 24})
                QVERIFY(qAbs(int(got >> shift & 0xff) - int(pixel >> shift & 0xff)) <= 2);
        }
    }

    // Lists of strips or tiles shorter than the picture's size needs,
    // padded by libtiff to that count at 8 bytes a strip: past the file's
    // bytes and a little, the file is refused before libtiff makes them.
    void tiffStripLists_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("1 x 524288 in one-row strips") << ShortListTiff(524288);
        QTest::newRow("512 x 1024 in tiles of 1 x 1") << ShortTileListTiff(512, 1024);
    }
    void tiffStripLists()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(bytes.size() < 200);
        ResetPeak();
        const long before = PeakKb();
        QString why;
        QVERIFY(UserFile::DecodePicture(bytes, UserFile::MaxPicturePixels, QSize(140, 60), &why).isNull());
        QVERIFY(!PictureCodecs::TiffShapeOf(bytes, why).size.isValid());
        QVERIFY2(why.startsWith("past this program's bound"), qPrintable(why));
        QVERIFY2(PeakKb() - before < 4096, qPrintable(QString("%1 KB").arg(PeakKb() - before)));
        // The same shapes with lists as long as the strips are read, each
        // strip charged beside the bytes.
        const QByteArray listed = OneRowStripsTiff(1, 4096);
        QCOMPARE(UserFile::DecodePicture(listed, UserFile::MaxPicturePixels).size(), QSize(1, 4096));
        QCOMPARE(UserFile::PictureWork(listed), qint64(listed.size()) + 4096 * UserFile::TiffPieceWork);
    }

    // A GIF frame's codes are walked before Qt decodes it: codes standing
    // for more pixels than the frame holds (Qt walks each of them) refuse
    // the file, as a still and as an animation, where the pictures this
    // program ships, of real codes, all decode.
    void gifCodes()
    {
        QTemporaryDir dir;
        for (int size : {66000, 1000000}) {
            const QByteArray bytes = LongStringsGif(size);
            QString why;
            QVERIFY(UserFile::DecodePicture(bytes, UserFile::MaxPicturePixels, QSize(140, 60), &why).isNull());
            QVERIFY2(why.contains("a frame of 1 x 1 pixels coded as more than"), qPrintable(why));
            const QString path = WriteBytes(dir.filePath("long.gif"), bytes);
            UserFile::Animation animation;
            QVERIFY(!animation.Open(path, {1, 16, 16}));
        }
        const QString shipped = QFINDTESTDATA("../../data/System/Effects");
        QVERIFY(!shipped.isEmpty());
        int seen = 0;
        QDirIterator gifs(shipped, {"*.gif"}, QDir::Files, QDirIterator::Subdirectories);
        while (gifs.hasNext()) {
            const QString path = gifs.next();
            UserFile::Animation animation;
            QVERIFY2(animation.Open(path, {UserFile::MaxPicturePixels, 1000, qint64(1) << 40}), qPrintable(path));
            for (int i = 0; i < animation.Frames(); i++)
                QVERIFY2(!animation.Next().isNull(), qPrintable(QString("%1, frame %2").arg(path).arg(i)));
            seen++;
        }
        QVERIFY(seen >= 5);
    }

    // Each picture has an allowance of its own, of what it declares: every
    // read of a row, a strip or a tile is charged, so that a picture of
    // 65,536 rows of a pixel in one LZW strip of 1 KB, read a row at a
    // time, runs out of its own allowance, whatever total is left, where
    // the same rows in strips of their own, 459 KB, are allowed their
    // calls. A spent total refuses before any decoder is set up: no
    // coefficients of a progressive JPEG are allocated.
    void pictureAllowance()
    {
        QString why;
        const QByteArray rows = LibTiff(1, 65536, PHOTOMETRIC_RGB, 4, 8, COMPRESSION_LZW, 65536);
        QVERIFY(rows.size() < 4096);
        {
            PictureCodecs::DecodeBudget plenty(1e6);
            const PictureCodecs::DecodeTiming timed(&plenty);
            QVERIFY(UserFile::DecodePicture(rows, UserFile::MaxPicturePixels, QSize(140, 60), &why).isNull());
            QCOMPARE(why, PictureCodecs::OutOfPictureTime());
        }
        // libtiff holds its lists at 8 bytes an entry: 1 MB here, past the
        // file's 459 KB, within four times it.
        const QByteArray strips = ShortCountsTiff(65536);
        QVERIFY(strips.size() < 460000);
        const QImage decoded = UserFile::DecodePicture(strips, UserFile::MaxPicturePixels, QSize(), &why);
        QVERIFY2(!decoded.isNull(), qPrintable(why));
        QCOMPARE(decoded.size(), QSize(1, 65536));

        const QByteArray progressive = GrainyPhotoJpeg(4096, 4096, true);
        const QByteArray png = BlankPng(64, 64), tiff = GreyTiff(64, 64, 1, 4, 16);
        const std::function<QImage()> decodes[] = {
            [&] { return UserFile::DecodePicture(progressive, UserFile::MaxPicturePixels, QSize(140, 60), &why); },
            [&] { return PictureCodecs::DecodeJpeg(progressive, UserFile::MaxPicturePixels, QSize(140, 60), why); },
            [&] { return PictureCodecs::DecodePng(png, UserFile::MaxPicturePixels, why); },
            [&] { return PictureCodecs::DecodeTiff(tiff, UserFile::MaxPicturePixels, why); },
        };
        PictureCodecs::DecodeBudget spent(0);
        const PictureCodecs::DecodeTiming timed(&spent);
        for (auto const& decode : decodes) {
            allocations = 0;
            counting = true;
            const QImage picture = decode();
            counting = false;
            QVERIFY(picture.isNull());
            QCOMPARE(why, PictureCodecs::OutOfTime());
            if (TAVREX_COUNT_ALLOCATIONS)
                QCOMPARE(allocations, 0);
        }
    }

    // Each read of a row, a strip or a tile is charged beside the CPU time,
    // whatever the machine's speed: reads past what the allowance holds
    // of them run it out.
    void rowReadsCharged()
    {
        const double allowed = PictureCodecs::PictureSeconds(1000, 0);
        const int reads = int(allowed / PictureCodecs::RowReadSeconds);
        PictureCodecs::PictureTime time(1000, 0);
        QVERIFY(!time.Read(reads / 2));
        QVERIFY(time.Read(reads - reads / 2 + 1));
        QCOMPARE(time.Why(), PictureCodecs::OutOfPictureTime());
    }

    // A refusal for size says the picture's sides, past libpng's bound of a
    // side too, which it calls "Invalid IHDR data".
    void sizeRefusals()
    {
        QByteArray tall = BlankPng(1, 1);
        tall.replace(20, 4, QByteArray("\x00\x1e\x84\x80", 4));
        const struct {
            QByteArray bytes;
            qint64 maxPixels;
            const char* why;
        } cases[] = {
            {BlankPng(400, 300), 4096, "400 x 300 pixels, more than the 64 x 64 allowed"},
            {tall, UserFile::MaxPicturePixels, "1 x 2000000 pixels, a side longer than the 1000000 this program reads"},
            {GreyTiff(64, 64, 1, 4, 16), 4000, "64 x 64 pixels, more than the 4000 pixels allowed"},
        };
        for (auto const& c : cases) {
            QString why;
            QVERIFY(UserFile::DecodePicture(c.bytes, c.maxPixels, QSize(), &why).isNull());
            QCOMPARE(why, QString(c.why));
        }
    }

    // Every decode loop checks the CPU budget of the decodes under way (a
    // show open's): a picture that runs out is refused, why told, and a
    // budget spent refuses the next at its first check. The clock here
    // moves on a millisecond each time it is read, which the loops do at
    // each check: a budget of half the checks a picture makes runs out
    // within it. YCbCr is converted a band of 64 K pixels at a time.
    void decodeBudget_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("scaled");
        QTest::addColumn<int>("checks"); // at least
        QTest::newRow("TIFF strips") << LibTiff(64, 2048, PHOTOMETRIC_MINISBLACK, 1, 8, COMPRESSION_LZW) << QSize() << 100;
        QTest::newRow("TIFF tiles") << LibTiff(1024, 1024, PHOTOMETRIC_RGB, 3, 8, COMPRESSION_NONE, 0, 16) << QSize()
                                    << 100;
        QTest::newRow("TIFF rows of a large strip")
            << GreyWith({{258, 3, 1, 16}, {259, 3, 1, 8}}, 32, 100000, false, {},
                   qCompress(QByteArray(2 * 32 * 100000, '\x80')).mid(4))
            << QSize() << 100;
        QTest::newRow("TIFF of YCbCr strips") << YCbCrStrips(64, 8192) << QSize() << 8;
        QTest::newRow("TIFF of YCbCr rows of blocks")
            << YCbCrTiff(1216, 1200, 1, 1, COMPRESSION_LZW, {qRgb(191, 191, 0), qRgb(0, 0, 191)}) << QSize() << 100;
        QTest::newRow("JPEG, progressive") << WrittenJpeg(2048, true) << QSize(140, 60) << 100;
        QTest::newRow("JPEG, rows") << WrittenJpeg(1024, false) << QSize() << 100;
        QTest::newRow("PNG") << BlankPng(64, 4096) << QSize() << 100;
        QTest::newRow("PNG, 16 bits") << RgbaPng(64, 2048, 16) << QSize() << 100;
        // Qt's decoders, through reads checked as they come.
        QTest::newRow("BMP") << Saved(QImage(64, 4096, QImage::Format_RGB32), "BMP") << QSize() << 100;
        QTest::newRow("PPM") << Saved(QImage(64, 4096, QImage::Format_RGB32), "PPM") << QSize() << 100;
        QFile plasma(QFINDTESTDATA("../../data/System/Effects/Others/Plasma.gif"));
        QVERIFY(plasma.open(QIODevice::ReadOnly));
        QTest::newRow("GIF") << plasma.readAll() << QSize(140, 60) << 4;
    }
    void decodeBudget()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, scaled);
        QFETCH(int, checks);
        QVERIFY(!bytes.isEmpty());
        double now = 0;
        const auto clock = [&now] { return now += 1e-3; };
        QString why;
        {
            PictureCodecs::DecodeBudget plenty(1e6, clock);
            const PictureCodecs::DecodeTiming timed(&plenty);
            QVERIFY2(!UserFile::DecodePicture(bytes, UserFile::MaxPicturePixels, scaled, &why).isNull(), qPrintable(why));
            // Read at every check: many in one picture.
            QVERIFY2(plenty.Spent() >= 1e-3 * checks, qPrintable(QString::number(plenty.Spent())));
        }
        const double allowed = 0.5e-3 * checks;
        PictureCodecs::DecodeBudget budget(allowed, clock);
        const PictureCodecs::DecodeTiming timed(&budget);
        QVERIFY(UserFile::DecodePicture(bytes, UserFile::MaxPicturePixels, scaled, &why).isNull());
        QCOMPARE(why, PictureCodecs::OutOfTime());
        QVERIFY2(budget.Spent() >= allowed && budget.Spent() < allowed + 0.005, qPrintable(QString::number(budget.Spent())));
        const double spent = now;
        QVERIFY(UserFile::DecodePicture(bytes, UserFile::MaxPicturePixels, scaled, &why).isNull());
        QCOMPARE(why, PictureCodecs::OutOfTime());
        QVERIFY(now - spent < 0.005);
    }

    // With no budget set, each decode has one of its own, of the thread's
    // CPU time.
    void decodeBudgetOfItsOwn()
    {
        const QByteArray bytes = LibTiff(64, 256, PHOTOMETRIC_MINISBLACK, 1, 8, COMPRESSION_LZW);
        QVERIFY(!UserFile::DecodePicture(bytes, UserFile::MaxPicturePixels).isNull());
        PictureCodecs::DecodeBudget spent(0);
        {
            const PictureCodecs::DecodeTiming timed(&spent);
            QString why;
            QVERIFY(UserFile::DecodePicture(bytes, UserFile::MaxPicturePixels, QSize(), &why).isNull());
            QCOMPARE(why, PictureCodecs::OutOfTime());
            const PictureCodecs::DecodeTiming none(nullptr);
            QVERIFY(!UserFile::DecodePicture(bytes, UserFile::MaxPicturePixels).isNull());
        }
        QVERIFY(!UserFile::DecodePicture(bytes, UserFile::MaxPicturePixels).isNull());
    }


    // YCbCr TIFFs as video tools write them, the whole picture in one
    // strip, larger than a fourth of the picture, and past what a piece may
    // take (read a row of blocks at a time): in their colours at each
    // subsampling.
    void ycbcrTiffs_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("v");
        QTest::addColumn<int>("compression");
        const struct {
            const char* name;
            int h, v;
        } samplings[] = {{"4:4:4", 1, 1}, {"4:2:2", 2, 1}, {"4:2:0", 2, 2}, {"4:1:1", 4, 1}, {"4:4:0", 1, 2}};
        for (auto const& s : samplings)
            for (int compression : {COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE})
                QTest::newRow(qPrintable(QString("%1, %2").arg(s.name, compression == COMPRESSION_LZW ? "LZW" : "deflate")))
                    << QSize(256, 192) << s.h << s.v << compression;
        QTest::newRow("4:4:4, LZW, past 4 MB") << QSize(1216, 1200) << 1 << 1 << int(COMPRESSION_LZW);
        QTest::newRow("4:2:0, deflate, past 4 MB") << QSize(2400, 1200) << 2 << 2 << int(COMPRESSION_ADOBE_DEFLATE);
        QTest::newRow("4:1:1, LZW, past 4 MB") << QSize(2400, 1200) << 4 << 1 << int(COMPRESSION_LZW);
    }
    void ycbcrTiffs()
    {
        QFETCH(QSize, size);
        QFETCH(int, h);
        QFETCH(int, v);
        QFETCH(int, compression);
        const QVector<QRgb> bars = {qRgb(191, 191, 191), qRgb(191, 191, 0), qRgb(0, 191, 191), qRgb(0, 191, 0),
            qRgb(191, 0, 191), qRgb(191, 0, 0), qRgb(0, 0, 191), qRgb(16, 16, 16)};
        const QByteArray bytes = YCbCrTiff(size.width(), size.height(), h, v, compression, bars);
        QVERIFY(!bytes.isEmpty());
        QString why;
        const QImage picture = UserFile::DecodePicture(bytes, qint64(size.width()) * size.height(), QSize(), &why);
        QVERIFY2(!picture.isNull(), qPrintable(why));
        QCOMPARE(picture.size(), size);
        for (int i = 0; i < bars.size(); i++)
            for (int y : {0, size.height() / 2 + 5, size.height() - 1}) {
                const QRgb got = picture.pixel((2 * i + 1) * size.width() / 16, y);
                QVERIFY2(qAbs(qRed(got) - qRed(bars[i])) <= 3 && qAbs(qGreen(got) - qGreen(bars[i])) <= 3
                        && qAbs(qBlue(got) - qBlue(bars[i])) <= 3,
                    qPrintable(QString("bar %1, row %2: %3").arg(i).arg(y).arg(got, 8, 16)));
            }
    }

    // A TIFF comes in its orientation, turned as it is decoded from strips,
    // tiles or planes: the pixels of the picture stored, turned and mirrored.
    void tiffOrientation_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("tile");
        QTest::addColumn<bool>("planes");
        for (int orientation = 1; orientation <= 8; orientation++) {
            QTest::addRow("%d, strips", orientation) << orientation << 0 << false;
            QTest::addRow("%d, tiles", orientation) << orientation << 16 << false;
            QTest::addRow("%d, planes", orientation) << orientation << 0 << true;
        }
    }
    void tiffOrientation()
    {
        QFETCH(int, orientation);
        QFETCH(int, tile);
        QFETCH(bool, planes);
        QString why;
        const QImage stored = PictureCodecs::DecodeTiff(TurnedRgbTiff(32, 16, 1, tile, planes), 512, why);
        QCOMPARE(stored.size(), QSize(32, 16));
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 32; x++)
                QCOMPARE(stored.pixel(x, y), qRgb(8 * x, 16 * y, 255 - 4 * x));
        const QByteArray bytes = TurnedRgbTiff(32, 16, orientation, tile, planes);
        int told = 0;
        const QImage seen = PictureCodecs::DecodeTiff(bytes, 512, why, &told);
        QVERIFY2(!seen.isNull(), qPrintable(why));
        QCOMPARE(told, orientation);
        QCOMPARE(PictureCodecs::TiffShapeOf(bytes, why).orientation, orientation);
        QCOMPARE(seen, PictureCodecs::Oriented(stored, orientation));
        QCOMPARE(UserFile::DecodePicture(bytes, 512), seen);
    }

    // A palette picture with its alpha in a plane of its own: each index
    // within its palette of two colours.
    void tiffPalettePlanes()
    {
        QByteArray values;
        QDataStream out(&values, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        const quint32 at = TiffTail(11);
        // Strips, their bytes, the palette: red, green, blue.
        out << at + 28 << at + 29 << quint32(1) << quint32(1) << quint16(0) << quint16(0xffff) << quint16(0)
            << quint16(0) << quint16(0) << quint16(0);
        values += "\x55\xff"; // indices 0, 1 by turns; opaque
        const QByteArray bytes = TiffOfEntries({{256, 4, 1, 8}, {257, 4, 1, 1}, {258, 3, 2, 0x10001}, {259, 3, 1, 1},
                                                   {262, 3, 1, 3}, {273, 4, 2, at}, {277, 3, 1, 2}, {279, 4, 2, at + 8},
                                                   {284, 3, 1, 2}, {320, 3, 6, at + 16}, {338, 3, 1, 2}},
            values);
        QString why;
        const QImage picture = UserFile::DecodePicture(bytes, 64, QSize(), &why);
        QVERIFY2(!picture.isNull(), qPrintable(why));
        for (int x = 0; x < 8; x++)
            QCOMPARE(picture.pixel(x, 0), x % 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 0));
    }

    // A JPEG read at a size is decoded near it, down to an eighth of each
    // side, and bounded by the pixels decoded, not those declared.
    void scaledJpegs_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qint64>("maxPixels");
        QTest::addColumn<QSize>("scaled");
        QTest::addColumn<bool>("read");
        QTest::newRow("24 megapixels at button size") << QSize(6000, 4000) << qint64(4096 * 4096) << QSize(140, 60)
                                                      << true;
        QTest::newRow("24 megapixels whole") << QSize(6000, 4000) << qint64(4096 * 4096) << QSize() << false;
        QTest::newRow("an eighth at the bound") << QSize(2048, 2048) << qint64(256 * 256) << QSize(140, 60) << true;
        QTest::newRow("an eighth a pixel past") << QSize(2048, 2048) << qint64(256 * 256 - 1) << QSize(140, 60)
                                                << false;
        QTest::newRow("a quarter: an eighth is smaller than asked")
            << QSize(1024, 1024) << qint64(256 * 256) << QSize(140, 140) << true;
        QTest::newRow("a quarter a pixel past") << QSize(1024, 1024) << qint64(256 * 256 - 1) << QSize(130, 129)
                                                << false;
        // A progressive photo's decoder holds the coefficients of all it
        // declares, whatever the pixels it gives.
        QTest::newRow("progressive at an eighth") << QSize(-1024, 1024) << qint64(128 * 128) << QSize(100, 60)
                                                  << true;
    }
    void scaledJpegs()
    {
        QFETCH(QSize, size);
        QFETCH(qint64, maxPixels);
        QFETCH(QSize, scaled);
        QFETCH(bool, read);
        // A negative width: progressive.
        const QByteArray bytes = size.width() < 0 ? GrainyPhotoJpeg(-size.width(), size.height(), true)
                                                  : GradientJpeg(size.width(), size.height());
        QString why;
        const QImage picture = UserFile::DecodePicture(bytes, maxPixels, scaled, &why);
        QVERIFY2(picture.isNull() != read, qPrintable(why));
        QCOMPARE(picture.size(), read ? (scaled.isValid() ? scaled : size) : QSize(0, 0));
        QCOMPARE(why.isEmpty(), read);
    }

    // An animation's frames, each on the whole screen, are bounded one by
    // one, in number and all together, before the first is decoded.
    void animationBounds()
    {
        QTemporaryDir dir;
        const QString path = WriteBytes(dir.filePath("a.gif"), ScreenGif(10, 10, 5));
        const QString still = WriteBytes(dir.filePath("still.png"), BlankPng(10, 10));
        QVERIFY(!path.isEmpty() && !still.isEmpty());
        const QString pipe = dir.filePath("pipe.gif");
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const struct {
            QString path;
            UserFile::AnimationLimits limits;
            int frames; // 0: refused
        } cases[] = {
            {path, {100, 5, 500}, 5},  {path, {99, 5, 500}, 0}, {path, {100, 4, 500}, 0},
            {path, {100, 5, 499}, 0},  {still, {100, 1, 100}, 1}, {pipe, {100, 5, 500}, 0},
        };
        for (auto const& c : cases) {
            UserFile::Animation animation;
            QCOMPARE(animation.Open(c.path, c.limits), c.frames > 0);
            QCOMPARE(animation.Frames(), c.frames);
            for (int i = 0; i < c.frames; i++)
                QCOMPARE(animation.Next(QSize(3, 2)).size(), QSize(3, 2));
            QVERIFY(animation.Next().isNull());
        }
    }
};

TAVREX_TEST(TestUserFile)
#include "tst_userfile.moc"
