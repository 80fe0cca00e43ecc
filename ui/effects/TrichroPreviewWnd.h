#pragma once
#include <QPixmap>
#include <QRect>
#include <QWidget>

class CEffectGenerator;
struct CColorEffectFixture;

// The colour effects' preview: one cell per beam record of the show's effect
// generator, in a row. Its own step clock cross-fades each cell from the
// current step's colour to the next one's and may write the same colours
// into the show's edit levels, so the fixtures follow. It only reads what
// the generator computed.
class CTrichroPreviewWnd : public QWidget {
    Q_OBJECT
public:
    CTrichroPreviewWnd(CEffectGenerator* generator, bool matrixLayout, QWidget* parent = nullptr);
    ~CTrichroPreviewWnd() override;

    void StartPlaying(bool restart);
    void StopPlaying();
    void SetCurStep(int step, int ms);
    int GetCurStep() const { return m_nCurStep; }
    int GetCurStepTime() const { return m_nCurTime; }

    virtual void UpdateBackground();
    virtual void UpdateFixtures();
    // Advances the clock and paints; with writeLevels (the editors pass
    // "SendEditDmx") the edit levels follow.
    virtual void OnTimer(bool writeLevels, int ms);

    int m_nCurStep = 0;
    int m_nNextStep = 1;
    int m_nStepTime = 40; // ms, kept by the owning editor
    int m_nCurTime = 0;   // ms into the current step
    int m_nCellSize = 4;
    bool m_bPlaying = false;
    QRect m_rDraw;
    // One pixel per cell, drawn scaled by the cell size into the drawing
    // rectangle: a strip far wider than the screen keeps a picture no larger
    // than its cells.
    QPixmap* m_pBackground = nullptr;
    CEffectGenerator* m_pGenerator;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

    // Clock steps of a tick: false when nothing is to be painted.
    bool Advance(int ms, float& f);
    // The picture made anew for the given columns and rows of cells.
    void NewBackground(int columns, int rows);
    // A record's colour f of the way to the next step: into the cell, and
    // with writeLevels into the edit levels of its beam.
    void PaintRecord(QPainter& p, CColorEffectFixture const* record, QRect const& cell, float f, bool writeLevels);
};

// The preview on the bound matrix's grid: cell (row, column) shows the
// record row x columns + column.
class CMatrixPreviewWnd : public CTrichroPreviewWnd {
    Q_OBJECT
public:
    explicit CMatrixPreviewWnd(CEffectGenerator* generator, QWidget* parent = nullptr);

    void UpdateBackground() override;
    void OnTimer(bool writeLevels, int ms) override;

protected:
    void resizeEvent(QResizeEvent*) override;
};
