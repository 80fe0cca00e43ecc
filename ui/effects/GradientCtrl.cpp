/*
 * Shows and edits a colour gradient as a bar with round pegs above it and a time ruler on top.
 * Colours, positions and rectangles of the pegs sit in three lists that share one index, so an
 * insertion or removal must touch all three. Values are copied in from an effect, changed here by
 * the mouse or by calls, and reach the effect again only through UpdateEffect; signals tell the
 * owner when to do so. The ruler is kept as a pixmap that is dropped when length or size changes
 * and drawn again at the next paint.
 */
#include "GradientCtrl.h"
#include "base/IniFile.h"
#include "base/widgets/ControlPaint.h"
#include "effects/EffectKinds.h"
#include "base/VXFonts.h"
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace {
struct RulerScale {
    int below; // lengths under it take this row; 0 ends the table
    int step;
    int subdivisions;
};
// Milliseconds, with the limits rising, so the first row that fits is the finest one allowed.
const RulerScale kScales[] = {
    {5000, 200, 5},        {10000, 400, 5},       {20000, 1000, 5},
    {120000, 5000, 5},     {360000, 15000, 5},    {1200000, 60000, 6},
    {7200000, 300000, 5},  {21600000, 900000, 5}, {0, 3600000, 6},
};

const CVXColor kBlack(0, 0, 0, 0);
const CVXColor kWhite(255, 255, 255, 0);

QColor Rgb(CVXColor const& c)
{
    return QColor(c.r, c.g, c.b);
}
}

CGradientCtrl::CGradientCtrl(QWidget* parent)
    : QWidget(parent), m_clrBackground(pIniFile ? pIniFile->themeColor : QColor(175, 175, 170))
{
    setMinimumWidth(kMinWidth);
    setFixedHeight(kHeight);
    m_pegColors << kBlack << kWhite;
    m_pegPositions << 0.0 << 1.0;
    // Placeholders that keep the three lists equally long until a resize places the pegs.
    m_pegRects << QRect() << QRect();
}

CGradientCtrl::~CGradientCtrl()
{
    delete m_pTimePix;
}

// ---------------------------------------------------------------- geometry

int CGradientCtrl::PegX(double pos) const
{
    // QRect::right() is the last column inside, hence the + 1 for the width. With the left edge at
    // 10 and a width of 200, position 0.25 gives column 60.
    const int x1 = m_rBar.left();
    return int((m_rBar.right() + 1 - x1) * pos) + x1;
}

double CGradientCtrl::PosFromX(int x) const
{
    const int x1 = m_rBar.left();
    return double(x - x1) / double(m_rBar.right() + 1 - x1);
}

QRect CGradientCtrl::PegRect(int x) const
{
    // Ten by ten pixels, with x as the sixth column; paintEvent adds 5 to the left edge to get x
    // back.
    const int y2 = m_rPegs.bottom();
    return QRect(QPoint(x - 5, y2 - 10), QPoint(x + 4, y2 - 1));
}

void CGradientCtrl::resizeEvent(QResizeEvent*)
{
    // Three stacked bands with the same left and right edges, so a column means the same time in
    // the ruler, the pegs and the bar.
    const int w = width(), h = height();
    m_rTime = QRect(QPoint(kMargin, 10), QPoint(w - 11, 30));
    m_rPegs = QRect(QPoint(kMargin, 31), QPoint(w - 11, 51));
    m_rBar = QRect(QPoint(kMargin, 52), QPoint(w - 11, h - 11));
    const int last = m_pegRects.size() - 1;
    for (int i = 0; i <= last; i++) {
        // The end pegs stick to the bar's edges whatever positions are stored for them.
        const int x = i == 0 ? m_rBar.left() : i == last ? m_rBar.right() : PegX(m_pegPositions[i]);
        m_pegRects[i] = PegRect(x);
    }
    UpdateTimeRange();
}

// ---------------------------------------------------------------- effect

void CGradientCtrl::UpdateFromEffect(CGradientEffect* effect)
{
    // A damaged file may hold lists of other lengths, or fewer than two pegs:
    // the control always shows two ends.
    const int n = qMin(effect->pegColors.size(), effect->pegPositions.size());
    m_pegColors = effect->pegColors.mid(0, n);
    m_pegPositions = effect->pegPositions.mid(0, n);
    if (n == 0) {
        m_pegColors = {kBlack, kWhite};
        m_pegPositions = {0.0, 1.0};
    } else if (n == 1) {
        // A lone peg is doubled, which gives one plain colour over the whole bar.
        m_pegColors = {m_pegColors[0], m_pegColors[0]};
        m_pegPositions = {0.0, 1.0};
    }
    m_pegRects.clear();
    for (double pos : m_pegPositions)
        m_pegRects.append(PegRect(PegX(pos)));
    if (m_nSelPeg >= m_pegRects.size())
        m_nSelPeg = -1;
    m_nLength = effect->length;
    UpdateTimeRange();
}

void CGradientCtrl::UpdateEffect(CGradientEffect* effect) const
{
    effect->pegColors = m_pegColors;
    effect->pegPositions = m_pegPositions;
}

void CGradientCtrl::AddPeg(double pos, CVXColor const& colour)
{
    if (m_pegPositions.size() < 2)
        return;
    // The search starts at 1, so nothing goes before the first peg. A peg at an equal position
    // stays in front: adding 0.5 to 0, 0.5, 1 gives index 2. A position at or past the last peg is
    // turned down.
    int k = 1;
    while (k < m_pegPositions.size() && !(m_pegPositions[k] > pos))
        k++;
    if (k >= m_pegPositions.size())
        return;
    m_pegPositions.insert(k, pos);
    m_pegColors.insert(k, colour);
    m_pegRects.insert(k, PegRect(PegX(pos)));
    m_nSelPeg = k;
    // Emitted once all three lists have grown, so a receiver can use the index at once.
    emit pegChanged(k);
    update();
}

void CGradientCtrl::RemovePeg(int index)
{
    // The two ends cannot be removed, which keeps at least two pegs.
    if (index <= 0 || index >= m_pegRects.size() - 1)
        return;
    // The selection follows its peg: with peg 3 selected, removing peg 1 makes it 2. No signal is
    // sent for this.
    if (index == m_nSelPeg)
        m_nSelPeg = -1;
    else if (m_nSelPeg > index)
        m_nSelPeg--;
    m_pegPositions.removeAt(index);
    m_pegColors.removeAt(index);
    m_pegRects.removeAt(index);
    update();
}

// ---------------------------------------------------------------- mouse

void CGradientCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint pt = event->localPos().toPoint();
    int hit = -1;
    for (int i = 0; i < m_pegRects.size() && hit < 0; i++)
        if (m_pegRects[i].contains(pt))
            hit = i;
    if (hit < 0) {
        if (m_nSelPeg != -1) {
            m_nSelPeg = -1;
            emit pegChanged(-1);
            update();
        }
        return;
    }
    m_nSelPeg = hit;
    if (hit > 0 && hit < m_pegRects.size() - 1) {
        m_bDragging = true;
        // These limits leave one free column between the dragged peg's rectangle and each
        // neighbour's, so a drag cannot change the order of the pegs.
        m_nMinX = m_pegRects[hit - 1].right() + 7;
        m_nMaxX = m_pegRects[hit + 1].left() - 6;
    }
    emit pegChanged(hit);
    update();
}

void CGradientCtrl::mouseMoveEvent(QMouseEvent* event)
{
    // Checked on each move, since the peg list and the selection can be replaced while the button
    // is down.
    if (!m_bDragging || m_nSelPeg <= 0 || m_nSelPeg >= m_pegRects.size() - 1)
        return;
    const int x = qMin(qMax(event->localPos().toPoint().x(), m_nMinX), m_nMaxX);
    m_pegPositions[m_nSelPeg] = PosFromX(x);
    // The rectangle from the column itself: the position's round trip
    // through the formula could land a pixel short.
    m_pegRects[m_nSelPeg] = PegRect(x);
    emit pegMoved(m_nSelPeg);
    update();
}

void CGradientCtrl::mouseReleaseEvent(QMouseEvent*)
{
    if (m_bDragging) {
        m_bDragging = false;
        update();
    }
}

void CGradientCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Only the column counts, not the height of the click; the edge columns belong to the end
    // pegs.
    const int x = event->localPos().toPoint().x();
    if (x > m_rBar.left() && x < m_rBar.right())
        AddPeg(PosFromX(x), kWhite);
}

// ---------------------------------------------------------------- ruler

void CGradientCtrl::UpdateTimeRange()
{
    // A length of 12000 passes the first two rows and takes the step of 1000 with 5 subdivisions.
    // On a ruler 600 pixels wide that is 50 pixels a step and 10 a substep.
    const RulerScale* scale = kScales;
    while (scale->below && m_nLength >= scale->below)
        scale++;
    m_nTimeStep = scale->step;
    m_nSubDiv = scale->subdivisions;
    // A length of 0 (the duration editor allows it) has no scale: the ruler
    // shows its frame only.
    const int w = m_rTime.right() + 1 - m_rTime.left();
    m_fPixPerStep = m_nLength > 0 ? float(w) * float(m_nTimeStep) / float(m_nLength) : 0.0f;
    m_fPixPerSubStep = m_fPixPerStep / float(m_nSubDiv);
    DropTimePix();
    update();
}

void CGradientCtrl::RefreshTime()
{
    DropTimePix();
    update();
}

void CGradientCtrl::DropTimePix()
{
    delete m_pTimePix;
    // A null pointer is what makes paintEvent draw the ruler anew.
    m_pTimePix = nullptr;
}

QString CGradientCtrl::GetTickLabel(int k) const
{
    QString text;
    // The argument's type picks the overload. Steps from 1000 up are whole seconds; with a step of
    // 200, tick 3 is labelled 0.6 seconds.
    if (m_nTimeStep > 999)
        FormatTime(text, m_nTimeStep / 1000 * k);
    else
        FormatTime(text, float(m_nTimeStep / 1000.0 * k));
    return text;
}

void CGradientCtrl::GetRulerTicks(QList<RulerTick>& major, QList<int>& minor) const
{
    major.clear();
    minor.clear();
    if (m_nLength <= 0 || !(m_fPixPerStep > 0.0f))
        return;
    const int W = m_rTime.right() - m_rTime.left();
    // One extra for tick 0 and one for the fraction cut off; ticks that fall outside are dropped
    // below.
    const int count = int(float(W + 1) / m_fPixPerStep) + 2;
    float x = 0.0f;
    for (int k = 0; k < count; k++, x += m_fPixPerStep) {
        // The label's box is one step wide and centred on the tick. At 50 pixels a step, tick 1
        // spans 25 to 74, while tick 0 would begin at -25 and is left out together with its line.
        const int left = int(x - m_fPixPerStep / 2.0f);
        const int right = left + int(m_fPixPerStep) - 1;
        if (left >= 0 && right <= W)
            major.append({int(x), left, GetTickLabel(k)});
        // Starts at 1 because 0 is the major tick's own column.
        for (int j = 1; j < m_nSubDiv; j++) {
            const int mx = int(x + float(j) * m_fPixPerSubStep);
            if (mx <= W)
                minor.append(mx);
        }
    }
}

void CGradientCtrl::DrawTime()
{
    const int W = m_rTime.right() - m_rTime.left();
    const int H = m_rTime.bottom() - m_rTime.top();
    DropTimePix();
    m_pTimePix = new QPixmap(ShownPictureSize(this, QSize(W + 1, H + 1)));
    m_pTimePix->fill(QColor(200, 200, 200));
    QPainter p(m_pTimePix);
    p.setPen(Qt::black);
    p.setFont(VXArial(7));
    QList<RulerTick> major;
    QList<int> minor;
    GetRulerTicks(major, minor);
    // Cut to an integer as in GetRulerTicks, so the text gets the same box that was tested there.
    const int span = int(m_fPixPerStep);
    for (RulerTick const& tick : major) {
        p.drawText(QRect(QPoint(tick.left, 2), QPoint(tick.left + span - 1, H - 5)), Qt::AlignCenter, tick.label);
        p.drawLine(tick.x, H - 5, tick.x, H);
    }
    for (int x : minor)
        p.drawLine(x, H - 3, x, H);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(0, 0), QPoint(W - 1, H - 1)));
}

void CGradientCtrl::FormatTime(QString& text, int seconds)
{
    // Parts that are zero are left out: 3725 gives 1h 2m 5s, 3605 gives 1h 5s, and 0 gives 0s.
    const int h = seconds >= 3600 ? seconds / 3600 : 0;
    int rest = seconds - h * 3600;
    const int m = rest >= 60 ? rest / 60 : 0;
    const int s = rest - m * 60;
    if (h == 0 && m == 0)
        text = tr("%1s").arg(s);
    else if (h == 0)
        text = s == 0 ? tr("%1m").arg(m) : tr("%1m %2s").arg(m).arg(s);
    else if (m == 0)
        text = s == 0 ? tr("%1h").arg(h) : tr("%1h %2s").arg(h).arg(s);
    else
        text = s == 0 ? tr("%1h %2m").arg(h).arg(m) : tr("%1h %2m %3s").arg(h).arg(m).arg(s);
}

void CGradientCtrl::FormatTime(QString& text, float seconds)
{
    // Hours and minutes come from the whole seconds and the fraction stays with the rest: 61.5
    // gives 1m 1.5s.
    const int whole = int(seconds);
    const int h = whole >= 3600 ? whole / 3600 : 0;
    const int m = whole - h * 3600 >= 60 ? (whole - h * 3600) / 60 : 0;
    const float s = seconds - float(h * 3600 + m * 60);
    const QString sec = QString::number(double(s), 'g', 6);
    if (h == 0 && m == 0)
        text = tr("%1s").arg(sec);
    else if (h == 0)
        text = s > 0.0f ? tr("%1m %2s").arg(m).arg(sec) : tr("%1m").arg(m);
    else if (m == 0)
        text = s > 0.0f ? tr("%1h %2s").arg(h).arg(sec) : tr("%1h").arg(h);
    else
        text = s > 0.0f ? tr("%1h %2m %3s").arg(h).arg(m).arg(sec) : tr("%1h %2m").arg(h).arg(m);
}

// ---------------------------------------------------------------- paint

void CGradientCtrl::paintEvent(QPaintEvent*)
{
    static const QPen borderPen(Qt::black);
    static const QPen selPen(QColor(229, 121, 72));
    QPainter p(this);
    p.fillRect(rect(), m_clrBackground);
    if (!m_pTimePix)
        DrawTime();
    p.drawPixmap(m_rTime.topLeft(), *m_pTimePix);

    p.setPen(borderPen);
    for (int i = 0; i < m_pegRects.size(); i++) {
        // Left for the end, so that the selected peg and its line lie over the bar and the other
        // pegs.
        if (i == m_nSelPeg)
            continue;
        p.setBrush(Rgb(m_pegColors[i]));
        p.drawEllipse(m_pegRects[i]);
    }

    const int x1 = m_rBar.left(), x2 = m_rBar.right();
    QLinearGradient gradient(x1, m_rBar.top(), x2, m_rBar.top() + 1);
    // Qt accepts gradient stops from 0 to 1 only, and positions taken from an effect are not
    // limited on the way in.
    for (int i = 0; i < m_pegPositions.size(); i++)
        gradient.setColorAt(qBound(0.0, m_pegPositions[i], 1.0), Rgb(m_pegColors[i]));
    p.fillRect(m_rBar, gradient);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(x1, m_rBar.top()), QPoint(x2 - 1, m_rBar.bottom() - 1)));

    if (m_nSelPeg >= 0 && m_nSelPeg < m_pegRects.size()) {
        const int x = m_pegRects[m_nSelPeg].left() + 5;
        p.setPen(selPen);
        p.drawLine(x, m_rTime.top() + 1, x, m_rBar.bottom() - 1);
        p.setBrush(Rgb(m_pegColors[m_nSelPeg]));
        p.drawEllipse(m_pegRects[m_nSelPeg]);
    }

    p.setPen(QColor(115, 115, 110));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(0, 0), QPoint(width() - 2, height() - 2)));
}
