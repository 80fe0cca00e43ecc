#pragma once
#include <QObject>
#include <csignal>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a Qt signal in the GUI thread. The handler
// only writes one byte to a socket pair; everything else runs from the
// event loop. One instance at a time; the old handlers come back with its end,
// unless they were caught from the start of the program.
class CQuitSignals : public QObject {
    Q_OBJECT
public:
    explicit CQuitSignals(QObject* parent = nullptr);
    ~CQuitSignals() override;

    bool IsInstalled() const { return notifier != nullptr; }

    // From the first line of main, before the application object exists: a
    // quit signal then waits in the socket for the instance made later, and
    // one after the last instance has gone is dropped. Kept to the end.
    // Then the signal mask becomes startMask (if given): the quit signals
    // blocked until they are caught, and children get the mask as it was.
    static void CatchFromStart(const sigset_t* startMask = nullptr);

signals:
    void quitRequested(int signalNumber);

private slots:
    void OnSignal();

private:
    QSocketNotifier* notifier = nullptr;
};
