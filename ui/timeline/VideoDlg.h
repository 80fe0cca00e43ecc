#pragma once
#include <QDialog>
#include <functional>

class CMediaTimeLine;
class CVideoPlayer;
class QAction;
class QComboBox;
class QMenu;
class QToolBar;

// The floating window of the video line: a small tool bar over the player.
// Its settings (sound, display mode, always on top, full screen and place)
// live in the line, so they are saved with the show.
class CVideoDlg : public QDialog {
    Q_OBJECT
public:
    CVideoDlg(CMediaTimeLine* line, QWidget* parent = nullptr);

    void Show();
    void SetSound(bool on);
    void SavePos();
    void Close();
    // An always-on-top window steps aside while a modal box is open.
    void Lock();
    void Restore();
    void ShowMenu(QPoint const& pos);
    // Runs the context menu at a global position; tests pick an entry instead.
    static std::function<void(QMenu&, QPoint const&)> execMenu;

    // The main window: its screen gives the default place, and a modal box
    // over it is what Lock clears the way for. Null: the primary screen.
    QWidget* mainWindow = nullptr;

    QAction* topAct;
    QAction* soundAct;
    QAction* maxAct;
    QComboBox* displayCombo;
    QToolBar* toolBar;
    CMediaTimeLine* line;
    CVideoPlayer* player;

public slots:
    void OnMaximize();
    void OnTop();
    void OnSound();
    void OnDisplayChanged(int mode);

signals:
    void closed();
    void soundChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QRect DefaultRect() const;
};
