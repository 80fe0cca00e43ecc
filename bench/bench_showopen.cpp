// Open time per element: a show of N steps in one scene, of N empty scenes, of N
// fixtures, and a profile of N channels, for N = 1,000, 10,000 and 100,000;
// then a show of N elements of each kind a section reader walks, with the
// peak memory the open adds ("peak_MB"). The time per element ("per_element")
// must stay flat as N grows. Last, the shapes that fill the limits together
// ("BM_OpenLargest"): their open time and peak must stay near 10 s and 1 GB.
#include "BenchShow.h"
#include "base/UserFile.h"
#include "effects/EffectKinds.h"
#include "files/SectionParts.h"
#include "files/TavrexFile.h"
#include "show/Group.h"
#include "show/MainHooks.h"
#include "show/PictureLoader.h"
#include "show/Scene.h"
#include "show/TimeLine.h"
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include "BenchMain.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include "EncodedPictures.h"
#include "HostilePictures.h"
#include "LibJpegWriter.h"
#include "PeakMemory.h"
#include <png.h>
#include <tiffio.h>
#include <sys/resource.h>
#include <unistd.h>
#include <ctime>

namespace {

CFixtureProfile* DimmerProfile()
{
    return MakeBenchProfile({7}, {});
}

// Builds a show on the given universes, saves it and times opening it.
template <typename Build> void SaveAndOpen(benchmark::State& state, int universes, Build build)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("show.kv3"));
    {
        BenchShow bench(universes, 0);
        build(int(state.range(0)));
        QString error;
        if (!pShow->Save(path, &error))
            return state.SkipWithError(qPrintable(error));
    }
    BenchShow bench(universes, 0);
    for (auto _ : state)
        if (!pShow->Open(path))
            state.SkipWithError("open failed");
    state.counters["per_element"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_OpenSteps(benchmark::State& state)
{
    SaveAndOpen(state, 1, [](int n) {
        MakeScene(pShow->firstPage, {Patch(DimmerProfile(), 0, 0, 1, nullptr)}, n, 0, 40, 1);
    });
}

void BM_OpenScenes(benchmark::State& state)
{
    // Empty scenes: a scene writes some 40 attributes, so that the node
    // limit of a document takes about 24,000; 20,000 is the largest step.
    SaveAndOpen(state, 1, [](int n) {
        CFixture* fixture = Patch(DimmerProfile(), 0, 0, 1, nullptr);
        for (int i = 0; i < n; i++)
            MakeScene(pShow->firstPage, {fixture}, 0, 0, 40, i);
    });
}

void BM_OpenFixtures(benchmark::State& state)
{
    SaveAndOpen(state, int(state.range(0) + 511) / 512, [](int n) {
        CFixtureProfile* profile = DimmerProfile();
        for (int i = 0; i < n; i++)
            Patch(profile, i / 512, i % 512, i + 1, nullptr);
    });
}

void BM_OpenProfileChannels(benchmark::State& state)
{
    const int n = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("channels.kvp"));
    {
        BenchShow bench(1);
        QList<int> dimmers;
        for (int i = 0; i < n; i++)
            dimmers << 7;
        CFixtureProfile* profile = MakeBenchProfile(dimmers, {});
        if (!profile->SaveAs(path))
            return state.SkipWithError("save failed");
    }
    for (auto _ : state) {
        CFixtureProfile read;
        if (!read.Open(path, false))
            state.SkipWithError("open failed");
    }
    state.counters["per_element"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Hooks with a time line, so that its section is read too.
struct TimeLineHooks : CMainHooks {
    CTimeLineState state;
    CTimeLineState* GetTimeLineState() override { return &state; }
};

// A show document: a patch of one 1-channel fixture (id 1) and one
// 512-channel fixture (id 2), and one scene with one step over both; kinds
// add their elements into it.
QByteArray BaseShow()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("base.kv3"));
    BenchShow bench(4, 0);
    QList<int> wide;
    for (int k = 0; k < 512; k++)
        wide << 7;
    CFixture* small = Patch(DimmerProfile(), 0, 0, 1, nullptr);
    CFixture* large = Patch(MakeBenchProfile(wide, {}), 1, 0, 2, nullptr);
    MakeScene(pShow->firstPage, {small, large}, 1, 0, 40, 1);
    QByteArray xml;
    pShow->Save(path);
    CVXFile::UncompressBytes([&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }(), CVXFile::MaxDocumentBytes, xml);
    return xml;
}

// Puts text before the closing tag of a section, or a new section before
// the end of the document.
void Insert(QByteArray& xml, QByteArray const& section, QByteArray const& text)
{
    const int end = xml.indexOf("</" + section + ">");
    if (end >= 0) {
        xml.insert(end, text);
        return;
    }
    // Empty sections are written as one tag.
    const int tag = xml.indexOf("<" + section);
    if (tag >= 0) {
        const int close = xml.indexOf("/>", tag);
        xml.replace(close, 2, ">" + text + "</" + section + ">");
        return;
    }
    xml.insert(xml.lastIndexOf("</VXFile>"), "<" + section + ">" + text + "</" + section + ">");
}

QByteArray Repeat(int n, QByteArray const& element)
{
    return element.repeated(n);
}

QByteArray Numbered(int n, const char* format)
{
    QByteArray out;
    for (int i = 0; i < n; i++)
        out += QByteArray(format).replace("%1", QByteArray::number(i));
    return out;
}

struct Kind {
    const char* name;
    QByteArray (*build)(int n);
};

const char* const kEffectScene = "<VXEffScene VXName=\"E\"><VXEffect VXEType=\"2\"/>";

// Every list a section reader walks, at N elements.
const Kind kKinds[] = {
    {"pages", [](int n) { return Repeat(n, "<VXPage/>").prepend("VXPages:"); }},
    {"scenes", [](int n) { return Repeat(n, "<VXScene/>").prepend("VXScenes:"); }},
    {"step records", [](int n) {
         // One layout of n records on the 1-channel fixture, reused by a second step.
         QByteArray ids = QByteArray("1|1|").repeated(n);
         ids.chop(1);
         return "VXSteps:<VXStep><SData SIds=\"" + ids + "\" SLvl=\"\"/></VXStep><VXStep><SData SLvl=\"\"/></VXStep>";
     }},
    {"reused 512-channel steps", [](int n) {
         // One record of the 512-channel fixture, reused by n steps.
         return "VXSteps:<VXStep><SData SIds=\"2|512\" SLvl=\"\"/></VXStep>" + Repeat(n, "<VXStep><SData SLvl=\"\"/></VXStep>");
     }},
    {"groups", [](int n) { return Repeat(n, "<VXGroup/>").prepend("VXGroups:"); }},
    {"group fixtures", [](int n) {
         QByteArray ids = QByteArray("1|").repeated(n);
         ids.chop(1);
         return "VXGroups:<VXGroup VXFixtures=\"" + ids + "\"/>";
     }},
    {"group selection", [](int n) {
         QByteArray sel = QByteArray("1;1|").repeated(n);
         sel.chop(1);
         return "VXGroups:<VXGroup VXFixtures=\"1\" VXGrpSel=\"" + sel + "\"/>";
     }},
    {"sub-groups", [](int n) {
         return "VXGroups:<VXGroup VXFixtures=\"1\"><VXSubGroups>" + Repeat(n, "<VXSubGroup VXBeams=\"1;1\"/>")
             + "</VXSubGroups></VXGroup>";
     }},
    {"profile configs", [](int n) {
         return "VXGroups:<VXGroup><VXPresetConfigs>" + Numbered(n, "<VXProfileConfig VXFixtPath=\"p%1\"/>")
             + "</VXPresetConfigs></VXGroup>";
     }},
    {"preset configs", [](int n) {
         return "VXGroups:<VXGroup><VXPresetConfigs><VXProfileConfig VXFixtPath=\"\">"
             + Numbered(n, "<VXPresetConfig VXChannel=\"1\" VXChanIndType=\"%1\"/>")
             + "</VXProfileConfig></VXPresetConfigs></VXGroup>";
     }},
    {"effect scenes", [](int n) { return Repeat(n, "<VXEffScene/>").prepend("VXEffScenes:"); }},
    {"playing effects", [](int n) {
         return "VXEffScenes:" + QByteArray(kEffectScene) + "<VXPlayingEffects>" + Repeat(n, "<VXPlayingEffect/>")
             + "</VXPlayingEffects></VXEffScene>";
     }},
    {"effect fixtures", [](int n) {
         return "VXEffScenes:" + QByteArray(kEffectScene) + "<VXPlayingEffects><VXPlayingEffect><VXEFixts>"
             + Repeat(n, "<VXEFixt VXId=\"1\" VXESel=\"1\"/>") + "</VXEFixts></VXPlayingEffect></VXPlayingEffects></VXEffScene>";
     }},
    {"static levels", [](int n) {
         return "VXEffScenes:<VXEffScene VXName=\"E\"><VXEffect VXEType=\"2\"><VXStaticELevels><VXStaticEChannels>"
             + Repeat(n, "<VXStaticEChan VXUniverse=\"0\" VXChannel=\"1\" VXLevel=\"9\"/>")
             + "</VXStaticEChannels></VXStaticELevels></VXEffect></VXEffScene>";
     }},
    {"curve records", [](int n) {
         return "VXEffScenes:<VXEffScene VXName=\"E\"><VXEffect VXEType=\"3\"><VXEParams>" + Repeat(n, "<VXECurveParam/>")
             + "</VXEParams></VXEffect></VXEffScene>";
     }},
    {"fading buttons", [](int n) { return Repeat(n, "<VXFadingBut VXName=\"B\"/>").prepend("VXFadingButs:"); }},
    {"fading scenes", [](int n) {
         return "VXFadingButs:<VXFadingBut VXName=\"B\"><VXFBScenesIn>"
             + Repeat(n, "<VXFBSceneIn VXFBScPage=\"0\" VXFBScScene=\"0\"/>") + "</VXFBScenesIn></VXFadingBut>";
     }},
    {"time lines", [](int n) { return Repeat(n, "<VXTimeLine VXName=\"L\" Type=\"0\"/>").prepend("VXTimeLines:"); }},
    {"time blocks", [](int n) {
         return "VXTimeLines:<VXTimeLine VXName=\"L\" Type=\"0\"><VXTimeBlocks>"
             + Repeat(n, "<VXTimeBlock VXTBPage=\"0\" VXTBScene=\"0\"/>") + "</VXTimeBlocks></VXTimeLine>";
     }},
    {"time markers", [](int n) {
         return "VXTimeLines:<VXTimeMarkers>" + Repeat(n, "<VXTimeMarker VXTMTime=\"5\"/>") + "</VXTimeMarkers>";
     }},
    {"masks", [](int n) { return Repeat(n, "<VXMask VXName=\"M\"/>").prepend("VXMasks:"); }},
    {"mask levels", [](int n) {
         return "VXMasks:<VXMask VXName=\"M\">" + Repeat(n, "<VXMaskLevel VXUniverse=\"0\" VXChannel=\"1\" VXLevel=\"9\"/>")
             + "</VXMask>";
     }},
};

// The show of one kind at N elements, saved as a compressed show file.
QByteArray KindShow(Kind const& kind, int n)
{
    static const QByteArray base = BaseShow();
    QByteArray xml = base;
    const QByteArray built = kind.build(n);
    const int colon = built.indexOf(':');
    Insert(xml, built.left(colon), built.mid(colon + 1));
    return xml;
}

// Shapes that fill the limits together, each near the most a document may
// hold and a reader may build: what a small file can make an open cost.
QByteArray WithSceneName(QByteArray xml, int length)
{
    const int name = xml.indexOf("VXName=\"", xml.indexOf("<VXScene ")) + 8;
    xml.insert(name, QByteArray(length, 'N'));
    return xml;
}

QByteArray ReusedRecords(int records, int steps)
{
    static const QByteArray base = BaseShow();
    QByteArray xml = base;
    QByteArray ids = QByteArray("2|512|").repeated(records);
    ids.chop(1);
    Insert(xml, "VXSteps",
           "<VXStep><SData SIds=\"" + ids + "\" SLvl=\"\"/></VXStep>" + Repeat(steps, "<VXStep><SData SLvl=\"\"/></VXStep>"));
    return xml;
}

// Elements the readers do not know, before the end of the document: n of
// them, each with the given number of attributes of 64-character names.
QByteArray WithElements(QByteArray xml, int n, int attributes)
{
    QByteArray element = "<VXUnknown";
    for (int a = 0; a < attributes; a++)
        element += ' ' + QByteArray::number(a).rightJustified(64, 'a') + "=\"\"";
    element += "/>";
    xml.insert(xml.lastIndexOf("</VXFile>"), element.repeated(n));
    return xml;
}

// Pictures that cost their decoders the most a pixel within the bounds:
// noise (nothing for the coder to spare), at most what a file of those
// pixels may hold.
enum class Coding { ProgressiveCmyk, ArithmeticCmyk, ArithmeticGrey, ProgressiveGrey, Png16Interlaced };

struct Noise {
    quint64 state = 0x9e3779b97f4a7c15ull;
    unsigned Next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return unsigned(state);
    }
};

// Noise of `bits` on every `stride`-th sample, over a gradient.
struct Grain {
    int bits;
    int stride;
    unsigned Sample(Noise& noise, size_t x, size_t y) const
    {
        const unsigned grain = x % unsigned(stride) == 0 ? noise.Next() & ((1u << bits) - 1) : 0;
        return unsigned(x / 64 + y / 64 + grain) & 0xff;
    }
};

// A JPEG of libjpeg's own encoder, at the finest quantisation.
QByteArray NoiseJpeg(int width, int height, Coding coding, Grain grain)
{
    const bool grey = coding == Coding::ArithmeticGrey || coding == Coding::ProgressiveGrey;
    Noise noise;
    return LibJpegWrite(
        width, height, grey ? 1 : 4, grey ? JCS_GRAYSCALE : JCS_CMYK,
        [coding](jpeg_compress_struct& info) {
            jpeg_set_quality(&info, 100, TRUE);
            info.arith_code = coding == Coding::ArithmeticCmyk || coding == Coding::ArithmeticGrey;
            jpeg_simple_progression(&info);
        },
        [&](JDIMENSION y, std::vector<JSAMPLE>& row) {
            for (size_t x = 0; x < row.size(); x++)
                row[x] = JSAMPLE(grain.Sample(noise, x, y));
        });
}

// 16 bits a channel of RGBA, interlaced, every row Paeth-filtered: the
// decoder inflates eight bytes a pixel and undoes seven passes.
QByteArray NoisePng(int width, int height, Grain grain)
{
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return QByteArray();
    }
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<QByteArray*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), int(length));
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 16, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_ADAM7,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, 0, PNG_FILTER_PAETH);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    Noise noise;
    std::vector<png_byte> row(size_t(width) * 8);
    for (int pass = png_set_interlace_handling(png); pass > 0; pass--) {
        for (int y = 0; y < height; y++) {
            for (size_t x = 0; x < row.size(); x++)
                row[x] = png_byte(grain.Sample(noise, x / 8, size_t(y)));
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// What the picture files of one open were held to together when they were
// decoded inside it: the shapes below are sized by it still.
constexpr qint64 kFileAllowance = 64 << 20;

// The most costly picture of the coding at that size that n of them fit
// kFileAllowance: the noise is thinned until the file fits within
// `maxBytes` and its share of that, each step judged first on a strip of
// the picture.
QByteArray CostlyPicture(int width, int height, Coding coding, qint64 maxBytes, int n = 1)
{
    const int weight = coding == Coding::ArithmeticCmyk || coding == Coding::ArithmeticGrey ? 3 : 1;
    maxBytes = std::min(maxBytes, kFileAllowance / n / weight);
    const auto encode = [coding](int w, int h, Grain grain) {
        return coding == Coding::Png16Interlaced ? NoisePng(w, h, grain) : NoiseJpeg(w, h, coding, grain);
    };
    const int strip = std::max(64, height / 16);
    for (int stride = 1; stride <= 64; stride *= 2) {
        for (int bits = 8; bits > 0; bits--) {
            const Grain grain{bits, stride};
            if (strip < height && encode(width, strip, grain).size() * qint64(height) / strip > maxBytes * 95 / 100)
                continue;
            const QByteArray bytes = encode(width, height, grain);
            if (bytes.size() <= maxBytes)
                return bytes;
        }
    }
    return QByteArray();
}

QString WritePicture(QString const& folder, QString const& name, QByteArray const& bytes)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

QByteArray Attribute(QString const& text)
{
    return text.toHtmlEscaped().toUtf8();
}

// What a read may decode: pictures of the most pixels each, filling it.
constexpr qint64 kPictureBytes = 256 * 1024 * 1024;

// The reused records, as many as the model budget holds beside what the
// pictures are charged.
QByteArray RecordsBeside(qint64 pictureBytes)
{
    const qint64 spare = CVXFile::limits.modelBytes - pictureBytes - (16 << 20);
    return ReusedRecords(1000, int(spare / (1000 * ModelCost::Record(512))) - 1);
}

// n scenes whose buttons show the picture, each by a file of its own (a
// file is decoded once, whatever the scenes naming it).
QByteArray WithButtons(QByteArray xml, QString const& folder, QByteArray const& picture, int n, const char* suffix)
{
    QByteArray scenes;
    for (int i = 0; i < n; i++)
        scenes += "<VXScene VXName=\"P\" VXDefaultButPic=\"0\" VXButPic=\""
            + Attribute(WritePicture(folder, QStringLiteral("button%1.%2").arg(i).arg(QLatin1String(suffix)), picture))
            + "\"/>";
    Insert(xml, "VXScenes", scenes);
    return xml;
}

// n media frames of the picture in one effect scene.
QByteArray WithFrames(QByteArray xml, QByteArray const& picture, int n)
{
    QString text;
    CVXFile::WriteCompressedDmxBuffer(picture, text);
    Insert(xml, "VXEffScenes",
           "<VXEffScene VXName=\"E\"><VXEffect VXEType=\"12\" VXEMediaType=\"2\"><VXEParams>"
               + ("<VXEPixmap VXEData=\"" + text.toLatin1() + "\"/>").repeated(n) + "</VXEParams></VXEffect></VXEffScene>");
    return xml;
}

QByteArray WithBackground(QByteArray xml, QString const& folder, QByteArray const& picture, const char* suffix)
{
    Insert(xml, "VXGroups",
           "<VXGroup VXSceneDrawImageBack=\"1\" VXSceneImageBack=\""
               + Attribute(WritePicture(folder, QStringLiteral("back.%1").arg(QLatin1String(suffix)), picture)) + "\"/>");
    return xml;
}

constexpr int kButtonSide = 4096;
constexpr int kButtons = int(kPictureBytes / (4 * qint64(kButtonSide) * kButtonSide));
// Frames share the document's bound with everything else: their text (hex
// of the packed file) takes what is left beside the records.
constexpr int kFrameSide = 1024;
constexpr int kFrames = int(kPictureBytes / (4 * qint64(kFrameSide) * kFrameSide));
constexpr qint64 kFrameBytes = (CVXFile::MaxDocumentBytes / 2 - (2 << 20)) / kFrames;
constexpr int kBackSide = 8192;

QByteArray Buttons(QString const& folder, Coding coding, const char* suffix)
{
    const QByteArray picture =
        CostlyPicture(kButtonSide, kButtonSide, coding, UserFile::PictureFileBytes(UserFile::MaxPicturePixels), kButtons);
    // A button keeps its picture at the button's size: what the budget is
    // charged of it is small.
    return WithButtons(RecordsBeside(0), folder, picture, kButtons, suffix);
}

QByteArray Frames(Coding coding)
{
    static_assert(kFrameSide * kFrameSide <= CMatrixMediaEffect::MaxFramePixels, "a frame at its limit");
    return WithFrames(RecordsBeside(kPictureBytes), CostlyPicture(kFrameSide, kFrameSide, coding, kFrameBytes, kFrames), kFrames);
}

QByteArray Background(QString const& folder, Coding coding, const char* suffix)
{
    static_assert(qint64(kBackSide) * kBackSide == CGroup::MaxBackPixels, "a background at its limit");
    const QByteArray picture = CostlyPicture(kBackSide, kBackSide, coding, UserFile::PictureFileBytes(CGroup::MaxBackPixels));
    return WithBackground(RecordsBeside(kPictureBytes), folder, picture, suffix);
}

// A grey TIFF of one deflated strip of zeros, libtiff's reading of its
// directory against a walk of it by hand: the width and height written a
// second time as 16 x 16 after the ones libtiff takes.
QByteArray TwiceWrittenTiff(int width, int height)
{
    const QByteArray strip = qCompress(QByteArray(width * height, '\0'), 9).mid(4);
    return TiffOfEntries({{256, 4, 1, quint32(width)}, {256, 4, 1, 16}, {257, 4, 1, quint32(height)}, {257, 4, 1, 16},
                             {258, 3, 1, 8}, {259, 3, 1, 8}, {262, 3, 1, 1}, {273, 4, 1, TiffTail(10)}, {277, 3, 1, 1},
                             {279, 4, 1, quint32(strip.size())}},
        strip);
}

// A grey TIFF of 1 x height pixels in one deflated strip.
QByteArray TallTiff(int height)
{
    const QByteArray strip = qCompress(QByteArray(height, '\0'), 9).mid(4);
    return TiffOfEntries({{256, 4, 1, 1}, {257, 4, 1, quint32(height)}, {258, 3, 1, 8}, {259, 3, 1, 8}, {262, 3, 1, 1},
                             {273, 4, 1, TiffTail(8)}, {277, 3, 1, 1}, {279, 4, 1, quint32(strip.size())}},
        strip);
}

// A 1 x 1 TIFF whose unknown tags each declare `tagBytes` bytes, all the
// same ones of the file.
QByteArray TaggedTiff(int tags, quint32 tagBytes)
{
    QVector<TiffEntry> entries = {{256, 4, 1, 1}, {257, 4, 1, 1}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 1},
        {273, 4, 1, 0}, {277, 3, 1, 1}, {279, 4, 1, 1}};
    const quint32 values = TiffTail(8 + tags);
    entries[5].value = values + tagBytes;
    for (int i = 0; i < tags; i++)
        entries += {40000 + unsigned(i) % 25000, 1, tagBytes, values};
    return TiffOfEntries(entries, QByteArray(int(tagBytes) + 1, '\0'));
}

struct Shape {
    const char* name;
    // Pictures the show names are written into the folder.
    QByteArray (*build)(QString const& folder);
};

const Shape kLargest[] = {
    // 1,000 records of the 512-channel fixture reused by 800 steps (near
    // the budget) and a scene name of 60 MB (near the document's bound).
    {"reused records and a long name", [](QString const&) { return WithSceneName(ReusedRecords(1000, 800), 60'000'000); }},
    // The same records, and as many attributes at the bound as the node
    // limit holds (64 MB), or as many elements.
    {"reused records and attributes at the bound", [](QString const&) { return WithElements(ReusedRecords(1000, 800), 15'000, 64); }},
    {"reused records and nodes at the limit", [](QString const&) { return WithElements(ReusedRecords(1000, 800), 990'000, 0); }},
    {"reused records", [](QString const&) { return ReusedRecords(1000, 800); }},
    {"long name", [](QString const&) { return WithSceneName(ReusedRecords(1, 0), 60'000'000); }},
    {"attributes at the bound", [](QString const&) { return WithElements(ReusedRecords(1, 0), 15'000, 64); }},
    {"values of 1 MB", [](QString const&) {
         QByteArray xml = ReusedRecords(1, 0);
         xml.insert(xml.lastIndexOf("</VXFile>"), ("<VXUnknown a=\"" + QByteArray(1'000'000, 'N') + "\"/>").repeated(60));
         return xml;
     }},
    // The read's picture allowance filled by one kind of picture, each at
    // its pixel limit, beside records that fill the rest of the budget.
    {"records and 4096 buttons of progressive CMYK", [](QString const& f) { return Buttons(f, Coding::ProgressiveCmyk, "jpg"); }},
    {"records and 4096 buttons of arithmetic CMYK", [](QString const& f) { return Buttons(f, Coding::ArithmeticCmyk, "jpg"); }},
    {"records and 4096 buttons of 16-bit PNG", [](QString const& f) { return Buttons(f, Coding::Png16Interlaced, "png"); }},
    // Each file at its own bound: the later ones pass the read's file
    // allowance and are refused before they are read.
    {"records and 4096 buttons past the allowance", [](QString const& f) {
         const QByteArray picture = CostlyPicture(kButtonSide, kButtonSide, Coding::ProgressiveCmyk,
                                                  UserFile::PictureFileBytes(UserFile::MaxPicturePixels) / 2);
         return WithButtons(RecordsBeside(0), f, picture, kButtons, "jpg");
     }},
    {"records and frames of arithmetic CMYK", [](QString const&) { return Frames(Coding::ArithmeticCmyk); }},
    {"records and frames of 16-bit PNG", [](QString const&) { return Frames(Coding::Png16Interlaced); }},
    {"records and background of progressive grey", [](QString const& f) { return Background(f, Coding::ProgressiveGrey, "jpg"); }},
    {"records and background of arithmetic grey", [](QString const& f) { return Background(f, Coding::ArithmeticGrey, "jpg"); }},
    {"records and background of 16-bit PNG", [](QString const& f) { return Background(f, Coding::Png16Interlaced, "png"); }},
    // 16-bit RGBA TIFFs of one deflated row a strip, at their limits.
    {"records and background of 16-bit TIFF", [](QString const& f) {
         return WithBackground(RecordsBeside(kPictureBytes), f,
                               LibTiff(kBackSide, kBackSide, PHOTOMETRIC_RGB, 4, 16, COMPRESSION_ADOBE_DEFLATE), "tif");
     }},
    {"records and 4096 buttons of 16-bit TIFF", [](QString const& f) {
         return WithButtons(RecordsBeside(0), f,
                            LibTiff(kButtonSide, kButtonSide, PHOTOMETRIC_RGB, 4, 16, COMPRESSION_ADOBE_DEFLATE), kButtons,
                            "tif");
     }},
    // TIFFs whose directory a walk by hand reads otherwise than libtiff,
    // or that make libtiff hold much: each charged and refused by what
    // libtiff reads.
    {"750 frames of a twice-written 1024 x 1024 TIFF", [](QString const&) {
         return WithFrames(ReusedRecords(1, 0), TwiceWrittenTiff(1024, 1024), 750);
     }},
    {"frame of 4000 TIFF tags of 4 MB", [](QString const&) {
         return WithFrames(ReusedRecords(1, 0), TaggedTiff(4000, 4 << 20), 1);
     }},
    {"background of a 1 x 67108864 TIFF", [](QString const& f) {
         return WithBackground(ReusedRecords(1, 0), f, TallTiff(int(CGroup::MaxBackPixels)), "tif");
     }},
    {"20 buttons of a twice-written 4096 x 4096 TIFF", [](QString const& f) {
         return WithButtons(ReusedRecords(1, 0), f, TwiceWrittenTiff(kButtonSide, kButtonSide), 20, "tif");
     }},
    // Every kind at once, with nodes at the limit: past the allowance the
    // later pictures are refused, each after its header only.
    {"nodes records background buttons and frames", [](QString const& f) {
         QByteArray xml = WithElements(RecordsBeside(kPictureBytes), 900'000, 0);
         xml = WithBackground(xml, f, CostlyPicture(kBackSide, kBackSide, Coding::Png16Interlaced, UserFile::PictureFileBytes(CGroup::MaxBackPixels)), "png");
         xml = WithButtons(xml, f, CostlyPicture(kButtonSide, kButtonSide, Coding::ArithmeticCmyk, UserFile::PictureFileBytes(UserFile::MaxPicturePixels), kButtons), kButtons, "jpg");
         return WithFrames(xml, CostlyPicture(kFrameSide, kFrameSide, Coding::ArithmeticCmyk, kFrameBytes, kFrames), kFrames);
     }},
};

// ------------------------------------------------------------ photos

// A JPEG of one Huffman-coded grey scan whose every block holds all 63
// coefficients at +1 or -1 (one bit of code each, one of sign): the most
// coded data a block of one scan holds, decoded at an eighth of each side.
QByteArray DenseOneScanJpeg(int width, int height)
{
    const auto segment = [](uchar marker, QByteArray const& data) {
        const int length = data.size() + 2;
        return QByteArray(1, '\xff') + char(marker) + char(length >> 8) + char(length & 0xff) + data;
    };
    const auto be16 = [](int v) { return QByteArray(1, char(v >> 8)) + char(v & 0xff); };
    QByteArray out = QByteArray("\xff\xd8", 2) + segment(0xdb, QByteArray(1, '\0') + QByteArray(64, '\1'))
        + segment(0xc0, QByteArray(1, 8) + be16(height) + be16(width) + QByteArray("\x01\x01\x11\x00", 4))
        // DC: the one code "0", a difference of 0; AC: the one code "0",
        // run 0 and one bit.
        + segment(0xc4, QByteArray(1, '\x00') + QByteArray(1, 1) + QByteArray(15, '\0') + QByteArray(1, '\x00'))
        + segment(0xc4, QByteArray(1, '\x10') + QByteArray(1, 1) + QByteArray(15, '\0') + QByteArray(1, '\x01'))
        + segment(0xda, QByteArray("\x01\x01\x00\x00\x3f\x00", 6));
    const qint64 blocks = qint64((width + 7) / 8) * ((height + 7) / 8);
    out.reserve(int(out.size() + blocks * 16 + blocks / 16 + 16));
    Noise noise;
    unsigned bits = 0;
    int count = 0;
    const auto put = [&](unsigned bit) {
        bits = bits << 1 | bit;
        if (++count == 8) {
            out += char(bits);
            if (bits == 0xff)
                out += '\0';
            bits = 0;
            count = 0;
        }
    };
    for (qint64 b = 0; b < blocks; b++) {
        put(0);
        unsigned signs = noise.Next();
        for (int k = 0; k < 63; k++) {
            if (k == 32)
                signs = noise.Next();
            put(0);
            put(signs >> (k & 31) & 1);
        }
    }
    while (count)
        put(1);
    return out + QByteArray("\xff\xd9", 2);
}

// A camera's photo of about 2.2 MB: 4.4 megapixels of one Huffman scan,
// with a thumbnail in its EXIF segment.
QByteArray CameraPhoto()
{
    return WithExif(GrainyPhotoJpeg(2600, 1700), 1, GrainyPhotoJpeg(160, 120));
}

// A PNG of 4096 x 4096 padded past its end to 68 MB: past the read's
// file allowance, within what one picture file may be.
QByteArray PaddedPng()
{
    QImage picture(4096, 4096, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes + QByteArray(68'000'000 - bytes.size(), '\0');
}

// Scenes whose buttons name the given files, in turn.
QByteArray WithButtonFiles(QByteArray xml, QStringList const& paths)
{
    QByteArray scenes;
    for (QString const& path : paths)
        scenes += "<VXScene VXName=\"P\" VXDefaultButPic=\"0\" VXButPic=\"" + Attribute(path) + "\"/>";
    Insert(xml, "VXScenes", scenes);
    return xml;
}

struct PhotoShape {
    const char* name;
    QByteArray (*build)(QString const& folder);
};

// n files of the same bytes, each a name of its own: the first written,
// the others hard links to it where the disk allows (a file to the
// program, decoded each, without n copies on the disk).
QStringList LinkedCopies(QString const& folder, QString const& name, QByteArray const& bytes, int n)
{
    QStringList paths;
    const QString first = WritePicture(folder, name + QStringLiteral("0"), bytes);
    paths << first;
    for (int i = 1; i < n; i++) {
        const QString path = folder + QLatin1Char('/') + name + QString::number(i);
        QFile::remove(path);
        if (::link(QFile::encodeName(first).constData(), QFile::encodeName(path).constData()) != 0)
            WritePicture(folder, name + QString::number(i), bytes);
        paths << path;
    }
    return paths;
}

const PhotoShape kPhotos[] = {
    // A phone's photos, one file each, as an honest show names them: all
    // shown, none holding the open.
    {"1024 buttons of 12 MP phone photos", [](QString const& f) {
         return WithButtonFiles(BaseShow(), LinkedCopies(f, QStringLiteral("phone.jpg"), GrainyPhotoJpeg(4000, 3000), 1024));
     }},
    // The same scenes with the default look: the open without pictures.
    {"1024 buttons of the default look", [](QString const&) {
         QByteArray scenes;
         for (int i = 0; i < 1024; i++)
             scenes += "<VXScene VXName=\"P\"/>";
         QByteArray xml = BaseShow();
         Insert(xml, "VXScenes", scenes);
         return xml;
     }},
    {"30 buttons of 48 MP progressive photos", [](QString const& f) {
         return WithButtonFiles(BaseShow(), LinkedCopies(f, QStringLiteral("48mp.jpg"), GrainyPhotoJpeg(8000, 6000, true), 30));
     }},
    // One file named by 100 buttons: refused once, told once.
    {"100 buttons naming one 67 MB picture past the allowance", [](QString const& f) {
         QStringList paths;
         const QString path = WritePicture(f, QStringLiteral("large.png"), PaddedPng());
         for (int i = 0; i < 100; i++)
             paths << path;
         return WithButtonFiles(BaseShow(), paths);
     }},
    {"40 camera photos beside a 30 MB background", [](QString const& f) {
         const QByteArray photo = CameraPhoto();
         QStringList paths;
         for (int i = 0; i < 40; i++)
             paths << WritePicture(f, QStringLiteral("photo%1.jpg").arg(i), photo + QByteArray(1 + i, '\0'));
         const QByteArray back = GrainyPhotoJpeg(7800, 7800);
         return WithBackground(WithButtonFiles(BaseShow(), paths), f,
             back + QByteArray(std::max(0, 30 * 1024 * 1024 - back.size()), '\0'), "jpg");
     }},
    {"24 MP progressive 4:4:4 and 50 MP progressive 4:2:0 buttons", [](QString const& f) {
         return WithButtonFiles(BaseShow(),
             {WritePicture(f, QStringLiteral("24.jpg"), GrainyPhotoJpeg(6000, 4000, true, true)),
                 WritePicture(f, QStringLiteral("50.jpg"), GrainyPhotoJpeg(8688, 5792, true))});
     }},
    // A background stored turned, as phones write their photos: turned as
    // it is decoded, it takes what it would stored as seen.
    {"8192 x 8192 JPEG background stored turned", [](QString const& f) {
         return WithBackground(BaseShow(), f, WithExif(GradientJpeg(8192, 8192), 6), "jpg");
     }},
    {"8192 x 8192 TIFF background stored turned", [](QString const& f) {
         return WithBackground(BaseShow(), f, TurnedRgbTiff(8192, 8192, 6), "tif");
     }},
    // The most a read takes of pictures: four dense one-scan JPEG buttons
    // of 62 MB, each charged a share, beside a tall TIFF background (a
    // column of 16, a libtiff call a strip) small enough to leave three of
    // them the allowance, and buttons at the arithmetic visit cap, with
    // records filling the budget.
    {"largest: dense one-scan buttons, a tall TIFF and arithmetic buttons", [](QString const& f) {
         const QByteArray dense = DenseOneScanJpeg(16000, 15560);
         QStringList paths;
         for (int i = 0; i < 4; i++)
             paths << WritePicture(f, QStringLiteral("dense%1.jpg").arg(i), dense + QByteArray(i, '\0'));
         const QByteArray arithmetic = ArithmeticRefinements(2048, 4, 7);
         for (int i = 0; i < 1000; i++)
             paths << WritePicture(f, QStringLiteral("arith%1.jpg").arg(i), arithmetic + QByteArray(i, '\0'));
         return WithBackground(WithButtonFiles(RecordsBeside(CGroup::MaxBackPixels * 4), paths), f,
             LibTiff(16, int(CGroup::MaxBackPixels / 64), PHOTOMETRIC_MINISBLACK, 1, 8, COMPRESSION_ADOBE_DEFLATE, 4096),
             "tif");
     }},
};

// Hostile pictures within every header check (issue 153), each refused
// with its reason or charged what it costs: the show opens within 5 s of
// CPU and 400 MB; all mixed with the costliest pictures a byte, within
// 10 s.
QStringList PictureFiles(QString const& folder, QString const& name, QByteArray const& bytes, int n)
{
    QStringList paths;
    for (int i = 0; i < n; i++)
        paths << WritePicture(folder, QStringLiteral("%1%2").arg(name).arg(i), bytes);
    return paths;
}

const PhotoShape kHostile[] = {
    {"1024 buttons of a 1 x 65536 RGBA TIFF of one LZW strip", [](QString const& f) {
         return WithButtonFiles(BaseShow(), LinkedCopies(f, QStringLiteral("strip.tif"),
             LibTiff(1, 65536, PHOTOMETRIC_RGB, 4, 8, COMPRESSION_LZW, 65536), 1024));
     }},
    {"64 buttons of a 66 KB 1 x 1 GIF of ever longer codes and 4 of its 1 MB form", [](QString const& f) {
         QStringList paths = LinkedCopies(f, QStringLiteral("long.gif"), LongStringsGif(66 << 10), 64);
         paths += LinkedCopies(f, QStringLiteral("longer.gif"), LongStringsGif(1 << 20), 4);
         return WithButtonFiles(BaseShow(), paths);
     }},
    {"128 buttons of a 186-byte 1 x 524288 TIFF of one-row strips", [](QString const& f) {
         return WithButtonFiles(BaseShow(), PictureFiles(f, QStringLiteral("rows.tif"), ShortListTiff(524288), 128));
     }},
    {"64 buttons of an 8192 x 8192 progressive JPEG of 16 nearly empty scans", [](QString const& f) {
         return WithButtonFiles(BaseShow(), PictureFiles(f, QStringLiteral("scans.jpg"), EmptyScansJpeg(8192, 16), 64));
     }},
    {"8 buttons of a 1 x 4096 TIFF of strips overlapping on 1 MB", [](QString const& f) {
         return WithButtonFiles(BaseShow(), PictureFiles(f, QStringLiteral("overlap.tif"), OverlappingStripsTiff(4096, 1 << 20), 8));
     }},
    {"a button and a background of a TIFF of 1024 tags of 1 MB at byte 7", [](QString const& f) {
         const QByteArray tiff = InsideHeaderTiff(1024, 1 << 20);
         return WithBackground(WithButtonFiles(BaseShow(), PictureFiles(f, QStringLiteral("inside.tif"), tiff, 1)), f, tiff, "tif");
     }},
    // The costliest pictures a charged byte first (progressive CMYK noise,
    // filling the allowance), then every shape above, 1 x 524288 TIFFs of
    // one-row strips in full lists and LZW TIFFs read a row a call.
    {"largest mixed: noise buttons, then every hostile shape", [](QString const& f) {
         QStringList paths = PictureFiles(f, QStringLiteral("noise.jpg"),
             CostlyPicture(kButtonSide, kButtonSide, Coding::ProgressiveCmyk,
                 UserFile::PictureFileBytes(UserFile::MaxPicturePixels), 4),
             4);
         paths += PictureFiles(f, QStringLiteral("rows.tif"), ShortListTiff(524288), 128);
         paths += PictureFiles(f, QStringLiteral("scans.jpg"), EmptyScansJpeg(8192, 16), 64);
         paths += PictureFiles(f, QStringLiteral("overlap.tif"), OverlappingStripsTiff(4096, 1 << 20), 8);
         paths += PictureFiles(f, QStringLiteral("listed.tif"), OneRowStripsTiff(1, 524288), 16);
         paths += PictureFiles(f, QStringLiteral("lzw.tif"), LibTiff(1, 1 << 20, PHOTOMETRIC_MINISBLACK, 1, 16, COMPRESSION_LZW, 1 << 20), 8);
         const QByteArray inside = InsideHeaderTiff(1024, 1 << 20);
         paths += PictureFiles(f, QStringLiteral("inside.tif"), inside, 1);
         return WithBackground(WithButtonFiles(BaseShow(), paths), f, inside, "tif");
     }},
};

// What one button picture costs to decode for what a read charges it:
// the CPU time per charged MB ("ms_per_MB"), and per coefficient visit
// its scans may take for an arithmetic-coded one.
struct ButtonPicture {
    const char* name;
    QByteArray (*make)();
};

const ButtonPicture kButtonPictures[] = {
    {"dense one-scan 62 MB", [] { return DenseOneScanJpeg(16000, 15560); }},
    {"camera photo", [] { return CameraPhoto(); }},
    {"progressive CMYK noise", [] {
         return CostlyPicture(kButtonSide, kButtonSide, Coding::ProgressiveCmyk,
             UserFile::PictureFileBytes(UserFile::MaxPicturePixels), kButtons);
     }},
    {"arithmetic CMYK at the visit cap", [] { return ArithmeticRefinements(2048, 4, 7); }},
    {"arithmetic CMYK noise", [] {
         return CostlyPicture(kButtonSide, kButtonSide, Coding::ArithmeticCmyk,
             UserFile::PictureFileBytes(UserFile::MaxPicturePixels), kButtons);
     }},
    // A call a strip or tile, each charged beside the bytes.
    {"1 x 524288 TIFF of one-row strips", [] { return OneRowStripsTiff(1, 524288); }},
    {"1 x 524288 TIFF of one-row LZW strips", [] { return OneRowStripsTiff(1, 524288, true); }},
    {"16 x 262144 TIFF of one-row LZW strips", [] { return OneRowStripsTiff(16, 262144, true); }},
    {"50 MP progressive 4:2:0", [] { return GrainyPhotoJpeg(8688, 5792, true); }},
    // Charged the blocks its scans walk.
    {"8192 x 8192 progressive of 16 nearly empty scans", [] { return EmptyScansJpeg(8192, 16); }},
    // Refused: libtiff's lists past what the file holds; strips that
    // overlap; a directory inside the header.
    {"186-byte 1 x 524288 TIFF of one-row strips", [] { return ShortListTiff(524288); }},
    {"1 x 4096 TIFF of strips overlapping on 1 MB", [] { return OverlappingStripsTiff(4096, 1 << 20); }},
    {"TIFF of 1024 tags of 1 MB at byte 7", [] { return InsideHeaderTiff(1024, 1 << 20); }},
};

double CpuSeconds();

void BM_DecodeButton(benchmark::State& state, ButtonPicture const& kind)
{
    const QByteArray bytes = kind.make();
    const QSize button(CScene::ButtonPictureWidth, CScene::ButtonPictureHeight);
    const qint64 charged = UserFile::PictureWork(bytes, button);
    double cpu = 0;
    bool decoded = false;
    QString why;
    for (auto _ : state) {
        const double start = CpuSeconds();
        decoded = !UserFile::DecodePicture(bytes, UserFile::MaxPicturePixels, button, &why).isNull();
        cpu = CpuSeconds() - start;
    }
    state.counters["file_MB"] = double(bytes.size()) / (1 << 20);
    state.counters["charged_MB"] = double(charged) / (1 << 20);
    state.counters["ms_per_MB"] = 1000 * cpu / (double(charged) / (1 << 20));
    state.counters["cpu_ms"] = 1000 * cpu;
    state.counters["decoded"] = decoded;
    if (!decoded)
        state.SetLabel(why.toStdString());
}

// The pictures a show's open did not show, as told; and the background a
// fixture view shows, held as the window holds it until a show is dropped.
struct PictureHooks : CMainHooks {
    CTimeLineState state;
    CTimeLineState* GetTimeLineState() override { return &state; }
    QString told;
    void ShowPictureStatus(QString const& text) override { told = text; }
    QImage shown;
    void UpdateShow() override
    {
        for (CGroup* group : pShow->groups)
            if (!group->BackPicture().isNull())
                shown = group->BackPicture();
    }
    void ReleaseBackground() override { shown = QImage(); }
};

double CpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

double ThreadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// Opens the show, then again as a second File > Open does (the first show
// open, its pictures kept), each time waiting for the pictures the open
// started: each open's CPU time on the GUI thread (to output-ready), the
// pictures' CPU on the worker, the process's peak memory meanwhile, and the
// buttons the second shows.
void BM_OpenPhotos(benchmark::State& state, PhotoShape const& shape)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("show.kv3"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(CVXFile::CompressBytes(shape.build(dir.path())));
    }
    PictureHooks hooks;
    CMainHooks* oldHooks = pMainWnd;
    pMainWnd = &hooks;
    double cpu[2] = {};
    double pictureCpu[2] = {};
    long peak[2] = {};
    ShowPictures::Tally tally;
    int buttons = 0, shown = 0;
    bool opened = false;
    {
        BenchShow bench(4, 0);
        for (auto _ : state) {
            state.PauseTiming();
            pShow->New();
            state.ResumeTiming();
            for (int open = 0; open < 2; open++) {
                ResetPeak();
                const double start = ThreadCpuSeconds();
                opened = pShow->Open(path);
                cpu[open] = ThreadCpuSeconds() - start;
                ShowPictures::WaitForAll();
                tally = ShowPictures::BatchTally();
                pictureCpu[open] = tally.cpuSeconds;
                peak[open] = PeakKb();
            }
        }
        for (CPage* page : pShow->pages)
            for (CScene* scene : page->scenes) {
                buttons += !scene->defaultButPic;
                shown += !scene->defaultButPic && !scene->useDefaultButPic;
            }
        state.counters["background"] = pShow->groups.size() > 1 && !pShow->groups.last()->BackPicture().isNull();
    }
    pMainWnd = oldHooks;
    state.counters["cpu_s"] = cpu[0];
    state.counters["pictures_cpu_s"] = pictureCpu[0];
    state.counters["peak_MB"] = double(peak[0]) / 1024.0;
    state.counters["cpu2_s"] = cpu[1];
    state.counters["pictures2_cpu_s"] = pictureCpu[1];
    state.counters["peak2_MB"] = double(peak[1]) / 1024.0;
    state.counters["opened"] = opened ? 1 : 0;
    state.counters["buttons"] = buttons;
    state.counters["shown"] = shown;
    state.counters["refused"] = tally.refused;
    state.counters["told"] = hooks.told.count(QStringLiteral("large.png"));
    if (!hooks.told.isEmpty())
        state.SetLabel(hooks.told.left(160).toStdString());
}

// Opens the document as a compressed show file through the show's Open,
// with the peak memory the open adds.
template <typename Build> void OpenDocument(benchmark::State& state, Build build)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("show.kv3"));
    const QByteArray xml = build(dir.path());
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(CVXFile::CompressBytes(xml));
    }
    TimeLineHooks hooks;
    CMainHooks* oldHooks = pMainWnd;
    pMainWnd = &hooks;
    long peak = 0;
    bool opened = true;
    {
        BenchShow bench(4, 0);
        for (auto _ : state) {
            state.PauseTiming();
            pShow->New();
            ResetPeak();
            const long before = PeakKb();
            state.ResumeTiming();
            opened = pShow->Open(path);
            state.PauseTiming();
            peak = std::max(peak, PeakKb() - before);
            state.ResumeTiming();
        }
    }
    pMainWnd = oldHooks;
    state.counters["peak_MB"] = double(peak) / 1024.0;
    state.counters["opened"] = opened ? 1 : 0;
    state.counters["file_KB"] = double(CVXFile::CompressBytes(xml).size()) / 1024.0;
}

void BM_OpenKind(benchmark::State& state, Kind const& kind)
{
    const int n = int(state.range(0));
    OpenDocument(state, [&](QString const&) { return KindShow(kind, n); });
    state.counters["per_element"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

const bool kindsRegistered = [] {
    for (Kind const& kind : kKinds)
        benchmark::RegisterBenchmark((std::string("BM_OpenKind/") + kind.name).c_str(), BM_OpenKind, kind)
            ->Arg(1000)
            ->Arg(10000)
            ->Arg(100000)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    for (ButtonPicture const& kind : kButtonPictures)
        benchmark::RegisterBenchmark((std::string("BM_DecodeButton/") + kind.name).c_str(), BM_DecodeButton, kind)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    for (PhotoShape const& shape : kPhotos)
        benchmark::RegisterBenchmark((std::string("BM_OpenPhotos/") + shape.name).c_str(), BM_OpenPhotos, shape)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    for (PhotoShape const& shape : kHostile)
        benchmark::RegisterBenchmark((std::string("BM_OpenHostile/") + shape.name).c_str(), BM_OpenPhotos, shape)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    for (Shape const& shape : kLargest)
        benchmark::RegisterBenchmark((std::string("BM_OpenLargest/") + shape.name).c_str(),
                                     [&shape](benchmark::State& state) { OpenDocument(state, shape.build); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    return true;
}();

} // namespace

BENCHMARK(BM_OpenSteps)->Arg(1000)->Arg(10000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenScenes)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenFixtures)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenProfileChannels)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// --open=PATH opens one show on 4 universes and prints whether it opened, the
// time taken and the peak memory of the process. --write=KIND,N,PATH writes
// the show of N elements of a kind above, or a largest shape (N ignored)
// with the pictures it names beside it.
int main(int argc, char** argv)
{
    UseOffscreenPlatform();
    QGuiApplication app(argc, argv);
    for (int i = 1; i < argc; i++) {
        if (std::strncmp(argv[i], "--write=", 8) == 0) {
            const QStringList parts = QString::fromLocal8Bit(argv[i] + 8).split(',');
            for (Kind const& kind : kKinds) {
                if (parts.size() != 3 || parts[0] != QLatin1String(kind.name))
                    continue;
                QFile file(parts[2]);
                if (!file.open(QIODevice::WriteOnly))
                    return 1;
                file.write(CVXFile::CompressBytes(KindShow(kind, parts[1].toInt())));
                return 0;
            }
            for (Shape const& shape : kLargest) {
                QFile file(parts.value(2));
                if (parts.size() == 3 && parts[0] == QLatin1String(shape.name) && file.open(QIODevice::WriteOnly)) {
                    file.write(CVXFile::CompressBytes(shape.build(QFileInfo(file).absolutePath())));
                    return 0;
                }
            }
            // The picture shows, by name: "--write=NAME,,PATH".
            std::vector<PhotoShape> photos(std::begin(kPhotos), std::end(kPhotos));
            photos.insert(photos.end(), std::begin(kHostile), std::end(kHostile));
            for (PhotoShape const& shape : photos) {
                QFile file(parts.value(2));
                if (parts.size() == 3 && parts[0] == QLatin1String(shape.name) && file.open(QIODevice::WriteOnly)) {
                    file.write(CVXFile::CompressBytes(shape.build(QFileInfo(file).absolutePath())));
                    return 0;
                }
            }
            return 1;
        }
        if (std::strncmp(argv[i], "--open=", 7) != 0)
            continue;
        BenchShow bench(4, 0);
        PictureHooks hooks;
        CMainHooks* oldHooks = pMainWnd;
        pMainWnd = &hooks;
        QElapsedTimer timer;
        timer.start();
        const bool opened = pShow->Open(QString::fromLocal8Bit(argv[i] + 7));
        // The output goes on from here; the pictures arrive beside it.
        const qint64 ms = timer.elapsed();
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%s in %lld ms, peak %ld MB\n", opened ? "opened" : "refused", ms, usage.ru_maxrss / 1024);
        const bool arrived = ShowPictures::WaitForAll(3'600'000);
        const qint64 all = timer.elapsed();
        const ShowPictures::Tally tally = ShowPictures::BatchTally();
        getrusage(RUSAGE_SELF, &usage);
        const auto seconds = [](timeval t) { return double(t.tv_sec) + 1e-6 * double(t.tv_usec); };
        std::printf("pictures: %d shown, %d refused, %.2f s of CPU, %s in %lld ms, peak %ld MB, process CPU %.2f s\n",
            tally.shown, tally.refused, tally.cpuSeconds, arrived ? "all arrived" : "not all arrived", all,
            usage.ru_maxrss / 1024, seconds(usage.ru_utime) + seconds(usage.ru_stime));
        if (!hooks.told.isEmpty())
            std::printf("told: %s\n", qPrintable(hooks.told.left(300)));
        pMainWnd = oldHooks;
        return 0;
    }
    return RunBenchmarks(argc, argv);
}
