#pragma once
#include "LiveEditor.h"
#include "show/Trigger.h"
#include <QWidget>
#include <functional>

class CPageWnd;
class CVXTabsWnd;
class QScrollArea;

// The live area: a tab strip (the Effects tab, then one tab per page) above
// the page view, or above one of the four editors shown in its place. Owns
// the one dispatcher of keys, MIDI, DMX input and stand-alone inputs.
class CPagesWnd : public QWidget {
    Q_OBJECT
public:
    explicit CPagesWnd(QWidget* parent = nullptr);

    void ShowDefaultWnd();
    void HideDefaultWnd();
    void SetCurTab(int tab);
    // Page i unless its tab is already current; the triggers' page switch.
    void SelectPage(int page);
    // Page i, refreshed even when current; an index outside the pages is ignored.
    void SetCurPage(int page);
    void UpdateShow();
    void UpdateSelection();
    void UpdateLanguage();
    void OnTimer(int ms);
    void EditMasks();
    // The page view while it is shown, else null.
    CPageWnd* ShownPageView() const;

    void ShowEditSceneWnd(int index, bool newEffect);
    void ShowEditEffectWnd(int index, bool flag, bool keepEditChannels);
    void ShowEffectWnd(CScene* scene, eEffect kind, bool flag);
    void ShowEditMasksWnd();

    // Trigger entry points.
    void KeyPressedEvent(int key, bool ctrl);
    void KeyReleaseEvent(int key);
    void CheckDmxTriggers(int universe);
    void MidiEvent(eMidiCmdType type, int channel, int number, int value);
    void CheckSaTriggers(unsigned char sa1, unsigned char sa2, unsigned char sa3);
    void Trigger(int kind, int key, int universe, eMidiCmdType type, int channel, int number, int value,
                 unsigned char sa1, unsigned char sa2, unsigned char sa3);

    // The settings' live-command trigger of a command of the first set, built
    // from its texts; kept while they stay the same, so that its DMX trigger
    // remembers the last level it saw.
    CVXTrigger& LiveTrigger(int command);

    // 0 the Effects tab; page n is tab n + 1.
    int nCurTab = 0;
    int nEditIndex = -1;
    int nReturnView = CLiveEditor::PageView;
    int nShownView = CLiveEditor::PageView;
    CVXTabsWnd* pTabsWnd = nullptr;
    CPageWnd* pPageWnd = nullptr;
    // Alive while open; index by CLiveEditor::View.
    CLiveEditor* editors[5] = {};
    QScrollArea* pScrollArea = nullptr;

    // Builds an editor of a view (1..4); the editors plug in here. Unset or
    // null: that editor does not open.
    static std::function<CLiveEditor*(int view, QWidget* parent)> createEditor;
    // Whether a cross-fade runs or the time line plays: no scene editor opens then.
    static std::function<bool()> editLocked;
    // The longest slice of a closed scene editor's teardown (ms); settable,
    // so that tests see the slices.
    static inline int teardownSliceMs = 4;
    // A page was renamed: the fading lists and time-line blocks name its scenes anew.
    static std::function<void(CScene*)> sceneRenamed;

public slots:
    void OnTabAdded();
    void OnTabClosed(int tab);
    void OnTabChanged(int tab);
    void OnDoubleClicked(int tab);
    void OnEditScene(int index);
    void OnEditEffectScene(int index);
    void OnEditEffect(eEffect kind, bool flag);
    void OnEndEditScene();
    void OnEndEditEffectScene();
    void OnEndEditEffect(bool close, bool second);
    void OnEndEditMasks();

private:
    struct LiveTriggerRecord {
        CVXTrigger trigger;
        QString texts;
        bool built = false;
    };
    LiveTriggerRecord liveTriggers[6];
    // The live commands of the popup's scene: the dispatcher's last step.
    void LiveCommands(CPageWnd* view, int kind, int key, int universe, eMidiCmdType type, int channel,
                      int number, int value, unsigned char const* sa);

    QStringList TabNames() const;
    // The editor of a view, made on first use; null when none can be made.
    CLiveEditor* Editor(int view);
    // Shows w in the scroll area (taking out whatever was there) as view.
    void Place(QWidget* w, int view, int minWidth);
    void TakeOut();
    void DeleteEditor(int view);
    void ShowPageTab(int tab);
};
