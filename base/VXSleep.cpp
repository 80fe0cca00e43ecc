/*
 * Sends each time query and sleep to the installed clock, or to a real one when none is installed.
 */
#include "VXSleep.h"
#include <QElapsedTimer>
#include <QThread>

namespace {
class CRealClock : public CVXClock {
public:
    CRealClock() { timer.start(); }
    qint64 Elapsed() const override { return timer.elapsed(); }
    void Sleep(unsigned long ms) override
    {
        // usleep takes microseconds: 5 ms is 5000.
        if (ms)
            QThread::usleep(ms * 1000);
    }

private:
    QElapsedTimer timer;
};

CVXClock& RealClock()
{
    // Made at the first use, which starts its timer, so elapsed time counts from there.
    static CRealClock clock;
    return clock;
}

CVXClock* installedClock = nullptr;

CVXClock& Clock()
{
    return installedClock ? *installedClock : RealClock();
}
}

void SetVXClock(CVXClock* clock)
{
    installedClock = clock;
}

qint64 VXElapsed()
{
    return Clock().Elapsed();
}

void VXSleep(unsigned long ms)
{
    Clock().Sleep(ms);
}
