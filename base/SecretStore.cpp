#include "SecretStore.h"
#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <qt5keychain/keychain.h>

namespace {
// Starts the job and waits for its end or the time-out. On time-out the job
// is left to delete itself whenever it ends; false then.
bool RunJob(QKeychain::Job* job, int timeoutMs)
{
    job->setAutoDelete(false);
    // Never fall back to a plain file: the secret would sit on disk in the clear.
    job->setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    const auto connection = QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    QObject::disconnect(connection);
    if (!finished)
        job->setAutoDelete(true);
    return finished;
}
}

CKeychainStore::CKeychainStore(QString const& service, int timeoutMs)
    : service(service), timeoutMs(timeoutMs)
{
}

CSecretStore::eAnswer CKeychainStore::Read(QString const& name, QString& value)
{
    auto* job = new QKeychain::ReadPasswordJob(service);
    job->setKey(name);
    if (!RunJob(job, timeoutMs))
        return NoAnswer;
    std::unique_ptr<QKeychain::ReadPasswordJob> done(job);
    if (job->error() == QKeychain::EntryNotFound)
        return NotFound;
    if (job->error() != QKeychain::NoError)
        return NoAnswer;
    value = job->textData();
    return Found;
}

bool CKeychainStore::Write(QString const& name, QString const& value)
{
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setKey(name);
    job->setTextData(value);
    if (!RunJob(job, timeoutMs))
        return false;
    std::unique_ptr<QKeychain::WritePasswordJob> done(job);
    return job->error() == QKeychain::NoError;
}
