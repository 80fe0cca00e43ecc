#include "VXFileDialog.h"
#include "VXMessageBox.h"
#include <QFileDialog>

namespace {
QString ChooseReal(bool save, QWidget* parent, QString const& caption, QString const& dir, QString const& filter)
{
    return save ? QFileDialog::getSaveFileName(parent, caption, dir, filter)
                : QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

VXFileDialogFn& ChooseFn()
{
    static VXFileDialogFn choose = ChooseReal;
    return choose;
}

QString Choose(bool save, QWidget* parent, QString const& caption, QString const& dir, QString const& filter)
{
    LockOnTopWnds();
    const QString file = ChooseFn()(save, parent, caption, dir, filter);
    RestoreOnTopWnds();
    return file;
}
}

void SetVXFileDialog(VXFileDialogFn choose)
{
    ChooseFn() = choose ? std::move(choose) : VXFileDialogFn(ChooseReal);
}

QString VXGetOpenFileName(QWidget* parent, QString const& caption, QString const& dir, QString const& filter)
{
    return Choose(false, parent, caption, dir, filter);
}

QString VXGetSaveFileName(QWidget* parent, QString const& caption, QString const& dir, QString const& filter)
{
    return Choose(true, parent, caption, dir, filter);
}
