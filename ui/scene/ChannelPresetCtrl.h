#pragma once
#include "PresetCtrl.h"
#include "show/VXTypes.h"
#include <QList>
#include <QPixmap>
#include <QRect>

class QPushButton;
class QScrollArea;
class QToolBar;
class CFixture;
class CFixtureProfile;
class CPresetModeCtrl;
class CTavSlider;
class CToolBarDragDrop;
class CVXChannel;
class CVXPreset;

// The preset pictures of a channel, in one column (the first at the bottom)
// or side by side in columns filled from the bottom up.
class CChannelPresetList : public QWidget {
    Q_OBJECT
public:
    int selected = -1;
    bool pressed = false;
    bool singleColumn = true;
    QColor background;
    QPixmap backgroundPixmap;
    QList<QPixmap> pictures;
    QList<QRect> cells;
    QStringList names;
    int listWidth = 32;
    int listHeight = 32;
    int cell = 32;

    CChannelPresetList(QList<CVXPreset*> const& presets, QColor const& colour, QWidget* parent);

    void SetLayout(int height, int cellSize);
    void UpdateRects();
    void UpdateBackground();
    void Select(int index);

signals:
    void presetChanged(int index, bool rightButton);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int CellAt(QPoint const& p) const;
};

// The preset list in a scroll area between an up and a down button.
class CScrollPresetList : public QWidget {
    Q_OBJECT
public:
    QPushButton* up;
    QPushButton* down;
    CChannelPresetList* list;
    QScrollArea* area;

    CScrollPresetList(QList<CVXPreset*> const& presets, QColor const& colour, QWidget* parent);

public slots:
    void OnPresetUp();
    void OnPresetDown();
};

// The control of one channel, or of several like channels sharing the
// presets they have in common.
class CChannelPresetCtrl : public CPresetCtrl {
    Q_OBJECT
public:
    int curPreset = -1;
    // Per preset: the DMX level last set while it was current (for a shared
    // control a level of the preset's own range, converted to a percentage
    // only on its way to the fader).
    QList<unsigned char> levels;
    bool disabledByEffect = false;
    QAction* displayAllAct = nullptr;
    QToolBar* toolBar = nullptr;
    CToolBarDragDrop* dragHandle = nullptr;
    CScrollPresetList* presetList = nullptr;
    CTavSlider* fader = nullptr;
    CTavSlider* fineFader = nullptr;
    CPresetModeCtrl* modeCtrl = nullptr;
    bool shared = false;
    bool beam = false;
    // 1 one scrolling column, 0 all presets side by side.
    int presetDisplay = 1;
    CFixtureProfile* profile;
    CVXChannel* channel;
    QList<CVXChannel*> channels;
    QList<CVXPreset*> presets;

    CChannelPresetCtrl(int id, CFixtureProfile* profile, CVXChannel* channel, CPresetsWnd* panel);
    CChannelPresetCtrl(int id, CFixtureProfile* profile, QList<CVXChannel*>& channels, bool oneProfile,
                       bool sixteenBit, bool beam, QList<CVXPreset*>& presets, CPresetsWnd* panel);

    void CreatePresetCtrlActions() override;
    void UpdatePresetCtrlTypeActions() override;
    void UpdateSize(bool withNeighbour) override;
    void SetDisplayType(eDisplayType type, bool offset) override;
    void SetDisplaySize(eDisplaySize size, bool updateActions) override;

    // Shows a fixture's level, quietly; flags null: every level counts.
    void UpdateDmxLevel(CFixture* fixture, unsigned char** dmxLevels, unsigned char** flags);
    void SetChanMode(eChanMode mode, bool force);
    void ClearSelection();
    // The level of a preset's range as a percentage of it, 0..100.
    static int Percent(CVXPreset const* preset, int level);

public slots:
    void OnPresetChanged(int index, bool rightButton);
    void OnValueChanged(int value);
    void OnMValueChanged(int value);
    void OnModeChanged(bool on);
    void OnDisplayAllPreset();

private:
    void Build();
    void SetFader(CTavSlider* slider, int min, int max, int value, bool emitMove);
    void WriteLevel(int faderValue);
    void WriteFine(int value);
};
