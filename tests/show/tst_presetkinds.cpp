/*
 * Checks how channel and preset kinds turn into names, icon paths and pictures of 28 by 28 pixels.
 * The name and path functions are plain table lookups, while the pictures come from the show's
 * GetPresetPixmap, which paints colours itself and loads other presets from their icon file.
 * Loaded pictures are kept in presetPixmaps, and the tests watch the size of that cache to tell
 * what was stored. Icon paths are relative, so tests that write picture files first move into a
 * temporary working folder.
 */
#include "HostilePictures.h"
#include "OpenWatch.h"
#include "ShowFixture.h"
#include "TestRegistry.h"
#include "show/PresetColors.h"
#include "show/VXProfile.h"
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {
const QString channelFolder = QStringLiteral(":/Tavrex/Images/Channels/");

// Runs a test inside a fresh working folder and returns to the old one after.
struct WorkingFolder {
    // The current folder is read into old before the constructor body changes it. On the way out
    // the destructor body returns there before dir is destroyed, so the temporary folder is no
    // longer the current one when it is deleted.
    QTemporaryDir dir;
    QString old = QDir::currentPath();
    WorkingFolder()
    {
        QDir(dir.path()).mkpath("System/Presets/Gobos");
        QDir::setCurrent(dir.path());
    }
    ~WorkingFolder() { QDir::setCurrent(old); }
    // Writes one picture of a single colour, so any pixel tells which file was loaded. The default
    // of 40 differs from the 28 pixels of a preset picture, which makes scaling visible.
    static void Write(QString const& path, QColor const& colour, int size = 40)
    {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(colour);
        // QVERIFY returns only from this function; a failed save marks the test as failed but the
        // caller goes on.
        QVERIFY(image.save(path));
    }
};

// The image starts fully transparent, so an alpha of 0 later means that nothing was painted at
// that pixel.
QImage Painted(int width, int count, QColor* colours)
{
    QImage image(width, 28, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    DrawPresetColors(&painter, QRect(0, 0, width, 28), count, colours);
    return image;
}
}

class TestPresetKinds : public QObject {
    Q_OBJECT
private slots:
    void namesAndIcons()
    {
        // 34 is the last kind with a name, so 35 and -1 lie just outside the table on either side.
        // Both answer with the name of kind 0 instead of failing.
        QCOMPARE(GetChannelName(35), QString("Undef"));
        QCOMPARE(GetChannelName(-1), QString("Undef"));
        QCOMPARE(GetChannelName(31), QString("White / Amber"));
        QCOMPARE(GetChannelName(34), QString("Control"));
        QCOMPARE(GetChannelIconPath(0, channelFolder), QString(":/Tavrex/Images/Channels/Undef.png"));
        QCOMPARE(GetChannelIconPath(99, channelFolder), QString(":/Tavrex/Images/Channels/Undef.png"));
        // The folder is simply put in front of the file name, so it has to end with a slash itself
        // or be empty.
        QCOMPARE(GetChannelIconPath(32, "x/"), QString("x/ColorDimmer.png"));
        // Kinds 2 and 7 are valid but have no picture of their own in the table; 41 is the first
        // kind past its end. All three lead to the same Undef picture.
        QCOMPARE(GetPresetIconPath(2, "System/Presets/"), QString("System/Presets/Undef.png"));
        QCOMPARE(GetPresetIconPath(7, "System/Presets/"), QString("System/Presets/Undef.png"));
        QCOMPARE(GetPresetIconPath(40, ""), QString("Zoom/ZoomPulsDouble.png"));
        QCOMPARE(GetPresetIconPath(41, ""), QString("Undef.png"));
        QCOMPARE(GetPresetName(4), QString("Dimmer"));
        QCOMPARE(GetPresetName(5), QString("Dimmer"));
        QCOMPARE(GetPresetName(29), QString("Speed tracking"));
        QCOMPARE(GetPresetName(-5), QString("Undef"));
    }

    // Every channel picture and both overlays are compiled into the program.
    void channelPicturesInResources()
    {
        // Loading the pixmap tests more than the path: a picture missing from the resources or not
        // readable as an image gives a null pixmap, and the message then names the channel kind.
        for (int type = 0; type < vxChannelTypeCount; type++)
            QVERIFY2(!QPixmap(GetChannelIconPath(type, channelFolder)).isNull(), qPrintable(GetChannelName(type)));
        QVERIFY(!QPixmap(channelFolder + "Rotary.png").isNull());
        QVERIFY(!QPixmap(channelFolder + "Shake.png").isNull());
    }

    // Colour index painted at a pixel, -1 for untouched.
    void drawPresetColors_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<int>("colour");
        // Two colours split the width in halves of width / 2. For 28 the border lies between
        // columns 13 and 14; for 27 each half is 13 wide, so they cover columns 0 to 25 and column
        // 26 stays untouched.
        QTest::newRow("one fills") << 28 << 1 << QPoint(27, 27) << 0;
        QTest::newRow("two, left half") << 28 << 2 << QPoint(13, 20) << 0;
        QTest::newRow("two, right half") << 28 << 2 << QPoint(14, 20) << 1;
        QTest::newRow("two, last column") << 28 << 2 << QPoint(27, 20) << 1;
        QTest::newRow("odd width, right half") << 27 << 2 << QPoint(25, 5) << 1;
        QTest::newRow("odd width, last column") << 27 << 2 << QPoint(26, 5) << -1;
        // With three colours the second one is a triangle that stands on its tip in the middle,
        // and the first and third fill the corners beside it. Four colours go row by row from the
        // top left.
        QTest::newRow("three, triangle top") << 28 << 3 << QPoint(13, 2) << 1;
        QTest::newRow("three, triangle tip") << 28 << 3 << QPoint(13, 25) << 1;
        QTest::newRow("three, left") << 28 << 3 << QPoint(1, 25) << 0;
        QTest::newRow("three, right") << 28 << 3 << QPoint(26, 25) << 2;
        QTest::newRow("four, top left") << 28 << 4 << QPoint(2, 2) << 0;
        QTest::newRow("four, top right") << 28 << 4 << QPoint(25, 2) << 1;
        QTest::newRow("four, bottom left") << 28 << 4 << QPoint(2, 25) << 2;
        QTest::newRow("four, bottom right") << 28 << 4 << QPoint(25, 25) << 3;
        // A count outside 1 to 4, negative ones included, paints nothing at all.
        QTest::newRow("auto half colour") << 28 << -2 << QPoint(14, 14) << -1;
        QTest::newRow("none") << 28 << 0 << QPoint(14, 14) << -1;
        QTest::newRow("five") << 28 << 5 << QPoint(14, 14) << -1;
    }
    void drawPresetColors()
    {
        QFETCH(int, width);
        QFETCH(int, count);
        QFETCH(QPoint, pixel);
        QFETCH(int, colour);
        QColor colours[4] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
        const QColor painted = Painted(width, count, colours).pixelColor(pixel);
        if (colour < 0)
            QCOMPARE(painted.alpha(), 0);
        else
            QCOMPARE(painted, colours[colour]);
    }

    void colourPresetPictures()
    {
        ShowFixture f;
        const QColor frame(115, 115, 110);
        CVXPreset colour;
        colour.type = vxPresetColor;
        colour.colors[0] = Qt::magenta;
        QImage c = f.show->GetPresetPixmap(&colour).toImage();
        QCOMPARE(c.size(), QSize(28, 28));
        QCOMPARE(c.pixelColor(10, 10), QColor(Qt::magenta));
        QCOMPARE(c.pixelColor(0, 10), frame);
        QCOMPARE(c.pixelColor(10, 26), frame);

        CVXPreset half;
        half.type = vxPresetHalfColor;
        // For a half colour preset effectType holds the number of colours to paint, here three.
        half.effectType = 3;
        half.colors[0] = Qt::red;
        half.colors[1] = Qt::green;
        half.colors[2] = Qt::blue;
        QImage h = f.show->GetPresetPixmap(&half).toImage();
        // The sample points keep clear of the frame and of the triangle's slanted sides, so each
        // shows one pure colour.
        QCOMPARE(h.pixelColor(2, 24), QColor(Qt::red));
        QCOMPARE(h.pixelColor(14, 3), QColor(Qt::green));
        QCOMPARE(h.pixelColor(25, 24), QColor(Qt::blue));
        QCOMPARE(h.pixelColor(0, 5), frame);
        // The copy handed out earlier is not repainted by later calls.
        QCOMPARE(c.pixelColor(10, 10), QColor(Qt::magenta));

        // A colour count that paints nothing leaves no earlier colours behind.
        half.effectType = -2;
        QImage empty = f.show->GetPresetPixmap(&half).toImage();
        QCOMPARE(empty.pixelColor(5, 20).alpha(), 0);
        // Colour pictures are painted on request and leave no entry in the cache, which holds
        // pictures loaded from files.
        QVERIFY(f.show->presetPixmaps.isEmpty());
    }

    void filePresetPictures()
    {
        ShowFixture f;
        WorkingFolder folder;
        CShow& s = *f.show;
        CVXPreset gobo;
        gobo.type = vxPresetGobo;
        gobo.icon = "System/Presets/Gobos/Star.png";
        const QPixmap fallback = s.GetPresetPixmap(&gobo);
        // If the fallback were cached under this path, the file written next would not be picked
        // up.
        QVERIFY(s.presetPixmaps.isEmpty()); // the missing picture is not cached

        WorkingFolder::Write(gobo.icon, Qt::cyan);
        QPixmap loaded = s.GetPresetPixmap(&gobo);
        // The file is 40 pixels wide, so the size shows that the picture was scaled before it was
        // stored and handed out.
        QCOMPARE(loaded.size(), QSize(28, 28));
        QCOMPARE(loaded.toImage().pixelColor(20, 20), QColor(Qt::cyan));
        QCOMPARE(s.presetPixmaps.size(), 1);

        // Served from the cache afterwards, and shared by presets of one picture.
        WorkingFolder::Write(gobo.icon, Qt::red);
        // The file is now red, but a preset of another kind with the same icon path still gets the
        // cyan picture. The cache therefore goes by path and not by kind, and does not notice a
        // file that changes on disk.
        CVXPreset other;
        other.type = vxPresetDimmer;
        other.icon = gobo.icon;
        QCOMPARE(s.GetPresetPixmap(&other).toImage().pixelColor(5, 5), QColor(Qt::cyan));
        QCOMPARE(s.presetPixmaps.size(), 1);

        // A rotating gobo is drawn afresh with its overlay, never cached.
        gobo.rotary = true;
        // A new path, so that the cyan picture already in the cache cannot answer for this one.
        // The file is 10 pixels wide and has to be enlarged, and the overlay leaves the centre
        // pixel clear.
        gobo.icon = "System/Presets/Gobos/Dots.png";
        WorkingFolder::Write(gobo.icon, Qt::yellow, 10);
        QImage rotating = s.GetPresetPixmap(&gobo).toImage();
        QCOMPARE(rotating.size(), QSize(28, 28));
        QCOMPARE(rotating.pixelColor(14, 14), QColor(Qt::yellow));
        QCOMPARE(s.presetPixmaps.size(), 1);

        // An unreadable file falls back like a missing one.
        QFile junk("System/Presets/Gobos/Junk.png");
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a picture");
        junk.close();
        other.icon = junk.fileName();
        s.GetPresetPixmap(&other);
        QCOMPARE(s.presetPixmaps.size(), 1);
        // A null preset must be accepted; the test is that the call returns.
        s.GetPresetPixmap(nullptr);

        // So does a named pipe, never opened in a way that waits for a
        // writer (the releaser only keeps such an open from hanging the test).
        const QString pipe = "System/Presets/Gobos/Pipe.png";
        // Opening a named pipe for reading normally blocks until someone opens it for writing,
        // which would freeze the program on a picture request. The watch is set up before the
        // first request so that it can count every such open.
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        WaitingOpens waiting("Pipe.png");
        PipeReleaser releaser(pipe);
        // The gobo still has its rotary flag and so takes the route that draws afresh, while the
        // other preset takes the cached one. Both have to avoid the blocking open.
        gobo.icon = other.icon = pipe;
        QCOMPARE(s.GetPresetPixmap(&gobo).size(), QSize(28, 28));
        s.GetPresetPixmap(&other);
        QCOMPARE(s.presetPixmaps.size(), 1);
        QCOMPARE(waiting.Count(), 0);
    }
};

TAVREX_TEST(TestPresetKinds)
#include "tst_presetkinds.moc"
