#pragma once
#include "MediaFile.h"
#include <QString>
#include <QVector>
#include <vector>

// Reads the sound of media files for the time line: lengths, the amplitude envelope (wave form)
// and a band filter over it. GUI thread only.
class CAudioDecoder {
public:
    static constexpr int maxChannels = 6;

    // Length in ms; -1 when the file cannot be read or its length is unknown.
    qint64 GetFileLength(QString const& path);
    // length: in, the most ms to read (below 1: the whole file); out, the length used.
    bool ComputeWaveForm(QString const& path, int valuesPerSecond, int& length, bool stereo);
    bool SoundToPcm(QString const& path, int valuesPerSecond, int& length, qint64& fileLength);
    void ComputeFilter(qint64 const* series, int count, int fc, int f0);
    // Buckets in a length, in 64 bits: 25 values per second overflow an int past about 23.8 h.
    static qint64 BucketLimit(int valuesPerSecond, qint64 lengthMs) { return qint64(valuesPerSecond) * lengthMs / 1000; }
    // Full convolution: nt + ns - 1 values.
    static std::vector<qint64> conv(double const* taps, int nt, qint64 const* series, int ns);

    bool stereo = false;
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    int samplesPerBucket = 0;
    qint64 bucketLimit = 0;
    int samplesInBucket = 0;
    qint64 channelSums[maxChannels] = {};
    QString lastMessage;
    QVector<qint64> leftWave, rightWave;
    qint64 leftMax = 0, rightMax = 0;
    QVector<qint64> filteredWave;
    qint64 filteredMax = 0;

private:
    template <typename Sample, bool planar>
    bool AddSamples(uint8_t* const* planes, int count);
    bool AddFrame(AVFrame* frame, Media::CSoundConverter* converter);
    bool AddAverage();

    int m_readChannels = 0;
};
