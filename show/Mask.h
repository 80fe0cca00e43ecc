#pragma once
#include "ChannelLevel.h"
#include <QList>
#include <QString>

// Stored channel levels that can be copied into the edited scene.
class CMask {
public:
    QString name;
    QList<channelLevel> levels;

    explicit CMask(QString const& maskName) : name(maskName) {}
    // The masks editor works on such copies.
    explicit CMask(CMask* src) : name(src->name), levels(src->levels) {}
    CMask(CMask const&) = delete;
    CMask& operator=(CMask const&) = delete;
};

// Static levels of an effect scene for one profile in one mode: entries with
// universe -1 and the channel's index in that mode.
class CEffectLevels {
public:
    QString profilePath;
    int mode = 0;
    QList<channelLevel> levels;

    CEffectLevels(QString const& path, int profileMode) : profilePath(path), mode(profileMode) {}
    CEffectLevels(CEffectLevels const& src);
    CEffectLevels& operator=(CEffectLevels const& src);
};
