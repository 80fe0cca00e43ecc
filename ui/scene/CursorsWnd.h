#pragma once
#include "base/widgets/PendingWnd.h"

// The cursors tool window: one fader per DMX channel of a universe. Not built yet: a labelled
// stand-in whose hooks do nothing.
class CCursorsWnd : public CPendingWnd {
    Q_OBJECT
public:
    explicit CCursorsWnd(QWidget* parent = nullptr);

    // The hooks of its channel faders.
    void UpdateLanguage() {}
    // -1: the universe already chosen.
    void UpdateUniverse(int /*universe*/) {}
};
