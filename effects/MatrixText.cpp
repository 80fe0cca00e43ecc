/*
 * Renders texts into images and samples these to make still or scrolling frames. Text stores the
 * grid first, because measuring and drawing depend on it, and then picks the still, horizontal or
 * vertical form. Each form checks its images against the budget before it allocates frames, and
 * the scrolling ones then build frame after frame until curFrame reaches nbFrames. Failure is
 * reported through nbFrames, which Text returns.
 */
#include "FrameStore.h"
#include "MatrixGenerator.h"
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <climits>

namespace {
// Measuring and drawing must use the same flags, or the measured size would not fit the drawn
// text.
constexpr int textFlags = Qt::AlignLeft | Qt::AlignVCenter;

// An image coordinate from offset arithmetic done wide: anything outside the
// int range lies outside every image.
inline int Point(qint64 v)
{
    // SetPixelColor treats -1 as outside the image, so such a point takes the background.
    return v >= 0 && v <= INT_MAX ? int(v) : -1;
}

// Word images a vertical scroll may hold, by the memory of the frame budget:
// a text of millions of spaces must not become millions of images.
constexpr qint64 maxWords = FrameStore::maxEntries * qint64(sizeof(CVXColor)) / qint64(sizeof(QImage));

// Texts are measured and drawn at 72 dpi, where a point is a pixel: what the
// matrix shows must not follow the resolution of the monitor.
QImage TextImage(int width, int height)
{
    // 72 / 0.0254 is about 2834.6, rounded up.
    constexpr int dotsPerMeter = 2835; // 72 dpi
    // The pixels are undefined at first, so PaintText fills the whole image before it draws.
    QImage image(width, height, QImage::Format_RGB16);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}
}

void CMatrixGenerator::DropFrames()
{
    frames.clear();
    nbFrames = 0;
    curFrame = 0;
}

int CMatrixGenerator::Text(int rows, int cols, QString const& text, QFont const& font, int hOffset, int vOffset,
                           eDirection direction, CVXColor const& textColor, CVXColor const& backColor)
{
    nbRows = rows;
    nbCols = cols;
    const qint64 pixels = qint64(rows) * cols;
    nbPixels = rows > 0 && cols > 0 && pixels <= FrameStore::maxEntries ? int(pixels) : 0;
    // Leaves before any text is measured, and drops the frames of an earlier run.
    if (nbPixels == 0) {
        DropFrames();
        return 0;
    }
    switch (direction) {
    case dirUp:
    case dirDown:
        VertText(text, font, hOffset, direction, textColor, backColor);
        break;
    case dirLeft:
    case dirRight:
        HorzText(text, font, vOffset, direction, textColor, backColor);
        break;
    default:
        StaticText(text, font, hOffset, vOffset, direction, textColor, backColor);
        break;
    }
    return nbFrames;
}

QRect CMatrixGenerator::MeasureText(QPainter& painter, QString const& text, QFont const& font) const
{
    painter.setFont(font);
    // The result can be larger than the grid passed in, which is how a text longer than the matrix
    // gets its full width.
    return painter.boundingRect(QRect(0, 0, nbCols, nbRows), textFlags, text);
}

QRect CMatrixGenerator::GetTextBoundingRect(QString const& text, QFont const& font) const
{
    // Measured on the kind of image the text is drawn into, so both agree
    // on the resolution.
    QImage device = TextImage(1, 1);
    // Declared after the image so that it is destroyed before it; a painter must not outlive its
    // device.
    QPainter painter(&device);
    return MeasureText(painter, text, font);
}

bool CMatrixGenerator::DrawTextInImage(QString const& text, QFont const& font, CVXColor const& textColor,
                                       CVXColor const& backColor, QImage& image, bool tight)
{
    return PaintText(text, font, textColor, backColor, image, tight, GetTextBoundingRect(text, font));
}

bool CMatrixGenerator::PaintText(QString const& text, QFont const& font, CVXColor const& textColor,
                                 CVXColor const& backColor, QImage& image, bool tight, QRect const& bounds)
{
    // Cleared first, so that each early return leaves a null image.
    image = QImage();
    // On a 32 x 8 grid a word of 20 x 12 gives an image of 32 x 12. Both sides are 64-bit, so the
    // product in the budget check cannot overflow.
    const qint64 w = qMax(nbCols, bounds.width());
    const qint64 h = tight ? bounds.height() : qMax(nbRows, bounds.height());
    if (w * h > FrameStore::maxEntries)
        return false;
    if (w < 1 || h < 1)
        return true;
    image = TextImage(int(w), int(h));
    if (image.isNull())
        return false;
    QPainter painter(&image);
    painter.setFont(font);
    // The image has no white channel, so only red, green and blue of either colour are drawn.
    painter.setPen(QColor(textColor.r, textColor.g, textColor.b));
    const QRect rect(0, 0, int(w), int(h));
    painter.fillRect(rect, QColor(backColor.r, backColor.g, backColor.b));
    painter.drawText(rect, textFlags, text);
    return true;
}

void CMatrixGenerator::SetPixelColor(int frame, int pixel, int x, int y, QImage const& image,
                                     CVXColor const& backColor)
{
    if (frame < 0 || frame >= nbFrames || pixel < 0 || pixel >= nbPixels)
        return;
    CVXColor& out = Frame(frame)[pixel];
    // A null image has width and height 0, so every point takes the background.
    if (x >= 0 && y >= 0 && x < image.width() && y < image.height()) {
        const QRgb c = image.pixel(x, y);
        out = CVXColor((unsigned char)qRed(c), (unsigned char)qGreen(c), (unsigned char)qBlue(c), 0);
    } else {
        out = backColor;
    }
}

void CMatrixGenerator::StaticText(QString const& text, QFont const& font, int hOffset, int vOffset, eDirection,
                                  CVXColor const& textColor, CVXColor const& backColor)
{
    QImage image;
    // The image comes first: if it is refused, no frames are allocated.
    if (!DrawTextInImage(text, font, textColor, backColor, image, false)) {
        DropFrames();
        return;
    }
    if (!StartFrames(nbRows, nbCols, 1))
        return;
    // The offsets are applied backwards, from the pixel to the image: with hOffset 2, column 5
    // shows image column 3, which moves the text right. Adding vOffset to the row moves it up.
    for (int r = 0; r < nbRows; r++)
        for (int c = 0; c < nbCols; c++)
            SetPixelColor(0, r * nbCols + c, Point(qint64(c) - hOffset), Point(qint64(r) + vOffset), image,
                          backColor);
}

void CMatrixGenerator::HorzText(QString const& text, QFont const& font, int vOffset, eDirection direction,
                                CVXColor const& textColor, CVXColor const& backColor)
{
    QImage image;
    if (!DrawTextInImage(text, font, textColor, backColor, image, false)) {
        DropFrames();
        return;
    }
    // An image 40 wide on 32 columns takes 72 frames, enough to enter and leave completely.
    if (!StartFrames(nbRows, nbCols, qint64(image.width()) + nbCols))
        return;
    if (direction != dirLeft && direction != dirRight)
        return;
    while (curFrame < nbFrames)
        AddNewHorzText(direction == dirLeft, 0, vOffset, image, backColor);
}

void CMatrixGenerator::AddNewHorzText(bool forward, int, int vOffset, QImage const& image, CVXColor const& backColor)
{
    if (curFrame >= nbFrames)
        return;
    // Only the place of the frame is mirrored. Its content still follows curFrame, so the text
    // moves the other way when played.
    const int target = Target(nbFrames, !forward);
    for (int r = 0; r < nbRows; r++) {
        const int y = Point(qint64(r) + vOffset);
        // With 32 columns and an image 40 wide, frame 0 covers x from -32 to -1, all background.
        // Frame 1 shows x = 0 at the right edge, and frame 71 has only x = 39 left, in the first
        // column.
        for (int c = 0; c < nbCols; c++)
            SetPixelColor(target, r * nbCols + c, Point(qint64(curFrame) - nbCols + c), y, image, backColor);
    }
    curFrame++;
}

void CMatrixGenerator::VertText(QString text, QFont const& font, int hOffset, eDirection direction,
                                CVXColor const& textColor, CVXColor const& backColor)
{
    // Counted before cutting: a stored text may hold millions of spaces.
    if (qint64(text.count(QLatin1Char(' '))) + 1 > maxWords) {
        DropFrames();
        return;
    }
    QStringList words = text.split(QLatin1Char(' '));
    // The words now hold the text, so this copy is let go before the images take up memory.
    text.clear();

    // Every word is measured before anything is drawn: the images and the
    // frames they give must stay within the budget.
    QVector<QRect> bounds;
    bounds.reserve(words.size());
    qint64 totalHeight = 0, imagePixels = 0;
    {
        // One device and one painter serve all words. The block ends both before any word is
        // drawn.
        QImage device = TextImage(1, 1);
        QPainter painter(&device);
        for (QString const& word : words) {
            const QRect b = MeasureText(painter, word, font);
            bounds.append(b);
            totalHeight += b.height();
            // Must match the size PaintText gives a tight image, at least nbCols wide. The sum is
            // checked after each word, so a long text stops early.
            imagePixels += qint64(qMax(nbCols, b.width())) * b.height();
            if (imagePixels > FrameStore::maxEntries) {
                DropFrames();
                return;
            }
        }
    }
    // Down plays the upward scroll backwards, which would bring in the last word first. Reversing
    // the words restores their order, and the bounds must follow since both are read by the same
    // index.
    if (direction == dirDown && words.size() >= 2) {
        std::reverse(words.begin(), words.end());
        std::reverse(bounds.begin(), bounds.end());
    }
    // Three words 12 high on 8 rows take 36 + 8 = 44 frames.
    if (!StartFrames(nbRows, nbCols, totalHeight + nbRows))
        return;
    QVector<QImage> images(words.size());
    // A word whose image cannot be made stays null and shows as background.
    for (int i = 0; i < words.size(); i++)
        PaintText(words[i], font, textColor, backColor, images[i], true, bounds[i]);
    const int lineHeight = bounds.isEmpty() ? 0 : bounds[0].height();
    while (curFrame < nbFrames)
        AddNewVertText(direction == dirUp, lineHeight, hOffset, images, backColor);
}

void CMatrixGenerator::AddNewVertText(bool forward, int lineHeight, int hOffset, QVector<QImage> const& words,
                                      CVXColor const& backColor)
{
    if (curFrame >= nbFrames)
        return;
    const int target = Target(nbFrames, !forward);
    CVXColor* frame = Frame(target);
    for (int r = 0; r < nbRows; r++) {
        // y is the row within the stack of words. In frame 0 all rows are negative, above the
        // first word.
        const qint64 y = qint64(r) - nbRows + curFrame;
        // Division rounds towards zero, so rows just above the stack also give word 0: y = -8 with
        // height 12. They still show background, because Point turns the negative row into -1.
        // Inside the stack y = 30 is row 6 of word 2. A height of 0 is kept out of the division.
        const qint64 w = lineHeight > 0 ? y / lineHeight : 0;
        for (int c = 0; c < nbCols; c++) {
            const int pixel = r * nbCols + c;
            if (w >= 0 && w < words.size())
                SetPixelColor(target, pixel, Point(qint64(c) - hOffset), Point(y - w * lineHeight), words[int(w)],
                              backColor);
            else
                frame[pixel] = backColor;
        }
    }
    curFrame++;
}
