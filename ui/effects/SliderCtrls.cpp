/*
 * Builds the editors' labelled sliders and writes their ranges and values; both NewSlider forms go
 * through SetSliderRange, and a value is written to the spin box.
 */
#include "SliderCtrls.h"
#include "base/widgets/SmallControls.h"
#include <QSpinBox>

void SetSliderRange(CSliderCtrl* ctrl, int minimum, int maximum)
{
    ctrl->m_pSpinBox->setRange(minimum, maximum);
    ctrl->m_pSlider->setRange(minimum, maximum);
}

CSliderCtrl* NewSlider(QString const& label, int minimum, int maximum, QWidget* parent)
{
    auto* ctrl = new CSliderCtrl(label, parent);
    SetSliderRange(ctrl, minimum, maximum);
    return ctrl;
}

CSliderCtrl* NewSlider(QString const& label, int minimum, int maximum, int value, QWidget* parent)
{
    CSliderCtrl* ctrl = NewSlider(label, minimum, maximum, parent);
    // The range has to come first: a QSpinBox clamps to its current range, by default 0 to 99, so
    // 100 would become 99.
    ctrl->m_pSpinBox->setValue(value);
    return ctrl;
}

void ShowSliderValue(CSliderCtrl* ctrl, int value)
{
    if (ctrl->m_pSpinBox->value() != value)
        ctrl->m_pSpinBox->setValue(value);
}
