/*
 * Checks how effects of every kind are written to and read from the XML of a show file. Samples
 * builds the effects, Write turns one into document text, Read makes a new effect from such text,
 * and Describe flattens either side into tokens that can be compared. The tests of missing keys
 * and of frame limits pass hand-made XML to Read without the writer. A field that Describe leaves
 * out is not compared after a round trip, so a newly saved field needs a token there and a value
 * off its default in Samples.
 */
#include "HostilePictures.h"
#include "TestRegistry.h"
#include "effects/CurveEffect.h"
#include "effects/EffectKinds.h"
#include "effects/PanTiltEffect.h"
#include "files/TavrexFile.h"
#include "show/VXTypes.h"
#include <QTest>
#include <memory>

namespace {
// The caller owns the new effect. A kind without a case gives null, which Read passes on as a
// failed read.
CEffect* NewOfKind(int kind)
{
    switch (kind) {
    case effectGradient: return new CGradientEffect;
    case effectTrichro: return new CTrichroEffect;
    case effectCurve: return new CCurveEffect;
    case effectPanTilt: return new CPanTiltEffect;
    case effectPreset: return new CPresetEffect;
    case effectMatrixAnim: return new CMatrixAnimEffect;
    case effectMatrixGif: return new CMatrixGifEffect;
    case effectMatrixMedia: return new CMatrixMediaEffect;
    case effectMatrixText: return new CMatrixTextEffect;
    default: return nullptr;
    }
}

QString Colors(QList<CVXColor> const& colors)
{
    QStringList out;
    for (CVXColor const& c : colors)
        out << c.GetStrColor();
    return out.join(',');
}

template <typename T> QString Join(T const& values)
{
    // QString::number prints a double with six significant digits, so a position read back from
    // hundredths shows as 0.4 without trailing noise.
    QStringList out;
    for (auto v : values)
        out << QString::number(v);
    return out.join(',');
}

// Every field the file keeps, as "key=value" tokens.
QStringList Describe(CEffect* e)
{
    QStringList d{QString("id=%1").arg(e->id), QString("phase=%1").arg(e->phase),
                  QString("length=%1").arg(e->length)};
    // The casts find the shared base classes, which the kind alone does not name. Tokens are added
    // in a fixed order, as roundTrip compares the two lists entry by entry.
    if (auto* c = dynamic_cast<CColorEffect*>(e))
        d << QString("intensity=%1").arg(c->intensity) << QString("saturation=%1").arg(c->saturation);
    if (auto* m = dynamic_cast<CMatrixColorEffect*>(e))
        d << QString("rows=%1").arg(m->rows) << QString("columns=%1").arg(m->columns)
          << QString("stepTime=%1").arg(m->stepTime) << QString("applySel=%1").arg(m->applyToSelection);
    // The static casts below rest on kind matching the class of the object, as NewOfKind pairs
    // them.
    switch (e->kind) {
    case effectGradient: {
        auto* g = static_cast<CGradientEffect*>(e);
        d << QString("type=%1").arg(g->gradientType) << "pegs=" + Colors(g->pegColors)
          << "pos=" + Join(g->pegPositions);
        break;
    }
    case effectTrichro: {
        auto* t = static_cast<CTrichroEffect*>(e);
        d << QString("type=%1").arg(t->trichroType) << QString("number=%1").arg(t->number)
          << QString("size=%1").arg(t->size) << QString("stepTime=%1").arg(t->stepTime)
          << QString("flags=%1%2%3%4").arg(t->direction).arg(t->fade).arg(t->comeBack).arg(t->isContinue)
          << "colors=" + Colors(t->colors);
        break;
    }
    case effectCurve: {
        auto* c = static_cast<CCurveEffect*>(e);
        d << QString("precision=%1").arg(c->precision) << QString("matrix=%1").arg(c->isMatrix)
          << QString("points=%1").arg(c->pointCount) << QString("pointTime=%1").arg(double(c->pointTime));
        // The param token holds type, phi, offset2, direction, amplitude, phase, offset and fade
        // in that order, so a record without keys reads 0,0,0,0,255,0,127,40. The channel lists
        // run parallel to params; value(k) gives a default where one of them is shorter, instead
        // of reading past its end.
        for (int k = 0; k < c->params.size(); k++) {
            curveEffectParam const& p = c->params[k];
            d << QString("param%1=%2,%3,%4,%5,%6,%7,%8,%9")
                     .arg(k).arg(p.type).arg(p.phi).arg(p.offset2).arg(p.direction).arg(p.amplitude).arg(p.phase)
                     .arg(p.offset).arg(p.fade)
              << QString("ratio%1=%2").arg(k).arg(double(p.ratio)) << QString("fine%1=%2").arg(k).arg(p.fine)
              << QString("chan%1=%2,%3,%4")
                     .arg(k).arg(c->activeFlags.value(k)).arg(c->channelTypes.value(k))
                     .arg(c->channelNumbers.value(k));
        }
        // Only the number of buffers is described, because their contents do not come back from a
        // file.
        d << QString("buffers=%1").arg(c->curveBuffers.size());
        break;
    }
    case effectPanTilt: {
        auto* p = static_cast<CPanTiltEffect*>(e);
        d << QString("shape=%1").arg(p->shape) << QString("start=%1").arg(p->start)
          << QString("controls=%1").arg(p->nbCtrlPoints) << QString("perCtrl=%1").arg(p->nbPointsPerCtrl)
          << QString("fade=%1").arg(p->fade) << QString("offsets=%1,%2").arg(p->offsetX).arg(p->offsetY)
          << QString("reverse=%1").arg(p->reverse) << "x=" + Join(p->ctrlX) << "y=" + Join(p->ctrlY);
        break;
    }
    case effectPreset: {
        // modes joins two flags, percentMode and then hasCursor, so 11 means that both are set.
        auto* p = static_cast<CPresetEffect*>(e);
        d << QString("value=%1").arg(p->value) << QString("percent=%1,%2").arg(p->percentMin).arg(p->percentMax)
          << QString("dmx=%1,%2").arg(p->dmxMin).arg(p->dmxMax)
          << QString("modes=%1%2").arg(p->percentMode).arg(p->hasCursor) << "channels=" + Join(p->channelTypes)
          << "presets=" + Join(p->presetTypes) << "presetEffects=" + Join(p->presetEffectTypes);
        break;
    }
    case effectMatrixAnim: {
        // flags puts direction, fade, comeBack and vertical side by side as 0 or 1: 0100 means
        // fade alone.
        auto* a = static_cast<CMatrixAnimEffect*>(e);
        d << QString("type=%1").arg(a->animType) << QString("number=%1").arg(a->number)
          << QString("size=%1").arg(a->size)
          << QString("flags=%1%2%3%4").arg(a->direction).arg(a->fade).arg(a->comeBack).arg(a->vertical)
          << "colors=" + Colors(a->colors);
        break;
    }
    case effectMatrixGif:
        d << "file=" + static_cast<CMatrixGifEffect*>(e)->file;
        break;
    case effectMatrixMedia: {
        auto* m = static_cast<CMatrixMediaEffect*>(e);
        d << QString("media=%1").arg(m->mediaType) << "file=" + m->file
          << QString("frames=%1").arg(m->videoFrames.size());
        // A frame is described by its size and its top right pixel in hex, which is enough for the
        // evenly filled sample frames. A null frame gives 0x0 and no pixel token, since it has no
        // pixel to read.
        for (int i = 0; i < m->videoFrames.size(); i++) {
            QImage const& frame = m->videoFrames[i];
            d << QString("frame%1=%2x%3").arg(i).arg(frame.width()).arg(frame.height());
            if (!frame.isNull())
                d << QString("pixel%1=%2").arg(i).arg(frame.pixel(frame.width() - 1, 0), 0, 16);
        }
        break;
    }
    case effectMatrixText: {
        auto* t = static_cast<CMatrixTextEffect*>(e);
        d << "text=" + t->text << "family=" + t->font.family() << QString("size=%1").arg(t->font.pointSize())
          << QString("weight=%1").arg(t->font.weight()) << QString("italic=%1").arg(t->font.italic())
          << QString("offsets=%1,%2").arg(t->hOffset).arg(t->vOffset) << QString("dir=%1").arg(t->direction)
          << "textClr=" + t->textColor.GetStrColor() << "backClr=" + t->backColor.GetStrColor();
        break;
    }
    default:
        break;
    }
    return d;
}

// The effect written as the only child of a fresh document.
QString Write(CEffect* e)
{
    // The element must be in the document before WriteEffect fills it, hence Init, then
    // InsertEffect, then WriteEffect. If the document cannot be turned into bytes, the result is a
    // null string.
    CTavrexFile file;
    file.Init();
    file.InsertEffect(e->kind);
    e->WriteEffect(file);
    QByteArray xml;
    QString error;
    return file.DocumentBytes(xml, error) ? QString::fromUtf8(xml) : QString();
}

QString MediaEffectXml(QList<QByteArray> const& frames)
{
    // Puts the given bytes into the records without going through an effect, so a test can store
    // frames that an effect would not hold as images. Type 12 with media type 2 is the video case,
    // the one whose frames are read.
    QString records;
    for (QByteArray const& frame : frames) {
        QString text;
        CVXFile::WriteCompressedDmxBuffer(frame, text);
        records += QString("<VXEPixmap VXEData=\"%1\"/>").arg(text);
    }
    return QString("<VXFile><VXEffect VXEType=\"12\" VXEMediaType=\"2\"><VXEParams>%1</VXEParams></VXEffect></VXFile>")
        .arg(records);
}

// The first VXEffect of the document text, read; the reader must end on it.
std::unique_ptr<CEffect> Read(QString const& xml)
{
    CTavrexFile file;
    if (!file.doc.setContent(xml))
        return nullptr;
    QDomElement element = file.doc.documentElement().firstChildElement("VXEffect");
    // The reader starts from the file's cursor, so it is set to the effect's element before any
    // key is read.
    file.curElement = element;
    int kind = 0;
    file.GetParam("VXEType", kind);
    std::unique_ptr<CEffect> e(NewOfKind(kind));
    if (!e)
        return nullptr;
    e->ReadEffect(file);
    // QDomElement compares by node, not by content. A reader that went down into VXEParams must
    // have climbed back to this very element, or whatever is read next from the file would start
    // in the wrong place.
    if (file.curElement != element)
        return nullptr;
    return e;
}

QImage Frame(int w, int h, QRgb color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// One effect of every kind with every saved field off its default, in
// values that hundredths keep exactly.
QList<CEffect*> Samples()
{
    // The caller owns the effects. Each call builds equal ones in the same order, which lets
    // roundTrip find its sample by index alone.
    auto* g = new CGradientEffect;
    g->gradientType = 1;
    g->pegColors = {CVXColor(1, 2, 3, 4), CVXColor(250, 0, 9, 0)};
    g->pegPositions = {0.25, 1.0};
    // Set so that roundTrip can see them missing after the read.
    g->stepTimes = {400, 600};

    auto* t = new CTrichroEffect;
    t->trichroType = trichroWagons;
    t->number = 8;
    t->size = 2;
    t->stepTime = 120;
    t->direction = t->fade = t->comeBack = t->isContinue = true;
    t->colors = {CVXColor(255, 0, 0, 0), CVXColor(0, 255, 0, 0), CVXColor(0, 0, 255, 7)};

    auto* c = new CCurveEffect;
    // These four values belong together: precision 2 and length 4000 read as 50 points with a
    // point time of 80, which is 4000 / 50, as the hand-written curve in missingKeys_data shows.
    // Change one and the others have to follow.
    c->precision = 2;
    c->length = 4000;
    c->pointCount = 50;
    c->pointTime = 80.0f;
    c->isMatrix = true;
    curveEffectParam p;
    p.type = 2;
    p.phi = 30;
    p.offset2 = 10;
    p.direction = 3;
    p.amplitude = 200;
    p.phase = 45;
    p.offset = 100;
    p.fade = 80;
    p.ratio = 3.25f;
    p.fine = true;
    // Each pass adds one entry to all six lists, which run parallel, one place per channel. The
    // two entries differ in flag, type and number, so a reader that mixed up the records would
    // show. The buffers are filled with 7 to tell them from the zeros expected after a read.
    for (int k = 0; k < 2; k++) {
        c->params.append(p);
        c->activeFlags.append(k == 0 ? 1 : 0);
        c->channelTypes.append(k == 0 ? vxChannelDimmer : vxChannelPan);
        c->channelNumbers.append((unsigned char)(k + 1));
        c->curveBuffers.append(QVector<int>(CCurveEffect::curvePoints, 7));
        c->channels.append(nullptr);
    }

    auto* pt = new CPanTiltEffect;
    pt->shape = shapeStar;
    pt->start = 3;
    pt->nbCtrlPoints = 3;
    pt->nbPointsPerCtrl = 5;
    pt->fade = 440;
    pt->offsetX = 12;
    pt->offsetY = -7;
    pt->reverse = true;
    // As many points as nbCtrlPoints, including both ends of the 16 bit range.
    pt->ctrlX = {0, 30000, 65535};
    pt->ctrlY = {65535, 100, 2};

    auto* pr = new CPresetEffect;
    pr->value = 40;
    pr->percentMin = 5;
    pr->percentMax = 90;
    pr->dmxMin = 3;
    pr->dmxMax = 200;
    pr->percentMode = false;
    pr->hasCursor = false;
    pr->channelTypes = {vxChannelDimmer, vxChannelShutter};
    pr->presetTypes = {1, 2, 3};
    // Runs parallel to presetTypes. Both -1 and 0 are there, so a reader that took one for the
    // other would fail.
    pr->presetEffectTypes = {-1, 0, 4};

    // Sets the fields shared by the matrix effects, each of which then adds its own.
    auto matrixKeys = [](CMatrixColorEffect* m) {
        m->intensity = 80;
        m->saturation = 20;
        m->rows = 6;
        m->columns = 9;
        m->stepTime = 120;
        m->applyToSelection = true;
    };
    auto* a = new CMatrixAnimEffect;
    matrixKeys(a);
    a->animType = matrixButterfly;
    a->number = 4;
    a->size = 3;
    a->direction = a->comeBack = a->vertical = true;
    // Fade is on by default here, so off is the value that proves it was saved.
    a->fade = false;
    a->colors = {CVXColor(9, 8, 7, 6)};
    auto* gif = new CMatrixGifEffect;
    matrixKeys(gif);
    gif->file = "Media/anim.gif";
    auto* media = new CMatrixMediaEffect;
    matrixKeys(media);
    media->mediaType = 2;
    media->file = "Media/clip.mp4";
    media->videoFrames = {Frame(4, 3, qRgb(255, 0, 0)), Frame(4, 3, qRgb(0, 10, 200))};
    auto* text = new CMatrixTextEffect;
    matrixKeys(text);
    // The markup characters and quotes come back only if they are escaped in the attribute.
    text->text = "Hello <&> \"world\"";
    text->font = QFont("Helvetica", 20, QFont::Bold, true);
    text->hOffset = 3;
    text->vOffset = -2;
    text->direction = dirUp;
    text->textColor = CVXColor(255, 0, 0, 0);
    text->backColor = CVXColor(0, 0, 80, 1);

    QList<CEffect*> all{g, t, c, pt, pr, a, gif, media, text};
    for (CEffect* e : all) {
        e->id = 5;
        e->phase = 25;
        // The curve keeps its 4000, because its point time was worked out from that length.
        if (e->kind != effectCurve)
            e->length = 3000;
        // Set on the source so that roundTrip can tell that an effect just read starts out
        // unmodified.
        e->modified = true;
        // Matrix effects are colour effects too, but they already have 80 and 20 from matrixKeys
        // and are left alone.
        if (auto* colour = dynamic_cast<CColorEffect*>(e); colour && !e->IsMatrixEffect()) {
            colour->intensity = 70;
            colour->saturation = 30;
        }
    }
    return all;
}
} // namespace

class TestEffectsFile : public QObject {
    Q_OBJECT
private slots:
    // Every saved field of every kind comes back; modified, the gradient's
    // step times and the media frame size do not, and a second write gives
    // the same element.
    void roundTrip_data()
    {
        // The rows carry an index and not a pointer, since these samples only lend their names and
        // are deleted here; roundTrip builds its own set.
        QTest::addColumn<int>("index");
        QList<CEffect*> samples = Samples();
        for (int i = 0; i < samples.size(); i++)
            QTest::newRow(qPrintable(samples[i]->GetDefaultName())) << i;
        qDeleteAll(samples);
    }
    void roundTrip()
    {
        QFETCH(int, index);
        QList<CEffect*> samples = Samples();
        CEffect* e = samples[index];
        // The frame width is not saved: 60 goes in, and the check further down expects 100 from
        // the read.
        if (e->kind == effectMatrixMedia)
            static_cast<CMatrixMediaEffect*>(e)->frameWidth = 60;
        const QString xml = Write(e);
        std::unique_ptr<CEffect> back = Read(xml);
        QVERIFY(back);
        QCOMPARE(Describe(back.get()), Describe(e));
        QVERIFY(!back->modified);
        // Writing the read effect again has to give the same text, which also catches a written
        // key that Describe does not cover.
        QCOMPARE(Write(back.get()), xml);
        if (back->kind == effectGradient)
            QVERIFY(static_cast<CGradientEffect*>(back.get())->stepTimes.isEmpty());
        if (back->kind == effectMatrixMedia)
            QCOMPARE(static_cast<CMatrixMediaEffect*>(back.get())->frameWidth, 100);
        if (back->kind == effectCurve) {
            auto* curve = static_cast<CCurveEffect*>(back.get());
            QVERIFY(curve->results.isEmpty());
            // The sample's buffer held 7s; the read makes one of full length, filled with zeros.
            QCOMPARE(curve->curveBuffers.value(0), QVector<int>(CCurveEffect::curvePoints, 0));
        }
        qDeleteAll(samples);
    }

    // Id -1 is not written; fractions and ratios keep hundredths, truncated;
    // the list counts follow the records; empty lists are written.
    void writtenForm()
    {
        CGradientEffect g;
        g.pegColors = {CVXColor(1, 1, 1, 1), CVXColor()};
        // 0.255 is 25.5 hundredths and is cut to 25, where rounding would give 26. It therefore
        // reads back as 0.25, while 1.0 is stored as 100 and stays exact.
        g.pegPositions = {0.255, 1.0};
        QString xml = Write(&g);
        QVERIFY(!xml.contains("VXESId"));
        QVERIFY(xml.contains("VXEPegPos=\"25\""));
        QVERIFY(xml.contains("VXEPegPos=\"100\""));
        std::unique_ptr<CEffect> back = Read(xml);
        QCOMPARE(back->id, -1);
        QCOMPARE(static_cast<CGradientEffect*>(back.get())->pegPositions, QList<double>({0.25, 1.0}));
        // Zero is an id like others and is written; only -1 is left out.
        g.id = 0;
        g.pegColors.clear();
        g.pegPositions.clear();
        xml = Write(&g);
        QVERIFY(xml.contains("VXESId=\"0\""));
        QVERIFY(xml.contains("<VXEParams VXENumber=\"0\"/>"));

        CTrichroEffect t;
        // Two counts share the key VXENumber. The one on the effect is its number field, 8, and
        // the one on VXEParams counts the colour records, 3.
        t.number = 8;
        t.colors = {CVXColor(), CVXColor(), CVXColor()};
        xml = Write(&t);
        QVERIFY(xml.contains("VXENumber=\"8\""));
        QVERIFY(xml.contains("<VXEParams VXENumber=\"3\">"));

        CCurveEffect c;
        // One entry goes into each list that a curve record draws on. The default ratio of 5 is
        // stored in hundredths, as 500.
        c.params.append(curveEffectParam());
        c.activeFlags.append(1);
        c.channelTypes.append(vxChannelDimmer);
        c.channelNumbers.append(0);
        QVERIFY(Write(&c).contains("VXERatio=\"500\""));

        // Media frames only for video, and only when there are frames.
        CMatrixMediaEffect m;
        // The effect holds a frame, but media type 1 keeps it out of the file.
        m.mediaType = 1;
        m.videoFrames = {Frame(2, 2, qRgb(1, 2, 3))};
        QVERIFY(!Write(&m).contains("VXEParams"));
        m.mediaType = 2;
        m.videoFrames.clear();
        QVERIFY(!Write(&m).contains("VXEParams"));
    }

    // Hand-written elements: what a reader keeps for missing or odd keys.
    void missingKeys_data()
    {
        // A row lists only the tokens it is about; the other fields of the effect are not checked.
        QTest::addColumn<QString>("element");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("text without colours")
            << "<VXEffect VXEType=\"13\"/>"
            << QStringList{"textClr=0|0|0|0", "backClr=0|0|0|0", "family=Arial", "size=12", "weight=50",
                           "italic=0", "dir=0"};
        // With no back colour in the element, the back colour takes the value of the text colour
        // and not its own default.
        QTest::newRow("text colour only")
            << "<VXEffect VXEType=\"13\" VXETextClr=\"255|0|0|0\"/>"
            << QStringList{"textClr=255|0|0|0", "backClr=255|0|0|0"};
        // Weight is held to 0..99, so 500 becomes 99 and, in the next row, -4 becomes 0. A point
        // size of zero or less falls back to 12.
        QTest::newRow("font out of range")
            << "<VXEffect VXEType=\"13\" VXEFontWeight=\"500\" VXEFontPointSize=\"0\"/>"
            << QStringList{"size=12", "weight=99"};
        QTest::newRow("negative font weight")
            << "<VXEffect VXEType=\"13\" VXEFontWeight=\"-4\" VXEFontPointSize=\"-3\"/>"
            << QStringList{"size=12", "weight=0"};
        // The second point has no x and repeats the 5 of the first. The control count stays at 4
        // although only two points are given.
        QTest::newRow("pan/tilt without shape")
            << "<VXEffect VXEType=\"4\"><VXEParams><VXEPanTiltPos VXEPosX=\"5\" VXEPosY=\"6\"/>"
               "<VXEPanTiltPos VXEPosY=\"9\"/></VXEParams></VXEffect>"
            << QStringList{"shape=0", "controls=4", "fade=600", "x=5,5", "y=6,9"};
        // 333 hundredths give a ratio of 3.33. The second record has no keys: its ratio and shape
        // values fall back to defaults, while its channel flag, type and number repeat those of
        // the first, hence 1,24,2 twice.
        QTest::newRow("curve precision and records")
            << "<VXEffect VXEType=\"3\" VXEPrecision=\"2\" VXELen=\"4000\"><VXEParams>"
               "<VXECurveParam VXERatio=\"333\" VXEActivChan=\"1\" VXEChanType=\"24\" VXEChanNum=\"2\"/>"
               "<VXECurveParam/></VXEParams></VXEffect>"
            << QStringList{"points=50", "pointTime=80", "ratio0=3.33", "ratio1=5", "param1=0,0,0,0,255,0,127,40",
                           "chan0=1,24,2", "chan1=1,24,2", "buffers=2"};
        // A type that is no number reads as 0. The empty second peg repeats colour and position of
        // the first. The third has a colour of two parts out of four, which gives 0|0|0|0 and not
        // the previous colour, but it still keeps the position 0.4.
        QTest::newRow("gradient pegs take the previous values")
            << "<VXEffect VXEType=\"1\" VXEGradType=\"x\"><VXEParams><VXEPeg VXEPegClr=\"1|2|3|4\" "
               "VXEPegPos=\"40\"/><VXEPeg/><VXEPeg VXEPegClr=\"1|2\"/></VXEParams></VXEffect>"
            << QStringList{"type=0", "pegs=1|2|3|4,1|2|3|4,0|0|0|0", "pos=0.4,0.4,0.4"};
        // A channel without a type and a preset without its second type are dropped whole, so the
        // two preset lists stay equally long. An explicit -1 counts as present.
        QTest::newRow("preset records without types")
            << "<VXEffect VXEType=\"5\"><VXEChannels><VXEChannel VXEType1=\"4\"/><VXEChannel/></VXEChannels>"
               "<VXEPresets><VXEPreset VXEType1=\"2\"/><VXEPreset VXEType1=\"3\" VXEType2=\"-1\"/></VXEPresets>"
               "</VXEffect>"
            << QStringList{"channels=4", "presets=3", "presetEffects=-1", "value=0", "percent=0,100", "dmx=0,255",
                           "modes=11"};
        QTest::newRow("matrix animation defaults")
            << "<VXEffect VXEType=\"10\"/>"
            << QStringList{"type=0", "flags=0100", "colors=", "intensity=100", "saturation=0"};
        // Without VXEMediaType the media type is 0, and the record is passed over.
        QTest::newRow("frames of a picture are ignored")
            << "<VXEffect VXEType=\"12\"><VXEParams><VXEPixmap VXEData=\"00\"/></VXEParams></VXEffect>"
            << QStringList{"media=0", "frames=0"};
        // Three records give two frames, both null: data that cannot be decoded still takes a
        // place in the list as a null image.
        QTest::newRow("broken frames")
            << "<VXEffect VXEType=\"12\" VXEMediaType=\"2\"><VXEParams><VXEPixmap VXEData=\"zz\"/>"
               "<VXEPixmap/><VXEPixmap VXEData=\"00000010789c\"/></VXEParams></VXEffect>"
            << QStringList{"media=2", "frames=2", "frame0=0x0", "frame1=0x0"};
    }
    void missingKeys()
    {
        QFETCH(QString, element);
        QFETCH(QStringList, expected);
        std::unique_ptr<CEffect> e = Read("<VXFile>" + element + "</VXFile>");
        QVERIFY(e);
        const QStringList d = Describe(e.get());
        // Tokens are matched whole, so size=1 would not pass for size=12.
        for (QString const& token : expected)
            if (!d.contains(token))
                QFAIL(qPrintable(QString("%1 not in %2").arg(token, d.join(' '))));
    }

    // A frame that would expand beyond its ceiling is not decoded.
    void frameCeiling()
    {
        // 16 MB of zeros compress to a short text, so the length of the attribute says nothing
        // about the size it would expand to.
        QByteArray big(16 * 1024 * 1024, '\0');
        QString text;
        CVXFile::WriteCompressedDmxBuffer(big, text);
        std::unique_ptr<CEffect> e = Read(
            QString("<VXFile><VXEffect VXEType=\"12\" VXEMediaType=\"2\"><VXEParams><VXEPixmap VXEData=\"%1\"/>"
                    "</VXEParams></VXEffect></VXFile>")
                .arg(text));
        QVERIFY(e);
        auto* media = static_cast<CMatrixMediaEffect*>(e.get());
        QCOMPARE(media->videoFrames.size(), 1);
        QVERIFY(media->videoFrames[0].isNull());
    }

    // What a read decodes is bounded: a frame by the size its header gives,
    // before decoding, the frames of an effect by what a recording keeps;
    // no allowance of the whole read refuses honest frames.
    void frameBounds_data()
    {
        // decoded holds one entry per frame expected in the effect: true for an image, false for a
        // null one that keeps its place. Its length is checked as well.
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::addColumn<QList<bool>>("decoded");
        const QByteArray small = BlankPng(100, 50);
        QTest::newRow("recorded size") << QList<QByteArray>{small} << QList<bool>{true};
        // The largest size still decoded: 1024 x 1024 is 1048576 pixels, and one more row, in the
        // next case, is refused.
        QTest::newRow("1024 x 1024") << QList<QByteArray>{BlankPng(1024, 1024)} << QList<bool>{true};
        QTest::newRow("1024 x 1025") << QList<QByteArray>{BlankPng(1024, 1025)} << QList<bool>{false};
        QTest::newRow("16384 x 16384") << QList<QByteArray>{BlankPng(16384, 16384)} << QList<bool>{false};
        QList<QByteArray> many;
        QList<bool> kept;
        // Five frames too many. They are expected to be absent, not null, so kept has exactly
        // MaxVideoFrames entries.
        for (int i = 0; i < CMatrixMediaEffect::MaxVideoFrames + 5; i++)
            many << small;
        for (int i = 0; i < CMatrixMediaEffect::MaxVideoFrames; i++)
            kept << true;
        QTest::newRow("more frames than a recording keeps") << many << kept;
        // Texts are skipped, decoded is only the pixel; scans past their
        // work are refused.
        QTest::newRow("texts, scans repeated")
            << QList<QByteArray>{TextPng(20, 7999000), WrittenJpeg(256, true, 5000), small}
            << QList<bool>{true, false, true};
        // Frames of 4 MB each (a frame's most), walked by the decoder whole,
        // past 64 MB together.
        const QByteArray padded = small + QByteArray(4 * 1024 * 1024 - small.size() - 64, '\0');
        // Each padded file is 64 bytes short of 4 MB, so sixteen of them stay just under 64 MB and
        // the seventeenth goes past it. All seventeen must still be decoded.
        QList<QByteArray> heavy;
        QList<bool> walked;
        for (int i = 0; i < 17; i++) {
            heavy << padded;
            walked << true;
        }
        QTest::newRow("picture files past 64 MB") << heavy << walked;
    }
    void frameBounds()
    {
        QFETCH(QList<QByteArray>, frames);
        QFETCH(QList<bool>, decoded);
        std::unique_ptr<CEffect> e = Read(MediaEffectXml(frames));
        QVERIFY(e);
        auto* media = static_cast<CMatrixMediaEffect*>(e.get());
        // Comparing the whole list shows which frame was refused and also that the frames after it
        // were still read.
        QList<bool> seen;
        for (QImage const& frame : media->videoFrames)
            seen << !frame.isNull();
        QCOMPARE(seen, decoded);
    }
};

TAVREX_TEST(TestEffectsFile)
#include "tst_effectsfile.moc"
