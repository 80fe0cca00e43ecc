// Times the stereo wave form at 25 values per second of a 5-minute 44.1 kHz track, as a WAV
// and as an MP3, and counts the allocations of one computation (FFmpeg's packets included).
#include "AllocCount.h"
#include "MediaFixtures.h"
#include "ui/timeline/AudioDecoder.h"
#include <QCoreApplication>
#include <QTemporaryDir>
#include "BenchMain.h"
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>

namespace {
// Borrowed from main, whose directory lives until the benchmarks have run.
QTemporaryDir* g_dir = nullptr;

// Writes the track on the first call and reuses the file afterwards, as the library may run a
// benchmark function several times to settle its iterations. A failed write is only printed; the
// path is still returned, and WaveForm skips the run if it does not decode.
QString Track(const char* name, const char* container, AVCodecID codec)
{
    const QString path = g_dir->filePath(QString::fromLatin1(name));
    if (QFile::exists(path))
        return path;
    MediaFixture::Audio a;
    a.channels = 2;
    a.rate = 44100;
    a.samples = 44100LL * 300;
    a.codec = codec;
    a.packetSamples = 4096;
    // A beat of rising and falling loudness under a 440 Hz tone.
    a.value = [](int ch, long long i) {
        const double t = double(i) / 44100.0;
        // The loudness swings between 2,000 and 14,000, within 16-bit range, at 0.7 Hz on channel
        // 0 and 0.5 Hz on channel 1, so the two sides differ.
        return (8000.0 + 6000.0 * std::sin(t * 6.283 * (ch ? 0.5 : 0.7))) * std::sin(t * 6.283 * 440.0);
    };
    const QString error = MediaFixture::Write(path, container, nullptr, &a);
    if (!error.isEmpty())
        std::fprintf(stderr, "%s: %s\n", name, qPrintable(error));
    return path;
}

void WaveForm(benchmark::State& state, QString const& path)
{
    CAudioDecoder decoder;
    int length = 86400000;
    // An untimed first call, which finds a bad track before the loop and leaves first-use
    // allocations out of the count.
    if (!decoder.ComputeWaveForm(path, 25, length, true)) {
        state.SkipWithError("the track does not decode");
        return;
    }
    long long allocs = 0;
    for (auto _ : state) {
        // Set again for each call, since the call can change it; the last result is reported as
        // length_ms.
        length = 86400000;
        const long long before = g_allocs.load();
        decoder.ComputeWaveForm(path, 25, length, true);
        allocs += g_allocs.load() - before;
        benchmark::DoNotOptimize(decoder.leftMax);
    }
    // 300 s at 25 values per second should give about 7,500.
    state.counters["values"] = decoder.leftWave.size();
    state.counters["length_ms"] = length;
    state.counters["allocs_per_call"] = double(allocs) / double(state.iterations());
}

void BM_WaveForm_Wav5Min(benchmark::State& state)
{
    WaveForm(state, Track("track.wav", "wav", AV_CODEC_ID_PCM_S16LE));
}

void BM_WaveForm_Mp35Min(benchmark::State& state)
{
    WaveForm(state, Track("track.mp3", "mp3", AV_CODEC_ID_MP3));
}
}

BENCHMARK(BM_WaveForm_Wav5Min)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaveForm_Mp35Min)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    av_log_set_level(AV_LOG_ERROR);
    QTemporaryDir dir;
    g_dir = &dir;
    return RunBenchmarks(argc, argv);
}
