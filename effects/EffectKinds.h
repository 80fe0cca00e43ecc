#pragma once
#include "Effect.h"
#include "base/UserFile.h"
#include <QFont>
#include <QImage>

class CVXChannel;
class CVXPreset;

enum eTrichroEffect : int { trichroRainbow = 0, trichroWave, trichroHalfWave, trichroRandom, trichroWagons };

enum eMatrixEffect : int {
    matrixCircle = 0,
    matrixSquare,
    matrixRain,
    matrixButterfly,
    matrixLines,
    matrixRainbow,
    matrixWave,
    matrixWave2
};

// Text scrolling: 0 static, then the four scroll directions.
enum eDirection : int { dirCenter = 0, dirLeft, dirRight, dirUp, dirDown };

// Completes a palette to the ten default colours; a longer one stays.
void CompletePalette(QList<CVXColor>& colors);

// Kind 5: a level or presets applied to chosen channel and preset kinds.
class CPresetEffect : public CEffect {
public:
    int value = 0; // percent of the range
    int percentMin = 0;
    int percentMax = 100;
    int dmxMin = 0;
    int dmxMax = 255;
    bool percentMode = true;
    bool hasCursor = true;
    QList<int> channelTypes;      // vxChannelType
    QList<int> presetTypes;       // vxPresetType
    QList<int> presetEffectTypes; // parallel to presetTypes; -1 for any

    CPresetEffect() : CEffect(effectPreset) {}
    explicit CPresetEffect(CPresetEffect const* src);
    // The channel's first preset of the i-th preset kind (and its preset
    // effect kind); null when the channel has none.
    CVXPreset* TypePreset(CVXChannel const* channel, int i) const;
    // The preset that drives the channel: the kinds are walked in order, so
    // the last kind the channel has wins. Null when it has none of them.
    CVXPreset* ChannelPreset(CVXChannel const* channel) const;
    void ReadEffect(CTavrexFile& file) override;
    void WriteEffect(CTavrexFile& file) override;
    QString GetDefaultName() const override;
};

// Kind 1: colour pegs along the beams; static (one step) or one step per peg.
class CGradientEffect : public CColorEffect {
public:
    int gradientType = 0;
    QList<CVXColor> pegColors;
    QList<double> pegPositions; // 0..1, parallel to pegColors
    QList<int> stepTimes;       // per peg, written by the computation, never saved

    CGradientEffect() : CColorEffect(effectGradient) {}
    explicit CGradientEffect(int effectLength);
    explicit CGradientEffect(CGradientEffect const* src);
    void ReadEffect(CTavrexFile& file) override;
    void WriteEffect(CTavrexFile& file) override;
    QString GetDefaultName() const override { return QStringLiteral("Gradient"); }
};

// Kind 2: three-colour sequences running along the beams.
class CTrichroEffect : public CColorEffect {
public:
    eTrichroEffect trichroType = trichroRainbow;
    int number = 0; // colours in use
    int size = 0;   // fixtures per colour block
    int stepTime = 0;
    bool direction = false;
    bool fade = false;
    bool comeBack = false;
    bool isContinue = false;
    QList<CVXColor> colors;

    CTrichroEffect() : CColorEffect(effectTrichro) {}
    explicit CTrichroEffect(int effectStepTime);
    explicit CTrichroEffect(CTrichroEffect const* src);
    void ReadEffect(CTavrexFile& file) override;
    void WriteEffect(CTavrexFile& file) override;
    QString GetDefaultName() const override;
    void SetDefaultColors();
};

// Kind 10: animated patterns on a matrix.
class CMatrixAnimEffect : public CMatrixColorEffect {
public:
    eMatrixEffect animType = matrixCircle;
    int number = 0;
    int size = 0;
    bool direction = false;
    bool fade = true;
    bool comeBack = false;
    bool vertical = false;
    QList<CVXColor> colors;

    CMatrixAnimEffect() : CMatrixColorEffect(effectMatrixAnim) {}
    CMatrixAnimEffect(CMatrix* m, int frameTime);
    explicit CMatrixAnimEffect(CMatrixAnimEffect const* src);
    void ReadEffect(CTavrexFile& file) override;
    void WriteEffect(CTavrexFile& file) override;
    QString GetDefaultName() const override;
    void SetDefaultColors();
};

// Kind 11: an animated GIF file on a matrix.
class CMatrixGifEffect : public CMatrixColorEffect {
public:
    QString file;

    CMatrixGifEffect() : CMatrixColorEffect(effectMatrixGif) {}
    CMatrixGifEffect(CMatrix* m, int frameTime) : CMatrixColorEffect(effectMatrixGif, m, frameTime) {}
    explicit CMatrixGifEffect(CMatrixGifEffect const* src);
    void ReadEffect(CTavrexFile& file) override;
    void WriteEffect(CTavrexFile& file) override;
    QString GetDefaultName() const override;
};

// Kind 12: a picture, an animated GIF or recorded video frames on a matrix.
class CMatrixMediaEffect : public CMatrixColorEffect {
public:
    int frameWidth = 100; // recorded video frames are scaled to this size
    int frameHeight = 100;
    int mediaType = 0; // 0 picture, 1 animated GIF, 2 video
    QString file;
    QList<QImage> videoFrames;
    // What a recording keeps; a file's frames beyond it are not read.
    static constexpr int MaxVideoFrames = 750;
    // A picture or GIF is decoded whole before it is scaled to the matrix.
    static constexpr qint64 MaxPicturePixels = UserFile::MaxPicturePixels;
    // Each GIF frame is drawn on the whole screen: the frames together are
    // bounded as well as one.
    static constexpr UserFile::AnimationLimits GifLimits{MaxPicturePixels, 10000, qint64(1) << 28};
    // Recorded frames are 100 pixels on the longer side.
    static constexpr qint64 MaxFramePixels = 1024 * 1024;

    CMatrixMediaEffect() : CMatrixColorEffect(effectMatrixMedia) {}
    CMatrixMediaEffect(CMatrix* m, int frameTime) : CMatrixColorEffect(effectMatrixMedia, m, frameTime) {}
    explicit CMatrixMediaEffect(CMatrixMediaEffect const* src);
    void ReadEffect(CTavrexFile& file) override;
    void WriteEffect(CTavrexFile& file) override;
    QString GetDefaultName() const override;

    // Starts a recording of a video of the given size: the longer side of the
    // frames becomes 100 pixels. Returns the shorter side, or 0 for a size
    // without area, after which frames are not recorded.
    int InitVideo(int width, int height);
    void AddVideoFrame(QImage const& frame);

private:
    bool recording = false; // a valid InitVideo has set the frame size
};

// Kind 13: a static or scrolling text on a matrix.
class CMatrixTextEffect : public CMatrixColorEffect {
public:
    QString text;
    QFont font = QFont(QStringLiteral("Arial"), 8);
    int hOffset = 0;
    int vOffset = 0;
    eDirection direction = dirCenter;
    CVXColor textColor = CVXColor(255, 255, 255, 0);
    CVXColor backColor = CVXColor(0, 0, 0, 0);

    CMatrixTextEffect() : CMatrixColorEffect(effectMatrixText) {}
    CMatrixTextEffect(CMatrix* m, int frameTime) : CMatrixColorEffect(effectMatrixText, m, frameTime) {}
    CMatrixTextEffect(CMatrix* m, int frameTime, QString const& effectText, QFont const& effectFont, int h, int v,
                      eDirection dir, CVXColor const& textClr, CVXColor const& backClr);
    explicit CMatrixTextEffect(CMatrixTextEffect const* src);
    void ReadEffect(CTavrexFile& file) override;
    void WriteEffect(CTavrexFile& file) override;
    QString GetDefaultName() const override { return QStringLiteral("Text"); }
};
