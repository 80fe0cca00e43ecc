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
};
