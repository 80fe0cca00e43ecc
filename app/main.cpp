#include "QuitSignals.h"
#include "Tavrex.h"
#include "base/widgets/VXApplicationFont.h"
#include <QApplication>
#include <QPointer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    VXSetApplicationFont();
    QPointer<Tavrex> window = new Tavrex(argc >= 2 ? QString::fromLocal8Bit(argv[1]) : QString());
    // From here on SIGTERM and Ctrl+C close the window as its close button
    // does; before, nothing the settings would keep has changed yet.
    CQuitSignals quitSignals;
    QObject::connect(&quitSignals, SIGNAL(quitRequested(int)), window, SLOT(QuitNow()));
    window->showMaximized();
    const int result = app.exec();
    // Normally gone with its close; this writes the settings otherwise.
    delete window;
    return result;
}
