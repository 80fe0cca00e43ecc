// A show file handed over by a later start of the program.
#include "Tavrex.h"
#include <QApplication>
#include <QFileInfo>
#include <QTimer>

namespace {
const int kHandOverRetryMs = 100;
}

void Tavrex::handleMessage(QString const& message)
{
    if (loop.editMode || message.isEmpty())
        return;
    if (!QFileInfo(message).isFile())
        return;
    // It comes in whatever event loop runs: a save's tree being built, a
    // modal dialog or a menu holds pointers into the show, which the load
    // would free. It waits until they are over.
    if (buildingSave || QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        QTimer::singleShot(kHandOverRetryMs, this, [this, message] { handleMessage(message); });
        return;
    }
    if (!MaybeSave())
        return;
    LoadFile(message);
    QWidget::show();
    raise();
    activateWindow();
}
