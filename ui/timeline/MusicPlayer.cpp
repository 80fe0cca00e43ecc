#include "MusicPlayer.h"
#include <QUrl>

CQtMusicPlayer::CQtMusicPlayer(QObject* parent) : CMusicPlayer(parent), player(this)
{
    connect(&player, &QMediaPlayer::stateChanged, this, &CMusicPlayer::stateChanged);
}

void CQtMusicPlayer::SetMedia(QString const& path)
{
    player.setMedia(QUrl::fromLocalFile(path));
}
