/*
 * Turns a list of equally sized images into the bytes of an endlessly looping animated GIF. Encode
 * gathers one global palette from all the frames, writes the header and colour table, then maps
 * each frame's pixels to palette indexes and LZW-compresses them into an image block of its own.
 * Up to 256 distinct colours are kept exactly; beyond that a fixed palette is used and each pixel
 * takes its nearest entry. Compressed codes go through a bit packer that must be finished once,
 * after the end code.
 */
#include "GifWriter.h"
#include <QHash>
#include <QSet>
#include <climits>
#include <vector>

namespace {

const int kMaxCodes = 4096;

// Low byte first, as GIF stores its numbers: 300 (0x012c) becomes 2c 01. Bits above the sixteenth
// are lost.
void Put16(QByteArray& out, int v)
{
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

// Codes packed least significant bit first, cut into sub-blocks of at most
// 255 bytes.
class CodeStream {
public:
    explicit CodeStream(QByteArray& out) : m_out(out) {}
    void Put(int code, int size)
    {
        // At most 7 bits wait here between calls, so a 12-bit code brings the total to 19 and fits
        // the 32 bits.
        m_acc |= quint32(code) << m_bits;
        for (m_bits += size; m_bits >= 8; m_bits -= 8, m_acc >>= 8)
            Byte(char(m_acc & 0xff));
    }
    void Finish()
    {
        // The last partial byte goes out with zeros in its high bits.
        if (m_bits > 0)
            Byte(char(m_acc & 0xff));
        Flush();
        m_out.append('\0');
    }

private:
    QByteArray& m_out;
    QByteArray m_block;
    quint32 m_acc = 0;
    int m_bits = 0;

    void Byte(char b)
    {
        m_block.append(b);
        if (m_block.size() == 255)
            Flush();
    }
    void Flush()
    {
        // An empty block would write a length of 0, which a decoder reads as the end of the image
        // data.
        if (m_block.isEmpty())
            return;
        m_out.append(char(m_block.size()));
        m_out.append(m_block);
        m_block.clear();
    }
};

// The palette entry nearest to a colour (Euclidean in RGB), remembered per
// colour: frames repeat their colours.
class Nearest {
public:
    // Keeps a reference, so the palette must outlive this object and stay unchanged while answers
    // are remembered.
    explicit Nearest(QVector<QRgb> const& palette) : m_palette(palette) {}
    int Index(QRgb c)
    {
        // The alpha is forced opaque so that it can't split one colour into several keys.
        c |= 0xff000000u;
        auto known = m_known.constFind(c);
        if (known != m_known.constEnd())
            return *known;
        int best = 0, bestDistance = INT_MAX;
        // Stops at an exact match; among equally near entries the first wins.
        for (int i = 0; i < m_palette.size() && bestDistance > 0; i++) {
            const int dr = qRed(c) - qRed(m_palette[i]), dg = qGreen(c) - qGreen(m_palette[i]),
                      db = qBlue(c) - qBlue(m_palette[i]);
            const int distance = dr * dr + dg * dg + db * db;
            if (distance < bestDistance)
                best = i, bestDistance = distance;
        }
        m_known.insert(c, best);
        return best;
    }

private:
    QVector<QRgb> const& m_palette;
    QHash<QRgb, int> m_known;
};

// 216 cube colours and 40 greys fill the 256 entries exactly. The greys run from 3 to 252.
QVector<QRgb> CubeAndGreys()
{
    QVector<QRgb> palette;
    for (int r = 0; r < 6; r++)
        for (int g = 0; g < 6; g++)
            for (int b = 0; b < 6; b++)
                palette.append(qRgb(r * 51, g * 51, b * 51));
    for (int i = 0; i < 40; i++) {
        const int v = 3 + i * 249 / 39; // between the cube's levels
        palette.append(qRgb(v, v, v));
    }
    return palette;
}
}

namespace GifWriter {

// Colours are listed in order of first appearance. The 257th distinct colour, in whichever frame,
// discards the list and gives the fixed palette for all frames.
QVector<QRgb> PaletteOf(QList<QImage> const& frames)
{
    QSet<QRgb> seen;
    QVector<QRgb> palette;
    for (QImage const& frame : frames) {
        const QImage rgb = frame.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < rgb.height(); y++) {
            auto const* line = reinterpret_cast<QRgb const*>(rgb.constScanLine(y));
            for (int x = 0; x < rgb.width(); x++) {
                const QRgb c = line[x] | 0xff000000u;
                if (seen.contains(c))
                    continue;
                if (palette.size() == 256)
                    return CubeAndGreys();
                seen.insert(c);
                palette.append(c);
            }
        }
    }
    if (palette.isEmpty())
        palette.append(qRgb(0, 0, 0));
    return palette;
}

// Each pixel must be below 2^minCodeSize, or its table slot would belong to another prefix.
QByteArray CompressIndexes(QByteArray const& pixels, int minCodeSize)
{
    QByteArray out;
    out.append(char(minCodeSize));
    CodeStream codes(out);
    const int clear = 1 << minCodeSize, end = clear + 1;
    // Code of the string (prefix code, next index), -1 while not known.
    std::vector<int> table(size_t(kMaxCodes) << minCodeSize, -1);
    int next = end + 1, size = minCodeSize + 1;
    auto reset = [&] {
        std::fill(table.begin(), table.end(), -1);
        next = end + 1;
        size = minCodeSize + 1;
    };
    // The decoder adds its entry one code later than the encoder, so the
    // width grows after the code that follows the entry filling a width.
    auto put = [&](int code) {
        codes.Put(code, size);
        // With minCodeSize 2, next starts at 6: the third code put finds it at 8 and is still
        // written in 3 bits, the fourth in 4.
        if (next >= (1 << size) && size < 12)
            size++;
    };
    codes.Put(clear, size);
    if (!pixels.isEmpty()) {
        int prefix = (unsigned char)pixels[0];
        for (int i = 1; i < pixels.size(); i++) {
            const int index = (unsigned char)pixels[i];
            int& known = table[(size_t(prefix) << minCodeSize) + size_t(index)];
            if (known >= 0) {
                prefix = known;
                continue;
            }
            put(prefix);
            // Code 4095 is never assigned. Once next reaches it, the clear code goes out at the
            // current width, before the reset narrows it, and the current pair isn't stored.
            if (next < kMaxCodes - 1) {
                known = next++;
            } else {
                codes.Put(clear, size);
                reset();
            }
            prefix = index;
        }
        // The string still being matched has not been written yet.
        put(prefix);
    }
    codes.Put(end, size);
    codes.Finish();
    return out;
}

QByteArray Encode(QList<QImage> const& frames, int frameMs)
{
    if (frames.isEmpty() || frames.first().isNull())
        return QByteArray();
    const QSize size = frames.first().size();
    for (QImage const& frame : frames)
        if (frame.size() != size)
            return QByteArray();
    const QVector<QRgb> palette = PaletteOf(frames);
    // Five colours give 3 bits, hence a table of 8 entries whose last three are padded with black.
    int bits = 1;
    while ((1 << bits) < palette.size())
        bits++;

    QByteArray gif("GIF89a");
    Put16(gif, size.width());
    Put16(gif, size.height());
    gif.append(char(0x80 | ((bits - 1) << 4) | (bits - 1))); // global table of 2^bits colours
    gif.append('\0');                                         // background index
    gif.append('\0');                                         // square pixels
    for (int i = 0; i < (1 << bits); i++) {
        const QRgb c = palette.value(i, qRgb(0, 0, 0));
        gif.append(char(qRed(c)));
        gif.append(char(qGreen(c)));
        gif.append(char(qBlue(c)));
    }
    // Loops for ever.
    gif.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);

    // Rounded to the nearest hundredth: 25 ms gives 3, 4 ms gives 0.
    const int delay = qBound(0, (frameMs + 5) / 10, 0xffff); // hundredths of a second
    // GIF's LZW needs a code size of at least 2, even for a two-colour palette.
    const int minCodeSize = qMax(2, bits);
    Nearest nearest(palette);
    for (QImage const& frame : frames) {
        const QImage rgb = frame.convertToFormat(QImage::Format_RGB32);
        QByteArray pixels;
        pixels.reserve(size.width() * size.height());
        for (int y = 0; y < size.height(); y++) {
            auto const* line = reinterpret_cast<QRgb const*>(rgb.constScanLine(y));
            for (int x = 0; x < size.width(); x++)
                pixels.append(char(nearest.Index(line[x])));
        }
        // The length is passed because the bytes include a zero, which would otherwise end the
        // string.
        gif.append("\x21\xf9\x04\x00", 4); // graphic control: no disposal, no transparency
        Put16(gif, delay);
        gif.append("\x00\x00", 2);
        gif.append('\x2c');
        Put16(gif, 0);
        Put16(gif, 0);
        Put16(gif, size.width());
        Put16(gif, size.height());
        gif.append('\0'); // no local table, not interlaced
        gif.append(CompressIndexes(pixels, minCodeSize));
    }
    gif.append('\x3b');
    return gif;
}
}
