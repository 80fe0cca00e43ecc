#pragma once
#include "MediaFile.h"
#include <QImage>
#include <QString>
#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

// Opens, positions and decodes a video file on its own thread, ahead of the play time, into a
// few pictures ready to be shown. The owner's thread only hands over commands and the play time
// and takes the pictures that are due: none of its calls waits for a file or a decoder.
class CVideoDecoder {
public:
    struct Info {
        bool opened = false;
        int width = 0;
        int height = 0;
        double rate = 25.0;
        int64_t durationUs = AV_NOPTS_VALUE;
        // Sound of the file, when it has a stream with a decoder.
        bool sound = false;
        int channels = 0;
        int sampleRate = 0;
        AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;
    };

    // notify is called on the decoder's thread when an open ended, a picture is ready or the
    // file's end is reached; it must only post to the owner's thread.
    explicit CVideoDecoder(std::function<void()> notify);
    ~CVideoDecoder();
    CVideoDecoder(CVideoDecoder const&) = delete;
    CVideoDecoder& operator=(CVideoDecoder const&) = delete;

    void Open(QString const& path);
    void Close();
    // Positions the file at the play time ms; the pictures made for earlier positions go.
    void Place(int ms);
    // The play time now: the decoder works towards it.
    void SetTarget(int ms);
    // The result of the last open, once when it is known.
    bool TakeInfo(Info& info);
    // Swaps the latest picture due at position (or, with first, the first one ready whatever
    // its time) into shown; false when none is. end: the file's end was reached and every
    // picture taken.
    bool Take(int position, bool first, QImage& shown, int64_t& ms, bool& end);
    // Time of the next picture ready, or AV_NOPTS_VALUE.
    int64_t NextReady();
    // Blocks until the decoder has nothing left to do (for tests and tools).
    void WaitIdle();

    // Runs on the decoder's thread before each open, positioning and picture; tests block it.
    static std::function<void()> hook;
    // Video packets handed to the decoders of every instance (for tests and tools).
    static std::atomic<int64_t> packetsSent;
    // Off: no index of key pictures is gathered for files without one (tests of the seeks
    // that land on any packet).
    static std::atomic<bool> indexKeys;

private:
    enum { Slots = 4 };
    struct Slot {
        QImage image;
        int64_t ms = 0;
        uint64_t seq = 0;
        enum { Free, Writing, Ready } state = Free;
    };
    // A stretch of a file whose stamps go back where it starts (files joined end to end): its
    // bytes, and what is added to its stamps to put it on one line with the stretches before.
    struct Stretch {
        int64_t pos = 0;
        int64_t shiftMs = 0;
        int64_t firstMs = 0;
    };

    // A key picture of a file without an index: where its packet starts, and its time on the
    // line.
    struct KeyPoint {
        int64_t pos = 0;
        int64_t ms = 0;
    };

    void Run();
    bool HasWork() const;
    bool HasDecodeWork() const;
    void ClearReady();
    // Decoder's thread only, without the lock.
    bool OpenFile(QString const& path, Info& info);
    void CloseFile();
    bool Rewind();
    bool SeekBefore(int ms, uint64_t gen);
    // Starts at the last key picture of the index at or before ms; false when the index does
    // not reach ms or the picture is not found there.
    bool IndexedSeek(int ms);
    // Reads a slice of packets, without decoding them, into the index; false once it is done.
    bool ScanKeys();
    void AddKey(int64_t pos, int64_t ms);
    // The first picture decoded since a seek is pending: true when it is due by ms.
    bool Landed(int ms);
    int64_t ShiftAt(int64_t pos) const;
    // False at the end, or when a packet past limitMs comes before any picture.
    bool NextPicture(int64_t limitMs = AV_NOPTS_VALUE);
    // Flushes the decoder and hands it the next key picture's packet; false when none comes
    // before limitMs.
    bool FromKeyPacket(int64_t limitMs);
    void DropPictures();
    int64_t PictureMs(int64_t ts) const;
    int64_t TimeOf(AVFrame const* frame);
    void Step(uint64_t gen, int target);
    void Push(AVFrame* frame, int64_t ms, uint64_t gen);
    bool Superseded(uint64_t gen);
    // Finds where the stamps go back in a file whose format allows it; none for most files.
    void MapStretches();
    // The decode stamp of the first video packet from a byte on.
    int64_t FirstStampAt(int64_t pos);
    bool StampsAcross(int64_t joinPos, int64_t from, int64_t& lastMs, int64_t& firstMs);

    std::function<void()> m_notify;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idleChanged;
    // Shared, under m_mutex.
    QString m_path;
    bool m_quit = false;
    bool m_wantOpen = false;
    bool m_wantClose = false;
    bool m_wantPlace = false;
    bool m_open = false;
    bool m_idle = false;
    bool m_infoReady = false;
    bool m_notified = false;
    // The key pictures are still being gathered.
    bool m_scanWanted = false;
    Info m_info;
    uint64_t m_gen = 1;
    uint64_t m_placedGen = 0;
    uint64_t m_endGen = 0;
    uint64_t m_seq = 0;
    int m_target = 0;
    std::array<Slot, Slots> m_slots;

    // The decoder's thread's own.
    AVFormatContext* m_fmt = nullptr;
    AVCodecContext* m_dec = nullptr;
    SwsContext* m_sws = nullptr;
    AVPacket* m_packet = nullptr;
    // m_frame: decoded, not yet placed; m_held: the latest picture due at the target, not yet
    // converted (passed over when a later one is due too).
    AVFrame* m_frame = nullptr;
    AVFrame* m_held = nullptr;
    bool m_pending = false;
    bool m_hasHeld = false;
    int64_t m_frameMs = 0;
    int64_t m_heldMs = 0;
    int m_videoStream = -1;
    int m_framePeriod = 40;
    // No stamps of the file's own: a picture's time is its number times the period.
    bool m_counted = false;
    // The file's packets tell key pictures (most do; seen once read).
    bool m_keyFlags = false;
    int64_t m_counter = 0;
    double m_rate = 25.0;
    int m_placedMs = 0;
    int64_t m_lastMs = AV_NOPTS_VALUE;
    int64_t m_stampShift = 0;
    std::vector<Stretch> m_stretches;
    // Key pictures, gathered by a second reader of the file while the decoder is idle; every
    // key picture before m_keysReachMs is in (thinned out past kMaxKeys).
    QString m_scanPath;
    bool m_scanPlanned = false;
    AVFormatContext* m_scanFmt = nullptr;
    std::vector<KeyPoint> m_keys;
    int64_t m_keysReachMs = AV_NOPTS_VALUE;
    int64_t m_keyGapMs = 0;
};
