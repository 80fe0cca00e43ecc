#pragma once
#include <functional>

// Every open of a path by this test program (Qt's files, lock files and
// saves included) is shown to the watcher first, from the opening thread,
// before the system opens it: a test can act at the very moment of an open,
// after any look the code took before it. Set it while no other thread of
// the test opens files; the watcher's own opens are not shown to it.
class OpenWatch {
public:
    using Watcher = std::function<void(const char* path, int flags)>;
    explicit OpenWatch(Watcher watcher);
    ~OpenWatch();
    OpenWatch(OpenWatch const&) = delete;
    OpenWatch& operator=(OpenWatch const&) = delete;
};
