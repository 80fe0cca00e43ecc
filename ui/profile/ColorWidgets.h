#pragma once
#include "show/VXColor.h"
#include <QColor>
#include <QVector>
#include <QWidget>
#include <functional>

class CColorPicker;
class CSliderCtrl;
class QMenu;
class QAction;
class QHBoxLayout;
class QVBoxLayout;

// Hue and saturation wheel, brightness bar and a swatch of the current
// colour. Lives only inside a CColorPicker, whose spin boxes it sets.
class CColorCircle : public QWidget {
    Q_OBJECT
public:
    CColorCircle(bool dragEnabled, CColorPicker* picker);

    // Takes the colour and shows it in the picker; silent keeps the picker
    // from reporting it. Ignored while another SetColor runs silently, which
    // is how the spin boxes' echo of a silent set dies out.
    void SetColor(QColor const& colour, bool silent);
    QColor GetColor() const { return QColor(m_rgb.r, m_rgb.g, m_rgb.b); }

    bool InCircle(QPoint const& point) const;
    bool InBright(QPoint const& point) const { return m_rcBright.contains(point); }
    bool InClrRect(QPoint const& point) const { return m_rcColor.contains(point); }
    void TrackPoint(QPoint const& point);
    void UpdateRects();
    // The wheel point and brightness marker of the current colour.
    void ComputeRects();
    void SetRGBValues();

    // Where the current press began: 0 none, 1 wheel, 2 brightness bar, 3 swatch.
    int m_nZone = 0;
    // A press outside the wheel's area leaves the zone as it was, so a drag
    // from there goes on in the last zone.
    bool m_bKeepZoneOutside = false;
    int m_nRadius = 80;
    bool m_bDragEnabled;
    bool m_bButtonDown = false;
    bool m_bSilentUpdate = false;
    QPoint m_ptCentre;
    QPoint m_ptWheel;
    QRect m_rcWhole;
    QRect m_rcColor;
    QRect m_rcBright;
    QRect m_rcBrightMarker;
    // The current colour, both ways.
    RGBColor m_rgb{255, 255, 255};
    HSVColor m_hsv;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Hands the current colour to the picker and redraws.
    void ShowColor();

    CColorPicker* m_pPicker;
};

// A row of 21 x 21 colour slots. A click puts a slot's colour into the
// picker; on a row that can save, a right click offers "Save" instead, which
// stores the picker's colour in the slot and, for the first 16 slots, in the
// settings' colour presets.
class CColorPresetBar : public QWidget {
    Q_OBJECT
public:
    CColorPresetBar(int count, bool canSave, bool dragEnabled, CColorPicker* picker);

    void UpdateRects();

    int m_nPressed = -1;
    int m_nCount;
    bool m_bCanSave;
    bool m_bDragEnabled;
    QVector<QRect> m_rects;
    QVector<QColor> m_colors;

    // Runs the slot menu at a global position; tests answer it without a
    // user. Empty: QMenu::exec.
    static std::function<void(QMenu&, QPoint const&)> execMenu;

public slots:
    void OnSaveColor();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CColorPicker* m_pPicker;
};

// The profile editor's colour chooser: red, green and blue level controls, a
// row of standard colours, the wheel and a row of the user's colours.
class CColorPicker : public QWidget {
    Q_OBJECT
public:
    CColorPicker(bool dragEnabled, QWidget* parent);

    // Shows the values in the spin boxes that differ; reports them unless silent.
    void SetColorValue(unsigned char red, unsigned char green, unsigned char blue, bool silent);
    // The user row from the settings' colour presets.
    void UpdateColorPresets();

    CColorCircle* m_pColorCircle = nullptr;
    CSliderCtrl* m_pRCtrl = nullptr;
    CSliderCtrl* m_pGCtrl = nullptr;
    CSliderCtrl* m_pBCtrl = nullptr;
    CColorPresetBar* m_pStdPresets = nullptr;
    CColorPresetBar* m_pUserPresets = nullptr;

signals:
    void colorChanged(unsigned char red, unsigned char green, unsigned char blue);

public slots:
    void OnRValueChanged(int value);
    void OnGValueChanged(int value);
    void OnBValueChanged(int value);

protected:
    // A level control 0..255 on the given gradient, strong then light colour.
    static CSliderCtrl* LevelCtrl(QWidget* parent, QColor const& first, QColor const& second);
    // Right before a colour is reported.
    virtual void ColorReporting() {}
    void paintEvent(QPaintEvent* event) override;

    // The level controls' row and the column of bars and wheel, for pickers
    // that add controls of their own.
    QHBoxLayout* m_pLevels = nullptr;
    QVBoxLayout* m_pColumn = nullptr;
};

// Two colour swatches joined by a gradient bar: colour 1 at the top, colour 0
// at the bottom; a click selects a swatch.
class CGradientColorCtrl : public QWidget {
    Q_OBJECT
public:
    CGradientColorCtrl(QColor const& colour0, QColor const& colour1, QWidget* parent);

    void SetSelectedColor(QColor const& colour);
    void UpdateRects();

    int m_nSelected = 1;
    QRect m_rcBar;
    QRect m_rcColors[2];
    // Read by the owner when its dialog ends.
    QColor m_colors[2];

signals:
    void selChanged(QColor const& colour);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
