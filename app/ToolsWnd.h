#pragma once
#include <QWidget>

class CVTabsWnd;
class CVXScrollArea;

// The tool area: a vertical icon tab bar beside a scroll area that shows
// one tool window at a time.
class CToolsWnd : public QWidget {
    Q_OBJECT
public:
    enum { PresetsHeight = 345 };

    explicit CToolsWnd(QWidget* parent = nullptr);

    // Puts the window in the scroll area and returns the one taken out, now
    // parentless (null when there was none).
    QWidget* SetWnd(QWidget* wnd, Qt::Alignment alignment, Qt::ScrollBarPolicy policy);

    CVTabsWnd* pTabBar;
    CVXScrollArea* pScrollArea;
};
