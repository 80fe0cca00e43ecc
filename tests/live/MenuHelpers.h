#pragma once
#include <QAction>
#include <QMenu>
#include <QStringList>

// The entry at a path of texts through submenus, e.g. {"Move to tab",
// "Page 3"}; null when the path leads nowhere.
inline QAction* MenuEntry(QMenu* menu, QStringList const& path)
{
    QAction* found = nullptr;
    for (QString const& text : path) {
        found = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == text)
                found = action;
        if (!found)
            return nullptr;
        if (found->menu())
            menu = found->menu();
    }
    return found;
}
