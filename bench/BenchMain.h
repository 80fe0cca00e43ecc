/*
 * Gives a benchmark executable its main: the macro picks the offscreen platform, creates the
 * application object and then runs the registered benchmarks while that object lives.
 */
#pragma once
#include <QByteArray>
#include <benchmark/benchmark.h>

// The benchmarks draw without a display; App is QGuiApplication, or
// QApplication where widgets are measured.
inline void UseOffscreenPlatform()
{
    // Must come before the application object, which reads the variable as it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

inline int RunBenchmarks(int& argc, char** argv)
{
    // Takes the benchmark library's own options out of argc and argv, which is why argc is a
    // reference.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#define TAVREX_BENCHMARK_MAIN(App)                                                                                     \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        UseOffscreenPlatform();                                                                                        \
        App app(argc, argv);                                                                                           \
        return RunBenchmarks(argc, argv);                                                                              \
    }
