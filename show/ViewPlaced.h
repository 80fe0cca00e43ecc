#pragma once
#include <QList>
#include <QPoint>
#include <QRect>

// How the fixture view paints a fixture or a matrix.
enum eFixtDrawType : int {
    eFixtDrawSymbol = 0,
    eFixtDrawPicture = 1,
    eFixtDrawColors = 2,
    eFixtDrawFullColors = 3
};

// Position per group and view-item geometry, common to fixtures and
// matrices. Slot k of the positions belongs to group k of the show. The
// geometry getters need an item.
template <typename ItemT>
class CViewPlaced {
public:
    QList<QPoint> iniPositions;
    ItemT* item = nullptr; // not owned

    void AddIniPos(int x, int y) { iniPositions.append(QPoint(x, y)); }
    void AddIniPos(QPoint const& pos) { iniPositions.append(pos); }
    void RemoveIniPos(int index)
    {
        if (index >= 0 && index < iniPositions.size())
            iniPositions.removeAt(index);
    }
    void SetIniPos(int index, QPoint const& pos)
    {
        if (index >= 0 && index < iniPositions.size())
            iniPositions[index] = pos;
    }
    QPoint GetIniPos(int index) const { return iniPositions.value(index, QPoint(0, 0)); }

    void SetItem(ItemT* viewItem) { item = viewItem; }
    QPoint GetPos() const { return item->rect.topLeft(); }
    QRect GetRect() const { return item->rect; }
    int GetLeft() const { return item->rect.left(); }
    int GetTop() const { return item->rect.top(); }
    int GetRight() const { return item->rect.right(); }
    int GetBottom() const { return item->rect.bottom(); }
    int GetWidth() const { return item->rect.right() - item->rect.left() + 1; }
    int GetHeight() const { return item->rect.bottom() - item->rect.top() + 1; }
    void SetPos(int x, int y) { item->rect.moveTo(x, y); }
};
