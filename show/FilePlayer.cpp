#include "FilePlayer.h"
#include "base/UserFile.h"
#include <QUrl>
#include <unistd.h>

CFilePlayer::~CFilePlayer()
{
    setMedia(QMediaContent());
    if (fd >= 0)
        ::close(fd);
}

bool CFilePlayer::SetFile(QString const& path)
{
    const int opened = UserFile::Open(path);
    // The file we hold, however its name changes; a local-file URL, so
    // nothing reaches a network or another scheme.
    setMedia(opened < 0 ? QMediaContent() : QMediaContent(QUrl::fromLocalFile(QString("/proc/self/fd/%1").arg(opened))));
    // Closed once the player has let go of it.
    if (fd >= 0)
        ::close(fd);
    fd = opened;
    return fd >= 0;
}
