#pragma once
#include "base/widgets/PendingWnd.h"

class COptionsHost;

// The interfaces' DMX timing, ports, firmware and network settings. Not built
// yet: a labelled stand-in that applies nothing.
class CDevicePage : public CPendingWnd {
    Q_OBJECT
public:
    explicit CDevicePage(COptionsHost&, QWidget* parent = nullptr) : CPendingWnd("CDevicePage", parent) {}

    void Apply() {}
    void UpdateLanguage() {}
};
