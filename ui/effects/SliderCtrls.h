#pragma once
#include <QString>

class CSliderCtrl;
class QWidget;

// The editors' labelled sliders: the spin box and the slider always share
// one range.
void SetSliderRange(CSliderCtrl* ctrl, int minimum, int maximum);
CSliderCtrl* NewSlider(QString const& label, int minimum, int maximum, QWidget* parent);
// The value is set before any signal is connected, so it reports nothing.
CSliderCtrl* NewSlider(QString const& label, int minimum, int maximum, int value, QWidget* parent);
// Sets the value only when it differs, so an unchanged control reports
// nothing.
void ShowSliderValue(CSliderCtrl* ctrl, int value);
