#include "DocumentWriter.h"
#include "VXFile.h"
#include "base/Niceness.h"

std::function<void(QString const&)> CDocumentWriter::beforeWrite;
std::function<void()> CDocumentWriter::beforeWait;

struct CDocumentWriter::Job {
    QString path;
    CVXDocument document;
    bool ok = false;
    QString error;
};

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
    job = next;
    // The job is the thread's alone until it is joined or has posted its report.
    thread = std::thread([this, next, hook = beforeWrite, nice = Niceness::Of()] {
        // Packing and compressing a large show take a core for a second: below the tick.
        Niceness::Below(nice);
        if (hook)
            hook(next->path);
        QByteArray xml;
        next->ok = CVXFile::DocumentBytes(next->document, xml, next->error)
                   && CVXFile::WriteDocumentBytes(next->path, xml, next->error);
        // A large tree takes a while to free too: here, not in the GUI thread.
        next->document = CVXDocument();
        QMetaObject::invokeMethod(this, [this, next] { Report(next); }, Qt::QueuedConnection);
    });
}

bool CDocumentWriter::Finish()
{
    if (!job)
        return true;
    std::shared_ptr<Job> done = job;
    if (thread.joinable()) {
        if (beforeWait)
            beforeWait();
        thread.join();
    }
    Report(done);
    return done->ok;
}

void CDocumentWriter::Report(std::shared_ptr<Job> const& done)
{
    if (job != done)
        return; // reported already
    if (thread.joinable())
        thread.join(); // it has posted this report: past its last use of the job
    job.reset();
    emit written(done->path, done->ok, done->error);
}
