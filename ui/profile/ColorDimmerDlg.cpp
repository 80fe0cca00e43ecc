/*
 * Lets the user edit a channel's two end colours in a modal dialog and writes them back only on
 * acceptance. The picker and the gradient are wired both ways: a picked colour goes to the
 * gradient's selected end, and selecting an end loads its colour into the picker. The edited pair
 * lives in the gradient control until EditColorDimmer copies it to the channel.
 */
#include "ColorDimmerDlg.h"
#include "ColorWidgets.h"
#include "base/widgets/VXMessageBox.h"
#include "show/VXProfile.h"
#include <QBoxLayout>
#include <QDialogButtonBox>

std::function<int(CColorDimmerDlg&)> CColorDimmerDlg::execDialog;

CColorDimmerDlg::CColorDimmerDlg(QColor const& colorMin, QColor const& colorMax, QWidget* parent)
    : QDialog(parent, Qt::Tool)
{
    setWindowTitle(QStringLiteral("Color Dimmer"));
    setFixedSize(470, 346);
    // The editor's windows carry the main window's theme palette down to here.
    if (parent)
        setPalette(parent->window()->palette());
    setAutoFillBackground(true);

    m_pColorPicker = new CColorPicker(false, this);
    connect(m_pColorPicker, SIGNAL(colorChanged(unsigned char, unsigned char, unsigned char)), this,
            SLOT(OnColorChanged(unsigned char, unsigned char, unsigned char)));
    m_pGradientCtrl = new CGradientColorCtrl(colorMin, colorMax, this);
    connect(m_pGradientCtrl, SIGNAL(selChanged(QColor const&)), this, SLOT(OnSelChanged(QColor const&)));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, SIGNAL(accepted()), this, SLOT(accept()));
    connect(buttons, SIGNAL(rejected()), this, SLOT(reject()));

    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(4, 4, 4, 4);
    controls->addWidget(m_pColorPicker);
    controls->addWidget(m_pGradientCtrl);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(controls);
    layout->addSpacing(4);
    layout->addWidget(buttons);

    // Silent as in OnSelChanged: showing the starting colour must not pass through OnColorChanged
    // and overwrite an end of the gradient.
    m_pColorPicker->m_pColorCircle->SetColor(colorMax, true);
}

void CColorDimmerDlg::OnColorChanged(unsigned char red, unsigned char green, unsigned char blue)
{
    m_pGradientCtrl->SetSelectedColor(QColor(red, green, blue));
}

// Silent, so that the swatch just chosen is shown without being written back.
void CColorDimmerDlg::OnSelChanged(QColor const& colour)
{
    m_pColorPicker->m_pColorCircle->SetColor(colour, true);
}

bool EditColorDimmer(CVXChannel* channel, QWidget* parent)
{
    // A null channel counts as not edited: no dialog opens and the result is false.
    if (!channel)
        return false;
    LockOnTopWnds();
    CColorDimmerDlg dlg(channel->colorMin, channel->colorMax, parent);
    const int result = CColorDimmerDlg::execDialog ? CColorDimmerDlg::execDialog(dlg) : dlg.exec();
    // Restored before the result is checked, so that cancelling also undoes LockOnTopWnds.
    RestoreOnTopWnds();
    if (result != QDialog::Accepted)
        return false;
    // Index 0 is the minimum and 1 the maximum, matching the constructor's argument order.
    channel->colorMin = dlg.m_pGradientCtrl->m_colors[0];
    channel->colorMax = dlg.m_pGradientCtrl->m_colors[1];
    return true;
}
