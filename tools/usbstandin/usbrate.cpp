// Fresh values a second a port that the program's device code reads from
// the USB stand-in on the real clock: a 1 ms chip whose two ports are
// inputs, both read every 25 ms tick as the main loop reads them.
//   usbrate [seconds=30] [late ms=10] [on time after s=0: never | spells]
// The stand-in (libusbstandin.so beside this program) is preloaded in place
// of libftdi1 and libusb; the program starts itself again with it. Once the
// interface is open its replies come `late ms` late, until `on time after`;
// spells: late for 0.2 to 3 s, then on time for 0.2 to 6 s, and again (the
// seconds count as late ones; the notes told are counted).
// Prints a line a second (fresh values of ports A and B, and whether the
// chip was read on the slow path at its end), the reads that gave levels
// not the port's own (none is right), then the mean of each port
// over the late seconds from the third on, and over the on-time seconds from
// the third on; the notes the status bar was told go to standard error.
// Run by hand, not by ctest.
#include "base/IniFile.h"
#include "base/VXSleep.h"
#include "StandInLevels.h"
#include "base/VXTranslate.h"
#include "devices/DeviceManager.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
const int TickMs = 25;

bool PortsOwn(int port, const unsigned char* levels)
{
    for (int channel = 0; channel < 512; ++channel)
        if (levels[channel] != StandInLevel(port, channel))
            return false;
    return true;
}

// Starts this program again with the stand-in preloaded and its commands'
// FIFO named; returns only where that is done already.
void UnderStandIn(char** argv)
{
    if (std::getenv("USBRATE_CHILD"))
        return;
    const QString folder = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath();
    const QByteArray standIn = QFile::encodeName(folder + QStringLiteral("/libusbstandin.so"));
    const QByteArray fifo = QFile::encodeName(QDir::temp().filePath(QStringLiteral("usbrate.%1").arg(::getpid())));
    if (::mkfifo(fifo.constData(), 0600) != 0) {
        std::fprintf(stderr, "no FIFO at %s: %s\n", fifo.constData(), std::strerror(errno));
        std::exit(2);
    }
    ::setenv("USBRATE_CHILD", "1", 1);
    ::setenv("LD_PRELOAD", standIn.constData(), 1);
    ::setenv("USBSTANDIN_COMMANDS", fifo.constData(), 1);
    ::setenv("USBSTANDIN_CONFIG", "24", 1);
    ::setenv("USBSTANDIN_MODEL", "Vextor 1024", 1);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execv("/proc/self/exe", argv);
        std::_Exit(127);
    }
    int status = 1;
    ::waitpid(child, &status, 0);
    ::unlink(fifo.constData());
    std::exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

void Command(const char* line)
{
    const int fd = ::open(std::getenv("USBSTANDIN_COMMANDS"), O_WRONLY | O_NONBLOCK);
    if (fd < 0 || ::write(fd, line, std::strlen(line)) < 0)
        std::fprintf(stderr, "no command to the stand-in: %s", line);
    if (fd >= 0)
        ::close(fd);
}
}

int main(int argc, char** argv)
{
    UnderStandIn(argv);
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    const int lateMs = argc > 2 ? std::atoi(argv[2]) : 10;
    const bool spells = argc > 3 && std::strcmp(argv[3], "spells") == 0;
    const int onTimeAfter = argc > 3 && !spells ? std::atoi(argv[3]) : 0;
    std::srand(unsigned(::getpid()));
    CIniFile ini;
    pIniFile = &ini;
    // The notes from the text tables.
    CVXTranslate::SetResFolder(QStringLiteral(":/Tavrex/Resources/"));
    CVXTranslate::SetLanguage(0);
    CDeviceManager devices;
    int told = 0;
    devices.statusNote = [&told](QStringList const& notes) {
        ++told;
        std::fprintf(stderr, "%lld ms notes: %s\n", VXElapsed(), qPrintable(notes.join(QStringLiteral(" | "))));
    };
    devices.SetPid(CDeviceManager::UsbProductId);
    CUsbDevice* device = devices.OpenUsbDevice(0, 0, CDeviceManager::UsbProductId);
    if (!device) {
        std::fprintf(stderr, "the stand-in's interface did not open (is %s there?)\n", std::getenv("LD_PRELOAD"));
        return 2;
    }
    char line[32];
    std::snprintf(line, sizeof line, "late %d\n", lateMs);
    Command(line);
    double sum[2][2] = {{0, 0}, {0, 0}};
    int counted[2] = {0, 0};
    long reads = 0;
    long wrong = 0;
    qint64 next = VXElapsed();
    bool spellLate = true;
    qint64 spellEnd = next + 200 + std::rand() % 2800;
    for (int second = 0; second < seconds; ++second) {
        const bool onTime = onTimeAfter > 0 && second >= onTimeAfter;
        if (onTime && second == onTimeAfter)
            Command("late 0\n");
        int fresh[2] = {0, 0};
        for (int tick = 0; tick < 1000 / TickMs; ++tick) {
            if (spells && VXElapsed() >= spellEnd) {
                spellLate = !spellLate;
                std::snprintf(line, sizeof line, "late %d\n", spellLate ? lateMs : 0);
                Command(line);
                spellEnd = VXElapsed() + 200 + std::rand() % (spellLate ? 2800 : 5800);
            }
            for (int port = 0; port < 2; ++port) {
                unsigned char levels[512];
                if (!devices.ReadDmxUniverse(device, port, levels))
                    continue;
                ++fresh[port];
                ++reads;
                wrong += !PortsOwn(port, levels);
            }
            next += TickMs;
            const qint64 left = next - VXElapsed();
            if (left > 0)
                VXSleep((unsigned long)left);
        }
        const bool slow = CDeviceManager::IsSlowUsb(device);
        std::printf("%3d %3d %3d%s%s\n", second, fresh[0], fresh[1], slow ? " slow" : "", device->failureCount < 0 ? " lost" : "");
        std::fflush(stdout);
        const int stretch = onTime ? 1 : 0;
        if (second >= (onTime ? onTimeAfter : 0) + 2) {
            sum[stretch][0] += fresh[0];
            sum[stretch][1] += fresh[1];
            ++counted[stretch];
        }
    }
    std::printf("%ld of %ld reads gave levels not the port's own; the notes were told %d times\n", wrong, reads, told);
    for (int stretch = 0; stretch < 2; ++stretch)
        if (counted[stretch])
            std::printf("%s, %d s: %.2f and %.2f fresh values a second\n", stretch ? "on time" : "late", counted[stretch],
                sum[stretch][0] / counted[stretch], sum[stretch][1] / counted[stretch]);
    return 0;
}
