#pragma once
#include <QWidget>

class CPatchTab;

// The grid of one universe in the patch tab. For now it only belongs to its
// universe and is repainted when the patch changes.
class CPatchWnd : public QWidget {
    Q_OBJECT
public:
    CPatchWnd(int universe, CPatchTab* tab, QWidget* parent);

    // Drops the preview record of a library drag (none yet).
    void ReleaseDragFixture();

    const int universe;
    CPatchTab* const tab;
};

// The DIP switch picture of an address (1 to 512; 0 for none).
class CDipSwitchCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CDipSwitchCtrl(QWidget* parent);

    // Values above 512 are ignored.
    void SetAddress(int value);
    int address = 0;
};
