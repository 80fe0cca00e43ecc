#pragma once
#include "show/FilePlayer.h"
#include <QMediaPlayer>
#include <QObject>
#include <QString>

// The music line's player. The block area drives it only through these few
// calls, so tests run the music step on a fake; nothing here waits for the
// player: an unplayable file or a missing backend just never gets seekable.
class CMusicPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // False when the file is refused: the player then has no media.
    virtual bool SetMedia(QString const& path) = 0;
    virtual bool IsSeekable() const = 0;
    virtual void SetPosition(qint64 ms) = 0;
    virtual qint64 Position() const = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual void SetVolume(int volume) = 0;

signals:
    void stateChanged(QMediaPlayer::State state);
};

// The real one, over a player of the file opened once.
class CQtMusicPlayer : public CMusicPlayer {
    Q_OBJECT
public:
    explicit CQtMusicPlayer(QObject* parent = nullptr);
    bool SetMedia(QString const& path) override { return player.SetFile(path); }
    bool IsSeekable() const override { return player.isSeekable(); }
    void SetPosition(qint64 ms) override { player.setPosition(ms); }
    qint64 Position() const override { return player.position(); }
    void Play() override { player.play(); }
    void Pause() override { player.pause(); }
    void Stop() override { player.stop(); }
    void SetVolume(int volume) override { player.setVolume(volume); }

    CFilePlayer player;
};
