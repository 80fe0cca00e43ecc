// The scene editor opened and closed in the real main window on the largest
// rig (BigShow.h's mixed rig at 32 universes, as tools/guicadence runs it:
// 4,180 fixtures, 100 scenes playing, in both fading lists), opened on the first scene, playing,
// and closed with Cancel or OK, nothing changed. The window is the active one
// and the buttons are pressed with the mouse, so that the focus moves as in
// the program; the tool area shows the presets (the program's start) or the
// fading window (where guicadence's fading rows leave it). The GUI thread
// runs as in the program: the 25 ms tick, and between ticks one pass of the
// event loop. Each iteration opens and closes once; the time reported is the
// longest stretch of the GUI thread (one pass of the event loop, the
// operation's own event included) in the second after the operation: the
// tick waits that long.
//   first argument 0: the open   1: Cancel   2: OK
//   second argument: the tool tab shown (0 presets, 3 fading)
#include "BigShow.h"
#include "app/Tavrex.h"
#include "tests/peers/FakeFtdi.h"
#include "tests/peers/FakeSecretStore.h"
#include "ui/live/PageWnd.h"
#include "ui/live/PagesWnd.h"
#include "ui/scene/EditSceneWnd.h"
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include "BenchMain.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
constexpr int Fixtures = 4180;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The main window on the rig's show, its timer stopped: the bench ticks it.
struct EditorRig {
    QTemporaryDir dir;
    CFakeSecretStore secrets;
    CFakeFtdi ftdi;
    std::unique_ptr<Tavrex> window;

    EditorRig()
    {
        const QString path = dir.filePath(QStringLiteral("big.kv3"));
        {
            BenchShow bench(BigShow::Universes, Fixtures);
            BuildBigShow(bench, false, true, Fixtures);
            AddFadingButtons(pShow->firstPage);
            if (!pShow->Save(path))
                return;
        }
        CIniFile ini;
        ini.filePath = dir.filePath(QStringLiteral("Tavrex.ini"));
        ini.secretStore = &secrets;
        ini.startLastShow = true;
        ini.lastShow = path;
        ini.startScenes = true;
        ini.nbUniverses = BigShow::Universes;
        // The interface search stays on the loopback network.
        ini.selectNIDevices = true;
        ini.niDevicesAddress = QStringLiteral("127.0.0.3");
        ini.Write();
        Tavrex::startFolder = dir.path();
        Tavrex::startSecretStore = &secrets;
        Tavrex::startFtdi = &ftdi;
        Tavrex::execNiDialog = [](QDialog&) { return int(QDialog::Rejected); };
        window.reset(new Tavrex);
        window->pTimer->stop();
        window->resize(1920, 1080);
        window->QWidget::show();
        QApplication::setActiveWindow(window.get());
        // The page of the scenes, as the operator picks its tab.
        window->pPagesWnd->SetCurPage(0);
        Run(1000);
    }
    ~EditorRig()
    {
        window.reset();
        Tavrex::startFolder.clear();
        Tavrex::startSecretStore = nullptr;
        Tavrex::startFtdi = nullptr;
        Tavrex::execNiDialog = nullptr;
    }
    bool Ready() const { return window && pShow->firstPage && !pShow->firstPage->scenes.isEmpty(); }
    CEditSceneWnd* Editor() const
    {
        return qobject_cast<CEditSceneWnd*>(window->pPagesWnd->editors[CLiveEditor::SceneEditor]);
    }

    // A left click on w, pressed and released as the mouse does it.
    static void Click(QWidget* w)
    {
        const QPoint at = w->rect().center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(w, new QMouseEvent(type, at, w->mapToGlobal(at), Qt::LeftButton,
                                                           type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                           Qt::NoModifier));
    }

    // The GUI thread for ms, with the operation posted first as the click's
    // event would be: a tick every 25 ms, one pass of the event loop between
    // ticks. The longest pass (seconds).
    double Run(int ms, std::function<void()> const& operation = {})
    {
        if (operation)
            QMetaObject::invokeMethod(window.get(), operation, Qt::QueuedConnection);
        double longest = 0;
        const auto start = Clock::now();
        auto nextTick = start;
        while (Since(start) * 1000 < ms) {
            if (Clock::now() >= nextTick) {
                window->OnTimer();
                nextTick = std::max(nextTick + std::chrono::milliseconds(25), Clock::now());
            }
            const auto pass = Clock::now();
            QCoreApplication::processEvents();
            longest = std::max(longest, Since(pass));
        }
        return longest;
    }
};

EditorRig& Rig()
{
    // Left to the process's end: destroyed after the application, as a
    // static would be, its windows would crash the exit.
    static EditorRig* rig = new EditorRig;
    return *rig;
}

void BM_SceneEditor(benchmark::State& state)
{
    const int measured = int(state.range(0));
    EditorRig& rig = Rig();
    if (!rig.Ready()) {
        state.SkipWithError("the show did not open");
        return;
    }
    if (state.range(1) == TabFading)
        rig.window->OnFading();
    else
        rig.window->OnPresets();
    rig.Run(500);
    std::vector<double> stretches;
    for (auto _ : state) {
        const double open = rig.Run(1000, [&] { rig.window->pPagesWnd->OnEditScene(0); });
        CEditSceneWnd* editor = rig.Editor();
        if (!editor || !editor->pScene) {
            state.SkipWithError("the editor did not open");
            return;
        }
        auto* box = editor->findChild<QDialogButtonBox*>();
        QPushButton* button = box->button(measured == 2 ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        const double close = rig.Run(1000, [button] { EditorRig::Click(button); });
        if (rig.window->pPagesWnd->nShownView != CLiveEditor::PageView) {
            state.SkipWithError("the editor did not close");
            return;
        }
        const double longest = measured == 0 ? open : close;
        state.SetIterationTime(longest);
        stretches.push_back(longest);
    }
    std::sort(stretches.begin(), stretches.end());
    state.counters["median_ms"] = 1000 * stretches[stretches.size() / 2];
    state.counters["largest_ms"] = 1000 * stretches.back();
}
}

BENCHMARK(BM_SceneEditor)
    ->ArgsProduct({{0, 1, 2}, {TabPresets, TabFading}})
    ->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

TAVREX_BENCHMARK_MAIN(QApplication)
