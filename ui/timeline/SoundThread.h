#pragma once
#include "MediaFile.h"
#include <QIODevice>
#include <QMutex>
#include <QThread>
#include <atomic>

// The PCM that the sound thread appends and the audio output reads, each access under one
// lock: the two run in different threads.
class CPcmDevice : public QIODevice {
    Q_OBJECT
public:
    explicit CPcmDevice(QObject* parent = nullptr);

    void Append(const char* data, qint64 length);
    void Clear();
    // Reading starts again at the first byte.
    void Rewind();
    qint64 Size() const;
    QByteArray Data() const;

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 length) override;

private:
    mutable QMutex m_mutex;
    QByteArray m_data;
    qint64 m_readPos = 0;
};

// Interleaved PCM as the audio output takes it.
struct PcmFormat {
    int channels = 0;
    int rate = 0;
    AVSampleFormat format = AV_SAMPLE_FMT_NONE; // packed
    bool operator==(PcmFormat const& o) const
    {
        return channels == o.channels && rate == o.rate && format == o.format;
    }
};

// Decodes the sound of a playing video ahead into the player's PCM device.
class CSoundThread : public QThread {
    Q_OBJECT
public:
    explicit CSoundThread(QObject* parent = nullptr);
    ~CSoundThread() override;

    // Opens the file for the thread. out: the format the device plays; a default one asks for
    // the source's channels and rate in 16-bit (8 and 32-bit sources keep their width).
    bool Init(QString const& path, int framesPerSecond, int interval, CPcmDevice* target, PcmFormat out = {});
    void Release();
    void Seek(int ms) { m_position = ms; }
    int Position() const { return m_position; }
    // Asks the running thread to decode again from its position.
    void RequestSeek() { m_seekRequested = true; }
    // A request the thread did not take before it ended; cleared by taking it.
    bool TakeSeekRequest() { return m_seekRequested.exchange(false); }
    // Asks the thread to end and waits for it.
    void End();
    // Asks the thread to end, without waiting.
    void AskEnd() { m_endRequested = true; }

    // The format of the source and the one handed on.
    static PcmFormat DefaultOutput(int channels, int rate, AVSampleFormat source);
    PcmFormat Output() const { return m_out; }
    int FrameLimit() const;

    bool initialised = false;
    int audioStream = -1;
    int channels = 0;
    int sampleRate = 0;
    AVSampleFormat sourceFormat = AV_SAMPLE_FMT_NONE;
    int framesPerSecond = 0;
    int interval = 0;

signals:
    void ready();

protected:
    void run() override;

private:
    bool SeekTo(int ms);
    void HandOn(AVFrame* frame);

    AVFormatContext* m_fmt = nullptr;
    AVCodecContext* m_dec = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    Media::CSoundConverter m_converter;
    bool m_convert = false;
    PcmFormat m_out;
    CPcmDevice* m_target = nullptr;
    std::atomic<int> m_position{0};
    std::atomic<bool> m_seekRequested{false};
    std::atomic<bool> m_endRequested{false};
};
