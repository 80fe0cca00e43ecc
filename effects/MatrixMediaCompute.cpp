/*
 * Turns a still picture, an animated image or stored video frames into colour steps for the
 * fixtures of a matrix. Each source first checks the grid, then allocates and blackens the steps,
 * and passes images of exactly the grid's size to FillMatrixImageStep. The number of steps, 0 when
 * the source or the grid is refused, goes back to StoreMediaLength, which sets the effect's
 * length.
 */
#include "EffectGenerator.h"
#include "EffectKinds.h"
#include "FrameStore.h"
#include "base/UserFile.h"

void CEffectGenerator::ComputeMatrixGifEffect()
{
    StoreMediaLength(FillMatrixGifData(static_cast<CMatrixGifEffect*>(effect)->file));
}

void CEffectGenerator::ComputeMatrixMediaEffect()
{
    // The cast is unchecked: the current effect must be of this type.
    auto* e = static_cast<CMatrixMediaEffect*>(effect);
    int n;
    switch (e->mediaType) {
    case 1:
        n = FillMatrixGifData(e->file);
        break;
    case 2:
        n = FillMatrixVideoData(e);
        break;
    // Any type other than 1 and 2 is read as a still picture.
    default:
        n = FillMatrixPictureData(e->file);
        break;
    }
    StoreMediaLength(n);
}

void CEffectGenerator::StoreMediaLength(int n)
{
    UpdateEffectIntensity();
    auto* e = static_cast<CMatrixColorEffect*>(effect);
    // Also runs with n = 0, so a refused source does not keep the length of an earlier one.
    e->length = FrameStore::Length(e->stepTime, n);
}

bool CEffectGenerator::MediaGridFits() const
{
    // Rows and columns come from a file: the scaled images must stay within
    // the budget too.
    return nbRows > 0 && nbCols > 0 && qint64(nbRows) * nbCols <= maxStepEntries;
}

bool CEffectGenerator::StartMediaSteps(int n)
{
    if (!AllocateEffectMemory(n))
        return false;
    // Steps that get no image, such as those after a frame that fails to decode, must show black.
    for (CColorEffectFixture* rec : colorFixtures)
        for (QByteArray* a : {&rec->rawR, &rec->rawG, &rec->rawB, &rec->rawW})
            a->fill(0);
    return true;
}

void CEffectGenerator::FillMatrixImageStep(QImage const& image, int step)
{
    // Images are not scaled here: one of another size writes nothing.
    if (image.width() != nbCols || image.height() != nbRows || step < 0 || step >= nbSteps)
        return;
    for (int y = 0; y < nbRows; y++) {
        for (int x = 0; x < nbCols; x++) {
            // A grid position may have no fixture; its pixel is skipped.
            CColorEffectFixture* rec = GetPixelFixture(y, x);
            if (!rec)
                continue;
            const QRgb c = image.pixel(x, y);
            FrameStore::RawWriter(rec).Put(
                step, CVXColor((unsigned char)qRed(c), (unsigned char)qGreen(c), (unsigned char)qBlue(c), 0));
        }
    }
}

int CEffectGenerator::FillMatrixPictureData(QString const& path)
{
    // Only a plain file: a named pipe would block the decoder for ever.
    if (UserFile::Check(path) != UserFile::Fits || !MediaGridFits() || !StartMediaSteps(1))
        return 0;
    // A file that does not decode, or is too large to, leaves its one step black.
    const QImage picture = UserFile::ReadPicture(path, CMatrixMediaEffect::MaxPicturePixels);
    // The aspect ratio is ignored because FillMatrixImageStep accepts only the exact grid size.
    if (!picture.isNull())
        FillMatrixImageStep(picture.scaled(nbCols, nbRows, Qt::IgnoreAspectRatio, Qt::FastTransformation), 0);
    return 1;
}

int CEffectGenerator::FillMatrixGifData(QString const& path)
{
    UserFile::Animation gif;
    if (!MediaGridFits() || !gif.Open(path, CMatrixMediaEffect::GifLimits))
        return 0;
    // k frames give the first k - 1 steps: the last frame is not used.
    const int n = gif.Frames() - 1;
    // 10 frames give 9 steps; a file with a single frame gives none and is refused.
    if (n < 1 || !StartMediaSteps(n))
        return 0;
    for (int i = 0; i < n; i++) {
        const QImage frame = gif.Next(QSize(nbCols, nbRows));
        // Frames are read in sequence, so the first failure ends the reading. The remaining steps
        // stay black and still count in the result.
        if (frame.isNull())
            break;
        FillMatrixImageStep(frame, i);
    }
    return n;
}

int CEffectGenerator::FillMatrixVideoData(CMatrixMediaEffect* media)
{
    const int n = media ? media->videoFrames.size() : 0;
    if (n < 1 || !MediaGridFits() || !StartMediaSteps(n))
        return 0;
    for (int i = 0; i < n; i++) {
        QImage const& frame = media->videoFrames[i];
        // An empty frame leaves its step black, and the later frames keep their places.
        if (!frame.isNull())
            FillMatrixImageStep(frame.scaled(nbCols, nbRows, Qt::IgnoreAspectRatio, Qt::FastTransformation), i);
    }
    return n;
}
