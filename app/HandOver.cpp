// A show file handed over by a later start of the program.
#include "Tavrex.h"
#include <QFileInfo>

void Tavrex::handleMessage(QString const& message)
{
    if (loop.editMode || message.isEmpty())
        return;
    if (!QFileInfo(message).isFile())
        return;
    WhenWritten(false, [this, message] {
        MaybeSaveThen([this, message] {
            LoadFile(message);
            QWidget::show();
            raise();
            activateWindow();
        });
    });
}
