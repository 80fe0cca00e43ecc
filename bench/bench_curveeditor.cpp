// Times a parameter change in the curve editor over 512 selected dimmers,
// from the amplitude control's slot to the redrawn curve display: the
// selected channel recomputed and spread over every fixture.
#include "BenchShow.h"
#include "base/widgets/SmallControls.h"
#include "effects/EffectGenerator.h"
#include "ui/effects/CurveEffectWnd.h"
#include <QApplication>
#include <QCheckBox>
#include <QSpinBox>
#include <QTableWidget>
#include "BenchMain.h"
#include <benchmark/benchmark.h>

namespace {
void BM_CurveParamChange_512Dimmers(benchmark::State& state)
{
    BenchShow bench(1);
    CFixtureProfile* profile = MakeBenchProfile({vxChannelDimmer}, {});
    for (int i = 0; i < 512; i++) {
        CFixture* fixture = Patch(profile, 0, i, i + 1, &bench.items[size_t(i)]);
        std::fill(fixture->selectedBeams.begin(), fixture->selectedBeams.end(), true);
        pShow->curGroup->selectedFixtures.append(fixture);
    }
    pShow->UpdateFixturesSelection();
    CEffectGenerator& gen = pShow->effectGenerator;
    {
        CCurveEffectWnd editor(nullptr, &gen, nullptr, nullptr, false);
        qobject_cast<QCheckBox*>(editor.m_pTable->cellWidget(0, 1))->setChecked(true);
        QSpinBox* ampli = editor.m_pAmpli->m_pSpinBox;
        int value = 0;
        for (auto _ : state) {
            value = (value + 37) % 511;
            ampli->setValue(value);
        }
        state.counters["fixtures"] = gen.effectFixtures.size();
        state.counters["steps"] = gen.nbSteps;
    }
    gen.Release(true);
}
}

BENCHMARK(BM_CurveParamChange_512Dimmers)->Unit(benchmark::kMicrosecond);

TAVREX_BENCHMARK_MAIN(QApplication)
