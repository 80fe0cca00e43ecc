// Replays corpus files through a fuzz target without libFuzzer, so that any
// compiler builds it: every file given, or every file of a folder given,
// once. An input that crashes fails here as it did in the fuzzer; one that
// takes longer or more memory than a user would wait for or give fails too.
#include "FuzzInput.h"
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {
// A hostile input is refused within seconds of CPU time and a few hundred
// MB. The heaviest corpus inputs peak near 210 MB or take 0.3 s of CPU time
// in Release; the sanitizer build, which counts its shadow memory and
// quarantine in the resident size and unwinds every allocation, near 430 MB
// or 4.5 s. The time is the process's CPU time, which a busy machine does
// not stretch; the wall clock is only a net, far off, for an input that waits.
#if FUZZ_SANITIZED
const int CpuSecondsPerInput = 30;
const long MaxResidentKb = 1024 * 1024;
#else
const int CpuSecondsPerInput = 8;
const long MaxResidentKb = 400 * 1024;
#endif
const int WallSecondsPerInput = 10 * CpuSecondsPerInput;
const int ChecksPerSecond = 20;
volatile sig_atomic_t ticks = 0;
const char* current = "";
timespec cpuStart{};

void Fail(const char* why)
{
    // Only async-signal-safe calls here.
    const char text[] = "fuzz replay: ";
    (void)!write(2, text, sizeof text - 1);
    (void)!write(2, why, strlen(why));
    (void)!write(2, current, strlen(current));
    (void)!write(2, "\n", 1);
    _exit(1);
}

// The resident size now, from /proc: an input that balloons is stopped
// while it grows, before the machine swaps.
long ResidentNowKb()
{
    const int fd = open("/proc/self/statm", O_RDONLY);
    if (fd < 0)
        return 0;
    char text[128];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0)
        return 0;
    text[n] = 0;
    long pages = 0;
    char const* p = text;
    while (*p && *p != ' ')
        p++;
    for (p++; *p >= '0' && *p <= '9'; p++)
        pages = pages * 10 + (*p - '0');
    return pages * (sysconf(_SC_PAGESIZE) / 1024);
}

// CPU seconds since the input started.
double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec - cpuStart.tv_sec) + 1e-9 * double(now.tv_nsec - cpuStart.tv_nsec);
}

void OnTick(int)
{
    if (ResidentNowKb() > MaxResidentKb)
        Fail("memory bound passed on ");
    if (CpuSeconds() > CpuSecondsPerInput)
        Fail("CPU time-out on ");
    if (++ticks > WallSecondsPerInput * ChecksPerSecond)
        Fail("time-out on ");
}

void Watch(bool on)
{
    ticks = 0;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuStart);
    const long step = on ? 1000000 / ChecksPerSecond : 0;
    itimerval timer{{0, step}, {0, step}};
    setitimer(ITIMER_REAL, &timer, nullptr);
}

long ResidentKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
}

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
#if !FUZZ_SANITIZED
    // The sanitizer reserves terabytes of address space; elsewhere a cap on
    // the address space stops a ballooning input before it swaps.
    rlimit cap{rlim_t(4) << 30, rlim_t(4) << 30};
    setrlimit(RLIMIT_AS, &cap);
#endif
    struct sigaction action{};
    action.sa_handler = OnTick;
    action.sa_flags = SA_RESTART;
    sigaction(SIGALRM, &action, nullptr);
    QStringList files;
    for (int i = 1; i < argc; i++) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(arg).isDir()) {
            const QDir dir(arg);
            for (QString const& name : dir.entryList(QDir::Files, QDir::Name))
                files << dir.filePath(name);
        } else {
            files << arg;
        }
    }
    if (files.isEmpty()) {
        fprintf(stderr, "usage: %s corpus-folder-or-file...\n", argv[0]);
        return 2;
    }
    double slowest = 0;
    QString slowestName;
    for (QString const& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            fprintf(stderr, "fuzz replay: cannot read %s\n", qPrintable(path));
            return 1;
        }
        const QByteArray bytes = file.readAll();
        static QByteArray name;
        name = path.toLocal8Bit();
        current = name.constData();
        Watch(true);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
        const double seconds = CpuSeconds();
        Watch(false);
        if (seconds > slowest) {
            slowest = seconds;
            slowestName = path;
        }
        if (ResidentKb() > MaxResidentKb) {
            fprintf(stderr, "fuzz replay: %s took %ld MB\n", current, ResidentKb() / 1024);
            return 1;
        }
    }
    printf("fuzz replay: %d inputs, peak %ld MB, most CPU %.2f s (%s)\n", int(files.size()), ResidentKb() / 1024,
        slowest, qPrintable(QFileInfo(slowestName).fileName()));
    return 0;
}
