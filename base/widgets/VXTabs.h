#pragma once
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QScrollArea>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>

// Horizontal strip of text tabs with an add button after the last tab and a
// close button on every tab from the first closable index on. It only reports
// what the user did; the owner changes the show.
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
    void UpdateTabRects();

    int TabCount() const { return m_tabRects.size(); }
    QString TabText(int i) const { return m_names.value(i); }
    QRect TabRect(int i) const { return m_tabRects.value(i); }
    QRect CloseRect(int i) const { return m_closeRects.value(i); }
    QRect AddRect() const { return m_addRect; }

    // Owners read and set it directly, then call update().
    int m_nCurTab = 0;

signals:
    void tabAdded();
    void tabClosed(int index);
    void tabChanged(int index);
    void doubleClicked(int index);
    void sizeChanged(int width);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void Init();
    int TabAt(QPoint const& pt) const;
    bool IsClosable(int i) const { return i >= m_nFirstClosable; }

    int m_nFirstClosable;
    QFont m_font;
    QRect m_addRect;
    QStringList m_names;
    QList<QRect> m_tabRects;
    QList<QRect> m_closeRects;
};

class CScrollButtonsArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
};

// Left and right buttons that scroll the area by 100 pixels a press.
class CScrollButtons : public QWidget {
    Q_OBJECT
public:
    CScrollButtons(CScrollButtonsArea* area, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    CScrollButtonsArea* m_pArea;
    bool m_bLeftPressed = false;
    bool m_bRightPressed = false;
};

// A CHTabsWnd in a scroll area, with scroll buttons shown only while the
// tabs are wider than the area.
class CVXTabsWnd : public QWidget {
    Q_OBJECT
public:
    CVXTabsWnd(QString const& name, QWidget* parent = nullptr);
    CVXTabsWnd(QStringList const& names, QWidget* parent = nullptr);

    CHTabsWnd* m_pTabs;

public slots:
    void OnSizeChanged(int width);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Init();

    CScrollButtonsArea* m_pArea = nullptr;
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
