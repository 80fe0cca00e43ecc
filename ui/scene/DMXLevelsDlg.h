#pragma once
#include <QDialog>
#include <QPixmap>

class QLabel;
class QSpinBox;
class QToolBar;
class CSelUniverseCtrl;

// The output levels of one universe as a grid of 32 bar cells per row. The
// grid, the channel numbers and the mode colours are drawn into a background
// kept between ticks; a tick only draws the bars.
class CDMXLevelsWnd : public QWidget {
    Q_OBJECT
public:
    enum { Columns = 32, MaxRows = 16 };

    CDMXLevelsWnd(int universe, int rows, QWidget* parent = nullptr);

    int nbRows;
    int nbChannels;
    int universe;
    bool showNumbers = false;
    int cellWidth = -1;
    int cellHeight = -1;
    int gridWidth = -1;
    int gridHeight = -1;
    int xOffset = -1;
    int yOffset = -1;
    QPixmap background;
    unsigned char levels[512] = {};

    // 1..16; other counts are ignored.
    void SetNbRows(int rows);
    void SetUniverse(int u) { universe = u; }
    // Copies the final levels; full: the background again.
    void UpdateLevels(bool full);
    void UpdateSize();
    void UpdateBackground();
    // A cell's bar area in the view, and its number strip in the background.
    QRect GetRectItem(int channel) const;
    QRect GetGridChannelRect(int channel) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void FillStrips(QPainter& p, unsigned char const* flags, QColor const& colour);
};

// The "DMX Levels" tool window: rows box, grid and universe selector.
// Closing only hides it.
class CDMXLevelsDlg : public QDialog {
    Q_OBJECT
public:
    CDMXLevelsDlg(int rows, QWidget* parent = nullptr);

    QToolBar* pToolBar;
    QLabel* pRowsLabel;
    QSpinBox* pRowsBox;
    CDMXLevelsWnd* pLevelsWnd;
    CSelUniverseCtrl* pSelUniverse;

    void Update(bool full) { pLevelsWnd->UpdateLevels(full); }
    void UpdateLanguage();
    void Close() { close(); }

signals:
    // Closed by the user or the program; the main window unchecks its action.
    void closedWnd();

public slots:
    void OnNbRowsChanged(int rows);
    void OnUniverseChanged(int universe);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};
