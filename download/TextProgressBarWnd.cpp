/*
 * Shows a download's status text and percentage in a small fixed-size dialog, storing the values
 * first and then repainting from them.
 */
#include "TextProgressBarWnd.h"
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

CTextProgressBarWnd::CTextProgressBarWnd(QWidget* parent)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint)
{
    setFixedSize(300, 100);
    auto* layout = new QVBoxLayout(this);
    textLabel = new QLabel(QStringLiteral("..."), this);
    textLabel->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    progressBar = new QProgressBar(this);
    progressBar->setRange(0, 100);
    layout->addWidget(textLabel);
    layout->addWidget(progressBar);
}

void CTextProgressBarWnd::Clear()
{
    // Resets the stored numbers alone; label and bar keep what they show.
    received = 0;
    total = -1;
}

void CTextProgressBarWnd::Update()
{
    textLabel->setText(statusText);
    // An unknown or zero total leaves the bar as it is. 3000000 of 12000000 gives 25.
    if (total > 0)
        progressBar->setValue(int(received * 100 / total));
    QApplication::processEvents();
}

void CTextProgressBarWnd::SetStatus(qint64 received, qint64 total, QString const& text)
{
    this->received = received;
    this->total = total;
    statusText = text;
    Update();
}
