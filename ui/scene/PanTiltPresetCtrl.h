#pragma once
#include "PresetCtrl.h"
#include "show/VXTypes.h"

class CHTavSlider;
class CMenuBar;
class CPanTiltGridCtrl;
class CPresetModeCtrl;
class CTavSlider;
class CToolBarDragDrop;
class CVXSlider;

// The position picker of the presets panel: a pad, coarse and fine faders,
// saved positions, the pad's precision and two spread faders that fan the
// selected fixtures out around the position.
class CPanTiltPresetCtrl : public CPresetCtrl {
    Q_OBJECT
public:
    enum { NbPosPresets = 5 };

    QAction* posActs[NbPosPresets] = {};
    CMenuBar* toolBar = nullptr;
    CVXSlider* precisionSlider = nullptr;
    QAction* precisionAct = nullptr;
    CToolBarDragDrop* dragHandle = nullptr;
    CPanTiltGridCtrl* grid = nullptr;
    CTavSlider* panFader = nullptr;
    CTavSlider* finePanFader = nullptr;
    CTavSlider* tiltFader = nullptr;
    CTavSlider* fineTiltFader = nullptr;
    CHTavSlider* panOffset = nullptr;
    CHTavSlider* tiltOffset = nullptr;
    CPresetModeCtrl* panMode = nullptr;
    CPresetModeCtrl* tiltMode = nullptr;
    CPresetModeCtrl* panTiltMode = nullptr;
    bool panLocked = false;
    bool tiltLocked = false;
    // Kept only by a 16-bit control; 0 otherwise.
    unsigned char finePan = 0;
    unsigned char fineTilt = 0;
    int hoveredPos = -1;
    // The precision step 1..10 as set, so that it reads back unchanged.
    int precisionStep = 8;

    CPanTiltPresetCtrl(bool sixteenBit, bool master, CPresetsWnd* panel);

    void UpdateSize(bool withNeighbour) override;
    void SetDisplayType(eDisplayType type, bool offset) override;
    void SetDisplaySize(eDisplaySize size, bool updateActions) override;
    void UpdateLanguage() {}

    void SetPanTilt(unsigned char pan, unsigned char tilt, unsigned char finePan, unsigned char fineTilt, bool quietly);
    void SetPanTilt(int pan16, int tilt16, bool quietly);
    // Shows a position and reports it unless quiet; the pad calls it on every drag step.
    void SetPos(unsigned char pan, unsigned char tilt, unsigned char finePan, unsigned char fineTilt);
    void SetChanMode(eChanMode pan, eChanMode tilt, bool force);
    void UpdatePanTiltChanMode(bool force);
    void SetChannelEffectMode(int type);
    void SetPrecision(int step);
    int GetPrecision() const { return precisionStep; }
    eChanMode CommonMode() const;
    // The icon of a saved position.
    static void DrawPosPreset(QPixmap& pixmap, QPoint const& pos);

signals:
    void posChanged(unsigned char pan, unsigned char tilt, unsigned char finePan, unsigned char fineTilt,
                    unsigned char panSpread, unsigned char tiltSpread);
    void modeChanged(int component, bool on);

public slots:
    void OnPanValueChanged(int value);
    void OnMPanValueChanged(int value);
    void OnTiltValueChanged(int value);
    void OnMTiltValueChanged(int value);
    void OnPanOffsetChanged(int value);
    void OnTiltOffsetChanged(int value);
    void OnPanTiltPos();
    void OnPanTiltPosHovered();
    void OnMenuBar();
    void OnSavePos();
    void OnPrecValueChanged(int value);
    void OnPanModeChanged(bool on);
    void OnTiltModeChanged(bool on);
    void OnPanTiltModeChanged(bool on);

private:
    void ApplyLock(bool tiltAxis, eChanMode mode, bool changed);
    void EmitOffsets(int panSpread, int tiltSpread);
    void SavePos(int index);
};
