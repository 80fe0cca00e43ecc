#pragma once
#include <QString>

// A button of the fading window that cross-fades between sets of scenes.
class CFadingButton {
public:
    QString name;

    explicit CFadingButton(QString const& buttonName) : name(buttonName) {}
};
