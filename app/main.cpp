#include "QuitSignals.h"
#include "Tavrex.h"
#include "base/widgets/VXApplicationFont.h"
#include <QApplication>

int main(int argc, char* argv[])
{
    // Building the application and its fonts takes a while: a SIGTERM then
    // still closes the program as at any later time, once the window is there.
    CQuitSignals::CatchFromStart();
    QApplication app(argc, argv);
    VXSetApplicationFont();
    return Tavrex::RunProgram(argc >= 2 ? QString::fromLocal8Bit(argv[1]) : QString());
}
