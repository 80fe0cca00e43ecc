// Plays random shows twice, with every scene's write and with the writes the
// page leaves out, and prints each seed whose runs differ at some tick, with
// the first place they differ. The exit status is 1 when any seed differs.
//   enginediff [first seed=1] [seeds=1000] [ticks=400]
#include "RandomShow.h"
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const unsigned long long first = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1;
    const int seeds = argc > 2 ? std::max(1, atoi(argv[2])) : 1000;
    const int ticks = argc > 3 ? std::max(1, atoi(argv[3])) : 400;
    int diverged = 0;
    for (int i = 0; i < seeds; i++) {
        const QString found = RandomShow::Divergence(first + (unsigned long long)i, ticks);
        if (!found.isEmpty()) {
            std::printf("%s\n", qPrintable(found));
            std::fflush(stdout);
            diverged++;
        }
    }
    std::printf("%d of %d seeds from %llu diverged (%d ticks each)\n", diverged, seeds, first, ticks);
    return diverged ? 1 : 0;
}
