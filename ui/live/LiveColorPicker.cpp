/*
 * Extends the colour picker with a white level and a check box, and ticks the box ahead of any
 * white value it passes on.
 */
#include "LiveColorPicker.h"
#include "base/VXTranslate.h"
#include "base/widgets/SmallControls.h"
#include <QBoxLayout>
#include <QCheckBox>

CLiveColorPicker::CLiveColorPicker(QWidget* parent) : CColorPicker(false, parent)
{
    m_pWCtrl = LevelCtrl(this, QColor(160, 160, 160), QColor(210, 210, 210));
    connect(m_pWCtrl, SIGNAL(valueChanged(int)), this, SLOT(OnWValueChanged(int)));
    m_pLevels->addWidget(m_pWCtrl);
    m_pCheckColor = new QCheckBox(this);
    m_pColumn->insertWidget(0, m_pCheckColor);
    m_pColorCircle->m_bKeepZoneOutside = true;
    setMinimumSize(440, 310);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    UpdateLanguage();
}

void CLiveColorPicker::UpdateLanguage()
{
    m_pCheckColor->setText(CVXTranslate::GetVXWord(32));
}

void CLiveColorPicker::ColorReporting()
{
    if (!m_pCheckColor->isChecked())
        m_pCheckColor->setChecked(true);
}

void CLiveColorPicker::OnWValueChanged(int value)
{
    // The tick comes first: setChecked emits stateChanged at once, so a listener hears that live
    // colour is on before it gets the white value.
    ColorReporting();
    emit whiteChanged((unsigned char)value);
}
