// Times saving and opening a show whose scene holds effect runs: a Rainbow
// and a 200-frame scrolling text on a 32 x 32 matrix, and a 200-point curve
// on 512 dimmers. Opening recomputes every run. Reading documents made to
// cost the reader much.
// --save-show=PATH writes the README's demo show to PATH and exits.
#include "DemoShow.h"
#include "files/VXFile.h"
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextCodec>
#include "BenchMain.h"
#include <benchmark/benchmark.h>
#include <cstring>

namespace {
void BM_SaveShowWithEffects(benchmark::State& state)
{
    BenchShow bench(7);
    BuildEffectsShow(bench);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("show.kv3"));
    for (auto _ : state)
        if (!pShow->Save(path))
            state.SkipWithError("save failed");
    state.counters["steps"] = pShow->firstPage->scenes.first()->steps.size();
}

void BM_OpenShowWithEffects(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("show.kv3"));
    {
        BenchShow bench(7);
        BuildEffectsShow(bench);
        pShow->Save(path);
    }
    BenchShow bench(7);
    for (auto _ : state)
        if (!pShow->Open(path))
            state.SkipWithError("open failed");
    state.counters["steps"] = pShow->firstPage->scenes.value(0) ? pShow->firstPage->scenes[0]->steps.size() : 0;
}
}

// Documents within every limit that the reader must refuse or read fast:
// 0, 62 nested elements each declaring 64 namespace prefixes, then 900,000
// empty elements; 1, a tag of 20,000 attributes in an EBCDIC encoding named
// by the declaration; 2, the same tag in UTF-16 after a character whose low
// byte is a quote.
void BM_ReadHostileDocument(benchmark::State& state)
{
    QByteArray tag = "<VXScene";
    for (int i = 0; i < 20000; i++)
        tag += " a" + QByteArray::number(i) + "=\"1\"";
    tag += "/>";
    QByteArray xml;
    switch (state.range(0)) {
    case 0:
        xml = "<VXFile>";
        for (int level = 0; level < 62; level++) {
            xml += "<n";
            for (int i = 0; i < 64; i++)
                xml += " xmlns:p" + QByteArray::number(i) + "=\"urn:" + QByteArray::number(level) + "\"";
            xml += ">";
        }
        xml += QByteArray("<e/>").repeated(900000) + QByteArray("</n>").repeated(62) + "</VXFile>";
        break;
    case 1:
        xml = "<?xml version=\"1.0\" encoding=\"IBM037\"?>"
            + QTextCodec::codecForName("IBM037")->fromUnicode(QString::fromLatin1("<VXFile>" + tag + "</VXFile>"));
        break;
    default: {
        const QString text = QStringLiteral("<VXFile a=\"\u0922\">") + QString::fromLatin1(tag + "</VXFile>");
        xml = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        break;
    }
    }
    const QByteArray packed = CVXFile::CompressBytes(xml);
    for (auto _ : state) {
        CVXFile file;
        QString error;
        benchmark::DoNotOptimize(file.ReadBytes(packed, CVXFile::StorageCompressed, error));
    }
    state.counters["stored bytes"] = packed.size();
}

BENCHMARK(BM_SaveShowWithEffects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadHostileDocument)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenShowWithEffects)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    UseOffscreenPlatform();
    QGuiApplication app(argc, argv);
    for (int i = 1; i < argc; i++)
        if (std::strncmp(argv[i], "--save-show=", 12) == 0) {
            return SaveDemoShow(QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[i] + 12))) ? 0 : 1;
        }
    return RunBenchmarks(argc, argv);
}
