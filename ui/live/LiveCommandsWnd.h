#pragma once
#include "base/widgets/PendingWnd.h"

// The live commands tool window: master dimmer, speed, blackout and kin. Not built yet: a labelled
// stand-in whose hooks do nothing.
class CLiveCommandsWnd : public CPendingWnd {
    Q_OBJECT
public:
    explicit CLiveCommandsWnd(QWidget* parent = nullptr);

    void UpdateLanguage() {}
};
