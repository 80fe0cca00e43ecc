#pragma once
#include <QPixmap>
#include <QWidget>
#include <functional>

class CLiveColorPicker;
class CTitleWnd;
class QPushButton;

// The image-drawn vertical fader of live speed and dimmer: the minimum at the
// bottom end of the travel (y = h - 21), the maximum above its top (y < 20).
// The owner writes m_nValue and calls UpdateCurPos(); only the mouse emits.
class CLiveSlider : public QWidget {
    Q_OBJECT
public:
    explicit CLiveSlider(QWidget* parent);

    int m_nMin = 0;
    int m_nMax = 100;
    int m_nCurPos = 0;
    // Below the minimum: no value.
    int m_nValue = -1;
    bool m_bTracking = false;

    void UpdateCurPos();
    void UpdateBackground();
    QPixmap const& Background() const { return m_background; }

signals:
    void sliderPressed();
    void sliderReleased();
    void sliderMoved(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Value and cursor from a mouse position; false when the fader is too
    // short to have a travel.
    bool TrackPoint(QPointF const& pos);

    QPixmap m_background;
};

// A live panel: theme colour with a one-pixel outline.
class CLivePanel : public QWidget {
    Q_OBJECT
public:
    explicit CLivePanel(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class CColorWnd : public CLivePanel {
    Q_OBJECT
public:
    explicit CColorWnd(QWidget* parent);
    CLiveColorPicker* m_pColorPicker;
};

// A default button (back to 50) at the left of a live fader.
class CLiveFaderWnd : public CLivePanel {
    Q_OBJECT
public:
    explicit CLiveFaderWnd(QWidget* parent);
    QPushButton* m_pDefault;
    CLiveSlider* m_pSlider;
};

class CSpeedWnd : public CLiveFaderWnd {
    Q_OBJECT
public:
    using CLiveFaderWnd::CLiveFaderWnd;
};

class CDimmerWnd : public CLiveFaderWnd {
    Q_OBJECT
public:
    using CLiveFaderWnd::CLiveFaderWnd;
};

class CLiveButtonsWnd : public CLivePanel {
    Q_OBJECT
public:
    explicit CLiveButtonsWnd(QWidget* parent);
    QPushButton* m_pBlackOut;
    QPushButton* m_pBeamOn;
    QPushButton* m_pNext;
    QPushButton* m_pPause;
};

// The global live commands: live colour, speed, dimmer, blackout, beam on,
// next and pause. It keeps no command state: each press toggles from the
// show's own flag, and every command reaches the scenes playing right then.
class CLiveCommandsWnd : public QWidget {
    Q_OBJECT
public:
    explicit CLiveCommandsWnd(QWidget* parent = nullptr);

    void UpdateLanguage();
    void UpdateShow() {}
    bool KeyPressedEvent(int, bool) { return false; }

    void SetBlackOut(bool on);
    void SetBeamOn(bool on);
    void SetPause(bool on);

    CTitleWnd* m_pTitles[4];
    CColorWnd* m_pColorWnd;
    CSpeedWnd* m_pSpeedWnd;
    CDimmerWnd* m_pDimmerWnd;
    CLiveButtonsWnd* m_pButtonsWnd;

    // Whether Next is locked: an editor is open or the page view shows the
    // Effects tab. Set by the main window; unset, Next is never locked.
    static std::function<bool()> nextLocked;

public slots:
    void OnColorChanged(unsigned char r, unsigned char g, unsigned char b);
    void OnWhiteChanged(unsigned char w);
    void OnCheckColor(int state);
    void OnDefaultSpeed();
    void OnDefaultDimmer();
    void OnSpeedChanged(int value);
    void OnDimmerChanged(int value);
    void OnBlackOut();
    void OnBeamOn();
    void OnPause();
    void OnNext();
};
