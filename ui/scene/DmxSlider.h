#pragma once
#include "show/VXTypes.h"
#include <QColor>
#include <QWidget>

class QSpinBox;
class CFixture;
class CVXButton;
class CPresetModeCtrl;
class CVXChannel;

// The drawn fader of one DMX channel, 40 pixels wide: a track, a level bar
// under the knob and the channel number on the knob.
class CDmxSlider : public QWidget {
    Q_OBJECT
public:
    // channel: 0-based, shown as channel + 1.
    CDmxSlider(int channel, QWidget* parent = nullptr);

    bool dragging = false;
    int value = 0;
    QString label;

    // Fader geometry at a height: the value under a mouse position and the
    // knob centre of a value, both in integer arithmetic.
    static int ValueFromY(int y, int h);
    static int KnobY(int value, int h);

signals:
    // Every press, drag step and key, also when the value stays the same.
    void valueChanged(int value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    void SetValue(int v);
};

// One channel strip: value box, "100%" button, fader and mode switch. A
// change goes to the show, into the edited scene or the live levels.
class CDmxSliderCtrl : public QWidget {
    Q_OBJECT
public:
    CDmxSliderCtrl(int universe, short channel, QWidget* parent = nullptr);

    const short channel;
    int universe;
    // Set around every change the program makes, so that it is not sent back.
    bool updating = false;
    bool disabledByEffect = false;
    QColor dark;
    QColor light;
    QSpinBox* pValueBox;
    CDmxSlider* pSlider;
    CVXButton* pFullBtn;
    CPresetModeCtrl* pModeCtrl;
    // The patched fixture and its channel on this address; null unpatched.
    CFixture* fixture = nullptr;
    CVXChannel* fixtureChannel = nullptr;

    // "Fx" stays until a forced change; it zeroes and disables the strip.
    void SetChanMode(int mode, bool force);
    void Reset();
    void UpdateValue(int level);
    // The value box without sending it.
    void ShowValue(int level);
    // Binds the strip to a fixture channel in a colour pair.
    void Bind(CFixture* f, CVXChannel* c, QColor const& lightColour, QColor const& darkColour);

public slots:
    void OnSpinBoxValueChanged(int value);
    void OnSliderValueChanged(int value);
    void OnFullLevel();
    void OnModeChanged(bool on);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void SendLevel(int level);
};
