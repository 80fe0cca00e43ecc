/*
 * Passes the Qt player's state changes on through the abstract player's signal.
 */
#include "MusicPlayer.h"

CQtMusicPlayer::CQtMusicPlayer(QObject* parent) : CMusicPlayer(parent), player(this)
{
    connect(&player, &QMediaPlayer::stateChanged, this, &CMusicPlayer::stateChanged);
}

