// The VXEffect element of every effect kind: each class writes its base
// class's keys first, then its own attributes, then its lists.
#include "CurveEffect.h"
#include "EffectKinds.h"
#include "PanTiltEffect.h"
#include "files/SectionParts.h"
#include "files/TavrexFile.h"
#include <QBuffer>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {
// A decoded video frame may not expand beyond this: frames are at most
// 100 pixels on a side, so a few MB leave ample room.
constexpr int MaxFrameBytes = 4 * 1024 * 1024;

// Fractions and ratios are kept in hundredths, truncated.
int Hundredths(double value)
{
    // Truncation goes towards zero, so 0.557 gives 55 and -0.557 gives -55.
    return int(std::trunc(value * 100.0));
}

int Hundredths(float value)
{
    // The product stays in single precision: 0.29f times 100.0f rounds to 29, while the same value
    // widened to double would come out just below 29 and truncate to 28.
    return int(std::trunc(value * 100.0f));
}

// Walks the records of a list element under the current effect element;
// read(i) reads the i-th record, which is current meanwhile. The effect
// element is current again afterwards. Each record is charged to the read's
// budget first, and the walk stops past it.
template <typename F>
void ReadList(CTavrexFile& file, QString const& listTag, QString const& recordTag, F read,
              qint64 recordBytes = ModelCost::Entry)
{
    // A missing list returns without stepping up, so this relies on a failed Seek leaving the
    // effect element current.
    if (!file.Seek(listTag, -1))
        return;
    // The index counts from 0 and the first failed seek ends the list. An early return inside read
    // only skips the rest of that record; the walk goes on with the next one.
    for (int i = 0; file.SeekCharged(recordTag, i, recordBytes); i++) {
        read(i);
        // Steps from the record back to the list, so the next index is looked up among the list's
        // own records. For this to hold, read must leave its record current.
        file.Seek("..", -1);
    }
    // Steps from the list back to the effect element, where a second list such as VXEPresets after
    // VXEChannels is then looked for.
    file.Seek("..", -1);
}

// A colour attribute; a missing one takes the text the previous record had.
void ReadColor(CTavrexFile& file, QString const& key, QString& text, CVXColor& color)
{
    // The text is both input and output: the caller keeps one string alive across records, and a
    // missing key leaves it as it was.
    file.GetParam(key, text);
    color = CVXColor(text);
}

// The list element is opened with its count first, then each record is inserted and filled before
// the next. An empty palette still writes a list, with count 0.
void WritePalette(CTavrexFile& file, QList<CVXColor> const& colors)
{
    file.InsertEffectParams(colors.size(), "VXEParams");
    for (CVXColor const& color : colors) {
        file.InsertEffectParam("VXETrichroClr");
        file.AddParam("VXEClr", color.GetStrColor());
    }
}

void ReadPalette(CTavrexFile& file, QList<CVXColor>& colors)
{
    // Declared outside the record callback so that it survives from one record to the next: three
    // records holding colour A, no colour and colour B load as A, A, B.
    QString text;
    ReadList(file, "VXEParams", "VXETrichroClr", [&](int) {
        CVXColor color;
        ReadColor(file, "VXEClr", text, color);
        // Records are appended to whatever the list already holds, so the effect must come with
        // empty lists; this goes for the other lists read here too.
        colors.append(color);
    });
}
} // namespace

// ---------------------------------------------------------------- base classes

void CEffect::ReadEffect(CTavrexFile& file)
{
    // A missing key leaves the member at the value it had, so the defaults of the effect stand for
    // keys that a file lacks.
    file.GetParam("VXESId", id);
    file.GetParam("VXEPhi", phase);
    file.GetParam("VXELen", length);
}

void CEffect::WriteEffect(CTavrexFile& file)
{
    // A negative id is left out altogether, so on reading the key is missing and the id keeps its
    // default.
    if (id >= 0)
        file.AddParam("VXESId", id);
    file.AddParam("VXEPhi", phase);
    file.AddParam("VXELen", length);
}

void CColorEffect::ReadEffect(CTavrexFile& file)
{
    CEffect::ReadEffect(file);
    // Both percentages are taken as stored, with no range check; the effect generator clamps the
    // levels it computes from them.
    file.GetParam("VXEIntensity", intensity);
    file.GetParam("VXESaturation", saturation);
}

void CColorEffect::WriteEffect(CTavrexFile& file)
{
    CEffect::WriteEffect(file);
    file.AddParam("VXEIntensity", intensity);
    file.AddParam("VXESaturation", saturation);
}

void CMatrixColorEffect::ReadEffect(CTavrexFile& file)
{
    CColorEffect::ReadEffect(file);
    // Rows and columns are stored apart from the beams, so their product need not equal the number
    // of beams. Code that looks up a pixel has to check both.
    file.GetParam("VXENbRows", rows);
    file.GetParam("VXENbCols", columns);
    // The VXEFade key carries the step time here, as in the three-colour sequence; the fade switch
    // of those effects has its own key, VXEHasFade.
    file.GetParam("VXEFade", stepTime);
    file.GetParam("VXEApplySel", applyToSelection);
}

void CMatrixColorEffect::WriteEffect(CTavrexFile& file)
{
    CColorEffect::WriteEffect(file);
    file.AddParam("VXENbRows", rows);
    file.AddParam("VXENbCols", columns);
    file.AddParam("VXEFade", stepTime);
    file.AddParam("VXEApplySel", applyToSelection);
}

// ---------------------------------------------------------------- gradient

void CGradientEffect::ReadEffect(CTavrexFile& file)
{
    CColorEffect::ReadEffect(file);
    // Reset first, so a missing key means type 0 and not the value held before.
    gradientType = 0;
    file.GetParam("VXEGradType", gradientType);
    QString text;
    // Kept across records like the colour text: a peg without a position takes that of the peg
    // before it, and 0 if it is the first.
    int position = 0;
    ReadList(file, "VXEParams", "VXEPeg", [&](int) {
        CVXColor color;
        ReadColor(file, "VXEPegClr", text, color);
        file.GetParam("VXEPegPos", position);
        pegColors.append(color);
        // Positions are whole hundredths in the file and fractions in memory, so 35 becomes 0.35.
        // Both lists grow together, which keeps peg i at index i in each.
        pegPositions.append(position / 100.0);
    });
}

void CGradientEffect::WriteEffect(CTavrexFile& file)
{
    CColorEffect::WriteEffect(file);
    file.AddParam("VXEGradType", gradientType);
    // The shorter list decides, so the count matches the records written and neither index runs
    // past its end.
    const int n = qMin(pegColors.size(), pegPositions.size());
    file.InsertEffectParams(n, "VXEParams");
    for (int i = 0; i < n; i++) {
        file.InsertEffectParam("VXEPeg");
        file.AddParam("VXEPegClr", pegColors[i].GetStrColor());
        file.AddParam("VXEPegPos", Hundredths(pegPositions[i]));
    }
}

// ---------------------------------------------------------------- three-colour sequence

void CTrichroEffect::ReadEffect(CTavrexFile& file)
{
    CColorEffect::ReadEffect(file);
    // Read through a local int that starts at 0, so a missing key gives type 0 whatever
    // trichroType held before.
    int type = 0;
    file.GetParam("VXETrichroType", type);
    trichroType = eTrichroEffect(type);
    file.GetParam("VXENumber", number);
    file.GetParam("VXESize", size);
    file.GetParam("VXEFade", stepTime);
    file.GetParam("VXESens", direction);
    file.GetParam("VXEHasFade", fade);
    file.GetParam("VXEComeBack", comeBack);
    file.GetParam("VXEContinue", isContinue);
    ReadPalette(file, colors);
}

void CTrichroEffect::WriteEffect(CTavrexFile& file)
{
    CColorEffect::WriteEffect(file);
    file.AddParam("VXETrichroType", int(trichroType));
    file.AddParam("VXENumber", number);
    file.AddParam("VXESize", size);
    file.AddParam("VXEFade", stepTime);
    file.AddParam("VXESens", direction);
    file.AddParam("VXEHasFade", fade);
    file.AddParam("VXEComeBack", comeBack);
    file.AddParam("VXEContinue", isContinue);
    WritePalette(file, colors);
}

// ---------------------------------------------------------------- curve

void CCurveEffect::ReadEffect(CTavrexFile& file)
{
    CEffect::ReadEffect(file);
    file.GetParam("VXEPrecision", precision);
    file.GetParam("VXEMatrix", isMatrix);
    // The point count follows from the precision and the point time from the length, so both keys
    // must be read before this. Neither result is written to the file. A length of 1000 over 64
    // points would give 15.625; the float division keeps the fraction.
    pointCount = PointCountOf(precision);
    pointTime = float(length) / float(pointCount);
    // These three carry over from record to record, so a channel that lacks one of the keys takes
    // the previous channel's value. The curve parameters in p start afresh each time.
    bool active = false;
    int type = 0;
    unsigned char number = 0;
    // Each record is charged for its point buffer as well as for the object, because the callback
    // allocates curvePoints integers per channel.
    ReadList(file, "VXEParams", "VXECurveParam", [&](int) {
        curveEffectParam p;
        file.GetParam("VXEType", p.type);
        file.GetParam("VXEPhi", p.phi);
        file.GetParam("VXEOffset2", p.offset2);
        file.GetParam("VXEDirection", p.direction);
        file.GetParam("VXEAmpli", p.amplitude);
        file.GetParam("VXEPHase", p.phase);
        file.GetParam("VXEOffset", p.offset);
        file.GetParam("VXEFade", p.fade);
        int ratio = 0;
        // The ratio is replaced only if the key is there; otherwise p keeps its own default. A
        // stored 75 becomes 0.75.
        if (file.GetParam("VXERatio", ratio))
            p.ratio = float(ratio / 100.0);
        file.GetParam("VXEFine", p.fine);
        file.GetParam("VXEActivChan", active);
        file.GetParam("VXEChanType", type);
        file.GetParam("VXEChanNum", number);
        // All these lists are parallel: index k means the same channel in each, so a record must
        // append to every one of them. The channel pointer starts out null and the curve buffer
        // zeroed.
        params.append(p);
        activeFlags.append(active ? 1 : 0);
        channelTypes.append(type);
        channelNumbers.append(number);
        channels.append(nullptr);
        curveBuffers.append(QVector<int>(curvePoints, 0));
    }, ModelCost::Object + curvePoints * qint64(sizeof(int)));
}

void CCurveEffect::WriteEffect(CTavrexFile& file)
{
    CEffect::WriteEffect(file);
    file.AddParam("VXEPrecision", precision);
    file.AddParam("VXEMatrix", isMatrix);
    // Bounded by the shortest of the four lists indexed below, so a list that lags behind shortens
    // the output and is not read past its end.
    const int n = std::min({params.size(), activeFlags.size(), channelTypes.size(), channelNumbers.size()});
    file.InsertEffectParams(n, "VXEParams");
    for (int k = 0; k < n; k++) {
        curveEffectParam const& p = params[k];
        file.InsertEffectParam("VXECurveParam");
        file.AddParam("VXEType", p.type);
        file.AddParam("VXEPhi", p.phi);
        file.AddParam("VXEOffset2", p.offset2);
        file.AddParam("VXEDirection", p.direction);
        file.AddParam("VXEAmpli", p.amplitude);
        file.AddParam("VXEPHase", p.phase);
        file.AddParam("VXEOffset", p.offset);
        file.AddParam("VXEFade", p.fade);
        file.AddParam("VXERatio", Hundredths(p.ratio));
        file.AddParam("VXEFine", p.fine);
        // The flag is held as 1 or 0 and written as a bool, the type ReadEffect reads it into.
        file.AddParam("VXEActivChan", activeFlags[k] != 0);
        file.AddParam("VXEChanType", channelTypes[k]);
        file.AddParam("VXEChanNum", channelNumbers[k]);
    }
}

// ---------------------------------------------------------------- pan/tilt figure

void CPanTiltEffect::ReadEffect(CTavrexFile& file)
{
    CEffect::ReadEffect(file);
    // Set before the read, so a file without a shape gives the random shape and not the one held
    // before.
    shape = shapeRandom;
    file.GetParam("VXEShapeType", shape);
    file.GetParam("VXEStart", start);
    // The stored control count is not compared with the positions read below; WriteEffect sizes
    // its list by HeldControls instead.
    file.GetParam("VXENbControls", nbCtrlPoints);
    file.GetParam("VXENbPtsPerCtrl", nbPointsPerCtrl);
    file.GetParam("VXEFade", fade);
    file.GetParam("VXEOffsetX", offsetX);
    file.GetParam("VXEOffsetY", offsetY);
    file.GetParam("VXESens", reverse);
    // A position that lacks one coordinate takes it from the position before: (10, 20) followed by
    // a record with only X = 30 gives (30, 20).
    int x = 0;
    int y = 0;
    ReadList(file, "VXEParams", "VXEPanTiltPos", [&](int) {
        file.GetParam("VXEPosX", x);
        file.GetParam("VXEPosY", y);
        ctrlX.append(x);
        ctrlY.append(y);
    });
}

void CPanTiltEffect::WriteEffect(CTavrexFile& file)
{
    CEffect::WriteEffect(file);
    file.AddParam("VXEShapeType", shape);
    file.AddParam("VXEStart", start);
    file.AddParam("VXENbControls", nbCtrlPoints);
    file.AddParam("VXENbPtsPerCtrl", nbPointsPerCtrl);
    file.AddParam("VXEFade", fade);
    file.AddParam("VXEOffsetX", offsetX);
    file.AddParam("VXEOffsetY", offsetY);
    file.AddParam("VXESens", reverse);
    // The count is the points actually written, so a reader sees them all.
    const int n = HeldControls();
    // HeldControls must not exceed the length of ctrlX or ctrlY, since the loop indexes both up to
    // this count.
    file.InsertEffectParams(n, "VXEParams");
    for (int i = 0; i < n; i++) {
        file.InsertEffectParam("VXEPanTiltPos");
        file.AddParam("VXEPosX", ctrlX[i]);
        file.AddParam("VXEPosY", ctrlY[i]);
    }
}

// ---------------------------------------------------------------- preset

void CPresetEffect::ReadEffect(CTavrexFile& file)
{
    CEffect::ReadEffect(file);
    file.GetParam("VXEPrValue", value);
    file.GetParam("VXEPercentMin", percentMin);
    file.GetParam("VXEPercentMax", percentMax);
    file.GetParam("VXEDmxMin", dmxMin);
    file.GetParam("VXEDmxMax", dmxMax);
    file.GetParam("VXEPercent", percentMode);
    file.GetParam("VXECursor", hasCursor);
    ReadList(file, "VXEChannels", "VXEChannel", [&](int) {
        int type = 0;
        // A channel without a type adds nothing, so later channels move up one index.
        if (file.GetParam("VXEType1", type))
            channelTypes.append(type);
    });
    ReadList(file, "VXEPresets", "VXEPreset", [&](int) {
        int type = 0;
        int effectType = 0;
        // Both keys must be present before either list grows; half a pair would shift every later
        // preset against its effect type.
        if (file.GetParam("VXEType1", type) && file.GetParam("VXEType2", effectType)) {
            presetTypes.append(type);
            presetEffectTypes.append(effectType);
        }
    });
}

void CPresetEffect::WriteEffect(CTavrexFile& file)
{
    CEffect::WriteEffect(file);
    file.AddParam("VXEPrValue", value);
    file.AddParam("VXEPercentMin", percentMin);
    file.AddParam("VXEPercentMax", percentMax);
    file.AddParam("VXEDmxMin", dmxMin);
    file.AddParam("VXEDmxMax", dmxMax);
    file.AddParam("VXEPercent", percentMode);
    file.AddParam("VXECursor", hasCursor);
    file.InsertEffectParams(channelTypes.size(), "VXEChannels");
    for (int type : channelTypes) {
        file.InsertEffectParam("VXEChannel");
        file.AddParam("VXEType1", type);
    }
    // Only complete pairs are written, which is also what ReadEffect accepts.
    const int n = qMin(presetTypes.size(), presetEffectTypes.size());
    file.InsertEffectParams(n, "VXEPresets");
    for (int i = 0; i < n; i++) {
        file.InsertEffectParam("VXEPreset");
        file.AddParam("VXEType1", presetTypes[i]);
        file.AddParam("VXEType2", presetEffectTypes[i]);
    }
}

// ---------------------------------------------------------------- matrix kinds

void CMatrixAnimEffect::ReadEffect(CTavrexFile& file)
{
    // The step time comes from the base class here, so this method does not read VXEFade again as
    // the three-colour sequence does.
    CMatrixColorEffect::ReadEffect(file);
    int type = 0;
    file.GetParam("VXEMatrixType", type);
    animType = eMatrixEffect(type);
    file.GetParam("VXENumber", number);
    file.GetParam("VXESize", size);
    file.GetParam("VXESens", direction);
    file.GetParam("VXEHasFade", fade);
    file.GetParam("VXEComeBack", comeBack);
    file.GetParam("VXEVertical", vertical);
    ReadPalette(file, colors);
}

void CMatrixAnimEffect::WriteEffect(CTavrexFile& file)
{
    CMatrixColorEffect::WriteEffect(file);
    file.AddParam("VXEMatrixType", int(animType));
    file.AddParam("VXENumber", number);
    file.AddParam("VXESize", size);
    file.AddParam("VXESens", direction);
    file.AddParam("VXEHasFade", fade);
    file.AddParam("VXEComeBack", comeBack);
    file.AddParam("VXEVertical", vertical);
    WritePalette(file, colors);
}

void CMatrixGifEffect::ReadEffect(CTavrexFile& file)
{
    CMatrixColorEffect::ReadEffect(file);
    // The parameter hides the member of the same name, hence this->file. Only the path is stored,
    // not the picture data.
    file.GetParam("VXEFile", this->file);
}

void CMatrixGifEffect::WriteEffect(CTavrexFile& file)
{
    CMatrixColorEffect::WriteEffect(file);
    file.AddParam("VXEFile", this->file);
}

void CMatrixMediaEffect::ReadEffect(CTavrexFile& file)
{
    CMatrixColorEffect::ReadEffect(file);
    // Type 2 is the only one whose frames are stored in the effect itself; for other types the
    // path is all there is.
    mediaType = 0;
    file.GetParam("VXEMediaType", mediaType);
    file.GetParam("VXEFile", this->file);
    if (mediaType != 2)
        return;
    ReadList(file, "VXEParams", "VXEPixmap", [&](int) {
        QString text;
        // A record without data is skipped and holds no place, unlike one that fails to decode.
        // Once MaxVideoFrames is reached the remaining records are still walked and charged, but
        // add nothing.
        if (videoFrames.size() >= MaxVideoFrames || !file.GetParam("VXEData", text))
            return;
        QByteArray bytes;
        file.ReadCompressedDmxBuffer(bytes, text, MaxFrameBytes);
        // A frame that does not decode, or past the picture's own limits,
        // still holds its place, as a null picture.
        videoFrames.append(file.DecodePicture(bytes, MaxFramePixels,
            QStringLiteral("frame %1 of %2").arg(videoFrames.size() + 1).arg(QFileInfo(this->file).fileName())));
    });
}

void CMatrixMediaEffect::WriteEffect(CTavrexFile& file)
{
    CMatrixColorEffect::WriteEffect(file);
    file.AddParam("VXEMediaType", mediaType);
    file.AddParam("VXEFile", this->file);
    // Without frames no list element is written at all, and ReadList then returns at once.
    if (mediaType != 2 || videoFrames.isEmpty())
        return;
    file.InsertEffectParams(videoFrames.size(), "VXEParams");
    for (QImage const& frame : videoFrames) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The frame is encoded into memory and then packed as text data. A null frame cannot be
        // saved and leaves the bytes empty, but its record is still written, so the count given
        // above holds.
        frame.save(&buffer, "BMP");
        file.InsertEffectParam("VXEPixmap");
        file.AddPackedBuffer(QStringLiteral("VXEData"), bytes);
    }
}

void CMatrixTextEffect::ReadEffect(CTavrexFile& file)
{
    CMatrixColorEffect::ReadEffect(file);
    file.GetParam("VXEText", text);
    // The font is built in one go from these locals, so they hold the defaults for missing keys. A
    // size of 0 ends up as 12 and a weight of 120 as 99.
    QString family = QStringLiteral("Arial");
    int pointSize = 12;
    int weight = QFont::Normal;
    bool italic = false;
    file.GetParam("VXEFontFamily", family);
    file.GetParam("VXEFontPointSize", pointSize);
    file.GetParam("VXEFontWeight", weight);
    file.GetParam("VXEFontItalic", italic);
    // The font library asserts on a weight outside its scale and on a size
    // that is not positive.
    font = QFont(family, pointSize > 0 ? pointSize : 12, qBound(0, weight, 99), italic);
    file.GetParam("VXEHOffset", hOffset);
    file.GetParam("VXEVOffset", vOffset);
    int dir = 0;
    file.GetParam("VXEDirection", dir);
    direction = eDirection(dir);
    // A missing background takes the text colour's text.
    QString colorText;
    ReadColor(file, "VXETextClr", colorText, textColor);
    ReadColor(file, "VXEBackClr", colorText, backColor);
}

void CMatrixTextEffect::WriteEffect(CTavrexFile& file)
{
    CMatrixColorEffect::WriteEffect(file);
    file.AddParam("VXEText", text);
    file.AddParam("VXEFontFamily", font.family());
    // A font whose size was set in pixels reports a point size of -1; ReadEffect turns that into
    // 12.
    file.AddParam("VXEFontPointSize", font.pointSize());
    file.AddParam("VXEFontWeight", font.weight());
    // The file knows only upright or italic, so an oblique font is saved as italic and comes back
    // as such.
    file.AddParam("VXEFontItalic", font.style() != QFont::StyleNormal);
    file.AddParam("VXEHOffset", hOffset);
    file.AddParam("VXEVOffset", vOffset);
    file.AddParam("VXEDirection", int(direction));
    file.AddParam("VXETextClr", textColor.GetStrColor());
    file.AddParam("VXEBackClr", backColor.GetStrColor());
}
