/*
 * Replaces open and open64 for the whole test program, so that a watcher sees each such call
 * before the C library does. Both go through Watched, which calls the current watcher and then the
 * real function. PipeSwap builds on this: its watcher counts the opens of one path and, at the
 * chosen one, renames a named pipe over the file.
 */
#include "OpenWatch.h"
#include <QFile>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Read without a lock by each open, so it may change only while no other thread opens files.
OpenWatch::Watcher* watcher = nullptr;
// Set for the length of a watcher call; without it, an open made by the watcher would call the
// watcher again without end.
thread_local bool watching = false;
}

OpenWatch::OpenWatch(Watcher w)
{
    watcher = new Watcher(std::move(w));
}

OpenWatch::~OpenWatch()
{
    delete watcher;
    watcher = nullptr;
}

namespace {
using Open = int (*)(const char*, int, ...);

int Watched(Open next, const char* path, int flags, va_list args)
{
    mode_t mode = 0;
    // The mode is passed only with these flags, and reading an absent argument is undefined.
    // O_TMPFILE has several bits, one shared with O_DIRECTORY, so the whole mask is compared.
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE)
        mode = mode_t(va_arg(args, int));
    if (watcher && !watching) {
        watching = true;
        (*watcher)(path, flags);
        watching = false;
    }
    return next(path, flags, mode);
}
}

// The program's own definitions are found before the C library's, by the Qt
// libraries too; the call then goes on to the next one. Qt opens through
// open64, plain code through open.
extern "C" int open64(const char* path, int flags, ...)
{
    static const Open next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open64"));
    va_list args;
    va_start(args, flags);
    const int fd = Watched(next, path, flags, args);
    va_end(args);
    return fd;
}

extern "C" int open(const char* path, int flags, ...)
{
    static const Open next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open"));
    va_list args;
    va_start(args, flags);
    const int fd = Watched(next, path, flags, args);
    va_end(args);
    return fd;
}

PipeSwap::PipeSwap(QString const& path, Writer feed, QByteArray fed, int at)
    : name(QFile::encodeName(path))
    , pipe(name + ".pipe")
    , writerName(name + ".writer")
    , bytes(std::move(fed))
{
    if (mkfifo(pipe.constData(), 0600) != 0 || link(pipe.constData(), writerName.constData()) != 0)
        qWarning("PipeSwap: no pipe beside %s", name.constData());
    // A reader that goes before taking all is no end of the test.
    oldPipeSignal = signal(SIGPIPE, SIG_IGN);
    watch.reset(new OpenWatch([this, feed, at](const char* opened, int flags) {
        if (name != opened)
            return;
        if ((flags & O_ACCMODE) == O_RDONLY && !(flags & O_NONBLOCK))
            waiting++;
        if (++opens != at)
            return;
        swapped = true;
        if (rename(pipe.constData(), name.constData()) != 0)
            qWarning("PipeSwap: %s not swapped", name.constData());
        if (feed == FeedReaders)
            writer = std::thread([this] {
                while (!done) {
                    // With no reader this open fails at once instead of blocking, so the loop
                    // keeps seeing done.
                    const int fd = ::open(writerName.constData(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0) {
                        // Blocking again, so that bytes larger than the pipe's buffer wait for the
                        // reader.
                        fcntl(fd, F_SETFL, 0);
                        (void)!write(fd, bytes.constData(), size_t(bytes.size()));
                        close(fd);
                    }
                    usleep(1000);
                }
            });
    }));
}

PipeSwap::~PipeSwap()
{
    // The writer's own opens pass through the watcher, so the thread must end before the watcher
    // is deleted.
    done = true;
    if (writer.joinable())
        writer.join();
    watch.reset();
    signal(SIGPIPE, oldPipeSignal);
}
