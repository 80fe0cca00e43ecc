// The patch dialog opened on the big show (BigShow.h: 5,400 fixtures over 32
// universes), as the fixtures window opens it: made, filled with every
// fixture and the matrix, shown and painted. The main loop waits for it.
#include "BigShow.h"
#include "ui/patch/AddFixturesDlg.h"
#include "show/Group.h"
#include "ui/fixtures/FixturesWnd.h"
#include <QApplication>
#include "BenchMain.h"
#include <benchmark/benchmark.h>

namespace {
// The dialog as the fixtures window opens it: every fixture and matrix listed.
CAddFixturesDlg* FilledDialog()
{
    auto* dialog = new CAddFixturesDlg(nullptr);
    for (CFixture* fixture : pShow->globalGroup->fixtures)
        if (fixture->matrixId < 0)
            dialog->InsertFixture(fixture);
    for (CMatrix* matrix : pShow->globalGroup->matrices)
        dialog->InsertMatrix(matrix);
    return dialog;
}

void BM_BigShow_OpenPatchDialog(benchmark::State& state)
{
    BigShowBench big;
    for (auto _ : state) {
        auto* dialog = FilledDialog();
        dialog->show();
        dialog->repaint();
        QCoreApplication::processEvents();
        state.PauseTiming();
        delete dialog;
        state.ResumeTiming();
    }
}

// Ok on the dialog with nothing changed: the fixtures window applies the
// patch records of all 5,400 fixtures.
void BM_BigShow_PatchDialogOk(benchmark::State& state)
{
    BigShowBench big;
    CFixturesWnd wnd;
    wnd.resize(1900, 1040);
    wnd.UpdateShow();
    for (auto _ : state) {
        state.PauseTiming();
        auto* dialog = FilledDialog();
        state.ResumeTiming();
        wnd.ApplyPatch(dialog->Lists());
        state.PauseTiming();
        delete dialog;
        state.ResumeTiming();
    }
}
}

BENCHMARK(BM_BigShow_OpenPatchDialog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BigShow_PatchDialogOk)->Unit(benchmark::kMillisecond);

TAVREX_BENCHMARK_MAIN(QApplication)
