#pragma once
#include "base/widgets/PendingWnd.h"

// The fading tool window: cross-fades between sets of scenes. Not built yet: a labelled
// stand-in whose hooks do nothing.
class CFadingWnd : public CPendingWnd {
    Q_OBJECT
public:
    explicit CFadingWnd(QWidget* parent = nullptr);

    void UpdateLanguage() {}
};
