#pragma once
#include "base/widgets/PendingWnd.h"

// The presets tool window: preset controls for the selected fixtures. Not built yet: a labelled
// stand-in whose hooks do nothing.
class CPresetsWnd : public CPendingWnd {
    Q_OBJECT
public:
    explicit CPresetsWnd(QWidget* parent = nullptr);

    void UpdateLanguage() {}
    void UpdateSelection() {}
};
