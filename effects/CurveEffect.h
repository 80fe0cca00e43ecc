#pragma once
#include "Effect.h"
#include <QVector>

class CFixtureProfile;
class CVXChannel;
struct CEffectFixture;

// Direction of a curve on a matrix: centre, then the eight sides clockwise
// from the left.
enum eFullDirection : int {
    fullDirCenter = 0,
    fullDirLeft,
    fullDirLeftUp,
    fullDirUp,
    fullDirRightUp,
    fullDirRight,
    fullDirRightDown,
    fullDirDown,
    fullDirLeftDown
};

// Waveform parameters of one curve channel.
struct curveEffectParam {
    int type = 0;       // 0 sine, 1 square, 2 triangle, 3 pulse
    int phi = 0;        // percent of delay between successive beams
    int offset2 = 0;    // level spread from the first to the last beam
    int direction = 0;  // eFullDirection
    int amplitude = 255;
    int phase = 0;
    int offset = 127;
    int fade = 40;
    float ratio = 5.0f; // frequency
    bool fine = false;  // coarse channel of a 16-bit pair: a fine byte as well
};

// Kind 3: one waveform per effect channel, spread over the beams. The seven
// per-channel lists are parallel: entry k of each belongs to channel k.
class CCurveEffect : public CEffect {
public:
    enum { curvePoints = 200 };

    int precision = 0;  // 1..4, selects pointCount
    int pointCount = 0; // steps the show makes of the curve
    int curChannel = 0;
    float pointTime = 0.0f; // ms per point
    bool isMatrix = false;
    bool recomputeAll = true;
    QList<curveEffectParam> params;
    QList<unsigned char> activeFlags;
    QList<QVector<int>> curveBuffers; // curvePoints values each
    QList<int> channelTypes;          // vxChannelType
    QList<unsigned char> channelNumbers; // ordinal among the profile's channels of the kind
    QList<CVXChannel*> channels;      // not owned; null when the profile lacks it
    QList<QList<CEffectFixture*>> results; // per channel, per beam; owned

    CCurveEffect() : CEffect(effectCurve) {}
    explicit CCurveEffect(int effectLength);
    explicit CCurveEffect(CCurveEffect const* src);
    ~CCurveEffect() override;
    void ReadEffect(CTavrexFile& file) override;
    void WriteEffect(CTavrexFile& file) override;
    QString GetDefaultName() const override { return QStringLiteral("Curve"); }

    // Adds a channel of the kind of `channel` numbered `number`, or rebinds
    // the one there is; increments `number` either way.
    void AddChannel(CVXChannel* channel, unsigned char& number);
    void RemoveChannel(int index);
    // Brings the channels in line with a show profile. With `keep`, active
    // channels stay and follow the profile; without, its channels are added.
    void Update(CFixtureProfile* profile, bool keep);
    void ReleaseData();
    void ReleaseEffectFixtures();

    // Points the show makes of a curve of the given precision.
    static int PointCountOf(int precision);
};
