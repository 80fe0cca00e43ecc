/*
 * Keeps the colour wheel, the swatch row and the effect in step. A chosen swatch is pushed into
 * the wheel under m_bColorPush; a colour picked in the wheel goes into the selected swatches and
 * through StoreColor into the effect, with one Recompute after the loop. The switches and the
 * direction button change a field by reference and then recompute too.
 */
#include "SwatchEditor.h"
#include "base/widgets/ColorChooser.h"
#include "ui/scene/ColorCircleCtrl.h"
#include "ui/scene/ColorPresetCtrl.h"
#include <QPushButton>

void CSwatchEditor::ShowInWheel(CVXColor const& colour)
{
    if (!m_pColorCtrl)
        return;
    m_bColorPush = true;
    m_pColorCtrl->wheel->SetVXColor(colour, true);
    m_bColorPush = false;
}

void CSwatchEditor::ConnectColorCtrl(CVXColor const& shown)
{
    if (!m_pColorCtrl)
        return;
    // Set before the connection, so this first colour does not come back through OnColorChanged.
    m_pColorCtrl->wheel->SetVXColor(shown, true);
    connect(m_pColorCtrl, SIGNAL(colorChanged(unsigned char, unsigned char, unsigned char, unsigned char)), this,
            SLOT(OnColorChanged(unsigned char, unsigned char, unsigned char, unsigned char)));
}

void CSwatchEditor::OnSelColorChanged(int index)
{
    if (m_pChooser && index >= 0 && index < m_pChooser->m_colors.size())
        ShowInWheel(m_pChooser->m_colors[index]);
}

void CSwatchEditor::OnColorChanged(unsigned char r, unsigned char g, unsigned char b, unsigned char w)
{
    if (m_bColorPush || !m_pColorCtrl || !m_pChooser)
        return;
    const CVXColor colour(r, g, b, w);
    for (int i : m_pChooser->m_selection) {
        // An index past the shown swatches is skipped: with 2 of 10 visible, index 5 changes
        // neither swatch nor effect.
        if (i < 0 || i >= m_pChooser->m_nVisible || i >= m_pChooser->m_colors.size())
            continue;
        m_pChooser->m_colors[i] = colour;
        StoreColor(i, colour);
    }
    m_pChooser->update();
    Recompute(false);
}

void CSwatchEditor::SetSwitch(bool& field, int state)
{
    // A partially checked box counts as off.
    field = state == Qt::Checked;
    Recompute(false);
}

void CSwatchEditor::SwitchDirection(bool& reversed, QPushButton* button)
{
    reversed = !reversed;
    ShowDirectionIcon(button, reversed);
    Recompute(false);
}

void CSwatchEditor::ShowDirectionIcon(QPushButton* button, bool reversed)
{
    button->setIcon(QIcon(reversed ? ":/Tavrex/Images/Icons/DirLeft.png" : ":/Tavrex/Images/Icons/DirRight.png"));
}
