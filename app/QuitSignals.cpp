#include "QuitSignals.h"
#include "files/VXFile.h"
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int quitPipe[2] = {-1, -1};
struct sigaction oldTerm;
struct sigaction oldInt;
// Caught from main's first line: the handler stays to the end.
bool fromStart = false;
// The instance that reads the socket.
CQuitSignals* reader = nullptr;

void OnQuitSignal(int number)
{
    const int savedErrno = errno;
    // A long read under way stops at once, so that the loop gets to the byte.
    CVXFile::quitting = true;
    const unsigned char byte = static_cast<unsigned char>(number);
    // Full or closed: a quit is already pending, nothing more to say.
    [[maybe_unused]] ssize_t n = ::write(quitPipe[0], &byte, 1);
    errno = savedErrno;
}

bool CatchQuitSignals()
{
    if (quitPipe[0] >= 0)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, quitPipe) != 0)
        return false;
    ::fcntl(quitPipe[0], F_SETFL, ::fcntl(quitPipe[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(quitPipe[1], F_SETFL, ::fcntl(quitPipe[1], F_GETFL) | O_NONBLOCK);
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &oldTerm);
    ::sigaction(SIGINT, &action, &oldInt);
    return true;
}

void ReleaseQuitSignals()
{
    ::sigaction(SIGTERM, &oldTerm, nullptr);
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::close(quitPipe[0]);
    ::close(quitPipe[1]);
    quitPipe[0] = quitPipe[1] = -1;
}
}

void CQuitSignals::CatchFromStart(const sigset_t* startMask)
{
    fromStart = CatchQuitSignals();
    // A signal pending since the launcher blocked it is handled here, before
    // this returns. Without a handler it then ends the program as it would have.
    if (startMask)
        ::pthread_sigmask(SIG_SETMASK, startMask, nullptr);
}

CQuitSignals::CQuitSignals(QObject* parent)
    : QObject(parent)
{
    if (reader || !CatchQuitSignals())
        return;
    reader = this;
    // A byte already waiting (a signal before this instance) is read on the
    // loop's first look.
    notifier = new QSocketNotifier(quitPipe[1], QSocketNotifier::Read, this);
    connect(notifier, SIGNAL(activated(int)), this, SLOT(OnSignal()));
}

CQuitSignals::~CQuitSignals()
{
    if (!notifier)
        return;
    delete notifier;
    reader = nullptr;
    if (!fromStart)
        ReleaseQuitSignals();
}

void CQuitSignals::OnSignal()
{
    unsigned char byte = 0;
    int last = 0;
    while (::read(quitPipe[1], &byte, 1) == 1)
        last = byte;
    // Any read the signal stopped has ended by now; the quit goes on from here.
    CVXFile::quitting = false;
    if (last)
        emit quitRequested(last);
}
