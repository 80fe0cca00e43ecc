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
    // A selection dragged over this universe's tab continues here (the
    // grid takes no mouse input yet).
    void TakeOverDrag(CPatchWnd* from);

    const int universe;
    CPatchTab* const tab;
};

// How the DIP switches of the last selected fixture are set: ten levers for
// the address bits beside the mode picture; a click in the mode picture's
// upper half chooses 10-bit mode (the address itself), in its lower half
// 9-bit mode (the address - 1). Display only.
class CDipSwitchCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CDipSwitchCtrl(QWidget* parent);

    // Values above 512 are ignored; 0: nothing selected.
    void SetAddress(unsigned short value);
    void Set9BitMode(bool on);
    // The value the levers show.
    int SwitchValue() const;

    unsigned short address = 0;
    bool nineBitMode = false;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawBackGround(QPainter* painter, QRect const& rect);
    void DrawAddress(QPainter* painter, QRect const& rect);
};
