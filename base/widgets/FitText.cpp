#include "FitText.h"
#include <QComboBox>
#include <QLayout>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>

int ComboWidth(QStringList const& texts, QFont const& font)
{
    // A combo box caches its size hint: a new one measures the texts now. It
    // counts each text's advance rounded; drawn, a text may take a pixel more.
    QComboBox probe;
    probe.setFont(font);
    probe.addItems(texts);
    const QFontMetrics metrics(font);
    int rounding = 0;
    for (QString const& text : texts)
        rounding = qMax(rounding, metrics.size(0, text).width() - metrics.horizontalAdvance(text));
    // The style's field, less the pixel it keeps on each side, holds the
    // text: at a larger resolution the arrow grows more than the size hint
    // counts.
    QStyleOptionComboBox option;
    option.initFrom(&probe);
    const QRect field = probe.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &probe);
    int text = 0;
    for (QString const& t : texts)
        text = qMax(text, metrics.size(0, t).width());
    return qMax(probe.sizeHint().width() + rounding, probe.width() - field.width() + text + 2);
}

namespace {
// A spin box's field shows its text two pixels in from each side, with a
// pixel after it for the cursor: less room than its size hint counts. The
// longer of its two extremes must fit there, its advance rounded up.
int SpinWidth(QSpinBox const* spin)
{
    const QFontMetrics metrics(spin->font());
    int text = 0;
    for (int value : {spin->minimum(), spin->maximum()})
        text = qMax(text, metrics.size(0, spin->prefix() + spin->locale().toString(value) + spin->suffix()).width());
    QStyleOptionSpinBox option;
    option.initFrom(spin);
    option.frame = spin->hasFrame();
    option.buttonSymbols = spin->buttonSymbols();
    option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp |
                         QStyle::SC_SpinBoxDown;
    const QRect field = spin->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, spin);
    const int needed = spin->width() - field.width() + text + 2 * 2 + 1;
    return qMax(needed, spin->sizeHint().width());
}
}

int TextWidth(QWidget const* control)
{
    if (auto const* spin = qobject_cast<QSpinBox const*>(control))
        return SpinWidth(spin);
    if (auto const* combo = qobject_cast<QComboBox const*>(control)) {
        QStringList texts;
        for (int i = 0; i < combo->count(); i++)
            texts << combo->itemText(i);
        return ComboWidth(texts, combo->font());
    }
    return control->sizeHint().width();
}

void SetFixedWidthToFit(QWidget* control, int width)
{
    control->setFixedWidth(qMax(width, TextWidth(control)));
}

void SetFixedSizeToFit(QWidget* window, QSize const& size)
{
    QLayout* layout = window->layout();
    window->setFixedSize(layout ? size.expandedTo(layout->totalMinimumSize()) : size);
}
