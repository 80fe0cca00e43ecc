#pragma once
#include <QtGlobal>

// The one clock every timed wait of the program reads. Tests install a
// virtual clock, so waits of several seconds run at once.
class CVXClock {
public:
    virtual ~CVXClock() = default;
    // Milliseconds since an arbitrary origin.
    virtual qint64 Elapsed() const = 0;
    virtual void Sleep(unsigned long ms) = 0;
};

// Installs a clock (not owned); null brings back the real one.
void SetVXClock(CVXClock* clock);

// Milliseconds on the installed clock; only differences mean anything.
qint64 VXElapsed();

// Blocks the calling thread for ms milliseconds; 0 returns at once.
void VXSleep(unsigned long ms);
