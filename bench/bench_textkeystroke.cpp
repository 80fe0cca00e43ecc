// Times one keystroke in the matrix text editor: a 40-character text
// scrolling left on the 32 x 32 RGB matrix gains one character, which
// recomputes every frame of the text and restarts the grid preview.
#include "BenchMatrix.h"
#include "effects/EffectGenerator.h"
#include "effects/EffectKinds.h"
#include "ui/effects/TextEffectWnd.h"
#include "ui/effects/TrichroPreviewWnd.h"
#include <QApplication>
#include <QLineEdit>
#include "BenchMain.h"
#include <benchmark/benchmark.h>

namespace {
void BM_TextKeystroke_32x32(benchmark::State& state)
{
    BenchShow bench(6);
    QList<CFixture*> fixtures;
    CMatrix* m = MatrixShow(bench, fixtures);
    const QString text = QStringLiteral("Forty characters of scrolling text: 1234");
    CMatrixTextEffect stored(m, 120, text, QFont(QStringLiteral("Arial"), 10), 0, 0, dirLeft,
                             CVXColor(255, 255, 255, 0), CVXColor(0, 0, 0, 0));
    CEffectGenerator& gen = pShow->effectGenerator;
    CTextEffectWnd editor(&stored, &gen, m, nullptr, nullptr, false);
    editor.resize(800, 400);
    for (auto _ : state) {
        // Typing the 41st character, then taking it back outside the timing.
        editor.m_pText->setText(text + QLatin1Char('x'));
        editor.OnTextEdited(editor.m_pText->text());
        state.PauseTiming();
        editor.m_pText->setText(text);
        editor.OnTextEdited(text);
        state.ResumeTiming();
    }
    state.counters["frames"] = gen.nbSteps;
    state.counters["cells"] = gen.nbRows * gen.nbCols;
    gen.Release(true);
}
}

BENCHMARK(BM_TextKeystroke_32x32)->Unit(benchmark::kMillisecond);

TAVREX_BENCHMARK_MAIN(QApplication)
