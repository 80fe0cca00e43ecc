#include "ProgramEntry.h"
#include "QuitSignals.h"
#include "Tavrex.h"
#include "base/widgets/VXApplicationFont.h"
#include <QApplication>

int TavrexMain(int argc, char* argv[], const sigset_t* startMask)
{
    // Building the application and its fonts takes a while: a SIGTERM then
    // still closes the program as at any later time, once the window is there.
    // One that came while the libraries loaded is delivered here.
    CQuitSignals::CatchFromStart(startMask);
    QApplication app(argc, argv);
    VXSetApplicationFont();
    return Tavrex::RunProgram(argc >= 2 ? QString::fromLocal8Bit(argv[1]) : QString());
}
