#pragma once
#include "ui/profile/ColorWidgets.h"

class QCheckBox;

// The live commands' colour panel: the profile editor's picker with a white
// level and a "Live color" check box, which any reported colour or white
// ticks. The owner passes the colour and white on to the show and connects
// the check box to the show's live-colour switch.
class CLiveColorPicker : public CColorPicker {
    Q_OBJECT
public:
    explicit CLiveColorPicker(QWidget* parent);

    void UpdateLanguage();

    CSliderCtrl* m_pWCtrl = nullptr;
    QCheckBox* m_pCheckColor = nullptr;

signals:
    void whiteChanged(unsigned char white);

private slots:
    void OnWValueChanged(int value);

protected:
    void ColorReporting() override;
};
