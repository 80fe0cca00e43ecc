/*
 * Plays an effect generator's computed steps as a strip or a grid of coloured cells. A tick goes
 * through Advance, which moves the step clock and yields the blend fraction; PaintRecord then
 * colours one pixel per cell in the background pixmap and may write the edit levels, and
 * paintEvent scales that pixmap into the drawing rectangle. UpdateBackground sets the rectangle
 * and the pixmap together, so it has to run again when the size or the number of cells changes.
 * Ticks do nothing until StartPlaying was called.
 */
#include "TrichroPreviewWnd.h"
#include "EditLevels.h"
#include "effects/EffectGenerator.h"
#include "show/Fixture.h"
#include "show/FixtureProfile.h"
#include <QPainter>
#include <algorithm>

namespace {
const QColor kEmpty(60, 60, 60);
}

CTrichroPreviewWnd::CTrichroPreviewWnd(CEffectGenerator* generator, bool matrixLayout, QWidget* parent)
    : QWidget(parent), m_pGenerator(generator)
{
    if (matrixLayout) {
        setMinimumSize(generator->nbCols * 4, generator->nbRows * 4);
    } else {
        setMinimumWidth(generator->colorFixtures.size() * 4);
        setFixedHeight(20);
    }
}

CTrichroPreviewWnd::~CTrichroPreviewWnd()
{
    delete m_pBackground;
}

// ---------------------------------------------------------------- clock

void CTrichroPreviewWnd::StartPlaying(bool restart)
{
    if (m_bPlaying)
        return;
    const int n = m_pGenerator->nbSteps;
    // A resume keeps the old place, unless the generator now has too few steps for the stored next
    // index.
    if (restart || m_nNextStep >= n) {
        m_nCurStep = 0;
        // With one step 1 % 1 gives 0, so the step fades into itself; with two or more the next
        // step is 1. The test for zero avoids a modulo by zero.
        m_nNextStep = n > 0 ? 1 % n : 1;
        m_nCurTime = 0;
    }
    m_bPlaying = true;
}

void CTrichroPreviewWnd::StopPlaying()
{
    if (!m_bPlaying)
        return;
    // The clock fields stay as they are, so StartPlaying(false) goes on from the same place.
    m_bPlaying = false;
    update();
}

void CTrichroPreviewWnd::SetCurStep(int step, int ms)
{
    // Only the clock moves; the picture follows with the next tick that paints.
    SetClockStep(m_nCurStep, m_nNextStep, m_nCurTime, step, ms, m_pGenerator->nbSteps);
}

bool CTrichroPreviewWnd::Advance(int ms, float& f)
{
    const int n = m_pGenerator->nbSteps;
    if (!m_bPlaying || n < 1)
        return false;
    f = AdvanceClock(m_nCurStep, m_nNextStep, m_nCurTime, m_nStepTime, ms, n);
    // The clock has already moved here: without a pixmap only the painting is skipped, not the
    // time.
    return m_pBackground != nullptr;
}

// ---------------------------------------------------------------- layout

void CTrichroPreviewWnd::UpdateFixtures()
{
    const int n = m_pGenerator->colorFixtures.size();
    if (n < 1) {
        hide();
        return;
    }
    setMinimumWidth(n);
    setFixedHeight(20);
    show();
    UpdateBackground();
}

void CTrichroPreviewWnd::NewBackground(int columns, int rows)
{
    delete m_pBackground;
    // At least one pixel each way, since a pixmap of size zero is null and cannot be painted on.
    m_pBackground = new QPixmap(std::max(1, columns), std::max(1, rows));
    if (!m_bPlaying)
        m_pBackground->fill(kEmpty);
}

void CTrichroPreviewWnd::UpdateBackground()
{
    const int w = width(), h = height();
    const int n = m_pGenerator->colorFixtures.size();
    if (n < 1) {
        m_rDraw = rect();
    } else {
        // The cell fits the height and the width per record, but never goes below 4 pixels. A 300
        // x 20 widget with 10 records gets 20-pixel cells from x 50; with 50 records on 100 pixels
        // the row is 200 wide, starts at -50 and is cut equally at both ends.
        m_nCellSize = qMax(4, qMin(h, w / n));
        const int left = (w - n * m_nCellSize) / 2, top = (h - m_nCellSize) / 2;
        // QRect built from two points includes both, hence the -1.
        m_rDraw = QRect(QPoint(left, top), QPoint(left + n * m_nCellSize - 1, top + m_nCellSize - 1));
    }
    NewBackground(n, 1);
}

void CTrichroPreviewWnd::resizeEvent(QResizeEvent*)
{
    UpdateBackground();
}

// ---------------------------------------------------------------- ticks

void CTrichroPreviewWnd::PaintRecord(QPainter& p, CColorEffectFixture const* r, QRect const& cell, float f,
                                     bool writeLevels)
{
    const int cur = m_nCurStep, next = m_nNextStep;
    const int red = BlendSteps(r->outR, cur, next, f) & 0xFF;
    const int green = BlendSteps(r->outG, cur, next, f) & 0xFF;
    const int blue = BlendSteps(r->outB, cur, next, f) & 0xFF;
    p.fillRect(cell, QColor(red, green, blue));
    // White has no part in the painted colour and goes to the levels only. A record with a
    // negative beam is shown but has no levels to write.
    if (writeLevels && r->beam >= 0)
        WriteColorLevels(r->fixture, r->beam, red, green, blue, BlendSteps(r->outW, cur, next, f) & 0xFF);
}

void CTrichroPreviewWnd::OnTimer(bool writeLevels, int ms)
{
    float f = 0.0f;
    if (!Advance(ms, f))
        return;
    QPainter p(m_pBackground);
    p.fillRect(m_pBackground->rect(), kEmpty);
    QList<CColorEffectFixture*> const& records = m_pGenerator->colorFixtures;
    for (int k = 0; k < records.size(); k++)
        PaintRecord(p, records[k], QRect(k, 0, 1, 1), f, writeLevels);
    // Painting on the pixmap has to be finished before paintEvent draws from it.
    p.end();
    update();
}

void CTrichroPreviewWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_pBackground)
        p.drawPixmap(m_rDraw, *m_pBackground); // cells scaled whole, never smoothed
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom sides one pixel outside the rectangle, so it is
    // shrunk to keep the frame on the outer cells.
    p.drawRect(QRect(m_rDraw.topLeft(), m_rDraw.bottomRight() - QPoint(1, 1)));
}

// ---------------------------------------------------------------- grid

CMatrixPreviewWnd::CMatrixPreviewWnd(CEffectGenerator* generator, QWidget* parent)
    : CTrichroPreviewWnd(generator, true, parent)
{
}

void CMatrixPreviewWnd::UpdateBackground()
{
    const int w = width(), h = height();
    const int r = m_pGenerator->nbRows, c = m_pGenerator->nbCols;
    // Also keeps the divisions below from a zero row or column count.
    if (c < 1 || r < 1) {
        m_rDraw = rect();
    } else {
        // Square cells limited by the tighter direction: 100 x 50 with 5 columns and 3 rows gives
        // min(16, 20) = 16, drawn from (10, 1).
        m_nCellSize = qMax(4, qMin(h / r, w / c));
        const int left = (w - c * m_nCellSize) / 2, top = (h - r * m_nCellSize) / 2;
        m_rDraw = QRect(QPoint(left, top), QPoint(left + c * m_nCellSize - 1, top + r * m_nCellSize - 1));
    }
    NewBackground(c, r);
}

void CMatrixPreviewWnd::resizeEvent(QResizeEvent*)
{
    UpdateBackground();
}

void CMatrixPreviewWnd::OnTimer(bool writeLevels, int ms)
{
    float f = 0.0f;
    if (!Advance(ms, f))
        return;
    QPainter p(m_pBackground);
    p.fillRect(m_pBackground->rect(), kEmpty);
    const int rows = m_pGenerator->nbRows, cols = m_pGenerator->nbCols;
    QList<CColorEffectFixture*> const& records = m_pGenerator->colorFixtures;
    for (int row = 0; row < rows; row++)
        for (int col = 0; col < cols; col++) {
            // A grid with fewer records than cells (an empty selection has
            // none): the missing cells stay background.
            const qint64 k = qint64(row) * cols + col;
            if (k >= records.size())
                continue;
            CColorEffectFixture const* r = records[int(k)];
            // Only the matrix's selected beams are written.
            const bool selected = r->fixture && r->fixture->selectedBeams.value(r->beam, false);
            // Unselected beams still show their colour; only their levels are left alone.
            PaintRecord(p, r, QRect(col, row, 1, 1), f, writeLevels && selected);
        }
    p.end();
    update();
}
