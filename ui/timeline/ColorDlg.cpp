/*
 * Offers the block pictures as icons and keeps the index of the clicked one in color. Each item
 * stores its index as user data, from which OnSelClrChanged reads it. A click changes color at
 * once, even if the dialog is then cancelled, so the caller should look at the result of Run
 * before using it.
 */
#include "ColorDlg.h"
#include "base/VXTranslate.h"
#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

std::function<int(CColorDlg&)> CColorDlg::execDialog;

CColorDlg::CColorDlg(int chosen, QWidget* parent) : QDialog(parent, Qt::Tool), color(chosen)
{
    setWindowTitle(CVXTranslate::GetVXWord(31));
    setFixedSize(330, 90);
    // The time line's windows carry the main window's theme palette.
    if (parent)
        setPalette(parent->window()->palette());
    setAutoFillBackground(true);
    list = new QListWidget(this);
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(30, 30));
    list->setResizeMode(QListView::Adjust);
    list->setSpacing(6);
    list->setDragEnabled(false);
    list->setUniformItemSizes(true);
    // Indices 0 to 6 show Block1 to Block7. A chosen value outside them selects no item and stays
    // in color until a click.
    for (int i = 0; i < 7; i++)
        AddClrItem(QString(":/Tavrex/Images/TimeLine/Block%1.png").arg(i + 1), i, i == chosen);
    connect(list, SIGNAL(itemClicked(QListWidgetItem*)), this, SLOT(OnSelClrChanged(QListWidgetItem*)));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, SIGNAL(accepted()), this, SLOT(accept()));
    connect(buttons, SIGNAL(rejected()), this, SLOT(reject()));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(4, 4, 4, 4);
    box->addWidget(list);
    box->addStretch();
    box->addWidget(buttons);
}

void CColorDlg::AddClrItem(QString const& iconPath, int index, bool selected)
{
    // Giving the list as parent also inserts the item and makes the list its owner.
    auto* item = new QListWidgetItem(QIcon(iconPath), QString(), list);
    item->setData(Qt::UserRole, index);
    if (selected)
        list->setCurrentItem(item);
}

void CColorDlg::OnSelClrChanged(QListWidgetItem* item)
{
    if (item)
        color = item->data(Qt::UserRole).toInt();
}

int CColorDlg::Run()
{
    return execDialog ? execDialog(*this) : exec();
}
