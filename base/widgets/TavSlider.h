#pragma once
#include <QPixmap>
#include <QWidget>

// What the vertical and the horizontal level faders share: the range and
// value the owners set directly, the step buttons, dragging and keys. Each
// fader supplies its own geometry (track, buttons, value mapping) and drawing.
class CTavSliderBase : public QWidget {
    Q_OBJECT
public:
    // Owners set these and call UpdateCurPos(); m_nMin stays below m_nMax.
    int m_nMin = 0;
    int m_nMax = 255;
    int m_nValue = 0;
    // Background when the light flag is clear; replace it before the first layout.
    QColor m_clrBackground;

    // Recomputes the cursor from the value and repaints; emits nothing.
    void UpdateCurPos();
    // Rebuilds the static part for the current size.
    virtual void UpdateBackground() = 0;
    QPixmap const& Background() const { return m_background; }
    // Handles a press on a step button; false when the point hits none.
    bool UpDown(QPoint const& point);

signals:
    void sliderMoved(int value);

protected:
    CTavSliderBase(QString const& label, bool light, QWidget* parent);

    // Cursor position in pixels along the track for the current value.
    virtual int PosFromValue() const = 0;
    // Sets position and value from a point by the mapping of the axis.
    virtual void SetFromPoint(QPoint const& point) = 0;
    virtual bool InTrack(QPoint const& point) const = 0;
    // Below the value window (or the label band): a press there jumps.
    virtual bool BelowValue(QPoint const& point) const = 0;
    virtual QRect StepUpRect() const = 0;
    virtual QRect StepDownRect() const = 0;

    // A fresh background of the widget's size, filled with the fader's colour.
    QPixmap NewBackground() const;
    void SetValue(int value);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    int m_nPos = 0;
    bool m_bLight;
    bool m_bDragging = false;
    bool m_bUpPressed = false;
    bool m_bDownPressed = false;
    QString m_strLabel;
    QPixmap m_background;
};

// Vertical fader, 34 pixels wide; the minimum lies at the bottom.
class CTavSlider : public CTavSliderBase {
    Q_OBJECT
public:
    CTavSlider(QString const& label, bool light, QWidget* parent);

    // Level picture: 0 plain, 1 red, 2 green, 3 blue, 4 cyan, 5 magenta,
    // 6 yellow, 7 white; anything else plain.
    int m_nLevelType = 0;

    void UpdateBackground() override;
    // The label's letters, one under another below the value, and the room
    // they have above the bottom piece with the down arrow.
    QRect LabelRect() const;
    QRect LabelRoom() const;
    // The least height whose room holds the whole label.
    int HeightForLabel() const;

protected:
    int PosFromValue() const override;
    void SetFromPoint(QPoint const& point) override;
    bool InTrack(QPoint const& point) const override;
    bool BelowValue(QPoint const& point) const override;
    QRect StepUpRect() const override;
    QRect StepDownRect() const override;
    void paintEvent(QPaintEvent* event) override;
};

// Horizontal fader, 34 pixels high; the minimum lies at the left.
class CHTavSlider : public CTavSliderBase {
    Q_OBJECT
public:
    CHTavSlider(QString const& label, bool light, QWidget* parent);

    void UpdateBackground() override;

protected:
    int PosFromValue() const override;
    void SetFromPoint(QPoint const& point) override;
    bool InTrack(QPoint const& point) const override;
    bool BelowValue(QPoint const& point) const override;
    QRect StepUpRect() const override;
    QRect StepDownRect() const override;
    void paintEvent(QPaintEvent* event) override;
};
