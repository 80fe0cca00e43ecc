#include "FitText.h"
#include <QComboBox>
#include <QLayout>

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
    return probe.sizeHint().width() + rounding;
}

int TextWidth(QWidget const* control)
{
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
