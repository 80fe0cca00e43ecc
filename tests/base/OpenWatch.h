#pragma once
#include <QByteArray>
#include <QString>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <thread>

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

// Counts the opens for reading of a path ending in `name` that may wait (no
// O_NONBLOCK): a named pipe opened so waits for a writer. Make it before any
// thread that opens the path, and end that thread first.
class WaitingOpens {
public:
    explicit WaitingOpens(QByteArray const& name)
        : watch([this, name](const char* path, int flags) {
              if (QByteArray(path).endsWith(name) && (flags & O_ACCMODE) == O_RDONLY && !(flags & O_NONBLOCK))
                  count++;
          })
    {
    }
    int Count() const { return count; }

private:
    std::atomic<int> count{0};
    OpenWatch watch;
};

// Swaps a file's name for a named pipe at the `at`-th open of that name, from
// the opening thread, after any look the code took before; no writer may
// ever come, or one comes through a second name of the pipe and hands
// `bytes` to each reader, so that a reader that waits is fed instead of
// hanging. Counts every open of the name, and those that may wait (no
// O_NONBLOCK): a swap at the second open catches a reader that opens the
// name again after the open it was handed. The pipe is made beside the file.
class PipeSwap {
public:
    enum Writer { NoWriter, FeedReaders };
    PipeSwap(QString const& path, Writer writer, QByteArray bytes = QByteArray(), int at = 1);
    ~PipeSwap();
    PipeSwap(PipeSwap const&) = delete;
    PipeSwap& operator=(PipeSwap const&) = delete;
    bool Swapped() const { return swapped; }
    int Waiting() const { return waiting; }
    int Opens() const { return opens; }

private:
    QByteArray name, pipe, writerName, bytes;
    std::atomic<bool> swapped{false}, done{false};
    std::atomic<int> waiting{0}, opens{0};
    std::thread writer;
    void (*oldPipeSignal)(int) = nullptr;
    std::unique_ptr<OpenWatch> watch;
};
