/*
 * Implements small custom-drawn controls, two proxy styles, an item delegate and a scroll area.
 * The painted widgets keep their look in members: a handler changes the member, calls update(),
 * and paintEvent draws from it later, while signals carry the change to the owner. The styles and
 * the delegate change one part of the drawing and leave the rest to their Qt base class.
 */
#include "SmallControls.h"
#include "ControlPaint.h"
#include "show/Show.h"
#include "base/VXFonts.h"
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QSpinBox>
#include <QStyleOptionSlider>
#include <QStyleOptionToolButton>
#include <QVBoxLayout>

namespace {
// Face of the push button and the mode switch: a light blue-grey gradient,
// bold centred text and the frame border.
void PaintButtonFace(QWidget* w, QString const& text, QColor const& textColour)
{
    QPainter p(w);
    QLinearGradient g(0, 0, 0, w->height());
    g.setColorAt(0, QColor(240, 240, 255));
    g.setColorAt(1, QColor(200, 200, 215));
    p.fillRect(w->rect(), g);
    p.setFont(VXArial(12, QFont::Bold));
    p.setPen(textColour);
    p.drawText(w->rect(), Qt::AlignCenter, text);
    DrawBorder(p, w, ControlPalette::frame);
}
}

// ---- CTitleWnd

CTitleWnd::CTitleWnd(QString const& text, QWidget* parent)
    : QWidget(parent), m_strText(text)
{
    setFixedHeight(20);
}

void CTitleWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_clrBackground);
    p.setPen(Qt::black);
    p.drawText(rect(), Qt::AlignCenter, m_strText);
    DrawBorder(p, this, ControlPalette::frame);
}

// ---- CEffectTitleWidget

CEffectTitleWidget::CEffectTitleWidget(QString const& text, QWidget* parent)
    : QWidget(parent), m_font(VXArial(10)), m_strText(text)
{
    setFixedHeight(16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CEffectTitleWidget::SetColor(QColor const& colour)
{
    m_pen.setColor(colour);
    update();
}

void CEffectTitleWidget::SetText(QString const& text)
{
    m_strText = text;
    update();
}

void CEffectTitleWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(m_pen);
    p.setFont(m_font);
    p.drawText(rect(), Qt::AlignCenter, m_strText);
}

// ---- CToolBarDragDrop

CToolBarDragDrop::CToolBarDragDrop(int id, QString const& title, QWidget* parent)
    : QWidget(parent), m_nId(id), m_strTitle(title)
{
    setFixedHeight(16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CToolBarDragDrop::paintEvent(QPaintEvent*)
{
    // An untitled handle paints nothing but still takes presses and starts a drag.
    if (m_strTitle.isEmpty())
        return;
    QPainter p(this);
    p.drawText(rect(), Qt::AlignCenter, m_strTitle);
}

void CToolBarDragDrop::mousePressEvent(QMouseEvent*)
{
    emit startDrag(m_nId);
}

// ---- CMenuBar

CMenuBar::CMenuBar(QWidget* parent)
    : QToolBar(parent)
{
}

void CMenuBar::mousePressEvent(QMouseEvent* event)
{
    // The tool bar's own press handling (moving it) never runs.
    if (event->button() == Qt::RightButton)
        emit menuBar();
}

// ---- CVXButton

CVXButton::CVXButton(QString const& text, QWidget* parent)
    : QWidget(parent), m_strText(text)
{
    setFixedHeight(30);
}

void CVXButton::paintEvent(QPaintEvent*)
{
    PaintButtonFace(this, m_strText, m_bPressed ? QColor(80, 80, 255) : ControlPalette::dark);
}

void CVXButton::mousePressEvent(QMouseEvent*)
{
    // The signal goes out on the press, with any mouse button; the release only restores the text
    // colour. update() merely schedules the repaint, so the slots run before the pressed colour is
    // seen.
    m_bPressed = true;
    update();
    emit pressed();
}

void CVXButton::mouseReleaseEvent(QMouseEvent*)
{
    m_bPressed = false;
    update();
}

// ---- CPresetModeCtrl

CPresetModeCtrl::CPresetModeCtrl(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(22);
}

void CPresetModeCtrl::paintEvent(QPaintEvent*)
{
    // Indexed by the mode's own value, so the rows must stay in the order of eChanMode from chanOn
    // to chanFx; a mode added between them needs its row here.
    static const struct {
        const char* text;
        QColor colour;
    } look[] = {{"on", QColor(0, 255, 0)},
                {"off", ControlPalette::dark},
                {"0/1", QColor(255, 0, 0)},
                {"live", QColor(255, 0, 0)},
                {"Fx", QColor(80, 80, 255)}};
    // Owners write m_nMode directly, so a value outside the table is drawn as off rather than read
    // past its end.
    const int m = m_nMode >= chanOn && m_nMode <= chanFx ? m_nMode : chanOff;
    PaintButtonFace(this, QLatin1String(look[m].text), look[m].colour);
}

// Works out the next mode from the current one and the show's edit mode. With edit mode chanOn, a
// channel at chanLive goes to chanOn on the first press and to chanOff on the next. With any edit
// mode other than chanOn and chanOff, the same toggle runs between chanLive and chanOff.
void CPresetModeCtrl::mousePressEvent(QMouseEvent* event)
{
    // An Fx channel is not switched by hand: the press changes nothing and emits nothing.
    if (m_nMode == chanFx)
        return;
    // Without a show the switch behaves as in live editing.
    const int edit = pShow ? pShow->GetEditChanMode() : int(chanLive);
    const bool right = event->button() == Qt::RightButton;
    const eChanMode before = m_nMode;
    if (edit == chanOff) {
        m_nMode = chanOff;
    } else {
        // An edited scene switches between on and off, otherwise between
        // live and off; a mixed channel goes off on a right press.
        const eChanMode active = edit == chanOn ? chanOn : chanLive;
        if (m_nMode == chanMixed)
            m_nMode = right ? chanOff : active;
        else
            m_nMode = m_nMode == active ? chanOff : active;
    }
    update();
    // Outside chanOff editing each press changes the mode, so it is reported each time. While
    // editing is off, only a press that really turned the channel off is.
    if (edit != chanOff || m_nMode != before)
        emit modeChanged(m_nMode != chanOff);
}

// ---- CVXSlider

CVXSlider::CVXSlider(QWidget* parent)
    : QSlider(parent)
{
}

CVXSlider::CVXSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent)
{
}

// ---- CSliderCtrl

CSliderCtrl::CSliderCtrl(QString const& label, QWidget* parent)
    : QWidget(parent), m_pSpinBox(new QSpinBox(this)), m_pSlider(new CVXSlider(Qt::Vertical, this))
{
    setFixedWidth(58);
    m_pSpinBox->setFrame(false);
    m_pSpinBox->setRange(0, 255);
    m_pSpinBox->setAlignment(Qt::AlignLeft);
    m_pSpinBox->setFixedWidth(50);
    m_pSlider->setRange(0, 255);
    m_pSlider->setTickPosition(QSlider::NoTicks);
    m_pSlider->setFixedWidth(20);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    layout->addSpacing(2);
    layout->addWidget(m_pSpinBox);
    layout->addWidget(m_pSlider);
    // With an empty label no QLabel is made and m_pLabel stays null, so a later SetLabel does
    // nothing. SetLabel is called only once the layout exists, because it reads the layout's
    // margins.
    if (!label.isEmpty()) {
        m_pLabel = new QLabel(this);
        m_pLabel->setAlignment(Qt::AlignCenter);
        m_pLabel->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
        layout->addWidget(m_pLabel);
        SetLabel(label);
    } else {
        layout->addSpacing(2);
    }
    // Connected in both directions. The exchange ends by itself because a spin box or slider set
    // to the value it already has emits no valueChanged.
    connect(m_pSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &CSliderCtrl::OnSpinBoxValueChanged);
    connect(m_pSlider, &QSlider::valueChanged, this, &CSliderCtrl::OnSliderValueChanged);
}

void CSliderCtrl::SetLabel(QString const& text)
{
    if (!m_pLabel)
        return;
    m_pLabel->setText(text);
    // The width is worked out from 58 each time, so a shorter text narrows the strip again. A
    // label needing 70 pixels gives 70 + 2 + 2 = 74; one needing 40 leaves 58.
    const QMargins margins = layout()->contentsMargins();
    setFixedWidth(qMax(58, m_pLabel->sizeHint().width() + margins.left() + margins.right()));
}

void CSliderCtrl::OnSpinBoxValueChanged(int value)
{
    // Setting the slider runs OnSliderValueChanged before this method goes on. Typing 10 moves the
    // slider to 10, which finds the spin box already at 10 and emits valueChanged(10); then the
    // line below emits it again. Slots must therefore bear a repeated value.
    m_pSlider->setValue(value);
    emit valueChanged(value);
}

void CSliderCtrl::OnSliderValueChanged(int value)
{
    m_pSpinBox->setValue(value);
    emit valueChanged(value);
}

void CSliderCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r(QPoint(0, 0), QPoint(width() - 2, height() - 2));
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0, m_clrLight);
    g.setColorAt(1, m_clrDark);
    p.setBrush(g);
    p.setPen(ControlPalette::frame);
    p.drawRect(r);
    const QRect spin = m_pSpinBox->geometry();
    p.setBrush(Qt::NoBrush);
    // The spin box has its own frame turned off and, as a child, paints over this widget, so the
    // outline is placed one pixel outside it on every side.
    p.drawRect(QRect(spin.topLeft() - QPoint(1, 1), spin.bottomRight()));
}

// ---- CTBToolButtonStyle

void CTBToolButtonStyle::drawComplexControl(ComplexControl control, QStyleOptionComplex const* option,
                                            QPainter* painter, QWidget const* widget) const
{
    // The cast gives null for an option of another type, and such calls go to the base style
    // unchanged. For tool buttons the base is not called at all, so background, text and menu
    // arrow are not drawn.
    auto const* button = qstyleoption_cast<QStyleOptionToolButton const*>(option);
    if (control != CC_ToolButton || !button) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QRect r = button->rect;
    const State state = button->state;
    if (!button->icon.isNull()) {
        QIcon::Mode mode = QIcon::Normal;
        if (!(state & State_Enabled))
            mode = QIcon::Disabled;
        else if ((state & State_AutoRaise) && (state & State_MouseOver))
            mode = QIcon::Active;
        const QPixmap pixmap =
            button->icon.pixmap(button->iconSize.boundedTo(r.size()), mode, state & State_On ? QIcon::On : QIcon::Off);
        // The pixmap's size is in device pixels; dividing by its ratio gives the size in the
        // painter's units. A 48-pixel pixmap at ratio 2 is centred as 24, not 48.
        QRect target(QPoint(0, 0), pixmap.size() / pixmap.devicePixelRatio());
        target.moveCenter(r.center());
        if (state & State_Sunken)
            target.translate(1, 1);
        painter->drawPixmap(target.topLeft(), pixmap);
    }
    if (state & State_On) {
        painter->save();
        painter->setPen(ControlPalette::dark);
        painter->setBrush(Qt::NoBrush);
        // Leaves one pixel free on each side: on a button 30 wide the outline runs from column 1
        // to column 28.
        painter->drawRoundedRect(QRect(r.left() + 1, r.top() + 1, r.width() - 3, r.height() - 3), 3, 3);
        painter->restore();
    }
}

// ---- CVXScrollBarStyle

void CVXScrollBarStyle::drawComplexControl(ComplexControl control, QStyleOptionComplex const* option,
                                           QPainter* painter, QWidget const* widget) const
{
    auto const* bar = qstyleoption_cast<QStyleOptionSlider const*>(option);
    // A call that does not ask for the handle has nothing to recolour and goes straight to the
    // base style.
    if (control != CC_ScrollBar || !bar || !(bar->subControls & SC_ScrollBarSlider)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Groove and arrows as they are, then the handle over them with its
    // button colour two fifths of the way to black (white on a dark theme).
    QStyleOptionSlider rest(*bar);
    rest.subControls &= ~SC_ScrollBarSlider;
    QProxyStyle::drawComplexControl(control, &rest, painter, widget);
    QStyleOptionSlider handle(*bar);
    handle.subControls = SC_ScrollBarSlider;
    // All three colour groups are changed, so the handle is recoloured whether the bar is active,
    // inactive or disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor face = handle.palette.color(group, QPalette::Button);
        const int toward = face.lightness() >= 128 ? 0 : 255;
        // A light face goes toward black, a dark one toward white: 200 becomes 200 - 80 = 120, and
        // 100 becomes 100 + 62 = 162.
        auto mix = [toward](int c) { return c + (toward - c) * 2 / 5; };
        handle.palette.setColor(group, QPalette::Button,
                                QColor(mix(face.red()), mix(face.green()), mix(face.blue()), face.alpha()));
    }
    QProxyStyle::drawComplexControl(control, &handle, painter, widget);
}

void CVXScrollBarStyle::Install()
{
    // The class has no Q_OBJECT, so qobject_cast could not tell it apart; dynamic_cast does. The
    // application takes ownership of the new style.
    if (!dynamic_cast<CVXScrollBarStyle*>(QApplication::style()))
        QApplication::setStyle(new CVXScrollBarStyle);
}

// ---- CVXListItemDelegate

void CVXListItemDelegate::paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const
{
    // The base paints first, so that the frame lies over the item's background and text.
    QItemDelegate::paint(painter, option, index);
    if (!(option.state & QStyle::State_Selected))
        return;
    const QRect r = option.rect;
    painter->save();
    painter->setBrush(Qt::NoBrush);
    if (m_bInsetFrame) {
        painter->setPen(QPen(ControlPalette::highlight, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawRect(QRect(r.topLeft() + QPoint(3, 1), r.bottomRight() - QPoint(3, 2)));
    } else {
        painter->setPen(ControlPalette::highlight);
        painter->drawRect(QRect(r.topLeft(), r.bottomRight() - QPoint(1, 1)));
    }
    painter->restore();
}

// ---- CVXScrollArea

CVXScrollArea::CVXScrollArea(QWidget* parent)
    : QScrollArea(parent)
{
    // Needed for eventFilter to see the viewport's own events.
    viewport()->installEventFilter(this);
}

void CVXScrollArea::wheelEvent(QWheelEvent* event)
{
    // An ignored wheel event passes on to the parent widget, so this area does not scroll by wheel
    // when nested in another one.
    event->ignore();
}

bool CVXScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport() && event->type() == QEvent::NonClientAreaMouseMove)
        return true;
    // QScrollArea relies on this filter to follow size changes of its content widget, so
    // everything else must reach the base.
    return QScrollArea::eventFilter(watched, event);
}
