/*
 * Checks the bytes and flags that fixtures write into edit, live and scene buffers, and the way a
 * matrix maps its paint grid to fixtures and beams. Each test starts from its own ShowFixture,
 * patches fixtures with small made-up profiles, runs one operation and compares buffer contents,
 * selection flags or indices. The position of a kind in the profile's list is the channel offset,
 * so address plus offset gives the buffer index to check. The matrix tests fill the grid first,
 * because sorting puts fixtures into the row order that the mapping relies on.
 */
#include "PatchHelpers.h"
#include "ShowFixture.h"
#include "TestRegistry.h"
#include "show/Matrix.h"
#include "show/Scene.h"
#include "show/Step.h"
#include <QTest>
#include <cstring>

class TestFixture : public QObject {
    Q_OBJECT
private slots:
    // CMY groups are written inverted, white never; edit writes set edit flags.
    void cmyInversionInEditBuffers()
    {
        ShowFixture f;
        CShow& s = *f.show;
        // Address 10 puts the four channels at 10 to 13, in the order of the list: cyan, magenta,
        // yellow, white.
        CFixture* fx = Patch(s, MakeProfile({vxChannelCyan, vxChannelMagenta, vxChannelYellow, vxChannelWhite}), 10);
        fx->SetShowColorLevels(255, 0, 0, 10, false, false);
        // Red 255 becomes cyan 255 - 255 = 0, while green and blue 0 become 255. White 10 goes
        // through unchanged.
        QCOMPARE(s.editLevels[0][10], (unsigned char)0);
        QCOMPARE(s.editLevels[0][11], (unsigned char)255);
        QCOMPARE(s.editLevels[0][12], (unsigned char)255);
        QCOMPARE(s.editLevels[0][13], (unsigned char)10);
        for (int c = 10; c < 14; c++)
            QCOMPARE(s.editFlags[0][c], (unsigned char)1);
        // An edit write must not claim the channel for live output, so the live flag stays 0.
        QCOMPARE(s.liveFlags[0][10], (unsigned char)0);
    }

    // The red channel's live flag decides: a group already live keeps its
    // other flags and raises nothing.
    void liveColorFlags()
    {
        ShowFixture f;
        CShow& s = *f.show;
        CFixture* fx = Patch(s, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}), 0);
        fx->SetShowColor(0, 1, 2, 3, 0, true);
        QVERIFY(pMainWnd->liveChanged);
        QCOMPARE(s.liveFlags[0][1], (unsigned char)1);

        pMainWnd->liveChanged = false;
        // Only green's flag is cleared. Red on channel 0 keeps the flag from the first call, so
        // the group still counts as live.
        s.liveFlags[0][1] = 0;
        fx->SetShowColor(0, 9, 8, 7, 0, true);
        QVERIFY(!pMainWnd->liveChanged);
        QCOMPARE(s.liveFlags[0][1], (unsigned char)0);
        // The level is written even though no flag is raised: green takes the 8 of the second
        // call.
        QCOMPARE(s.liveLevels[0][1], (unsigned char)8);
    }

    // Two beams: a channel of beam 0, one of beam 1, one of both (no list),
    // and one whose beam bytes are out of range (-1 and 5).
    void beamRestriction()
    {
        ShowFixture f;
        CShow& s = *f.show;
        // QByteArray(1, 0) is one byte that names beam 0, whereas QByteArray() is empty and
        // restricts the channel to no beam. The explicit length 2 keeps both bytes of the last
        // list.
        QList<QByteArray> beams = {QByteArray(1, 0), QByteArray(1, 1), QByteArray(), QByteArray("\xff\x05", 2)};
        CFixtureProfile* profile = MakeProfile({vxChannelShutter, vxChannelShutter, vxChannelFocus, vxChannelIris},
                                               {QPointF(0, 0), QPointF(1, 0)}, beams);
        CFixture* fx = Patch(s, profile, 0);
        QCOMPARE(fx->selectedBeams.size(), 2);
        // Leaves beam 1 as the only selected beam, which decides below which channels accept a
        // level.
        QVERIFY(fx->SelectBeam(1, false, true));
        QList<CVXChannel*> const& channels = profile->GetCurMode()->channels;
        for (CVXChannel* channel : channels)
            fx->SetShowChannelLevel(channel, 100, false);
        // All four channels were offered 100. Channel 1 lists the selected beam and channel 2 has
        // no list, so those two take it; channel 0 belongs to beam 0 and channel 3 names no
        // existing beam.
        QCOMPARE(s.editLevels[0][0], (unsigned char)0);
        QCOMPARE(s.editLevels[0][1], (unsigned char)100);
        QCOMPARE(s.editLevels[0][2], (unsigned char)100);
        QCOMPARE(s.editLevels[0][3], (unsigned char)0);

        // Selecting an already selected beam exclusively keeps the others;
        // an unselected one clears them first.
        QVERIFY(fx->SelectBeam(0, false, false));
        fx->SelectBeam(1, false, true);
        QCOMPARE(fx->selectedBeams, QList<bool>({true, true}));
        // The second argument toggles, so beam 0 goes off and the flags become false, true. The
        // exclusive call that follows then meets an unselected beam and clears beam 1.
        fx->SelectBeam(0, true, false);
        fx->SelectBeam(0, false, true);
        QCOMPARE(fx->selectedBeams, QList<bool>({true, false}));
    }

    void dimmerScaling_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("full range") << 0 << 255 << 77 << 77;
        // A range of one value has no width to divide by, so the result is full whatever the
        // input, even 3, which lies below 40.
        QTest::newRow("min = max") << 40 << 40 << 3 << 255;
        // (150 - 100) * 255 / 100 = 127.5, cut to 127.
        QTest::newRow("inside") << 100 << 200 << 150 << 127;
        QTest::newRow("below range") << 100 << 200 << 20 << 0;
        // Unclamped this would be 200 * 255 / 100 = 510, which does not fit a byte.
        QTest::newRow("above range") << 0 << 100 << 200 << 255;
    }
    void dimmerScaling()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, value);
        QFETCH(int, expected);
        ShowFixture f;
        // The shutter comes first so that the dimmer sits at offset 1; a write to the wrong offset
        // would show at offset 0.
        CFixtureProfile* profile = MakeProfile({vxChannelShutter, vxChannelDimmer});
        profile->dimmerPresets[0]->dmxStart = (unsigned char)start;
        profile->dimmerPresets[0]->dmxEnd = (unsigned char)end;
        CFixture* fx = Patch(*f.show, profile, 0);
        CScene scene("S");
        CFixtureLevels levels(fx, &scene, false, true);
        fx->SetStepDimmerLevels(&levels, (unsigned char)value);
        QCOMPARE(int(levels.GetLevel(1)), expected);
        // Only the dimmer's channel becomes active in the scene. The shutter stays inactive, so
        // setting a dimmer level claims nothing else.
        QCOMPARE(scene.activChannels[0][1], (unsigned char)1);
        QCOMPARE(scene.activChannels[0][0], (unsigned char)0);
    }

    // A fixture patched past channel 511 or on a universe the show lacks
    // writes only what lies inside the buffers.
    void writesClippedToUniverse()
    {
        ShowFixture f;
        CShow& s = *f.show;
        CFixtureProfile* profile = MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue, vxChannelDimmer});
        // Channels would run from 510 to 513: red and green fit, blue and dimmer fall past the end
        // of the universe.
        CFixture* edge = Patch(s, profile, 510, 1, 1);
        CFixture* outside = Patch(s, profile, 0, 9, 2);
        edge->SetShowColorLevels(1, 2, 3, 0, false, false);
        outside->SetShowColorLevels(1, 2, 3, 0, false, false);
        QCOMPARE(s.editLevels[1][510], (unsigned char)1);
        QCOMPARE(s.editLevels[1][511], (unsigned char)2);

        CScene scene("S");
        CFixtureLevels levels(edge, &scene, false, true);
        // The levels object accepts all four offsets, including the two that have no place in the
        // universe. The clipping is checked when they are written out.
        for (int k = 0; k < 4; k++)
            levels.SetLevel(k, 200, true, false);
        CFixtureLevels none(outside, &scene, false, true);
        none.SetLevel(0, 200, true, false);
        // Oversized output buffers show any write past channel 511.
        static unsigned char storage[4][600];
        memset(storage, 0, sizeof storage);
        // Each row has 600 bytes, so a write past channel 511 lands in the spare bytes of its own
        // row, where the loop at the end finds it.
        unsigned char* out[4] = {storage[0], storage[1], storage[2], storage[3]};
        scene.dimmer = 80;
        levels.WriteDmxLevels(out, true);
        none.WriteDmxLevels(out, true);
        // Channel 511 carries the green level, which comes out as 200 although scene.dimmer is 80.
        QCOMPARE(storage[1][511], (unsigned char)200);
        for (int c = 512; c < 600; c++)
            QCOMPARE(storage[1][c], (unsigned char)0);
    }

    // The colour follows what is playing: a plain scene gives one colour, an effect added on top
    // takes over, removing the effect gives the scene's colour back, and black means that nothing
    // plays.
    void playingColor()
    {
        ShowFixture f;
        CFixture* fx = Patch(*f.show, MakeProfile({vxChannelDimmer}), 0);
        CScene scene("S");
        CEffectScene effect("E");
        fx->AddPlayingScene(&scene);
        QCOMPARE(fx->playingColor, QColor(25, 255, 82));
        fx->AddPlayingScene(&effect);
        QCOMPARE(fx->playingColor, QColor(190, 128, 255));
        fx->RemovePlayingScene(&effect);
        QCOMPARE(fx->playingColor, QColor(25, 255, 82));
        fx->RemovePlayingScene(&scene);
        QCOMPARE(fx->playingColor, QColor(Qt::black));
    }
};

TAVREX_TEST(TestFixture)

// Matrices of four-beam fixtures (beams at x 0..3) unless said otherwise.
class TestMatrix : public QObject {
    Q_OBJECT

    static CFixtureProfile* FourBeams()
    {
        return MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue},
                           {QPointF(0, 0), QPointF(1, 0), QPointF(2, 0), QPointF(3, 0)});
    }

    // Fixtures appended column by column, cells on the grid of their size.
    static void Fill(CShow& s, CMatrix& m, int cellW, int cellH)
    {
        int id = 1;
        for (int c = 0; c < m.columns; c++) {
            for (int r = 0; r < m.rows; r++) {
                CFixture* fx = Patch(s, m.profile, id * 3, 0, id);
                // Ties the fixture to its matrix by id, in addition to the pointer stored in the
                // list below.
                fx->matrixId = m.id;
                m.fixtures.append(fx);
                // Fixtures and cells are appended in step, so the same index in both lists means
                // the same place in the grid.
                m.cells.append(new QRect(c * cellW, r * cellH, cellW, cellH));
                id++;
            }
        }
        // Has to run after the last append, since it reorders what the lists hold at that moment.
        m.SortFixtArray();
    }

private slots:
    void sortAndPaintGrid()
    {
        ShowFixture f;
        CFixtureProfile* single = MakeProfile({vxChannelDimmer});
        f.show->profiles.append(single);
        CMatrix plain(single, 1, 4, 2, eFixtDrawSymbol);
        QCOMPARE(plain.paintWidth, 4);
        Fill(*f.show, plain, 20, 20);
        // Column-major input comes out row-major.
        QList<int> ids;
        for (CFixture* fx : plain.fixtures)
            ids.append(fx->id);
        // Column 0 received ids 1 and 2, column 1 received 3 and 4, and so on. Row 0 therefore
        // reads 1, 3, 5, 7 and row 1 reads 2, 4, 6, 8.
        QCOMPARE(ids, QList<int>({1, 3, 5, 7, 2, 4, 6, 8}));
        QCOMPARE(plain.keys, QList<int>({0, 1, 2, 3, 4, 5, 6, 7}));

        CMatrix beams(FourBeams(), 2, 2, 2, eFixtDrawSymbol);
        f.show->profiles.append(beams.profile);
        // Two columns of four beams each make 8 paint cells across. The size is known from the
        // constructor, before any fixture is added.
        QCOMPARE(beams.paintWidth, 8);
        QCOMPARE(beams.paintHeight, 2);
    }

    void paintToolMapping()
    {
        ShowFixture f;
        CMatrix m(FourBeams(), 1, 2, 2, eFixtDrawSymbol);
        f.show->profiles.append(m.profile);
        Fill(*f.show, m, 80, 20);
        // Every paint cell maps to one fixture and beam and back.
        for (int y = 0; y < m.paintHeight; y++) {
            for (int x = 0; x < m.paintWidth; x++) {
                // -2 is neither an index nor the -1 that means none, so an output left unwritten
                // cannot pass as a result.
                int fixture = -2, beam = -2;
                m.FromPaintToolPos(fixture, beam, x, y);
                // For x = 5, y = 1 this gives fixture 1 * 2 + 5 / 4 = 3 and beam 5 % 4 = 1; the
                // beam index is then 5 + 1 * 8 = 13.
                QCOMPARE(fixture, y * 2 + x / 4);
                QCOMPARE(beam, x % 4);
                QCOMPARE(m.GetPaintToolPos(fixture, beam), QPoint(x, y));
                CVXChannel channel;
                channel.beams = QByteArray(1, char(beam));
                QCOMPARE(m.GetBeamIndex(fixture, &channel), x + y * m.paintWidth);
            }
        }
        int fixture, beam;
        // Row 2 is the first one below a grid two rows high.
        m.FromPaintToolPos(fixture, beam, 0, 2);
        QCOMPARE(fixture, -1);

        // Beams at x 0 and 2 leave a gap: the fixture, but no beam.
        CMatrix gap(MakeProfile({vxChannelDimmer}, {QPointF(0, 0), QPointF(2, 0)}), 3, 1, 1, eFixtDrawSymbol);
        f.show->profiles.append(gap.profile);
        Fill(*f.show, gap, 60, 20);
        // The gap still counts in the width, so the fixture is three paint cells wide and x = 1
        // falls between its beams.
        gap.FromPaintToolPos(fixture, beam, 1, 0);
        QCOMPARE(fixture, 0);
        QCOMPARE(beam, -1);
    }

    // A cell beyond the grid (a file can place one there) still gives an
    // index inside the paint grid.
    void beamIndexStaysInGrid()
    {
        ShowFixture f;
        CMatrix m(MakeProfile({vxChannelDimmer}, {QPointF(0, 0), QPointF(1, 0)}), 1, 2, 1, eFixtDrawSymbol);
        f.show->profiles.append(m.profile);
        Fill(*f.show, m, 40, 20);
        *m.cells[1] = QRect(80, 20, 40, 20);
        CVXChannel channel;
        channel.beams = QByteArray(1, 1);
        // The moved cell sits at column 80 / 40 = 2, row 20 / 20 = 1. Unclamped, beam 1 would give
        // 5 + 1 * 4 = 9 in a grid of four; clamped to x = 3, y = 0 it gives 3.
        int index = m.GetBeamIndex(1, &channel);
        QCOMPARE(index, m.paintWidth - 1);
        QVERIFY(index < m.paintWidth * m.paintHeight);
    }

    void selectedMatrix()
    {
        ShowFixture f;
        CFixtureProfile* profile = MakeProfile({vxChannelDimmer});
        CMatrixItem item(profile);
        CMatrix m(profile, 1, 4, 2, &item);
        f.show->profiles.append(m.profile);
        Fill(*f.show, m, 20, 20);
        for (CFixture* fx : m.fixtures)
            fx->SelectBeam(0, false, false);
        // With everything selected the matrix returns itself, not a copy, so this result must not
        // be deleted.
        QCOMPARE(m.GetSelectedMatrix(), &m);

        // Only the fixtures at (1, 0) and (2, 1) stay selected.
        for (CFixture* fx : m.fixtures)
            fx->selectedBeams[0] = false;
        // After the sort, index 1 is column 1 of row 0, and index 6 is 6 - 4 = column 2 of row 1.
        m.fixtures[1]->selectedBeams[0] = true;
        m.fixtures[6]->selectedBeams[0] = true;
        // A partial selection gives a new matrix that belongs to the caller, hence the unique_ptr.
        std::unique_ptr<CMatrix> sub(m.GetSelectedMatrix());
        QVERIFY(sub->temporary);
        QCOMPARE(sub->columns, 2);
        QCOMPARE(sub->rows, 2);
        // The result spans columns 1 to 2 and rows 0 to 1, so it also holds the two unselected
        // fixtures inside that box.
        QCOMPARE(sub->fixtures.size(), 4);
        // Cells are moved so that the box starts at the origin: this one was at x = 20 in the full
        // matrix.
        QCOMPARE(*sub->cells[0], QRect(0, 0, 20, 20));
        CMatrix copy(sub.get());
        QCOMPARE(copy.GetFixtIndex(3), sub->GetFixtIndex(3));
        // Without a channel the index falls back to the cell itself: column 1 of row 1 in a grid
        // two wide is 1 + 1 * 2 = 3.
        QCOMPARE(copy.GetBeamIndex(3, nullptr), 3);
    }
};

TAVREX_TEST(TestMatrix)

#include "tst_fixture.moc"
