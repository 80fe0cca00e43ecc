/*
 * Lets a frame on a square pan/tilt grid be dragged with the mouse or set by numbers, and keeps
 * both views in step. A drag changes the grid's frame and emits its edges; the dialog turns them
 * into size and centre offset and shows these in its controls. A change in a control goes the
 * other way, through the grid's SetRect, which emits nothing. The dialog's m_bUpdating flag breaks
 * the loop: while it is set, the control handlers leave the grid alone.
 */
#include "PanTiltScaleDlg.h"
#include "SliderCtrls.h"
#include "base/VXTranslate.h"
#include "base/widgets/SmallControls.h"
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
enum { TxWidth = 141, TxHeight = 142, TxKeepProportions = 191, TxOffset = 281, TxScaleTitle = 301 };

QString W(int line)
{
    return CVXTranslate::GetVXWord(line);
}

}

// ---------------------------------------------------------------- grid

CPanTiltScaleGrid::CPanTiltScaleGrid(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(CPanTiltFrame::kGrid, CPanTiltFrame::kGrid);
    setMouseTracking(true);
    // QRect corners are inclusive, so 79 to 178 is 100 pixels a side. The scale rectangles derive
    // from the frame and must be updated after each change to it.
    m_frame.frame = QRect(QPoint(79, 79), QPoint(178, 178));
    m_frame.UpdateScaleRects();
    DrawPanTiltBackground(m_background);
}

// Turns a centre offset and a size into pixel edges; the offset is scaled from 255 to 128 pixels
// around the centre at 128. Offset Y is subtracted because widget rows grow downwards: offset 51
// with height 100 gives 128 - 25 - 50 = 53 as top. A frame that would stick out is shifted back
// inside, not cut: offset X -255 with width 100 gives left -50, which becomes 0.
void CPanTiltScaleGrid::SetRect(int offsetX, int offsetY, int width, int height)
{
    const int size = CPanTiltFrame::kGrid;
    int left = 128 + offsetX * 128 / 255 - width / 2;
    int top = 128 - offsetY * 128 / 255 - height / 2;
    left = qMax(0, left);
    top = qMax(0, top);
    if (left + width > size)
        left = size - width;
    if (top + height > size)
        top = size - height;
    m_frame.frame = QRect(QPoint(left, top), QPoint(left + width - 1, top + height - 1));
    m_frame.UpdateScaleRects();
    update();
}

bool CPanTiltScaleGrid::SetScaleFunc(QPoint const& pt)
{
    return m_frame.PickFunc(pt, m_nScaleFunc, this);
}

// A move is relative to m_ptLast, while a resize takes the pointer position itself. The emitted
// vertical edges are flipped, so bottom comes before top and the third argument stays the lower
// value.
void CPanTiltScaleGrid::ScaleShape(QPoint const& pt)
{
    if (m_nScaleFunc == CPanTiltFrame::scaleMove)
        m_frame.frame = m_frame.Moved(pt.x() - m_ptLast.x(), pt.y() - m_ptLast.y());
    else if (m_nScaleFunc != CPanTiltFrame::scaleNone)
        m_frame.frame = m_frame.Scaled(m_nScaleFunc, pt);
    m_frame.UpdateScaleRects();
    update();
    QRect const& r = m_frame.frame;
    emit panTiltRectMoved(r.left(), r.right(), CPanTiltFrame::kGrid - r.bottom(), CPanTiltFrame::kGrid - r.top());
}

void CPanTiltScaleGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint pt = event->localPos().toPoint();
    // The last point is clamped just as in the move handler, so the first step of a drag is
    // measured between two points inside the grid.
    m_ptLast = GetCursorPos(pt);
    SetScaleFunc(pt);
    m_bDragging = true;
}

void CPanTiltScaleGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pt = event->localPos().toPoint();
    // Mouse tracking delivers moves without a button too; they only pick the function under the
    // pointer. During a drag the function picked at the press stays in force, even if the pointer
    // crosses another handle.
    if (!m_bDragging) {
        SetScaleFunc(pt);
        return;
    }
    const QPoint p = GetCursorPos(pt);
    ScaleShape(p);
    // Stored after ScaleShape, which needs the previous point to work out the distance moved.
    m_ptLast = p;
}

void CPanTiltScaleGrid::mouseReleaseEvent(QMouseEvent*)
{
    m_bDragging = false;
}

void CPanTiltScaleGrid::Draw(QPainter* p)
{
    p->drawPixmap(0, 0, m_background);
    QPen pen(QColor(0, 90, 160), 1, Qt::DashLine);
    pen.setCosmetic(true);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    p->drawRect(m_frame.frame);
}

void CPanTiltScaleGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    Draw(&p);
}

// ---------------------------------------------------------------- dialog

CPanTiltScaleDlg::CPanTiltScaleDlg(QWidget* parent)
    : QDialog(parent, Qt::Tool)
{
    setWindowTitle(W(TxScaleTitle));
    setAutoFillBackground(true);
    if (parent)
        setPalette(parent->window()->palette());

    m_pGrid = new CPanTiltScaleGrid(this);
    m_pWidth = NewSlider(QStringLiteral("X"), 10, 200, this);
    m_pHeight = NewSlider(QStringLiteral("Y"), 10, 200, this);
    m_pOffsetX = NewSlider(QStringLiteral("X"), -255, 255, this);
    m_pOffsetY = NewSlider(QStringLiteral("Y"), -255, 255, this);
    m_pKeepProportions = new QCheckBox(W(TxKeepProportions), this);

    auto* size = new QGroupBox(W(TxWidth) + "/" + W(TxHeight) + " (%)", this);
    auto* sizeLayout = new QHBoxLayout(size);
    sizeLayout->setContentsMargins(4, 4, 4, 4);
    sizeLayout->addWidget(m_pWidth);
    sizeLayout->addWidget(m_pHeight);
    auto* offset = new QGroupBox(W(TxOffset) + " (DMX)", this);
    auto* offsetLayout = new QHBoxLayout(offset);
    offsetLayout->setContentsMargins(4, 4, 4, 4);
    offsetLayout->addWidget(m_pOffsetX);
    offsetLayout->addWidget(m_pOffsetY);

    auto* controls = new QGridLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(6);
    controls->addWidget(size, 0, 0);
    controls->addWidget(offset, 0, 1);
    controls->addWidget(m_pKeepProportions, 1, 0, 1, 2);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addLayout(controls);
    row->addWidget(m_pGrid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(6);
    outer->addLayout(row);
    outer->addWidget(buttons);

    // Connected before the start values are set. A spin box signals only a real change, so the
    // closing SetRect also covers controls that already held their value.
    connect(m_pGrid, &CPanTiltScaleGrid::panTiltRectMoved, this, &CPanTiltScaleDlg::OnPanTiltRectMoved);
    connect(m_pWidth, &CSliderCtrl::valueChanged, this, &CPanTiltScaleDlg::OnWidthValueChanged);
    connect(m_pHeight, &CSliderCtrl::valueChanged, this, &CPanTiltScaleDlg::OnHeightValueChanged);
    connect(m_pOffsetX, &CSliderCtrl::valueChanged, this, &CPanTiltScaleDlg::OnOffsetXValueChanged);
    connect(m_pOffsetY, &CSliderCtrl::valueChanged, this, &CPanTiltScaleDlg::OnOffsetYValueChanged);
    // The handlers run: the frame starts as SetRect(0, 0, 100, 100).
    m_pWidth->m_pSpinBox->setValue(100);
    m_pHeight->m_pSpinBox->setValue(100);
    m_pOffsetX->m_pSpinBox->setValue(0);
    m_pOffsetY->m_pSpinBox->setValue(0);
    SetRect();
}

int CPanTiltScaleDlg::Value(CSliderCtrl* control) const
{
    return control->m_pSpinBox->value();
}

void CPanTiltScaleDlg::SetValue(CSliderCtrl* control, int value)
{
    control->m_pSpinBox->setValue(value);
}

void CPanTiltScaleDlg::SetRect()
{
    m_pGrid->SetRect(Value(m_pOffsetX), Value(m_pOffsetY), Value(m_pWidth), Value(m_pHeight));
}

// Reverses the grid's mapping. Edges 150 and 249 give size 100, centre 199 and offset 71 * 255 /
// 128 = 141. Sent back through SetRect, 141 would put the left edge at 148 because of integer
// division, so the flag keeps the handlers from shifting the frame under the pointer.
void CPanTiltScaleDlg::OnPanTiltRectMoved(int x1, int x2, int y1, int y2)
{
    m_bUpdating = true;
    SetValue(m_pWidth, x2 - x1 + 1);
    SetValue(m_pHeight, y2 - y1 + 1);
    SetValue(m_pOffsetX, ((x1 + x2) / 2 - 128) * 255 / 128);
    SetValue(m_pOffsetY, ((y1 + y2) / 2 - 128) * 255 / 128);
    m_bUpdating = false;
}

void CPanTiltScaleDlg::OnWidthValueChanged(int value)
{
    OnSizeChanged(value, true);
}

void CPanTiltScaleDlg::OnHeightValueChanged(int value)
{
    OnSizeChanged(value, false);
}

// Keeping proportions means equal sides, not a kept ratio: with the box ticked, a width of 150
// sets the height to 150 too. The flag silences the other control's handler meanwhile, so the grid
// gets one update with both final sizes. The other size is read after it may have been changed.
void CPanTiltScaleDlg::OnSizeChanged(int value, bool width)
{
    if (m_bUpdating)
        return;
    m_bUpdating = true;
    CSliderCtrl* other = width ? m_pHeight : m_pWidth;
    if (m_pKeepProportions->isChecked())
        SetValue(other, value);
    const int otherValue = Value(other);
    m_pGrid->SetRect(Value(m_pOffsetX), Value(m_pOffsetY), width ? value : otherValue, width ? otherValue : value);
    m_bUpdating = false;
}

void CPanTiltScaleDlg::OnOffsetXValueChanged(int value)
{
    if (!m_bUpdating)
        m_pGrid->SetRect(value, Value(m_pOffsetY), Value(m_pWidth), Value(m_pHeight));
}

void CPanTiltScaleDlg::OnOffsetYValueChanged(int value)
{
    if (!m_bUpdating)
        m_pGrid->SetRect(Value(m_pOffsetX), value, Value(m_pWidth), Value(m_pHeight));
}
