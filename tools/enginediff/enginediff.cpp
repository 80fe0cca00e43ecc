// Plays random shows twice, with every scene's write and with the writes the
// page leaves out, and prints each seed whose runs differ at some tick, with
// the first place they differ. The exit status is 1 when any seed differs.
//   enginediff [first seed=1] [seeds=1000] [ticks=400]
#include "RandomShow.h"
#include <QGuiApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
// The seed being played, named when it crashes the run.
volatile unsigned long long current = 0;

void OnCrash(int sig)
{
    char text[64];
    const int n = std::snprintf(text, sizeof text, "seed %llu crashed (signal %d)\n", current, sig);
    if (n > 0)
        (void)!write(2, text, size_t(n));
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const unsigned long long first = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1;
    const int seeds = argc > 2 ? std::max(1, atoi(argv[2])) : 1000;
    const int ticks = argc > 3 ? std::max(1, atoi(argv[3])) : 400;
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE})
        std::signal(sig, OnCrash);
    int diverged = 0;
    for (int i = 0; i < seeds; i++) {
        current = first + (unsigned long long)i;
        const QString found = RandomShow::Divergence(current, ticks);
        if (!found.isEmpty()) {
            std::printf("%s\n", qPrintable(found));
            std::fflush(stdout);
            diverged++;
        }
    }
    std::printf("%d of %d seeds from %llu diverged (%d ticks each)\n", diverged, seeds, first, ticks);
    return diverged ? 1 : 0;
}
