#pragma once
#include "PresetCtrl.h"
#include "show/VXTypes.h"
#include <QColor>

class QCheckBox;
class QGroupBox;
class QToolBar;
class QToolButton;
class CColorCircleCtrl;
class CMenuBar;
class CPresetModeCtrl;
class CTavSlider;
class CToolBarDragDrop;

// The colour picker of the presets panel: wheel, four level faders, fixed
// and saved colours, the channel-mode switches and (except on the master
// control) the paint tools of the fixture view's matrices. Reports are
// always RGB, also for CMY fixtures.
class CColorPresetCtrl : public CPresetCtrl {
    Q_OBJECT
public:
    enum { NbStaticColors = 8, NbDynamicColors = 6, NbTools = 7 };

    QColor staticColors[NbStaticColors];
    QAction* staticActs[NbStaticColors] = {};
    QAction* dynamicActs[NbDynamicColors] = {};
    // Index = paint tool type; 0 is the import button. All null on the master control.
    QToolButton* toolButtons[NbTools] = {};
    QGroupBox* toolGroup = nullptr;
    CMenuBar* topBar = nullptr;
    QToolBar* bottomBar = nullptr;
    CToolBarDragDrop* dragHandle = nullptr;
    CColorCircleCtrl* wheel = nullptr;
    CTavSlider* faders[4] = {}; // red, green, blue, white
    CPresetModeCtrl* modes[4] = {};
    CPresetModeCtrl* trichroMode = nullptr;
    QCheckBox* wAutoCheck = nullptr;
    int hoveredColor = -1;
    int paintTool = 0;
    // The tool a completed pick returns to.
    int lastPaintTool = 0;
    bool cmy;
    bool rgbw;

    CColorPresetCtrl(bool cmy, bool rgbw, bool master, CPresetsWnd* panel);

    void UpdateSize(bool withNeighbour) override;
    void SetDisplayType(eDisplayType type, bool offset) override;
    void SetDisplaySize(eDisplaySize size, bool updateActions) override;

    void SetChanMode(eChanMode r, eChanMode g, eChanMode b, eChanMode w, bool force);
    void UpdateTrichroChanMode(bool force);
    void SetChannelEffectMode(int type);
    // A colour to report: to the fixtures, or as the paint colour while a tool is active.
    void SetColorValue(unsigned char r, unsigned char g, unsigned char b, unsigned char w);
    void SelectPaintTool(int tool);
    void ResetPaintTool();
    void UpdatePaintToolSelection();
    void UpdateLanguage();
    // The common rule: the components' mode when they agree, else mixed.
    eChanMode CommonMode() const;

signals:
    void colorChanged(unsigned char r, unsigned char g, unsigned char b, unsigned char w);
    void modeChanged(int component, bool on);

public slots:
    void OnRValueChanged(int value) { OnComponentValueChanged(0, value); }
    void OnGValueChanged(int value) { OnComponentValueChanged(1, value); }
    void OnBValueChanged(int value) { OnComponentValueChanged(2, value); }
    void OnWValueChanged(int value);
    void OnCheckWChanAuto(int state);
    void OnStaticColor();
    void OnDynamicColor();
    void OnDynamicColorHovered();
    void OnMenuBar();
    void OnSaveColor();
    void OnRModeChanged(bool on) { OnComponentModeChanged(0, on); }
    void OnGModeChanged(bool on) { OnComponentModeChanged(1, on); }
    void OnBModeChanged(bool on) { OnComponentModeChanged(2, on); }
    void OnWModeChanged(bool on) { OnComponentModeChanged(3, on); }
    void OnTrichroModeChanged(bool on);
    void OnPenMode() { SelectPaintTool(1); }
    void OnLineMode() { SelectPaintTool(2); }
    void OnRectMode() { SelectPaintTool(3); }
    void OnCircleMode() { SelectPaintTool(4); }
    void OnPickMode() { SelectPaintTool(5); }
    void OnFillMode() { SelectPaintTool(6); }
    void OnImport();
    void OnColorPicked();

private:
    void CreateActions();
    void CreateToolBars();
    void OnComponentValueChanged(int component, int value);
    void OnComponentModeChanged(int component, bool on);
    void SaveColor(int index);
};

// The icon of a fixed or saved colour: 16 by 16 filled with it.
QIcon ColorIcon(QColor const& colour);
