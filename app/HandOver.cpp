// A show file handed over by a later start of the program.
#include "Tavrex.h"
#include <QFileInfo>

void Tavrex::handleMessage(QString const& message)
{
    if (loop.editMode || message.isEmpty())
        return;
    if (!QFileInfo(message).isFile() || !MaybeSave())
        return;
    LoadFile(message);
    QWidget::show();
    raise();
    activateWindow();
}
