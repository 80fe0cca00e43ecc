#pragma once
// The 32 x 32 pixel matrix of the effect benchmarks.
#include "BenchShow.h"
#include "effects/MatrixGenerator.h"
#include "show/Matrix.h"
#include <QFont>
#include <QRect>

// 32 x 32 RGB fixtures (or as many as asked, up to 1,024), 170 to a
// universe: six universes, all selected with their matrix.
inline CMatrix* MatrixShow(BenchShow& bench, QList<CFixture*>& fixtures, int columns = 32, int rows = 32,
                           eFixtDrawType drawType = eFixtDrawSymbol)
{
    CFixtureProfile* rgb = MakeBenchProfile({25, 26, 27}, {});
    auto* m = new CMatrix(rgb, 1, columns, rows, drawType);
    for (int i = 0; i < columns * rows; i++) {
        CFixture* fixture = pShow->AddFixture((i % 170) * 3, i / 170, i + 1, 1, QString("M%1").arg(i), rgb, false,
                                              false, &bench.items[size_t(i)]);
        fixture->drawType = drawType;
        pShow->usedUniverses[i / 170] = 1;
        for (bool& beam : fixture->selectedBeams)
            beam = true;
        m->fixtures.append(fixture);
        m->cells.append(new QRect((i % columns) * 20, (i / columns) * 20, 20, 20));
        fixtures.append(fixture);
    }
    m->SortFixtArray();
    pShow->globalGroup->AddMatrix(m);
    pShow->curGroup->selectedFixtures = fixtures;
    pShow->curGroup->selectedMatrices = {m};
    return m;
}

// A text that scrolls left over the matrix in at least 200 frames (the
// frames follow the text's width, which depends on the fonts installed).
inline QString ScrollText(QFont const& font, int& frames)
{
    CMatrixGenerator gen;
    QString text;
    frames = 0;
    while (frames < 200 && text.size() < 200) {
        text += QLatin1Char('x');
        frames = gen.Text(32, 32, text, font, 0, 0, dirLeft, CVXColor(255, 255, 255, 0), CVXColor());
    }
    return text;
}

