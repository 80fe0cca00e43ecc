/*
 * Checks the geometry, colours, labels and marks that CFixturePainter draws for the beams of a
 * fixture. A painter is initialised with a shape, a number, a profile and a cell size, and then
 * reads levels through the fixture assigned to it. Most tests draw into an image and look at a few
 * pixels or compare whole images, which keeps them independent of how the pixels were produced.
 * The painter remembers colours between live passes, so tests about changing levels draw several
 * times with the same one.
 */
#include "PaintHelpers.h"
#include "PatchHelpers.h"
#include "ShowFixture.h"
#include "TestRegistry.h"
#include "show/FixturePainter.h"
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {
using Levels = QList<int>;

// Writes to consecutive channels from the fixture's address on, through the global pShow. Nothing
// is checked against the buffer size, so the fixture has to lie fully inside a universe the show
// has.
void SetLevels(CFixture* f, Levels const& levels)
{
    for (int k = 0; k < levels.size(); k++)
        pShow->finalLevels[f->universe][f->address + k] = (unsigned char)levels[k];
}

// The colour the live pass gives each beam of the fixture, read at the
// centres of the cells drawn at zoom 1.
QList<QColor> LiveColors(CFixturePainter& painter, int dimmer = -1)
{
    // The painter comes in by reference because its memory of earlier levels matters: calling this
    // twice on one painter shows what changed in between.
    QImage image = Canvas();
    QPainter p(&image);
    // An empty list here means that no beam is drawn as selected.
    QList<bool> none;
    painter.DrawLive(&p, QPoint(0, 0), 1, none, dimmer);
    p.end();
    QList<QColor> colours;
    // The centre keeps clear of the outline, whose pen would hide the fill near the edges.
    for (QRect const& r : painter.beamRects)
        colours.append(At(image, r.center().x(), r.center().y()));
    return colours;
}

struct LivePainter {
    CFixturePainter painter;
    explicit LivePainter(CFixture* f)
    {
        // The profile is read here, so a test has to finish changing its channels and presets
        // before it builds a LivePainter.
        painter.Init(vxShapeRect, 0, f->profile, 20, 20);
        painter.fixture = f;
    }
};

// Makes a preset on the heap for the caller to append to a channel. Both ends belong to the range,
// so 20 to 120 is followed by 121 without a gap.
CVXPreset* Preset(int type, int start, int end)
{
    auto* preset = new CVXPreset;
    preset->type = type;
    preset->dmxStart = (unsigned char)start;
    preset->dmxEnd = (unsigned char)end;
    return preset;
}

// What DrawShape strokes with the painter's own outlines: each beam's live
// colour in the pen of its selection with the playing mark, then the shown
// beams in the paint colour.
void StrokeShape(QPainter& p, CFixturePainter const& painter, QPoint const& pos, float zoom, QList<bool> const& shown,
                 QList<bool> const& selected, QColor const& colour)
{
    static const QPen line(QColor(60, 60, 60));
    // Wider than the plain pen, so a selection outline reaches into neighbouring cells, and the
    // order in which cells are drawn shows in the pixels.
    static const QPen selLine(QBrush(QColor(229, 121, 72)), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    p.save();
    p.scale(zoom, zoom);
    // Comes after the scaling, so pos is in unscaled units: (5, 3) at zoom 2 lands on pixel (10,
    // 6).
    p.translate(pos);
    // Each cell is finished, mark included, before the next one starts, so a later neighbour
    // covers part of an earlier selection outline.
    for (int i = 0; i < painter.nbBeams; i++) {
        p.setPen(selected[i] ? selLine : line);
        p.setBrush(painter.beamColors[i]);
        p.drawRect(painter.beamPaths[i].boundingRect());
        QRect const& r = painter.beamRects[i];
        // The mark fills x 16 to 19 and y 0 to 3 of a 20 x 20 cell. In a 12 x 10 cell the corners
        // cross, with left 16 beyond right 11 and bottom -7 above top 0, and the rectangle is
        // passed on just so.
        p.fillRect(QRect(QPoint(r.left() + 16, r.top()), QPoint(r.right(), r.bottom() - 16)),
                   painter.fixture->playingColor);
    }
    // A second pass, after all live cells and marks, so the paint colour also covers the mark of a
    // shown beam.
    for (int i = 0; i < painter.nbBeams; i++)
        if (shown[i]) {
            p.setPen(selected[i] ? selLine : line);
            p.setBrush(colour);
            p.drawRect(painter.beamPaths[i].boundingRect());
        }
    p.restore();
}
}

class TestFixturePainter : public QObject {
    Q_OBJECT
private slots:
    void mergeColor_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<bool>("additive");
        QTest::addColumn<QColor>("merged");
        // Full red and full green do not disturb each other, as neither has a share in the other's
        // channel.
        QTest::newRow("red and green add to yellow") << QColor(255, 0, 0) << QColor(0, 255, 0) << true
                                                     << QColor(255, 255, 0);
        QTest::newRow("white and white") << QColor(Qt::white) << QColor(Qt::white) << true << QColor(Qt::white);
        QTest::newRow("scaled down by the largest") << QColor(200, 0, 0) << QColor(100, 100, 100) << true
                                                    << QColor(255, 109, 109);
        QTest::newRow("below full, not scaled") << QColor(100, 50, 0) << QColor(100, 50, 0) << true
                                                << QColor(150, 75, 0);
        // Subtracting works as a + b - 255 for each channel: 200 + 128 - 255 = 73, while 100 and
        // 50 would go below 0 and stop there.
        QTest::newRow("subtractive, floored at 0") << QColor(200, 100, 50) << QColor(128, 128, 128) << false
                                                   << QColor(73, 0, 0);
        // With b at 255 the sum a + b - 255 is a again.
        QTest::newRow("subtractive by white keeps") << QColor(10, 20, 30) << QColor(Qt::white) << false
                                                    << QColor(10, 20, 30);
    }
    void mergeColor()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(bool, additive);
        QFETCH(QColor, merged);
        const QColor c = MergeColor(a, b, additive);
        QCOMPARE(c, merged);
        // The merged colour is opaque, since later drawing with a translucent one would let the
        // background through.
        QCOMPARE(c.alpha(), 255);
    }

    void buildShape_data()
    {
        QTest::addColumn<bool>("withProfile");
        QTest::addColumn<QList<QPointF>>("positions");
        QTest::addColumn<QList<QRect>>("rects");
        QTest::addColumn<QRect>("whole");
        QTest::addColumn<QList<QPointF>>("pathCorners");
        const QRect cell(0, 0, 20, 20);
        // Without a profile the painter still has one beam at the origin, so there is always a
        // cell to draw.
        QTest::newRow("no profile") << false << QList<QPointF>() << QList<QRect>({cell}) << cell
                                    << QList<QPointF>({{0, 0}});
        QTest::newRow("no positions") << true << QList<QPointF>() << QList<QRect>({cell}) << cell
                                      << QList<QPointF>({{0, 0}});
        // A single beam is put at the origin whatever its position says; used as it stands, (3, 2)
        // would move the cell to (60, 40).
        QTest::newRow("one position, anywhere") << true << QList<QPointF>({{3, 2}}) << QList<QRect>({cell}) << cell
                                                << QList<QPointF>({{0, 0}});
        // A position counts in cells: x = 3 gives 3 * 20 = 60, and the last cell ends at 60 + 19 =
        // 79.
        QTest::newRow("four in a row")
            << true << QList<QPointF>({{0, 0}, {1, 0}, {2, 0}, {3, 0}})
            << QList<QRect>({cell, cell.translated(20, 0), cell.translated(40, 0), cell.translated(60, 0)})
            << QRect(QPoint(0, 0), QPoint(79, 19)) << QList<QPointF>({{0, 0}, {20, 0}, {40, 0}, {60, 0}});
        // Rects truncate 20 x 0.33 = 6.6; the outline stays at 6.6.
        QTest::newRow("fractional") << true << QList<QPointF>({{0, 0}, {0.33, 1.5}})
                                    << QList<QRect>({cell, cell.translated(6, 30)})
                                    << QRect(QPoint(0, 0), QPoint(25, 49)) << QList<QPointF>({{0, 0}, {6.6, 30}});
    }
    void buildShape()
    {
        QFETCH(bool, withProfile);
        QFETCH(QList<QPointF>, positions);
        QFETCH(QList<QRect>, rects);
        QFETCH(QRect, whole);
        QFETCH(QList<QPointF>, pathCorners);
        // These profiles are never patched into a show, so the test frees them itself.
        std::unique_ptr<CFixtureProfile> profile(withProfile ? MakeProfile({vxChannelDimmer}, positions) : nullptr);
        CFixturePainter painter;
        painter.Init(vxShapeRect, 5, profile.get(), 20, 20);
        QCOMPARE(painter.nbBeams, rects.size());
        QCOMPARE(painter.beamRects, rects);
        QCOMPARE(painter.wholeRect, whole);
        QCOMPARE(painter.beamSet.size(), rects.size());
        // The count of false flags equals the size, so no beam starts out as set.
        QCOMPARE(painter.beamSet.count(false), rects.size());
        QCOMPARE(painter.beamColors.size(), rects.size());
        // Before any live pass the beams have the neutral grey in which the symbol is drawn.
        QCOMPARE(painter.beamColors.value(0), QColor(156, 156, 164));
        QCOMPARE(painter.beamPaths.size(), rects.size());
        for (int i = 0; i < rects.size(); i++) {
            // The outline is compared with a tolerance because 6.6 has no exact binary form, while
            // the integer rectangles above must match exactly.
            const QPointF corner = painter.beamPaths[i].boundingRect().topLeft();
            QVERIFY2(qAbs(corner.x() - pathCorners[i].x()) < 1e-4 && qAbs(corner.y() - pathCorners[i].y()) < 1e-4,
                     qPrintable(QString("beam %1 at %2,%3").arg(i).arg(corner.x()).arg(corner.y())));
        }
    }

    void updateProfileStartsFromEmpty()
    {
        std::unique_ptr<CFixtureProfile> four(MakeProfile({vxChannelDimmer}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
        four->shapeType = vxShapeEllipse;
        CFixturePainter painter;
        // Without a profile this already builds one beam, so the update below has something to
        // replace.
        painter.Init(vxShapeTriangle, 3, nullptr, 20, 20);
        painter.UpdateProfile(four.get());
        // The lists are rebuilt, not extended: appending to the existing beam would give 5.
        QCOMPARE(painter.nbBeams, 4);
        QCOMPARE(painter.beamRects.size(), 4);
        QCOMPARE(painter.beamPaths.size(), 4);
        // The shape now comes from the profile and replaces the triangle, but the number given to
        // Init is kept.
        QCOMPARE(painter.shape, int(vxShapeEllipse));
        QCOMPARE(painter.number, 3);
        // A null profile falls back to the single default cell.
        painter.UpdateProfile(nullptr); // the shape stays
        QCOMPARE(painter.beamRects, QList<QRect>({QRect(0, 0, 20, 20)}));
        QCOMPARE(painter.beamColors.size(), 1);
        QCOMPARE(painter.shape, int(vxShapeEllipse));
    }

    // Filled or not at a point of the 20 x 20 cell, by outline.
    void outlines_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("filled");
        QTest::newRow("rectangle corner") << 0 << QPoint(2, 2) << true;
        // 7 matches none of the other outlines tested here and falls back to the rectangle, whose
        // corner is filled.
        QTest::newRow("shape 7 is a rectangle") << 7 << QPoint(2, 2) << true;
        QTest::newRow("ellipse corner") << 1 << QPoint(2, 2) << false;
        QTest::newRow("ellipse centre") << 1 << QPoint(10, 10) << true;
        QTest::newRow("octagon corner") << 2 << QPoint(2, 2) << false;
        QTest::newRow("octagon side") << 2 << QPoint(2, 10) << true;
        // The triangle stands on its base, so the upper corner is empty while a point near the
        // lower left is filled.
        QTest::newRow("triangle top corner") << 3 << QPoint(2, 4) << false;
        QTest::newRow("triangle base") << 3 << QPoint(4, 17) << true;
    }
    void outlines()
    {
        QFETCH(int, shape);
        QFETCH(QPoint, point);
        QFETCH(bool, filled);
        CFixturePainter painter;
        painter.Init(vxShapeType(shape), 1, nullptr, 20, 20);
        QImage image = Canvas();
        QPainter p(&image);
        painter.Draw(&p, QPoint(0, 0), 0.5f); // no label at zoom 0.5
        p.end();
        // At zoom 0.5 the cell covers 10 x 10 pixels.
        QCOMPARE(At(image, point.x() / 2, point.y() / 2) == QColor(156, 156, 164), filled);
    }

    void liveColours_data()
    {
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<Levels>("levels");
        QTest::addColumn<QColor>("colour");
        const QList<int> rgb{vxChannelRed, vxChannelGreen, vxChannelBlue};
        const QList<int> cmy{vxChannelCyan, vxChannelMagenta, vxChannelYellow};
        QTest::newRow("rgb") << rgb << Levels{10, 20, 30} << QColor(10, 20, 30);
        // CMY levels are inverted before they are shown: 255 - 0 = 255 in each channel.
        QTest::newRow("cmy at 0 is white") << cmy << Levels{0, 0, 0} << QColor(Qt::white);
        QTest::newRow("cmy at 255 is black") << cmy << Levels{255, 255, 255} << QColor(Qt::black);
        QTest::newRow("dimmer 128 of 0..255") << QList<int>{vxChannelDimmer} << Levels{128} << QColor(128, 128, 128);
        // The dimmer acts as a grey of 128 merged subtractively: 200 + 128 - 255 = 73, and the
        // other two channels stop at 0.
        QTest::newRow("colour, then dimmer subtracts") << rgb + QList<int>{vxChannelDimmer} << Levels{200, 100, 50, 128}
                                                       << QColor(73, 0, 0);
        // Without colour channels the level itself becomes a grey, running from black at 0 to
        // white at 255.
        QTest::newRow("colour dimmer, black to white") << QList<int>{vxChannelColorDimmer} << Levels{51}
                                                       << QColor(51, 51, 51);
        QTest::newRow("no colour channel stays black") << QList<int>{vxChannelShutter} << Levels{255}
                                                       << QColor(Qt::black);
    }
    void liveColours()
    {
        QFETCH(QList<int>, kinds);
        QFETCH(Levels, levels);
        QFETCH(QColor, colour);
        ShowFixture s;
        CFixture* f = Patch(*s.show, MakeProfile(kinds), 10);
        SetLevels(f, levels);
        LivePainter live(f);
        QCOMPARE(LiveColors(live.painter), QList<QColor>({colour}));
    }

    void dimmerPresets_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QColor>("colour");
        // Dimmer 10..10, Dimmer 20..120, strobe 121..255; below 10 no preset.
        QTest::newRow("single-value preset is full") << 10 << QColor(Qt::white);
        // (70 - 20) * 255 / (120 - 20) = 127.5, cut to 127.
        QTest::newRow("inside a range") << 70 << QColor(127, 127, 127);
        // 200 falls in the strobe preset, which sets no brightness, so the beam keeps its starting
        // black.
        QTest::newRow("strobe range changes nothing") << 200 << QColor(Qt::black);
        QTest::newRow("no preset changes nothing") << 5 << QColor(Qt::black);
    }
    void dimmerPresets()
    {
        QFETCH(int, level);
        QFETCH(QColor, colour);
        ShowFixture s;
        CFixtureProfile* profile = MakeProfile({vxChannelDimmer});
        CVXChannel* dimmer = profile->GetCurMode()->channels[0];
        // Narrows the preset the channel already has to the single value 10 and then adds the
        // other two, so levels below 10 match no preset.
        dimmer->presets[0]->dmxStart = 10;
        dimmer->presets[0]->dmxEnd = 10;
        dimmer->presets.append(Preset(vxPresetDimmer, 20, 120));
        dimmer->presets.append(Preset(vxPresetStrob, 121, 255));
        CFixture* f = Patch(*s.show, profile, 0);
        SetLevels(f, {level});
        LivePainter live(f);
        QCOMPARE(LiveColors(live.painter), QList<QColor>({colour}));
    }

    // Channels listing beams: -1 and 5 are skipped, so only beam 1 is red;
    // beam 0, which nothing reaches, stays black.
    void beamLists()
    {
        ShowFixture s;
        CFixtureProfile* profile = MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}, {{0, 0}, {1, 0}},
                                               {QByteArray(1, 1), QByteArray(1, 1), QByteArray(1, 1)});
        // Read as signed bytes the list is -1, 5, 1. With two beams only the last is valid, and it
        // must still be reached after the two that are skipped.
        profile->redChannels[0]->beams = QByteArray("\xff\x05\x01", 3);
        CFixture* f = Patch(*s.show, profile, 0);
        SetLevels(f, {255, 0, 0});
        LivePainter live(f);
        QCOMPARE(LiveColors(live.painter), QList<QColor>({QColor(Qt::black), QColor(Qt::red)}));
    }

    // A fixture a file patched past channel 511 or on a missing universe
    // reads 0 for the levels outside the buffers.
    void levelsOutsideTheBuffers()
    {
        // Two universes, 0 and 1, so universe 7 below does not exist.
        ShowFixture s(2);
        CFixtureProfile* profile = MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue});
        CFixture* end = Patch(*s.show, profile, 510, 1, 1);
        // The levels are set directly instead of through SetLevels, and just for the two channels
        // that exist. Blue would be channel 512 and reads as 0.
        s.show->finalLevels[1][510] = 200;
        s.show->finalLevels[1][511] = 100;
        LivePainter atEnd(end);
        QCOMPARE(LiveColors(atEnd.painter), QList<QColor>({QColor(200, 100, 0)}));
        CFixture* missing = Patch(*s.show, profile, 0, 7, 2);
        LivePainter nowhere(missing);
        QCOMPARE(LiveColors(nowhere.painter), QList<QColor>({QColor(Qt::black)}));
    }

    // Two beams with a colour group each under one master group: the colour
    // that changed last is shown, and a master changing with a beam wins.
    void masterAgainstBeamColour()
    {
        ShowFixture s;
        const QList<int> rgb{vxChannelRed, vxChannelGreen, vxChannelBlue};
        // The first three channels have no beam list and so form the master group. The next three
        // belong to beam 0 and the last three to beam 1.
        CFixtureProfile* profile = MakeProfile(rgb + rgb + rgb, {{0, 0}, {1, 0}},
                                               {{}, {}, {}, QByteArray(1, 0), QByteArray(1, 0), QByteArray(1, 0),
                                                QByteArray(1, 1), QByteArray(1, 1), QByteArray(1, 1)});
        QVERIFY(profile->hasMasterColor && profile->hasColor);
        // Counts the groups tied to beams; the master group is reported separately by
        // hasMasterColor.
        QCOMPARE(profile->nbColors, 2);
        CFixture* f = Patch(*s.show, profile, 0);
        LivePainter live(f);
        const QColor blue(Qt::blue), green(Qt::green), magenta(Qt::magenta);

        // On the first pass the master's blue and beam 0's red are both new, and the master wins
        // for both beams.
        SetLevels(f, {0, 0, 255, 255, 0, 0, 0, 0, 0});
        QCOMPARE(LiveColors(live.painter), QList<QColor>({blue, blue}));
        // Only beam 0's own group changes, from red to green, while the master holds its blue. So
        // beam 0 turns green and beam 1 keeps the master's colour.
        SetLevels(f, {0, 0, 255, 0, 255, 0, 0, 0, 0});
        QCOMPARE(LiveColors(live.painter), QList<QColor>({green, blue}));
        QCOMPARE(LiveColors(live.painter), QList<QColor>({green, blue})); // nothing changed
        // The master turns magenta and beam 0's group turns yellow in the same step, and the
        // master takes both beams again.
        SetLevels(f, {255, 0, 255, 255, 255, 0, 0, 0, 0});
        QCOMPARE(LiveColors(live.painter), QList<QColor>({magenta, magenta}));
    }

    void effectDimmer_data()
    {
        QTest::addColumn<int>("dimmer");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("none") << -1 << QColor(100, 60, 200);
        // Zero must be treated like no dimmer, as dividing by it has no result.
        QTest::newRow("zero is none") << 0 << QColor(100, 60, 200);
        // Levels are multiplied by 100 / 50: 100 and 60 give 200 and 120, and 200 would give 400
        // and stops at 255.
        QTest::newRow("50 doubles, clamped") << 50 << QColor(200, 120, 255);
    }
    void effectDimmer()
    {
        QFETCH(int, dimmer);
        QFETCH(QColor, colour);
        ShowFixture s;
        CFixture* f = Patch(*s.show, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}), 0);
        SetLevels(f, {100, 60, 200});
        LivePainter live(f);
        QCOMPARE(LiveColors(live.painter, dimmer), QList<QColor>({colour}));
    }

    void nothingLiveWithoutFixture()
    {
        ShowFixture s;
        CFixturePainter painter;
        // The painter gets a profile but no fixture, so it knows its beams yet has no levels to
        // read.
        painter.Init(vxShapeRect, 1, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}), 20, 20);
        s.show->profiles.append(painter.profile);
        const QImage blank = Canvas();
        QImage image = Canvas();
        QPainter p(&image);
        // Even a beam marked as selected and as shown draws nothing in these three calls while the
        // fixture is missing.
        QList<bool> flags{true};
        painter.DrawLive(&p, QPoint(0, 0), 1, flags, -1);
        painter.DrawPicture(&p, QPoint(0, 0), 1, flags);
        painter.DrawShape(&p, QPoint(0, 0), 1, flags, Qt::red, flags, -1);
        p.end();
        QCOMPARE(image, blank);
    }

    // The label is compared image against image, never read glyph by glyph.
    void labelByZoomAndShape_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<float>("zoom");
        QTest::addColumn<bool>("showsId");
        QTest::addColumn<bool>("showsAddress");
        QTest::newRow("zoom 0.5: none") << 0 << 0.5f << false << false;
        QTest::newRow("zoom 1: the id") << 0 << 1.0f << true << false;
        QTest::newRow("zoom 2: id and address") << 0 << 2.0f << true << true;
        // The triangle leaves the address out even at the zoom where other shapes show it.
        QTest::newRow("zoom 2, triangle: the id") << 3 << 2.0f << true << false;
    }
    void labelByZoomAndShape()
    {
        QFETCH(int, shape);
        QFETCH(float, zoom);
        QFETCH(bool, showsId);
        QFETCH(bool, showsAddress);
        ShowFixture s;
        CFixture* f = Patch(*s.show, MakeProfile({vxChannelDimmer}), 0);
        CFixturePainter painter;
        painter.Init(vxShapeType(shape), 0, f->profile, 20, 20);
        painter.fixture = f;
        // Renders the same fixture afresh with another id and address. Nothing else changes
        // between calls, so a difference between two images can only come from the label.
        auto draw = [&](int id, int address) {
            f->id = id;
            f->address = address;
            QImage image = Canvas();
            QPainter p(&image);
            painter.Draw(&p, QPoint(0, 0), zoom);
            p.end();
            return image;
        };
        const QImage base = draw(1, 0);
        QCOMPARE(base != draw(8, 0), showsId);
        // Id 1 stays the same and only the address moves from 0 to 99, which separates the address
        // part from the id part.
        QCOMPARE(base != draw(1, 99), showsAddress);
        // Without a fixture the number is the label, where labels are drawn.
        painter.fixture = nullptr;
        painter.number = 1;
        // The arguments stay the same for both images here, so only painter.number can make them
        // differ.
        const QImage one = draw(1, 0);
        painter.number = 8;
        QCOMPARE(one != draw(1, 0), zoom >= 1);
    }

    void playingMark()
    {
        ShowFixture s;
        CFixture* f = Patch(*s.show, MakeProfile({vxChannelDimmer}), 0);
        f->playingColor = Qt::blue;
        CFixturePainter painter;
        painter.Init(vxShapeRect, 0, f->profile, 20, 20);
        painter.fixture = f;
        QImage image = Canvas();
        QPainter p(&image);
        painter.Draw(&p, QPoint(0, 0), 0.5f);
        p.end();
        QCOMPARE(At(image, 9, 1), QColor(Qt::blue));  // 16..20 x 0..4, halved
        // The mark covers just the top right corner; the rest of the cell keeps the symbol's grey.
        QCOMPARE(At(image, 5, 5), QColor(156, 156, 164));
    }

    // Strips and inset only above zoom 2.
    void pictureInset_data()
    {
        QTest::addColumn<float>("zoom");
        QTest::addColumn<bool>("inset");
        QTest::newRow("zoom 2") << 2.0f << false;
        // 2.5 is the first zoom tested above the limit. Zoom 2 itself still shows the full
        // picture, so the limit is exclusive.
        QTest::newRow("zoom 2.5") << 2.5f << true;
    }
    void pictureInset()
    {
        QFETCH(float, zoom);
        QFETCH(bool, inset);
        ShowFixture s;
        CFixture* f = Patch(*s.show, MakeProfile({vxChannelDimmer}), 0);
        // A plain red picture makes it easy to tell picture pixels from the strip colour.
        QPixmap red(20, 20);
        red.fill(Qt::red);
        f->profile->picture = red;
        CFixturePainter painter;
        painter.Init(vxShapeRect, 0, f->profile, 20, 20);
        painter.fixture = f;
        QImage image = Canvas();
        QPainter p(&image);
        QList<bool> selected{true};
        painter.DrawPicture(&p, QPoint(0, 0), zoom, selected);
        p.end();
        // Unscaled (2, 2) lies inside the 4-pixel inset; the centre is picture.
        QCOMPARE(At(image, int(2 * zoom), int(2 * zoom)) == QColor(Qt::red), !inset);
        // Where the picture is inset, the freed border shows the strip colour: at zoom 2.5 the
        // point (2, 2) is pixel (5, 5).
        QCOMPARE(At(image, int(2 * zoom), int(2 * zoom)) == QColor(250, 232, 151), inset);
        QCOMPARE(At(image, int(10 * zoom), int(10 * zoom)), QColor(Qt::red));
    }

    void beamOnAndOff()
    {
        std::unique_ptr<CFixtureProfile> profile(MakeProfile({vxChannelDimmer}, {{0, 0}, {1, 0}}));
        CFixturePainter painter;
        painter.Init(vxShapeRect, 0, profile.get(), 20, 20);
        QImage image = Canvas();
        QPainter p(&image);
        // Lights beam 1 only. Beam 0 is drawn in the dark grey, so both states can be read from
        // one row.
        painter.DrawBeamOn(&p, QPoint(0, 0), 1, 1);
        // Drawn 20 pixels lower, so it does not cover the row above; beam 1 is dark here.
        painter.DrawBeamOff(&p, QPoint(0, 20), 1);
        p.end();
        QCOMPARE(At(image, 10, 10), QColor(100, 100, 100));
        QCOMPARE(At(image, 30, 10), QColor(Qt::white));
        QCOMPARE(At(image, 30, 30), QColor(100, 100, 100));
    }
    // Rectangle cells at whole zooms are filled from pixel stamps: the same
    // pixels as the stroked outlines wherever the cells land, neighbours
    // drawn over a selection outline and the mark of a narrow cell included.
    // Where stamps would not hold (antialiased, half-pixel origin, zoom
    // below 1) the outlines are stroked.
    void cellsAsStroked_data()
    {
        QTest::addColumn<float>("zoom");
        QTest::addColumn<QPointF>("origin");
        QTest::addColumn<QSize>("cell");
        QTest::addColumn<bool>("antialiased");
        const QSize cell(20, 20);
        QTest::newRow("zoom 1") << 1.0f << QPointF(0, 0) << cell << false;
        // The negative origin pushes the first cell partly off the image, so stamps have to be cut
        // at the edge just like strokes.
        QTest::newRow("zoom 1, cropped past the edge") << 1.0f << QPointF(-7, -4) << cell << false;
        QTest::newRow("zoom 2") << 2.0f << QPointF(0, 0) << cell << false;
        QTest::newRow("zoom 2, cropped past the edge") << 2.0f << QPointF(-14, -6) << cell << false;
        QTest::newRow("zoom 3, cropped") << 3.0f << QPointF(-21, -9) << cell << false;
        QTest::newRow("zoom 2, 12 x 10 cells") << 2.0f << QPointF(4, 2) << QSize(12, 10) << false;
        // Half a pixel of offset means that cells no longer start on whole pixels, so a prepared
        // stamp could not match.
        QTest::newRow("zoom 2, half-pixel origin") << 2.0f << QPointF(0.5, 0) << cell << false;
        QTest::newRow("zoom 2, antialiased") << 2.0f << QPointF(0, 0) << cell << true;
        QTest::newRow("zoom 0.5") << 0.5f << QPointF(0, 0) << cell << false;
    }
    void cellsAsStroked()
    {
        QFETCH(float, zoom);
        QFETCH(QPointF, origin);
        QFETCH(QSize, cell);
        QFETCH(bool, antialiased);
        ShowFixture s;
        // Three beams in an L shape give each cell a neighbour to the side or below, so
        // overlapping outlines are covered in both directions.
        CFixture* f = Patch(*s.show, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}, {{0, 0}, {1, 0}, {0, 1}}),
                            0);
        SetLevels(f, {10, 200, 90});
        f->playingColor = Qt::blue;
        CFixturePainter painter;
        painter.Init(vxShapeRect, 0, f->profile, cell.width(), cell.height());
        painter.fixture = f;
        // Selected and plain cells meet along shared edges, and the one shown in the paint colour
        // is the plain one, which is drawn last over its neighbour's selection outline.
        QList<bool> selected{true, false, true};
        QList<bool> shown{false, true, false};
        const QPoint pos(5, 3);
        QImage drawn(200, 160, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::white);
        // Both images start from the same white canvas in the same format, so any difference comes
        // from the drawing.
        QImage stroked = drawn;
        QPainter p(&drawn);
        p.setRenderHint(QPainter::Antialiasing, antialiased);
        p.translate(origin);
        // Has to run before StrokeShape, because this call fills in the beamColors that the
        // reference image is drawn with.
        painter.DrawShape(&p, pos, zoom, shown, Qt::red, selected, -1);
        p.end();
        p.begin(&stroked);
        // begin() resets the painter's state, so the hint and the origin must be set again to
        // match the first image.
        p.setRenderHint(QPainter::Antialiasing, antialiased);
        p.translate(origin);
        StrokeShape(p, painter, pos, zoom, shown, selected, Qt::red); // the live colours just computed
        p.end();
        // Compares the whole image, so stray pixels outside the cells count as well.
        QCOMPARE(drawn, stroked);
    }
};

TAVREX_TEST(TestFixturePainter)
#include "tst_fixturepainter.moc"
