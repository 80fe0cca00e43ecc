#include "VideoDecoder.h"
#include "base/Niceness.h"
#include <QThread>
#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/imgutils.h>
}

std::function<void()> CVideoDecoder::hook;
std::atomic<int64_t> CVideoDecoder::packetsSent{0};
std::atomic<bool> CVideoDecoder::indexKeys{true};

namespace {
// Stamps this far back are a join, not pictures out of order.
constexpr int64_t kJumpMs = 1000;
// Pictures further behind the play time than this are decoded only when others refer to them;
// more than the decoder holds back, so that every picture near the play time comes out.
constexpr int64_t kCatchUpMs = 2000;
// Decoder threads: a large picture decodes in time with a few; more only cost at each open.
const int kThreads = std::clamp(QThread::idealThreadCount(), 1, 4);
// Byte samples taken over a file that may be joined.
constexpr int kSamples = 64;
// Packets read past at most, looking for a key picture after a seek.
constexpr int kScanPackets = 20000;
// After a seek, the first picture comes within this many frames of the packets sent past the
// time looked for (the decoder's own delay), or the seek landed where nothing before the next
// key picture decodes: a whole group decoded for nothing.
constexpr int kLandingFrames = 16;
// Packets read into the index of key pictures at a time, between the decoder's own work.
constexpr int kScanSlice = 64;
// Entries of the index at most: past that every other one goes, so a jump decodes at most two
// groups of pictures.
constexpr size_t kMaxKeys = 4096;
// Key pictures of the index tried, each from the one before, before seeking by time.
constexpr int kKeyTries = 3;
}

CVideoDecoder::CVideoDecoder(std::function<void()> notify)
    : m_notify(std::move(notify))
{
    const int nice = Niceness::Of();
    m_thread = std::thread([this, nice] {
        // A jump deep into a long group of pictures decodes flat out on every codec thread;
        // those, started from this one as a file opens, inherit its niceness.
        Niceness::Below(nice);
        Run();
    });
}

CVideoDecoder::~CVideoDecoder()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
    CloseFile();
}

void CVideoDecoder::ClearReady()
{
    for (Slot& s : m_slots)
        if (s.state == Slot::Ready)
            s.state = Slot::Free;
}

void CVideoDecoder::Open(QString const& path)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_path = path;
        m_wantOpen = true;
        m_wantClose = false;
        m_wantPlace = true;
        m_target = 0;
        m_infoReady = false;
        m_gen++;
        ClearReady();
    }
    m_wake.notify_all();
}

void CVideoDecoder::Close()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_wantOpen = m_wantPlace = m_infoReady = false;
        m_wantClose = true;
        m_gen++;
        ClearReady();
    }
    m_wake.notify_all();
}

void CVideoDecoder::Place(int ms)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_wantPlace = true;
        m_target = ms;
        m_gen++;
        ClearReady();
    }
    m_wake.notify_all();
}

void CVideoDecoder::SetTarget(int ms)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (ms == m_target)
            return;
        m_target = ms;
    }
    m_wake.notify_all();
}

bool CVideoDecoder::TakeInfo(Info& info)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_notified = false;
    if (!m_infoReady)
        return false;
    m_infoReady = false;
    info = m_info;
    return true;
}

bool CVideoDecoder::Take(int position, bool first, QImage& shown, int64_t& ms, bool& end)
{
    Slot* take = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_notified = false;
        for (Slot& s : m_slots)
            if (s.state == Slot::Ready && s.ms <= position && (!take || s.seq > take->seq))
                take = &s;
        if (take) {
            // The pictures before it are passed over.
            for (Slot& s : m_slots)
                if (s.state == Slot::Ready && s.seq < take->seq)
                    s.state = Slot::Free;
        } else if (first) {
            for (Slot& s : m_slots)
                if (s.state == Slot::Ready && (!take || s.seq < take->seq))
                    take = &s;
        }
        if (take) {
            shown.swap(take->image);
            ms = take->ms;
            take->state = Slot::Free;
        }
        end = !take && m_endGen == m_gen
            && std::none_of(m_slots.begin(), m_slots.end(), [](Slot const& s) { return s.state == Slot::Ready; });
    }
    if (take)
        m_wake.notify_all();
    return take != nullptr;
}

int64_t CVideoDecoder::NextReady()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Slot const* next = nullptr;
    for (Slot const& s : m_slots)
        if (s.state == Slot::Ready && (!next || s.seq < next->seq))
            next = &s;
    return next ? next->ms : AV_NOPTS_VALUE;
}

void CVideoDecoder::WaitIdle()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idleChanged.wait(lock, [this] { return m_idle && !HasWork(); });
}

bool CVideoDecoder::HasWork() const
{
    return HasDecodeWork() || (m_open && m_scanWanted);
}

bool CVideoDecoder::HasDecodeWork() const
{
    if (m_quit || m_wantOpen || m_wantClose || (m_wantPlace && m_open))
        return true;
    if (!m_open || m_placedGen != m_gen || m_endGen == m_gen)
        return false;
    return std::any_of(m_slots.begin(), m_slots.end(), [](Slot const& s) { return s.state == Slot::Free; });
}

bool CVideoDecoder::Superseded(uint64_t gen)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return gen != m_gen || m_quit;
}

void CVideoDecoder::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (!HasWork()) {
            m_idle = true;
            m_idleChanged.notify_all();
            m_wake.wait(lock, [this] { return HasWork(); });
            m_idle = false;
        }
        if (m_quit)
            return;
        if (m_wantOpen || m_wantClose) {
            const bool open = m_wantOpen;
            const QString path = m_path;
            m_wantOpen = m_wantClose = false;
            m_open = m_scanWanted = false;
            lock.unlock();
            CloseFile();
            Info info;
            bool opened = false;
            if (open) {
                if (hook)
                    hook();
                opened = OpenFile(path, info);
                if (!opened)
                    CloseFile();
            }
            lock.lock();
            m_open = opened;
            m_scanWanted = opened && m_scanPlanned;
            if (open && !m_wantOpen && !m_wantClose) {
                m_info = info;
                m_infoReady = true;
                if (!std::exchange(m_notified, true))
                    m_notify();
            }
            continue;
        }
        const uint64_t gen = m_gen;
        const int target = m_target;
        if (m_wantPlace) {
            m_wantPlace = false;
            lock.unlock();
            if (hook)
                hook();
            m_placedMs = target;
            const bool placed = target <= 0 ? Rewind() : SeekBefore(target, gen);
            lock.lock();
            if (gen == m_gen) {
                m_placedGen = gen;
                if (!placed)
                    m_endGen = gen;
            }
            continue;
        }
        if (!HasDecodeWork()) {
            lock.unlock();
            const bool more = ScanKeys();
            lock.lock();
            m_scanWanted = m_scanWanted && more;
            continue;
        }
        lock.unlock();
        if (hook)
            hook();
        Step(gen, target);
        lock.lock();
    }
}

bool CVideoDecoder::OpenFile(QString const& path, Info& info)
{
    if (Media::OpenInput(path, &m_fmt) != Media::Opened)
        return false;
    m_videoStream = Media::FirstStream(m_fmt, AVMEDIA_TYPE_VIDEO);
    if (m_videoStream < 0 || !(m_dec = Media::OpenDecoder(m_fmt->streams[m_videoStream], kThreads)))
        return false;
    AVStream* video = m_fmt->streams[m_videoStream];
    info.width = m_dec->width;
    info.height = m_dec->height;
    info.rate = video->r_frame_rate.num > 0 && video->r_frame_rate.den > 0
            && double(video->r_frame_rate.num) / video->r_frame_rate.den <= 1000.0
        ? double(video->r_frame_rate.num) / video->r_frame_rate.den
        : 25.0;
    m_rate = info.rate;
    m_framePeriod = std::max(1, int(1000.0 / info.rate));
    info.durationUs = m_fmt->duration;
    // A raw stream's stamps are made up by the parser, a frame off where pictures are reordered:
    // its pictures are counted instead.
    m_counted = video->start_time == AV_NOPTS_VALUE && m_fmt->duration == AV_NOPTS_VALUE;
    if (info.width <= 0 || info.height <= 0 || m_dec->pix_fmt == AV_PIX_FMT_NONE)
        return false;
    m_frame = av_frame_alloc();
    m_held = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_frame || !m_held || !m_packet)
        return false;
    MapStretches();
    // Without an index a seek lands on any packet near the time; with the key pictures
    // gathered, by bytes on the right one.
    m_scanPath = path;
    m_scanPlanned = indexKeys && !m_counted && m_fmt->pb && (m_fmt->pb->seekable & AVIO_SEEKABLE_NORMAL)
        && (m_fmt->iformat->flags & AVFMT_TS_DISCONT) && !(m_fmt->iformat->flags & AVFMT_NO_BYTE_SEEK)
        && avformat_index_get_entries_count(video) == 0;
    const int audio = Media::FirstStream(m_fmt, AVMEDIA_TYPE_AUDIO);
    if (audio >= 0 && avcodec_find_decoder(m_fmt->streams[audio]->codecpar->codec_id)) {
        AVCodecParameters const* par = m_fmt->streams[audio]->codecpar;
        info.sound = true;
        info.channels = par->ch_layout.nb_channels;
        info.sampleRate = par->sample_rate;
        info.sampleFormat = AVSampleFormat(par->format);
    }
    info.opened = true;
    return true;
}

void CVideoDecoder::CloseFile()
{
    m_pending = m_hasHeld = m_keyFlags = m_scanPlanned = false;
    m_stretches.clear();
    Media::CloseInput(&m_scanFmt);
    m_keys.clear();
    m_keys.shrink_to_fit();
    m_keysReachMs = AV_NOPTS_VALUE;
    m_keyGapMs = 0;
    m_videoStream = -1;
    av_frame_free(&m_frame);
    av_frame_free(&m_held);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_dec);
    sws_freeContext(m_sws);
    m_sws = nullptr;
    Media::CloseInput(&m_fmt);
}

bool CVideoDecoder::Rewind()
{
    DropPictures();
    // A stream without time stamps (a raw elementary stream) goes back by bytes.
    if (avformat_seek_file(m_fmt, m_videoStream, INT64_MIN, 0, 0, 0) < 0
        && avformat_seek_file(m_fmt, m_videoStream, 0, 0, INT64_MAX, AVSEEK_FLAG_ANY) < 0
        && avformat_seek_file(m_fmt, -1, 0, 0, 0, AVSEEK_FLAG_BYTE) < 0)
        return false;
    avcodec_flush_buffers(m_dec);
    return true;
}

void CVideoDecoder::DropPictures()
{
    av_frame_unref(m_frame);
    av_frame_unref(m_held);
    m_pending = m_hasHeld = false;
    m_lastMs = AV_NOPTS_VALUE;
    m_stampShift = 0;
}

int64_t CVideoDecoder::FirstStampAt(int64_t pos)
{
    if (avformat_seek_file(m_fmt, -1, INT64_MIN, pos, INT64_MAX, AVSEEK_FLAG_BYTE) < 0)
        return AV_NOPTS_VALUE;
    for (int n = 0; n < 256 && av_read_frame(m_fmt, m_packet) >= 0; n++) {
        const bool found = m_packet->stream_index == m_videoStream && m_packet->dts != AV_NOPTS_VALUE;
        const int64_t ms = found ? PictureMs(m_packet->dts) : AV_NOPTS_VALUE;
        // Whether the file marks key pictures is known from the open on: a jump that comes with
        // the open starts at a key picture too.
        m_keyFlags = m_keyFlags || (found && (m_packet->flags & AV_PKT_FLAG_KEY));
        av_packet_unref(m_packet);
        if (found)
            return ms;
    }
    return AV_NOPTS_VALUE;
}

// Stamps are found by byte samples: where one is well below the one before, the join is
// searched between them, and the stretch after it put on one line with the pictures before,
// as a play through counts them.
void CVideoDecoder::MapStretches()
{
    m_stretches.clear();
    const int64_t size = m_fmt->pb ? avio_size(m_fmt->pb) : -1;
    if (!(m_fmt->iformat->flags & AVFMT_TS_DISCONT) || size <= 0)
        return;
    std::vector<Stretch> found{Stretch{}};
    int64_t lastPos = 0, lastMs = FirstStampAt(0);
    found[0].firstMs = lastMs == AV_NOPTS_VALUE ? 0 : lastMs;
    for (int i = 1; i < kSamples && lastMs != AV_NOPTS_VALUE; i++) {
        const int64_t pos = size * i / kSamples;
        const int64_t ms = FirstStampAt(pos);
        if (ms == AV_NOPTS_VALUE)
            break;
        if (ms >= lastMs - kJumpMs) {
            lastPos = pos;
            lastMs = std::max(lastMs, ms);
            continue;
        }
        // The join lies between lastPos and pos: narrow it down, then read across it.
        int64_t lo = lastPos, hi = pos;
        while (hi - lo > 65536) {
            const int64_t mid = lo + (hi - lo) / 2;
            const int64_t at = FirstStampAt(mid);
            if (at != AV_NOPTS_VALUE && at >= lastMs - kJumpMs)
                lo = mid;
            else
                hi = mid;
        }
        if (avformat_seek_file(m_fmt, -1, INT64_MIN, lo, INT64_MAX, AVSEEK_FLAG_BYTE) < 0)
            break;
        int64_t prevDts = AV_NOPTS_VALUE, joinPos = -1;
        for (int n = 0; joinPos < 0 && n < 100000 && av_read_frame(m_fmt, m_packet) >= 0; n++) {
            if (m_packet->stream_index == m_videoStream && m_packet->dts != AV_NOPTS_VALUE) {
                const int64_t dts = PictureMs(m_packet->dts);
                if (prevDts != AV_NOPTS_VALUE && dts < prevDts - kJumpMs)
                    joinPos = m_packet->pos;
                prevDts = std::max(prevDts == AV_NOPTS_VALUE ? dts : prevDts, dts);
            }
            av_packet_unref(m_packet);
        }
        int64_t before = AV_NOPTS_VALUE, first = AV_NOPTS_VALUE;
        if (joinPos < 0 || !StampsAcross(joinPos, found.back().pos, before, first))
            break;
        Stretch s;
        s.pos = joinPos;
        s.firstMs = first;
        s.shiftMs = found.back().shiftMs + before + m_framePeriod - first;
        found.push_back(s);
        lastPos = pos;
        lastMs = ms;
    }
    if (found.size() > 1)
        m_stretches = std::move(found);
}

// The pictures' own stamps on both sides of a join, decoded from far enough before it that a
// key frame comes first: the stamps of packets are not those of the pictures shown.
bool CVideoDecoder::StampsAcross(int64_t joinPos, int64_t from, int64_t& lastMs, int64_t& firstMs)
{
    for (int64_t back = 65536;; back *= 2) {
        const int64_t pos = std::max(from, joinPos - back);
        if (avformat_seek_file(m_fmt, -1, INT64_MIN, pos, INT64_MAX, AVSEEK_FLAG_BYTE) < 0)
            return false;
        avcodec_flush_buffers(m_dec);
        lastMs = AV_NOPTS_VALUE;
        bool tooLate = false;
        for (int n = 0; n < 10000 && NextPicture(); n++) {
            const int64_t ms = PictureMs(m_frame->best_effort_timestamp);
            if (ms == AV_NOPTS_VALUE)
                continue;
            if (lastMs == AV_NOPTS_VALUE && m_frame->pkt_pos >= joinPos) {
                tooLate = true;
                break;
            }
            if (lastMs != AV_NOPTS_VALUE && ms < lastMs - kJumpMs) {
                firstMs = ms;
                return true;
            }
            lastMs = lastMs == AV_NOPTS_VALUE ? ms : std::max(lastMs, ms);
        }
        if (!tooLate || pos == from)
            return false;
    }
}

bool CVideoDecoder::SeekBefore(int ms, uint64_t gen)
{
    AVStream* video = m_fmt->streams[m_videoStream];
    const int64_t start = video->start_time != AV_NOPTS_VALUE ? video->start_time : 0;
    // MPEG program and transport streams have no index: the seek lands on a packet near the
    // time, not on a key frame, and the decoder gives nothing until the next key frame, which
    // may be after ms. Each such landing is tried again twice as far back.
    // Counted pictures are found from the start; the steps after decode on to the time.
    if (m_counted)
        return Rewind();
    if (IndexedSeek(ms))
        return true;
    for (int64_t back = 0;; back = back ? back * 2 : 500) {
        if (ms - back <= 0)
            return Rewind();
        if (back && Superseded(gen))
            return true;
        DropPictures();
        const int64_t at = ms - back;
        if (!m_stretches.empty()) {
            // Stamps repeat in a joined file: the stretch is chosen by the time on the line and
            // the bytes searched within it.
            size_t k = 0;
            while (k + 1 < m_stretches.size() && m_stretches[k + 1].firstMs + m_stretches[k + 1].shiftMs <= at)
                k++;
            const int64_t stamp = at - m_stretches[k].shiftMs;
            int64_t lo = m_stretches[k].pos;
            int64_t hi = k + 1 < m_stretches.size() ? m_stretches[k + 1].pos : avio_size(m_fmt->pb);
            while (hi - lo > 4096) {
                const int64_t mid = lo + (hi - lo) / 2;
                const int64_t found = FirstStampAt(mid);
                if (found != AV_NOPTS_VALUE && found <= stamp)
                    lo = mid;
                else
                    hi = mid;
            }
            if (avformat_seek_file(m_fmt, -1, INT64_MIN, lo, INT64_MAX, AVSEEK_FLAG_BYTE) < 0)
                return back ? Rewind() : false;
            m_stampShift = m_stretches[k].shiftMs;
        } else {
            // The seek goes by decode stamps, which run ahead of the pictures' own by the
            // pictures held back for reordering: a key picture shown at 'at' is decoded that
            // much earlier, and a seek to 'at' would land just past it.
            const int64_t reorderMs = int64_t(std::max(0, video->codecpar->video_delay)) * m_framePeriod;
            const int64_t ts = start + av_rescale_q(at - reorderMs, AVRational{1, 1000}, video->time_base);
            if (avformat_seek_file(m_fmt, m_videoStream, INT64_MIN, ts, ts, 0) < 0)
                return back ? Rewind() : false;
        }
        if (FromKeyPacket(ms) && NextPicture(ms + kLandingFrames * m_framePeriod) && Landed(ms))
            return true;
    }
}

bool CVideoDecoder::Landed(int ms)
{
    for (size_t k = 1; k < m_stretches.size() && m_frame->pkt_pos >= 0; k++)
        if (m_frame->pkt_pos >= m_stretches[k].pos)
            m_stampShift = m_stretches[k].shiftMs;
    m_pending = true;
    m_frameMs = TimeOf(m_frame);
    return m_frameMs <= ms;
}

int64_t CVideoDecoder::ShiftAt(int64_t pos) const
{
    int64_t shift = 0;
    for (Stretch const& s : m_stretches)
        if (pos >= s.pos)
            shift = s.shiftMs;
    return shift;
}

bool CVideoDecoder::IndexedSeek(int ms)
{
    if (m_keys.empty() || m_keysReachMs == AV_NOPTS_VALUE || ms >= m_keysReachMs)
        return false;
    auto key = std::upper_bound(m_keys.begin(), m_keys.end(), int64_t(ms),
                                [](int64_t at, KeyPoint const& k) { return at < k.ms; });
    // A key picture that gives nothing (a damaged one) is passed for the one before.
    for (int tries = 0; tries < kKeyTries && key != m_keys.begin(); tries++) {
        --key;
        DropPictures();
        if (avformat_seek_file(m_fmt, -1, INT64_MIN, key->pos, INT64_MAX, AVSEEK_FLAG_BYTE) < 0)
            return false;
        m_stampShift = ShiftAt(key->pos);
        if (FromKeyPacket(ms) && NextPicture(ms + kLandingFrames * m_framePeriod) && Landed(ms))
            return true;
    }
    return false;
}

// A second reader of the file, so that the decoder's own position stays; its packets are only
// parsed (the parser tells key pictures), never decoded.
bool CVideoDecoder::ScanKeys()
{
    AVStream const* video = m_fmt->streams[m_videoStream];
    if (!m_scanFmt && Media::OpenInput(m_scanPath, &m_scanFmt, m_fmt->iformat) != Media::Opened)
        return false;
    for (int n = 0; n < kScanSlice; n++) {
        if (av_read_frame(m_scanFmt, m_packet) < 0) {
            m_keysReachMs = INT64_MAX;
            Media::CloseInput(&m_scanFmt);
            return false;
        }
        AVStream const* st = m_scanFmt->streams[m_packet->stream_index];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && st->id == video->id) {
            auto lineMs = [&](int64_t ts) {
                return ts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE
                                            : PictureMs(av_rescale_q(ts, st->time_base, video->time_base))
                        + ShiftAt(m_packet->pos);
            };
            const int64_t dts = lineMs(m_packet->dts), pts = lineMs(m_packet->pts);
            // Every key picture is shown at or after its decode time: those before the latest
            // decode time read are all in.
            if (dts != AV_NOPTS_VALUE && (m_keysReachMs == AV_NOPTS_VALUE || dts > m_keysReachMs))
                m_keysReachMs = dts;
            if ((m_packet->flags & AV_PKT_FLAG_KEY) && m_packet->pos >= 0 && pts != AV_NOPTS_VALUE)
                AddKey(m_packet->pos, pts);
        }
        av_packet_unref(m_packet);
    }
    return true;
}

void CVideoDecoder::AddKey(int64_t pos, int64_t ms)
{
    if (!m_keys.empty() && ms < m_keys.back().ms + std::max<int64_t>(1, m_keyGapMs))
        return;
    if (m_keys.size() >= kMaxKeys) {
        size_t kept = 0;
        for (size_t i = 0; i < m_keys.size(); i += 2)
            m_keys[kept++] = m_keys[i];
        m_keys.resize(kept);
        m_keyGapMs = (m_keys.back().ms - m_keys.front().ms) / int64_t(kept);
        if (ms < m_keys.back().ms + m_keyGapMs)
            return;
    }
    m_keys.push_back(KeyPoint{pos, ms});
}

// Where a seek lands on any packet (no index), the packets up to the next key picture would be
// decoded for nothing: a long group of pictures took seconds so. They are read past instead,
// and the decoder starts at the key picture; a file whose packets name no key picture is
// decoded from where the seek landed.
bool CVideoDecoder::FromKeyPacket(int64_t limitMs)
{
    avcodec_flush_buffers(m_dec);
    if (!m_keyFlags)
        return true;
    for (int n = 0; n < kScanPackets && av_read_frame(m_fmt, m_packet) >= 0; n++) {
        if (m_packet->stream_index != m_videoStream) {
            av_packet_unref(m_packet);
            continue;
        }
        const bool key = m_packet->flags & AV_PKT_FLAG_KEY;
        const int64_t at = PictureMs(key && m_packet->pts != AV_NOPTS_VALUE ? m_packet->pts : m_packet->dts);
        // No key picture up to the time looked for: the seek goes further back.
        if (at != AV_NOPTS_VALUE && at + m_stampShift > limitMs) {
            av_packet_unref(m_packet);
            return false;
        }
        if (key) {
            packetsSent++;
            avcodec_send_packet(m_dec, m_packet);
            av_packet_unref(m_packet);
            return true;
        }
        av_packet_unref(m_packet);
    }
    return false;
}

bool CVideoDecoder::NextPicture(int64_t limitMs)
{
    for (;;) {
        const int ret = avcodec_receive_frame(m_dec, m_frame);
        if (ret >= 0)
            return true;
        if (ret == AVERROR_EOF)
            return false;
        if (av_read_frame(m_fmt, m_packet) < 0) {
            // The end of the file: the decoder hands out the pictures it still holds back.
            if (avcodec_send_packet(m_dec, nullptr) < 0)
                return false;
            continue;
        }
        // A packet the decoder refuses is passed over: the pictures that decode are shown.
        if (m_packet->stream_index == m_videoStream) {
            m_keyFlags = m_keyFlags || (m_packet->flags & AV_PKT_FLAG_KEY);
            const int64_t at = limitMs == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : PictureMs(m_packet->dts);
            if (at != AV_NOPTS_VALUE && at + m_stampShift > limitMs) {
                av_packet_unref(m_packet);
                return false;
            }
            packetsSent++;
            avcodec_send_packet(m_dec, m_packet);
        }
        av_packet_unref(m_packet);
    }
}

int64_t CVideoDecoder::PictureMs(int64_t ts) const
{
    if (ts == AV_NOPTS_VALUE)
        return AV_NOPTS_VALUE;
    AVStream const* video = m_fmt->streams[m_videoStream];
    if (video->start_time != AV_NOPTS_VALUE)
        ts -= video->start_time;
    return av_rescale_q(ts, video->time_base, AVRational{1, 1000});
}

// A picture without a time stamp, or whose stamp goes back (a file joined from two), comes one
// frame period after the one before: it is shown and the next waits its period, where taking it
// as due would decode on to the end of the file at once. The stamps after a jump back move on
// with it.
int64_t CVideoDecoder::TimeOf(AVFrame const* frame)
{
    if (m_counted) {
        m_counter = m_lastMs == AV_NOPTS_VALUE ? 0 : m_counter + 1;
        m_lastMs = std::llround(double(m_counter) * 1000.0 / m_rate);
        return m_lastMs;
    }
    const int64_t stamp = PictureMs(frame->best_effort_timestamp);
    int64_t at = stamp == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : stamp + m_stampShift;
    if (m_lastMs != AV_NOPTS_VALUE && (at == AV_NOPTS_VALUE || at < m_lastMs)) {
        const int64_t next = m_lastMs + m_framePeriod;
        if (at != AV_NOPTS_VALUE)
            m_stampShift += next - at;
        at = next;
    } else if (at == AV_NOPTS_VALUE) {
        // The first picture since the file was positioned: the one of the position.
        at = m_placedMs;
    }
    m_lastMs = at;
    return at;
}

// One picture further: those due at the target replace each other unconverted, so a late open
// or a jump catches up at the decoder's speed; the last of them and those after it are
// converted and made ready in turn.
void CVideoDecoder::Step(uint64_t gen, int target)
{
    // Far behind the play time (a jump deep into a group of pictures, a late open), pictures
    // nothing refers to are not decoded at all; near it, every one is. Counted pictures are
    // all decoded: one passed over would put every picture after it a period early.
    const bool far = !m_counted && m_lastMs != AV_NOPTS_VALUE && target - m_lastMs > kCatchUpMs;
    m_dec->skip_frame = far ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
    if (!m_pending) {
        if (!NextPicture()) {
            if (m_hasHeld) {
                Push(m_held, m_heldMs, gen);
                m_hasHeld = false;
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            if (gen == m_gen) {
                m_endGen = gen;
                if (!std::exchange(m_notified, true))
                    m_notify();
            }
            return;
        }
        m_pending = true;
        m_frameMs = TimeOf(m_frame);
    }
    if (m_frameMs <= target) {
        av_frame_unref(m_held);
        av_frame_move_ref(m_held, m_frame);
        m_heldMs = m_frameMs;
        m_hasHeld = true;
        m_pending = false;
        return;
    }
    if (m_hasHeld) {
        Push(m_held, m_heldMs, gen);
        m_hasHeld = false;
        return;
    }
    Push(m_frame, m_frameMs, gen);
    m_pending = false;
}

void CVideoDecoder::Push(AVFrame* frame, int64_t ms, uint64_t gen)
{
    Slot* slot = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (gen != m_gen)
            return;
        for (Slot& s : m_slots)
            if (s.state == Slot::Free) {
                slot = &s;
                break;
            }
        if (!slot)
            return;
        slot->state = Slot::Writing;
    }
    QImage& image = slot->image;
    const int w = m_dec->width, h = m_dec->height;
    if (image.size() != QSize(w, h) || image.format() != QImage::Format_RGB32)
        image = QImage(w, h, QImage::Format_RGB32);
    m_sws = sws_getCachedContext(m_sws, frame->width, frame->height, AVPixelFormat(frame->format), w, h,
                                 AV_PIX_FMT_RGB32, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (m_sws && !image.isNull()) {
        uint8_t* dst[4] = {image.bits(), nullptr, nullptr, nullptr};
        const int lines[4] = {int(image.bytesPerLine()), 0, 0, 0};
        sws_scale(m_sws, frame->data, frame->linesize, 0, frame->height, dst, lines);
    }
    av_frame_unref(frame);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (gen != m_gen || !m_sws || image.isNull()) {
        slot->state = Slot::Free;
        return;
    }
    slot->ms = ms;
    slot->seq = ++m_seq;
    slot->state = Slot::Ready;
    if (!std::exchange(m_notified, true))
        m_notify();
}
