#include "Tavrex.h"
#include "base/widgets/VXApplicationFont.h"
#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    VXSetApplicationFont();
    return Tavrex::RunProgram(argc >= 2 ? QString::fromLocal8Bit(argv[1]) : QString());
}
