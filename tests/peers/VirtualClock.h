#pragma once
#include "base/VXSleep.h"
#include <QCoreApplication>

// Installed for its lifetime in place of the real clock: a sleep moves the
// time on at once and lets pending events (UDP replies, posted calls) run,
// but no user input, which a real sleep never handles either.
class CVirtualClock : public CVXClock {
public:
    CVirtualClock() { SetVXClock(this); }
    ~CVirtualClock() override { SetVXClock(nullptr); }
    CVirtualClock(CVirtualClock const&) = delete;
    CVirtualClock& operator=(CVirtualClock const&) = delete;

    qint64 Elapsed() const override { return now; }
    void Sleep(unsigned long ms) override
    {
        now += qint64(ms);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    void Advance(qint64 ms) { now += ms; }

    qint64 now = 0;
};
