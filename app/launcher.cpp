#include "ProgramEntry.h"
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

// Blocks SIGTERM and SIGINT, then loads the program and its libraries and
// runs it. A quit in the loading waits until the program has caught the
// signals, and then closes it as at any later moment; with the default action
// it would end the process with 143.
int main(int argc, char* argv[])
{
    sigset_t quit;
    sigset_t before;
    sigemptyset(&quit);
    sigaddset(&quit, SIGTERM);
    sigaddset(&quit, SIGINT);
    sigprocmask(SIG_BLOCK, &quit, &before);

    // Beside the executable, else where the build put it: a copy of the
    // executable alone in another working folder still runs.
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path));
    const char* program = TAVREX_PROGRAM_BUILT;
    if (length > 0 && size_t(length) < sizeof(path)) {
        path[length] = '\0';
        char* slash = strrchr(path, '/');
        const size_t name = sizeof(TAVREX_PROGRAM_NAME);
        if (slash && size_t(slash + 1 - path) + name <= sizeof(path)) {
            memcpy(slash + 1, TAVREX_PROGRAM_NAME, name);
            if (access(path, F_OK) == 0)
                program = path;
        }
    }
    void* library = dlopen(program, RTLD_LAZY | RTLD_LOCAL);
    void* entry = library ? dlsym(library, TAVREX_ENTRY_NAME) : nullptr;
    if (!entry) {
        fprintf(stderr, "Tavrex: cannot load the program: %s\n", dlerror());
        return 1;
    }
    return reinterpret_cast<decltype(&TavrexMain)>(entry)(argc, argv, &before);
}
