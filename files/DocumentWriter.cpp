#include "DocumentWriter.h"
#include "VXFile.h"

std::function<void(QString const&)> CDocumentWriter::beforeWrite;

struct CDocumentWriter::Job {
    QString path;
    QByteArray xml;
    bool ok = false;
    QString error;
};

CDocumentWriter::~CDocumentWriter()
{
    if (thread.joinable())
        thread.join();
}

void CDocumentWriter::Start(QString const& path, QByteArray xml)
{
    Finish();
    auto next = std::make_shared<Job>();
    next->path = path;
    next->xml = std::move(xml);
    job = next;
    // The job is the thread's alone until it is joined or has posted its report.
    thread = std::thread([this, next, hook = beforeWrite] {
        if (hook)
            hook(next->path);
        next->ok = CVXFile::WriteDocumentBytes(next->path, next->xml, next->error);
        next->xml.clear();
        QMetaObject::invokeMethod(this, [this, next] { Report(next); }, Qt::QueuedConnection);
    });
}

bool CDocumentWriter::Finish()
{
    if (!job)
        return true;
    std::shared_ptr<Job> done = job;
    if (thread.joinable())
        thread.join();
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
