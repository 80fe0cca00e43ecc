#include "Niceness.h"
#include <algorithm>
#ifdef __linux__
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace Niceness {

int Of(int tid)
{
#ifdef __linux__
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, id_t(tid ? tid : gettid()));
    return errno ? 0 : nice;
#else
    (void)tid;
    return 0;
#endif
}

void Below(int from, int steps)
{
#ifdef __linux__
    setpriority(PRIO_PROCESS, id_t(gettid()), std::min(from + steps, 19));
#else
    (void)from;
    (void)steps;
#endif
}

}
