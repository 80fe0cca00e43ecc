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

int ThreadId()
{
#ifdef __linux__
    return int(gettid());
#else
    return 0;
#endif
}

bool CanComeBack(int from)
{
#ifdef __linux__
    // The kernel's rule: a niceness n may be taken back while the limit is at
    // least 20 - n, or with the capability (root has it).
    rlimit limit{};
    if (geteuid() == 0)
        return true;
    return getrlimit(RLIMIT_NICE, &limit) == 0
           && (limit.rlim_cur == RLIM_INFINITY || rlim_t(20 - from) <= limit.rlim_cur);
#else
    (void)from;
    return false;
#endif
}

bool Set(int tid, int nice)
{
#ifdef __linux__
    return tid != 0 && setpriority(PRIO_PROCESS, id_t(tid), std::min(nice, 19)) == 0;
#else
    (void)tid;
    (void)nice;
    return false;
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
