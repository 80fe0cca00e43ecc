#include "OptionsDlg.h"
#include "base/widgets/PendingWnd.h"
#include <QDialogButtonBox>
#include <QVBoxLayout>

COptionsDlg::COptionsDlg(QWidget* parent)
    : QDialog(parent, Qt::Tool)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, SIGNAL(accepted()), this, SLOT(accept()));
    connect(buttons, SIGNAL(rejected()), this, SLOT(reject()));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new CPendingWnd("COptionsDlg", this));
    layout->addWidget(buttons);
}
