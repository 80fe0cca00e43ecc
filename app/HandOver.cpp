// A show file handed over by a later start of the program.
#include "Tavrex.h"
#include <QApplication>
#include <QFileInfo>
#include <QThread>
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
    // would free, and so does a wait for the show's write further down. It
    // waits until they are over.
    // Any loop below the application's own (a drag's too) is such a place;
    // a dialog or a menu is looked for as well, wherever the loops start.
    const bool nested = QThread::currentThread()->loopLevel() > 1;
    if (buildingSave || waitingForWrite || nested || QApplication::activeModalWidget()
        || QApplication::activePopupWidget()) {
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
