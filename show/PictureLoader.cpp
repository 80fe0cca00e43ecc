/*
 * Turns picture files into images on a worker thread and hands them to the GUI thread through a
 * cache. Want looks a file up by kind and canonical path; on a miss it records a pending entry and
 * queues a job. Work decodes the job and posts the result to Deliver, which fills the entry and
 * calls the waiters. A generation number ties the two sides together: Stop raises it, and jobs,
 * running decodes and posted results with an older number are dropped. BeginBatch and EndBatch
 * frame the requests whose refusals are reported together.
 */
#include "PictureLoader.h"
#include "MainHooks.h"
#include "base/PictureCodecs.h"
#include "base/UserFile.h"
#include "files/VXFile.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QSet>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <deque>
#include <limits>
#include <memory>
#include <time.h>
#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace ShowPictures {

double batchSeconds = 600;
std::function<void(QString const&)> beforeDecode;

namespace {

std::atomic<int> decodes{0};

struct Job {
    quint64 generation;
    QString key;
    QString file;
    Kind kind;
    double total; // batchSeconds when it was asked for
};

// The pictures travel as QImage, which may be used off the GUI thread; Loader::Deliver makes the
// QPixmaps.
struct Done {
    quint64 generation;
    QString key;
    QImage image;
    QImage highlighted;
    QString why;
    bool pastTotal = false;
    double cpu = 0;
};

// What the GUI thread and the worker share; the worker holds it too, so a
// worker left running at quit touches nothing that went.
struct Shared {
    // Guards jobs, ending and receiver; generation is atomic so that a running decode can look at
    // it without the lock.
    QMutex mutex;
    QWaitCondition wake;
    std::deque<Job> jobs;
    bool ending = false;
    QObject* receiver = nullptr; // on the GUI thread; null once ending
    std::atomic<quint64> generation{1};
};

QString PastTotal()
{
    return QStringLiteral("past what one show's pictures may take");
}

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// A decode's clock: the thread's CPU time, read once the coarse clock has
// moved on (a decode checks it every row), and spent for good once the
// decode's batch is stopped.
class StopClock {
public:
    StopClock(std::shared_ptr<Shared> shared, quint64 generation) : shared(std::move(shared)), generation(generation) {}
    double operator()()
    {
        // Infinity exceeds any finite budget, so a stopped decode counts as out of time whatever
        // it had left.
        if (Stopped())
            return std::numeric_limits<double>::infinity();
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        const qint64 ms = qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
        if (ms != lastMs) {
            lastMs = ms;
            cpu = ThreadCpuSeconds();
        }
        return cpu;
    }
    bool Stopped() const { return shared->generation != generation; }

private:
    std::shared_ptr<Shared> shared;
    quint64 generation;
    qint64 lastMs = -1;
    double cpu = 0;
};

QImage Highlighted(QImage const& normal)
{
    // SourceAtop works with the picture's alpha, hence the conversion to a format that has it. At
    // half opacity an opaque black pixel becomes about (128, 95, 40).
    QImage lit = normal.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&lit);
    // What is clear in the picture stays clear.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.setOpacity(0.5);
    painter.fillRect(lit.rect(), QColor(255, 190, 80));
    return lit;
}

} // namespace

void Deliver(Done const& done);

namespace {

void Work(std::shared_ptr<Shared> shared)
{
#ifdef Q_OS_LINUX
    // The output and the windows go first on any machine.
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 19);
#endif
    // Generations start at 1, so 0 matches no job. The sum in spent runs over the jobs of one
    // generation and starts again with the first job of another.
    quint64 spentGeneration = 0;
    double spent = 0;
    for (;;) {
        Job job;
        {
            QMutexLocker lock(&shared->mutex);
            while (shared->jobs.empty() && !shared->ending)
                shared->wake.wait(&shared->mutex);
            if (shared->ending)
                return;
            job = std::move(shared->jobs.front());
            shared->jobs.pop_front();
        }
        if (job.generation != shared->generation)
            continue;
        if (job.generation != spentGeneration) {
            spentGeneration = job.generation;
            spent = 0;
        }
        Done done{job.generation, job.key, {}, {}, {}};
        if (beforeDecode)
            beforeDecode(job.file);
        StopClock clock(shared, job.generation);
        if (spent >= job.total) {
            done.pastTotal = true;
        } else if (!clock.Stopped()) {
            // The decode gets what is left: with a total of 600 and 590 spent, 10 seconds.
            // std::ref passes the one clock with its stored reading instead of a copy.
            PictureCodecs::DecodeBudget budget(job.total - spent, std::ref(clock));
            const double start = ThreadCpuSeconds();
            {
                const PictureCodecs::DecodeTiming timed(&budget);
                decodes++;
                done.image = job.kind == Kind::Button
                                 ? UserFile::ReadPicture(job.file, UserFile::MaxPicturePixels,
                                       QSize(ButtonWidth, ButtonHeight), &done.why)
                                 : UserFile::ReadPicture(job.file, MaxBackPixels, QSize(), &done.why);
            }
            if (!clock.Stopped()) {
                // What the decode took, timed by its decoder or not.
                done.cpu = ThreadCpuSeconds() - start;
                // The larger of the two measures is charged. A picture that was finished is kept
                // even if it took the sum past the total; only a null one is then put down to the
                // total.
                spent += std::max(done.cpu, budget.Spent());
                done.pastTotal = done.image.isNull() && spent >= job.total;
            }
        }
        if (done.pastTotal) {
            done.image = QImage();
            done.why = PastTotal();
        }
        if (job.kind == Kind::Button && !done.image.isNull())
            done.highlighted = Highlighted(done.image);
        // Held across the post: Shutdown clears receiver under the same mutex before deleting it,
        // so the object tested here still exists when the call is posted.
        QMutexLocker lock(&shared->mutex);
        if (shared->receiver && job.generation == shared->generation)
            QMetaObject::invokeMethod(
                shared->receiver, [done = std::move(done)] { Deliver(done); }, Qt::QueuedConnection);
    }
}

bool Shown(Picture const& p)
{
    return !p.image.isNull() || !p.normal.isNull();
}

} // namespace

struct Loader {
    struct Entry {
        QDateTime modified;
        qint64 bytes = -1;
        bool pending = true;
        // Past the batch's total: tried again in a later batch.
        quint64 refusedIn = 0;
        Picture picture;
    };
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    QObject* receiver = new QObject;
    QThread* thread = nullptr;
    QHash<QString, Entry> cache;
    // A waiter stands here under its own key for as long as that key is not empty.
    QMultiHash<QString, Waiter*> waiting;
    int kept = 16;
    // Asked for in this generation and not arrived yet.
    int inFlight = 0;
    struct Batch {
        bool active = false;
        bool asked = false; // EndBatch came
        CPictureRefusals refusals;
        QSet<QString> counted;
        Tally tally;
    } batch;

    Loader()
    {
        shared->receiver = receiver;
        thread = QThread::create(Work, shared);
        thread->start(QThread::LowestPriority);
    }

    // The letter keeps both sizes of one file apart: /p/a.png gives B/p/a.png as a button and
    // G/p/a.png as a background. KindOf and mid(1) take the key apart again.
    static QString KeyOf(Kind kind, QString const& file)
    {
        return (kind == Kind::Button ? QStringLiteral("B") : QStringLiteral("G")) + file;
    }
    static Kind KindOf(QString const& key) { return key.startsWith(QLatin1Char('B')) ? Kind::Button : Kind::Background; }

    void Enqueue(QString const& key, QFileInfo const& info)
    {
        // Time and size are those at the moment of asking. If the file changes during its decode,
        // the next Want after delivery sees the difference and reads it again.
        Entry entry;
        entry.modified = info.lastModified();
        entry.bytes = info.size();
        cache.insert(key, entry);
        inFlight++;
        QMutexLocker lock(&shared->mutex);
        shared->jobs.push_back({shared->generation, key, key.mid(1), KindOf(key), batchSeconds});
        shared->wake.wakeOne();
    }

    void Wait(Waiter& waiter, QString const& key)
    {
        if (waiter.key == key)
            return;
        waiter.Cancel();
        waiter.key = key;
        waiting.insert(key, &waiter);
    }

    // Each picture once a batch, told when it is not shown.
    void Count(QString const& key, QString const& name, QString const& file, Picture const& picture)
    {
        if (!batch.active || batch.counted.contains(key))
            return;
        batch.counted.insert(key);
        if (!Shown(picture)) {
            batch.tally.refused++;
            batch.refusals.Tell(name, picture.why, file);
        } else {
            batch.tally.shown++;
        }
    }

    void MaybeEndBatch()
    {
        // Called by EndBatch and after each delivery, since either may come last. inFlight also
        // holds pictures asked for before BeginBatch in this generation, so those are waited for
        // too.
        if (!batch.active || !batch.asked || inFlight > 0)
            return;
        batch.active = false;
        pMainWnd->ShowPictureStatus(batch.refusals.Note());
    }

    // A decoded picture no scene or group holds any more goes when the
    // table next grows, and at every open, once the show before has gone;
    // one that cannot be shown stays, to be refused unread.
    void MakeRoom(bool now = false)
    {
        if (!now && cache.size() < kept)
            return;
        for (auto i = cache.begin(); i != cache.end();) {
            Picture const& p = i->picture;
            // A detached image or pixmap has no holder but this cache. Null ones are not detached
            // in Qt's sense, hence the separate tests.
            const bool unused = !i->pending && Shown(p) && (p.image.isNull() || p.image.isDetached())
                                && (p.normal.isNull() || p.normal.isDetached())
                                && (p.highlighted.isNull() || p.highlighted.isDetached());
            i = unused ? cache.erase(i) : std::next(i);
        }
        // The next sweep waits until the table has doubled: 40 entries left give 80, 5 give the
        // least, 16.
        kept = std::max(16, 2 * int(cache.size()));
    }

    void ForgetWaiters()
    {
        for (Waiter* waiter : qAsConst(waiting))
            waiter->key.clear();
        waiting.clear();
    }

    void Deliver(Done const& done)
    {
        // A call posted before Stop can still arrive after it. Stop has set inFlight to 0, so
        // counting it down here would make it negative.
        if (done.generation != shared->generation)
            return;
        inFlight--;
        if (batch.active)
            batch.tally.cpuSeconds += done.cpu;
        auto entry = cache.find(done.key);
        if (entry != cache.end() && entry->pending) {
            entry->pending = false;
            Picture& picture = entry->picture;
            picture.why = done.why;
            if (done.pastTotal)
                entry->refusedIn = done.generation;
            if (KindOf(done.key) == Kind::Button && !done.image.isNull()) {
                picture.normal = QPixmap::fromImage(done.image);
                picture.highlighted = QPixmap::fromImage(done.highlighted);
            } else {
                picture.image = done.image;
            }
            const QString file = done.key.mid(1);
            Count(done.key, QFileInfo(file).fileName(), file, picture);
        }
        // The waiters are taken out and their keys cleared before the first is called: arrived may
        // call Want again and enter the table under a new key, which must not be wiped afterwards.
        const QList<Waiter*> told = waiting.values(done.key);
        waiting.remove(done.key);
        for (Waiter* waiter : told)
            waiter->key.clear();
        for (Waiter* waiter : told)
            if (waiter->arrived)
                waiter->arrived();
        pMainWnd->PictureArrived();
        MaybeEndBatch();
    }
};

namespace {

Loader* loader = nullptr;
// One whose worker did not end at once, kept for the program's end.
Loader* volatile abandoned = nullptr;

Loader& TheLoader()
{
    if (!loader) {
        static bool routine = false;
        if (!routine) {
            routine = true;
            qAddPostRoutine(Shutdown);
        }
        loader = new Loader;
    }
    return *loader;
}

} // namespace

void Waiter::Cancel()
{
    if (key.isEmpty())
        return;
    if (loader)
        loader->waiting.remove(key, this);
    key.clear();
}

bool Want(Kind kind, QString const& path, Waiter& waiter, Picture& picture)
{
    picture = Picture();
    if (path.isEmpty()) {
        waiter.Cancel();
        return true;
    }
    Loader& l = TheLoader();
    const QFileInfo info(path);
    const QString file = info.canonicalFilePath();
    if (file.isEmpty()) {
        waiter.Cancel();
        // A file without a canonical path does not exist. It gets no cache entry, so each Want
        // looks for it again and a file that appears later is found.
        picture.why = UserFile::WhyUnread(UserFile::Refused);
        const QString absolute = info.absoluteFilePath();
        l.Count(Loader::KeyOf(kind, absolute), info.fileName(), absolute, picture);
        return true;
    }
    const QString key = Loader::KeyOf(kind, file);
    // An entry is thrown away when the file's time or size has changed, or when it was refused for
    // the total in an earlier generation. A pending one stays, as its result is still to come.
    auto it = l.cache.find(key);
    if (it != l.cache.end()
        && ((!it->pending && (it->modified != info.lastModified() || it->bytes != info.size()))
            || (it->refusedIn && it->refusedIn != l.shared->generation))) {
        l.cache.erase(it);
        it = l.cache.end();
    }
    if (it != l.cache.end() && !it->pending) {
        waiter.Cancel();
        picture = it->picture;
        l.Count(key, info.fileName(), file, picture);
        return true;
    }
    if (it == l.cache.end()) {
        l.MakeRoom();
        l.Enqueue(key, info);
    }
    // A picture already on its way gets no second job; the waiter joins those under its key.
    l.Wait(waiter, key);
    return false;
}

void Stop()
{
    if (!loader)
        return;
    Loader& l = *loader;
    {
        QMutexLocker lock(&l.shared->mutex);
        l.shared->generation++;
        l.shared->jobs.clear();
    }
    // No result will be taken for pending entries now; left in place they would make a later Want
    // wait for good. The waiters keep their keys, from which Resume queues the files again.
    for (auto i = l.cache.begin(); i != l.cache.end();)
        i = i->pending ? l.cache.erase(i) : std::next(i);
    l.inFlight = 0;
    l.batch.active = false;
}

void Resume()
{
    if (!loader)
        return;
    Loader& l = *loader;
    for (QString const& key : l.waiting.uniqueKeys())
        if (!l.cache.contains(key))
            l.Enqueue(key, QFileInfo(key.mid(1)));
}

void BeginBatch()
{
    Loader& l = TheLoader();
    l.MakeRoom(true);
    l.batch = Loader::Batch();
    l.batch.active = true;
}

void EndBatch()
{
    if (!loader)
        return;
    loader->batch.asked = true;
    loader->MaybeEndBatch();
}

void Shutdown()
{
    if (!loader)
        return;
    // Stop comes first: the raised generation makes a running decode's clock run out, which lets
    // it end within the wait below.
    Stop();
    Loader* l = loader;
    loader = nullptr;
    {
        QMutexLocker lock(&l->shared->mutex);
        // Set under the mutex, so the worker cannot miss the wake between testing ending and going
        // to sleep.
        l->shared->ending = true;
        l->shared->receiver = nullptr;
        l->shared->wake.wakeAll();
    }
    l->ForgetWaiters();
    // A decode looks at the stop every row; one that does not is left to end
    // with the program rather than hold its quit.
    if (l->thread->wait(200)) {
        delete l->thread;
        delete l->receiver;
        delete l;
    } else {
        // Qt does not allow a QThread to be deleted while it runs, so the whole loader is kept.
        abandoned = l;
    }
}

bool Idle()
{
    return !loader || loader->inFlight == 0;
}

bool WaitForAll(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!Idle()) {
        if (timer.elapsed() > ms)
            return false;
        // Results reach Deliver as queued events on this thread, so without this call inFlight
        // would not fall.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!Idle())
            QThread::msleep(1);
    }
    return true;
}

Tally BatchTally()
{
    return loader ? loader->batch.tally : Tally();
}

int Decodes()
{
    return decodes;
}

void Deliver(Done const& done)
{
    if (loader)
        loader->Deliver(done);
}

} // namespace ShowPictures
