// Replays corpus files through a fuzz target without libFuzzer, so that any
// compiler builds it: every file given, or every file of a folder given,
// once. An input that crashes fails here as it did in the fuzzer; one that
// takes more than a few seconds or more than the memory bound fails too.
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
#include <sys/resource.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {
// The fuzzers run with -timeout=5 -rss_limit_mb=1024; a sanitizer build is
// a few times slower, hence the wider time.
const unsigned SecondsPerInput = 20;
const long MaxResidentKb = 1024 * 1024;
const char* current = "";

void OnAlarm(int)
{
    // Only async-signal-safe calls here.
    const char text[] = "fuzz replay: time-out on ";
    (void)!write(2, text, sizeof text - 1);
    (void)!write(2, current, strlen(current));
    (void)!write(2, "\n", 1);
    _exit(1);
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
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizer reserves terabytes of address space; elsewhere a cap on
    // the address space stops a ballooning input before it swaps.
    rlimit cap{rlim_t(4) << 30, rlim_t(4) << 30};
    setrlimit(RLIMIT_AS, &cap);
#endif
    std::signal(SIGALRM, OnAlarm);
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
        alarm(SecondsPerInput);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
        alarm(0);
        if (ResidentKb() > MaxResidentKb) {
            fprintf(stderr, "fuzz replay: %s took %ld MB\n", current, ResidentKb() / 1024);
            return 1;
        }
    }
    printf("fuzz replay: %d inputs\n", int(files.size()));
    return 0;
}
