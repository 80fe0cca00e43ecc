#pragma once
#include "ui/live/LiveEditor.h"
#include <QList>
#include <functional>

class CMask;
class QAction;
class QPushButton;
class QTableWidget;
class QToolBar;

// Lists, renames, adds and removes the show's masks in place; keeps copies
// of the masks as they were at opening so that Cancel can put them back.
class CEditMasksWnd : public CLiveEditor {
    Q_OBJECT
public:
    explicit CEditMasksWnd(QWidget* parent);
    ~CEditMasksWnd() override;

    void UpdateMaskList();
    void UpdateLanguage() override;

    // The main window's add-mask command: asks a name and captures the
    // active channels into a new mask of the show. Unset: nothing is added.
    static std::function<void()> addMask;

    int nCurRow = -1;
    bool bUpdating = false;
    QList<CMask*> backup; // owned
    QToolBar* pToolBar = nullptr;
    QAction* pAddAct = nullptr;
    QAction* pRemoveAct = nullptr;
    QTableWidget* pTable = nullptr;
    QPushButton* pOk = nullptr;
    QPushButton* pCancel = nullptr;

public slots:
    void AddMask();
    void RemoveMask();
    void OnSelChanged();
    void OnCelChanged(int row, int column);
    void OnOk();
    void OnCancel();
};
