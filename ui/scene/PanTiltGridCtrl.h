#pragma once
#include <QPixmap>
#include <QRect>
#include <QWidget>

class CPanTiltPresetCtrl;

// The square position pad of the pan/tilt control: 16-bit pan to the right,
// tilt upward. While a button is held the pointer is hidden, its motion is
// scaled by the precision and it wraps around the pad's edges, so that a
// long movement makes a fine change and the pad's size never stops a drag.
class CPanTiltGridCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr int Maximum = 65535;

    int pan = 0;
    int tilt = 0;
    QPoint origin;
    bool tracking = false;
    bool small = false;
    bool relative = false;
    bool panLocked = false;
    bool tiltLocked = false;
    bool skipNextMove = false;
    // Pad pixels per pointer pixel.
    float precision = 0.1f;
    float pixelsPerUnitX = 0, pixelsPerUnitY = 0;
    float unitsPerPixelX = 0, unitsPerPixelY = 0;
    QPoint cursor;
    QPoint pressPoint;
    QPoint relativeOffset;
    int padWidth = 0;
    int padHeight = 0;
    QRect pointerRect;
    QPixmap background;

    explicit CPanTiltGridCtrl(QWidget* parent);

    int GetPan() const { return pan >> 8; }
    int GetTilt() const { return tilt >> 8; }
    int GetMPan() const { return pan & 255; }
    int GetMTilt() const { return tilt & 255; }
    void SetPanTilt(int pan16, int tilt16);
    void SetPanTilt(unsigned char pan, unsigned char tilt, unsigned char finePan, unsigned char fineTilt);
    void UpdatePosition();
    void LockPan(bool on);
    void LockTilt(bool on);
    void SetSize(bool smallSize);
    void UpdateBackground();
    // One drag step from a pointer position in pad coordinates.
    void MovePosition(QPoint const& p);
    // Wraps the pointer around the pad's edges, or holds it at an edge
    // where the position is at its limit; true when a rule applied.
    bool OffsetCursor(int& x, int& y);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void ComputeCursor();
};
