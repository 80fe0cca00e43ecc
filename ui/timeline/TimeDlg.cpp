/*
 * Shows a small fixed-size window with a time field held to a range, and OK and Cancel. Run
 * returns the dialog result; the caller then reads the time from timeEdit while the dialog still
 * exists.
 */
#include "TimeDlg.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXTimeEdit.h"
#include <QDialogButtonBox>
#include <QVBoxLayout>

std::function<int(CTimeDlg&)> CTimeDlg::execDialog;

CTimeDlg::CTimeDlg(int time, int min, int max, QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setWindowTitle(CVXTranslate::GetVXWord(12));
    setFixedSize(260, 60);
    // The time line's windows carry the main window's theme palette.
    if (parent)
        setPalette(parent->window()->palette());
    setAutoFillBackground(true);
    timeEdit = new CVXFullTimeEdit(this);
    timeEdit->setRange(min, max);
    timeEdit->setTime(time);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, SIGNAL(accepted()), this, SLOT(accept()));
    connect(buttons, SIGNAL(rejected()), this, SLOT(reject()));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(4, 4, 4, 4);
    box->addWidget(timeEdit);
    box->addStretch();
    box->addWidget(buttons);
}

int CTimeDlg::Run()
{
    // A set hook stands in for exec(), so it must return Accepted for its time to be taken.
    return execDialog ? execDialog(*this) : exec();
}
