#pragma once

// Computes the waveform of one curve channel: 200 points in the 16-bit range,
// written into the buffer the caller points it at. One instance is shared by
// all channels of an effect, so whether a channel's ratio is adjusted depends
// on the channel computed before it.
class CCurveGenerator {
public:
    enum { nbPoints = 200 };
    // Ratios the editor offers. A stored one outside is brought inside first:
    // past 800 a square has no half period and from 256 up the sine's closing
    // step no longer changes a float.
    static constexpr float minRatio = 1.0f;
    static constexpr float maxRatio = 100.0f;
    // Closing steps of the sine's search; inside the ratio range it closes
    // well before.
    static constexpr int maxCloseSteps = 2000000;

    int outputMin = 0;      // written for a value of 0 or less; its low byte clears
    int outputMax = 65535;  // written for a value of 65535 or more
    int lastType = 0;
    float scale = 1.0f;     // applied to in-range values
    float lastRatio = 0.0f; // after the previous computation, raised or not
    float halfRange = 32767.5f;
    float amplitudeFactor = 50.0f / 255.0f; // amplitude 0..255 to percent 0..50
    float offsetFactor = 100.0f / 255.0f;   // offset 0..255 to percent 0..100
    int* buffer = nullptr;                  // nbPoints values

    // Computes the waveform of a type; the ratio may be raised so that the
    // curve closes on itself, and is then written back.
    void Update(int type, int amplitude, int phase, int offset, float& ratio);
    void Sinus(int amplitude, int phase, int offset, float& ratio, bool adjust);
    void Square(int amplitude, int phase, int offset, float& ratio, bool adjust);
    void Triangle(int amplitude, int phase, int offset, float& ratio, bool adjust);
    // A sine burst that swells and fades once over the curve; the ratio is
    // never changed.
    void Pulse(int amplitude, int phase, int offset, int halfLength, float& ratio, bool unused);
    void Reset();
    // Amplitude and offset in percent as the waveforms use them.
    void ParamToPercent(int& amplitude, int& offset) const;
    // A point value mapped to the output range.
    int Output(int v) const;

private:
    // What a square and a triangle share: the level step, the base, the
    // half period (raised with the ratio until two of them divide the curve
    // when adjusting) and the points the phase shifts by.
    struct Segments {
        int high;
        int base;
        int half;
        int shift;
    };
    int Centre(int offsetPercent) const;
    Segments SegmentsOf(int amplitude, int phase, int offset, float& ratio, bool adjust) const;
};
