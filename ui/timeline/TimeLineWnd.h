#pragma once
#include "base/widgets/PendingWnd.h"

// The time-line tool window: scenes, music and video on time lines. Not built yet: a labelled
// stand-in whose hooks do nothing.
class CTimeLineWnd : public CPendingWnd {
    Q_OBJECT
public:
    explicit CTimeLineWnd(QWidget* parent = nullptr);

    void UpdateLanguage() {}
    void Stop() {}
};
