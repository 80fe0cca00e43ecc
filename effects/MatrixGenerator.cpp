/*
 * Computes animated colour patterns for a grid of pixels, one whole frame at a time. An animation
 * stores its parameters, works out how many frames bring its pattern round, and gives that count
 * and a frame builder to Animate, which adds the grid allocation and hands both to Run. The
 * builders share curFrame: each derives the position of its pattern from it, writes the frame
 * Target picks and advances it. The fountain allocates directly instead and makes each frame after
 * the first from the one before, so its frames must be built in order.
 */
#include "MatrixGenerator.h"
#include "FrameStore.h"
#include <cmath>

namespace {
// Gives each channel its own byte, so different colours have different keys as long as a channel
// fits in eight bits: r 1, g 2, b 0, w 0 gives 1 + 2 x 256 = 513.
inline quint32 Key(CVXColor const& c)
{
    return quint32(c.r) | quint32(c.g) << 8 | quint32(c.b) << 16 | quint32(c.w) << 24;
}
}

bool CMatrixGenerator::StartFrames(int rows, int cols, qint64 n)
{
    nbRows = rows;
    nbCols = cols;
    curFrame = 0;
    // Widened before multiplying, as 70000 x 70000 does not fit an int. Both counts are compared
    // with the budget as 64-bit values and only then narrowed.
    const qint64 pixels = qint64(rows) * cols;
    const bool valid = rows > 0 && cols > 0 && pixels <= FrameStore::maxEntries && n > 0 &&
                       n <= FrameStore::maxEntries;
    nbPixels = valid ? int(pixels) : 0;
    nbFrames = valid ? int(n) : 0;
    if (valid && AllocateMemory())
        return true;
    frames.clear();
    return false;
}

int CMatrixGenerator::GetVerticalPos(int i) const
{
    // The remainder is the row and the quotient the column: with 3 rows and 4 columns, i = 4 is
    // row 1, column 1, so index 1 x 4 + 1 = 5. Without rows the answer is 0, which avoids dividing
    // by zero.
    return nbRows > 0 ? (i % nbRows) * nbCols + i / nbRows : 0;
}

template <class Build>
int CMatrixGenerator::Animate(int rows, int cols, qint64 s, bool comeBack, Build build)
{
    // The grid is bound into the first callback, so Run deals only with frame counts. StartFrames
    // resets curFrame, so it must run before the first build.
    return Run(s, comeBack, [&](qint64 n) { return StartFrames(rows, cols, n); }, build);
}

// ---------------------------------------------------------------- Circles

int CMatrixGenerator::Circle(int rows, int cols, int ringSize, int nbColors, int frameSkip, bool direction,
                             bool fade, bool comeBack, bool, QList<CVXColor> const& palette)
{
    Store(ringSize, nbColors, frameSkip, palette);
    // One pass through the colours spans size x number pixels and each frame moves the pattern by
    // skip: rings of 4 with 3 colours and skip 2 take 12 / 2 = 6 frames.
    return Animate(rows, cols, qint64(size) * number / skip, comeBack,
                   [&](int s) { AddNewCircle(s, direction, fade); });
}

void CMatrixGenerator::AddNewCircle(int s, bool direction, bool fade)
{
    if (!CanBuild(s))
        return;
    // In computed order a given colour moves to ever smaller distances, so the rings close in on
    // the centre. Without direction the frames are stored mirrored in time and the rings grow.
    CVXColor* f = Frame(Target(s, !direction));
    // The centre lies between pixels when a side is even: 4 columns give 1.5.
    const float cx = float(nbCols - 1) / 2.0f;
    const float cy = float(nbRows - 1) / 2.0f;
    const float shift = float(qint64(curFrame) * skip);
    for (int r = 0; r < nbRows; r++) {
        for (int c = 0; c < nbCols; c++) {
            const float dx = float(c) - cx;
            const float dy = float(r) - cy;
            const float dist = std::sqrt(dx * dx + dy * dy);
            // The position is counted in rings: distance 3, shift 6 and size 4 give 2.25, a
            // quarter of the way into the third ring.
            f[r * nbCols + c] = FrameStore::Cycle(colors, number, (dist + shift) / float(size), fade);
        }
    }
    curFrame++;
}

// ---------------------------------------------------------------- Rhombus

int CMatrixGenerator::Square(int rows, int cols, int ringSize, int nbColors, int frameSkip, bool direction,
                             bool fade, bool comeBack, bool, QList<CVXColor> const& palette)
{
    Store(ringSize, nbColors, frameSkip, palette);
    return Animate(rows, cols, qint64(size) * number / skip, comeBack,
                   [&](int s) { AddNewSquare(s, direction, fade); });
}

void CMatrixGenerator::AddNewSquare(int s, bool direction, bool fade)
{
    if (!CanBuild(s))
        return;
    // Direction is not negated here, unlike in AddNewCircle, because r + c counts from the corner
    // and not from the centre. The computed order moves outwards, so it takes the mirrored frames
    // to move inwards.
    CVXColor* f = Frame(Target(s, direction));
    const int R = nbRows, C = nbCols;
    // Below two rows or columns the quadrant is empty and the frame stays 0.
    if (R >= 2 && C >= 2) {
        // Only the upper left quadrant is computed; the rest is copied from it. The order of the
        // copies matters, as each one reads pixels that an earlier one wrote.
        const int hr = R / 2, hc = C / 2;
        const qint64 shift = qint64(curFrame) * skip;
        for (int r = 0; r < hr; r++)
            for (int c = 0; c < hc; c++)
                f[r * C + c] = FrameStore::Cycle(colors, number, float(shift + r + c) / float(size), fade);
        for (int r = 0; r < hr; r++)
            for (int c = hc; c < C; c++)
                f[r * C + c] = f[r * C + (C - 1 - c)];
        // Needs the upper rows complete over their full width, so it follows the left to right
        // copy.
        for (int r = hr; r < R; r++)
            for (int c = 0; c < C; c++)
                f[r * C + c] = f[(R - 1 - r) * C + c];
        // With an odd width the middle column mirrors onto itself (C = 5: 5 - 1 - 2 = 2) and has
        // no colour yet, so it takes its left neighbour's.
        if (C % 2 == 1)
            for (int r = 0; r < R; r++)
                f[r * C + hc] = f[r * C + hc - 1];
        // The middle row of an odd height has the same problem. It comes last because the row
        // above must already have its middle column.
        if (R % 2 == 1)
            for (int c = 0; c < C; c++)
                f[hr * C + c] = f[(hr - 1) * C + c];
    }
    curFrame++;
}

// ---------------------------------------------------------------- Fountain

int CMatrixGenerator::Rain(int rows, int cols, int tailSize, int drops, int frameSkip, bool direction, bool, bool,
                           bool vertical, QList<CVXColor> const& palette)
{
    Store(tailSize, 2, frameSkip, palette);
    // Replaces the 2 that Store was given for the colours: from here on number is the count of
    // drops per frame, at least one.
    number = qMax(1, drops);
    const qint64 travel = vertical ? rows : cols;
    // A larger skip shortens the run but not the speed of the drops, which move one pixel per
    // frame. 10 rows, a tail of 4 and skip 1 give 64 frames.
    const qint64 n = (travel * 6 + size) / skip;
    // The tail is walked once per computation: it counts against the budget.
    if (size > FrameStore::maxEntries || !StartFrames(rows, cols, n))
        return 0;
    InitRandom();

    DropTail tail;
    const float step = 1.0f / float(size);
    float f = 1.0f;
    CVXColor entry = FrameStore::Mix(colors[1], colors[0], f);
    // A tail of 4 has the weights 1, 0.75, 0.5 and 0.25 and needs three links. The last entry gets
    // no successor, so the lookup in AddNewRain falls back to the background after it.
    for (int j = 0; j + 1 < size; j++) {
        f -= step;
        const CVXColor following = FrameStore::Mix(colors[1], colors[0], f);
        if (!tail.next.contains(Key(entry)))
            tail.next.insert(Key(entry), following);
        entry = following;
    }

    AddFirstRain(vertical, direction);
    // New drops stop early enough for the last one to cross the grid and take its tail along: of
    // 64 frames with travel 10 and size 4, those from 50 on add none. A negative value means that
    // only the first frame has new drops.
    const qint64 lastDrop = qint64(nbFrames) - (size + travel);
    while (curFrame < lastDrop)
        AddNewRain(true, vertical, direction, tail);
    while (curFrame < nbFrames)
        AddNewRain(false, vertical, direction, tail);
    return nbFrames;
}

int CMatrixGenerator::EntryPixel(int q, bool vertical, bool direction) const
{
    // With direction the drops enter at the last row or column, otherwise at the first. In a grid
    // of 5 columns, q = 2 on the right edge is pixel 2 x 5 + 4 = 14.
    if (vertical)
        return (direction ? nbRows - 1 : 0) * nbCols + q;
    return q * nbCols + (direction ? nbCols - 1 : 0);
}

void CMatrixGenerator::DropRandom(CVXColor* frame, bool vertical, bool direction)
{
    const int length = EntryLength(vertical);
    for (int d = 0; d < number; d++) {
        // The clamp keeps a draw beyond the line on its last pixel. Two drops may hit the same
        // pixel, so number is an upper limit for a frame.
        const int q = qMin(length - 1, GetRandomValue(unsigned(length + 1)));
        frame[EntryPixel(q, vertical, direction)] = colors[1];
    }
}

void CMatrixGenerator::AddFirstRain(bool vertical, bool direction)
{
    if (curFrame >= nbFrames)
        return;
    // The first frame needs the background everywhere, since later frames copy their pixels from
    // it.
    FillBackground(curFrame, colors[0]);
    DropRandom(Frame(curFrame), vertical, direction);
    curFrame++;
}

void CMatrixGenerator::AddNewRain(bool newDrops, bool vertical, bool direction, DropTail const& tail)
{
    if (curFrame >= nbFrames)
        return;
    if (curFrame == 0) {
        AddFirstRain(vertical, direction);
        return;
    }
    CVXColor* f = Frame(curFrame);
    CVXColor const* prev = Frame(curFrame - 1);
    // Must come before the tail step below, which recognises a fresh drop by its head colour and
    // leaves it alone.
    if (newDrops)
        DropRandom(f, vertical, direction);
    const int length = EntryLength(vertical);
    for (int q = 0; q < length; q++) {
        const int e = EntryPixel(q, vertical, direction);
        // An entry pixel without a new drop moves one step down the tail from its colour in the
        // previous frame. Colours that are not in the table, the background among them, give
        // colour 0.
        if (f[e] != colors[1])
            f[e] = tail.next.value(Key(prev[e]), colors[0]);
    }
    const int R = nbRows, C = nbCols;
    // Away from the entry line every pixel takes the previous colour of its neighbour on the entry
    // side, which moves the whole picture by one pixel. The bounds leave out the entry line, which
    // has no such neighbour.
    if (vertical) {
        const int dr = direction ? 1 : -1;
        for (int r = direction ? 0 : 1; r < (direction ? R - 1 : R); r++)
            for (int c = 0; c < C; c++)
                f[r * C + c] = prev[(r + dr) * C + c];
    } else {
        const int dc = direction ? 1 : -1;
        for (int r = 0; r < R; r++)
            for (int c = direction ? 0 : 1; c < (direction ? C - 1 : C); c++)
                f[r * C + c] = prev[r * C + c + dc];
    }
    curFrame++;
}

// ---------------------------------------------------------------- Headlight

int CMatrixGenerator::Butterfly(int rows, int cols, float halfAngle, bool direction, bool fade, bool comeBack, bool,
                                QList<CVXColor> const& palette)
{
    Store(1, 2, 1, palette);
    // The beam has two opposite arms, so half a turn already restores the picture: 20 frames of 9
    // degrees each.
    return Animate(rows, cols, 20, comeBack, [&](int s) { AddNewButterfly(s, halfAngle, direction, fade); });
}

void CMatrixGenerator::AddNewButterfly(int s, float halfAngle, bool direction, bool fade)
{
    if (!CanBuild(s))
        return;
    CVXColor* f = Frame(Target(s, direction));
    // The axis is a unit vector with y pointing up. It starts upright and turns clockwise in
    // computed order.
    float sx = 0.0f, sy = 1.0f;
    if (curFrame > 0) {
        const float th = float(double(curFrame) * M_PI / double(s));
        sx = std::sin(th);
        sy = std::cos(th);
    }
    const float cx = float(nbCols - 1) / 2.0f;
    const float cy = float(nbRows - 1) / 2.0f;
    const CVXColor& c0 = colors[0];
    const CVXColor& c1 = colors[1];
    for (int r = 0; r < nbRows; r++) {
        for (int c = 0; c < nbCols; c++) {
            CVXColor& pixel = f[r * nbCols + c];
            // Only a grid with two odd sides has a pixel here. Its distance is 0, so the division
            // by len below must not be reached. The comparison is exact because halves have exact
            // float values.
            if (float(r) == cy && float(c) == cx) {
                pixel = fade ? FrameStore::Mix(c0, c1, 0.5f) : c1;
                continue;
            }
            const float dx = float(c) - cx;
            const float dy = cy - float(r);
            const float len = std::sqrt(dx * dx + dy * dy);
            // The dot product of two unit vectors is the cosine of the angle between the pixel's
            // direction and the axis.
            float t = std::acos(dx / len * sx + dy / len * sy);
            bool lit = t <= halfAngle;
            if (!lit) {
                // Tries the opposite arm, by negating the dot product.
                t = std::acos(-(dy / len * sy) - dx / len * sx);
                lit = t <= halfAngle;
            }
            if (!lit)
                pixel = c0;
            else
                pixel = fade ? FrameStore::Mix(c0, c1, t / halfAngle) : c1;
        }
    }
    curFrame++;
}

// ---------------------------------------------------------------- Border lines

int CMatrixGenerator::Lines(int rows, int cols, int gap, int nbLines, bool direction, bool, bool comeBack, bool,
                            QList<CVXColor> const& palette)
{
    Store(gap, nbLines, 1, palette);
    const int m = qMax(rows, cols);
    // Half the longer side, rounded up, brings a line from the border to the middle, and size x
    // number lets all lines enter: 8 x 5 with 3 lines and gap 2 takes 4 + 6 = 10 frames.
    return Animate(rows, cols, m / 2 + (m % 2 == 1 ? 1 : 0) + qint64(size) * number, comeBack,
                   [&](int s) { AddNewLines(s, direction); });
}

void CMatrixGenerator::AddNewLines(int s, bool direction)
{
    CVXColor* f = BlankFrame(s, !direction);
    if (!f)
        return;
    const int R = nbRows, C = nbCols;
    const float cx = float(C - 1) / 2.0f;
    const float cy = float(R - 1) / 2.0f;
    for (int j = 0; j < number; j++) {
        // u is the line's distance from the border, negative until it enters. With 3 lines and gap
        // 2, frame 4 gives -2, 0 and 2: the last line leads. In frame 9 the first reaches 3, the
        // last column before the middle of 8.
        const qint64 u = curFrame - qint64(number) * size + qint64(size) * j;
        if (u < 0)
            continue;
        // Each line is drawn with its mirror image and ends at the centre, so on the shorter side
        // it disappears earlier.
        if (float(u) <= cx)
            for (int r = 0; r < R; r++)
                f[r * C + u] = f[r * C + (C - 1 - u)] = colors[1];
        if (float(u) <= cy)
            for (int c = 0; c < C; c++)
                f[u * C + c] = f[(R - 1 - u) * C + c] = colors[2];
    }
    curFrame++;
}

// ---------------------------------------------------------------- Rainbow and waves

int CMatrixGenerator::Rainbow(int rows, int cols, int blockSize, int nbColors, int frameSkip, bool direction,
                              bool fade, bool comeBack, bool vertical, QList<CVXColor> const& palette)
{
    Store(blockSize, nbColors, frameSkip, palette);
    // At least two frames, even when one pass through the colours is shorter than that.
    return Animate(rows, cols, qMax<qint64>(2, qint64(size) * number / skip), comeBack,
                   [&](int s) { AddNewRainbow(s, direction, fade, vertical); });
}

void CMatrixGenerator::AddNewRainbow(int s, bool direction, bool fade, bool vertical)
{
    if (!CanBuild(s))
        return;
    CVXColor* f = Frame(Target(s, !direction));
    const qint64 shift = qint64(curFrame) * skip;
    // The colours run on from the end of one row to the start of the next, or from column to
    // column when vertical.
    for (int i = 0; i < nbPixels; i++)
        f[vertical ? GetVerticalPos(i) : i] = FrameStore::Cycle(colors, number, float(shift + i) / float(size), fade);
    curFrame++;
}

int CMatrixGenerator::Wave(int rows, int cols, int blockSize, int nbColors, int frameSkip, bool direction, bool fade,
                           bool comeBack, bool vertical, QList<CVXColor> const& palette)
{
    Store(blockSize, nbColors, frameSkip, palette);
    return Animate(rows, cols, qint64(size) * number / skip, comeBack,
                   [&](int s) { AddNewWave(s, direction, fade, vertical); });
}

namespace {
// Fills column x of a frame, or row x when vertical.
inline void FillStripe(CVXColor* f, int rows, int cols, int x, bool vertical, CVXColor const& color)
{
    // A row is contiguous and can be filled in one go; a column needs a step of cols between its
    // pixels.
    if (vertical)
        std::fill(f + qint64(x) * cols, f + qint64(x + 1) * cols, color);
    else
        for (int r = 0; r < rows; r++)
            f[r * cols + x] = color;
}
}

void CMatrixGenerator::AddNewWave(int s, bool direction, bool fade, bool vertical)
{
    if (!CanBuild(s))
        return;
    CVXColor* f = Frame(Target(s, !direction));
    const qint64 shift = qint64(curFrame) * skip;
    const int stripes = vertical ? nbRows : nbCols;
    for (int x = 0; x < stripes; x++)
        FillStripe(f, nbRows, nbCols, x, vertical,
                   FrameStore::Cycle(colors, number, float(x + shift) / float(size), fade));
    curFrame++;
}

int CMatrixGenerator::Wave2(int rows, int cols, int blockSize, int nbColors, int frameSkip, bool direction,
                            bool fade, bool comeBack, bool vertical, QList<CVXColor> const& palette)
{
    Store(blockSize, nbColors, frameSkip, palette);
    // Every colour is followed by a stripe of colour 0, which doubles the period: 3 colours of
    // size 4 with skip 2 take 12 frames.
    return Animate(rows, cols, qint64(number) * size * 2 / skip, comeBack,
                   [&](int s) { AddNewWave2(s, direction, fade, vertical); });
}

void CMatrixGenerator::AddNewWave2(int s, bool direction, bool fade, bool vertical)
{
    if (!CanBuild(s))
        return;
    CVXColor* f = Frame(Target(s, !direction));
    const qint64 shift = qint64(curFrame) * skip;
    const int stripes = vertical ? nbRows : nbCols;
    for (int x = 0; x < stripes; x++) {
        const float p = float(x + shift) / float(size);
        const qint64 k = qint64(p);
        // Even m are the palette's colours and odd m the stripes between them: 3 colours give 0,
        // 0, 1, 0, 2, 0. The remainder in next leads from the last gap back to the first colour.
        const int m = int(k % (2 * qint64(number)));
        const CVXColor& stripe = m % 2 == 0 ? colors[m / 2] : colors[0];
        const CVXColor& next = m % 2 == 0 ? colors[0] : colors[((m - 1) / 2 + 1) % number];
        // The stripe fades into the next one along its width: p = 2.25 gives colour 1 with weight
        // 0.75 over colour 0.
        const CVXColor color = fade ? FrameStore::Mix(stripe, next, 1.0f - (p - float(k))) : stripe;
        FillStripe(f, nbRows, nbCols, x, vertical, color);
    }
    curFrame++;
}
