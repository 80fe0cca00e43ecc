#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include "VXFile.h"
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QTimer;

// Writes a finished document tree to its file on a thread of its own: the
// serialising with its level buffers packed, the reader's check of what was
// serialised, the storage encoding (the compression), the write, the sync to
// disk and the rename all run beside the GUI thread, so the tick goes on.
// One write at a time: Start waits for the one before. The thread starts
// below the one that started it, so a save does not take the tick's core;
// a save is at risk until it lands, so one still going after raiseAfterMs,
// or waited for, is put back at its starter's niceness. Where a niceness
// cannot be raised again (an ordinary user without a raised RLIMIT_NICE), it
// runs at its starter's niceness throughout.
class CDocumentWriter : public QObject {
    Q_OBJECT
public:
    CDocumentWriter();
    // Waits for the write in flight; its written signal is not emitted.
    ~CDocumentWriter() override;
    CDocumentWriter(CDocumentWriter const&) = delete;
    CDocumentWriter& operator=(CDocumentWriter const&) = delete;

    // The tree is the thread's alone from here: the caller keeps no handle
    // into it (CShow::ShowDocument).
    void Start(QString const& path, CVXDocument document);
    bool InFlight() const { return job != nullptr; }
    // Waits for the write in flight and emits its written signal before it
    // returns; false when that write failed, true when it or none was.
    bool Finish();
    // Waits at most ms for the write in flight to end, without reporting it;
    // false while it goes on.
    bool WaitEnded(int ms);
    // Whether somebody waits for the write: a thread that is waited for runs
    // at its starter's niceness, not below it.
    void SetWaited(bool waited);
    // Milliseconds a write runs below its starter: a save lands within that
    // on a machine with a core to spare; one that has not is kept from the
    // disk by other work.
    static int raiseAfterMs;
    // Leaves a write that does not end (a stalled disk) to the system: it is
    // no longer in flight, and its report never comes.
    void Abandon();

    // Tests: runs on the writing thread before each write.
    static std::function<void(QString const& path)> beforeWrite;
    // Tests: runs on the thread that waits for a write in flight, before it
    // first waits for that write.
    static std::function<void()> beforeWait;

signals:
    // In the thread that started the write, once it is over: the file is
    // replaced, or left as it was with the reason.
    void written(QString const& path, bool ok, QString const& error);

private:
    struct Job;
    // Once: from the queued call that the thread posts, or from Finish.
    void Report(std::shared_ptr<Job> const& done);

    std::shared_ptr<Job> job;
    std::thread thread;
    // Puts the write in flight back at its starter's niceness.
    QTimer* overdue;
};
