/*
 * Tests the matrix animations by building an effect, running it through a CEffectGenerator and
 * reading the result back. Anim fills the fields, Compute or BindBeams ties the effect to the
 * generator, and the checks look at gen.nbSteps, at the length written into the effect and at
 * single pixels by row, column and step. Each step lasts 40, so an effect of n frames has a length
 * of n * 40. Drops fall at random, so their test scripts the random source before computing; that
 * source is shared state and is put back after each test.
 */
#include "SequenceHelpers.h"
#include "TestRegistry.h"
#include "effects/EffectRandom.h"
#include <QTest>

Q_DECLARE_METATYPE(eMatrixEffect)

namespace {
CMatrixAnimEffect* Anim(eMatrixEffect type, int rows, int cols, int size, int number)
{
    // The 40 is the step duration that the length checks multiply by. The object is not deleted
    // here; callers hand the pointer on to a generator.
    auto* e = new CMatrixAnimEffect(nullptr, 40);
    e->animType = type;
    e->rows = rows;
    e->columns = cols;
    e->size = size;
    e->number = number;
    // Without fading a pixel holds a palette entry exactly, so tests can compare it with
    // e->colors. Tests that want fading switch it on again.
    e->fade = false;
    return e;
}
}

class TestMatrixAnim : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function, also when a failed check has left it early, so a
    // scripted sequence cannot leak into the next test.
    void cleanup() { EffectRandom::UseDefault(); }

    void frameCounts_data()
    {
        QTest::addColumn<eMatrixEffect>("type");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("comeBack");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<int>("frames");
        // One cycle takes size times number frames, here 2 * 8 = 16; coming back doubles it to 32
        // in the next row.
        QTest::newRow("circles") << matrixCircle << 8 << 8 << 2 << 8 << false << false << 16;
        QTest::newRow("circles come back") << matrixCircle << 8 << 8 << 2 << 8 << true << false << 32;
        // Size times number would be 40 * 2 = 80, but 40 frames are expected because this size
        // advances two steps a frame.
        QTest::newRow("circles skip 2") << matrixCircle << 10 << 10 << 40 << 2 << false << false << 40;
        QTest::newRow("rhombus") << matrixSquare << 8 << 8 << 2 << 8 << false << false << 16;
        // The count depends on the side the drops travel along: 5 * 8 rows + 8 + size 3 = 51. The
        // horizontal row gives 5 * 16 columns + 16 + 3 = 99, and its comeBack adds nothing.
        QTest::newRow("fountain vertical") << matrixRain << 8 << 8 << 3 << 8 << false << true << 51;
        QTest::newRow("fountain horizontal") << matrixRain << 4 << 16 << 3 << 8 << true << false << 99;
        QTest::newRow("headlight") << matrixButterfly << 3 << 11 << 4 << 8 << false << false << 20;
        QTest::newRow("headlight come back") << matrixButterfly << 8 << 8 << 4 << 8 << true << false << 40;
        QTest::newRow("border lines") << matrixLines << 8 << 8 << 2 << 3 << false << false << 10;
        QTest::newRow("rainbow small") << matrixRainbow << 8 << 8 << 1 << 1 << false << false << 2;
        QTest::newRow("wave") << matrixWave << 8 << 8 << 2 << 3 << true << true << 12;
        QTest::newRow("wave 2") << matrixWave2 << 8 << 8 << 2 << 3 << false << false << 12;
        // A count of -1 marks an effect that must not be computed at all; 9 is cast in as a type
        // the generator does not know.
        QTest::newRow("unknown type") << eMatrixEffect(9) << 8 << 8 << 2 << 8 << false << false << -1;
    }

    void frameCounts()
    {
        QFETCH(eMatrixEffect, type);
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(int, size);
        QFETCH(int, number);
        QFETCH(bool, comeBack);
        QFETCH(bool, vertical);
        QFETCH(int, frames);
        CEffectGenerator gen;
        CMatrixAnimEffect* e = Anim(type, rows, cols, size, number);
        e->comeBack = comeBack;
        e->vertical = vertical;
        // 999 is no multiple of 40, so finding it afterwards proves that the length was left alone
        // rather than computed.
        e->length = 999;
        Compute(gen, e);
        if (frames < 0) {
            QCOMPARE(e->length, 999);
        } else {
            QCOMPARE(gen.nbSteps, frames);
            QCOMPARE(e->length, frames * 40);
        }
    }

    void circleCentres()
    {
        // 5 x 5: the middle pixel lies on the centre; size 2 puts the
        // border's middle (distance 2) in the next colour.
        CEffectGenerator gen;
        CMatrixAnimEffect* e = Anim(matrixCircle, 5, 5, 2, 8);
        e->direction = true;
        Compute(gen, e);
        QCOMPARE(Pixel(gen, 2, 2, 0), e->colors[0]);
        QCOMPARE(Pixel(gen, 2, 4, 0), e->colors[1]);
        QCOMPARE(Pixel(gen, 0, 2, 0), e->colors[1]);

        // 4 x 4: the centre lies between the middle pixels (1.5, 1.5).
        CEffectGenerator gen4;
        CMatrixAnimEffect* e4 = Anim(matrixCircle, 4, 4, 1, 8);
        e4->direction = true;
        Compute(gen4, e4);
        // Distances from (1.5, 1.5) are cut down to whole numbers, not rounded: 0.71 gives colour
        // 0 in the middle, 1.58 gives 1 on the edges and 2.12 gives 2 in the corners.
        const int expected[4][4] = {{2, 1, 1, 2}, {1, 0, 0, 1}, {1, 0, 0, 1}, {2, 1, 1, 2}};
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 4; c++)
                QCOMPARE(Pixel(gen4, r, c, 0), e4->colors[expected[r][c]]);
    }

    void rhombusOnOneRowIsBlack()
    {
        CEffectGenerator gen;
        CMatrixAnimEffect* e = Anim(matrixSquare, 1, 8, 2, 8);
        // Fading is on as well, so its brightness calculation also has to cope with a figure that
        // has no height. The effect keeps its normal 2 * 8 = 16 steps.
        e->fade = true;
        Compute(gen, e);
        QCOMPARE(gen.nbSteps, 16);
        for (CColorEffectFixture* rec : gen.colorFixtures)
            for (QByteArray const* a : {&rec->rawR, &rec->rawG, &rec->rawB, &rec->rawW})
                QCOMPARE(a->count(char(0)), 16);
    }

    void headlightPointsUpFirst()
    {
        CEffectGenerator gen;
        CMatrixAnimEffect* e = Anim(matrixButterfly, 8, 8, 4, 8);
        Compute(gen, e);
        // The two beam pixels mirror each other through the grid's centre (3.5, 3.5): (0, 3)
        // becomes (7 - 0, 7 - 3) = (7, 4).
        QCOMPARE(Pixel(gen, 0, 3, 0), e->colors[1]); // first beam, up
        QCOMPARE(Pixel(gen, 7, 4, 0), e->colors[1]); // the opposite beam
        QCOMPARE(Pixel(gen, 3, 0, 0), e->colors[0]); // beside both
    }

    void fountainDrops()
    {
        CEffectGenerator gen;
        CMatrixAnimEffect* e = Anim(matrixRain, 8, 8, 3, 8);
        e->vertical = true;
        // Three drops a frame, drawn on columns 2, 5 and 7 of the top row.
        EffectRandom::UseSequence({DrawFor(2, 9), DrawFor(5, 9), DrawFor(7, 9)});
        // The drops are drawn while computing, so the sequence has to be in place before this
        // call. DrawFor gets 9 for 8 columns, one more than the lanes there are, and likewise 5
        // for 4 rows further down.
        Compute(gen, e);
        QCOMPARE(gen.nbSteps, 51);
        const CVXColor back = e->colors[0], head = e->colors[1];
        for (int c = 0; c < 8; c++) {
            const bool drop = c == 2 || c == 5 || c == 7;
            QCOMPARE(Pixel(gen, 0, c, 0), drop ? head : back);
            QCOMPARE(Pixel(gen, 1, c, 0), back);
            QCOMPARE(Pixel(gen, 1, c, 1), drop ? head : back); // one row down
        }
        // The last 11 frames start no drop and the last one is empty again.
        for (int s = 40; s < 51; s++)
            QVERIFY(Pixel(gen, 0, 2, s) != head);
        // A drop started in frame 39, the last that may start one, has 11 frames to cross 8 rows
        // and pull its 3 pixels out, which leaves frame 50 empty.
        for (int r = 0; r < 8; r++)
            for (int c = 0; c < 8; c++)
                QCOMPARE(Pixel(gen, r, c, 50), back);

        // Horizontal with direction: drops enter on the last column and move left.
        CEffectGenerator genH;
        CMatrixAnimEffect* h = Anim(matrixRain, 4, 16, 3, 8);
        h->direction = true;
        EffectRandom::UseSequence({DrawFor(1, 5)});
        Compute(genH, h);
        QCOMPARE(Pixel(genH, 1, 15, 0), head);
        QCOMPARE(Pixel(genH, 1, 14, 1), head);
        QCOMPARE(Pixel(genH, 0, 15, 0), back);
    }

    // Values only a file can hold compute without reading outside the
    // palette or the records.
    void fileValues()
    {
        // The frames flag tells whether the case must yield a length above 0. The refused cases
        // are grids without pixels, a grid whose 10^10 pixels do not fit an int, and a size of 1
        // << 30, which times 8 colours does not fit one either.
        struct Case {
            int rows, cols, beams, size, number, colors;
            bool frames;
        } cases[] = {
            {8, 8, 64, 0, 8, 8, true},     {8, 8, 64, 2, 0, 8, true},
            {8, 8, 64, 2, 8, 3, true},     {4, 4, 10, 2, 8, 8, true}, // fewer records than pixels
            {2, 2, 16, 2, 8, 8, true},     // more records than pixels
            {0, 8, 8, 2, 8, 8, false},     {-3, 8, 8, 2, 8, 8, false},
            {100000, 100000, 4, 2, 8, 8, false}, {8, 8, 64, 1 << 30, 8, 8, false},
        };
        // Runs through the enumerators by value, so each animation between the two named ends
        // meets each case.
        for (int type = matrixCircle; type <= matrixWave2; type++) {
            for (Case const& c : cases) {
                CEffectGenerator gen;
                CMatrixAnimEffect* e = Anim(eMatrixEffect(type), c.rows, c.cols, c.size, c.number);
                e->fade = true;
                // With 3 colours left and number still 8, an index taken from number alone would
                // run past the palette. The stored number must nevertheless survive, so any limit
                // has to be applied to a copy.
                e->colors = e->colors.mid(0, c.colors);
                // Beams are bound by an explicit count, since here it may differ from rows * cols.
                BindBeams(gen, e, c.beams);
                gen.ComputeEffect();
                QCOMPARE(e->number, c.number); // the effect keeps what it holds
                // Headlight takes 20 frames whatever its size.
                if (c.frames || (type == matrixButterfly && c.rows > 0 && c.rows < 100000))
                    QVERIFY(e->length > 0);
                else
                    QCOMPARE(e->length, 0);
            }
        }
    }
};

// The .moc include below has to follow the class: it holds the meta-object code of a Q_OBJECT
// class that is defined in a .cpp file.
TAVREX_TEST(TestMatrixAnim)
#include "tst_matrixanim.moc"
