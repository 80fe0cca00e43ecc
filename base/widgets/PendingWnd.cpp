/*
 * Shows the given name centred on a label; the name is also the widget's object name, for lookups.
 */
#include "PendingWnd.h"
#include <QLabel>
#include <QVBoxLayout>

CPendingWnd::CPendingWnd(QString const& name, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(name);
    auto* label = new QLabel(name, this);
    label->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
}
