/*
 * Lets the user arrange numbered beam symbols in a scene and assign beams to the channels of a
 * profile's current mode. In the view, a press either starts a rubber band or records the start
 * rectangles of the items, moves then derive the new positions from those, and the release ends
 * the gesture and emits selChanged. The assignment grid keeps one flat list of cells that both
 * painting and clicking index by row and column. Clicks there change the beams of the profile's
 * channels at once, not when the dialog closes. Both widgets paint through a cached background
 * that has to be updated when the geometry changes.
 */
#include "BeamsView.h"
#include "base/VXTranslate.h"
#include "show/VXProfile.h"
#include <QPaintEvent>
#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <algorithm>

std::function<int(CAssignBeamDlg&)> CAssignBeamDlg::execDialog;

// ---------------------------------------------------------------- item

CBeamItem::CBeamItem(vxShapeType shape, int number)
{
    m_painter.Init(shape, number, nullptr, 20, 20);
}

void CBeamItem::Draw(QPainter* p)
{
    // The painter holds the colour, so it is set again before each drawing; a shape without beam
    // colours is drawn as it is.
    if (!m_painter.beamColors.isEmpty())
        m_painter.beamColors[0] = m_bSelected ? QColor(247, 182, 131) : QColor(156, 156, 164);
    m_painter.Draw(p, m_rect.topLeft(), 1.0f);
}

bool CBeamItem::Contains(QPoint const& point)
{
    if (!m_rect.contains(point))
        return false;
    m_bSelected = true;
    return true;
}

bool CBeamItem::Intersects(QRect const& rect)
{
    if (!m_rect.intersects(rect))
        return false;
    m_bSelected = true;
    return true;
}

// ---------------------------------------------------------------- view

CBeamsView::CBeamsView(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setFixedSize(600, 400);
    m_rcScene = QRect(0, 0, 600, 400);
    UpdateBackground();
}

CBeamsView::~CBeamsView()
{
    Release();
}

// The view owns the item from here on: Release and the destructor delete whatever is still in the
// list.
void CBeamsView::AddItem(CBeamItem* item)
{
    m_items.append(item);
}

// Only unlinks the item; the caller then has to delete it, since Release no longer sees it.
void CBeamsView::RemoveItem(CBeamItem* item)
{
    m_items.removeOne(item);
}

// Deletes the items without repainting, which suits the destructor; Clear adds the repaint.
void CBeamsView::Release()
{
    qDeleteAll(m_items);
    m_items.clear();
}

void CBeamsView::Clear()
{
    Release();
    update();
}

void CBeamsView::ComputeSceneSize()
{
    int w = 10, h = 10;
    if (!m_items.isEmpty()) {
        w = h = 0;
        for (CBeamItem* item : m_items) {
            // QRect::right() is the last pixel inside, so + 11 leaves a gap of 10 pixels: an item
            // at 90 with width 20 has right 109 and gives 120.
            w = std::max(w, item->m_rect.right() + 11);
            h = std::max(h, item->m_rect.bottom() + 11);
        }
    }
    // The scene is twice the larger extent in both directions, which leaves room to move items
    // outwards. One item at the origin gives 30, so s is 60 and the scene 100 x 60; extents of 120
    // and 70 give 240 x 240.
    const int s = 2 * std::max(w, h);
    const int width = std::max(s, 100), height = std::max(s, 60);
    setFixedSize(width, height);
    m_rcScene = QRect(0, 0, width, height);
    UpdateBackground();
}

void CBeamsView::SetSceneSize(int width, int height)
{
    // A size below 1 is still stored, as an invalid rectangle, while the widget keeps its old
    // size; UpdateSceneSize tests for that.
    m_rcScene = QRect(QPoint(0, 0), QPoint(width - 1, height - 1));
    if (width >= 1 && height >= 1) {
        setFixedSize(width, height);
        UpdateBackground();
    }
}

void CBeamsView::UpdateSceneSize()
{
    if (m_rcScene.isValid())
        setFixedSize(m_rcScene.size());
    UpdateBackground();
}

QRect CBeamsView::GetMinViewRect() const
{
    if (m_items.isEmpty())
        return QRect(QPoint(0, 0), QPoint(9, 9));
    int right = 0, bottom = 0;
    for (CBeamItem* item : m_items) {
        right = std::max(right, item->m_rect.right());
        bottom = std::max(bottom, item->m_rect.bottom());
    }
    // The corner is inclusive: a 20-pixel item at the origin has right and bottom 19, so the
    // result is 30 x 30.
    return QRect(QPoint(0, 0), QPoint(right + 10, bottom + 10));
}

void CBeamsView::UpdateBackground()
{
    // The scene may be far larger than the tab's scroll area.
    m_background.Update(this, [this](QPainter& p, QRect const& area) { DrawBackground(p, area); });
    update();
}

// The scene and the grid lines that cross the widget area `area`.
void CBeamsView::DrawBackground(QPainter& p, QRect const& area)
{
    p.fillRect(m_rcScene, Qt::white);
    if (m_bShowGrid) {
        p.setPen(QColor(200, 200, 200));
        // Only lines near the repainted area are drawn. For x from 95 to 204 the loop runs from 9
        // to 21, thus from 90 to 210, and the scene width caps it. The spacing of 10 is fixed here
        // while OffsetRect snaps to m_gridStep, so the two must agree.
        const int lastX = std::min(m_rcScene.width() / 10, area.right() / 10 + 1);
        const int lastY = std::min(m_rcScene.height() / 10, area.bottom() / 10 + 1);
        for (int i = std::max(1, area.left() / 10); i <= lastX; i++)
            p.drawLine(i * 10, m_rcScene.top(), i * 10, m_rcScene.bottom());
        for (int i = std::max(1, area.top() / 10); i <= lastY; i++)
            p.drawLine(m_rcScene.left(), i * 10, m_rcScene.right(), i * 10);
    }
}

// Places an item by its distance from where the drag began, not from its last position; otherwise
// the remainder cut off by snapping would add up with each move. CheckValidRect clamps each item
// by itself, so a group pushed against an edge closes up, and regains its spacing when the same
// drag goes back.
void CBeamsView::OffsetRect(CBeamItem* item, int dx, int dy)
{
    QRect r = item->m_rcDragStart.translated(dx, dy);
    if (m_bSnapToGrid && m_bShowGrid)
        r.translate(-(r.left() % m_gridStep), -(r.top() % m_gridStep));
    item->m_rect = r;
    CheckValidRect(item);
}

void CBeamsView::CheckValidRect(CBeamItem* item)
{
    QRect& r = item->m_rect;
    if (r.left() < m_rcScene.left())
        r.moveLeft(m_rcScene.left());
    else if (r.right() > m_rcScene.right())
        r.moveRight(m_rcScene.right());
    if (r.top() < m_rcScene.top())
        r.moveTop(m_rcScene.top());
    else if (r.bottom() > m_rcScene.bottom())
        r.moveBottom(m_rcScene.bottom());
}

// Has to run at the start of each drag, because OffsetRect counts from these rectangles.
void CBeamsView::GetFixturesRects()
{
    for (CBeamItem* item : m_items)
        item->m_rcDragStart = item->m_rect;
}

void CBeamsView::ResetSelection()
{
    for (CBeamItem* item : m_items)
        item->m_bSelected = false;
}

// The item at index keep is left as it is, selected or not; it is not selected here.
void CBeamsView::ResetSelection(int keep)
{
    for (int i = 0; i < m_items.size(); i++)
        if (i != keep)
            m_items[i]->m_bSelected = false;
}

void CBeamsView::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    m_background.Paint(p, this, e->rect(), [this](QPainter& q, QRect const& area) { DrawBackground(q, area); });
    for (CBeamItem* item : m_items)
        item->Draw(&p);
    if (m_bRubberBand) {
        p.drawPixmap(m_rcRubberBand, QPixmap(QStringLiteral(":/Tavrex/Images/Fixtures/2D/Select.png")));
        p.setPen(QColor(229, 121, 72));
        p.setBrush(Qt::NoBrush);
        p.drawRect(m_rcRubberBand);
    }
    p.setPen(QColor(115, 115, 110));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CBeamsView::mousePressEvent(QMouseEvent* event)
{
    m_pressPoint = event->pos();
    int hit = -1;
    // Where items overlap, the first one in the list takes the press.
    for (int i = 0; i < m_items.size(); i++)
        if (m_items[i]->m_rect.contains(m_pressPoint)) {
            hit = i;
            break;
        }
    if (hit < 0) {
        m_bRubberBand = true;
        // The selection stays as it is until the release; the empty band marks a press that has
        // not moved.
        m_rcRubberBand = QRect();
        return;
    }
    CBeamItem* item = m_items[hit];
    const bool wasSelected = item->m_bSelected;
    item->m_bSelected = true;
    if (event->modifiers() & Qt::ControlModifier) {
        if (wasSelected)
            item->m_bSelected = false;
    } else if (!wasSelected) {
        // A press on an item already selected keeps the others selected, so that the whole group
        // can be dragged.
        ResetSelection(hit);
    }
    update();
    // Control may just have deselected the pressed item; the drag then moves the items that remain
    // selected.
    GetFixturesRects();
    m_bDragging = true;
}

void CBeamsView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->pos();
    if (m_bRubberBand) {
        const int dx = point.x() - m_pressPoint.x(), dy = point.y() - m_pressPoint.y();
        // The corner is the smaller of both coordinates, so the band works in all directions: from
        // (50, 50) to (30, 70) it is 20 x 20 at (30, 50).
        m_rcRubberBand = QRect(std::min(point.x(), m_pressPoint.x()), std::min(point.y(), m_pressPoint.y()),
                               std::abs(dx), std::abs(dy));
    } else if (m_bDragging) {
        const QPoint d = point - m_pressPoint;
        for (CBeamItem* item : m_items)
            if (item->m_bSelected)
                OffsetRect(item, d.x(), d.y());
    } else {
        // Mouse tracking also delivers moves without a button held; they need no repaint.
        return;
    }
    update();
}

void CBeamsView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_bRubberBand) {
        m_bRubberBand = false;
        QRect band = m_rcRubberBand;
        if (band.isEmpty())
            band = QRect(event->pos(), QSize(1, 1));
        const bool control = event->modifiers() & Qt::ControlModifier;
        if (!control)
            ResetSelection();
        bool met = false;
        for (CBeamItem* item : m_items)
            met = item->Intersects(band) || met;
        if (control && !met)
            ResetSelection();
        update();
    } else if (m_bDragging) {
        m_bDragging = false;
    }
    emit selChanged();
}

// ---------------------------------------------------------------- assignment

CAssignBeamWnd::CAssignBeamWnd(CVXProfile* profile, QWidget* parent) : QWidget(parent)
{
    m_pMode = profile->GetCurMode();
    // A profile without beam positions still gets one beam column.
    m_nbBeams = std::max(1, int(profile->beamPositions.size()));
    m_nbChannels = m_pMode ? m_pMode->channels.size() : 0;
    // The fixed 320 pixels hold number and name, 20 the "All" column and 1 the closing line: four
    // beams give a width of 421.
    setFixedSize(m_nbBeams * 20 + 341, m_nbChannels * 20 + 21);
    if (m_pMode)
        for (CVXChannel* channel : m_pMode->channels)
            for (int i = channel->beams.size() - 1; i >= 0; i--)
                if (quint8(channel->beams[i]) >= m_nbBeams)
                    channel->beams.remove(i, 1);
    UpdateBackground();
}

// Lays the cells out row after row with m_nbBeams + 1 per channel, "All" first. Painting and
// clicks depend on this order: with four beams, beam 3 of the third channel is cell 2 * 5 + 3 =
// 13.
void CAssignBeamWnd::UpdateBackground()
{
    m_cells.clear();
    for (int i = 0; i < m_nbChannels; i++)
        for (int k = 0; k <= m_nbBeams; k++)
            m_cells.append(QRect(320 + 20 * k, 20 + 20 * i, 20, 20));
    // Many channels and beams make the grid far larger than its dialog.
    m_background.Update(this, [this](QPainter& p, QRect const&) { DrawBackground(p); });
    update();
}

void CAssignBeamWnd::DrawBackground(QPainter& p)
{
    const int w = width(), h = height();
    p.setFont(font());
    p.fillRect(0, 0, w, h, QColor(240, 240, 240));
    p.fillRect(QRect(QPoint(0, 0), QPoint(w - 1, 19)), QColor(219, 219, 232));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(QPoint(0, 0), QPoint(19, 19)), Qt::AlignCenter, QStringLiteral("#"));
    p.drawText(QRect(QPoint(20, 0), QPoint(319, 19)), Qt::AlignCenter, QStringLiteral("Channels"));
    p.drawText(QRect(QPoint(320, 0), QPoint(339, 19)), Qt::AlignCenter, QStringLiteral("All"));
    for (int k = 1; k <= m_nbBeams; k++)
        p.drawText(QRect(320 + 20 * k, 0, 20, 20), Qt::AlignCenter, QStringLiteral("%1").arg(k));
    for (int i = 0; i < m_nbChannels; i++) {
        const int y = 20 + 20 * i;
        p.drawText(QRect(0, y, 20, 20), Qt::AlignCenter, QStringLiteral("%1").arg(i + 1));
        p.drawText(QRect(QPoint(25, y), QPoint(314, y + 19)), Qt::AlignLeft | Qt::AlignVCenter,
                   m_pMode->channels[i]->name);
    }
    p.setPen(QColor(115, 115, 110));
    for (int i = 0; i <= m_nbChannels + 1; i++)
        p.drawLine(0, 20 * i, w, 20 * i);
    QList<int> xs{0, 20, 320};
    for (int k = 0; k <= m_nbBeams; k++)
        xs.append(340 + 20 * k);
    xs.last() = w - 1;
    for (int x : xs)
        p.drawLine(x, 0, x, h);
}

void CAssignBeamWnd::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    m_background.Paint(p, this, e->rect(), [this](QPainter& q, QRect const&) { DrawBackground(q); });
    static const QPixmap check(QStringLiteral(":/Tavrex/Images/Patch/Check.png"));
    for (int i = 0; i < m_nbChannels; i++) {
        CVXChannel const* channel = m_pMode->channels[i];
        const int row = i * (m_nbBeams + 1);
        // An empty list stands for all beams and is shown as a check in the "All" column.
        if (channel->beams.isEmpty()) {
            p.drawPixmap(m_cells[row].topLeft() + QPoint(2, 2), check);
            continue;
        }
        for (char b : channel->beams)
            if (quint8(b) < m_nbBeams)
                p.drawPixmap(m_cells[row + 1 + quint8(b)].topLeft() + QPoint(2, 2), check);
    }
}

void CAssignBeamWnd::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->pos();
    for (int c = 0; c < m_cells.size(); c++) {
        if (!m_cells[c].contains(point))
            continue;
        // Undoes the layout of m_cells: with four beams, cell 13 is channel 13 / 5 = 2 and column
        // 13 % 5 = 3. Without a mode there are no cells, so m_pMode is not reached.
        CVXChannel* channel = m_pMode->channels[c / (m_nbBeams + 1)];
        const int k = c % (m_nbBeams + 1);
        if (k == 0) {
            channel->beams.clear();
        } else {
            const int at = channel->beams.indexOf(char(k - 1));
            // Taking away the last beam empties the list, which means all beams again. Beams are
            // kept in the order of the clicks, not sorted.
            if (at >= 0)
                channel->beams.remove(at, 1);
            else
                channel->beams.append(char(k - 1));
        }
        update();
        return;
    }
}

CAssignBeamDlg::CAssignBeamDlg(CVXProfile* profile, QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setWindowTitle(CVXTranslate::GetVXWord(93));
    if (parent)
        setPalette(parent->window()->palette());
    setAutoFillBackground(true);
    m_pWnd = new CAssignBeamWnd(profile, this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setAlignment(Qt::AlignCenter);
    scroll->setWidget(m_pWnd);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, SIGNAL(accepted()), this, SLOT(accept()));
    connect(buttons, SIGNAL(rejected()), this, SLOT(reject()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    layout->addWidget(buttons);
    // Small grids get a dialog that fits them, larger ones scroll within 600 x 400: a grid of 421
    // x 181 gives 461 x 257.
    setFixedSize(std::min(m_pWnd->width() + 40, 600), std::min(m_pWnd->height() + 76, 400));
}
