#pragma once
#include "base/widgets/PendingWnd.h"

// The pages window: pages of scene buttons, and the scene and effect
// editors in their place while one is open. Not built yet: a labelled
// stand-in whose hooks do nothing, except that it keeps the current page,
// which the settings carry to the next start.
class CPagesWnd : public CPendingWnd {
    Q_OBJECT
public:
    explicit CPagesWnd(QWidget* parent = nullptr);

    void UpdateLanguage() {}
    // Page n is tab n + 1; tab 0 is the window's own first tab.
    void SetCurPage(int page) { nCurTab = page + 1; }
    int nCurTab = 0;
};
