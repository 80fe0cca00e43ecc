#include "Tavrex.h"
#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    Tavrex window(args.size() > 1 ? args[1] : QString());
    window.showMaximized();
    return app.exec();
}
