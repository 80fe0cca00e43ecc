/*
 * Checks the grid on which a pan/tilt figure is edited with the mouse: pixel mapping, hit testing,
 * dragging, adding, removing, scaling and choosing the start. GridFixture puts a grid over the
 * show's generator, so a mouse event goes through the grid into the effect's control points, and
 * from there to the figure points and the output. Pan and tilt are 16-bit values on a plane 256
 * pixels wide, with tilt growing upwards while pixel rows grow downwards. The grid reads the start
 * control from the effect when it is built, so tests that alter the start beforehand build a
 * second grid.
 */
#include "PanTiltHelpers.h"
#include "TestRegistry.h"
#include <QApplication>

namespace {
// Four corners of a square around the centre, then a fifth point.
const QList<QPoint> kSquare = {{16384, 49151}, {49151, 49151}, {49151, 16384}, {16384, 16384}};

// Expected positions go through the grid's own mapping, so the tests agree with its rounding.
QPoint Pixel(int pan, int tilt)
{
    return QPoint(CPanTiltGrid::PixelX(pan), CPanTiltGrid::PixelY(tilt));
}

// The base class is built first, so the generator already holds the effect when the grid member
// reads it.
struct GridFixture : PanTiltFixture {
    CPanTiltGrid grid;
    explicit GridFixture(QList<QPoint> const& points = kSquare, int perCtrl = 2)
        : PanTiltFixture(points, perCtrl), grid(&show->effectGenerator)
    {
        grid.show();
    }
    // With the square figure, control 0 is top left, 1 top right, 2 bottom right and 3 bottom
    // left, because a high tilt is near the top.
    QPoint Ctrl(int i) const { return Pixel(effect->ctrlX[i], effect->ctrlY[i]); }
};
}

class TestPanTiltGrid : public QObject {
    Q_OBJECT
private slots:
    void pixelMapping()
    {
        QCOMPARE(CPanTiltGrid::PixelX(0), 0);
        QCOMPARE(CPanTiltGrid::PixelX(65535), 256);
        QCOMPARE(CPanTiltGrid::PixelY(65535), 0);
        QCOMPARE(CPanTiltGrid::PixelY(0), 256);
        // 128 * 65535 / 256 is 32767.5, and the fraction is cut off.
        QCOMPARE(CPanTiltGrid::PanOf(128), 32767);
        QCOMPARE(CPanTiltGrid::TiltOf(0), 65535);
        // Pixel 300 lies below the plane and is held at tilt 0 instead of going negative.
        QCOMPARE(CPanTiltGrid::TiltOf(300), 0);
    }

    void hitMarginsAndOverlaps()
    {
        GridFixture f({{32768, 32768}, {33300, 32768}, {10000, 10000}});
        const QPoint p = f.Ctrl(0);
        // The square around a point is not symmetric: 4 pixels to the left still hit, while to the
        // right and below 3 is the limit.
        QCOMPARE(f.grid.HitTest(p + QPoint(-4, -3)), 0);
        QCOMPARE(f.grid.HitTest(p + QPoint(3, 3)), 0);
        QCOMPARE(f.grid.HitTest(p + QPoint(-5, 0)), -1);
        QCOMPARE(f.grid.HitTest(p + QPoint(0, 4)), -1);
        // Point 1 lies a pixel to the right: its own square is shared, point 0 wins.
        QCOMPARE(f.grid.HitTest(f.Ctrl(1)), 0);
        // Pan 32768 is pixel 128 and 33300 is pixel 130. Three pixels right of point 1 is
        // therefore five right of point 0, outside the square of point 0, so point 1 can answer.
        QCOMPARE(f.grid.HitTest(f.Ctrl(1) + QPoint(3, 0)), 1);
        // A press in default mode selects; a miss changes nothing.
        QTest::mousePress(&f.grid, Qt::LeftButton, {}, f.Ctrl(2));
        QTest::mouseRelease(&f.grid, Qt::LeftButton, {}, f.Ctrl(2));
        QCOMPARE(f.grid.m_nCurIndex, 2);
        QCOMPARE(f.grid.m_nCurPan, 10000);
        QTest::mouseClick(&f.grid, Qt::LeftButton, {}, QPoint(250, 5));
        QCOMPARE(f.grid.m_nCurIndex, 2);
    }

    void dragMovesByPrecisionWithHiddenCursor()
    {
        GridFixture f;
        f.grid.m_fPrecision = 0.1f;
        // One pixel beside the centre, still within the hit square. The expected values below
        // start from this press position, not from the centre of the point.
        const QPoint press = f.Ctrl(3) + QPoint(1, 0);
        QTest::mousePress(&f.grid, Qt::LeftButton, {}, press);
        QVERIFY(f.grid.m_bDragging);
        QVERIFY(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BlankCursor);
        DragTo(&f.grid, press + QPoint(100, -50));
        // 100 pixels of travel move the point 10 pixels: about 2560 pan units.
        QCOMPARE(f.effect->ctrlX[3], int((10.0f + float(press.x())) * (65535.0f / 256.0f)));
        QCOMPARE(f.effect->ctrlY[3], 65535 - int((-5.0f + float(press.y())) * (65535.0f / 256.0f)));
        QCOMPARE(f.grid.m_nCurPan, f.effect->ctrlX[3]);
        // The figure followed and the panel-less grid sent the point to the show.
        QCOMPARE(f.grid.m_ctrlPts[3], f.Ctrl(3));
        // The channel gets the high byte of the control: 19199 >> 8 = 74.
        QCOMPARE(int(f.Edit(0)), f.effect->ctrlX[3] >> 8);
        QTest::mouseRelease(&f.grid, Qt::LeftButton, {}, press + QPoint(100, -50));
        QVERIFY(!f.grid.m_bDragging);
        // The hidden cursor is an application-wide override, so a release that did not restore it
        // would leave the whole program without a pointer.
        QVERIFY(!QApplication::overrideCursor());
    }

    void offsetCursorWraps_data()
    {
        QTest::addColumn<int>("pan");
        QTest::addColumn<int>("tilt");
        QTest::addColumn<QPoint>("in");
        QTest::addColumn<QPoint>("out");
        QTest::addColumn<QPoint>("refShift");
        QTest::addColumn<bool>("ignoreNext");
        QTest::newRow("inside") << 30000 << 30000 << QPoint(100, 100) << QPoint(100, 100) << QPoint() << false;
        // Reaching the edge is enough to wrap. Position and reference move by the same 256, so the
        // travel between them is unchanged: 0 - 50 and 256 - 306 are both -50.
        QTest::newRow("left wraps") << 30000 << 30000 << QPoint(0, 100) << QPoint(256, 100) << QPoint(256, 0) << true;
        // At the end of the range there is nothing left to travel. The position is held at the
        // edge and the reference stays, so the value cannot run past its limit.
        QTest::newRow("left held at pan 0") << 0 << 30000 << QPoint(-3, 100) << QPoint(0, 100) << QPoint() << true;
        QTest::newRow("right wraps") << 30000 << 30000 << QPoint(255, 100) << QPoint(-1, 100) << QPoint(-256, 0)
                                     << true;
        QTest::newRow("right held at max") << 65535 << 30000 << QPoint(260, 100) << QPoint(255, 100) << QPoint()
                                           << true;
        QTest::newRow("top wraps") << 30000 << 30000 << QPoint(100, -2) << QPoint(100, 254) << QPoint(0, 256) << true;
        // The position does not change here, yet the next move is still to be ignored: the flag
        // follows from touching the edge, not from a shift.
        QTest::newRow("top held at max") << 30000 << 65535 << QPoint(100, 0) << QPoint(100, 0) << QPoint() << true;
        QTest::newRow("bottom wraps") << 30000 << 30000 << QPoint(100, 255) << QPoint(100, -1) << QPoint(0, -256)
                                      << true;
        QTest::newRow("bottom held at 0") << 30000 << 0 << QPoint(100, 300) << QPoint(100, 255) << QPoint() << true;
        // Both axes are handled on their own, so a corner wraps in x and y in a single call.
        QTest::newRow("corner") << 30000 << 30000 << QPoint(0, 255) << QPoint(256, -1) << QPoint(256, -256) << true;
    }
    void offsetCursorWraps()
    {
        QFETCH(int, pan);
        QFETCH(int, tilt);
        QFETCH(QPoint, in);
        QFETCH(QPoint, out);
        QFETCH(QPoint, refShift);
        QFETCH(bool, ignoreNext);
        GridFixture f;
        f.grid.m_nCurPan = pan;
        f.grid.m_nCurTilt = tilt;
        // QRect built from two corners includes both, so right() and bottom() are 255 and the area
        // is 256 pixels wide.
        f.grid.m_rClip = QRect(QPoint(0, 0), QPoint(255, 255));
        f.grid.m_ptRef = QPoint(50, 50);
        int x = in.x(), y = in.y();
        f.grid.OffsetCursor(x, y);
        QCOMPARE(QPoint(x, y), out);
        QCOMPARE(f.grid.m_ptRef, QPoint(50, 50) + refShift);
        QCOMPARE(f.grid.m_bIgnoreMove, ignoreNext);
    }

    void removeRefusedAtTwoPoints()
    {
        GridFixture f({{10000, 10000}, {50000, 50000}});
        f.grid.SetRemoveMode();
        QTest::mouseClick(&f.grid, Qt::LeftButton, {}, f.Ctrl(1));
        QCOMPARE(f.effect->HeldControls(), 2);
        // The refusal is shown in a message box, which the fixture records instead of displaying.
        QCOMPARE(f.boxes, QStringList{"Pan Tilt: You must keep 2 points at least..."});
    }

    void addAfterNearestPoint()
    {
        GridFixture f;
        f.grid.SetAddMode();
        // Closest to control 1, so the new control goes in behind it as index 2 and becomes the
        // current one.
        const QPoint at = f.Ctrl(1) + QPoint(-10, 20);
        QTest::mouseClick(&f.grid, Qt::LeftButton, {}, at);
        QCOMPARE(f.effect->HeldControls(), 5);
        QCOMPARE(f.grid.m_nCurIndex, 2);
        QCOMPARE(f.effect->ctrlX[2], CPanTiltGrid::PanOf(at.x()));
        QCOMPARE(f.effect->ctrlY[2], CPanTiltGrid::TiltOf(at.y()));
        QCOMPARE(f.effect->nbPoints, 10);
        QCOMPARE(f.grid.m_figPts.size(), 10);
        // No upper limit here.
        for (int i = 0; i < 20; i++)
            QTest::mouseClick(&f.grid, Qt::LeftButton, {}, QPoint(5 + i * 12, 128));
        QCOMPARE(f.effect->HeldControls(), 25);
    }

    void sideDraggedToItsStopKeepsTheAnchor()
    {
        GridFixture f;
        f.grid.SetMoveMode();
        QVERIFY(f.grid.hasMouseTracking());
        const QRect frame = f.grid.m_frame.frame;
        QCOMPARE(frame.left(), f.Ctrl(0).x());
        // QRect::right() is left + width - 1, one less than the pixel of the right-most control.
        QCOMPARE(frame.right(), f.Ctrl(1).x() - 1);
        const int rightPan = f.effect->ctrlX[1];
        // The middle of the side, away from the corner handles, which would scale both axes.
        const QPoint leftSide(frame.left(), frame.center().y());
        QTest::mousePress(&f.grid, Qt::LeftButton, {}, leftSide);
        QCOMPARE(f.grid.m_nScaleFunc, int(CPanTiltFrame::scaleLeft));
        QCOMPARE(f.grid.cursor().shape(), Qt::SizeHorCursor);
        // The target lies beyond the opposite side; the dragged side has to stop 10 pixels before
        // it, so the figure can be neither flattened nor mirrored.
        DragTo(&f.grid, QPoint(250, leftSide.y()));
        QCOMPARE(f.grid.m_frame.frame.left(), frame.right() - 10);
        // The anchor (the right-most point) stays; the left points come within
        // about 10 pixels of it; tilt is untouched.
        QCOMPARE(f.effect->ctrlX[1], rightPan);
        QCOMPARE(f.effect->ctrlX[2], rightPan);
        const int leftX = CPanTiltGrid::PixelX(f.effect->ctrlX[0]);
        // Going from pixels to pan values and back may lose one pixel to rounding.
        QVERIFY2(qAbs(leftX - (frame.right() - 10)) <= 1, qPrintable(QString::number(leftX)));
        QCOMPARE(f.effect->ctrlY[0], 49151);
        QTest::mouseRelease(&f.grid, Qt::LeftButton, {}, QPoint(250, leftSide.y()));
    }

    void frameMovedIntoTheCorner()
    {
        GridFixture f;
        f.grid.SetMoveMode();
        const QRect frame = f.grid.m_frame.frame;
        QTest::mousePress(&f.grid, Qt::LeftButton, {}, frame.center());
        QCOMPARE(f.grid.m_nScaleFunc, int(CPanTiltFrame::scaleMove));
        // Farther than the frame can go. It stops at the corner and keeps its size instead of
        // being squeezed.
        DragTo(&f.grid, frame.center() - QPoint(200, 200));
        QCOMPARE(f.grid.m_frame.frame.topLeft(), QPoint(0, 0));
        QCOMPARE(f.grid.m_frame.frame.size(), frame.size());
        // The points moved with the frame: the top-left one to the corner.
        QCOMPARE(f.grid.m_ctrlPts[0].x(), 0);
        QVERIFY(f.grid.m_ctrlPts[0].y() <= 1);
    }

    void flatAxisIsNotScaled()
    {
        // Every point on one tilt: dragging the top side has no ratio.
        GridFixture f({{10000, 30000}, {50000, 30000}, {30000, 30000}});
        f.grid.SetMoveMode();
        // The scale function is set directly and ScaleShape called by hand, so no press has to
        // find a side on a frame without height.
        f.grid.m_nScaleFunc = CPanTiltFrame::scaleTop;
        f.grid.ScaleShape(QPoint(100, 20));
        for (int i = 0; i < 3; i++)
            QCOMPARE(f.effect->ctrlY[i], 30000);
    }

    void startPointFollowsRemovedPoints()
    {
        // Start at control 4 of 6 (figure point 8); two points go.
        GridFixture f({{5000, 5000}, {20000, 5000}, {40000, 5000}, {60000, 5000}, {60000, 40000}, {5000, 40000}});
        f.effect->start = 8;
        // A second grid, because the one in the fixture was built before the start was changed.
        CPanTiltGrid grid(&f.show->effectGenerator);
        QCOMPARE(grid.m_nStartIndex, 4);
        grid.SetRemoveMode();
        // The start keeps its index, not its control: 5 controls remain, index 4 is still valid,
        // and it now means the control that followed.
        QTest::mouseClick(&grid, Qt::LeftButton, {}, f.Ctrl(0));
        QCOMPARE(grid.m_nStartIndex, 4);
        QCOMPARE(f.effect->start, 8);
        // Control 0 is now the former control 1. With 4 controls left, index 4 is out of range and
        // the start returns to 0.
        QTest::mouseClick(&grid, Qt::LeftButton, {}, f.Ctrl(0));
        QCOMPARE(grid.m_nStartIndex, 0);
        QCOMPARE(f.effect->start, 0);
        // The effect computes and runs within its figure.
        f.gen.ComputeEffect();
        QCOMPARE(f.gen.nbSteps, 8);
        // The computed bytes are plain char, so the cast keeps values from 128 upwards from
        // turning negative in the comparison.
        QCOMPARE(int((unsigned char)f.gen.pan[0]), f.effect->pointX[0] >> 8);
        // Start mode: control 2 with two points per control starts at point 4.
        grid.SetStartMode();
        QTest::mouseClick(&grid, Qt::LeftButton, {}, f.Ctrl(2));
        QCOMPARE(grid.m_nStartIndex, 2);
        QCOMPARE(grid.m_nCurIndex, 2);
    }

    void damagedPointsPerControl()
    {
        GridFixture f;
        f.effect->nbPointsPerCtrl = 0;
        f.effect->start = 3;
        CPanTiltGrid grid(&f.show->effectGenerator);
        // Start divided by 0 points per control has no result. The grid reads 3 as control 3, as
        // it would with one point per control, and the out-of-range 99 below becomes 0.
        QCOMPARE(grid.m_nStartIndex, 3);
        f.effect->start = 99;
        CPanTiltGrid other(&f.show->effectGenerator);
        QCOMPARE(other.m_nStartIndex, 0);
    }

    void playSnapshotFollowsChanges()
    {
        GridFixture f;
        f.grid.StartPlaying();
        QVERIFY(f.grid.m_bPlaying && f.grid.m_pPlayPix);
        // The cache key of a pixmap changes when its contents are redrawn, which shows that the
        // snapshot was renewed without comparing images.
        const qint64 before = f.grid.m_pPlayPix->cacheKey();
        f.grid.SetPanTilt(1000, 1000);
        QVERIFY(f.grid.m_pPlayPix->cacheKey() != before);
        // The two coarse bytes come first, then the fine ones, so this is 0x8000 on both axes.
        f.grid.UpdatePlayPos(0x80, 0x80, 0, 0);
        QCOMPARE(f.grid.m_ptPlay, Pixel(0x8000, 0x8000));
        const QImage image = f.grid.grab().toImage();
        QCOMPARE(QColor(image.pixel(f.grid.m_ptPlay)), QColor(240, 20, 20));
        f.grid.StopPlaying();
        QVERIFY(!f.grid.m_bPlaying);
    }
};

TAVREX_TEST(TestPanTiltGrid)
#include "tst_pantiltgrid.moc"
