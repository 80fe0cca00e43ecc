/*
 * Constructs, duplicates and names the effect kinds, picks the preset that serves a channel and
 * scales recorded video frames. Constructors taking settings prepare a new effect, while those
 * taking a source pointer duplicate one field by field. A palette may hold fewer than ten colours
 * until CompletePalette tops it up. For a recording, InitVideo must come before AddVideoFrame,
 * since the two share the recording flag and the frame size kept in the effect.
 */
#include "EffectKinds.h"
#include "show/VXProfile.h"
#include "show/VXTypes.h"
#include <QFileInfo>

namespace {
// New palettes start with the first `number` default colours.
QList<CVXColor> DefaultPalette(int number)
{
    QList<CVXColor> colors;
    // The cap of 10 keeps the index inside the default colours whatever number asks for; zero or
    // less gives an empty list.
    for (int i = 0; i < number && i < 10; i++)
        colors.append(defaultClrArray[i]);
    return colors;
}

QString FileBaseName(QString const& file, const char* other)
{
    // completeBaseName drops the folder and the last suffix, so "clips/a.b.gif" gives "a.b".
    return file.isEmpty() ? QString::fromLatin1(other) : QFileInfo(file).completeBaseName();
}
}

void CompletePalette(QList<CVXColor>& colors)
{
    // Starting at the current size keeps the existing colours: a list of 8 gains default entries 8
    // and 9, and one of 10 or more skips the loop.
    for (int i = colors.size(); i < 10; i++)
        colors.append(defaultClrArray[i]);
}

// ---------------------------------------------------------------- preset

CPresetEffect::CPresetEffect(CPresetEffect const* src)
    : CEffect(src), value(src->value), percentMin(src->percentMin), percentMax(src->percentMax),
      dmxMin(src->dmxMin), dmxMax(src->dmxMax), percentMode(src->percentMode), hasCursor(src->hasCursor),
      channelTypes(src->channelTypes), presetTypes(src->presetTypes), presetEffectTypes(src->presetEffectTypes)
{
}

CVXPreset* CPresetEffect::TypePreset(CVXChannel const* channel, int i) const
{
    const int type = presetTypes.value(i, -1);
    // An index past the end yields -1, so a presetEffectTypes list shorter than presetTypes means
    // "any" for the entries it lacks.
    const int effectType = presetEffectTypes.value(i, -1);
    for (CVXPreset* preset : channel->presets)
        if (preset->type == type && (effectType == -1 || preset->effectType == effectType))
            return preset;
    return nullptr;
}

CVXPreset* CPresetEffect::ChannelPreset(CVXChannel const* channel) const
{
    CVXPreset* found = nullptr;
    // There is no early exit: when the channel has presets of both the first and the second kind,
    // the second replaces the first.
    for (int i = 0; i < presetTypes.size(); i++)
        if (CVXPreset* preset = TypePreset(channel, i))
            found = preset;
    return found;
}

QString CPresetEffect::GetDefaultName() const
{
    // A channel kind takes precedence over a preset kind, and the fixed name serves when both
    // lists are empty.
    if (!channelTypes.isEmpty())
        return GetChannelName(channelTypes.first());
    if (!presetTypes.isEmpty())
        return GetPresetName(presetTypes.first());
    return QStringLiteral("Preset");
}

// ---------------------------------------------------------------- gradient

CGradientEffect::CGradientEffect(int effectLength)
    : CColorEffect(effectGradient)
{
    length = effectLength;
    // Black at 0 and white at 1: two pegs are the least that form a segment to blend.
    pegColors = {CVXColor(0, 0, 0, 0), CVXColor(255, 255, 255, 0)};
    pegPositions = {0.0, 1.0};
}

// Taking a pointer, this is not the language's copy constructor: a field added to the class must
// be added to the list here as well, or the duplicate gets its default value. The same holds for
// the other constructors of this form.
CGradientEffect::CGradientEffect(CGradientEffect const* src)
    : CColorEffect(src), gradientType(src->gradientType), pegColors(src->pegColors),
      pegPositions(src->pegPositions), stepTimes(src->stepTimes)
{
}

// ---------------------------------------------------------------- three-colour sequence

CTrichroEffect::CTrichroEffect(int effectStepTime)
    : CColorEffect(effectTrichro), number(8), size(2), stepTime(effectStepTime), fade(true)
{
    colors = DefaultPalette(number);
}

CTrichroEffect::CTrichroEffect(CTrichroEffect const* src)
    : CColorEffect(src), trichroType(src->trichroType), number(src->number), size(src->size),
      stepTime(src->stepTime), direction(src->direction), fade(src->fade), comeBack(src->comeBack),
      isContinue(src->isContinue), colors(src->colors)
{
}

QString CTrichroEffect::GetDefaultName() const
{
    // The names stand in the order of eTrichroEffect.
    return NameOf(trichroType, {"Rainbow", "Wave", "Half Wave", "Random", "Wagons"}, "Sequencer");
}

void CTrichroEffect::SetDefaultColors()
{
    CompletePalette(colors);
}

// ---------------------------------------------------------------- matrix animation

CMatrixAnimEffect::CMatrixAnimEffect(CMatrix* m, int frameTime)
    : CMatrixColorEffect(effectMatrixAnim, m, frameTime), number(8), size(2)
{
    colors = DefaultPalette(number);
}

CMatrixAnimEffect::CMatrixAnimEffect(CMatrixAnimEffect const* src)
    : CMatrixColorEffect(src), animType(src->animType), number(src->number), size(src->size),
      direction(src->direction), fade(src->fade), comeBack(src->comeBack), vertical(src->vertical),
      colors(src->colors)
{
}

QString CMatrixAnimEffect::GetDefaultName() const
{
    // The names stand in the order of eMatrixEffect; its last two values share one name.
    return NameOf(animType, {"Circle", "Square", "Rain", "Butterfly", "Lines", "Rainbow", "Wave", "Wave"},
                  "Matrix");
}

void CMatrixAnimEffect::SetDefaultColors()
{
    CompletePalette(colors);
}

// ---------------------------------------------------------------- GIF and media

CMatrixGifEffect::CMatrixGifEffect(CMatrixGifEffect const* src)
    : CMatrixColorEffect(src), file(src->file)
{
}

QString CMatrixGifEffect::GetDefaultName() const
{
    return FileBaseName(file, "Animated");
}

// The recording flag goes along with the frame size, so a duplicate made during a recording can
// take further frames.
CMatrixMediaEffect::CMatrixMediaEffect(CMatrixMediaEffect const* src)
    : CMatrixColorEffect(src), frameWidth(src->frameWidth), frameHeight(src->frameHeight),
      mediaType(src->mediaType), file(src->file), videoFrames(src->videoFrames), recording(src->recording)
{
}

QString CMatrixMediaEffect::GetDefaultName() const
{
    return FileBaseName(file, "Media");
}

int CMatrixMediaEffect::InitVideo(int width, int height)
{
    // Earlier frames go even when the new size is refused.
    videoFrames.clear();
    // 0 x 0 would divide 0 by 0 and turn NaN into a frame size.
    recording = width > 0 && height > 0;
    if (!recording)
        return 0;
    // 1920 x 1080 gives frames of 100 x 56 and returns 56; 1080 x 1920 gives 56 x 100. A square
    // video takes the lower path and returns 100.
    if (width > height) {
        frameWidth = 100;
        frameHeight = int(float(height) * 100.0f / float(width));
        return frameHeight;
    }
    frameHeight = 100;
    frameWidth = int(float(width) * 100.0f / float(height));
    return frameWidth;
}

void CMatrixMediaEffect::AddVideoFrame(QImage const& frame)
{
    if (!recording || frame.isNull())
        return;
    // InitVideo has already settled the proportions, so the ratio is ignored here to give the
    // frames of a recording one exact size.
    QImage scaled = frame.scaled(frameWidth, frameHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // Qt returns a null image for an empty target size, as when a 1000 x 5 video gets a height of
    // 0; such a frame is dropped.
    if (!scaled.isNull())
        videoFrames.append(scaled);
}

// ---------------------------------------------------------------- text

CMatrixTextEffect::CMatrixTextEffect(CMatrix* m, int frameTime, QString const& effectText, QFont const& effectFont,
                                     int h, int v, eDirection dir, CVXColor const& textClr, CVXColor const& backClr)
    : CMatrixColorEffect(effectMatrixText, m, frameTime), text(effectText), font(effectFont), hOffset(h),
      vOffset(v), direction(dir), textColor(textClr), backColor(backClr)
{
}

CMatrixTextEffect::CMatrixTextEffect(CMatrixTextEffect const* src)
    : CMatrixColorEffect(src), text(src->text), font(src->font), hOffset(src->hOffset), vOffset(src->vOffset),
      direction(src->direction), textColor(src->textColor), backColor(src->backColor)
{
}
