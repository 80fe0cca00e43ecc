#pragma once
// The worker that decodes a show's pictures, watched and held by tests.
#include "show/MainHooks.h"
#include "show/PictureLoader.h"
#include <QSemaphore>
#include <QStringList>
#include <QThread>
#include <atomic>

// The notes an open's pictures leave in the status bar, and the arrivals.
struct PictureNotes : CMainHooks {
    QStringList told;
    int arrived = 0;
    void ShowPictureStatus(QString const& text) override { told << text; }
    void PictureArrived() override { arrived++; }
};

// Holds the worker before each decode until let go.
struct HeldWorker {
    QSemaphore held, going;
    std::atomic<int> inside{0};
    HeldWorker()
    {
        ShowPictures::beforeDecode = [this](QString const&) {
            inside++;
            held.release();
            going.acquire();
            inside--;
        };
    }
    ~HeldWorker()
    {
        going.release(1 << 20);
        ShowPictures::WaitForAll();
        // A worker let go after a quit leaves the hook on its own.
        while (inside > 0)
            QThread::msleep(1);
        ShowPictures::beforeDecode = nullptr;
    }
    // The worker has come to a decode and waits there.
    bool Holding() { return held.tryAcquire(1, 60000); }
    void LetGo() { going.release(1 << 20); }
};
