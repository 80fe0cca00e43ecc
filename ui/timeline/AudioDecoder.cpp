/*
 * Reduces the sound of a file to a series of average amplitudes, and filters such a series.
 * SoundToPcm decodes the first audio stream and hands each frame to AddFrame, which picks the
 * sample type for AddSamples; that sums each channel until AddAverage closes a bucket and appends
 * its mean. The running sums, the waves and their maxima are members, cleared once the decoder is
 * open and its format accepted. ComputeFilter normalises by the sample rate the last decoding left
 * behind.
 */
#include "AudioDecoder.h"
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
// Releases whatever has been opened so far on every way out. The members start as null, which each
// of these calls accepts, so an early return needs no cleanup of its own.
struct Closer {
    AVFormatContext* fmt = nullptr;
    AVCodecContext* dec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    ~Closer()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&dec);
        Media::CloseInput(&fmt);
    }
};

// Distance of a sample from silence. Unsigned 8-bit sound rests at 128, so 0 gives 128 and 255
// gives 127. Wider samples go through 64 bits because the lowest 32-bit value has no positive
// counterpart in 32 bits. The copy allows any alignment.
template <typename Sample>
inline qint64 Amplitude(uint8_t const* p)
{
    Sample v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (sizeof(Sample) == 1)
        return std::abs(int(v) - 128);
    else
        return std::llabs(qint64(v));
}
}

qint64 CAudioDecoder::GetFileLength(QString const& path)
{
    Closer c;
    if (Media::OpenInput(path, &c.fmt) != Media::Opened)
        return -1;
    return Media::LengthMs(c.fmt->duration);
}

bool CAudioDecoder::ComputeWaveForm(QString const& path, int valuesPerSecond, int& length, bool stereoWish)
{
    // Only a wish: SoundToPcm clears it unless the file has exactly two channels, so read the
    // member afterwards to know whether rightWave was filled.
    stereo = stereoWish;
    qint64 fileLength = 0;
    return SoundToPcm(path, valuesPerSecond, length, fileLength);
}

bool CAudioDecoder::SoundToPcm(QString const& path, int valuesPerSecond, int& length, qint64& fileLength)
{
    // Set in advance for the returns below that give no message of their own.
    lastMessage = QStringLiteral("Decoder Failed");
    Closer c;
    const Media::OpenResult opened = Media::OpenInput(path, &c.fmt);
    if (opened == Media::OpenFailed) {
        lastMessage = QStringLiteral("Error opening the file");
        return false;
    }
    if (opened == Media::NoStreamInfo) {
        lastMessage = QStringLiteral("Error finding the stream info");
        return false;
    }
    fileLength = Media::LengthMs(c.fmt->duration);
    // An unknown file length reads to the end of the file, or to the requested length, and
    // reports what was read.
    const bool unknownLength = fileLength < 0;
    // For a file of 60000 ms, a length of 0 or 90000 becomes 60000, while 30000 stays.
    if (fileLength >= 0 && (length < 1 || length > fileLength))
        length = int(std::min<qint64>(fileLength, std::numeric_limits<int>::max()));

    const int stream = Media::FirstStream(c.fmt, AVMEDIA_TYPE_AUDIO);
    if (stream < 0) {
        lastMessage = QStringLiteral("Could not find any audio stream in the file");
        return false;
    }
    AVStream* audio = c.fmt->streams[stream];
    if (!avcodec_find_decoder(audio->codecpar->codec_id)) {
        lastMessage = QStringLiteral("Couldn't find a proper decoder");
        return false;
    }
    c.dec = Media::OpenDecoder(audio);
    if (!c.dec) {
        lastMessage = QStringLiteral("Couldn't open the context with the decoder");
        return false;
    }

    channels = c.dec->ch_layout.nb_channels;
    sampleRate = c.dec->sample_rate;
    const AVSampleFormat format = c.dec->sample_fmt;
    bitsPerSample = av_get_bytes_per_sample(format) * 8;
    // Below one sample per bucket, or without channels, there is nothing to average.
    if (channels < 1 || valuesPerSecond < 1 || sampleRate / valuesPerSecond < 1)
        return false;
    m_readChannels = std::min(channels, maxChannels);
    // At 44100 Hz and 25 values per second a bucket takes 1764 samples. The remainder is dropped:
    // at 1000 values 44.1 becomes 44.
    samplesPerBucket = sampleRate / valuesPerSecond;
    bucketLimit = unknownLength && length < 1 ? std::numeric_limits<qint64>::max()
                                             : BucketLimit(valuesPerSecond, length);
    samplesInBucket = 0;
    leftMax = rightMax = 0;
    if (channels != 2)
        stereo = false;
    leftWave.clear();
    rightWave.clear();
    std::fill(std::begin(channelSums), std::end(channelSums), 0);
    // Only a hint for the memory: 60 s at 25 values expects 1501. The cap of 2160000 values keeps
    // a huge length claimed by a file from reserving as much, and an unknown length reserves
    // nothing.
    const qint64 expected = fileLength >= 0 ? qint64(valuesPerSecond) * fileLength / 1000 + 1 : 0;
    const int reserve = int(std::min<qint64>(std::min(bucketLimit, expected), 25LL * 86400));
    leftWave.reserve(reserve);
    if (stereo)
        rightWave.reserve(reserve);

    // U8, S16 and S32 are read as decoded, everything else as planar 16-bit.
    Media::CSoundConverter converter;
    const bool convert = Media::IsFloatFormat(format) || (bitsPerSample != 8 && bitsPerSample != 16 && bitsPerSample != 32);
    if (convert) {
        // Rate and channel count stay the same, so samplesPerBucket and m_readChannels hold for
        // converted frames too.
        converter.Init(channels, format, sampleRate, channels, AV_SAMPLE_FMT_S16P, sampleRate);
        bitsPerSample = 16;
    }
    c.frame = av_frame_alloc();
    c.packet = av_packet_alloc();
    if (!c.frame || !c.packet) {
        lastMessage = QStringLiteral("Error allocating the frame");
        return false;
    }

    bool failed = false;
    // A length shorter than one bucket, such as 30 ms at 25 values, gives a limit of 0: nothing is
    // read and the call succeeds with an empty wave.
    bool full = bucketLimit <= 0;
    // A read error ends the loop just as the end of the file does; what was gathered until then is
    // kept.
    while (!full && !failed && av_read_frame(c.fmt, c.packet) >= 0) {
        if (c.packet->stream_index == stream) {
            const bool decoded = Media::Decode(c.dec, c.packet, c.frame, [&](AVFrame* f) {
                if (!f->data[0]) {
                    failed = true;
                    return false;
                }
                full = AddFrame(f, convert ? &converter : nullptr);
                return !full;
            });
            failed = failed || !decoded;
        }
        // The packet is used again for the next read, which does not release the old data itself.
        av_packet_unref(c.packet);
    }
    if (failed) {
        lastMessage = QStringLiteral("Decoder Failed");
        return false;
    }
    // Back from values to milliseconds, at most one day: 1500 values at 25 per second make 60000.
    // An unfinished last bucket is not counted.
    if (unknownLength)
        length = int(std::min<qint64>(qint64(leftWave.size()) * 1000 / valuesPerSecond, 86400000));
    lastMessage = QStringLiteral("Decoder succeed");
    // Drained for a clean close; what is left is not used.
    Media::Decode(c.dec, nullptr, c.frame, [](AVFrame*) { return true; });
    return true;
}

bool CAudioDecoder::AddFrame(AVFrame* frame, Media::CSoundConverter* converter)
{
    if (converter) {
        // The size is that of one plane, at two bytes a sample: 2048 bytes are 1024 samples.
        const int bytes = converter->Convert(frame);
        return AddSamples<int16_t, true>(converter->Planes(), bytes / 2);
    }
    const bool planar = av_sample_fmt_is_planar(AVSampleFormat(frame->format));
    switch (bitsPerSample) {
    case 8:
        return planar ? AddSamples<uint8_t, true>(frame->extended_data, frame->nb_samples)
                      : AddSamples<uint8_t, false>(frame->extended_data, frame->nb_samples);
    case 16:
        return planar ? AddSamples<int16_t, true>(frame->extended_data, frame->nb_samples)
                      : AddSamples<int16_t, false>(frame->extended_data, frame->nb_samples);
    default:
        return planar ? AddSamples<int32_t, true>(frame->extended_data, frame->nb_samples)
                      : AddSamples<int32_t, false>(frame->extended_data, frame->nb_samples);
    }
}

// Sample frames into the channel sums, a bucket's share at a time; channels past the sixth
// are skipped. Returns true once the bucket limit is reached.
template <typename Sample, bool planar>
bool CAudioDecoder::AddSamples(uint8_t* const* planes, int count)
{
    const size_t width = sizeof(Sample);
    // Interleaved samples step over all channels, including those not read: 8 channels of 16 bits
    // give a stride of 16 bytes though only 6 are summed.
    const size_t stride = planar ? width : width * size_t(channels);
    for (int i = 0; i < count;) {
        // Up to the end of the frame or of the bucket, whichever comes first. With buckets of
        // 1764, a second frame of 1024 gives 740 to the open bucket and 284 to the next. At least
        // one sample is taken, so the loop moves on.
        const int n = std::min(count - i, std::max(1, samplesPerBucket - samplesInBucket));
        for (int ch = 0; ch < m_readChannels; ch++) {
            uint8_t const* p = planar ? planes[ch] + size_t(i) * width : planes[0] + size_t(i) * stride + size_t(ch) * width;
            qint64 sum = 0;
            for (int k = 0; k < n; k++, p += stride)
                sum += Amplitude<Sample>(p);
            channelSums[ch] += sum;
        }
        i += n;
        // One less, because AddAverage counts the last sample itself.
        samplesInBucket += n - 1;
        if (AddAverage())
            return true;
    }
    return false;
}

// Counts one sample and, when that fills the bucket, appends the mean and starts afresh. True
// means the wave has reached bucketLimit and reading can stop.
bool CAudioDecoder::AddAverage()
{
    if (++samplesInBucket < samplesPerBucket)
        return false;
    if (stereo) {
        const qint64 left = channelSums[0] / samplesPerBucket;
        const qint64 right = channelSums[1] / samplesPerBucket;
        leftWave.append(left);
        rightWave.append(right);
        leftMax = std::max(leftMax, left);
        rightMax = std::max(rightMax, right);
    } else {
        qint64 sum = 0;
        // Each channel is averaged before the channels are mixed, in whole numbers: sums of 3528
        // and 1764 over 1764 samples give 2 and 1, and the mix 1.
        for (int ch = 0; ch < m_readChannels; ch++)
            sum += channelSums[ch] / samplesPerBucket;
        const qint64 value = sum / m_readChannels;
        leftWave.append(value);
        leftMax = std::max(leftMax, value);
    }
    std::fill(std::begin(channelSums), std::end(channelSums), 0);
    samplesInBucket = 0;
    return leftWave.size() >= bucketLimit;
}

// Runs the series through a windowed-sinc filter of 21 taps, where fc is the cut-off and f0 the
// centre the pass band is moved to. The series must not lie in filteredWave, which is cleared
// first.
void CAudioDecoder::ComputeFilter(qint64 const* series, int count, int fc, int f0)
{
    filteredWave.clear();
    filteredMax = 0;
    if (count <= 0)
        return;
    // Without a decoded file there is no rate to normalise by: the series passes unfiltered.
    if (sampleRate <= 0) {
        for (int i = 0; i < count; i++) {
            filteredWave.append(std::llabs(series[i]));
            filteredMax = std::max(filteredMax, filteredWave.back());
        }
        return;
    }
    const double fs = sampleRate;
    const double fcn = fc / fs, f0n = f0 / fs;
    double taps[21];
    for (int i = 0; i < 21; i++) {
        const int k = i - 10;
        // The middle tap is the limit of the sine quotient, which would divide by zero there.
        double h = k == 0 ? 2 * fcn : std::sin(3.1415 * 2 * fcn * k) / (k * 3.1415);
        // A Hamming window: 1 at the middle, falling to about 0.09 at the outer taps.
        h *= 0.54 + 0.46 * std::cos(k * 6.283 / 21.0);
        if (f0n > 0)
            h *= std::cos(f0n * 6.283 * k);
        taps[i] = h;
    }
    const std::vector<qint64> y = conv(taps, 21, series, count);
    filteredWave.resize(count);
    for (int i = 0; i < count; i++) {
        // Skipping 10 values takes out the filter's delay, so that result i belongs to series[i].
        // The convolution has count + 20 values, so the index stays inside.
        filteredWave[i] = std::llabs(y[size_t(i) + 10]);
        filteredMax = std::max(filteredMax, filteredWave[i]);
    }
}

std::vector<qint64> CAudioDecoder::conv(double const* taps, int nt, qint64 const* series, int ns)
{
    if (nt < 1 || ns < 1)
        return {};
    std::vector<qint64> y(size_t(nt) + size_t(ns) - 1);
    for (int k = 0; k < nt + ns - 1; k++) {
        double acc = 0;
        // The bounds keep both indices valid: with 21 taps and 100 values, k = 30 sums j from 10
        // to 30, and k = 110 from 90 to 99. The sum is cut to a whole number after every product,
        // so the order of the loop affects the result.
        for (int j = std::max(0, k - nt + 1); j <= std::min(k, ns - 1); j++)
            acc = std::trunc(acc + double(series[j]) * taps[k - j]);
        y[size_t(k)] = qint64(acc);
    }
    return y;
}
