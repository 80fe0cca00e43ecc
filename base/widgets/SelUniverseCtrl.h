#pragma once
#include <QWidget>

// Header button (connector icon and title) above a grid of up to 32 universe
// cells, four per row. A press on an available cell selects that universe; a
// release over the header reports the button, wherever the press was.
class CSelUniverseCtrl : public QWidget {
    Q_OBJECT
public:
    enum { MaxUniverses = 32 };

    // A count above 32 offers 32 cells; below 1, none.
    CSelUniverseCtrl(int universes, QWidget* parent);

signals:
    void universeChanged(int universe); // from 0
    void buttonPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_nCurUniverse = 0;
    int m_nNbUniverses;
    bool m_bBtnPressed = false;
    QString m_strTitle;
    QRect m_headerRect{0, 0, 108, 40};
    QRect m_cellRects[MaxUniverses];
};
