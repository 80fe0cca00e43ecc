#pragma once
#include <QMediaPlayer>
#include <QString>

// A player of sound files a show names. The file is opened once, without
// waiting, and only when it is a plain file (UserFile::Open); the player is
// handed that open file under its descriptor's own name, which reopens the
// same file and never the show's name: that name may by then point to a
// pipe, whose open would block the GUI thread in the player's state change,
// or to a device. The descriptor stays open while the player has the media.
class CFilePlayer : public QMediaPlayer {
    Q_OBJECT
public:
    using QMediaPlayer::QMediaPlayer;
    ~CFilePlayer() override;
    // False, with no media given to the player, when the file is refused.
    bool SetFile(QString const& path);

private:
    int fd = -1;
};
