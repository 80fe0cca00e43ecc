/*
 * Draws and drives the tab strips: a horizontal one that scrolls, a frame that adds arrow buttons
 * and arrow keys to it, and a vertical one of icons. The horizontal strip measures its tabs from
 * the left, and only as far as painting, hit tests or scrolling ask. Their right edges are kept in
 * content coordinates; the scroll is subtracted when a tab is placed in the widget. A change of
 * the names ends in a relayout, which bounds the scroll again and reports the known width, by
 * which the frame shows or hides its buttons.
 */
#include "VXTabs.h"
#include "ControlPaint.h"
#include "VXMessageBox.h"
#include "base/VXTranslate.h"
#include "base/VXFonts.h"
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWheelEvent>
#include <algorithm>
#include <limits>

// ---- CHTabsWnd

CHTabsWnd::CHTabsWnd(QString const& name, QWidget* parent)
    : QWidget(parent), m_nFirstClosable(1)
{
    Init();
    // Only after Init(), since measuring the names needs the font set there.
    Update({name});
}

CHTabsWnd::CHTabsWnd(QStringList const& names, QWidget* parent)
    : QWidget(parent), m_nFirstClosable(names.size())
{
    Init();
    Update(names);
}

void CHTabsWnd::Init()
{
    m_font = VXArial(10);
    setFixedHeight(30);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

int CHTabsWnd::NameWidth(QString const& name) const
{
    const QFontMetrics fm(m_font);
    return fm.horizontalAdvance(name.size() > kShownChars ? name.left(kShownChars) : name);
}

// Extends the cache to the first count tabs, or to all when count is larger. m_nameWidths and
// m_ends run parallel and cover an unbroken run from tab 0: each end builds on the one before, so
// tabs can only be measured in order.
void CHTabsWnd::MeasureCount(int count) const
{
    count = std::min(count, m_names.size());
    if (count <= Measured())
        return;
    m_nameWidths.reserve(size_t(count));
    m_ends.reserve(size_t(count));
    qint64 x = MeasuredEnd();
    for (int i = Measured(); i < count; i++) {
        // Runs of tabs named alike (groups a file left unnamed) are measured once.
        QString const& name = m_names[i];
        const bool same = i > 0 && !m_nameWidths.empty() && m_names[i - 1] == name;
        m_nameWidths.push_back(same ? m_nameWidths.back() : NameWidth(name));
        x += m_nameWidths.back() + Padding(i);
        m_ends.push_back(x);
    }
}

// Goes on in batches of 16 until a right edge lies beyond x or no tab is left; after it, the tab
// at x, if there is one, is measured.
void CHTabsWnd::MeasureTo(qint64 x) const
{
    while (!AllMeasured() && MeasuredEnd() <= x)
        MeasureCount(Measured() + 16);
}

// Replaces all tabs. The first one, if any, becomes current without a tabChanged, and the scroll
// is kept as far as the new tabs reach.
void CHTabsWnd::Update(QStringList const& names)
{
    m_names = names;
    m_nameWidths = {};
    m_ends = {};
    MeasureCount(kMeasuredAtOnce);
    Relayout(0);
    if (!m_names.isEmpty())
        m_nCurTab = 0;
    update();
}

void CHTabsWnd::AddTab(QString const& name)
{
    m_names << name;
    // Measured now only if all tabs before it are; otherwise it waits its turn, as the cache may
    // have no gaps.
    if (Measured() == m_names.size() - 1)
        MeasureCount(m_names.size());
    Relayout(m_names.size() - 1);
    m_nCurTab = m_names.size() - 1;
    update();
}

// Nothing changes unless the user answers Yes. With tab 3 current, closing tab 1 or tab 3 makes 2
// current, and closing tab 4 leaves 3.
void CHTabsWnd::RemoveTab(int i)
{
    if (i < 0 || i >= m_names.size())
        return;
    if (VXQuestion(this, CVXTranslate::GetVXWord(70), CVXTranslate::GetVXWord(381)) != QMessageBox::Yes)
        return;
    m_names.removeAt(i);
    if (i < Measured()) {
        m_nameWidths.erase(m_nameWidths.begin() + i);
        m_ends.erase(m_ends.begin() + i);
    }
    Relayout(i);
    // Owners index their pages with it: it never leaves the tabs (0 when
    // the first tab goes, the next one taking its place, or none is left).
    if (i <= m_nCurTab && m_nCurTab > 0)
        m_nCurTab--;
    // i is the index the tab had; the names and the current tab are already updated when owners
    // hear of it.
    emit tabClosed(i);
    update();
}

void CHTabsWnd::SetTabText(int i, QString const& text)
{
    if (i < 0 || i >= m_names.size())
        return;
    m_names[i] = text;
    // A tab not measured yet needs nothing here: its width is taken from the new text when its
    // turn comes.
    if (i < Measured())
        m_nameWidths[size_t(i)] = NameWidth(text);
    Relayout(i);
    update();
}

// Recomputes the ends from tab i on, from widths that must already be right. With ends 60, 130,
// 190 and tab 1 grown from 70 to 80 pixels, it starts at 60 and writes 140 and 200.
void CHTabsWnd::Relayout(int i)
{
    qint64 x = i < Measured() ? TabLeft(i) : 0;
    for (int k = i; k < Measured(); k++) {
        x += m_nameWidths[size_t(k)] + Padding(k);
        m_ends[size_t(k)] = x;
    }
    // The same scroll shows the same tabs, as far as there are tabs.
    ScrollTo(m_nScroll);
    // After ScrollTo(), which may have measured more tabs and so raised the known width.
    emit sizeChanged(KnownWidth());
}

// A lower bound while tabs are unmeasured. That is enough to tell whether the strip overflows:
// after ScrollTo() either every tab is counted or the measured end already lies beyond the right
// edge.
int CHTabsWnd::KnownWidth() const
{
    return int(std::min<qint64>(MeasuredEnd() + kAddWidth, std::numeric_limits<int>::max()));
}

qint64 CHTabsWnd::TotalWidth() const
{
    MeasureCount(m_names.size());
    return MeasuredEnd() + kAddWidth;
}

int CHTabsWnd::WidgetX(qint64 x) const
{
    // Far outside the widget a tab's place only has to stay outside it.
    constexpr qint64 far = 1 << 30;
    // Bounded before the cast, since the 64-bit difference may not fit an int; 1 << 30 also leaves
    // room to add a tab's width.
    return int(qBound(-far, x - m_nScroll, far));
}

QRect CHTabsWnd::TabRect(int i) const
{
    if (i < 0 || i >= m_names.size())
        return QRect();
    MeasureCount(i + 1);
    const qint64 left = TabLeft(i);
    return QRect(WidgetX(left), 2, int(m_ends[size_t(i)] - left), 28);
}

QRect CHTabsWnd::CloseRect(int i) const
{
    const QRect tab = TabRect(i);
    // right() is the last pixel inside, hence the + 1: a tab over 100 to 179 has its icon over 160
    // to 175, four pixels from the edge.
    return tab.isNull() ? QRect() : QRect(tab.right() + 1 - 20, 6, 16, 16);
}

QRect CHTabsWnd::AddRect() const
{
    // Until all tabs are measured their end is unknown, so the button is parked far right, where
    // neither painting nor a press meets it.
    return QRect(AllMeasured() ? WidgetX(MeasuredEnd()) : 1 << 30, 2, kAddWidth, 28);
}

// Measures before bounding: if tabs remain unmeasured, the end then lies beyond x + width() and x
// is not cut short. With an end of 900 and a width of 300 the scroll stops at 600; tabs narrower
// than the widget hold it at 0.
void CHTabsWnd::ScrollTo(qint64 x)
{
    MeasureTo(x + width());
    const qint64 end = MeasuredEnd() + (AllMeasured() ? kAddWidth : 0);
    const qint64 scroll = qBound<qint64>(0, x, std::max<qint64>(0, end - width()));
    if (scroll == m_nScroll)
        return;
    m_nScroll = scroll;
    update();
}

void CHTabsWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ScrollTo(m_nScroll);
}

void CHTabsWnd::wheelEvent(QWheelEvent* event)
{
    // Three steps of 20 pixels a notch, as a scroll area's bar takes it.
    const int dx = event->angleDelta().x();
    // A purely vertical wheel is left to the parent widget.
    if (dx == 0) {
        event->ignore();
        return;
    }
    // The usual 120 units of a notch give 60 pixels.
    ScrollTo(m_nScroll - dx / 2);
}

int CHTabsWnd::TabAt(QPoint const& pt) const
{
    if (pt.y() < 2 || pt.y() > 29 || pt.x() < 0)
        return -1;
    const qint64 x = m_nScroll + pt.x();
    MeasureTo(x);
    // The first end beyond x, so an end belongs to the next tab: with ends 60 and 130, x 59 hits
    // tab 0 and x 60 tab 1.
    const auto it = std::upper_bound(m_ends.begin(), m_ends.end(), x);
    return it == m_ends.end() ? -1 : int(it - m_ends.begin());
}

void CHTabsWnd::paintEvent(QPaintEvent* event)
{
    static const QPixmap addIcon(QStringLiteral(":/Tavrex/Images/Others/addtab.png"));
    static const QPixmap closeIcon(QStringLiteral(":/Tavrex/Images/Others/closetab.png"));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), ControlPalette::frame);
    p.setFont(m_font);
    // Only the tabs that reach into the exposed part, and what an outline's
    // antialiasing spills over their edges.
    const QRect exposed = event->rect().adjusted(-1, 0, 1, 0);
    const qint64 from = m_nScroll + exposed.left();
    const qint64 to = m_nScroll + exposed.right();
    MeasureTo(to);
    // A binary search finds the first tab reaching into the exposed part, so those scrolled out on
    // the left cost no drawing.
    for (int i = int(std::upper_bound(m_ends.begin(), m_ends.end(), from) - m_ends.begin());
         i < Measured() && TabLeft(i) <= to; i++) {
        const QRect r = TabRect(i);
        const bool current = i == m_nCurTab;
        p.setPen(QPen(ControlPalette::dark, 1));
        p.setBrush(TabGradient(r.topLeft(), r.bottomLeft(), current));
        p.drawRoundedRect(r, 7, 7);
        QRect text = r;
        if (IsClosable(i)) {
            const QRect close = CloseRect(i);
            p.drawPixmap(close.topLeft(), closeIcon);
            text.setRight(close.left());
        }
        p.setPen(current ? Qt::white : Qt::black);
        QString const& name = m_names[i];
        p.drawText(text, Qt::AlignCenter, name.size() > kShownChars ? name.left(kShownChars) : name);
    }
    const QRect add = AddRect();
    if (add.intersects(exposed)) {
        p.setPen(QPen(ControlPalette::dark, 1));
        p.setBrush(TabGradient(add.topLeft(), add.bottomLeft(), false));
        p.drawRoundedRect(add, 7, 7);
        p.drawPixmap(add.topLeft() + QPoint(2, 4), addIcon);
    }

    // The band hides the tabs' lower corners; the current tab, the band's
    // colour at its foot, stays open into it. A tab not measured yet lies
    // right of the widget.
    const int y = height() - 5;
    p.fillRect(QRect(0, y, width(), 5), ControlPalette::activeEnd);
    p.setPen(QPen(ControlPalette::dark, 1));
    // Checked against Measured() because TabRect() would otherwise measure every tab up to a
    // distant current one during a paint.
    const QRect cur = m_nCurTab >= 0 && m_nCurTab < Measured() ? TabRect(m_nCurTab) : QRect();
    if (!cur.isNull() && cur.right() >= 0 && cur.left() < width()) {
        p.drawLine(0, y, cur.left(), y);
        p.drawLine(cur.right() + 1, y, width(), y);
    } else {
        p.drawLine(0, y, width(), y);
    }
}

void CHTabsWnd::mousePressEvent(QMouseEvent* event)
{
    const QPoint pt = event->pos();
    if (AddRect().contains(pt)) {
        AddTab(QStringLiteral("New"));
        emit tabAdded();
        return;
    }
    const int i = TabAt(pt);
    if (i < 0)
        return;
    // Tested before selecting, so pressing the close icon of a background tab does not make it
    // current, even when the user then answers No.
    if (IsClosable(i) && CloseRect(i).contains(pt)) {
        RemoveTab(i);
        return;
    }
    if (i == m_nCurTab)
        return;
    m_nCurTab = i;
    update();
    emit tabChanged(i);
}

void CHTabsWnd::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int i = TabAt(event->pos());
    if (i >= 0 && !CloseRect(i).contains(event->pos()))
        emit doubleClicked(i);
}

// ---- CScrollButtons

CScrollButtons::CScrollButtons(CHTabsWnd* tabs, QWidget* parent)
    : QWidget(parent), m_pTabs(tabs)
{
    setFixedSize(38, 32);
}

void CScrollButtons::paintEvent(QPaintEvent*)
{
    static const QPixmap left(QStringLiteral(":/Tavrex/Images/Others/ArrowL.png"));
    static const QPixmap leftPressed(QStringLiteral(":/Tavrex/Images/Others/ArrowLP.png"));
    static const QPixmap right(QStringLiteral(":/Tavrex/Images/Others/ArrowR.png"));
    static const QPixmap rightPressed(QStringLiteral(":/Tavrex/Images/Others/ArrowRP.png"));
    QPainter p(this);
    p.fillRect(rect(), ControlPalette::frame);
    p.drawPixmap(2, 6, m_bLeftPressed ? leftPressed : left);
    p.drawPixmap(19, 6, m_bRightPressed ? rightPressed : right);
    DrawBorder(p, this, QColor(130, 135, 144));
    p.fillRect(QRect(QPoint(1, 26), QPoint(36, 30)), ControlPalette::inactiveEnd);
    p.setPen(ControlPalette::dark);
    p.drawLine(2, 26, 36, 26);
}

void CScrollButtons::mousePressEvent(QMouseEvent* event)
{
    // The halves part just before the right arrow's picture at 19. ScrollTo() bounds the steps, so
    // none is checked here.
    if (event->pos().x() <= 18) {
        m_bLeftPressed = true;
        m_pTabs->ScrollTo(m_pTabs->ScrollX() - 100);
    } else {
        m_bRightPressed = true;
        m_pTabs->ScrollTo(m_pTabs->ScrollX() + 100);
    }
    update();
}

void CScrollButtons::mouseReleaseEvent(QMouseEvent*)
{
    if (m_bLeftPressed || m_bRightPressed) {
        m_bLeftPressed = m_bRightPressed = false;
        update();
    }
}

// ---- CVXTabsWnd

CVXTabsWnd::CVXTabsWnd(QString const& name, QWidget* parent)
    : QWidget(parent), m_pTabs(new CHTabsWnd(name, this))
{
    Init();
}

CVXTabsWnd::CVXTabsWnd(QStringList const& names, QWidget* parent)
    : QWidget(parent), m_pTabs(new CHTabsWnd(names, this))
{
    Init();
}

void CVXTabsWnd::Init()
{
    setFixedHeight(32);
    // Focus by click or Tab, the tabs taking the click, so the arrow keys
    // scroll the strip.
    setFocusPolicy(Qt::StrongFocus);
    m_pButtons = new CScrollButtons(m_pTabs, this);
    // Hidden explicitly, or showing the window would show the buttons with it.
    m_pButtons->hide();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pTabs);
    layout->addWidget(m_pButtons);
    connect(m_pTabs, &CHTabsWnd::sizeChanged, this, &CVXTabsWnd::OnSizeChanged);
}

// Shown buttons take 38 pixels from the strip, which keeps the state from flickering: in a window
// of 300, tabs of 290 leave hidden buttons hidden, but shown ones stay until the tabs fit into
// 262.
void CVXTabsWnd::OnSizeChanged(int width)
{
    if (!isVisible())
        return;
    if (m_pTabs->width() < width) {
        if (m_pButtons->isHidden())
            m_pButtons->show();
    } else if (!m_pButtons->isHidden()) {
        m_pButtons->hide();
    }
}

void CVXTabsWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A resize leaves the tabs as they are and the strip sends no signal for it, so the widths are
    // compared again here.
    OnSizeChanged(m_pTabs->KnownWidth());
}

void CVXTabsWnd::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        m_pTabs->ScrollTo(m_pTabs->ScrollX() - kKeyStep);
        break;
    case Qt::Key_Right:
        m_pTabs->ScrollTo(m_pTabs->ScrollX() + kKeyStep);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// ---- CVTabsWnd

CVTabsWnd::CVTabsWnd(QWidget* parent)
    : QWidget(parent)
{
    setFixedWidth(30);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void CVTabsWnd::AddTab(QString const& path)
{
    m_icons << QPixmap(path);
    // Tabs stack without gaps: the first covers y 0 to 28, the second starts at 29. Icons and
    // rectangles share their index.
    m_tabRects << QRect(2, 29 * m_tabRects.size(), 28, 29);
    update();
}

void CVTabsWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), ControlPalette::frame);
    for (int i = 0; i < m_tabRects.size(); i++) {
        const QRect r = m_tabRects[i];
        p.setPen(QPen(ControlPalette::dark, 1));
        // The gradient runs left to right here, so the current tab meets the band on the right
        // with its end colour.
        p.setBrush(TabGradient(r.topLeft(), r.topRight(), i == m_nCurTab));
        p.drawRoundedRect(r, 7, 7);
        p.drawPixmap(r.topLeft() + QPoint(4, 7), m_icons[i]);
    }
    const int x = width() - 5;
    p.fillRect(QRect(x, 0, 5, height()), ControlPalette::activeEnd);
    p.setPen(QPen(ControlPalette::dark, 1));
    if (m_nCurTab >= 0 && m_nCurTab < m_tabRects.size()) {
        const QRect cur = m_tabRects[m_nCurTab];
        p.drawLine(x, 0, x, cur.top());
        p.drawLine(x, cur.bottom() + 1, x, height());
    } else {
        p.drawLine(x, 0, x, height());
    }
}

void CVTabsWnd::mousePressEvent(QMouseEvent* event)
{
    for (int i = 0; i < m_tabRects.size(); i++) {
        if (!m_tabRects[i].contains(event->pos()))
            continue;
        if (i != m_nCurTab) {
            // Set before the signal, so a receiver already sees the new tab as current; pressing
            // the current tab again reports nothing.
            m_nCurTab = i;
            update();
            emit tabChanged(i);
        }
        return;
    }
}
