// Times the time-line window's tick (OnTimer(25)) over 8 scene lines of 100
// blocks where no block enters or leaves, and counts its heap allocations.
// The window is hidden, so the tick schedules no repaint.
// Then the block area's drawing at 1920 x 400 over 8 scene lines of 100
// blocks: one rebuild of the picture, and one playing repaint (the picture
// copied and the cursor drawn).
// Then a paste of 50 music blocks onto a line of 50, all of two files.
#include "AllocCount.h"
#include "BenchShow.h"
#include "MediaFixtures.h"
#include "show/TimeLine.h"
#include "ui/timeline/TimeLineCtrl.h"
#include "ui/timeline/TimeLineWnd.h"
#include "ui/timeline/TimeScaleCtrl.h"
#include <QApplication>
#include <QByteArray>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include "BenchMain.h"
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {
// Allocations are counted around the whole loop and divided by the iterations: 0 means that no
// tick allocated, 0.01 one allocation per hundred ticks on average.
void BM_TimeLineTick_8Lines_800Blocks(benchmark::State& state)
{
    BenchShow bench(4);
    CTimeLineWnd wnd;
    CTimeLineState& tl = wnd.state;
    tl.length = 86400000;
    // Starts at 1 because the window brings its first line with it: seven more make eight.
    for (int l = 1; l < 8; l++)
        wnd.pCtrl->AddLine(l);
    // Blocks of 10 minutes each; the first lies under the clock for hours.
    CScene* scene = pShow->firstPage->AddScene("A", false);
    for (CTimeLine* line : tl.lines) {
        for (int b = 0; b < 100; b++) {
            auto* block = new CTimeBlock(pShow->firstPage, scene);
            // Block 0 runs from 0 to 36,000,000 ms, which takes 1,440,000 ticks of 25 ms to cross;
            // block 1 starts at 36,600,000 ms. A run shorter than that meets no block edge.
            block->start = b == 0 ? 0 : 36000000 + b * 600000;
            block->len = b == 0 ? 36000000 : 600000;
            line->blocks.append(block);
        }
        // The blocks went straight into the list, so the control is told once per line, after the
        // last one.
        wnd.pCtrl->UpdateLineBlocks(line, false);
    }
    wnd.Play();
    // Ten ticks outside the count, so that what Play sets off at the start is not charged to the
    // steady tick.
    for (int t = 0; t < 10; t++)
        wnd.OnTimer(25);
    const long long before = g_allocs.load();
    for (auto _ : state)
        wnd.OnTimer(25);
    const long long allocs = g_allocs.load() - before;
    state.counters["allocs_per_tick"] = double(allocs) / double(state.iterations());
    // Read before Stop, to show whether the time line was still playing when the loop ended.
    state.counters["playing"] = tl.playing ? 1 : 0;
    wnd.Stop();
}

// A block area of 1920 x 400 with 8 scene lines of 100 blocks of 2 s.
struct DrawRig {
    // Members are built in this order and destroyed in reverse: the show is there before the
    // window and outlives it, and ctrl is read from a finished wnd.
    BenchShow bench{4};
    CTimeLineWnd wnd;
    CTimeLineCtrl* ctrl = wnd.pCtrl;
    DrawRig()
    {
        for (int l = 1; l < 8; l++)
            ctrl->AddLine(l);
        CScene* scene = pShow->firstPage->AddScene("A", false);
        for (CTimeLine* line : wnd.state.lines) {
            for (int b = 0; b < 100; b++) {
                auto* block = new CTimeBlock(pShow->firstPage, scene);
                block->start = b * 2000;
                block->len = 2000;
                block->color = b % 7;
                line->blocks.append(block);
            }
            ctrl->UpdateLineBlocks(line, false);
        }
        ctrl->resize(1920, 400);
        wnd.pRuler->resize(1920, wnd.pRuler->height());
        wnd.pRuler->SetZoom(10);
        // Comes last, once the blocks, the sizes and the zoom are all set.
        ctrl->UpdateLines();
    }
};

void BM_BlockPicture_1920x400(benchmark::State& state)
{
    DrawRig rig;
    QPixmap picture(1920, 400);
    for (auto _ : state) {
        // The painter lives for one pass: its destructor ends the painting, so the next pass can
        // open another on the same pixmap.
        QPainter painter(&picture);
        rig.ctrl->DrawPicture(painter);
    }
    int shown = 0;
    for (CTimeLine* line : rig.wnd.state.lines)
        for (CTimeBlock* block : line->blocks)
            shown += block->rect.isValid();
    state.counters["blocks_drawn"] = shown;
}

void BM_BlockRepaint_1920x400(benchmark::State& state)
{
    DrawRig rig;
    // The picture is built once, outside the timing; the loop only copies it and draws over it.
    rig.ctrl->UpdateBackground();
    QPixmap target(1920, 400);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawPixmap(0, 0, rig.ctrl->background.picture);
        rig.ctrl->DrawOverlay(painter);
    }
}

void BM_PasteMediaBlocks_50onto50(benchmark::State& state)
{
    BenchShow bench(4);
    CTimeLineWnd wnd;
    CTimeLineCtrl* ctrl = wnd.pCtrl;
    CTimeLineCtrl::soundOutput = [] { return true; };
    QTemporaryDir dir;
    MediaFixture::Audio audio;
    audio.value = [](int, long long) { return 0.0; };
    QStringList files;
    for (QString name : {"a.wav", "b.wav"}) {
        files << dir.filePath(name);
        const QString error = MediaFixture::Write(files.last(), "wav", nullptr, &audio);
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
    ctrl->AddMusicLine(files[0], false);
    CMediaTimeLine* line = wnd.state.musicLine;
    // AddMusicLine gave the line its first block, so 49 more make 50. Odd blocks play b.wav and
    // even ones a.wav, one second each.
    for (int b = 1; b < 50; b++) {
        auto* block = new CMediaTimeBlock(files[b % 2]);
        block->start = b * 1000;
        block->mediaLen = block->len = 1000;
        line->blocks.append(block);
    }
    ctrl->UpdateLineBlocks(line, true);
    ctrl->CheckMedia();
    ctrl->selBlocks = line->blocks;
    // selLines and grabOffsets run parallel to selBlocks, one entry per block, so the same line
    // goes in 50 times.
    for (int b = 0; b < 50; b++) {
        ctrl->selLines << line;
        ctrl->grabOffsets << 0;
    }
    ctrl->curBlock = line->blocks.first();
    ctrl->curLine = line;
    // One copy serves every paste, so copying stays out of the timing.
    ctrl->OnCopy();
    for (auto _ : state) {
        ctrl->OnPaste();
        state.PauseTiming();
        // Cuts the line back to 50 blocks, so that each paste meets the same load; takeLast only
        // unlinks a block, hence the delete.
        while (line->blocks.size() > 50)
            delete line->blocks.takeLast();
        ctrl->curBlock = line->blocks.first();
        ctrl->curLine = line;
        state.ResumeTiming();
    }
    // The hook is static and would otherwise stay set after this benchmark.
    CTimeLineCtrl::soundOutput = nullptr;
}
}
BENCHMARK(BM_TimeLineTick_8Lines_800Blocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlockPicture_1920x400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockRepaint_1920x400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PasteMediaBlocks_50onto50)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    UseOffscreenPlatform();
    QApplication app(argc, argv);
    const long long before = g_allocs.load();
    // The constructor allocates once and growing to 4,096 bytes allocates again, so a working
    // counter rises by at least 2.
    QByteArray probe(64, 'x');
    probe.reserve(4096);
    if (g_allocs.load() - before < 2) {
        fprintf(stderr, "bench_timeline: the allocation counter misses the C allocator\n");
        return 1;
    }
    return RunBenchmarks(argc, argv);
}
