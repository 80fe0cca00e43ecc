/*
 * Lets the user change a page's name and trigger, which take different ways back to the page. The
 * name stays in the edit field until OnOk copies it, while the trigger is edited in the page
 * itself. The page is held by pointer and must outlive the dialog.
 */
#include "PageOptionsDlg.h"
#include "base/VXTranslate.h"
#include "show/MainHooks.h"
#include "show/Page.h"
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

std::function<int(CPageOptionsDlg&)> CPageOptionsDlg::execDialog;

CPageOptionsDlg::CPageOptionsDlg(CPage* page, QWidget* parent) : QDialog(parent, Qt::Tool), page(page)
{
    setWindowTitle(QStringLiteral("Options"));
    setModal(true);
    setAutoFillBackground(true);
    if (parent && parent->window())
        setPalette(parent->window()->palette());
    setFixedSize(260, 100);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(CVXTranslate::GetVXWord(0) + " :"), 0, 0);
    pNameEdit = new QLineEdit(page->name);
    grid->addWidget(pNameEdit, 0, 1);
    grid->addWidget(new QLabel(CVXTranslate::GetVXWord(208) + " :"), 1, 0);
    pTriggerButton = new QPushButton(page->trigger.GetStrTrigger());
    // With auto default on, Return on this button while it has the focus would press it and open
    // the trigger editor. Off, the key goes on to keyPressEvent and confirms the dialog.
    pTriggerButton->setAutoDefault(false);
    grid->addWidget(pTriggerButton, 1, 1);
    connect(pTriggerButton, SIGNAL(pressed()), this, SLOT(OnTriggers()));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, SIGNAL(accepted()), this, SLOT(OnOk()));
    connect(buttons, SIGNAL(rejected()), this, SLOT(reject()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addWidget(buttons);
}

void CPageOptionsDlg::OnOk()
{
    // Any name is a name, the empty one included.
    page->name = pNameEdit->text();
    accept();
}

void CPageOptionsDlg::OnTriggers()
{
    if (pMainWnd->EditTrigger(&page->trigger, false, false, this))
        pTriggerButton->setText(page->trigger.GetStrTrigger());
}

// The base class is not called, so other keys that reach the dialog do nothing.
void CPageOptionsDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        OnOk();
    else if (event->key() == Qt::Key_Escape)
        reject();
}
