#pragma once
#include "show/VXColor.h"
#include <QList>
#include <QWidget>

// One row of colour swatches, the first m_nVisible of them shown. A press
// selects a swatch; with Control it adds to the selection. The effect editors
// read and write the members directly and colour the selected swatches.
class CColorChooser : public QWidget {
    Q_OBJECT
public:
    // visible is limited to count.
    CColorChooser(int count, int visible, QWidget* parent);

    int m_nCount;
    int m_nVisible;
    QList<QRect> m_rects;
    QList<CVXColor> m_colors;
    // In the order chosen; an index may stand twice.
    QList<int> m_selection{0};

    // Lays the swatches out for the current size.
    void UpdateRects();
    // Shows the first n swatches and drops hidden ones from the selection,
    // falling back to swatch 0 (with selChanged(0)) when none is left.
    void SetVisibleColors(int n);

signals:
    void selChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
