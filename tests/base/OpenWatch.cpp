#include "OpenWatch.h"
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>

namespace {
OpenWatch::Watcher* watcher = nullptr;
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
