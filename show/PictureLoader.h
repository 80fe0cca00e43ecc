#pragma once
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <functional>

// The pictures a show names for its buttons and its fixture view's
// backgrounds, decoded on one worker thread at the lowest priority, beside
// the output and the windows: a show opens without waiting for them and
// each shows as it arrives. Everything here but the worker runs on the GUI
// thread. A file is decoded once at each size while it is unchanged,
// however many buttons name it and however its path is spelled; one that
// cannot be shown is remembered too, so it is not tried again each time it
// is wanted.
namespace ShowPictures {

enum class Kind { Button, Background };
// The size buttons are decoded near.
constexpr int ButtonWidth = 140;
constexpr int ButtonHeight = 60;
// A background, at most.
constexpr qint64 MaxBackPixels = 8192 * 8192;

struct Picture {
    QImage image;        // a background, or a button's as decoded
    QPixmap normal;      // a button's, and lit while its scene plays
    QPixmap highlighted;
    QString why;         // why a null picture is not shown
};

// Told once the picture it waits for has arrived; a scene or group holds
// one, and its end takes back what it waited for.
class Waiter {
public:
    explicit Waiter(std::function<void()> arrived = {}) : arrived(std::move(arrived)) {}
    ~Waiter() { Cancel(); }
    Waiter(Waiter const&) = delete;
    Waiter& operator=(Waiter const&) = delete;
    void Cancel();
    bool Waiting() const { return !key.isEmpty(); }

private:
    friend struct Loader;
    std::function<void()> arrived;
    QString key;
};

// The picture of `path`: true when it is known (a null one, with why, when
// it cannot be shown); false when it is on its way, and `waiter` is told
// once it has arrived.
bool Want(Kind kind, QString const& path, Waiter& waiter, Picture& picture);

// New, Open, Import and quit: nothing queued is decoded, a decode under way
// is abandoned at its next check, and no result of it is taken. Returns at
// once.
void Stop();
// After an import: what still waits is decoded again.
void Resume();
// An open: the pictures it wants from here on are one batch, told in the
// status bar (ShowPictureStatus) once EndBatch has come and every one has
// arrived: which were not shown, and why.
void BeginBatch();
void EndBatch();
// At quit: stops the worker, waiting for it a moment at most.
void Shutdown();

// Tests and benchmarks: runs the events until every picture asked for has
// arrived; false when that takes longer than ms.
bool WaitForAll(int ms = 120000);
bool Idle();
struct Tally {
    int shown = 0;
    int refused = 0;
    double cpuSeconds = 0; // what the worker's decodes took
};
// Of the batch begun last.
Tally BatchTally();
// Decodes started since the program started.
int Decodes();

// What the pictures of one open may take together, in the worker's CPU
// seconds: far above the largest honest show (1,024 phone photos of 12
// megapixels, 5.8 MB each, decode at the button's size in 58 s of CPU on
// the machine this was measured on, on a slow one in three times that), so
// that a show of hostile pictures, each within its own limits, still ends.
// Past it the rest are refused and told.
extern double batchSeconds;
// Tests: runs on the worker before each decode, with the file.
extern std::function<void(QString const&)> beforeDecode;

} // namespace ShowPictures
