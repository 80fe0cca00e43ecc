/*
 * Tests matrix effects whose frames come from drawn text, GIFs, pictures and recorded video. The
 * helpers at the top build effects and write small image files; each test then binds an effect to
 * a CEffectGenerator, computes it and compares the raw channel values of the records step by step.
 * Expected text sizes are measured with CMatrixGenerator instead of being written down, because
 * they depend on the fonts installed. Input that cannot be shown must end with a length of 0,
 * which is why many tests preset the length to 999.
 */
#include "HostilePictures.h"
#include "SequenceHelpers.h"
#include "TestRegistry.h"
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {
// Four different channels, with white not 0: a pixel that passed through an image loses its white,
// so this colour tells untouched background from drawn background and from a zeroed record.
const CVXColor back(10, 20, 30, 40);

// The font stays at the effect's default, and Bounds relies on that when it measures with the font
// of a fresh effect.
CMatrixTextEffect* TextEffect(int rows, int cols, QString const& text, eDirection direction)
{
    auto* e = new CMatrixTextEffect(nullptr, 40);
    e->rows = rows;
    e->columns = cols;
    e->text = text;
    e->direction = direction;
    e->backColor = back;
    return e;
}

// True when no record is bound, so it proves something only after beams have been attached.
bool StepIs(CEffectGenerator const& gen, int s, CVXColor const& color)
{
    for (int k = 0; k < gen.colorFixtures.size(); k++)
        if (RawAt(gen, k, s) != color)
            return false;
    return true;
}

// A text's bounding rectangle on a grid, measured as the generator does.
QRect Bounds(int rows, int cols, QString const& text)
{
    // The grid size is set before measuring, so that the rectangle belongs to the same grid as the
    // effect under test.
    CMatrixGenerator measure;
    measure.nbRows = rows;
    measure.nbCols = cols;
    return measure.GetTextBoundingRect(text, CMatrixTextEffect().font);
}

// LZW codes packed least significant bit first.
struct Bits {
    QByteArray out;
    // Holds the bits not yet written, the oldest lowest; n says how many there are. After each Put
    // n is below 8.
    quint32 acc = 0;
    int n = 0;
    // Puts a code above the waiting bits and then moves out whole bytes. Codes 4, 1, 1 of 3 bits
    // give 4 + (1 << 3) + (1 << 6) = 76, so the byte 0x4c goes out and one zero bit waits. With up
    // to 7 bits waiting, a code may be at most 25 bits wide to fit the accumulator.
    void Put(int code, int size)
    {
        acc |= quint32(code) << n;
        for (n += size; n >= 8; n -= 8, acc >>= 8)
            out.append(char(acc & 0xff));
    }
};

// A 4 x 4 GIF89a whose frame i is filled with palette colour i mod 4
// (black, red, green, blue). The image data restart the code table every two
// pixels, so the codes stay 3 bits wide.
QByteArray Gif(int frames)
{
    QByteArray g("GIF89a");
    // GIF stores 16-bit numbers low byte first; values from 0 to 65535 fit.
    auto le = [&g](int v) {
        g.append(char(v & 0xff));
        g.append(char(v >> 8));
    };
    le(4);
    le(4);
    // The length is passed because the literal contains zero bytes, at which an append of a plain
    // C string would stop. The other binary literals need it for the same reason.
    g.append("\x81\x00\x00", 3); // a global table of 4 colours
    g.append("\x00\x00\x00\xff\x00\x00\x00\xff\x00\x00\x00\xff", 12);
    for (int f = 0; f < frames; f++) {
        g.append("\x21\xf9\x04\x00\x0a\x00\x00\x00", 8); // 100 ms
        g.append('\x2c');
        for (int v : {0, 0, 4, 4})
            le(v);
        g.append('\x00');
        // A minimum code size of 2 makes 4 the code that clears the table and 5 the one that ends
        // the data, and codes start out 3 bits wide.
        g.append('\x02');
        Bits bits;
        for (int p = 0; p < 16; p += 2) {
            // Clear, pixel, pixel: two pixels after a clear add only code 6 to the table. Longer
            // runs would fill it up to 7 and widen the codes to 4 bits, which the fixed 3 here
            // could not follow.
            bits.Put(4, 3);
            bits.Put(f % 4, 3);
            bits.Put(f % 4, 3);
        }
        bits.Put(5, 3);
        // Seven zero bits push out the last, partly filled byte. Eight groups of 9 bits and the
        // end code make 75 bits; with the padding 82, so 10 bytes are written and the 2 bits left
        // over are only padding.
        bits.Put(0, 7);
        // The length of a data block is a single byte, so this works for up to 255 bytes; here it
        // is 10.
        g.append(char(bits.out.size()));
        g.append(bits.out);
        g.append('\x00');
    }
    g.append('\x3b');
    return g;
}

// Returns an empty path on failure, which callers can test. The file closes when the function
// returns, so the bytes are on disk before anyone opens the path.
QString WriteFile(QTemporaryDir const& dir, QString const& name, QByteArray const& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// In the tests below type 0 reads a picture, 1 a GIF, and 2 plays recorded frames and needs no
// file.
CMatrixMediaEffect* Media(int rows, int cols, int type, QString const& file)
{
    auto* e = new CMatrixMediaEffect(nullptr, 40);
    e->rows = rows;
    e->columns = cols;
    e->mediaType = type;
    e->file = file;
    return e;
}
}

Q_DECLARE_METATYPE(eDirection)

class TestMatrixMedia : public QObject {
    Q_OBJECT
private slots:
    void textFrameCounts_data()
    {
        const int R = 8, C = 10;
        // A sideways scroll is at least as wide as the grid: an empty text counts as 10 columns
        // and takes 10 + 10 = 20 frames. Vertically there is no such minimum, so an empty text
        // takes just the 8 rows.
        const int w = qMax(C, Bounds(R, C, "Hello world").width());
        // Vertical scrolling stacks the words, so the heights of the single words are added up.
        const int h = Bounds(R, C, "AB").height() + Bounds(R, C, "Cd").height();
        QTest::addColumn<QString>("text");
        QTest::addColumn<eDirection>("direction");
        QTest::addColumn<int>("frames");
        QTest::newRow("static") << "Hello world" << dirCenter << 1;
        // A direction outside the enumeration is treated like the centred, unmoving text.
        QTest::newRow("static, unknown direction") << "Hello world" << eDirection(9) << 1;
        QTest::newRow("left") << "Hello world" << dirLeft << w + C;
        QTest::newRow("right") << "Hello world" << dirRight << w + C;
        QTest::newRow("empty, left") << "" << dirLeft << 2 * C;
        QTest::newRow("two words, up") << "AB Cd" << dirUp << h + R;
        QTest::newRow("two words, down") << "AB Cd" << dirDown << h + R;
        QTest::newRow("empty, up") << "" << dirUp << R;
    }

    void textFrameCounts()
    {
        QFETCH(QString, text);
        QFETCH(eDirection, direction);
        QFETCH(int, frames);
        CEffectGenerator gen;
        CMatrixTextEffect* e = TextEffect(8, 10, text, direction);
        Compute(gen, e);
        QCOMPARE(gen.nbSteps, frames);
        QCOMPARE(e->length, frames * 40);
        QCOMPARE(e->font.family(), QStringLiteral("Arial")); // the family asked for stays
    }

    void horizontalScroll()
    {
        CEffectGenerator left, right;
        CMatrixTextEffect* l = TextEffect(6, 5, "Scroll", dirLeft);
        CMatrixTextEffect* r = TextEffect(6, 5, "Scroll", dirRight);
        Compute(left, l);
        Compute(right, r);
        const int n = left.nbSteps;
        QCOMPARE(right.nbSteps, n);
        // The first frame lies wholly left of the image: background, white
        // included; the text leaves through the left edge.
        QVERIFY(StepIs(left, 0, back));
        QVERIFY(!StepIs(left, n - 1, back));
        // Right is left played backwards: its frame n - 1 - s equals frame s of left, so it begins
        // with text in view and ends on bare background. The 30 is the 6 x 5 grid.
        for (int s = 0; s < n; s++)
            for (int k = 0; k < 30; k++)
                QCOMPARE(RawAt(right, k, n - 1 - s), RawAt(left, k, s));
    }

    // The letters are drawn at 72 dpi whatever the screen: a font of 14
    // points gives the frames of a font of 14 pixels, in every direction.
    void textAtFixedResolution()
    {
        // At 72 dpi a point is exactly one pixel, which is why both fonts must give identical
        // frames. The generator is called directly, without effect or records.
        QFont points(QStringLiteral("Arial")), pixels(QStringLiteral("Arial"));
        points.setPointSize(14);
        pixels.setPixelSize(14);
        for (eDirection direction : {dirCenter, dirLeft, dirUp}) {
            CMatrixGenerator byPoints, byPixels;
            const CVXColor white(255, 255, 255, 0);
            const int n = byPoints.Text(32, 32, "Tavrex demo", points, 0, 0, direction, white, back);
            // The counts have to agree before the loop, since it reads frame f from both
            // generators.
            QCOMPARE(n, byPixels.Text(32, 32, "Tavrex demo", pixels, 0, 0, direction, white, back));
            for (int f = 0; f < n; f++)
                QVERIFY2(std::equal(byPoints.Frame(f), byPoints.Frame(f) + 32 * 32, byPixels.Frame(f)),
                         qPrintable(QString("direction %1, frame %2").arg(int(direction)).arg(f)));
        }
    }

    // Down plays the reversed word stack backwards.
    void verticalScroll()
    {
        CEffectGenerator up, down, swapped;
        CMatrixTextEffect* u = TextEffect(6, 5, "AB Cd", dirUp);
        CMatrixTextEffect* d = TextEffect(6, 5, "AB Cd", dirDown);
        // Swapping the words gives the stack that moving down uses, so up on "Cd AB" read from its
        // last frame must match down on "AB Cd".
        CMatrixTextEffect* sw = TextEffect(6, 5, "Cd AB", dirUp);
        Compute(up, u);
        Compute(down, d);
        Compute(swapped, sw);
        const int n = up.nbSteps;
        QVERIFY(StepIs(up, 0, back));
        QVERIFY(!StepIs(up, n - 1, back));
        QCOMPARE(down.nbSteps, n);
        for (int s = 0; s < n; s++)
            for (int k = 0; k < 30; k++)
                QCOMPARE(RawAt(down, k, s), RawAt(swapped, k, n - 1 - s));
    }

    // Colours drawn into the image reach the frames reduced to 5-6-5 bits
    // with white 0; points outside it keep the background as it is.
    void colourPrecision()
    {
        // Five bits keep multiples of 8 and six bits multiples of 4, so green 3 and blue 7 fall to
        // 0 while 255 stays 255. Background red 7 and green 3 vanish in the same way.
        const CVXColor color(255, 3, 7, 50);
        const CVXColor reducedText(255, 0, 0, 0);
        const CVXColor narrowBack(7, 3, 255, 9);
        const CVXColor reducedBack(0, 0, 255, 0);

        CEffectGenerator gen;
        CMatrixTextEffect* e = TextEffect(12, 12, "I", dirCenter);
        e->font.setPixelSize(10);
        // Antialiasing would blend text and background at the letter's edges, and those pixels
        // would match neither of the two colours allowed below.
        e->font.setStyleStrategy(QFont::NoAntialias);
        e->textColor = color;
        e->backColor = narrowBack;
        e->hOffset = 2; // columns 0 and 1 fall left of the image
        Compute(gen, e);
        QCOMPARE(gen.nbSteps, 1);
        int textPixels = 0;
        for (int r = 0; r < 12; r++) {
            QCOMPARE(Pixel(gen, r, 0, 0), narrowBack);
            QCOMPARE(Pixel(gen, r, 1, 0), narrowBack);
            for (int c = 2; c < 12; c++) {
                const CVXColor p = Pixel(gen, r, c, 0);
                QVERIFY2(p == reducedBack || p == reducedText, qPrintable(p.GetStrColor()));
                textPixels += p == reducedText;
            }
        }
        // Without this the test would also pass if no letter had been drawn, since bare background
        // is accepted above.
        QVERIFY(textPixels > 0);
    }

    // Values only a file can hold: no frame, no crash, no runaway memory.
    void textFileValues()
    {
        // The frames flag says whether the text must still produce something. Extreme offsets
        // must: they only move the text out of view, but adding them to a position in plain int
        // arithmetic could overflow.
        struct Case {
            const char* name;
            int rows, cols, beams;
            QString text;
            eDirection direction;
            int hOffset, vOffset;
            bool frames;
        } cases[] = {
            {"no rows", 0, 10, 10, "A", dirCenter, 0, 0, false},
            {"negative columns", 4, -3, 4, "A", dirLeft, 0, 0, false},
            {"grid past the budget", 100000, 100000, 4, "A", dirCenter, 0, 0, false},
            {"megabyte scroll", 10, 10, 100, QString(1 << 20, 'W'), dirLeft, 0, 0, false},
            {"millions of spaces", 10, 10, 100, QString(3 << 20, ' '), dirUp, 0, 0, false},
            {"extreme offsets", 4, 4, 16, "AB", dirCenter, INT_MIN, INT_MAX, true},
            {"extreme offsets, scrolling", 4, 4, 16, "AB C", dirDown, INT_MAX, INT_MIN, true},
            {"fewer records than pixels", 4, 4, 5, "AB", dirLeft, 0, 0, true},
        };
        for (Case const& c : cases) {
            CEffectGenerator gen;
            CMatrixTextEffect* e = TextEffect(c.rows, c.cols, c.text, c.direction);
            e->hOffset = c.hOffset;
            e->vOffset = c.vOffset;
            // A positive start value makes the check meaningful: a refused effect has to set the
            // length to 0, not just leave it alone.
            e->length = 999;
            // Five records for 16 pixels in the last case check that the write stops at the
            // records there are.
            BindBeams(gen, e, c.beams);
            gen.ComputeEffect();
            QVERIFY2((e->length > 0) == c.frames, c.name);
            // A refusal must also leave no frames stored in the generator, not merely report a
            // length of 0.
            if (!c.frames)
                QCOMPARE(gen.matrixGen.nbFrames, 0);
        }
    }

    void gifSteps()
    {
        QTemporaryDir dir;
        const QString five = WriteFile(dir, "five.gif", Gif(5));
        const QString one = WriteFile(dir, "one.gif", Gif(1));
        QVERIFY(!five.isEmpty() && !one.isEmpty());

        // Five successful jumps: the first four frames, scaled to 3 x 2.
        CEffectGenerator gen;
        auto* gif = new CMatrixGifEffect(nullptr, 40);
        gif->rows = 2;
        gif->columns = 3;
        gif->file = five;
        Compute(gen, gif);
        QCOMPARE(gen.nbSteps, 4);
        // The length comes from the effect's own 40 per step, 4 * 40 = 160; the 100 ms stored in
        // the GIF frames play no part.
        QCOMPARE(gif->length, 160);
        const CVXColor colors[] = {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}};
        for (int s = 0; s < 4; s++)
            QVERIFY(StepIs(gen, s, colors[s]));

        // The same through a media effect; one frame, no file or a named pipe
        // (which would block the decoder for ever) gives none, nor frames
        // drawn on a screen past the bound, one by one or all together.
        const QString pipe = dir.filePath("pipe.gif");
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // One 8192 x 4096 screen has twice the pixels of a 4096 x 4096 one, which tests the bound
        // for a single frame. Eighteen of the smaller hold about 302 million pixels, three times
        // as many as the wide file in total, which tests the bound on the sum.
        const QString wide = WriteFile(dir, "wide.gif", ScreenGif(8192, 4096, 3));
        const QString many = WriteFile(dir, "many.gif", ScreenGif(4096, 4096, 18));
        struct Case {
            QString file;
            int steps;
        } cases[] = {{five, 4}, {one, 0}, {dir.filePath("missing.gif"), 0}, {pipe, 0}, {wide, 0}, {many, 0}};
        for (Case const& c : cases) {
            CEffectGenerator mediaGen;
            CMatrixMediaEffect* media = Media(2, 3, 1, c.file);
            media->length = 999;
            Compute(mediaGen, media);
            QCOMPARE(media->length, c.steps * 40);
        }
    }

    void picture()
    {
        QTemporaryDir dir;
        // 16:9, red on the left half, blue on the right.
        QImage image(32, 18, QImage::Format_RGB32);
        image.fill(Qt::red);
        // The painter is a temporary and ends with this statement, so the image is no longer being
        // painted on when it is saved.
        QPainter(&image).fillRect(16, 0, 16, 18, Qt::blue);
        const QString path = dir.filePath("wide.png");
        QVERIFY(image.save(path));

        CEffectGenerator gen;
        CMatrixMediaEffect* e = Media(10, 10, 0, path);
        Compute(gen, e);
        QCOMPARE(gen.nbSteps, 1);
        QCOMPARE(e->length, 40);
        // The picture is stretched to the square grid without keeping its proportions: all 10 rows
        // are filled, and the colour changes at column 5 because 16 of 32 is 5 of 10. PNG is
        // lossless, so exact colours can be expected.
        for (int r = 0; r < 10; r++)
            for (int c = 0; c < 10; c++)
                QCOMPARE(Pixel(gen, r, c, 0), c < 5 ? CVXColor(255, 0, 0, 0) : CVXColor(0, 0, 255, 0));

        // A file that does not decode: one step of black, over whatever the
        // records held before.
        const QString broken = WriteFile(dir, "broken.png", "not a picture");
        // Only the file name changes; the effect stays bound and the next computation reads the
        // new file.
        e->file = broken;
        gen.ComputeEffect();
        QCOMPARE(gen.nbSteps, 1);
        QVERIFY(StepIs(gen, 0, CVXColor(0, 0, 0, 0)));

        // Unlike a file that exists but does not decode, a missing file or an unusable grid gives
        // no step at all.
        struct Case {
            int rows, cols;
            QString file;
        } none[] = {{10, 10, dir.filePath("missing.png")}, {0, 10, path}, {10, -1, path}, {100000, 100000, path}};
        for (Case const& c : none) {
            CEffectGenerator noneGen;
            CMatrixMediaEffect* m = Media(c.rows, c.cols, 0, c.file);
            m->length = 999;
            // Four beams are bound by hand because the grid sizes here yield no usable number of
            // pixels.
            BindBeams(noneGen, m, 4);
            noneGen.ComputeEffect();
            QCOMPARE(m->length, 0);
            QCOMPARE(noneGen.nbSteps, 0);
        }
    }

    void recordedVideo()
    {
        // Leaves the effect without frames if InitVideo does not return the expected value, so the
        // step counts below fail. QCOMPARE cannot be used inside, as it returns without a value.
        // The colour table limits frames to 3.
        auto record = [](int rows, int cols, int frames) {
            CMatrixMediaEffect* e = Media(rows, cols, 2, QString());
            e->length = 999;
            if (frames > 0 && e->InitVideo(160, 90) != 56)
                return e;
            const QColor colors[] = {Qt::red, Qt::green, Qt::white};
            for (int i = 0; i < frames; i++) {
                QImage frame(160, 90, QImage::Format_RGB32);
                frame.fill(colors[i]);
                e->AddVideoFrame(frame);
            }
            return e;
        };
        CEffectGenerator gen;
        CMatrixMediaEffect* e = record(3, 4, 3);
        Compute(gen, e);
        QCOMPARE(gen.nbSteps, 3);
        QCOMPARE(e->length, 120);
        QVERIFY(StepIs(gen, 0, CVXColor(255, 0, 0, 0)));
        QVERIFY(StepIs(gen, 1, CVXColor(0, 255, 0, 0)));
        QVERIFY(StepIs(gen, 2, CVXColor(255, 255, 255, 0)));

        // Fewer records than pixels: the pixels that have one are written.
        CEffectGenerator few;
        // Five records meet a 4 x 3 grid of 12 pixels.
        BindBeams(few, record(3, 4, 3), 5);
        few.ComputeEffect();
        QCOMPARE(few.nbSteps, 3);
        QVERIFY(StepIs(few, 1, CVXColor(0, 255, 0, 0)));

        CEffectGenerator empty;
        // Recording nothing, not even InitVideo, must turn the preset length of 999 into 0.
        CMatrixMediaEffect* none = record(3, 4, 0);
        Compute(empty, none);
        QCOMPARE(none->length, 0);
    }
};

TAVREX_TEST(TestMatrixMedia)
#include "tst_matrixmedia.moc"
