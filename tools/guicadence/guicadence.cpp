// The output as an operator sees it: the real program, in an X server, driven
// by xdotool, its Art-Net output read by eight nodes of four ports that this
// tool plays on 127.0.0.1 (bind indexes 1 to 8), from the packets alone. Each
// operation is done `repeats` times; per operation the largest gap between two
// frames of a universe in the 3 s after it (the time line: 6 s) and the p99 of
// those intervals are printed, beside a control of the same windows with
// nothing done. Run by tools/guicadence/guicadence.sh, which makes the X
// server, the network namespace and the working folder.
//   guicadence prepare FOLDER          the mixed rig's show (big.kv3), the
//                                      settings and the clip, into FOLDER
//   guicadence shot FILE               a PNG of the X screen
//   guicadence run FOLDER [repeats=3] [operations...]
// Operations: save, save2 (Ctrl+S twice in a row), editsave, editsave2 (the
// same, each after renaming a scene in the scene editor), release, start99,
// crossfade, patch, video (a block entry and a click into the MP4 clip), m2ts
// (a click into the transport stream clip, while playing), stopclick (a click
// into each clip on a stopped time line, with the time until its picture
// stands in the video window), mediaopen (the matrix media editor choosing the
// MP4 clip while the scenes play), editcancel (the scene editor opened on the
// first scene, playing, and closed with Cancel, nothing changed), steps (the
// 100 scenes in phase changing step, nothing done, and a control after Release
// Scenes where no scene changes step), import (File > Import of 3 scenes on
// 1,020 fixtures, timed from the chooser's OK; each repeat adds them again),
// importreturn (the same Import timed from the Return in its file dialog: up
// to the chooser seen, and from the chooser's OK, each with gaps cut at its
// edges so that the time spent at the chooser is left out; then the whole
// from the Return to 3 s after the OK), firstcrossfade (straight from the
// 100 playing as the show opened, the cross-fade of 99 out and 1 in, then the
// start of 99: the first after a new start of the program, after File > Open
// of the show and after an Import, each beside a later one in the same
// session; run first in each repeat, the show's copy big2.kv3 opened in turn
// with big.kv3);
// all but editsave, editsave2, stopclick, mediaopen, editcancel, steps, import,
// importreturn, firstcrossfade and the replugs when none is named.
// replug, repluglate, replugsilent: the USB interface (the stand-in library
// named by GUICADENCE_USBSTANDIN, loaded into the program alone with
// LD_PRELOAD) is unplugged, plugged in again 2 s later, its controller
// answering the reopen, answering each step 1 s late, or silent, and the
// window runs 18 s from the unplug; beside the table, when the interface was
// reopened and when its own output came back. A silent interface is left to
// the firmware upload for the rest of the program's run: replugsilent runs
// in the last repeat only. A control of the same 18 s runs before them. Under the table each row
// stands beside the control where no scene changes step when it ran, else
// beside the control with nothing done.
// With GUICADENCE_GAPS set, each run's largest gap is printed with the
// time it ended on the monotonic clock, to find it in a scheduler trace taken beside the run,
// and how far into its window.
// GUICADENCE_PROGRAM_CPUS (a taskset list) pins the program it starts.
// GUICADENCE_SCENES_PAGE set: the page of the scene buttons is shown all along.
// GUICADENCE_CUSTOM_FADE=0: the show's scenes have no custom fade (prepare and run).
// GUICADENCE_LOAD=busy: one thread spinning on each core the program may not
// run on (see GUICADENCE_PROGRAM_CPUS), for as long as the operations run, as
// on an operator's computer doing other work; =both: each repeat runs its
// operations quiet, then again beside the busy threads, and the two are
// tabled apart. The threads are this tool's own: they end with it, whatever
// ends it. The program then runs at nice -10.
// The windows are written to FOLDER/windows.txt on the real-time clock, for
//   guicadence wire FOLDER CAPTURE     the same table from a capture file of
//                                      the ArtDmx frames (read with tshark)
#include "bench/BigShow.h"
#include "MediaFixtures.h"
#include "bench/Clip720.h"
#include "bench/ImportFile.h"
#include "show/FadingButton.h"
#include "show/MainHooks.h"
#include "show/Fixture.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/Step.h"
#include "show/TimeLine.h"
#include "show/Show.h"
#include "devices/VXDevice.h"
#include "base/IniFile.h"
extern "C" {
#include <libavutil/log.h>
}
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <string>
#include <time.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
constexpr int ArtNetPort = 6454;
constexpr int Nodes = 8;
constexpr int PortsPerNode = 4;
// The program binds here (the settings written by prepare).
const char* const ProgramAddress = "127.0.0.2";
const char* const NodeAddress = "127.0.0.1";
const char* const PollAddress = "2.255.255.255";
// The video block starts this far into the time line, the transport stream
// one at the second; the click lands this far into the clip, 7 s into its
// second group of 250 pictures.
constexpr int BlockStartMs = 2000;
constexpr int TsBlockStartMs = 34000;
constexpr int ClickIntoClipMs = 17000;
constexpr int ClipSeconds = 30;
constexpr int Universes = BigShow::Universes;
constexpr int RigFixtures = BigShow::LargestRig;
// Imported into the running show: 3 scenes on the first 1,020 fixtures' addresses.
const char* const ImportFile = "Projects/three.kv2";
constexpr int ImportFixtures = 1020;

// The first 170 fixtures' worth of channels: all the RGB fixtures of a universe.
constexpr int RgbChannels = 510;

quint64 LevelsHash(unsigned char const* data, int size)
{
    quint64 h = 1469598103934665603ULL;
    for (int i = 0; i < RgbChannels; i++) {
        h ^= i < size ? data[i] : 0;
        h *= 1099511628211ULL;
    }
    return h;
}

// ---------------------------------------------------------------- prepare

// GUICADENCE_CUSTOM_FADE=0 (for both prepare and run): the scenes' custom
// fades are none, so that the fading buttons start and stop them at once.
bool CustomFades()
{
    return qEnvironmentVariable("GUICADENCE_CUSTOM_FADE") != QLatin1String("0");
}

// What the runs prove an operation by on the wire: the universes of RGB
// fixtures alone (no matrix cell, no head: nothing but scenes play there),
// and the hash of each step of the first scene on each, the levels it holds
// through a step's wait when it plays alone.
const char* const ProofFile = "proof.txt";

bool WriteProofLevels(QString const& path)
{
    // Every scene holds every fixture.
    CScene* first = pShow->firstPage->scenes[0];
    std::map<int, int> rgb, other;
    for (CFixtureLevels* record : first->steps[0]->fixtureLevels) {
        CFixture* fixture = record->fixture;
        if (fixture->matrixId < 0 && fixture->profile->GetCurMode()->channels.size() == 3)
            rgb[fixture->universe]++;
        else
            other[fixture->universe]++;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    for (auto const& [universe, count] : rgb) {
        if (count * 3 != RgbChannels || other.count(universe))
            continue;
        for (CStep* step : first->steps) {
            unsigned char levels[RgbChannels] = {};
            for (CFixtureLevels* record : step->fixtureLevels)
                if (record->fixture->universe == universe)
                    for (int k = 0; k < 3; k++)
                        levels[record->fixture->address + k] = record->GetLevel(k);
            file.write(QStringLiteral("%1 %2\n").arg(universe).arg(LevelsHash(levels, RgbChannels)).toLatin1());
        }
    }
    return true;
}

// What only a main window gives the show file: the time line (a video line
// with the clip) and the output mode, Art-Net (1), or Art-Net and the
// interfaces (2).
struct TimeLineHooks : CMainHooks {
    CTimeLineState state;
    int outputMode = 1;
    CTimeLineState* GetTimeLineState() override { return &state; }
    int GetDmxOutputMode() const override { return outputMode; }
};

int Prepare(QString const& folder)
{
    QDir().mkpath(folder + "/Media");
    QDir().mkpath(folder + "/Projects");
    BenchShow bench(Universes, RigFixtures);
    BuildBigShow(bench, false, true, RigFixtures);
    // Starts scenes 2 to 100; fades them out as scene 1 fades in.
    AddFadingButtons(pShow->firstPage);
    if (!CustomFades())
        for (CScene* scene : pShow->firstPage->scenes)
            scene->customFadeInTime = scene->customFadeOutTime = 0;
    // Starts all 100 at once after a release: in phase again, as the show opens.
    auto* all = new CFadingButton(QStringLiteral("In 100"));
    all->pos = 2;
    for (CScene* scene : pShow->firstPage->scenes) {
        all->inPages << pShow->firstPage;
        all->inScenes << scene;
    }
    pShow->fadingButtons << all;
    if (!WriteProofLevels(folder + "/" + ProofFile))
        return 1;
    QString importError;
    if (!WriteThreeScenesToImport(folder + "/" + ImportFile, ImportFixtures, &importError))
        std::printf("no file to import (%s): the import row is left out\n", qPrintable(importError));

    TimeLineHooks hooks;
    const QString clip = QDir(folder).absoluteFilePath("Media/clip1080.mp4");
    MediaFixture::Video video;
    video.codec = AV_CODEC_ID_H264;
    video.bFrames = 2;
    video.width = 1920;
    video.height = 1080;
    video.frames = ClipSeconds * 25;
    video.gop = 250;
    video.bitRate = 8000000;
    video.paint = Paint720;
    av_log_set_level(AV_LOG_ERROR);
    const QString error = MediaFixture::Write(clip, "mp4", &video, nullptr);
    // The same pictures in a transport stream.
    const QString tsClip = QDir(folder).absoluteFilePath("Media/clip1080.m2ts");
    const QString tsError = MediaFixture::Write(tsClip, "mpegts", &video, nullptr);
    if (!tsError.isEmpty())
        std::printf("no transport stream clip (%s): its row is left out\n", qPrintable(tsError));
    if (error.isEmpty()) {
        auto* line = new CMediaTimeLine(QStringLiteral("Video"), videoLine);
        auto addBlock = [&](QString const& path, int start) {
            auto* block = new CMediaTimeBlock(path);
            block->start = start;
            block->loop = false;
            block->mediaLen = ClipSeconds * 1000;
            line->blocks << block;
        };
        addBlock(clip, BlockStartMs);
        if (tsError.isEmpty())
            addBlock(tsClip, TsBlockStartMs);
        // Shown, clear of the controls clicked: the player decodes nothing for a hidden line.
        line->visible = true;
        line->rcVideo = QRect(1440, 160, 448, 256);
        hooks.state.lines << line;
        hooks.state.videoLine = line;
        hooks.state.length = 120000;
    } else {
        std::printf("no clip (%s): the video rows are left out\n", qPrintable(error));
    }
    // For the replug operations (the stand-in named): the USB interface
    // outputs the first universe on port A and the second on port B, beside
    // the nodes.
    if (qEnvironmentVariableIsSet("GUICADENCE_USBSTANDIN")) {
        hooks.outputMode = 2;
        DeviceConfig usb;
        usb.portAMode = usb.portBMode = PortOutput;
        usb.portAUniverse = 0;
        usb.portBUniverse = 1;
        pShow->dmxConfigs = {usb};
    }
    pMainWnd = &hooks;
    QString reason;
    const bool saved = pShow->Save(folder + "/big.kv3", &reason);
    ResetMainHooks();
    if (!saved) {
        std::fprintf(stderr, "the show was not written: %s\n", qPrintable(reason));
        return 1;
    }
    // Art-Net bound to the program's address; the show opens at the start with
    // its scenes playing.
    CIniFile ini;
    ini.filePath = folder + "/Tavrex.ini";
    ini.startLastShow = true;
    ini.lastShow = folder + "/big.kv3";
    ini.startScenes = true;
    ini.nbUniverses = Universes;
    ini.selectNIDevices = true;
    ini.niDevicesAddress = QString::fromLatin1(ProgramAddress);
    ini.selectNIArtNet = true;
    ini.niArtNetAddress = QString::fromLatin1(ProgramAddress);
    ini.Write();
    return 0;
}

// ---------------------------------------------------------------- the nodes

struct Frame {
    qint64 ns;
    int universe;
    quint64 levels; // a hash of the frame's first RgbChannels levels
};


QByteArray PollReply(int bindIndex)
{
    QByteArray d(239, '\0');
    d.replace(0, 8, QByteArray("Art-Net\0", 8));
    d[8] = 0x00; // OpPollReply, low byte first
    d[9] = 0x21;
    const in_addr_t ip = inet_addr(NodeAddress);
    std::memcpy(d.data() + 10, &ip, 4);
    d[14] = char(ArtNetPort & 0xff);
    d[15] = char(ArtNetPort >> 8);
    const int first = (bindIndex - 1) * PortsPerNode;
    d[19] = char(first / 16); // sub-net
    const QByteArray name = QStringLiteral("Log %1").arg(bindIndex).toLatin1();
    d.replace(26, name.size(), name);
    d.replace(44, name.size(), name);
    d[173] = char(PortsPerNode);
    for (int p = 0; p < PortsPerNode; p++) {
        d[174 + p] = char(0x80); // output
        d[190 + p] = char((first + p) % 16);
    }
    d[211] = char(bindIndex);
    return d;
}

// Answers polls, announces itself until the program sends to every port
// and whenever its frames stop, and stamps every ArtDmx frame.
class Nodes_ {
public:
    std::vector<Frame> frames;
    std::mutex mutex;
    std::atomic<bool> stop{false};
    int universes = 0;
    QElapsedTimer const* clock = nullptr;

    bool Start()
    {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(ArtNetPort);
        a.sin_addr.s_addr = inet_addr(NodeAddress);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            return false;
        // The program's polls go to Art-Net's broadcast address: heard where
        // the script gave the loopback interface an address in that network.
        pollFd = ::socket(AF_INET, SOCK_DGRAM, 0);
        ::setsockopt(pollFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        a.sin_addr.s_addr = inet_addr(PollAddress);
        if (::bind(pollFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            std::printf("the program's polls are not heard (%s): the nodes announce themselves when its frames stop\n",
                        std::strerror(errno));
            ::close(pollFd);
            pollFd = -1;
        }
        frames.reserve(4000000);
        thread = std::thread([this] { Run(); });
        return true;
    }
    void Stop()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
        ::close(fd);
        if (pollFd >= 0)
            ::close(pollFd);
    }
    int UniversesSeen()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return int(seen.size());
    }
    // The universes with a frame since `ns` (on the clock): after a new start
    // or an Open, once the program found the nodes again.
    int UniversesSince(qint64 ns)
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::map<int, bool> since;
        for (auto f = frames.rbegin(); f != frames.rend() && f->ns >= ns && int(since.size()) < universes; ++f)
            since[f->universe] = true;
        return int(since.size());
    }

private:
    void Send(QByteArray const& d, sockaddr_in const& to)
    {
        ::sendto(fd, d.constData(), size_t(d.size()), 0, reinterpret_cast<sockaddr const*>(&to), sizeof to);
    }
    void Run()
    {
        sockaddr_in program{};
        program.sin_family = AF_INET;
        program.sin_port = htons(ArtNetPort);
        program.sin_addr.s_addr = inet_addr(ProgramAddress);
        qint64 lastAnnounce = -1;
        qint64 lastFrame = -1;
        unsigned char buffer[1024];
        while (!stop) {
            const qint64 now = clock->nsecsElapsed();
            // The program forgets its nodes and polls again whenever the show
            // is updated (an Open, an Import): should its poll not be heard,
            // they announce themselves again once its frames stop.
            const bool silent = lastFrame >= 0 && now - lastFrame > 500000000LL;
            if ((lastAnnounce < 0 || now - lastAnnounce > 1000000000LL) && (silent || UniversesSeen() < universes)) {
                for (int n = 1; n <= Nodes; n++)
                    Send(PollReply(n), program);
                lastAnnounce = now;
            }
            pollfd ready[2] = {{fd, POLLIN, 0}, {pollFd, POLLIN, 0}};
            if (::poll(ready, pollFd >= 0 ? 2 : 1, 50) <= 0)
                continue;
            const int readyFd = ready[0].revents & POLLIN ? fd : pollFd;
            sockaddr_in from{};
            socklen_t fromSize = sizeof from;
            const ssize_t size = ::recvfrom(readyFd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
            if (size < 12 || std::memcmp(buffer, "Art-Net\0", 8) != 0)
                continue;
            const int op = buffer[8] | buffer[9] << 8;
            if (op == 0x2000) {
                for (int n = 1; n <= Nodes; n++)
                    Send(PollReply(n), from);
            } else if (op == 0x5000 && size >= 18) {
                const qint64 stamp = clock->nsecsElapsed();
                lastFrame = stamp;
                const int universe = buffer[14] | (buffer[15] & 0x7f) << 8;
                const int length = std::min(int(size) - 18, buffer[16] << 8 | buffer[17]);
                const quint64 levels = LevelsHash(buffer + 18, length);
                std::lock_guard<std::mutex> lock(mutex);
                frames.push_back({stamp, universe, levels});
                seen[universe] = true;
            }
        }
    }
    int fd = -1;
    int pollFd = -1;
    std::thread thread;
    std::map<int, bool> seen;
};

// ---------------------------------------------------------------- the driver

struct Window {
    qint64 from, to; // ns
    // Gaps cut at both edges: one begun before `from` counts from there, and
    // one still open at `to` counts up to it, so that a stretch between two
    // user actions times nothing of the user's own delay around it.
    bool cut;
};

struct Stats {
    double largest = 0; // ms
    qint64 largestEnd = 0; // ns, the frame that ended the largest gap
    std::vector<double> intervals;
};

Stats Measure(std::vector<Frame> const& frames, Window w)
{
    std::map<int, qint64> last;
    Stats s;
    auto gap = [&](qint64 from, qint64 to) {
        const double ms = (to - from) / 1e6;
        s.intervals.push_back(ms);
        if (ms > s.largest) {
            s.largest = ms;
            s.largestEnd = to;
        }
    };
    for (Frame const& f : frames) {
        if (f.ns > w.to)
            break;
        auto it = last.find(f.universe);
        if (it != last.end() && f.ns >= w.from)
            gap(w.cut ? std::max(it->second, w.from) : it->second, f.ns);
        last[f.universe] = f.ns;
    }
    if (w.cut)
        for (auto const& entry : last)
            gap(std::max(entry.second, w.from), w.to);
    return s;
}

double Percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(std::ceil(q * v.size())) - 1)];
}

QString Xdotool(QStringList const& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(20000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

void Wait(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// Where the controls stand on the screen, the main window at the screen's
// corner at 1920 x 1080 with the settings that prepare writes (taken from
// screenshots: `guicadence shot`).
struct Layout {
    QPoint releaseScenes{123, 34};
    // The tool area stands above the status notes.
    QPoint fadeTab{24, 636};
    QPoint timeLineTab{24, 666};
    // Their Play marks (a click elsewhere only selects): start 99, 99 out and 1 in, start 100.
    QPoint fadingButton[3] = {{538, 684}, {740, 684}, {942, 684}};
    QPoint addFixtures{976, 98};
    QPoint fileMenu{20, 9};
    QPoint importEntry{52, 77};
    QPoint timeLinePlay{59, 554};
    QPoint timeLineStop{128, 554};
    // The scene editor, opened from the first scene's context menu.
    QPoint scenesTab{76, 67};
    QPoint firstScene{72, 100};
    QPoint editEntry{108, 111};
    QPoint sceneName{857, 69};
    QPoint editorPlay{112, 66};
    QPoint editorOk{831, 698};
    QPoint editorCancel{917, 698};
    // A cell of the matrix in the fixture view, the media effect in the
    // editor's effect list (shown while the matrix alone is selected) and the
    // media editor's Open.
    QPoint matrixCell{1100, 200};
    QPoint mediaEffect{202, 684};
    QPoint mediaOpen{20, 99};
    // Discard in the question whether to save a changed show, in its box.
    QPoint discard{324, 60};
    // The ruler at its first zoom: 0 at x 244, 13.98 pixels a second.
    QPoint RulerAt(int ms) const { return {244 + int(ms * 0.01398), 630}; }
};

struct Row {
    QString name;
    std::vector<double> largest;
    std::vector<double> intervals;
    std::vector<int> writes;
    std::vector<double> picture; // ms from the click to the last change of the video window
    QStringList refused;         // the runs in which the operation was not seen done, and why
};

QString WaitForWindow(QString const& name, int ms)
{
    QElapsedTimer t;
    t.start();
    QString id;
    while (id.isEmpty() && t.elapsed() < ms) {
        id = Xdotool({"search", "--onlyvisible", "--name", name}).section('\n', 0, 0);
        if (id.isEmpty())
            Wait(100);
    }
    return id;
}

// The time (ms after `act`'s start) of the video window's last change in the
// `ms` after it: on a stopped time line the picture a click asks for is the
// last to land. -1 when nothing changed.
double LastPictureChange(WId window, std::function<void()> const& act, int ms)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    QImage last = screen->grabWindow(window).toImage();
    QElapsedTimer since;
    since.start();
    act();
    double changed = -1;
    while (since.elapsed() < ms) {
        QThread::msleep(10);
        QImage now = screen->grabWindow(window).toImage();
        if (now != last) {
            changed = since.nsecsElapsed() / 1e6;
            last = std::move(now);
        }
    }
    return changed;
}

// The times (ns) the show file was replaced: a save writes beside it and
// renames, so each save changes its modification time.
class FileWatch {
public:
    std::vector<qint64> changes;
    std::mutex mutex;
    void Start(QString const& path, QElapsedTimer const* clock)
    {
        thread = std::thread([this, path = path.toLocal8Bit(), clock] {
            struct stat last {};
            ::stat(path.constData(), &last);
            while (!stop) {
                struct stat now {};
                if (::stat(path.constData(), &now) == 0
                    && (now.st_mtim.tv_sec != last.st_mtim.tv_sec || now.st_mtim.tv_nsec != last.st_mtim.tv_nsec
                        || now.st_ino != last.st_ino)) {
                    std::lock_guard<std::mutex> lock(mutex);
                    changes.push_back(clock->nsecsElapsed());
                    last = now;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    void Stop()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
    }
    int Count(Window w)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return int(std::count_if(changes.begin(), changes.end(), [&](qint64 t) { return t >= w.from && t <= w.to; }));
    }

private:
    std::atomic<bool> stop{false};
    std::thread thread;
};

// What a timed operation was seen to do: the windows shown before it and at
// its end, beside the frames.
struct Done {
    QString name;
    Window w;
    Window rt; // the same on the real-time clock, a capture's
    QStringList windowsBefore, windowsAfter;
    QImage pictureBefore, pictureAfter; // the video window's
    // Empty when the operation was seen doing what its row names; else what
    // was missing. Null for the control.
    std::function<QString(Done const&)> proof;
};

QStringList VisibleWindows()
{
    QStringList ids = Xdotool({"search", "--onlyvisible", "--name", "."}).split('\n', Qt::SkipEmptyParts);
    ids.sort();
    return ids;
}

// Per universe of RGB fixtures, the hashes of the first scene's steps.
std::map<int, std::vector<quint64>> ReadProofLevels(QString const& path)
{
    std::map<int, std::vector<quint64>> steps;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        for (QByteArray const& line : file.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2)
                steps[parts[0].toInt()].push_back(parts[1].toULongLong());
        }
    return steps;
}

// How often a universe's levels changed from frame to frame from `from` to
// `to` (ns); -1 with fewer than ten frames there: too few to tell.
int LevelChanges(std::vector<Frame> const& frames, int universe, qint64 from, qint64 to)
{
    int count = 0, changes = 0;
    quint64 levels = 0;
    for (Frame const& f : frames) {
        if (f.ns > to)
            break;
        if (f.universe != universe || f.ns < from)
            continue;
        changes += count++ && f.levels != levels;
        levels = f.levels;
    }
    return count >= 10 ? changes : -1;
}

bool Still(std::vector<Frame> const& frames, int universe, qint64 from, qint64 to)
{
    return LevelChanges(frames, universe, from, to) == 0;
}

// Whether a frame of the universe from `from` to `to` holds one of `levels`.
bool Shows(std::vector<Frame> const& frames, int universe, qint64 from, qint64 to, std::vector<quint64> const& levels)
{
    for (Frame const& f : frames) {
        if (f.ns > to)
            break;
        if (f.universe == universe && f.ns >= from
            && std::find(levels.begin(), levels.end(), f.levels) != levels.end())
            return true;
    }
    return false;
}

// The cores a process may run on, as taskset lists them ("0-2,5").
QString Cores(pid_t pid)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(pid, sizeof set, &set) != 0)
        return QStringLiteral("unknown");
    QStringList ranges;
    for (int c = 0; c < CPU_SETSIZE; c++) {
        if (!CPU_ISSET(c, &set))
            continue;
        int last = c;
        while (last + 1 < CPU_SETSIZE && CPU_ISSET(last + 1, &set))
            last++;
        ranges << (last == c ? QString::number(c) : QStringLiteral("%1-%2").arg(c).arg(last));
        c = last;
    }
    return ranges.join(',');
}

// One spinning thread on each core outside `program`'s affinity, each bound
// to its core, while alive.
class BusyCores {
public:
    // The cores it spins on, as taskset lists them; empty when the program
    // may run everywhere.
    QString Start(pid_t program)
    {
        cpu_set_t mine;
        CPU_ZERO(&mine);
        if (::sched_getaffinity(program, sizeof mine, &mine) != 0)
            return QString();
        const int cores = int(std::thread::hardware_concurrency());
        QStringList list;
        stop = false;
        for (int c = 0; c < cores && c < CPU_SETSIZE; c++) {
            if (CPU_ISSET(c, &mine))
                continue;
            list << QString::number(c);
            threads.emplace_back([this, c] {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(c, &one);
                ::pthread_setaffinity_np(::pthread_self(), sizeof one, &one);
                volatile unsigned long spin = 0;
                while (!stop.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
        }
        return list.join(',');
    }
    void Stop()
    {
        stop = true;
        for (std::thread& t : threads)
            t.join();
        threads.clear();
    }
    ~BusyCores() { Stop(); }

private:
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
};

// The name a row's window takes beside the busy cores.
const QString BusySuffix = QStringLiteral(" [busy cores]");

qint64 RealNs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

const char* const WindowsFile = "windows.txt";
const QString NothingControl = QStringLiteral("control (nothing done)");
const QString StepControl = QStringLiteral("control (no scene changes step)");

// The row of `name`, added at its first window: the rows keep the order of the first repeat.
Row& RowOf(std::vector<Row>& rows, QString const& name)
{
    auto it = std::find_if(rows.begin(), rows.end(), [&](Row const& row) { return row.name == name; });
    if (it != rows.end())
        return *it;
    rows.push_back({name, {}, {}, {}, {}, {}});
    return rows.back();
}

// A run of a row; `missing`: what its operation was not seen doing, if anything.
void AddRun(Row& row, Stats const& s, QString const& missing)
{
    row.largest.push_back(s.largest);
    row.intervals.insert(row.intervals.end(), s.intervals.begin(), s.intervals.end());
    if (!missing.isEmpty())
        row.refused << QStringLiteral("run %1: %2").arg(row.largest.size()).arg(missing);
    else if (s.intervals.empty())
        row.refused << QStringLiteral("run %1: no frame").arg(row.largest.size());
}

double Largest(Row const& row)
{
    return *std::max_element(row.largest.begin(), row.largest.end());
}

// The table of the quiet rows or of those beside the busy cores, then each
// row beside its control where no scene changes step (else the one with
// nothing done); true when a row was refused.
bool PrintTable(std::vector<Row> const& all, bool busy)
{
    std::vector<Row> rows;
    for (Row const& row : all)
        if (row.name.endsWith(BusySuffix) == busy)
            rows.push_back(row);
    if (rows.empty())
        return false;
    if (busy)
        std::printf("\nbeside one busy thread on each core the program does not use:");
    std::printf("\n%-36s %5s %14s %14s %10s\n", "operation", "runs", "largest (ms)", "median (ms)", "p99 (ms)");
    // A row whose operation was not seen done times nothing: no figures.
    bool refused = false;
    for (Row const& row : rows) {
        if (!row.refused.isEmpty()) {
            std::printf("%-36s REFUSED: %s\n", qPrintable(row.name), qPrintable(row.refused.join("; ")));
            refused = true;
            continue;
        }
        std::printf("%-36s %5zu %14.1f %14.1f %10.1f\n", qPrintable(row.name), row.largest.size(), Largest(row),
                    Percentile(row.largest, 0.5), Percentile(row.intervals, 0.99));
    }
    std::printf("(largest: the longest time between two frames of one universe after the operation, over all "
                "universes and runs; median: of the runs' largest; p99: of all frame intervals)\n");
    Row const* control = nullptr;
    for (QString const& name : {StepControl, NothingControl})
        for (Row const& row : rows)
            if (!control && row.name == name + (busy ? BusySuffix : QString()) && row.refused.isEmpty())
                control = &row;
    const bool beside = control && std::any_of(rows.begin(), rows.end(), [&](Row const& row) {
        return &row != control && row.refused.isEmpty();
    });
    if (!beside)
        return refused;
    const double largest = Largest(*control), median = Percentile(control->largest, 0.5);
    std::printf("\nbeside %s: largest %.1f, median %.1f ms\n%-36s %14s %14s %14s %14s\n", qPrintable(control->name),
                largest, median, "operation", "largest (ms)", "over control", "median (ms)", "over control");
    for (Row const& row : rows)
        if (&row != control && row.refused.isEmpty())
            std::printf("%-36s %14.1f %+14.1f %14.1f %+14.1f\n", qPrintable(row.name), Largest(row),
                        Largest(row) - largest, Percentile(row.largest, 0.5), Percentile(row.largest, 0.5) - median);
    return refused;
}

// Both tables, the quiet rows first.
bool PrintTables(std::vector<Row> const& rows)
{
    const bool quietRefused = PrintTable(rows, false);
    return PrintTable(rows, true) || quietRefused;
}

const char* const UsbCommandsFile = "usb.fifo";
const char* const UsbLogFile = "usb.log";
const QStringList ReplugOps{"replug", "repluglate", "replugsilent"};

// A command to the USB stand-in in the program; false when it is not there.
bool UsbCommand(QString const& folder, const char* line)
{
    // The program holds the FIFO open: this never waits.
    const int fd = ::open(QFile::encodeName(folder + "/" + UsbCommandsFile).constData(), O_WRONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    const std::string text = std::string(line) + "\n";
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return written;
}

// The stand-in's log: per replug, when the interface was opened again and
// when its output came back (ms after the replug, -1: never), and its
// output's largest gap from then to the next unplug.
void PrintUsbTable(QString const& folder)
{
    QFile file(folder + "/" + UsbLogFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::printf("\nno USB stand-in log\n");
        return;
    }
    struct Replug {
        QString kind;
        qint64 at;
        qint64 opened = -1, back = -1, lastDmx = -1;
        double largestGap = 0;
    };
    std::vector<Replug> replugs;
    bool unplugged = false;
    for (QByteArray const& line : file.readAll().split('\n')) {
        const int space = line.indexOf(' ');
        if (space < 0)
            continue;
        const qint64 ns = line.left(space).toLongLong();
        const QString event = QString::fromLatin1(line.mid(space + 1));
        if (event == QLatin1String("unplug")) {
            unplugged = true;
        } else if (event.startsWith(QLatin1String("replug"))) {
            unplugged = false;
            replugs.push_back({event, ns});
        } else if (!unplugged && !replugs.empty()) {
            Replug& r = replugs.back();
            if (event == QLatin1String("open") && r.opened < 0)
                r.opened = ns;
            if (event == QLatin1String("dmx")) {
                if (r.back < 0)
                    r.back = ns;
                else
                    r.largestGap = std::max(r.largestGap, (ns - r.lastDmx) / 1e6);
                r.lastDmx = ns;
            }
        }
    }
    std::printf("\nthe USB interface after each replug (ms after it; -1: never):\n%-16s %10s %14s %22s\n", "replug",
                "reopened", "output back", "largest gap after (ms)");
    for (Replug const& r : replugs)
        std::printf("%-16s %10.0f %14.0f %22.1f\n", qPrintable(r.kind), r.opened < 0 ? -1.0 : (r.opened - r.at) / 1e6,
                    r.back < 0 ? -1.0 : (r.back - r.at) / 1e6, r.largestGap);
}

int Run(QString const& folder, int repeats, QStringList ops)
{
    if (ops.isEmpty())
        ops = QStringList{"save", "save2", "release", "start99", "crossfade", "patch", "video", "m2ts"};
    QElapsedTimer clock;
    clock.start();
    const qint64 clockBase = clock.msecsSinceReference() * 1000000;
    Nodes_ nodes;
    FileWatch showFile;
    showFile.Start(folder + "/big.kv3", &clock);
    nodes.clock = &clock;
    nodes.universes = Universes;
    if (!nodes.Start()) {
        std::fprintf(stderr, "cannot bind %s:%d\n", NodeAddress, ArtNetPort);
        return 1;
    }
    QProcess program;
    program.setWorkingDirectory(folder);
    // The USB interface the replug operations pull: the program alone gets the stand-in.
    const bool replugs = std::any_of(ReplugOps.begin(), ReplugOps.end(), [&](QString const& op) { return ops.contains(op); });
    if (replugs) {
        const QString standIn = qEnvironmentVariable("GUICADENCE_USBSTANDIN");
        const QByteArray fifo = QFile::encodeName(folder + "/" + UsbCommandsFile);
        if (standIn.isEmpty() || (::mkfifo(fifo.constData(), 0600) != 0 && errno != EEXIST)) {
            std::fprintf(stderr, "the replug operations need GUICADENCE_USBSTANDIN (the stand-in library) and a FIFO\n");
            return 2;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LD_PRELOAD", standIn);
        env.insert("USBSTANDIN_COMMANDS", folder + "/" + UsbCommandsFile);
        env.insert("USBSTANDIN_LOG", folder + "/" + UsbLogFile);
        program.setProcessEnvironment(env);
    }
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QString id, video;
    // Started, its show open and every universe sent since `since` (ns on
    // the clock), its windows placed; again for a fresh start (firstcrossfade).
    auto startProgram = [&](bool quiet) {
        const qint64 since = clock.nsecsElapsed();
        // On cores of its own when asked: taskset sets them and starts it in its place.
        const QString cpus = qEnvironmentVariable("GUICADENCE_PROGRAM_CPUS");
        if (cpus.isEmpty())
            program.start(folder + "/Tavrex", QStringList());
        else
            program.start(QStringLiteral("taskset"), {"-c", cpus, folder + "/Tavrex"});
        if (!program.waitForStarted(10000)) {
            std::fprintf(stderr, "the program did not start\n");
            return false;
        }
        id.clear();
        QElapsedTimer waiting;
        waiting.start();
        while (id.isEmpty() && waiting.elapsed() < 180000) {
            Wait(500);
            id = Xdotool({"search", "--onlyvisible", "--name", "^Marlo DMX 1024 - "}).section('\n', 0, 0);
        }
        if (!quiet) {
            std::printf("main window %s\n", qPrintable(id));
            std::printf("cores: the program %s, this tool %s\n", qPrintable(Cores(pid_t(program.processId()))),
                        qPrintable(Cores(0)));
        }
        waiting.restart();
        while (nodes.UniversesSince(since) < nodes.universes && waiting.elapsed() < 120000)
            Wait(200);
        if (!quiet)
            std::printf("%d universes seen after %.1f s\n", nodes.UniversesSince(since), waiting.elapsed() / 1000.0);
        Xdotool({"windowmove", id, "0", "0"});
        Xdotool({"windowsize", id, "1920", "1080"});
        // Without a window manager the main window, mapped last, covers the video window.
        video = Xdotool({"search", "--onlyvisible", "--name", "^Video$"}).section('\n', 0, 0);
        if (!quiet)
            std::printf("video window %s\n", video.isEmpty() ? "not shown" : qPrintable(video));
        if (!video.isEmpty())
            Xdotool({"windowraise", video});
        Wait(5000); // settles
        return true;
    };
    if (!startProgram(false))
        return 1;
    Layout layout;

    auto click = [&](QPoint p, char const* button = "1") {
        Xdotool({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())});
        Xdotool({"click", button});
    };
    auto key = [&](QString const& k) {
        Xdotool({"windowfocus", "--sync", id});
        Xdotool({"key", k});
    };
    // The page of the 100 scene buttons in place of the effects' page, so
    // that their repaint at a step change is timed too.
    if (qEnvironmentVariableIsSet("GUICADENCE_SCENES_PAGE")) {
        click(layout.scenesTab);
        Wait(1000);
    }
    std::vector<Row> rows;
    std::vector<Done> windows;
    WId videoId = WId(video.toULongLong());
    auto picture = [&] {
        return videoId ? QGuiApplication::primaryScreen()->grabWindow(videoId).toImage() : QImage();
    };
    std::map<QString, std::vector<double>> pictures;
    std::vector<double> loads;
    // Beside the busy cores: appended to every window's name.
    QString suffix;
    auto timed = [&](QString const& plain, int ms, std::function<void()> act,
                     std::function<QString(Done const&)> proof, bool cut = false) {
        const QString name = plain + suffix;
        const QStringList before = VisibleWindows();
        QImage pictureBefore = picture();
        const qint64 from = clock.nsecsElapsed();
        const qint64 rtFrom = RealNs();
        act();
        Wait(ms);
        const qint64 to = clock.nsecsElapsed();
        const qint64 rtTo = RealNs();
        windows.push_back({name, {from, to, cut}, {rtFrom, rtTo, cut}, before, VisibleWindows(),
                           std::move(pictureBefore), picture(), std::move(proof)});
        // A picture of the screen at the end of each, to see where a click landed.
        const QString shots = qEnvironmentVariable("GUICADENCE_SHOTS");
        if (!shots.isEmpty()) {
            QString file = QStringLiteral("%1-%2.png").arg(windows.size(), 3, 10, QLatin1Char('0')).arg(name);
            file.replace(QRegularExpression("[^A-Za-z0-9.-]+"), "_");
            QProcess::execute(QCoreApplication::applicationFilePath(), {"shot", shots + "/" + file});
        }
    };
    auto control = [&](int ms) { timed(NothingControl, ms, [] {}, nullptr); };
    // The proofs, read once the run is over.
    const auto& frames = nodes.frames;
    const std::map<int, std::vector<quint64>> firstScene = ReadProofLevels(folder + "/" + ProofFile);
    constexpr qint64 Second = 1000000000LL;
    // Universes of RGB fixtures that moved in the second before and stand
    // still in the window's last second (stopped), or the other way round
    // (started).
    auto universes = [&](bool stopped) {
        return [&, stopped](Done const& d) {
            if (firstScene.empty())
                return QStringLiteral("no universe of RGB fixtures alone to watch");
            int seen = 0;
            for (auto const& entry : firstScene) {
                const bool stillBefore = Still(frames, entry.first, d.w.from - Second, d.w.from);
                const bool stillAfter = Still(frames, entry.first, d.w.to - Second, d.w.to);
                seen += stopped ? !stillBefore && stillAfter : stillBefore && !stillAfter;
            }
            return seen == int(firstScene.size())
                ? QString()
                : QStringLiteral("%1 of %2 universes %3").arg(seen).arg(firstScene.size())
                      .arg(stopped ? "stopped" : "started (scenes already playing?)");
        };
    };
    // Every universe of RGB fixtures changing levels through the window
    // (changing), or standing still through it.
    auto throughout = [&](bool changing) {
        return [&, changing](Done const& d) {
            int seen = 0;
            for (auto const& entry : firstScene) {
                const int changes = LevelChanges(frames, entry.first, d.w.from, d.w.to);
                seen += changing ? changes > 0 : changes == 0;
            }
            return !firstScene.empty() && seen == int(firstScene.size())
                ? QString()
                : QStringLiteral("%1 of %2 universes %3").arg(seen).arg(firstScene.size())
                      .arg(changing ? "changed levels" : "stood still");
        };
    };
    // The first scene alone on every universe of RGB fixtures, after and not before.
    auto firstSceneAlone = [&](Done const& d) {
        int seen = 0;
        for (auto const& [universe, levels] : firstScene)
            seen += !Shows(frames, universe, d.w.from - Second, d.w.from, levels)
                && Shows(frames, universe, d.w.from, d.w.to, levels);
        return !firstScene.empty() && seen == int(firstScene.size())
            ? QString()
            : QStringLiteral("the first scene alone on %1 of %2 universes").arg(seen).arg(firstScene.size());
    };
    auto saved = [&](Done const& d) {
        return showFile.Count(d.w) > 0 ? QString() : QStringLiteral("the show file was not replaced");
    };
    // A video row while the time line plays shows no more than a changed
    // picture: it cannot tell the click's from the clip's.
    auto pictureChanged = [](Done const& d) {
        return !d.pictureAfter.isNull() && d.pictureAfter != d.pictureBefore ? QString()
                                                                               : QStringLiteral("no picture change");
    };
    auto windowOpened = [](Done const& d) {
        for (QString const& id : d.windowsAfter)
            if (!d.windowsBefore.contains(id))
                return QString();
        return QStringLiteral("no window opened");
    };
    auto windowClosed = [](Done const& d) {
        for (QString const& id : d.windowsBefore)
            if (!d.windowsAfter.contains(id))
                return QString();
        return QStringLiteral("no window closed");
    };
    // A question box of the program's own name: answered No.
    auto answerNo = [&] {
        const QString box = WaitForWindow("^Marlo DMX 1024$", 1000);
        if (box.isEmpty())
            return;
        Xdotool({"windowfocus", "--sync", box});
        Xdotool({"key", "alt+n"});
        Wait(1000);
    };
    auto editMenu = [&] {
        click(layout.scenesTab);
        Wait(500);
        click(layout.firstScene, "3");
        Wait(500);
    };
    auto editScene = [&] {
        editMenu();
        click(layout.editEntry);
        Wait(1500);
    };
    auto closeEditor = [&] {
        click(layout.editorCancel);
        Wait(1000);
        answerNo();
    };
    // A new name for the first scene, so that each save writes a changed show.
    int edits = 0;
    auto renameScene = [&] {
        editScene();
        click(layout.sceneName);
        Xdotool({"key", "ctrl+a"});
        Xdotool({"type", QStringLiteral("Edit %1").arg(++edits)});
        click(layout.editorOk);
        Wait(1000);
    };
    // The editor offers no effect while its scene plays: the first scene is
    // stopped once, before any repeat (the 99 others go on playing).
    if (ops.contains("mediaopen")) {
        editScene();
        click(layout.editorPlay);
        Wait(1000);
        closeEditor();
    }
    auto stoppedClick = [&](QString const& plain, int ms) {
        const QString name = plain + suffix;
        // Away from the clip first, so that the click changes the picture.
        click(layout.RulerAt(BlockStartMs / 2));
        Wait(2000);
        const size_t index = pictures[name].size();
        timed(
            plain, 0,
            [&] {
                auto act = [&] { click(layout.RulerAt(ms)); };
                pictures[name].push_back(videoId ? LastPictureChange(videoId, act, 6000)
                                                 : (act(), Wait(6000), -1.0));
            },
            [&pictures, index](Done const& d) {
                return pictures[d.name][index] >= 0 ? QString() : QStringLiteral("the picture did not change");
            });
    };

    const QString loadMode = qEnvironmentVariable("GUICADENCE_LOAD");
    const bool quietPasses = loadMode != QLatin1String("busy");
    const bool busyPasses = loadMode == QLatin1String("busy") || loadMode == QLatin1String("both");
    if (!loadMode.isEmpty() && !busyPasses) {
        std::fprintf(stderr, "GUICADENCE_LOAD is busy or both, not %s\n", qPrintable(loadMode));
        program.terminate();
        program.waitForFinished(30000);
        nodes.Stop();
        showFile.Stop();
        return 2;
    }
    BusyCores busy;
    // Beside busy cores the program is given the priority an operator's
    // computer would give the show (the script does the same for the X server).
    if (busyPasses && ::setpriority(PRIO_PROCESS, id_t(program.processId()), -10) != 0)
        std::printf("the program's priority stays: %s\n", std::strerror(errno));
    // The cross-fade as `crossfade` plays it: Release Scenes, the 99 started
    // by their fading button, then 99 out and 1 in, both timed (`when`
    // names them); then all 100 again.
    auto releaseToFadingWindow = [&] {
        click(layout.releaseScenes);
        Wait(3000);
        click(layout.fadeTab);
        Wait(1000);
    };
    // All 100 in phase again, as the show opens: released, then started at once.
    auto allInPhase = [&] {
        releaseToFadingWindow();
        click(layout.fadingButton[2]);
        Wait(4000);
    };
    // As an operator's first cross-fade comes: straight from the 100 playing
    // as the show opened, 99 out and 1 in, then the 99 started again.
    // The first click after a start or an Open may only bring the window
    // forward: the tab is clicked twice.
    // The 100 in phase may already show the first scene's levels: the
    // cross-fade is proven by those alone at its end, and the start of 99
    // by their end.
    auto firstSceneLeft = [&](bool left) {
        return [&, left](Done const& d) {
            int seen = 0;
            for (auto const& [universe, levels] : firstScene) {
                const bool before = Shows(frames, universe, d.w.from - Second, d.w.from, levels);
                const bool after = Shows(frames, universe, d.w.to - Second, d.w.to, levels);
                seen += left ? before && !after : after;
            }
            return !firstScene.empty() && seen == int(firstScene.size())
                ? QString()
                : QStringLiteral("the first scene alone %1 on %2 of %3 universes")
                      .arg(left ? "before and not at the end" : "at the end")
                      .arg(seen).arg(firstScene.size());
        };
    };
    auto crossfadeOnce = [&](QString const& when) {
        for (int k = 0; k < 2; k++) {
            click(layout.fadeTab);
            Wait(1000);
        }
        timed(when.arg("cross-fade"), 4000, [&] { click(layout.fadingButton[1]); }, firstSceneLeft(false));
        timed(when.arg("start of 99"), 3000, [&] { click(layout.fadingButton[0]); }, firstSceneLeft(true));
    };
    // firstcrossfade: the show fresh from a new start of the program (the
    // run's own for the first pass), then from File > Open. The program only
    // raises the window of the show it has open, so Open takes the show and
    // its copy in turn.
    const QString shows[2] = {folder + "/big.kv3", folder + "/big2.kv3"};
    int shown = 0;
    int starts = 0;
    if (ops.contains("firstcrossfade")) {
        QFile::remove(shows[1]);
        if (!QFile::copy(shows[0], shows[1])) {
            std::fprintf(stderr, "cannot copy the show for File > Open\n");
            return 1;
        }
    }
    // The settings as prepare wrote them: each new start begins from them,
    // not from what the last session left (its tool area, its show).
    QByteArray settings;
    {
        QFile ini(folder + "/Tavrex.ini");
        if (ini.open(QIODevice::ReadOnly))
            settings = ini.readAll();
    }
    auto restart = [&] {
        program.terminate();
        if (!program.waitForFinished(60000)) {
            program.kill();
            program.waitForFinished(10000);
        }
        QFile ini(folder + "/Tavrex.ini");
        if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate) || ini.write(settings) != settings.size())
            return false;
        ini.close();
        shown = 0;
        if (!startProgram(true))
            return false;
        videoId = WId(video.toULongLong());
        if (busyPasses)
            ::setpriority(PRIO_PROCESS, id_t(program.processId()), -10);
        if (qEnvironmentVariableIsSet("GUICADENCE_SCENES_PAGE")) {
            click(layout.scenesTab);
            Wait(1000);
        }
        return true;
    };
    // File > Open of the other copy; true once it is open and every universe sent again.
    auto openOther = [&](int r) {
        const QString file = shows[1 - shown];
        const QString title = QStringLiteral("Marlo DMX 1024 - ") + QFileInfo(file).fileName();
        key("ctrl+o");
        const QString dialog = WaitForWindow("^Open project$", 5000);
        if (dialog.isEmpty()) {
            std::printf("run %d: no file dialog for File > Open\n", r + 1);
            return false;
        }
        Xdotool({"windowfocus", "--sync", dialog});
        Xdotool({"type", file});
        Xdotool({"key", "Return"});
        QElapsedTimer t;
        t.start();
        bool asked = false;
        while (Xdotool({"getwindowname", id}) != title && t.elapsed() < 120000) {
            // The fading buttons' Play marks the show changed: the question
            // whether to save it first is answered Discard.
            const QString box = Xdotool({"search", "--onlyvisible", "--name", "^Marlo DMX 1024$"}).section('\n', 0, 0);
            if (!box.isEmpty() && !asked) {
                asked = true;
                Xdotool({"mousemove", "--sync", "--window", box, QString::number(layout.discard.x()),
                         QString::number(layout.discard.y())});
                Xdotool({"click", "1"});
            }
            Wait(200);
        }
        const qint64 since = clock.nsecsElapsed();
        while (nodes.UniversesSince(since) < nodes.universes && t.elapsed() < 180000)
            Wait(200);
        if (nodes.UniversesSince(since) < nodes.universes) {
            std::printf("run %d: %s not open, or not every universe sent, after File > Open\n", r + 1,
                        qPrintable(file));
            return false;
        }
        shown = 1 - shown;
        Wait(5000); // settles
        return true;
    };
    // File > Import through the menu, the file typed into its dialog;
    // timed from the chooser's OK, which keeps every scene.
    // The file dialog, the file typed in; false when it did not open.
    auto importFileTyped = [&] {
        click(layout.fileMenu);
        Wait(500);
        click(layout.importEntry);
        const QString dialog = WaitForWindow("^Open project$", 5000);
        if (dialog.isEmpty())
            return false;
        Xdotool({"windowfocus", "--sync", dialog});
        Xdotool({"type", folder + "/" + ImportFile});
        return true;
    };
    // The Import's chooser shown and focused; false (told) when it did not come.
    auto importChooser = [&](int r, const char* leftOut) {
        QString chooser;
        if (importFileTyped()) {
            Xdotool({"key", "Return"});
            chooser = WaitForWindow("^Import$", 10000);
        }
        if (chooser.isEmpty()) {
            std::printf("run %d: no import chooser; %s left out\n", r + 1, leftOut);
            Xdotool({"key", "Escape"});
            return false;
        }
        Xdotool({"windowfocus", "--sync", chooser});
        return true;
    };
    auto pass = [&](int r) {
        double load = 0;
        if (FILE* f = std::fopen("/proc/loadavg", "r")) {
            if (std::fscanf(f, "%lf", &load) != 1)
                load = -1;
            std::fclose(f);
        }
        loads.push_back(load);
        control(3000);
        // First, while nothing else ran on the fresh show.
        if (ops.contains("firstcrossfade")) {
            if (starts++ == 0 || restart()) {
                crossfadeOnce("first %1 after a start");
                crossfadeOnce("later %1");
            } else {
                std::printf("run %d: the program did not start again\n", r + 1);
            }
            if (openOther(r)) {
                crossfadeOnce("first %1 after File > Open");
                crossfadeOnce("later %1");
            }
            // The 100 in phase, then an Import with every scene kept.
            allInPhase();
            if (importChooser(r, "the rows after an Import are")) {
                Xdotool({"key", "Return"});
                Wait(5000); // settles
                crossfadeOnce("first %1 after an Import");
                crossfadeOnce("later %1");
            }
            allInPhase();
        }
        if (ops.contains("save"))
            timed("Ctrl+S", 3000, [&] { key("ctrl+s"); }, saved);
        // The second while the first is built or written.
        if (ops.contains("save2"))
            timed(
                "Ctrl+S twice in a row", 3000,
                [&] {
                    key("ctrl+s");
                    Xdotool({"key", "ctrl+s"});
                },
                saved);
        if (ops.contains("editsave")) {
            renameScene();
            timed("scene edit, Ctrl+S", 3000, [&] { key("ctrl+s"); }, saved);
        }
        if (ops.contains("editsave2")) {
            renameScene();
            timed(
                "scene edit, Ctrl+S twice in a row", 3000,
                [&] {
                    key("ctrl+s");
                    Xdotool({"key", "ctrl+s"});
                },
                saved);
        }
        if (ops.contains("editcancel")) {
            editMenu();
            timed("scene editor: open", 3000, [&] { click(layout.editEntry); }, windowOpened);
            timed("scene editor: Cancel", 3000, [&] { click(layout.editorCancel); }, windowClosed);
            answerNo();
        }
        if (ops.contains("mediaopen")) {
            editScene();
            click(layout.matrixCell);
            Wait(500);
            click(layout.mediaEffect);
            Wait(1500);
            click(layout.mediaOpen);
            const QString dialog = WaitForWindow("^Open media$", 5000);
            if (dialog.isEmpty()) {
                std::printf("run %d: no media file dialog; the media editor row is left out\n", r + 1);
            } else {
                Xdotool({"windowfocus", "--sync", dialog});
                Xdotool({"type", folder + "/Media/clip1080.mp4"});
                // The file dialog closes on a file it takes.
                timed(
                    "media editor: choose the 1080p clip", 3000, [&] { Xdotool({"key", "Return"}); },
                    windowClosed);
            }
            // The effect editor, then the scene editor, both left unsaved.
            closeEditor();
            closeEditor();
        }
        // The step changes with the fading window shown, as for the start of
        // 99; then the same windows after a release, where no scene changes step.
        const bool steps = ops.contains("steps");
        if (steps) {
            click(layout.fadeTab);
            Wait(1000);
            timed("100 scenes changing step", 3000, [] {}, throughout(true));
        }
        if (ops.contains("release"))
            timed("Release Scenes (100 playing)", 3000, [&] { click(layout.releaseScenes); }, universes(true));
        if (steps) {
            if (!ops.contains("release")) {
                click(layout.releaseScenes);
                Wait(3000);
            }
            timed(StepControl, 3000, [] {}, throughout(false));
        }
        if (ops.contains("start99") || ops.contains("crossfade")) {
            click(layout.fadeTab);
            Wait(1000);
            // Starts nothing unless `release` stopped the scenes first: refused then.
            timed(CustomFades() ? "fading button: start 99 scenes" : "fading button: start 99 scenes, no custom fade", 3000, [&] { click(layout.fadingButton[0]); },
                  universes(false));
            if (ops.contains("crossfade"))
                timed("fading button: 99 out, 1 in", 4000, [&] { click(layout.fadingButton[1]); },
                      firstSceneAlone);
        }
        // All 100 in phase again for the next turn.
        if (steps || ops.contains("release") || ops.contains("start99") || ops.contains("crossfade"))
            allInPhase();
        if (ops.contains("video") || ops.contains("m2ts")) {
            click(layout.timeLineTab);
            Wait(1000);
            timed("video: block entry (1080p H.264)", 6000, [&] { click(layout.timeLinePlay); }, pictureChanged);
            if (ops.contains("video"))
                timed("video: click into the clip", 6000,
                      [&] { click(layout.RulerAt(BlockStartMs + ClickIntoClipMs)); }, pictureChanged);
            if (ops.contains("m2ts"))
                timed("video: click into the .m2ts clip", 6000,
                      [&] { click(layout.RulerAt(TsBlockStartMs + ClickIntoClipMs)); }, pictureChanged);
            click(layout.timeLineStop);
            Wait(1000);
        }
        if (ops.contains("stopclick")) {
            click(layout.timeLineTab);
            Wait(1000);
            stoppedClick("stopped: click into the clip", BlockStartMs + ClickIntoClipMs);
            stoppedClick("stopped: click into the .m2ts clip", TsBlockStartMs + ClickIntoClipMs);
        }
        if (ops.contains("import")) {
            if (importChooser(r, "the import row is")) {
                timed("Import of 3 scenes: the chooser's OK", 3000, [&] { Xdotool({"key", "Return"}); },
                      windowClosed);
            }
        }
        // The same Import timed from the Return in the file dialog, which
        // reads the file beside the output before the chooser shows: that
        // stretch, then the chooser's OK on, each cut at the edges so that
        // the time at the chooser stays out, then the whole from Return on.
        if (ops.contains("importreturn")) {
            QString chooser;
            const size_t first = windows.size();
            if (importFileTyped()) {
                timed(
                    "Import from Return: to the chooser", 0,
                    [&] {
                        Xdotool({"key", "Return"});
                        // As often as xdotool can look: the stretch ends when the chooser is seen.
                        QElapsedTimer t;
                        t.start();
                        while (chooser.isEmpty() && t.elapsed() < 20000)
                            chooser = Xdotool({"search", "--onlyvisible", "--name", "^Import$"}).section('\n', 0, 0);
                    },
                    windowOpened, true);
            }
            if (chooser.isEmpty()) {
                std::printf("run %d: no import chooser; the import rows from Return are left out\n", r + 1);
                windows.resize(first);
                Xdotool({"key", "Escape"});
            } else {
                Xdotool({"windowfocus", "--sync", chooser});
                timed("Import from Return: the chooser's OK on", 3000, [&] { Xdotool({"key", "Return"}); },
                      windowClosed, true);
                std::printf("run %d%s: the chooser seen %.0f ms after the Return, its OK %.0f ms after that\n", r + 1,
                            qPrintable(suffix), (windows[first].w.to - windows[first].w.from) / 1e6,
                            (windows.back().w.from - windows[first].w.to) / 1e6);
                // From the Return to the end of the OK's window, the time at the chooser in it.
                Done whole = windows[first];
                whole.name = QStringLiteral("Import from Return: all of it") + suffix;
                whole.w = {windows[first].w.from, windows.back().w.to, false};
                whole.rt = {windows[first].rt.from, windows.back().rt.to, false};
                whole.windowsAfter = windows.back().windowsAfter;
                whole.proof = windowClosed;
                windows.push_back(std::move(whole));
            }
        }
        // Pulled 2 s, then 16 s from the replug: the reopen comes at the
        // program's next try (every 5 s), after the chip's 2 s settling,
        // and its steps' answers or their 5 s time-out.
        // The replug windows are six times the others: so is their control.
        if (replugs)
            timed(NothingControl + " 18 s", 18000, [] {}, nullptr);
        auto replug = [&](QString const& plain, const char* command) {
            timed(
                plain, 16000,
                [&, command] {
                    UsbCommand(folder, "unplug");
                    Wait(2000);
                    UsbCommand(folder, command);
                },
                nullptr);
        };
        if (ops.contains("replug"))
            replug("USB replug, answering", "replug");
        if (ops.contains("repluglate"))
            replug("USB replug, each step 1 s late", "replug late");
        if (ops.contains("replugsilent") && r == repeats - 1)
            replug("USB replug, silent", "replug silent");
        // Last: should its Escape not close the dialog, it stays above the rest.
        if (ops.contains("patch")) {
            timed("patch dialog opened", 3000, [&] { click(layout.addFixtures); }, windowOpened);
            Xdotool({"key", "Escape"});
            Wait(2000);
        }
    };
    for (int r = 0; r < repeats; r++) {
        if (quietPasses) {
            suffix.clear();
            pass(r);
        }
        if (busyPasses) {
            const QString cores = busy.Start(pid_t(program.processId()));
            if (r == 0)
                std::printf("busy threads on cores %s\n", cores.isEmpty() ? "none (the program may run on every core)"
                                                                           : qPrintable(cores));
            suffix = BusySuffix;
            Wait(1000); // the load settles in
            pass(r);
            busy.Stop();
        }
    }

    // A program that ended during the run sent nothing after: its windows' figures say nothing.
    const bool ended = program.state() == QProcess::NotRunning;
    if (ended)
        std::printf("the program ended during the run (%s, status %d)\n",
                    program.exitStatus() == QProcess::CrashExit ? "crashed" : "exited", program.exitCode());
    program.terminate();
    program.waitForFinished(30000);
    nodes.Stop();
    showFile.Stop();
    std::lock_guard<std::mutex> lock(nodes.mutex);
    // Each window on the real-time clock with its refusal, for the table of a capture.
    QFile windowsFile(folder + "/" + WindowsFile);
    if (!windowsFile.open(QIODevice::WriteOnly | QIODevice::Text))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(windowsFile.fileName()));
    for (Done const& done : windows) {
        QString const& name = done.name;
        Window const& w = done.w;
        Row& row = RowOf(rows, name);
        const Stats s = Measure(nodes.frames, w);
        // On the monotonic clock (ms), to find a gap in a trace taken beside the run.
        if (qEnvironmentVariableIsSet("GUICADENCE_GAPS"))
            std::printf("gap %.1f ms ending at %.3f, %.0f ms into its window of %.0f (%s)\n", s.largest,
                        (clockBase + s.largestEnd) / 1e6, (s.largestEnd - w.from) / 1e6, (w.to - w.from) / 1e6,
                        qPrintable(name));
        const QString missing = done.proof ? done.proof(done) : QString();
        AddRun(row, s, missing);
        windowsFile.write(QStringLiteral("%1\t%2\t%3\t%4%5\n").arg(done.rt.from).arg(done.rt.to).arg(missing, name)
                              .arg(done.rt.cut ? "\tcut" : "").toUtf8());
        row.writes.push_back(showFile.Count(w));
        if (pictures.count(name) && row.picture.size() < pictures[name].size())
            row.picture.push_back(pictures[name][row.picture.size()]);
    }
    windowsFile.close();
    const bool refused = PrintTables(rows);
    if (replugs)
        PrintUsbTable(folder);
    std::printf("\nlargest per run (ms), in order:\n");
    for (Row const& row : rows) {
        if (!row.refused.isEmpty())
            continue;
        std::printf("%s:", qPrintable(row.name));
        for (double ms : row.largest)
            std::printf(" %.0f", ms);
        std::printf("\n");
    }
    std::printf("\ntimes the show file was replaced, per run:\n");
    for (Row const& row : rows) {
        std::printf("%s:", qPrintable(row.name));
        for (int n : row.writes)
            std::printf(" %d", n);
        std::printf("\n");
    }
    std::printf("\nthe picture shown after a click on the stopped time line (ms from the click; -1: no change):\n");
    for (Row const& row : rows) {
        if (row.picture.empty())
            continue;
        std::printf("%s: median %.0f, largest %.0f:", qPrintable(row.name), Percentile(row.picture, 0.5),
                    *std::max_element(row.picture.begin(), row.picture.end()));
        for (double ms : row.picture)
            std::printf(" %.0f", ms);
        std::printf("\n");
    }
    std::printf("\nload (1 min) at each pass's start%s:", busyPasses && quietPasses ? " (quiet, busy in turn)" : "");
    for (double load : loads)
        std::printf(" %.1f", load);
    std::printf("\n");
    return refused || ended ? 3 : 0;
}

// The ArtDmx frames of a capture file, stamped by the kernel (real-time clock, ns).
std::vector<Frame> ReadCapture(QString const& capture)
{
    std::vector<Frame> frames;
    QProcess tshark;
    tshark.setProcessChannelMode(QProcess::SeparateChannels);
    tshark.setStandardErrorFile(QProcess::nullDevice());
    tshark.start(QStringLiteral("tshark"), {"-n", "-r", capture, "-T", "fields", "-e", "frame.time_epoch", "-e",
                                            "udp.payload"});
    if (!tshark.waitForStarted(10000))
        return frames;
    frames.reserve(1000000);
    // Line by line: the whole text of a long run's payloads would be hundreds of megabytes.
    while (tshark.canReadLine() || tshark.waitForReadyRead(30000) || tshark.canReadLine()) {
        while (tshark.canReadLine()) {
            const QByteArray line = tshark.readLine();
            const int tab = line.indexOf('\t'), dot = line.indexOf('.');
            // "Art-Net\0", OpDmx low byte first, then the port address at bytes 14 and 15.
            if (tab < 0 || dot < 0 || dot > tab || line.size() < tab + 1 + 36
                || !line.mid(tab + 1, 20).startsWith("4172742d4e6574000050"))
                continue;
            const QByteArray fraction = line.mid(dot + 1, tab - dot - 1).leftJustified(9, '0', true);
            const qint64 ns = line.left(dot).toLongLong() * 1000000000LL + fraction.toLongLong();
            const int low = line.mid(tab + 1 + 28, 2).toInt(nullptr, 16);
            const int high = line.mid(tab + 1 + 30, 2).toInt(nullptr, 16);
            frames.push_back({ns, low | (high & 0x7f) << 8, 0});
        }
    }
    tshark.waitForFinished(-1);
    return frames;
}

// The table of the run's windows from a capture; the run's refusals stand.
int Wire(QString const& folder, QString const& capture)
{
    QFile file(folder + "/" + WindowsFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "no %s: the run wrote no windows\n", qPrintable(file.fileName()));
        return 1;
    }
    const std::vector<Frame> frames = ReadCapture(capture);
    std::printf("\non the wire, dumpcap's kernel stamps (%zu ArtDmx frames in %s):\n", frames.size(),
                qPrintable(capture));
    if (frames.empty())
        return 1;
    std::vector<Row> rows;
    for (QByteArray const& line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() < 4)
            continue;
        const Window rt{parts[0].toLongLong(), parts[1].toLongLong(), parts.size() > 4 && parts[4] == "cut"};
        AddRun(RowOf(rows, QString::fromUtf8(parts[3])), Measure(frames, rt), QString::fromUtf8(parts[2]));
    }
    return PrintTables(rows) ? 3 : 0;
}
}

int main(int argc, char** argv)
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("prepare") && argc > 2) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return Prepare(QDir(QString::fromLocal8Bit(argv[2])).absolutePath());
    }
    if (mode == QLatin1String("shot") && argc > 2) {
        QGuiApplication app(argc, argv);
        return QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    if (mode == QLatin1String("run") && argc > 2) {
        // A GUI application: it reads the video window's picture.
        QGuiApplication app(argc, argv);
        QStringList ops;
        for (int i = 4; i < argc; i++)
            ops << QString::fromLocal8Bit(argv[i]);
        return Run(QDir(QString::fromLocal8Bit(argv[2])).absolutePath(), argc > 3 ? std::max(1, atoi(argv[3])) : 3,
                   ops);
    }
    if (mode == QLatin1String("wire") && argc > 3) {
        QCoreApplication app(argc, argv);
        return Wire(QDir(QString::fromLocal8Bit(argv[2])).absolutePath(), QString::fromLocal8Bit(argv[3]));
    }
    std::fprintf(stderr, "guicadence prepare FOLDER | shot FILE | run FOLDER [repeats=3] [operations...] | wire "
                         "FOLDER CAPTURE\n");
    return 2;
}
