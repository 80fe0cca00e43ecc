#pragma once
#include "effects/CurveEffect.h"
#include "effects/EffectKinds.h"
#include <QPixmap>
#include <QVector>
#include <QWidget>

// Base of the round direction pads: a 100 x 100 picture of the whole pad per
// direction, and presses tested against fixed hit rectangles.
class CDirectionPad : public QWidget {
    Q_OBJECT
public:
    enum { kSize = 100 };

    // A hit rectangle, inclusive, and the direction it chooses.
    struct Hit {
        int direction;
        int x1, x2, y1, y2;
    };

protected:
    explicit CDirectionPad(QWidget* parent);
    // The direction of the first rectangle that holds the point; -1 for none.
    static int HitTest(QPoint const& pt, Hit const* table, int count);
    // Draws pictures[direction], the first picture for a direction outside
    // the list. The list is loaded from the paths at the first call.
    void DrawPad(QVector<QPixmap>& pictures, char const* const* paths, int count, int direction);
};

// The five-way pad of the matrix text editor: still text or a scroll direction.
class CDirectionCtrl : public CDirectionPad {
    Q_OBJECT
public:
    CDirectionCtrl(eDirection dir, QWidget* parent = nullptr);

    // The owner may set it directly and repaint; no signal then.
    eDirection m_nDirection;

signals:
    void dirChanged(eDirection dir);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// The nine-way pad of the curve editor: how a curve runs across a matrix.
class CFullDirectionCtrl : public CDirectionPad {
    Q_OBJECT
public:
    CFullDirectionCtrl(eFullDirection dir, QWidget* parent = nullptr);

    eFullDirection m_nDirection;

signals:
    void dirChanged(eFullDirection dir);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
};

Q_DECLARE_METATYPE(eDirection)
Q_DECLARE_METATYPE(eFullDirection)
