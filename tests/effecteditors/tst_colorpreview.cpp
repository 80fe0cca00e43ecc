#include "TestRegistry.h"
#include "tests/effects/EffectHelpers.h"
#include "effects/EffectGenerator.h"
#include "ui/effects/TrichroPreviewWnd.h"
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {
struct Rgbw {
    int r, g, b, w;
};

// Colour records of the show's generator over fixtures given by profile,
// one beam each, with steps set by the test.
struct PreviewFixture : ShowFixture {
    CEffectGenerator& gen;
    QList<CFixture*> fixtures;

    PreviewFixture() : gen(show->effectGenerator) {}
    ~PreviewFixture() { gen.Release(true); }

    CFixture* Add(QList<int> const& kinds, int address)
    {
        CFixture* f = Patch(*show, MakeProfile(kinds), address, 0, fixtures.size() + 1);
        fixtures << f;
        return f;
    }
    // Binds an effect over the fixtures and sizes every record to the steps.
    void Bind(QList<Rgbw> const& steps, int rows = 0, int cols = 0)
    {
        auto* effect = new CTrichroEffect(40);
        for (CFixture* f : fixtures)
            AddBeams(*effect, f, 1);
        gen.SetEffect(effect);
        gen.nbSteps = steps.size();
        gen.nbRows = rows;
        gen.nbCols = cols;
        for (CColorEffectFixture* r : gen.colorFixtures) {
            r->UpdateDataSize(steps.size());
            for (int k = 0; k < steps.size(); k++) {
                Rgbw const& c = steps[k];
                r->outR[k] = char(c.r);
                r->outG[k] = char(c.g);
                r->outB[k] = char(c.b);
                r->outW[k] = char(c.w);
            }
        }
    }
    QList<int> Levels(int from, int count) const
    {
        QList<int> levels;
        for (int c = from; c < from + count; c++)
            levels << show->editLevels[0][c];
        return levels;
    }
};

// The colour of the cell at a point of the drawing rectangle.
QColor Cell(CTrichroPreviewWnd const& w, int x, int y)
{
    return QColor(w.m_pBackground->toImage().pixel(x / w.m_nCellSize, y / w.m_nCellSize));
}

const Rgbw kRed{255, 0, 0, 40};
const Rgbw kBlue{0, 0, 255, 0};
}

class TestColorPreview : public QObject {
    Q_OBJECT
private slots:
    // One table for every kind of fixture: what a red step writes.
    void writesEveryKind()
    {
        PreviewFixture f;
        f.Add({vxChannelRed, vxChannelGreen, vxChannelBlue}, 0);
        f.Add({vxChannelCyan, vxChannelMagenta, vxChannelYellow, vxChannelWhite}, 10);
        f.Add({vxChannelDimmer}, 20);
        f.Add({vxChannelRed, vxChannelGreen, vxChannelBlue}, 510); // blue would be channel 512
        f.Bind({kRed, kRed});
        CTrichroPreviewWnd w(&f.gen, false);
        w.resize(120, 20);
        w.UpdateBackground();
        w.StartPlaying(true);
        w.OnTimer(true, 25);
        QCOMPARE(f.Levels(0, 3), (QList<int>{255, 0, 0}));
        QCOMPARE(f.Levels(10, 4), (QList<int>{0, 255, 255, 40}));
        QCOMPARE(f.Levels(20, 1), (QList<int>{85}));
        QCOMPARE(f.Levels(510, 2), (QList<int>{255, 0}));
        QCOMPARE(int(f.show->editLevels[1][0]), 0);
        // Edit flags are left alone.
        QCOMPARE(int(f.show->editFlags[0][0]), 0);
        // Four cells of 20 pixels, centred in the row.
        QCOMPARE(w.m_nCellSize, 20);
        QCOMPARE(w.m_rDraw, QRect(20, 0, 80, 20));
        QCOMPARE(Cell(w, 25, 10), QColor(255, 0, 0));
    }

    void outputOffStillAnimates()
    {
        PreviewFixture f;
        f.Add({vxChannelRed, vxChannelGreen, vxChannelBlue}, 0);
        f.Bind({kRed, kBlue});
        CTrichroPreviewWnd w(&f.gen, false);
        w.resize(20, 20);
        w.UpdateBackground();
        QCOMPARE(Cell(w, 2, 2), QColor(60, 60, 60));
        w.StartPlaying(true);
        w.m_nStepTime = 100;
        w.OnTimer(false, 50);
        QCOMPARE(f.Levels(0, 3), (QList<int>{0, 0, 0}));
        QCOMPARE(Cell(w, 2, 2), QColor(127, 0, 127));
        // Stopped: ticks change nothing and the last colours stay.
        w.StopPlaying();
        w.OnTimer(true, 25);
        QCOMPARE(w.GetCurStepTime(), 50);
        QCOMPARE(Cell(w, 2, 2), QColor(127, 0, 127));
    }

    void clockCases()
    {
        PreviewFixture f;
        f.Add({vxChannelRed, vxChannelGreen, vxChannelBlue}, 0);
        f.Bind({kRed, kBlue, kRed, kBlue});
        CTrichroPreviewWnd w(&f.gen, false);
        w.resize(20, 20);
        w.UpdateBackground();
        w.StartPlaying(true);
        // Speed 100 at 40 ms steps: still one step per tick.
        w.OnTimer(true, 385);
        QCOMPARE(w.GetCurStep(), 1);
        QCOMPARE(w.GetCurStepTime(), 0);
        w.OnTimer(true, 385);
        QCOMPARE(w.GetCurStep(), 2);
        // A resume continues while the step count holds the next step...
        w.StopPlaying();
        w.SetCurStep(2, 15);
        w.StartPlaying(false);
        QCOMPARE(w.GetCurStep(), 2);
        QCOMPARE(w.GetCurStepTime(), 15);
        // ...and starts over once it shrank below it.
        w.StopPlaying();
        f.gen.nbSteps = 3;
        w.StartPlaying(false);
        QCOMPARE(w.GetCurStep(), 0);
        QCOMPARE(w.m_nNextStep, 1);
        w.SetCurStep(3, 0);
        QCOMPARE(w.GetCurStep(), 0);
        // A step time of 0 shows the next step whole and moves on at each tick.
        w.m_nStepTime = 0;
        w.OnTimer(true, 25);
        QCOMPARE(w.GetCurStep(), 1);
        QCOMPARE(f.Levels(0, 3), (QList<int>{255, 0, 0}));
    }

    void oneStepKeepsItsColour()
    {
        PreviewFixture f;
        f.Add({vxChannelRed, vxChannelGreen, vxChannelBlue}, 0);
        f.Bind({kBlue});
        CTrichroPreviewWnd w(&f.gen, false);
        w.resize(20, 20);
        w.UpdateBackground();
        w.StartPlaying(true);
        QCOMPARE(w.m_nNextStep, 0);
        for (int i = 0; i < 5; i++) {
            w.OnTimer(true, 25);
            QCOMPARE(f.Levels(0, 3), (QList<int>{0, 0, 255}));
        }
    }

    void gridWritesSelectedBeamsOnly()
    {
        // A 4 x 2 grid with five records: three cells have none.
        PreviewFixture f;
        for (int i = 0; i < 5; i++)
            f.Add({vxChannelRed, vxChannelGreen, vxChannelBlue}, i * 3);
        for (CFixture* fixture : f.fixtures)
            fixture->selectedBeams = {true};
        f.fixtures[1]->selectedBeams = {false};
        f.Bind({kRed, kRed}, 2, 4);
        CMatrixPreviewWnd w(&f.gen);
        QCOMPARE(w.minimumSize(), QSize(16, 8));
        w.resize(40, 20);
        w.UpdateBackground();
        QCOMPARE(w.m_nCellSize, 10);
        w.StartPlaying(true);
        w.OnTimer(true, 25);
        QCOMPARE(f.Levels(0, 3), (QList<int>{255, 0, 0}));
        QCOMPARE(f.Levels(3, 3), (QList<int>{0, 0, 0}));
        QCOMPARE(f.Levels(12, 3), (QList<int>{255, 0, 0}));
        // The unselected beam is drawn all the same; cells without a record stay background.
        QCOMPARE(Cell(w, 15, 5), QColor(255, 0, 0));
        QCOMPARE(Cell(w, 5, 15), QColor(255, 0, 0));
        QCOMPARE(Cell(w, 15, 15), QColor(60, 60, 60));
        QCOMPARE(Cell(w, 35, 15), QColor(60, 60, 60));
    }

    // A strip far wider than the screen, scrolled to its end in the editors'
    // scroll area, shows its last cell's colour: row and grid alike.
    void wideStripScrolledToItsEnd_data()
    {
        QTest::addColumn<bool>("grid");
        QTest::newRow("row") << false;
        QTest::newRow("grid of one row") << true;
    }
    void wideStripScrolledToItsEnd()
    {
        QFETCH(bool, grid);
        PreviewFixture f;
        CFixtureProfile* rgb = MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue});
        for (int i = 0; i < 600; i++)
            f.fixtures << Patch(*f.show, rgb, (i % 170) * 3, i / 170, i + 1);
        f.Bind({kRed}, grid ? 1 : 0, grid ? 600 : 0);
        CColorEffectFixture* last = f.gen.colorFixtures.last();
        last->outR[0] = 0;
        last->outB[0] = char(255);
        QScrollArea area;
        area.setWidgetResizable(true);
        area.setAlignment(Qt::AlignCenter);
        area.resize(500, 100);
        CTrichroPreviewWnd* w = grid ? new CMatrixPreviewWnd(&f.gen) : new CTrichroPreviewWnd(&f.gen, false);
        area.setWidget(w);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QCOMPARE(w->m_rDraw.width(), 2400);
        w->StartPlaying(true);
        w->OnTimer(false, 10);
        area.horizontalScrollBar()->setValue(area.horizontalScrollBar()->maximum());
        const QImage shown = area.viewport()->grab().toImage();
        auto cell = [&](int k) {
            return QColor(shown.pixel(w->mapTo(area.viewport(), w->m_rDraw.topLeft() + QPoint(k * 4 + 1, 1))));
        };
        QCOMPARE(cell(599), QColor(0, 0, 255));
        QCOMPARE(cell(598), QColor(255, 0, 0));
        QCOMPARE(cell(480), QColor(255, 0, 0));
    }

    void emptySelection()
    {
        PreviewFixture f;
        f.Bind({kRed}, 8, 16);
        CMatrixPreviewWnd grid(&f.gen);
        grid.resize(64, 32);
        grid.UpdateBackground();
        grid.StartPlaying(true);
        grid.OnTimer(true, 25);
        QCOMPARE(Cell(grid, 10, 10), QColor(60, 60, 60));
        CTrichroPreviewWnd row(&f.gen, false);
        row.show();
        row.UpdateFixtures();
        QVERIFY(row.isHidden());
        QCOMPARE(row.m_rDraw, row.rect());
    }
};

TAVREX_TEST(TestColorPreview)
#include "tst_colorpreview.moc"
