#pragma once
#include "EffectWnd.h"
#include "show/VXTypes.h"
#include <QList>
#include <QListWidget>

class CPresetEffect;
class CVXChannel;
class CVXPreset;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

// The channel kinds a preset effect can drive, one icon per kind; the kind
// sits in Qt::UserRole. A click toggles an item.
class CChannelEffectList : public QListWidget {
    Q_OBJECT
public:
    explicit CChannelEffectList(QWidget* parent = nullptr);

    QList<int> m_types; // the kinds listed, in item order

    void Reset();
    // A kind already listed is ignored.
    void AddChannel(CVXChannel* channel, bool selected);
};

// The presets a preset effect can drive, one icon per pair of preset kind
// and effect type (Qt::UserRole and the role after it). A click toggles an
// item.
class CPresetEffectList : public QListWidget {
    Q_OBJECT
public:
    explicit CPresetEffectList(QWidget* parent = nullptr);

    QList<int> m_types;       // parallel: the pairs listed, in item order
    QList<int> m_effectTypes;

    void Reset();
    // A pair already listed is ignored.
    void AddPreset(CVXPreset* preset, bool selected);
};

// Editor of a preset effect: which channel kinds and presets of the fixtures
// get a level, inside which percent or DMX range, and whether the scene's
// button carries a cursor. Nothing is computed or previewed; while it is
// open the chosen channel kinds show as driven by the effect ("Fx").
class CPresetEffectWnd : public CEffectWnd, public CChanModeEditorOps {
    Q_OBJECT
public:
    CPresetEffectWnd(CPresetEffect* effect, CEffectGenerator* generator, CTimeWidget* timeWidget, bool isEffectScene,
                     QWidget* parent = nullptr);

    CPresetEffect* m_pEffect; // owned by the generator
    // Set while a preset selection is processed: deselecting inside it must
    // not re-enter.
    bool m_bUpdating = false;
    QLabel* m_pChannelLabel;
    QLabel* m_pPresetLabel;
    CChannelEffectList* m_pChannelList;
    CPresetEffectList* m_pPresetList;
    QRadioButton* m_pPercent;
    QRadioButton* m_pDmx;
    QComboBox* m_pPercentMin;
    QComboBox* m_pPercentMax;
    QComboBox* m_pDmxMin;
    QComboBox* m_pDmxMax;
    QCheckBox* m_pCursor;

    void UpdateLanguage() override;
    // The matrix is not used and the lists stay as built.
    void UpdateSelection(CMatrix* matrix) override;
    void UpdatePresetsChanMode() override;
    // Fills both lists from every profile in use; done once.
    void UpdateEffectLists();
    // The effect drives the pair of preset kind and effect type.
    bool Contains(vxPresetType type, int effectType) const;
    // One preset per channel: the newly selected item deselects (and takes
    // out of items) the held presets that share a channel with it.
    void CheckSelectedPresets(QList<QListWidgetItem*>& items);

private slots:
    void OnSelChannelChanged();
    void OnSelPresetChanged();
    void OnClickedPercent(bool);
    void OnClickedDmx(bool);
    void OnPercentMinChanged(int index);
    void OnPercentMaxChanged(int index);
    void OnDmxMinChanged(int index);
    void OnDmxMaxChanged(int index);
    void OnCheckCursor(int state);

private:
    // Percent or DMX range on, the other range emptied and disabled.
    void ShowRange(bool percent);
    // A new minimum pushes the maximum up; a new maximum pulls the minimum down.
    void SetRangeEnd(int& end, int& other, bool isMin, int index, QComboBox* otherBox);
};
