#pragma once
#include "EffectWnd.h"
#include "show/VXColor.h"

class CColorChooser;
class QPushButton;

// What the editors with a row of colour swatches share: the lent colour
// wheel colours the selected swatches, a chosen swatch shows its colour in
// the wheel, and the switches and the direction button recompute the effect.
class CSwatchEditor : public CEffectWnd {
    Q_OBJECT
public:
    using CEffectWnd::CEffectWnd;

    // Null for the kinds without swatches.
    CColorChooser* m_pChooser = nullptr;
    // Set while the editor shows a colour in the wheel itself, so that the
    // colour is not taken back as a change.
    bool m_bColorPush = false;

    // Every selected shown swatch takes the colour from the colour control.
    void OnColorChanged(unsigned char r, unsigned char g, unsigned char b, unsigned char w) override;

public slots:
    // A chosen swatch shows its colour in the wheel; the effect stays.
    void OnSelColorChanged(int index);

protected:
    // Computes anew and replays from the start or from where it stood.
    virtual void Recompute(bool restart) = 0;
    // Swatch index's colour into the effect; only kinds with swatches are
    // asked.
    virtual void StoreColor(int /*index*/, CVXColor const& /*colour*/) {}

    // The wheel shows the colour without reporting it back.
    void ShowInWheel(CVXColor const& colour);
    void ConnectColorCtrl(CVXColor const& shown);
    // A check box's state into the effect.
    void SetSwitch(bool& field, int state);
    void SwitchDirection(bool& reversed, QPushButton* button);
    static void ShowDirectionIcon(QPushButton* button, bool reversed);
};
