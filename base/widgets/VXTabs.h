#pragma once
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>
#include <vector>

// Horizontal strip of text tabs with an add button after the last tab and a
// close button on every tab from the first closable index on. It only reports
// what the user did; the owner changes the show.
//
// A show may hold more tabs than a widget can be wide, and measuring the
// names of hundreds of thousands takes seconds: the strip scrolls its tabs
// itself and measures the names only as far as it has shown, so that a
// paint, a click or a scroll costs what is on screen. Rectangles are in the
// widget's coordinates at the current scroll.
class CHTabsWnd : public QWidget {
    Q_OBJECT
public:
    // One tab; every tab added later can be closed.
    CHTabsWnd(QString const& name, QWidget* parent = nullptr);
    // The listed tabs can never be closed, whatever Update puts there later.
    CHTabsWnd(QStringList const& names, QWidget* parent = nullptr);

    void Update(QStringList const& names);
    void AddTab(QString const& name);
    // Asks first; an index outside the tabs changes nothing.
    void RemoveTab(int i);
    void SetTabText(int i, QString const& text);

    int TabCount() const { return m_names.size(); }
    QString TabText(int i) const { return m_names.value(i); }
    // Measures the names up to tab i.
    QRect TabRect(int i) const;
    QRect CloseRect(int i) const;
    // Far right while the last names are not measured.
    QRect AddRect() const;
    // The tabs and the add button side by side; measures every name.
    qint64 TotalWidth() const;
    // The same as far as measured: all of it up to kMeasuredAtOnce tabs,
    // else at least that many tabs' width, enough to tell whether they fit.
    int KnownWidth() const;

    // The content's x at the widget's left edge, kept within the content.
    qint64 ScrollX() const { return m_nScroll; }
    void ScrollTo(qint64 x);

    // Names are measured and drawn up to this many characters: a tab wider
    // than any screen gains nothing from more.
    static constexpr int kShownChars = 1000;
    static constexpr int kAddWidth = 20;
    // A layout measures this many names at once, the others as they show.
    static constexpr int kMeasuredAtOnce = 1000;

    // Owners read and set it directly, then call update().
    int m_nCurTab = 0;

signals:
    void tabAdded();
    void tabClosed(int index);
    void tabChanged(int index);
    void doubleClicked(int index);
    // KnownWidth, after a layout.
    void sizeChanged(int width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Init();
    int TabAt(QPoint const& pt) const;
    bool IsClosable(int i) const { return i >= m_nFirstClosable; }
    int Padding(int i) const { return IsClosable(i) ? 40 : 20; }
    int NameWidth(QString const& name) const;
    int Measured() const { return int(m_ends.size()); }
    bool AllMeasured() const { return Measured() == m_names.size(); }
    qint64 MeasuredEnd() const { return m_ends.empty() ? 0 : m_ends.back(); }
    // Measures the first `count` tabs.
    void MeasureCount(int count) const;
    // Measures tabs until one reaches past content x.
    void MeasureTo(qint64 x) const;
    qint64 TabLeft(int i) const { return i > 0 ? m_ends[size_t(i) - 1] : 0; }
    // The measured ends from tab i on, after a change there; reports the
    // width.
    void Relayout(int i);
    // A content x on the widget, kept within what a QRect holds.
    int WidgetX(qint64 x) const;

    int m_nFirstClosable;
    QFont m_font;
    QStringList m_names;
    // Per measured tab (a prefix of the tabs), its name's width and the
    // content x past its right edge.
    mutable std::vector<int> m_nameWidths;
    mutable std::vector<qint64> m_ends;
    qint64 m_nScroll = 0;
};

// Left and right buttons that scroll the strip by 100 pixels a press.
class CScrollButtons : public QWidget {
    Q_OBJECT
public:
    CScrollButtons(CHTabsWnd* tabs, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    CHTabsWnd* m_pTabs;
    bool m_bLeftPressed = false;
    bool m_bRightPressed = false;
};

// A CHTabsWnd with scroll buttons beside it, shown only while the tabs are
// wider than the strip.
class CVXTabsWnd : public QWidget {
    Q_OBJECT
public:
    CVXTabsWnd(QString const& name, QWidget* parent = nullptr);
    CVXTabsWnd(QStringList const& names, QWidget* parent = nullptr);

    CHTabsWnd* m_pTabs;
    // A press of Left or Right moves the tabs this far, as a scroll area's
    // bar stepped them.
    static constexpr int kKeyStep = 20;

public slots:
    void OnSizeChanged(int width);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Init();

    CScrollButtons* m_pButtons = nullptr;
};

// Vertical bar of icon tabs.
class CVTabsWnd : public QWidget {
    Q_OBJECT
public:
    explicit CVTabsWnd(QWidget* parent = nullptr);

    // The icon at a resource path; the current tab stays and nothing is emitted.
    void AddTab(QString const& path);
    int TabCount() const { return m_tabRects.size(); }

    int m_nCurTab = 0;

signals:
    void tabChanged(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QList<QPixmap> m_icons;
    QList<QRect> m_tabRects;
};

class CVXTabWidget : public QTabWidget {
public:
    using QTabWidget::QTabWidget;
};
