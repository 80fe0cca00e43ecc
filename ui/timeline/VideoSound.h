#pragma once
#include "SoundThread.h"
#include <QObject>
#include <condition_variable>
#include <functional>
#include <mutex>

class QAudioOutput;

// The sound of one opened video. Its set-up (the device and its format, the file's sound stream,
// its decoder and the resampler) and its output live on a thread with an event loop of their
// own: they can take as long as the picture's open, and the player only posts to them. Made on
// the player's thread, then moved; dropped with deleteLater, so the player never waits for it.
class CVideoSound : public QObject {
    Q_OBJECT
public:
    CVideoSound();
    ~CVideoSound() override;

    struct Source {
        QString path;
        int framesPerSecond = 25;
        int interval = 0;
        int channels = 0;
        int sampleRate = 0;
        AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;
        int volume = 100;
    };

    // Sound's thread. Reports setUp() when done, well or not.
    void SetUp(Source const& source);
    // Sound's thread: the output reads the PCM from where it is.
    void StartOutput();
    void StopOutput();
    void SetVolume(int volume);

    // Any thread: blocks until SetUp has ended (tests and tools, never the tick).
    void WaitSetUp();
    // Set once SetUp ended well: an output there is, or none when run without a device.
    bool Ready() const { return m_ready; }
    bool HasOutput() const { return m_output != nullptr; }

    CPcmDevice pcm;
    CSoundThread decoding;

    // Runs on the sound's thread before each set-up; tests block it.
    static std::function<void()> hook;
    // Tests: decode in the source's own layout with no device and no output.
    static bool withoutDevice;

signals:
    void setUp();

private:
    bool Prepare(Source const& source);

    QAudioOutput* m_output = nullptr;
    std::atomic<bool> m_ready{false};
    std::mutex m_mutex;
    std::condition_variable m_doneChanged;
    bool m_done = false;
};
