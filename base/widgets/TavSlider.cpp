/*
 * Implements a fader put together from pictures, in a vertical and a horizontal form. The base
 * class handles mouse, keys and limits and keeps the value and its pixel position m_nPos in step,
 * while the subclasses supply the geometry, the hit areas and the drawing. A resize rebuilds the
 * fixed parts in m_background and then the position; paintEvent lays the value, level and cursor
 * over that picture. Changes by mouse, key or SetValue are reported through sliderMoved.
 */
#include "TavSlider.h"
#include "base/IniFile.h"
#include "ControlPaint.h"
#include "base/VXFonts.h"
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

// Joined to the file name by the compiler, so it must stay a string literal and end in a slash.
#define SLIDER_DIR ":/Tavrex/Images/Sliders/TavSlider/"

namespace {
const QColor lightBackground(205, 205, 200);
// The vertical fader's label: where its first letter goes, each letter's
// height, and the bottom piece it must stay above.
const int kLabelTop = 34, kLetterHeight = 8, kBottomPiece = 25;

// range x offset / span, truncating toward zero; 64 bits so that wide ranges
// on tall faders cannot overflow.
int Scale(int range, int offset, int span)
{
    // A span of zero or less gives 0 instead of dividing by zero. Scale(255, 50, 100) is 127, the
    // half dropped.
    return span > 0 ? int(qint64(range) * offset / span) : 0;
}
}

CTavSliderBase::CTavSliderBase(QString const& label, bool light, QWidget* parent)
    : QWidget(parent)
    , m_clrBackground(pIniFile ? pIniFile->themeColor : QColor(175, 175, 170))
    , m_bLight(light)
    , m_strLabel(label)
{
    setFocusPolicy(Qt::ClickFocus);
}

void CTavSliderBase::UpdateCurPos()
{
    // For use after the value, range or size has changed: it brings the position in line and
    // repaints, but emits nothing, unlike SetValue.
    m_nPos = PosFromValue();
    update();
}

// Returns true for any press on a step area, even at the limit where the value stays, so that
// mousePressEvent does not go on to set the value from the point. The pressed flags hold the
// highlight until the release.
bool CTavSliderBase::UpDown(QPoint const& point)
{
    if (StepUpRect().contains(point)) {
        m_bUpPressed = true;
        if (m_nValue < m_nMax) {
            m_nValue++;
            emit sliderMoved(m_nValue);
            // Computed after the signal, so the position also takes in a value or range that a
            // slot has just changed.
            m_nPos = PosFromValue();
        }
    } else if (StepDownRect().contains(point)) {
        m_bDownPressed = true;
        if (m_nValue > m_nMin) {
            m_nValue--;
            emit sliderMoved(m_nValue);
            m_nPos = PosFromValue();
        }
    } else {
        return false;
    }
    update();
    return true;
}

QPixmap CTavSliderBase::NewBackground() const
{
    QPixmap pixmap(ShownPictureSize(this, size()));
    // A new QPixmap's contents are undefined, so the whole of it is filled before any piece is
    // drawn.
    pixmap.fill(m_bLight ? lightBackground : m_clrBackground);
    return pixmap;
}

// Limits the value to the range and emits even when it ends up unchanged: at a maximum of 255 the
// plus key reports 255 again. A slot that calls SetValue back on the same fader would therefore
// recurse.
void CTavSliderBase::SetValue(int value)
{
    m_nValue = qBound(m_nMin, value, m_nMax);
    m_nPos = PosFromValue();
    update();
    emit sliderMoved(m_nValue);
}

void CTavSliderBase::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint point = event->pos();
    // Dragging and jumping are decided separately. On the vertical fader a press at y 30 jumps to
    // the maximum but starts no drag, as the track begins at 38. On the horizontal one a press in
    // the track at y 10 starts a drag, and the value changes only with the first move.
    m_bDragging = InTrack(point);
    if (UpDown(point))
        return;
    if (BelowValue(point)) {
        SetFromPoint(point);
        emit sliderMoved(m_nValue);
        update();
    }
}

void CTavSliderBase::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bDragging)
        return;
    // Qt keeps sending moves to the pressed widget when the pointer leaves it; SetFromPoint holds
    // such points at the limits.
    SetFromPoint(event->pos());
    emit sliderMoved(m_nValue);
    update();
}

void CTavSliderBase::mouseReleaseEvent(QMouseEvent*)
{
    m_bDragging = false;
    if (m_bUpPressed || m_bDownPressed) {
        m_bUpPressed = m_bDownPressed = false;
        update();
    }
}

// Every key is consumed here, so none reaches the parent window.
void CTavSliderBase::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    switch (event->key()) {
    case Qt::Key_Plus:
        SetValue(m_nValue + 5);
        break;
    case Qt::Key_Minus:
        SetValue(m_nValue - 5);
        break;
    case Qt::Key_Up:
    case Qt::Key_Right:
        SetValue(m_nValue + 1);
        break;
    case Qt::Key_Down:
    case Qt::Key_Left:
        SetValue(m_nValue - 1);
        break;
    default:
        break;
    }
}

void CTavSliderBase::resizeEvent(QResizeEvent*)
{
    UpdateBackground();
    UpdateCurPos();
}

// Vertical fader: bottom = height - 26, span = height - 66, top limit 41.

CTavSlider::CTavSlider(QString const& label, bool light, QWidget* parent)
    : CTavSliderBase(label.toUpper(), light, parent)
{
    setFixedWidth(34);
    setMinimumHeight(72);
}

// At height 166 the bottom is 140 and the span 100. With a range of 0 to 255, value 51 gives 140 -
// 20 = 120, and 255 gives 40, which is held at 41.
int CTavSlider::PosFromValue() const
{
    const int bottom = height() - 1 - 25;
    if (m_nMax == m_nMin)
        return bottom;
    const int span = height() - 1 - 65;
    const int pos = bottom - Scale(span, m_nValue - m_nMin, m_nMax - m_nMin);
    return qMax(41, qMin(pos, bottom));
}

// The inverse of PosFromValue: at height 166, y 120 gives 255 * 20 / 100 = 51. The y < 41 branch
// is what reaches the maximum, since y 41 itself gives 252. The position is taken from the
// pointer, not from the rounded value, so the cursor follows the mouse smoothly even over a small
// range.
void CTavSlider::SetFromPoint(QPoint const& point)
{
    const int bottom = height() - 1 - 25;
    const int y = point.y();
    if (y < 41) {
        m_nPos = 41;
        m_nValue = m_nMax;
    } else if (y > bottom) {
        m_nPos = bottom;
        m_nValue = m_nMin;
    } else {
        m_nPos = y;
        m_nValue = Scale(m_nMax - m_nMin, bottom - y, height() - 1 - 65) + m_nMin;
    }
}

bool CTavSlider::InTrack(QPoint const& point) const
{
    return point.y() >= 38 && point.y() <= height() - 25;
}

bool CTavSlider::BelowValue(QPoint const& point) const
{
    // The value's text takes rows 17 to 28; only a press under it sets the value.
    return point.y() > 28;
}

QRect CTavSlider::StepUpRect() const
{
    return QRect(4, 0, 28, 16);
}

QRect CTavSlider::StepDownRect() const
{
    return QRect(4, height() - 16, 28, 16);
}

void CTavSlider::UpdateBackground()
{
    static const QPixmap top(SLIDER_DIR "SliderTop.png");
    static const QPixmap center(SLIDER_DIR "SliderCenter.png");
    static const QPixmap bot(SLIDER_DIR "SliderBot.png");
    m_background = NewBackground();
    QPainter p(&m_background);
    p.drawPixmap(0, 0, top);
    p.drawPixmap(0, height() - 25, bot);
    // Stretched from row 38 through the first row of the bottom piece: at height 166, 104 rows, 38
    // to 141.
    p.drawPixmap(QRect(0, 38, 34, height() - 62), center);
    if (m_strLabel.isEmpty())
        return;
    const QFont font = VXArial(5, QFont::Bold);
    p.setFont(font);
    for (int i = 0; i < m_strLabel.size(); i++)
        p.drawText(QRect(16, kLabelTop + kLetterHeight * i, 14, kLetterHeight), Qt::AlignCenter, m_strLabel.mid(i, 1));
}

QRect CTavSlider::LabelRect() const
{
    return QRect(16, kLabelTop, 14, kLetterHeight * int(m_strLabel.size()));
}

// The space a label may take at the present height; LabelRect is what it does take, so comparing
// the two tells whether it fits.
QRect CTavSlider::LabelRoom() const
{
    return QRect(16, kLabelTop, 14, height() - kBottomPiece - kLabelTop);
}

int CTavSlider::HeightForLabel() const
{
    // The height at which LabelRoom is just as tall as LabelRect: three letters need 34 + 24 + 25
    // = 83.
    return kLabelTop + kLetterHeight * int(m_strLabel.size()) + kBottomPiece;
}

void CTavSlider::paintEvent(QPaintEvent*)
{
    static const QPixmap topSel(SLIDER_DIR "SliderTopSel.png");
    static const QPixmap botSel(SLIDER_DIR "SliderBotSel.png");
    static const QPixmap cursor(SLIDER_DIR "Cursor.png");
    static const QPixmap levels[8] = {
        QPixmap(SLIDER_DIR "Level.png"),  QPixmap(SLIDER_DIR "RLevel.png"), QPixmap(SLIDER_DIR "GLevel.png"),
        QPixmap(SLIDER_DIR "BLevel.png"), QPixmap(SLIDER_DIR "CLevel.png"), QPixmap(SLIDER_DIR "MLevel.png"),
        QPixmap(SLIDER_DIR "YLevel.png"), QPixmap(SLIDER_DIR "WLevel.png"),
    };
    QPainter p(this);
    p.drawPixmap(0, 0, m_background);
    if (m_bUpPressed)
        p.drawPixmap(0, 0, topSel);
    if (m_bDownPressed)
        p.drawPixmap(0, height() - 25, botSel);
    p.setFont(VXArial(8));
    p.drawText(QRect(6, 17, 22, 12), Qt::AlignCenter, QString::number(m_nValue));
    // An unknown level type falls back to the first picture instead of reading past the array.
    const int level = m_nLevelType >= 0 && m_nLevelType < 8 ? m_nLevelType : 0;
    // The level is stretched from the cursor's position downward, and the cursor is drawn after it
    // so that it stays on top.
    p.drawPixmap(QRect(0, m_nPos, 34, height() - 18 - m_nPos), levels[level]);
    p.drawPixmap(0, m_nPos - 10, cursor);
}

// Horizontal fader: left limit 22, right = width - 23, span = width - 44.

CHTavSlider::CHTavSlider(QString const& label, bool light, QWidget* parent)
    : CTavSliderBase(label, light, parent)
{
    setFixedHeight(34);
    setMinimumWidth(92);
}

int CHTavSlider::PosFromValue() const
{
    if (m_nMax == m_nMin)
        return 22;
    const int right = width() - 1 - 22;
    // At width 144 the span is 100: value 51 of 0 to 255 gives 20 + 22 = 42, and 255 gives 122,
    // held at the right limit 121. A value under the minimum makes the quotient negative and stays
    // at 22.
    const int quotient = Scale(width() - 1 - 43, m_nValue - m_nMin, m_nMax - m_nMin);
    if (quotient < 0)
        return 22;
    return qMin(quotient + 22, right);
}

void CHTavSlider::SetFromPoint(QPoint const& point)
{
    // Mirrors the vertical fader with the value growing to the right: at width 144, x 42 gives 51,
    // and only a point past 121 gives the maximum.
    const int right = width() - 1 - 22;
    const int x = point.x();
    if (x < 22) {
        m_nPos = 22;
        m_nValue = m_nMin;
    } else if (x > right) {
        m_nPos = right;
        m_nValue = m_nMax;
    } else {
        m_nPos = x;
        m_nValue = Scale(m_nMax - m_nMin, x - 22, width() - 1 - 43) + m_nMin;
    }
}

bool CHTavSlider::InTrack(QPoint const& point) const
{
    // Exactly the columns that the stretched centre piece covers in UpdateBackground; change both
    // together.
    return point.x() >= 26 && point.x() <= width() - 47;
}

bool CHTavSlider::BelowValue(QPoint const& point) const
{
    return point.y() > 14;
}

QRect CHTavSlider::StepUpRect() const
{
    return QRect(width() - 16, 4, 16, 28);
}

QRect CHTavSlider::StepDownRect() const
{
    return QRect(0, 4, 16, 28);
}

void CHTavSlider::UpdateBackground()
{
    static const QPixmap left(SLIDER_DIR "HSliderLeft.png");
    static const QPixmap center(SLIDER_DIR "HSliderCenter.png");
    static const QPixmap right(SLIDER_DIR "HSliderRight.png");
    m_background = NewBackground();
    QPainter p(&m_background);
    // Drawn before the pieces, so their opaque parts cover the text where they meet. Its rows, 0
    // to 13, lie above the area where a press sets the value.
    if (!m_strLabel.isEmpty()) {
        p.setFont(VXArial(8, QFont::Bold));
        p.drawText(QRect(QPoint(20, 0), QPoint(width() - 1, height() - 21)), Qt::AlignLeft | Qt::AlignVCenter,
                   m_strLabel);
    }
    p.drawPixmap(0, 0, left);
    p.drawPixmap(width() - 47, 0, right);
    p.drawPixmap(QRect(26, 0, width() - 72, 34), center);
}

void CHTavSlider::paintEvent(QPaintEvent*)
{
    static const QPixmap leftSel(SLIDER_DIR "HSliderLeftSel.png");
    static const QPixmap rightSel(SLIDER_DIR "HSliderRightSel.png");
    static const QPixmap cursor(SLIDER_DIR "HCursor.png");
    static const QPixmap level(SLIDER_DIR "HLevel.png");
    QPainter p(this);
    p.drawPixmap(0, 0, m_background);
    if (m_bDownPressed)
        p.drawPixmap(0, 0, leftSel);
    if (m_bUpPressed)
        p.drawPixmap(width() - 47, 0, rightSel);
    p.setFont(VXArial(8));
    p.drawText(QRect(width() - 39, 6, 22, 12), Qt::AlignCenter, QString::number(m_nValue));
    // Filled from the edge of the left step area up to the cursor's position, then the cursor goes
    // over its end.
    p.drawPixmap(QRect(16, 0, m_nPos - 16, 34), level);
    p.drawPixmap(m_nPos - 10, 0, cursor);
}
