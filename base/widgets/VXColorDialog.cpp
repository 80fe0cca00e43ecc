/*
 * Sends each colour choice through one replaceable function, Qt's own dialog until another is set;
 * the lock is released after the call whether a colour was chosen or not.
 */
#include "VXColorDialog.h"
#include "VXMessageBox.h"
#include <QColorDialog>

namespace {
QColor ChooseReal(QColor const& initial, QWidget* parent, QString const& title)
{
    return QColorDialog::getColor(initial, parent, title);
}

VXColorDialogFn& ChooseFn()
{
    static VXColorDialogFn choose = ChooseReal;
    return choose;
}
}

void SetVXColorDialog(VXColorDialogFn choose)
{
    ChooseFn() = choose ? std::move(choose) : VXColorDialogFn(ChooseReal);
}

QColor VXGetColor(QColor const& initial, QWidget* parent, QString const& title)
{
    LockOnTopWnds();
    const QColor colour = ChooseFn()(initial, parent, title);
    RestoreOnTopWnds();
    return colour;
}
