#pragma once
#include "EffectKinds.h"
#include "FrameSequence.h"
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <QVector>

class QPainter;

// Builds the frames of matrix animations (and of texts): one colour per
// pixel and frame, pixel (r, c) of a frame at r x nbCols + c. Each animation
// returns the number of frames, 0 when the frames would pass the
// computation budget or the grid has no pixel. The fountain's number counts
// its drops.
class CMatrixGenerator final : public CFrameSequence {
public:
    int nbRows = 0;
    int nbCols = 0;
    int nbPixels = 0;

    int Circle(int rows, int cols, int ringSize, int nbColors, int frameSkip, bool direction, bool fade,
               bool comeBack, bool vertical, QList<CVXColor> const& palette);
    int Square(int rows, int cols, int ringSize, int nbColors, int frameSkip, bool direction, bool fade,
               bool comeBack, bool vertical, QList<CVXColor> const& palette);
    int Rain(int rows, int cols, int tailSize, int drops, int frameSkip, bool direction, bool fade, bool comeBack,
             bool vertical, QList<CVXColor> const& palette);
    int Butterfly(int rows, int cols, float halfAngle, bool direction, bool fade, bool comeBack, bool vertical,
                  QList<CVXColor> const& palette);
    int Lines(int rows, int cols, int gap, int nbLines, bool direction, bool fade, bool comeBack, bool vertical,
              QList<CVXColor> const& palette);
    int Rainbow(int rows, int cols, int blockSize, int nbColors, int frameSkip, bool direction, bool fade,
                bool comeBack, bool vertical, QList<CVXColor> const& palette);
    int Wave(int rows, int cols, int blockSize, int nbColors, int frameSkip, bool direction, bool fade, bool comeBack,
             bool vertical, QList<CVXColor> const& palette);
    int Wave2(int rows, int cols, int blockSize, int nbColors, int frameSkip, bool direction, bool fade,
              bool comeBack, bool vertical, QList<CVXColor> const& palette);

    // Texts: drawn with the font into an RGB16 image that the frames sample,
    // so colours inside the image reach the frames reduced to 5-6-5 bits
    // while points outside it take the background colour unchanged. Text
    // sets the grid and returns the frame count: 0 for a grid without
    // pixels, or when an image or the frames would pass the budget (a
    // stored text may be megabytes long).
    int Text(int rows, int cols, QString const& text, QFont const& font, int hOffset, int vOffset,
             eDirection direction, CVXColor const& textColor, CVXColor const& backColor);
    // One frame; positive offsets move the text right and up.
    void StaticText(QString const& text, QFont const& font, int hOffset, int vOffset, eDirection,
                    CVXColor const& textColor, CVXColor const& backColor);
    // Image width + columns frames; left enters at the right edge, right
    // plays the same frames backwards. Other directions leave them zero.
    void HorzText(QString const& text, QFont const& font, int vOffset, eDirection direction,
                  CVXColor const& textColor, CVXColor const& backColor);
    // The words (cut at every space) stacked one per line, as high as the
    // first word's line, rising from the bottom (up) or sinking from the top
    // (down): total word height + rows frames.
    void VertText(QString text, QFont const& font, int hOffset, eDirection direction, CVXColor const& textColor,
                  CVXColor const& backColor);
    // A new image at least cols wide, and unless tight at least rows high,
    // filled with the background, the text drawn left-aligned and
    // vertically centred. False, with a null image, past the budget; an
    // empty tight text gives a null image (every point outside).
    bool DrawTextInImage(QString const& text, QFont const& font, CVXColor const& textColor,
                         CVXColor const& backColor, QImage& image, bool tight);
    // Where the text lands when drawn left-aligned and vertically centred in
    // cols x rows.
    QRect GetTextBoundingRect(QString const& text, QFont const& font) const;
    // The frame's pixel takes the image colour at (x, y) with white 0, or
    // the background (all four bytes) for a point outside the image.
    void SetPixelColor(int frame, int pixel, int x, int y, QImage const& image, CVXColor const& backColor);
    void AddNewHorzText(bool forward, int, int vOffset, QImage const& image, CVXColor const& backColor);
    void AddNewVertText(bool forward, int lineHeight, int hOffset, QVector<QImage> const& words,
                        CVXColor const& backColor);

    // The colours a fountain drop leaves behind: its head (colour 1) fading
    // to colour 0 over size entries. A pixel that shows entry j (the first
    // entry of its colour, j < size - 1) shows entry j + 1 next.
    struct DropTail {
        QHash<quint32, CVXColor> next;
    };

    // Frame builders: each writes frame curFrame (or its mirror for the
    // direction) and advances curFrame.
    void AddNewCircle(int s, bool direction, bool fade);
    void AddNewSquare(int s, bool direction, bool fade);
    void AddFirstRain(bool vertical, bool direction);
    void AddNewRain(bool newDrops, bool vertical, bool direction, DropTail const& tail);
    void AddNewButterfly(int s, float halfAngle, bool direction, bool fade);
    void AddNewLines(int s, bool direction);
    void AddNewRainbow(int s, bool direction, bool fade, bool vertical);
    void AddNewWave(int s, bool direction, bool fade, bool vertical);
    void AddNewWave2(int s, bool direction, bool fade, bool vertical);

    // Sets the grid (rows x cols pixels), the frame count and allocates the
    // frames, starting at frame 0. False, with no frame and nbFrames 0,
    // for a grid without pixels or frames past the budget.
    bool StartFrames(int rows, int cols, qint64 n);
    // Pixel index of the i-th pixel in column-major order.
    int GetVerticalPos(int i) const;

protected:
    int FrameSize() const override { return nbPixels; }

private:
    void DropFrames();
    QRect MeasureText(QPainter& painter, QString const& text, QFont const& font) const;
    bool PaintText(QString const& text, QFont const& font, CVXColor const& textColor, CVXColor const& backColor,
                   QImage& image, bool tight, QRect const& bounds);
    // Run on a rows x cols grid.
    template <class Build>
    int Animate(int rows, int cols, qint64 s, bool comeBack, Build build);
    // Pixel index q on the fountain's entry line.
    int EntryPixel(int q, bool vertical, bool direction) const;
    int EntryLength(bool vertical) const { return vertical ? nbCols : nbRows; }
    void DropRandom(CVXColor* frame, bool vertical, bool direction);
};
