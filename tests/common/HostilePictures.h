#pragma once
#include "BlankPng.h"
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageWriter>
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

// A 1 x 1 PNG carrying `count` texts (zTXt and iTXt by turns), each of
// `inflated` bytes packed in a few KB, before its pixels.
inline QByteArray TextPng(int count, int inflated)
{
    const QByteArray packed = qCompress(QByteArray(inflated, 'a'), 9).mid(4);
    const QByteArray png = BlankPng(1, 1);
    const int pixels = png.indexOf("IDAT") - 4;
    QByteArray texts;
    for (int i = 0; i < count; i++)
        texts += i % 2 ? PngChunk("iTXt", QByteArray("Comment\0\1\0\0\0", 12) + packed)
                       : PngChunk("zTXt", QByteArray("Comment\0\0", 9) + packed);
    return png.left(pixels) + texts + png.mid(pixels);
}

// A JPEG written by the program's own writer, progressive or not, with a
// comment of `commentBytes` for each of `comments`. Its last scan comes `repeats` times more: each repeat
// is decoded again over the whole picture.
inline QByteArray WrittenJpeg(int side, bool progressive, int repeats = 0, int comments = 0, int commentBytes = 0)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    for (int i = 0; i < comments; i++)
        writer.setText(QString::number(i), QString(commentBytes, 'a'));
    writer.write(image);
    // Scan data holds no 0xff 0xda: a 0xff there is followed by 0.
    const int last = bytes.lastIndexOf("\xff\xda"), end = bytes.size() - 2;
    return bytes.left(end) + bytes.mid(last, end - last).repeated(repeats) + bytes.mid(end);
}

// Lets a reader that opened a named pipe go on: a writer opens the pipe the
// moment a reader has, and closes it, so the read ends.
class PipeReleaser {
public:
    explicit PipeReleaser(QString const& pipe) : path(QFile::encodeName(pipe))
    {
        thread = QThread::create([this] {
            while (!stop) {
                const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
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
private:
    QByteArray path;
    std::atomic<bool> stop{false};
    QThread* thread;
};
