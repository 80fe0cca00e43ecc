#include "DocumentWriter.h"
#include "VXFile.h"
#include "base/Niceness.h"
#include <QTimer>
#include <chrono>
#include <condition_variable>

std::function<void(QString const&)> CDocumentWriter::beforeWrite;
std::function<void()> CDocumentWriter::beforeWait;
int CDocumentWriter::raiseAfterMs = 1000;

struct CDocumentWriter::Job {
    QString path;
    CVXDocument document;
    bool ok = false;
    QString error;
    // The rest under the mutex: the writing thread and its starter's
    // niceness, whether it may run below that, whether it is waited for or
    // has run past raiseAfterMs, whether it has ended, whether it was abandoned.
    std::mutex mutex;
    std::condition_variable ended;
    int nice = 0;
    int tid = 0;
    bool mayLower = false;
    bool waited = false;
    bool overdue = false;
    bool done = false;
    bool abandoned = false;

    bool Below() const { return mayLower && !waited && !overdue; }
    // Called with the mutex held, from any thread.
    void Place()
    {
        if (tid && !done)
            Niceness::Set(tid, Below() ? nice + Niceness::kBackgroundSteps : nice);
    }
};

CDocumentWriter::CDocumentWriter() : overdue(new QTimer(this))
{
    overdue->setSingleShot(true);
    connect(overdue, &QTimer::timeout, this, [this] {
        if (!job)
            return;
        std::lock_guard<std::mutex> lock(job->mutex);
        job->overdue = true;
        job->Place();
    });
}

CDocumentWriter::~CDocumentWriter()
{
    if (thread.joinable())
        thread.join();
}

void CDocumentWriter::Start(QString const& path, CVXDocument document)
{
    Finish();
    auto next = std::make_shared<Job>();
    next->path = path;
    next->document = std::move(document);
    next->nice = Niceness::Of();
    next->mayLower = Niceness::CanComeBack(next->nice);
    job = next;
    overdue->start(raiseAfterMs);
    // The job is the thread's alone until it is joined or has posted its report.
    thread = std::thread([this, next, hook = beforeWrite] {
        {
            // Packing and compressing a large show take a core for seconds.
            std::lock_guard<std::mutex> lock(next->mutex);
            next->tid = Niceness::ThreadId();
            if (next->Below())
                Niceness::Below(next->nice);
        }
        if (hook)
            hook(next->path);
        QByteArray xml;
        next->ok = CVXFile::DocumentBytes(next->document, xml, next->error)
                   && CVXFile::WriteDocumentBytes(next->path, xml, next->error);
        // A large tree takes a while to free too: here, not in the GUI thread.
        next->document = CVXDocument();
        std::lock_guard<std::mutex> lock(next->mutex);
        next->done = true;
        next->ended.notify_all();
        if (!next->abandoned)
            QMetaObject::invokeMethod(this, [this, next] { Report(next); }, Qt::QueuedConnection);
    });
}

bool CDocumentWriter::Finish()
{
    if (!job)
        return true;
    std::shared_ptr<Job> done = job;
    if (thread.joinable()) {
        SetWaited(true);
        thread.join();
    }
    Report(done);
    return done->ok;
}

bool CDocumentWriter::WaitEnded(int ms)
{
    if (!job)
        return true;
    std::unique_lock<std::mutex> lock(job->mutex);
    return job->ended.wait_for(lock, std::chrono::milliseconds(ms), [this] { return job->done; });
}

void CDocumentWriter::SetWaited(bool waited)
{
    if (!job)
        return;
    if (waited && !job->waited && beforeWait)
        beforeWait();
    std::lock_guard<std::mutex> lock(job->mutex);
    if (job->waited == waited)
        return;
    job->waited = waited;
    job->Place();
}

void CDocumentWriter::Abandon()
{
    if (!job)
        return;
    {
        std::lock_guard<std::mutex> lock(job->mutex);
        job->abandoned = true;
    }
    overdue->stop();
    // Its report is never posted now; the thread holds the job alone.
    if (thread.joinable())
        thread.detach();
    job.reset();
}

void CDocumentWriter::Report(std::shared_ptr<Job> const& done)
{
    if (job != done)
        return; // reported already
    if (thread.joinable())
        thread.join(); // it has posted this report: past its last use of the job
    job.reset();
    overdue->stop();
    emit written(done->path, done->ok, done->error);
}
