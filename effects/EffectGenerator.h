#pragma once
#include "CurveGenerator.h"
#include "EffectFixtures.h"
#include "MatrixGenerator.h"
#include "PanTiltGenerator.h"
#include "TrichroGenerator.h"
#include <QByteArray>
#include <QList>

class CEffect;
class CCurveEffect;
class CMatrixMediaEffect;

// Computes one whole effect at once into per-beam step records, one byte per
// step; nothing is evaluated per tick. One instance lives in the show; the
// effect editors compute their previews in it. It owns the bound effect and
// every record, never a record's fixture.
class CEffectGenerator {
public:
    enum eBufferKind { bufferCoarseFine = 0, bufferColor = 1, bufferPanTilt = 2 };
    // Steps x beams one computation may hold; a stored size or text could ask
    // for any number of frames. Past it a computation yields no step.
    static constexpr qint64 maxStepEntries = 16 * 1024 * 1024;

    int nbSteps = 0;
    int nbBeams = 0;
    int nbRows = 0;
    int nbCols = 0;
    int bufferKind = bufferCoarseFine;
    CEffect* effect = nullptr;
    bool computing = false;
    bool recomputeOnApply = false; // an applied pan/tilt effect is computed once more first
    CTrichroGenerator trichroGen;
    CCurveGenerator curveGen;
    CPanTiltGenerator panTiltGen;
    CMatrixGenerator matrixGen;
    QByteArray coarse, fine;                  // master curve
    QByteArray pan, panFine, tilt, tiltFine; // master figure
    QList<CEffectFixture*> effectFixtures;        // bufferCoarseFine
    QList<CColorEffectFixture*> colorFixtures;     // bufferColor
    QList<CPanTiltEffectFixture*> panTiltFixtures; // bufferPanTilt

    CEffectGenerator() = default;
    ~CEffectGenerator();
    CEffectGenerator(CEffectGenerator const&) = delete;
    CEffectGenerator& operator=(CEffectGenerator const&) = delete;

    // Drops the records, and with all the effect too.
    void Release(bool all);
    // Binds an effect, destroying the one bound before unless it is the same;
    // null rebuilds the records of the bound effect after its fixtures changed.
    void SetEffect(CEffect* newEffect);
    void AddCurveEffectFixtures(CCurveEffect* curve);
    // Curve side: one channel's waveform into the step buffers, spread over
    // the beams and copied into the channel's results.
    void ComputeCurveEffectChannel(CCurveEffect* curve, int channel);
    // False when the 200 steps cannot be sized (over the budget).
    bool FillCurveSteps(CCurveEffect* curve, int channel);
    void FillCurveBuffers(int phi, int spread, bool fine);
    void FillCurveClassicBuffers(int spread, bool fine);
    void FillCurvePhasingBuffers(int phi, int spread, bool fine);
    void FillCurveMatrixBuffers(int phi, int direction, bool fine);
    void FillCurveMatrixBufferLeft(int shift, bool fine);
    void FillCurveMatrixBufferLeftUp(int shift, bool fine);
    void FillCurveMatrixBufferUp(int shift, bool fine);
    void FillCurveMatrixBufferRightUp(int shift, bool fine);
    void FillCurveMatrixBufferRight(int shift, bool fine);
    void FillCurveMatrixBufferRightDown(int shift, bool fine);
    void FillCurveMatrixBufferDown(int shift, bool fine);
    void FillCurveMatrixBufferLeftDown(int shift, bool fine);
    // Step `source` of the step buffers into step `step` of a beam's arrays;
    // nothing outside the records or the steps.
    void SetCurveMatrixLevel(int beam, int step, int source, bool fine);
    void ComputeEffect();
    // Output colours from the raw ones after an intensity or saturation change.
    void UpdateEffectIntensity();
    void UpdateDataSize();

    // The sizing rule every computation applies before writing n steps.
    // False when no step may be written: n < 1, or n steps of every beam
    // would pass maxStepEntries; nothing is resized then.
    bool AllocateEffectMemory(int n);
    bool FitsBudget(qint64 steps) const;
    // The record of the matrix pixel at row r and column c, null outside the
    // grid or the records (rows, columns and beams are stored separately).
    CColorEffectFixture* GetPixelFixture(int r, int c) const;

    // Resamples src into n entries of dst.
    static void Stretch(QByteArray const& src, QByteArray& dst, int n);
    // The same on coarse/fine pairs taken as 16-bit values.
    static void Stretch16Bits(QByteArray const& srcCoarse, QByteArray const& srcFine, QByteArray& dstCoarse,
                              QByteArray& dstFine, int n);

    // One computation per effect kind, each in a file of its own.
    void ComputeGradientEffect();
    void ComputeTrichroEffect();
    void ComputeCurveEffect();
    void ComputePanTiltEffect();
    // Pan/tilt steps from the figure, then spread over the beams: alike or
    // fanned out by the offsets (classic), or shifted by the phase.
    void FillPanTiltShape(CPanTiltEffect* panTilt);
    void FillClassicPanTiltBuffers(int offsetX, int offsetY);
    void FillPhasingPanTiltBuffers(int phase, int offsetX, int offsetY);
    void FillPanTiltBuffers(int phase, int offsetX, int offsetY);
    void ComputeMatrixAnimEffect();
    void ComputeMatrixGifEffect();
    void ComputeMatrixMediaEffect();
    void ComputeMatrixTextEffect();
    // Copy the first n frames of a frame generator into the raw arrays of
    // the records; false when no step may be written (sizing rule).
    bool FillTrichroEffectData(int n);
    bool FillMatrixEffectData(int n);
    // The first n frames of a frame generator, copied by fill, become the
    // effect's steps of stepTime ms and set its length; no frame (n < 1 or
    // past the budget) gives length 0.
    void StoreFrames(int n, int stepTime, bool (CEffectGenerator::*fill)(int));
    void StoreMatrixFrames(int n);

    // Media on a matrix: the raw colours of every pixel record, one step per
    // picture, GIF frame or recorded video frame scaled to columns x rows,
    // white 0. Each returns the steps written: 0 for a missing file, a grid
    // without pixels or steps past the budget.
    int FillMatrixPictureData(QString const& path);
    int FillMatrixGifData(QString const& path);
    int FillMatrixVideoData(CMatrixMediaEffect* media);

private:
    bool MediaGridFits() const;
    // Sizes n steps and clears them in every record, so a step a fill leaves
    // unwritten holds black.
    bool StartMediaSteps(int n);
    // Step `step` of every pixel record from an image of exactly the grid's
    // size; another size writes nothing.
    void FillMatrixImageStep(QImage const& image, int step);
    void StoreMediaLength(int n);
    void BuildRecords();
    void DeleteRecords();
};
