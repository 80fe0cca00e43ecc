// The columns of the presets panel, dragging and the minimised controls.
#include "PresetsWnd.h"
#include "base/IniFile.h"
#include "show/Group.h"
#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
QVBoxLayout* NewColumn()
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}
} // namespace

// CMiniPresetList

CMiniPresetList::CMiniPresetList(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(80, 20);
}

void CMiniPresetList::AddPreset(CPresetCtrl* ctrl)
{
    ctrls.append(ctrl);
    setFixedHeight(20 * ctrls.size());
    update();
}

void CMiniPresetList::Clear()
{
    ctrls.clear();
    setFixedHeight(20);
    update();
}

void CMiniPresetList::paintEvent(QPaintEvent*)
{
    static const QPixmap plus(":/Tavrex/Images/Icons/Plus.png");
    QPainter p(this);
    p.fillRect(rect(), pIniFile ? pIniFile->themeColor : QColor(175, 175, 170));
    p.setPen(QColor(115, 115, 110));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    for (int i = 0; i < ctrls.size(); i++) {
        const QRect r(QPoint(0, 20 * i), QPoint(79, 20 * i + 19));
        p.setPen(QColor(115, 115, 110));
        p.drawRect(r);
        p.setPen(QColor(50, 50, 50));
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, "   " + ctrls[i]->title);
        p.drawPixmap(60, 2 + 20 * i, plus);
    }
}

void CMiniPresetList::mousePressEvent(QMouseEvent* event)
{
    for (int i = 0; i < ctrls.size(); i++) {
        if (!QRect(QPoint(0, 20 * i), QPoint(79, 20 * i + 19)).contains(event->pos()))
            continue;
        const int id = ctrls.takeAt(i)->id;
        setFixedHeight(20 * qMax(1, ctrls.size()));
        update();
        emit maximize(id);
        return;
    }
}

// CPresetsWnd layout

void CPresetsWnd::AddLayout(int index, CPresetCtrl* ctrl)
{
    if (index < 0 || index > columns.size())
        index = columns.size();
    QVBoxLayout* column = NewColumn();
    column->addWidget(ctrl);
    column->addStretch();
    columns.insert(index, column);
    tops.insert(index, ctrl);
    bottoms.insert(index, nullptr);
    row->insertLayout(index, column);
    ctrl->show();
}

void CPresetsWnd::CheckAvailableLayout(int index)
{
    while (columns.size() <= index) {
        QVBoxLayout* column = NewColumn();
        column->addStretch();
        row->insertLayout(columns.size(), column);
        columns.append(column);
        tops.append(nullptr);
        bottoms.append(nullptr);
    }
}

void CPresetsWnd::RemoveLayout(int index)
{
    QVBoxLayout* column = columns.takeAt(index);
    tops.removeAt(index);
    bottoms.removeAt(index);
    row->removeItem(column);
    delete column;
}

void CPresetsWnd::AddPreset(CPresetCtrl* ctrl)
{
    CPresetConfig* config = ctrl->config;
    if (!config || config->x < 0) {
        AddLayout(-1, ctrl);
        return;
    }
    CheckAvailableLayout(config->x);
    int c = config->x;
    const bool bottom = config->y == 1;
    QList<CPresetCtrl*>& slotList = bottom ? bottoms : tops;
    while (c < columns.size() && slotList[c])
        c++;
    CheckAvailableLayout(c);
    if (bottom)
        columns[c]->addWidget(ctrl);
    else
        columns[c]->insertWidget(0, ctrl);
    slotList[c] = ctrl;
    ctrl->show();
    if (tops[c] && bottoms[c]) {
        const int width = qMax(tops[c]->width(), bottoms[c]->width());
        tops[c]->setFixedWidth(width);
        bottoms[c]->setFixedWidth(width);
    }
}

int CPresetsWnd::ColumnOf(CPresetCtrl* ctrl) const
{
    for (int c = 0; c < columns.size(); c++)
        if (tops[c] == ctrl || bottoms[c] == ctrl)
            return c;
    return -1;
}

bool CPresetsWnd::TakeWidget(CPresetCtrl* ctrl, int keep, dropPresetParam& param)
{
    const int c = ColumnOf(ctrl);
    if (c < 0)
        return false;
    param.column = c;
    param.wasTop = tops[c] == ctrl;
    param.neighbour = param.wasTop ? bottoms[c] : tops[c];
    columns[c]->removeWidget(ctrl);
    (param.wasTop ? tops : bottoms)[c] = nullptr;
    if (param.neighbour || c == keep)
        return false;
    RemoveLayout(c);
    return true;
}

CPresetCtrl* CPresetsWnd::GetNeighbour(CPresetCtrl* ctrl) const
{
    const int c = ColumnOf(ctrl);
    if (c < 0)
        return nullptr;
    return tops[c] == ctrl ? bottoms[c] : tops[c];
}

void CPresetsWnd::OffsetLayout(CPresetCtrl* ctrl)
{
    CPresetCtrl* neighbour = GetNeighbour(ctrl);
    if (!neighbour)
        return;
    neighbour->UpdateSize(false);
    dropPresetParam param;
    TakeWidget(ctrl, -1, param);
    AddLayout(param.column + 1, ctrl);
    SaveWidgetPositions();
}

void CPresetsWnd::SaveWidgetPositions()
{
    int i = 0;
    for (int c = 0; c < columns.size();) {
        if (!tops[c] && !bottoms[c]) {
            RemoveLayout(c);
            continue;
        }
        if (tops[c] && tops[c]->config) {
            tops[c]->config->x = i;
            tops[c]->config->y = 0;
        }
        if (bottoms[c] && bottoms[c]->config) {
            bottoms[c]->config->x = i;
            bottoms[c]->config->y = 1;
        }
        i++;
        c++;
    }
    for (CPresetCtrl* ctrl : miniList->ctrls)
        if (ctrl->config)
            ctrl->config->x = -2;
}

int CPresetsWnd::UpdateDraggingRect(QPoint const& p, bool& found)
{
    dropRect = rect();
    for (int c = 0; c < columns.size(); c++) {
        if (CPresetCtrl* top = tops[c]) {
            const QRect r = top->geometry();
            if (top->IsSmall() && !bottoms[c] && p.x() >= r.left() && p.x() <= r.right()) {
                dropRect = r.translated(0, CPresetCtrl::SmallHeight);
                found = true;
                return c;
            }
            dropRect.setLeft(r.right() + 1);
        } else if (CPresetCtrl* bottom = bottoms[c]) {
            const QRect r = bottom->geometry();
            if (bottom->IsSmall() && p.x() >= r.left() && p.x() <= r.right()) {
                dropRect = r.translated(0, -CPresetCtrl::SmallHeight);
                found = true;
                return c;
            }
            dropRect.setLeft(r.right() + 1);
        }
    }
    return -1;
}

void CPresetsWnd::DropPreset(int id, QPoint const& p)
{
    CPresetCtrl* ctrl = GetPresetCtrl(id);
    if (!ctrl)
        return;
    bool found = false;
    int c = UpdateDraggingRect(p, found);
    dropPresetParam param;
    if (TakeWidget(ctrl, c, param) && param.column < c)
        c--;
    if (!found) {
        AddLayout(-1, ctrl);
    } else {
        if (!ctrl->IsSmall())
            ctrl->SetDisplaySize(displaySmall, true);
        const bool top = !tops[c] && (c != param.column || !param.wasTop);
        if (top) {
            columns[c]->insertWidget(0, ctrl);
            tops[c] = ctrl;
        } else if (!bottoms[c]) {
            columns[c]->addWidget(ctrl);
            bottoms[c] = ctrl;
        } else {
            AddLayout(-1, ctrl);
        }
        ctrl->show();
    }
    ctrl->UpdateSize(true);
    if (param.neighbour)
        param.neighbour->UpdateSize(false);
    SaveWidgetPositions();
}

void CPresetsWnd::OnStartDragging(int id)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << id;
    auto* data = new QMimeData;
    data->setData(CPresetCtrl::MimeType, bytes);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(dragPixmap);
    drag->exec(Qt::MoveAction);
}

void CPresetsWnd::OnDropPreset(int draggedId, int targetId)
{
    CPresetCtrl* dragged = GetPresetCtrl(draggedId);
    CPresetCtrl* target = GetPresetCtrl(targetId);
    if (draggedId == targetId || !dragged || !target)
        return;
    dropPresetParam param;
    TakeWidget(dragged, -1, param);
    AddLayout(ColumnOf(target) + 1, dragged);
    dragged->UpdateSize(true);
    if (param.neighbour)
        param.neighbour->UpdateSize(false);
    SaveWidgetPositions();
}

void CPresetsWnd::OnMinimizePreset(int id)
{
    CPresetCtrl* ctrl = GetPresetCtrl(id);
    if (!ctrl)
        return;
    dropPresetParam param;
    TakeWidget(ctrl, -1, param);
    miniList->AddPreset(ctrl);
    if (!miniShown) {
        miniArea->show();
        miniShown = true;
    }
    SaveWidgetPositions();
}

void CPresetsWnd::OnMaximizePreset(int id)
{
    CPresetCtrl* ctrl = GetPresetCtrl(id);
    if (!ctrl)
        return;
    miniList->ctrls.removeOne(ctrl);
    ctrl->Maximize();
    if (miniList->ctrls.isEmpty()) {
        miniArea->hide();
        miniShown = false;
    }
    // Maximize may have given it a column already (a big control offsets itself).
    if (ColumnOf(ctrl) < 0)
        AddLayout(-1, ctrl);
    SaveWidgetPositions();
}

void CPresetsWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (dropRect.left() <= dropRect.right() && dropRect.top() <= dropRect.bottom())
        p.fillRect(dropRect, QColor(219, 219, 232));
    p.setPen(QColor(115, 115, 110));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CPresetsWnd::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(CPresetCtrl::MimeType))
        event->acceptProposedAction();
}

void CPresetsWnd::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(CPresetCtrl::MimeType)) {
        bool found = false;
        UpdateDraggingRect(event->pos(), found);
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        dropRect = QRect();
        event->ignore();
    }
    update();
}

void CPresetsWnd::dragLeaveEvent(QDragLeaveEvent* event)
{
    dropRect = QRect();
    update();
    event->accept();
}

void CPresetsWnd::dropEvent(QDropEvent* event)
{
    int id = 0;
    if (ReadDraggedPresetId(event->mimeData(), id)) {
        DropPreset(id, event->pos());
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
    dropRect = QRect();
    update();
}
