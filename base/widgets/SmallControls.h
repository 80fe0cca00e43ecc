#pragma once
#include "show/VXTypes.h"
#include <QColor>
#include <QFont>
#include <QItemDelegate>
#include <QPen>
#include <QProxyStyle>
#include <QScrollArea>
#include <QSlider>
#include <QToolBar>
#include <QWidget>

class QLabel;
class QSpinBox;

// Section title: centred text on a light panel.
class CTitleWnd : public QWidget {
    Q_OBJECT
public:
    CTitleWnd(QString const& text, QWidget* parent = nullptr);

    // Owners replace it on a language change and repaint.
    QString m_strText;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_clrBackground{205, 205, 200};
};

// Title of the effect-scene editor's tool bar, recoloured by its owner.
class CEffectTitleWidget : public QWidget {
    Q_OBJECT
public:
    CEffectTitleWidget(QString const& text, QWidget* parent = nullptr);
    void SetColor(QColor const& colour);
    void SetText(QString const& text);
    QString Text() const { return m_strText; }
    QColor Color() const { return m_pen.color(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPen m_pen{QColor(80, 80, 80)};
    QFont m_font;
    QString m_strText;
};

// Handle by which a preset control is dragged: any press starts the drag.
class CToolBarDragDrop : public QWidget {
    Q_OBJECT
public:
    CToolBarDragDrop(int id, QString const& title, QWidget* parent = nullptr);

signals:
    void startDrag(int id);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    int m_nId;
    QString m_strTitle;
};

// Tool bar whose right-button press asks its owner for a menu.
class CMenuBar : public QToolBar {
    Q_OBJECT
public:
    explicit CMenuBar(QWidget* parent = nullptr);

signals:
    void menuBar();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class CVXButton : public QWidget {
    Q_OBJECT
public:
    CVXButton(QString const& text, QWidget* parent = nullptr);

signals:
    void pressed();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    bool m_bPressed = false;
    QString m_strText;
};

// Channel mode switch of the faders and preset controls. A press moves the
// mode by what the show's edit state lets the channel take.
class CPresetModeCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CPresetModeCtrl(QWidget* parent = nullptr);

    // Owners set it directly and repaint.
    eChanMode m_nMode = chanOff;

signals:
    void modeChanged(bool on);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
};

class CVXSlider : public QSlider {
    Q_OBJECT
public:
    explicit CVXSlider(QWidget* parent = nullptr);
    CVXSlider(Qt::Orientation orientation, QWidget* parent = nullptr);
};

// Spin box over a vertical slider, kept in step, with an optional label.
// One user change reports valueChanged twice with the same value.
class CSliderCtrl : public QWidget {
    Q_OBJECT
public:
    CSliderCtrl(QString const& label, QWidget* parent = nullptr);
    // The label's text; the strip widens where the text needs it.
    void SetLabel(QString const& text);

    QSpinBox* m_pSpinBox;
    CVXSlider* m_pSlider;
    QLabel* m_pLabel = nullptr;
    QColor m_clrDark{170, 170, 170};
    QColor m_clrLight{210, 210, 210};

signals:
    void valueChanged(int value);

public slots:
    void OnSpinBoxValueChanged(int value);
    void OnSliderValueChanged(int value);

protected:
    void paintEvent(QPaintEvent*) override;
};

// Tool buttons drawn as their icon only, outlined while checked.
class CTBToolButtonStyle : public QProxyStyle {
public:
    void drawComplexControl(ComplexControl control, QStyleOptionComplex const* option, QPainter* painter,
                            QWidget const* widget = nullptr) const override;
};

// Scroll bar handles in a colour set well apart from their groove: under a
// grey theme the base style's handle and groove are nearly the same, and the
// darker empty end of the groove reads as the handle. Paints only: every
// metric is the base style's.
class CVXScrollBarStyle : public QProxyStyle {
public:
    void drawComplexControl(ComplexControl control, QStyleOptionComplex const* option, QPainter* painter,
                            QWidget const* widget = nullptr) const override;
    // Made the application's style once; later calls leave it.
    static void Install();
};

// Item delegate that frames the selected item in the highlight colour.
class CVXListItemDelegate : public QItemDelegate {
public:
    using QItemDelegate::QItemDelegate;
    void paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const override;

    // A 2-pixel frame inset from the item's edges instead of a 1-pixel outline.
    bool m_bInsetFrame = false;
};

// Scroll area that leaves wheel turns to its parent.
class CVXScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit CVXScrollArea(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
