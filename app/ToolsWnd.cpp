/*
 * Lays the tab bar and the scroll area side by side without gaps, and swaps the window shown while
 * handing the old one back to the caller.
 */
#include "ToolsWnd.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/VXTabs.h"
#include <QHBoxLayout>

CToolsWnd::CToolsWnd(QWidget* parent)
    : QWidget(parent), pTabBar(new CVTabsWnd(this)), pScrollArea(new CVXScrollArea(this))
{
    pScrollArea->setWidgetResizable(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pTabBar);
    layout->addWidget(pScrollArea);
    setFixedHeight(PresetsHeight);
}

QWidget* CToolsWnd::SetWnd(QWidget* wnd, Qt::Alignment alignment, Qt::ScrollBarPolicy policy)
{
    // Taken out first, since setWidget deletes the widget it replaces.
    QWidget* old = pScrollArea->takeWidget();
    pScrollArea->setWidget(wnd);
    pScrollArea->setAlignment(alignment);
    pScrollArea->setHorizontalScrollBarPolicy(policy);
    return old;
}
