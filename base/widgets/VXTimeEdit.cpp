/*
 * Edits times in wrapping spin boxes and draws a time as text. A field's valueChanged leads to a
 * slot that builds the whole time from all the fields and emits it. The full editor passes that
 * time through Changed, which holds back a typed time outside the range, and Report, which bounds
 * and emits it. The end of an entry, a hide or a button press releases a held time. While the full
 * editor sets several fields itself, m_bUpdating keeps the half-set times from being reported.
 */
#include "VXTimeEdit.h"
#include "FitText.h"
#include "base/VXFonts.h"
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <iterator>

namespace {
// Milliseconds as reported: down to the 40 ms grid of the steps.
int OnGrid(int ms)
{
    // Integer division drops the remainder: 95 gives 2 * 40 = 80.
    return ms / 40 * 40;
}

template <typename SpinBox> SpinBox* NewField(QWidget* parent, int max, int step, QString const& suffix)
{
    auto* field = new SpinBox(parent);
    field->setRange(0, max);
    field->setSingleStep(step);
    field->setSuffix(suffix);
    // A step up from the maximum lands on 0, and down from 0 on the maximum; CVXFullTimeEdit::Step
    // takes that as its sign to carry.
    field->setWrapping(true);
    return field;
}
}

// Milliseconds end at 960, the last multiple of 40 below 1000. A field that wraps here leaves its
// neighbours alone: there is no carry in this editor.
CVXTimeEdit::CVXTimeEdit(QWidget* parent, bool limitMinutes)
    : QWidget(parent)
    , m_pMin(NewField<QSpinBox>(this, limitMinutes ? 43 : 59, 1, QStringLiteral(" m")))
    , m_pSec(NewField<QSpinBox>(this, 59, 1, QStringLiteral(" s")))
    , m_pMs(NewField<QSpinBox>(this, 960, 40, QString()))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Each field at least as wide as its longest value: the editor's size
    // hint then holds the three, wherever it is placed.
    for (QSpinBox* field : {m_pMin, m_pSec, m_pMs}) {
        field->setMaximumHeight(18);
        field->setMinimumWidth(TextWidth(field));
        layout->addWidget(field);
    }
    connect(m_pMin, QOverload<int>::of(&QSpinBox::valueChanged), this, &CVXTimeEdit::OnEditTimeChanged);
    connect(m_pSec, QOverload<int>::of(&QSpinBox::valueChanged), this, &CVXTimeEdit::OnEditTimeChanged);
    connect(m_pMs, QOverload<int>::of(&QSpinBox::valueChanged), this, &CVXTimeEdit::OnEditMsChanged);
    connect(m_pMs, &QSpinBox::editingFinished, this, &CVXTimeEdit::OnEditMsFinished);
}

QTime CVXTimeEdit::time() const
{
    return QTime(0, m_pMin->value(), m_pSec->value(), m_pMs->value());
}

// The fields are set one by one, so listeners may get a mixed time on the way: from 1 m 59 s to 2
// m 0 s they receive 2:59, then 2:00. Milliseconds above 960 are cut to 960 by the field's range.
void CVXTimeEdit::setTime(QTime const& time)
{
    m_pMin->setValue(time.minute());
    m_pSec->setValue(time.second());
    m_pMs->setValue(time.msec());
}

void CVXTimeEdit::OnEditTimeChanged(int)
{
    emit timeChanged(time());
}

void CVXTimeEdit::OnEditMsChanged(int ms)
{
    emit timeChanged(QTime(0, m_pMin->value(), m_pSec->value(), OnGrid(ms)));
}

void CVXTimeEdit::OnEditMsFinished()
{
    // A typed 50 was reported as 40 already; moving the field to 40 changes its value and reports
    // 40 again. A value on the grid stays and emits nothing.
    m_pMs->setValue(OnGrid(m_pMs->value()));
}

void CVXSpinBox::focusInEvent(QFocusEvent* event)
{
    QSpinBox::focusInEvent(event);
    emit focusChanged();
}

void CVXSpinBox::keyPressEvent(QKeyEvent* event)
{
    // valueChanged is emitted inside the base call, so slots that ask IsTyping during it get true.
    m_bTyping = true;
    QSpinBox::keyPressEvent(event);
    m_bTyping = false;
}

void CVXSpinBox::stepBy(int steps)
{
    // Arrow keys reach this from within keyPressEvent. The flag is lowered for the step, so its
    // valueChanged counts as no typing, then put back for the rest of the key press.
    const bool typing = m_bTyping;
    m_bTyping = false;
    QSpinBox::stepBy(steps);
    m_bTyping = typing;
}

// Hours go up to 24 so that the default range end, 86400000 ms, can be shown as 24 h 0 m 0 s.
CVXFullTimeEdit::CVXFullTimeEdit(QWidget* parent)
    : QWidget(parent)
    , m_pFields{NewField<CVXSpinBox>(this, 24, 1, QStringLiteral(" h")),
                NewField<CVXSpinBox>(this, 59, 1, QStringLiteral(" m")),
                NewField<CVXSpinBox>(this, 59, 1, QStringLiteral(" s")),
                NewField<CVXSpinBox>(this, 960, 40, QString())}
    , m_pPlus(new QPushButton(this))
    , m_pMinus(new QPushButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (CVXSpinBox* field : m_pFields) {
        field->setFixedHeight(18);
        field->setButtonSymbols(QAbstractSpinBox::NoButtons);
        layout->addWidget(field);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addSpacing(6);
    buttons->addWidget(m_pPlus);
    buttons->addSpacing(12);
    buttons->addWidget(m_pMinus);
    layout->addLayout(buttons);
    m_pPlus->setIcon(QIcon(QStringLiteral(":/Tavrex/Images/Icons/Plus.png")));
    m_pMinus->setIcon(QIcon(QStringLiteral(":/Tavrex/Images/Icons/Moins.png")));
    for (QPushButton* button : {m_pPlus, m_pMinus}) {
        button->setFixedSize(16, 16);
        button->setIconSize(QSize(16, 16));
    }

    for (int i = 0; i < 3; i++)
        connect(m_pFields[i], QOverload<int>::of(&QSpinBox::valueChanged), this, &CVXFullTimeEdit::OnEditTimeChanged);
    connect(m_pFields[3], QOverload<int>::of(&QSpinBox::valueChanged), this, &CVXFullTimeEdit::OnEditMsChanged);
    for (int i = 0; i < 3; i++)
        connect(m_pFields[i], &QSpinBox::editingFinished, this, &CVXFullTimeEdit::OnEditTimeFinished);
    connect(m_pFields[3], &QSpinBox::editingFinished, this, &CVXFullTimeEdit::OnEditMsFinished);
    connect(m_pFields[0], &CVXSpinBox::focusChanged, this, &CVXFullTimeEdit::OnFocusHourChanged);
    connect(m_pFields[1], &CVXSpinBox::focusChanged, this, &CVXFullTimeEdit::OnFocusMinChanged);
    connect(m_pFields[2], &CVXSpinBox::focusChanged, this, &CVXFullTimeEdit::OnFocusSecChanged);
    connect(m_pFields[3], &CVXSpinBox::focusChanged, this, &CVXFullTimeEdit::OnFocusMsChanged);
    connect(m_pPlus, &QPushButton::clicked, this, &CVXFullTimeEdit::OnTimeUp);
    connect(m_pMinus, &QPushButton::clicked, this, &CVXFullTimeEdit::OnTimeDown);
}

int CVXFullTimeEdit::time() const
{
    // The largest sum, 24 h 59 m 59 s 960 ms, is 89999960 and fits an int.
    return m_pFields[0]->value() * 3600000 + m_pFields[1]->value() * 60000 + m_pFields[2]->value() * 1000 +
           m_pFields[3]->value();
}

void CVXFullTimeEdit::ShowTime(int ms)
{
    // Each setValue may fire valueChanged with old and new fields mixed; Changed ignores these
    // while the flag is set. For example 3661040 is split into 1 h, 61 % 60 = 1 m, 1040 / 1000 = 1
    // s and 40 ms.
    m_bUpdating = true;
    m_pFields[0]->setValue(ms / 3600000);
    m_pFields[1]->setValue(ms / 60000 % 60);
    m_pFields[2]->setValue(ms % 60000 / 1000);
    m_pFields[3]->setValue(ms % 1000);
    m_bUpdating = false;
}

int CVXFullTimeEdit::GridTime() const
{
    const int ms = m_pFields[3]->value();
    // With 2 s and a typed 50 ms: 2050 - 50 + 40 = 2040.
    return time() - ms + OnGrid(ms);
}

void CVXFullTimeEdit::setTime(int ms)
{
    ShowTime(ms);
    m_nFocused = -1;
    // A typed time still waiting is dropped, or the end of its entry would report again after this
    // call.
    m_bPending = false;
}

void CVXFullTimeEdit::setRange(int min, int max)
{
    m_nMin = min;
    m_nMax = max;
}

void CVXFullTimeEdit::Report(int t)
{
    if (t < m_nMin || t > m_nMax) {
        // The bounded time is shown before it is emitted, so a listener that calls time() reads
        // the same value. With a range of 0 to 60000, 75000 becomes 60000.
        t = t < m_nMin ? m_nMin : m_nMax;
        ShowTime(t);
        m_nFocused = -1;
    }
    emit timeChanged(t);
}

void CVXFullTimeEdit::Changed(int t)
{
    if (m_bUpdating)
        return;
    const bool typing = std::any_of(std::begin(m_pFields), std::end(m_pFields),
                                    [](CVXSpinBox const* field) { return field->IsTyping(); });
    // With a minimum of 30000, typing 50 seconds passes through 5000, which waits, and then 50000,
    // which is reported and clears the wait.
    m_bPending = typing && (t < m_nMin || t > m_nMax);
    if (!m_bPending)
        Report(t);
}

void CVXFullTimeEdit::OnEditTimeChanged(int)
{
    Changed(time());
}

void CVXFullTimeEdit::OnEditMsChanged(int)
{
    Changed(GridTime());
}

void CVXFullTimeEdit::OnEditMsFinished()
{
    // Rounding comes first. On Return this still runs inside the key press, so a time that stays
    // outside the range is held again, and the call below releases it. On focus out the change is
    // reported at once and the call finds nothing pending.
    m_pFields[3]->setValue(OnGrid(m_pFields[3]->value()));
    OnEditTimeFinished();
}

void CVXFullTimeEdit::OnEditTimeFinished()
{
    if (!m_bPending)
        return;
    // Cleared before reporting, since a listener that hides the editor leads back here.
    m_bPending = false;
    Report(GridTime());
}

void CVXFullTimeEdit::hideEvent(QHideEvent* event)
{
    // A dialog may close on Ok without the field losing the focus first.
    OnEditTimeFinished();
    QWidget::hideEvent(event);
}

void CVXFullTimeEdit::OnFocusHourChanged()
{
    m_nFocused = 0;
}

void CVXFullTimeEdit::OnFocusMinChanged()
{
    m_nFocused = 1;
}

void CVXFullTimeEdit::OnFocusSecChanged()
{
    m_nFocused = 2;
}

void CVXFullTimeEdit::OnFocusMsChanged()
{
    // Step starts at field 3 for -1.
    m_nFocused = -1;
}

void CVXFullTimeEdit::Step(bool up)
{
    // The buttons may be pressed without taking the focus from a typed field.
    OnEditTimeFinished();
    const int old = time();
    // A carry changes several fields; with the flag set the whole step gives one report, at the
    // end. Plus at 0 m 59 s 960 ms turns milliseconds and seconds to 0 and minutes to 1.
    m_bUpdating = true;
    for (int i = m_nFocused < 0 ? 3 : m_nFocused; i >= 0; i--) {
        CVXSpinBox* field = m_pFields[i];
        if (up)
            field->stepUp();
        else
            field->stepDown();
        // A field that wrapped round carries into the next larger one.
        if (field->value() != (up ? field->minimum() : field->maximum()))
            break;
    }
    m_bUpdating = false;
    const int now = time();
    // The hours wrapping round would jump a whole day: keep the old time.
    // Otherwise only the range end in the direction of the step can be passed.
    int report = now;
    // Plus on the hours at 24 h wraps to 0 h, so now is below old and 24 h is shown again.
    if (up ? now < old : now > old)
        report = old;
    else if (up ? now > m_nMax : now < m_nMin)
        report = up ? m_nMax : m_nMin;
    if (report != now) {
        ShowTime(report);
        m_nFocused = -1;
    }
    emit timeChanged(report);
}

void CVXFullTimeEdit::OnTimeUp()
{
    Step(true);
}

void CVXFullTimeEdit::OnTimeDown()
{
    Step(false);
}

CTimeWidget::CTimeWidget(int ms, QWidget* parent)
    : QWidget(parent)
{
    UpdateTime(ms);
}

void CTimeWidget::UpdateTime(int ms)
{
    // 83456 ms gives 01:23:45, the last digit being cut, not rounded. Minutes run on past 59: an
    // hour is 60:00:00.
    m_strText = QString::asprintf("%.2d:%.2d:%.2d", ms / 60000, ms % 60000 / 1000, ms % 60000 % 1000 / 10);
    update();
}

void CTimeWidget::SetColor(QColor const& color)
{
    m_color = color;
    update();
}

void CTimeWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(m_color);
    p.setFont(VXArial(18));
    p.drawText(rect(), Qt::AlignCenter, m_strText);
}
