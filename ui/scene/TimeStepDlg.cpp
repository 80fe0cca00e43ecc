/*
 * Builds a small form of two time fields filled from one step. The step is only read here; the
 * caller takes the new times from pFadeTime and pHoldTime.
 */
#include "TimeStepDlg.h"
#include "base/VXTranslate.h"
#include "base/widgets/FitText.h"
#include "base/widgets/VXTimeEdit.h"
#include "show/Step.h"
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

CTimeStepDlg::CTimeStepDlg(CStep* step, QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setWindowTitle(CVXTranslate::GetVXWord(12));
    if (parent)
        setPalette(parent->window()->palette());
    setAutoFillBackground(true);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    // The three arrays run in parallel: row 0 joins word 4, the step's fade and pFadeTime, row 1
    // joins word 3, its wait and pHoldTime. Without a step both times start at zero.
    const int lines[2] = {4, 3};
    const int times[2] = {step ? step->fade : 0, step ? step->wait : 0};
    CVXTimeEdit** edits[2] = {&pFadeTime, &pHoldTime};
    for (int i = 0; i < 2; i++) {
        auto* label = new QLabel(CVXTranslate::GetVXWord(lines[i]) + " :", this);
        SetFixedWidthToFit(label, 80);
        grid->addWidget(label, i, 0);
        auto* edit = new CVXTimeEdit(this, true);
        // Milliseconds counted from midnight: 90500 shows as 0:01:30.500. QTime wraps after 24
        // hours, so 86400000 would show as zero.
        edit->setTime(QTime(0, 0).addMSecs(times[i]));
        grid->addWidget(edit, i, 1);
        *edits[i] = edit;
    }
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, SIGNAL(accepted()), this, SLOT(accept()));
    connect(box, SIGNAL(rejected()), this, SLOT(reject()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(grid);
    layout->addWidget(box);
    SetFixedSizeToFit(this, QSize(260, 100));
}
