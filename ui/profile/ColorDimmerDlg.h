#pragma once
#include <QDialog>
#include <functional>

class CColorPicker;
class CGradientColorCtrl;
class CVXChannel;

// "Color Dimmer": the two colours of a Color Dimmer channel as the ends of a
// gradient, colour 0 (minimum) at the bottom and colour 1 (maximum) at the
// top; the picker sets the selected end.
class CColorDimmerDlg : public QDialog {
    Q_OBJECT
public:
    CColorDimmerDlg(QColor const& colorMin, QColor const& colorMax, QWidget* parent);

    CColorPicker* m_pColorPicker;
    CGradientColorCtrl* m_pGradientCtrl;

    // Runs the dialog modally; tests answer it without a user. Empty: exec().
    static std::function<int(CColorDimmerDlg&)> execDialog;

public slots:
    void OnColorChanged(unsigned char red, unsigned char green, unsigned char blue);
    void OnSelChanged(QColor const& colour);
};

// Edits the minimum and maximum colours of a Color Dimmer channel in the
// dialog; the channel takes them only when the dialog is accepted. True then.
bool EditColorDimmer(CVXChannel* channel, QWidget* parent);
