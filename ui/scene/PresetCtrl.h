#pragma once
#include <QWidget>

class QAction;
class QMenu;
class CFixtureProfile;
class CPresetConfig;
class CPresetsWnd;

// 0 fader only, 1 presets only, 2 presets and fader.
enum eDisplayType : int { displayCursor = 0, displayPreset = 1, displayDefault = 2 };
// 0 full height, 1 half height: two small controls can share a column.
enum eDisplaySize : int { displayBig = 0, displaySmall = 1 };

// The base of every control of the presets panel: its display menu, its
// stored placement in the current group, and the drop target by which
// controls are rearranged.
class CPresetCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr int BigHeight = 328;
    static constexpr int SmallHeight = 164;
    // The drag data of a control: its id, one int written by QDataStream.
    static char const* const MimeType;

    QAction* minimizeAct = nullptr;
    QAction* cursorAct = nullptr;
    QAction* presetAct = nullptr;
    QAction* defaultAct = nullptr;
    QAction* bigAct = nullptr;
    QMenu* displayMenu = nullptr;
    bool minimized = false;
    // Set while levels are shown: the change handlers then write nothing.
    bool quiet = false;
    CPresetsWnd* panel;
    // -2 master colour, -3 colour, -4 master pan/tilt, -5 pan/tilt, 0 and up channel controls.
    int id;
    bool master;
    bool sixteenBit = false;
    bool dragHover = false;
    QString title;
    eDisplayType displayType = displayDefault;
    eDisplaySize displaySize = displayBig;
    CPresetConfig* config = nullptr; // the current group's

    CPresetCtrl(int id, CFixtureProfile* profile, int channelType, int index, bool master, CPresetsWnd* panel);

    virtual void CreatePresetCtrlActions();
    virtual void UpdatePresetCtrlTypeActions();
    virtual void UpdatePresetCtrlSizeActions();
    virtual void UpdateSize(bool /*withNeighbour*/) {}
    virtual void SetDisplayType(eDisplayType, bool /*offset*/) {}
    virtual void SetDisplaySize(eDisplaySize, bool /*updateActions*/) {}

    void Maximize();
    // offset: a control that became big leaves the column it shared.
    void UpdatePresetCtrlSize(bool offset);
    void SetPresetCtrlSize(int w, int h, bool withNeighbour);
    bool IsSmall() const { return displaySize == displaySmall; }
    // The "Save" menu of a saved colour or position at the pointer; its
    // action carries the index to the slot.
    void ExecSaveMenu(int index, char const* slot);

signals:
    void dropPreset(int draggedId, int ownId);
    void minimize(int id);

public slots:
    void OnDisplayCursor() { SetDisplayType(displayCursor, false); }
    void OnDisplayPreset() { SetDisplayType(displayPreset, false); }
    void OnDisplayDefault() { SetDisplayType(displayDefault, false); }
    void OnDisplayBig();
    void OnMinimize();

protected:
    void paintEvent(QPaintEvent*) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void SetHover(bool on);
};

// Reads the id a preset-control drag carries; false for other data.
bool ReadDraggedPresetId(class QMimeData const* data, int& id);
