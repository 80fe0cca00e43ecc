#pragma once
#include <QRect>
#include <QWidget>

// The thin bar between the pages window and the tool area; a press asks for
// the other layout. It shows an arrow pointing where that layout puts it.
class CVXSplitBar : public QWidget {
    Q_OBJECT
public:
    explicit CVXSplitBar(QWidget* parent = nullptr);

    // True while the vertical layout is shown; set by the layout builders.
    bool bVertical = true;
    QRect arrowRect;

signals:
    void vxSplitPressed(bool vertical);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
