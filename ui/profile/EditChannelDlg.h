#pragma once
#include <QDialog>
#include <QList>
#include <functional>

class CColorTab;
class CGoboTab;
class COtherTab;
class CPatternTab;
class CPresetsList;
class CPresetTab;
class CProfilePresetsWnd;
class CVXChannel;
class CVXPreset;
class QAction;
class QScrollArea;
class QTabWidget;
class QToolBar;

// Upward arrow beside the preset strip: DMX ranges rise from bottom to top.
class CArrowWnd : public QWidget {
public:
    explicit CArrowWnd(QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
};

// Edits the presets of one channel on a deep copy; the caller takes the copy
// on Ok and deletes it otherwise.
class CEditChannelDlg : public QDialog {
    Q_OBJECT
public:
    CEditChannelDlg(CVXChannel* channel, QWidget* parent);
    ~CEditChannelDlg() override;

    void UpdateToolbar();
    void EnsurePresetVisible(int index);
    void CreateActions();
    void CreateToolBar();

    CVXChannel* m_pChannel; // the copy; not deleted here
    CColorTab* m_pColorTab;
    CGoboTab* m_pGoboTab;
    CPatternTab* m_pPatternTab;
    COtherTab* m_pOtherTab;
    QTabWidget* m_pTabs;
    CPresetsList* m_pCurrentList = nullptr;
    QAction* m_pAddAction;
    QAction* m_pRemoveAction;
    QAction* m_pUpdateAction;
    QAction* m_pCopyAction;
    QAction* m_pPasteAction;
    QAction* m_pReversePasteAction;
    QToolBar* m_pToolBar;
    CProfilePresetsWnd* m_pPresetsWnd;
    QScrollArea* m_pScrollArea;
    CArrowWnd* m_pArrow;
    QList<CVXPreset*> m_clipboard; // owned, ascending DMX start

    // Runs the dialog modally; tests answer it without a user. Empty: exec().
    static std::function<int(CEditChannelDlg&)> execDialog;

public slots:
    void Add();
    void Remove();
    void Update();
    void Copy();
    void Paste();
    void ReversePaste();
    void OnTabChanged(int index);
    void OnSelPresetChanged(bool itemCurrent);
    void OnSelPresetCtrlChanged();

private:
    CPresetTab* ShownTab() const;
    void PasteFrom(bool reverse);
};
