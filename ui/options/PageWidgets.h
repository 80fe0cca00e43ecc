#pragma once
#include <QLabel>

// A label of the options pages: right-aligned beside its field.
inline QLabel* RightLabel(QString const& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}
