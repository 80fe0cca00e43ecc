#pragma once
#include <QDialog>
#include <QList>
#include <QTableWidget>
#include <functional>

class CPage;
class CScene;
class CVXTimeEdit;
class QCheckBox;
class QDrag;

// The check box of a fade-list row, shifted right of the cell's edge. Its box
// carries the row in the property "checkfade".
class CCenterCheckBox : public QWidget {
    Q_OBJECT
public:
    CCenterCheckBox(int row, bool ticked, QWidget* parent);
    QCheckBox* check;
};

// One of the fading window's two lists: the scenes of any page listed for the
// fade-out (or fade-in) side. The rows mirror the scenes' own fields
// (membership, check mark, position), so the list is rebuilt from the show.
class CFadingSceneList : public QTableWidget {
    Q_OBJECT
public:
    CFadingSceneList(bool fadeIn, QWidget* parent);

    // Row of a drag started here, -1 while none runs.
    int dragRow = -1;
    const bool fadeIn;
    // Page and scene of each row; a slot may be empty (null).
    QList<CPage*> pages;
    QList<CScene*> scenes;

    // The scene's fields for this list's direction.
    bool& InList(CScene* scene) const;
    int& Position(CScene* scene) const;
    bool& Ticked(CScene* scene) const;

    // Puts a scene at row: appended for a negative row, inserted while a row
    // drag runs, else placed in slot row (rebuilds from stored positions).
    void AddScene(CPage* page, CScene* scene, int row);
    // A scene sent from the page view: listed, ticked, at the end.
    void DropScene(CPage* page, CScene* scene);
    // Rebuilds the rows from the show; renumber closes the gaps first.
    void UpdateShow(bool renumber);
    // The rows take the scenes' fields again (tick, name, playing mark,
    // times) and keep their widgets: a rebuild of a hundred rows holds the
    // main loop far longer than a tick. Rows that no longer match the show's
    // lists (membership, position) are rebuilt.
    void UpdateRows();
    // The check boxes alone take the scenes' ticks again, as UpdateRows
    // does: a fading button changes nothing else of a row.
    void UpdateTicks();
    // Positions read from a file, made dense: unique positions keep their
    // order, repeated and negative ones follow in show order.
    void TidyPositions();
    void UpdateSceneName(CScene* scene);
    void UpdateScenePage(CScene* scene, CPage* page);
    void UpdatePlayingScene(CScene* scene, bool playing);
    QCheckBox* GetCheckBox(int row) const;
    int RowOf(CScene* scene) const { return scenes.indexOf(scene); }

    // Runs a row drag; tests answer it without a mouse. Empty: exec().
    static std::function<Qt::DropAction(QDrag&)> execDrag;

signals:
    void sceneChecked(int row, bool ticked);

public slots:
    void OnCheckFade(int state);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void SetRowCells(int row);
    void FillRow(int row);
    void SetNameCell(int row);
    void SetTick(int row);
    // The rows are those of the show's list, each at its scene's position.
    bool RowsMatch() const;
    // Fills each row with fill, or rebuilds the rows when they do not match.
    void Refresh(void (CFadingSceneList::*fill)(int));
    bool ValidRow(int row) const { return row >= 0 && row < scenes.size() && scenes[row]; }
};

// Delay and custom fade of the selected scenes of a fade list.
class CTimeFadeDlg : public QDialog {
    Q_OBJECT
public:
    CTimeFadeDlg(int delay, int fade, QWidget* parent);
    CVXTimeEdit* delayEdit;
    CVXTimeEdit* fadeEdit;
};
