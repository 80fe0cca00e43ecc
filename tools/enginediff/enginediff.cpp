// Plays random shows twice, with every scene's write and with the writes the
// page leaves out, and prints each seed whose runs differ at some tick, with
// the first place they differ. The exit status is 1 when any seed differs.
//   enginediff [--repeat=N] [--shake] [--earlier] [first seed=1] [seeds=1000] [ticks=400]
// --earlier plays the shows as drawn before imports and the later layouts
// were; --repeat plays the run with the left-out writes N times per seed; --shake
// puts each run's objects at other addresses (heap blocks of random sizes
// taken first, the record pool's free slots in a random order), so that a
// result that hangs on where memory lands shows within one process.
#include "RandomShow.h"
#include <QGuiApplication>
#include <QStringList>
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
    int repeat = 1;
    bool shake = false;
    bool later = true;
    QStringList numbers;
    for (QString const& arg : app.arguments().mid(1)) {
        if (arg.startsWith("--repeat="))
            repeat = std::max(1, arg.mid(9).toInt());
        else if (arg == "--shake")
            shake = true;
        else if (arg == "--earlier")
            later = false;
        else if (arg.startsWith("--")) {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(arg));
            return 2;
        } else
            numbers << arg;
    }
    const unsigned long long first = numbers.size() > 0 ? numbers[0].toULongLong() : 1;
    const int seeds = numbers.size() > 1 ? std::max(1, numbers[1].toInt()) : 1000;
    const int ticks = numbers.size() > 2 ? std::max(1, numbers[2].toInt()) : 400;
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE})
        std::signal(sig, OnCrash);
    int diverged = 0;
    for (int i = 0; i < seeds; i++) {
        current = first + (unsigned long long)i;
        const QString found = RandomShow::Divergence(current, ticks, repeat, shake, later);
        if (!found.isEmpty()) {
            std::printf("%s\n", qPrintable(found));
            std::fflush(stdout);
            diverged++;
        }
    }
    std::printf("%d of %d seeds from %llu diverged (%d ticks each, %d run(s) with left-out writes%s)\n", diverged,
                seeds, first, ticks, repeat, shake ? ", addresses shaken" : "");
    return diverged ? 1 : 0;
}
