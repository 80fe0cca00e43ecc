/*
 * Sends each font choice through one replaceable function, at first Qt's own dialog, and hands
 * back its font and flag.
 */
#include "VXFontDialog.h"
#include "VXMessageBox.h"
#include <QFontDialog>

namespace {
QFont ChooseReal(bool* ok, QFont const& initial, QWidget* parent, QString const& title)
{
    return QFontDialog::getFont(ok, initial, parent, title);
}

VXFontDialogFn& ChooseFn()
{
    static VXFontDialogFn choose = ChooseReal;
    return choose;
}
}

void SetVXFontDialog(VXFontDialogFn choose)
{
    ChooseFn() = choose ? std::move(choose) : VXFontDialogFn(ChooseReal);
}

QFont VXGetFont(bool* ok, QFont const& initial, QWidget* parent, QString const& title)
{
    // A local flag, so the chooser gets a valid pointer even when the caller passes null.
    bool chosen = false;
    LockOnTopWnds();
    const QFont font = ChooseFn()(&chosen, initial, parent, title);
    RestoreOnTopWnds();
    if (ok)
        *ok = chosen;
    return font;
}
