#pragma once
#include <QList>
#include <QString>

// One DMX channel of a profile mode.
class CVXChannel {
public:
    int type = 0;
    QString name;
    int index = 0;
};

// Fixture profile model: modes of channels with presets.
class CVXProfile {
public:
};
