#pragma once
#include <QList>
#include <QRect>
#include <QWidget>
#include <functional>

class CFadingButton;
class CPage;
class CScene;
class QDrag;
class QMenu;

// Asks for a text (title, label, initial text); true on Ok with the text
// entered. Tests install their own so that no dialog waits for a user; an
// empty function restores the real dialog.
using VXTextInputFn = std::function<bool(QWidget*, QString const& title, QString const& label, QString& text)>;
void SetVXTextInput(VXTextInputFn input);
bool VXGetText(QWidget* parent, QString const& title, QString const& label, QString& text);

// The grid of fading buttons: each recalls the check marks of the two fade
// lists, and by its play icon starts the cross-fade. Shift-drag moves a
// button to another cell, swapping with the button there.
class CFadingButtonsWnd : public QWidget {
    Q_OBJECT
public:
    enum { CellWidth = 200, CellHeight = 60, MaxPos = 4096 };

    explicit CFadingButtonsWnd(QWidget* parent);

    // Index in the show's list of the button under the last press, -1 after a release.
    int curButton = -1;
    bool dragging = false;
    QList<CFadingButton*> matching;
    QRect dropRect;

    int Columns() const { return width() / CellWidth; }
    void UpdateRects(bool repaint);
    void UpdateSelected();
    void AddButton();
    void SaveSelection(CFadingButton* button);
    void RemoveScene(CScene* scene);
    void UpdateScenePage(CScene* scene, CPage* page);
    void UpdateScene(CScene* oldScene, CScene* copy);

    // Runs a button drag; tests answer it without a mouse. Empty: exec().
    static std::function<Qt::DropAction(QDrag&)> execDrag;
    // Runs the context menu at a global position; tests pick an entry. Empty: exec().
    static std::function<void(QMenu&, QPoint const&)> execMenu;

signals:
    void buttonSelected(int index, bool play);

public slots:
    void OnRenameButton();
    void OnSaveButton();
    void OnRemoveButton();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The full cell under a point, null when the cell is cut by the edge.
    QRect CellAt(QPoint const& point) const;
    CFadingButton* Current() const;
};
