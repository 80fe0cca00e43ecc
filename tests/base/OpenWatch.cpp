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

// The program's own definition is found before the C library's, by the Qt
// libraries too; the call then goes on to the next one.
extern "C" int open64(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = mode_t(va_arg(args, int));
        va_end(args);
    }
    if (watcher && !watching) {
        watching = true;
        (*watcher)(path, flags);
        watching = false;
    }
    using Open = int (*)(const char*, int, ...);
    static const Open next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open64"));
    return next(path, flags, mode);
}
