#include "CurveEffect.h"
#include "EffectFixtures.h"

CCurveEffect::CCurveEffect(int effectLength)
    : CEffect(effectCurve), precision(4), pointCount(curvePoints)
{
    length = effectLength;
    pointTime = float(length) / float(pointCount);
}

CCurveEffect::CCurveEffect(CCurveEffect const* src)
    : CEffect(src), precision(src->precision), pointCount(PointCountOf(src->precision)), isMatrix(src->isMatrix)
{
    pointTime = float(length) / float(pointCount);
    const int n = src->params.size();
    if (n < 1 || src->activeFlags.size() != n || src->curveBuffers.size() != n)
        return;
    const bool withResults = src->results.size() == n;
    for (int k = 0; k < n; k++) {
        params.append(src->params[k]);
        curveBuffers.append(src->curveBuffers[k]);
        activeFlags.append(src->activeFlags[k]);
        channelTypes.append(src->channelTypes.value(k));
        channelNumbers.append(src->channelNumbers.value(k));
        channels.append(src->channels.value(k));
        if (withResults) {
            QList<CEffectFixture*> list;
            for (CEffectFixture* record : src->results[k])
                list.append(new CEffectFixture(record));
            results.append(list);
        }
    }
}

CCurveEffect::~CCurveEffect()
{
    ReleaseData();
}

int CCurveEffect::PointCountOf(int curvePrecision)
{
    switch (curvePrecision) {
    case 1:
        return 25;
    case 2:
        return 50;
    case 3:
        return 100;
    default:
        return curvePoints;
    }
}

void CCurveEffect::ReleaseData()
{
    curChannel = 0;
    params.clear();
    activeFlags.clear();
    curveBuffers.clear();
    channelTypes.clear();
    channelNumbers.clear();
    channels.clear();
    ReleaseEffectFixtures();
}

void CCurveEffect::ReleaseEffectFixtures()
{
    for (QList<CEffectFixture*>& list : results)
        qDeleteAll(list);
    results.clear();
}
