#include "VXTabs.h"
#include "ControlPaint.h"
#include "VXMessageBox.h"
#include "base/VXTranslate.h"
#include "base/VXFonts.h"
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollBar>

// ---- CHTabsWnd

CHTabsWnd::CHTabsWnd(QString const& name, QWidget* parent)
    : QWidget(parent), m_nFirstClosable(1)
{
    Init();
    m_names << name;
    m_tabRects << QRect();
    m_closeRects << QRect();
    UpdateTabRects();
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

void CHTabsWnd::Update(QStringList const& names)
{
    m_names = names;
    m_tabRects.clear();
    m_closeRects.clear();
    for (int i = 0; i < names.size(); i++) {
        m_tabRects << QRect();
        m_closeRects << QRect();
    }
    UpdateTabRects();
    if (!m_tabRects.isEmpty())
        m_nCurTab = 0;
    update();
}

void CHTabsWnd::AddTab(QString const& name)
{
    m_names << name;
    m_tabRects << QRect();
    m_closeRects << QRect();
    UpdateTabRects();
    m_nCurTab = m_tabRects.size() - 1;
    update();
}

void CHTabsWnd::RemoveTab(int i)
{
    if (i < 0 || i >= m_tabRects.size())
        return;
    if (VXQuestion(this, CVXTranslate::GetVXWord(70), CVXTranslate::GetVXWord(381)) != QMessageBox::Yes)
        return;
    m_names.removeAt(i);
    m_tabRects.removeAt(i);
    m_closeRects.removeAt(i);
    UpdateTabRects();
    // Owners index their pages with it: it never leaves the tabs (0 when
    // the first tab goes, the next one taking its place, or none is left).
    if (i <= m_nCurTab && m_nCurTab > 0)
        m_nCurTab--;
    emit tabClosed(i);
    update();
}

void CHTabsWnd::SetTabText(int i, QString const& text)
{
    if (i < 0 || i >= m_tabRects.size())
        return;
    m_names[i] = text;
    UpdateTabRects();
    update();
}

void CHTabsWnd::UpdateTabRects()
{
    const QFontMetrics fm(m_font);
    int x = 0;
    for (int i = 0; i < m_tabRects.size(); i++) {
        const int w = fm.horizontalAdvance(m_names.value(i)) + (IsClosable(i) ? 40 : 20);
        m_tabRects[i] = QRect(x, 2, w, 28);
        m_closeRects[i] = QRect(x + w - 20, 6, 16, 16);
        x += w;
    }
    m_addRect = QRect(x, 2, 20, 28);
    const int total = x + 20;
    emit sizeChanged(total);
    setMinimumWidth(total);
}

int CHTabsWnd::TabAt(QPoint const& pt) const
{
    for (int i = 0; i < m_tabRects.size(); i++)
        if (m_tabRects[i].contains(pt))
            return i;
    return -1;
}

void CHTabsWnd::paintEvent(QPaintEvent*)
{
    static const QPixmap addIcon(QStringLiteral(":/Tavrex/Images/Others/addtab.png"));
    static const QPixmap closeIcon(QStringLiteral(":/Tavrex/Images/Others/closetab.png"));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), ControlPalette::frame);
    p.setFont(m_font);
    for (int i = 0; i < m_tabRects.size(); i++) {
        const QRect r = m_tabRects[i];
        const bool current = i == m_nCurTab;
        p.setPen(QPen(ControlPalette::dark, 1));
        p.setBrush(TabGradient(r.topLeft(), r.bottomLeft(), current));
        p.drawRoundedRect(r, 7, 7);
        QRect text = r;
        if (IsClosable(i)) {
            p.drawPixmap(m_closeRects[i].topLeft(), closeIcon);
            text.setRight(m_closeRects[i].left());
        }
        p.setPen(current ? Qt::white : Qt::black);
        p.drawText(text, Qt::AlignCenter, m_names.value(i));
    }
    p.setPen(QPen(ControlPalette::dark, 1));
    p.setBrush(TabGradient(m_addRect.topLeft(), m_addRect.bottomLeft(), false));
    p.drawRoundedRect(m_addRect, 7, 7);
    p.drawPixmap(m_addRect.topLeft() + QPoint(2, 4), addIcon);

    // The band hides the tabs' lower corners; the current tab, the band's
    // colour at its foot, stays open into it.
    const int y = height() - 5;
    p.fillRect(QRect(0, y, width(), 5), ControlPalette::activeEnd);
    p.setPen(QPen(ControlPalette::dark, 1));
    if (m_nCurTab >= 0 && m_nCurTab < m_tabRects.size()) {
        const QRect cur = m_tabRects[m_nCurTab];
        p.drawLine(0, y, cur.left(), y);
        p.drawLine(cur.right() + 1, y, width(), y);
    } else {
        p.drawLine(0, y, width(), y);
    }
}

void CHTabsWnd::mousePressEvent(QMouseEvent* event)
{
    const QPoint pt = event->pos();
    if (m_addRect.contains(pt)) {
        AddTab(QStringLiteral("New"));
        emit tabAdded();
        return;
    }
    const int i = TabAt(pt);
    if (i < 0)
        return;
    if (IsClosable(i) && m_closeRects[i].contains(pt)) {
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
    if (i >= 0 && !m_closeRects[i].contains(event->pos()))
        emit doubleClicked(i);
}

// ---- CScrollButtons

CScrollButtons::CScrollButtons(CScrollButtonsArea* area, QWidget* parent)
    : QWidget(parent), m_pArea(area)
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
    QScrollBar* bar = m_pArea->horizontalScrollBar();
    if (event->pos().x() <= 18) {
        m_bLeftPressed = true;
        bar->setValue(bar->value() - 100);
    } else {
        m_bRightPressed = true;
        bar->setValue(bar->value() + 100);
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
    m_pArea = new CScrollButtonsArea(this);
    m_pArea->setWidget(m_pTabs);
    m_pArea->setWidgetResizable(true);
    m_pArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pButtons = new CScrollButtons(m_pArea, this);
    m_pButtons->hide();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pArea);
    layout->addWidget(m_pButtons);
    connect(m_pTabs, &CHTabsWnd::sizeChanged, this, &CVXTabsWnd::OnSizeChanged);
}

void CVXTabsWnd::OnSizeChanged(int width)
{
    if (!isVisible())
        return;
    if (m_pArea->width() < width) {
        if (m_pButtons->isHidden())
            m_pButtons->show();
    } else if (!m_pButtons->isHidden()) {
        m_pButtons->hide();
    }
}

void CVXTabsWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    OnSizeChanged(m_pTabs->width());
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
            m_nCurTab = i;
            update();
            emit tabChanged(i);
        }
        return;
    }
}
