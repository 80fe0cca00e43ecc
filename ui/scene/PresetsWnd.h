#pragma once
#include "PresetCtrl.h"
#include <QList>
#include <QPixmap>
#include <QRect>
#include <functional>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;
class CChannelPresetCtrl;
class CColorPresetCtrl;
class CPanTiltPresetCtrl;
class CFixture;
class CFixtureProfile;
class CGroup;
class CScene;
class CVXChannel;
class CVXPreset;

// The column of minimised controls: one 20-pixel row per control, a click
// brings it back.
class CMiniPresetList : public QWidget {
    Q_OBJECT
public:
    QList<CPresetCtrl*> ctrls; // not owned

    explicit CMiniPresetList(QWidget* parent);
    void AddPreset(CPresetCtrl* ctrl);
    void Clear();

signals:
    void maximize(int id);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// An open colour effect editor, as the presets panel lends it the colour
// control: the editor keeps the control through a QPointer (so a deleted
// control reads null) and receives its colour changes.
class CColorEditorLink {
public:
    virtual ~CColorEditorLink() = default;
    virtual void SetColorCtrl(CColorPresetCtrl* ctrl) = 0;
    virtual void OnColorChanged(unsigned char r, unsigned char g, unsigned char b, unsigned char w) = 0;
    // The editor object: its deletion ends the connection.
    virtual QObject* LinkObject() = 0;
};

// Where a control was taken out of its column.
struct dropPresetParam {
    int column = -1;
    bool wasTop = false;
    CPresetCtrl* neighbour = nullptr;
};

// The presets tool window: a row of preset controls for the fixture types
// selected in the current group, arranged in columns the operator drags,
// shrinks and minimises; the arrangement is kept in the group.
class CPresetsWnd : public QWidget {
    Q_OBJECT
public:
    // The colour and pan/tilt controls: -2 master colour, -3 colour, -4
    // master pan/tilt, -5 pan/tilt, at index -2 - id; null while absent.
    CPresetCtrl* fixedCtrls[4] = {};
    QList<CChannelPresetCtrl*> channelCtrls; // owned; id = position
    int nextId = 0;
    // The colour control is lent to a colour effect editor.
    bool lent = false;
    CGroup* group = nullptr;
    QList<CFixtureProfile*> profiles;
    // The colour effect editor the effect host shows, or null; unset while
    // there is no effect host.
    std::function<CColorEditorLink*()> openColorEditor;

    // Layout
    QHBoxLayout* row;
    QList<QVBoxLayout*> columns;
    QList<CPresetCtrl*> tops;
    QList<CPresetCtrl*> bottoms;
    QRect dropRect;
    QPixmap dragPixmap;
    CMiniPresetList* miniList;
    QScrollArea* miniArea;
    bool miniShown = false;

    explicit CPresetsWnd(QWidget* parent = nullptr);
    ~CPresetsWnd() override;

    void UpdateLanguage() {}
    void UpdateShow() {}
    void UpdateSelection();
    void UpdateDmxLevels();
    void UpdateActivChannels();
    void Release();
    void RestoreEffectMode();
    void SetChannelEffectMode(int kind);
    void SetDimmerEffectMode();
    void SetTrichroEffectMode();
    void SetPanTiltEffectMode();
    void DisplayEffectColorPicker();
    void ReleaseEffectColorPicker();
    // The fixture view gave its paint tool up.
    void ResetPaintTool();

    CColorPresetCtrl* MasterColorCtrl() const;
    CColorPresetCtrl* ColorCtrl() const;
    CPanTiltPresetCtrl* MasterPanTiltCtrl() const;
    CPanTiltPresetCtrl* PanTiltCtrl() const;

    CPresetCtrl* GetPresetCtrl(int id) const;
    bool SelectionChange();
    void ClearSelection();
    void AddPresets();

    // A level of the show's buffers; 0 outside them, or where flags are
    // given and the channel's flag is clear.
    static unsigned char ReadLevel(unsigned char** levels, unsigned char** flags, int universe, int channel);
    // 0 none, 1 effect scene, 2 scene while an effect editor is open, 3 scene.
    static int GetEditKind();
    static int GetFixtureState(CScene* scene, CFixture* fixture, int index, int editKind);

    // The colour and pan/tilt controls
    void AddMasterColorPicker();
    void AddColorPicker();
    void AddMasterPanTiltWnd() { AddPanTiltCtrl(true); }
    void AddPanTiltWnd() { AddPanTiltCtrl(false); }
    void UpdateFixedDmxLevels(CFixture* first, unsigned char** levels, unsigned char** flags);
    void UpdateFixedActivChannels(CScene* scene, int editKind);
    void ColorModeChanged(CColorPresetCtrl* ctrl, int component, bool on);
    void PanTiltModeChanged(CPanTiltPresetCtrl* ctrl, int component, bool on);

    // The channel controls of a selection
    void AddProfilePresetCtrls(CFixtureProfile* profile);
    void AddCommonPresetCtrls();
    void AddSingleChannels(CFixtureProfile* profile, QList<CVXChannel*>& list);
    void AddCommonChannels(CFixtureProfile* profile, QList<CVXChannel*>& list, bool beam, bool oneProfile);
    void AddCommonChannel(CVXChannel* channel, int pass, int position, bool allMaster, bool allBeam, int beams,
                          QList<CVXChannel*>& taken, QList<CVXChannel*>& remaining, bool& beamTaken);
    int GetCommonActivState(CScene* scene, CGroup* curGroup, QList<CVXChannel*>& list, bool beam);

    // Layout
    void AddPreset(CPresetCtrl* ctrl);
    void AddLayout(int index, CPresetCtrl* ctrl);
    void CheckAvailableLayout(int index);
    void RemoveLayout(int index);
    bool TakeWidget(CPresetCtrl* ctrl, int keep, dropPresetParam& param);
    CPresetCtrl* GetNeighbour(CPresetCtrl* ctrl) const;
    void OffsetLayout(CPresetCtrl* ctrl);
    void SaveWidgetPositions();
    int UpdateDraggingRect(QPoint const& p, bool& found);
    void DropPreset(int id, QPoint const& p);

public slots:
    void OnMasterColorChanged(unsigned char r, unsigned char g, unsigned char b, unsigned char w);
    void OnColorChanged(unsigned char r, unsigned char g, unsigned char b, unsigned char w);
    void OnMasterPanTiltChanged(unsigned char pan, unsigned char tilt, unsigned char finePan, unsigned char fineTilt,
                                unsigned char panSpread, unsigned char tiltSpread);
    void OnPanTiltChanged(unsigned char pan, unsigned char tilt, unsigned char finePan, unsigned char fineTilt,
                          unsigned char panSpread, unsigned char tiltSpread);
    void OnMasterColorModeChanged(int component, bool on);
    void OnColorModeChanged(int component, bool on);
    void OnMasterPanTiltModeChanged(int component, bool on);
    void OnPanTiltModeChanged(int component, bool on);
    void OnStartDragging(int id);
    void OnDropPreset(int draggedId, int targetId);
    void OnMinimizePreset(int id);
    void OnMaximizePreset(int id);

protected:
    void paintEvent(QPaintEvent*) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void AddChannelCtrl(CChannelPresetCtrl* ctrl);
    CColorPresetCtrl* NewColorCtrl(bool master);
    void AddPanTiltCtrl(bool master);
    void LendColorCtrl(CColorPresetCtrl* ctrl, CColorEditorLink* editor);
    int ColumnOf(CPresetCtrl* ctrl) const;
};
