/*
 * Builds the frames of the beam colour effects, with one colour per beam in a frame. An effect
 * method stores its parameters, lets Begin set the frame count and memory, directly or through
 * Run, and has its AddNew method fill the frames one at a time. curFrame is the shared cursor: the
 * AddNew methods derive the position of the pattern from it and move it on, so frames must be
 * built in order.
 */
#include "TrichroGenerator.h"
#include "FrameStore.h"

void CTrichroGenerator::Store(int beams, int blockSize, int nbColors, int frameSkip, QList<CVXColor> const& palette)
{
    nbBeams = qMax(0, beams);
    CFrameSequence::Store(blockSize, nbColors, frameSkip, palette);
}

bool CTrichroGenerator::Begin(qint64 n)
{
    curFrame = 0;
    // No beams, or more frames than the store allows, leaves 0 frames, and Begin then fails.
    nbFrames = nbBeams > 0 && n <= FrameStore::maxEntries ? int(n) : 0;
    return nbFrames > 0 && AllocateMemory();
}

template <class Build>
int CTrichroGenerator::Sequence(qint64 s, bool comeBack, Build build)
{
    return Run(s, comeBack, [this](qint64 n) { return Begin(n); }, build);
}

CVXColor CTrichroGenerator::BandColor(qint64 q, qint64 mid, bool fade) const
{
    if (!fade)
        return colors[1];
    // The weight is 0 in the middle of the band and 1 half a band away: size 8 and mid 20 give 0.5
    // for beam 18. The size must be at least 2, which Wave ensures when fading.
    const float w = float(qAbs(q - mid)) / float(size / 2);
    return FrameStore::Mix(colors[0], colors[1], w);
}

// ---------------------------------------------------------------- Rainbow

int CTrichroGenerator::Rainbow(int beams, int blockSize, int nbColors, int frameSkip, bool direction, bool fade,
                               bool comeBack, bool, QList<CVXColor> const& palette)
{
    Store(beams, blockSize, nbColors, frameSkip, palette);
    // Frames for one pass through the palette: size 4, 3 colours and a skip of 2 give 6.
    const qint64 s = qMax<qint64>(2, qint64(size) * number / skip);
    return Sequence(s, comeBack, [&](int frames) { AddNewRainbow(frames, direction, fade); });
}

void CTrichroGenerator::AddNewRainbow(int s, bool direction, bool fade)
{
    if (!CanBuild(s))
        return;
    CVXColor* f = Frame(Target(s, !direction));
    const qint64 start = qint64(curFrame) * skip;
    for (int k = 0; k < nbBeams; k++)
        f[k] = FrameStore::Cycle(colors, number, float(start + k) / float(size), fade);
    curFrame++;
}

// ---------------------------------------------------------------- Wave

int CTrichroGenerator::Wave(int beams, int blockSize, int frameSkip, bool direction, bool fade, bool comeBack,
                            bool isContinue, QList<CVXColor> const& palette)
{
    Store(beams, fade ? qMax(2, blockSize) : blockSize, 2, frameSkip, palette);
    // Unless the band wraps round, it needs extra frames to run out past the last beam: 10 beams,
    // size 4 and skip 2 take 7 frames instead of 5.
    const qint64 s = qMax<qint64>(2, (qint64(nbBeams) + (isContinue ? 0 : size)) / skip);
    return Sequence(s, comeBack, [&](int frames) {
        if (isContinue)
            AddNewWave2(frames, direction, fade);
        else
            AddNewWave(frames, direction, fade);
    });
}

void CTrichroGenerator::AddNewWave(int s, bool direction, bool fade)
{
    CVXColor* f = BlankFrame(s, direction);
    if (!f)
        return;
    const qint64 head = qint64(curFrame) * skip;
    const qint64 end = qMin<qint64>(nbBeams, head);
    const qint64 mid = (2 * head - size) / 2;
    // The band is the size beams before head, cut to those that exist: head 6 and size 4 light
    // beams 2 to 5. In frame 0 it lies wholly outside.
    for (qint64 k = qMax<qint64>(0, head - size); k < end; k++)
        f[k] = BandColor(k, mid, fade);
    curFrame++;
}

void CTrichroGenerator::AddNewWave2(int s, bool direction, bool fade)
{
    CVXColor* f = BlankFrame(s, direction);
    if (!f)
        return;
    const qint64 head = qint64(curFrame) * skip;
    const qint64 end = head + size;
    // mid and q stay unwrapped so that the fade runs on across the last beam: with 10 beams, head
    // 8 and size 4, q goes from 8 to 11 around mid 10 and reaches beams 8, 9, 0, 1.
    const qint64 mid = (2 * head + size) / 2;
    // A band longer than the beams writes some beams more than once; the
    // last position that reaches a beam is the one that stays.
    for (qint64 q = qMax(head, end - nbBeams); q < end; q++)
        f[q % nbBeams] = BandColor(q, mid, fade);
    curFrame++;
}

// ---------------------------------------------------------------- Half wave

int CTrichroGenerator::HalfWave(int beams, int blockSize, int nbColors, int frameSkip, bool, bool, bool, bool,
                                QList<CVXColor> const& palette)
{
    Store(beams, blockSize, nbColors, frameSkip, palette);
    if (!Begin(qMax(2, qMax(1, nbBeams - 1) / skip)))
        return 0;
    const bool odd = nbBeams % 2 == 1;
    const int half = nbBeams / 2 + (odd ? 1 : 0);
    // Builds the way outwards: 10 beams at skip 1 get 9 frames, of which this loop makes 5 before
    // FillComeBack is called.
    do
        AddNewHalfWave(half, odd);
    while (qint64(curFrame) * skip < half && curFrame < nbFrames);
    FillComeBack();
    return nbFrames;
}

void CTrichroGenerator::AddNewHalfWave(int half, bool odd)
{
    if (curFrame >= nbFrames)
        return;
    const int count = nbBeams;
    // The last step outwards is set to half - 1, so that the outermost beams are reached even when
    // skip would step past them.
    qint64 limit = (qint64(curFrame) + 1) * skip < half ? qint64(curFrame) * skip : half - 1;
    limit += count / 2;
    FillBackground(curFrame, colors[0]);
    CVXColor* f = Frame(curFrame);
    int c1 = 1;
    int c2 = 2 % number;
    if (c2 == 0 || c2 == 1)
        c2 = 1;
    const int m = 2 * (count / 2);
    for (qint64 p0 = count / 2;; p0 += size) {
        for (qint64 j = 0; j < size; j++) {
            const qint64 q = p0 + j;
            // An even count has no middle beam: of 10 beams, 5 mirrors to 4, while of 5 beams, 2
            // is its own mirror.
            const qint64 mirror = odd ? m - q : m - q - 1;
            const CVXColor color = FrameStore::Mix(colors[c1], colors[c2], 1.0f - float(j) / float(size));
            if (q >= 0 && q < count)
                f[q] = color;
            if (mirror >= 0 && mirror < count)
                f[mirror] = color;
            if (q >= limit) {
                curFrame++;
                return;
            }
        }
        // Colour 0 is the background and is passed over: with 3 colours the blends run 1 to 2,
        // then 2 to 1.
        c1 = (c1 + 1) % number;
        if (c1 <= 0)
            c1 = 1;
        c2 = (c1 + 1) % number;
        if (c2 <= 0)
            c2 = 1;
    }
}

// ---------------------------------------------------------------- Random

int CTrichroGenerator::Random(int beams, int blockSize, int nbColors, bool, bool, bool, bool,
                              QList<CVXColor> const& palette)
{
    Store(beams, blockSize, nbColors, 1, palette);
    // Every frame draws size beams: a size from a file must not keep the
    // computation busy for minutes.
    constexpr int frameCount = 40;
    if (qint64(frameCount) * qMax(size, nbBeams) > FrameStore::maxEntries || !Begin(frameCount))
        return 0;
    InitRandom();
    taken.resize(nbBeams);
    // Passed by reference, so the colours carry on from one frame to the next instead of
    // restarting at 1.
    int c = 1;
    while (curFrame < nbFrames)
        AddNewRandom(c);
    return nbFrames;
}

void CTrichroGenerator::AddNewRandom(int& colorIndex)
{
    if (curFrame >= nbFrames)
        return;
    const int count = nbBeams;
    FillBackground(curFrame, colors[0]);
    CVXColor* f = Frame(curFrame);
    taken.fill(false, count);
    int nbTaken = 0;
    for (int n = 0; n < size; n++) {
        // A taken beam passes the draw on to the next free one, wrapping at the end: with 3 and 4
        // taken, a draw of 3 lands on 5. Once all are taken, further draws recolour beams.
        int r = qMin(count - 1, GetRandomValue(unsigned(count)));
        // All beams taken: the probe comes back to r after count tries.
        for (int tries = 0; tries < count && nbTaken < count && taken[r]; tries++)
            r = (r + 1) % count;
        f[r] = colors[colorIndex];
        if (!taken[r]) {
            taken[r] = true;
            nbTaken++;
        }
        colorIndex = (colorIndex + 1) % number;
        if (colorIndex < 1)
            colorIndex = 1;
    }
    curFrame++;
}

// ---------------------------------------------------------------- Wagons

int CTrichroGenerator::Wagons(int beams, int blockSize, int length, int nbColors, int frameSkip, bool, bool, bool,
                              bool, QList<CVXColor> const& palette)
{
    Store(beams, blockSize, nbColors, frameSkip, palette);
    wagonLength = qMax(1, length);
    return Sequence(qMax(2, wagonLength / skip), true, [&](int) { AddNewWagons(number); });
}

void CTrichroGenerator::AddNewWagons(int nbColors)
{
    if (curFrame >= nbFrames)
        return;
    const int count = nbBeams;
    const int L = wagonLength;
    nbColors = qBound(1, nbColors, colors.size());
    FillBackground(curFrame, colors[0]);
    CVXColor* f = Frame(curFrame);
    // The pattern's shift within a wagon, which starts again at 0 after L beams.
    const int o = int(qint64(skip) * curFrame % L);
    int c = 1;
    for (qint64 base = 0, p = o; p < count; base += 2 * qint64(L), p = o + base) {
        // Lights a run in the first wagon of a pair; the second becomes its mirror image in the
        // same colour. With 12 beams, L = 4, size 2 and o = 1, beams 1 and 2 are mirrored to 6 and
        // 5, and the next colour lights 9 and 10.
        const qint64 n = qMin<qint64>(qMin<qint64>(size, count - p), L);
        for (qint64 k = p; k < p + n; k++)
            f[k] = colors[c];
        if (count <= base + L)
            break;
        bool complete = false;
        for (qint64 j = 0; j < L && !complete; j++) {
            // Stays inside the frame: base + L is below count on entry, and complete stops the
            // loop once the last beam is written.
            f[base + L + j] = f[base + L - 1 - j];
            complete = base + L + j + 1 >= count;
        }
        if (complete)
            break;
        c = (c + 1) % nbColors;
        if (c < 1)
            c = 1;
    }
    curFrame++;
}
