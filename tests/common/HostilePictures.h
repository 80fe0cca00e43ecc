#pragma once
#include "BlankPng.h"
#include <QByteArray>
#include <QFile>
#include <QThread>
#include <atomic>
#include <fcntl.h>
#include <unistd.h>

// The path, or an empty one when the file could not be written whole.
inline QString WriteBytes(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? path : QString();
}

// A GIF of `frames` frames of one pixel each on a logical screen of
// width x height: a few bytes a frame, whatever the screen.
inline QByteArray ScreenGif(int width, int height, int frames)
{
    QByteArray g("GIF89a");
    const auto le = [&g](int v) {
        g.append(char(v & 0xff));
        g.append(char(v >> 8 & 0xff));
    };
    le(width);
    le(height);
    g.append("\x80\x00\x00", 3); // a global table of 2 colours
    g.append("\x00\x00\x00\xff\xff\xff", 6);
    for (int f = 0; f < frames; f++)
        g.append("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00", 15);
    g.append('\x3b');
    return g;
}

// An icon whose directory names a 16 x 16 entry holding the given PNG.
inline QByteArray IconHolding(QByteArray const& png)
{
    QByteArray ico("\x00\x00\x01\x00\x01\x00", 6);
    QByteArray entry("\x10\x10\x00\x00\x01\x00\x20\x00", 8);
    for (quint32 v : {quint32(png.size()), quint32(22)})
        for (int k = 0; k < 4; k++)
            entry.append(char(v >> (8 * k) & 0xff));
    return ico + entry + png;
}

// Lets a reader that opened a named pipe go on: a writer opens the pipe the
// moment a reader has, and closes it, so the read ends. Opened() tells
// whether any reader ever did.
class PipeReleaser {
public:
    explicit PipeReleaser(QString const& pipe) : path(QFile::encodeName(pipe))
    {
        thread = QThread::create([this] {
            while (!stop) {
                const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    opened = true;
                    ::close(fd);
                }
                QThread::usleep(500);
            }
        });
        thread->start();
    }
    ~PipeReleaser()
    {
        stop = true;
        thread->wait();
        delete thread;
    }
    bool Opened() const { return opened; }

private:
    QByteArray path;
    std::atomic<bool> stop{false};
    std::atomic<bool> opened{false};
    QThread* thread;
};
